#include "qv/profiles/BaseStruct.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <algorithm>

namespace qv::profiles {

namespace detail {

namespace {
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
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    }
    return qv::plist::variantAsInteger(v);
}

std::optional<double> realValue(const QVariant& v) {
    if (!qv::plist::variantIsNumber(v)) return std::nullopt;
    auto d = qv::plist::variantAsReal(v);
    if (!d || !std::isfinite(*d)) return std::nullopt; // a NaN would make a record unequal to itself
    return d;
}

std::optional<bool> booleanValue(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    auto i = integerValue(v);
    if (!i || (*i != 0 && *i != 1)) return std::nullopt;
    return *i == 1;
}

} // namespace detail

namespace detail {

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
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
        out.append(e.toMap());
    }
    return out;
}

} // namespace detail

namespace {

bool isStringValue(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

bool isIntegerValue(const QVariant& v) {
    return qv::plist::variantIsInteger(v);
}

bool compareDepth(const QVariantMap& a, const QVariantMap& b, int depth) {
    if (depth > kMaxDictionaryDepth) return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        auto other = b.constFind(it.key());
        if (other == b.cend()) return false;
        const QVariant& x = it.value();
        const QVariant& y = other.value();
        if (isStringValue(x) && isStringValue(y)) {
            if (x.toString() != y.toString()) return false;
        } else if (isIntegerValue(x) && isIntegerValue(y)) {
            if (x.toLongLong() != y.toLongLong()) return false;
        } else if (x.typeId() == QMetaType::QVariantMap && y.typeId() == QMetaType::QVariantMap) {
            if (!compareDepth(x.toMap(), y.toMap(), depth + 1)) return false;
        }
        // Any other pair of values is not compared.
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key())) return false;
    return true;
}

} // namespace

bool compareDictionaries(const QVariantMap& a, const QVariantMap& b) {
    return compareDepth(a, b, 0);
}

} // namespace qv::profiles
