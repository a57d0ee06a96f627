#pragma once

// What the overhead scanner's camera thread makes of the page camera's frames: the sensor's
// exposure and gain (automatic gain control on the white reference marks of the mat), the search
// for those marks and the paper lines, page-turn detection by comparing frames over a grid of areas,
// the still-picture checks that reject false turns, and the reflection check with the infrared LED
// on and off. One object per camera thread; everything runs on that thread.

#include "qv/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::device {

inline constexpr int kCamWidth = 640;
inline constexpr int kCamHeight = 480;
inline constexpr int kCamRowBytes = kCamWidth * 3;
inline constexpr size_t kCamFrameBytes = size_t(kCamRowBytes) * kCamHeight;

// The camera as the analysis reaches it (the bridge of the device class, or a test's stand-in).
class GannetCameraPort {
public:
    virtual ~GannetCameraPort() = default;
    virtual bool IsOpen() = 0;
    // Copies the newest frame (640 x 480 RGB); false when there is none.
    virtual bool Capture(uint8_t* frame) = 0;
    virtual bool GetRegister(int reg, int* value) = 0;
    virtual bool SetRegister(int reg, int value) = 0;
};

// Pixel windows on one byte plane (1 red, 3 blue, anything else green). Windows that reach beyond
// the frame read its edge pixels instead.
int GetPixelValue_3x3(const uint8_t* f, int x, int y, int plane);
int GetPixelValue_9x3(const uint8_t* f, int x, int y, int plane);
int GetPixelValue_3x9(const uint8_t* f, int x, int y, int plane);
int GetPixelValue_13x13X(const uint8_t* f, int x, int y, int plane);
int GetPixelValue_7v7(const uint8_t* f, int x, int y, int plane);
int GetPixelValueAve(const uint8_t* f, int x1, int y1, int x2, int y2, int plane);
int GetPixelValueAveVariation(const uint8_t* f, int x1, int y1, int x2, int y2, int threshold, int* average,
                              int plane);
int GetBigDiffCount(const uint8_t* f, int x1, int y1, int x2, int y2, int threshold, int plane);

struct GannetRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class GannetCameraAnalysis {
public:
    static constexpr int kTimeTblNum = 30;
    static constexpr int kGainTblNum = 60;
    static const uint16_t g_TimeTbl[kTimeTblNum];
    static const uint8_t g_GainTbl[kGainTblNum];
    static constexpr int kChkLevel = 65; // the white level the AGC aims at

    GannetCameraAnalysis(GannetCameraPort& port, qv::Clock& clock);
    ~GannetCameraAnalysis();

    // --- sensor and frames
    int doI2cRead(int reg, int* value);
    int doI2cWrite(int reg, int value);
    bool doInitCameraReg();
    int doSetExposureTime(int index);
    int doSetGain(int index);
    // 0 new frame in Cur; -1 no buffers; -2 capture failed; -3 register read failed; 1 the sensor
    // lost its settings.
    int doGetCameraCapture(bool keep);
    bool doCheckCameraAGC(int* level);
    int doGetWhiteBaseValue(const uint8_t* frame);
    int doGetWhiteBasePositionForCameraAGC();
    void doResetAGC();
    int doCameraAGC();
    int doSetLastTimeAndGain();

    // --- page-turn detection
    int DetectSimilarImage(int* changed);
    int CheckSimilarImage(const uint8_t* a, const uint8_t* b, uint8_t* mask, int x1, int y1, int x2, int y2,
                          int tolerance, int* correction);
    int GetCompareHoseiValue(const uint8_t* a, const uint8_t* b);
    int CompereMatImage(const uint8_t* image, bool useMat = true);
    int CompereStillImage(int tolerance);
    int ChkMoveLeftRight(const uint8_t* image);
    int ChkDownMoveLeftRight(const uint8_t* image);
    void UpdateMatImage();
    void UpdateStillImage(const uint8_t* image);
    int isSmallBOOK();
    int CheckPixelContrast(const uint8_t* image);
    void ResetDetectSimilarImage();
    void ClearDetectSimilar();
    // One detection pass of the camera thread (white-level supervision, then the frame).
    int doSimilarAndChkAGC(bool irLedOn);
    // The published result: 0 none, 1 a turn from right to left, 2 from left to right.
    int PublishedResult() const;
    uint32_t PublishedTick() const { return m_detectPageMoveTime; }
    // The scan side took the result.
    void ResultTaken() { m_detectPageMove = 0, m_detectPageMoveTime = 0; }

    // --- reflection
    // 0 kept, 1 still waiting, or an error code.
    int doReflectionKeepImg();
    int DetectReflection(const int* params /* 10 values, -1 = default */, int64_t extra);

