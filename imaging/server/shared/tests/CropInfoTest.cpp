/*
 * Tests the crop plist object, its book page entries and the binary form of the book model by
 * writing real files and blobs and reading them back. The first half uses the default reading
 * form, which takes the settings path as plain text. The second half uses the viewer form, which
 * also loads the settings and confines paths to the scan's work folder. Small builders supply a
 * well-formed dictionary or model, and the tests alter it to see what is refused, defaulted or
 * kept.
 */
#include "qvh/CropInfo.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace qvh;

namespace {

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("cropinfo"));
}

// Arguments run left upper, left bottom, right upper, right bottom, each as x then y. With 1 to 8,
// left bottom X is therefore 3 and right upper Y is 6, which the tests rely on to catch swapped
// corners.
QVariantMap rect(int lux, int luy, int lbx, int lby, int rux, int ruy, int rbx, int rby) {
    return {{"left upperX", lux},  {"left upperY", luy},  {"left bottomX", lbx},  {"left bottomY", lby},
            {"right upperX", rux}, {"right upperY", ruy}, {"right bottomX", rbx}, {"right bottomY", rby}};
}

// A small dictionary that the default form accepts. "/s.plist" need not exist, since that form
// does not load the settings; the viewer tests need WorkFolder::dict() instead.
QVariantMap fileDict() {
    return {{"Device Type", 40}, {"Scanned Index", 3}, {"Scanned Settings", "/s.plist"}, {"Crop Mode", 1}};
}

// Every call overwrites the same c.plist in the folder. The write is checked with EXPECT because
// an ASSERT can only be used in a function that returns void.
std::optional<CropInfoPlist> readBack(const QString& dir, const QVariantMap& dict) {
    const QString path = dir + "/c.plist";
    EXPECT_TRUE(qv::plist::writePlist(path, dict, qv::plist::Format::Xml));
    return CropInfoPlist::initWithContentOfFile(path);
}

// Returns void so that ASSERT_TRUE compiles; a failure there leaves this helper, not the calling
// test.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// One bad part rejects the whole file: the reader returns nullopt rather than an object with the
// good entries in it.
TEST(CropInfoPlist, ReadingFailsAsAWholeOnAMissingKeyOrABadEntry) {
    const QString dir = tempDir();
    QVariantMap noSettings = fileDict();
    noSettings.remove("Scanned Settings");
    QVariantMap noMode = fileDict();
    noMode.remove("Crop Mode");
    QVariantMap shortRect = fileDict();
    // Seven of the eight corner keys remain, so a partial rectangle counts as an error, while an
    // entry with no "Rect" at all is accepted in the next test.
    QVariantMap r = rect(1, 2, 3, 4, 5, 6, 7, 8);
    r.remove("right bottomY");
    shortRect.insert("Crop Image Info", QVariantList{QVariantMap{{"Rect", r}}});
    QVariantMap badCut = fileDict();
    badCut.insert("Cut Image Info", QVariantList{QVariantMap{{"Rect", QVariantMap{{"left upperX", "a"}}}}});
    QVariantMap notADict = fileDict();
    // A list element that is a number instead of a dictionary must fail the file, not be skipped.
    notADict.insert("Book Image Info", QVariantList{42});
    for (const QVariantMap& d : {noSettings, noMode, shortRect, badCut, notADict})
        EXPECT_FALSE(readBack(dir, d).has_value());
    EXPECT_FALSE(CropInfoPlist::initWithContentOfFile(dir + "/missing.plist").has_value());
    EXPECT_FALSE(CropInfoPlist::initWithContentOfFile(QString()).has_value());
    // The unaltered dictionary reads, which shows that the failures above come from the single
    // change made to each copy.
    EXPECT_TRUE(readBack(dir, fileDict()).has_value());
}

