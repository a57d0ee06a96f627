/*
 * Keeps one object per stored row within a context and moves state between those objects and the
 * SQL tables. Rows enter through registerRow, which files an object under its root entity and
 * primary key, so repeated reads give the same object. Changes collect in pending_, unsaved_ and
 * the objects' own key sets until flush writes them; fetches and relationship loads in a writable
 * context flush first, unless saved state is asked for. A commit needs prepareForCommit before it
 * and didCommit after it. Reading contexts write nothing and instead reload what the store reports
 * as changed through applyStaleKeys.
 */
#include "QVDBManager/ObjectContext.h"

#include "ObjectAccess.h"
#include "PredicateSql.h"
#include "StoreCore.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/Entities.h"

#include <QUuid>

#include <algorithm>

namespace qv::db {

using detail::Connection;
using detail::RowReader;
using detail::SqlBuilder;
using detail::Statement;

namespace {
// A quote inside ident is not doubled, so names must come from the model. flush relies on this
// form when it cuts a column name back out of an assignment.
QString q(const QString& ident) {
    return "\"" + ident + "\"";
}

// A NULL or invalid value takes the attribute's default, so a NULL Integer16 reads as 0. Both
// integer types become qlonglong, the type fetchMaxValue looks for, and any nonzero Boolean column
// reads as true.
QVariant fromStored(const AttributeDescription& a, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return detail::attributeDefault(a);
    switch (a.type) {
    case AttributeType::Boolean:
        return QVariant(v.toLongLong() != 0);
    case AttributeType::Integer16:
    case AttributeType::Integer64:
        return QVariant(qlonglong(v.toLongLong()));
    case AttributeType::Float:
    case AttributeType::Double:
    case AttributeType::Decimal:
        return QVariant(v.toDouble());
    case AttributeType::Date:
        return QVariant(detail::storedToDate(v.toDouble()));
    case AttributeType::String:
        return QVariant(v.toString());
    }
    return v;
}

// The way back from fromStored, used when flush binds attributes. An unset numeric attribute is
// written as 0, an unset one of another kind as NULL.
QVariant toStored(const AttributeDescription& a, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return a.isNumeric() ? QVariant(qlonglong(0)) : QVariant();
    switch (a.type) {
    case AttributeType::Boolean:
        return QVariant(qlonglong(v.toBool() ? 1 : 0));
    case AttributeType::Date:
        return QVariant(detail::dateToStored(v.toDateTime()));
    default:
        return v;
    }
}

// The attribute whose folded copy a column holds; none for other columns.
const AttributeDescription* foldedSource(const EntityDescription& e, const QString& column) {
    // An attribute with an empty name yields the bare prefix, so the naming rule stays in
    // foldedColumn. It is computed once, on the first call.
    static const QString prefix = AttributeDescription{QString(), AttributeType::String}.foldedColumn();
    if (!column.startsWith(prefix)) return nullptr;
    const auto* a = e.attribute(column.mid(prefix.size()));
    return a && a->folded ? a : nullptr;
}

// Narrows a table shared by an entity hierarchy to the wanted entities and appends one parameter
// per mark. Three names give t0.Z_ENT IN (?, ?, ?). The caller must bind these ahead of the
// predicate's parameters.
QString entityFilter(const EntityDescription& e, bool includesSubentities, std::vector<QVariant>& params) {
    // A root entity with its subentities covers the whole table, so no condition is needed;
    // fetchResults tests for the empty string.
    if (!e.parent && includesSubentities) return {};
    const QStringList names = includesSubentities ? e.kindNames() : QStringList{e.name};
    QStringList marks;
    for (const auto& n : names) {
        params.push_back(n);
        marks << "?";
    }
    return "t0.Z_ENT IN (" + marks.join(", ") + ")";
}

} // namespace

namespace detail {
// Reads rows of one statement by column position, with the positions of each entity's columns
// worked out once per statement.
class RowReader {
public:
    explicit RowReader(Statement& s) : s_(s) {
        for (int i = 0; i < s.columnCount(); ++i)
            index_.insert(s.columnName(i), i);
        pk_ = index_.value("Z_PK", -1);
        ent_ = index_.value("Z_ENT", -1);
    }
    // pk_ is used without a check for -1, so a statement handed to registerRow has to select Z_PK,
    // and Z_ENT likewise for entity().
    qint64 pk() const { return s_.columnInt(pk_); }
    // Remembers the last name looked up, so a run of rows with the same Z_ENT costs one model
    // lookup. A null result makes registerRow drop the row.
    const EntityDescription* entity() {
        const QString name = s_.column(ent_).toString();
        if (name != lastName_) {
            lastName_ = name;
            lastEntity_ = Model::shared().entity(name);
        }
        return lastEntity_;
    }
    struct Layout {
        std::vector<int> attributes;                      // by attribute index
        std::vector<std::pair<QString, int>> foreignKeys; // column name, position
    };
    // Keyed by entity because one statement over a root table can return rows of several
    // subentities, each with its own attributes. The returned reference stays valid while later
    // layouts are added, since unordered_map does not move its elements.
    const Layout& layout(const EntityDescription* e) {
        auto it = layouts_.find(e);
        if (it != layouts_.end()) return it->second;
        Layout l;
        for (const auto* a : e->allAttributes())
            l.attributes.push_back(index_.value(a->name, -1));
        for (const auto* r : e->allRelationships())
            if (r->storage == RelationshipStorage::ForeignKey)
                l.foreignKeys.push_back({r->foreignKeyColumn, index_.value(r->foreignKeyColumn, -1)});
        return layouts_.emplace(e, std::move(l)).first->second;
    }
    // Position -1 reads as an invalid value here and as 0 in columnInt, so fillFromRow ends with
    // the attribute's default, or with no foreign key, for a column the statement does not return.
    QVariant column(int i) const { return i < 0 ? QVariant() : s_.column(i); }
    qint64 columnInt(int i) const { return i < 0 ? 0 : s_.columnInt(i); }
    int position(const QString& name) const { return index_.value(name, -1); }

private:
    // Held by reference: the reader must not outlive the statement, and it reads whichever row the
    // statement stands on.
    Statement& s_;
    QHash<QString, int> index_;
    int pk_ = -1, ent_ = -1;
    QString lastName_;
    const EntityDescription* lastEntity_ = nullptr;
    std::unordered_map<const EntityDescription*, Layout> layouts_;
};
} // namespace detail

namespace {
// Must be called from inside a catch block, where std::current_exception() holds the error being
// handled.
[[noreturn]] void rethrowWrapped(const char* function) {
    throw QVDB_WRAP(std::current_exception(), QString::fromLatin1(function));
}
} // namespace

ObjectContext::ObjectContext(std::shared_ptr<detail::StoreCore> store, bool writable)
    : store_(std::move(store)), writable_(writable), seenGeneration_(store_->generation.load()) {}

// registeredRaw covers the removed and the not yet flushed objects as well, so a deleted object
// that a caller still holds is detached here too.
ObjectContext::~ObjectContext() {
    // Objects held beyond their context keep their attribute values; their relationships, which
    // point into this context, are cut.
    for (auto* o : registeredRaw()) {
        o->context_ = nullptr;
        o->toOne_.clear();
        o->toOneResolved_.clear();
        o->toMany_.clear();
    }
}

const QString& ObjectContext::storeUUID() const {
    return store_->uuid;
}

// Runs the block at once on the calling thread with mutex_ held. Fetches made from the block lock
// mutex_ again, so it has to be a recursive mutex. Reloading comes first, so the block starts from
// the store's present state.
void ObjectContext::performAndWait(const std::function<void()>& block) {
    std::lock_guard lock(mutex_);
    applyStaleKeys();
    block();
}

std::vector<ManagedObject*> ObjectContext::registeredRaw() const {
    std::vector<ManagedObject*> out;
    for (const auto& map : byKey_)
        for (const auto& [k, o] : map)
            out.push_back(o.get());
    // During flush an object with a fresh key sits in both unsaved_ and byKey_; the test for key 0
    // keeps it from being listed twice.
    for (const auto& o : unsaved_)
        if (o->pk_ == 0) out.push_back(o.get());
    for (const auto& o : removed_)
        out.push_back(o.get());
    return out;
}

std::vector<ObjectPtr> ObjectContext::registeredObjects() const {
    std::lock_guard lock(mutex_);
    std::vector<ObjectPtr> out;
    for (auto* o : registeredRaw())
        out.push_back(o->shared_from_this());
    return out;
}

// These sets last until didCommit, so changes that flush has already written still count, although
// pending_ is empty by then.
bool ObjectContext::hasChanges() const {
    std::lock_guard lock(mutex_);
    return !inserted_.isEmpty() || !updated_.isEmpty() || !deleted_.isEmpty();
}

// The sets hold raw pointers. They stay valid because objects taken out of byKey_ or unsaved_ are
// kept alive in removed_.
static std::vector<ObjectPtr> toPtrs(const QSet<ManagedObject*>& s) {
    std::vector<ObjectPtr> out;
    for (auto* o : s)
        out.push_back(o->shared_from_this());
    return out;
}
std::vector<ObjectPtr> ObjectContext::insertedObjects() const {
    return toPtrs(inserted_);
}
std::vector<ObjectPtr> ObjectContext::updatedObjects() const {
    return toPtrs(updated_);
}
std::vector<ObjectPtr> ObjectContext::deletedObjects() const {
    return toPtrs(deleted_);
}

// Rereads registered rows into the existing objects, so pointers held by callers remain good and
// show the new values. A writable context is left alone, since its objects carry changes of their
// own.
void ObjectContext::applyStaleKeys(bool force) {
    if (writable_) return;
    // The generation is read before the change list. If a commit raises it in between, g stays
    // behind the store's number and the next call looks again.
    const quint64 g = store_->generation.load();
    if (g == seenGeneration_ && !force) return;
    // No value, whether through force or because changesSince gives none, means the affected keys
    // are unknown, and the code below rereads all of byKey_.
    const auto changed = force ? std::nullopt : store_->changesSince(seenGeneration_);
    seenGeneration_ = g;
    auto lease = store_->readers.acquire();
    // Returns the iterator after the object it handled, which lets the full pass below continue
    // after an erase.
    auto reload = [&](std::unordered_map<qint64, ObjectPtr>& map,
                      std::unordered_map<qint64, ObjectPtr>::iterator it) {
        ManagedObject* o = it->second.get();
        auto s = lease->prepare("SELECT * FROM " + q(o->entity_->tableName()) + " WHERE Z_PK = ?");
        s.bind(1, qlonglong(o->pk_));
        if (!s.step()) {
            // The row is gone. The object moves to removed_ instead of being freed, because other
            // objects' relationships may still hold raw pointers to it. The push must come before
            // the erase, which destroys the map's own ObjectPtr.
            o->deleted_ = true;
            removed_.push_back(it->second);
            return map.erase(it);
        }
        RowReader reader(s);
        fillFromRow(o, reader);
        return std::next(it);
    };
    if (changed) {
        for (const auto& [root, pk] : *changed) {
            auto& map = byKey_[root];
            if (auto it = map.find(pk); it != map.end()) reload(map, it);
        }
    } else {
        for (auto& map : byKey_)
            for (auto it = map.begin(); it != map.end();)
                it = reload(map, it);
    }
    // Memberships may have changed anywhere; relationships load again on their next use.
    for (auto& map : byKey_)
        for (auto& [pk, obj] : map) {
            obj->toOne_.clear();
            obj->toOneResolved_.clear();
            obj->toMany_.clear();
        }
}

// Runs f on the connection whose view the caller needs: the writer during a transaction, which
// sees uncommitted rows, or a leased reader for saved state. The lease ends when f returns, so no
// statement may leave f.
template <typename F> auto ObjectContext::withConnection(bool savedOnly, F&& f) {
    if (writable_ && !savedOnly) {
        if (!store_->writer)
            throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("The transaction has ended")),
                             "fetchResults(_:)");
        if (store_->writer->inTransaction()) return f(*store_->writer);
        // After its commit (the did-save handler converting what was saved) a transaction's
        // objects read the saved state, which is what they hold.
    }
    auto lease = store_->readers.acquire();
    return f(*lease);
}

