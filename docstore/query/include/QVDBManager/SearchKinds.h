#pragma once
// Value search kinds: what a condition of a content query compares its attributes with. A kind
// knows nothing of entities; it is handed a key path and makes a store predicate over it. Every
// kind has a one-entry dictionary form in which it travels inside a content query.

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/ManagedObject.h"
#include "QVDBManager/Predicate.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv::db {

// The dictionary-convertible interface: a value builds itself from a string-keyed dictionary of
// property-list values (a static `fromDictionary` giving nullopt for an invalid form, never
// throwing) and writes its dictionary form.
class QVDB_EXPORT QVDictionaryConvertible {
public:
    virtual ~QVDictionaryConvertible() = default;
    virtual QVariantMap asDictionary() const = 0;
};

class ValueSearchKind;
using ValueSearchKindPtr = std::shared_ptr<const ValueSearchKind>;

class QVDB_EXPORT ValueSearchKind : public QVDictionaryConvertible {
public:
    // A predicate over the key path for searching the store; null when the kind gives none.
    virtual PredicatePtr predicate(const QString& keyPath) const = 0;
    // A predicate over the key path for evaluating content dictionaries in memory.
    virtual PredicatePtr predicateForClient(const QString& keyPath) const = 0;
    // "DateSearchKind", "TextSearchKind", "NumberSearchKind", "RefObjectSearchKind", or
    // "UnknownTypeName" for any other kind.
    virtual QString typeName() const { return QStringLiteral("UnknownTypeName"); }
    // Equality within one concrete type; kinds of different types are unequal.
    virtual bool isEqual(const ValueSearchKind& other) const = 0;
    // A readable form for logs.
    virtual QString description() const = 0;
};

// The quantifier of a reference search on the client side.
enum class AggregateOperationOption { ANY, ALL, NONE };
QVDB_EXPORT QString rawValue(AggregateOperationOption o);
QVDB_EXPORT std::optional<AggregateOperationOption> aggregateOperationOptionFromRawValue(const QString& text);

// The calendar the date kinds compute with: the current moment, the time zone and the locale. By
// default the system clock and time zone; tests install a fixed one.
struct QVDB_EXPORT SearchCalendar {
    std::function<QDateTime()> now;
    QTimeZone timeZone;
    QLocale locale;

    static SearchCalendar current();
    // Replaces the process-wide calendar; an empty `now` restores the system clock.
    static void setCurrent(SearchCalendar calendar);
    static void resetToSystem();
};

class QVDB_EXPORT DateSearchKind final : public ValueSearchKind {
public:
    enum Case {
        year,
        yearMonth,
        yearMonthDay,
        rangeYMD,
        today,
        yesterday,
        threeDays,
        thisWeek,
        thisMonth,
        threeMonthAgo,
        thisYear,
        longAgo,
        recentScan,
        allScan
    };

    static const QString kYear, kYearMonth, kYearMonthDay, kRangeYMD, kToday, kYesterday, kThreeDays,
        kThisWeek, kThisMonth, kThreeMonthAgo, kThisYear, kLongAgo, kRecentScan, kAllScan, kDateSearchKind;

    explicit DateSearchKind(Case c) : case_(c) {}
    static DateSearchKind makeYear(const QDateTime& d) { return DateSearchKind(year, d, {}); }
    static DateSearchKind makeYearMonth(const QDateTime& d) { return DateSearchKind(yearMonth, d, {}); }
    static DateSearchKind makeYearMonthDay(const QDateTime& d) { return DateSearchKind(yearMonthDay, d, {}); }
    static DateSearchKind makeRangeYMD(const QDateTime& from, const QDateTime& to) {
        return DateSearchKind(rangeYMD, from, to);
    }

    Case kind() const { return case_; }
    const QDateTime& date() const { return date_; } // year, yearMonth, yearMonthDay; from of rangeYMD
    const QDateTime& toDate() const { return to_; } // to of rangeYMD
    qint64 code() const;
    // (lower bound included, upper bound excluded), computed anew at each call.
    std::pair<std::optional<QDateTime>, std::optional<QDateTime>> dateRange() const;

    PredicatePtr predicate(const QString& keyPath) const override;
    PredicatePtr predicateForClient(const QString& keyPath) const override { return predicate(keyPath); }
    QString typeName() const override { return kDateSearchKind; }
    bool isEqual(const ValueSearchKind& other) const override;
    QString description() const override;
    QVariantMap asDictionary() const override;
    static std::optional<DateSearchKind> fromDictionary(const QVariantMap& dictionary);

