/*
 * Tests changing an image's resolution and making JPEG previews of scanned pages. The first tests
 * cover which resolution changes are accepted, the resizing of an image along with its description
 * and paper length, and the zoom for quick previews. The fixture then runs the preview step on a
 * 300 x 300 page. Its data handle, flags and sheet record persist between calls within a test, so
 * later expectations build on what earlier calls left there.
 */
#include "TestSupport.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(ResizeParameters, AcceptedChanges) {
    struct Case {
        int32_t depth, from, to, result;
    };
    // The accepted changes depend on depth: 300 to 200 works for 8 bits but 300 to 250 does not,
    // and 1-bit images fail at 200 to 100, which is also a halving. An unsupported depth gives
    // -1003, and a source resolution of 0 gives -1001.
    for (const Case& c :
         {Case{8, 300, 100, 0}, Case{8, 300, 200, 0}, Case{24, 100, 200, 0}, Case{1, 300, 100, 0},
          Case{1, 400, 100, 0}, Case{1, 200, 100, -1001}, Case{1, 100, 200, -1001}, Case{8, 300, 250, -1001},
          Case{16, 300, 100, -1003}, Case{8, 0, 100, -1001}}) {
        KELVAIMG src{nullptr, c.depth, 0, 600, 300, 600, 180000, c.from, c.from, 0, 0, 599, 299};
        KELVAIMG dst{};
        EXPECT_EQ(qvfw::KelvaGetResizePrm(&src, &dst, c.to), c.result)
            << c.depth << " " << c.from << "->" << c.to;
        if (c.result == 0) {
            // Multiplying first keeps the integer division exact: 600 * 200 / 300 is 400, and 600
            // * 100 / 400 is 150.
            EXPECT_EQ(dst.nWidth, 600 * c.to / c.from);
            EXPECT_EQ(dst.nDepth, c.depth == 1 ? 8 : c.depth);
            EXPECT_EQ(dst.nXReso, c.to);
        }
    }
}

