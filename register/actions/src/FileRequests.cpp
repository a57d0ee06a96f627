// The home application's file requests: one action record per listed item (or one for the
// request), and the reply built from the records as their actions are reported.

#include "TaskInfoFromDazu.h"

#include "MessageValues.h"
#include "RequestKeys.h"
#include "SettingsLookups.h"

#include "qv/plist/QtPlist.h"

#include <QUuid>

namespace qv::reg {

namespace {

// The pattern decides both how add() stores a reported record and which keys
// convertToReturnDictionary() writes, so the two switches must be changed together.
enum class AddPattern { KeepLast, CollectAll, SplitByOutcome, Search };

// One row describes one ACTION string. The request class has no subclass per action and branches
// on these columns instead, so a new file action starts with a row here.
struct FileMember {
    const char* action;
    const char* recordClass;
    const char* listKey; // one record per element; nullptr: one record for the request
    // Read only when listKey is set, which is why the rows without a list leave it null.
    const char* itemField;
    AddPattern pattern;
    bool destination; // DST_FOLDER_ID and REPLACE_OPTION
    bool newContentID;
    FileActionType kind;
};

using namespace action;
const FileMember kMembers[] = {
    {ACTION_FILE_IMPORT, "ActionInfo_ACTION_FILE_IMPORT", "FILES", "_inFile", AddPattern::SplitByOutcome,
     true, true, FileActionType::Import},
    {ACTION_FILE_RENAME, "ActionInfo_ACTION_FILE_RENAME", nullptr, nullptr, AddPattern::KeepLast, false,
     false, FileActionType::Rename},
    {ACTION_FILE_REMOVE, "ActionInfo_ACTION_FILE_REMOVE", "FILEIDS", "_inFileID", AddPattern::CollectAll,
     false, false, FileActionType::MoveToTrash},
    {ACTION_FILE_MOVE, "ActionInfo_ACTION_FILE_MOVE", "FILEIDS", "_inFileID", AddPattern::SplitByOutcome,
     true, false, FileActionType::Move},
    {ACTION_FILE_COPY, "ActionInfo_ACTION_FILE_COPY", "FILEIDS", "_inFileID", AddPattern::SplitByOutcome,
     true, true, FileActionType::Copy},
    {ACTION_FILE_FAVORITE, "ActionInfo_ACTION_FILE_FAVORITE", "FILEIDS", "_inFileID", AddPattern::CollectAll,
     false, false, FileActionType::Favorite},
    {ACTION_FILE_INVOICE, "ActionInfo_ACTION_FILE_INVOICE", "FILEIDS", "_inFileID", AddPattern::CollectAll,
     false, false, FileActionType::Invoice},
    {ACTION_FILE_SEARCH, "ActionInfo_ACTION_FILE_SEARCH", nullptr, nullptr, AddPattern::Search, false, false,
     FileActionType::Search},
    {ACTION_FILE_DATASYNC, "ActionInfo_ACTION_FILE_DATASYNC", nullptr, nullptr, AddPattern::CollectAll, false,
     false, FileActionType::FileDataSync},
};

QString newContentID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

class TaskInfoFileRequest : public TaskInfoFromDazu {
public:
    // The row is kept by reference, which holds because kMembers has static storage. A row built
    // on the stack would dangle once the request outlives it.
    explicit TaskInfoFileRequest(const FileMember& member) : member_(member) {}

    // Clears the reply state, then makes the records in the order of the request's list. The paths
    // that return early do not reach the _totalCount assignment at the end and keep what the base
    // init left there.
    void init(const QVariantMap& taskInfo) override {
        TaskInfoFromDazu::init(taskInfo);
        retFiles_.clear();
        retErrorFiles_.clear();
        retFile_.clear();
        outAIResults_.clear();
        retDSTFolderID_.reset();
        const auto dst = taskInfo.value("DST_FOLDER_ID");
        // A DST_FOLDER_ID that is not a string counts as absent: the records then get a null
        // variant and this class adds no such key to the reply.
        if (member_.destination && dst.typeId() == QMetaType::QString) retDSTFolderID_ = dst.toString();
        // The string_view makes this a comparison of characters; two plain const char* would
        // compare addresses.
        if (member_.action == std::string_view(ACTION_FILE_DATASYNC)) {
            // No record: a data-sync request of the home list has no executor of its own in this
            // engine and is answered with TskErr_NoHandleObject.
            return;
        }
        // Only the rename and search rows get this far. The data-sync row has no listKey either,
        // but has returned above.
        if (!member_.listKey) {
            auto r = record();
            if (member_.kind == FileActionType::Rename) {
                r->set("_inFileID", taskInfo.value("FILEID"));
                r->set("_inName", taskInfo.value("NAME"));
                r->set("_inReplaceOption", 0);
            } else {
                r->set("_inSearch", taskInfo.value("SEARCH"));
                if (const auto paths = stringListOf(taskInfo.value("RELATIONSHIP_KEYPATHS")))
                    r->set("_relationshipKeyPaths", *paths);
            }
            _actionInfoList.push_back(r);
            return;
        }
        // A list that is missing or cannot be converted becomes an empty one, so the loop below
        // adds no record.
        const QStringList items =
            stringListOf(taskInfo.value(QLatin1String(member_.listKey))).value_or(QStringList());
        const QVariantList options = taskInfo.value("REPLACE_OPTION").toList();
        // Looked up for every list action but used only for Favorite and Invoice. A value that
        // does not convert to a boolean ends up as false in the record.
        const auto flag = qv::plist::variantAsBool(
            taskInfo.value(member_.kind == FileActionType::Favorite ? "FAVORITE" : "ISINVOICE"));
        const QVariant delSynced = taskInfo.value("ISDELSYNCDATA");
        // Read once for the whole request.
        const int64_t ocrLanguage =
            member_.kind == FileActionType::Import ? getOCRLanguageFromSettingFile(QVContentType::Doc) : 0;
        // Only MoveToTrash reads this setting; for the other kinds Local is a filler that no
        // record receives.
        const DazuFolderType folderType = member_.kind == FileActionType::MoveToTrash
                                              ? getFolderTypeFromSettingFile()
                                              : DazuFolderType::Local;
        for (qsizetype i = 0; i < items.size(); ++i) {
            auto r = record();
            r->set(member_.itemField, items[i]);
            if (member_.destination) {
                r->set("_inDSTFolderID", retDSTFolderID_ ? QVariant(*retDSTFolderID_) : QVariant());
                // REPLACE_OPTION runs parallel to the item list. With FILEIDS [A, B] and options
                // [1, 0], A takes the option at index 0, which is 1, and B the one at index 1,
                // which is 0.
                r->set("_inReplaceOption", integerAt(options, i));
            }
            // Generated inside the loop so that each record has an id of its own; one value made
            // before the loop would be shared by all items.
            if (member_.newContentID) r->set("_inContentID", newContentID());
            if (member_.kind == FileActionType::Import) r->set("_inOCRLang", qint64(ocrLanguage));
            if (member_.kind == FileActionType::MoveToTrash) {
                // The field stays unset unless the request sent a real boolean, so "not given"
                // remains distinct from false.
                if (delSynced.typeId() == QMetaType::Bool) r->set("_isDelSyncedData", delSynced.toBool());
                r->set("_inDazuFolderType", qint64(folderType));
            }
            if (member_.kind == FileActionType::Favorite) r->set("_inFavorite", flag.value_or(false));
            if (member_.kind == FileActionType::Invoice) r->set("_inInvoice", flag.value_or(false));
            _actionInfoList.push_back(r);
        }
        _totalCount = int64_t(_actionInfoList.size());
    }

