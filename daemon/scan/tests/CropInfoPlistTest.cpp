// The crop-information file: reading, writing, splitting and joining book spreads.

#include "CropInfoPlist.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// Eight coordinates make a complete rectangle. The incomplete form lacks just "left bottomY", so
// one missing number is enough for the test.
QVariantMap rect(bool complete = true) {
    QVariantMap r{{"left upperX", 1},   {"left upperY", 2},   {"right upperX", 3}, {"right upperY", 4},
                  {"right bottomX", 5}, {"right bottomY", 6}, {"left bottomX", 7}};
    if (complete) r.insert("left bottomY", 8);
    return r;
}

// Inserting replaces a key that is already there, so extra can spoil a required value, such as
// "Crop Mode" as "x", as well as add one.
QVariantMap sheet(QVariantMap extra = {}) {
    QVariantMap m{
        {"Device Type", 51}, {"Scanned Index", 3}, {"Scanned Settings", "/w/s.plist"}, {"Crop Mode", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

QString writeSheet(const QVariantMap& m) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("crop")) + "/CropInfo_3.plist";
    qv::plist::writePlist(path, m, qv::plist::Format::Xml);
    return path;
}

// The entry goes through readCropPage, so it already carries the defaults the reader fills in and
// can be compared with what a later read returns. The result is dereferenced unchecked, so the
// values must be ones the reader accepts.
QVariantMap bookPage(const char* crop, const char* original, int position, const char* card = nullptr) {
    QVariantMap p{
        {"Crop Image Path", crop}, {"Original Image Path", original}, {"Image Position Type", position}};
    if (card) p.insert("Card Mode Image Path", card);
    return *readCropPage(p, CropPageKind::Book);
}

} // namespace

TEST(CropInfoPlist, RequiredKeysAndPagesDecideWhetherItLoads) {
    struct Case {
        QVariantMap file;
        bool loads;
        const char* what;
    } cases[] = {
        {sheet(), true, "minimal"},
        {[] {
             QVariantMap m = sheet();
             m.remove("Scanned Settings");
             return m;
         }(),
         false, "no settings path"},
        {sheet({{"Crop Mode", "x"}}), false, "crop mode not a number"},
        {sheet({{"Crop Image Info", QVariantList{QVariantMap{{"Rect", rect(false)}}}}}), false,
         "incomplete Rect"},
        {sheet({{"Crop Image Info",
                 QVariantList{QVariantMap{{"Rect", rect()}, {"Crop Image Path", "/c.jpg"}}}}}),
         true, "complete Rect"},
        {sheet({{"Crop Image Info", QVariantList{QVariantMap{{"Crop Image Path", "/c.jpg"}}}}}), true,
         "no Rect"},
    };
    // A missing Rect is fine, but one that is present must be complete, and a single bad page
    // makes the whole file fail to load.
    for (const Case& c : cases)
        EXPECT_EQ(CropInfoPlist::read(writeSheet(c.file)).has_value(), c.loads) << c.what;

    const auto page = readCropPage({{"Crop Image Path", "/c.jpg"}}, CropPageKind::MultiCrop);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->value("DPI"), 0);
    EXPECT_EQ(page->value("Has Nomiro Big Page"), false);
    // Not all absent keys get a default: DPI and the flag are filled in, but for this kind of page
    // a missing original path stays missing.
    EXPECT_FALSE(page->contains("Original Image Path"));
    EXPECT_EQ(readCropPage({}, CropPageKind::Cut)->value("Image Index").toLongLong(), qint64(kNoImageIndex));
}

TEST(CropInfoPlist, WriteAndReadBackAndStampTheMode) {
    auto plist = CropInfoPlist::read(
        writeSheet(sheet({{"Book Image Info", QVariantList{bookPage("/a", "/o", 0)}}, {"IsValid", true}})));
    ASSERT_TRUE(plist);
    ASSERT_TRUE(plist->write(plist->plistFilePath));
    // The sheet was written with mode 0, so the 4 read back comes from the stamp, while the pages
    // and the valid flag must survive the rewrite.
    EXPECT_TRUE(stampCropMode({plist->plistFilePath}, 4));
    const auto back = CropInfoPlist::read(plist->plistFilePath);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cropMode, 4u);
    EXPECT_EQ(back->bookImageInfo, plist->bookImageInfo);
    EXPECT_TRUE(back->isValid);
    EXPECT_TRUE(stampCropMode({}, 2)) << "an empty batch";
    EXPECT_FALSE(stampCropMode({"/nonexistent/CropInfo_1.plist"}, 2));
}

TEST(CropInfoPlist, SplittingAndJoiningSpreads) {
    CropInfoPlist p;
    p.bookImageInfo = {bookPage("/spread", "/o1", 0, "/card"), bookPage("/other", "/o2", 0)};
    // The spread is replaced in place by its two halves, so 2 entries become 3 and "/other" moves
    // to the end. Both halves come from the same entry: the right one keeps the original path
    // "/o1" but loses the card image, which stays with the left.
    p.detachBookPage("/spread", {{"Crop Image Path", "/L"}, {"Preview Image Path", "/Lp"}},
                     {{"Crop Image Path", "/R"}, {"Preview Image Path", "/Rp"}});
    ASSERT_EQ(p.bookImageInfo.size(), 3);
    const QVariantMap left = p.bookImageInfo[0].toMap(), right = p.bookImageInfo[1].toMap();
    EXPECT_EQ(left.value("Image Position Type"), 1);
    EXPECT_EQ(left.value("Crop Image Path"), "/L");
    EXPECT_EQ(left.value("Card Mode Image Path"), "/card");
    EXPECT_EQ(right.value("Image Position Type"), 2);
    EXPECT_EQ(right.value("Crop Image Path"), "/R");
    EXPECT_EQ(right.value("Original Image Path"), "/o1");
    EXPECT_FALSE(right.contains("Card Mode Image Path"));

    // Naming the right half is enough to find the pair. The joined page takes the left one's place
    // with position 0, and 3 entries become 2.
    p.mergeBookPage("/R", {{"Crop Image Path", "/W"}, {"Preview Image Path", "/Wp"}});
    ASSERT_EQ(p.bookImageInfo.size(), 2);
    EXPECT_EQ(p.bookImageInfo[0].toMap().value("Crop Image Path"), "/W");
    EXPECT_EQ(p.bookImageInfo[0].toMap().value("Image Position Type"), 0);
    EXPECT_EQ(p.bookImageInfo[1].toMap().value("Crop Image Path"), "/other");

    // Removing a page leaves the flag alone while others remain; removing the last one clears it.
    p.isValid = true;
    p.removeBookPage("/W");
    EXPECT_TRUE(p.isValid);
    p.removeBookPage("/other");
    EXPECT_FALSE(p.isValid);
}

TEST(CropInfoPlist, BookModelNamesCountUp) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("models"));
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString first = newBookModelPath(folder, at);
    EXPECT_EQ(first, folder + "/20260304050607.dat");
    // Creating the file is what makes the name taken. The time stays the same, so the next call
    // has to add _001, and _002 once that file exists too.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = newBookModelPath(folder, at);
    EXPECT_EQ(second, folder + "/20260304050607_001.dat");
    QFile(second).open(QIODevice::WriteOnly);
    EXPECT_EQ(newBookModelPath(folder, at), folder + "/20260304050607_002.dat");
}
