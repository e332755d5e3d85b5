/*
 * Collects a list of EUIDs and checks it before the dialog closes. The constructor restores the
 * last accepted text and gather choice from the settings. It also filters the text edit's keys, so
 * that Return or Enter accepts instead of starting a new line. accept runs parseEUIDs, which
 * splits the text with entries, sorts the parts into those that are no EUID and those no node
 * carries, and asks about each kind through askToContinue. Only when the user goes on are the text
 * and gather choice stored and the dialog closed; nodesOf later turns the same text into nodes.
 */
#include "SelectManyDialog.h"
#include "ui_SelectManyDialog.h"

#include "model/InstallCode.h"
#include "model/PMU.h"
#include "model/TSModel.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace {
// Both keys are written only by accept, so a dialog that was cancelled reopens with the text of
// the last accepted one.
const QString textKey = QStringLiteral("selectManyText");
const QString gatherChoiceKey = QStringLiteral("selectManyGatherChoice");
// Lists of up to this many entries are named in the questions; longer ones are counted.
constexpr qsizetype namedEntries = 5;
} // namespace

SelectManyDialog::SelectManyDialog(TSModel *document, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SelectManyDialog)
    , m_document(document)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->select_pushButton, &QPushButton::clicked, this, &SelectManyDialog::accept);
    connect(ui->cancel_pushButton, &QPushButton::clicked, this, &SelectManyDialog::reject);

    QSettings settings;
    ui->textEdit->setPlainText(settings.value(textKey).toString());
    // The gather choice is stored as 0 for neither, 1 for vertically and 2 for horizontally; a
    // missing key reads as 0, leaving both boxes unchecked.
    const int choice = settings.value(gatherChoiceKey, 0).toInt();
    ui->gatherVertically_checkBox->setChecked(choice == 1);
    ui->gatherHorizontally_checkBox->setChecked(choice == 2);
    ui->textEdit->installEventFilter(this);
}

SelectManyDialog::~SelectManyDialog()
{
    delete ui;
}

QString SelectManyDialog::getText() const
{
    return ui->textEdit->toPlainText();
}

bool SelectManyDialog::isDeselect() const
{
    return ui->deselect_checkBox->isChecked();
}

bool SelectManyDialog::isGatherVertically() const
{
    return ui->gatherVertically_checkBox->isChecked();
}

bool SelectManyDialog::isGatherHorizontally() const
{
    return ui->gatherHorizontally_checkBox->isChecked();
}

QStringList SelectManyDialog::entries(const QString &text)
{
    QString joined = text;
    joined.replace(QLatin1Char('\n'), QLatin1Char(','));
    // For "a,\n b" the replace gives "a,, b", the split drops the empty middle part, and trimming
    // leaves "a" and "b". A part of only spaces survives the split and becomes empty after
    // trimming.
    QStringList parts = joined.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

bool SelectManyDialog::isEuid(const QString &entry)
{
    return euidRegex.match(entry).hasMatch();
}

QList<PMU *> SelectManyDialog::nodesOf(const TSModel *document, const QString &text)
{
    QList<PMU *> nodes;
    const QStringList parts = entries(text);
    for (const QString &part : parts) {
        // Entries that are no EUID are passed over here without a word; accept is where they are
        // reported.
        if (isEuid(part))
            nodes += document->getPMUsByEUID(part.toULongLong(nullptr, 16));
    }
    return nodes;
}

void SelectManyDialog::accept()
{
    // When the user chose to correct the list, nothing is stored and the dialog stays open.
    if (!parseEUIDs())
        return;
    QSettings settings;
    settings.setValue(textKey, getText());
    settings.setValue(gatherChoiceKey, isGatherVertically() ? 1 : isGatherHorizontally() ? 2 : 0);
    QDialog::accept();
}

bool SelectManyDialog::parseEUIDs()
{
    QStringList invalid;
    QStringList missing;
    const QStringList parts = entries(getText());
    for (const QString &part : parts) {
        // Skips the parts that held only spaces before trimming.
        if (part.isEmpty())
            continue;
        if (!isEuid(part))
            invalid.append(part);
        else if (!m_document->getPMUByEUID(part.toULongLong(nullptr, 16)))
            missing.append(part);
    }
    // Missing EUIDs are asked about before invalid entries; Cancel on either question stops at
    // once, so the second question is not asked.
    if (!missing.isEmpty()
        && !askToContinue(tr("Missing EUIDs"), missing,
                          tr("The following EUID could not be found:\n\n%1\n\nContinue anyway?"),
                          tr("The following EUIDs could not be found:\n\n%1\n\nContinue anyway?"),
                          tr("%1 EUIDs could not be found. Continue anyway?"))) {
        return false;
    }
    if (!invalid.isEmpty()
        && !askToContinue(tr("Illegal EUIDs"), invalid,
                          tr("The following EUID entry is not valid:\n\n%1\n\nContinue anyway?"),
                          tr("The following EUID entries are not valid:\n\n%1\n\nContinue anyway?"),
                          tr("%1 EUID entries are not valid. Continue anyway?"))) {
        return false;
    }
    return true;
}

bool SelectManyDialog::askToContinue(const QString &title, const QStringList &found,
                                     const QString &one, const QString &few, const QString &many)
{
    // One entry is named on its own, two to five are joined as "a, b, c", and six or more are only
    // counted.
    const QString text = found.size() == 1            ? one.arg(found.first())
                         : found.size() <= namedEntries ? few.arg(found.join(QStringLiteral(", ")))
                                                        : many.arg(found.size());
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel, this);
    // Cancel is the default button, so pressing Enter by reflex keeps the dialog open for
    // correction.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void SelectManyDialog::on_clear_pushButton_pressed()
{
    ui->textEdit->clear();
}

void SelectManyDialog::on_gatherHorizontally_checkBox_stateChanged(int state)
{
    // Checking one gather box unchecks the other, while unchecking leaves both off: at most one is
    // checked at a time.
    if (state == Qt::Checked)
        ui->gatherVertically_checkBox->setChecked(false);
}

void SelectManyDialog::on_gatherVertically_checkBox_stateChanged(int state)
{
    if (state == Qt::Checked)
        ui->gatherHorizontally_checkBox->setChecked(false);
}

bool SelectManyDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->textEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // The key is consumed, so no line break reaches the text even when accept keeps the
            // dialog open.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
