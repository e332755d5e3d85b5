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
// hidden while the text fits. A field whose text must take a short form may instead let the
// user replace a shortened text (setReplaceable).
class StoredTextField
{
public:
    // what: the text's name in the note, such as "description".
    StoredTextField(QPlainTextEdit *field, const QString &what);
    StoredTextField(QLineEdit *field, const QString &what);

    StoredTextField(const StoredTextField &) = delete;
    StoredTextField &operator=(const StoredTextField &) = delete;

    QLabel *note() const { return m_note; }

    // For a field whose text must take a short form (an address, a port number), which a text
    // too long to show can never have: a shortened text stays editable, so that the user can
    // put a valid one in its place, and a field the user changed stands for the whole text.
    // Untouched, it still keeps the stored text whole. Set before show().
    void setReplaceable(bool replaceable) { m_replaceable = replaceable; }

    // Puts the stored text into the field, shortened when it is too long.
    void show(const QString &stored);
    // True when the field reads otherwise than show() left it; never for a shortened text that
    // cannot be replaced.
    bool isEdited() const;
    bool isShortened() const { return m_shortened; }
    // The text the field stands for: the stored text whole while the field shows only its
    // beginning, untouched; otherwise what the field reads.
    QString text() const;

    // What the form wants: a shortened text that cannot be replaced stays read-only anyway.
    void setReadOnly(bool readOnly);
    // Shows or hides the field, and its note with it while the text is shortened.
    void setVisible(bool visible);

private:
    StoredTextField(QWidget *field, const QString &what);
    QWidget *field() const;
    QString fieldText() const;
    void setFieldText(const QString &text);
    void applyReadOnly();

    QPlainTextEdit *m_plainTextEdit = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QLabel *m_note = nullptr;
    QString m_what;
    // Whether the form made the field read-only; a shortened text makes it so for a while.
    bool m_readOnlyByForm = false;
    bool m_replaceable = false;
    // Whether the form hid the field, and with it the note.
    bool m_hiddenByForm = false;
    bool m_shortened = false;
    // The text as show() was given it, and the field's text as show() left it, as the field
    // gives it back.
    QString m_stored;
    QString m_shown;
};
