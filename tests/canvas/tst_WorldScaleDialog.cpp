/*
 * Drives the world scale dialog through its widgets and checks what it shows, what it writes into
 * the shared model's world scale, and what it writes to the "worldunits" setting. Each test builds
 * a dialog over the TSModel singleton with a measured pixel length, types a length, picks axes and
 * units, then presses OK or Cancel. Message boxes that the dialog raises are answered by a
 * ModalAnswerer. An answer must be queued before OK is pressed, and the answerer records each
 * box's title and text for checking afterwards. init and cleanup reset settings and the scale
 * around every row, so no row sees another row's scale.
 */
#include "canvas/WorldScaleDialog.h"
#include "model/TSModel.h"
#include "model/WorldScale.h"

#include "support/LocaleChild.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

namespace {

// Sets only XPPM and YPPM and leaves every other WorldScale field at its default. Tests use this
// to give the map a scale before opening the dialog.
WorldScale makeScale(double xppm, double yppm)
{
    WorldScale scale;
    scale.XPPM = xppm;
    scale.YPPM = yppm;
    return scale;
}

// Reads the scale the model holds now, so checks see what the dialog stored rather than what it
// displays.
WorldScale documentScale()
{
    WorldScale scale;
    TSModel::instance()->getWorldScale(scale);
    return scale;
}

// Looks a widget up by object name and warns with that name when it is absent, so a failure names
// the widget that was not found.
template <typename T>
T *child(QDialog &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no %s in the dialog", name);
    return found;
}

// Collects the entries in order, so a test can compare the whole list after the unit changes.
QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The rows expect 0, 1 and 2. These are the numbers the axes column of accept_data uses for both
// axes, x only and y only.
QList<int> comboData(QComboBox *combo)
{
    QList<int> data;
    for (int i = 0; i < combo->count(); ++i)
        data.append(combo->itemData(i).toInt());
    return data;
}

// Runs the dialog's accept checks. Any message box they raise is answered from the ModalAnswerer
// queue.
void pressOk(QDialog &dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// Titles of the message boxes the dialog raises, compared against the titles the answerer
// recorded.
const QString illegalValue = QStringLiteral("Illegal Value");
const QString replaceScale = QStringLiteral("Replace Scale");
const QString noYValue = QStringLiteral("No Y Value");
const QString noXValue = QStringLiteral("No X Value");

} // namespace

// QtTest runs each private slot as a test, with its _data slot supplying the rows; init and
// cleanup run around every row.
class WorldScaleDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void form();
    void unitFromSettings_data();
    void unitFromSettings();
    void currentScale_data();
    void currentScale();
    void switchingUnits();
    void accept_data();
    void accept();
    void refusedLengths_data();
    void refusedLengths();
    void lineOfNoLengthIsRefused_data();
    void lineOfNoLengthIsRefused();
    void declinedReplacementKeepsScale();
    void cancelChangesNothing();
    void typedLengthReadsTheSystemLocale();
    void typedGroupSeparatorIsRefused();

private:
    // The typed length, with OK, is refused with "Illegal Value": the dialog stays open and
    // the map keeps the scale it had before.
    void expectRefusedLength(const QString &typed, const WorldScale &before);
    // Created afresh in init, so no queued answer or recorded box carries over between tests.
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void WorldScaleDialogTest::init()
{
    // Clearing settings stops a "worldunits" value left by an earlier test from choosing the
    // units.
    TestEnvironment::clearSettings();
    // The world scale survives purge, so each test sets it itself.
    TSModel::instance()->purge();
    TSModel::instance()->setWorldScale(makeScale(0, 0));
    // A new answerer starts each test with an empty queue and an empty record.
    m_answerer = std::make_unique<ModalAnswerer>();
}

void WorldScaleDialogTest::cleanup()
{
    // Any message box that arrived without a queued answer fails the test here, after the test
    // body has run.
    QVERIFY(m_answerer->unexpected().isEmpty());
    m_answerer.reset();
    // Zeroing both axes leaves the singleton model with no scale when the test ends.
    TSModel::instance()->setWorldScale(makeScale(0, 0));
}

void WorldScaleDialogTest::form()
{
    // The 512.345 measured pixels are shown rounded to two decimals as 512.35. Typing 10 metres
    // later gives 512.345 / 10 = 51.2345.
    WorldScaleDialog dialog(TSModel::instance(), 512.345, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("World Scale"));
    QCOMPARE(dialog.size(), QSize(360, 212));
    QCOMPARE(child<QLabel>(dialog, "measuredPixels_label")->text(), QStringLiteral("512.35 pixels"));
    QVERIFY(child<QLineEdit>(dialog, "measuredValue_lineEdit")->text().isEmpty());
    QCOMPARE(child<QRadioButton>(dialog, "meters_radioButton")->text(), QStringLiteral("Meters"));
    QCOMPARE(child<QRadioButton>(dialog, "feet_radioButton")->text(), QStringLiteral("Feet"));
    QVERIFY(child<QRadioButton>(dialog, "meters_radioButton")->group());
    QCOMPARE(child<QRadioButton>(dialog, "meters_radioButton")->group(),
             child<QRadioButton>(dialog, "feet_radioButton")->group());

    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels.append(label->text());
    QVERIFY(labels.contains(QStringLiteral("You measured:")));
    QVERIFY(labels.contains(QStringLiteral("That represents:")));
    QVERIFY(labels.contains(QStringLiteral("Preferred units: ")));

    // Ok is the default button: Return in the length field accepts.
    dialog.show();
    // The dialog must be exposed before key clicks reach it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *length = child<QLineEdit>(dialog, "measuredValue_lineEdit");
    length->setText(QStringLiteral("10"));
    QTest::keyClick(length, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // With no earlier scale there is no replace question, so no answer is queued and Return alone
    // completes the accept.
    QCOMPARE(documentScale().XPPM, 51.2345);
}

void WorldScaleDialogTest::unitFromSettings_data()
{
    // stored is the raw setting, where an invalid variant means unset. storedAfter is what the
    // dialog writes back once it is built.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("metres");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("storedAfter");

    const QStringList metreEntries{"meters", "meters (x only)", "meters (y only)"};
    const QStringList feetEntries{"feet", "feet (x only)", "feet (y only)"};
    // Only a missing value or 1 selects metres. Both 7 and text (whose toInt is 0) select feet,
    // and the dialog writes back the normalised 1 or 2.
    QTest::newRow("missing means metres") << QVariant() << true << metreEntries
                                          << "Current pixels per meter:" << 1;
    QTest::newRow("1 is metres") << QVariant(1) << true << metreEntries
                                 << "Current pixels per meter:" << 1;
    QTest::newRow("2 is feet") << QVariant(2) << false << feetEntries
                               << "Current pixels per foot:" << 2;
    QTest::newRow("any other value is feet") << QVariant(7) << false << feetEntries
                                             << "Current pixels per foot:" << 2;
    QTest::newRow("text is feet") << QVariant("metres") << false << feetEntries
                                  << "Current pixels per foot:" << 2;
}

void WorldScaleDialogTest::unitFromSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, metres);
    QFETCH(QStringList, entries);
    QFETCH(QString, description);
    QFETCH(int, storedAfter);

