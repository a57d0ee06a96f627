#pragma once

// Reading ahead in a long list of dictionaries, each read once and lying far apart from the others: a
// loop asks for the dictionary `kReadAheadFar` steps on (its own data), then, once that is at hand,
// `kReadAheadNear` steps on for the entries around its first one, which were made with it, and a loop
// that compares texts, once the entries are at hand, `kReadAheadTexts` steps on for the characters of
// the keys and the text values. Asking reads no value: a wrong guess costs a cache line, never a result.

#include "qv/plist/VariantKind.h"

#include <QVariant>
#include <QVariantMap>

#include <cstring>

namespace qv::plist {

inline constexpr qsizetype kReadAheadFar = 12, kReadAheadNear = 6, kReadAheadTexts = 3;
// A loop over scattered places of a long list reads each place's element to ask for its dictionary:
// the element itself is asked for this many steps on, so that it is at hand `kReadAheadFar` steps on.
inline constexpr qsizetype kReadAheadPlace = 2 * kReadAheadFar;

template <typename T> inline void askForPlace(const T* element) {
    __builtin_prefetch(element);
}

inline void askForRecord(const QVariantMap& record) {
    // A dictionary is the pointer to its data (read here without following it).
    static_assert(sizeof(QVariantMap) == sizeof(void*));
    const void* data = nullptr;
    std::memcpy(&data, &record, sizeof data);
    __builtin_prefetch(data);
}

inline void askForRecord(const QVariant& record) {
    if (!isDictionary(record)) return;
    askForRecord(*static_cast<const QVariantMap*>(record.constData()));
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

inline void askForTexts(const QVariant& record) {
    if (!isDictionary(record)) return;
    const QVariantMap& map = *static_cast<const QVariantMap*>(record.constData());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        __builtin_prefetch(it.key().constData());
        if (holds<QString>(it.value()))
            __builtin_prefetch(static_cast<const QString*>(it.value().constData())->constData());
    }
}

} // namespace qv::plist
