/*
 * Builds predicate trees, tests them against in-memory values and renders them as text, and
 * supplies the value rules that go with them. Evaluation walks the tree from the root: a leaf
 * reads its left side through the key path lookup, then hands it to one scalar comparison that
 * rests on shared equality and ordering rules. Lists met on a path are flattened and matched by
 * quantifier. Text folding and pattern matching are driven by the option bits stored in a
 * predicate. The in-memory sort uses the same path lookup and the same ordering, so sorting and
 * comparing agree on numbers, dates and absent values.
 */
#include "QVDBManager/Predicate.h"

#include "PredicateValues.h"

#include "QVDBManager/ManagedObject.h"

#include <qv/plist/QtPlist.h>

#include <QCollator>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::db {

bool detail::isListValue(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

// A QStringList is widened element by element so that callers can iterate over one list type. A
// scalar such as a number gives an empty list.
QVariantList detail::listOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList) {
        QVariantList out;
        for (const auto& s : v.toStringList())
            out << s;
        return out;
    }
    return v.toList();
}

namespace {
using detail::isListValue;
using detail::listOf;

// True for an empty object pointer too, so callers still have to check the pointer itself.
bool isObject(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<ObjectPtr>();
}
using qv::plist::variantIsNumber;
// A number compared as an integer: a bool or an integer type.
bool isIntegral(const QVariant& v) {
    return qv::plist::variantIsInteger(v) || v.typeId() == QMetaType::Bool;
}
// Three forms count as no value: an unset variant, a null one, and a variant that is set but holds
// an empty object pointer.
bool isAbsent(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    return v.metaType() == QMetaType::fromType<ObjectPtr>() && !v.value<ObjectPtr>();
}

// The identity text of an object-like value: an object, an object-id text, or a dictionary form
// carrying "objectId".
std::optional<QString> identity(const QVariant& v) {
    if (isObject(v)) {
        auto o = v.value<ObjectPtr>();
        return o ? std::optional<QString>(o->stringObjectID()) : std::nullopt;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        const auto m = v.toMap();
        if (m.contains("objectId")) return m.value("objectId").toString();
    }
    // A plain string has no identity of its own; equalValues compares its text with the identity
    // of the other side.
    return std::nullopt;
}

// -1, 0, 1, or nullopt when the two cannot be ordered.
std::optional<int> order(const QVariant& a, const QVariant& b, int options) {
    if (isAbsent(a) || isAbsent(b)) return std::nullopt;
    if (variantIsNumber(a) && variantIsNumber(b)) {
        // Integers stay in 64 bits because a double rounds above 2^53: 9007199254740993 and
        // 9007199254740992 would compare as equal.
        if (isIntegral(a) && isIntegral(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const auto x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const int c = QString::compare(foldText(a.toString(), options), foldText(b.toString(), options));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // The types must pair up in one of the groups above. A string against a date gives nullopt,
    // which makes the ordering operators false.
    return std::nullopt;
}

bool equalValues(const QVariant& a, const QVariant& b, int options) {
    // Two absent values are equal and an absent one differs from any present one, so comparing
    // with nil finds missing values.
    if (isAbsent(a) || isAbsent(b)) return isAbsent(a) && isAbsent(b);
    const auto ia = identity(a), ib = identity(b);
    // One side with an identity is enough: the other then gives its text, so an object equals the
    // string of its own id. The folding options play no part here.
    if (ia || ib) {
        const QString ta = ia ? *ia : a.toString();
        const QString tb = ib ? *ib : b.toString();
        return ta == tb;
    }
    // Ordering comes first so that integer 1 equals double 1.0 and strings respect the options.
    // Types that cannot be ordered fall back to the variant's own equality.
    if (auto o = order(a, b, options)) return *o == 0;
    return a == b;
}

bool compareScalar(const QVariant& lhs, Op op, const QVariant& rhs, int options) {
    switch (op) {
    case Op::Equal:
        return equalValues(lhs, rhs, options);
    case Op::NotEqual:
        return !equalValues(lhs, rhs, options);
    case Op::Less:
    case Op::LessOrEqual:
    case Op::Greater:
    case Op::GreaterOrEqual: {
        auto o = order(lhs, rhs, options);
        // With an absent or mismatched side all four operators are false, so Less and
        // GreaterOrEqual are not opposites of each other.
        if (!o) return false;
        if (op == Op::Less) return *o < 0;
        if (op == Op::LessOrEqual) return *o <= 0;
        if (op == Op::Greater) return *o > 0;
        return *o >= 0;
    }
    case Op::BeginsWith:
    case Op::EndsWith:
    case Op::Contains:
    case Op::Like: {
        // The left side must already be a string, while the right side is converted: Contains with
        // the number 5 finds "15".
        if (isAbsent(lhs) || isAbsent(rhs) || lhs.typeId() != QMetaType::QString) return false;
        const QString t = lhs.toString(), p = rhs.toString();
        // The pattern goes in unfolded, because likeMatch has to see escapes and wildcards before
        // it folds the literals.
        if (op == Op::Like) return likeMatch(t, p, options);
        const QString ft = foldText(t, options), fp = foldText(p, options);
        if (op == Op::BeginsWith) return ft.startsWith(fp);
        if (op == Op::EndsWith) return ft.endsWith(fp);
        return ft.contains(fp);
    }
    case Op::In: {
        // Equality rules apply to each member, so an absent left side matches a list that holds an
        // absent value.
        for (const auto& v : listOf(rhs))
            if (equalValues(lhs, v, options)) return true;
        return false;
    }
    case Op::Between: {
        const auto l = listOf(rhs);
        if (l.size() != 2) return false;
        auto a = order(lhs, l[0], options), b = order(lhs, l[1], options);
        // Both bounds are included. For 5 in {1, 5} the orders are 1 and 0, which passes; with the
        // bounds swapped to {5, 1} the second order is 1, which fails.
        return a && b && *a >= 0 && *b <= 0;
    }
    }
    return false;
}

QString opText(Op op) {
    switch (op) {
    case Op::Equal:
        return "==";
    case Op::NotEqual:
        return "!=";
    case Op::Less:
        return "<";
    case Op::LessOrEqual:
        return "<=";
    case Op::Greater:
        return ">";
    case Op::GreaterOrEqual:
        return ">=";
    case Op::BeginsWith:
        return "BEGINSWITH";
    case Op::EndsWith:
        return "ENDSWITH";
    case Op::Contains:
        return "CONTAINS";
    case Op::Like:
        return "LIKE";
    case Op::In:
        return "IN";
    case Op::Between:
        return "BETWEEN";
    }
    return {};
}

// Used for descriptions. Identity is tried before the list and string forms, and nested lists
// recurse: 1 and "a" give {1, "a"}.
QString valueText(const QVariant& v) {
    if (isAbsent(v)) return "nil";
    if (auto id = identity(v)) return *id;
    if (isListValue(v)) {
        QStringList parts;
        for (const auto& e : listOf(v))
            parts << valueText(e);
        return "{" + parts.join(", ") + "}";
    }
    if (v.typeId() == QMetaType::QString) return "\"" + v.toString() + "\"";
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODateWithMs);
    return v.toString();
}

} // namespace

// The factories set type_ and just the fields that evaluate reads for that type; the others keep
// their defaults.
PredicatePtr Predicate::truePredicate() {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::True;
    return p;
}
PredicatePtr Predicate::falsePredicate() {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::False;
    return p;
}
PredicatePtr Predicate::compare(const QString& keyPath, Op op, const QVariant& value, int options,
                                Modifier m) {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::Comparison;
    p->keyPath_ = keyPath;
    p->op_ = op;
    p->value_ = value;
    p->options_ = options;
    p->modifier_ = m;
    return p;
}
// The key path names the collection itself, without a count suffix. The number is stored as a
// 64-bit integer, so it meets the computed count in the integer branch of order.
PredicatePtr Predicate::count(const QString& keyPath, Op op, qint64 n) {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::Count;
    p->keyPath_ = keyPath;
    p->op_ = op;
    p->value_ = QVariant(qlonglong(n));
    return p;
}
// Every bit of the mask has to be set: mask 6 accepts 7 but not 4. A mask of 0 accepts any value.
PredicatePtr Predicate::bitTest(const QString& keyPath, qint64 mask) {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::BitTest;
    p->keyPath_ = keyPath;
    p->mask_ = mask;
    return p;
}
// The inner predicate is evaluated with one element as its root, so its key paths start at the
// element and not at the owner. It must not be null, since evaluate and description dereference
// it.
PredicatePtr Predicate::subquery(const QString& collection, PredicatePtr inner, Op op, qint64 n) {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::Subquery;
    p->keyPath_ = collection;
    p->subs_ = {std::move(inner)};
    p->op_ = op;
    p->value_ = QVariant(qlonglong(n));
    return p;
}
// An empty list is allowed: And over nothing is true and Or over nothing is false, in evaluation
// and in the description alike.
PredicatePtr Predicate::andPredicate(std::vector<PredicatePtr> s) {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::And;
    p->subs_ = std::move(s);
    return p;
}
PredicatePtr Predicate::orPredicate(std::vector<PredicatePtr> s) {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::Or;
    p->subs_ = std::move(s);
    return p;
}
PredicatePtr Predicate::notPredicate(PredicatePtr s) {
    auto p = std::make_shared<Predicate>();
    p->type_ = Type::Not;
    p->subs_ = {std::move(s)};
    return p;
}

QString Predicate::escapeLikePattern(const QString& text) {
    QString out = text;
    // Backslashes are doubled first; done later, this would also double the ones added in front of
    // the wildcards. The text a*b becomes a\*b.
    out.replace("\\", "\\\\");
    out.replace("*", "\\*");
    out.replace("?", "\\?");
    return out;
}

// The argument may be an object, a map or, inside a subquery, a bare element. An empty key path on
// a comparison or bit test means the argument itself.
bool Predicate::evaluate(const QVariant& object) const {
    switch (type_) {
    case Type::True:
        return true;
    case Type::False:
        return false;
    case Type::And:
        for (const auto& s : subs_)
            if (!s->evaluate(object)) return false;
        return true;
    case Type::Or:
        for (const auto& s : subs_)
            if (s->evaluate(object)) return true;
        return false;
    case Type::Not:
        return !subs_.front()->evaluate(object);
    case Type::BitTest: {
        const QVariant v = keyPath_.isEmpty() ? object : valueForKeyPath(object, keyPath_);
        // For a list one element with all mask bits is enough. The bits cannot be spread over
        // several elements: 2 and 4 together do not satisfy mask 6.
        if (isListValue(v)) {
            for (const auto& e : listOf(v))
                if ((e.toLongLong() & mask_) == mask_) return true;
            return false;
        }
        return (v.toLongLong() & mask_) == mask_;
    }
    case Type::Count: {
        const QVariant v = valueForKeyPath(object, keyPath_);
        // An absent value counts as 0 and a single value as 1, so a to-one path can be counted as
        // well.
        const qint64 n = isAbsent(v) ? 0 : (isListValue(v) ? listOf(v).size() : 1);
        return compareScalar(QVariant(qlonglong(n)), op_, value_, 0);
    }
    case Type::Subquery: {
        const QVariant v = valueForKeyPath(object, keyPath_);
        qint64 n = 0;
        // A single value is treated as a list of one. Absent elements are skipped before the inner
        // predicate runs, so even an inner true predicate does not count them.
        for (const auto& e : isListValue(v) ? listOf(v) : QVariantList{v})
            if (!isAbsent(e) && subs_.front()->evaluate(e)) ++n;
        return compareScalar(QVariant(qlonglong(n)), op_, value_, 0);
    }
    case Type::Comparison: {
        const QVariant lhs = keyPath_.isEmpty() ? object : valueForKeyPath(object, keyPath_);
        // A to-many key path gives a list; without a quantifier it is matched as ANY.
        const bool collection = isListValue(lhs) && !(op_ == Op::Equal && isListValue(value_));
        // On a single value Any and All mean the plain comparison, and None is its negation.
        if (!collection)
            return modifier_ == Modifier::None ? !compareScalar(lhs, op_, value_, options_)
                                               : compareScalar(lhs, op_, value_, options_);
        const QVariantList elements = listOf(lhs);
        // Over an empty list All and None hold and Any does not. With NotEqual, Any needs just one
        // differing element: the list {1, 2} satisfies != 1.
        switch (modifier_) {
        case Modifier::All:
            return std::all_of(elements.begin(), elements.end(),
                               [&](const QVariant& e) { return compareScalar(e, op_, value_, options_); });
        case Modifier::None:
            return std::none_of(elements.begin(), elements.end(),
                                [&](const QVariant& e) { return compareScalar(e, op_, value_, options_); });
        default:
            return std::any_of(elements.begin(), elements.end(),
                               [&](const QVariant& e) { return compareScalar(e, op_, value_, options_); });
        }
    }
    }
    return false;
}

QString Predicate::description() const {
    auto opts = [&] {
        if (!options_) return QString();
        return QString("[") + ((options_ & CaseInsensitive) ? "c" : "") +
               ((options_ & DiacriticInsensitive) ? "d" : "") + "]";
    };
    const QString lhs = keyPath_.isEmpty() ? QStringLiteral("SELF") : keyPath_;
    switch (type_) {
    case Type::True:
        return "TRUEPREDICATE";
    case Type::False:
        return "FALSEPREDICATE";
    case Type::And:
    case Type::Or: {
        QStringList parts;
        for (const auto& s : subs_)
            parts << "(" + s->description() + ")";
        // The same constants that evaluate gives for an empty list.
        if (parts.isEmpty()) return type_ == Type::And ? "TRUEPREDICATE" : "FALSEPREDICATE";
        return parts.join(type_ == Type::And ? " AND " : " OR ");
    }
    case Type::Not:
        return "NOT (" + subs_.front()->description() + ")";
    case Type::BitTest:
        return QString("%1 & %2 == %2").arg(lhs).arg(mask_);
    case Type::Count:
        return QString("%1.@count %2 %3").arg(lhs, opText(op_), valueText(value_));
    case Type::Subquery:
        return QString("SUBQUERY(%1, $x, %2).@count %3 %4")
            .arg(lhs, subs_.front()->description(), opText(op_), valueText(value_));
    case Type::Comparison: {
        QString m;
        if (modifier_ == Modifier::Any)
            m = "ANY ";
        else if (modifier_ == Modifier::All)
            m = "ALL ";
        else if (modifier_ == Modifier::None)
            m = "NONE ";
        return m + lhs + " " + opText(op_) + opts() + " " + valueText(value_);
    }
    }
    return {};
}

// With no option bits set the text comes back unchanged. Comparing two texts is meaningful only
// when both were folded with the same options.
QString foldText(const QString& text, int options) {
    QString out = text;
    if (options & DiacriticInsensitive) {
        // Decomposition splits an accented letter into base letter and mark, so that the marks can
        // be dropped: é becomes e plus an accent, then e. Recomposing afterwards joins whatever
        // else was split.
        const QString d = out.normalized(QString::NormalizationForm_D);
        QString stripped;
        stripped.reserve(d.size());
        for (QChar c : d)
            if (c.category() != QChar::Mark_NonSpacing) stripped += c;
        out = stripped.normalized(QString::NormalizationForm_C);
    }
    if (options & CaseInsensitive) out = out.toCaseFolded();
    return out;
}

namespace {
// Pattern elements after unescaping: a literal character, any run, or one character.
struct Tok {
    enum { Lit, Star, One } kind;
    // Filled for Lit only. It is a string because a surrogate pair takes two code units.
    QString ch;
};

// Tells whether the pattern from pi on matches all the text from ti on. The memo holds -1 for
// unknown, 0 or 1, so a pair of positions is worked out once and several stars do not multiply the
// work.
bool matchFrom(const std::vector<Tok>& p, size_t pi, const QList<QString>& t, size_t ti,
               std::vector<std::vector<signed char>>& memo) {
    signed char& m = memo[pi][ti];
    if (m >= 0) return m;
    bool r;
    // A star first tries to match nothing, then takes one character and stays. For a*c on "abc": c
    // fails against b, the star takes b, c matches, and both sides end together.
    if (pi == p.size())
        r = ti == size_t(t.size());
    else if (p[pi].kind == Tok::Star)
        r = matchFrom(p, pi + 1, t, ti, memo) || (ti < size_t(t.size()) && matchFrom(p, pi, t, ti + 1, memo));
    else if (ti == size_t(t.size()))
        r = false;
    else if (p[pi].kind == Tok::One)
        r = matchFrom(p, pi + 1, t, ti + 1, memo);
    else
        r = p[pi].ch == t[ti] && matchFrom(p, pi + 1, t, ti + 1, memo);
    m = r ? 1 : 0;
    return r;
}

// Splits into user-visible characters (so a surrogate pair counts as one "?").
QList<QString> characters(const QString& s) {
    QList<QString> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out << s.mid(i, 2);
            ++i;
        } else {
            out << QString(s[i]);
        }
    }
    return out;
}
} // namespace

