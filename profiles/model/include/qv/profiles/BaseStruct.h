#pragma once

// The settings-record protocol. A record is a plain value type whose stored properties are listed
// once, in declaration order, in a field table (name, dictionary key, kind, member); the dictionary
// form, loading, reading and setting one property by name all walk that table.
//
//   struct QVPredefineApplication : qv::profiles::BaseStruct<QVPredefineApplication> {
//       QString ApplicationName;
//       static const FieldTable& fields();
//   };
//
// A record with a rule of its own for its dictionary form defines `QVariantMap toDict() const`,
// which hides the generic one; members are always converted through their own type's toDict().

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace qv::profiles {

// Free-form dictionaries from the bus are accepted to this depth of nesting (dictionaries and arrays).
inline constexpr int kMaxDictionaryDepth = 64;

enum class FieldKind {
    Integer,
    Real,
    Boolean,
    String,
    Date,
    OptionalString,
    StringArray,
    IntegerArray,
    Dictionary,
    DictionaryArray,
    Record,
    OptionalRecord,
    RecordArray,
};

namespace detail {

// Writes the two refusals of setValue as error lines.
void reportUnknownKey(const QString& name);
void reportWrongType(const QString& name);
// The same with the message's own opening words (the text before the bracketed name).
void reportWrongType(const QString& name, const char* opening);
void reportTooDeep(const QString& name);
// Depth of nested dictionaries and arrays in a value (a scalar is 0).
int nestingDepth(const QVariant& value, int stopAt);

template <class T>
concept RecordType = requires(const T& r) {
    { r.toDict() } -> std::same_as<QVariantMap>;
    {T::fields()};
};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type { using Inner = T; };

// Conversion of one property kind between its C++ member and the dictionary form's QVariant.
// `from` answers nullopt for a value of the wrong kind.
template <class T> struct Conv;

std::optional<qint64> integerValue(const QVariant& v);
std::optional<double> realValue(const QVariant& v);
std::optional<bool> booleanValue(const QVariant& v);

template <> struct Conv<qint64> {
    static constexpr FieldKind kind = FieldKind::Integer;
    static QVariant to(qint64 v) { return QVariant::fromValue(v); }
    static std::optional<qint64> from(const QVariant& v) { return integerValue(v); }
};
template <> struct Conv<double> {
    static constexpr FieldKind kind = FieldKind::Real;
    static QVariant to(double v) { return QVariant(v); }
    static std::optional<double> from(const QVariant& v) { return realValue(v); }
};
template <> struct Conv<bool> {
    static constexpr FieldKind kind = FieldKind::Boolean;
    static QVariant to(bool v) { return QVariant(v); }
    static std::optional<bool> from(const QVariant& v) { return booleanValue(v); }
};
template <> struct Conv<QString> {
    static constexpr FieldKind kind = FieldKind::String;
    static QVariant to(const QString& v) { return QVariant(v); }
    static std::optional<QString> from(const QVariant& v) {
        if (v.typeId() != QMetaType::QString) return std::nullopt;
        return v.toString();
    }
};
template <> struct Conv<QDateTime> {
    static constexpr FieldKind kind = FieldKind::Date;
    static QVariant to(const QDateTime& v) { return QVariant(v); }
    static std::optional<QDateTime> from(const QVariant& v) {
        if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid()) return std::nullopt;
        return v.toDateTime();
    }
};
template <> struct Conv<std::optional<QString>> {
    static constexpr FieldKind kind = FieldKind::OptionalString;
    static QVariant to(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
    static std::optional<std::optional<QString>> from(const QVariant& v) {
        if (!v.isValid()) return std::optional<QString>{};
        if (auto s = Conv<QString>::from(v)) return std::optional<QString>{*s};
        return std::nullopt;
    }
};
template <> struct Conv<QStringList> {
    static constexpr FieldKind kind = FieldKind::StringArray;
    static QVariant to(const QStringList& v) {
        QVariantList out;
        for (const QString& s : v)
            out.append(s);
        return out;
    }
    static std::optional<QStringList> from(const QVariant& v);
};
template <> struct Conv<QList<qint64>> {
    static constexpr FieldKind kind = FieldKind::IntegerArray;
    static QVariant to(const QList<qint64>& v) {
        QVariantList out;
        for (qint64 i : v)
            out.append(QVariant::fromValue(i));
        return out;
    }
    static std::optional<QList<qint64>> from(const QVariant& v);
};
template <> struct Conv<QVariantMap> {
    static constexpr FieldKind kind = FieldKind::Dictionary;
    static QVariant to(const QVariantMap& v) { return v; }
    static std::optional<QVariantMap> from(const QVariant& v) {
        if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
        return v.toMap();
    }
};
template <> struct Conv<QList<QVariantMap>> {
    static constexpr FieldKind kind = FieldKind::DictionaryArray;
    static QVariant to(const QList<QVariantMap>& v) {
        QVariantList out;
        for (const QVariantMap& m : v)
            out.append(m);
        return out;
    }
    static std::optional<QList<QVariantMap>> from(const QVariant& v);
};
// Member records: a record of the type (carried in a QVariant), never a dictionary.
template <RecordType R> struct Conv<R> {
    static constexpr FieldKind kind = FieldKind::Record;
    static QVariant to(const R& v) { return v.toDict(); }
    static std::optional<R> from(const QVariant& v) {
        if (v.metaType() != QMetaType::fromType<R>()) return std::nullopt;
        return v.value<R>();
    }
};
template <RecordType R> struct Conv<std::optional<R>> {
    static constexpr FieldKind kind = FieldKind::OptionalRecord;
    static QVariant to(const std::optional<R>& v) { return v ? QVariant(v->toDict()) : QVariant(); }
    static std::optional<std::optional<R>> from(const QVariant& v) {
        if (auto r = Conv<R>::from(v)) return std::optional<R>{*r};
        return std::nullopt;
    }
};
template <RecordType R> struct Conv<QList<R>> {
    static constexpr FieldKind kind = FieldKind::RecordArray;
    static QVariant to(const QList<R>& v) {
        QVariantList out;
        for (const R& r : v)
            out.append(r.toDict());
        return out;
    }
    static std::optional<QList<R>> from(const QVariant& v) {
        if (v.metaType() == QMetaType::fromType<QList<R>>()) return v.value<QList<R>>();
        if (auto r = Conv<R>::from(v)) return QList<R>{*r};
        return std::nullopt;
    }
};

template <class M> struct MemberOf;
template <class R, class T> struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};

} // namespace detail