    // An invalid variant leaves the key absent, which tests the default.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("worldunits"), stored);

    WorldScaleDialog dialog(TSModel::instance(), 500, nullptr);
    QCOMPARE(child<QRadioButton>(dialog, "meters_radioButton")->isChecked(), metres);
    QCOMPARE(child<QRadioButton>(dialog, "feet_radioButton")->isChecked(), !metres);
    QComboBox *combo = child<QComboBox>(dialog, "measuredType_comboBox");
    QCOMPARE(comboTexts(combo), entries);
    QCOMPARE(comboData(combo), (QList<int>{0, 1, 2}));
    QCOMPARE(child<QLabel>(dialog, "currentScaleDescription_label")->text(), description);
    // Construction alone writes the unit back, before the user makes any choice.
    QCOMPARE(QSettings().value(QStringLiteral("worldunits")).toInt(), storedAfter);
}

void WorldScaleDialogTest::currentScale_data()
{
    QTest::addColumn<double>("xppm");
    QTest::addColumn<double>("yppm");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("placeholder");

    // The measured line is 500 pixels long.
    QTest::newRow("none, metres") << 0.0 << 0.0 << 1 << "<none defined yet>" << "";
    QTest::newRow("none, feet") << 0.0 << 0.0 << 2 << "<none defined yet>" << "";
    QTest::newRow("equal, metres") << 50.0 << 50.0 << 1 << "50.00" << "10.00";
    QTest::newRow("equal, feet") << 500 / 3.048 << 500 / 3.048 << 2 << "50.00" << "10.00";
    // The per-foot value is the stored value times 0.3048, so 50 shows as 15.24, and 500 / 15.24 =
    // 32.81 feet. A stored 500 / 3.048 is exactly 50.00 per foot, and 40 gives 12.19.
    QTest::newRow("equal in metres, shown in feet") << 50.0 << 50.0 << 2 << "15.24" << "32.81";
    QTest::newRow("different, metres") << 50.0 << 40.0 << 1 << "50.00, 40.00" << "";
    QTest::newRow("different, feet") << 50.0 << 40.0 << 2 << "15.24, 12.19" << "";
    QTest::newRow("only x") << 50.0 << 0.0 << 1 << "50.00, 0.00" << "";
    QTest::newRow("only y") << 0.0 << 40.0 << 1 << "0.00, 40.00" << "";
    // 33.3333 shows as 33.33, and 500 / 33.3333 = 15.00003 shows as 15.00.
    QTest::newRow("rounded to two decimals") << 33.3333 << 33.3333 << 1 << "33.33" << "15.00";
}

