#include "CameraPermission.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace {
struct TestAnswers
{
    CameraPermission::Status status;
    CameraPermission::Status answer;
};
std::optional<TestAnswers> testAnswers;
} // namespace

CameraPermission::Status CameraPermission::check()
{
    if (testAnswers)
        return testAnswers->status;
    return Granted;
}

void CameraPermission::request(QObject *context, std::function<void()> handler)
{
    if (testAnswers && testAnswers->status == Undetermined)
        testAnswers->status = testAnswers->answer;
    // Answers arrive later on systems that ask the user; the caller must not rely on an answer
    // before it returns.
    QTimer::singleShot(0, context, std::move(handler));
}

void CameraPermission::setForTesting(Status status, Status answer)
{
    testAnswers = TestAnswers{status, answer};
}

void CameraPermission::reset()
{
    testAnswers.reset();
}
