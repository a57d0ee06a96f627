// The home application's request to take over contents edited in a preview or an outside editor:
// one action record per content whose files changed or went missing since the store recorded them.

#include "TaskInfoFromDazu.h"
#include "TaskInfoScanEdit.h"

#include "LanguageCodes.h"
#include "MessageValues.h"
#include "RequestKeys.h"

#include "DBController.h"

namespace qv::reg {

namespace {

// Turns the requested IDs into action records in init, gathers each outcome in add and adds the
// gathered lists to the base reply in convertToReturnDictionary.
class TaskInfoEditFromPreview : public TaskInfoFromDazu {
public:
    void init(const QVariantMap& taskInfo) override {
        TaskInfoFromDazu::init(taskInfo);
        retFiles_.clear();
        retErrorFiles_.clear();
        retDSTFolderID_.reset();
        for (const QString& id : stringListOf(taskInfo.value("FILEIDS")).value_or(QStringList())) {
            const auto contentID = DBController::getContentIDByObjID(id, true);
            // IDs without a content and contents whose files are unchanged are dropped silently:
            // they get no record and appear in neither reply list.
            if (!contentID) continue;
            if (!contentFilesChanged(id)) continue;
            auto r = std::make_shared<ActionInfo>();
            r->className = QStringLiteral("ActionInfo_ACTION_FILE_EDIT_FROM_PREVIEW");
            r->set("_inFileID", id);
            const auto lang = DBController::getOcrLangInDB(*contentID);
            // 99 is sent when the store holds no language for the content.
            r->set("_inOCRLang", qlonglong(lang ? convertLangStringToInt(*lang) : 99));
            r->set("_outFile", QVariantMap());
            _actionInfoList.push_back(r);
        }
        // Counts the records made, not the IDs asked for: five IDs with two changed contents give
        // 2.
        _totalCount = int64_t(_actionInfoList.size());
    }
    void add(const ActionInfoPtr& item, ActionErr code) override {
        // Tallied before the null check, so an outcome without a record still counts.
        tally(code);
        if (!item) return;
        const QVariant folder = item->value("_outDSTFolderID");
        // The last item decides: each call replaces the folder, and an item without a string value
        // clears what an earlier one set.
        retDSTFolderID_ =
            folder.typeId() == QMetaType::QString ? std::optional<QString>(folder.toString()) : std::nullopt;
        (code == ActErr_OK ? retFiles_ : retErrorFiles_).append(item->value("_outFile").toMap());
    }
    QVariantMap convertToReturnDictionary() const override {
        QVariantMap reply = TaskInfoFromDazu::convertToReturnDictionary();
        reply.insert("FILES", retFiles_);
        reply.insert("ERROR_FILES", retErrorFiles_);
        if (retDSTFolderID_) reply.insert("DST_FOLDER_ID", *retDSTFolderID_);
        return reply;
    }

private:
    QVariantList retFiles_, retErrorFiles_;
    std::optional<QString> retDSTFolderID_;
};

} // namespace

std::shared_ptr<TaskInfoFromDazu> makeEditRequest(const QString& actionName) {
    if (actionName == QLatin1String(action::ACTION_FILE_EDIT_FROM_PREVIEW))
        return std::make_shared<TaskInfoEditFromPreview>();
    // A null result tells the caller that the action name is not handled here.
    return nullptr;
}

} // namespace qv::reg
