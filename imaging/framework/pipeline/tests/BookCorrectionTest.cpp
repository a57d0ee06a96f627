// The book correction of the framework with the real book engine.
#include "Pipeline.h"
#include "TestSupport.h"

#include "Internal.h"
#include "qv/book/libdewarp.h"
#include "qv/pagegen/BookSpread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace qvfwtest;

namespace {

// Runs QvSvcCorrectBook on generated images and checks what it returns, what it does to the
// caller's image, and who owns what afterwards. The fourth argument chooses between working in
// place, which uses up the caller's image and description, and copying, which leaves them as they
// were. The tests go from a refused grey image, through a page with no book in it and a rendered
// spread, to allocations failing one by one. Page images, descriptions and the book model come
// back separately, so the tests release them separately.
QVIMG* spreadImage(const qv::pagegen::BookSpread& s) {
    return MakeImage(s.width, s.height, 24,
                     [&](int x, int y, int c) { return s.rgb[(size_t(y) * s.width + x) * 3 + c]; });
}

qv::pagegen::BookSpread spread() {
    qv::pagegen::BookSpreadLayout l;
    l.dpi = 150;
    l.sagMm = 10;
    l.tiltDeg = 3;
    l.cameraMm = 400;
    std::string err;
    auto s = qv::pagegen::renderBookSpread(l, &err);
    EXPECT_TRUE(s) << err;
    return *s;
}

} // namespace

TEST(BookCorrectionTest, RefusesWhatItCannotCorrect) {
    // Eight bits per pixel is what gets this refused: the same kind of call with a 24-bit image
    // succeeds in the next test.
    QVIMG* grey = MakeImage(300, 200, 8, [](int, int, int) { return 128; });
    ImageDescriptionExHandle desc = DescFor(grey, 300);
    // The snapshot covers the whole buffer, row padding included. The call asks for in-place work,
    // so this shows that a refusal comes before the image is touched or taken over.
    const std::vector<uint8_t> before(grey->pData, grey->pData + grey->nSize);
    QvSheetRes sheet{};
    QVIMG* left = nullptr;
    ImageDescriptionExHandle leftDesc = nullptr;
    EXPECT_EQ(QvSvcCorrectBook(&grey, &desc, 0, true, false, false, nullptr, &sheet, &left, &leftDesc,
                               nullptr, nullptr),
              uint32_t(kQvSvcErrParam));
    EXPECT_EQ(std::vector<uint8_t>(grey->pData, grey->pData + grey->nSize), before);
    EXPECT_EQ(QvSvcCorrectBook(&grey, &desc, 0, true, false, false, nullptr, &sheet, nullptr, nullptr,
                               nullptr, nullptr),
              uint32_t(kQvSvcErrParam));
    EXPECT_EQ(sheet.pBookModel, nullptr);
    qvfw::DisposeQVIMG(grey);
    qvfw::DisposeHandle(desc);
}

TEST(BookCorrectionTest, AFailedExtractionStillGivesThePageInItsOwnOrder) {
    // No book to find: the whole image, copied through, in red-green-blue order as it came.
    QVIMG* plain = MakeImage(400, 300, 24, [](int x, int, int c) {
        // The three channels hold different values, so swapped channels would show, and the ramp
        // in the third makes a sideways shift show too.
        return c == 0 ? 200 : c == 1 ? 100 : x % 50;
    });
    ImageDescriptionExHandle desc = DescFor(plain, 300);
    QVIMG* original = qvfw::CopyQVIMG(plain);
    QvSheetRes sheet{};
    QVIMG* left = nullptr;
    ImageDescriptionExHandle leftDesc = nullptr;
    ASSERT_EQ(QvSvcCorrectBook(&plain, &desc, 0, false, false, false, nullptr, &sheet, &left, &leftDesc,
                               nullptr, nullptr),
              0u);
    // Copy mode: the caller's image is as it was.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::memcmp(plain->pData, original->pData, size_t(original->nSize)), 0);
    ASSERT_NE(left, nullptr);
    // The page comes out one pixel smaller than the image each way: 400 x 300 gives 399 x 299.
    EXPECT_EQ(left->nWidth, 399);
    EXPECT_EQ(left->nHeight, 299);
    EXPECT_EQ((**leftDesc).width, 399);
    // First, middle and last row of the 299. Each row is found through its own image's nBPL,
    // because the narrower page need not share the original's row length.
    for (int y : {0, 150, 298})
        EXPECT_EQ(std::memcmp(left->pData + size_t(y) * left->nBPL,
                              original->pData + size_t(y) * original->nBPL, size_t(left->nBPL)),
                  0);
    ASSERT_NE(sheet.pBookModel, nullptr);
    EXPECT_EQ(sheet.pBookModel->nOutputPointX[2], 399);
    QvSvcFreeBookModelInfo(sheet.pBookModel);
    for (QVIMG* i : {plain, original, left})
        qvfw::DisposeQVIMG(i);
    qvfw::DisposeHandle(desc);
    qvfw::DisposeHandle(leftDesc);
}

