// The framework's one-page pipeline behind the worker's seam, run in this process on rendered pages,
// and the parameter record the worker builds for it.

#include "ImageParamAssembly.h"
#include "OnePagePipeline.h"
#include "QvhImgProcClient.h"
#include "qvh/CropInfo.h"

#include "../../shared/tests/ScanSettingsFixture.h"

#include "qv/pagegen/BookSpread.h"
#include "qv/pagegen/PageGen.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <turbojpeg.h>

using namespace qvh;

namespace {

std::shared_ptr<ScanSettingPlist> settingsIn(const QString& dir, QVariantMap dict) {
    const QString path = dir + "/QvhImgScanSettings.plist";
    qv::plist::writePlist(path, dict, qv::plist::Format::Xml);
    auto s = ScanSettingPlist::initWithContentOfFile(path, SettingsReader::Worker);
    EXPECT_TRUE(s->bInitOK);
    return s;
}

QString renderPage(const QString& dir) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 200;
    layout.widthPx = 1654;
    layout.heightPx = 2339;
    layout.lineCount = 20;
    const auto page = qv::pagegen::render(layout);
    EXPECT_TRUE(page.has_value());
    const QString path = dir + "/raw1.jpg";
    EXPECT_TRUE(page && qv::pagegen::writeJpeg(*page, path.toStdString()));
    return path;
}

// The request a worker sends the pipeline for the face of `page`, its first page, in `dir`.
PipelineRequest firstFaceRequest(QvhImagePageObject& page, const ScanSettingPlist& settings,
                                 const QString& dir) {
    PipelineRequest request;
    request.faceRawPath = page.pageInfoFace->rawImagePath;
    request.resolution = page.resolution;
    request.pageType = page.npageType;
    request.indexText = "1_1";
    request.workingFolder = dir;
    request.settings = &settings;
    request.page = &page;
    request.startKind = "0";
    return request;
}

} // namespace

TEST(FrameworkPipeline, ATextPageComesBackAsJpegWithItsResultFiles) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    auto s = settingsIn(dir, fixtures::scanSettingsDict(16, 1));
    QvhImagePageObject page(Side::Worker);
    page.nFileIndex = page.nImageIndex = 1;
    page.resolution = 200;
    page.pageInfoFace = QvhPageInfo();
    page.pageInfoFace->rawImagePath = renderPage(dir);

    auto pipeline = makeFrameworkPipeline();
    ASSERT_EQ(pipeline->init(*s), 0);
    const PipelineRequest request = firstFaceRequest(page, *s, dir);
    PipelineSide face, back;
    ASSERT_EQ(pipeline->process(request, &face, &back), 0);
    pipeline->reset();
    ASSERT_TRUE(face.present);
    EXPECT_FALSE(back.present);
    EXPECT_FALSE(face.blank);
    EXPECT_EQ(face.docType, 0);
    EXPECT_GT(face.hRes, 0); // the output resolution of the settings
    // The JPEG data decodes to the output image's size.
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, space = 0;
    ASSERT_EQ(tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(face.jpeg.constData()),
                                  static_cast<unsigned long>(face.jpeg.size()), &w, &h, &sub, &space),
              0);
    tjDestroy(tj);
    EXPECT_EQ(w, face.width);
    EXPECT_EQ(h, face.height);
    EXPECT_GT(w, 1000);
    // A searchable page has its recognition stored for the server's text layer.
    EXPECT_EQ(face.ocrResultPath, dir + "/FaceOcrRetFile1_1.tsv");
    EXPECT_TRUE(QFileInfo::exists(face.ocrResultPath));
}

