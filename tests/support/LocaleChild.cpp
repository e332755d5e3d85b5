/*
 * Re-runs the current test function in a child copy of the test executable with LC_ALL set to a
 * decimal-comma locale, then turns the child's result into checks in the parent. A marker variable
 * tells the two processes apart: the parent sets it for the child, and the child returns false so
 * that the test body runs there.
 */
#include "LocaleChild.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {
// Set in the child's environment.
const char *const childVariable = "VARNEXZ_DECIMAL_COMMA_CHILD";
} // namespace

bool LocaleChild::runInDecimalComma(const QObject *testObject)
{
    if (qEnvironmentVariableIsSet(childVariable))
        return false;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The only argument is the current function's name, so the child runs just that function.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(QTest::currentTestFunction())});
    if (!child.waitForFinished(60000))
        qWarning("the decimal-comma child did not finish");
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning("%s", output.constData());
    const QByteArray passed =
        QByteArray("PASS   : ") + testObject->metaObject()->className() + "::";
    // QCOMPARE and QVERIFY2 return from the enclosing function when they fail, so the lambda keeps
    // a failure from skipping the return of true.
    [&] {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The child must have run the test, not skipped or missed it.
        QVERIFY2(output.contains(passed), output.constData());
    }();
    return true;
}
