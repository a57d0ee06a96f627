#pragma once

// The frame of the folder handle's changing calls: one store transaction, its failure logged and
// turned into the folder error 27, and the saved changes into "_outFolder" when asked for.

#include "DBFolderHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"
#include "QVLog/QVLog.h"

namespace qv::reg::folderframe {

using namespace qv::db;

template <typename F> void transact(const char* label, F&& body, ActionInfo* out = nullptr) {
    QVLOG_INFO("%s Start", label);
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) {
        // A store that cannot be opened changed nothing: the caller is told so.
        QVLOG_ERROR("%s catch exception. the store is not open", label);
        throw DBFolderError(QStringLiteral("DB CoreData Error"), 27);
    }
    {
        TransactionContext::DidSaveHandler keep;
        if (out)
            keep = [out](TransactionContext&, const SaveInfo& saved) {
                out->set("_outFolder", DictionaryForm::asDictionaryForUI(&saved));
            };
        try {
            stack->performAndWait([&](TransactionContext& t) { body(t, *stack); }, std::move(keep));
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s catch exception. %s", label, e.what());
            throw DBFolderError(QStringLiteral("DB CoreData Error"), 27);
        }
    }
    QVLOG_INFO("%s End", label);
}

inline std::shared_ptr<QVFolderMO> folderOf(TransactionContext& t, DataStackManager& s,
                                            const QString& objID) {
    const auto id = s.managedObjectID(objID);
    const auto folder = id ? t.fetchExistingObject<QVFolderMO>(*id) : nullptr;
    if (!folder) throw DBFolderError(QStringLiteral("DB folder no found"), 13);
    return folder;
}

} // namespace qv::reg::folderframe
