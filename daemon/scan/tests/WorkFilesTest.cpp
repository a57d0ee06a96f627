// The run's files on disk: work folders, output names, replacing files, crop information.

#include "WorkFiles.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qv::resident::scan;

namespace {

QString tempDir(const char* name) {
    return QString::fromStdString(qv::testing::makeTempDir(name));
}
// The helper is void because ASSERT_TRUE needs that; a failure leaves only the helper and the test
// goes on. The file is flushed and closed when f goes out of scope, so a later read sees the data.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(WorkFiles, WorkFoldersAreNewAndPrivate) {
    const QString base = tempDir("work");
    const QString first = makeWorkFolder(base);
    const QString second = makeWorkFolder(base);
    EXPECT_EQ(first, base + "/ScanProc000");
    EXPECT_EQ(second, base + "/ScanProc001");
    // The function made 000 and 001 itself; with 002 taken by a folder from elsewhere, the next
    // call has to move on to 003.
    QDir().mkdir(base + "/ScanProc002");
    EXPECT_EQ(makeWorkFolder(base), base + "/ScanProc003") << "an existing folder is never reused";
    struct stat st {};
    ASSERT_EQ(::stat(first.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Names are compared without regard to case, and a repeat takes the first name's spelling plus a
// three-digit counter: X.PDF becomes x000.pdf. The third x.pdf still counts as a repeat although
// its neighbour has become x000.pdf. In the second row b.pdf stands between the two a.pdf, so they
// stay equal.
TEST(WorkFiles, RepeatedNamesGetCounters) {
    struct Case {
        QStringList in, out;
    } cases[] = {
        {{"/d/x.pdf", "/d/X.PDF", "/d/x.pdf", "/d/y.pdf"},
         {"/d/x.pdf", "/d/x000.pdf", "/d/x001.pdf", "/d/y.pdf"}},
        {{"/d/a.pdf", "/d/b.pdf", "/d/a.pdf"}, {"/d/a.pdf", "/d/b.pdf", "/d/a.pdf"}}, // only neighbours
        {{}, {}},
    };
    for (Case c : cases) {
        validateSearchablePDFNameArray(&c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// A successful replacement moves the new file, so the source is gone afterwards; a failed one
// leaves both the source and the target where they were.
TEST(WorkFiles, ReplacingKeepsTheOriginalOnFailure) {
    const QString dir = tempDir("replace");
    writeFile(dir + "/final.pdf", "old");
    writeFile(dir + "/processed.pdf", "new");
    ASSERT_TRUE(replaceFile(dir + "/processed.pdf", dir + "/final.pdf"));
    EXPECT_EQ(readFile(dir + "/final.pdf"), "new");
    EXPECT_FALSE(QFile::exists(dir + "/processed.pdf"));

    EXPECT_FALSE(replaceFile(dir + "/missing.pdf", dir + "/final.pdf"));
    EXPECT_EQ(readFile(dir + "/final.pdf"), "new") << "a failed replacement leaves the file as it was";
    QDir().mkdir(dir + "/sub");
    writeFile(dir + "/sub/keep", "x");
    writeFile(dir + "/other.pdf", "other");
    EXPECT_FALSE(replaceFile(dir + "/other.pdf", dir + "/sub")) << "a non-empty folder cannot be replaced";
    EXPECT_EQ(readFile(dir + "/other.pdf"), "other");

    const QString processed = tempDir("processed");
    writeFile(dir + "/a.pdf", "plain a");
    writeFile(dir + "/b.pdf", "plain b");
    writeFile(processed + "/a.pdf", "searchable a");
    // Files are matched by name: the processed folder holds only a.pdf, so that one is replaced
    // and counted, and b.pdf keeps its content.
    EXPECT_EQ(putProcessedFilesInPlace({dir + "/a.pdf", dir + "/b.pdf"}, processed), 1);
    EXPECT_EQ(readFile(dir + "/a.pdf"), "searchable a");
    EXPECT_EQ(readFile(dir + "/b.pdf"), "plain b");
}

// The limit is 255 characters over the whole list, with no separators counted. "a" uses 1, so the
// keyword of 300 is cut to the remaining 254; a first keyword of 255 leaves no room and the next
// is dropped. Entries of white space alone vanish.
TEST(WorkFiles, KeywordsAreTrimmedToTheirLimit) {
    const QString long300(300, QChar('w'));
    EXPECT_EQ(trimKeywords({"  a \n", "", long300}), (QStringList{"a", long300.left(254)}));
    EXPECT_EQ(trimKeywords({QString(255, QChar('x')), "dropped"}), QStringList{QString(255, QChar('x'))});
    EXPECT_EQ(trimKeywords({" ", "\t"}), QStringList{});
}

// As text, CropInfo_10 would come before CropInfo_2; the numbers are compared instead. A name
// without a number goes last.
TEST(WorkFiles, CropInfoPlistsOrderByTheirNumber) {
    const QStringList sorted = sortCropInfoPaths(
        {"/c/CropInfo_10.plist", "/c/CropInfo_2.plist", "/c/other.plist", "/c/CropInfo_1.plist"});
    EXPECT_EQ(sorted, (QStringList{"/c/CropInfo_1.plist", "/c/CropInfo_2.plist", "/c/CropInfo_10.plist",
                                   "/c/other.plist"}));
}

// The plist names keep.jpg, outside the work folder, in three ways. The path with .. begins with
// the work folder's own path and the link lies inside it, so a plain prefix comparison would
// accept both; paths must be resolved before they are judged.
TEST(WorkFiles, CropCleaningDeletesOnlyInsideTheWorkFolders) {
    const QString work = tempDir("cropwork");
    const QString outside = tempDir("precious");
    writeFile(work + "/crop.jpg", "c");
    writeFile(work + "/org.jpg", "o");
    writeFile(outside + "/keep.jpg", "k");
    QFile::link(outside + "/keep.jpg", work + "/link.jpg");
    const QString plist = work + "/CropInfo_1.plist";
    qv::plist::writePlist(
        plist,
        QVariantMap{{"Device Type", 51},
                    {"Scanned Index", 1},
                    {"Scanned Settings", work + "/QvhImgScanSettings.plist"},
                    {"Crop Mode", 0},
                    {"Crop Image Info",
                     QVariantList{QVariantMap{{"Crop Image Path", work + "/crop.jpg"},
                                              {"Original Image Path", outside + "/keep.jpg"}},
                                  QVariantMap{{"Crop Image Path", work + "/link.jpg"},
                                              {"Preview Image Path",
                                               work + "/../" + QDir(outside).dirName() + "/keep.jpg"},
                                              {"Original Image Path", work + "/org.jpg"}}}}},
        qv::plist::Format::Xml);
    // Refused paths do not make the call fail: it answers true, with the named files inside the
    // folder and the plist itself gone.
    EXPECT_TRUE(cleanCropInfoFiles(plist, {work}));
    EXPECT_FALSE(QFile::exists(work + "/crop.jpg"));
    EXPECT_FALSE(QFile::exists(work + "/org.jpg"));
    EXPECT_FALSE(QFile::exists(plist));
    EXPECT_EQ(readFile(outside + "/keep.jpg"), "k") << "named directly, through a link and through ..";
    EXPECT_FALSE(cleanCropInfoFiles(work + "/none.plist", {work}));
}

// The encoded size does not depend on how many points the curves hold: curve 0 has 6000, curve 2
// has two, curves 1 and 3 have none.
TEST(WorkFiles, BookModelFileForm) {
    BookModelData m;
    m.controlX = {1, 2, 3, 4, 5, 6};
    m.controlY = {-1, -2, -3, -4, -5, -6};
    m.curveX[0].assign(6000, 1.5);
    m.curveY[0].assign(6000, 2.5);
    m.curveX[2] = {7.0, 8.0};
    m.curveY[2] = {9.0, 10.0};
    m.curveFlag = {1, 0, 1, 0};
    const QByteArray data = encodeBookModel(m);
    ASSERT_EQ(data.size(), 384068);
    const auto back = decodeBookModel(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->controlX, m.controlX);
    EXPECT_EQ(back->controlY, m.controlY);
    for (int c = 0; c < 4; ++c) {
        // Each curve must come back with its own length, not filled up to 6000.
        EXPECT_EQ(back->curveX[c], m.curveX[c]) << c;
        EXPECT_EQ(back->curveY[c], m.curveY[c]) << c;
    }
    EXPECT_EQ(back->curveFlag, m.curveFlag);

    EXPECT_FALSE(decodeBookModel(data.left(384067))) << "short";
    EXPECT_FALSE(decodeBookModel(data + '\0')) << "long";
    // One count is altered in a copy whose size stays right, so the size check cannot be what
    // rejects it. The non-const data() detaches the copy and leaves the original bytes alone.
    QByteArray tooMany = data;
    const int32_t count = 6001;
    std::memcpy(tooMany.data() + 384048 + 4, &count, 4);
    EXPECT_FALSE(decodeBookModel(tooMany)) << "a count above 6000";
    // A negative count would pass a check against the upper limit alone.
    const int32_t negative = -1;
    std::memcpy(tooMany.data() + 384048 + 4, &negative, 4);
    EXPECT_FALSE(decodeBookModel(tooMany));
    // The encoder keeps the same limit: 6001 points give an empty array, which is its sign of
    // failure.
    m.curveX[1].assign(6001, 0.0);
    m.curveY[1].assign(6001, 0.0);
    EXPECT_TRUE(encodeBookModel(m).isEmpty());
}

// The keyword step takes the PDFs a content file names, in order, and only those inside the run's
// work folder: a path elsewhere (also through a link), a JPEG and a missing file are left out.
TEST(WorkFiles, TheContentsPDFsAreThoseOfTheWorkFolder) {
    const QString work = tempDir("content-work");
    const QString elsewhere = tempDir("content-elsewhere");
    QDir().mkpath(work + "/RegisterFiles");
    for (const QString& f : {work + "/b.pdf", work + "/a.PDF", work + "/page.jpg", elsewhere + "/x.pdf"})
        writeFile(f, "%PDF-1.4\n");
    ASSERT_TRUE(QFile::link(elsewhere + "/x.pdf", work + "/link.pdf"));
    QVariantList items;
    for (const QString& f : {work + "/b.pdf", elsewhere + "/x.pdf", work + "/link.pdf", work + "/page.jpg",
                             work + "/missing.pdf", work + "/a.PDF"})
        items << QVariantMap{{"ImgPath", f}};
    const QString content = work + "/RegisterFiles/Register0001.plist";
    ASSERT_TRUE(
        qv::plist::writePlist(content, QVariantMap{{"ScanDataArray", items}}, qv::plist::Format::Xml));
    // The order is that of the content file, b before a, and the extension is matched without
    // regard to case.
    EXPECT_EQ(pdfFilesOfContent(content, work), (QStringList{work + "/b.pdf", work + "/a.PDF"}));
    EXPECT_EQ(pdfFilesOfContent(work + "/none.plist", work), QStringList());
}