void WorldScaleDialogTest::currentScale()
{
    QFETCH(double, xppm);
    QFETCH(double, yppm);
    QFETCH(int, unit);
    QFETCH(QString, shown);
    QFETCH(QString, placeholder);

    // The scale goes into the model and the unit into settings before construction, because the
    // dialog reads both when it is built.
    TSModel::instance()->setWorldScale(makeScale(xppm, yppm));
    QSettings().setValue(QStringLiteral("worldunits"), unit);
    WorldScaleDialog dialog(TSModel::instance(), 500, nullptr);
    QCOMPARE(child<QLabel>(dialog, "currentScaleValue_label")->text(), shown);
    QCOMPARE(child<QLineEdit>(dialog, "measuredValue_lineEdit")->placeholderText(), placeholder);
}

void WorldScaleDialogTest::switchingUnits()
{
    TSModel::instance()->setWorldScale(makeScale(50, 50));
    WorldScaleDialog dialog(TSModel::instance(), 500, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QComboBox *combo = child<QComboBox>(dialog, "measuredType_comboBox");
    QLabel *description = child<QLabel>(dialog, "currentScaleDescription_label");
    QLabel *value = child<QLabel>(dialog, "currentScaleValue_label");
    QLineEdit *length = child<QLineEdit>(dialog, "measuredValue_lineEdit");
    // The y-only choice is made first, to check that switching units keeps the selected axis.
    combo->setCurrentIndex(2);

    // Clicking feet rebuilds the combo texts and relabels the scale as 50 × 0.3048 = 15.24 per
    // foot, with placeholder 500 / 15.24 = 32.81. It also writes 2 to settings at once, not on OK.
    child<QRadioButton>(dialog, "feet_radioButton")->click();
    QCOMPARE(comboTexts(combo), (QStringList{"feet", "feet (x only)", "feet (y only)"}));
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(description->text(), QStringLiteral("Current pixels per foot:"));
    QCOMPARE(value->text(), QStringLiteral("15.24"));
    QCOMPARE(length->placeholderText(), QStringLiteral("32.81"));
    QCOMPARE(QSettings().value(QStringLiteral("worldunits")).toInt(), 2);

    child<QRadioButton>(dialog, "meters_radioButton")->click();
    QCOMPARE(comboTexts(combo), (QStringList{"meters", "meters (x only)", "meters (y only)"}));
    QCOMPARE(description->text(), QStringLiteral("Current pixels per meter:"));
    QCOMPARE(value->text(), QStringLiteral("50.00"));
    QCOMPARE(length->placeholderText(), QStringLiteral("10.00"));
    QCOMPARE(QSettings().value(QStringLiteral("worldunits")).toInt(), 1);

    // The feet choice is what the next dialog starts with.
    child<QRadioButton>(dialog, "feet_radioButton")->click();
    // This dialog is built after the last click, so it reads the setting that click wrote.
    WorldScaleDialog next(TSModel::instance(), 500, nullptr);
    QVERIFY(child<QRadioButton>(next, "feet_radioButton")->isChecked());
}

void WorldScaleDialogTest::accept_data()
{
    QTest::addColumn<double>("oldX");
    QTest::addColumn<double>("oldY");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("axes");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<double>("newX");
    QTest::addColumn<double>("newY");
    QTest::addColumn<QString>("laterLabel");

    // The measured line is 500 pixels long. A map with a scale asks before replacing it; the
    // answer queued for that question is Yes.
    const double perFoot = 500 / 3.048;
    // Ten feet over 500 pixels is 50 per foot, stored as 500 / 3.048 (about 164.04). The later
    // label still reads 50.00 because the unit setting stays at feet. The 2.5-metre row gives 500
    // / 2.5 = 200.
    QTest::newRow("metres, both, no scale yet")
        << 0.0 << 0.0 << 1 << "10" << 0 << QStringList{} << 50.0 << 50.0 << "50.00";
    QTest::newRow("feet, both, no scale yet")
        << 0.0 << 0.0 << 2 << "10" << 0 << QStringList{} << perFoot << perFoot << "50.00";
    QTest::newRow("fractional length") << 0.0 << 0.0 << 1 << "2.5" << 0 << QStringList{} << 200.0
                                       << 200.0 << "200.00";
    // When one axis is chosen and the other is zero after the change, the dialog copies the new
    // value to the other axis and says so in a note box, which is answered with Ok.
    QTest::newRow("x only, no scale yet: y borrows x")
        << 0.0 << 0.0 << 1 << "10" << 1 << QStringList{noYValue} << 50.0 << 50.0 << "50.00";
    QTest::newRow("y only, no scale yet: x borrows y")
        << 0.0 << 0.0 << 1 << "10" << 2 << QStringList{noXValue} << 50.0 << 50.0 << "50.00";
    QTest::newRow("x only in feet, no scale yet")
        << 0.0 << 0.0 << 2 << "10" << 1 << QStringList{noYValue} << perFoot << perFoot << "50.00";
    // Replacing an existing scale asks first. Only the chosen axis changes, so 30, 40 with x only
    // becomes 50, 40, and the label lists both axes.
    QTest::newRow("replace both") << 30.0 << 30.0 << 1 << "10" << 0
                                  << QStringList{replaceScale} << 50.0 << 50.0 << "50.00";
    QTest::newRow("replace x only, y kept")
        << 30.0 << 40.0 << 1 << "10" << 1 << QStringList{replaceScale} << 50.0 << 40.0
        << "50.00, 40.00";
    QTest::newRow("replace y only, x kept")
        << 30.0 << 40.0 << 1 << "10" << 2 << QStringList{replaceScale} << 30.0 << 50.0
        << "30.00, 50.00";
    QTest::newRow("x only over a y-only scale")
        << 0.0 << 40.0 << 1 << "10" << 1 << QStringList{replaceScale} << 50.0 << 40.0
        << "50.00, 40.00";
    // The replace question comes before the note. Over 30, 0, an x-only 50 leaves y at zero, so y
    // still borrows and the result is 50, 50.
    QTest::newRow("x only over an x-only scale: y still borrows")
        << 30.0 << 0.0 << 1 << "10" << 1 << QStringList{replaceScale, noYValue} << 50.0 << 50.0
        << "50.00";
    QTest::newRow("y only over an x-only scale")
        << 30.0 << 0.0 << 1 << "10" << 2 << QStringList{replaceScale} << 30.0 << 50.0
        << "30.00, 50.00";
}

void WorldScaleDialogTest::accept()
{
    QFETCH(double, oldX);
    QFETCH(double, oldY);
    QFETCH(int, unit);
    QFETCH(QString, typed);
    QFETCH(int, axes);
    QFETCH(QStringList, boxes);
    QFETCH(double, newX);
    QFETCH(double, newY);
    QFETCH(QString, laterLabel);

    TSModel *model = TSModel::instance();
    model->setWorldScale(makeScale(oldX, oldY));
    // The unit must be in settings before construction, because the dialog reads it then.
    QSettings().setValue(QStringLiteral("worldunits"), unit);

    WorldScaleDialog dialog(model, 500, nullptr);
    // What the map-changed step (and so the autosave) would see when the signal arrives.
    QList<WorldScale> seenAtSignal;
    // The slot reads the model at the moment of the signal. A signal sent after x was set but
    // before y was settled would record a half-made scale.
    connect(&dialog, &WorldScaleDialog::sigMapChanged, this,
            [&seenAtSignal] { seenAtSignal.append(documentScale()); });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "measuredValue_lineEdit")->setText(typed);
    child<QComboBox>(dialog, "measuredType_comboBox")->setCurrentIndex(axes);
    // Answers are queued one per expected box, in order: Yes for the replace question and Ok for
    // notes. The boxes appear during pressOk, so the answers must be queued before it.
    for (const QString &title : boxes)
        m_answerer->answer(title == replaceScale ? QDialogButtonBox::Yes : QDialogButtonBox::Ok);

    pressOk(dialog);

    // Every queued answer was used and the titles match boxes in order, so no box was skipped,
    // added or reordered.
    QCOMPARE(m_answerer->pending(), 0);
    QStringList seenTitles;
    for (const ModalAnswerer::Seen &seen : m_answerer->seen())
        seenTitles.append(seen.title);
    QCOMPARE(seenTitles, boxes);
    for (const ModalAnswerer::Seen &seen : m_answerer->seen()) {
        if (seen.title == noYValue) {
            QCOMPARE(seen.text, QStringLiteral(
                         "Note: You cannot specify a scale for X but none for Y. Temporarily "
                         "applying X value to Y as well. If Y is truly a different scale, make a "
                         "second measurement and select the \"(y only)\" option"));
        } else if (seen.title == noXValue) {
            // Only the x-only hint in the x note's wording is checked.
            QVERIFY(seen.text.contains(QStringLiteral("\"(x only)\"")));
        } else if (seen.title == replaceScale) {
            QCOMPARE(seen.text,
                     QStringLiteral("Are you sure you want to change the scale for this map?"));
        }
    }

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Accepting hides the dialog.
    QVERIFY(!dialog.isVisible());
    const WorldScale now = documentScale();
    QCOMPARE(now.XPPM, newX);
    QCOMPARE(now.YPPM, newY);
    // One announcement, made when both axes were final.
    QCOMPARE(seenAtSignal.size(), 1);
    QCOMPARE(seenAtSignal.first().XPPM, newX);
    QCOMPARE(seenAtSignal.first().YPPM, newY);

    // A fresh dialog shows the stored scale, which proves the result reached the model and was not
    // only held by the first dialog.
    WorldScaleDialog later(model, 500, nullptr);
    QCOMPARE(child<QLabel>(later, "currentScaleValue_label")->text(), laterLabel);
}

