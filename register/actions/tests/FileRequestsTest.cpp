// The file requests' descriptors: records made from the request, results kept by each member's
// pattern, and the reply.
#include "TaskInfoFromDazu.h"

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// Every request carries session S and process session P, so a test can tell which of the two comes
// back in the reply.
QVariantMap request(const char* action, QVariantMap keys) {
    keys.insert("ACTION", QString::fromLatin1(action));
    keys.insert("SESSIONID", "S");
    keys.insert("PROCESSSESSIONID", "P");
    return keys;
}
// Reports each record with its code, after the executor wrote `out` plus the record's position.
void report(TaskInfoFromDazu& d, const std::vector<ActionErr>& codes) {
    for (size_t i = 0; i < codes.size(); ++i) {
        d._actionInfoList[i]->set("_outFile", QVariantMap{{"n", qint64(i)}});
        d.add(d._actionInfoList[i], codes[i]);
    }
}
// Builds the list that report() leads to: outs({0, 2}) stands for the outputs of the first and
// third records.
QVariantList outs(std::initializer_list<int> ns) {
    QVariantList l;
    for (int n : ns)
        l << QVariantMap{{"n", qint64(n)}};
    return l;
}
constexpr ActionErr OK = ActionErr::ActErr_OK;

} // namespace

TEST(FileRequests, SplitByOutcomeKeepsTheDestinationAndFreshContentIds) {
    // REPLACE_OPTION is a list matched to FILES by position, so /b gets 2. The destination is a
    // single value and is put on every record.
    auto d = makeTaskInfoFromDazu(request("ACTION_FILE_IMPORT", {{"FILES", QVariantList{"/a", "/b", "/c"}},
                                                                 {"DST_FOLDER_ID", "F"},
                                                                 {"REPLACE_OPTION", QVariantList{0, 2, 3}}}));
    ASSERT_EQ(d->_actionInfoList.size(), 3u);
    EXPECT_EQ(d->_totalCount, 3);
    const auto& r = d->_actionInfoList;
    EXPECT_EQ(r[1]->value("_inFile"), "/b");
    EXPECT_EQ(r[1]->value("_inReplaceOption").toLongLong(), 2);
    EXPECT_EQ(r[2]->value("_inDSTFolderID"), "F");
    // The request names no OCR language, and the record then holds 99.
    EXPECT_EQ(r[0]->value("_inOCRLang").toLongLong(), 99);
    // The request brings no content ids, so each record must get one of its own.
    EXPECT_EQ(r[0]->value("_inContentID").toString().size(), 36);
    EXPECT_NE(r[0]->value("_inContentID"), r[1]->value("_inContentID"));
    // The failure in the middle sends output 1 to ERROR_FILES and sets the reply's code to 3, and
    // the OK reported after it does not reset that code. The whole map is compared, so an extra
    // key would fail too.
    report(*d, {OK, ActionErr::ActErr_FileWriteError, OK});
    EXPECT_EQ(d->convertToReturnDictionary(), (QVariantMap{{"ACTION", "ACTION_FILE_IMPORT_RE"},
                                                           {"SESSIONID", "S"},
                                                           {"ERROR_CODE", 3},
                                                           {"DST_FOLDER_ID", "F"},
                                                           {"FILES", outs({0, 2})},
                                                           {"ERROR_FILES", outs({1})}}));
}