// A spread of an opened book under the overhead scanner, one raw side marked as a book page: book mode
// 1 gives its left page in the face and its right page in the back, book mode 0 the spread as one
// page; each flat page at its true size.
TEST(FrameworkPipeline, ABookSpreadBecomesItsPagesByTheBookMode) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    qv::pagegen::BookSpreadLayout layout;
    layout.dpi = 300;
    layout.sagMm = 10;
    std::string error;
    const auto spread = qv::pagegen::renderBookSpread(layout, &error);
    ASSERT_TRUE(spread) << error;
    const QString raw = dir + "/spread.jpg";
    ASSERT_TRUE(qv::pagegen::writeBookSpread(*spread, (dir + "/spread").toStdString(), &error)) << error;
    auto mm = [](int pixels, int dpi) {
        EXPECT_GT(dpi, 0);
        return dpi > 0 ? pixels * 25.4 / dpi : 0.0;
    };
    for (const int bookMode : {1, 0}) {
        SCOPED_TRACE(bookMode);
        QVariantMap dict = fixtures::scanSettingsDict(40, 1);
        dict["Paper Type"] = 2;
        dict["Book Mode"] = bookMode;
        auto s = settingsIn(dir, dict);
        QvhImagePageObject page(Side::Worker);
        page.nFileIndex = page.nImageIndex = 1;
        page.resolution = layout.dpi;
        page.npageType = 4;
        page.pageInfoFace = QvhPageInfo();
        page.pageInfoFace->rawImagePath = raw;

        auto pipeline = makeFrameworkPipeline();
        ASSERT_EQ(pipeline->init(*s), 0);
        const PipelineRequest request = firstFaceRequest(page, *s, dir);
        PipelineSide face, back;
        ASSERT_EQ(pipeline->process(request, &face, &back), 0) << face.failedStage.toStdString();
        pipeline->reset();
        ASSERT_TRUE(face.present);
        EXPECT_NEAR(mm(face.height, face.vRes), layout.pageHeightMm, 3.0);
        // The spread's page model comes with the face in its file form, its points where the truth has
        // them (within 3 mm); the back has none.
        ASSERT_EQ(face.bookModel.size(), BookModelData::lengthOfBookModelData());
        EXPECT_TRUE(back.bookModel.isEmpty());
        tagBOOK_MODEL* model = BookModelData::bookModelWithData(face.bookModel);
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(mm(model->iPointX[i], layout.dpi), mm(int(spread->points[i][0]), layout.dpi), 3.0)
                << i;
            EXPECT_NEAR(mm(model->iPointY[i], layout.dpi), mm(int(spread->points[i][1]), layout.dpi), 3.0)
                << i;
        }
        EXPECT_GT(model->iCurveLen[0], 0);
        BookModelData::freeBookModel(model);
        if (bookMode == 1) {
            ASSERT_TRUE(back.present);
            for (const PipelineSide* side : {&face, &back}) {
                EXPECT_NEAR(mm(side->width, side->hRes), layout.pageWidthMm, 3.0);
                EXPECT_NEAR(mm(side->height, side->vRes), layout.pageHeightMm, 3.0);
                EXPECT_FALSE(side->jpeg.isEmpty() && side->bits.isEmpty());
            }
        } else {
            EXPECT_FALSE(back.present);
            EXPECT_NEAR(mm(face.width, face.hRes), 2 * layout.pageWidthMm, 6.0);
        }
    }
}

