/*
 * Builds one comparison entry by copying the label and both shown values into its fields.
 */
#include "SiteConfigurationDifference.h"

SiteConfigurationDifference::SiteConfigurationDifference(const QString &label,
                                                         const QString &value,
                                                         const QString &otherValue)
    : label(label)
    , value(value)
    , otherValue(otherValue)
{
}