TEST(FileRequests, CollectAllAndKeepLastWhateverTheCode) {
    // ISDELSYNCDATA is a string here and not a bool, so the field is left off the record
    // altogether; the request with true below does set it.
    auto remove = makeTaskInfoFromDazu(
        request("ACTION_FILE_REMOVE", {{"FILEIDS", QVariantList{"x", "y"}}, {"ISDELSYNCDATA", "yes"}}));
    EXPECT_FALSE(remove->_actionInfoList[0]->fields.contains("_isDelSyncedData"));
    report(*remove, {ActionErr::ActErr_FileNotExist, OK});
    const QVariantMap reply = remove->convertToReturnDictionary();
    // Unlike the import, a removal lists the outputs of failed and successful records together,
    // while the code still tells of the failure.
    EXPECT_EQ(reply.value("FILES"), outs({0, 1}));
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 8);
    EXPECT_FALSE(reply.contains("PROCESSSESSIONID"));
    auto removeSynced = makeTaskInfoFromDazu(
        request("ACTION_FILE_REMOVE", {{"FILEIDS", QVariantList{"x"}}, {"ISDELSYNCDATA", true}}));
    EXPECT_EQ(removeSynced->_actionInfoList[0]->value("_isDelSyncedData"), true);

    auto rename = makeTaskInfoFromDazu(
        request("ACTION_FILE_RENAME", {{"FILEID", "f"}, {"NAME", "new"}, {"REPLACE_OPTION", 3}}));
    ASSERT_EQ(rename->_actionInfoList.size(), 1u);
    EXPECT_EQ(rename->_totalCount, 1);
    // The request's 3 is not taken over: a rename's record reads 0 here.
    EXPECT_EQ(rename->_actionInfoList[0]->value("_inReplaceOption").toLongLong(), 0);
    rename->add(rename->_actionInfoList[0], ActionErr::ActErr_SameNameFileExist); // executor wrote nothing
    // With no output written, FILE is still in the reply, as an empty map.
    EXPECT_EQ(rename->convertToReturnDictionary(), (QVariantMap{{"ACTION", "ACTION_FILE_RENAME_RE"},
                                                                {"SESSIONID", "S"},
                                                                {"ERROR_CODE", 31},
                                                                {"FILE", QVariantMap()}}));

    auto favorite = makeTaskInfoFromDazu(
        request("ACTION_FILE_FAVORITE", {{"FILEIDS", QVariantList{"a"}}, {"FAVORITE", 0}}));
    // The number 0 in the request becomes the bool false on the record.
    EXPECT_EQ(favorite->_actionInfoList[0]->value("_inFavorite"), false);
}

TEST(FileRequests, SearchWithoutResultsAndDataSyncWithoutRecords) {
    // A search gets one record although it names no files, so there is something to run and report
    // on.
    auto search = makeTaskInfoFromDazu(request("ACTION_FILE_SEARCH", {{"SEARCH", QVariantMap{{"k", 1}}}}));
    ASSERT_EQ(search->_actionInfoList.size(), 1u);
    search->add(search->_actionInfoList[0], OK);
    const QVariantMap reply = search->convertToReturnDictionary();
    EXPECT_EQ(reply.value("FILES"), QVariantList());
    EXPECT_EQ(reply.value("AICONTENTIDS"), QVariantList());
    // Tells an empty list from a key that is not there.
    EXPECT_TRUE(reply.contains("AICONTENTIDS"));

    // File ids are given, but this action makes no records from them.
    EXPECT_TRUE(makeTaskInfoFromDazu(
                    request("ACTION_FILE_DATASYNC", {{"FILEIDS", QVariantList{"a"}}, {"DATASYNC", true}}))
                    ->_actionInfoList.empty());
    // An action without a member of its own reads only the base keys.
    auto init = makeTaskInfoFromDazu(request("ACTION_NOT_KNOWN_HERE", {}));
    // An unknown action still gives a usable object, with the session needed for an answer, and
    // just has no records.
    EXPECT_TRUE(init->_actionInfoList.empty());
    EXPECT_EQ(init->_sessionID, "S");
}

