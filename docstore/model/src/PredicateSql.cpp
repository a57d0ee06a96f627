/*
 * Translates a predicate tree and sort descriptors into SQLite expressions with bound parameters.
 * The tree is compiled recursively; a key path is resolved to a column, a row key or a collection,
 * and the operator is then written around that. Joins needed on the way are added to the current
 * scope, while values go to one parameter list shared by the whole builder. That list must follow
 * the order of the question marks in the final text, so conditions are built in the order they
 * appear. The root joins and parameters are complete only after the last condition or sort key has
 * been built.
 */
#include "PredicateSql.h"

#include "ObjectAccess.h"
#include "PredicateValues.h"
#include "Sqlite.h"

#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/ManagedObject.h"

#include <QDateTime>

namespace qv::db::detail {

namespace {
// Quoting lets a table or column share its name with an SQL keyword.
QString q(const QString& ident) {
    return "\"" + ident + "\"";
}

// Since this never returns, callers can use a looked-up pointer right after their null check.
[[noreturn]] void unsupported(const QString& what) {
    throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("Unsupported key path or predicate: ") + what),
                     "fetchResults(_:)");
}

// IS and IS NOT treat NULL as an ordinary value and give 0 or 1, where = and != would give NULL.
QString opSql(Op op) {
    switch (op) {
    case Op::Equal:
        return "IS";
    case Op::NotEqual:
        return "IS NOT";
    case Op::Less:
        return "<";
    case Op::LessOrEqual:
        return "<=";
    case Op::Greater:
        return ">";
    case Op::GreaterOrEqual:
        return ">=";
    default:
        return "=";
    }
}
} // namespace

// The same three cases as the in-memory test for absence. The two have to agree, or one predicate
// would select different objects in SQL and in memory.
bool isAbsentValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    return v.metaType() == QMetaType::fromType<ObjectPtr>() && !v.value<ObjectPtr>();
}

