#include "CheckableComboBox.h"

#include "NoCheckmarkDelegate.h"

#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMultiHash>
#include <QWheelEvent>

CheckableComboBox::CheckableComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setItemDelegate(new NoCheckmarkDelegate(this));
    // The wheel does nothing here, so it gives no focus either.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentIndexChanged, this, &CheckableComboBox::onCurrentIndexChanged);
}

QString CheckableComboBox::checkMark()
{
    return QStringLiteral("\u221A ");
}

bool CheckableComboBox::isChecked(const QString &text)
{
    return text.startsWith(checkMark());
}

QString CheckableComboBox::withoutMark(QString text)
{
    return text.remove(checkMark());
}

void CheckableComboBox::setItems(const QStringList &items)
{
    clear();
    for (const QString &item : items)
        addItem(item);
    updateSummaryText();
}

QString CheckableComboBox::checkedItemsText() const
{
    QStringList checked;
    for (int i = 1; i < count(); ++i) {
        const QString text = itemText(i);
        if (isChecked(text))
            checked.append(withoutMark(text));
    }
    return checked.join(QStringLiteral(", "));
}

void CheckableComboBox::setCheckedItems(const QString &text)
{
    uncheckAll();
    // Whole names only: a name from a newer catalogue that merely contains a listed one
    // ("DimmableV2") must not check it, or the next change of any check would store it. A stored
    // text may hold millions of names, or one of millions of characters: each is compared only
    // with the entries of its length.
    QStringList entries;
    QMultiHash<qsizetype, int> entryByLength;
    for (int i = 0; i < count(); ++i) {
        entries.append(itemText(i));
        if (i > 0)
            entryByLength.insert(entries.last().size(), i);
    }
    QList<bool> named(count(), false);
    forEachName(text, [&](QStringView name) {
        const auto [first, last] = entryByLength.equal_range(name.size());
        for (auto it = first; it != last; ++it) {
            if (entries.at(it.value()) == name)
                named[it.value()] = true;
        }
    });
    for (int i = 1; i < count(); ++i) {
        if (named.at(i))
            setItemText(i, checkMark() + entries.at(i));
    }
    updateSummaryText();
}

bool CheckableComboBox::holdsNames(QStringView text)
{
    bool holds = false;
    forEachName(text, [&holds](QStringView) { holds = true; });
    return holds;
}

void CheckableComboBox::uncheckAll()
{
    for (int i = 0; i < count(); ++i)
        setItemText(i, withoutMark(itemText(i)));
    updateSummaryText();
}

void CheckableComboBox::checkItem(const QString &text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        updateSummaryText();
        return;
    }
    if (!isChecked(itemText(index)))
        setItemText(index, checkMark() + itemText(index));
}

void CheckableComboBox::uncheckItem(const QString &text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        updateSummaryText();
        return;
    }
    if (isChecked(itemText(index)))
        setItemText(index, withoutMark(itemText(index)));
}

void CheckableComboBox::toggleItem(const QString &text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        updateSummaryText();
        return;
    }
    const QString current = itemText(index);
    setItemText(index, isChecked(current) ? withoutMark(current) : checkMark() + current);
}

void CheckableComboBox::onCurrentIndexChanged(int index)
{
    if (index <= 0)
        return;
    const QString text = itemText(index);
    if (isChecked(text))
        uncheckItem(text);
    else
        checkItem(text);
    updateSummaryText();
}

void CheckableComboBox::wheelEvent(QWheelEvent *event)
{
    // Left to the widgets around the box, which scroll: a wheel turned to scroll a form past the
    // box would otherwise check and uncheck an attribute nobody picked.
    event->ignore();
}

void CheckableComboBox::keyPressEvent(QKeyEvent *event)
{
    // The opened list takes its keys itself; these reach the box only while it is closed.
    if (view()->isVisible()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // These would make the next entry current, and so flip its check unseen.
        showPopup();
        event->accept();
        return;
    case Qt::Key_Space:
    case Qt::Key_Select:
        // Open the list, as on any combo box.
        QComboBox::keyPressEvent(event);
        return;
    default:
        break;
    }
    // A letter would jump to the entry whose name begins with it.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CheckableComboBox::inputMethodEvent(QInputMethodEvent *event)
{
    // Text composed by an input method would jump to an entry by its name, as a typed letter
    // would.
    event->ignore();
}

void CheckableComboBox::updateSummaryText()
{
    int checked = 0;
    for (int i = 1; i < count(); ++i)
        checked += isChecked(itemText(i)) ? 1 : 0;
    setCurrentIndex(0);
    if (count() > 0) {
        QString summary;
        if (checked == 0)
            summary = tr("<%1 attributes selected>").arg(0);
        else if (checked == 1)
            summary = tr("%1 attribute selected").arg(1);
        else
            summary = tr("%1 attributes selected").arg(checked);
        setItemText(0, summary);
    }
    QString attributes = checkedItemsText();
    Q_EMIT signalDeviceAttributesChanged(attributes);
}
