/*
 * Builds one log line per LogRecord. An active record owns a Stream whose QTextStream writes into
 * a QString, and each operator<< appends a formatted value followed by a space. The destructor
 * prefixes the time and hands the line to Qt's message output as a debug message. A record is
 * active only when its level passed the threshold at construction. The streaming operators test
 * for the stream first, so an inactive record formats nothing.
 */
#include "LogRecord.h"

#include <QIODevice>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTime>

int currentLogLevel = 0;

struct LogRecord::Stream
{
    // buffer is declared before stream, so it is built before the stream that points at it and
    // destroyed after it.
    QString buffer;
    QTextStream stream{&buffer, QIODevice::WriteOnly};
};

LogRecord::LogRecord(int level, const char *functionSignature)
    : m_level(level)
{
    if (level <= currentLogLevel)
        start(QString::fromUtf8(functionSignature));
}

LogRecord::LogRecord(int level, const QString &functionSignature)
    : m_level(level)
{
    if (level <= currentLogLevel)
        start(functionSignature);
}

// The moved-from record is left without a stream, so only the new record writes the line when it
// is destroyed.
LogRecord::LogRecord(LogRecord &&other) noexcept
    : m_level(other.m_level)
    , m_stream(std::move(other.m_stream))
{
}

void LogRecord::start(const QString &functionSignature)
{
    m_stream = std::make_unique<Stream>();
    // Room for the signature, the ": " separator and 64 characters of values before the buffer
    // must grow.
    m_stream->buffer.reserve(functionSignature.size() + 64);
    m_stream->stream << functionSignature << QStringLiteral(": ");
}

LogRecord::~LogRecord()
{
    // A record that handed its stream on, or never had one, writes nothing. The threshold may
    // have been lowered while the values were streamed: test it again.
    if (!m_stream || m_level > currentLogLevel)
        return;
    // QTextStream buffers its writes; without the flush the end of the line may still be missing
    // from buffer.
    m_stream->stream.flush();
    const QString line = timePrefix(QTime::currentTime()) + m_stream->buffer;
    qt_message_output(QtDebugMsg, QMessageLogContext(), line);
}

QString LogRecord::timePrefix(const QTime &time)
{
    // The 12-hour clock with AM or PM: 13:05:09.042 gives "01:05:09.042 PM ".
    return time.toString(QStringLiteral("hh:mm:ss.zzz AP "));
}

template<typename T>
LogRecord &LogRecord::put(const T &value)
{
    // Every value is followed by a space, so LOG(100) << 3 << 4 ends in "3 4 ".
    if (m_stream)
        m_stream->stream << value << ' ';
    return *this;
}

LogRecord &LogRecord::putQuoted(const QString &value)
{
    // Quotes inside the value are not doubled: a"b is written as "a"b".
    if (m_stream)
        m_stream->stream << '"' << value << "\" ";
    return *this;
}

LogRecord &LogRecord::operator<<(const QString &value) { return putQuoted(value); }

LogRecord &LogRecord::operator<<(const char *value)
{
    // The stream test comes before the UTF-8 conversion, so an inactive record does not convert
    // the text.
    if (!m_stream)
        return *this;
    return putQuoted(QString::fromUtf8(value));
}

LogRecord &LogRecord::operator<<(const QByteArray &value)
{
    if (!m_stream)
        return *this;
    return putQuoted(QString::fromUtf8(value));
}

LogRecord &LogRecord::operator<<(const QStringList &value)
{
    if (!m_stream)
        return *this;
    // The separator is written as a quoted string of its own, so the list a, b reads
    // ("a"", ""b") and the empty list ().
    QTextStream &out = m_stream->stream;
    out << '(';
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i > 0)
            out << "\", \"";
        out << '"' << value.at(i) << '"';
    }
    out << ") ";
    return *this;
}

LogRecord &LogRecord::operator<<(bool value)
{
    if (m_stream)
        m_stream->stream << (value ? "true " : "false ");
    return *this;
}

// A char goes through QChar so that it is written as a character, not as its number; the long
// types are widened to qlonglong or qulonglong.
LogRecord &LogRecord::operator<<(char value) { return put(QChar::fromLatin1(value)); }
LogRecord &LogRecord::operator<<(QChar value) { return put(value); }
LogRecord &LogRecord::operator<<(short value) { return put(value); }
LogRecord &LogRecord::operator<<(unsigned short value) { return put(value); }
LogRecord &LogRecord::operator<<(int value) { return put(value); }
LogRecord &LogRecord::operator<<(unsigned int value) { return put(value); }
LogRecord &LogRecord::operator<<(long value) { return put(qlonglong(value)); }
LogRecord &LogRecord::operator<<(unsigned long value) { return put(qulonglong(value)); }
LogRecord &LogRecord::operator<<(long long value) { return put(qlonglong(value)); }
LogRecord &LogRecord::operator<<(unsigned long long value) { return put(qulonglong(value)); }
LogRecord &LogRecord::operator<<(double value) { return put(value); }