// One stored property of record type R.
template <class R> struct Field {
    const char* name; // property name
    const char* key;  // dictionary key (the key map's entry, else the name)
    FieldKind kind;
    QVariant (*value)(const R&);         // the stored value, as value(forKey:) gives it
    QVariant (*dictValue)(const R&);     // the value converted for the dictionary form
    bool (*assign)(R&, const QVariant&); // false: a value of the wrong kind, nothing changed
};

// The entries of `dict` under keys that no field of R reads (a newer program's or the daemon's own),
// kept so that a save gives them back.
template <class R> QVariantMap keysOutsideFields(const QVariantMap& dict) {
    QVariantMap out = dict;
    for (const Field<R>& f : R::fields())
        out.remove(QString::fromUtf8(f.key));
    return out;
}

// The record's own dictionary written over the entries it carried.
inline QVariantMap writtenOver(QVariantMap carried, const QVariantMap& own) {
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        carried.insert(it.key(), it.value());
    return carried;
}

// A field of the member M (a pointer to member) named `name`, stored under `key` (default: the name).
template <auto M>
Field<typename detail::MemberOf<decltype(M)>::Record> field(const char* name, const char* key = nullptr) {
    using R = typename detail::MemberOf<decltype(M)>::Record;
    using T = typename detail::MemberOf<decltype(M)>::Type;
    using C = detail::Conv<T>;
    return Field<R>{
        name,
        key ? key : name,
        C::kind,
        [](const R& r) -> QVariant {
            // Member records are handed out as records, everything else as its dictionary value.
            if constexpr (C::kind == FieldKind::Record || C::kind == FieldKind::OptionalRecord ||
                          C::kind == FieldKind::RecordArray)
                return QVariant::fromValue(r.*M);
            else
                return C::to(r.*M);
        },
        [](const R& r) -> QVariant { return C::to(r.*M); },
        [](R& r, const QVariant& v) -> bool {
            auto converted = C::from(v);
            if (!converted) return false;
            r.*M = std::move(*converted);
            return true;
        },
    };
}

