// Favourite and invoice flags of contents, and the option lists behind the metadata panel.

#include "DBContentHandle.h"

#include "MessageValues.h"
#include "TaskInfoFromDazu.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/OptionOperations.h"
#include "QVDBManager/Options.h"
#include "QVDBManager/StackSearches.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDateTime>

namespace qv::reg {

using namespace qv::db;

namespace {

// One store transaction of a content request in the handle's frame: start and end logs, the
// saved changes into `outField` (when given), any failure logged and raised as 27.
template <typename F> void transact(const char* label, ActionInfo& info, const char* outField, F&& body) {
    QVLOG_INFO("%s Start", label);
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) {
        // A store that cannot be opened changed nothing: the caller is told so.
        QVLOG_ERROR("%s catch exception. the store is not open", label);
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    // Stays empty when outField is null, so a request without an output field hands the store no
    // save handler.
    TransactionContext::DidSaveHandler keep;
    if (outField)
        keep = [&info, outField](TransactionContext&, const SaveInfo& saved) {
            info.set(outField, DictionaryForm::asDictionaryForUI(&saved));
        };
    try {
        stack->performAndWait([&](TransactionContext& t) { body(t, *stack); }, std::move(keep));
    } catch (const std::exception& e) {
        // Every std::exception that leaves the body ends here and goes on as kCoreData, whatever
        // code it carried; the original text survives in the log alone.
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    QVLOG_INFO("%s End", label);
}

// Resolves a request's file id to its record. An id that is not a string, does not resolve or has
// no record raises an error instead of returning null, so callers use the result without a test.
std::shared_ptr<QVContentMO> contentOf(TransactionContext& t, DataStackManager& stack,
                                       const QVariant& objID) {
    const auto id =
        objID.typeId() == QMetaType::QString ? stack.managedObjectID(objID.toString()) : std::nullopt;
    const auto content = id ? t.fetchExistingObject<QVContentMO>(*id) : nullptr;
    if (!content) throw DBContentError(QStringLiteral("DB file no found"), 12);
    return content;
}

// A missing value, or one that cannot be read as a boolean, counts as false.
bool flagOf(const QVariant& v) {
    return qv::plist::variantAsBool(v).value_or(false);
}

} // namespace

// A request without a readable _inFavorite therefore clears the favourite mark rather than leaving
// it as it was.
void DBContentHandle::beFavoriteContent(ActionInfo& info) {
    transact("beFavoriteContent", info, "_outFile", [&](TransactionContext& t, DataStackManager& s) {
        contentOf(t, s, info.value("_inFileID"))->setValue("isFavorite", flagOf(info.value("_inFavorite")));
    });
}

// Sets the invoice flag as 1 or 0. The sync status is replaced only where reserveInteger1 is
// already non-zero: 0 stays 0, any other value becomes dataSyncStatus. The modification date moves
// on each successful call, even when the flag keeps its value.
void DBContentHandle::beInvoiceContent(ActionInfo& info, int64_t dataSyncStatus) {
    transact("beInvoiceContent", info, "_outFile", [&](TransactionContext& t, DataStackManager& s) {
        const auto c = contentOf(t, s, info.value("_inFileID"));
        c->setValue("reserveInteger0", flagOf(info.value("_inInvoice")) ? 1 : 0);
        // A content that was never synchronised stays so.
        if (c->integerValue(QStringLiteral("reserveInteger1")) != 0)
            c->setValue("reserveInteger1", qlonglong(dataSyncStatus));
        c->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
    });
}

// Applies a map of option edits in one transaction. A missing _inListInfo is logged and ignored,
// while a value of another type raises an error. The saved changes are not handed back, since no
// output field is given.
void DBContentHandle::fileListManager(ActionInfo& info) {
    const QVariant edits = info.value("_inListInfo");
    if (edits.typeId() != QMetaType::QVariantMap) {
        QVLOG_INFO("fileListManager Start");
        QVLOG_ERROR("fileListManager InfoData Error. %s", edits.isValid() ? "not a dictionary" : "nil");
        QVLOG_INFO("fileListManager End");
        if (edits.isValid())
            throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
        return;
    }
    transact("fileListManager", info, nullptr, [&](TransactionContext& t, DataStackManager&) {
        const QVariantMap m = edits.toMap();
        // The whole map is checked before the first edit is applied, so one entry that is neither
        // a map nor a list stops the request with nothing updated.
        for (auto it = m.begin(); it != m.end(); ++it)
            if (it.value().typeId() != QMetaType::QVariantMap &&
                it.value().typeId() != QMetaType::QVariantList) {
                QVLOG_ERROR("fileListManager InfoData Error. %s", qUtf8Printable(it.key()));
                throw DBContentError(QStringLiteral("InfoData Error"), 12);
            }
        OptionOperations::updateOptions(t, m);
    });
}

// Creates an option, below a parent when _inMetaID leads to one, and puts the saved changes into
// _outMetas.
void DBContentHandle::addContentMetaData(ActionInfo& info) {
    transact("addContentMetaData", info, "_outMetas", [&](TransactionContext& t, DataStackManager& s) {
        ObjectPtr parent;
        const QVariant parentID = info.value("_inMetaID");
        // With no string id, or with one that does not resolve, parent stays null and the option
        // is requested without a parent.
        if (parentID.typeId() == QMetaType::QString)
            if (const auto id = s.managedObjectID(parentID.toString())) parent = t.fetchExistingObject(*id);
        // A parent that is no option (a content, a folder) would hang the new option off it.
        if (parent && !OptionEntity::isOption(*parent))
            throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
        OptionOperations::createOptionIfNotExists(t, info.value("_inMetaOptionType").toString(),
                                                  info.value("_inMetaName").toString(), parent);
    });
}

// Removes the listed options, but only after the whole request has the expected shape: a map whose
// values all read as string lists. Anything else returns without an error and without opening a
// transaction. A map with one good list and one plain number thus removes nothing.
void DBContentHandle::delContentMetaData(ActionInfo& info) {
    const QVariant ids = info.value("_inMetaIDs");
    if (ids.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap m = ids.toMap();
    for (auto it = m.begin(); it != m.end(); ++it)
        if (!stringListOf(it.value())) return;
    transact("delContentMetaData", info, nullptr,
             [&](TransactionContext& t, DataStackManager&) { OptionOperations::removeOptions(t, m); });
}

namespace {
// Copies the fetched part of a search result into the request. Without a map under that key,
// _outMetaInfos keeps what it held before.
void keepFetched(ActionInfo& info, const QVariantMap& result) {
    const QVariant fetched = result.value(kFetchedResultsKey);
    if (fetched.typeId() == QMetaType::QVariantMap) info.set("_outMetaInfos", fetched);
}
} // namespace

// Unlike the changes made through transact, a store that is not open raises no error here: the
// output is simply not set. An exception from the search is not caught and reaches the caller.
void DBContentHandle::initContentMetaData(ActionInfo& info) {
    QVLOG_INFO("initContentMetaData Start");
    if (DataStackManager* stack = DataStackManager::shared())
        keepFetched(info,
                    OptionSearches::searchOptions(*stack, info.value("_inMetaOptionType").toStringList()));
    QVLOG_INFO("initContentMetaData End");
}

// Works like initContentMetaData, narrowed by keyword and limit. A missing keyword reaches the
// search as an empty string and a missing limit as 0.
void DBContentHandle::searchMetaCandidates(ActionInfo& info) {
    QVLOG_INFO("searchMetaCandidates Start");
    if (DataStackManager* stack = DataStackManager::shared())
        keepFetched(info, OptionSearches::searchCandidates(
                              *stack, info.value("_inMetaOptionType").toStringList(),
                              info.value("_inKeyWord").toString(), info.value("_inLimitCount").toLongLong()));
    QVLOG_INFO("searchMetaCandidates End");
}

} // namespace qv::reg
