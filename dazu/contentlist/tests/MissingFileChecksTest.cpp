// Missing files of selected contents: the not-found and found lists, the files to open, the notice's
// text by folder kind, and the selection predicates, over records and a set of existing files.
#include "dazu/contentlist/QVHMissingFileChecks.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// An invalid QVariant for path or folder leaves that key out of the record, which is how the tests
// build a content without a file path or without a folder.
QVariantMap file(const QString& id, QVariant path, QVariant folder = QStringLiteral("F-1")) {
    QVariantMap m{{"objectId", id}, {"fileType", 1}, {"docType", 1}, {"processStatus", 0x80000000LL}};
    if (path.isValid()) m.insert("fullPath", path);
    if (folder.isValid()) m.insert("contentFolder", folder);
    return m;
}
// The record has no fullPath of its own; paths sit on the pages. An invalid entry in pagePaths
// becomes an empty map, a page that exists but has no path.
QVariantMap collection(const QString& id, const QVariantList& pagePaths) {
    QVariantList pages;
    for (const QVariant& p : pagePaths)
        pages << (p.isValid() ? QVariantMap{{"fullPath", p}} : QVariantMap{});
    return {
        {"objectId", id}, {"fileType", 3}, {"docType", 1}, {"documents", pages}, {"contentFolder", "F-1"}};
}

class MissingFilesTest : public ::testing::Test {
protected:
    // The callbacks capture this and read existing and sidebarType when they are called, so a test
    // may change either after SetUp and the next predicate call sees the new value.
    void SetUp() override {
        CommandContext c;
        c.sidebarSelectedItem = [this] { return QVariant(QVariantMap{{"SelectedItemType", sidebarType}}); };
        c.isDataSync = [] { return false; };
        c.isCondorEZR = [] { return false; };
        c.fileExists = [this](const QString& path) { return existing.contains(path); };
        c.contentFileExisted = [this](const QVariantMap& r) {
            return existing.contains(r.value("fullPath").toString());
        };
        // Kinds as the tests use them: "NET" gives 1, "F-1" gives 0, and other folders, the empty
        // one included, give -1.
        c.folderKindOf = [](const QString& folder) { return folder == "NET" ? 1 : folder == "F-1" ? 0 : -1; };
        c.showNotice = [this](const QString& key) { notices << key; };
        setCommandContext(std::move(c));
    }
    // The installed callbacks point into this fixture object, which is destroyed after the test,
    // so the context is replaced before that.
    void TearDown() override { setCommandContext({}); }
    QSet<QString> existing{"/d/a.pdf", "/d/p1.jpg", "/d/p3.jpg"};
    int sidebarType = 1;
    QStringList notices;
};

