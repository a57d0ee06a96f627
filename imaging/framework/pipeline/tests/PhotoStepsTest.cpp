// The photo steps of the one-page pipeline through the real photo library: the face search of each side
// before the common processing, and the photo correction of the colour path with its log lines.
#include "ImageLibs.h"
#include "Pipeline.h"
#include "TestSupport.h"

#include <qv/photoupright/PhotoUpright.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A 6 x 4 inch print at 300 dpi: a sky, a ground and a dark disc, nothing a face search takes for a face.
QVIMG* Print() {
    return qvfwtest::MakeImage(1800, 1200, 24, [](int x, int y, int c) {
        const int dx = x - 1200, dy = y - 500;
        if (dx * dx + dy * dy < 150 * 150) return uint8_t(c == 2 ? 40 : 60);
        if (y < 700) return uint8_t(c == 0 ? 200 - y / 10 : c == 1 ? 170 - y / 10 : 110);
        return uint8_t(c == 1 ? 120 + x % 40 : 80 + y % 30);
    });
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PhotoSteps : public qvfwtest::Initialised {
protected:
    void SetUp() override {
        qvfwtest::Initialised::SetUp();
        folder_ = std::string(std::getenv("HOME")) + "/photosteps";
        std::system(("rm -rf '" + folder_ + "' && mkdir -p '" + folder_ + "/preview'").c_str());
        QVSVC_CFG_COMMON& c = params_.stCfgCommon;
        c.u32DocKind = 3;
        c.u32MetaMode = 2;
        c.u32PageSizeCode = 0x8001;
        c.u32LocaleLang = 1;
        c.nFrontPlacement = -1;
        c.uiForceA3AutoMerge = -1;
        c.urlPreviewFolder = qvfw::NewURL(folder_ + "/preview/");
        QVSVC_CFG_KIND& k = params_.stCfgPhoto;
        k.bDuplex = 1;
        k.ucColorMode = 1;
        k.u8FileFormat = 1;
        // A fixed half turn, so the photo orientation the faces give is handed on to the correction.
        k.bMukihosei = 1;
        k.u8MukihoseiMode = 2;
        k.bRedEyeCorrection = 1;
        k.bFadingCorrection = 1;
        qvfw::state().imageLogFolder = folder_ + "/log";
        qvfw::globalParams().nLogMode = kQvLogModeText;
    }
    void TearDown() override {
        ::unsetenv(QVSVC_SIDES_AT_ONCE_VARIABLE);
        // The entries are this test's own: the framework's reset must not release the library's objects.
        for (void*& entry : qvfw::state().photoEntries)
            entry = nullptr;
        QvSvcReleaseURL(params_.stCfgCommon.urlPreviewFolder);
        qvfwtest::Initialised::TearDown();
    }
    // The photo library's factories as the framework binds them when it finds the library in its folder.
    void bindLibrary() {
        qvfw::state().photoEntries[0] = reinterpret_cast<void*>(&GetPhotoUpright);
        qvfw::state().photoEntries[2] = reinterpret_cast<void*>(&GetCPhotoCorrection);
    }
    // Runs a sheet of two prints; the front's pixels into *front when asked.
    void run(std::vector<uint8_t>* front = nullptr) {
        QVIMG* f = Print();
        QVIMG* b = Print();
        QvImgInfoEx* face = nullptr;
        QvImgInfoEx* back = nullptr;
        ASSERT_EQ(QvSvcDoOnePageImageProcess(f, qvfwtest::DescFor(f, 300), b, qvfwtest::DescFor(b, 300),
                                             &face, &back, kQvPageFront, nullptr, &params_),
                  0u);
        ASSERT_TRUE(face != nullptr && back != nullptr && face->pImage != nullptr);
        if (front != nullptr)
            front->assign(face->pImage->pData, face->pImage->pData + size_t(face->pImage->nSize));
        for (QvImgInfoEx* side : {face, back}) {
            ASSERT_NE(side->pImgProcRes, nullptr);
            // No date is read: the library has no date analyser.
            EXPECT_EQ(side->pImgProcRes->nYear, -1);
            EXPECT_EQ(side->pImgProcRes->nMonth, -1);
            EXPECT_EQ(side->pImgProcRes->nDay, -1);
        }
        QvSvcFreeImgInfoEx(face);
        QvSvcFreeImgInfoEx(back);
    }
    std::string logPath() const { return folder_ + "/log/0001/log.txt"; }
    std::string log() const { return ReadText(logPath()); }

    std::string folder_;
    QVSVC_IMAGE_PARAMS_ALL params_{};
};

TEST_F(PhotoSteps, EachSideIsSearchedForFacesAndTheColourPhotoIsCorrected) {
    struct Case {
        uint8_t colourMode;
        bool atOnce;    // the two sides made ready a thread each, as a program may ask
        bool corrected; // the correction works on colour photos only
    };
    bindLibrary();
    for (const Case& c : {Case{1, false, true}, Case{1, true, true}, Case{3, false, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.colourMode) << (c.atOnce ? " at once" : ""));
        params_.stCfgPhoto.ucColorMode = c.colourMode;
        if (c.atOnce) ::setenv(QVSVC_SIDES_AT_ONCE_VARIABLE, "2", 1);
        std::remove(logPath().c_str());
        qvfwtest::ConsoleCapture console;
        std::vector<uint8_t> corrected, plain;
        run(&corrected);
        const std::string text = log();
        size_t at = 0;
        for (const char* line : {"ExecuteDetection_F begin", "ExecuteDetection_F end",
                                 "ExecuteDetection_B begin", "ExecuteDetection_B end"}) {
            const size_t next = text.find(line, at);
            ASSERT_NE(next, std::string::npos) << line << " after " << at << " in\n" << text;
            at = next + 1;
        }
        EXPECT_FALSE(console.contains("ExecuteDetection_F() Failed."));
        EXPECT_FALSE(console.contains("The face search of the photo failed."));
        // The print's levels are spread: fading correction succeeds and logs nothing. No face, so
        // red eye has nothing to reject.
        EXPECT_EQ(text.find("ExecuteCorrection is failed"), std::string::npos) << text;
        EXPECT_EQ(text.find("RedEyeReject_"), std::string::npos) << text;
        // The same sheet without the corrector: only a colour photo comes out otherwise.
        void* corrector = std::exchange(qvfw::state().photoEntries[2], nullptr);
        run(&plain);
        qvfw::state().photoEntries[2] = corrector;
        ::unsetenv(QVSVC_SIDES_AT_ONCE_VARIABLE);
        EXPECT_EQ(corrected != plain, c.corrected);
    }
}

TEST_F(PhotoSteps, WithoutThePhotoLibraryNothingIsSearchedOrCorrected) {
    qvfwtest::ConsoleCapture console;
    run();
    EXPECT_TRUE(console.contains("ExecuteDetection_F() Failed."));
    const std::string text = log();
    EXPECT_NE(text.find("ExecuteDetection_F end"), std::string::npos) << text;
    EXPECT_EQ(text.find("ExecuteDetection_B begin"), std::string::npos);
    EXPECT_NE(text.find("ExecuteCorrection is failed. Correction Result: -0001, "), std::string::npos)
        << text;
}

} // namespace
