#pragma once
// Translation of predicate trees, sort descriptors and projections into SQL over the store's
// tables. Values are only ever bound as parameters.

#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Schema.h"

#include <QHash>
#include <QVariant>

#include <vector>

namespace qv::db::detail {

class SqlBuilder {
public:
    explicit SqlBuilder(const EntityDescription& entity);

    // A boolean SQL expression for the predicate; parameters are appended to params().
    QString where(const Predicate& p);
    // A scalar column expression for a key path over attributes and to-one relationships.
    // `attribute` receives the attribute (null when the path ends at a to-one relationship).
    QString scalar(const QString& keyPath, const AttributeDescription** attribute,
                   const RelationshipDescription** relationship);
    QString orderBy(const std::vector<SortDescriptor>& sorts);

    QString rootAlias() const { return "t0"; }
    QString joins() const { return joins_.join(' '); }
    std::vector<QVariant>& params() { return params_; }

    // The primary key a value names for comparisons with relationships (an object, an object-id
    // text, a dictionary with "objectId"); 0 when it names none.
    static qint64 keyOf(const QVariant& v);
    // The same, but 0 when the value names an object outside the table of `target`'s entity tree.
    static qint64 keyOf(const QVariant& v, const EntityDescription* target);

private:
    struct Scope {
        const EntityDescription* entity;
        QString alias;
        QStringList* joins;
        QHash<QString, QString>* joinAliases;
    };
    struct Resolved {
        bool collection = false;
        QString expr;
        const AttributeDescription* attr = nullptr;
        const RelationshipDescription* rel = nullptr;
        const RelationshipDescription* many = nullptr;
        const EntityDescription* target = nullptr; // the entity an object-valued path ends on
        QString ownerAlias;
        QStringList rest;
        Scope scope;
    };

    Resolved resolve(Scope& s, const QStringList& components);
    QString compile(Scope& s, const Predicate& p);
    QString comparison(Scope& s, const QStringList& path, const Predicate& p);
    QString scalarComparison(const QString& expr, const AttributeDescription* attr, bool objectValued,
                             const Predicate& p, const EntityDescription* target = nullptr);
    // The elements of a to-many relationship: "FROM ..." (with "@JOINS@" where the element
    // scope's joins go) and the column that names each element's owner.
    struct Collection {
        QString body;
        QString ownerKey;
        QString ownerAlias;
        // "FROM ... WHERE <owner key> = <owner>.Z_PK": the elements of the owner in hand.
        QString correlated(const QStringList& joins) const;
        // "SELECT <owner key> FROM ... WHERE <owner key> IS NOT NULL": every owner with an element.
        QString owners(const QStringList& joins) const;
    };
    // Sets the element scope.
    Collection collectionFrom(const RelationshipDescription& r, const QString& ownerAlias, Scope& element,
                              QStringList& localJoins, QHash<QString, QString>& localAliases);
    QString bind(const QVariant& v, const AttributeDescription* attr, bool objectValued,
                 const EntityDescription* target = nullptr);
    QString newAlias() { return "t" + QString::number(++aliasCounter_); }

    Scope root_;
    QStringList joins_;
    QHash<QString, QString> joinAliases_;
    std::vector<QVariant> params_;
    int aliasCounter_ = 0;
};

} // namespace qv::db::detail