// The first half of a carrier sheet from a one-sided scanner, made into a page while it waits for its
// other half: the scanner gives both sides the carrier's type, but there is no back to join it to, so
// it is cut as a page of its own and never fails the page.
TEST(FrameworkPipeline, ACarrierHalfWithoutItsOtherHalfIsCutAsAPageOfItsOwn) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    auto s = settingsIn(dir, fixtures::scanSettingsDict(30, 1));
    qv::pagegen::PageLayout layout;
    layout.dpi = 200;
    layout.widthPx = 1654;
    layout.heightPx = 2339;
    layout.lineCount = 20;
    const auto content = qv::pagegen::render(layout);
    ASSERT_TRUE(content.has_value());
    const QString raw = dir + "/half1.jpg";
    ASSERT_TRUE(qv::pagegen::writeJpeg(qv::pagegen::carrierSide(*content, false), raw.toStdString()));
    QvhImagePageObject page(Side::Worker);
    page.nFileIndex = page.nImageIndex = 1;
    page.resolution = 200;
    page.bUniteImage = true;
    page.nCSTypeFace = page.nCSTypeBack = 1;
    page.pageInfoFace = QvhPageInfo();
    page.pageInfoFace->rawImagePath = raw;
    ParamContext context;
    context.indexText = "1_1";
    context.workingFolder = dir;
    QVSVC_IMAGE_PARAMS_ALL params{};
    ASSERT_TRUE(getpImageParamAll(*s, page, context, &params));
    EXPECT_EQ(params.stCfgCommon.bUniteImage, 0) << "nothing to unite";
    // With both sides the page is united.
    page.pageInfoBack = QvhPageInfo();
    page.pageInfoBack->rawImagePath = raw;
    ASSERT_TRUE(getpImageParamAll(*s, page, context, &params));
    EXPECT_EQ(params.stCfgCommon.bUniteImage, 1);
    page.pageInfoBack.reset();

    auto pipeline = makeFrameworkPipeline();
    ASSERT_EQ(pipeline->init(*s), 0);
    const PipelineRequest request = firstFaceRequest(page, *s, dir);
    PipelineSide face, back;
    ASSERT_EQ(pipeline->process(request, &face, &back), 0) << face.failedStage.toStdString();
    pipeline->reset();
    EXPECT_TRUE(face.present);
    EXPECT_FALSE(back.present);
    EXPECT_FALSE(face.blank);
}

TEST(FrameworkPipeline, AnOverLongResultPathIsRefusedNotCut) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    auto s = settingsIn(dir, fixtures::scanSettingsDict(16, 1));
    QvhImagePageObject page(Side::Worker);
    page.pageInfoFace = QvhPageInfo();
    ParamContext context;
    context.indexText = "1_1";
    QVSVC_IMAGE_PARAMS_ALL params{};
    context.workingFolder = dir;
    ASSERT_TRUE(getpImageParamAll(*s, page, context, &params));
    EXPECT_EQ(QString::fromLocal8Bit(params.stCfgCommon.szBackMetaInfoFile),
              dir + "/BackMetaInfoFile1_1.tsv");
    context.workingFolder = dir + u'/' + QString(260 - dir.size(), u'x');
    EXPECT_FALSE(getpImageParamAll(*s, page, context, &params));
}

