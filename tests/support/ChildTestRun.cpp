/*
 * Reruns the current QTest function and data row in a child process and turns what the child
 * printed into this process's verdict. It builds the selection argument, starts the child through
 * the caller's starter with the marker variable set to 1, waits up to two minutes, and then scans
 * the merged output for the child's SKIP or PASS line for this exact function and row.
 */
#include "ChildTestRun.h"

#include <QObject>
#include <QTest>

void ChildTestRun::run(const QObject *testObject, const char *variable,
                       QProcessEnvironment environment, const Starter &start)
{
    // For a function testFoo with data row "big" the selection is "testFoo:big"; without a row it
    // is just "testFoo".
    const QByteArray function = QTest::currentTestFunction();
    const QByteArray tag = QTest::currentDataTag();
    QString selection = QString::fromLatin1(function);
    if (!tag.isEmpty())
        selection += QLatin1Char(':') + QString::fromUtf8(tag);

    QProcess child;
    environment.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    // Merged, so the output read below also carries what the child wrote to standard error, for
    // the failure messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    start(child, {selection}, environment);
    // A child still running after 120000 ms is killed; whatever it had printed is still read and
    // checked.
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    const QByteArray output = child.readAll();

    // The name as QTest prints it, for example "MyTest::testFoo(big)"; with no row the parentheses
    // stay empty.
    const QByteArray name = QByteArray(testObject->metaObject()->className()) + "::" + function
                            + '(' + tag + ')';
    const QByteArray skipLine = "SKIP   : " + name;
    const qsizetype skipped = output.indexOf(skipLine);
    // Checked before the exit status, so a skip in the child is passed on as a skip.
    if (skipped >= 0) {
        const qsizetype from = skipped + skipLine.size();
        const qsizetype end = output.indexOf('\n', from);
        // The reason is the rest of that line, or the rest of the output when no newline follows.
        const QByteArray reason = output.mid(from, end < 0 ? -1 : end - from).trimmed();
        QTest::qSkip(reason.constData(), __FILE__, __LINE__);
        return;
    }
    QVERIFY2(finished, "the child did not finish");
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // The child must have run the test, not missed it.
    QVERIFY2(output.contains("PASS   : " + name), output.constData());
}
