/*
 * Draws scanned pages with bright vertical streaks and checks what RemoveStreakNoiseAPI and its
 * helpers make of them. The pattern is to build a clean page, add a streak to a copy, run the
 * removal and compare both the status and the bytes with the clean page. A dark shadow line along
 * a sheet edge matters to each page, because a streak stands out there far more than on the light
 * paper. Settings and log target outlive a single test, so the fixture sets them again before and
 * after.
 */
#include "Internal.h"

#include <qv/Paths.h>
#include <qv/pagegen/PageGen.h>
#include <qv/plist/Plist.h>
#include <qv/testing/Exports.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// Handed to the library through a reinterpret_cast to _KELVADOCPOS, so order, types and size of
// the fields have to match that record: one double, then eight 64-bit integers.
struct DocPosition {
    double skew;
    int64_t p[4][2]; // upper left, lower left, lower right, upper right
};

// A 300-dpi colour scan: backing 235, the sheet (rows 100 to 699, columns 100 to 1099) 250, and the
// dark shadow line of one of its edges.
struct Scan {
    static constexpr int W = 1200, H = 900, dpi = 300;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(W) * H * 3, 235);
    // The right and lower coordinates lie one past the sheet: its last column is 1099 and its last
    // row 699.
    DocPosition pos{0, {{100, 100}, {100, 700}, {1100, 700}, {1100, 100}}};
    explicit Scan(bool shadowBelow = true) {
        for (int y = 100; y < 700; ++y)
            for (int x = 100; x < 1100; ++x)
                Set(x, y, 250);
        // The line is 8 rows thick and touches the sheet: rows 700 to 707 below it, or rows 92 to
        // 99 above it.
        const int first = shadowBelow ? 700 : 92;
        for (int y = first; y < first + 8; ++y)
            for (int x = 100; x < 1100; ++x)
                Set(x, y, 40);
    }
    void Set(int x, int y, int v) {
        for (int c = 0; c < 3; ++c)
            pixels[(size_t(y) * W + x) * 3 + c] = uint8_t(v);
    }
    // Reads the first channel only, which is enough as long as the pixel was written by Set() and
    // its channels are equal.
    int Get(int x, int y) const { return pixels[(size_t(y) * W + x) * 3]; }
    // A bright streak of `width` columns from `x` over the whole height.
    void Streak(int x, int width, int add = 45) {
        // The sum is capped at 255, so the gain depends on the ground: backing goes from 235 to
        // 255, paper from 250 to 255, the shadow line from 40 to 85. Only the dark line shows the
        // full step of 45.
        for (int y = 0; y < H; ++y)
            for (int c = x; c < x + width; ++c)
                Set(c, y, std::min(255, Get(c, y) + add));
    }
    KELVAIMG Image() {
        return KELVAIMG{pixels.data(), 24, 0, W, H, W * 3, int(pixels.size()), dpi, dpi, 0, 0, W - 1, H - 1};
    }
    // Expects the call itself to succeed and returns the separate status, which tells what was
    // found. Both can differ: a page left alone still answers 0.
    int Remove(int mode = 1, int shadeType = 0) {
        KELVAIMG image = Image();
        int status = 0, shadeFlag = 0;
        EXPECT_EQ(RemoveStreakNoiseAPI(&image, reinterpret_cast<const _KELVADOCPOS*>(&pos), &mode, &shadeType,
                                       &shadeFlag, &status),
                  0);
        return status;
    }
};

class Streaks : public testing::Test {
protected:
    void SetUp() override { qvdcq::ReloadSettings(""); }
    void TearDown() override {
        qvdcq::ReloadSettings("");
        SettingLogParam(0, "");
    }
};

TEST(StreakLibrary, ExportsOnlyItsEntries) {
    const auto found = qv::testing::definedExports(ZARN_LIBRARY_PATH);
    if (!found) GTEST_SKIP() << "nm not available or failed";
    // Comparing whole lists catches a symbol that slipped out as well as an entry that went
    // missing.
    EXPECT_EQ(*found, qv::testing::readNameList(ZARN_EXPORTS_FILE));
}

