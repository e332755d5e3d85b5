/*
 * Tests the two background slider dialogs (scale and transparency) and the dialog for typing X, Y
 * coordinates. The slider tests are data-driven over an int kind column: makeSliderDialog builds
 * the matching dialog into a SliderDialog, which owns it and wraps its own setStartValue so one
 * test body serves both kinds. A QSignalSpy on signalSliderValueChanged records what each dialog
 * previews, and the tests compare those values, the label text, the stored window geometry and the
 * scene's background item. The SpecifyXYDialog tests check how numbers are shown in the line edits
 * and how getXY parses them back, first in the current locale and then in a decimal-comma locale
 * through LocaleChild. init clears the settings and installs a fresh ModalAnswerer for each test,
 * and cleanup fails the test if that answerer recorded anything unexpected.
 */
#include "canvas/AdjustBackgroundScaleDialog.h"
#include "canvas/AdjustBackgroundTransparencyDialog.h"
#include "canvas/MapGraphicsScene.h"
#include "canvas/SpecifyXYDialog.h"
#include "model/TSModel.h"

#include "support/LocaleChild.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QDialogButtonBox>
#include <QGraphicsPixmapItem>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Data rows carry the kind as an int; makeSliderDialog builds a transparency dialog for any value
// other than ScaleSlider.
enum SliderKind { ScaleSlider, TransparencySlider };

// Both slider dialogs behave alike; the tests reach them through this one shape.
struct SliderDialog
{
    // Sole owner of the dialog, since it is built with a null parent; the dialog is destroyed with
    // the SliderDialog.
    std::unique_ptr<QDialog> dialog;
    // Captures the raw dialog pointer, so it may only be called while dialog still holds that
    // object. It is wrapped because each dialog class has its own setStartValue, which QDialog
    // does not declare.
    std::function<void(int)> setStartValue;

    // Looked up by object name, so this is null when the form has no such child; sliderDialogForm
    // checks for that before the other tests use it.
    QSlider *slider() const { return dialog->findChild<QSlider *>(QStringLiteral("slider")); }
    QLabel *label() const { return dialog->findChild<QLabel *>(QStringLiteral("label")); }
    // Returns nullptr when the dialog has no button box named "buttonBox" or the box lacks that
    // standard button.
    QPushButton *button(QDialogButtonBox::StandardButton which) const
    {
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        return box ? box->button(which) : nullptr;
    }
};

// The static type of each new dialog is kept for the lambda, so the call reaches the right class's
// setStartValue and not a QDialog method.
SliderDialog makeSliderDialog(int kind)
{
    SliderDialog made;
    if (kind == ScaleSlider) {
        auto *dialog = new AdjustBackgroundScaleDialog(nullptr);
        made.dialog.reset(dialog);
        made.setStartValue = [dialog](int value) { dialog->setStartValue(value); };
    } else {
        auto *dialog = new AdjustBackgroundTransparencyDialog(nullptr);
        made.dialog.reset(dialog);
        made.setStartValue = [dialog](int value) { dialog->setStartValue(value); };
    }
    return made;
}

// Takes the first argument of each recorded emission, in emission order. A spy that caught nothing
// gives an empty list.
QList<int> emittedValues(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values.append(arguments.at(0).toInt());
    return values;
}

// Null when no line edit has that object name.
QLineEdit *lineEdit(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

} // namespace

class GeometryDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sliderDialogForm_data();
    void sliderDialogForm();
    void sliderMovesArePreviewed_data();
    void sliderMovesArePreviewed();
    void startValueIsNotPreviewed_data();
    void startValueIsNotPreviewed();
    void closingStoresGeometryAndCancelTakesPreviewBack_data();
    void closingStoresGeometryAndCancelTakesPreviewBack();
    void previewReachesTheMapBackground_data();
    void previewReachesTheMapBackground();

    void specifyXYForm();
    void specifyXYShowsShortNumberForm_data();
    void specifyXYShowsShortNumberForm();
    void getXY_data();
    void getXY();
    void getXYReadsTheSystemLocale();