// --- Loading ---

void ObjectContext::fillFromRow(ManagedObject* o, RowReader& row) {
    // Matching is by index: values_[i], attrs[i] and layout.attributes[i] must describe the same
    // attribute. Every value is overwritten, so this must not be used on an object with unflushed
    // changes.
    const auto& layout = row.layout(o->entity_);
    const auto& attrs = o->entity_->allAttributes();
    for (size_t i = 0; i < attrs.size(); ++i)
        o->values_[i] = fromStored(*attrs[i], row.column(layout.attributes[i]));
    // Only keys that are set: most relationships of a row are empty, and an absent entry reads as 0.
    o->foreignKeys_.clear();
    for (const auto& [name, col] : layout.foreignKeys)
        if (const qint64 key = row.columnInt(col)) o->foreignKeys_.insert(name, key);
}

// The lookup in byKey_ is what keeps one object for each root entity and key. Returns null for a
// new row whose entity is unknown or belongs to another root, and callers skip such rows.
ManagedObject* ObjectContext::registerRow(RowReader& row, const EntityDescription& root) {
    const qint64 pk = row.pk();
    auto& map = byKey_[int(root.entity)];
    // An object already registered is returned as it is, not refilled, so the row does not
    // overwrite changes made in a transaction. Refreshing is left to applyStaleKeys.
    if (auto it = map.find(pk); it != map.end()) return it->second.get();
    const auto* entity = row.entity();
    if (!entity || entity->root() != &root) return nullptr;
    ObjectPtr obj = makeObjectOfEntity(*entity);
    ManagedObject* o = obj.get();
    o->context_ = this;
    o->pk_ = pk;
    o->storeUUID_ = store_->uuid;
    // Filled before it enters the map, so if reading the row throws, no half-filled object stays
    // registered.
    fillFromRow(o, row);
    map.emplace(pk, std::move(obj));
    return o;
}

