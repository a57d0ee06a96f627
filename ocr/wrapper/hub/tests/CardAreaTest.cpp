// Reading one marked area of a business card, over a scripted outside runtime.
#include "HubTestSupport.h"

#include "Outside.h"

#include <array>
#include <cstring>
#include <cwchar>

using namespace ocrhub;

namespace {

// What the scripted runtime saw and answers.
struct Script {
    // Staying at 0 shows that a refused request was turned away before the runtime was reached.
    int zoneCalls = 0;
    _OcrRect zone{};
    int32_t zoneCount = 0;
    std::vector<int32_t> codes;
    // Any value but 0 makes FakeZones fail with it, and takes precedence over noZones.
    int32_t status = 0;
    // Makes FakeZones succeed without touching the output, as for an area where nothing was found.
    bool noZones = false;
    int freedOutputs = 0;
    // The zone's answer: two lines of text with a character each.
    std::wstring first = L"Quelt", second = L"Works";
    _COCRChar chars[2]{};
    _COCRLine lines[2]{};
    _COCRZone zones[1]{};
};
// Global because the runtime is called through plain function pointers, which leave the fakes no
// other place for their state. SetUp replaces it before each test.
Script g;

OPQV_Status FakeInit(const char*) {
    return OPQV_Status{0, 0, nullptr};
}

// Records its arguments before choosing an answer, so a test can inspect them after a failure too.
// The output points into g, which therefore has to stay unchanged until the wrapper has copied the
// result.
OPQV_Status FakeZones(const _KELVAIMG*, const int32_t* codes, int32_t count, int32_t, const char* const*,
                      const char* const*, int32_t, const _OcrRect* zones, int32_t zoneCount, _COCROutput* out,
                      _KELVAIMG*) {
    ++g.zoneCalls;
    g.zone = zones[0];
    g.zoneCount = zoneCount;
    g.codes.assign(codes, codes + count);
    if (g.status != 0) return OPQV_Status{g.status, 0, L"zone failed"};
    if (g.noZones) return OPQV_Status{0, 0, nullptr};
    g.chars[0] = _COCRChar{};
    // The boxes are chosen so that their union differs from each: 60 to 90 by 42 to 56 here and
    // 100 to 130 by 44 to 58 below, together 60 to 130 by 42 to 58.
    g.chars[0].x = 60, g.chars[0].y = 42, g.chars[0].width = 30, g.chars[0].height = 14;
    g.chars[1] = g.chars[0];
    g.chars[1].x = 100, g.chars[1].y = 44;
    g.lines[0] = _COCRLine{{60, 42, 90, 56}, {}, 1, 0, &g.chars[0], g.first.data()};
    g.lines[1] = _COCRLine{{100, 44, 130, 58}, {}, 1, 0, &g.chars[1], g.second.data()};
    g.zones[0] = _COCRZone{1, 0, zones[0], 2, 0, g.lines};
    out->zoneCount = 1;
    out->zones = g.zones;
    return OPQV_Status{0, 0, nullptr};
}

// Only counts, since the zones, lines and characters belong to g and were not allocated for the
// output.
void FakeFreeOutput(_COCROutput*) {
    ++g.freedOutputs;
}
void FakeFreeImage(_KELVAIMG*) {}

class CardArea : public ::testing::Test {
protected:
    static constexpr int W = 200, H = 100;

    void SetUp() override {
        ocrhubtest::ResetWrapper();
        g = Script{};
        // The table holds bare pointers, so the compiler cannot check the fakes: a signature that
        // differs from what the wrapper calls would compile and break at run time.
        OutsideRuntime& rt = libraries().outside;
        rt.fn[kInitEngine] = reinterpret_cast<void*>(&FakeInit);
        rt.fn[kProcessZones] = reinterpret_cast<void*>(&FakeZones);
        rt.fn[kFreeOCROutput] = reinterpret_cast<void*>(&FakeFreeOutput);
        rt.fn[kFreeImage] = reinterpret_cast<void*>(&FakeFreeImage);
        // A white grey page with a bar of ink from (60, 40) to (139, 59).
        pixels.assign(size_t(W) * H, 255);
        for (int y = 40; y < 60; ++y)
            std::memset(&pixels[size_t(y) * W + 60], 0, 80);
        // The image points into pixels, so the vector must not be resized after this.
        image = _KELVAIMG{pixels.data(), 8, 0, W, H, W, int32_t(pixels.size()), 300, 300, 0, 0, W - 1, H - 1};
        StoreLanguageList(1, std::array<int32_t, 1>{1}.data());
    }
    // Empties the runtime table so that tests run later in the same program do not call these
    // fakes.
    void TearDown() override {
        libraries().outside = OutsideRuntime{};
        ocrhubtest::ResetWrapper();
    }

