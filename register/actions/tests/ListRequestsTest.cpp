// Label, folder-list, metadata, list-manager and trash descriptors: the records made from the
// request, and the reply kept from the reported records.
#include "TaskInfoFromDazu.h"

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// Drives the home request descriptors from request to reply with no executor behind them. A
// typical test builds a request map, gives it to makeTaskInfoFromDazu, checks the records and
// _totalCount, then plays the executor: it sets _out fields on a record and passes it to add with
// a result code. The reply is compared as a whole map, so an extra key fails just as a wrong value
// does. Outputs must be set before add, which collects them at that moment. The trash id source is
// set outside the descriptors, so TrashSource swaps it for one scope.
QVariantMap request(const char* action, QVariantMap keys = {}) {
    keys.insert("ACTION", QString::fromLatin1(action));
    keys.insert("SESSIONID", "S");
    return keys;
}
// The part of a reply that these actions share: the request's ACTION with _RE appended, the
// session id that request() puts in, and the numeric error code. For example,
// base("ACTION_LABEL_ADD", 3) expects ACTION_LABEL_ADD_RE with ERROR_CODE 3.
QVariantMap base(const char* action, int code = 0) {
    return {{"ACTION", QString::fromLatin1(action) + "_RE"}, {"SESSIONID", "S"}, {"ERROR_CODE", code}};
}
// Takes the map by value, so the caller's map stays as it was. A key present in both maps ends up
// with the value from more.
QVariantMap with(QVariantMap m, const QVariantMap& more) {
    m.insert(more);
    return m;
}
// A small map whose number marks where an output came from, so that order and selection can be
// read off the reply: dict(1) can only match the record that was given 1.
QVariantMap dict(int n) {
    return {{"n", n}};
}
constexpr ActionErr OK = ActionErr::ActErr_OK;
// Shows up in the replies below as ERROR_CODE 3, which is why failing cases expect base(action,
// 3).
constexpr ActionErr Fail = ActionErr::ActErr_FileWriteError;

// Installs a source of trash ids for the life of the object. A nullopt stands for a store that
// gives no answer, which the descriptor treats differently from an empty id list. The destructor
// does not bring back the source that was set before, so two of these should not be nested with
// the outer one still needed.
struct TrashSource {
    explicit TrashSource(std::optional<QStringList> ids) {
        setTrashIdsSource([ids] { return ids; });
    }
    ~TrashSource() {
        // Leaves a source that answers nothing, so that ids from one test cannot reach the next
        // one.
        setTrashIdsSource([] { return std::optional<QStringList>(); });
    }
};

} // namespace

