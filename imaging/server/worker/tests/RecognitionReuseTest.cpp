// The scan's recognition results kept for the recognition of the stored pages: the identity of a
// page image from the worker's side file to the stored document, and the key that keeps a result
// to its own engine, request and image.

#include "RecognitionReuse.h"
#include "ImageOutput.h"

#include "../../shared/tests/JpegFixture.h"
#include "../../shared/tests/ScanSettingsFixture.h"
#include "qvh/PageObjects.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace qvh;

namespace {

QString saveSide(const QByteArray& jpeg, int fileFormat) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir());
    const QString settingsPath = folder + "/QvhImgScanSettings.plist";
    qv::plist::writePlist(settingsPath, fixtures::scanSettingsDict(16, fileFormat), qv::plist::Format::Xml);
    auto s = ScanSettingPlist::initWithContentOfFile(settingsPath, SettingsReader::Worker);
    QvhPageInfo info;
    info.nDocType = 1;
    QString path;
    EXPECT_EQ(saveImage({s.get(), "0", folder}, jpeg, 200, 300, 100, 100, fileFormat, info, &path), 0);
    return path;
}

// A document of the first pages of the given one-page files, as the server joins the sides.
QString joinPages(const QStringList& sides) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir()) + "/joined.pdf";
    QvPDFContextRef out = nullptr;
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &out), 0);
    for (const QString& side : sides) {
        QvPDFDocumentRef one = QvPDFDocumentCreateWithPath(QFile::encodeName(side).constData(), nullptr);
        EXPECT_NE(one, nullptr);
        EXPECT_EQ(QvSvcPDFAddPDFPageWithQuartz(out, QvPDFDocumentGetPage(one, 1), nullptr, 0), 0);
        QvPDFDocumentRelease(one);
    }
    char* kept = nullptr;
    EXPECT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&out, &kept), 0);
    if (kept != nullptr) QvSvcPDFFreeData(kept);
    return path;
}

KeptRecognition someResult() {
    KeptRecognition r;
    r.ocrResult = QByteArray("OCR result bytes\0with a zero", 28);
    r.titles = {"Quarterly report", "", "Draft", "日本語の題"};
    r.year = 2026, r.month = 12, r.day = 28;
    r.language = 2;
    return r;
}

} // namespace

// A side's image keeps its identity when the server copies its page into the document, whatever
// stands beside it; another image, a page that does not exist and a file that is no page image
// have none of it.
TEST(RecognitionReuse, AStoredPageHasTheDigestOfItsScannedSide) {
    const QString a = saveSide(fixtures::makeJpeg(200, 300, 200), 1);
    const QString b = saveSide(fixtures::makeJpeg(200, 300, 180), 1);
    const QString joined = joinPages({b, a});
    const QByteArray ofA = pageImageDigest(a, 0, {});
    ASSERT_FALSE(ofA.isEmpty());
    EXPECT_EQ(pageImageDigest(joined, 1, {}), ofA);
    EXPECT_EQ(pageImageDigest(joined, 0, {}), pageImageDigest(b, 0, {}));
    EXPECT_NE(pageImageDigest(joined, 0, {}), ofA);
    EXPECT_TRUE(pageImageDigest(joined, 2, {}).isEmpty());

    const QString jpeg = saveSide(fixtures::makeJpeg(200, 300, 200), 2);
    EXPECT_FALSE(pageImageDigest(jpeg, 0, {}).isEmpty());
    EXPECT_NE(pageImageDigest(jpeg, 0, {}), ofA);
    QFile::copy(jpeg, jpeg + ".tif");
    EXPECT_TRUE(pageImageDigest(jpeg + ".tif", 0, {}).isEmpty());
}

// A kept result reads back whole under its key and under no other: each part of the key (mode,
// either language, turn correction, installed packs, image) makes another key.
TEST(RecognitionReuse, AResultServesOnlyItsOwnKey) {
    const QByteArray image = QByteArray(32, 'i');
    const RecognitionRequest request{0, 99, 99, 0};
    const QC_OCRPACK_INFO packs{};
    const QByteArray key = recognitionKey(request, packs, image);
    ASSERT_TRUE(keepRecognition(key, someResult()));
    const auto back = keptRecognition(key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ocrResult, someResult().ocrResult);
    EXPECT_EQ(back->titles, someResult().titles);
    EXPECT_EQ(back->year, 2026);
    EXPECT_EQ(back->month, 12);
    EXPECT_EQ(back->day, 28);
    EXPECT_EQ(back->language, 2);

    QC_OCRPACK_INFO otherPacks{};
    otherPacks.flags[3] = true;
    const QByteArray others[] = {
        recognitionKey({1, 99, 99, 0}, packs, image), recognitionKey({0, 1, 99, 0}, packs, image),
        recognitionKey({0, 99, 1, 0}, packs, image),  recognitionKey({0, 99, 99, -1}, packs, image),
        recognitionKey(request, otherPacks, image),   recognitionKey(request, packs, QByteArray(32, 'j')),
    };
    for (const QByteArray& other : others) {
        EXPECT_NE(other, key);
        EXPECT_FALSE(keptRecognition(other));
    }
    EXPECT_TRUE(recognitionKey(request, packs, {}).isEmpty());
    EXPECT_FALSE(keepRecognition({}, someResult()));
}

// An entry that does not read back whole (cut short, a byte changed, or another key's entry under
// this key's name) is no result, and it is removed, so that the page is read again.
TEST(RecognitionReuse, ADamagedEntryIsNoResultAndIsDropped) {
    const QC_OCRPACK_INFO packs{};
    const QByteArray key = recognitionKey({0, 99, 99, 0}, packs, QByteArray(32, 'k'));
    const QByteArray otherKey = recognitionKey({0, 99, 99, 0}, packs, QByteArray(32, 'l'));
    const QString file = recognitionReuseFolder() + "/" + QString::fromLatin1(key.toHex()) + ".plist";
    const QString otherFile =
        recognitionReuseFolder() + "/" + QString::fromLatin1(otherKey.toHex()) + ".plist";
    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    auto rewrite = [&](auto change) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray data = f.readAll();
        f.close();
        change(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    };
    const Damage damages[] = {
        {"cut short", [&] { rewrite([](QByteArray& d) { d.chop(d.size() / 3); }); }},
        {"a byte of the result changed",
         [&] {
             rewrite([](QByteArray& d) {
                 const qsizetype at = d.indexOf("OCR result bytes");
                 ASSERT_GE(at, 0);
                 d[at] = 'X';
             });
         }},
        {"another key's entry",
         [&] {
             ASSERT_TRUE(keepRecognition(otherKey, someResult()));
             QFile::remove(file);
             ASSERT_TRUE(QFile::rename(otherFile, file));
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(keepRecognition(key, someResult()));
        d.apply();
        EXPECT_FALSE(keptRecognition(key));
        EXPECT_FALSE(QFile::exists(file));
    }
}
