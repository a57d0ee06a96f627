#pragma once
// Store predicates as a typed tree, built from the fixed shapes the store's searches use. One tree
// is evaluated two ways: translated into SQL (values always bound, never spliced into the text) by
// the store, or evaluated in memory over QVariant trees (dictionaries, lists and managed objects).
//
//   "%K == %@"                    Predicate::equal(key, value)
//   "%K ==[cd] %@"                Predicate::compare(key, Op::Equal, value, CaseDiacriticInsensitive)
//   "%K BEGINSWITH[cd] %@"        Predicate::beginsWith(key, text, CaseDiacriticInsensitive)
//   "%K LIKE[cd] %@"              Predicate::like(key, pattern, ...)  (see escapeLikePattern)
//   "%K IN %@", "ANY %K IN %@"    Predicate::in(key, list), Predicate::compare(..., Modifier::Any)
//   "%K BETWEEN %@"               Predicate::between(key, low, high)
//   "%K == nil"                   Predicate::isNull(key)
//   "%K.@count > 0"               Predicate::count(key, Op::Greater, 0)
//   "%K & m == m"                 Predicate::bitTest(key, m)
//   "SUBQUERY(k, $x, $x.a == v).@count > 0"  Predicate::subquery(k, inner over the element, ...)
//   AND / OR / NOT                Predicate::andPredicate / orPredicate / notPredicate
// Key paths may run over to-one relationships ("contentFolder.indexPath") and to-many ones
// ("labels.name", matched as ANY unless another quantifier is given).

#include "QVDBManager/Export.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace qv::db {

class Predicate;
using PredicatePtr = std::shared_ptr<const Predicate>;

enum class Op {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    BeginsWith,
    EndsWith,
    Contains,
    Like,
    In,
    Between
};
enum class Modifier { Direct, Any, All, None };

enum StringOptions : int {
    NoOptions = 0,
    CaseInsensitive = 1,      // [c]
    DiacriticInsensitive = 2, // [d]
    CaseDiacriticInsensitive = 3,
};

class QVDB_EXPORT Predicate {
public:
    enum class Type { True, False, And, Or, Not, Comparison, BitTest, Count, Subquery };

    // Builders.
    static PredicatePtr truePredicate();
    static PredicatePtr falsePredicate();
    static PredicatePtr compare(const QString& keyPath, Op op, const QVariant& value, int options = NoOptions,
                                Modifier modifier = Modifier::Direct);
    static PredicatePtr equal(const QString& keyPath, const QVariant& value) {
        return compare(keyPath, Op::Equal, value);
    }
    static PredicatePtr notEqual(const QString& keyPath, const QVariant& value) {
        return compare(keyPath, Op::NotEqual, value);
    }
    static PredicatePtr isNull(const QString& keyPath) { return compare(keyPath, Op::Equal, QVariant()); }
    static PredicatePtr isNotNull(const QString& keyPath) {
        return compare(keyPath, Op::NotEqual, QVariant());
    }
    static PredicatePtr beginsWith(const QString& keyPath, const QString& text, int options = NoOptions) {
        return compare(keyPath, Op::BeginsWith, text, options);
    }
    static PredicatePtr like(const QString& keyPath, const QString& pattern, int options = NoOptions) {
        return compare(keyPath, Op::Like, pattern, options);
    }
    static PredicatePtr in(const QString& keyPath, const QVariantList& values, int options = NoOptions,
                           Modifier modifier = Modifier::Direct) {
        return compare(keyPath, Op::In, values, options, modifier);
    }
    static PredicatePtr between(const QString& keyPath, const QVariant& low, const QVariant& high) {
        return compare(keyPath, Op::Between, QVariantList{low, high});
    }
    // keyPath.@count <op> n
    static PredicatePtr count(const QString& keyPath, Op op, qint64 n);
    // (keyPath & mask) == mask
    static PredicatePtr bitTest(const QString& keyPath, qint64 mask);
    // SUBQUERY(collection, $x, inner).@count <op> n; the inner predicate's key paths are relative to
    // the element.
    static PredicatePtr subquery(const QString& collectionKeyPath, PredicatePtr inner, Op op, qint64 n);
    static PredicatePtr andPredicate(std::vector<PredicatePtr> subpredicates);
    static PredicatePtr orPredicate(std::vector<PredicatePtr> subpredicates);
    static PredicatePtr notPredicate(PredicatePtr p);

    // A LIKE pattern that matches `text` literally: "\" is escaped first, then "*" and "?".
    static QString escapeLikePattern(const QString& text);

    Type type() const { return type_; }
    const std::vector<PredicatePtr>& subpredicates() const { return subs_; }
    // Comparison, Count, Subquery, BitTest: the left key path (empty: the evaluated object itself).
    const QString& keyPath() const { return keyPath_; }
    Op op() const { return op_; }
    Modifier modifier() const { return modifier_; }
    int options() const { return options_; }
    const QVariant& value() const { return value_; }
    qint64 mask() const { return mask_; }

    // In-memory evaluation over a QVariant tree: a QVariantMap, a managed object (ObjectPtr), or a
    // list of either along a to-many key path.
    bool evaluate(const QVariant& object) const;

    // The predicate in the platform's format language, with values written in; for logs and tests.
    QString description() const;

private:
    Type type_ = Type::True;
    std::vector<PredicatePtr> subs_;
    QString keyPath_;
    Op op_ = Op::Equal;
    Modifier modifier_ = Modifier::Direct;
    int options_ = 0;
    QVariant value_;
    qint64 mask_ = 0;
};

struct QVDB_EXPORT SortDescriptor {
    enum class Comparator { Plain, LocalizedCaseInsensitive, LocalizedStandard };
    QString keyPath;
    bool ascending = true;
    Comparator comparator = Comparator::Plain;
};

// Text helpers shared by the two back ends.
QVDB_EXPORT QString foldText(const QString& text, int options);
// The format language's LIKE: "*" any run, "?" one character, "\" escapes the next character.
QVDB_EXPORT bool likeMatch(const QString& text, const QString& pattern, int options);
// Resolves a dotted key path over a QVariant tree; along to-many steps the result is a flat list.
QVDB_EXPORT QVariant valueForKeyPath(const QVariant& object, const QString& keyPath);
// The comparison the localized sort descriptors use.
QVDB_EXPORT int localizedCompare(const QString& a, const QString& b, bool caseInsensitive);
// Orders values as a sort descriptor would (numbers, texts, dates; absent first).
QVDB_EXPORT int compareValues(const QVariant& a, const QVariant& b, SortDescriptor::Comparator c);
// Sorts a list of QVariant trees in memory.
QVDB_EXPORT void sortInMemory(QVariantList& objects, const std::vector<SortDescriptor>& descriptors);

} // namespace qv::db