TEST(ListRequests, SingleRecordMembersAnswerWithoutAnyReport) {
    // The reply of a member whose one record was reported with nothing written by the executor.
    const std::pair<QVariantMap, QVariantMap> cases[] = {
        {request("ACTION_FOLDER_INIT"),
         with(base("ACTION_FOLDER_INIT"), {{"DST_FOLDER_ID", ""}, {"FOLDERS", QVariantList()}})},
        {request("ACTION_FOLDER_SEARCH", {{"OBJECTID", "F"}}),
         with(base("ACTION_FOLDER_SEARCH"), {{"FOLDERS", QVariantList()}})},
        {request("ACTION_FOLDER_ORDER", {{"FOLDERIDS", QVariantList{"a", "b"}}}),
         base("ACTION_FOLDER_ORDER")},
        {request("ACTION_FOLDER_UNWRAP", {{"OBJECTID", "F"}, {"UNWRAP_STATE", 1}}),
         base("ACTION_FOLDER_UNWRAP")},
        {request("ACTION_LABEL_ADD", {{"LABEL_NAME", "L"}}),
         with(base("ACTION_LABEL_ADD"), {{"LABEL", QVariantMap()}})},
        {request("ACTION_LABEL_ORDER", {{"LABEL_IDS", QVariantList{"x"}}}),
         with(base("ACTION_LABEL_ORDER"), {{"LABELS", QVariantList()}})},
        {request("ACTION_LABEL_INIT"), with(base("ACTION_LABEL_INIT"), {{"LABELS", QVariantList()}})},
        {request("ACTION_FILE_METADATA_INIT", {{"METAOPTIONTYPE", QVariantList{"t"}}}),
         with(base("ACTION_FILE_METADATA_INIT"),
              {{"ERROR_METAS", QVariantMap()}, {"METAINFOS", QVariantMap()}})},
        {request("ACTION_FILE_METADATA_EDIT",
                 {{"METAIDS", QVariantList{"m"}}, {"METAINFOKIND", QVariantMap()}}),
         with(base("ACTION_FILE_METADATA_EDIT"), {{"METAS", QVariantList()}})},
        {request("ACTION_FILE_METADATA_DELETE", {{"METAIDS", QVariantMap{{"k", 1}}}}),
         base("ACTION_FILE_METADATA_DELETE")},
        {request("ACTION_FILE_LIST_MANAGER", {{"LIST_INFO", QVariantMap{{"k", 1}}}}),
         base("ACTION_FILE_LIST_MANAGER")},
    };
    // The record is reported as OK with no _out field set, so the expected maps show what stands
    // in for a missing output: an empty list, map or string, or no key at all for actions such as
    // ACTION_FOLDER_ORDER.
    for (const auto& [req, reply] : cases) {
        auto d = makeTaskInfoFromDazu(req);
        const std::string name = req.value("ACTION").toString().toStdString();
        // Has to be an ASSERT because the record is indexed below. A failure here ends the whole
        // test, so the later rows are not run.
        ASSERT_EQ(d->_actionInfoList.size(), 1u) << name;
        EXPECT_EQ(d->_totalCount, 1) << name;
        d->add(d->_actionInfoList[0], OK);
        EXPECT_EQ(d->convertToReturnDictionary(), reply) << name;
    }
}

TEST(ListRequests, RecordsCarryTheRequestValues) {
    auto order = makeTaskInfoFromDazu(
        request("ACTION_FOLDER_ORDER", {{"FOLDERIDS", QVariantList{"1", "2", "3", "4", "5"}}}));
    // Five ids still make one record: an order applies to the list as a whole, unlike the label
    // and trash actions below that make one record per file.
    ASSERT_EQ(order->_actionInfoList.size(), 1u);
    EXPECT_EQ(order->_actionInfoList[0]->value("_inFolderID"), QStringList({"1", "2", "3", "4", "5"}));

    auto unwrap =
        makeTaskInfoFromDazu(request("ACTION_FOLDER_UNWRAP", {{"OBJECTID", "F"}, {"UNWRAP_STATE", 1}}));
    // UNWRAP_STATE arrives as the number 1 and reads back as true.
    EXPECT_EQ(unwrap->_actionInfoList[0]->value("_inUnwrapState"), true);
    EXPECT_EQ(unwrap->_actionInfoList[0]->value("_inObjectID"), "F");

    auto edit = makeTaskInfoFromDazu(
        request("ACTION_FILE_METADATA_EDIT",
                {{"METAIDS", QVariantList{"m"}}, {"METAINFOKIND", QVariantMap{{"Base", 1}}}}));
    // The request names no metadata source, and the record then reads as source 0.
    EXPECT_EQ(edit->_actionInfoList[0]->value("_inMetaInfoSource").toLongLong(), 0);
    EXPECT_EQ(edit->_actionInfoList[0]->value("_inMetaInfoKind"), QVariantMap({{"Base", 1}}));

    auto search = makeTaskInfoFromDazu(
        request("ACTION_FILE_METADATA_SEARCH_CANDIDATES", {{"METAOPTIONTYPE", QVariantList{"t"}},
                                                           {"KEY_WORD", ""},
                                                           {"LIMIT_COUNT", 20},
                                                           {"ISKEYWORDSEARCH", 1}}));
    const auto& s = *search->_actionInfoList[0];
    // An empty key word is carried on as an empty string and does not stop the record from being
    // made.
    EXPECT_EQ(s.value("_inKeyWord"), "");
    EXPECT_EQ(s.value("_inLimitCount").toLongLong(), 20);
    EXPECT_EQ(s.value("_inIsKeyWordSearch"), true);
    // Looks in fields directly because the point is that the entry is absent, not that its value
    // is empty.
    EXPECT_FALSE(s.fields.contains("_candidatePredicate"));

    auto rename =
        makeTaskInfoFromDazu(request("ACTION_LABEL_RENAME", {{"LABEL_ID", "I"}, {"LABEL_NAME", 5}}));
    // A value of the wrong type costs only its own field: the record is still made and the id
    // beside it is still read.
    EXPECT_EQ(rename->_actionInfoList[0]->value("_inLabelID"), "I");
    EXPECT_FALSE(rename->_actionInfoList[0]->fields.contains("_inLabelName")); // a number is no name
}

