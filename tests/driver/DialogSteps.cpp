#include "DialogSteps.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

bool DialogSteps::run(QWidget *dialog, const QString &action,
                      const std::function<void(const QString &)> &report)
{
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString rest = action.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("press")) {
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == rest) {
                button->click();
                return true;
            }
        }
        report(QStringLiteral("error no button %1 in %2").arg(rest, dialog->objectName()));
        return true;
    }
    if (verb == QLatin1String("read")) {
        QString text;
        if (auto *label = dialog->findChild<QLabel *>(rest))
            text = label->text();
        else if (auto *field = dialog->findChild<QLineEdit *>(rest))
            text = field->text();
        else {
            report(QStringLiteral("error no widget %1 in %2").arg(rest, dialog->objectName()));
            return true;
        }
        report(QStringLiteral("read %1 %2 | %3").arg(dialog->objectName(), rest, text));
        return true;
    }
    return false;
}