private:
    // Recreated in every init, so answers and unexpected dialogs never carry over from one test
    // row to the next.
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void GeometryDialogsTest::init()
{
    // The geometry tests check that the other dialog's key is absent, so leftover settings from an
    // earlier row would fail them.
    TestEnvironment::clearSettings();
    m_answerer = std::make_unique<ModalAnswerer>();
}

void GeometryDialogsTest::cleanup()
{
    // Fails the test, not just the row's checks, if any modal dialog was met that no answer was
    // prepared for.
    QVERIFY(m_answerer->unexpected().isEmpty());
    m_answerer.reset();
}

void GeometryDialogsTest::sliderDialogForm_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    // Scale runs from 10 to 800 and starts at 100, transparency from 0 to 100 and starts at 0; the
    // sizes are the forms' fixed default sizes.
    QTest::newRow("scale") << int(ScaleSlider) << "Adjust Background Scale" << QSize(835, 79)
                           << 10 << 800 << 100;
    QTest::newRow("transparency") << int(TransparencySlider) << "Adjust Background Transparency"
                                  << QSize(842, 79) << 0 << 100 << 0;
}

void GeometryDialogsTest::sliderDialogForm()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);

    SliderDialog made = makeSliderDialog(kind);
    QDialog &dialog = *made.dialog;
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.size(), size);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(made.slider());
    QCOMPARE(made.slider()->orientation(), Qt::Horizontal);
    QCOMPARE(made.slider()->minimum(), minimum);
    QCOMPARE(made.slider()->maximum(), maximum);
    QCOMPARE(made.slider()->value(), value);
    QCOMPARE(made.slider()->tickPosition(), QSlider::NoTicks);
    QVERIFY(!made.slider()->invertedAppearance());
    QVERIFY(made.label());
    QCOMPARE(made.label()->text(), QStringLiteral("TextLabel"));
    QVERIFY(made.button(QDialogButtonBox::Ok));
    QVERIFY(made.button(QDialogButtonBox::Cancel));

    // Inverted controls: the up key lowers the value, and that is previewed like any move.
    made.setStartValue(50);
    // The spy is made after setStartValue, so only the key press is recorded. With a single step
    // of 1 the slider goes from 50 to 49 and exactly one signal carrying 49 is expected.
    QSignalSpy spy(&dialog, SIGNAL(signalSliderValueChanged(int)));
    QTest::keyClick(made.slider(), Qt::Key_Up);
    QCOMPARE(made.slider()->value(), 50 - made.slider()->singleStep());
    QCOMPARE(emittedValues(spy), QList<int>{made.slider()->value()});
}

void GeometryDialogsTest::sliderMovesArePreviewed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QList<int>>("emitted");
    QTest::addColumn<QString>("label");

    QTest::newRow("scale to 250") << int(ScaleSlider) << 100 << QList<int>{250}
                                  << QList<int>{250} << "250%";
    // Each setValue emits once, so three moves give three values, and the label shows only the
    // last one, "90%".
    QTest::newRow("scale in steps") << int(ScaleSlider) << 100 << QList<int>{120, 140, 90}
                                    << QList<int>{120, 140, 90} << "90%";
    // QSlider clamps values outside its range, so 3 becomes 10 and 900 becomes 800, and both the
    // signal and the label show the clamped value.
    QTest::newRow("scale below the range stops at 10")
        << int(ScaleSlider) << 100 << QList<int>{3} << QList<int>{10} << "10%";
    QTest::newRow("scale above the range stops at 800")
        << int(ScaleSlider) << 100 << QList<int>{900} << QList<int>{800} << "800%";
    QTest::newRow("transparency to 35") << int(TransparencySlider) << 100 << QList<int>{35}
                                        << QList<int>{35} << "35%";
    QTest::newRow("transparency to 0") << int(TransparencySlider) << 60 << QList<int>{0}
                                       << QList<int>{0} << "0%";
}

