// The scan daemon's messages read into their descriptors, and the undo records built from them.
#include "TaskInfoScan.h"

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// Reads scan messages into TaskInfo_SCAN and checks the single record that comes out, then builds
// TaskInfo_ScanUndo from such records. Most tests go through actionOf, which turns a message map
// into its record. Optional fields stay unset when a key is missing or has the wrong type, so the
// checks distinguish unset from empty. The executor's part is played by writing _outContent or
// _outContentInfo on a record before the next step reads it.
ActionInfoScanPtr actionOf(const QVariantMap& m) {
    TaskInfo_SCAN t(m);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_EQ(t._actionInfoList.size(), 1u);
    // The descriptor ends with this function, so the returned pointer has to keep the record alive
    // by itself.
    return t._actionInfoList.front();
}

} // namespace

TEST(ScanDescriptor, AMessageWithoutKeysGivesTheDefaults) {
    const auto a = actionOf({});
    EXPECT_EQ(a->_contentType, 0);
    EXPECT_EQ(a->_ocrLanguage, 99);
    EXPECT_EQ(a->_needRawData, 1);
    EXPECT_EQ(a->_customFigure, -1);
    // An absent title is unset, which differs from the empty title that a message with only dots
    // produces.
    EXPECT_FALSE(a->_title);
    // The page list exists even without pages, so readers may go through it without a null check.
    // The ASSERT guards the access on the next line.
    ASSERT_TRUE(a->_scanData);
    EXPECT_TRUE(a->_scanData->empty());
    // Without a ContentID in the message one is made up: 36 characters with no lower-case letters,
    // and a different one for the next message, as the last check shows.
    EXPECT_EQ(a->_contentID.size(), 36);
    EXPECT_EQ(a->_contentID, a->_contentID.toUpper());
    EXPECT_NE(actionOf({})->_contentID, a->_contentID);
}

TEST(ScanDescriptor, KeysAreReadByKindAndRule) {
    // One row: a message and the assertions on its record. The check is a function and not an
    // expected value because the rows look at different fields, some of them for being unset.
    struct Case {
        const char* name;
        QVariantMap message;
        std::function<void(const ActionInfo_SCAN&)> check;
    };
    // Longer than the limit of 64, so a cut title can be told from a kept one by its size, 64 or
    // 70.
    const QString seventy(70, u'x');
    const Case cases[] = {
        {"title cleaned", {{"Title", "a/b:c"}}, [](const auto& a) { EXPECT_EQ(a._title, "abc"); }},
        {"leading dots go", {{"Title", ".word"}}, [](const auto& a) { EXPECT_EQ(a._title, "word"); }},
        {"only dots leave an empty title",
         {{"Title", "..."}},
         [](const auto& a) { EXPECT_EQ(a._title, ""); }},
        {"long title cut", {{"Title", seventy}}, [](const auto& a) { EXPECT_EQ(a._title->size(), 64); }},
        {"long title kept when not registered",
         {{"Title", seventy}, {"NotRegisterToDazu", 1}},
         [](const auto& a) { EXPECT_EQ(a._title->size(), 70); }},
        {"alternative titles always cut",
         {{"Title1", seventy}, {"NotRegisterToDazu", 1}},
         [](const auto& a) { EXPECT_EQ(a._title1->size(), 64); }},
        {"document date of eight digits",
         {{"DocumentDate", "20240115"}},
         [](const auto& a) { EXPECT_EQ(a._documentDate, QDate(2024, 1, 15).startOfDay()); }},
        {"document date with hyphens",
         {{"DocumentDate", "2024-01-15"}},
         [](const auto& a) { EXPECT_FALSE(a._documentDate); }},
        {"empty application path with the quick menu",
         {{"ExtAppPath", ""}, {"ScanMode", 5}},
         [](const auto& a) { EXPECT_EQ(a._extAppPath, ""); }},
        {"empty application path otherwise",
         {{"ExtAppPath", ""}, {"ScanMode", 1}},
         [](const auto& a) { EXPECT_FALSE(a._extAppPath); }},
        {"content id given",
         {{"ContentID", "ABC-1"}},
         [](const auto& a) { EXPECT_EQ(a._contentID, "ABC-1"); }},
        {"a number where text belongs",
         {{"SaveFolderPath", 7}, {"ScanID", 3}},
         [](const auto& a) { EXPECT_FALSE(a._saveFolderPath || a._scanID); }},
        {"page list that is one dictionary",
         {{"ScanDataArray", QVariantMap{{"ImgPath", "/p.pdf"}}}},
         [](const auto& a) { EXPECT_TRUE(a._scanData->empty()); }},
        {"page list with companions",
         {{"ScanDataArray",
           QVariantList{QVariantMap{
               {"ImgPath", "/p.pdf"},
               {"TotalPage", 2},
               {"RawDataArray", QVariantList{QVariantMap{{"RawSheetNum", 4}, {"RawImgPathFront", "/f.raw"}}}},
               {"ThumbnailArray", "not a list"}}}}},
         [](const auto& a) {
             // ASSERT leaves only this lambda, so the remaining rows of the table still run.
             ASSERT_EQ(a._scanData->size(), 1u);
             const auto& s = *a._scanData->front();
             EXPECT_EQ(s.imgPath, "/p.pdf");
             // The message gives no separate path for this, and the record takes the value of
             // ImgPath.
             EXPECT_EQ(s.imgPathForOCROffice, "/p.pdf");
             EXPECT_EQ(s.totalPages, 2);
             ASSERT_EQ(s.rawDataArray.size(), 1u);
             EXPECT_EQ(s.rawDataArray[0]->rawSheetNum, 4);
             EXPECT_EQ(s.rawDataArray[0]->rawImgPathFront, "/f.raw");
             // Text in place of a list gives an empty list and does not spoil the rest of the
             // page.
             EXPECT_TRUE(s.thumbnailArray.empty());
         }},
        {"title file of a document kept, of a receipt not",
         {{"TitleFilePath", "/t.txt"}, {"ContentType", 3}},
         [](const auto& a) { EXPECT_FALSE(a._titleFilePath); }},
        {"path cut at a NUL",
         {{"WorkingPath", QString("/w") + QChar(0) + "/x"}},
         [](const auto& a) { EXPECT_EQ(a._workingPath, "/w"); }},
    };
    for (const Case& c : cases) {
        // The assertions sit inside the lambdas, so without the trace a failure would not name its
        // row.
        SCOPED_TRACE(c.name);
        // The temporary pointer lives until the end of this statement, which keeps the record
        // valid while check uses it.
        c.check(*actionOf(c.message));
    }
}