TEST_F(MissingFilesTest, NotFoundPagesAndFoundContents) {
    using Lists = std::pair<std::optional<QStringList>, std::optional<QStringList>>;
    struct Case {
        const char* name;
        QVariantList records;
        Lists expected;
    };
    // A list with nothing in it is expected as nullopt, not as an empty list. In the third case
    // p2.jpg and gone.jpg are both outside the existing set, yet p2.jpg alone is reported: a
    // collection gives its first missing page. In the fourth, the page without a path comes before
    // the missing p2.jpg, and the collection then lands in neither list.
    const Case cases[] = {
        {"empty: both absent", {}, {std::nullopt, std::nullopt}},
        {"all present: no not-found list",
         {file("A", "/d/a.pdf"), collection("C", {"/d/p1.jpg", "/d/p3.jpg"})},
         {std::nullopt, QStringList{"A", "C"}}},
        {"the missing page, not the id",
         {collection("C", {"/d/p1.jpg", "/d/p2.jpg", "/d/gone.jpg"})},
         {QStringList{"/d/p2.jpg"}, std::nullopt}},
        {"a page without a path counts nowhere",
         {collection("C", {"/d/p1.jpg", QVariant(), "/d/p2.jpg"})},
         {std::nullopt, std::nullopt}},
        {"an empty page list is complete", {collection("C", {})}, {std::nullopt, QStringList{"C"}}},
        {"missing file and no path",
         {file("A", "/d/x.pdf"), file("B", QVariant())},
         {QStringList{"/d/x.pdf"}, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHFileListCommonCtl::getSelFilesNotFoundPathAndIds(c.records), c.expected) << c.name;

    // A page without a path is skipped here and the remaining pages still open, unlike in the
    // lists above, where such a page keeps the collection out of both.
    EXPECT_EQ(QVHFileListCommonCtl::getSlectedFilePathForOpen(
                  collection("C", {"/d/p1.jpg", QVariant(), "/d/p3.jpg"})),
              (QStringList{"/d/p1.jpg", "/d/p3.jpg"}));
    // One missing page empties the whole result: p1.jpg exists, but it is not offered alone while
    // p2.jpg is gone.
    EXPECT_TRUE(QVHFileListCommonCtl::getSlectedFilePathForOpen(collection("C", {"/d/p1.jpg", "/d/p2.jpg"}))
                    .isEmpty());
    EXPECT_EQ(QVHFileListCommonCtl::getSlectedFilePathForOpen(file("A", "/d/a.pdf")),
              QStringList{"/d/a.pdf"});
    EXPECT_TRUE(QVHFileListCommonCtl::getSlectedFilePathForOpen(file("A", "/d/x.pdf")).isEmpty());
}

TEST_F(MissingFilesTest, NoticeNamesTheFolderKind) {
    EXPECT_EQ(QVHFileListCommonCtl::getNoExistFolderType(file("A", "/x")), 0);
    EXPECT_EQ(QVHFileListCommonCtl::getNoExistFolderType(file("A", "/x", "NET")), 1);
    // A folder value of 7 and an absent folder both end as -1, the kind that sets just the third
    // flag below.
    EXPECT_EQ(QVHFileListCommonCtl::getNoExistFolderType(file("A", "/x", 7)), -1);
    EXPECT_EQ(QVHFileListCommonCtl::getNoExistFolderType(file("A", "/x", QVariant())), -1);
    EXPECT_EQ(FileNotExistType::ofFolderKind(-1), (FileNotExistType{false, false, true}));

    struct Case {
        FileNotExistType type;
        const char* key;
    };
    // The network text appears when the second flag stands alone. Combined with the first or the
    // third flag, it gives way to the local text.
    const Case cases[] = {
        {{true, false, false}, MissingFileText::kLocalFileNotExist},
        {{false, true, false}, MissingFileText::kNetFolderNotExist},
        {{true, true, false}, MissingFileText::kLocalFileNotExist},
        {{false, true, true}, MissingFileText::kLocalFileNotExist},
        {{false, false, true}, MissingFileText::kLocalFileNotExist},
    };
    for (const Case& c : cases)
        QVHFileListCommonCtl::fileNotExist_showErrorMessage(c.type);
    // Each call must give exactly one notice, in case order. The assertion stops the test on a
    // wrong count, so the loop below can't index past the end.
    ASSERT_EQ(notices.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(notices[i], QLatin1String(cases[i].key)) << i;
}

TEST_F(MissingFilesTest, SelectionPredicates) {
    const QVariantList noFile{file("A", "/d/a.pdf"), file("B", QVariant())};
    EXPECT_TRUE(QVHFileListCommonCtl::isHasTransferDataNoActualFile(noFile));
    // Neither record has a path of its own, yet neither counts: one lacks a fileType, the other is
    // a collection.
    QVariantMap untyped = file("B", QVariant());
    untyped.remove("fileType");
    EXPECT_FALSE(QVHFileListCommonCtl::isHasTransferDataNoActualFile({untyped, collection("C", {})}));

    EXPECT_TRUE(
        QVHFileListCommonCtl::isSelectedFilesHasFileInNetWork({file("A", "/x"), file("B", "/y", "NET")}));
    EXPECT_FALSE(QVHFileListCommonCtl::isSelectedFilesHasFileInNetWork({file("A", "/x")}));

    // B has an empty folder, so it is the record that can make the predicate true; A in F-1 can't,
    // as the single-record check below shows.
    const QVariantList outside{file("A", "/x"), file("B", "/y", "")};
    EXPECT_FALSE(QVHFileListCommonCtl::isSelectedFilesHasFileNotInDirectoryView(outside))
        << "a folder is shown";
    // The same records now give true, since the answer depends on the selected sidebar item as
    // well as on the folders.
    sidebarType = 19;
    EXPECT_TRUE(QVHFileListCommonCtl::isSelectedFilesHasFileNotInDirectoryView(outside));
    EXPECT_FALSE(QVHFileListCommonCtl::isSelectedFilesHasFileNotInDirectoryView({file("A", "/x")}));
    EXPECT_FALSE(QVHFileListCommonCtl::isSelectedFilesHasFileNotInDirectoryView({}));
}

TEST_F(MissingFilesTest, RevealNeedsOneExistingContent) {
    struct Case {
        const char* name;
        int sidebarType;
        QVariantList records;
        bool expected;
    };
    QVariantMap busy = file("A", "/d/a.pdf");
    // This differs from the status set by file() in bit 0x400 alone, so that bit is what turns the
    // otherwise valid single file down.
    busy.insert("processStatus", 0x80000400LL);
    // Each refused case departs from the first in one respect. The two contents share an existing
    // path, for example, so it is their number that fails them and not a missing file.
    const Case cases[] = {
        {"one existing file", 1, {file("A", "/d/a.pdf")}, true},
        {"missing file", 1, {file("A", "/d/x.pdf")}, false},
        {"two contents", 1, {file("A", "/d/a.pdf"), file("B", "/d/a.pdf")}, false},
        {"trash", 12, {file("A", "/d/a.pdf")}, false},
        {"no file path", 1, {file("A", QVariant())}, false},
        {"AI OCR running", 1, {busy}, false},
    };
    for (const Case& c : cases) {
        sidebarType = c.sidebarType;
        EXPECT_EQ(QVHFileListCommonCtl::validateBeforeRevealInFinder(c.records), c.expected) << c.name;
    }
}

} // namespace