TEST(BookCorrectionTest, ASpreadComesOutAsTwoPagesOfItsSize) {
    const qv::pagegen::BookSpread s = spread();
    QVIMG* image = spreadImage(s);
    ImageDescriptionExHandle desc = DescFor(image, 150);
    QvSheetRes sheet{};
    QVIMG *left = nullptr, *right = nullptr;
    ImageDescriptionExHandle leftDesc = nullptr, rightDesc = nullptr;
    ASSERT_EQ(QvSvcCorrectBook(&image, &desc, 1, true, false, false, nullptr, &sheet, &left, &leftDesc,
                               &right, &rightDesc),
              0u);
    // In place: the caller's addresses are cleared, the pages are the outputs.
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(desc, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Millimetres per pixel at 150 dpi, about 0.169, so the tolerance of 3 mm below is roughly 18
    // pixels.
    const double mm = 25.4 / 150;
    for (const QVIMG* page : {left, right}) {
        EXPECT_NEAR(page->nWidth * mm, s.layout.pageWidthMm, 3.0);
        EXPECT_NEAR(page->nHeight * mm, s.layout.pageHeightMm, 3.0);
        EXPECT_EQ(page->nBPL, 3 * page->nWidth);
    }
    EXPECT_EQ((**rightDesc).width, right->nWidth);
    // Channels back in red-green-blue order: the paper is warm, red above blue.
    const uint8_t* paper =
        left->pData + size_t(left->nHeight / 12) * left->nBPL + 3 * size_t(left->nWidth / 12);
    EXPECT_GT(paper[0], paper[2]);
    // Only the outputs are released here, since the call has already taken image and desc and
    // cleared both.
    qvfw::DisposeQVIMG(left);
    qvfw::DisposeQVIMG(right);
    qvfw::DisposeHandle(leftDesc);
    qvfw::DisposeHandle(rightDesc);
    QvSvcFreeBookModelInfo(sheet.pBookModel);
}

TEST(BookCorrectionTest, MemoryRunningOutReleasesEverything) {
    // Each of the correction's own allocations failing in turn: the memory error, and nothing kept
    // (the sanitizer build checks that nothing leaks).
    for (int n = 1; n <= 16; ++n) {
        // Both modes run for every n, because they leave the caller's image in different states
        // after a failure.
        for (bool inPlace : {false, true}) {
            QVIMG* image = MakeImage(300, 200, 24, [](int x, int y, int c) { return (x + y + c) % 256; });
            ImageDescriptionExHandle desc = DescFor(image, 300);
            QVIMG* original = qvfw::CopyQVIMG(image);
            QvSheetRes sheet{};
            QVIMG *left = nullptr, *right = nullptr;
            ImageDescriptionExHandle leftDesc = nullptr, rightDesc = nullptr;
            // Armed only after the input, its description and the copy exist, so that the count
            // starts with the correction's own allocations.
            qvfw::SetAllocationFailure(n);
            const uint32_t rc = QvSvcCorrectBook(&image, &desc, 1, inPlace, false, false, nullptr, &sheet,
                                                 &left, &leftDesc, &right, &rightDesc);
            // Switched off before anything else runs, or a later allocation of the test itself
            // could be the one to fail.
            qvfw::SetAllocationFailure(0);
            if (rc == 0) {
                // Past the last allocation: a page pair as ever.
                EXPECT_NE(left, nullptr);
            } else {
                EXPECT_EQ(rc, uint32_t(kQvSvcErrMemFull)) << n;
                EXPECT_EQ(left, nullptr);
                EXPECT_EQ(right, nullptr);
                EXPECT_EQ(sheet.pBookModel, nullptr);
                // In place, the input is used up even when the call fails, so both addresses must
                // be null. In copy mode the pixels must be unchanged.
                if (inPlace) {
                    EXPECT_EQ(image, nullptr);
                    EXPECT_EQ(desc, nullptr);
                } else {
                    EXPECT_EQ(std::memcmp(image->pData, original->pData, size_t(original->nSize)), 0) << n;
                }
            }
            // Shared by all outcomes: after a failure several of these are null, and the release
            // functions are relied on to accept that.
            qvfw::DisposeQVIMG(image);
            qvfw::DisposeHandle(desc);
            qvfw::DisposeQVIMG(original);
            qvfw::DisposeQVIMG(left);
            qvfw::DisposeQVIMG(right);
            qvfw::DisposeHandle(leftDesc);
            qvfw::DisposeHandle(rightDesc);
            QvSvcFreeBookModelInfo(sheet.pBookModel);
        }
    }
}