// root must be a root entity, since its name serves as the table name and its number as the map
// index; the object found may be of a subentity. Null means that no usable row has this key.
ManagedObject* ObjectContext::objectForKey(const EntityDescription& root, qint64 pk) {
    std::lock_guard lock(mutex_);
    auto& map = byKey_[int(root.entity)];
    if (auto it = map.find(pk); it != map.end()) return it->second.get();
    return withConnection(false, [&](Connection& c) -> ManagedObject* {
        auto s = c.prepare("SELECT * FROM " + q(root.name) + " WHERE Z_PK = ?");
        s.bind(1, qlonglong(pk));
        if (!s.step()) return nullptr;
        RowReader reader(s);
        return registerRow(reader, root);
    });
}

// Chooses the SQL by where the link is stored: a key column in the member's row, or a join table
// read from its owning or its opposite side. The result is cached even when empty, so an object
// without members is not queried again.
void ObjectContext::loadToMany(ManagedObject* o, const RelationshipDescription& r) {
    std::lock_guard lock(mutex_);
    std::vector<ManagedObject*> members;
    if (o->pk_ > 0) {
        // Pending links exist in memory alone until written; without the flush the query would
        // return the old members.
        if (writable_) flush();
        const auto& dest = *r.destinationEntity->root();
        QString sql;
        // The position decides the order and the key breaks ties. A position column P gives ORDER
        // BY "P", Z_PK; without one the order is Z_PK alone.
        if (r.storage == RelationshipStorage::InverseForeignKey)
            sql = QString("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3Z_PK")
                      .arg(q(dest.name), q(r.foreignKeyColumn),
                           r.positionColumn.isEmpty() ? QString() : q(r.positionColumn) + ", ");
        else if (r.joinOwner)
            sql = QString("SELECT d.* FROM %1 j JOIN %2 d ON d.Z_PK = j.Z_DST WHERE j.Z_SRC = ? ORDER BY "
                          "j.Z_POS, d.Z_PK")
                      .arg(q(r.joinTable), q(dest.name));
        else
            sql = QString(
                      "SELECT d.* FROM %1 j JOIN %2 d ON d.Z_PK = j.Z_SRC WHERE j.Z_DST = ? ORDER BY d.Z_PK")
                      .arg(q(r.joinTable), q(dest.name));
        withConnection(false, [&](Connection& c) {
            auto s = c.prepare(sql);
            s.bind(1, qlonglong(o->pk_));
            RowReader reader(s);
            while (s.step())
                if (auto* m = registerRow(reader, dest); m && !m->deleted_) members.push_back(m);
            return 0;
        });
    }
    o->toMany_.insert(r.name, members);
}