TEST(ListRequests, KeptResultsFollowEachPattern) {
    // Outputs replace the initial ones; a failed label action still shows its (empty) label.
    auto init = makeTaskInfoFromDazu(request("ACTION_LABEL_INIT"));
    // Stands in for the executor's work. The field must be filled before add, since the reply is
    // built from what add collected.
    init->_actionInfoList[0]->set("_outLabels", QVariantList{dict(1)});
    init->add(init->_actionInfoList[0], OK);
    EXPECT_EQ(init->convertToReturnDictionary(),
              with(base("ACTION_LABEL_INIT"), {{"LABELS", QVariantList{dict(1)}}}));

    auto add = makeTaskInfoFromDazu(request("ACTION_LABEL_ADD", {{"LABEL_NAME", "L"}}));
    // The LABEL key itself depends on a report. Without one it is absent, and after the failed
    // report below it is present with an empty map.
    EXPECT_EQ(add->convertToReturnDictionary(), base("ACTION_LABEL_ADD")); // no LABEL before a report
    add->add(add->_actionInfoList[0], Fail);
    EXPECT_EQ(add->convertToReturnDictionary(),
              with(base("ACTION_LABEL_ADD", 3), {{"LABEL", QVariantMap()}}));

    // One record per file; every output joins FILES whatever its code.
    auto label = makeTaskInfoFromDazu(
        request("ACTION_FILE_LABEL_ADD",
                {{"LABEL_ID", "L"}, {"FILEIDS", QVariantList{"a", "b", "c"}}, {"NEW_LABEL_NAME", "N"}}));
    // Guards the access to index 2 below.
    ASSERT_EQ(label->_actionInfoList.size(), 3u);
    EXPECT_EQ(label->_totalCount, 3);
    EXPECT_EQ(label->_actionInfoList[2]->value("_inFileID"), "c");
    // The label id and the new name belong to the request as a whole, yet the last record carries
    // them too, so a record can be run without looking back at the request.
    EXPECT_EQ(label->_actionInfoList[2]->value("_inLabelID"), "L");
    EXPECT_EQ(label->_actionInfoList[2]->value("_inNewLabelName"), "N");
    for (auto& r : label->_actionInfoList)
        label->add(r, OK);
    // No record was given an output, and each report still adds an empty map. FILES therefore has
    // as many entries as there were reports, here three.
    EXPECT_EQ(label->convertToReturnDictionary(),
              with(base("ACTION_FILE_LABEL_ADD"),
                   {{"NEW_LABEL", QVariantMap()},
                    {"FILES", QVariantList{QVariantMap(), QVariantMap(), QVariantMap()}}}));

    auto unlabel = makeTaskInfoFromDazu(
        request("ACTION_FILE_LABEL_REMOVE", {{"LABEL_ID", "L"}, {"FILEIDS", QVariantList{"a", "b"}}}));
    // Only the first record gets an output, and it is the one that fails. The expected FILES of
    // dict(0) and an empty map shows that a failed record's output is kept and that report order
    // is kept.
    unlabel->_actionInfoList[0]->set("_outFile", dict(0));
    unlabel->add(unlabel->_actionInfoList[0], Fail);
    unlabel->add(unlabel->_actionInfoList[1], OK);
    // The code stays 3 although the last report was OK: a later success does not clear an earlier
    // failure.
    EXPECT_EQ(unlabel->convertToReturnDictionary(),
              with(base("ACTION_FILE_LABEL_REMOVE", 3), {{"FILES", QVariantList{dict(0), QVariantMap()}}}));

    // Split by outcome.
    for (ActionErr code : {OK, Fail}) {
        auto meta = makeTaskInfoFromDazu(
            request("ACTION_FILE_METADATA_ADD", {{"METAOPTIONTYPE", "t"}, {"METANAME", "n"}}));
        // The request has no meta id, so the record has no such field at all.
        EXPECT_FALSE(meta->_actionInfoList[0]->fields.contains("_inMetaID"));
        meta->_actionInfoList[0]->set("_outMetas", dict(7));
        meta->add(meta->_actionInfoList[0], code);
        const QVariantList one{dict(7)};
        // The same output lands in METAS on OK and in ERROR_METAS on failure. Both keys are
        // present either way, the other one with an empty list. The single map from the record
        // becomes a list of one.
        EXPECT_EQ(meta->convertToReturnDictionary(),
                  with(base("ACTION_FILE_METADATA_ADD", code == OK ? 0 : 3),
                       {{"ERROR_METAS", code == OK ? QVariantList() : one},
                        {"METAS", code == OK ? one : QVariantList()}}));
    }
}