void WorldScaleDialogTest::expectRefusedLength(const QString &typed, const WorldScale &before)
{
    // Only one answer is queued, and the last box must be Illegal Value. A replace question asked
    // before validation would therefore fail the test here.
    TSModel::instance()->setWorldScale(before);
    WorldScaleDialog dialog(TSModel::instance(), 500, nullptr);
    QSignalSpy changed(&dialog, &WorldScaleDialog::sigMapChanged);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "measuredValue_lineEdit")->setText(typed);
    m_answerer->answer(QDialogButtonBox::Ok);

    pressOk(dialog);

    QCOMPARE(m_answerer->pending(), 0);
    // The message quotes the typed text unchanged.
    QCOMPARE(m_answerer->seen().last().title, illegalValue);
    QCOMPARE(m_answerer->seen().last().text,
             QStringLiteral("The value \"%1\" is not valid").arg(typed));
    // Refusal keeps the dialog open so the user can correct the length.
    QVERIFY(dialog.isVisible());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(documentScale().XPPM, before.XPPM);
    QCOMPARE(documentScale().YPPM, before.YPPM);
}

void WorldScaleDialogTest::refusedLengths_data()
{
    QTest::addColumn<QString>("typed");

    // The rows cover zero, negatives, non-numbers, infinities and NaN, magnitudes outside
    // single-precision range, and a comma that is not this locale's decimal point.
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-3";
    QTest::newRow("text") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("infinity") << "inf";
    QTest::newRow("negative infinity") << "-inf";
    QTest::newRow("not a number") << "nan";
    QTest::newRow("too large for single precision") << "1e39";
    QTest::newRow("too small for single precision") << "1e-50";
    QTest::newRow("decimal comma is no number here") << "2,5";
}