TEST(CropInfoPlist, EntriesRoundTripWithTheirDefaults) {
    const QString dir = tempDir();
    QVariantMap d = fileDict();
    d.insert("Face", true);
    d.insert("IsValid", 1);
    d.insert("Crop Image Info", QVariantList{QVariantMap{{"Crop Image Path", "/c1.jpg"}, {"DPI", 300}},
                                             QVariantMap{{"Rect", rect(1, 2, 3, 4, 5, 6, 7, 8)},
                                                         {"Skew", 1.5},
                                                         {"Paper Result Size", 9}}});
    d.insert("Book Image Info", QVariantList{QVariantMap{{"Crop Image Path", "/b.jpg"}}});
    d.insert("Cut Image Info", QVariantList{QVariantMap{{"Image Index", 4}}});
    std::optional<CropInfoPlist> p = readBack(dir, d);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->u32DeviceType, 40u);
    EXPECT_EQ(p->u32ScannedIndex, 3u);
    EXPECT_EQ(p->strPlistFilePath, dir + "/c.plist");
    EXPECT_TRUE(p->bFace);
    EXPECT_TRUE(p->bIsValid);
    EXPECT_FALSE(p->bEditedConfirm);
    ASSERT_EQ(p->arrCropImageInfo.size(), 2u);
    // This entry had no "Rect", so its corners stay zero, and the zeros are what gets written back
    // below.
    EXPECT_EQ(p->arrCropImageInfo[0].u32LeftUpperX, 0);
    EXPECT_EQ(p->arrCropImageInfo[0].DPI, 300);
    const MutilCropImageInfo& c = p->arrCropImageInfo[1];
    EXPECT_EQ(c.u32LeftUpperX, 1);
    // The distinct values 1 to 8 show that each corner is taken by its key: left bottom X is the
    // third argument of rect(), right upper Y the sixth.
    EXPECT_EQ(c.u32LeftBottomX, 3);
    EXPECT_EQ(c.u32RightUpperY, 6);
    EXPECT_EQ(c.u32RightBottomY, 8);
    EXPECT_EQ(c.dblSkew, 1.5);
    EXPECT_EQ(c.u64PaperResultSize, 9u);
    ASSERT_EQ(p->arrBookImageInfo.size(), 1u);
    // An absent image index is held as the largest 32-bit unsigned value, 4294967295, whose bits
    // are those of a signed -1.
    EXPECT_EQ(p->arrBookImageInfo[0].u32ImageIndex, 4294967295u);
    EXPECT_EQ(p->arrCutImageInfo[0].u32ImageIndex, 4u);

    // Written back: a crop entry without "Rect" gets eight zeros, a missing image index is -1.
    ASSERT_TRUE(p->writeToPath(dir + "/w.plist"));
    const QVariantMap w = qv::plist::readPlist(dir + "/w.plist").toMap();
    EXPECT_EQ(w.value("Crop Image Info").toList()[0].toMap().value("Rect").toMap(),
              rect(0, 0, 0, 0, 0, 0, 0, 0));
    // Read as 64 bits on purpose: a file holding 4294967295 would show up as that number here,
    // while a 32-bit reading could not tell it from -1.
    EXPECT_EQ(w.value("Book Image Info").toList()[0].toMap().value("Image Index").toLongLong(), -1);
    // A path that was never set leaves its key out instead of writing an empty string.
    EXPECT_FALSE(w.value("Book Image Info").toList()[0].toMap().contains("Book Model Info"));
    EXPECT_EQ(w.value("Scanned Settings").toString(), "/s.plist");
}

// A default object can be written, but the result has no "Scanned Settings" key, so it would not
// read back as a crop plist.
TEST(CropInfoPlist, AnEmptyPlistIsWrittenWithThreeEmptyArraysAndNoPathIsRefused) {
    const QString dir = tempDir();
    CropInfoPlist p;
    EXPECT_FALSE(p.writeToPath(QString()));
    ASSERT_TRUE(p.writeToPath(dir + "/e.plist"));
    const QVariantMap w = qv::plist::readPlist(dir + "/e.plist").toMap();
    for (const char* key : {"Crop Image Info", "Book Image Info", "Cut Image Info"}) {
        // The key is checked first because value() on an absent key also converts to an empty
        // list.
        ASSERT_TRUE(w.contains(key)) << key;
        EXPECT_TRUE(w.value(key).toList().isEmpty());
    }
    EXPECT_FALSE(w.contains("Scanned Settings"));
    EXPECT_FALSE(w.value("Face").toBool());
}