void GeometryDialogsTest::sliderMovesArePreviewed()
{
    QFETCH(int, kind);
    QFETCH(int, start);
    QFETCH(QList<int>, moves);
    QFETCH(QList<int>, emitted);
    QFETCH(QString, label);

    SliderDialog made = makeSliderDialog(kind);
    made.setStartValue(start);
    // Made after setStartValue, so the start value itself never appears in the recorded list.
    QSignalSpy spy(made.dialog.get(), SIGNAL(signalSliderValueChanged(int)));
    for (int value : moves)
        made.slider()->setValue(value);
    QCOMPARE(emittedValues(spy), emitted);
    QCOMPARE(made.label()->text(), label);
}

void GeometryDialogsTest::startValueIsNotPreviewed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("sliderValue");
    QTest::addColumn<QString>("label");

    QTest::newRow("transparency 40") << int(TransparencySlider) << 40 << 40 << "40%";
    QTest::newRow("scale 40") << int(ScaleSlider) << 40 << 40 << "40%";
    // A background scaled below the slider's range keeps its true value in the label.
    QTest::newRow("scale 5, below the range") << int(ScaleSlider) << 5 << 10 << "5%";
}

void GeometryDialogsTest::startValueIsNotPreviewed()
{
    QFETCH(int, kind);
    QFETCH(int, start);
    QFETCH(int, sliderValue);
    QFETCH(QString, label);

    SliderDialog made = makeSliderDialog(kind);
    // Made before setStartValue on purpose: the count of zero proves that setting the start value
    // previews nothing.
    QSignalSpy spy(made.dialog.get(), SIGNAL(signalSliderValueChanged(int)));
    made.setStartValue(start);
    QCOMPARE(spy.count(), 0);
    // With a start of 5 the slider clamps to 10 while the label keeps the "5%" it was given.
    QCOMPARE(made.slider()->value(), sliderValue);
    QCOMPARE(made.label()->text(), label);
}

void GeometryDialogsTest::closingStoresGeometryAndCancelTakesPreviewBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("emitted");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("otherKey");

    // Each dialog kind has its own settings key; each row also names the other kind's key, which
    // must stay unwritten.
    const QString scaleKey = QStringLiteral("scaleDialogWindowGeometry");
    const QString transparencyKey = QStringLiteral("transparencyDialogWindowGeometry");
    QTest::newRow("scale, Ok") << int(ScaleSlider) << int(QDialogButtonBox::Ok) << 100
                               << QList<int>{250} << int(QDialog::Accepted) << scaleKey
                               << transparencyKey;
    // Cancel emits the start value once more after the move, so the preview goes back: 250 first,
    // then 100.
    QTest::newRow("scale, Cancel") << int(ScaleSlider) << int(QDialogButtonBox::Cancel) << 100
                                   << QList<int>{250, 100} << int(QDialog::Rejected) << scaleKey
                                   << transparencyKey;
    // The start 5 lies below the slider's range, yet Cancel re-emits 5 and not the clamped 10,
    // because the dialog keeps the start value it was given.
    QTest::newRow("scale below the range, Cancel")
        << int(ScaleSlider) << int(QDialogButtonBox::Cancel) << 5 << QList<int>{250, 5}
        << int(QDialog::Rejected) << scaleKey << transparencyKey;
    QTest::newRow("transparency, Ok") << int(TransparencySlider) << int(QDialogButtonBox::Ok) << 80
                                      << QList<int>{250} << int(QDialog::Accepted)
                                      << transparencyKey << scaleKey;
    QTest::newRow("transparency, Cancel")
        << int(TransparencySlider) << int(QDialogButtonBox::Cancel) << 80 << QList<int>{250, 80}
        << int(QDialog::Rejected) << transparencyKey << scaleKey;
}