// The members of one to-many relationship of many objects, read in one statement per few hundred
// objects instead of one per object as each is first asked for, in the order each object's own
// read gives them. Reading contexts only: a transaction's members follow its unflushed changes.
void ObjectContext::prefetchToMany(const std::vector<ObjectPtr>& objects, const QString& name) {
    if (writable_) return;
    // Grouped by relationship description, as the objects may be of different entities that each
    // define the name in their own way.
    std::unordered_map<const RelationshipDescription*, std::vector<ManagedObject*>> owners;
    for (const auto& object : objects) {
        ManagedObject* o = object.get();
        const auto* r = o->entity_->relationship(name);
        if (!r || !r->toMany || o->pk_ <= 0 || o->toMany_.contains(name)) continue;
        owners[r].push_back(o);
    }
    constexpr size_t kChunk = 500;
    for (const auto& [r, all] : owners) {
        const auto& dest = *r->destinationEntity->root();
        QString sql;
        if (r->storage == RelationshipStorage::InverseForeignKey)
            sql =
                QString(
                    "SELECT %2 AS Z_OWNER, * FROM %1 WHERE %2 IN (SELECT value FROM json_each(?)) AND %2 IS "
                    "NOT NULL ORDER BY %2, %3Z_PK")
                    .arg(q(dest.name), q(r->foreignKeyColumn),
                         r->positionColumn.isEmpty() ? QString() : q(r->positionColumn) + ", ");
        else if (r->joinOwner)
            sql =
                QString(
                    "SELECT j.Z_SRC AS Z_OWNER, d.* FROM %1 j JOIN %2 d ON d.Z_PK = j.Z_DST WHERE j.Z_SRC IN "
                    "(SELECT value FROM json_each(?)) ORDER BY j.Z_SRC, j.Z_POS, d.Z_PK")
                    .arg(q(r->joinTable), q(dest.name));
        else
            sql =
                QString(
                    "SELECT j.Z_DST AS Z_OWNER, d.* FROM %1 j JOIN %2 d ON d.Z_PK = j.Z_SRC WHERE j.Z_DST IN "
                    "(SELECT value FROM json_each(?)) ORDER BY j.Z_DST, d.Z_PK")
                    .arg(q(r->joinTable), q(dest.name));
        // 1200 owners take three statements, with 500, 500 and 200 keys.
        for (size_t start = 0; start < all.size(); start += kChunk) {
            const size_t end = std::min(all.size(), start + kChunk);
            std::unordered_map<qint64, std::vector<ManagedObject*>> members;
            QStringList keys;
            for (size_t i = start; i < end; ++i) {
                keys << QString::number(all[i]->pk_);
                // Creates an empty list for each owner up front, so an owner that no row names is
                // still cached as having no members.
                members[all[i]->pk_];
            }
            withConnection(false, [&](Connection& c) {
                auto s = c.prepare(sql);
                // The keys travel as one JSON text, such as [3,7,12], which json_each unfolds into
                // rows. The SQL is then the same for one key as for 500.
                s.bindAll({QVariant("[" + keys.join(',') + "]")});
                RowReader reader(s);
                const int owner = reader.position("Z_OWNER");
                while (s.step()) {
                    const auto it = members.find(reader.columnInt(owner));
                    if (it == members.end()) continue;
                    if (auto* m = registerRow(reader, dest); m && !m->deleted_) it->second.push_back(m);
                }
                return 0;
            });
            // The same object can occur twice in the input; the second time its list is already
            // there and is kept.
            for (size_t i = start; i < end; ++i)
                if (!all[i]->toMany_.contains(r->name)) all[i]->toMany_.insert(r->name, members[all[i]->pk_]);
        }
    }
}

// Finds the object whose foreign key points at o. If several rows do, the lowest Z_PK wins, so the
// choice is repeatable. A pending link must be flushed first, since the search runs in SQL.
ManagedObject* ObjectContext::loadInverseToOne(ManagedObject* o, const RelationshipDescription& r) {
    std::lock_guard lock(mutex_);
    if (o->pk_ == 0) return nullptr;
    if (writable_) flush();
    const auto& dest = *r.destinationEntity->root();
    return withConnection(false, [&](Connection& c) -> ManagedObject* {
        auto s = c.prepare(QString("SELECT * FROM %1 WHERE %2 = ? ORDER BY Z_PK LIMIT 1")
                               .arg(q(dest.name), q(r.foreignKeyColumn)));
        s.bind(1, qlonglong(o->pk_));
        if (!s.step()) return nullptr;
        RowReader reader(s);
        return registerRow(reader, dest);
    });
}

// --- Changes ---

void ObjectContext::noteChanged(ManagedObject* o) {
    // pending_ is what the next flush writes, while updated_ is what the context reports until
    // didCommit. New and deleted objects are reported through other sets, so they stay out of
    // updated_.
    if (!writable_) return;
    pending_.insert(o);
    if (!o->inserted_ && !o->deleted_) updated_.insert(o);
}

// The new object has a temporary ID but no row. flush inserts the row and sets the key, and the
// temporary ID goes on working until didCommit.
ObjectPtr ObjectContext::insertObject(const EntityDescription& entity) {
    std::lock_guard lock(mutex_);
    ObjectPtr obj = makeObjectOfEntity(entity);
    ManagedObject* o = obj.get();
    o->context_ = this;
    o->inserted_ = true;
    o->storeUUID_ = store_->uuid;
    o->temporaryID_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // With no row there is nothing to load, so each relationship is entered as empty, and to-one
    // relationships as resolved, to spare a query on first access.
    for (const auto* r : entity.allRelationships()) {
        if (r->toMany) {
            o->toMany_.insert(r->name, {});
        } else {
            o->toOne_.insert(r->name, nullptr);
            o->toOneResolved_.insert(r->name);
        }
    }
    unsaved_.push_back(obj);
    byTemporaryID_.insert(o->temporaryID_, o);
    inserted_.insert(o);
    pending_.insert(o);
    // Runs last, so an override works on an object that is already registered and marked as
    // inserted.
    o->awakeFromInsert();
    return obj;
}

// Cuts the object's links and marks it; the row itself goes in the next flush.
void ObjectContext::deleteObject(ManagedObject* o) {
    std::lock_guard lock(mutex_);
    if (!o || o->deleted_ || o->context_ != this) return;
    // Checked after the early return, so null, an object already deleted or one of another context
    // raises no error even outside a transaction.
    if (!writable_ || !inTransaction_)
        throw QVDB_ERROR(ErrorKind::makeParam("The object " + o->entity_->name +
                                              " cannot be deleted outside its transaction"),
                         "delete(_:)");
    for (const auto* r : o->entity_->allRelationships()) {
        if (r->toMany) {
            // Copied, because unlinking or deleting a member can change the list being walked.
            const std::vector<ManagedObject*> members = o->toMany(*r);
            for (auto* m : members) {
                // Cascade members go through this same method, so their own links and cascades are
                // handled in turn. Under other rules the member stays and loses its link.
                if (r->deleteRule == DeleteRule::Cascade)
                    deleteObject(m);
                else
                    o->linkRemove(*r, m);
            }
        } else if (o->toOne(*r)) {
            o->linkToOne(*r, nullptr);
        }
    }
    o->deleted_ = true;
    // An object that was new in this transaction leaves inserted_ and is not reported as deleted,
    // since the saved state never held it.
    if (o->inserted_) {
        inserted_.remove(o);
        o->inserted_ = false;
    } else {
        deleted_.insert(o);
    }
    updated_.remove(o);
    // Needed even for a new object: an earlier flush may have given it a row, which step 3 then
    // has to delete. If it has none, step 3 passes it over.
    pending_.insert(o);
}

