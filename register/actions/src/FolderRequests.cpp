// The home application's folder requests: add, rename, remove and move folders of the managed tree.

#include "TaskInfoFromDazu.h"

#include "MessageValues.h"
#include "RequestKeys.h"
#include "SettingsLookups.h"

#include "qv/plist/QtPlist.h"

namespace qv::reg {

namespace {

using namespace action;

// Turns one folder request of the home application into action records and gathers their outcomes
// into the reply. init reads the request map and queues a single record for an add or a rename,
// but one record per folder id for a remove or a move. add then takes a reported record with its
// result code and files its output according to the kind, and convertToReturnDictionary builds the
// reply from what add has stored. makeFolderRequest maps the action name to the kind, which stays
// the same for the object's life.
class TaskInfoFolderRequest : public TaskInfoFromDazu {
public:
    enum class Kind { Add, Rename, Remove, Move };
    explicit TaskInfoFolderRequest(Kind kind) : kind_(kind) {}

    void init(const QVariantMap& taskInfo) override {
        TaskInfoFromDazu::init(taskInfo);
        // The stored results are emptied before new records are built, so a repeated init does not
        // mix the folders of two requests in one reply.
        retFolder_.reset();
        retFolders_.clear();
        retErrorFolders_.clear();
        retFiles_.clear();
        retDSTFolderID_ = stringValueOf(taskInfo, "DST_FOLDER_ID");
        switch (kind_) {
        case Kind::Add: {
            auto r = record("ActionInfo_ACTION_FOLDER_ADD");
            r->set("_inFolderName", taskInfo.value("FOLDER_NAME"));
            r->set("_inDSTFolderID", taskInfo.value("DST_FOLDER_ID"));
            r->set("_inOption", qint64(0));
            _actionInfoList.push_back(r);
            // Add and Rename leave before the loop over FOLDERIDS and before _totalCount is set
            // below, so their count stays as the base init left it.
            return;
        }
        case Kind::Rename: {
            retDSTFolderID_.reset();
            auto r = record("ActionInfo_ACTION_FOLDER_RENAME");
            r->set("_inFolderID", taskInfo.value("FOLDERID"));
            r->set("_inFolderName", taskInfo.value("FOLDER_NAME"));
            _actionInfoList.push_back(r);
            return;
        }
        case Kind::Remove:
        case Kind::Move:
            break;
        }
        const QStringList ids = stringListOf(taskInfo.value("FOLDERIDS")).value_or(QStringList());
        const QVariantList options = taskInfo.value("REPLACE_OPTION").toList();
        const QVariant delSynced = taskInfo.value("ISDELSYNCDATA");
        // Read once for the whole request and only for Remove; the Local used for Move is never
        // written to a record.
        const DazuFolderType folderType =
            kind_ == Kind::Remove ? getFolderTypeFromSettingFile() : DazuFolderType::Local;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            auto r = record(kind_ == Kind::Remove ? "ActionInfo_ACTION_FOLDER_REMOVE"
                                                  : "ActionInfo_ACTION_FOLDER_MOVE");
            r->set("_inFolderID", ids[i]);
            if (kind_ == Kind::Remove) {
                // Only a real Boolean is passed on; a number such as 1 leaves the field unset.
                if (delSynced.typeId() == QMetaType::Bool) r->set("_isDelSyncedData", delSynced.toBool());
                r->set("_inDazuFolderType", qint64(folderType));
                r->set("_outFiles", QVariantList());
            } else {
                r->set("_inDSTFolderID", retDSTFolderID_ ? QVariant(*retDSTFolderID_) : QVariant());
                // Options pair with ids by position: the record for ids[1] asks for the option at
                // index 1.
                r->set("_inReplaceOption", integerAt(options, i));
            }
            _actionInfoList.push_back(r);
        }
        _totalCount = int64_t(_actionInfoList.size());
    }

    void add(const ActionInfoPtr& item, ActionErr code) override {
        // Counted before the null check, so a result reported without a record still enters the
        // tally.
        tally(code);
        if (!item) return;
        const QVariantMap out = item->value("_outFolder").toMap();
        switch (kind_) {
        case Kind::Add:
        case Kind::Rename:
            retFolder_ = out;
            break;
        case Kind::Remove:
            // The result code is not looked at here. A record starts with an empty _outFolder, so
            // one that was never filled in adds no folder.
            if (!out.isEmpty()) retFolders_.append(out);
            retFiles_.append(item->value("_outFiles").toList());
            break;
        // The code decides between FOLDERS and ERROR_FOLDERS. Empty maps are kept too, so the two
        // lists together have one entry per reported record.
        case Kind::Move:
            (code == ActionErr::ActErr_OK ? retFolders_ : retErrorFolders_).append(out);
            break;
        }
    }

    QVariantMap convertToReturnDictionary() const override {
        QVariantMap reply = TaskInfoFromDazu::convertToReturnDictionary();
        switch (kind_) {
        case Kind::Add:
            if (retDSTFolderID_) reply.insert("DST_FOLDER_ID", *retDSTFolderID_);
            // An add reply has FOLDER even when no record was reported, as an empty map; a rename
            // reply leaves the key out in that case.
            reply.insert("FOLDER", retFolder_.value_or(QVariantMap()));
            break;
        case Kind::Rename:
            if (retFolder_) reply.insert("FOLDER", *retFolder_);
            break;
        case Kind::Remove:
            reply.insert("FOLDERS", retFolders_);
            reply.insert("FILES", retFiles_);
            break;
        case Kind::Move:
            if (retDSTFolderID_) reply.insert("DST_FOLDER_ID", *retDSTFolderID_);
            reply.insert("FOLDERS", retFolders_);
            reply.insert("ERROR_FOLDERS", retErrorFolders_);
            break;
        }
        return reply;
    }

private:
    static ActionInfoPtr record(const char* className) {
        auto r = std::make_shared<ActionInfo>();
        r->className = QString::fromLatin1(className);
        r->set("_outFolder", QVariantMap());
        return r;
    }
    Kind kind_;
    std::optional<QVariantMap> retFolder_;
    QVariantList retFolders_;
    QVariantList retErrorFolders_;
    QVariantList retFiles_;
    std::optional<QString> retDSTFolderID_;
};

} // namespace

// Names are compared exactly, and one that is none of the four gives nullptr.
std::shared_ptr<TaskInfoFromDazu> makeFolderRequest(const QString& actionName) {
    using K = TaskInfoFolderRequest::Kind;
    if (actionName == QLatin1String(ACTION_FOLDER_ADD))
        return std::make_shared<TaskInfoFolderRequest>(K::Add);
    if (actionName == QLatin1String(ACTION_FOLDER_RENAME))
        return std::make_shared<TaskInfoFolderRequest>(K::Rename);
    if (actionName == QLatin1String(ACTION_FOLDER_REMOVE))
        return std::make_shared<TaskInfoFolderRequest>(K::Remove);
    if (actionName == QLatin1String(ACTION_FOLDER_MOVE))
        return std::make_shared<TaskInfoFolderRequest>(K::Move);
    return nullptr;
}

} // namespace qv::reg
