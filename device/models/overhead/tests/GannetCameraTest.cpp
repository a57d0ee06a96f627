#include "SceneCamera.h"

#include "qv/Clock.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;

namespace {

struct Camera : ::testing::Test {
    ManualClock clock;
    SceneCamera cam;
    GannetCameraAnalysis a{cam, clock};

    // Runs the AGC from its start until it converges or gives up.
    void converge() {
        a.m_nAGC = 0;
        a.m_bOK_etLib2Init = false;
        a.m_nAGC_TimeNo_OK = a.m_nAGC_GainNo_OK = -1;
        for (int i = 0; i < 100 && a.m_nAGC >= 0 && a.m_nAGC < 100; ++i)
            a.doCameraAGC();
    }
    int white() {
        uint8_t f[kCamFrameBytes];
        cam.Capture(f);
        return GetPixelValue_3x9(f, a.m_whiteX1, a.m_whiteY1, 0);
    }
    // One detection pass per 100 ms.
    void pass(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance(0.1);
            a.doSimilarAndChkAGC(true);
        }
    }
    // Until the published result shows or `limit` passes went by; the result is taken once seen.
    int watch(int limit = 20) {
        for (int i = 0; i < limit; ++i) {
            pass();
            if (const int r = a.PublishedResult()) {
                a.ResultTaken();
                return r;
            }
        }
        return 0;
    }
    // A ready detection: converged, with a still book as the start still picture.
    void ready() {
        cam.standardScene();
        converge();
        ASSERT_EQ(a.m_nAGC, 100);
        a.ResetDetectSimilarImage();
        pass(12);
        ASSERT_EQ(watch(), 0);
    }
    // A page turned over the book: its back sweeps across, then the next page lies still.
    void turn(bool leftToRight, bool lampAtEnd = false) {
        for (int step = 0; step <= 8; ++step) {
            cam.standardScene(0);
            const int pos = leftToRight ? 110 + step * 55 : 540 - step * 55;
            // The turning page's back, in its own shadow.
            for (int x = pos; x < pos + 70; x += 8)
                cam.fill(x, 55, x + 4, 320, 50), cam.fill(x + 4, 55, x + 8, 320, 140);
            if (lampAtEnd && step >= 7) cam.lampOn = true;
            pass();
        }
        cam.lampOn = false;
        cam.standardScene(1);
    }
};

} // namespace

TEST_F(Camera, PixelWindowsStayInsideTheFrame) {
    std::vector<uint8_t> f(kCamFrameBytes, 0);
    for (size_t i = 1; i < f.size(); i += 3)
        f[i] = 90;
    // Points on and beyond every edge read edge pixels (ASan watches for reads outside).
    const int points[][2] = {{0, 0}, {639, 479}, {-20, 5}, {700, 500}, {3, 478}};
    for (const auto& p : points) {
        EXPECT_EQ(GetPixelValue_3x3(f.data(), p[0], p[1], 0), 90);
        EXPECT_EQ(GetPixelValue_13x13X(f.data(), p[0], p[1], 0), 90);
        EXPECT_EQ(GetPixelValue_7v7(f.data(), p[0], p[1], 0), 90);
        EXPECT_EQ(GetPixelValue_9x3(f.data(), p[0], p[1], 0), 90);
        EXPECT_EQ(GetPixelValue_3x9(f.data(), p[0], p[1], 0), 90);
    }
    EXPECT_EQ(GetPixelValueAve(f.data(), 600, 470, 700, 500, 0), 90);
    EXPECT_EQ(GetPixelValueAve(f.data(), 10, 10, 10, 20, 0), 0);
    EXPECT_EQ(GetPixelValueAveVariation(f.data(), 10, 10, 10, 20, 5, nullptr, 0), -1);
}

TEST_F(Camera, TheWhiteMarksAndPaperLinesAreFound) {
    struct Row {
        int x1, y1, x2, y2;
    } rows[] = {{260, 30, 472, 40}, {251, 27, 489, 35}, {274, 33, 466, 44}};
    for (const Row& r : rows) {
        cam.mat();
        cam.marks(r.x1, r.y1, r.x2, r.y2);
        cam.book(110, 90, 590, 330);
        ASSERT_EQ(a.doGetWhiteBasePositionForCameraAGC(), 0) << std::hex << a.m_searchFlags;
        EXPECT_NEAR(a.m_whiteX1, r.x1, 2);
        EXPECT_NEAR(a.m_whiteY1, r.y1, 2);
        EXPECT_NEAR(a.m_whiteX2, r.x2, 2);
        EXPECT_NEAR(a.m_whiteY2, r.y2, 2);
        EXPECT_NEAR(a.m_paperEndY, 319, 12);
    }
    // Without marks the search fails, and the points keep what was found last.
    cam.mat();
    EXPECT_EQ(a.doGetWhiteBasePositionForCameraAGC(), -1);
}