// The longest run of literal characters in a LIKE pattern ("*" any run, "?" one character, "\\"
// makes the next character literal).
QString longestLiteralRun(const QString& pattern) {
    // For ab*cde?f the result is cde, and of two equally long runs the first is kept. A pattern
    // made of wildcards alone gives an empty string.
    QString best, current;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // An escaped wildcard stays part of the run, without its backslash: a\*b is the single run
        // a*b.
        if (c == '\\' && i + 1 < pattern.size()) {
            current += pattern[++i];
            continue;
        }
        if (c == '*' || c == '?') {
            if (current.size() > best.size()) best = current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last run has no wildcard after it to close it, so it is compared here.
    return current.size() > best.size() ? current : best;
}

// The statement around these expressions must call its main table t0. The root scope points at
// this builder's own join list and alias map, so it is tied to this instance.
SqlBuilder::SqlBuilder(const EntityDescription& entity) {
    root_ = Scope{&entity, "t0", &joins_, &joinAliases_};
}

qint64 SqlBuilder::keyOf(const QVariant& v) {
    return keyOf(v, nullptr);
}

// Returns 0 when the value names no usable row: an empty pointer, text that is no object id,
// another table's object, or any other type. Without a target the table is not checked.
qint64 SqlBuilder::keyOf(const QVariant& v, const EntityDescription* target) {
    // Row numbers count per table: another table's row with the same number is not this object.
    const auto fits = [target](const EntityDescription* e) {
        return !target || (e && e->root() == target->root());
    };
    if (v.metaType() == QMetaType::fromType<ObjectPtr>()) {
        auto o = v.value<ObjectPtr>();
        return o && fits(&o->entity()) ? ObjectAccess::key(*o) : 0;
    }
    // A dictionary form is unwrapped and its id goes through the same checks. A missing id arrives
    // as an unset value and gives 0.
    if (v.typeId() == QMetaType::QVariantMap) return keyOf(v.toMap().value("objectId"), target);
    if (v.typeId() == QMetaType::QString) {
        auto id = ObjectID::fromURIRepresentation(v.toString());
        return id && fits(Model::shared().entity(id->entityName)) ? id->primaryKey : 0;
    }
    return 0;
}

// Adds exactly one parameter and returns its mark. Call it once per mark, in the order the marks
// stand in the SQL, since the parameters are positional.
QString SqlBuilder::bind(const QVariant& v, const AttributeDescription* attr, bool objectValued,
                         const EntityDescription* target) {
    QVariant b = v;
    if (!v.isValid() || v.isNull()) {
        // An absent value is bound as NULL whatever the column type.
        b = QVariant();
    } else if (objectValued) {
        const qint64 k = keyOf(v, target);
        // keyOf reports failure as 0; it is turned into a key that no row has, so the comparison
        // finds nothing instead of raising an error.
        b = k > 0 ? QVariant(qlonglong(k)) : QVariant(qlonglong(-1)); // -1 matches no row
    } else if (v.metaType() == QMetaType::fromType<ObjectPtr>()) {
        b = QVariant(qlonglong(keyOf(v)));
    } else if (attr) {
        // The value takes the form in which the column stores it, or equal values would not meet:
        // true becomes 1, and the number 5 against a string column becomes the text 5.
        switch (attr->type) {
        case AttributeType::Date:
            if (v.typeId() == QMetaType::QDateTime) b = dateToStored(v.toDateTime());
            break;
        case AttributeType::Boolean:
            b = QVariant(qlonglong(v.toBool() ? 1 : 0));
            break;
        case AttributeType::String:
            b = v.toString();
            break;
        default:
            break;
        }
    }
    params_.push_back(b);
    return "?";
}

// Walks the path through to-one relationships and stops at the first to-many one, leaving the
// remaining components to the caller. If owner is to-one and items to-many, owner.items.name joins
// owner and returns the collection items with owner's alias and the rest "name".
SqlBuilder::Resolved SqlBuilder::resolve(Scope& s, const QStringList& comps) {
    Resolved out;
    out.scope = s;
    QString alias = s.alias;
    const EntityDescription* e = s.entity;
    for (int i = 0; i < comps.size(); ++i) {
        const QString& c = comps[i];
        const bool last = i == comps.size() - 1;
        if (const auto* a = e->attributeInHierarchy(c)) {
            // An attribute has nothing beneath it, so it must be the last component.
            if (!last) unsupported(comps.join('.'));
            out.expr = alias + "." + q(c);
            out.attr = a;
            return out;
        }
        const auto* r = e->relationshipInHierarchy(c);
        if (!r) unsupported(comps.join('.'));
        if (r->toMany) {
            out.collection = true;
            out.many = r;
            out.ownerAlias = alias;
            out.rest = comps.mid(i + 1);
            return out;
        }
        if (last) {
            out.rel = r;
            out.target = r->destinationEntity;
            // A final to-one step needs no join when the key is in this row: the foreign key
            // column already is the related row's key. Otherwise the related row points back here
            // and has to be looked up.
            if (r->storage == RelationshipStorage::ForeignKey)
                out.expr = alias + "." + q(r->foreignKeyColumn);
            else
                out.expr = QString("(SELECT Z_PK FROM %1 WHERE %2 = %3.Z_PK LIMIT 1)")
                               .arg(q(r->destinationEntity->tableName()), q(r->foreignKeyColumn), alias);
            return out;
        }
        // Alias and component identify a step, so conditions on the same path share one join.
        const QString key = alias + "|" + c;
        if (!s.joinAliases->contains(key)) {
            const QString nb = newAlias();
            // A left join keeps rows that have no related row; their columns read as NULL and can
            // still match a test for an absent value.
            if (r->storage == RelationshipStorage::ForeignKey)
                s.joins->append(
                    QString("LEFT JOIN %1 %2 ON %2.Z_PK = %3.%4")
                        .arg(q(r->destinationEntity->tableName()), nb, alias, q(r->foreignKeyColumn)));
            else
                s.joins->append(
                    QString("LEFT JOIN %1 %2 ON %2.%3 = %4.Z_PK")
                        .arg(q(r->destinationEntity->tableName()), nb, q(r->foreignKeyColumn), alias));
            s.joinAliases->insert(key, nb);
        }
        alias = s.joinAliases->value(key);
        e = r->destinationEntity;
    }
    // The empty path: the object itself.
    out.expr = alias + ".Z_PK";
    // With neither attribute nor relationship set, comparison treats the expression as an object
    // and binds row keys.
    out.rel = nullptr;
    out.target = e;
    return out;
}

// The element scope keeps pointers to localJoins and localAliases, so both must outlive it. The
// @JOINS@ mark holds a place for joins that are known only after the condition on the elements has
// been compiled.
SqlBuilder::Collection SqlBuilder::collectionFrom(const RelationshipDescription& r, const QString& owner,
                                                  Scope& element, QStringList& localJoins,
                                                  QHash<QString, QString>& localAliases) {
    const QString s = newAlias();
    element = Scope{r.destinationEntity, s, &localJoins, &localAliases};
    const QString dest = q(r.destinationEntity->tableName());
    // Here the element's own row carries the owner's key, so no join table is involved.
    if (r.storage == RelationshipStorage::InverseForeignKey)
        return {QString("FROM %1 %2 @JOINS@").arg(dest, s), s + "." + q(r.foreignKeyColumn), owner};
    const QString j = newAlias();
    // The join table has a source and a target column. joinOwner tells which of them holds this
    // side's key; the other leads to the element.
    if (r.joinOwner)
        return {
            QString("FROM %1 %2 JOIN %3 %4 ON %4.Z_PK = %2.Z_DST @JOINS@").arg(q(r.joinTable), j, dest, s),
            j + ".Z_SRC", owner};
    return {QString("FROM %1 %2 JOIN %3 %4 ON %4.Z_PK = %2.Z_SRC @JOINS@").arg(q(r.joinTable), j, dest, s),
            j + ".Z_DST", owner};
}

// Ties the elements to the current outer row. The text ends inside its WHERE clause, so callers
// add further conditions with AND.
QString SqlBuilder::Collection::correlated(const QStringList& joins) const {
    return QString(body).replace("@JOINS@", joins.join(' ')) +
           QString(" WHERE %1 = %2.Z_PK").arg(ownerKey, ownerAlias);
}

// A free-standing list of owner keys, also left open for AND. NULL keys are dropped because a NULL
// in the list would turn a failed IN into NULL instead of 0.
QString SqlBuilder::Collection::owners(const QStringList& joins) const {
    return QString("SELECT %1 %2 WHERE %1 IS NOT NULL")
        .arg(ownerKey, QString(body).replace("@JOINS@", joins.join(' ')));
}

QString SqlBuilder::where(const Predicate& p) {
    return compile(root_, p);
}

// Returns a condition without outer brackets; the callers that combine it put brackets around it.
// Inner conditions are compiled first, so their parameters come first.
QString SqlBuilder::compile(Scope& s, const Predicate& p) {
    switch (p.type()) {
    case Predicate::Type::True:
        return "1";
    case Predicate::Type::False:
        return "0";
    case Predicate::Type::And:
    case Predicate::Type::Or: {
        if (p.subpredicates().empty()) return p.type() == Predicate::Type::And ? "1" : "0";
        QStringList parts;
        for (const auto& sub : p.subpredicates())
            parts << "(" + compile(s, *sub) + ")";
        return parts.join(p.type() == Predicate::Type::And ? " AND " : " OR ");
    }
    case Predicate::Type::Not:
        // A comparison with NULL yields NULL, and NOT NULL would reject the row. Taken as 0, it
        // makes NOT (age > 5) true for a row without an age, as in memory.
        return "NOT COALESCE((" + compile(s, *p.subpredicates().front()) + "), 0)";
    case Predicate::Type::Count:
    case Predicate::Type::Subquery: {
        Resolved r = resolve(s, p.keyPath().split('.'));
        // The path has to end exactly at a to-many relationship: a single value or a path going on
        // behind the collection is refused.
        if (!r.collection || !r.rest.isEmpty()) unsupported(p.keyPath());
        Scope elem{};
        QStringList localJoins;
        QHash<QString, QString> localAliases;
        const Collection coll = collectionFrom(*r.many, r.ownerAlias, elem, localJoins, localAliases);
        QString cond;
        // Compiling the inner predicate may add joins to localJoins, so it has to happen before
        // correlated() writes them out.
        if (p.type() == Predicate::Type::Subquery)
            cond = " AND (" + compile(elem, *p.subpredicates().front()) + ")";
        const QString from = coll.correlated(localJoins);
        const QString sub = "(SELECT COUNT(*) " + from + cond + ")";
        // COUNT never yields NULL, so the plain operators are enough here.
        const QString op = p.op() == Op::Equal ? "=" : (p.op() == Op::NotEqual ? "!=" : opSql(p.op()));
        // The number is bound last because its mark follows those of the inner condition.
        return sub + " " + op + " " + bind(p.value(), nullptr, false);
    }
    case Predicate::Type::BitTest: {
        Resolved r = resolve(s, p.keyPath().isEmpty() ? QStringList{} : p.keyPath().split('.'));
        if (r.collection) {
            Scope elem{};
            QStringList localJoins;
            QHash<QString, QString> localAliases;
            const Collection coll = collectionFrom(*r.many, r.ownerAlias, elem, localJoins, localAliases);
            // An element taken as a whole has no bits to test; the path must go on to a value.
            if (r.rest.isEmpty()) unsupported(p.keyPath());
            Resolved inner = resolve(elem, r.rest);
            if (inner.collection) unsupported(p.keyPath());
            const QString from = coll.correlated(localJoins);
            // The mask occurs twice in the SQL, and positional parameters cannot be reused, so it
            // is bound twice.
            const QString m1 = bind(QVariant(qlonglong(p.mask())), nullptr, false);
            const QString m2 = bind(QVariant(qlonglong(p.mask())), nullptr, false);
            return QString("EXISTS (SELECT 1 %1 AND (%2 & %3) = %4)").arg(from, inner.expr, m1, m2);
        }
        const QString m1 = bind(QVariant(qlonglong(p.mask())), nullptr, false);
        const QString m2 = bind(QVariant(qlonglong(p.mask())), nullptr, false);
        return QString("(%1 & %2) = %3").arg(r.expr, m1, m2);
    }
    case Predicate::Type::Comparison:
        // Splitting an empty string would give one empty component, hence the explicit empty list
        // for the object itself.
        return comparison(s, p.keyPath().isEmpty() ? QStringList{} : p.keyPath().split('.'), p);
    }
    return "0";
}

// Whether a comparison is false (or NULL) for every row where its attribute has no value, so that
// it may be tested on the related rows alone.
static bool rejectsAbsent(const Predicate& p) {
    switch (p.op()) {
    // A missing value differs from a given one, so rows without a related row can match and must
    // not be left out.
    case Op::NotEqual:
        return false;
    case Op::Equal:
        return !isAbsentValue(p.value());
    case Op::In: {
        // A value that is not a list is judged as its only member. One absent member is enough to
        // make rows without a value match.
        if (!isListValue(p.value())) return !isAbsentValue(p.value());
        for (const auto& v : listOf(p.value()))
            if (isAbsentValue(v)) return false;
        return true;
    }
    default:
        return true;
    }
}

// Handles one comparison in one of three shapes: a key lookup in a related table, a plain column
// test, or a test over a collection. It calls itself for the part of a path behind a collection.
QString SqlBuilder::comparison(Scope& s, const QStringList& path, const Predicate& p) {
    if (path.size() == 2 && p.modifier() != Modifier::All && rejectsAbsent(p)) {
        // An attribute of a to-one relationship: "the key is among the related rows that match",
        // which SQLite serves from the related table's index, instead of a join that it would
        // walk from every row of this one.
        const auto* rel = s.entity->relationshipInHierarchy(path[0]);
        const auto* attr = rel && !rel->toMany && rel->storage == RelationshipStorage::ForeignKey
                               ? rel->destinationEntity->attributeInHierarchy(path[1])
                               : nullptr;
        // With owner.name == "x" this gives t0.fk IN (SELECT t1.Z_PK FROM owners t1 WHERE t1.name
        // = ?), where fk is the foreign key column.
        if (attr) {
            const QString a = newAlias();
            auto direct = Predicate::compare(path[1], p.op(), p.value(), p.options(), Modifier::Direct);
            const QString c = scalarComparison(a + "." + q(path[1]), attr, false, *direct);
            QString sql =
                QString("%1.%2 IN (SELECT %3.Z_PK FROM %4 %3 WHERE %5)")
                    .arg(s.alias, q(rel->foreignKeyColumn), a, q(rel->destinationEntity->tableName()), c);
            // A row without a related row has a NULL key, so the IN is NULL. COALESCE makes that
            // 0, and None then holds for the row.
            if (p.modifier() == Modifier::None) sql = "NOT COALESCE((" + sql + "), 0)";
            return sql;
        }
    }
    Resolved r = resolve(s, path);
    if (!r.collection) {
        // No attribute means the expression is a row key, so the value has to be turned into a key
        // as well.
        const bool objectValued = r.rel != nullptr || !r.attr;
        QString c = scalarComparison(r.expr, r.attr, objectValued, p, r.target);
        // On a single value None is a negation, with NULL counted as no match.
        if (p.modifier() == Modifier::None) c = "NOT COALESCE((" + c + "), 0)";
        return c;
    }
    Scope elem{};
    QStringList localJoins;
    QHash<QString, QString> localAliases;
    const Collection coll = collectionFrom(*r.many, r.ownerAlias, elem, localJoins, localAliases);
    QString cond;
    if (r.rest.isEmpty()) {
        // The collection is compared by element: the value's key against the element's, accepted
        // only if it belongs to the destination's table.
        cond = scalarComparison(elem.alias + ".Z_PK", nullptr, true, p, r.many->destinationEntity);
    } else {
        // The rest of the path is matched on each element (further to-many steps as ANY).
        auto direct = Predicate::compare(r.rest.join('.'), p.op(), p.value(), p.options(), Modifier::Direct);
        // The quantifier is dropped for the inner part because it is applied once, around the
        // elements, below. This call may also add to localJoins, so it comes before the FROM text
        // is built.
        cond = comparison(elem, r.rest, *direct);
    }
    if (p.modifier() != Modifier::All && p.modifier() != Modifier::None)
        // ANY as "the owner is among the owners of matching elements": SQLite then finds the
        // elements through their indexes and the owners by key, instead of probing every owner.
        return QString("%1.Z_PK IN (%2 AND (%3))").arg(r.ownerAlias, coll.owners(localJoins), cond);
    const QString from = coll.correlated(localJoins);
    switch (p.modifier()) {
    case Modifier::All:
        // All means that no element fails. An element whose test is NULL counts as failing, and an
        // empty collection passes.
        return QString("NOT EXISTS (SELECT 1 %1 AND NOT COALESCE((%2), 0))").arg(from, cond);
    case Modifier::None:
        // A NULL test does not select the element, so it counts as no match, and an empty
        // collection passes here too.
        return QString("NOT EXISTS (SELECT 1 %1 AND (%2))").arg(from, cond);
    default:
        return QString("EXISTS (SELECT 1 %1 AND (%2))").arg(from, cond);
    }
}

// Writes one operator between a ready SQL expression and the predicate's value. The modifier is
// not looked at; the callers have handled it.
QString SqlBuilder::scalarComparison(const QString& expr, const AttributeDescription* attr, bool objectValued,
                                     const Predicate& p, const EntityDescription* target) {
    const bool text = attr && attr->type == AttributeType::String;
    const int o = p.options();
    const QString opts = QString::number(o);
    // Folded keyword text compares its stored folded copy: the same test as folding both sides
    // here, without folding every row while the search runs.
    const QString column = "." + q(attr ? attr->name : QString());
    // This needs both folding options and nothing else, since the stored copy was folded that way.
    // The expression must end in the attribute's own column, because that ending is what gets
    // swapped.
    if (text && attr->folded && o == CaseDiacriticInsensitive && expr.endsWith(column) &&
        !isAbsentValue(p.value())) {
        const QString folded = expr.left(expr.size() - column.size()) + "." + q(attr->foldedColumn());
        switch (p.op()) {
        case Op::Contains:
            // instr gives the 1-based position of the first occurrence, or 0: above 0 means
            // contained, and exactly 1 means at the start.
            return QString("instr(%1, %2) > 0").arg(folded, bind(foldedForSearch(p.value()), nullptr, false));
        case Op::BeginsWith:
            return QString("instr(%1, %2) = 1").arg(folded, bind(foldedForSearch(p.value()), nullptr, false));
        case Op::Equal:
            return QString("%1 = %2").arg(folded, bind(foldedForSearch(p.value()), nullptr, false));
        case Op::Like:
            // Every match holds the pattern's longest literal run, folded: rows without it are
            // passed over at once, and the pattern itself is matched on the rest only.
            if (const QString run = longestLiteralRun(p.value().toString()); !run.isEmpty()) {
                // Parameters are numbered in the order they are bound.
                const QString needle = bind(foldedForSearch(run), nullptr, false);
                const QString pattern = bind(p.value().toString(), nullptr, false);
                return QString("(instr(%1, %2) > 0 AND qv_like(%3, %4, %5))")
                    .arg(folded, needle, expr, pattern, opts);
            }
            // A pattern without literal text, such as a lone star, has nothing to search for and
            // goes on to the general qv_like below.
            break;
        default:
            break;
        }
    }
    switch (p.op()) {
    case Op::Equal:
    case Op::NotEqual:
        // Both sides are folded with the same options. The operator is IS or IS NOT, so that a
        // NULL side still gives a definite answer.
        if (text && o)
            return QString("qv_fold(%1, %2) %3 qv_fold(%4, %2)")
                .arg(expr, opts, opSql(p.op()), bind(p.value(), attr, objectValued, target));
        // "=" where a value is given, so that the partial indexes (WHERE col IS NOT NULL) serve
        // it; IS NULL for an absent one. Inequality keeps IS NOT: an absent value differs.
        if (isAbsentValue(p.value()))
            return QString("%1 %2").arg(expr, p.op() == Op::Equal ? "IS NULL" : "IS NOT NULL");
        return QString("%1 %2 %3")
            .arg(expr, p.op() == Op::Equal ? "=" : "IS NOT", bind(p.value(), attr, objectValued, target));
    case Op::Less:
    case Op::LessOrEqual:
    case Op::Greater:
    case Op::GreaterOrEqual:
        // Text order is left to qv_cmp, which takes the options, and the sign of its result is
        // tested against 0.
        if (text)
            return QString("qv_cmp(%1, %2, %3) %4 0")
                .arg(expr, bind(p.value(), attr, false), opts, opSql(p.op()));
        return QString("%1 %2 %3").arg(expr, opSql(p.op()), bind(p.value(), attr, objectValued, target));
    case Op::BeginsWith:
        // Text operators are false for anything but a string attribute, as in memory, where the
        // left side must be a string.
        if (!text) return "0";
        return QString("qv_begins(%1, %2, %3)").arg(expr, bind(p.value().toString(), nullptr, false), opts);
    case Op::EndsWith:
        if (!text) return "0";
        return QString("qv_ends(%1, %2, %3)").arg(expr, bind(p.value().toString(), nullptr, false), opts);
    case Op::Contains:
        if (!text) return "0";
        return QString("qv_contains(%1, %2, %3)").arg(expr, bind(p.value().toString(), nullptr, false), opts);
    case Op::Like:
        if (!text) return "0";
        return QString("qv_like(%1, %2, %3)").arg(expr, bind(p.value().toString(), nullptr, false), opts);
    case Op::In: {
        // A single value is treated as a list of one.
        const QVariantList values = isListValue(p.value()) ? listOf(p.value()) : QVariantList{p.value()};
        if (values.isEmpty()) return "0";
        // SQL's IN never matches NULL; an absent value in the list matches an absent one, as == does.
        QStringList marks;
        bool withAbsent = false;
        for (const auto& v : values) {
            // No mark is written for an absent value, so nothing may be bound for it either.
            if (isAbsentValue(v)) {
                withAbsent = true;
                continue;
            }
            marks << (text && o ? "qv_fold(" + bind(v, attr, objectValued, target) + ", " + opts + ")"
                                : bind(v, attr, objectValued, target));
        }
        const QString lhs = text && o ? "qv_fold(" + expr + ", " + opts + ")" : expr;
        const QString in =
            marks.isEmpty() ? QStringLiteral("0") : QString("%1 IN (%2)").arg(lhs, marks.join(", "));
        // The list {1, nil} gives (col IS NULL OR col IN (?)), and a list of absent values alone
        // gives (col IS NULL OR 0).
        return withAbsent ? QString("(%1 IS NULL OR %2)").arg(expr, in) : in;
    }
    case Op::Between: {
        const QVariantList l = listOf(p.value());
        // Anything but exactly two bounds matches nothing, the same rule as in memory.
        if (l.size() != 2) return "0";
        // The bounds are bound in separate statements because C++ does not fix the order in which
        // the arguments of one call are evaluated, and the low one has to come first.
        const QString lo = bind(l[0], attr, false);
        const QString hi = bind(l[1], attr, false);
        if (text)
            return QString("(qv_cmp(%1, %2, %4) >= 0 AND qv_cmp(%1, %3, %4) <= 0)").arg(expr, lo, hi, opts);
        return QString("%1 BETWEEN %2 AND %3").arg(expr, lo, hi);
    }
    }
    return "0";
}

// Resolves against the root scope, so any join it needs lands in the main statement. Both output
// pointers are optional.
QString SqlBuilder::scalar(const QString& keyPath, const AttributeDescription** attribute,
                           const RelationshipDescription** relationship) {
    Resolved r = resolve(root_, keyPath.split('.'));
    // A collection has no single value per row and is refused.
    if (r.collection) unsupported(keyPath);
    if (attribute) *attribute = r.attr;
    if (relationship) *relationship = r.rel;
    return r.expr;
}

// Returns the terms without the ORDER BY keyword, and an empty string for no descriptors. Joins
// already made for the condition are reused through the shared alias map.
QString SqlBuilder::orderBy(const std::vector<SortDescriptor>& sorts) {
    QStringList parts;
    for (const auto& d : sorts) {
        const AttributeDescription* a = nullptr;
        QString e = scalar(d.keyPath, &a, nullptr);
        // The collations are for text only and must be registered on the connection that runs the
        // statement. A plain comparator adds none, so the column's own collation applies.
        if (a && a->type == AttributeType::String) {
            if (d.comparator == SortDescriptor::Comparator::LocalizedCaseInsensitive)
                e += " COLLATE QV_LOCALIZED_CI";
            else if (d.comparator == SortDescriptor::Comparator::LocalizedStandard)
                e += " COLLATE QV_LOCALIZED";
        }
        // SQLite treats NULL as the smallest value, so absent values come first when ascending and
        // last when descending, as in sortInMemory.
        parts << e + (d.ascending ? " ASC" : " DESC");
    }
    return parts.join(", ");
}

} // namespace qv::db::detail
