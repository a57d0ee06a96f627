#pragma once
// The store's schema: 22 entities, their attributes, relationships with inverses and delete rules,
// and how each is laid out in SQLite (one table per root entity, an entity column for sub-entities,
// a position column for ordered to-many relationships, a join table for the many-to-many one).

#include "QVDBManager/EntityName.h"
#include "QVDBManager/Export.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace qv::db {

enum class AttributeType { String, Date, Decimal, Double, Float, Integer64, Integer16, Boolean };

struct AttributeDescription {
    QString name;
    AttributeType type;
    int index = -1; // position among the owning entity's (and its sub-entities') attributes
    // Text, date and decimal attributes may be absent; numbers and flags always read as a number.
    bool isOptional() const {
        return type == AttributeType::String || type == AttributeType::Date || type == AttributeType::Decimal;
    }
    bool isNumeric() const { return !isOptional(); }
    // Text searched by keyword: the store keeps a case- and diacritic-folded copy beside it, so
    // that a folded search compares stored text instead of folding every row while it runs.
    bool folded = false;
    QString foldedColumn() const { return QStringLiteral("Z_FOLD_") + name; }
};

enum class DeleteRule { Nullify, Cascade };

// Where a relationship lives in the file.
enum class RelationshipStorage {
    ForeignKey,        // this entity's table holds the destination's primary key in column `name`
    InverseForeignKey, // the destination's table holds the foreign key (its inverse's column)
    JoinTable,         // many-to-many: a join table (owner side: source column Z_SRC)
};

struct EntityDescription;

struct RelationshipDescription {
    QString name;
    QVEntityName destination;
    bool toMany = false;
    bool ordered = false;
    QString inverseName;
    DeleteRule deleteRule = DeleteRule::Nullify;

    RelationshipStorage storage = RelationshipStorage::ForeignKey;
    // ForeignKey: the column on the source root table. InverseForeignKey: the column on the
    // destination root table.
    QString foreignKeyColumn;
    // Ordered to-many over an inverse foreign key: the position column on the destination table.
    QString positionColumn;
    // JoinTable: the table, and whether this side is the owner (its rows are Z_SRC).
    QString joinTable;
    bool joinOwner = false;

    const EntityDescription* sourceEntity = nullptr;
    const EntityDescription* destinationEntity = nullptr;
    const RelationshipDescription* inverse = nullptr;
};

struct QVDB_EXPORT EntityDescription {
    QVEntityName entity;
    QString name;
    QString className;
    const EntityDescription* parent = nullptr;
    std::vector<const EntityDescription*> subEntities;
    // Own attributes and relationships (not inherited).
    std::vector<AttributeDescription> ownAttributes;
    std::vector<RelationshipDescription> ownRelationships;

    const EntityDescription* root() const { return parent ? parent->root() : this; }
    QString tableName() const { return root()->name; }
    bool isKindOf(const EntityDescription* other) const;
    // This entity's own and inherited members.
    const AttributeDescription* attribute(const QString& name) const {
        return attributesByName_.value(name, nullptr);
    }
    const RelationshipDescription* relationship(const QString& name) const {
        return relationshipsByName_.value(name, nullptr);
    }
    const std::vector<const AttributeDescription*>& allAttributes() const { return allAttributes_; }
    const std::vector<const RelationshipDescription*>& allRelationships() const { return allRelationships_; }
    // Looks in this entity and, failing that, in its sub-entities (a predicate over Content may name
    // a receipt's attribute).
    const AttributeDescription* attributeInHierarchy(const QString& name) const;
    const RelationshipDescription* relationshipInHierarchy(const QString& name) const;
    // The names of this entity and its sub-entities (the values of the entity column).
    QStringList kindNames() const;

private:
    friend class Model;
    std::vector<const AttributeDescription*> allAttributes_;
    std::vector<const RelationshipDescription*> allRelationships_;
    QHash<QString, const AttributeDescription*> attributesByName_;
    QHash<QString, const RelationshipDescription*> relationshipsByName_;
};

class QVDB_EXPORT Model {
public:
    static const Model& shared();

    const EntityDescription& entity(QVEntityName name) const;
    const EntityDescription* entity(const QString& name) const;
    const std::vector<const EntityDescription*>& entities() const { return ordered_; }
    std::vector<const EntityDescription*> rootEntities() const;
    // Join tables: name → (owner relationship).
    std::vector<const RelationshipDescription*> joinRelationships() const;

    // CREATE statements of the whole schema (tables and indexes, IF NOT EXISTS).
    QStringList createStatements() const;
    // The columns of a root table, in order, with their SQL types.
    std::vector<std::pair<QString, QString>> tableColumns(const EntityDescription& root) const;

private:
    Model();
    std::vector<EntityDescription> storage_;
    std::vector<const EntityDescription*> ordered_;
    QHash<QString, const EntityDescription*> byName_;
};

} // namespace qv::db