// The framework's analysis of a stored page, as the recognition run calls it: the page's OCR result
// and title files are written, and the image and its description are consumed.
TEST(FrameworkPipeline, TheAnalysisOfAStoredPageWritesItsResultFiles) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    QVariantMap dict = fixtures::scanSettingsDict(16, 1);
    auto s = settingsIn(dir, dict);
    s->u8DeviceType = 100;
    auto pipeline = makeFrameworkPipeline();
    ASSERT_EQ(pipeline->init(*s), 0);
    const QString raw = renderPage(dir);
    KELVAIMG bitmap{};
    ASSERT_EQ(QvhImgProcClient::readJPGToColorImg(raw, &bitmap), 0);
    EXPECT_EQ(bitmap.nDepth, 32);
    EXPECT_EQ(bitmap.nXReso, 200); // from the file's density
    QVIMG* image = nullptr;
    QVRect rect{0, 0, bitmap.nHeight, bitmap.nWidth};
    ASSERT_EQ(CreateNewQVIMGPtr(&image, &rect, 32), 0);
    for (int y = 0; y < bitmap.nHeight; ++y)
        std::memcpy(image->pData + size_t(y) * size_t(image->nBPL),
                    bitmap.pData + size_t(y) * size_t(bitmap.nLineBytes), size_t(bitmap.nLineBytes));
    std::free(bitmap.pData);
    auto desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
    **desc = ImageDescriptionEx{image->nWidth, image->nHeight, 200, 200, image->nSize, 32, 0};
    QvhImgProcClient::to24BitRGB(image, desc);

    MetaAnalysisRequest r;
    r.ocrPath = QFile::encodeName(dir + "/OcrRet0001_0000.tsv");
    r.metaPath = QFile::encodeName(dir + "/Title0001_0000.tsv");
    r.searchable = 1;
    r.meta = 1;
    r.langA = r.langB = r.locale = langFromDazuToFramework(10);
    r.resolution = 200;
    QcImgProcRes res{};
    EXPECT_EQ(pipeline->analyzeMetaInfo(image, desc, r, &res), 0u);
    QcFreeImgProcRes(&res);
    pipeline->reset();
    EXPECT_TRUE(QFileInfo::exists(dir + "/OcrRet0001_0000.tsv"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/Title0001_0000.tsv"));
}

TEST(RecognitionRun, ColourPixelsBecomeRGBRowsOfWholeWords) {
    QVIMG* image = nullptr;
    QVRect rect{0, 0, 2, 5};
    ASSERT_EQ(CreateNewQVIMGPtr(&image, &rect, 32), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = image->pData + size_t(y) * size_t(image->nBPL) + size_t(x) * 4;
            p[0] = 0xEE, p[1] = uint8_t(x), p[2] = uint8_t(y), p[3] = 0x77;
        }
    auto desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
    **desc = ImageDescriptionEx{5, 2, 200, 200, image->nSize, 32, 0};
    QvhImgProcClient::to24BitRGB(image, desc);
    EXPECT_EQ(image->nDepth, 24);
    EXPECT_EQ(image->nBPL, 16);
    EXPECT_EQ(image->nSize, 32);
    EXPECT_EQ((*desc)->depth, 24);
    EXPECT_EQ((*desc)->dataSize, 32);
    const uint8_t* second = image->pData + 16 + 4 * 3; // row 1, pixel 4
    EXPECT_EQ(second[0], 4);
    EXPECT_EQ(second[1], 1);
    EXPECT_EQ(second[2], 0x77);
    QvSvcDisposeQVIMG(image);
    QvSvcDisposeHandle(desc);
}

// The recognition run turns a page's 32-bit bitmap into its 24-bit image in one pass: every byte,
// the ones that round a row up to four included, is what a 32-bit copy turned in place gives.
TEST(RecognitionRun, APagesBitmapBecomesTheSameRGBImageInOnePass) {
    for (const int width : {1, 2, 5, 7, 13, 3306}) {
        SCOPED_TRACE(width);
        const int height = width > 100 ? 3 : 4;
        KELVAIMG bitmap{};
        bitmap.nDepth = 32;
        bitmap.nWidth = width;
        bitmap.nHeight = height;
        bitmap.nLineBytes = (4 * width + 15) / 16 * 16;
        bitmap.nImageSize = bitmap.nLineBytes * height;
        std::vector<uint8_t> pixels(size_t(bitmap.nImageSize));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 37 + 11);
        bitmap.pData = pixels.data();

        QVIMG* before = nullptr;
        QVRect rect{0, 0, height, width};
        ASSERT_EQ(CreateNewQVIMGPtr(&before, &rect, 32), 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(before->pData + size_t(y) * size_t(before->nBPL),
                        pixels.data() + size_t(y) * size_t(bitmap.nLineBytes),
                        size_t(std::min(before->nBPL, bitmap.nLineBytes)));
        auto desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
        **desc = ImageDescriptionEx{width, height, 300, 300, before->nSize, 32, 0};
        QvhImgProcClient::to24BitRGB(before, desc);

        QVIMG* now = nullptr;
        ASSERT_EQ(QvhImgProcClient::bitmapToRGBImage(bitmap, &now), 0);
        EXPECT_EQ(now->nDepth, before->nDepth);
        EXPECT_EQ(now->nBPL, before->nBPL);
        EXPECT_EQ(now->nSize, before->nSize);
        EXPECT_EQ(now->nWidth, width);
        EXPECT_EQ(now->nHeight, height);
        EXPECT_EQ(std::memcmp(now->pData, before->pData, size_t(before->nSize)), 0);
        QvSvcDisposeQVIMG(now);
        QvSvcDisposeQVIMG(before);
        QvSvcDisposeHandle(desc);
    }
}

namespace {

// A one-page PDF file of the given page box, image dictionary and samples, and contents.
std::string imagePagePdf(const std::string& box, const std::string& imageDict, const std::string& samples,
                         const std::string& contents) {
    const std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox " + box +
            " /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /XObject /Subtype /Image " + imageDict + " /Length " + std::to_string(samples.size()) +
            " >>\nstream\n" + samples + "\nendstream",
        "<< /Length " + std::to_string(contents.size()) + " >>\nstream\n" + contents + "\nendstream"};
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    for (size_t k = 0; k < bodies.size(); ++k) {
        offsets.push_back(out.size());
        out += std::to_string(k + 1) + " 0 obj\n" + bodies[k] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets)
        out += QString::asprintf("%010zu 00000 n \n", o).toStdString();
    out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

// A stored page is drawn straight into the 24-bit image the analysis takes: every byte, the ones that
// round a row up to four included, and its description are what its 32-bit bitmap gives, for a colour
// page with an edge drawn between pixels and for a black-and-white scan drawn a little smaller than
// its own resolution.
TEST(RecognitionRun, APdfPageIsDrawnIntoTheImageItsBitmapGives) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    std::string rgb, bits;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            rgb += {char(x * 5), char(y * 6), char((x + y) * 2)};
    for (int y = 0; y < 71; ++y)
        for (int x = 0; x < 13; ++x)
            bits += char((y * 29 + x * 71) ^ (x % 3 == 0 ? 0xFF : 0x0F));
    struct Case {
        const char* name;
        std::string pdf;
        int dpi;
    } cases[] = {
        {"colour",
         imagePagePdf("[0 0 70 43]", "/Width 50 /Height 40 /ColorSpace /DeviceRGB /BitsPerComponent 8", rgb,
                      "q 50 0 0 40 5 2 cm /Im0 Do Q 0 0 1 rg 30.3 30.6 20 8 re f"),
         100},
        {"black and white",
         imagePagePdf("[0 0 74 51]", "/Width 103 /Height 71 /ColorSpace /DeviceGray /BitsPerComponent 1",
                      bits, "q 74.2 0 0 51.1 0 0 cm /Im0 Do Q"),
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/page.pdf";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.pdf.data(), qint64(c.pdf.size()));
        f.close();
        QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(QFile::encodeName(path).constData(), nullptr);
        ASSERT_NE(doc, nullptr);
        KELVAIMG bitmap{};
        ImageDescriptionHandle_QueltPDFLib bitmapDesc = nullptr, drawnDesc = nullptr;
        ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc, 0, &bitmap, &bitmapDesc, c.dpi, c.dpi), 0);
        QVIMG* before = nullptr;
        ASSERT_EQ(QvhImgProcClient::bitmapToRGBImage(bitmap, &before), 0);
        ASSERT_GT(before->nBPL, before->nWidth * 3); // the fixture's rows are rounded up
        QVIMG* now = nullptr;
        ASSERT_EQ(QvhImgProcClient::pdfPageToRGBImage(doc, 0, c.dpi, c.dpi, &now, &drawnDesc), 0);
        EXPECT_EQ(now->nDepth, 24);
        EXPECT_EQ(now->nBPL, before->nBPL);
        EXPECT_EQ(now->nSize, before->nSize);
        EXPECT_EQ(now->nWidth, before->nWidth);
        EXPECT_EQ(now->nHeight, before->nHeight);
        EXPECT_EQ(std::memcmp(now->pData, before->pData, size_t(before->nSize)), 0);
        const ImageDescription_QueltPDFLib &a = **bitmapDesc, &b = **drawnDesc;
        EXPECT_EQ(std::vector<int>({b.width, b.height, b.hRes, b.vRes, b.depth, b.dataSize}),
                  std::vector<int>({a.width, a.height, a.hRes, a.vRes, a.depth, a.dataSize}));
        QvSvcDisposeQVIMG(now);
        QvSvcDisposeQVIMG(before);
        std::free(bitmap.pData);
        QvSvcPDFDisposeImageDescription(bitmapDesc);
        QvSvcPDFDisposeImageDescription(drawnDesc);
        QvPDFDocumentRelease(doc);
    }
}