    bool operator==(const DateSearchKind& o) const;
    // recentScan, today, threeDays, thisWeek, thisMonth, threeMonthAgo, thisYear, longAgo.
    static const std::vector<DateSearchKind>& history();
    // The dictionary key of the case ("today", "yearMonth", ...).
    static QString key(Case c);

private:
    DateSearchKind(Case c, QDateTime d, QDateTime to) : case_(c), date_(std::move(d)), to_(std::move(to)) {}
    Case case_;
    QDateTime date_;
    QDateTime to_;
};

// Case and diacritic blindness of a text comparison; raw values 1 and 2 as the predicate options.
struct QVDB_EXPORT TextSearchOptions {
    qint64 rawValue = 0;

    static constexpr qint64 caseInsensitive = 1;
    static constexpr qint64 diacriticInsensitive = 2;

    constexpr TextSearchOptions() = default;
    constexpr explicit TextSearchOptions(qint64 raw) : rawValue(raw) {}
    static TextSearchOptions both() { return TextSearchOptions(caseInsensitive | diacriticInsensitive); }

    bool contains(qint64 flags) const { return (rawValue & flags) == flags; }
    void insert(qint64 flags) { rawValue |= flags; }
    void remove(qint64 flags) { rawValue &= ~flags; }
    TextSearchOptions unite(TextSearchOptions o) const { return TextSearchOptions(rawValue | o.rawValue); }
    TextSearchOptions intersect(TextSearchOptions o) const {
        return TextSearchOptions(rawValue & o.rawValue);
    }
    bool operator==(const TextSearchOptions&) const = default;
    // "", "[c]", "[d]" or "[cd]".
    QString description() const;
    // The predicate options of the two meaningful bits.
    int predicateOptions() const { return int(rawValue & 3); }

    // Process-wide default, empty at start; set it before other threads read it.
    static TextSearchOptions defaultValue();
    static void setDefaultValue(TextSearchOptions o);
};

class NumberSearchKind;
class RefObjectSearchKind;

class QVDB_EXPORT TextSearchKind final : public ValueSearchKind {
public:
    enum Case { equals, begins, contains, inCollection };
    static const QString kEquals, kBegins, kContains, kInCollection, kTextSearchKind;

    static TextSearchKind makeEquals(QString t, TextSearchOptions o) {
        return TextSearchKind(equals, t, o, {});
    }
    static TextSearchKind makeBegins(QString t, TextSearchOptions o) {
        return TextSearchKind(begins, t, o, {});
    }
    static TextSearchKind makeContains(QString t, TextSearchOptions o) {
        return TextSearchKind(contains, t, o, {});
    }
    static TextSearchKind makeInCollection(QStringList list) {
        return TextSearchKind(inCollection, {}, {}, std::move(list));
    }

    Case kind() const { return case_; }
    // The text of equals, begins and contains; the first string of inCollection (or "").
    QString text() const;
    TextSearchOptions options() const { return options_; }
    const QStringList& collection() const { return list_; }

    PredicatePtr predicate(const QString& keyPath) const override;
    PredicatePtr predicateForClient(const QString& keyPath) const override { return predicate(keyPath); }
    // The same tests over the evaluated object itself.
    PredicatePtr predicateWithSELF() const;
    // equals/begins/contains: [eq n] when the text converts; inCollection: eq for each string that
    // converts. nullopt when nothing converts.
    std::optional<std::vector<NumberSearchKind>>
    asNumberSearchKind(const std::function<std::optional<QVariant>(const QString&)>& convert) const;
    RefObjectSearchKind asRefObjectSearchKind(const QVItemAttributeKey& key) const;

    QString typeName() const override { return kTextSearchKind; }
    bool isEqual(const ValueSearchKind& other) const override;
    QString description() const override;
    QVariantMap asDictionary() const override;
    static std::optional<TextSearchKind> fromDictionary(const QVariantMap& dictionary);
    bool operator==(const TextSearchKind& o) const;

private:
    TextSearchKind(Case c, QString t, TextSearchOptions o, QStringList l)
        : case_(c), text_(std::move(t)), options_(o), list_(std::move(l)) {}
    PredicatePtr make(const QString& keyPath) const;
    Case case_;
    QString text_;
    TextSearchOptions options_;
    QStringList list_;
};

// A text read the way strtod reads it in the POSIX locale, whole; a double number, or nullopt.
QVDB_EXPORT std::optional<QVariant> StringToDoubleNumberConverter(const QString& text);

class QVDB_EXPORT NumberSearchKind final : public ValueSearchKind {
public:
    enum Case { eq, ne, gt, lt, ge, le, between };
    static const QString kEQ, kNE, kGT, kLT, kGE, kLE, kBetween, kNumberSearchKind;

