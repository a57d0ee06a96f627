// The home application's label, folder-list, metadata, list-manager, trash, home and user folder,
// user-data export and import, and delete requests. Each
// member is a row of one table: the request keys it copies into its records, the output fields the
// executor writes, and how each reply key is kept from the reported records.

#include "TaskInfoFromDazu.h"

#include "DBController.h"
#include "MessageValues.h"
#include "RequestKeys.h"
#include "SettingsLookups.h"

#include "qv/plist/QtPlist.h"

#include <vector>

namespace qv::reg {

namespace {

using namespace action;

// How a request value is read; a value of another type leaves the field at its initial value.
enum class Read {
    // Taken only when the value already holds a QString; a number is not turned into text.
    String,
    StringList,
    // Taken only when the value holds a QVariantMap; otherwise the record field is not written.
    Map,
    Bool,      // a number, non-zero for true; false when absent
    Int,       // 0 when absent
    IsOne,     // whether the number is 1
    FlagTrue,  // a number, non-zero for true; true when absent
    BoolValue, // a Boolean only; no value otherwise
};

// One value copied from the request into a record: readValue reads the request's key in the given
// way, and record stores the result under field. Several rows may use the same key with different
// ways of reading, as METAIDS does, which is a string list for an edit and a map for a delete.
struct Input {
    const char* key;
    const char* field;
    Read read;
};

// A field given a starting value in each new record, before the inputs are copied. Most are
// outputs, but _inAllItem of the trash rows is set in the same way.
struct OutField {
    const char* field;
    QVariant initial; // invalid: no value
};

// How add merges the value of a reported record into the value kept for a reply key. Replace and
// KeepLast differ only when the record has no value: Replace holds on to the earlier one, KeepLast
// drops it.
enum class Keep {
    Replace,     // the record's value replaces the kept one when it has a value
    KeepLast,    // the record's value, with or without one
    CollectAll,  // appended from every record
    WhenOK,      // appended from records that succeeded
    WhenFailed,  // appended from records that failed
    Fixed,       // never changes
    AppendLists, // the record's list appended to the kept one
};

// One key of the reply and the record field that feeds it. outField may be null, as for LABELS of
// the label order, where the keep rule is Fixed and the initial value is sent as it is.
struct ReplyKey {
    const char* key;
    const char* outField;
    Keep keep;
    QVariant initial; // invalid: the key is left out until it has a value
};

// How many records a request makes: One makes a single record without an item id, PerItem one for
// each id listed under itemsKey, and Trash one for each id in FILEIDS or, with ALL_ITEM, for each
// id from the trash source.
enum class Records { One, PerItem, Trash };

// One row of the table, describing a whole request. Rows are written as positional aggregates, so
// the order of the members here matters: a new member belongs at the end with a default value, or
// the existing rows would fill the wrong fields.
struct ListMember {
    const char* action;
    const char* recordClass;
    std::vector<Input> inputs;
    std::vector<OutField> outs;
    std::vector<ReplyKey> reply;
    Records records = Records::One;
    bool replaceOptions = false; // REPLACE_OPTION paired with FILEIDS by position
    bool ocrLanguage = false;    // _inOCRLang: the home settings' document language
    // The defaults suit requests that list files. The book raw data row replaces both this key and
    // the field below, and has to spell out the flags before them because the values are
    // positional.
    const char* itemsKey = "FILEIDS";
    const char* itemField = "_inFileID";
};

// An invalid QVariant. As the initial value of a reply key it keeps the key out of the reply until
// a record supplies a value, whereas kEmptyList and kEmptyMap send the key with an empty
// container.
const QVariant kNone;
const QVariant kEmptyList = QVariantList();
const QVariant kEmptyMap = QVariantMap();

// The table is built on the first call and lives until the program ends. TaskInfoListRequest holds
// a reference to its row, so the rows must not be moved or copied into a temporary.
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
         Records::PerItem},
        {ACTION_FILE_LABEL_REMOVE,
         "ActionInfo_ACTION_FILE_LABEL_REMOVE",
         {{"LABEL_ID", "_inLabelID", Read::String}},
         {{"_outFile", kEmptyMap}},
         {{"FILES", "_outFile", Keep::CollectAll, kEmptyList}},
         Records::PerItem},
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
        {ACTION_ROOT_CHANGE,
         "ActionInfo_ACTION_ROOT_CHANGE",
         {{"PATH", "_inPath", Read::String},
          {"MOVEDATA", "_inMoveData", Read::FlagTrue},
          {"OLDHOME_ACCESS", "_inOldDazuAccess", Read::FlagTrue},
          {"ISDELSYNCDATA", "_isDelSyncedData", Read::BoolValue}},
         {{"_outFolder", kEmptyMap}},
         {{"FOLDER", "_outFolder", Keep::KeepLast, kEmptyMap}},
         Records::One,
         false,
         true},
        {ACTION_USERFOLDER_ADD,
         "ActionInfo_ACTION_USERFOLDER_ADD",
         {{"PATH", "_inPath", Read::String}},
         {{"_outFolder", kEmptyMap}},
         {{"FOLDER", "_outFolder", Keep::KeepLast, kEmptyMap}},
         Records::One,
         false,
         true},
        {ACTION_IMP_CHECKCONTINUE,
         "ACTION_IMP_CHECK_CONTINUE",
         {},
         {{"_outContinueKind", 0}},
         {{"CONTINUE_RESULT", "_outContinueKind", Keep::KeepLast, 0}}},
        {ACTION_EXP_CHECKCONTINUE,
         "ACTION_EXP_CHECK_CONTINUE",
         {},
         {{"_outContinueKind", 0}},
         {{"CONTINUE_RESULT", "_outContinueKind", Keep::KeepLast, 0}}},
        {ACTION_IMP_CHECKMERGE,
         "ACTION_IMP_CHECK_MERGE",
         {{"DST_FOLDER_ID", "_inDstFolderObjID", Read::String},
          {"DST_FOLDER_PATH", "_inDstFolderPath", Read::String},
          {"EXPORTINFO_FILE", "_inExportInfoPath", Read::String}},
         {{"_outMergeKind", 0}},
         {{"MERGE_RESULT", "_outMergeKind", Keep::KeepLast, 0},
          {"FOLDER_NAME", "_outNewFolderName", Keep::KeepLast, kNone}}},
        {ACTION_EXP_CALCULATE_SIZE,
         "ACTION_EXP_CALCULATESIZE",
         {{"FOLDERID", "_inFolderObjID", Read::String}},
         {{"_outContentCount", 0},
          {"_outContentFileSizes", qint64(0)},
          {"_outContentManagedSizes", qint64(0)}},
         {{"COUNT", "_outContentCount", Keep::KeepLast, kNone},
          {"FILESIZES", "_outContentFileSizes", Keep::KeepLast, kNone},
          {"MANAGERSIZES", "_outContentManagedSizes", Keep::KeepLast, qint64(0)}}},
        {ACTION_CONTENT_IMPORT,
         "ActionInfo_ACTION_CONTENTIMPORT",
         {{"DST_FOLDER_ID", "_inDstFolderObjID", Read::String},
          {"NEED_META_INFO", "_inImportMetaInfo", Read::Int},
          {"DST_FOLDER_PATH", "_inSourceFolderPath", Read::String},
          {"CONTINUE_RESULT", "_inIsContinue", Read::IsOne},
          {"EXPORTINFO_FILE", "_inExportFilePath", Read::String},
          {"ZIP_FILE", "_inZipFilePath", Read::String},
          {"MERGE_OPTION", "_inIsMerge", Read::IsOne}},
         {{"_outFolders", kEmptyList}, {"_outFiles", kEmptyList}},
         {{"FOLDERS", "_outFolders", Keep::AppendLists, kEmptyList},
          {"FILES", "_outFiles", Keep::AppendLists, kEmptyList},
          {"IMPRESULT_FILE", "_outImportInfoFile", Keep::KeepLast, kNone}}},
        {ACTION_CONTENT_EXPORT,
         "ActionInfo_ACTION_CONTENTEXPORT",
         {{"FOLDERID", "_inFolderObjID", Read::String},
          {"EXPORT_DATA_FILE", "_inFilePath", Read::String},
          {"NEED_META_INFO", "_inExportMetaInfo", Read::Int},
          {"CONTINUE_RESULT", "_inIsContinue", Read::IsOne}},
         {},
         {}},
        {ACTION_USERFOLDER_ORDER,
         "ActionInfo_ACTION_USERFOLDER_ORDER",
         {{"FOLDERIDS", "_inFolderIDs", Read::StringList}},
         {},
         {}},
        {ACTION_USERFOLDER_REMOVE,
         "ActionInfo_ACTION_USERFOLDER_REMOVE",
         {{"OBJECTID", "_inObjectID", Read::String}, {"ISDELSYNCDATA", "_isDelSyncedData", Read::BoolValue}},
         {{"_outFolder", kEmptyMap}},
         {{"FOLDER", "_outFolder", Keep::KeepLast, kEmptyMap}}},
        {ACTION_ROOT_CHANGE_CHECK,
         "ActionInfo_ACTION_ROOT_CHANGE_CHECK",
         {{"PATH", "_inPath", Read::String}},
         {},
         {}},
        {ACTION_USERFOLDER_ROOT_ADD,
         "ActionInfo_ACTION_USERFOLDER_ROOT_ADD",
         {{"PATH", "_inPath", Read::String}},
         {{"_outFolder", kEmptyMap}},
         {{"FOLDER", "_outFolder", Keep::KeepLast, kEmptyMap}}},
        {ACTION_RAWDATA_DELETE, "ActionInfo_ACTION_RAWDATA_DELETE", {}, {}, {}},
        {ACTION_BOOK_RAWDATA_DELETE,
         "ActionInfo_ACTION_BOOK_RAWDATA_DELETE",
         {},
         {{"_outFile", kEmptyMap}},
         {{"FILES", "_outFile", Keep::WhenOK, kEmptyList}},
         Records::PerItem,
         false,
         false,
         "OBJECTIDS",
         "_inObjectID"},
        {ACTION_FILE_DELETE,
         "ActionInfo_ACTION_FILE_DELETE",
         {{"ISDELSYNCDATA", "_isDelSyncedData", Read::BoolValue}},
         {{"_outFile", kEmptyMap}},
         {{"FILES", "_outFile", Keep::WhenOK, kEmptyList}},
         Records::PerItem},
    };
    return table;
}

