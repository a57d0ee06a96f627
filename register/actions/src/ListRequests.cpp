// The home application's label, folder-list, metadata, list-manager and trash requests. Each
// member is a row of one table: the request keys it copies into its records, the output fields the
// executor writes, and how each reply key is kept from the reported records.

#include "TaskInfoFromDazu.h"

#include "DBController.h"
#include "MessageValues.h"
#include "RequestKeys.h"

#include "qv/plist/QtPlist.h"

#include <vector>

namespace qv::reg {

namespace {

using namespace action;

// How a request value is read; a value of another type leaves the field at its initial value.
enum class Read { String, StringList, Map, Bool, Int };

struct Input {
    const char* key;
    const char* field;
    Read read;
};

struct OutField {
    const char* field;
    QVariant initial; // invalid: no value
};

enum class Keep {
    Replace,    // the record's value replaces the kept one when it has a value
    KeepLast,   // the record's value, with or without one
    CollectAll, // appended from every record
    WhenOK,     // appended from records that succeeded
    WhenFailed, // appended from records that failed
    Fixed,      // never changes
};

struct ReplyKey {
    const char* key;
    const char* outField;
    Keep keep;
    QVariant initial; // invalid: the key is left out until it has a value
};

enum class Records { One, PerFileID, Trash };

struct ListMember {
    const char* action;
    const char* recordClass;
    std::vector<Input> inputs;
    std::vector<OutField> outs;
    std::vector<ReplyKey> reply;
    Records records = Records::One;
    bool replaceOptions = false; // REPLACE_OPTION paired with FILEIDS by position
};

const QVariant kNone;
const QVariant kEmptyList = QVariantList();
const QVariant kEmptyMap = QVariantMap();

const std::vector<ListMember>& members() {
    static const std::vector<ListMember> table{
        {ACTION_FOLDER_INIT,
         "ActionInfo_ACTION_FOLDER_INIT",
         {},
         {{"_outDSTFolderID", QString("")}},
         {{"DST_FOLDER_ID", "_outDSTFolderID", Keep::KeepLast, QString("")},
          {"FOLDERS", "_outFolders", Keep::Replace, kEmptyList}}},
        {ACTION_FOLDER_SEARCH,
         "ActionInfo_ACTION_FOLDER_SEARCH",
         {{"OBJECTID", "_inObjectID", Read::String}},
         {},
         {{"FOLDERS", "_outFolders", Keep::Replace, kEmptyList}}},
        {ACTION_FOLDER_ORDER,
         "ActionInfo_ACTION_FOLDER_ORDER",
         {{"FOLDERIDS", "_inFolderID", Read::StringList}},
         {},
         {}},
        {ACTION_FOLDER_UNWRAP,
         "ActionInfo_ACTION_FOLDER_UNWRAP",
         {{"OBJECTID", "_inObjectID", Read::String}, {"UNWRAP_STATE", "_inUnwrapState", Read::Bool}},
         {},
         {}},
        {ACTION_LABEL_ADD,
         "ActionInfo_ACTION_LABEL_ADD",
         {{"LABEL_NAME", "_inLabelName", Read::String}},
         {{"_outLabel", kEmptyMap}},
         {{"LABEL", "_outLabel", Keep::KeepLast, kNone}}},
        {ACTION_LABEL_REMOVE,
         "ActionInfo_ACTION_LABEL_REMOVE",
         {{"LABEL_ID", "_inLabelID", Read::String}},
         {{"_outLabel", kEmptyMap}},
         {{"LABEL", "_outLabel", Keep::KeepLast, kNone}}},
        {ACTION_LABEL_RENAME,
         "ActionInfo_ACTION_LABEL_RENAME",
         {{"LABEL_NAME", "_inLabelName", Read::String}, {"LABEL_ID", "_inLabelID", Read::String}},
         {{"_outLabel", kEmptyMap}},
         {{"LABEL", "_outLabel", Keep::KeepLast, kNone}}},
        {ACTION_LABEL_ORDER,
         "ActionInfo_ACTION_LABEL_ORDER",
         {{"LABEL_IDS", "_inLabelIDs", Read::StringList}},
         {},
         {{"LABELS", nullptr, Keep::Fixed, kEmptyList}}},
        {ACTION_LABEL_INIT,
         "ActionInfo_ACTION_LABEL_INIT",
         {},
         {},
         {{"DST_FOLDER_ID", "_outDSTLabelID", Keep::KeepLast, kNone},
          {"LABELS", "_outLabels", Keep::Replace, kEmptyList}}},
        {ACTION_FILE_LABEL_ADD,
         "ActionInfo_ACTION_FILE_LABEL_ADD",
         {{"LABEL_ID", "_inLabelID", Read::String}, {"NEW_LABEL_NAME", "_inNewLabelName", Read::String}},
         {{"_outFile", kEmptyMap}, {"_outNewLabel", kEmptyMap}},
         {{"NEW_LABEL", "_outNewLabel", Keep::KeepLast, kEmptyMap},
          {"FILES", "_outFile", Keep::CollectAll, kEmptyList}},
         Records::PerFileID},
        {ACTION_FILE_LABEL_REMOVE,
         "ActionInfo_ACTION_FILE_LABEL_REMOVE",
         {{"LABEL_ID", "_inLabelID", Read::String}},
         {{"_outFile", kEmptyMap}},
         {{"FILES", "_outFile", Keep::CollectAll, kEmptyList}},
         Records::PerFileID},
        {ACTION_FILE_METADATA_INIT,
         "ActionInfo_ACTION_FILE_METADATA_INIT",
         {{"METAOPTIONTYPE", "_inMetaOptionType", Read::StringList}},
         {{"_outErrorMetas", kEmptyMap}, {"_outMetaInfos", kEmptyMap}},
         {{"ERROR_METAS", "_outErrorMetas", Keep::KeepLast, kEmptyMap},
          {"METAINFOS", "_outMetaInfos", Keep::KeepLast, kEmptyMap}}},
        {ACTION_FILE_METADATA_EDIT,
         "ActionInfo_ACTION_FILE_METADATA_EDIT",
         {{"METAIDS", "_inMetaIDs", Read::StringList},
          {"METAINFOKIND", "_inMetaInfoKind", Read::Map},
          {"METAINFO_RESULT_SOURCE", "_inMetaInfoSource", Read::Int}},
         {{"_outMetas", kEmptyList}},
         {{"METAS", "_outMetas", Keep::KeepLast, kEmptyList}}},
        {ACTION_FILE_METADATA_DELETE,
         "ActionInfo_ACTION_FILE_METADATA_DELETE",
         {{"METAIDS", "_inMetaIDs", Read::Map}},
         {},
         {}},
        {ACTION_FILE_METADATA_ADD,
         "ActionInfo_ACTION_FILE_METADATA_ADD",
         {{"METAOPTIONTYPE", "_inMetaOptionType", Read::String},
          {"METANAME", "_inMetaName", Read::String},
          {"METAID", "_inMetaID", Read::String}},
         {{"_outMetas", kEmptyMap}},
         {{"ERROR_METAS", "_outMetas", Keep::WhenFailed, kEmptyList},
          {"METAS", "_outMetas", Keep::WhenOK, kEmptyList}}},
        {ACTION_FILE_METADATA_SEARCH_CANDIDATES,
         "ActionInfo_ACTION_FILE_METADATA_SEARCH_CANDIDATES",
         {{"METAOPTIONTYPE", "_inMetaOptionType", Read::StringList},
          {"KEY_WORD", "_inKeyWord", Read::String},
          {"LIMIT_COUNT", "_inLimitCount", Read::Int},
          {"ISKEYWORDSEARCH", "_inIsKeyWordSearch", Read::Bool},
          {"CANDIDATEPREDICATE", "_candidatePredicate", Read::Map}},
         {{"_outErrorMetas", kEmptyMap}, {"_outMetaInfos", kEmptyMap}},
         {{"ERROR_METAS", "_outErrorMetas", Keep::KeepLast, kEmptyMap},
          {"METAINFOS", "_outMetaInfos", Keep::KeepLast, kEmptyMap}}},
        {ACTION_FILE_LIST_MANAGER,
         "ActionInfo_ACTION_FILE_LIST_MANAGER",
         {{"LIST_INFO", "_inListInfo", Read::Map}},
         {},
         {}},
        {ACTION_TRASH_RETURN,
         "ActionInfo_ACTION_TRASH_RETURN",
         {},
         {{"_inAllItem", false}, {"_outFile", kEmptyMap}},
         {{"FILES", "_outFile", Keep::CollectAll, kEmptyList}},
         Records::Trash,
         true},
        {ACTION_TRASH_REMOVE,
         "ActionInfo_ACTION_TRASH_REMOVE",
         {},
         {{"_inAllItem", false}, {"_outFile", kEmptyMap}},
         {{"ERROR_FILES", "_outFile", Keep::WhenFailed, kEmptyList},
          {"FILES", "_outFile", Keep::WhenOK, kEmptyList}},
         Records::Trash},
    };
    return table;
}

// Integer and Boolean fields start at 0 and false; the others without a value.
QVariant readValue(const QVariant& v, Read read) {
    switch (read) {
    case Read::String:
        return v.typeId() == QMetaType::QString ? v : QVariant();
    case Read::StringList:
        if (const auto list = stringListOf(v)) return *list;
        return {};
    case Read::Map:
        return v.typeId() == QMetaType::QVariantMap ? v : QVariant();
    case Read::Bool:
        return qv::plist::variantAsBool(v).value_or(false);
    case Read::Int:
        return qint64(qv::plist::variantAsInteger(v).value_or(0));
    }
    return {};
}

std::function<std::optional<QStringList>()>& trashIdsSource() {
    static std::function<std::optional<QStringList>()> source = [] {
        return DBController::getAllObjIDsInTrash();
    };
    return source;
}

class TaskInfoListRequest : public TaskInfoFromDazu {
public:
    explicit TaskInfoListRequest(const ListMember& member) : member_(member) {}