// The whole text has to match, not a part of it. The text is folded in one go, the pattern piece
// by piece so that its wildcards and escapes are recognised first.
bool likeMatch(const QString& text, const QString& pattern, int options) {
    const QString ft = foldText(text, options);
    std::vector<Tok> toks;
    const QList<QString> pc = characters(pattern);
    for (qsizetype i = 0; i < pc.size(); ++i) {
        // A backslash at the very end has nothing to escape and is matched as itself.
        if (pc[i] == "\\" && i + 1 < pc.size()) {
            toks.push_back({Tok::Lit, foldText(pc[++i], options)});
        } else if (pc[i] == "*") {
            // Adjacent stars mean the same as one, so they collapse into a single element.
            if (toks.empty() || toks.back().kind != Tok::Star) toks.push_back({Tok::Star, {}});
        } else if (pc[i] == "?") {
            toks.push_back({Tok::One, {}});
        } else {
            // Folding may turn one character into several or none. Each result becomes its own
            // literal, because the folded text is split the same way.
            for (const auto& c : characters(foldText(pc[i], options)))
                toks.push_back({Tok::Lit, c});
        }
    }
    const QList<QString> tc = characters(ft);
    // The extra row and column stand for the end of the pattern and of the text. The size is fixed
    // before matching, as matchFrom keeps references into the table.
    std::vector<std::vector<signed char>> memo(toks.size() + 1, std::vector<signed char>(tc.size() + 1, -1));
    return matchFrom(toks, 0, tc, 0, memo);
}