// Integer and Boolean fields have their initial value when the request has none; the others are
// left without a value.
QVariant readValue(const QVariant& v, Read read) {
    switch (read) {
    case Read::String:
        // There is no conversion: a value of another type becomes an invalid QVariant, which
        // record takes as a sign not to write the field.
        return v.typeId() == QMetaType::QString ? v : QVariant();
    case Read::StringList:
        if (const auto list = stringListOf(v)) return *list;
        return {};
    case Read::Map:
        return v.typeId() == QMetaType::QVariantMap ? v : QVariant();
    case Read::Bool:
        return qv::plist::variantAsBool(v).value_or(false);
    case Read::Int:
        // A missing or unreadable number becomes 0, so an Int input is written to the record in
        // every case.
        return qint64(qv::plist::variantAsInteger(v).value_or(0));
    case Read::IsOne:
        // Compares an optional with 1, and an empty optional is unequal to it. CONTINUE_RESULT of
        // 1 therefore gives true, while 0, 2 or a missing value gives false.
        return qv::plist::variantAsInteger(v) == 1;
    case Read::FlagTrue:
        // Differs from Bool only in the default: a root change request without MOVEDATA has
        // _inMoveData set to true.
        return qv::plist::variantAsBool(v).value_or(true);
    case Read::BoolValue:
        // The three outcomes stay apart: true, false, or no field at all when the request has no
        // Boolean.
        return v.typeId() == QMetaType::Bool ? v : QVariant();
    }
    return {};
}