TEST_F(Camera, TheAgcSettlesOnTheWhiteLevel) {
    cam.standardScene();
    converge();
    ASSERT_EQ(a.m_nAGC, 100);
    EXPECT_EQ(a.m_nWPosOK, 1);
    EXPECT_EQ(a.m_nAGC_GainNo_OK, 0);
    EXPECT_GE(white(), GannetCameraAnalysis::kChkLevel - 10);
    EXPECT_LE(white(), GannetCameraAnalysis::kChkLevel + 15);
    EXPECT_EQ(cam.regs[0x13], 0x00); // the sensor's own control is off again
}

TEST_F(Camera, InADarkSceneExposureRisesFirstThenGain) {
    cam.standardScene();
    cam.brightness = 0.2;
    std::vector<int> exposures, gains;
    a.m_nAGC = 0;
    for (int i = 0; i < 100 && a.m_nAGC >= 0 && a.m_nAGC < 100; ++i) {
        a.doCameraAGC();
        exposures.push_back(cam.exposure());
        gains.push_back(cam.gain());
    }
    ASSERT_EQ(a.m_nAGC, 100);
    EXPECT_EQ(a.m_nAGC_TimeNo_OK, 29);
    EXPECT_GE(a.m_nAGC_GainNo_OK, 1);
    // The gain moves only once the exposure is at its longest.
    for (size_t i = 0; i < gains.size(); ++i) {
        if (gains[i] > 0) {
            EXPECT_EQ(exposures[i], 511) << i;
        }
    }
    EXPECT_TRUE(std::is_sorted(gains.begin(), gains.end()));

    // Darker still: the gain ends at its top index.
    cam.brightness = 0.08;
    converge();
    ASSERT_EQ(a.m_nAGC, 100);
    EXPECT_EQ(a.m_nAGC_GainNo_OK, 7);
}

TEST_F(Camera, ATurnFromLeftToRightPublishesTwoOnceAndTheOtherWayOne) {
    ready();
    turn(true);
    EXPECT_EQ(watch(), 2);
    EXPECT_EQ(watch(), 0); // reported once
    turn(false);
    EXPECT_EQ(watch(), 1);
    EXPECT_EQ(watch(), 0);
}

TEST_F(Camera, MotionThatIsNoTurnPublishesNothing) {
    ready();
    // A hand on the left side only.
    for (int step = 0; step < 5; ++step) {
        cam.standardScene();
        cam.fill(120 + step * 10, 100, 200 + step * 10, 300, 150);
        pass();
    }
    cam.standardScene();
    EXPECT_EQ(watch(), 0);
    // A turn during which the scanner's lamp comes on.
    turn(true, true);
    EXPECT_EQ(watch(), 0);
    // The book pushed sideways.
    for (int shift = 0; shift <= 60; shift += 20) {
        cam.standardScene(0, shift);
        pass();
    }
    EXPECT_EQ(watch(), 0);
    // The book taken away: the empty mat.
    cam.mat();
    cam.marks();
    EXPECT_EQ(watch(), 0);
}

