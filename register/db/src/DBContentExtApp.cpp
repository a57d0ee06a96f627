// The application a content was last sent to.

#include "DBContentHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

using namespace qv::db;

// Stores the path on the content and returns the saved changes, or an empty map when the same path
// was already there. The lambda reports through found and changed, because it runs inside the
// store call and cannot return a result itself.
QVariantMap DBContentHandle::updateContentExtAppPath(const QString& appPath, const QString& fileID) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    QVariantMap changes;
    bool found = false;
    bool changed = false;
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                const auto id = stack->managedObjectID(fileID);
                const auto content = id ? t.fetchExistingObject<QVContentMO>(*id) : nullptr;
                if (!content) return;
                found = true;
                const QVariant now = content->value(QStringLiteral("reserveText1"));
                // The type test matters for an empty appPath: a null value also converts to an
                // empty string, but is still overwritten.
                if (now.typeId() == QMetaType::QString && now.toString() == appPath) return;
                content->setValue("reserveText1", appPath);
                changed = true;
            },
            [&changes](TransactionContext&, const SaveInfo& saved) {
                changes = DictionaryForm::asDictionaryForUI(&saved);
            });
    } catch (const std::exception& e) {
        QVLOG_ERROR("updateContentExtAppPath catch exception. %s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    // Raised outside the try block, so the catch above cannot replace code 12 with kCoreData.
    if (!found) throw DBContentError(QStringLiteral("DB file no found"), 12);
    return changed ? changes : QVariantMap();
}

} // namespace qv::reg