// The order of steps matters: inserts give new objects their keys, updates and collections then
// refer to those keys, and deletes come last. The reported sets are not touched, so hasChanges
// still answers true afterwards.
void ObjectContext::flush() {
    if (!writable_ || pending_.isEmpty()) return;
    Connection& c = *store_->writer;
    const Model& model = Model::shared();
    // 1. Rows for new objects, with their attributes.
    for (auto& obj : unsaved_) {
        ManagedObject* o = obj.get();
        if (o->pk_ != 0 || o->deleted_) continue;
        const auto& attrs = o->entity_->allAttributes();
        // The text is built once per entity and reused, and the binds below must follow its column
        // order: Z_ENT, attributes, foreign keys, folded copies. With attributes a (folded) and b
        // and one foreign key, Z_ENT is mark 1, a and b are 2 and 3, the key is 4 and a's folded
        // copy is 5.
        auto& sql = insertSql_[o->entity_];
        if (sql.isEmpty()) {
            QStringList cols{"Z_ENT"};
            QStringList marks{"?"};
            for (const auto* a : attrs) {
                cols << q(a->name);
                marks << "?";
            }
            for (const auto* r : o->entity_->allRelationships())
                if (r->storage == RelationshipStorage::ForeignKey) {
                    cols << q(r->foreignKeyColumn);
                    marks << "?";
                }
            for (const auto* a : attrs)
                if (a->folded) {
                    cols << q(a->foldedColumn());
                    marks << "?";
                }
            sql = QString("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(q(o->entity_->tableName()), cols.join(", "), marks.join(", "));
        }
        auto s = c.prepare(sql);
        s.bind(1, o->entity_->name);
        int n = 2;
        for (size_t i = 0; i < attrs.size(); ++i)
            s.bind(n++, toStored(*attrs[i], o->values_[i]));
        // The insert carries the attribute values, so step 2 need not write them again.
        for (const auto* a : attrs)
            o->pendingKeys_.remove(a->name);
        // Foreign keys of targets that already have rows go in now; the others follow as updates.
        for (const auto* r : o->entity_->allRelationships())
            if (r->storage == RelationshipStorage::ForeignKey) {
                ManagedObject* t = o->toOne_.value(r->name, nullptr);
                if (!t || t->pk_ > 0) {
                    s.bind(n++, t ? QVariant(qlonglong(t->pk_)) : QVariant());
                    o->foreignKeys_.insert(r->foreignKeyColumn, t ? t->pk_ : 0);
                    o->pendingKeys_.remove(r->name);
                } else {
                    // If A points at B and B comes later in unsaved_, A's row is inserted with
                    // NULL. The relationship's name is not taken out of pendingKeys_, so step 2
                    // can set the key once B has one.
                    s.bind(n++, QVariant());
                }
            }
        for (size_t i = 0; i < attrs.size(); ++i)
            if (attrs[i]->folded) s.bind(n++, detail::foldedForSearch(o->values_[i]));
        s.step();
        o->pk_ = c.lastInsertRowId();
        // Registered at once, so a query that returns the new row yields this object instead of
        // making a second one.
        byKey_[int(o->entity_->root()->entity)].emplace(o->pk_, obj);
    }
    // 2. Changed columns and collections.
    for (ManagedObject* o : std::as_const(pending_)) {
        if (o->deleted_) continue;
        if (!o->pendingKeys_.isEmpty()) {
            QStringList sets;
            std::vector<QVariant> values;
            for (const QString& k : std::as_const(o->pendingKeys_)) {
                if (const auto* a = o->entity_->attribute(k)) {
                    sets << q(a->name) + " = ?";
                    if (a->folded) sets << q(a->foldedColumn()) + " = ?";
                } else if (const auto* r = o->entity_->relationship(k);
                           r && r->storage == RelationshipStorage::ForeignKey) {
                    ManagedObject* t = o->toOne_.value(r->name, nullptr);
                    sets << q(r->foreignKeyColumn) + " = ?";
                    // Step 1 has given new targets their keys by now. A deleted target that never
                    // had a row has key 0, which is written as NULL below.
                    o->foreignKeys_.insert(r->foreignKeyColumn, t ? t->pk_ : 0);
                }
            }
            if (!sets.isEmpty()) {
                // One statement text per column set, whatever order the changes came in.
                sets.sort();
                for (const QString& set : sets) {
                    // Sorting broke the link between assignments and pendingKeys_, so the column
                    // is read back from the text: "name" = ? split at the quotes gives name. It is
                    // tried as an attribute, then as a folded copy, and otherwise taken as a
                    // foreign key.
                    const QString col = set.section('"', 1, 1);
                    if (const auto* a = o->entity_->attribute(col)) {
                        values.push_back(toStored(*a, o->value(col)));
                    } else if (const auto* f = foldedSource(*o->entity_, col)) {
                        values.push_back(detail::foldedForSearch(o->value(f->name)));
                    } else {
                        const qint64 k = o->foreignKeys_.value(col, 0);
                        values.push_back(k > 0 ? QVariant(qlonglong(k)) : QVariant());
                    }
                }
                values.push_back(qlonglong(o->pk_));
                auto s = c.prepare(QString("UPDATE %1 SET %2 WHERE Z_PK = ?")
                                       .arg(q(o->entity_->tableName()), sets.join(", ")));
                s.bindAll(values);
                s.step();
            }
            o->pendingKeys_.clear();
        }
        for (const QString& name : std::as_const(o->dirtyCollections_)) {
            const auto* r = o->entity_->relationship(name);
            const auto& members = o->toMany_.value(name);
            if (r->storage == RelationshipStorage::InverseForeignKey) {
                // Membership lives in each member's foreign key; here the order alone is written.
                // The index counts deleted members too: of A, deleted B and C, A gets 0 and C gets
                // 2, which still sorts in the same order.
                auto s0 = QString("UPDATE %1 SET %2 = ? WHERE Z_PK = ?")
                              .arg(q(r->destinationEntity->tableName()), q(r->positionColumn));
                for (size_t i = 0; i < members.size(); ++i) {
                    if (members[i]->deleted_) continue;
                    auto s = c.prepare(s0);
                    s.bind(1, qlonglong(i));
                    s.bind(2, qlonglong(members[i]->pk_));
                    s.step();
                }
            } else {
                {
                    // The object's join rows are removed and written anew from toMany_, so dropped
                    // members and a changed order need no comparison. The inner block ends this
                    // statement before the inserts begin.
                    auto s = c.prepare(QString("DELETE FROM %1 WHERE Z_SRC = ?").arg(q(r->joinTable)));
                    s.bind(1, qlonglong(o->pk_));
                    s.step();
                }
                qlonglong pos = 0;
                for (auto* m : members) {
                    // Positions here count the kept members alone, so A, deleted B and C give 0
                    // and 1.
                    if (m->deleted_) continue;
                    auto s =
                        c.prepare(QString("INSERT OR REPLACE INTO %1 (Z_SRC, Z_DST, Z_POS) VALUES (?, ?, ?)")
                                      .arg(q(r->joinTable)));
                    s.bind(1, qlonglong(o->pk_));
                    s.bind(2, qlonglong(m->pk_));
                    s.bind(3, pos++);
                    s.step();
                }
            }
        }
        o->dirtyCollections_.clear();
    }
    // 3. Deleted rows.
    for (ManagedObject* o : std::as_const(pending_)) {
        if (!o->deleted_ || o->pk_ == 0) continue;
        {
            auto s = c.prepare(QString("DELETE FROM %1 WHERE Z_PK = ?").arg(q(o->entity_->tableName())));
            s.bind(1, qlonglong(o->pk_));
            s.step();
        }
        for (const auto* r : model.joinRelationships()) {
            const bool src = o->entity_->isKindOf(r->sourceEntity);
            const bool dst = o->entity_->isKindOf(r->destinationEntity);
            if (!src && !dst) continue;
            auto s = c.prepare(
                QString("DELETE FROM %1 WHERE %2 = ?").arg(q(r->joinTable), src ? "Z_SRC" : "Z_DST"));
            s.bind(1, qlonglong(o->pk_));
            s.step();
        }
        // A later lookup by key must not find the object, yet deleted_ still holds a raw pointer
        // to it until didCommit, so ownership passes to removed_.
        auto& map = byKey_[int(o->entity_->root()->entity)];
        if (auto it = map.find(o->pk_); it != map.end()) {
            removed_.push_back(it->second);
            map.erase(it);
        }
    }
    // Unsaved objects now have rows; keep the deleted unsaved ones alive until the context ends.
    for (auto& obj : unsaved_)
        if (obj->pk_ == 0) removed_.push_back(obj);
    // Objects with rows are now owned by byKey_ and the others by removed_, so clearing this list
    // frees none of them.
    unsaved_.clear();
    pending_.clear();
}

// Hooks run before flush, so that what they change is written in the same transaction.
void ObjectContext::prepareForCommit() {
    std::lock_guard lock(mutex_);
    // A copy, since a willSave hook may change objects and so alter inserted_ and updated_ during
    // the loop. The deleted_ test covers an object that an earlier hook deleted.
    QSet<ManagedObject*> changed = inserted_;
    changed.unite(updated_);
    for (auto* o : changed)
        if (!o->deleted_) o->willSave();
    flush();
}

// Call it once the commit has succeeded: it drops the record of changes, and after a failed commit
// hasChanges would then deny changes that were not saved.
void ObjectContext::didCommit() {
    std::lock_guard lock(mutex_);
    for (auto* o : std::as_const(inserted_)) {
        byTemporaryID_.remove(o->temporaryID_);
        o->temporaryID_.clear();
        o->inserted_ = false;
    }
    for (auto* o : registeredRaw())
        o->everChanged_.clear();
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
}

// --- Fetch operations ---

std::optional<ObjectID> ObjectContext::managedObjectID(const QString& text) const {
    auto id = ObjectID::fromURIRepresentation(text);
    if (!id) return std::nullopt;
    if (!Model::shared().entity(id->entityName)) return std::nullopt;
    if (id->isTemporaryID()) {
        std::lock_guard lock(mutex_);
        if (!byTemporaryID_.contains(id->temporaryID)) return std::nullopt;
        return id;
    }
    // A permanent ID is checked for its store and entity name but not for a row, so it may name an
    // object that no longer exists. existingObject settles that.
    if (id->storeUUID != store_->uuid) return std::nullopt;
    return id;
}

// Maps an object to this context's own object for the same row. One that is still unsaved in
// another context has no committed row to find, so the result is null.
ObjectPtr ObjectContext::existingObject(const ObjectPtr& object) {
    if (!object) return nullptr;
    if (object->context_ == this) return object->deleted_ ? nullptr : object;
    if (object->isInserted() || object->pk_ == 0) return nullptr;
    return existingObject(object->objectID());
}

// Failures while reading are logged and answered with null, so a caller cannot tell them from an
// object that does not exist.
ObjectPtr ObjectContext::existingObject(const ObjectID& id) {
    std::lock_guard lock(mutex_);
    applyStaleKeys();
    if (id.isTemporaryID()) {
        auto* o = byTemporaryID_.value(id.temporaryID, nullptr);
        return o && !o->deleted_ && o->entity_->name == id.entityName ? o->shared_from_this() : nullptr;
    }
    if (id.storeUUID != store_->uuid) return nullptr;
    const auto* entity = Model::shared().entity(id.entityName);
    if (!entity) return nullptr;
    try {
        auto* o = objectForKey(*entity->root(), id.primaryKey);
        // The entity must match exactly: an ID that names a parent entity does not find an object
        // of a subentity, although both share a table.
        if (!o || o->deleted_ || o->entity_ != entity) return nullptr;
        return o->shared_from_this();
    } catch (...) {
        debugLog("Failed to load existing ManagedObject!");
        return nullptr;
    }
}

// Predicate, columns, grouping and sort paths all go to the builder before the SQL is put
// together, so that joins() is read after each of them has been handled.
FetchResults ObjectContext::fetchResults(const FetchRequest& request) {
    std::lock_guard lock(mutex_);
    applyStaleKeys();
    try {
        const auto* entity = Model::shared().entity(request.entityName);
        if (!entity)
            throw QVDB_ERROR(ErrorKind::makeParam("Unknown entity " + request.entityName),
                             "fetchResults(_:)");
        const bool savedOnly = !request.includesPendingChanges;
        // Wanted pending changes must be in the tables before the query runs. Otherwise the query
        // goes to a reader, which sees the committed state.
        if (writable_ && !savedOnly) flush();
        SqlBuilder b(*entity);
        std::vector<QVariant> entityParams;
        QStringList conds;
        const QString ef = entityFilter(*entity, request.includesSubentities, entityParams);
        QString predicateSql;
        if (request.predicate) predicateSql = b.where(*request.predicate);
        FetchResults out;
        const QString table = q(entity->tableName());
        using RT = FetchRequest::ResultType;
        QStringList select;
        std::vector<std::pair<QString, const AttributeDescription*>> columns; // name, attribute
        std::vector<const RelationshipDescription*> columnRels;
        std::vector<PropertyDescription::Function> columnFns;
        QStringList groupBy;
        if (request.resultType == RT::Dictionaries) {
            std::vector<PropertyDescription> props = request.propertiesToFetch;
            if (props.empty())
                for (const auto* a : entity->allAttributes())
                    props.push_back(PropertyDescription::keyPathProperty(a->name));
            for (size_t i = 0; i < props.size(); ++i) {
                const auto& p = props[i];
                const AttributeDescription* a = nullptr;
                const RelationshipDescription* r = nullptr;
                // Count without a key path counts rows by their key; with a path, SQL's COUNT
                // leaves out rows where the value is NULL.
                QString e = p.function == PropertyDescription::Function::Count && p.keyPath.isEmpty()
                                ? QString("t0.Z_PK")
                                : b.scalar(p.keyPath, &a, &r);
                switch (p.function) {
                case PropertyDescription::Function::Max:
                    e = "MAX(" + e + ")";
                    break;
                case PropertyDescription::Function::Min:
                    e = "MIN(" + e + ")";
                    break;
                case PropertyDescription::Function::Sum:
                    e = "SUM(" + e + ")";
                    break;
                case PropertyDescription::Function::Count:
                    e = "COUNT(" + e + ")";
                    break;
                default:
                    break;
                }
                // select, columns, columnRels and columnFns grow together, so index i means the
                // same column in each of them when rows are converted.
                select << e + " AS c" + QString::number(i);
                columns.push_back({p.name, a});
                columnRels.push_back(r);
                columnFns.push_back(p.function);
            }
            for (const auto& g : request.propertiesToGroupBy)
                groupBy << b.scalar(g, nullptr, nullptr);
        }
        const QString orderBy = b.orderBy(request.sortDescriptors);
        std::vector<QVariant> params = entityParams;
        // Parameters: the predicate's come after the entity filter's, in text order.
        if (!ef.isEmpty()) conds << ef;
        if (!predicateSql.isEmpty()) conds << "(" + predicateSql + ")";
        params.insert(params.end(), b.params().begin(), b.params().end());
        const QString where = conds.isEmpty() ? QString() : " WHERE " + conds.join(" AND ");
        QString sql;
        if (request.resultType == RT::Count)
            sql = "SELECT COUNT(*) FROM " + table + " t0 " + b.joins() + where;
        else if (request.resultType == RT::Dictionaries)
            sql = QString("SELECT %1%2 FROM %3 t0 %4%5")
                      .arg(request.returnsDistinctResults ? "DISTINCT " : "", select.join(", "), table,
                           b.joins(), where);
        else
            sql = "SELECT t0.* FROM " + table + " t0 " + b.joins() + where;
        if (!groupBy.isEmpty()) sql += " GROUP BY " + groupBy.join(", ");
        // A count needs no order. Objects without sort descriptors are ordered by key, which makes
        // limit and offset cut repeatable pages; unsorted dictionaries get no order.
        if (!orderBy.isEmpty() && request.resultType != RT::Count)
            sql += " ORDER BY " + orderBy;
        else if (request.resultType == RT::ManagedObjects)
            sql += " ORDER BY t0.Z_PK";
        // SQLite accepts OFFSET only together with LIMIT, and a negative limit means no limit:
        // limit 0 with offset 20 becomes LIMIT -1 OFFSET 20. Counts ignore both.
        if (request.resultType != RT::Count && (request.fetchLimit > 0 || request.fetchOffset > 0))
            sql += QString(" LIMIT %1 OFFSET %2")
                       .arg(request.fetchLimit > 0 ? request.fetchLimit : -1)
                       .arg(request.fetchOffset);

        withConnection(savedOnly, [&](Connection& c) {
            auto s = c.prepare(sql);
            s.bindAll(params);
            if (request.resultType == RT::Count) {
                if (s.step()) out.count = s.columnInt(0);
                return 0;
            }
            if (request.resultType == RT::Dictionaries) {
                // Rows are copied out before any is converted, so this statement has finished
                // stepping when objectForKey runs one of its own.
                std::vector<std::vector<QVariant>> rows;
                while (s.step()) {
                    std::vector<QVariant> row;
                    for (int i = 0; i < s.columnCount(); ++i)
                        row.push_back(s.column(i));
                    rows.push_back(std::move(row));
                }
                for (const auto& row : rows) {
                    QVariantMap m;
                    for (size_t i = 0; i < columns.size(); ++i) {
                        QVariant v = row[i];
                        if (columnFns[i] == PropertyDescription::Function::Count) {
                            v = QVariant(qlonglong(v.toLongLong()));
                        } else if (columns[i].second) {
                            // An aggregate over no values yields NULL and must stay without a
                            // value, since the default would pass for a real result of 0. A plain
                            // NULL column does take the default.
                            if (v.isNull() && columnFns[i] != PropertyDescription::Function::None)
                                v = QVariant();
                            else
                                v = fromStored(*columns[i].second, v);
                        } else if (columnRels[i] && !v.isNull()) {
                            const auto& dest = *columnRels[i]->destinationEntity->root();
                            // A relationship column holds a key, which is replaced by the object's
                            // ID text. A key without a usable row gives no value, and the entry is
                            // left out of the map.
                            auto* o = objectForKey(dest, v.toLongLong());
                            v = o ? QVariant(o->stringObjectID()) : QVariant();
                        }
                        if (v.isValid()) m.insert(columns[i].first, v);
                    }
                    out.dictionaries << m;
                }
                return 0;
            }
            RowReader reader(s);
            while (s.step()) {
                ManagedObject* o = registerRow(reader, *entity->root());
                // registerRow may return an object that was already here, with its present flags
                // rather than those of the row, so deleted objects and, for saved state, newly
                // inserted ones are filtered by flag.
                if (!o || o->deleted_ || (savedOnly && o->inserted_)) continue;
                out.objects.push_back(o->shared_from_this());
            }
            return 0;
        });
        if (request.resultType == RT::ManagedObjects)
            for (const QString& name : request.relationshipKeyPathsForPrefetching)
                prefetchToMany(out.objects, name);
        return out;
    } catch (const QVCoreDataError&) {
        // Errors of this type pass unchanged, so callers can test their kind as fetchCount does;
        // other exceptions are wrapped.
        throw;
    } catch (...) {
        rethrowWrapped("fetchResults(_:)");
    }
}

QList<QVariantMap> ObjectContext::fetchDictionaries(const FetchRequest& request) {
    FetchRequest r = request;
    r.resultType = FetchRequest::ResultType::Dictionaries;
    return fetchResults(r).dictionaries;
}

qint64 ObjectContext::fetchCount(const FetchRequest& request) {
    FetchRequest r = request;
    r.resultType = FetchRequest::ResultType::Count;
    try {
        return fetchResults(r).count;
    } catch (const QVCoreDataError& e) {
        debugLog("Failed to fetchCount");
        if (e.kind().kind() == ErrorKind::internalError) throw QVDB_ERROR(e.kind(), "fetchCount(for:)");
        throw;
    }
}

// Asks for MAX as one dictionary entry under the attribute's own key. When no row matches, the
// aggregate is NULL, the map lacks the key, the type test below fails and the result is 0.
qint64 ObjectContext::fetchMaxValue(const QVItemAttributeKey& key, const PredicatePtr& predicate) {
    FetchRequest r(rawValue(key.entityName()), predicate);
    r.resultType = FetchRequest::ResultType::Dictionaries;
    r.propertiesToFetch = {
        PropertyDescription::expression(key.key(), PropertyDescription::Function::Max, key.key())};
    QList<QVariantMap> rows;
    try {
        rows = fetchResults(r).dictionaries;
    } catch (...) {
        throw QVDB_ERROR(ErrorKind::makeInternalError(std::current_exception()),
                         "fetchMaxValue(of:predicate:)");
    }
    if (rows.size() != 1) return 0;
    const QVariant v = rows.front().value(key.key());
    // fromStored gives LongLong for integer attributes. A maximum of another type, such as a
    // double or a date, returns 0.
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) return 0;
    return v.toLongLong();
}