    // n: a boolean, integer or floating-point QVariant.
    NumberSearchKind(Case c, QVariant n) : case_(c), n_(std::move(n)) {}
    static NumberSearchKind makeBetween(QVariant lower, QVariant upper) {
        return NumberSearchKind(between, std::move(lower), std::move(upper));
    }

    Case kind() const { return case_; }
    const QVariant& number() const { return n_; } // lower bound of between
    const QVariant& upper() const { return upper_; }

    PredicatePtr predicate(const QString& keyPath) const override;
    PredicatePtr predicateForClient(const QString& keyPath) const override { return predicate(keyPath); }
    QString typeName() const override { return kNumberSearchKind; }
    bool isEqual(const ValueSearchKind& other) const override;
    QString description() const override;
    QVariantMap asDictionary() const override;
    static std::optional<NumberSearchKind> fromDictionary(const QVariantMap& dictionary);
    bool operator==(const NumberSearchKind& o) const;

    // Both numbers (qv::plist::variantIsNumber) and equal as numbers.
    static bool numbersEqual(const QVariant& a, const QVariant& b);

private:
    NumberSearchKind(Case c, QVariant n, QVariant u) : case_(c), n_(std::move(n)), upper_(std::move(u)) {}
    Case case_;
    QVariant n_;
    QVariant upper_;
};

class QVDB_EXPORT RefObjectSearchKind final : public ValueSearchKind {
public:
    enum Case { equals, inCollection, inTextSearchResults, atLeastOneExists };
    static const QString kEquals, kInCollection, kStrObjectID, kStrValue, kAtLeastOneExists,
        kInTextSearchResults, kEntityName, kAttrName, kValueSearchKind, kRefObjectSearchKind;

    using Pair = std::pair<QString, QString>; // (object-id text, display value)
    using ObjectGetter = std::function<std::vector<ObjectPtr>(const RefObjectSearchKind&)>;
    using ObjectIDGetter = std::function<QStringList(const RefObjectSearchKind&)>;

    static RefObjectSearchKind makeEquals(QString id, QString value) {
        return RefObjectSearchKind(equals, {{std::move(id), std::move(value)}}, std::nullopt, std::nullopt);
    }
    static RefObjectSearchKind makeInCollection(std::vector<Pair> pairs) {
        return RefObjectSearchKind(inCollection, std::move(pairs), std::nullopt, std::nullopt);
    }
    static RefObjectSearchKind makeInTextSearchResults(QVItemAttributeKey key, TextSearchKind text) {
        return RefObjectSearchKind(inTextSearchResults, {}, std::move(key), std::move(text));
    }
    static RefObjectSearchKind makeAtLeastOneExists() {
        return RefObjectSearchKind(atLeastOneExists, {}, std::nullopt, std::nullopt);
    }

    Case kind() const { return case_; }
    const std::vector<Pair>& pairs() const { return pairs_; } // equals: one pair
    const std::optional<QVItemAttributeKey>& attributeKey() const { return key_; }
    const std::optional<TextSearchKind>& textKind() const { return text_; }

    // Store form; throws QVCoreDataError managedObjectNotExist when an equals kind does not
    // resolve to exactly one object.
    PredicatePtr predicate(const QString& keyPath, const ObjectGetter& objectGetter) const;
    // Client form over content dictionaries holding id texts.
    PredicatePtr predicateForClient(const QString& keyPath, std::optional<AggregateOperationOption> option,
                                    const ObjectIDGetter& objectIDGetter) const;
    // Through the plain interface a reference kind gives no predicate.
    PredicatePtr predicate(const QString&) const override { return nullptr; }
    PredicatePtr predicateForClient(const QString&) const override { return nullptr; }

    QString typeName() const override { return kRefObjectSearchKind; }
    bool isEqual(const ValueSearchKind& other) const override;
    QString description() const override;
    QVariantMap asDictionary() const override;
    static std::optional<RefObjectSearchKind> fromDictionary(const QVariantMap& dictionary);
    bool operator==(const RefObjectSearchKind& o) const;

private:
    RefObjectSearchKind(Case c, std::vector<Pair> p, std::optional<QVItemAttributeKey> k,
                        std::optional<TextSearchKind> t)
        : case_(c), pairs_(std::move(p)), key_(std::move(k)), text_(std::move(t)) {}
    Case case_;
    std::vector<Pair> pairs_;
    std::optional<QVItemAttributeKey> key_;
    std::optional<TextSearchKind> text_;
};

// Makes a held kind from one of the four values.
template <typename K> ValueSearchKindPtr makeSearchKind(K kind) {
    return std::make_shared<const K>(std::move(kind));
}

} // namespace qv::db