TEST(ListRequests, TrashRecordsFromTheRequestOrTheStore) {
    // With ALL_ITEM 0 the records come from FILEIDS, and REPLACE_OPTION is matched by position:
    // file a takes 2 and file b takes 0.
    auto putBack =
        makeTaskInfoFromDazu(request("ACTION_TRASH_RETURN", {{"ALL_ITEM", 0},
                                                             {"FOLDERIDS", QVariantList()},
                                                             {"FILEIDS", QVariantList{"a", "b"}},
                                                             {"REPLACE_OPTION", QVariantList{2, 0}}}));
    ASSERT_EQ(putBack->_actionInfoList.size(), 2u);
    EXPECT_EQ(putBack->_totalCount, 2);
    EXPECT_EQ(putBack->_actionInfoList[0]->value("_inReplaceOption").toLongLong(), 2);
    EXPECT_EQ(putBack->_actionInfoList[1]->value("_inReplaceOption").toLongLong(), 0);
    EXPECT_EQ(putBack->_actionInfoList[1]->value("_inAllItem"), false);
    putBack->_actionInfoList[0]->set("_outFile", dict(0));
    putBack->add(putBack->_actionInfoList[0], Fail);
    putBack->add(putBack->_actionInfoList[1], OK);
    // Putting back keeps both outputs in FILES whatever their code, so the failed file's dict(0)
    // is still listed and only ERROR_CODE tells of the failure.
    EXPECT_EQ(putBack->convertToReturnDictionary(),
              with(base("ACTION_TRASH_RETURN", 3), {{"FILES", QVariantList{dict(0), QVariantMap()}}}));

    auto remove = makeTaskInfoFromDazu(
        request("ACTION_TRASH_REMOVE", {{"ALL_ITEM", 0}, {"FILEIDS", QVariantList{"a", "b", "c"}}}));
    ASSERT_EQ(remove->_actionInfoList.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        remove->_actionInfoList[i]->set("_outFile", dict(i));
        // The middle record fails, so the split below must pick out dict(1) and leave 0 and 2 in
        // their order.
        remove->add(remove->_actionInfoList[i], i == 1 ? Fail : OK);
    }
    // Removal sorts by outcome where putting back does not, so a failed file is found under
    // ERROR_FILES and not under FILES.
    EXPECT_EQ(remove->convertToReturnDictionary(),
              with(base("ACTION_TRASH_REMOVE", 3),
                   {{"ERROR_FILES", QVariantList{dict(1)}}, {"FILES", QVariantList{dict(0), dict(2)}}}));

    // An empty list makes no record and a count of 0; folder ids are not read.
    auto none = makeTaskInfoFromDazu(
        request("ACTION_TRASH_REMOVE",
                {{"ALL_ITEM", 0}, {"FILEIDS", QVariantList()}, {"FOLDERIDS", QVariantList{"f"}}}));
    EXPECT_TRUE(none->_actionInfoList.empty());
    EXPECT_EQ(none->_totalCount, 0);

    {
        // ALL_ITEM is set but the source gives no answer. The block ends this source's life before
        // the next one is installed.
        TrashSource empty(std::nullopt);
        auto all = makeTaskInfoFromDazu(
            request("ACTION_TRASH_REMOVE", {{"ALL_ITEM", 1}, {"FILEIDS", QVariantList{"x"}}}));
        EXPECT_TRUE(all->_actionInfoList.empty());
        // The count is 1 with no records, where an empty FILEIDS list gave 0 above. Code that uses
        // _totalCount must not take it for the size of _actionInfoList.
        EXPECT_EQ(all->_totalCount, 1);
    }
    // Must stay alive while the descriptor is made, because the ids are asked for then.
    TrashSource stored(QStringList{"t1", "t2"});
    auto all = makeTaskInfoFromDazu(
        request("ACTION_TRASH_RETURN",
                {{"ALL_ITEM", 1}, {"FILEIDS", QVariantList{"x"}}, {"REPLACE_OPTION", QVariantList{1}}}));
    // Two records for t1 and t2: with ALL_ITEM set, the id x from the request is ignored.
    ASSERT_EQ(all->_actionInfoList.size(), 2u);
    EXPECT_EQ(all->_actionInfoList[1]->value("_inFileID"), "t2");
    EXPECT_EQ(all->_actionInfoList[0]->value("_inReplaceOption").toLongLong(), 1);
    // REPLACE_OPTION has one entry for two stored ids. The first id takes the 1, and the second
    // falls back to 0.
    EXPECT_EQ(all->_actionInfoList[1]->value("_inReplaceOption").toLongLong(), 0); // shorter option list
}