// The two record types store their corners in different orders, so the same numbers must land in
// different fields: the third value, 3, is right upper X from the first record and left bottom X
// from the second.
TEST(CropInfoPlist, AddingEntriesTakesTheCornerRecordsInTheirOrder) {
    CropInfoPlist p;
    const KelvaDigPosRecord osprey{{1, 2, 3, 4, 5, 6, 7, 8}}; // lu, ru, lb, rb
    // The record is passed by address and may be null, as the cleaning test does for a piece
    // without corners.
    p.addMutilCropImageInfo("/c.jpg", "", "/org.jpg", "", 300, false, &osprey, 0);
    const RobinDocPosRecord robin{0.25, {1, 2, 3, 4, 5, 6, 7, 8}}; // lu, lb, ru, rb
    p.addMutilCropImageInfoRobin("/d.jpg", "/p.jpg", "/card.jpg", "/org.jpg", true, &robin, 7);
    const MutilCropImageInfo& a = p.arrCropImageInfo[0];
    EXPECT_EQ(a.u32RightUpperX, 3);
    EXPECT_EQ(a.u32LeftBottomY, 6);
    EXPECT_TRUE(a.strPreviewImagePath.isEmpty());
    EXPECT_EQ(a.DPI, 300);
    const MutilCropImageInfo& b = p.arrCropImageInfo[1];
    EXPECT_EQ(b.u32LeftBottomX, 3);
    EXPECT_EQ(b.u32RightUpperY, 6);
    EXPECT_EQ(b.dblSkew, 0.25);
    EXPECT_EQ(b.strCardModeImagePath, "/card.jpg");
    EXPECT_EQ(b.u64PaperResultSize, 7u);
    // The copy keeps everything but the result file.
    MutilCropImageInfo withResult = b;
    withResult.strResultFilePath = "/r.tsv";
    EXPECT_TRUE(withResult.copy().strResultFilePath.isEmpty());
    EXPECT_EQ(withResult.copy().strCardModeImagePath, "/card.jpg");
}

// Follows one list of book pages through adding, joining, splitting, copying and removing. Each
// step works on the list left by the step before, so the order of the blocks matters. Position
// type 0 is a whole spread, 1 a left page and 2 a right page.
TEST(CropInfoPlist, BookPagesSplitJoinAndRemove) {
    CropInfoPlist p;
    // Set by hand so that the last check can see the flag being cleared when the list runs empty.
    p.bIsValid = true;
    // The right page is added first on purpose; the left page added next must still end up in
    // front of it.
    p.addBookImageInfo("/right.jpg", "", false, 2, "/org.jpg", "", 300, "", "", 2);
    p.addBookImageInfo("/left.jpg", "", false, 1, "/org.jpg", "", 300, "", "", 1);
    ASSERT_EQ(p.arrBookImageInfo.size(), 2u);
    EXPECT_EQ(p.arrBookImageInfo[0].strCropImagePath, "/left.jpg"); // a left page goes first
    // A negative result means the first page has the lower image index, here 1 against 2.
    EXPECT_LT(p.arrBookImageInfo[0].compareUseImageIndex(p.arrBookImageInfo[1]), 0);

    // Joining either half leaves one spread with the new images.
    p.mergeToOneBookImageInfo("/right.jpg",
                              {{"Crop Image Path", "/spread.jpg"}, {"Preview Image Path", "/sp.jpg"}});
    ASSERT_EQ(p.arrBookImageInfo.size(), 1u);
    // Only the right page's path was given, yet the left entry is gone too and the one remaining
    // entry is a spread.
    EXPECT_EQ(p.arrBookImageInfo[0].u8ImagePositionType, 0);
    EXPECT_EQ(p.arrBookImageInfo[0].strCropImagePath, "/spread.jpg");

    // Splitting the spread: the left half keeps its place, the right half follows with the same source.
    p.addBookImageInfo("/other.jpg", "", false, 0, "/org2.jpg", "", 300, "/m.dat", "", 5);
    p.detachBookImageInfo("/spread.jpg", {{"Crop Image Path", "/l1.jpg"}, {"Preview Image Path", "/lp1.jpg"}},
                          {{"Crop Image Path", "/r1.jpg"}, {"Preview Image Path", "/rp1.jpg"}});
    ASSERT_EQ(p.arrBookImageInfo.size(), 3u);
    EXPECT_EQ(p.arrBookImageInfo[0].strCropImagePath, "/l1.jpg");
    EXPECT_EQ(p.arrBookImageInfo[0].u8ImagePositionType, 1);
    EXPECT_EQ(p.arrBookImageInfo[1].strCropImagePath, "/r1.jpg");
    EXPECT_EQ(p.arrBookImageInfo[1].strPreviewImagePath, "/rp1.jpg");
    EXPECT_EQ(p.arrBookImageInfo[1].u8ImagePositionType, 2);
    // The source comes from the spread, which had it from the original pages; "/org2.jpg" belongs
    // to the unrelated entry behind it.
    EXPECT_EQ(p.arrBookImageInfo[1].strOrgImagePath, "/org.jpg");
    // Both halves keep the spread's image index, so the index alone does not tell left from right;
    // the position type does.
    EXPECT_EQ(p.arrBookImageInfo[1].u32ImageIndex, p.arrBookImageInfo[0].u32ImageIndex);
    EXPECT_EQ(p.arrBookImageInfo[2].strCropImagePath, "/other.jpg");

    // Splitting again with the left half's path: both halves take the new images, the length stays.
    p.detachBookImageInfo("/l1.jpg", {{"Crop Image Path", "/l2.jpg"}}, {{"Crop Image Path", "/r2.jpg"}});
    // A page that is already split is updated in place. Inserting another right half would make
    // four entries and leave "/r1.jpg" behind.
    ASSERT_EQ(p.arrBookImageInfo.size(), 3u);
    EXPECT_EQ(p.arrBookImageInfo[0].strCropImagePath, "/l2.jpg");
    EXPECT_EQ(p.arrBookImageInfo[1].strCropImagePath, "/r2.jpg");
    EXPECT_EQ(p.arrBookImageInfo[2].strCropImagePath, "/other.jpg");

    // A deep copy is independent of the original.
    CropInfoPlist c = p.copy();
    c.arrBookImageInfo[0].strCropImagePath = "/changed.jpg";
    EXPECT_EQ(p.arrBookImageInfo[0].strCropImagePath, "/l2.jpg");

    p.removeBookImageInfoWithCropImagePath("/l2.jpg");
    p.removeBookImageInfoWithCropImagePath("/r2.jpg");
    // Two of the three entries are gone, but "/other.jpg" remains, so the plist still counts as
    // valid until the next removal.
    EXPECT_TRUE(p.bIsValid);
    p.removeBookImageInfoWithCropImagePath("/other.jpg");
    EXPECT_TRUE(p.arrBookImageInfo.empty());
    EXPECT_FALSE(p.bIsValid);
}