TEST(ResoResize, ChangesImageDescriptionAndPaperLength) {
    QVIMG* img = qvfwtest::MakeImage(90, 30, 8, [](int x, int, int) { return uint8_t(x < 45 ? 0 : 240); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(img, 300);
    QVSVC_IMAGE_PARAMS params{};
    params.ulPaperLength = 3000;
    ASSERT_EQ(QvSvcResoResize(&img, desc, 1, 300, &params), 0); // unchanged
    EXPECT_EQ(img->nWidth, 90);
    // Going from 300 to 100 dpi divides each length by three: 90 x 30 becomes 30 x 10, so the data
    // takes 300 bytes and the paper length drops from 3000 to 1000.
    ASSERT_EQ(QvSvcResoResize(&img, desc, 1, 100, &params), 0);
    EXPECT_EQ(img->nWidth, 30);
    EXPECT_EQ(img->nHeight, 10);
    EXPECT_EQ(img->nBPL, 30);
    EXPECT_EQ((*desc)->width, 30);
    EXPECT_EQ((*desc)->vRes, 100);
    EXPECT_EQ((*desc)->dataSize, 300);
    EXPECT_EQ(params.ulPaperLength, 1000u);
    EXPECT_EQ(img->pData[0], 0);
    EXPECT_EQ(img->pData[29], 240);
    // 100 to 250 is not an accepted change. The failure must leave the image usable at its earlier
    // size.
    EXPECT_EQ(QvSvcResoResize(&img, desc, 0, 250, &params), int32_t(kQvSvcErrProcessStep));
    EXPECT_EQ(img->nWidth, 30); // left as it was
    EXPECT_EQ(QvSvcResoResize(nullptr, desc, 0, 100, &params), -1001);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);

    // Wide pages keep their size in the description up to the 16-bit size fields; a 1-bit page comes
    // back as grey.
    QVIMG* wide = qvfwtest::MakeImage(20000, 2, 8, [](int, int, int) { return uint8_t(9); });
    desc = qvfwtest::DescFor(wide, 100);
    ASSERT_EQ(QvSvcResoResize(&wide, desc, 0, 200, &params), 0);
    EXPECT_EQ((*desc)->width, 40000);
    EXPECT_EQ(wide->pData[39999], 9);
    // Doubling again would need a width of 80000, beyond the 65535 a 16-bit field can hold. The
    // ratio itself is accepted, as the call before shows with 40000.
    EXPECT_EQ(QvSvcResoResize(&wide, desc, 0, 400, &params), int32_t(kQvSvcErrProcessStep));
    EXPECT_EQ((*desc)->width, 40000);
    QvSvcDisposeQVIMG(wide);
    qvfw::DisposeHandle(desc);
    QVIMG* mono = qvfwtest::MakeImage(30, 6, 1, [](int x, int, int) { return uint8_t(x < 2 ? 0xFF : 0); });
    desc = qvfwtest::DescFor(mono, 300);
    ASSERT_EQ(QvSvcResoResize(&mono, desc, 0, 100, &params), 0);
    EXPECT_EQ(mono->nDepth, 8);
    EXPECT_EQ((*desc)->depth, 8);
    EXPECT_EQ(mono->nWidth, 10);
    // Each grey pixel stands for three source columns: pixel 0 covers columns 0 to 2, all set, and
    // pixel 9 covers 27 to 29, all clear.
    EXPECT_EQ(mono->pData[0], 255); // the set first sixteen columns
    EXPECT_EQ(mono->pData[9], 0);   // clear
    QvSvcDisposeQVIMG(mono);
    qvfw::DisposeHandle(desc);
}

TEST(PreviewZoom, ResolutionAndSize) {
    struct Case {
        int32_t width, height, dpi, depth, res, outWidth, outDepth;
    };
    // In the first three cases the width follows the reported resolution: 600 * 100 / 300 = 200,
    // 600 * 50 / 300 = 100 and 300 * 100 / 150 = 200. The tall second page gets the lower
    // resolution. The last two keep their width although 100 is reported, and the 1-bit one still
    // turns grey.
    for (const Case& c : {Case{600, 600, 300, 24, 100, 200, 24}, Case{600, 2400, 300, 8, 50, 100, 8},
                          Case{300, 300, 150, 24, 100, 200, 24}, Case{304, 300, 150, 1, 100, 304, 8},
                          Case{80, 80, 50, 32, 100, 80, 32}}) {
        QVIMG* img = qvfwtest::MakeImage(c.width, c.height, uint8_t(c.depth),
                                         [](int, int, int) { return uint8_t(7); });
        ImageDescriptionExHandle desc = qvfwtest::DescFor(img, c.dpi);
        QVIMG* out = nullptr;
        int32_t res = 0;
        ASSERT_EQ(qvfw::QDPreviewZoomImg(img, desc, &out, &res), 0);
        EXPECT_EQ(res, c.res) << c.width << "x" << c.height << "@" << c.dpi;
        EXPECT_EQ(out->nWidth, c.outWidth) << c.width << "x" << c.height << "@" << c.dpi;
        EXPECT_EQ(out->nDepth, c.outDepth);
        QvSvcDisposeQVIMG(out);
        QvSvcDisposeQVIMG(img);
        qvfw::DisposeHandle(desc);
    }
    QVIMG* out = nullptr;
    int32_t res = 0;
    EXPECT_EQ(QvSvcQDPreviewZoomImg(nullptr, nullptr, &out, &res), int32_t(kQvSvcErrFailed));
}

class PreviewStep : public qvfwtest::Initialised {
protected:
    void SetUp() override {
        qvfwtest::Initialised::SetUp();
        folder_ = qv::paths::makeTempDir(qv::paths::cacheHome(), "previews");
        img_ = qvfwtest::MakeImage(300, 300, 24, [](int x, int y, int c) { return uint8_t(x + y + c); });
        desc_ = qvfwtest::DescFor(img_, 300);
    }
    void TearDown() override {
        QvSvcDisposeQVIMG(img_);
        qvfw::DisposeHandle(desc_);
        // The preview step allocates these names and leaves them in the sheet, whose holder must
        // free them.
        std::free(sheet_.urlFacePreview);
        std::free(sheet_.urlBackPreview);
        qvfwtest::Initialised::TearDown();
    }
    int32_t Run(uint8_t skip, uint8_t front) {
        // Passes the same data_, flags_ and sheet_ on each call, so a second Run sees the first
        // one's results.
        return QvSvcDoProcessPreviewImage_Dazu(img_, desc_, &data_, &flags_, skip, front, &sheet_,
                                               folder_.data());
    }
    std::string folder_;
    QVIMG* img_ = nullptr;
    ImageDescriptionExHandle desc_ = nullptr;
    QvSheetRes sheet_{};
    QvHandle data_ = nullptr;
    int32_t flags_ = 0;
};

TEST_F(PreviewStep, BackPreviewIsWrittenAndHandedOver) {
    ASSERT_EQ(Run(0, 0), 0);
    ASSERT_NE(data_, nullptr);
    EXPECT_EQ(flags_, kQvPreviewBackMade);
    // FF D8 are the two bytes that open a JPEG stream. The handle points to a pointer, hence the
    // double dereference.
    EXPECT_EQ(uint8_t((*data_)[0]), 0xFF);
    EXPECT_EQ(uint8_t((*data_)[1]), 0xD8);
    ASSERT_NE(sheet_.urlBackPreview, nullptr);
    EXPECT_EQ(std::string(sheet_.urlBackPreview).rfind(folder_ + "/.imfrtemp", 0), 0u);
    EXPECT_TRUE(qvfwtest::FileExists(sheet_.urlBackPreview));
    // The next call frees the data the caller still holds there.
    ASSERT_EQ(Run(1, 1), 0);
    EXPECT_EQ(data_, nullptr);
    // Flags are added to those already there: the back-made bit of the first call stays next to
    // the new front-skipped bit.
    EXPECT_EQ(flags_, kQvPreviewBackMade | kQvPreviewFrontSkipped);
    EXPECT_EQ(sheet_.bFacePreviewSkipped, 1);
    ASSERT_EQ(Run(1, 0), 0);
    EXPECT_EQ(flags_ & kQvPreviewBackSkipped, kQvPreviewBackSkipped);
}

TEST_F(PreviewStep, UnitedFrontIsWrittenButNotHandedOver) {
    sheet_.bUniteImage = 1;
    // For a united sheet the front's file is written and its name stored, but the caller gets
    // neither data nor a flag for it.
    ASSERT_EQ(Run(0, 1), 0); // series 0 here, like series 3
    EXPECT_EQ(data_, nullptr);
    EXPECT_EQ(flags_, 0);
    ASSERT_NE(sheet_.urlFacePreview, nullptr);
    EXPECT_TRUE(qvfwtest::FileExists(sheet_.urlFacePreview));
    EXPECT_EQ(QvSvcDoProcessPreviewImage_Dazu(img_, desc_, &data_, &flags_, 0, 1, nullptr, folder_.data()),
              int32_t(kQvSvcErrProcessStep));
    // The data handle is optional, whereas a missing sheet or image is an error.
    EXPECT_EQ(QvSvcDoProcessPreviewImage_Dazu(img_, desc_, nullptr, &flags_, 0, 1, &sheet_, folder_.data()),
              0);
    EXPECT_EQ(QvSvcDoProcessPreviewImage_Dazu(nullptr, desc_, &data_, &flags_, 0, 1, &sheet_, folder_.data()),
              int32_t(kQvSvcErrProcessStep));
}

TEST_F(PreviewStep, DataWithoutAFileAndInTheTemporaryFolder) {
    QvHandle data = nullptr;
    ASSERT_EQ(QvSvcDoProcessPreviewData(img_, desc_, &data), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(uint8_t((*data)[0]), 0xFF);
    QvSvcDisposeHandle(data);
    EXPECT_EQ(QvSvcDoProcessPreviewData(nullptr, desc_, &data), int32_t(kQvSvcErrParam));

    int64_t length = 0;
    ASSERT_EQ(QvSvcDoCreatePreviewImageData(img_, desc_, &data, &length, 1, &sheet_), 0);
    EXPECT_EQ(int64_t(QvSvcGetHandleSize(data)), length);
    // Without a folder argument the file goes to IMFRFiles in the work folder, under the temp
    // files' usual prefix.
    EXPECT_EQ(std::string(sheet_.urlFacePreview).rfind(qv::paths::workDir() + "/IMFRFiles/.imfrtemp", 0), 0u);
    QvSvcDisposeHandle(data);
    // A folder that is not there fails the preview without handing anything out.
    EXPECT_EQ(qvfw::QvSvcDoCreatePreviewImageData_Dazu(img_, desc_, &data, &length, 0, &sheet_, "/absent"),
              int32_t(kQvSvcErrFailed));
    EXPECT_EQ(data, nullptr);
}

} // namespace
