#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>

class QTextStream;
class QTime;

// The log threshold: a record is written only when its level is at most this value. Zero (nothing
// written) until start-up reads the "logLevel" setting.
extern int currentLogLevel;

// One log line under construction. Create it as a temporary, stream the values into it and the
// line is finished when the statement ends:
//
//     LOG(100) << "Loaded" << path << count;
//
// A record whose level is above the threshold owns nothing and formats nothing, so per-item
// records on big maps cost only the level test.
class LogRecord
{
public:
    LogRecord(int level, const char *functionSignature);
    LogRecord(int level, const QString &functionSignature);
    LogRecord(LogRecord &&other) noexcept;
    ~LogRecord();

    LogRecord(const LogRecord &) = delete;
    LogRecord &operator=(const LogRecord &) = delete;
    LogRecord &operator=(LogRecord &&) = delete;

    bool isActive() const { return m_stream != nullptr; }

    LogRecord &operator<<(const QString &value);
    LogRecord &operator<<(const char *value);
    LogRecord &operator<<(const QByteArray &value);
    LogRecord &operator<<(const QStringList &value);
    LogRecord &operator<<(bool value);
    LogRecord &operator<<(char value);
    LogRecord &operator<<(QChar value);
    LogRecord &operator<<(short value);
    LogRecord &operator<<(unsigned short value);
    LogRecord &operator<<(int value);
    LogRecord &operator<<(unsigned int value);
    LogRecord &operator<<(long value);
    LogRecord &operator<<(unsigned long value);
    LogRecord &operator<<(long long value);
    LogRecord &operator<<(unsigned long long value);
    LogRecord &operator<<(double value);

    // The time prefix of a finished line: "hh:mm:ss.zzz AP " on a 12-hour clock.
    static QString timePrefix(const QTime &time);

private:
    struct Stream;

    void start(const QString &functionSignature);
    template<typename T>
    LogRecord &put(const T &value);
    LogRecord &putQuoted(const QString &value);

    int m_level;
    std::unique_ptr<Stream> m_stream;
};

// A record at the given level opened with the calling function's full signature.
#define LOG(level) LogRecord((level), Q_FUNC_INFO)
