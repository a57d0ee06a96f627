/*
 * Holds an object's attribute values and relationship links, and keeps both ends of a link in
 * step. Attributes are converted to their declared type on write; relationships are loaded through
 * the context on first use and then cached. The public setters check the transaction and the
 * target before handing over to linkToOne, linkAdd and linkRemove, which do not repeat those
 * checks. Changes end in markChanged, which records the key and tells the context.
 */
#include "QVDBManager/ManagedObject.h"

#include "ObjectAccess.h"

#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/ObjectContext.h"

#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace qv::db {

QString ObjectID::uriRepresentation() const {
    if (!isValid()) return {};
    if (primaryKey > 0) return QString("x-qvstore://%1/%2/p%3").arg(storeUUID, entityName).arg(primaryKey);
    return QString("x-qvstore:///%1/t%2").arg(entityName, temporaryID);
}

// Splitting "/Folder/tABC" still gives three parts, the first of them empty. That empty store is
// required for the t form and refused for the p form, which mirrors what uriRepresentation writes.
std::optional<ObjectID> ObjectID::fromURIRepresentation(const QString& text) {
    static const QString scheme = QStringLiteral("x-qvstore://");
    if (!text.startsWith(scheme)) return std::nullopt;
    const QStringList parts = text.mid(scheme.size()).split('/');
    if (parts.size() != 3 || parts[1].isEmpty() || parts[2].size() < 2) return std::nullopt;
    ObjectID id;
    id.storeUUID = parts[0];
    id.entityName = parts[1];
    const QChar kind = parts[2][0];
    const QString rest = parts[2].mid(1);
    if (kind == 'p' && !id.storeUUID.isEmpty()) {
        bool ok = false;
        const qint64 pk = rest.toLongLong(&ok);
        // Comparing with the reprinted number refuses other spellings of the same key, such as
        // "012" or "+12".
        if (!ok || pk <= 0 || QString::number(pk) != rest) return std::nullopt;
        id.primaryKey = pk;
        return id;
    }
    if (kind == 't' && id.storeUUID.isEmpty()) {
        id.temporaryID = rest;
        return id;
    }
    return std::nullopt;
}

ManagedObject::~ManagedObject() = default;

// Only a pointer to the description is kept, so it must outlive the object. value() reads values_
// by the attribute's index, so that index must match the position in allAttributes().
ManagedObject::ManagedObject(const EntityDescription& entity) : entity_(&entity) {
    values_.reserve(entity.allAttributes().size());
    for (const auto* a : entity.allAttributes())
        values_.push_back(detail::attributeDefault(*a));
}

// A temporary id wins for as long as it is set, even if a primary key is already known. Once the
// context is gone, the remembered store UUID takes its place.
ObjectID ManagedObject::objectID() const {
    ObjectID id;
    id.entityName = entity_->name;
    if (!temporaryID_.isEmpty() || pk_ == 0) {
        id.temporaryID = temporaryID_;
        return id;
    }
    id.primaryKey = pk_;
    id.storeUUID = context_ ? context_->storeUUID() : storeUUID_;
    return id;
}

// Inserted and deleted objects are not reported as updated, even if the context also lists them as
// changed.
bool ManagedObject::isUpdated() const {
    return context_ && !inserted_ && !deleted_ &&
           context_->updated_.contains(const_cast<ManagedObject*>(this));
}

const RelationshipDescription& ManagedObject::relationshipOrThrow(const QString& key) const {
    const auto* r = entity_->relationship(key);
    if (!r)
        throw QVDB_ERROR(ErrorKind::makeParam("No relationship " + key + " on " + entity_->name),
                         "setValue(_:forKey:)");
    return *r;
}

// Booleans, integers and floating-point types start at zero, while the others, Decimal included,
// start as null.
QVariant detail::attributeDefault(const AttributeDescription& a) {
    switch (a.type) {
    case AttributeType::Boolean:
        return QVariant(false);
    case AttributeType::Integer16:
    case AttributeType::Integer64:
        return QVariant(qlonglong(0));
    case AttributeType::Double:
    case AttributeType::Float:
        return QVariant(0.0);
    default:
        return QVariant();
    }
}

// Brings a value to the form its declared type can hold, so that later comparisons are like with
// like. A 16-bit field given 40000 holds -25536, a Float is rounded to single precision, and dates
// are turned into UTC. A Date attribute given anything but a QDateTime becomes null.
static QVariant convertTo(const AttributeDescription& a, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return a.isNumeric() ? detail::attributeDefault(a) : QVariant();
    switch (a.type) {
    case AttributeType::Boolean:
        return QVariant(v.toBool());
    case AttributeType::Integer16:
        return QVariant(qlonglong(qint16(v.toLongLong())));
    case AttributeType::Integer64:
        return QVariant(qlonglong(v.toLongLong()));
    case AttributeType::Float:
        return QVariant(double(float(v.toDouble())));
    case AttributeType::Double:
    case AttributeType::Decimal:
        return QVariant(v.toDouble());
    case AttributeType::Date:
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().toUTC()) : QVariant();
    case AttributeType::String:
        return QVariant(v.toString());
    }
    return v;
}