TEST(FolderRequests, EachMemberKeepsItsResultsAndAnswersWithItsKeys) {
    auto add = makeTaskInfoFromDazu(
        request("ACTION_FOLDER_ADD", {{"FOLDER_NAME", "New"}, {"DST_FOLDER_ID", "P"}, {"OPTION", 1}}));
    ASSERT_EQ(add->_actionInfoList.size(), 1u);
    // As with the file rename, the option sent by the requester is not taken over: 1 was sent and
    // the record reads 0.
    EXPECT_EQ(add->_actionInfoList[0]->value("_inOption").toLongLong(), 0);
    add->_actionInfoList[0]->set("_outFolder", QVariantMap{{"n", 9}});
    // The folder written by the executor is returned even though the code is an error, here 5.
    add->add(add->_actionInfoList[0], ActionErr::ActErr_SameNameFolder);
    EXPECT_EQ(add->convertToReturnDictionary(), (QVariantMap{{"ACTION", "ACTION_FOLDER_ADD_RE"},
                                                             {"SESSIONID", "S"},
                                                             {"ERROR_CODE", 5},
                                                             {"DST_FOLDER_ID", "P"},
                                                             {"FOLDER", QVariantMap{{"n", 9}}}}));

    auto rename =
        makeTaskInfoFromDazu(request("ACTION_FOLDER_RENAME", {{"FOLDERID", "F"}, {"FOLDER_NAME", "N"}}));
    EXPECT_FALSE(rename->convertToReturnDictionary().contains("FOLDER")); // nothing reported yet
    rename->add(rename->_actionInfoList[0], OK);
    // Once a record is reported the key appears, and it is an empty map because no folder was
    // written.
    EXPECT_EQ(rename->convertToReturnDictionary().value("FOLDER"), QVariantMap());

    auto remove = makeTaskInfoFromDazu(
        request("ACTION_FOLDER_REMOVE", {{"FOLDERIDS", QVariantList{"a", "b"}}, {"ISDELSYNCDATA", true}}));
    ASSERT_EQ(remove->_actionInfoList.size(), 2u);
    EXPECT_EQ(remove->_actionInfoList[1]->value("_isDelSyncedData"), true);
    // The first record has files but no folder, and the second has both. FOLDERS must then hold
    // one entry with no empty one for the first record, and FILES must be a single flat list in
    // the order reported.
    remove->_actionInfoList[0]->set("_outFiles", outs({1, 2}));
    remove->_actionInfoList[1]->set("_outFolder", QVariantMap{{"f", "b"}});
    remove->_actionInfoList[1]->set("_outFiles", outs({3}));
    remove->add(remove->_actionInfoList[0], OK);
    // A failed record still adds its folder and files to the reply.
    remove->add(remove->_actionInfoList[1], ActionErr::ActErr_FileAccessError);
    const QVariantMap removed = remove->convertToReturnDictionary();
    EXPECT_EQ(removed.value("FOLDERS"), (QVariantList{QVariantMap{{"f", "b"}}}));
    EXPECT_EQ(removed.value("FILES"), outs({1, 2, 3}));

    auto move =
        makeTaskInfoFromDazu(request("ACTION_FOLDER_MOVE", {{"FOLDERIDS", QVariantList{"a", "b", "c"}},
                                                            {"DST_FOLDER_ID", ""},
                                                            {"REPLACE_OPTION", QVariantList{1, 2, 3}}}));
    EXPECT_EQ(move->_totalCount, 3);
    // Options go by position, so the third folder gets 3.
    EXPECT_EQ(move->_actionInfoList[2]->value("_inReplaceOption").toLongLong(), 3);
    // All three records get an output, so the code passed to add() alone decides between FOLDERS
    // and ERROR_FOLDERS.
    for (size_t i = 0; i < 3; ++i)
        move->_actionInfoList[i]->set("_outFolder", QVariantMap{{"n", qint64(i)}});
    move->add(move->_actionInfoList[0], OK);
    move->add(move->_actionInfoList[1], ActionErr::ActErr_SameNameFolder);
    move->add(move->_actionInfoList[2], OK);
    const QVariantMap moved = move->convertToReturnDictionary();
    // An empty destination id comes back as an empty string.
    EXPECT_EQ(moved.value("DST_FOLDER_ID"), "");
    EXPECT_EQ(moved.value("FOLDERS"), outs({0, 2}));
    EXPECT_EQ(moved.value("ERROR_FOLDERS"), outs({1}));
}