void WorldScaleDialogTest::refusedLengths()
{
    QFETCH(QString, typed);

    // Under a decimal-comma locale "2,5" would be valid, so the rows hold only where the decimal
    // point is ".".
    if (QLocale::system().decimalPoint() != QStringLiteral("."))
        QSKIP("the rows are written for a locale with a decimal point");

    // Both with and without a scale the bad value is caught first: no replace question.
    for (const WorldScale &before : {makeScale(0, 0), makeScale(30, 40)}) {
        // A failed QCOMPARE inside the helper returns only from the helper, so the loop checks for
        // failure and stops before trying the second scale.
        expectRefusedLength(typed, before);
        if (QTest::currentTestFailed())
            return;
    }
}

void WorldScaleDialogTest::lineOfNoLengthIsRefused_data()
{
    QTest::addColumn<double>("measured");

    // Each of these measured lengths makes the scale meaningless whatever length is typed.
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -4.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
}

// A line that ends where it starts would make the scale 0 pixels per metre; no typed length can
// mend that, so the dialog says so and closes without a change.
void WorldScaleDialogTest::lineOfNoLengthIsRefused()
{
    QFETCH(double, measured);

    TSModel::instance()->setWorldScale(makeScale(30, 40));
    // The measured length goes to the constructor, but the refusal comes only when OK is pressed.
    WorldScaleDialog dialog(TSModel::instance(), measured, nullptr);
    QSignalSpy changed(&dialog, &WorldScaleDialog::sigMapChanged);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "measuredValue_lineEdit")->setText(QStringLiteral("10"));
    m_answerer->answer(QDialogButtonBox::Ok);

    pressOk(dialog);

    QCOMPARE(m_answerer->pending(), 0);
    QCOMPARE(m_answerer->seen().size(), 1);
    QCOMPARE(m_answerer->seen().first().title, illegalValue);
    QVERIFY(m_answerer->seen().first().text.contains(QStringLiteral("measure again")));
    // Unlike a refused typed length, this refusal rejects and closes the dialog, since only
    // measuring again can help.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(documentScale().XPPM, 30.0);
    QCOMPARE(documentScale().YPPM, 40.0);
}

