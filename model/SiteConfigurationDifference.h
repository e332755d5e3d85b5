#pragma once

#include <QString>

// One setting that differs between two site configurations, as the map comparison lists it: the
// setting's label and both values as the user reads them.
class SiteConfigurationDifference
{
public:
    SiteConfigurationDifference() = default;
    SiteConfigurationDifference(const QString &label, const QString &value,
                                const QString &otherValue);

    bool operator==(const SiteConfigurationDifference &other) const = default;

    QString label;
    QString value;      // from the first configuration
    QString otherValue; // from the second
};
