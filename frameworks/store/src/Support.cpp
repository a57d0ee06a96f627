/*
 * Supplies the logging hook, the error text and the identifier generators used by the store code.
 * Log messages go to one process-wide handler, guarded by a mutex, and are dropped while none is
 * set.
 */
#include "QVReduxKit/Support.h"

#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace qv::redux {

namespace {
std::mutex& handlerMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
DebugPrintHandler& handlerSlot() {
    static DebugPrintHandler* handler = new DebugPrintHandler;
    return *handler;
}
} // namespace

void printLog(const QString& message, const char* file, const char* function, int line) {
    // The handler is copied under the lock and called after its release, so it may itself log or
    // replace the handler without deadlocking.
    DebugPrintHandler handler;
    {
        std::lock_guard lock(handlerMutex());
        handler = handlerSlot();
    }
    if (handler) handler(message, file, function, line);
}

void setDebugPrintHandler(DebugPrintHandler handler) {
    std::lock_guard lock(handlerMutex());
    handlerSlot() = std::move(handler);
}

QString QVReduxError::description() const {
    QString kindText;
    if (const auto* invalid = std::get_if<InvalidParam>(&kind))
        kindText = QStringLiteral("InvalidParam(\"%1\")").arg(invalid->text);
    else if (const auto* undefined = std::get_if<UndefinedState>(&kind))
        kindText = QStringLiteral("UndefinedState(state: %1, action: %2)")
                       .arg(undefined->state.isValid() ? undefined->state.toString() : QStringLiteral("nil"),
                            undefined->action.toString());
    else if (const auto* failure = std::get_if<ReduceFailure>(&kind))
        kindText = QStringLiteral("reduceFailure(%1)").arg(failure->value.toString());
    return QStringLiteral("QVReduxError(kind: %1, file: \"%2\", function: \"%3\", line: %4)")
        .arg(kindText, file, function)
        .arg(line);
}

std::uint64_t NumKeyGenerator::generate() {
    // Tested before the increment, so the counter aborts at its maximum instead of wrapping to 0
    // and repeating identifiers.
    if (num == std::numeric_limits<std::uint64_t>::max()) {
        std::fputs("QVReduxKit: identifier counter overflow\n", stderr);
        std::abort();
    }
    return ++num;
}

QString UUIDGenerator::generate() {
    // Gives 36 characters: upper-case hex digits with hyphens and no braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace qv::redux
