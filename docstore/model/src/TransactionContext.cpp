/*
 * Carries out changes inside a write transaction: creates and deletes objects through an
 * ObjectContext, runs raw SQL on the writer connection and keeps the version row current. Creating
 * objects and running SQL need a writable context with an open transaction and throw otherwise;
 * deletions look the object up in the context first and skip what is not found. The constructor
 * fills a table of number generators keyed by kind, whose entries append() can replace.
 */
#include "QVDBManager/TransactionContext.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"

#include "StoreCore.h"

namespace qv::db {

// Maps entity names to lists of ID strings for three groups; the three keys are present even when
// a group is empty.
QVariantMap SaveInfo::userInfo() const {
    auto part = [](const std::map<QString, std::vector<ObjectPtr>>& m) {
        QVariantMap out;
        for (const auto& [entity, list] : m) {
            QStringList ids;
            for (const auto& o : list)
                ids << o->stringObjectID();
            out.insert(entity, ids);
        }
        return out;
    };
    return {{"inserted", part(inserted)}, {"updated", part(updated)}, {"deleted", part(deleted)}};
}

TransactionContext::TransactionContext(DataStackManager& stack, std::shared_ptr<ObjectContext> context)
    : stack_(&stack), context_(std::move(context)) {
    for (auto k : {GeneratorKind::categorySequence, GeneratorKind::categoryID, GeneratorKind::cardNumberID,
                   GeneratorKind::cardTypeID, GeneratorKind::currencySignID, GeneratorKind::paymentMethodID,
                   GeneratorKind::vendorID, GeneratorKind::taxCategoryID, GeneratorKind::taxTypeID})
        append(std::make_unique<IndexGenerator>(attributeKey(k), *this), k);
}

TransactionContext::~TransactionContext() = default;

void TransactionContext::append(std::unique_ptr<QVGenerator> generator, GeneratorKind kind) {
    generators_[rawValue(kind)] = std::move(generator);
}

QVCoreDataError TransactionContext::notSupported(const QString& entityName) {
    // A known entity is reported by its class name, an unknown one by the name given.
    const auto* e = Model::shared().entity(entityName);
    return QVDB_ERROR(ErrorKind::makeParam("Not support the moType:" + (e ? e->className : entityName)),
                      "create(_:attributeSetter:)");
}

QVCoreDataError TransactionContext::notExist(const QString& id, const char* function) {
    return QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(id), QString::fromLatin1(function));
}

ObjectPtr TransactionContext::insert(const QString& entityName) {
    const auto* e = Model::shared().entity(entityName);
    if (!e) throw notSupported(entityName);
    if (!context_->isWritable() || !context_->isInTransaction())
        throw QVDB_ERROR(
            ErrorKind::makeParam(QStringLiteral("Objects can only be created inside a transaction")),
            "create(_:attributeSetter:)");
    return context_->insertObject(*e);
}

void TransactionContext::deleteObject(const ObjectPtr& object) {
    // What gets deleted is the object this context finds, not the pointer passed in.
    if (auto o = context_->fetchExistingObject(object)) context_->deleteObject(o.get());
}

void TransactionContext::deleteObjects(const std::vector<ObjectPtr>& objects) {
    for (const auto& o : objects)
        deleteObject(o);
}

void TransactionContext::deleteObjectIDs(const std::vector<ObjectID>& ids) {
    for (const auto& id : ids)
        if (auto o = context_->fetchExistingObject(id)) context_->deleteObject(o.get());
}

void TransactionContext::deleteStringObjectIDs(const QStringList& ids) {
    std::vector<ObjectID> list;
    // Strings that give no ID are skipped, and the rest are collected before the first deletion.
    for (const auto& s : ids)
        if (auto id = context_->managedObjectID(s)) list.push_back(*id);
    deleteObjectIDs(list);
}

std::vector<QVariantList> TransactionContext::execute(const QString& sql, const QVariantList& values) {
    static const QString fn = QStringLiteral("execute(_:values:)");
    if (!context_->isWritable() || !context_->isInTransaction())
        throw QVDB_ERROR(
            ErrorKind::makeParam(QStringLiteral("Statements can only be run inside a transaction")), fn);
    std::lock_guard lock(context_->mutex_);
    detail::Connection& w = *context_->store_->writer;
    try {
        // Pending object changes are written first so that the SQL sees them. The change count is
        // read after that, so the flush does not count towards ranWrites_; a statement that alters
        // no rows, such as a SELECT, leaves the flag as it was.
        context_->flush();
        const sqlite3_int64 before = sqlite3_total_changes64(w.handle());
        auto rows = w.rows(sql, values);
        if (sqlite3_total_changes64(w.handle()) != before) ranWrites_ = true;
        return rows;
    } catch (const QVCoreDataError&) {
        // This error already carries its own kind and place, so it is not wrapped again.
        throw;
    } catch (...) {
        throw QVDB_ERROR(ErrorKind::makeInternalError(std::current_exception()), fn);
    }
}

std::shared_ptr<QVDBVersionInfoMO>
TransactionContext::updateDBVersion(const std::optional<DBVersion>& current, const DBVersion& v) {
    // Without current, the row for v itself is looked up, so a repeated call reuses it. With
    // current, that version's row is rewritten to v. If no row matches, a new one is created.
    const DBVersion match = current.value_or(v);
    auto pred = Predicate::andPredicate({Predicate::equal("dbVersion", double(match.dbVersion)),
                                         Predicate::equal("dbLevel", double(match.dbLevel)),
                                         Predicate::equal("dbRelease", double(match.dbRelease)),
                                         Predicate::equal("platform", rawValue(Platform::mac))});
    auto rows = context_->fetchObjects<QVDBVersionInfoMO>(FetchRequest(QVEntityName::dbVersionInfo, pred));
    auto row = rows.empty() ? create<QVDBVersionInfoMO>() : rows.front();
    row->setValue("dbVersion", double(v.dbVersion));
    row->setValue("dbLevel", double(v.dbLevel));
    row->setValue("dbRelease", double(v.dbRelease));
    // Version 1.5 at level 2 gives V1.5L2; the release is not part of the text.
    row->setValue("dbVL", QString::asprintf("V%.1fL%.0f", double(v.dbVersion), double(v.dbLevel)));
    row->setValue("platform", rawValue(Platform::mac));
    return row;
}

} // namespace qv::db