TEST(ListRequests, HomeUserFolderAndUserDataMembers) {
    // Before any report: the initial reply values.
    const std::pair<QVariantMap, QVariantMap> before[] = {
        {request("ACTION_ROOT_CHANGE", {{"PATH", "/h"}, {"MOVEDATA", 0}}),
         with(base("ACTION_ROOT_CHANGE"), {{"FOLDER", QVariantMap()}})},
        {request("ACTION_IMP_CHECKCONTINUE"),
         with(base("ACTION_IMP_CHECKCONTINUE"), {{"CONTINUE_RESULT", 0}})},
        {request("ACTION_IMP_CHECKMERGE", {{"DST_FOLDER_ID", "F"}}),
         with(base("ACTION_IMP_CHECKMERGE"), {{"MERGE_RESULT", 0}})},
        {request("ACTION_EXP_CALCULATE_SIZE", {{"FOLDERID", "F"}}),
         with(base("ACTION_EXP_CALCULATE_SIZE"), {{"MANAGERSIZES", 0}})},
        {request("ACTION_CONTENT_IMPORT"),
         with(base("ACTION_CONTENT_IMPORT"), {{"FOLDERS", QVariantList()}, {"FILES", QVariantList()}})},
        {request("ACTION_CONTENT_EXPORT", {{"FOLDERID", "F"}}), base("ACTION_CONTENT_EXPORT")},
        {request("ACTION_USERFOLDER_ORDER", {{"FOLDERIDS", QVariantList{"a"}}}),
         base("ACTION_USERFOLDER_ORDER")},
        {request("ACTION_ROOT_CHANGE_CHECK", {{"PATH", "/h"}}), base("ACTION_ROOT_CHANGE_CHECK")},
        {request("ACTION_USERFOLDER_ROOT_ADD", {{"PATH", "/u"}}),
         with(base("ACTION_USERFOLDER_ROOT_ADD"), {{"FOLDER", QVariantMap()}})},
        {request("ACTION_RAWDATA_DELETE"), base("ACTION_RAWDATA_DELETE")},
    };
    // No add is called here, so these replies show what is present from the start. The keys that
    // need a report, such as COUNT of the size calculation, are checked further down.
    for (const auto& [req, reply] : before) {
        auto d = makeTaskInfoFromDazu(req);
        EXPECT_EQ(d->_actionInfoList.size(), 1u) << req.value("ACTION").toString().toStdString();
        EXPECT_EQ(d->convertToReturnDictionary(), reply) << req.value("ACTION").toString().toStdString();
    }

    // Flags: MOVEDATA and OLDHOME_ACCESS default to true; a string is no Boolean; the settings'
    // document language (none here) travels as 99.
    auto root = makeTaskInfoFromDazu(
        request("ACTION_ROOT_CHANGE", {{"PATH", "/h"}, {"MOVEDATA", 0}, {"ISDELSYNCDATA", "yes"}}));
    // Refers to the record owned by root, so it is valid only as long as root is.
    const auto& r = *root->_actionInfoList[0];
    // The 0 in the request overrides the default of true, while the missing OLDHOME_ACCESS on the
    // next line keeps it.
    EXPECT_EQ(r.value("_inMoveData"), false);
    EXPECT_EQ(r.value("_inOldDazuAccess"), true);
    EXPECT_FALSE(r.fields.contains("_isDelSyncedData"));
    EXPECT_EQ(r.value("_inOCRLang").toLongLong(), 99);
    root->_actionInfoList[0]->set("_outFolder", dict(4));
    root->add(root->_actionInfoList[0], Fail);
    // A failed change still returns the folder the executor wrote, in place of the initial empty
    // map.
    EXPECT_EQ(root->convertToReturnDictionary(), with(base("ACTION_ROOT_CHANGE", 3), {{"FOLDER", dict(4)}}));

    auto import = makeTaskInfoFromDazu(request(
        "ACTION_CONTENT_IMPORT", {{"CONTINUE_RESULT", 2}, {"MERGE_OPTION", 1}, {"NEED_META_INFO", "x"}}));
    const auto& i = *import->_actionInfoList[0];
    // CONTINUE_RESULT is not a plain test for nonzero: 2 gives false.
    EXPECT_EQ(i.value("_inIsContinue"), false);
    EXPECT_EQ(i.value("_inIsMerge"), true);
    // Text where a number belongs reads as 0, and the record is still made.
    EXPECT_EQ(i.value("_inImportMetaInfo").toLongLong(), 0);
    // Reported on pause and at the end: both calls' results, the first call's first.
    import->_actionInfoList[0]->set("_outFolders", QVariantList{dict(1)});
    import->_actionInfoList[0]->set("_outFiles", QVariantList{dict(2)});
    import->_actionInfoList[0]->set("_outImportInfoFile", "/r.plist");
    import->add(import->_actionInfoList[0], ActionErr::ActErr_OK);
    import->_actionInfoList[0]->set("_outFolders", QVariantList{dict(3)});
    import->_actionInfoList[0]->set("_outFiles", QVariantList());
    import->_actionInfoList[0]->fields.remove("_outImportInfoFile");
    import->add(import->_actionInfoList[0], ActionErr::ActErr_OK);
    // The same record is reported twice. The folders 1 and 3 are joined in call order, and the
    // empty file list of the second call leaves file 2 in place. The path in _outImportInfoFile
    // has no key in the reply.
    EXPECT_EQ(import->convertToReturnDictionary(),
              with(base("ACTION_CONTENT_IMPORT"),
                   {{"FOLDERS", QVariantList{dict(1), dict(3)}}, {"FILES", QVariantList{dict(2)}}}));

    auto merge = makeTaskInfoFromDazu(request("ACTION_IMP_CHECKMERGE", {{"DST_FOLDER_PATH", "/d"}}));
    // A destination given by path leaves the id field out, so the two ways of naming it can be
    // told apart on the record.
    EXPECT_FALSE(merge->_actionInfoList[0]->fields.contains("_inDstFolderObjID"));
    merge->_actionInfoList[0]->set("_outMergeKind", 1);
    merge->_actionInfoList[0]->set("_outNewFolderName", "Top 2");
    merge->add(merge->_actionInfoList[0], OK);
    // FOLDER_NAME is missing from the initial reply above and comes in with the report, and
    // MERGE_RESULT changes from its initial 0 to the reported kind.
    EXPECT_EQ(merge->convertToReturnDictionary(),
              with(base("ACTION_IMP_CHECKMERGE"), {{"MERGE_RESULT", 1}, {"FOLDER_NAME", "Top 2"}}));

    auto size = makeTaskInfoFromDazu(request("ACTION_EXP_CALCULATE_SIZE", {{"FOLDERID", "F"}}));
    size->add(size->_actionInfoList[0], OK);
    // One report without outputs brings in COUNT and FILESIZES as 0. Before it, MANAGERSIZES was
    // the only size key.
    EXPECT_EQ(size->convertToReturnDictionary(),
              with(base("ACTION_EXP_CALCULATE_SIZE"), {{"COUNT", 0}, {"FILESIZES", 0}, {"MANAGERSIZES", 0}}));
}