// Holds the function that lists the ids in the trash, by default a query through DBController. It
// returns a reference so that setTrashIdsSource can assign another function to the same static
// object.
std::function<std::optional<QStringList>()>& trashIdsSource() {
    static std::function<std::optional<QStringList>()> source = [] {
        return DBController::getAllObjIDsInTrash();
    };
    return source;
}

// Serves each row of the table with the same code: init builds the records, add merges reported
// records into kept_, and convertToReturnDictionary copies kept_ into the reply. The behaviour of
// a single request is therefore changed in its row, not here.
class TaskInfoListRequest : public TaskInfoFromDazu {
public:
    explicit TaskInfoListRequest(const ListMember& member) : member_(member) {}

    void init(const QVariantMap& taskInfo) override {
        // kept_ runs parallel to member_.reply, one value per reply key at the same index. add and
        // convertToReturnDictionary index it without a check, so init has to run before either of
        // them.
        kept_.clear();
        for (const ReplyKey& k : member_.reply)
            kept_.push_back(k.initial);
        TaskInfoFromDazu::init(taskInfo);

        // Empty optional and empty list mean different things for a trash request: the first is no
        // list at all, the second a list without ids.
        std::optional<QStringList> fileIDs;
        switch (member_.records) {
        case Records::One:
            // A single record goes out at once, and _totalCount stays as the base init left it.
            _actionInfoList.push_back(record(taskInfo));
            return;
        case Records::PerItem:
            // A missing id list counts as an empty one here, so the request ends with no records
            // and passes through to the total below.
            fileIDs = stringListOf(taskInfo.value(QLatin1String(member_.itemsKey))).value_or(QStringList());
            break;
        case Records::Trash:
            // ALL_ITEM is turned into one record per id at this point, and ids sent along in
            // FILEIDS are then ignored. The records' _inAllItem keeps the false from the table.
            if (qv::plist::variantAsBool(taskInfo.value("ALL_ITEM")).value_or(false))
                fileIDs = trashIdsSource()();
            else
                fileIDs = stringListOf(taskInfo.value("FILEIDS"));
            if (!fileIDs) return; // no record; the task controller answers
            break;
        }
        const QVariantList options = taskInfo.value("REPLACE_OPTION").toList();
        for (qsizetype i = 0; i < fileIDs->size(); ++i) {
            // The inputs shared by the whole request are read again for each record, so a file
            // label request with three file ids gives three records with the same _inLabelID and
            // different _inFileID values.
            auto r = record(taskInfo);
            r->set(member_.itemField, fileIDs->at(i));
            // The option is looked up by the position of the id, so the id at index 2 goes with
            // the option at index 2. Among the rows, only the trash return asks for this.
            if (member_.replaceOptions) r->set("_inReplaceOption", integerAt(options, i));
            _actionInfoList.push_back(r);
        }
        _totalCount = int64_t(_actionInfoList.size());
    }