TEST(ScanDescriptor, ADeepCopySharesNoPageRecord) {
    // ContentType 1 matters here: with type 3, the title file path would be dropped on reading and
    // the copy could not be seen to keep it.
    const auto a = actionOf({{"ContentType", 1},
                             {"TitleFilePath", "/t.txt"},
                             {"ScanDataArray", QVariantList{QVariantMap{{"ImgPath", "/p.pdf"}}}}});
    // Set before copying, so that the empty value in the copy proves that results are left behind.
    a->_outContent = {{"k", 1}};
    const auto c = a->deepCopy();
    // The copy keeps the id and does not draw a new one, so it still refers to the same content.
    EXPECT_EQ(c->_contentID, a->_contentID);
    EXPECT_EQ(c->_titleFilePath, "/t.txt");
    EXPECT_TRUE(c->_outContent.isEmpty());
    // Changes the page through the copy. If the copy shared the page pointers and not just their
    // values, the original would show the new path.
    c->_scanData->front()->imgPath = "/other.pdf";
    EXPECT_EQ(a->_scanData->front()->imgPath, "/p.pdf");
    // A record built without any message can be copied too, and its copy has a page list that can
    // be read.
    EXPECT_TRUE(ActionInfo_SCAN().deepCopy()->_scanData->empty());
}

TEST(ScanDescriptor, UndoRecordsOfRegisteredAndSavedScans) {
    // A scan saved as files only, with two pages, against a registered one whose result is a
    // content map. The undo record is built from either the paths or the contents.
    const auto saved = actionOf({{"NotRegisterToDazu", 1},
                                 {"ScanDataArray", QVariantList{QVariantMap{{"ImgPath", "/a.pdf"}},
                                                                QVariantMap{{"ImgPath", "/b.pdf"}}}}});
    const auto registered = actionOf({});
    registered->_outContent = {{"Content", 1}};

    // With no scans the content list is empty and the image files are unset. The working path is a
    // number here, so it is not taken over.
    TaskInfo_ScanUndo none(ActionInfo_ScanUndo::Kind::Cancel, {}, {{"WorkingPath", 3}});
    const auto n = none._actionInfoList.front();
    EXPECT_FALSE(n->_inIsNotRegisterToDazu);
    EXPECT_EQ(n->_inContentInfo, QVariantList());
    EXPECT_FALSE(n->_inImageFiles);
    EXPECT_FALSE(n->_inWorkingPath);

    // A mixed list with a saved scan goes by files: the page paths are gathered in page order, the
    // flag is true, and the registered scan's content is not collected.
    TaskInfo_ScanUndo files(ActionInfo_ScanUndo::Kind::Cancel, {saved, registered}, {{"WorkingPath", "/w"}});
    const auto f = files._actionInfoList.front();
    EXPECT_TRUE(f->_inIsNotRegisterToDazu);
    EXPECT_EQ(f->_inImageFiles, (QStringList{"/a.pdf", "/b.pdf"}));
    EXPECT_FALSE(files._contentInfoList);
    EXPECT_EQ(f->_inWorkingPath, "/w");

    TaskInfo_ScanUndo contents(ActionInfo_ScanUndo::Kind::RegisterError, {registered}, {});
    const auto c = contents._actionInfoList.front();
    EXPECT_EQ(c->_inContentInfo, QVariantList{registered->_outContent});
    // Nothing to tell until the executor has filled _outContentInfo.
    EXPECT_TRUE(TaskInfo_ScanUndo::convertToReturnDictionary(c).isEmpty());
    c->_outContentInfo = QVariantList{QVariantMap{{"a", 1}}, QVariantMap{{"b", 2}}};
    const QVariantList reply = TaskInfo_ScanUndo::convertToReturnDictionary(c);
    ASSERT_EQ(reply.size(), 2);
    // Each content map becomes a message of its own, in list order, so the second one carries the
    // second map under INFO.
    EXPECT_EQ(reply[1].toMap(), (QVariantMap{{"ACTION", "ACTION_CONTENT_INFO_CHANGE"},
                                             {"FROMSCAN", 0},
                                             {"INFO", QVariantMap{{"b", 2}}}}));
}
