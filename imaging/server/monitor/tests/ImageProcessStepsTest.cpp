// The image-process thread's own steps on a page, in this process: documents cut out of a page and one
// side trimmed.

#include "QvhDoImageProcess.h"

#include "../../shared/tests/JpegFixture.h"
#include "../../shared/tests/ScanSettingsFixture.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qvh/SvcImgGlobalParams.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qvh;

namespace {

// Goes through a real plist file, so the settings under test come from the same loading code that
// reads a file on disk. Google Test's ASSERT macros need a void function, hence EXPECT here: a
// failed write is recorded and the load still runs.
std::shared_ptr<ScanSettingPlist> settings(const QVariantMap& dict) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("steps"));
    const QString path = dir + "/QvhImgScanSettings.plist";
    EXPECT_TRUE(qv::plist::writePlist(path, dict, qv::plist::Format::Xml));
    auto s = ScanSettingPlist::initWithContentOfFile(path);
    EXPECT_TRUE(s->bInitOK);
    return s;
}

// Owns a pixel buffer and the descriptor handle that goes with it, and releases both at the end of
// the scope. Pass its members to a step and don't copy the struct, or both would be released
// twice.
struct Image {
    Image(int width, int height, int dpi) {
        // The rectangle takes height before width, the reverse of the constructor's parameters.
        QVRect rect{0, 0, height, width};
        EXPECT_EQ(CreateNewQVIMGPtr(&image, &rect, 8), 0);
        // The handle is a pointer to a pointer, so the descriptor is filled through two
        // dereferences. It copies the buffer's nSize, so the image has to exist first.
        desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
        **desc = ImageDescriptionEx{width, height, dpi, dpi, image->nSize, 8, 0};
    }
    ~Image() {
        QvSvcDisposeQVIMG(image);
        QvSvcDisposeHandle(desc);
    }
    // The trimming step receives the address of this pointer and may put another buffer in it; the
    // destructor releases whichever one is held by then.
    QVIMG* image = nullptr;
    ImageDescriptionExHandle desc = nullptr;
};

// Only the face is filled. It must be given a value before its parameters can be reached through
// the arrow.
QvhImagePageObject pageWith(const QVariantMap& autoSize, bool united = false) {
    QvhImagePageObject page;
    page.pageInfoFace = QvhPageInfo();
    page.pageInfoFace->dictImageParams = autoSize;
    page.bUniteImage = united;
    return page;
}

} // namespace

TEST(SingleSideTrimming, ShortensOrCutsTheSideAsItsSettingsSay) {
    struct Case {
        const char* what;
        int deviceType;
        uint32_t pageSize;
        bool united;
        QVariantMap autoSize;
        // Expected sizes add up the rounded lengths below: the A3 half frame is 2632 + 48 = 2680
        // high, and the centred long page is 1000 + 8 = 1008.
        int width, height; // after
    };
    // 200 dpi: 220 mm = 1732 px (1728 rounded to 8), 335 mm = 2637 (2632), 6.5 mm = 51 (48), 1.1 mm = 8.
    const Case cases[] = {
        {"no length leaves the side", 16, 1, false, {{"AUTO_SIZE_LENGTH", 0}}, 1800, 3000},
        {"length as measured", 16, 1, false, {{"AUTO_SIZE_LENGTH", 1001}}, 1800, 1001},
        {"length rounded to 8",
         16,
         1,
         false,
         {{"AUTO_SIZE_LENGTH", 1001}, {"AUTO_SIZE_FLAG", true}},
         1800,
         1000},
        {"a length beyond the side keeps the side", 16, 1, false, {{"AUTO_SIZE_LENGTH", 5000}}, 1800, 3000},
        {"A3 half frame", 16, 1, true, {}, 1728, 2680},
        {"long page, centred width",
         16,
         0x35,
         false,
         {{"AUTO_SIZE_LENGTH", 1000}, {"AUTO_SIZE_WIDTH", 1200}},
         1200,
         1008},
        {"long page of the A3 half", 30, 0x8036, true, {}, 1728, 2632},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets new steps and a new 1800 by 3000 image, so no trimming carries over into
        // the next case.
        QvhDoImageProcess steps(settings(fixtures::scanSettingsDict(c.deviceType, 1)));
        // Replaces the page size read from the plist, and has to come before the call that uses
        // it.
        steps.scanSettingPlist->u32PageSize = c.pageSize;
        Image img(1800, 3000, 200);
        ASSERT_EQ(steps.DoSingleFacePreProcessForAvianwithImageObject(pageWith(c.autoSize, c.united),
                                                                      &img.image, img.desc),
                  0);
        EXPECT_EQ((*img.desc)->width, c.width);
        EXPECT_EQ((*img.desc)->height, c.height);
        EXPECT_EQ(img.image->nWidth, c.width);
        EXPECT_EQ(img.image->nHeight, c.height);
        // The descriptor and the image are separate records of one picture, so a trim has to
        // update width, height and byte count in both.
        EXPECT_EQ((*img.desc)->dataSize, img.image->nSize);
    }
}

TEST(MultiCrop, APageWithoutDocumentsGivesNoPieces) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("steps"));
    const QString raw = dir + "/raw1.jpg";
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fixtures::makeJpeg(400, 600));
    f.close();
    QvhImagePageObject page;
    page.nFileIndex = 1;
    page.resolution = 200;
    page.pageInfoFace = QvhPageInfo();
    page.pageInfoFace->rawImagePath = raw;
    // Starts with one leftover piece, so the first empty check proves that the call clears the
    // list and does not merely add nothing.
    std::vector<ImagePage> pieces{std::make_shared<QvhImagePageObject>()};

    QvhDoImageProcess mobile(settings(fixtures::scanSettingsDict(32, 2)));
    QVSVC_IMAGE_GLOBAL_PARAMS global;
    // The global parameters are derived from the loaded settings and must be filled before the
    // framework is initialised with them.
    CreateSvcImgGlobalParams(&global, *mobile.scanSettingPlist);
    ASSERT_EQ(QvSvcImgFrmwkInit(&global, 1), 0u);
    EXPECT_EQ(mobile.DoImfrwMultiCropForRobinWithImgObj(page, &pieces, dir), 0u);
    EXPECT_TRUE(pieces.empty());
    // A misfed page on which nothing was found is skipped.
    page.nDevError = 5;
    EXPECT_EQ(mobile.DoImfrwMultiCropForRobinWithImgObj(page, &pieces, dir), kMultiCropDeviceError);
    EXPECT_TRUE(pieces.empty());

    QvhDoImageProcess overhead(settings(fixtures::scanSettingsDict(40, 2)));
    // The page still carries nDevError 5 from the step above, yet 0 is expected: unlike the Robin
    // call, this one does not report it as kMultiCropDeviceError.
    EXPECT_EQ(overhead.DoImfrwMultiCropForOspreyWithImgObj(page, &pieces, dir), 0u);
    EXPECT_TRUE(pieces.empty());
    // A raw image that does not read is a failure without pieces.
    page.pageInfoFace->rawImagePath = dir + "/missing.jpg";
    EXPECT_EQ(overhead.DoImfrwMultiCropForOspreyWithImgObj(page, &pieces, dir), kMultiCropMemory);
    QvSvcImgFrmwkReset(1);
    EXPECT_EQ(QvhDoImageProcess::getTime().size(), 14);
}