void WorldScaleDialogTest::declinedReplacementKeepsScale()
{
    TSModel::instance()->setWorldScale(makeScale(30, 40));
    WorldScaleDialog dialog(TSModel::instance(), 500, nullptr);
    QSignalSpy changed(&dialog, &WorldScaleDialog::sigMapChanged);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "measuredValue_lineEdit")->setText(QStringLiteral("10"));

    // Answering No to the replace question keeps the dialog open, leaves the scale untouched and
    // emits no signal.
    m_answerer->answer(QDialogButtonBox::No);
    pressOk(dialog);
    QCOMPARE(m_answerer->pending(), 0);
    QCOMPARE(m_answerer->seen().last().title, replaceScale);
    QVERIFY(dialog.isVisible());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(documentScale().XPPM, 30.0);
    QCOMPARE(documentScale().YPPM, 40.0);

    // The dialog is still usable: a Yes now replaces the scale.
    m_answerer->answer(QDialogButtonBox::Yes);
    // 500 / 10 metres = 50 on both axes.
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(documentScale().XPPM, 50.0);
    QCOMPARE(documentScale().YPPM, 50.0);
}

void WorldScaleDialogTest::cancelChangesNothing()
{
    TSModel::instance()->setWorldScale(makeScale(30, 40));
    WorldScaleDialog dialog(TSModel::instance(), 500, nullptr);
    QSignalSpy changed(&dialog, &WorldScaleDialog::sigMapChanged);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "measuredValue_lineEdit")->setText(QStringLiteral("10"));
    // Cancel must neither raise boxes nor emit; cleanup also confirms that no box went unanswered.
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(m_answerer->seen().isEmpty());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(documentScale().XPPM, 30.0);
    QCOMPARE(documentScale().YPPM, 40.0);
}

