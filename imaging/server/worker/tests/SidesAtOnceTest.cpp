// A duplex sheet through the framework's one-page pipeline, its two sides' text read at once (a thread
// each) and read in turn.

#include "OnePagePipeline.h"

#include "../../shared/tests/ScanSettingsFixture.h"

#include "qv/pagegen/PageGen.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qvh;

namespace {

// Renders one page and stores it as a JPEG, returning the path even on failure. The expectations
// only record a failure, so the page is tested again before it is dereferenced. The seed is what
// sets the two sides apart.
QString renderSide(const QString& dir, const char* name, uint32_t seed) {
    qv::pagegen::PageLayout layout;
    // At 200 dpi, 1654 by 2339 pixels are about 8.27 by 11.7 inches, an A4 page. runSheet gives
    // the pipeline the same resolution.
    layout.dpi = 200;
    layout.widthPx = 1654;
    layout.heightPx = 2339;
    layout.lineCount = 20;
    layout.seed = seed;
    const auto page = qv::pagegen::render(layout);
    EXPECT_TRUE(page.has_value());
    const QString path = dir + "/" + name;
    EXPECT_TRUE(page && qv::pagegen::writeJpeg(*page, path.toStdString()));
    return path;
}

// A file that cannot be opened reads as empty, so a lost result looks like an empty one. Two empty
// results would compare equal, which is why the test first asks for a minimum size.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What one run leaves behind, held by value because the pipeline and its sides end with runSheet.
struct SheetOut {
    QByteArray faceOcr, backOcr, faceJpeg, backJpeg, faceBits, backBits;
    QString facePreview, backPreview;
};

// The sheet through a fresh pipeline, with the sides-at-once variable as given.
SheetOut runSheet(const QString& dir, const QString& face, const QString& back, const char* atOnce) {
    ::setenv(QVSVC_SIDES_AT_ONCE_VARIABLE, atOnce, 1);
    const QString path = dir + "/QvhImgScanSettings.plist";
    qv::plist::writePlist(path, fixtures::scanSettingsDict(16, 1), qv::plist::Format::Xml);
    auto s = ScanSettingPlist::initWithContentOfFile(path, SettingsReader::Worker);
    EXPECT_TRUE(s->bInitOK);
    QvhImagePageObject page(Side::Worker);
    page.nFileIndex = page.nImageIndex = 1;
    page.resolution = 200;
    page.npageType = 0;
    page.pageInfoFace = QvhPageInfo();
    page.pageInfoFace->rawImagePath = face;
    page.pageInfoBack = QvhPageInfo();
    page.pageInfoBack->rawImagePath = back;
    // The variable is set before the pipeline is made and removed only after its reset, so one
    // setting holds for the whole run.
    auto pipeline = makeFrameworkPipeline();
    SheetOut out;
    EXPECT_EQ(pipeline->init(*s), 0);
    PipelineRequest request;
    request.faceRawPath = face;
    request.backRawPath = back;
    request.resolution = 200;
    request.indexText = "1_1";
    request.workingFolder = dir;
    // Settings and page go in as plain pointers to objects of this function, which must outlive
    // process().
    request.settings = s.get();
    request.page = &page;
    request.startKind = "0";
    PipelineSide f, b;
    EXPECT_EQ(pipeline->process(request, &f, &b), 0);
    pipeline->reset();
    ::unsetenv(QVSVC_SIDES_AT_ONCE_VARIABLE);
    // An expectation and not an assertion, because gtest's fatal assertions cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(f.present && b.present);
    out.faceOcr = contents(f.ocrResultPath);
    out.backOcr = contents(b.ocrResultPath);
    out.faceJpeg = f.jpeg;
    out.backJpeg = b.jpeg;
    out.faceBits = f.bits;
    out.backBits = b.bits;
    // Only the file name is kept, since the two runs work in different folders.
    out.facePreview = QFileInfo(f.previewPath).fileName();
    out.backPreview = QFileInfo(b.previewPath).fileName();
    return out;
}

} // namespace

// Both runs read the same two images but write to folders of their own, so neither can overwrite
// or pick up the other's results. The run in turn is the reference.
TEST(FrameworkPipeline, ASheetsTwoSidesReadAtOnceGiveWhatReadingThemInTurnGives) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    const QString face = renderSide(dir, "raw1.jpg", 3), back = renderSide(dir, "raw2.jpg", 4);
    QDir().mkpath(dir + "/inturn");
    QDir().mkpath(dir + "/atonce");
    const SheetOut inTurn = runSheet(dir + "/inturn", face, back, "1");
    const SheetOut atOnce = runSheet(dir + "/atonce", face, back, "2");
    // Each side's recognition is stored, and the two sides' differ.
    ASSERT_GT(inTurn.faceOcr.size(), 1000);
    ASSERT_GT(inTurn.backOcr.size(), 1000);
    EXPECT_NE(inTurn.faceOcr, inTurn.backOcr);
    EXPECT_EQ(atOnce.faceOcr, inTurn.faceOcr);
    EXPECT_EQ(atOnce.backOcr, inTurn.backOcr);
    EXPECT_EQ(atOnce.faceJpeg, inTurn.faceJpeg);
    EXPECT_EQ(atOnce.backJpeg, inTurn.backJpeg);
    // The sides' images, made a thread each too, and their previews, made one after the other.
    EXPECT_FALSE(inTurn.faceJpeg.isEmpty() && inTurn.faceBits.isEmpty());
    EXPECT_EQ(atOnce.faceBits, inTurn.faceBits);
    EXPECT_EQ(atOnce.backBits, inTurn.backBits);
    // Preview names are not compared between runs, only whether there are any. Within a run the
    // face's name must sort before the back's.
    EXPECT_EQ(atOnce.facePreview.isEmpty(), inTurn.facePreview.isEmpty());
    if (!inTurn.facePreview.isEmpty()) {
        EXPECT_LT(inTurn.facePreview, inTurn.backPreview);
        EXPECT_LT(atOnce.facePreview, atOnce.backPreview);
    }
}
