#include "StoredTextField.h"

#include "LabelColor.h"

#include "model/DisplayText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

StoredTextField::StoredTextField(QPlainTextEdit *field, const QString &what)
    : StoredTextField(static_cast<QWidget *>(field), what)
{
    m_plainTextEdit = field;
}

StoredTextField::StoredTextField(QLineEdit *field, const QString &what)
    : StoredTextField(static_cast<QWidget *>(field), what)
{
    m_lineEdit = field;
}

StoredTextField::StoredTextField(QWidget *field, const QString &what)
    : m_note(new QLabel(field->parentWidget()))
    , m_what(what)
{
    m_note->setObjectName(field->objectName() + QStringLiteral("_note"));
    // Broken into lines by its text, not wrapped: the layout then gives it all the height it
    // needs, which a wrapped label does not always get in a dialog of a fixed size.
    m_note->hide();
    setLabelColor(m_note, Qt::blue);
}

QWidget *StoredTextField::field() const
{
    return m_plainTextEdit ? static_cast<QWidget *>(m_plainTextEdit) : m_lineEdit;
}

QString StoredTextField::fieldText() const
{
    return m_plainTextEdit ? m_plainTextEdit->toPlainText() : m_lineEdit->text();
}

void StoredTextField::setFieldText(const QString &text)
{
    if (m_plainTextEdit) {
        m_plainTextEdit->setPlainText(text);
        return;
    }
    // A line edit cuts what passes its limit; the limit is for what the user types.
    if (m_lineEdit->maxLength() < text.size())
        m_lineEdit->setMaxLength(int(text.size()));
    m_lineEdit->setText(text);
}

void StoredTextField::setReadOnly(bool readOnly)
{
    if (m_plainTextEdit)
        m_plainTextEdit->setReadOnly(readOnly);
    else
        m_lineEdit->setReadOnly(readOnly);
}

void StoredTextField::setVisible(bool visible)
{
    m_hiddenByForm = !visible;
    field()->setVisible(visible);
    m_note->setVisible(visible && m_shortened);
}

void StoredTextField::show(const QString &stored)
{
    m_stored = stored;
    m_shortened = !DisplayText::fitsField(stored);
    setFieldText(DisplayText::field(stored));
    // A line edit shows the end of its text, where it puts the cursor; of a shortened one, the
    // beginning is what counts.
    if (m_lineEdit && m_shortened)
        m_lineEdit->setCursorPosition(0);
    if (m_shortened) {
        m_note->setText(QCoreApplication::translate(
                            "StoredTextField",
                            "The %1 holds %L2 characters,\n"
                            "too many to show here: only its beginning is shown,\n"
                            "and OK keeps it whole unless you change it.\n"
                            "A change replaces all of it with what the field holds.")
                            .arg(m_what)
                            .arg(stored.size()));
    }
    m_note->setVisible(m_shortened && !m_hiddenByForm);
    // As the field gives it back: a plain-text field turns some characters (a carriage return,
    // a no-break space) into others.
    m_shown = fieldText();
}

bool StoredTextField::isEdited() const
{
    return fieldText() != m_shown;
}

QString StoredTextField::text() const
{
    return m_shortened && !isEdited() ? m_stored : fieldText();
}