TEST(ListRequests, DeletesCollectSuccessesAndCancelUndoesFinishedItems) {
    auto del = makeTaskInfoFromDazu(
        request("ACTION_FILE_DELETE", {{"FILEIDS", QVariantList{"a", "b", "c"}}, {"ISDELSYNCDATA", true}}));
    ASSERT_EQ(del->_actionInfoList.size(), 3u);
    EXPECT_EQ(del->_totalCount, 3);
    EXPECT_EQ(del->_actionInfoList[1]->value("_inFileID"), "b");
    // The flag stands once in the request and is copied to the record of a single file.
    EXPECT_EQ(del->_actionInfoList[1]->value("_isDelSyncedData"), true);
    for (int n = 0; n < 3; ++n) {
        del->_actionInfoList[n]->set("_outFile", dict(n));
        del->add(del->_actionInfoList[n], n == 1 ? Fail : OK);
    }
    // The failed file's dict(1) appears nowhere in the reply: this action has no ERROR_FILES list,
    // unlike trash removal. The code stays 3 although the last file succeeded.
    EXPECT_EQ(del->convertToReturnDictionary(),
              with(base("ACTION_FILE_DELETE", 3), {{"FILES", QVariantList{dict(0), dict(2)}}}));

    // An invalid value, an empty list and a bare string all count as no ids. The string is not
    // taken as a list of one, and the reply still has its FILES key.
    for (const QVariant& ids : {QVariant(), QVariant(QVariantList()), QVariant("a")}) {
        auto book = makeTaskInfoFromDazu(request("ACTION_BOOK_RAWDATA_DELETE", {{"OBJECTIDS", ids}}));
        EXPECT_TRUE(book->_actionInfoList.empty());
        EXPECT_EQ(book->_totalCount, 0);
        EXPECT_EQ(book->convertToReturnDictionary(),
                  with(base("ACTION_BOOK_RAWDATA_DELETE"), {{"FILES", QVariantList()}}));
    }
    auto book =
        makeTaskInfoFromDazu(request("ACTION_BOOK_RAWDATA_DELETE", {{"OBJECTIDS", QVariantList{"x", "y"}}}));
    ASSERT_EQ(book->_actionInfoList.size(), 2u);
    EXPECT_EQ(book->_actionInfoList[1]->value("_inObjectID"), "y");

    // The finished items may be plain ids or whole maps. Each of the two makes a record, and the
    // map is carried unchanged in _inContentInfo next to the name of the cancelled action.
    TaskInfoCancelFromHome cancel("ACTION_FILE_IMPORT", {"c1", QVariantMap{{"k", 1}}});
    ASSERT_EQ(cancel._actionInfoList.size(), 2u);
    EXPECT_EQ(cancel._actionInfoList[1]->value("_actionName"), "ACTION_FILE_IMPORT");
    EXPECT_EQ(cancel._actionInfoList[1]->value("_inContentInfo"), QVariantMap({{"k", 1}}));
    // With nothing finished there is nothing to undo, so no record is made.
    EXPECT_TRUE(TaskInfoCancelFromHome("ACTION_FILE_IMPORT", {})._actionInfoList.empty());
}