// Cleaning starts from the plist's path alone, so the file has to be written first, and it is
// deleted together with the images it names.
TEST(CropInfoPlist, CleaningDeletesTheImagesAndPageModelsButNotTheRawImages) {
    const QString dir = tempDir();
    for (const char* f : {"/org.jpg", "/crop.jpg", "/prev.jpg", "/model.dat", "/raw.jpg", "/piece.jpg"})
        touch(dir + f);
    CropInfoPlist p;
    // Without this the written file would lack "Scanned Settings", and a crop plist without that
    // key does not read back.
    p.strScanSettingPath = "/s.plist";
    // "/gone.tsv" is named but was never created, which shows that an absent result file does not
    // make cleaning fail.
    p.addBookImageInfo(dir + "/crop.jpg", dir + "/prev.jpg", false, 0, dir + "/org.jpg", dir + "/raw.jpg",
                       300, dir + "/model.dat", dir + "/gone.tsv", 1);
    // Names the same raw image as the book entry, so that neither kind of entry may delete it.
    p.addMutilCropImageInfo(dir + "/piece.jpg", "", "", dir + "/raw.jpg", 300, false, nullptr, 0);
    ASSERT_TRUE(p.writeToPath(dir + "/c.plist"));
    EXPECT_TRUE(CropInfoPlist::cleanFilesByPath(dir + "/c.plist"));
    for (const char* f : {"/org.jpg", "/crop.jpg", "/prev.jpg", "/model.dat", "/piece.jpg", "/c.plist"})
        EXPECT_FALSE(QFileInfo::exists(dir + f)) << f;
    EXPECT_TRUE(QFileInfo::exists(dir + "/raw.jpg"));
    // The plist itself went with the first call, so a second call has nothing to read and reports
    // false.
    EXPECT_FALSE(CropInfoPlist::cleanFilesByPath(dir + "/c.plist"));
}

