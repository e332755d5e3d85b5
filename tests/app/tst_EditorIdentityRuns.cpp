// Starts of the real program in a real window (a private X server), one after another in one
// user's home: the first start of the version shows the release notes only; the next starts ask
// for the editor's details once each until they are given; registered details are stamped into
// the next map saved; Map Info shows who last edited the open map.

#include "support/DrivenRun.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"
#include "support/VirtualDisplay.h"

#include <QDomDocument>
#include <QFile>
#include <QtTest>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz");

// "name|email|phone" of the map file's Editor element; empty when it has none.
QString storedEditor(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QStringLiteral("<unreadable>");
    const QDomElement editor = document.documentElement().firstChildElement(QStringLiteral("Editor"));
    if (editor.isNull())
        return QString();
    return editor.firstChildElement(QStringLiteral("Name")).text() + QLatin1Char('|')
           + editor.firstChildElement(QStringLiteral("Email")).text() + QLatin1Char('|')
           + editor.firstChildElement(QStringLiteral("Phone")).text();
}

const QStringList readMapInfo{QStringLiteral("read MapEditorDialog | name_label"),
                              QStringLiteral("read MapEditorDialog | email_label"),
                              QStringLiteral("read MapEditorDialog | phone_label")};

QStringList mapInfoShown(const QString &name, const QString &email, const QString &phone)
{
    return {QStringLiteral("MapEditorDialog name_label | ") + name,
            QStringLiteral("MapEditorDialog email_label | ") + email,
            QStringLiteral("MapEditorDialog phone_label | ") + phone};
}
} // namespace

class TestEditorIdentityRuns : public QObject
{
    Q_OBJECT

private:
    VirtualDisplay m_display;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_display.start(), qPrintable(m_display.error())); }

    void firstStartsOfAVersion()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        const QStringList editorKeys{QStringLiteral("editor_name"), QStringLiteral("editor_email"),
                                     QStringLiteral("editor_phone")};
        const auto noEditorKeys = [&] {
            for (const QString &key : editorKeys) {
                if (home.setting(key).isValid())
                    return false;
            }
            return true;
        };

        // The very first start: the release notes and nothing else; the version is noted.
        {
            DrivenRun run(home, {}, {QStringLiteral("press ReleaseNotesDialog | OK"), QStringLiteral("ready"),
                                     QStringLiteral("close")},
                          m_display.name());
            QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
            QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
            QCOMPARE(run.reported(QStringLiteral("dialog ")), QStringList{QStringLiteral("ReleaseNotesDialog")});
        }
        QCOMPARE(home.setting(QStringLiteral("firstRun")).toString(), QStringLiteral(VARNEXZ_VERSION));
        QVERIFY(noEditorKeys());

        // The next start asks for the editor once; "Later" writes nothing. A new map records
        // nobody, which Map Info shows as dashes.
        {
            DrivenRun run(home, {},
                          QStringList{QStringLiteral("press RegistrationDialog | later_pushButton")} + readMapInfo
                              + QStringList{QStringLiteral("ready"), QStringLiteral("trigger actionMapInfo"),
                                            QStringLiteral("close")},
                          m_display.name());
            QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
            QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
            QCOMPARE(run.reported(QStringLiteral("dialog ")),
                     (QStringList{QStringLiteral("RegistrationDialog"), QStringLiteral("MapEditorDialog")}));
            QCOMPARE(run.reported(QStringLiteral("read ")), mapInfoShown(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")));
        }
        QVERIFY(noEditorKeys());

        // Asked again; "Register" writes the three keys, and the next save of the open map
        // carries them into its Editor element, which Map Info then shows.
        const QString map = home.documents() + QStringLiteral("/site.mapz");
        QVERIFY(QFile::copy(fixture, map));
        QVERIFY(QFile::setPermissions(map, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(storedEditor(map), QString());
        {
            DrivenRun run(home, {map},
                          QStringList{QStringLiteral("fill RegistrationDialog | name_lineEdit | Ada Lovelace"),
                                      QStringLiteral("fill RegistrationDialog | email_lineEdit | ada@example.com"),
                                      QStringLiteral("fill RegistrationDialog | phone_lineEdit | +44 20 7946 0000"),
                                      QStringLiteral("press RegistrationDialog | register_pushButton")}
                              + readMapInfo
                              + QStringList{QStringLiteral("ready"), QStringLiteral("trigger actionMapInfo"),
                                            QStringLiteral("trigger actionSave"), QStringLiteral("trigger actionMapInfo"),
                                            QStringLiteral("close")},
                          m_display.name());
            QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
            QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
            QCOMPARE(run.reported(QStringLiteral("dialog ")),
                     (QStringList{QStringLiteral("RegistrationDialog"), QStringLiteral("MapEditorDialog"),
                                  QStringLiteral("MapEditorDialog")}));
            QCOMPARE(run.reported(QStringLiteral("read ")),
                     mapInfoShown(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"))
                         + mapInfoShown(QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"),
                                        QStringLiteral("+44 20 7946 0000")));
        }
        QCOMPARE(home.setting(QStringLiteral("editor_name")).toString(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(home.setting(QStringLiteral("editor_email")).toString(), QStringLiteral("ada@example.com"));
        QCOMPARE(home.setting(QStringLiteral("editor_phone")).toString(), QStringLiteral("+44 20 7946 0000"));
        QCOMPARE(storedEditor(map), QStringLiteral("Ada Lovelace|ada@example.com|+44 20 7946 0000"));

        // Known from then on: no more questions.
        {
            DrivenRun run(home, {}, QStringList{QStringLiteral("ready"), QStringLiteral("close")}, m_display.name());
            QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
            QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
            QCOMPARE(run.reported(QStringLiteral("dialog ")), QStringList());
        }
    }
};

VARNEXZ_TEST_MAIN(TestEditorIdentityRuns)
#include "tst_EditorIdentityRuns.moc"
