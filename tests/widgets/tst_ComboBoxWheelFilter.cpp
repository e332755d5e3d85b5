// The mouse wheel over a combo box turns its value only while the box has the keyboard focus;
// otherwise it scrolls the form around the box.

#include "support/MouseWheel.h"
#include "support/TestMain.h"
#include "widgets/ComboBoxWheelFilter.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// A dialog whose form is taller than its scroll area: a line edit, then a combo box.
struct Form
{
    QDialog dialog;
    QScrollArea *area = nullptr;
    QLineEdit *field = nullptr;
    QComboBox *box = nullptr;

    explicit Form(bool guarded)
    {
        auto *layout = new QVBoxLayout(&dialog);
        area = new QScrollArea;
        layout->addWidget(area);
        auto *contents = new QWidget;
        auto *rows = new QVBoxLayout(contents);
        field = new QLineEdit;
        rows->addWidget(field);
        box = new QComboBox;
        box->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        box->setCurrentIndex(1);
        rows->addWidget(box);
        rows->addSpacing(2000);
        area->setWidget(contents);
        area->setWidgetResizable(true);
        dialog.resize(300, 200);
        if (guarded)
            ComboBoxWheelFilter::installOn(&dialog);
    }
};
} // namespace

class TestComboBoxWheelFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wheel_data()
    {
        QTest::addColumn<bool>("guarded");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("unguarded box without focus turns") << false << false << 2 << false;
        QTest::newRow("guarded box without focus: the form scrolls") << true << false << 1 << true;
        QTest::newRow("guarded box with focus turns") << true << true << 2 << false;
    }
    void wheel()
    {
        QFETCH(bool, guarded);
        QFETCH(bool, focused);
        QFETCH(int, index);
        QFETCH(bool, scrolled);
        Form form(guarded);
        form.dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&form.dialog));
        QScrollBar *bar = form.area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        const int before = bar->value();
        if (focused)
            form.box->setFocus();
        else
            form.field->setFocus();
        QCOMPARE(form.box->hasFocus(), focused);

        MouseWheel::turn(form.box, -1);

        QCOMPARE(form.box->currentIndex(), index);
        QCOMPARE(bar->value() > before, scrolled);
        // The wheel gives no guarded box the focus.
        if (guarded)
            QCOMPARE(form.box->hasFocus(), focused);
    }
};

VARNEXZ_TEST_MAIN(TestComboBoxWheelFilter)
#include "tst_ComboBoxWheelFilter.moc"