void GeometryDialogsTest::closingStoresGeometryAndCancelTakesPreviewBack()
{
    QFETCH(int, kind);
    QFETCH(int, button);
    QFETCH(int, start);
    QFETCH(QList<int>, emitted);
    QFETCH(int, result);
    QFETCH(QString, key);
    QFETCH(QString, otherKey);

    SliderDialog made = makeSliderDialog(kind);
    made.setStartValue(start);
    made.dialog->show();
    // Set after show so that the stored geometry holds a known 600 by 90 size, which the restored
    // dialog is later compared with.
    made.dialog->setGeometry(120, 140, 600, 90);
    QVERIFY(QTest::qWaitForWindowExposed(made.dialog.get()));
    QSignalSpy spy(made.dialog.get(), SIGNAL(signalSliderValueChanged(int)));
    // 250 is past the transparency slider's end, which gives 100 there.
    made.slider()->setValue(250);
    // The rows list 250 as the first emission; for transparency the slider clamps it to its
    // maximum of 100, so the expectation is corrected here.
    if (kind == TransparencySlider)
        emitted.first() = 100;

    QPushButton *pressed = made.button(QDialogButtonBox::StandardButton(button));
    QVERIFY(pressed);
    // Either button closes the dialog; result() then tells Ok (Accepted) and Cancel (Rejected)
    // apart.
    pressed->click();
    QCOMPARE(made.dialog->result(), result);
    QVERIFY(!made.dialog->isVisible());
    QCOMPARE(emittedValues(spy), emitted);

    QSettings settings;
    const QByteArray geometry = settings.value(key).toByteArray();
    QVERIFY(!geometry.isEmpty());
    QVERIFY(!settings.contains(otherKey));

    // Standing in for the main window, which restores the geometry when it opens the dialog.
    SliderDialog next = makeSliderDialog(kind);
    // Restoring onto a new dialog of the same kind must give back the 600 by 90 size stored when
    // the first one closed.
    QVERIFY(next.dialog->restoreGeometry(geometry));
    next.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(next.dialog.get()));
    QCOMPARE(next.dialog->size(), QSize(600, 90));
}

void GeometryDialogsTest::previewReachesTheMapBackground_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("moveTo");
    QTest::addColumn<qreal>("previewed");
    QTest::addColumn<qreal>("afterCancel");

    // Both columns are the slider percentage divided by 100: 250 gives scale 2.5, 30 gives opacity
    // 0.3, and Cancel re-emits the start 100, giving 1.0.
    QTest::newRow("scale") << int(ScaleSlider) << 100 << 250 << 2.5 << 1.0;
    QTest::newRow("transparency") << int(TransparencySlider) << 100 << 30 << 0.3 << 1.0;
}

// Stands in for the main window: the dialog's preview signal drives the scene's background slot.
void GeometryDialogsTest::previewReachesTheMapBackground()
{
    QFETCH(int, kind);
    QFETCH(int, start);
    QFETCH(int, moveTo);
    QFETCH(qreal, previewed);
    QFETCH(qreal, afterCancel);

    TSModel *model = TSModel::instance();
    MapGraphicsScene *scene = MapGraphicsScene::getInstance();
    // Starts from an empty model, since the scene and model are shared singletons across tests.
    model->purge();

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("plan.png"));
    // A small white image written to a temporary folder is enough to give the scene a background
    // item to scale or fade.
    QImage plan(64, 48, QImage::Format_RGB32);
    plan.fill(Qt::white);
    QVERIFY(plan.save(path));
    QString reason;
    QVERIFY2(scene->loadBackgroundImageFile(path, &reason), qPrintable(reason));
    QGraphicsPixmapItem *background = scene->getBackgroundItem();
    QVERIFY(background);

    SliderDialog made = makeSliderDialog(kind);
    if (kind == ScaleSlider)
        connect(made.dialog.get(), SIGNAL(signalSliderValueChanged(int)), scene,
                SLOT(slotBackgroundScaleChanged(int)));
    else
        connect(made.dialog.get(), SIGNAL(signalSliderValueChanged(int)), scene,
                SLOT(slotBackgroundTransparencyChanged(int)));
    // Picks the background property that the connected slot changes: scale for the scale dialog,
    // opacity for transparency.
    const auto shown = [&] {
        return kind == ScaleSlider ? background->scale() : background->opacity();
    };

    made.setStartValue(start);
    // setStartValue emits nothing, so the background still shows its loaded value of 1.0 here.
    QCOMPARE(shown(), 1.0);
    made.slider()->setValue(moveTo);
    QCOMPARE(shown(), previewed);
    made.button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(shown(), afterCancel);

    // Removes the background from the model and the scene and purges again, so later tests do not
    // start with this image loaded.
    model->clearBackgroundImages();
    scene->slotBackgroundImageCleared();
    model->purge();
}

