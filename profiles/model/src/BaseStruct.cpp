/*
 * Turns loosely typed QVariant values into strict field types and compares dictionaries by
 * content. A conversion yields no value when the input does not fit, leaving it to the caller to
 * keep or replace what it had; the report functions only write a log entry. The list conversions
 * are all or nothing and lean on the scalar ones for their elements. Comparison runs as a mutual
 * recursion between `sameValue` and `compareDepth`, which carry a depth counter so that nesting
 * stays bounded.
 */
#include "qv/profiles/BaseStruct.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::profiles {

namespace detail {

namespace {
// Passed to the logger as the function name by all the reporters below, so their entries carry one
// label whichever of them wrote it.
constexpr const char kSetValueFunction[] = "setValue(_:forKey:)";
}

void reportUnknownKey(const QString& name) {
    qv::logError(__FILE__, kSetValueFunction, __LINE__,
                 ("Unsupport the key name.[" + name + "]").toStdString());
}

void reportWrongType(const QString& name) {
    qv::logError(__FILE__, kSetValueFunction, __LINE__,
                 ("Unsupport value type for the key name.[" + name + "]").toStdString());
}

// `opening` replaces the fixed text for records with their own wording. As in the other reporters,
// the key name is logged but not the value.
void reportWrongType(const QString& name, const char* opening) {
    qv::logError(__FILE__, kSetValueFunction, __LINE__,
                 (QLatin1String(opening) + "[" + name + "]").toStdString());
}

void reportTooDeep(const QString& name) {
    qv::logError(__FILE__, kSetValueFunction, __LINE__,
                 ("Unsupport value type for the key name.[" + name + "] (nested deeper than " +
                  QString::number(kMaxDictionaryDepth) + ")")
                     .toStdString());
}

// A scalar has depth 0, an empty map or list 1, and {a: [1]} gives 2. The walk ends as soon as
// `stopAt` is reached, so a result equal to `stopAt` means "at least that deep", not an exact
// depth.
int nestingDepth(const QVariant& value, int stopAt) {
    // Iterative, so that a hostile depth cannot exhaust the stack before it is refused.
    struct Item {
        QVariant value;
        int depth;
    };
    std::vector<Item> pending{{value, 0}};
    int deepest = 0;
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        const int type = item.value.typeId();
        if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList) continue;
        const int depth = item.depth + 1;
        deepest = std::max(deepest, depth);
        if (deepest >= stopAt) return deepest;
        if (type == QMetaType::QVariantMap) {
            // The named copy keeps both iterators of the loop on the same map.
            const QVariantMap map = item.value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                pending.push_back({it.value(), depth});
        } else {
            for (const QVariant& v : item.value.toList())
                pending.push_back({v, depth});
        }
    }
    return deepest;
}

std::optional<qint64> integerValue(const QVariant& v) {
    if (!qv::plist::variantIsNumber(v)) return std::nullopt;
    if (!qv::plist::variantIsInteger(v) && v.typeId() != QMetaType::Bool) {
        // A real counts only when it is integral and within int64.
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
        // The bounds differ on purpose: -2^63 is exact as a double, but 2^63 - 1 is not and rounds
        // up to 2^63, which no longer fits. Hence `<` below and `>=` above.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    }
    return qv::plist::variantAsInteger(v);
}

std::optional<double> realValue(const QVariant& v) {
    if (!qv::plist::variantIsNumber(v)) return std::nullopt;
    // An integer beyond int64 (2^64 - 1 from an unsigned reader) is no length the daemon can write.
    const bool wideUnsigned = v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong;
    if (wideUnsigned && v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
    auto d = qv::plist::variantAsReal(v);
    if (!d || !std::isfinite(*d)) return std::nullopt; // a NaN would make a record unequal to itself
    return d;
}

// Goes through `integerValue`, so 1.0 counts as true, while 2 is refused instead of being taken as
// true.
std::optional<bool> booleanValue(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    auto i = integerValue(v);
    if (!i || (*i != 0 && *i != 1)) return std::nullopt;
    return *i == 1;
}

} // namespace detail

namespace detail {

// An already typed string list passes as it is. In a variant list one unsuitable element refuses
// the whole list, so no shortened list is ever returned; an empty list is a valid, empty result.
std::optional<QStringList> Conv<QStringList>::from(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& e : v.toList()) {
        auto s = Conv<QString>::from(e);
        if (!s) return std::nullopt;
        out.append(*s);
    }
    return out;
}

// [1, 2.0] gives 1 and 2, while [1, 2.5] gives no value at all.
std::optional<QList<qint64>> Conv<QList<qint64>>::from(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<qint64> out;
    for (const QVariant& e : v.toList()) {
        auto i = integerValue(e);
        if (!i) return std::nullopt;
        out.append(*i);
    }
    return out;
}

std::optional<QList<QVariantMap>> Conv<QList<QVariantMap>>::from(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<QVariantMap> out;
    for (const QVariant& e : v.toList()) {
        // Checked before `toMap()`, which would turn an element of another type into an empty map
        // without any sign of failure.
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
        out.append(e.toMap());
    }
    return out;
}

} // namespace detail

