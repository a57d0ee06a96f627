// Label, folder-list, metadata, list-manager and trash descriptors: the records made from the
// request, and the reply kept from the reported records.
#include "TaskInfoFromDazu.h"

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

QVariantMap request(const char* action, QVariantMap keys = {}) {
    keys.insert("ACTION", QString::fromLatin1(action));
    keys.insert("SESSIONID", "S");
    return keys;
}
QVariantMap base(const char* action, int code = 0) {
    return {{"ACTION", QString::fromLatin1(action) + "_RE"}, {"SESSIONID", "S"}, {"ERROR_CODE", code}};
}
QVariantMap with(QVariantMap m, const QVariantMap& more) {
    m.insert(more);
    return m;
}
QVariantMap dict(int n) {
    return {{"n", n}};
}
constexpr ActionErr OK = ActionErr::ActErr_OK;
constexpr ActionErr Fail = ActionErr::ActErr_FileWriteError;

struct TrashSource {
    explicit TrashSource(std::optional<QStringList> ids) {
        setTrashIdsSource([ids] { return ids; });
    }
    ~TrashSource() {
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
    for (const auto& [req, reply] : cases) {
        auto d = makeTaskInfoFromDazu(req);
        const std::string name = req.value("ACTION").toString().toStdString();
        ASSERT_EQ(d->_actionInfoList.size(), 1u) << name;
        EXPECT_EQ(d->_totalCount, 1) << name;
        d->add(d->_actionInfoList[0], OK);
        EXPECT_EQ(d->convertToReturnDictionary(), reply) << name;
    }
}

TEST(ListRequests, RecordsCarryTheRequestValues) {
    auto order = makeTaskInfoFromDazu(
        request("ACTION_FOLDER_ORDER", {{"FOLDERIDS", QVariantList{"1", "2", "3", "4", "5"}}}));
    ASSERT_EQ(order->_actionInfoList.size(), 1u);
    EXPECT_EQ(order->_actionInfoList[0]->value("_inFolderID"), QStringList({"1", "2", "3", "4", "5"}));

    auto unwrap =
        makeTaskInfoFromDazu(request("ACTION_FOLDER_UNWRAP", {{"OBJECTID", "F"}, {"UNWRAP_STATE", 1}}));
    EXPECT_EQ(unwrap->_actionInfoList[0]->value("_inUnwrapState"), true);
    EXPECT_EQ(unwrap->_actionInfoList[0]->value("_inObjectID"), "F");

    auto edit = makeTaskInfoFromDazu(
        request("ACTION_FILE_METADATA_EDIT",
                {{"METAIDS", QVariantList{"m"}}, {"METAINFOKIND", QVariantMap{{"Base", 1}}}}));
    EXPECT_EQ(edit->_actionInfoList[0]->value("_inMetaInfoSource").toLongLong(), 0);
    EXPECT_EQ(edit->_actionInfoList[0]->value("_inMetaInfoKind"), QVariantMap({{"Base", 1}}));

    auto search = makeTaskInfoFromDazu(
        request("ACTION_FILE_METADATA_SEARCH_CANDIDATES", {{"METAOPTIONTYPE", QVariantList{"t"}},
                                                           {"KEY_WORD", ""},
                                                           {"LIMIT_COUNT", 20},
                                                           {"ISKEYWORDSEARCH", 1}}));
    const auto& s = *search->_actionInfoList[0];
    EXPECT_EQ(s.value("_inKeyWord"), "");
    EXPECT_EQ(s.value("_inLimitCount").toLongLong(), 20);
    EXPECT_EQ(s.value("_inIsKeyWordSearch"), true);
    EXPECT_FALSE(s.fields.contains("_candidatePredicate"));

    auto rename =
        makeTaskInfoFromDazu(request("ACTION_LABEL_RENAME", {{"LABEL_ID", "I"}, {"LABEL_NAME", 5}}));
    EXPECT_EQ(rename->_actionInfoList[0]->value("_inLabelID"), "I");
    EXPECT_FALSE(rename->_actionInfoList[0]->fields.contains("_inLabelName")); // a number is no name
}

TEST(ListRequests, KeptResultsFollowEachPattern) {
    // Outputs replace the initial ones; a failed label action still shows its (empty) label.
    auto init = makeTaskInfoFromDazu(request("ACTION_LABEL_INIT"));
    init->_actionInfoList[0]->set("_outLabels", QVariantList{dict(1)});
    init->add(init->_actionInfoList[0], OK);
    EXPECT_EQ(init->convertToReturnDictionary(),
              with(base("ACTION_LABEL_INIT"), {{"LABELS", QVariantList{dict(1)}}}));

    auto add = makeTaskInfoFromDazu(request("ACTION_LABEL_ADD", {{"LABEL_NAME", "L"}}));
    EXPECT_EQ(add->convertToReturnDictionary(), base("ACTION_LABEL_ADD")); // no LABEL before a report
    add->add(add->_actionInfoList[0], Fail);
    EXPECT_EQ(add->convertToReturnDictionary(),
              with(base("ACTION_LABEL_ADD", 3), {{"LABEL", QVariantMap()}}));

    // One record per file; every output joins FILES whatever its code.
    auto label = makeTaskInfoFromDazu(
        request("ACTION_FILE_LABEL_ADD",
                {{"LABEL_ID", "L"}, {"FILEIDS", QVariantList{"a", "b", "c"}}, {"NEW_LABEL_NAME", "N"}}));
    ASSERT_EQ(label->_actionInfoList.size(), 3u);
    EXPECT_EQ(label->_totalCount, 3);
    EXPECT_EQ(label->_actionInfoList[2]->value("_inFileID"), "c");
    EXPECT_EQ(label->_actionInfoList[2]->value("_inLabelID"), "L");
    EXPECT_EQ(label->_actionInfoList[2]->value("_inNewLabelName"), "N");
    for (auto& r : label->_actionInfoList)
        label->add(r, OK);
    EXPECT_EQ(label->convertToReturnDictionary(),
              with(base("ACTION_FILE_LABEL_ADD"),
                   {{"NEW_LABEL", QVariantMap()},
                    {"FILES", QVariantList{QVariantMap(), QVariantMap(), QVariantMap()}}}));

    auto unlabel = makeTaskInfoFromDazu(
        request("ACTION_FILE_LABEL_REMOVE", {{"LABEL_ID", "L"}, {"FILEIDS", QVariantList{"a", "b"}}}));
    unlabel->_actionInfoList[0]->set("_outFile", dict(0));
    unlabel->add(unlabel->_actionInfoList[0], Fail);
    unlabel->add(unlabel->_actionInfoList[1], OK);
    EXPECT_EQ(unlabel->convertToReturnDictionary(),
              with(base("ACTION_FILE_LABEL_REMOVE", 3), {{"FILES", QVariantList{dict(0), QVariantMap()}}}));

    // Split by outcome.
    for (ActionErr code : {OK, Fail}) {
        auto meta = makeTaskInfoFromDazu(
            request("ACTION_FILE_METADATA_ADD", {{"METAOPTIONTYPE", "t"}, {"METANAME", "n"}}));
        EXPECT_FALSE(meta->_actionInfoList[0]->fields.contains("_inMetaID"));
        meta->_actionInfoList[0]->set("_outMetas", dict(7));
        meta->add(meta->_actionInfoList[0], code);
        const QVariantList one{dict(7)};
        EXPECT_EQ(meta->convertToReturnDictionary(),
                  with(base("ACTION_FILE_METADATA_ADD", code == OK ? 0 : 3),
                       {{"ERROR_METAS", code == OK ? QVariantList() : one},
                        {"METAS", code == OK ? one : QVariantList()}}));
    }
}

TEST(ListRequests, TrashRecordsFromTheRequestOrTheStore) {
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
    EXPECT_EQ(putBack->convertToReturnDictionary(),
              with(base("ACTION_TRASH_RETURN", 3), {{"FILES", QVariantList{dict(0), QVariantMap()}}}));

    auto remove = makeTaskInfoFromDazu(
        request("ACTION_TRASH_REMOVE", {{"ALL_ITEM", 0}, {"FILEIDS", QVariantList{"a", "b", "c"}}}));
    ASSERT_EQ(remove->_actionInfoList.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        remove->_actionInfoList[i]->set("_outFile", dict(i));
        remove->add(remove->_actionInfoList[i], i == 1 ? Fail : OK);
    }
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
        TrashSource empty(std::nullopt);
        auto all = makeTaskInfoFromDazu(
            request("ACTION_TRASH_REMOVE", {{"ALL_ITEM", 1}, {"FILEIDS", QVariantList{"x"}}}));
        EXPECT_TRUE(all->_actionInfoList.empty());
        EXPECT_EQ(all->_totalCount, 1);
    }
    TrashSource stored(QStringList{"t1", "t2"});
    auto all = makeTaskInfoFromDazu(
        request("ACTION_TRASH_RETURN",
                {{"ALL_ITEM", 1}, {"FILEIDS", QVariantList{"x"}}, {"REPLACE_OPTION", QVariantList{1}}}));
    ASSERT_EQ(all->_actionInfoList.size(), 2u);
    EXPECT_EQ(all->_actionInfoList[1]->value("_inFileID"), "t2");
    EXPECT_EQ(all->_actionInfoList[0]->value("_inReplaceOption").toLongLong(), 1);
    EXPECT_EQ(all->_actionInfoList[1]->value("_inReplaceOption").toLongLong(), 0); // shorter option list
}