void WorldScaleDialogTest::typedLengthReadsTheSystemLocale()
{
    // When this returns true, this process returns straight away. The checks below run only where
    // it returns false, and the first of them confirms the system locale then uses a decimal
    // comma.
    if (LocaleChild::runInDecimalComma(this))
        return;

    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    WorldScaleDialog dialog(TSModel::instance(), 500, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "measuredValue_lineEdit")->setText(QStringLiteral("2,5"));
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // "2,5" read as 2.5 metres gives 500 / 2.5 = 200 on both axes. No replace question is asked,
    // because init set the scale to zero.
    QCOMPARE(documentScale().XPPM, 200.0);
    QCOMPARE(documentScale().YPPM, 200.0);
}

// Under a decimal-comma locale a point is the group separator: "12.345" may be a mistyped
// 12,345 as well as twelve thousand, so it is refused instead of stored as either.
void WorldScaleDialogTest::typedGroupSeparatorIsRefused()
{
    if (LocaleChild::runInDecimalComma(this))
        return;

    // "1.234,5" mixes the group separator with the decimal comma, and it is refused as well.
    QCOMPARE(QLocale::system().groupSeparator(), QStringLiteral("."));
    for (const QString &typed : {QStringLiteral("12.345"), QStringLiteral("1.234,5")}) {
        // Starting with no scale means the refusal is the only box that can appear.
        expectRefusedLength(typed, makeScale(0, 0));
        if (QTest::currentTestFailed())
            return;
    }
}

// The moc file included below is needed because this Q_OBJECT class is declared in the .cpp file.
VARNEXZ_TEST_MAIN(WorldScaleDialogTest)
#include "tst_WorldScaleDialog.moc"
