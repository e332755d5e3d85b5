#include "NameValidator.h"

#include "MapConstants.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

QRegularExpressionValidator *nameValidator()
{
    // Never deleted: the dialogs that use it may outlive any owner we could give it.
    static QRegularExpressionValidator *const validator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[!-~]([ -~]{0,%1}[!-~])?")
                               .arg(MapConstants::maximumNameLength - 2)));
    return validator;
}