// completionBlock is called once, on this thread, whether the fetch worked or not; fetch errors
// land in result.error instead of being thrown.
void ObjectContext::fetchResults(const FetchRequest& request,
                                 const std::optional<QString>& sectionNameKeyPath,
                                 const std::function<void(const SectionedFetchResult&)>& completionBlock) {
    SectionedFetchResult result;
    try {
        FetchRequest r = request;
        r.resultType = FetchRequest::ResultType::ManagedObjects;
        auto objects = fetchResults(r).objects;
        if (!sectionNameKeyPath) {
            result.list = std::move(objects);
        } else {
            // A vector keeps sections in the order in which their first objects appear, so the
            // request's sorting decides it. Values b, a, b give section b with two objects, then a
            // with one. Objects without a value join no section.
            std::vector<std::pair<QVariant, std::vector<ObjectPtr>>> sections;
            for (auto& o : objects) {
                const QVariant v = o->value(*sectionNameKeyPath);
                if (!v.isValid() || v.isNull()) continue;
                auto it =
                    std::find_if(sections.begin(), sections.end(), [&](auto& s) { return s.first == v; });
                if (it == sections.end())
                    sections.push_back({v, {o}});
                else
                    it->second.push_back(o);
            }
            result.sections = std::move(sections);
        }
    } catch (...) {
        result.error = QVDB_ERROR(ErrorKind::makeInternalError(std::current_exception()),
                                  "fetchResults(_:sectionNameKeyPath:completionBlock:)");
    }
    completionBlock(result);
}

// In a writable context the objects are the newer side, so they are written out. In a reading one
// the registered rows are reread whatever the generation says.
void ObjectContext::refreshAndMergeAllObjects() {
    std::lock_guard lock(mutex_);
    if (writable_) {
        flush();
        return;
    }
    applyStaleKeys(true);
}

// Answers when exactly one label has the name; none or several give null, so an ambiguous name is
// not settled by chance.
std::shared_ptr<ManagedObject> ObjectContext::label(const QString& name) {
    auto list = fetchObjects(FetchRequest(QVEntityName::label, Predicate::equal("name", name)));
    return list.size() == 1 ? list.front() : nullptr;
}

} // namespace qv::db