TEST_F(Streaks, NarrowStreaksAreCorrectedOverTheWholeHeight) {
    struct Case {
        const char* what;
        bool shadowBelow;
        int x, width;
    };
    for (const Case& c :
         {Case{"two columns", true, 600, 2}, Case{"one bright column", true, 433, 1},
          Case{"found on the other edge", false, 600, 2}, Case{"five columns", true, 800, 5}}) {
        // Both pages are drawn alike and only one gets the streak, so the corrected page must
        // equal the other in every byte, including the capped ones and the shadow line.
        Scan clean(c.shadowBelow), scan(c.shadowBelow);
        scan.Streak(c.x, c.width);
        EXPECT_EQ(scan.Remove(), kStreakRemoved) << c.what;
        EXPECT_TRUE(scan.pixels == clean.pixels) << c.what;
    }
}

// A generated A5 sheet, turned by half a degree on a light backing, with the shadow line of its lower
// edge: a streak crossing it is corrected to within the backing's noise.
TEST_F(Streaks, GeneratedSheetWithATurnedEdge) {
    qv::pagegen::SheetLayout layout;
    layout.dpi = 300;
    layout.size = qv::pagegen::kA5;
    layout.angleDeg = 0.5;
    layout.backingGrey = 235;
    layout.backingNoise = 4;
    layout.sheetGrey = 250;
    std::string error;
    auto sheet = qv::pagegen::renderSheet(layout, &error);
    ASSERT_TRUE(sheet) << error;
    const int W = sheet->width, H = sheet->height;
    std::vector<uint8_t> clean(size_t(W) * H * 3);
    // The generator delivers one grey byte per pixel; it is repeated for the three channels.
    for (size_t i = 0; i < sheet->grey.size(); ++i)
        std::fill_n(clean.begin() + ptrdiff_t(i) * 3, 3, sheet->grey[i]);
    const auto& lowerLeft = sheet->corners[1];
    const auto& lowerRight = sheet->corners[2];
    // Draws the shadow line under the turned edge column by column. The edge row is interpolated
    // between the two lower corners, and the 8 rows below it become 40. At half a degree the edge
    // shifts by about 9 rows over 1000 columns, so a line at a fixed row would leave the edge.
    for (int x = int(lowerLeft[0]); x <= int(lowerRight[0]); ++x) {
        const double t = (x - lowerLeft[0]) / (lowerRight[0] - lowerLeft[0]);
        const int edge = int(lowerLeft[1] + t * (lowerRight[1] - lowerLeft[1]));
        for (int y = edge + 1; y < edge + 9; ++y)
            std::fill_n(clean.begin() + (ptrdiff_t(y) * W + x) * 3, 3, uint8_t(40));
    }
    std::vector<uint8_t> pixels = clean;
    const int streak = W / 2;
    for (int y = 0; y < H; ++y)
        for (int x = streak; x < streak + 2; ++x)
            for (int c = 0; c < 3; ++c) {
                uint8_t& p = pixels[(size_t(y) * W + x) * 3 + c];
                p = uint8_t(std::min(255, p + 45));
            }
    DocPosition pos{layout.angleDeg, {}};
    for (int k = 0; k < 4; ++k) {
        // The corners are fractional, the record takes whole pixels, so they are rounded to the
        // nearest one.
        pos.p[k][0] = std::lround(sheet->corners[size_t(k)][0]);
        pos.p[k][1] = std::lround(sheet->corners[size_t(k)][1]);
    }
    KELVAIMG image{pixels.data(), 24, 0, W, H, 3 * W, int(pixels.size()), 300, 300, 0, 0, W - 1, H - 1};
    int mode = 1, type = 0, flag = 0, status = 0;
    ASSERT_EQ(RemoveStreakNoiseAPI(&image, reinterpret_cast<const _KELVADOCPOS*>(&pos), &mode, &type, &flag,
                                   &status),
              0);
    EXPECT_EQ(status, kStreakRemoved);
    // The two streak columns are judged by their largest error, since values rebuilt from
    // neighbours cannot reproduce the noise of the lost pixels. Outside them a single changed byte
    // fails the test.
    int worst = 0, touchedElsewhere = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * W + x) * 3 + c;
                const int diff = std::abs(int(pixels[i]) - int(clean[i]));
                if (x == streak || x == streak + 1)
                    worst = std::max(worst, diff);
                else
                    touchedElsewhere += diff != 0;
            }
    EXPECT_LE(worst, 6);
    EXPECT_EQ(touchedElsewhere, 0);
}