    // --- state the camera thread and tests read
    int m_nAGC = 0;
    bool m_bOK_etLib2Init = false;
    int m_nAGC_TimeNo = 0, m_nAGC_GainNo = 0, m_nAGC_TimeNo_OK = -1, m_nAGC_GainNo_OK = -1;
    int m_nAGCTimeMin = 0, m_nAGCTimeMax = 29, m_nAGCGainMin = 0, m_nAGCGainMax = 7;
    int m_nTimeUpStep = 3, m_nTimeDownStep = 3, m_nGainUpStep = 3, m_nGainDownStep = 3;
    int m_nAGC_OkLEVEL = 65;
    int m_nWPosOK = 0;
    bool m_bSkipGetWhiteForCameraAGC = false;
    int m_nSleepTime = 500;
    int m_agcCaptureTimer = 500;
    int m_nTimeGetVal[kTimeTblNum];
    int m_nGainGetVal[kGainTblNum];
    int m_whiteX1 = 260, m_whiteY1 = 30, m_whiteX2 = 472, m_whiteY2 = 40;
    int m_paperTopY = 75, m_paperEndY = 400;
    int m_searchFlags = 0;
    // White-level supervision of the detection pass.
    int m_nErrAGCCnt = 0, m_nOkAGCCnt = 0, m_nOldAGCNo = 0;
    uint32_t m_nErrAGCStartTime = 0;
    bool m_bReflection = false;
    bool m_bSimilarImg = false;
    // Detection parameters.
    uint32_t m_stillCheckTime = 500;
    int m_areaYNum = 4, m_notScanSamePage = 85, m_red = 60, m_blue = 75, m_green = 90;
    // Frame buffers: the rotating three and the references.
    uint8_t* Pre() { return m_pre; }
    uint8_t* Cur() { return m_cur; }
    uint8_t* Keep() { return m_keep; }
    void SwapPreCur() { std::swap(m_pre, m_cur); }
    const GannetRect& Area(int i) const { return m_area[i]; }
    int MoveStatus() const { return m_moveStatus[0]; }

private:
    bool Allocate();
    void BuildAreaTable();
    int MotionCode(bool* band);
    void Transition(int code);
    void StillDecision();
    void CorrectWhiteLevel(int a, int b);
    void Publish();
    void Advance();
    void GetLeftRightPosition(const uint8_t* image, int* edgeL, int* edgeR);
    void GetUpLeftRightPosition(const uint8_t* image, int* edgeL, int* edgeR);
    int StripLevel(const uint8_t* a, const uint8_t* b, const GannetRect& r, int tolerance, int* correction);
    uint32_t Now() { return uint32_t(m_clock.nowMillis()); }
    void Sleep(int ms) { m_clock.sleepMillis(uint64_t(ms)); }

    GannetCameraPort& m_port;
    qv::Clock& m_clock;
    std::vector<uint8_t> m_buffers[8];
    uint8_t *m_pre = nullptr, *m_cur = nullptr, *m_keep = nullptr;
    uint8_t* m_rot[3] = {nullptr, nullptr, nullptr};
    uint8_t *m_mat = nullptr, *m_startStill = nullptr, *m_detectStill = nullptr, *m_tmp = nullptr,
            *m_old = nullptr;
    uint32_t m_allocTick = 0;

    // Area table: 0..7 fixed areas, 8 + 6j + r the grid.
    GannetRect m_area[116];
    bool m_areaBuilt = false;
    int m_cwL = 1, m_cwR = 1;
    GannetRect m_lampL, m_lampR;
    GannetRect m_matSideL[30], m_matSideR[30], m_matUpL[7], m_matUpR[7];
    // Frame history.
    uint8_t m_levels[300][116];
    uint8_t m_diffFlag[300];
    int m_nowFlameNo = 0;
    // Motion state.
    int m_moveStatus[2] = {0, 0};
    int m_moveRecNo = 0;
    int m_moveFlameCnt = 0;
    int m_detectPageMove = 0;
    uint32_t m_detectPageMoveTime = 0;
    uint32_t m_stillStart = 0;
    bool m_doCompereStill = true, m_doFirstCompereStill = false;
    bool m_matFind = false;
    int m_subStill = 10;
    int m_moveAllCount = 0;
    int m_beforeDiff = 0, m_beforeReturnDiff = 0;
    uint32_t m_changeTime = 0, m_captureTime = 0;
    bool m_captureTimeSet = false;
    // Reference pictures.
    int m_matPercent = 100;
    bool m_startStillPresent = false;
    bool m_matStillImage = false;
    bool m_smallBook = false;
    int m_startStillMatL = -1, m_startStillMatR = -1, m_startStillMatUpL = -1, m_startStillMatUpR = -1;
    int m_detectStillNo = -1;
    // Supervision.
    uint32_t m_lastIrLedOffTime = 0;
    bool m_resetOkLevel = false;
    // Reflection.
    uint32_t m_reflectionKeepStart = 0;
};

} // namespace qv::device
