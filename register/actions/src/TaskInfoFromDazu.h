#pragma once

// The request descriptor of a home request: what every member of the family reads, tallies and
// answers, and the check every home message passes before any work.

#include "FileNames.h"
#include "TaskVocabulary.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qv::reg {

// The store and file-system looks the check makes; each answers "no" when it cannot tell.
struct ValidationLookups {
    // True when the identifier names a stored content.
    std::function<bool(const QString& objID)> isContentObjID;
    // True when the folder is registered as a user folder.
    std::function<bool(const QString& folderPath)> isUserFolderAdded;
    // TskErr_OK, TskErr_DazuFolder_Invalid or TskErr_DazuFolder_Exist.
    std::function<TaskError(const QString& folderPath)> isInvalidDazuFolder;
    // True when the folder cannot serve as a user folder.
    std::function<bool(const QString& folderPath)> isInvalidUserFolder;
    std::function<bool(int64_t)> isOCRLanguage;
    std::function<bool(int64_t)> isReceiptOCRLanguage;
};

// One action record: its class name and its fields by name ("_inFileID", "_outFile", ...). The
// descriptor owns it; the executor shares it while its action runs and writes the _out fields.
struct ActionInfo {
    QString className;
    QVariantMap fields;
    QVariant value(const char* field) const { return fields.value(QLatin1String(field)); }
    void set(const char* field, const QVariant& v) { fields.insert(QLatin1String(field), v); }
};
using ActionInfoPtr = std::shared_ptr<ActionInfo>;

class TaskInfoFromDazu {
public:
    TaskInfoFromDazu() = default;
    virtual ~TaskInfoFromDazu() = default;

    std::optional<QString> _actionName;
    std::optional<QString> _sessionID;
    int64_t _totalCount = 1;
    int64_t _completeCount = 0;
    std::optional<QString> _processsessionID;
    TaskError _retErrorCode = TaskError::TskErr_OK;
    std::vector<ActionErr> _errorCodeList;
    std::vector<ActionInfoPtr> _actionInfoList;

    virtual void init(const QVariantMap& taskInfo);
    virtual void add(const ActionInfoPtr& returnItem, ActionErr withErrorCode);
    virtual QVariantMap convertToReturnDictionary() const;

    // The check of a home message: TskErr_OK lets it through.
    static TaskError checkKeyValue(const QVariantMap& taskInfo);
    static TaskError checkKeyValue(const QVariantMap& taskInfo, const ValidationLookups& lookups);
    static void setDefaultLookups(ValidationLookups lookups);

protected:
    // The error tally every add starts with.
    void tally(ActionErr code);
};

// The descriptor of a home request by its ACTION: a member of the family where this build has one,
// else the base descriptor (which makes no action record).
std::shared_ptr<TaskInfoFromDazu> makeTaskInfoFromDazu(const QVariantMap& taskInfo);

// The descriptor of a request to take over contents edited in a preview, or null for another action.
std::shared_ptr<TaskInfoFromDazu> makeEditRequest(const QString& actionName);

// The descriptor of a page editor's result saved as a new content (A3 merge, JPEG collection
// edit), or null for another action.
std::shared_ptr<TaskInfoFromDazu> makePageEditRequest(const QString& actionName);

// The descriptor of a folder request (add, rename, remove, move), or null for another action.
std::shared_ptr<TaskInfoFromDazu> makeFolderRequest(const QString& actionName);

// The descriptor of a label, folder-list, metadata, list-manager or trash request, or null for
// another action.
std::shared_ptr<TaskInfoFromDazu> makeListRequest(const QString& actionName);
// Where the trash requests take their ids when they ask for every trashed content (the store by
// default).
void setTrashIdsSource(std::function<std::optional<QStringList>()> source);

// The undo work of a cancelled home task: one record per item its actions had finished, in
// finishing order, each naming the task's action and the item.
class TaskInfoCancelFromHome {
public:
    TaskInfoCancelFromHome(const QString& actionName, const QVariantList& finishContentList);
    QVariantList _contentInfoList;
    std::vector<ActionInfoPtr> _actionInfoList;
};

// The reply that says a cancelled home task has finished.
QVariantMap cancelFromHomeReturnDictionary();

} // namespace qv::reg

// Action records travel to their executors and back in the executors' QVariant fields.
Q_DECLARE_METATYPE(qv::reg::ActionInfoPtr)
