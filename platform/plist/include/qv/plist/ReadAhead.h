#pragma once

// Reading ahead in a long list of dictionaries, each read once and lying far apart from the others: a
// loop asks for the dictionary `kReadAheadFar` steps on (its own data), then, once that is at hand,
// `kReadAheadNear` steps on for the entries around its first one, which were made with it. Asking
// reads no value: a wrong guess costs a cache line, never a result.

#include "qv/plist/VariantKind.h"

#include <QVariant>
#include <QVariantMap>

#include <cstring>

namespace qv::plist {

inline constexpr qsizetype kReadAheadFar = 12, kReadAheadNear = 6;

inline void askForRecord(const QVariant& record) {
    if (!isDictionary(record)) return;
    // A dictionary is the pointer to its data (read here without following it).
    static_assert(sizeof(QVariantMap) == sizeof(void*));
    const void* data = nullptr;
    std::memcpy(&data, record.constData(), sizeof data);
    __builtin_prefetch(data);
}

inline void askForEntries(const QVariant& record) {
    if (!isDictionary(record)) return;
    const QVariantMap& map = *static_cast<const QVariantMap*>(record.constData());
    const auto first = map.cbegin();
    if (first == map.cend()) return;
    const char* entry = reinterpret_cast<const char*>(&first.key());
    for (int line = -6; line < 10; ++line)
        __builtin_prefetch(entry + 64 * line);
}

} // namespace qv::plist