// An unknown key yields an invalid QVariant here, whereas setValue throws for it.
QVariant ManagedObject::value(const QString& key) const {
    if (const auto* a = entity_->attribute(key)) {
        return values_[a->index];
    }
    if (const auto* r = entity_->relationship(key)) {
        if (!r->toMany) {
            auto o = object(key);
            return o ? QVariant::fromValue(o) : QVariant();
        }
        QVariantList out;
        for (auto& o : objects(key))
            out << QVariant::fromValue(o);
        return out;
    }
    return QVariant();
}

static void requireWritable(const ManagedObject& o, ObjectContext* c) {
    if (!c || !c->isWritable() || !c->isInTransaction())
        throw QVDB_ERROR(ErrorKind::makeParam("The object " + o.entity().name +
                                              " cannot be changed outside its transaction"),
                         "setValue(_:forKey:)");
}

void ManagedObject::setValue(const QString& key, const QVariant& v) {
    if (const auto* a = entity_->attribute(key)) {
        requireWritable(*this, context_);
        const QVariant nv = convertTo(*a, v);
        const QVariant old = value(key);
        // Writing an equal value leaves the object unmarked. The null test comes first so that
        // unset text and empty text count as different.
        if (old.isNull() == nv.isNull() && old == nv) return;
        values_[a->index] = nv;
        markChanged(key);
        return;
    }
    const auto& r = relationshipOrThrow(key);
    if (!r.toMany) {
        setObject(key, v.value<ObjectPtr>());
        return;
    }
    std::vector<ObjectPtr> list;
    for (const auto& e : v.toList())
        if (auto o = e.value<ObjectPtr>()) list.push_back(o);
    setObjects(key, list);
}

QVariant ManagedObject::valueForKeyPath(const QString& keyPath) const {
    // shared_from_this needs the object to be owned by a shared_ptr, as those from
    // makeObjectOfEntity are. The const is cast away because the variant carries a plain
    // ObjectPtr.
    return qv::db::valueForKeyPath(
        QVariant::fromValue(std::const_pointer_cast<ManagedObject>(shared_from_this())), keyPath);
}

// Relationships point into the object's context: once it is gone there is nothing to read them
// from, and reading them as absent would hide the caller's mistake.
static void requireContext(const ManagedObject& o, const RelationshipDescription& r) {
    if (!o.managedObjectContext())
        throw QVDB_ERROR(ErrorKind::makeParam("The relationship " + r.name + " of " + o.entity().name +
                                              " is read after its context has ended; fetch the object "
                                              "again by its id"),
                         "value(forKey:)");
}

// The answer is cached even when it is null; toOneResolved_ tells "looked up, nothing there" from
// "not looked up yet". The cache is consulted before the context is required, so a link that was
// already resolved needs no context.
ManagedObject* ManagedObject::toOne(const RelationshipDescription& r) const {
    if (toOneResolved_.contains(r.name)) return toOne_.value(r.name, nullptr);
    requireContext(*this, r);
    ManagedObject* target = nullptr;
    if (r.storage == RelationshipStorage::ForeignKey) {
        const qint64 pk = foreignKeys_.value(r.foreignKeyColumn, 0);
        // The lookup names the root entity, because the target may be of any entity derived from
        // the declared destination.
        if (pk > 0) target = context_->objectForKey(*r.destinationEntity->root(), pk);
    } else {
        target = context_->loadInverseToOne(const_cast<ManagedObject*>(this), r);
    }
    if (target && target->deleted_) target = nullptr;
    toOne_.insert(r.name, target);
    toOneResolved_.insert(r.name);
    return target;
}

// Returns the cached list itself, so edits by the link functions take effect in place and callers
// that change links while looping need a copy.
std::vector<ManagedObject*>& ManagedObject::toMany(const RelationshipDescription& r) const {
    auto it = toMany_.find(r.name);
    if (it == toMany_.end()) {
        requireContext(*this, r);
        context_->loadToMany(const_cast<ManagedObject*>(this), r);
        it = toMany_.find(r.name);
        // An empty entry is stored if the load left none, so the next call does not load again.
        if (it == toMany_.end()) it = toMany_.insert(r.name, {});
    }
    return it.value();
}