    void init(const QVariantMap& taskInfo) override {
        kept_.clear();
        for (const ReplyKey& k : member_.reply)
            kept_.push_back(k.initial);
        TaskInfoFromDazu::init(taskInfo);

        std::optional<QStringList> fileIDs;
        switch (member_.records) {
        case Records::One:
            _actionInfoList.push_back(record(taskInfo));
            return;
        case Records::PerFileID:
            fileIDs = stringListOf(taskInfo.value("FILEIDS")).value_or(QStringList());
            break;
        case Records::Trash:
            if (qv::plist::variantAsBool(taskInfo.value("ALL_ITEM")).value_or(false))
                fileIDs = trashIdsSource()();
            else
                fileIDs = stringListOf(taskInfo.value("FILEIDS"));
            if (!fileIDs) return; // no record; the task controller answers
            break;
        }
        const QVariantList options = taskInfo.value("REPLACE_OPTION").toList();
        for (qsizetype i = 0; i < fileIDs->size(); ++i) {
            auto r = record(taskInfo);
            r->set("_inFileID", fileIDs->at(i));
            if (member_.replaceOptions)
                r->set("_inReplaceOption",
                       qint64(i < options.size() ? qv::plist::variantAsInteger(options[i]).value_or(0) : 0));
            _actionInfoList.push_back(r);
        }
        _totalCount = int64_t(_actionInfoList.size());
    }

