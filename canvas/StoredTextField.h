#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// A dialog's text field that shows a stored text (a description, a name) for editing, and tells
// afterwards whether the user changed it, so that OK writes the text only then.
//
// A text too long to lay out at once (DisplayText::fieldLength) is shown only in its beginning,
// read-only, with a note below the field that gives its length and says that it is kept: an
// edit of the part shown would replace the whole text by that part, and the user would not see
// the rest go. The note is a label of its own, which the dialog places in its layout; it is
// hidden while the text fits.
class StoredTextField
{
public:
    // what: the text's name in the note, such as "description".
    StoredTextField(QPlainTextEdit *field, const QString &what);
    StoredTextField(QLineEdit *field, const QString &what);

    StoredTextField(const StoredTextField &) = delete;
    StoredTextField &operator=(const StoredTextField &) = delete;

    QLabel *note() const { return m_note; }

    // Puts the stored text into the field, shortened and read-only when it is too long.
    void show(const QString &stored);
    // True when the field reads otherwise than show() left it; never for a shortened text.
    bool isEdited() const;
    bool isShortened() const { return m_shortened; }

private:
    StoredTextField(QWidget *field, const QString &what);
    QString text() const;
    void setText(const QString &text);
    void setReadOnly(bool readOnly);

    QPlainTextEdit *m_plainTextEdit = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QLabel *m_note = nullptr;
    QString m_what;
    // Whether the form made the field read-only; a shortened text makes it so for a while.
    bool m_readOnlyByForm = false;
    bool m_shortened = false;
    // The field's text as show() left it, as the field gives it back.
    QString m_shown;
};