// The settings-record protocol; R derives from BaseStruct<R> and supplies `static const
// std::vector<Field<R>>& fields()`.
template <class R> struct BaseStruct {
    using FieldTable = std::vector<Field<R>>;

    // The generic dictionary form: every property under its key, members through their own toDict().
    QVariantMap _toDict() const {
        QVariantMap out;
        for (const Field<R>& f : R::fields()) {
            QVariant v = f.dictValue(self());
            out.insert(QString::fromUtf8(f.key), v);
        }
        return out;
    }
    QVariantMap toDict() const { return _toDict(); }

    // The key of one property: the key map's entry, or the name itself.
    static QString keyFor(const QString& name) {
        for (const Field<R>& f : R::fields())
            if (name == QLatin1String(f.name)) return QString::fromUtf8(f.key);
        return name;
    }
    // The key map: the pairs whose key differs from the property name.
    static QList<std::pair<QString, QString>> keyMap() {
        QList<std::pair<QString, QString>> out;
        for (const Field<R>& f : R::fields())
            if (qstrcmp(f.name, f.key) != 0)
                out.append({QString::fromUtf8(f.name), QString::fromUtf8(f.key)});
        // Pairs a record type keeps for names that are no property of it: listed, never in effect.
        if constexpr (requires { R::unusedKeyPairs(); })
            for (const auto& [name, key] : R::unusedKeyPairs())
                out.append({QString::fromUtf8(name), QString::fromUtf8(key)});
        return out;
    }

    // A copy in which every property found in the dictionary under its key has been set by name.
    R load(const QVariantMap& dict) const {
        R copy = self();
        for (const Field<R>& f : R::fields()) {
            auto it = dict.constFind(QString::fromUtf8(f.key));
            if (it != dict.constEnd()) copy.setValue(it.value(), QString::fromUtf8(f.name));
        }
        return copy;
    }

    // The stored value of the property `name`, or an invalid QVariant when there is none.
    QVariant value(const QString& name) const {
        for (const Field<R>& f : R::fields())
            if (name == QLatin1String(f.name)) return f.value(self());
        return {};
    }

    // Sets the property `name`; an unknown name or a value of the wrong kind is logged and changes nothing.
    void setValue(const QVariant& v, const QString& name) {
        for (const Field<R>& f : R::fields()) {
            if (name != QLatin1String(f.name)) continue;
            if ((f.kind == FieldKind::Dictionary || f.kind == FieldKind::DictionaryArray) &&
                detail::nestingDepth(v, kMaxDictionaryDepth + 1) > kMaxDictionaryDepth) {
                detail::reportTooDeep(name);
                return;
            }
            QVariant checked = v;
            // Integers outside a field's allowed values take the field's default.
            if constexpr (requires { R::checkValue(name, qint64(0)); }) {
                if (auto i = detail::integerValue(v); i && v.typeId() != QMetaType::Bool)
                    if (auto replaced = R::checkValue(name, *i)) checked = QVariant::fromValue(*replaced);
            }
            if (!f.assign(static_cast<R&>(*this), checked)) {
                // A few fields report in words of their own.
                if constexpr (requires { R::wrongTypeMessage(name); }) {
                    if (const char* own = R::wrongTypeMessage(name)) {
                        detail::reportWrongType(name, own);
                        return;
                    }
                }
                detail::reportWrongType(name);
            }
            return;
        }
        // Names a record accepts and ignores (computed texts), without a line.
        if constexpr (requires { R::ignoredKeys(); })
            for (const char* ignored : R::ignoredKeys())
                if (name == QLatin1String(ignored)) return;
        detail::reportUnknownKey(name);
    }

    // Whether two dictionaries count as equal: the same keys and, under each, values of the same kind
    // that compare equal, lists element by element and dictionaries deeply; a boolean equals the
    // integer 0 or 1 it stands for, and no other kinds are bridged.
    static bool compareDict(const QVariantMap& a, const QVariantMap& b);

    // The protocol base holds no state: records compare by their own fields.
    friend constexpr bool operator==(const BaseStruct&, const BaseStruct&) { return true; }

private:
    const R& self() const { return static_cast<const R&>(*this); }
};

bool compareDictionaries(const QVariantMap& a, const QVariantMap& b);
// Two values of a free-form dictionary by the rules of compareDict.
bool compareDictionaryValues(const QVariant& a, const QVariant& b);

// Helpers of the records' own load(dict:): a nested dictionary or a list of dictionaries turned into
// member records. A value of another container kind gives nothing (the field keeps its value, without
// a line); a list with an element that is no dictionary is refused with one error line.
template <class M> std::optional<M> memberFrom(const QVariant& value, const M& fresh) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return fresh.load(value.toMap());
}
template <class M>
std::optional<QList<M>> membersFrom(const QVariant& value, const M& fresh, const QString& name) {
    if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<M> out;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap) {
            detail::reportWrongType(name);
            return std::nullopt;
        }
        out.append(fresh.load(element.toMap()));
    }
    return out;
}

template <class R> bool BaseStruct<R>::compareDict(const QVariantMap& a, const QVariantMap& b) {
    return compareDictionaries(a, b);
}

// How a record with member records loads one of them: the nested value turned into the member (or a
// list of members) for setValue, or nothing when the value is of another kind (the field then keeps
// its value).
using MemberLoader = std::function<std::optional<QVariant>(const QVariant& value, const QString& name)>;
template <class M> MemberLoader memberLoader(M fresh) {
    return [fresh](const QVariant& v, const QString&) -> std::optional<QVariant> {
        if (auto m = memberFrom(v, fresh)) return QVariant::fromValue(*m);
        return std::nullopt;
    };
}
template <class M> MemberLoader memberListLoader(M fresh) {
    return [fresh](const QVariant& v, const QString& name) -> std::optional<QVariant> {
        if (auto list = membersFrom(v, fresh, name)) return QVariant::fromValue(*list);
        return std::nullopt;
    };
}
// The load of a record with member records: every property found under its key is set by name, the
// members through their loaders.
template <class R>
R loadWithMembers(const R& record, const QVariantMap& dict, const std::map<QString, MemberLoader>& members) {
    R copy = record;
    for (const Field<R>& f : R::fields()) {
        auto it = dict.constFind(QString::fromUtf8(f.key));
        if (it == dict.cend()) continue;
        const QString name = QString::fromUtf8(f.name);
        if (auto loader = members.find(name); loader != members.end()) {
            if (auto member = loader->second(it.value(), name)) copy.setValue(*member, name);
            continue;
        }
        copy.setValue(it.value(), name);
    }
    return copy;
}

} // namespace qv::profiles
