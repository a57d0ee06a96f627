#pragma once
// Stored objects. Every object belongs to one context and is valid only while that context lives;
// outside it an object is named by its object-id text.

#include "QVDBManager/Export.h"
#include "QVDBManager/Schema.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace qv::db {

class ObjectContext;
class ManagedObject;
using ObjectPtr = std::shared_ptr<ManagedObject>;

// The identity of a stored object. Its text form is "x-qvstore://<store UUID>/<Entity>/p<key>";
// an object inserted in a running transaction has a temporary id "x-qvstore:///<Entity>/t<UUID>"
// that is good only inside that transaction and never names anything in the store.
struct QVDB_EXPORT ObjectID {
    QString entityName;
    QString storeUUID;
    qint64 primaryKey = 0; // 0 for a temporary id
    QString temporaryID;

    bool isTemporaryID() const { return primaryKey == 0; }
    bool isValid() const { return !entityName.isEmpty() && (primaryKey > 0 || !temporaryID.isEmpty()); }
    QString uriRepresentation() const;
    // Parses an id text; nullopt for anything that is not one.
    static std::optional<ObjectID> fromURIRepresentation(const QString& text);
    bool operator==(const ObjectID& o) const {
        return entityName == o.entityName && storeUUID == o.storeUUID && primaryKey == o.primaryKey &&
               temporaryID == o.temporaryID;
    }
};

class QVDB_EXPORT ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
    virtual ~ManagedObject();
    ManagedObject(const ManagedObject&) = delete;

    // The class-level entity name; concrete classes answer their own.
    static QString entityName() { return QStringLiteral("NSManagedObject"); }

    const EntityDescription& entity() const { return *entity_; }
    ObjectContext* managedObjectContext() const { return context_; }
    ObjectID objectID() const;
    // The absolute text of the object id (temporary while the object is unsaved).
    QString stringObjectID() const { return objectID().uriRepresentation(); }

    bool isInserted() const { return inserted_; }
    bool isDeleted() const { return deleted_; }
    bool isUpdated() const;
    bool hasChanges() const { return inserted_ || deleted_ || isUpdated(); }
    // Names of attributes and relationships changed since the object was fetched or inserted.
    QSet<QString> changedKeys() const { return everChanged_; }

    // Attributes read as QVariant (absent text, date, decimal: null; numbers and flags: 0/false);
    // a to-one relationship as an ObjectPtr (or null); a to-many one as a QVariantList of ObjectPtr.
    QVariant value(const QString& key) const;
    // Attributes are converted to the attribute's type; relationships take an ObjectPtr, null, or a
    // QVariantList of ObjectPtr.
    void setValue(const QString& key, const QVariant& value);
    QVariant valueForKeyPath(const QString& keyPath) const;

    QString stringValue(const QString& key) const { return value(key).toString(); }
    qint64 integerValue(const QString& key) const { return value(key).toLongLong(); }
    bool boolValue(const QString& key) const { return value(key).toBool(); }
    double doubleValue(const QString& key) const { return value(key).toDouble(); }
    QDateTime dateValue(const QString& key) const { return value(key).toDateTime(); }

    // Relationships.
    ObjectPtr object(const QString& key) const;
    template <typename T> std::shared_ptr<T> objectAs(const QString& key) const {
        return std::dynamic_pointer_cast<T>(object(key));
    }
    void setObject(const QString& key, const ObjectPtr& target);
    std::vector<ObjectPtr> objects(const QString& key) const;
    template <typename T> std::vector<std::shared_ptr<T>> objectsAs(const QString& key) const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& o : objects(key))
            if (auto t = std::dynamic_pointer_cast<T>(o)) out.push_back(t);
        return out;
    }
    void setObjects(const QString& key, const std::vector<ObjectPtr>& targets);
    void addObject(const QString& key, const ObjectPtr& target);
    // Ordered relationships: puts the object at `index` (moving it when it is already a member).
    void insertObject(const QString& key, const ObjectPtr& target, size_t index);
    void removeObject(const QString& key, const ObjectPtr& target);

    // Life-cycle hooks: defaults on insert, completion before each save of a changed object.
    virtual void awakeFromInsert() {}
    virtual void willSave() {}

protected:
    explicit ManagedObject(const EntityDescription& entity);

private:
    friend class ObjectContext;
    friend struct ObjectAccess;

    const RelationshipDescription& relationshipOrThrow(const QString& key) const;
    ManagedObject* toOne(const RelationshipDescription& r) const;
    std::vector<ManagedObject*>& toMany(const RelationshipDescription& r) const;
    void setToOneRaw(const RelationshipDescription& r, ManagedObject* target);
    void linkToOne(const RelationshipDescription& r, ManagedObject* target);
    void linkAdd(const RelationshipDescription& r, ManagedObject* target, std::optional<size_t> index);
    void linkRemove(const RelationshipDescription& r, ManagedObject* target);
    void markChanged(const QString& key);
    void markCollectionDirty(const RelationshipDescription& r);

    const EntityDescription* entity_;
    ObjectContext* context_ = nullptr;
    qint64 pk_ = 0;       // row key once the row exists (also for unsaved inserts after a flush)
    QString temporaryID_; // set while the object is an unsaved insert
    QString storeUUID_;
    bool inserted_ = false; // inserted in this context and not yet committed
    bool deleted_ = false;

    std::vector<QVariant> values_; // by attribute index
    // Foreign keys as read from the row; resolved lazily.
    QHash<QString, qint64> foreignKeys_;
    mutable QHash<QString, ManagedObject*> toOne_;
    mutable QSet<QString> toOneResolved_;
    mutable QHash<QString, std::vector<ManagedObject*>> toMany_;
    // Changes not yet written to the open write transaction.
    QSet<QString> pendingKeys_;
    QSet<QString> dirtyCollections_;
    // Changes since fetch or insert, for save information.
    QSet<QString> everChanged_;
};

} // namespace qv::db

Q_DECLARE_METATYPE(qv::db::ObjectPtr)
