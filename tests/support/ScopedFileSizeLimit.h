#pragma once

#include <QtGlobal>

// Lowers this process's file-size limit (as `ulimit -f` does) for its lifetime: a write past the
// limit then fails with EFBIG, after a short write of what fits, as on a disk that fills up.
// SIGXFSZ is ignored meanwhile, as the program ignores it, so the write fails instead of ending
// the process. Both are put back on destruction.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(qint64 bytes);
    ~ScopedFileSizeLimit();

    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;

    // False when the limit could not be set (the test then proves nothing).
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
    quint64 m_savedLimit = 0;
    void (*m_savedHandler)(int) = nullptr;
};