ObjectPtr ManagedObject::object(const QString& key) const {
    const auto* r = entity_->relationship(key);
    if (!r || r->toMany) return nullptr;
    auto* t = toOne(*r);
    return t ? t->shared_from_this() : nullptr;
}

// Deleted members stay in the cached list but are left out of the result. An unknown or to-one key
// gives an empty list.
std::vector<ObjectPtr> ManagedObject::objects(const QString& key) const {
    const auto* r = entity_->relationship(key);
    if (!r || !r->toMany) return {};
    std::vector<ObjectPtr> out;
    for (auto* o : toMany(*r))
        if (!o->deleted_) out.push_back(o->shared_from_this());
    return out;
}

// Null passes through as null, which setObject takes as a request to clear the link.
static ManagedObject* sameContextTarget(ObjectContext* c, const ObjectPtr& target) {
    if (!target) return nullptr;
    if (target->managedObjectContext() != c)
        throw QVDB_ERROR(
            ErrorKind::makeParam(QStringLiteral("A relationship cannot join objects of two contexts")),
            "setValue(_:forKey:)");
    if (target->isDeleted())
        throw QVDB_ERROR(
            ErrorKind::makeParam(QStringLiteral("A relationship cannot point to a deleted object")),
            "setValue(_:forKey:)");
    return target.get();
}

void ManagedObject::setObject(const QString& key, const ObjectPtr& target) {
    requireWritable(*this, context_);
    const auto& r = relationshipOrThrow(key);
    if (r.toMany)
        throw QVDB_ERROR(ErrorKind::makeParam(key + " is a to-many relationship"), "setValue(_:forKey:)");
    auto* t = sameContextTarget(context_, target);
    if (t && !t->entity().isKindOf(r.destinationEntity))
        throw QVDB_ERROR(ErrorKind::makeParam("Wrong destination for " + key), "setValue(_:forKey:)");
    linkToOne(r, t);
}

// Duplicates keep their first position. Members no longer wanted are removed, then the rest are
// added or moved in turn: from A, B, C to the wanted C, A, removing B leaves A, C, and placing C
// at 0 gives C, A.
void ManagedObject::setObjects(const QString& key, const std::vector<ObjectPtr>& targets) {
    requireWritable(*this, context_);
    const auto& r = relationshipOrThrow(key);
    if (!r.toMany)
        throw QVDB_ERROR(ErrorKind::makeParam(key + " is a to-one relationship"), "setValue(_:forKey:)");
    std::vector<ManagedObject*> wanted;
    for (auto& t : targets)
        if (auto* p = sameContextTarget(context_, t))
            if (std::find(wanted.begin(), wanted.end(), p) == wanted.end()) wanted.push_back(p);
    // This must be a copy, since linkRemove erases from the cached list during the loop.
    const std::vector<ManagedObject*> current = toMany(r);
    for (auto* c : current)
        if (std::find(wanted.begin(), wanted.end(), c) == wanted.end()) linkRemove(r, c);
    for (size_t i = 0; i < wanted.size(); ++i)
        linkAdd(r, wanted[i], r.ordered ? std::optional<size_t>(i) : std::nullopt);
}

void ManagedObject::addObject(const QString& key, const ObjectPtr& target) {
    requireWritable(*this, context_);
    const auto& r = relationshipOrThrow(key);
    if (auto* t = sameContextTarget(context_, target)) linkAdd(r, t, std::nullopt);
}

// The index is ignored for an unordered relationship, and one past the end appends.
void ManagedObject::insertObject(const QString& key, const ObjectPtr& target, size_t index) {
    requireWritable(*this, context_);
    const auto& r = relationshipOrThrow(key);
    if (auto* t = sameContextTarget(context_, target))
        linkAdd(r, t, r.ordered ? std::optional<size_t>(index) : std::nullopt);
}

// A null target, or one from another context, is ignored here instead of raising an error as the
// setters do.
void ManagedObject::removeObject(const QString& key, const ObjectPtr& target) {
    requireWritable(*this, context_);
    const auto& r = relationshipOrThrow(key);
    if (target && target->managedObjectContext() == context_) linkRemove(r, target.get());
}

// pendingKeys_ takes only attributes and foreign-key relationships, which are held on this
// object's own side; everChanged_ takes every key.
void ManagedObject::markChanged(const QString& key) {
    everChanged_.insert(key);
    const auto* r = entity_->relationship(key);
    if (!r || r->storage == RelationshipStorage::ForeignKey) pendingKeys_.insert(key);
    if (context_) context_->noteChanged(this);
}