    void add(const ActionInfoPtr& item, ActionErr code) override {
        // The tally takes in each reported code, even when there is no record to read outputs
        // from.
        tally(code);
        if (!item) return;
        for (size_t i = 0; i < member_.reply.size(); ++i) {
            const ReplyKey& k = member_.reply[i];
            // A null outField has to be caught before the lookup, since a Fixed key names no
            // record field.
            const QVariant out = k.outField ? item->value(k.outField) : QVariant();
            switch (k.keep) {
            case Keep::Replace:
                if (out.isValid()) kept_[i] = out;
                break;
            case Keep::KeepLast:
                // A record without a value makes the kept one invalid, and the key then drops out
                // of the reply even if its initial value was an empty map.
                kept_[i] = out;
                break;
            case Keep::CollectAll:
                append(i, out);
                break;
            case Keep::WhenOK:
                // WhenOK and WhenFailed usually read the same field for two keys, so a record
                // lands in exactly one list: for a trash removal, in FILES on success and in
                // ERROR_FILES otherwise.
                if (code == ActionErr::ActErr_OK) append(i, out);
                break;
            case Keep::WhenFailed:
                if (code != ActionErr::ActErr_OK) append(i, out);
                break;
            case Keep::Fixed:
                break;
            case Keep::AppendLists:
                // Joins lists instead of nesting them: a kept list of two folders and a record
                // with one more give a list of three. A record without a list adds nothing.
                kept_[i] = kept_[i].toList() + out.toList();
                break;
            }
        }
    }

    QVariantMap convertToReturnDictionary() const override {
        // The base reply comes first, so a key of the table replaces a base entry of the same
        // name.
        QVariantMap reply = TaskInfoFromDazu::convertToReturnDictionary();
        for (size_t i = 0; i < member_.reply.size(); ++i)
            if (kept_[i].isValid()) reply.insert(QLatin1String(member_.reply[i].key), kept_[i]);
        return reply;
    }

private:
    // Builds one record from the row. Starting values are written before inputs, so if a row named
    // the same field in both, the request's value would win.
    ActionInfoPtr record(const QVariantMap& taskInfo) const {
        auto r = std::make_shared<ActionInfo>();
        r->className = QString::fromLatin1(member_.recordClass);
        for (const OutField& o : member_.outs)
            if (o.initial.isValid()) r->set(o.field, o.initial);
        for (const Input& in : member_.inputs) {
            const QVariant v = readValue(taskInfo.value(QLatin1String(in.key)), in.read);
            // An invalid value is skipped rather than stored, which leaves the field unset or at
            // its starting value.
            if (v.isValid()) r->set(in.field, v);
        }
        // The language comes from the settings file and not from the request, and is always the
        // one for Doc content, whatever the folder will hold.
        if (member_.ocrLanguage)
            r->set("_inOCRLang", qint64(getOCRLanguageFromSettingFile(QVContentType::Doc)));
        return r;
    }
    // Adds one entry to the list kept for reply key i. An output without a value goes in as an
    // empty map, so the list keeps one entry for each record passed here.
    void append(size_t i, const QVariant& out) {
        // toList returns a copy, so the longer list has to be written back to kept_.
        QVariantList list = kept_[i].toList();
        list.append(out.isValid() ? out : QVariant(QVariantMap()));
        kept_[i] = list;
    }

    // A reference to a row of the static table, not a copy; it stays valid because that table is
    // never destroyed before the program ends.
    const ListMember& member_;
    std::vector<QVariant> kept_;
};

} // namespace

// Searches the rows from the top and takes the first whose action matches exactly. Each call makes
// a new request object, and an unknown name gives nullptr.
std::shared_ptr<TaskInfoFromDazu> makeListRequest(const QString& actionName) {
    for (const ListMember& m : members())
        if (actionName == QLatin1String(m.action)) return std::make_shared<TaskInfoListRequest>(m);
    return nullptr;
}

// Replaces the source for later trash requests in the whole process. It must hold a callable
// function, because calling an empty std::function throws std::bad_function_call. A source that
// returns no list makes init stop without creating records.
void setTrashIdsSource(std::function<std::optional<QStringList>()> source) {
    trashIdsSource() = std::move(source);
}

} // namespace qv::reg