    std::vector<uint8_t> pixels;
    _KELVAIMG image{};
};

// Each row spoils one thing in an otherwise good request. Field types whose value is derived from
// another reading are refused silently, the other requests with a logged reason.
TEST_F(CardArea, RefusalsAnswerOneAndSayWhyUnlessTheFieldIsDerived) {
    struct Case {
        const char* what;
        int32_t language, device, type;
        _OcrRect area;
        uint32_t lineMode;
        const char* message; // null: no line is logged
    };
    const Case cases[] = {
        {"no card language", 0, 0, 1, {10, 10, 100, 80}, 2, "not supported language!"},
        {"beyond Korean", 12, 0, 1, {10, 10, 100, 80}, 2, "not supported language!"},
        {"a name's reading", 1, 0, 5, {10, 10, 100, 80}, 2, nullptr},
        {"the country", 1, 0, 15, {10, 10, 100, 80}, 2, nullptr},
        {"a family name", 1, 0, 51, {10, 10, 100, 80}, 2, nullptr},
        {"a camera image", 1, 1, 1, {10, 10, 100, 80}, 2, "Quvindra Camera is not supported."},
        {"no width", 1, 0, 1, {50, 10, 50, 80}, 2, "SelectArea is invalid"},
        {"past the right edge", 1, 0, 1, {10, 10, W + 1, 80}, 2, "SelectArea is invalid"},
        {"upside down", 1, 0, 1, {10, 80, 100, 10}, 2, "SelectArea is invalid"},
        {"an unknown line mode", 1, 0, 1, {10, 10, 100, 80}, 3, "Error argument - Line mode is unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored anew for each row, because the language is wrapper state and not an argument of
        // the call.
        StoreLanguageList(1, &c.language);
        ocrhubtest::LogCapture log;
        _OcrRect area = c.area;
        _OcrPageResults page{};
        EXPECT_EQ(wrpGetCardAreaResult(&image, c.device, &area, c.type, 1, c.lineMode, &page),
                  WRP_ERR_ARGUMENT);
        // A row without a message demands an empty log. The streamed front() is evaluated only
        // when that check fails, so it is not reached on an empty list.
        if (c.message != nullptr)
            EXPECT_TRUE(log.contains(c.message));
        else
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        EXPECT_EQ(page.arrayBlockResults, nullptr);
    }
    EXPECT_EQ(g.zoneCalls, 0);
    _OcrRect area{10, 10, 100, 80};
    EXPECT_EQ(wrpGetCardAreaResult(nullptr, 0, &area, 1, 1, 2, nullptr), WRP_ERR_ARGUMENT);
}

// Follows one request through the wrapper: the area is narrowed, the zone read, its two lines
// joined into one, and the boxes of line and block derived from the characters.
TEST_F(CardArea, TheAreaNarrowedToItsInkIsReadAsOneLineOfTheField) {
    _OcrRect area{20, 20, 180, 90};
    _OcrPageResults page{};
    // An assertion that stops the test, since the checks below follow pointers that a failed call
    // would leave null.
    ASSERT_EQ(wrpGetCardAreaResult(&image, 0, &area, 1, 1, 2, &page), WRP_OK);
    // The caller's area, the zone read and the page's area are the ink's, with the pixel round it
    // that the narrowing keeps.
    EXPECT_EQ(area.left, 59);
    EXPECT_EQ(area.top, 39);
    EXPECT_EQ(area.right, 140);
    EXPECT_EQ(area.bottom, 60);
    EXPECT_EQ(g.zoneCount, 1);
    EXPECT_EQ(g.zone.left, area.left);
    EXPECT_EQ(g.zone.bottom, area.bottom);
    EXPECT_EQ(g.codes, std::vector<int32_t>{0}); // English
    EXPECT_EQ(page.rect.left, area.left);
    EXPECT_EQ(page.rect.right, area.right);
    EXPECT_EQ(page.resolution, 300);
    EXPECT_EQ(page.analyzeImage, nullptr);
    EXPECT_EQ(page.engineKind, 2);
    EXPECT_EQ(page.language, 1);
    ASSERT_EQ(page.blockCount, 1u);
    const _OcrBlockResults& block = page.arrayBlockResults[0];
    ASSERT_EQ(block.lineCount, 1);
    const _OcrLineResults& line = block.arrayLineResults[0];
    EXPECT_EQ(line.type, 1);
    EXPECT_EQ(std::wstring(line.text), L"Quelt Works"); // the zone's lines, joined
    // The line covers the zone's characters, and the block its line.
    EXPECT_EQ(line.rect.left, 60);
    EXPECT_EQ(line.rect.right, 130);
    // The lower character decides the bottom edge: 44 + 14 = 58, against 42 + 14 = 56 for the
    // first.
    EXPECT_EQ(line.rect.bottom, 58);
    EXPECT_EQ(block.rect.left, line.rect.left);
    EXPECT_EQ(block.rect.bottom, line.rect.bottom);
    // One zone call, one release. The page is still used and freed after it, so its text must be a
    // copy and not the runtime's memory.
    EXPECT_EQ(g.freedOutputs, 1);
    EXPECT_EQ(wrpDelResLayout(&page), WRP_OK);

    // Without fitting, the area is read as given.
    area = _OcrRect{20, 20, 180, 90};
    // The fit argument is now 0, so the area keeps its 20 to 180 instead of shrinking to the ink.
    // The same page record is reused, which wrpDelResLayout made possible by clearing it.
    ASSERT_EQ(wrpGetCardAreaResult(&image, 0, &area, 7, 0, 0, &page), WRP_OK);
    EXPECT_EQ(area.left, 20);
    EXPECT_EQ(g.zone.right, 180);
    EXPECT_EQ(page.arrayBlockResults[0].arrayLineResults[0].type, 7);
    wrpDelResLayout(&page);
}

// Runs three reads in a row on one fixture: a good one with two languages, one the runtime fails
// and one that finds nothing. The release count at the end covers all three.
TEST_F(CardArea, TwoLanguagesNameNoneAndAFailedOrEmptyZoneGivesNoLine) {
    const int32_t two[] = {8, 1};
    StoreLanguageList(2, two);
    _OcrRect area{20, 20, 180, 90};
    _OcrPageResults page{};
    ASSERT_EQ(wrpGetCardAreaResult(&image, 0, &area, 4, 1, 2, &page), WRP_OK);
    // With two languages in the list no single one can be named, so the page carries -1, while
    // both codes still reach the runtime.
    EXPECT_EQ(page.language, -1);
    EXPECT_EQ(g.codes.size(), 2u);
    // Only the zone's own line: no readings.
    EXPECT_EQ(page.arrayBlockResults[0].lineCount, 1);
    wrpDelResLayout(&page);

    // Points at the second element, so the list shrinks to language 1 alone.
    StoreLanguageList(1, two + 1);
    g.status = 5;
    {
        ocrhubtest::LogCapture log;
        // The runtime's own status 5 is not passed on: the caller gets the wrapper's code, and the
        // runtime's message goes to the log.
        EXPECT_EQ(wrpGetCardAreaResult(&image, 0, &area, 1, 1, 2, &page), WRP_ERR_OUTSIDE_ENGINE);
        EXPECT_TRUE(log.contains("Failure ProcessZones: zone failed"));
        EXPECT_EQ(page.arrayBlockResults, nullptr);
    }
    // Has to return to 0 first, because FakeZones looks at the status before noZones.
    g.status = 0;
    g.noZones = true;
    EXPECT_EQ(wrpGetCardAreaResult(&image, 0, &area, 1, 1, 2, &page), WRP_OK);
    EXPECT_EQ(page.blockCount, 0u);
    EXPECT_EQ(page.arrayBlockResults, nullptr);
    // One release for each of the three calls, so the output is freed after a failure and an empty
    // answer too.
    EXPECT_EQ(g.freedOutputs, 3);
}

} // namespace