void GeometryDialogsTest::specifyXYForm()
{
    // The two numbers become the initial X and Y text.
    SpecifyXYDialog dialog(nullptr, 10, 20);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Specify X, Y"));
    QCOMPARE(dialog.size(), QSize(292, 159));
    QVERIFY(lineEdit(dialog, "x_lineEdit"));
    QVERIFY(lineEdit(dialog, "y_lineEdit"));
    QVERIFY(lineEdit(dialog, "name_lineEdit"));
    QVERIFY(lineEdit(dialog, "name_lineEdit")->text().isEmpty());
    // The prompt label is found by its text, searching every QLabel child of the dialog.
    bool foundPrompt = false;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        foundPrompt = foundPrompt || label->text() == "Please enter coordinates for this item.";
    QVERIFY(foundPrompt);

    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    // Each click closes the dialog, so it is shown again before the second button is clicked and
    // its result read.
    dialog.show();
    buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    dialog.show();
    buttons->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void GeometryDialogsTest::specifyXYShowsShortNumberForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 100.0 << "100";
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("negative") << -3.25 << "-3.25";
    QTest::newRow("zero") << 0.0 << "0";
    // The rows expect six significant digits: 1234.56789 becomes 1234.57, 16383.99999 rounds up to
    // 16384, and 1234567 switches to exponent form.
    QTest::newRow("rounded to six digits") << 1234.56789 << "1234.57";
    QTest::newRow("rounds up to a whole") << 16383.99999 << "16384";
    QTest::newRow("large takes an exponent") << 1234567.0 << "1.23457e+06";
    QTest::newRow("small takes an exponent") << 0.0000123456789 << "1.23457e-05";
}

void GeometryDialogsTest::specifyXYShowsShortNumberForm()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    SpecifyXYDialog dialog(nullptr, value, -value);
    QCOMPARE(lineEdit(dialog, "x_lineEdit")->text(), text);
    // Builds the text expected for -value: zero stays "0", a leading minus is dropped, and
    // otherwise one is added, so "-3.25" gives "3.25".
    const QString negated = value == 0.0 ? text
                            : text.startsWith('-') ? text.mid(1)
                                                   : QLatin1Char('-') + text;
    QCOMPARE(lineEdit(dialog, "y_lineEdit")->text(), negated);
}