QVariant valueForKeyPath(const QVariant& object, const QString& keyPath) {
    if (keyPath.isEmpty()) return object;
    QVariant current = object;
    for (const QString& key : keyPath.split('.')) {
        if (isAbsent(current)) return QVariant();
        // The key is read from every element and the results are flattened into one list without
        // absent values. Two parents with two children and one child give a list of three, and an
        // empty list stays a list.
        if (isListValue(current)) {
            QVariantList out;
            for (const auto& e : listOf(current)) {
                const QVariant v = valueForKeyPath(e, key);
                if (isListValue(v))
                    out.append(listOf(v));
                else if (!isAbsent(v))
                    out.append(v);
            }
            current = out;
        } else if (isObject(current)) {
            auto o = current.value<ObjectPtr>();
            current = o ? o->value(key) : QVariant();
        } else if (current.typeId() == QMetaType::QVariantMap) {
            current = current.toMap().value(key);
        } else if (current.typeId() == QMetaType::QVariantHash) {
            current = current.toHash().value(key);
        } else {
            // A scalar has no keys, so a path that goes on past one ends in no value.
            return QVariant();
        }
    }
    return current;
}

int localizedCompare(const QString& a, const QString& b, bool caseInsensitive) {
    // One collator per thread, built at first use and then reused, so that no collator is shared
    // between threads.
    thread_local QCollator collator = [] {
        QCollator c;
        // Digits are compared as characters: "item10" comes before "item2".
        c.setNumericMode(false);
        return c;
    }();
    if (caseInsensitive) {
        const int r = QString::compare(a.toCaseFolded(), b.toCaseFolded());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    const int r = collator.compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int compareValues(const QVariant& a, const QVariant& b, SortDescriptor::Comparator c) {
    const bool na = isAbsent(a), nb = isAbsent(b);
    // Absent values sort before present ones. sortInMemory reverses this for a descending key,
    // which puts them last.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (c != SortDescriptor::Comparator::Plain && a.typeId() == QMetaType::QString &&
        b.typeId() == QMetaType::QString)
        return localizedCompare(a.toString(), b.toString(),
                                c == SortDescriptor::Comparator::LocalizedCaseInsensitive);
    if (auto o = order(a, b, 0)) return *o;
    // Values that cannot be ordered count as a tie, which leaves the decision to the next sort
    // key.
    return 0;
}

void sortInMemory(QVariantList& objects, const std::vector<SortDescriptor>& descriptors) {
    if (objects.size() < 2 || descriptors.empty()) return;
    // Each object's sort values are read once, not at every comparison: a key path through a
    // relation costs a lookup per step, and a sort makes n log n comparisons.
    const size_t width = descriptors.size();
    // One flat array with a row per object: with two descriptors, the second key of object 3 is at
    // 3 * 2 + 1 = 7.
    std::vector<QVariant> keys(size_t(objects.size()) * width);
    for (qsizetype i = 0; i < objects.size(); ++i)
        for (size_t d = 0; d < width; ++d)
            keys[size_t(i) * width + d] = valueForKeyPath(objects[i], descriptors[d].keyPath);
    std::vector<qsizetype> ranks(size_t(objects.size()));
    for (qsizetype i = 0; i < objects.size(); ++i)
        ranks[size_t(i)] = i;
    // Indexes are sorted instead of objects, so the keys stay in place. Being stable, the sort
    // keeps the input order of full ties.
    std::stable_sort(ranks.begin(), ranks.end(), [&](qsizetype x, qsizetype y) {
        for (size_t d = 0; d < width; ++d) {
            const int c = compareValues(keys[size_t(x) * width + d], keys[size_t(y) * width + d],
                                        descriptors[d].comparator);
            // The first key that differs decides. Both tests are strict, as the sort requires:
            // equal items must not come before each other.
            if (c != 0) return descriptors[d].ascending ? c < 0 : c > 0;
        }
        return false;
    });
    QVariantList sorted;
    sorted.reserve(objects.size());
    // An index occurs once in ranks, so no object is moved from twice.
    for (const qsizetype i : ranks)
        sorted << std::move(objects[i]);
    objects = std::move(sorted);
}

} // namespace qv::db