// A collection is marked dirty only where this side has something to store: the order of an
// ordered list, or the join rows when it owns the join. Otherwise the other side holds the link.
void ManagedObject::markCollectionDirty(const RelationshipDescription& r) {
    if ((r.storage == RelationshipStorage::InverseForeignKey && r.ordered) ||
        (r.storage == RelationshipStorage::JoinTable && r.joinOwner))
        dirtyCollections_.insert(r.name);
    markChanged(r.name);
}

// Changes this end alone, so the caller must update the opposite end as well.
void ManagedObject::setToOneRaw(const RelationshipDescription& r, ManagedObject* target) {
    toOne_.insert(r.name, target);
    toOneResolved_.insert(r.name);
    markChanged(r.name);
}

// Moves this object from its old target to the new one and updates up to four objects' ends: its
// own, the old target's, the new target's, and that of a partner displaced from a one-to-one link.
// Returning early for an unchanged target also prevents a second entry in the target's list.
void ManagedObject::linkToOne(const RelationshipDescription& r, ManagedObject* target) {
    ManagedObject* old = toOne(r);
    if (old == target) return;
    const RelationshipDescription& inv = *r.inverse;
    if (target && inv.toMany && inv.ordered)
        target->toMany(inv); // load the members before this one joins them
    if (old) {
        if (inv.toMany) {
            // Only a list already in memory needs the edit; one that was not loaded is left that
            // way.
            auto it = old->toMany_.find(inv.name);
            if (it != old->toMany_.end())
                it.value().erase(std::remove(it.value().begin(), it.value().end(), this), it.value().end());
            old->markCollectionDirty(inv);
        } else {
            old->setToOneRaw(inv, nullptr);
        }
    }
    // In a one-to-one link the new target may already belong to another object. If X points to T
    // and this object takes T, X must be cleared, or two objects would claim the same target.
    if (target && !inv.toMany) {
        ManagedObject* partner = target->toOne(inv);
        if (partner && partner != this) partner->setToOneRaw(r, nullptr);
    }
    setToOneRaw(r, target);
    if (target) {
        if (inv.toMany) {
            // Membership mirrors the to-one side, so this object is not a member yet.
            auto it = target->toMany_.find(inv.name);
            if (it != target->toMany_.end()) it.value().push_back(this);
            target->markCollectionDirty(inv);
        } else {
            target->setToOneRaw(inv, this);
        }
    }
}

// Three cases follow from the inverse. If it is to-one, the target's link does the work. If both
// ends are to-many, the side that owns the join edits the lists, and the other side forwards the
// call to it without the index.
void ManagedObject::linkAdd(const RelationshipDescription& r, ManagedObject* target,
                            std::optional<size_t> index) {
    const RelationshipDescription& inv = *r.inverse;
    if (!inv.toMany) {
        if (r.ordered) toMany(r);
        target->linkToOne(inv, this);
    } else if (!r.joinOwner) {
        target->linkAdd(inv, this, std::nullopt);
        return;
    } else {
        auto& v = toMany(r);
        if (std::find(v.begin(), v.end(), target) == v.end()) {
            v.push_back(target);
            auto it = target->toMany_.find(inv.name);
            if (it != target->toMany_.end()) it.value().push_back(this);
            target->markChanged(inv.name);
        }
        markCollectionDirty(r);
    }
    if (index && r.ordered) {
        auto& v = toMany(r);
        auto it = std::find(v.begin(), v.end(), target);
        if (it != v.end()) {
            // Erasing first means the index counts positions without the moved member: moving A to
            // 2 in A, B, C leaves B, C and then gives B, C, A. The limit uses the shortened size,
            // so a large index lands at the end.
            v.erase(it);
            v.insert(v.begin() + std::min(*index, v.size()), target);
        }
        markCollectionDirty(r);
    }
}

// Follows the same three cases as linkAdd. Removing an object that is not a member changes
// nothing.
void ManagedObject::linkRemove(const RelationshipDescription& r, ManagedObject* target) {
    const RelationshipDescription& inv = *r.inverse;
    if (!inv.toMany) {
        // Clears the target's link only while it still points here, so a target that belongs to
        // another owner is not detached from it.
        if (target->toOne(inv) == this) target->linkToOne(inv, nullptr);
        return;
    }
    if (!r.joinOwner) {
        target->linkRemove(inv, this);
        return;
    }
    auto& v = toMany(r);
    auto it = std::find(v.begin(), v.end(), target);
    if (it == v.end()) return;
    v.erase(it);
    // The opposite list is edited only if it is loaded, but the target is marked as changed in
    // either case.
    auto jt = target->toMany_.find(inv.name);
    if (jt != target->toMany_.end())
        jt.value().erase(std::remove(jt.value().begin(), jt.value().end(), this), jt.value().end());
    target->markChanged(inv.name);
    markCollectionDirty(r);
}

} // namespace qv::db