TEST_F(Streaks, WideStreaksRaiseTheAlarmAndStay) {
    Scan scan;
    // Eight columns are too wide to correct: the alarm is the whole result and the page keeps its
    // bytes.
    scan.Streak(600, 8);
    const std::vector<uint8_t> before = scan.pixels;
    EXPECT_EQ(scan.Remove(), kStreakAlarm);
    EXPECT_EQ(scan.pixels, before);
    // Seen only on the second edge: no alarm.
    Scan other(false);
    other.Streak(600, 8);
    const std::vector<uint8_t> otherBefore = other.pixels;
    // kStreakRemoved does not prove that pixels changed: here the page is identical before and
    // after.
    EXPECT_EQ(other.Remove(), kStreakRemoved);
    EXPECT_EQ(other.pixels, otherBefore);
    // Detection only.
    Scan notify;
    notify.Streak(600, 2);
    const std::vector<uint8_t> notifyBefore = notify.pixels;
    // With mode 2 the two-column streak, which mode 1 corrects, gives kStreakNone and stays in
    // place.
    EXPECT_EQ(notify.Remove(2), kStreakNone);
    EXPECT_EQ(notify.pixels, notifyBefore);
}

TEST_F(Streaks, PagesThatDoNotQualifyAreLeftAlone) {
    // Streak columns on more than 7 % of the width: no correction.
    Scan many;
    // 46 streaks of two columns make 92 of 1200 columns, about 7.7 %, which is just over the
    // limit.
    for (int x = 130; x < 1050; x += 20)
        many.Streak(x, 2);
    std::vector<uint8_t> before = many.pixels;
    EXPECT_EQ(many.Remove(), kStreakNone);
    EXPECT_EQ(many.pixels, before);

    // 31 rows, or 8 bits.
    std::vector<uint8_t> small(size_t(200) * 31 * 3, 200);
    KELVAIMG low{small.data(), 24, 0, 200, 31, 600, int(small.size()), 300, 300, 0, 0, 199, 30};
    DocPosition pos{0, {{10, 2}, {10, 28}, {190, 28}, {190, 2}}};
    int status = 0, mode = 1, type = 0, flag = 0;
    EXPECT_EQ(
        RemoveStreakNoiseAPI(&low, reinterpret_cast<const _KELVADOCPOS*>(&pos), &mode, &type, &flag, &status),
        0);
    // The call succeeds and the status is 0: an unsuitable page is skipped, not reported as an
    // error.
    EXPECT_EQ(status, 0);
    KELVAIMG grey{small.data(), 8, 0, 600, 93, 600, int(small.size()), 300, 300, 0, 0, 599, 92};
    EXPECT_EQ(RemoveStreakNoiseAPI(&grey, reinterpret_cast<const _KELVADOCPOS*>(&pos), &mode, &type, &flag,
                                   &status),
              0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 200));
    // Rows shorter than the width and missing records are refused.
    low.nHeight = 40;
    // nLineBytes still holds 600, while 300 colour pixels take 900 bytes.
    low.nWidth = 300;
    std::vector<uint8_t> tall(size_t(300) * 40 * 3, 200);
    low.pData = tall.data();
    EXPECT_EQ(
        RemoveStreakNoiseAPI(&low, reinterpret_cast<const _KELVADOCPOS*>(&pos), &mode, &type, &flag, &status),
        kQvBadArgument);
    EXPECT_EQ(RemoveStreakNoiseAPI(&low, nullptr, &mode, &type, &flag, &status), kQvBadArgument);
}