    // The code is tallied before the null check, so a report without a record still counts but
    // adds nothing to the reply lists.
    void add(const ActionInfoPtr& item, ActionErr code) override {
        tally(code);
        if (!item) return;
        const QVariantMap out = item->value("_outFile").toMap();
        switch (member_.pattern) {
        case AddPattern::KeepLast:
            retFile_ = out;
            break;
        case AddPattern::CollectAll:
            // The code is not looked at here: a failed item also lands in FILES, with whatever its
            // _outFile holds.
            retFiles_.append(out);
            break;
        // If the second of three items fails, FILES gets two entries and ERROR_FILES one, each
        // list in the order of the reports and not of the request.
        case AddPattern::SplitByOutcome:
            (code == ActionErr::ActErr_OK ? retFiles_ : retErrorFiles_).append(out);
            break;
        case AddPattern::Search:
            // Tests for the key, not for content: a report without it keeps the earlier list,
            // while an empty list replaces it.
            if (item->fields.contains("_outFiles")) retFiles_ = item->value("_outFiles").toList();
            if (item->fields.contains("_outAIResults")) outAIResults_ = item->value("_outAIResults").toList();
            break;
        }
    }

    // Lists are inserted even when empty, so a reader finds FILES present when nothing succeeded.
    QVariantMap convertToReturnDictionary() const override {
        QVariantMap reply = TaskInfoFromDazu::convertToReturnDictionary();
        switch (member_.pattern) {
        case AddPattern::KeepLast:
            reply.insert("FILE", retFile_);
            break;
        case AddPattern::CollectAll:
            reply.insert("FILES", retFiles_);
            break;
        case AddPattern::SplitByOutcome:
            if (retDSTFolderID_) reply.insert("DST_FOLDER_ID", *retDSTFolderID_);
            reply.insert("FILES", retFiles_);
            reply.insert("ERROR_FILES", retErrorFiles_);
            break;
        case AddPattern::Search:
            reply.insert("FILES", retFiles_);
            reply.insert("AICONTENTIDS", outAIResults_);
            break;
        }
        return reply;
    }

private:
    // The empty _outFile map is what add() passes on for a record whose result is never filled in.
    ActionInfoPtr record() const {
        auto r = std::make_shared<ActionInfo>();
        r->className = QString::fromLatin1(member_.recordClass);
        r->set("_outFile", QVariantMap());
        return r;
    }
    const FileMember& member_;
    QVariantList retFiles_;
    QVariantList retErrorFiles_;
    QVariantMap retFile_;
    QVariantList outAIResults_;
    std::optional<QString> retDSTFolderID_;
};

} // namespace

// The table is searched first, then the edit, page edit, folder and list factories are asked in
// turn until one gives an object. An unknown or non-string ACTION falls back to the base class, so
// the result is never null.
std::shared_ptr<TaskInfoFromDazu> makeTaskInfoFromDazu(const QVariantMap& taskInfo) {
    const QVariant a = taskInfo.value("ACTION");
    std::shared_ptr<TaskInfoFromDazu> d;
    if (a.typeId() == QMetaType::QString) {
        for (const FileMember& m : kMembers)
            if (a.toString() == QLatin1String(m.action)) d = std::make_shared<TaskInfoFileRequest>(m);
        if (!d) d = makeEditRequest(a.toString());
        if (!d) d = makePageEditRequest(a.toString());
        if (!d) d = makeFolderRequest(a.toString());
        if (!d) d = makeListRequest(a.toString());
    }
    if (!d) d = std::make_shared<TaskInfoFromDazu>();
    // Called after construction because init is virtual: a call from the base constructor would
    // not reach the override.
    d->init(taskInfo);
    return d;
}

} // namespace qv::reg
