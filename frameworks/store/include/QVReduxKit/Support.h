#pragma once

#include "QVReduxKit/Export.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <variant>

namespace qv::redux {

// The library's debug print. Every diagnostic of the state-store library goes here; by default it
// writes nothing. A handler may be installed (tests, or a debugging build of an application).
QVREDUX_EXPORT void printLog(const QString& message, const char* file, const char* function, int line);
using DebugPrintHandler =
    std::function<void(const QString& message, const char* file, const char* function, int line)>;
// Installs a handler for printLog (an empty one restores the silent default).
QVREDUX_EXPORT void setDebugPrintHandler(DebugPrintHandler handler);

#define QVREDUX_PRINT(message) ::qv::redux::printLog((message), __FILE__, __func__, __LINE__)

// The library's error value. Only UndefinedState is ever produced (by ReducerHelper::combineReducers).
struct QVREDUX_EXPORT QVReduxError {
    struct InvalidParam {
        QString text;
    };
    struct UndefinedState {
        QVariant state; // the entry handed to the reducer, invalid when absent
        QVariant action;
    };
    struct ReduceFailure {
        QVariant value;
    };
    using ErrorKind = std::variant<InvalidParam, UndefinedState, ReduceFailure>;

    ErrorKind kind;
    QString file;
    QString function;
    int line = 0;

    // A one-line description for printing.
    QString description() const;
};

// Identifier generators.
template <class ID> class IDGenerator {
public:
    using IdentifierType = ID;
    virtual ~IDGenerator() = default;
    virtual ID generate() = 0;
};

// A counter: the first value after NumKeyGenerator(0) is 1. Running past the largest 64-bit value
// stops the program. Not locked: one thread at a time.
struct QVREDUX_EXPORT NumKeyGenerator : IDGenerator<std::uint64_t> {
    explicit NumKeyGenerator(std::uint64_t start = 0) : num(start) {}
    std::uint64_t generate() override;
    std::uint64_t num;
};

// A new random UUID as 36 upper-case characters (8-4-4-4-12).
struct QVREDUX_EXPORT UUIDGenerator : IDGenerator<QString> {
    QString generate() override;
};

// Memoizes f, which receives the memoized function itself so that its recursive calls are memoized
// too. The cache belongs to the returned function and is never emptied. Not locked.
template <class Key, class Value>
std::function<Value(const Key&)>
defaultMemoize(std::function<Value(const std::function<Value(const Key&)>& self, const Key& key)> f) {
    struct Memo {
        std::function<Value(const std::function<Value(const Key&)>&, const Key&)> f;
        std::unordered_map<Key, Value> cache;
    };
    auto memo = std::make_shared<Memo>();
    memo->f = std::move(f);
    // The function handed to f refers to the cache weakly, so f may keep it without a cycle.
    struct Call {
        static Value run(const std::shared_ptr<Memo>& m, const Key& key) {
            auto found = m->cache.find(key);
            if (found != m->cache.end()) return found->second;
            std::weak_ptr<Memo> weak = m;
            std::function<Value(const Key&)> self = [weak](const Key& k) {
                auto strong = weak.lock();
                return strong ? run(strong, k) : Value{};
            };
            Value result = m->f(self, key);
            m->cache.emplace(key, result);
            return result;
        }
    };
    return [memo](const Key& key) { return Call::run(memo, key); };
}

} // namespace qv::redux
