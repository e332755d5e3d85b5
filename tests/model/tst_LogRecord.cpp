/*
 * Checks the line a LogRecord writes through Qt's debug channel. Each test installs a handler that
 * collects debug messages in captured, builds a record with a level and a signature, streams
 * values into it and compares the single captured line. A record is written only when its level is
 * at or below the global currentLogLevel. That test is made when the record is built and again
 * when it is destroyed. The line is the 12-hour time prefix, the signature, ": " and then each
 * value followed by one blank.
 */
#include "model/LogRecord.h"
#include "support/TestMain.h"

#include <QRegularExpression>
#include <QTime>

namespace {
// Holds the debug messages seen since the last init; every expectation reads from here.
QStringList captured;

// Keeps only QtDebugMsg text; messages of other types are dropped while this handler is installed.
void captureHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        captured.append(message);
}

// Passed as the signature of most records; the expected line repeats it verbatim before ": ".
const char signature[] = "bool load_device_attributes(QString&, int&, QStringList&)";
// Matches the time prefix alone: two-digit hour, minutes, seconds, three-digit milliseconds, AM or
// PM and one blank. Its match length tells where the signature starts.
const QRegularExpression timePattern(QStringLiteral("^(0[0-9]|1[0-2]):[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} (AM|PM) "));
} // namespace

class TestLogRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Cleared before the handler goes in, so no message from an earlier test is counted.
        captured.clear();
        qInstallMessageHandler(captureHandler);
    }
    // Passing nullptr puts Qt's default handler back.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void valueForms_data()
    {
        QTest::addColumn<int>("caseId");
        QTest::addColumn<QString>("expectedValues");

        QTest::newRow("no values") << 0 << QString();
        QTest::newRow("literal and int") << 1 << QStringLiteral("\"attributes_version:\" 3 ");
        QTest::newRow("quote inside string") << 2 << QStringLiteral("\"say \"hi\"\" ");
        QTest::newRow("line break inside string") << 3 << QStringLiteral("\"a\nb\" ");
        QTest::newRow("string list") << 4 << QStringLiteral("(\"a\"\", \"\"b\") ");
        QTest::newRow("empty string list") << 5 << QStringLiteral("() ");
        QTest::newRow("one item list") << 6 << QStringLiteral("(\"x\") ");
        QTest::newRow("flags") << 7 << QStringLiteral("true false ");
        QTest::newRow("doubles") << 8 << QStringLiteral("1.5 0.333333 1e+07 ");
        QTest::newRow("unsigned kinds") << 9 << QStringLiteral("65535 4294967295 18446744073709551615 ");
        QTest::newRow("character and bytes") << 10 << QStringLiteral("x \"raw\" ");
        QTest::newRow("negative") << 11 << QStringLiteral("-7 ");
    }

    void valueForms()
    {
        QFETCH(int, caseId);
        QFETCH(QString, expectedValues);
        currentLogLevel = 700;
        // Each record is a temporary, so its line is written when the full statement ends and the
        // record is destroyed.
        switch (caseId) {
        case 0: LogRecord(100, signature); break;
        case 1: LogRecord(100, signature) << "attributes_version:" << 3; break;
        case 2: LogRecord(100, signature) << QStringLiteral("say \"hi\""); break;
        case 3: LogRecord(100, signature) << QStringLiteral("a\nb"); break;
        case 4: LogRecord(100, signature) << QStringList{QStringLiteral("a"), QStringLiteral("b")}; break;
        case 5: LogRecord(100, signature) << QStringList(); break;
        case 6: LogRecord(100, signature) << QStringList{QStringLiteral("x")}; break;
        case 7: LogRecord(100, signature) << true << false; break;
        case 8: LogRecord(100, signature) << 1.5 << (1.0 / 3.0) << 1e7; break;
        case 9:
            LogRecord(100, signature) << static_cast<unsigned short>(65535) << 4294967295u
                                      << quint64(18446744073709551615ULL);
            break;
        case 10: LogRecord(100, signature) << 'x' << QByteArray("raw"); break;
        case 11: LogRecord(100, signature) << -7; break;
        }
        // There is exactly one message per record, even with no values: case 0 gives only the
        // signature and ": ".
        QCOMPARE(captured.size(), 1);
        const QString line = captured.first();
        const QRegularExpressionMatch match = timePattern.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // The time changes from run to run, so only the text after the prefix is compared exactly.
        QCOMPARE(line.mid(match.capturedLength()),
                 QString::fromLatin1(signature) + QStringLiteral(": ") + expectedValues);
    }

    void threshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("at threshold") << 700 << 700 << true;
        QTest::newRow("above threshold") << 700 << 701 << false;
        QTest::newRow("well below") << 700 << 1 << true;
        QTest::newRow("threshold not set yet") << 0 << 1 << false;
        QTest::newRow("highest threshold") << 9999 << 900 << true;
    }

    void threshold()
    {
        QFETCH(int, threshold);
        QFETCH(int, level);
        QFETCH(bool, written);
        currentLogLevel = threshold;
        // isActive reports the decision made at construction: threshold 700 with level 700 gives
        // true, and with level 701 gives false.
        LogRecord record(level, signature);
        QCOMPARE(record.isActive(), written);
        record << "value" << 1;
        { LogRecord moved(std::move(record)); }
        // The record was moved into an inner scope and destroyed there. One line in all shows that
        // the moved-from record writes nothing when it is destroyed.
        QCOMPARE(captured.size(), written ? 1 : 0);
    }

    // A record made while active is dropped when the threshold falls below its level before the
    // statement ends; one made while inactive stays silent when the threshold rises.
    void thresholdIsTestedAgainWhenFinished()
    {
        currentLogLevel = 700;
        {
            LogRecord record(500, signature);
            record << "kept?";
            currentLogLevel = 100;
        }
        QVERIFY(captured.isEmpty());
        {
            LogRecord record(500, signature);
            currentLogLevel = 700;
            record << "late";
        }
        QVERIFY(captured.isEmpty());
    }

    void macroUsesTheFullSignature()
    {
        currentLogLevel = 700;
        // LOG fills in the enclosing function's full signature, as the expected text for this slot
        // shows.
        LOG(1) << "x";
        QCOMPARE(captured.size(), 1);
        QVERIFY2(captured.first().contains(
                     QStringLiteral("void TestLogRecord::macroUsesTheFullSignature(): \"x\" ")),
                 qPrintable(captured.first()));
    }

    void timePrefixUsesTwelveHourClock_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("afternoon") << QTime(14, 5, 9, 42) << QStringLiteral("02:05:09.042 PM ");
        // Hour 0 is written as 12 AM and hour 12 as 12 PM; hour 14 becomes 02 PM.
        QTest::newRow("midnight") << QTime(0, 0, 0, 0) << QStringLiteral("12:00:00.000 AM ");
        QTest::newRow("noon") << QTime(12, 30, 1, 999) << QStringLiteral("12:30:01.999 PM ");
        QTest::newRow("morning") << QTime(9, 59, 59, 5) << QStringLiteral("09:59:59.005 AM ");
    }

    void timePrefixUsesTwelveHourClock()
    {
        QFETCH(QTime, time);
        QFETCH(QString, prefix);
        // timePrefix takes the time as an argument, so the text is checked without depending on
        // the clock.
        QCOMPARE(LogRecord::timePrefix(time), prefix);
    }
};

VARNEXZ_TEST_MAIN(TestLogRecord)
#include "tst_LogRecord.moc"