TEST_F(Streaks, ReferenceColumnsThatDifferLeaveThePixel) {
    Scan scan;
    // Leaves the shadow line alone, so the streak is still found there. Only the sheet gets
    // different values on the two sides, 250 and 230, and a difference of 20 is too large to
    // interpolate across.
    for (int y = 100; y < 700; ++y)
        for (int x = 602; x < 1100; ++x)
            scan.Set(x, y, 230); // the sheet darker right of the streak
    scan.Streak(600, 2);
    // The status covers the page as a whole. It reads removed although the streak stays on the
    // sheet rows.
    EXPECT_EQ(scan.Remove(), kStreakRemoved);
    EXPECT_EQ(scan.Get(600, 400), 255); // |250 - 230| >= 16
    EXPECT_EQ(scan.Get(600, 50), 235);  // the backing on both sides: corrected
}

TEST_F(Streaks, EachChannelIsInterpolatedBetweenItsFlattestColumnsBeside) {
    // Rows 300 to 399 beside the streak alternate 235 and 255 column by column, but for a run of five
    // equal columns on each side whose middle is the flattest column there; each channel has its own
    // runs. The streak's bytes are interpolated between the two middles, at any other column the
    // references differ by 16 or more and the bytes stay 255.
    struct Channel {
        int left, leftValue, right, rightValue;
        int expected[2]; // columns 600 and 601
    };
    // First channel: from 232 at column 594 to 246 at column 608 is one level per column, so
    // column 600 gets 238 and column 601 gets 239. Second: 240 + 10 * 7 / 16 = 244.4 gives 244,
    // and one column on gives 245. The value pairs differ by 14, 10 and 12, below the limit of 16.
    const Channel channels[3] = {
        {594, 232, 608, 246, {238, 239}}, {593, 240, 609, 250, {244, 245}}, {595, 248, 607, 236, {243, 242}}};
    Scan scan;
    for (int y = 300; y < 400; ++y)
        for (int x = 588; x <= 614; ++x)
            for (int c = 0; c < 3; ++c) {
                // The streak columns keep their uniform 250, which Streak() relies on because it
                // reads one channel and writes all three.
                if (x == 600 || x == 601) continue;
                const Channel& ch = channels[c];
                // A distance of up to 2 from the middle gives the run of five equal columns. The
                // middle is then the one column with equal neighbours two deep on both sides.
                const int v = std::abs(x - ch.left) <= 2    ? ch.leftValue
                              : std::abs(x - ch.right) <= 2 ? ch.rightValue
                              : x % 2 != 0                  ? 255
                                                            : 235;
                scan.pixels[(size_t(y) * Scan::W + x) * 3 + c] = uint8_t(v);
            }
    scan.Streak(600, 2);
    EXPECT_EQ(scan.Remove(), kStreakRemoved);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(scan.pixels[(size_t(350) * Scan::W + 600 + i) * 3 + c], channels[c].expected[i])
                << "channel " << c << ", column " << 600 + i;
}