// Every field gets a value unlike its default, so a field the archive drops would show. The
// largest index must survive as unsigned, and the card mode path is expected to come back empty.
TEST(BookImageInfo, ArchivedFormKeepsEverythingButTheCardModeImage) {
    BookImageInfo b;
    b.strOrgImagePath = "/o", b.strRawImagePath = "/r", b.strCropImagePath = "/c",
    b.strPreviewImagePath = "/p";
    b.strBookModelInfoPath = "/m", b.strResultFilePath = "/t", b.strCardModeImagePath = "/card";
    b.DPI = 400, b.bHasNomiroBigPage = true, b.u8ImagePositionType = 2, b.u32ImageIndex = 4294967295u;
    const std::optional<BookImageInfo> c = BookImageInfo::initWithCoder(b.encodeWithCoder());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->dictImageInfo().value("Book Model Info"), "/m");
    EXPECT_EQ(c->strResultFilePath, "/t");
    EXPECT_TRUE(c->strCardModeImagePath.isEmpty());
    EXPECT_EQ(c->DPI, 400);
    EXPECT_TRUE(c->bHasNomiroBigPage);
    EXPECT_EQ(c->u8ImagePositionType, 2);
    EXPECT_EQ(c->u32ImageIndex, 4294967295u);
    // Bytes that are no archive give nullopt, not an entry full of defaults that could pass for a
    // real page.
    EXPECT_FALSE(BookImageInfo::initWithCoder("not an archive").has_value());
}

namespace {
// A book model with a chosen number of points per curve. The model holds bare pointers into the
// vectors x and y, so these must not be resized after construction and must live as long as the
// model is used.
struct ModelFixture {
    // The engine's model carries its line set: too large for the stack.
    std::unique_ptr<tagBOOK_MODEL> owned{new tagBOOK_MODEL{}};
    // Has to stay below `owned`: members are initialised in the order they are declared, and this
    // reference needs the allocated model.
    tagBOOK_MODEL& model = *owned;
    std::vector<double> x[4], y[4];
    explicit ModelFixture(std::array<int, 4> counts) {
        for (int i = 0; i < 6; ++i)
            model.iPointX[i] = i * 10, model.iPointY[i] = -i;
        for (int i = 0; i < 4; ++i) {
            // One spare element keeps data() from being null for a curve of zero points, since an
            // empty vector may return a null pointer.
            x[i].resize(size_t(counts[i]) + 1), y[i].resize(size_t(counts[i]) + 1);
            // Curve i runs from x = i in steps of 0.5. The sign in y is applied to the integer j,
            // so the first point is plain 0 and is not logged as -0.000000.
            for (int j = 0; j < counts[i]; ++j)
                x[i][size_t(j)] = i + j * 0.5, y[i][size_t(j)] = -j * 0.25;
            model.pCurveX[i] = x[i].data(), model.pCurveY[i] = y[i].data();
            model.iCurveLen[i] = counts[i];
        }
        // One flag is set while the others stay false from the value-initialised model, so the
        // round trip can tell the flags apart.
        model.bCurveFlag[1] = true;
    }
};
} // namespace

// The size does not depend on the point counts: 48 bytes for six x and six y control values, eight
// blocks of 6000 doubles at 48000 bytes each, which reaches 384048, then four 4-byte counts and 4
// more bytes. Both ends are tried, no points at all and a completely full curve.
TEST(BookModelData, RoundTripOfTheFixedLayout) {
    for (const std::array<int, 4>& counts : {std::array{0, 0, 0, 0}, std::array{3, 6000, 1, 0}}) {
        ModelFixture f(counts);
        const QByteArray data = BookModelData::dataWithBookModel(&f.model);
        ASSERT_EQ(data.size(), 384068);
        ASSERT_EQ(BookModelData::lengthOfBookModelData(), 384068);
        int32_t count1 = 0;
        // The counts start at 384048, and curve 1 is the second of them, hence 4 bytes further.
        std::memcpy(&count1, data.constData() + 384048 + 4, 4);
        EXPECT_EQ(count1, counts[1]);
        if (counts[1] == 6000) {
            double last = 0; // the last point fills the second x block exactly
            // The second x block ends at 48 + 96000, so its last double starts at 96040. It holds
            // 1 + 5999 * 0.5 = 3000.5; an interleaved x and y layout would put something else
            // there.
            std::memcpy(&last, data.constData() + 48 + 2 * 48000 - 8, 8);
            EXPECT_EQ(last, 1 + 5999 * 0.5);
        }
        // The caller owns the returned model and gives it back through freeBookModel at the end of
        // each pass.
        tagBOOK_MODEL* back = BookModelData::bookModelWithData(data);
        ASSERT_NE(back, nullptr);
        // Six 4-byte integers make the 24 bytes compared.
        EXPECT_EQ(std::memcmp(back->iPointX, f.model.iPointX, 24), 0);
        EXPECT_EQ(std::memcmp(back->iPointY, f.model.iPointY, 24), 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(back->iCurveLen[i], counts[i]);
            EXPECT_EQ(std::memcmp(back->pCurveX[i], f.x[i].data(), size_t(counts[i]) * 8), 0);
            EXPECT_EQ(std::memcmp(back->pCurveY[i], f.y[i].data(), size_t(counts[i]) * 8), 0);
        }
        EXPECT_TRUE(back->bCurveFlag[1]);
        EXPECT_FALSE(back->bCurveFlag[0]);
        BookModelData::freeBookModel(back);
    }
}

