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
// with a note below the field that gives its length and says, before any change, what OK will
// do with it. The field holds nothing but the text's own first characters, and the user may
// edit, replace or clear them like any text. Untouched, the field stands for the whole stored
// text; once changed, for what it holds and nothing more: the rest of the text is never joined
// back, since the user could not see what was joined. The note is a label of its own, which the
// dialog places in its layout; it is hidden while the text fits.
class StoredTextField
{
public:
    // what: the text's name in the note, such as "description".
    StoredTextField(QPlainTextEdit *field, const QString &what);
    StoredTextField(QLineEdit *field, const QString &what);

    StoredTextField(const StoredTextField &) = delete;
    StoredTextField &operator=(const StoredTextField &) = delete;

    QLabel *note() const { return m_note; }

    // Puts the stored text into the field, shortened when it is too long.
    void show(const QString &stored);
    // True when the field reads otherwise than show() left it.
    bool isEdited() const;
    bool isShortened() const { return m_shortened; }
    // The text the field stands for: the stored text whole while the field shows only its
    // beginning, untouched; otherwise what the field reads.
    QString text() const;

    void setReadOnly(bool readOnly);
    // Shows or hides the field, and its note with it while the text is shortened.
    void setVisible(bool visible);

private:
    StoredTextField(QWidget *field, const QString &what);
    QWidget *field() const;
    QString fieldText() const;
    void setFieldText(const QString &text);

    QPlainTextEdit *m_plainTextEdit = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QLabel *m_note = nullptr;
    QString m_what;
    // Whether the form hid the field, and with it the note.
    bool m_hiddenByForm = false;
    bool m_shortened = false;
    // The text as show() was given it, and the field's text as show() left it, as the field
    // gives it back.
    QString m_stored;
    QString m_shown;
};