TEST_F(Camera, ReflectionCountsAreJudgedByTheirLimits) {
    cam.standardScene();
    converge();
    ASSERT_EQ(a.m_nAGC, 100);
    struct Row {
        int bright;
        int expected;
    } rows[] = {{0, 0}, {100, 0}, {101, int(0xD00400B0)}, {1999, int(0xD00400B0)}, {2000, 0}};
    const int params[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (const Row& r : rows) {
        cam.standardScene();
        cam.brightness = 1.0;
        int kept = 1;
        for (int i = 0; i < 5 && kept == 1; ++i)
            kept = a.doReflectionKeepImg();
        ASSERT_EQ(kept, 0);
        // LED off: the scene darkens, except where the LED's reflection was.
        cam.brightness = 0.3;
        // The reflection: pixels bright under the LED only, in the area below the paper top.
        const int x0 = a.m_whiteX1, y0 = a.m_paperTopY;
        uint8_t* keep = a.Keep();
        for (int i = 0; i < r.bright; ++i) {
            const int x = x0 + i % 150, y = y0 + i / 150;
            std::memset(keep + size_t(y) * kCamRowBytes + size_t(x) * 3, 255, 3);
            cam.fill(x, y, x + 1, y + 1, 0);
        }
        EXPECT_EQ(a.DetectReflection(params, -1), r.expected) << r.bright;
        a.m_bReflection = false;
    }
}

TEST_F(Camera, AWrongWhiteLevelDuringDetectionIsNudgedThenRestartsTheAgc) {
    cam.standardScene();
    converge();
    ASSERT_EQ(a.m_nAGC, 100);
    a.ResetDetectSimilarImage();
    pass(2);
    const int t0 = a.m_nAGC_TimeNo_OK;
    // The room goes dark: the marks read far below the target.
    cam.brightness = 0.2;
    pass(19);
    EXPECT_EQ(a.m_nErrAGCCnt, 19);
    EXPECT_EQ(a.m_nAGC_TimeNo_OK, t0); // no correction before the 20th frame
    pass(1);
    EXPECT_EQ(a.m_nAGC_TimeNo_OK, t0 + 1); // a longer exposure
    pass(179);
    EXPECT_EQ(a.m_nAGC, 100);
    pass(1);
    EXPECT_EQ(a.m_nAGC, 0); // the 200th frame restarts the AGC
    EXPECT_EQ(a.m_nErrAGCCnt, 0);
}

TEST_F(Camera, AtTheTopGainDarkFramesAreNotCounted) {
    cam.standardScene();
    cam.brightness = 0.08;
    converge();
    ASSERT_EQ(a.m_nAGC_GainNo_OK, 7);
    a.ResetDetectSimilarImage();
    cam.brightness = 0.01;
    pass(30);
    EXPECT_EQ(a.m_nErrAGCCnt, 0);
}

TEST_F(Camera, ABookPushedByThreeStripsIsASidewaysMoveAndTwoAreNot) {
    // A narrower book, with mat on both sides of it.
    auto scene = [&](int shift) {
        cam.mat();
        cam.marks();
        cam.book(150 + shift, 62, 550 + shift, 330);
    };
    scene(0);
    converge();
    ASSERT_EQ(a.m_nAGC, 100);
    a.ResetDetectSimilarImage();
    pass(12); // the still book becomes the start still picture (no mat picture yet)
    struct Row {
        int shift;
        bool sideways;
    } rows[] = {{39, true}, {26, false}, {0, false}};
    for (const Row& r : rows) {
        scene(r.shift);
        std::vector<uint8_t> f(kCamFrameBytes);
        cam.Capture(f.data());
        const int m = a.ChkMoveLeftRight(f.data());
        EXPECT_EQ(std::abs(m) > 2, r.sideways) << r.shift << " moved " << m;
        if (r.shift) {
            EXPECT_LT(m, 0) << r.shift; // to the right: the left edge's strip index grew
        }
    }
}

TEST_F(Camera, ATurnIsSeenWhateverTheFramesPhase) {
    ready();
    // The page sweeps across in 2 s; frames are taken every 20 ms of camera time from a phase.
    for (int phase = 0; phase < 80; phase += 10) {
        clock.advance(phase / 1000.0);
        const uint64_t t0 = clock.nowMillis() + 200;
        int result = 0;
        for (int i = 0; i < 400 && !result; ++i) {
            const uint64_t now = clock.nowMillis();
            cam.standardScene(now < t0 + 2000 ? phase % 20 == 0 ? 0 : 2 : phase % 20 == 0 ? 2 : 0);
            if (now >= t0 && now < t0 + 2000) {
                const int pos = 110 + int((now - t0) * 480 / 2000);
                for (int x = pos; x < pos + 70; x += 8)
                    cam.fill(x, 55, x + 4, 320, 50), cam.fill(x + 4, 55, x + 8, 320, 140);
            }
            clock.advance(0.02);
            a.doSimilarAndChkAGC(true);
            result = a.PublishedResult();
        }
        EXPECT_EQ(result, 2) << "phase " << phase;
        a.ResultTaken();
    }
}