void GeometryDialogsTest::getXY_data()
{
    QTest::addColumn<QString>("xText");
    QTest::addColumn<QString>("yText");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    // Value the rows expect getXY to write into a coordinate it could not read. Once X fails, Y is
    // reported as none even when its text is valid.
    const double none = -999.0;
    QTest::newRow("both numbers") << "12.5" << "40" << 12.5 << 40.0;
    // Expected values go through float and back, so getXY reads in single precision. For the same
    // reason "1e39", past float's largest value, counts as no number.
    QTest::newRow("single precision") << "0.1" << "1234.567" << double(0.1f) << double(1234.567f);
    QTest::newRow("blanks around") << " 16 " << "\t32" << 16.0 << 32.0;
    QTest::newRow("exponent") << "1.5e3" << "2E2" << 1500.0 << 200.0;
    // The bounds check is the caller's.
    QTest::newRow("negative and far out") << "-5" << "99999" << -5.0 << 99999.0;
    QTest::newRow("x not a number, y valid") << "abc" << "40" << none << none;
    QTest::newRow("x empty") << "" << "40" << none << none;
    QTest::newRow("x valid, y not a number") << "12" << "abc" << 12.0 << none;
    QTest::newRow("x valid, y empty") << "12" << "" << 12.0 << none;
    QTest::newRow("x inf") << "inf" << "40" << none << none;
    QTest::newRow("x -inf") << "-inf" << "40" << none << none;
    QTest::newRow("x nan") << "nan" << "40" << none << none;
    QTest::newRow("x too large for single precision") << "1e39" << "40" << none << none;
    QTest::newRow("y inf") << "12" << "inf" << 12.0 << none;
    QTest::newRow("y nan") << "12" << "NaN" << 12.0 << none;
    // Under a decimal-point locale "12,5" is no number, so X fails and Y then reads as none as
    // well.
    QTest::newRow("decimal comma is no number here") << "12,5" << "40" << none << none;
}

void GeometryDialogsTest::getXY()
{
    QFETCH(QString, xText);
    QFETCH(QString, yText);
    QFETCH(double, x);
    QFETCH(double, y);

    // All rows assume "." as the decimal point; under another system locale the row is skipped
    // instead of failing.
    if (QLocale::system().decimalPoint() != QStringLiteral("."))
        QSKIP("the rows are written for a locale with a decimal point");

    SpecifyXYDialog dialog(nullptr, 1, 2);
    lineEdit(dialog, "x_lineEdit")->setText(xText);
    lineEdit(dialog, "y_lineEdit")->setText(yText);
    // Set to 7, which matches no expected value, so every row checks that getXY wrote both
    // outputs.
    double gotX = 7;
    double gotY = 7;
    dialog.getXY(gotX, gotY);
    QCOMPARE(gotX, x);
    QCOMPARE(gotY, y);
}

void GeometryDialogsTest::getXYReadsTheSystemLocale()
{
    // When runInDecimalComma returns true the test returns at once; the checks below run only when
    // it returns false, and the next line requires a comma decimal point there.
    if (LocaleChild::runInDecimalComma(this))
        return;

    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));

    SpecifyXYDialog typed(nullptr, 0, 0);
    lineEdit(typed, "x_lineEdit")->setText(QStringLiteral("12,5"));
    lineEdit(typed, "y_lineEdit")->setText(QStringLiteral("-0,25"));
    double x = 0;
    double y = 0;
    typed.getXY(x, y);
    QCOMPARE(x, 12.5);
    QCOMPARE(y, -0.25);

    // What the dialog shows must read back as the same place, not as 1234 or as no number.
    SpecifyXYDialog untouched(nullptr, 1.234, 12.5);
    // In this locale 1.234 is shown as "1,234", which must read back as 1.234 and not as the
    // grouped number 1234.
    QCOMPARE(lineEdit(untouched, "x_lineEdit")->text(), QStringLiteral("1,234"));
    untouched.getXY(x, y);
    // Compared through float because getXY reads in single precision.
    QCOMPARE(x, double(1.234f));
    QCOMPARE(y, 12.5);

    // With six significant digits 1234567 is shown as 1.23457e+06, so it reads back as 1234570
    // rather than the value the dialog was given.
    SpecifyXYDialog large(nullptr, 1234567.0, 2);
    large.getXY(x, y);
    QCOMPARE(x, double(1234570.0f));
    QCOMPARE(y, 2.0);
}

VARNEXZ_TEST_MAIN(GeometryDialogsTest)
#include "tst_GeometryDialogs.moc"