    void add(const ActionInfoPtr& item, ActionErr code) override {
        tally(code);
        if (!item) return;
        for (size_t i = 0; i < member_.reply.size(); ++i) {
            const ReplyKey& k = member_.reply[i];
            const QVariant out = k.outField ? item->value(k.outField) : QVariant();
            switch (k.keep) {
            case Keep::Replace:
                if (out.isValid()) kept_[i] = out;
                break;
            case Keep::KeepLast:
                kept_[i] = out;
                break;
            case Keep::CollectAll:
                append(i, out);
                break;
            case Keep::WhenOK:
                if (code == ActionErr::ActErr_OK) append(i, out);
                break;
            case Keep::WhenFailed:
                if (code != ActionErr::ActErr_OK) append(i, out);
                break;
            case Keep::Fixed:
                break;
            }
        }
    }

    QVariantMap convertToReturnDictionary() const override {
        QVariantMap reply = TaskInfoFromDazu::convertToReturnDictionary();
        for (size_t i = 0; i < member_.reply.size(); ++i)
            if (kept_[i].isValid()) reply.insert(QLatin1String(member_.reply[i].key), kept_[i]);
        return reply;
    }

private:
    ActionInfoPtr record(const QVariantMap& taskInfo) const {
        auto r = std::make_shared<ActionInfo>();
        r->className = QString::fromLatin1(member_.recordClass);
        for (const OutField& o : member_.outs)
            if (o.initial.isValid()) r->set(o.field, o.initial);
        for (const Input& in : member_.inputs) {
            const QVariant v = readValue(taskInfo.value(QLatin1String(in.key)), in.read);
            if (v.isValid()) r->set(in.field, v);
        }
        return r;
    }
    void append(size_t i, const QVariant& out) {
        QVariantList list = kept_[i].toList();
        list.append(out.isValid() ? out : QVariant(QVariantMap()));
        kept_[i] = list;
    }

    const ListMember& member_;
    std::vector<QVariant> kept_;
};

} // namespace

std::shared_ptr<TaskInfoFromDazu> makeListRequest(const QString& actionName) {
    for (const ListMember& m : members())
        if (actionName == QLatin1String(m.action)) return std::make_shared<TaskInfoListRequest>(m);
    return nullptr;
}

void setTrashIdsSource(std::function<std::optional<QStringList>()> source) {
    trashIdsSource() = std::move(source);
}

} // namespace qv::reg