// A curve of 6001 points is one more than a block holds and is refused outright, not cut to 6000.
// Refusal is an empty array when writing and a null pointer when reading.
TEST(BookModelData, RefusesWhatDoesNotFitAndLogsAModel) {
    ModelFixture tooLong({6001, 0, 0, 0});
    EXPECT_TRUE(BookModelData::dataWithBookModel(&tooLong.model).isEmpty());
    EXPECT_TRUE(BookModelData::dataWithBookModel(nullptr).isEmpty());
    EXPECT_EQ(BookModelData::bookModelWithData(QByteArray()), nullptr);
    // A thousand bytes fall short of the fixed 384068, so the length rules this blob out whatever
    // it contains.
    EXPECT_EQ(BookModelData::bookModelWithData(QByteArray(1000, '\0')), nullptr);

    const QString dir = tempDir();
    ModelFixture none({0, 0, 0, 0});
    BookModelData::outputBookModelLogToFile(dir + "/none.txt", &none.model);
    QFile f(dir + "/none.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The control points come from the fixture as (10 * i, -i) and are printed as integers, one
    // line each.
    EXPECT_TRUE(text.startsWith("nControlPoint_0: {0, 0}\nnControlPoint_1: {10, -1}\n"));
    // With no curve points nothing but blank lines follows the last control point.
    EXPECT_TRUE(text.endsWith("nControlPoint_5: {50, -5}\n\n\n"));
    ModelFixture two({0, 2, 0, 0});
    BookModelData::outputBookModelLogToFile(dir + "/two.txt", &two.model);
    QFile g(dir + "/two.txt");
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // The first number in the name is the curve and the second the point. Empty curves add no
    // point lines, and coordinates are printed with six decimals.
    EXPECT_TRUE(g.readAll().endsWith(
        "\n\npdCurve_1_0: {1.000000, 0.000000}\npdCurve_1_1: {1.500000, -0.250000}\n\n"));
}

// ---- the viewers' and editors' form ----

#include "ScanSettingsFixture.h"
#include "qvh/ScanSettings.h"

#include <QDir>
#include <QProcess>

namespace {

// A scan work folder with a settings file that reads, and a crop plist naming it.
struct WorkFolder {
    // Declared first because the two paths below are built from it during initialisation.
    QString dir = tempDir();
    QString settings = dir + "/ScanSettings.plist";
    QString plist = dir + "/CropInfo_1.plist";
    WorkFolder() {
        EXPECT_TRUE(
            qv::plist::writePlist(settings, qvh::fixtures::scanSettingsDict(), qv::plist::Format::Xml));
    }
    // Names the settings file written by the constructor, because the viewer form loads it and
    // fails when it cannot.
    QVariantMap dict() const {
        return {{"Device Type", 16}, {"Scanned Index", 1}, {"Scanned Settings", settings}, {"Crop Mode", 1}};
    }
    std::optional<CropInfoPlist> read(const QVariantMap& d) const {
        // Overwrites the folder's one crop plist on each call, so a test can try many variants in
        // turn.
        EXPECT_TRUE(qv::plist::writePlist(plist, d, qv::plist::Format::Xml));
        return CropInfoPlist::initWithContentOfFile(plist, CropInfoForm::Viewer);
    }
};

// The file as plistutil reads it, in XML.
QString plistutilXml(const QString& path) {
    QProcess p;
    p.start("plistutil", {"-i", path, "-f", "xml"});
    // A tool that cannot be started, times out or exits with an error gives an empty string, which
    // callers must rule out before checking that a key is absent.
    if (!p.waitForFinished() || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each row changes one key of a good dictionary and says whether the file may still be read. The
// image files are never created, so it is their location that decides, not their existence.
TEST(CropInfoViewerForm, SettingsMustLoadAndPathsStayInTheWorkFolder) {
    WorkFolder w;
    const QString outside = tempDir();
    ASSERT_TRUE(qv::plist::writePlist(outside + "/ScanSettings.plist", qvh::fixtures::scanSettingsDict(),
                                      qv::plist::Format::Xml));
    // A path through this link begins with the work folder's name but leads out of it, so
    // comparing the text alone would let it pass.
    ASSERT_TRUE(QFile::link(outside, w.dir + "/link"));
    ASSERT_TRUE(qv::plist::writePlist(w.dir + "/broken.plist", QVariantMap{{"Device Type", "x"}},
                                      qv::plist::Format::Xml));
    // The last row covers a plain prefix match: the folder name followed by "x" starts with the
    // same characters but is a different folder, so the comparison has to end at a separator.
    struct Case {
        const char* name;
        QVariantMap change;
        bool reads;
    } cases[] = {
        {"well formed", {}, true},
        {"settings that do not load", {{"Scanned Settings", w.dir + "/broken.plist"}}, false},
        {"settings missing", {{"Scanned Settings", w.dir + "/none.plist"}}, false},
        {"settings outside", {{"Scanned Settings", outside + "/ScanSettings.plist"}}, false},
        {"settings through a link out", {{"Scanned Settings", w.dir + "/link/ScanSettings.plist"}}, false},
        {"settings by a dot-dot path",
         {{"Scanned Settings", w.dir + "/../" + QFileInfo(outside).fileName() + "/ScanSettings.plist"}},
         false},
        {"original inside",
         {{"Crop Image Info", QVariantList{QVariantMap{{"Original Image Path", w.dir + "/1.jpg"}}}}},
         true},
        {"original outside",
         {{"Crop Image Info", QVariantList{QVariantMap{{"Original Image Path", outside + "/1.jpg"}}}}},
         false},
        {"book original through a link",
         {{"Book Image Info", QVariantList{QVariantMap{{"Original Image Path", w.dir + "/link/1.jpg"}}}}},
         false},
        {"a folder sharing the name's start",
         {{"Cut Image Info", QVariantList{QVariantMap{{"Original Image Path", w.dir + "x/1.jpg"}}}}},
         false},
    };
    for (const Case& c : cases) {
        QVariantMap d = w.dict();
        for (auto it = c.change.cbegin(); it != c.change.cend(); ++it)
            d.insert(it.key(), it.value());
        const auto p = w.read(d);
        EXPECT_EQ(p.has_value(), c.reads) << c.name;
        // A successful viewer reading also hands over the loaded settings, already initialised.
        if (p) EXPECT_TRUE(p->scanSettingPlist && p->scanSettingPlist->bInitOK) << c.name;
    }
    // The server's layout: the file in the work folder's "CropInfo" folder beside the settings and
    // the originals; the same file in a folder of another name is confined to that folder.
    for (const char* folder : {"CropInfo", "Elsewhere"}) {
        const QString plist = w.dir + "/" + folder + "/raw1.plist";
        QDir().mkpath(QFileInfo(plist).path());
        QVariantMap d = w.dict();
        // The original lies one level above the plist. That is allowed only when the plist's own
        // folder is called "CropInfo", for then the work folder is the parent.
        d.insert("Crop Image Info", QVariantList{QVariantMap{{"Original Image Path", w.dir + "/1.jpg"}}});
        ASSERT_TRUE(qv::plist::writePlist(plist, d, qv::plist::Format::Xml));
        EXPECT_EQ(CropInfoPlist::initWithContentOfFile(plist, CropInfoForm::Viewer).has_value(),
                  std::strcmp(folder, "CropInfo") == 0)
            << folder;
    }
    // Both paths lead to the same work folder: a "CropInfo" level is stepped over, any other
    // folder is taken as it is. The second file was never written, so the answer comes from the
    // path.
    EXPECT_EQ(scanWorkFolderOf(w.dir + "/CropInfo/raw1.plist"), w.dir);
    EXPECT_EQ(scanWorkFolderOf(w.dir + "/raw1.plist"), w.dir);
    // The server's own reading takes the path as it is.
    EXPECT_TRUE(readBack(w.dir, [&] {
        QVariantMap d = w.dict();
        d.insert("Scanned Settings", outside + "/ScanSettings.plist");
        return d;
    }()));
}

// Writing in the viewer form is not a copy of what was read: unknown keys and several entry keys
// are dropped, while defaults are filled in. An independent tool reads the output, so the check
// does not rest on the library that wrote it.
TEST(CropInfoViewerForm, WritesOnlyTheFormatsKeysAndPlistutilReadsIt) {
    WorkFolder w;
    QVariantMap d = w.dict();
    d.insert("Selected Index", 2); // another program's key at the root
    d.insert("Crop Image Info", QVariantList{QVariantMap{{"Original Image Path", w.dir + "/1.jpg"},
                                                         {"Raw Image Path", w.dir + "/1.raw"},
                                                         {"DPI", 300},
                                                         {"Crop Status", 1},
                                                         {"Rect", "not a rectangle"}}});
    d.insert("Book Image Info",
             QVariantList{QVariantMap{{"Image Position Type", 258}, {"Crop Image Path", ""}}});
    std::optional<CropInfoPlist> p = w.read(d);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->arrCropImageInfo.size(), 1u);
    EXPECT_EQ(p->arrCropImageInfo[0].u32LeftUpperX, 0); // a "Rect" that is no dictionary leaves the corners
    ASSERT_EQ(p->arrBookImageInfo.size(), 1u);
    // The position type is kept in 8 bits: 258 is 256 + 2, so 2 remains.
    EXPECT_EQ(p->arrBookImageInfo[0].u8ImagePositionType, 2);
    EXPECT_EQ(p->arrBookImageInfo[0].u32ImageIndex, 0xFFFFFFFFu);
    const QString out = w.dir + "/written.plist";
    ASSERT_TRUE(p->writeToPath(out));
    const QString xml = plistutilXml(out);
    // Guards the absence checks below, which would all pass on an empty string.
    ASSERT_FALSE(xml.isEmpty());
    // Short names are matched with their key tags so that a longer name or a value containing them
    // does not count.
    for (const char* gone :
         {"Selected Index", "Raw Image Path", "<key>DPI</key>", "Crop Status", "<key>Crop Image Path</key>"})
        EXPECT_FALSE(xml.contains(gone)) << gone;
    for (const char* kept :
         {"Original Image Path", "left upperX", "Has Nomiro Big Page", "Image Position Type"})
        EXPECT_TRUE(xml.contains(kept)) << kept;
    // The 32-bit marker for an absent index goes out as -1, and the next reading turns it back
    // into 0xFFFFFFFF.
    EXPECT_TRUE(xml.contains("<key>Image Index</key>\n\t\t\t<integer>-1</integer>")) << xml.toStdString();
    // Read again: the index is absent again.
    auto again = CropInfoPlist::initWithContentOfFile(out, CropInfoForm::Viewer);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->arrBookImageInfo[0].u32ImageIndex, 0xFFFFFFFFu);
    // The empty path was left out when writing, so it returns as a null string; isEmpty() would
    // not show that difference.
    EXPECT_TRUE(again->arrBookImageInfo[0].strCropImagePath.isNull());
    // A copy shares the settings.
    const CropInfoPlist c = again->copy();
    EXPECT_EQ(c.scanSettingPlist.get(), again->scanSettingPlist.get());
}

// Absent lists and flags are written out explicitly, so a file that came in with four keys leaves
// with its defaults spelled out.
TEST(CropInfoViewerForm, TheMinimalFileIsWrittenBackWithEmptyListsAndFalseFlags) {
    WorkFolder w;
    std::optional<CropInfoPlist> p = w.read(w.dict());
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->writeToPath(w.dir + "/min.plist"));
    const QString xml = plistutilXml(w.dir + "/min.plist");
    // The single tab in the pattern ties the match to the root level, and the closed tag means a
    // list that is present but empty.
    for (const char* list : {"Crop Image Info", "Book Image Info", "Cut Image Info"})
        EXPECT_TRUE(xml.contains(QString("<key>%1</key>\n\t<array/>").arg(list)))
            << list << xml.toStdString();
    for (const char* flag : {"Edited Confirm", "Face", "IsValid"})
        EXPECT_TRUE(xml.contains(QString("<key>%1</key>\n\t<false/>").arg(flag))) << flag;
    EXPECT_TRUE(xml.contains("<key>Scanned Settings</key>"));
}
