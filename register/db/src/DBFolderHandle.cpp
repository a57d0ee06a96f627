#include "DBFolderHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/StackSearches.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

namespace qv::reg {

using namespace qv::db;

namespace {

std::optional<QVariantList> fetchedList(const QVariantMap& answer) {
    const QVariant v = answer.value(kFetchedResultsKey);
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    return v.toList();
}

template <typename F> void transact(const char* label, F&& body) {
    QVLOG_INFO("%s Start", label);
    DataStackManager* stack = DataStackManager::shared();
    if (stack) {
        try {
            stack->performAndWait([&](TransactionContext& t) { body(t, *stack); });
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s catch exception. %s", label, e.what());
            throw DBFolderError(QStringLiteral("DB CoreData Error"), 27);
        }
    }
    QVLOG_INFO("%s End", label);
}

std::shared_ptr<QVFolderMO> folderOf(TransactionContext& t, DataStackManager& s, const QString& objID) {
    const auto id = s.managedObjectID(objID);
    const auto folder = id ? t.fetchExistingObject<QVFolderMO>(*id) : nullptr;
    if (!folder) throw DBFolderError(QStringLiteral("DB folder no found"), 13);
    return folder;
}

} // namespace

void DBFolderHandle::initFolder(ActionInfo& info) {
    QVLOG_INFO("initFolder Start");
    DataStackManager* stack = DataStackManager::shared();
    const auto list = stack ? fetchedList(StackSearches::searchAllTopLevelItems(*stack, true)) : std::nullopt;
    if (list)
        info.set("_outFolders", *list);
    else
        info.fields.remove(QStringLiteral("_outFolders"));
    QVLOG_INFO("initFolder End");
}

void DBFolderHandle::searchFolder(ActionInfo& info) {
    QVLOG_INFO("searchFolder Start");
    DataStackManager* stack = DataStackManager::shared();
    const auto id = stack ? stack->managedObjectID(info.value("_inObjectID").toString()) : std::nullopt;
    if (id)
        if (const auto list = fetchedList(StackSearches::searchSubFolders(*stack, *id)))
            info.set("_outFolders", *list);
    QVLOG_INFO("searchFolder End");
}

void DBFolderHandle::orderFolder(ActionInfo& info) {
    const QVariant ids = info.value("_inFolderID");
    if (ids.typeId() != QMetaType::QVariantList && ids.typeId() != QMetaType::QStringList) {
        QVLOG_INFO("orderFolder Start");
        QVLOG_INFO("orderFolder End");
        return;
    }
    const QStringList list = ids.toStringList();
    transact("orderFolder", [&](TransactionContext& t, DataStackManager& s) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto folder = folderOf(t, s, list[i]);
            if (folder->integerValue(QStringLiteral("sortIndex")) == i) continue;
            folder->setValue("sortIndex", qlonglong(i));
            if (const ObjectPtr alias = folder->object(QStringLiteral("folderAlias")))
                alias->setValue("sortIndex", qlonglong(i));
        }
    });
}

void DBFolderHandle::unwrapFolder(ActionInfo& info) {
    transact("unwrapFolder", [&](TransactionContext& t, DataStackManager& s) {
        folderOf(t, s, info.value("_inObjectID").toString())
            ->setValue("isExpanded", qv::plist::variantAsBool(info.value("_inUnwrapState")).value_or(false));
    });
}

} // namespace qv::reg
