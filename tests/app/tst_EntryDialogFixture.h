#pragma once

// Shared by the entry dialog tests, which open the dialogs as a user does: through the real
// main window's Add, Add Gateways, Edit and Create Group commands and the data view. A small
// device catalogue, nodes and gateways made the way the document holds them, look-ups of the
// dialogs' parts, and the run of a test body inside a dialog's own event loop.

#include "tst_MainWindowFixture.h"

#include "model/DeviceTypeCatalogue.h"
#include "model/Gateway.h"
#include "model/Group.h"
#include "model/PMU.h"
#include "support/ModalAnswerer.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace EntryDialogFixture {

const QString switchTag = QStringLiteral("SwitchTag C IO 230V (SWT-IO230)");

inline void useTestCatalogue()
{
    deviceTypes = {
        {QStringLiteral("LED Panel (LP-600D)"),
         {{QStringLiteral("Dimmable"), QStringLiteral("true")},
          {QStringLiteral("MainsPowered"), QStringLiteral("true")}}},
        {QStringLiteral("Motion Sensor (qmr-44)"), {{QStringLiteral("OccupancySensor"), QStringLiteral("true")}}},
        {QStringLiteral("Keypad TWB-HKP-LM"), {{QStringLiteral("PushButtons"), QStringLiteral("4")}}},
        {switchTag, {{QStringLiteral("ContactInput"), QStringLiteral("2")}}},
        {QStringLiteral("Bare Relay (BR-1)"), {}},
    };
    deviceAttributes = {QStringLiteral("Dimmable"), QStringLiteral("OccupancySensor"),
                        QStringLiteral("PushButtons"), QStringLiteral("ContactInput"),
                        QStringLiteral("MainsPowered")};
}

inline TSModel *document()
{
    return TSModel::instance();
}

inline PMU *addNode(quint64 euid, const QString &name, const QString &installCode = QString(),
                    quint16 groupId = 0, quint32 gateway = 0)
{
    auto *node = new PMU;
    node->m_euid = euid;
    node->m_name = name;
    node->m_installCode = installCode;
    node->m_groupId = groupId;
    node->m_gatewaySN = gateway;
    return document()->addPMU(node) ? node : nullptr;
}

inline Gateway *addGateway(quint32 serialNumber, const QString &name, const QString &network)
{
    auto *gateway = new Gateway;
    gateway->m_serialNumber = serialNumber;
    gateway->setName(name);
    gateway->setNetwork(network);
    if (document()->addGateway(gateway))
        return gateway;
    delete gateway;
    return nullptr;
}

inline Qt::GlobalColor textColor(const QWidget *label)
{
    const QColor color = label->palette().color(QPalette::Active, QPalette::WindowText);
    for (const Qt::GlobalColor each : {Qt::black, Qt::red, Qt::blue}) {
        if (color == QColor(each))
            return each;
    }
    return Qt::transparent;
}

template<typename T>
T *child(const QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s in %s", name, dialog->metaObject()->className());
    return found;
}

inline QLineEdit *field(const QWidget *dialog, const char *name)
{
    return child<QLineEdit>(dialog, name);
}

inline QComboBox *combo(const QWidget *dialog, const char *name)
{
    return child<QComboBox>(dialog, name);
}

// Picks the entry as a user does: from the opened list, confirmed with Return. Only then does
// the box report the choice as the user's (activated); setting its index is a fill.
inline void pick(QComboBox *box, int index)
{
    if (index < 0 || index >= box->count())
        qFatal("no entry %d in %s", index, qPrintable(box->objectName()));
    box->showPopup();
    QAbstractItemView *list = box->view();
    list->setCurrentIndex(box->model()->index(index, box->modelColumn()));
    QTest::keyClick(list, Qt::Key_Return);
}

inline void pick(QComboBox *box, const QString &text)
{
    pick(box, box->findText(text));
}

inline QString status(const QWidget *dialog)
{
    return child<QLabel>(dialog, "status_label")->text();
}

inline Qt::GlobalColor statusColor(const QWidget *dialog)
{
    return textColor(child<QLabel>(dialog, "status_label"));
}

inline void press(const QWidget *dialog, const char *button)
{
    child<QPushButton>(dialog, button)->click();
}

// A main window for the dialogs, with the test catalogue and an empty map; the document is
// filled with the window's autosave held back, as a load does.
class EntryWindow
{
public:
    EntryWindow()
    {
        MainWindowFixture::beginWindowTest();
        MainWindowFixture::markStartedBefore();
        useTestCatalogue();
        // A map as the start-up choice leaves it: the root group at least.
        MainWindowFixture::emptyDocument();
        window = std::make_unique<MainWindow>();
        answerer = std::make_unique<ModalAnswerer>();
    }