TEST_F(Streaks, RecordEntryAndTuningHelpers) {
    Scan scan, clean;
    scan.Streak(600, 2);
    ZarnImageInfo info{40,
                       0,
                       24,
                       1,
                       300,
                       {},
                       Scan::W,
                       Scan::H,
                       Scan::W * 3,
                       uint32_t(scan.pixels.size()),
                       scan.pixels.data()};
    RemoveVLN_param param{};
    param.rowStep = 1;
    // The lower sheet edge, where the default Scan has its shadow line.
    param.edgeX1 = 100, param.edgeY1 = 700, param.edgeX2 = 1100, param.edgeY2 = 700;
    RemoveVLN_param_next next{100, 100, 100, 1100};
    // The status starts at 9, so the check below fails if the call does not write it.
    int noise = 0, status = 9;
    EXPECT_EQ(RemoveStreakNoiseQV(&info, nullptr, &noise, 1, 7, &param, &next, &status, false), 0);
    EXPECT_EQ(status, kStreakRemoved);
    EXPECT_EQ(noise, 3);
    EXPECT_TRUE(scan.pixels == clean.pixels);

    ZarnPageInfo page{};
    page.selectA = 1;
    AdjustSensParam(&param, &page, 25);
    EXPECT_EQ(param.rowStep, 3);
    EXPECT_EQ(param.noiseCount, -1);
    EXPECT_EQ(param.tuning[0], 15);
    EXPECT_EQ(param.tuning[8], 14);
    // A null page is accepted as well and leaves other tuning values than the page above.
    AdjustSensParam(&param, nullptr, 0);
    EXPECT_EQ(param.tuning[1], 30);
    EXPECT_EQ(param.tuning[7], 63);

    // One channel's 3 x 3 samples: 10 20 30 / 40 50 60 / 70 80 90.
    std::vector<uint8_t> px(3 * 9 * 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            px[size_t(y) * 9 + x * 3] = uint8_t(10 * (y * 3 + x + 1));
    int value = 0, spread = 0;
    // Offset 12 is the centre sample: one row of 9 bytes plus one pixel of 3.
    Vertical_Noise_Remove2(px.data(), 9 + 3, 9, int(px.size()), 2, &value, &spread);
    // Corners weigh 1, the other five samples 2, together 14. The weighted sum is 700, so the
    // result is 50.
    EXPECT_EQ(value, (10 + 2 * 20 + 30 + 2 * 40 + 2 * 50 + 2 * 60 + 70 + 2 * 80 + 90) / 14);
    // The sum of the distances of the nine samples from 50, which is 200.
    EXPECT_EQ(spread, 40 + 30 + 20 + 10 + 0 + 10 + 20 + 30 + 40);
    EXPECT_EQ(Vertical_Noise_Remove3(px.data(), 9 + 3, 9, int(px.size())), 50);
}

TEST_F(Streaks, SettingsAndLog) {
    const std::string folder = qv::paths::makeTempDir(qv::paths::cacheHome(), "streaklog");
    qv::plist::Value root, rsn, log;
    rsn.set("Proc", qv::plist::Value(int64_t(256)));
    log.set("Mode", qv::plist::Value(int64_t(1)));
    // The path needs its closing slash, because the log file name is appended to it as it stands.
    log.set("FilePath", qv::plist::Value(std::string(folder + "/")));
    root.set("RSN", rsn);
    root.set("LOG", log);
    const std::string file = folder + "/" + qvdcq::kIniFileName;
    ASSERT_TRUE(qv::plist::writeFile(file, root, qv::plist::Format::Xml));
    qvdcq::ReloadSettings(file);
    Scan scan;
    scan.Streak(600, 2);
    const std::vector<uint8_t> before = scan.pixels;
    EXPECT_EQ(scan.Remove(), kStreakNone); // "Proc" 256 switches the removal off
    EXPECT_EQ(scan.pixels, before);

    qvdcq::ReloadSettings("");
    SettingLogParam(1, (folder + "/").c_str());
    // The same page can be used again, since the run with the removal switched off left its streak
    // in place.
    EXPECT_EQ(scan.Remove(), kStreakRemoved);
    OutputDebugStringLog(1, "%s=%d/%d\n", "pair", 3, 4);
    OutputDebugStringLog(2, "not written\n");
    // Reads the log while logging is still switched on, so lines have to reach the file by the
    // time a call returns.
    std::ifstream in(folder + "/" + qvdcq::kLogFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Vertical_Noise_Remove\nNGCount = 0, ShadeRetry = 0, gAlarmStreakNum3 = 3\n"
                              "NoiseCount = 3\nRSNFlag = 1\n"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("pair=3/4\n"), std::string::npos);
    EXPECT_EQ(text.str().find("not written"), std::string::npos);
    // Without the slash the file name joins the last component.
    SettingLogParam(1, folder.c_str());
    OutputDebugStringLog(1, "joined\n");
    // The file lands next to the folder instead of inside it, under a name made of both.
    EXPECT_TRUE(std::ifstream(folder + qvdcq::kLogFile).good());
    char stamp[32];
    qvdcq::getLocaleTime(stamp);
    EXPECT_EQ(std::string(stamp).size(), 23u);
    char* utf8 = qvdcq::wchartoutf8(L"a\u00e9\u3042");
    // One, two and three bytes for the three characters. The caller owns the string and releases
    // it with free().
    EXPECT_STREQ(utf8, "a\xc3\xa9\xe3\x81\x82");
    std::free(utf8);
}

} // namespace