namespace {

bool isUnsignedValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isRealValue(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Integers of any width and signedness compare by their mathematical value.
bool sameInteger(const QVariant& x, const QVariant& y) {
    const bool xu = isUnsignedValue(x), yu = isUnsignedValue(y);
    if (xu == yu) return xu ? x.toULongLong() == y.toULongLong() : x.toLongLong() == y.toLongLong();
    const QVariant& s = xu ? y : x;
    const QVariant& u = xu ? x : y;
    // The sign test must come first: -1 cast to unsigned is 2^64 - 1 and would match that value.
    return s.toLongLong() >= 0 && static_cast<quint64>(s.toLongLong()) == u.toULongLong();
}

bool compareDepth(const QVariantMap& a, const QVariantMap& b, int depth);

// Values compare deeply and by kind; the only bridge is between a boolean and the integers 0 and 1,
// since the daemon writes some flags either way.
bool sameValue(const QVariant& x, const QVariant& y, int depth) {
    // Past the limit values count as different, even when their contents are the same.
    if (depth > kMaxDictionaryDepth) return false;
    const bool xb = x.typeId() == QMetaType::Bool, yb = y.typeId() == QMetaType::Bool;
    const bool xi = qv::plist::variantIsInteger(x), yi = qv::plist::variantIsInteger(y);
    if (xb && yb) return x.toBool() == y.toBool();
    if ((xb && yi) || (xi && yb))
        return sameInteger(xb ? QVariant(qint64(x.toBool())) : x, yb ? QVariant(qint64(y.toBool())) : y);
    if (xi && yi) return sameInteger(x, y);
    if (isRealValue(x) && isRealValue(y)) {
        const double l = x.toDouble(), r = y.toDouble();
        return l == r || (std::isnan(l) && std::isnan(r)); // a copy stays equal to its original
    }
    const int xt = x.typeId(), yt = y.typeId();
    // A string list and a variant list are one kind here, so the same strings in the same order
    // match in either form.
    const bool xl = xt == QMetaType::QVariantList || xt == QMetaType::QStringList;
    const bool yl = yt == QMetaType::QVariantList || yt == QMetaType::QStringList;
    if (xl && yl) {
        const QVariantList l = x.toList(), r = y.toList();
        if (l.size() != r.size()) return false;
        for (qsizetype i = 0; i < l.size(); ++i)
            if (!sameValue(l[i], r[i], depth + 1)) return false;
        return true;
    }
    if (xt == QMetaType::QVariantMap && yt == QMetaType::QVariantMap)
        return compareDepth(x.toMap(), y.toMap(), depth + 1);
    // An integer 1 and a real 1.0 end here as different, since only booleans are bridged to
    // integers.
    if (xt != yt) return false;
    return x == y; // strings, dates, data
}

bool compareDepth(const QVariantMap& a, const QVariantMap& b, int depth) {
    // With equal sizes and unique keys, finding each key of `a` in `b` proves the key sets equal,
    // so no second pass over `b` is needed.
    if (depth > kMaxDictionaryDepth || a.size() != b.size()) return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        auto other = b.constFind(it.key());
        // `constFind` tells a missing key from one that holds an invalid value. The depth is
        // passed on unchanged because `sameValue` adds the level when it enters a container.
        if (other == b.cend() || !sameValue(it.value(), other.value(), depth)) return false;
    }
    return true;
}

} // namespace

bool compareDictionaries(const QVariantMap& a, const QVariantMap& b) {
    return compareDepth(a, b, 0);
}

// Applies the same rules to two single values. A map given here is entered at depth 1, where
// `compareDictionaries` starts its maps at 0.
bool compareDictionaryValues(const QVariant& a, const QVariant& b) {
    return sameValue(a, b, 0);
}

} // namespace qv::profiles