    ~EntryWindow()
    {
        answerer.reset();
        MainWindowFixture::endWindowTest(window);
    }

    void fill(const std::function<void()> &build)
    {
        window->setAccessingModel(true);
        build();
        window->setAccessingModel(false);
        window->setWindowModified(false);
    }

    QAction *action(const char *name) const
    {
        return MainWindowFixture::action(window.get(), QLatin1String(name));
    }
    DataView *dataView() const { return MainWindowFixture::dataView(window.get()); }
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }

    // Runs the body on the dialog that the trigger opens, from the dialog's own event loop, and
    // closes the dialog afterwards if the body left it open. Boxes the body opens are answered
    // by the answers that queueAnswers puts after the dialog's. True when the dialog came.
    bool withDialog(const std::function<void()> &trigger, std::function<void(QDialog *)> body,
                    const std::function<void()> &queueAnswers = {})
    {
        bool seen = false;
        answerer->answerWith([&seen, body](QWidget *widget) {
            seen = true;
            auto *dialog = qobject_cast<QDialog *>(widget);
            QTimer::singleShot(0, dialog, [dialog, body] {
                body(dialog);
                if (dialog->isVisible())
                    dialog->reject();
            });
        });
        if (queueAnswers)
            queueAnswers();
        trigger();
        return seen;
    }

    using Body = std::function<void(QDialog *)>;
    using Answers = std::function<void()>;

    bool withAddNodes(Body body, const Answers &queueAnswers = {})
    {
        return withDialog([this] { action("actionAdd")->trigger(); }, std::move(body), queueAnswers);
    }
    bool withAddGateways(Body body, const Answers &queueAnswers = {})
    {
        return withDialog([this] { action("actionAddGateways")->trigger(); }, std::move(body),
                          queueAnswers);
    }
    bool withCreateGroup(Body body, const Answers &queueAnswers = {})
    {
        return withDialog([this] { action("actionCreateGroup")->trigger(); }, std::move(body),
                          queueAnswers);
    }

    // Selects the rows in the tables as a user would and runs Edit, which the rules have
    // labelled for that selection before the menu opened.
    bool withEdit(const std::function<void()> &select, Body body, const Answers &queueAnswers = {})
    {
        select();
        Q_EMIT dataView()->signalContextMenuFromDataView();
        Q_EMIT window->findChild<QMenu *>(QStringLiteral("menuEdit"))->aboutToShow();
        QAction *edit = action("actionEdit");
        if (!edit->isEnabled()) {
            qWarning("Edit is not enabled for the selection (%s)", qPrintable(edit->text()));
            return false;
        }
        return withDialog([edit] { edit->trigger(); }, std::move(body), queueAnswers);
    }
    bool withEditNodes(const QList<quint64> &euids, Body body, const Answers &queueAnswers = {})
    {
        return withEdit([this, euids] { dataView()->selectPMUs(euids); }, std::move(body),
                        queueAnswers);
    }
    bool withEditGateway(quint32 serialNumber, Body body, const Answers &queueAnswers = {})
    {
        return withEdit([this, serialNumber] { dataView()->selectGateways({serialNumber}); },
                        std::move(body), queueAnswers);
    }
    // Several groups are edited through the group tab's Edit button, one through Edit.
    bool withEditGroups(const QList<quint16> &ids, Body body, const Answers &queueAnswers = {})
    {
        selectGroups(ids);
        if (ids.size() == 1)
            return withEdit([] {}, std::move(body), queueAnswers);
        auto *button = window->findChild<QPushButton *>(QStringLiteral("groupEdit_pushButton"));
        return withDialog([button] { button->click(); }, std::move(body), queueAnswers);
    }

    // Selected one after the other, in the order given.
    void selectGroups(const QList<quint16> &ids)
    {
        auto *groups = window->findChild<QTableView *>(QStringLiteral("groupTableView"));
        groups->clearSelection();
        const QAbstractItemModel *model = groups->model();
        for (const quint16 id : ids) {
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (quint16(index.data(Qt::UserRole).toUInt()) == id)
                    groups->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
    }

    bool waitForAnswers()
    {
        return answerer->waitUntilAnswered() && answerer->unexpected().isEmpty();
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ModalAnswerer> answerer;
};

// Ends a test's window (a test's cleanup): every answer queued was used and no box came that
// nobody expected.
inline void endEntryWindow(std::unique_ptr<EntryWindow> &window)
{
    const qsizetype pending = window->answerer->pending();
    const bool unexpected = !window->answerer->unexpected().isEmpty();
    window.reset();
    QCOMPARE(pending, 0);
    QVERIFY(!unexpected);
}

} // namespace EntryDialogFixture
