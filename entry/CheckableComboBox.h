#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QStringTokenizer>
#include <QStringView>

// A combo box from which any number of entries can be picked. The checked state lives in the
// entry texts: a checked entry starts with the mark "√ ". Entry 0 is no choice but a summary
// line that counts the checked entries; choosing an entry flips its mark and brings the summary
// back as the current entry, so that the same entry can be chosen again to flip it back. The
// wheel chooses nothing here: each notch would flip the next entry's check, focus or not. Nor do
// keys on the closed box, which would flip a check the user cannot see: the keys that would move
// to another entry open the list instead, where the user sees and picks one, and typed letters,
// which would jump to an entry by its name, do nothing. In the opened list keys work as anywhere.
class CheckableComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CheckableComboBox(QWidget *parent = nullptr);

    // The mark in front of a checked entry's text.
    static QString checkMark();

    // Replaces the entries; the first text is a placeholder for the summary line.
    void setItems(const QStringList &items);
    // The checked entries' texts without the mark, in entry order, joined by ", ".
    QString checkedItemsText() const;
    // Checks exactly the entries whose text is one of the names the text holds, compared
    // case-sensitively: "light" is not checked by "daylight harvesting", nor "Dimmable" by
    // "DimmableV2".
    void setCheckedItems(const QString &text);
    // Calls each with every name a text of checked entries holds: its comma-separated parts,
    // trimmed, empty ones left out. Whoever reads a stored attribute text reads it through this,
    // so that what the box shows checked and what it is taken to lack are the same split. A
    // stored text may be megabytes long: the names are views into it, made one at a time.
    template<typename Each>
    static void forEachName(QStringView text, Each each)
    {
        for (QStringView part : qTokenize(text, QLatin1Char(','))) {
            part = part.trimmed();
            if (!part.isEmpty())
                each(part);
        }
    }
    static bool holdsNames(QStringView text);
    void uncheckAll();
    // The first entry whose text equals the text exactly.
    void checkItem(const QString &text);
    void uncheckItem(const QString &text);
    void toggleItem(const QString &text);
    // Counts the checked entries into the summary line, makes it current and reports the
    // checked set.
    void updateSummaryText();

Q_SIGNALS:
    void signalDeviceAttributesChanged(QString &attributes);

public Q_SLOTS:
    void onCurrentIndexChanged(int index);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    static bool isChecked(const QString &text);
    static QString withoutMark(QString text);
};
