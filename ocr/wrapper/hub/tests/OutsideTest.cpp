/*
 * Tests the wrapper's path to the outside engine without that engine: fake functions go into the
 * runtime's function table, note their arguments in g_script and hand back whatever output a
 * test's fill function supplies. The first tests drive the engine's start and its lock file, with
 * a clock that counts sleeps and a forked process holding the lock; the next check language codes
 * and the conversion of runtime output; the last go through the public entry points. Recognition
 * tests mark the engine as initialised beforehand, which spares them the start. The fixture puts
 * g_script, table and clock back around each test.
 */
#include "HubTestSupport.h"

#include "Outside.h"

#include "qv/Clock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cwchar>
#include <functional>

using namespace ocrhub;

namespace {

// ---- A scripted outside runtime, bound straight into the wrapper's function table ----

struct Script {
    int initCalls = 0;
    int32_t initCode = 0;
    int32_t recogniseCode = 0;
    std::vector<int32_t> codes; // the language codes of the last recognition
    int32_t options = -1;
    // A copy of the record only: its pixel pointer may be stale once the recognition has returned,
    // while sizes and resolution stay readable.
    _KELVAIMG area{}; // the image of the last recognition
    std::function<void(const _KELVAIMG&, _COCROutput&)> fill;
    int freed = 0;
};
Script g_script;

// Fails with a message when initCode is set; initCalls lets the tests prove that no second start
// happens.
OPQV_Status FakeInit(const char*) {
    ++g_script.initCalls;
    return OPQV_Status{g_script.initCode, 0, g_script.initCode != 0 ? L"no data" : nullptr};
}

// Notes the codes, options and image, lets fill write the zones, then answers with recogniseCode.
// The message is there even on success, so the wrapper has to judge by the code. outImage shares
// the caller's pixel pointer, which is why FakeFreeImage must do nothing.
OPQV_Status FakeRecognise(const _KELVAIMG* image, const int32_t* codes, int32_t count, int32_t,
                          const char* const*, const char* const*, int32_t options, _COCROutput* out,
                          _KELVAIMG* outImage) {
    g_script.codes.assign(codes, codes + count);
    g_script.options = options;
    g_script.area = *image;
    *outImage = *image;
    if (g_script.fill) g_script.fill(*image, *out);
    return OPQV_Status{g_script.recogniseCode, 0, L"failed"};
}

// Only counts, since the zones and lines belong to the tests and are not allocated.
void FakeFreeOutput(_COCROutput*) {
    ++g_script.freed;
}
void FakeFreeImage(_KELVAIMG*) {}

class Outside : public ::testing::Test {
protected:
    void SetUp() override {
        ocrhubtest::ResetWrapper();
        g_script = Script{};
        OutsideRuntime& rt = libraries().outside;
        // The table holds plain void pointers, so the compiler does not check the fakes'
        // signatures; they must match the ones the wrapper calls through.
        rt.fn[kInitEngine] = reinterpret_cast<void*>(&FakeInit);
        rt.fn[kRecognizePage] = reinterpret_cast<void*>(&FakeRecognise);
        rt.fn[kFreeOCROutput] = reinterpret_cast<void*>(&FakeFreeOutput);
        rt.fn[kFreeImage] = reinterpret_cast<void*>(&FakeFreeImage);
    }
    void TearDown() override {
        libraries().outside = OutsideRuntime{};
        // The shared clock may be a CountingClock whose hook refers to locals of the finished
        // test.
        qv::Clock::setShared(nullptr);
        ocrhubtest::ResetWrapper();
    }
    // Stores the list directly, without the engine choice and symbol filter that wrpSetLanguage
    // brings; a test that needs a certain engine sets g_recogEngineID itself.
    static void List(std::initializer_list<int32_t> ids) {
        StoreLanguageList(int32_t(ids.size()), ids.begin());
    }
};

// Counts sleeps and runs a hook at a chosen one; time itself does not pass.
class CountingClock final : public qv::Clock {
public:
    uint64_t nowMicros() override { return now; }
    // Moves the counted time on first, then runs the hook within the wait itself, so what the hook
    // changes is seen by the caller's next attempt. With hookAt at -1 the hook never runs, as the
    // count starts at 0 and rises.
    void sleepMicros(uint64_t micros) override {
        now += micros;
        if (++sleeps == hookAt && hook) hook();
    }
    bool waitUntilMicros(uint64_t, const std::atomic<bool>&) override { return true; }
    void wakeAll() override {}
    uint64_t now = 0;
    int sleeps = 0;
    int hookAt = -1;
    std::function<void()> hook;
};

// A second process that holds the lock file until told to let go.
struct LockHolder {
    pid_t pid = -1;
    int release[2] = {-1, -1};
    // Returns once the child has the lock: the child writes a byte to ready after flock, and the
    // parent's read blocks until then. The child next waits on release.
    LockHolder() {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        // Worked out before the fork, so the child needs little more than system calls.
        const std::string path = LockFilePath();
        pid = ::fork();
        // The child leaves by _exit, so it runs neither the test framework's cleanup nor this
        // object's destructor; its end closes the file and with it drops the lock.
        if (pid == 0) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
            ::flock(fd, LOCK_EX);
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        char c;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    void letGo() {
        // The clock's hook may have let go already; the destructor's call then does nothing.
        if (pid <= 0) return;
        // Waiting for the child's end matters: only then is the lock surely free for the next
        // attempt.
        char c = 1;
        (void)!::write(release[1], &c, 1);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~LockHolder() {
        letGo();
        ::close(release[0]);
        ::close(release[1]);
    }
};

TEST_F(Outside, TheStartWaitsWhileAnotherProcessHoldsTheLockThenGivesUpWith32) {
    auto clock = std::make_shared<CountingClock>();
    qv::Clock::setShared(clock);
    {
        LockHolder holder;
        // Five attempts fail; the fifth sleep ends the holder, and the attempt after it gets the
        // lock.
        clock->hookAt = 5;
        clock->hook = [&] { holder.letGo(); };
        EXPECT_EQ(initialize_KOFAX(), WRP_OK);
        EXPECT_GE(clock->sleeps, 5);
        EXPECT_EQ(g_script.initCalls, 1);
        EXPECT_TRUE(OutsideEngineInitialised());
    }
    // Started: later calls still take the lock but never start the engine again.
    EXPECT_EQ(initialize_KOFAX(), WRP_OK);
    EXPECT_EQ(g_script.initCalls, 1);

    // Makes the wrapper take the engine for not started, so that a start would show in initCalls
    // if the lock were not respected.
    SetOutsideEngineInitialised(false);
    clock->sleeps = 0;
    clock->now = 0;
    clock->hook = nullptr;
    LockHolder holder;
    ocrhubtest::LogCapture log;
    EXPECT_EQ(initialize_KOFAX(), WRP_ERR_OUTSIDE_INIT);
    // No sleep follows the last attempt, so the counted time ends at 29.9 seconds.
    EXPECT_EQ(clock->sleeps, 299); // 300 attempts, 100 ms apart
    EXPECT_EQ(clock->now, 299u * 100'000u);
    EXPECT_TRUE(
        log.contains("Timeout: Failed to acquire exclusive lock for KOFAX initialization within 30 seconds"));
    EXPECT_EQ(g_script.initCalls, 1);
}

TEST_F(Outside, TheLockFileIsTheUsersOwnAndNeverALink) {
    ASSERT_EQ(initialize_KOFAX(), WRP_OK);
    struct stat st {};
    ASSERT_EQ(::lstat(LockFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A match at position 0 means that the path begins with the runtime directory.
    EXPECT_EQ(LockFilePath().rfind(qv::paths::runtimeDir(), 0), 0u);

    std::filesystem::remove(LockFilePath());
    // The target does not exist, so an open that followed the link would create it; the check for
    // its absence below proves that the link was refused.
    const std::string elsewhere = qv::paths::cacheHome() + "/planted";
    ASSERT_EQ(::symlink(elsewhere.c_str(), LockFilePath().c_str()), 0);
    SetOutsideEngineInitialised(false);
    ocrhubtest::LogCapture log;
    EXPECT_EQ(initialize_KOFAX(), WRP_ERR_OUTSIDE_INIT);
    EXPECT_TRUE(log.contains("Failed to open lock file for KOFAX initialization"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    std::filesystem::remove(LockFilePath());
}

TEST_F(Outside, AFailedEngineStartIsAFailureAndLaterCallsFailCleanly) {
    g_script.initCode = 5;
    EXPECT_EQ(initialize_KOFAX(), WRP_ERR_OUTSIDE_INIT);
    EXPECT_FALSE(OutsideEngineInitialised());
    uint8_t pixels[4] = {};
    _KELVAIMG image{pixels, 8, 0, 4, 1, 4, 4, 300, 300, 0, 0, 3, 0};
    _OcrPageResults page{};
    EXPECT_EQ(getALLText_KOFAX(&image, &page, 0), WRP_ERR_OUTSIDE_INIT);

    // No runtime at all (its load failed): every call answers, none crashes.
    libraries().outside = OutsideRuntime{};
    EXPECT_EQ(initialize_KOFAX(), WRP_ERR_OUTSIDE_INIT);
    EXPECT_EQ(getALLText_KOFAX(&image, &page, 0), WRP_ERR_OUTSIDE_INIT);
    _OcrLineResults line{};
    // A rectangle that fits the 4 by 1 image, so the answer comes from the missing engine and not
    // from the argument check.
    line.rect = {0, 0, 4, 1};
    EXPECT_EQ(getText_KOFAX(&image, 0, &line), WRP_ERR_OUTSIDE_INIT);
    const int32_t english[] = {1};
    EXPECT_EQ(wrpSetLanguage(1, english, 0), WRP_ERR_OUTSIDE_INIT);
}

TEST_F(Outside, LanguageCodesOfTheList) {
    struct Case {
        std::vector<int32_t> ids;
        std::vector<int32_t> page, receiptKind6, receiptKind1;
    };
    // Ids turn into codes in list order, 7 to 36 and 3 to 1 for instance, and repeats fall away:
    // 8, 8, 3 gives 119, 1. Code 0, which belongs to id 1, may be added at the end without that id
    // being listed, depending on the ids and the kind of zone: 11 alone gets it for kind 6, but
    // not for a page or kind 1.
    const Case cases[] = {
        {{7}, {36, 0}, {36, 0}, {36}},
        {{7, 1}, {36, 0}, {36, 0}, {36, 0}},
        {{8, 8, 3}, {119, 1}, {119, 1, 0}, {119, 1, 0}},
        {{11}, {122}, {122, 0}, {122}},
        {{560, 2}, {15, 2, 0}, {15, 2}, {15, 2}},
        {{0, 3}, {0, 1}, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        StoreLanguageList(int32_t(c.ids.size()), c.ids.data());
        int32_t codes[kLangSlots], n = 0;
        ASSERT_EQ(createCombiRecogLanguageID(&n, codes), WRP_OK);
        // n says how many slots were filled; the rest of codes is uninitialised.
        EXPECT_EQ(std::vector<int32_t>(codes, codes + n), c.page) << c.ids[0];
        ASSERT_EQ(createCombiRecogLanguageIDForReceiptZones(&n, codes, 6), WRP_OK);
        EXPECT_EQ(std::vector<int32_t>(codes, codes + n), c.receiptKind6) << c.ids[0];
        ASSERT_EQ(createCombiRecogLanguageIDForReceiptZones(&n, codes, 1), WRP_OK);
        EXPECT_EQ(std::vector<int32_t>(codes, codes + n), c.receiptKind1) << c.ids[0];
    }
    // 12 has no code. 0 passes at the head of a list, as in the last case above, but not after
    // another id.
    for (std::vector<int32_t> bad : {std::vector<int32_t>{12}, {1, 0}}) {
        StoreLanguageList(int32_t(bad.size()), bad.data());
        int32_t codes[kLangSlots], n = 0;
        ocrhubtest::LogCapture log;
        EXPECT_EQ(createCombiRecogLanguageID(&n, codes), WRP_ERR_OUTSIDE_ENGINE);
        EXPECT_TRUE(log.contains("KOFAX Failure recognize language"));
    }
    // The bullet is exchanged for a black circle, the line separator becomes 0 and an ordinary
    // letter passes unchanged.
    EXPECT_EQ(checkControlCode(0x2022), wchar_t(0x25CF));
    EXPECT_EQ(checkControlCode(0x2028), wchar_t(0));
    EXPECT_EQ(checkControlCode(L'a'), L'a');
}

// Runtime output of one page: zone 0 holds a line of rectangle 0 (skipped), "Hi " and a line of 257
// characters (no characters, skipped); zone 1 holds nothing.
struct PageOutput {
    _COCRChar chars[3]{};
    std::wstring longText = std::wstring(257, L'x');
    _COCRChar longChars[257]{};
    _COCRLine lines[3]{};
    _COCRZone zones[2]{};
    // Lines and zones point into this object, so it must stay in place, uncopied, until the
    // recognition has returned.
    PageOutput() {
        const int16_t kinds[3] = {2, 128, 5};
        const wchar_t codes[3] = {L'H', 0x2022, L' '};
        for (int i = 0; i < 3; ++i) {
            // Boxes start at 10, 30 and 50 and are 18 wide. The second character carries values
            // that the conversion has to change: a bullet, and a confidence below 0 that comes out
            // as 0.
            chars[i].candidates[0] = codes[i];
            chars[i].x = 10 + 20 * i, chars[i].y = 5, chars[i].width = 18, chars[i].height = 30;
            chars[i].baseline = 33;
            chars[i].confidence = i == 1 ? -4 : 90;
            chars[i].fontSize = 200;
            chars[i].kind = kinds[i];
        }
        lines[0] = _COCRLine{{0, 0, 0, 0}, {}, 3, 0, chars, const_cast<wchar_t*>(L"H\u2022 ")};
        lines[1] = _COCRLine{{10, 5, 68, 55}, {}, 3, 0, chars, const_cast<wchar_t*>(L"H\u2022 ")};
        lines[2] = _COCRLine{{10, 60, 900, 90}, {}, 257, 0, longChars, longText.data()};
        zones[0] = _COCRZone{3, 0, {5, 5, 905, 95}, 3, 0, lines};
        zones[1] = _COCRZone{0, 0, {0, 100, 10, 110}, 0, 0, nullptr};
    }
    void into(_COCROutput& out) {
        // Orientation 3 comes out as rotation 2, on the page and on its blocks.
        out.pageOrientation = 3;
        out.zoneCount = 2;
        out.zones = zones;
    }
};

TEST_F(Outside, PageRecognitionConvertsZonesLinesAndCharacters) {
    PageOutput runtime;
    g_script.fill = [&](const _KELVAIMG&, _COCROutput& out) { runtime.into(out); };
    // Ids 100 and 3 give the codes 124 and 1; 100 in front also sets the blocks' direction.
    List({100, 3});
    SetOutsideEngineInitialised(true);
    std::vector<uint8_t> pixels(1000 * 200);
    _KELVAIMG image{pixels.data(), 8, 0, 1000, 200, 1000, int32_t(pixels.size()), 300, 300, 0, 0, 999, 199};
    _OcrPageResults page{};
    ASSERT_EQ(getALLText_KOFAX(&image, &page, 0), WRP_OK);
    EXPECT_EQ(g_script.codes, (std::vector<int32_t>{124, 1}));
    EXPECT_EQ(g_script.options, 1); // two languages: detect a single one
    // Exactly once: the wrapper takes what it needs into its own records and must then return the
    // runtime's output.
    EXPECT_EQ(g_script.freed, 1);
    EXPECT_EQ(page.rotation, 2);
    EXPECT_EQ(page.rect.right, 1000);
    EXPECT_EQ(page.resolution, 300);
    ASSERT_EQ(page.blockCount, 2u);
    const _OcrBlockResults& b = page.arrayBlockResults[0];
    EXPECT_EQ(b.rotation, 2);
    EXPECT_EQ(b.direction, 1); // id 100 first
    ASSERT_EQ(b.lineCount, 1);
    const _OcrLineResults& l = b.arrayLineResults[0];
    EXPECT_EQ(l.rect.bottom, 55);
    // The text is built later from the characters, by createOcrResultString.
    EXPECT_EQ(l.text, nullptr);
    EXPECT_EQ(l.fontsize, GetFontSize(l.rect, 300, 2));
    ASSERT_EQ(l.charCount, 2); // the trailing space is not a character
    EXPECT_EQ(l.arrayCharResults[0].code, L'H');
    EXPECT_EQ(l.arrayCharResults[0].kind, 8);
    EXPECT_EQ(l.arrayCharResults[0].rect.right, 28);
    EXPECT_EQ(l.arrayCharResults[1].code, 0x25CF);
    EXPECT_EQ(l.arrayCharResults[1].kind, 1);
    EXPECT_EQ(l.arrayCharResults[1].confidence, 0);
    // A zone without lines still yields a block, with a null line array.
    EXPECT_EQ(page.arrayBlockResults[1].lineCount, 0);
    EXPECT_EQ(page.arrayBlockResults[1].arrayLineResults, nullptr);
    wrpDelResLayout(&page);

    g_script.fill = nullptr; // no zones: an empty page and success
    List({1});
    ASSERT_EQ(getALLText_KOFAX(&image, &page, 0), WRP_OK);
    EXPECT_EQ(page.blockCount, 0u);
    EXPECT_EQ(page.arrayBlockResults, nullptr);
    EXPECT_EQ(g_script.options, 0);

    g_script.recogniseCode = 3;
    ocrhubtest::LogCapture log;
    EXPECT_EQ(getALLText_KOFAX(&image, &page, 0), WRP_ERR_OUTSIDE_ENGINE);
    EXPECT_TRUE(log.contains("Failure recognizePage: failed"));
    EXPECT_EQ(getALLText_KOFAX(nullptr, &page, 0), WRP_ERR_ARGUMENT);
}

// Japanese has no spaces between its characters: the spaces the runtime reads between two of them
// are left out, one before a Latin letter is kept.
TEST_F(Outside, NoSpaceBetweenTwoJapaneseCharacters) {
    static const wchar_t text[] = L"日  本 A";
    static _COCRChar chars[6];
    static _COCRLine line;
    static _COCRZone zone;
    for (int i = 0; i < 6; ++i) {
        chars[i] = _COCRChar{};
        chars[i].candidates[0] = text[i];
        chars[i].x = 10 + 20 * i, chars[i].y = 5, chars[i].width = 18, chars[i].height = 30;
    }
    line = _COCRLine{{10, 5, 130, 35}, {}, 6, 0, chars, const_cast<wchar_t*>(text)};
    zone = _COCRZone{1, 0, {5, 5, 135, 40}, 1, 0, &line};
    g_script.fill = [&](const _KELVAIMG&, _COCROutput& out) { out.zoneCount = 1, out.zones = &zone; };
    // The list holds id 1 and not the Japanese id 8, so leaving out spaces rests on the characters
    // themselves.
    List({1});
    SetOutsideEngineInitialised(true);
    std::vector<uint8_t> pixels(200 * 50);
    _KELVAIMG image{pixels.data(), 8, 0, 200, 50, 200, int32_t(pixels.size()), 300, 300, 0, 0, 199, 49};
    _OcrPageResults page{};
    ASSERT_EQ(getALLText_KOFAX(&image, &page, 0), WRP_OK);
    ASSERT_EQ(page.blockCount, 1u);
    ASSERT_EQ(page.arrayBlockResults[0].lineCount, 1);
    const _OcrLineResults& l = page.arrayBlockResults[0].arrayLineResults[0];
    std::wstring got;
    for (int i = 0; i < l.charCount; ++i)
        got += wchar_t(l.arrayCharResults[i].code);
    EXPECT_EQ(got, L"日本 A");
    // The second character kept is the fourth one read, at 10 + 20 * 3.
    EXPECT_EQ(l.arrayCharResults[1].rect.left, 70) << "each character keeps its own box";
    wrpDelResLayout(&page);
}

// The area's ink as the runtime sees it: one character over the first inked pixel of its image.
void ReportFirstInk(const _KELVAIMG& img, _COCROutput& out) {
    // Static because out keeps pointing at them after the return; each call fills them anew.
    static _COCRChar ch;
    static _COCRLine line;
    static _COCRZone zone;
    ch = _COCRChar{};
    ch.candidates[0] = L'x';
    // -1 stands for no ink yet; the first find ends both loops.
    ch.x = -1;
    // Rows are scanned from nStartX, so ink left of the area does not count, while x is still
    // measured from the start of the row.
    for (int y = 0; y < img.nHeight && ch.x < 0; ++y)
        for (int x = img.nStartX; x < img.nWidth && ch.x < 0; ++x) {
            const uint8_t* row = img.pData + size_t(y) * img.nLineBytes;
            // Ink is a set bit at depth 1 but a dark value at the others; at 24 bits the middle
            // byte stands for the pixel.
            const bool ink = img.nDepth == 1   ? (row[x / 8] & (0x80 >> (x % 8))) != 0
                             : img.nDepth == 8 ? row[x] < 128
                                               : row[x * 3 + 1] < 128;
            if (ink) ch.x = x, ch.y = y;
        }
    ch.width = ch.height = 1;
    // Not a zero rectangle, as the conversion skips lines with one.
    line = _COCRLine{{1, 1, 2, 2}, {}, 1, 0, &ch, const_cast<wchar_t*>(L"x")};
    zone = _COCRZone{0, 0, {1, 1, 2, 2}, 1, 0, &line};
    // Without ink out stays untouched, and the page counts as empty.
    if (ch.x >= 0) out.zoneCount = 1, out.zones = &zone;
}

TEST_F(Outside, AreaRecognitionPlacesCharactersAlikeForEveryDepthAndAlignment) {
    g_script.fill = &ReportFirstInk;
    List({1});
    SetOutsideEngineInitialised(true);
    const int W = 64, H = 10, inkX = 21, inkY = 6;
    std::vector<uint8_t> mono(8 * H), grey(W * H, 255), rgb(W * 3 * H, 255);
    // The same dot at (21, 6) goes into all three images; at depth 1 it is byte 2 of its row, mask
    // 0x04.
    mono[size_t(inkY) * 8 + inkX / 8] |= uint8_t(0x80 >> (inkX % 8));
    grey[size_t(inkY) * W + inkX] = 0;
    std::memset(&rgb[(size_t(inkY) * W + inkX) * 3], 0, 3);
    const _KELVAIMG images[] = {
        {mono.data(), 1, 0, W, H, 8, int32_t(mono.size()), 300, 300, 0, 0, W - 1, H - 1},
        {grey.data(), 8, 0, W, H, W, int32_t(grey.size()), 300, 300, 0, 0, W - 1, H - 1},
        {rgb.data(), 24, 0, W, H, W * 3, int32_t(rgb.size()), 300, 300, 0, 0, W - 1, H - 1}};
    // Left edges on a byte boundary (0, 8) and within a byte (3, 13, 20), the last right beside
    // the dot, must all give the dot's place in the whole image, not in the area.
    for (const _KELVAIMG& image : images)
        for (int left : {0, 3, 8, 13, 20}) {
            SCOPED_TRACE(testing::Message() << "depth " << image.nDepth << ", left " << left);
            _OcrLineResults line{};
            // Right and bottom are exclusive: 64 and 10 pass here, 65 and 11 are refused below.
            line.rect = {left, 2, W, H};
            ASSERT_EQ(getText_KOFAX(&image, 0, &line), WRP_OK);
            ASSERT_EQ(line.charCount, 1);
            EXPECT_EQ(line.arrayCharResults[0].rect.left, inkX);
            EXPECT_EQ(line.arrayCharResults[0].rect.top, inkY);
            EXPECT_EQ(line.arrayCharResults[0].code, L'x');
            wrpDelResText(&line);
        }
    // Edges outside the image are refused before the runtime reads a pixel.
    for (_OcrRect bad :
         {_OcrRect{0, 0, W + 1, H}, _OcrRect{-1, 0, 4, 4}, _OcrRect{5, 0, 5, 4}, _OcrRect{0, 0, 4, H + 1}}) {
        // Emptied first, so codes still being empty afterwards shows that the runtime was not
        // called.
        g_script.codes.clear();
        _OcrLineResults line{};
        line.rect = bad;
        EXPECT_EQ(getText_KOFAX(&images[0], 0, &line), WRP_ERR_ARGUMENT);
        EXPECT_TRUE(g_script.codes.empty());
    }
    // Nothing found: the whole line record is cleared.
    std::vector<uint8_t> blank(8 * H);
    _KELVAIMG empty{blank.data(), 1, 0, W, H, 8, int32_t(blank.size()), 300, 300, 0, 0, W - 1, H - 1};
    _OcrLineResults line{};
    line.rect = {4, 1, 30, 9};
    ASSERT_EQ(getText_KOFAX(&empty, 0, &line), WRP_OK);
    EXPECT_EQ(line.rect.right, 0);
    EXPECT_EQ(line.charCount, 0);
}

TEST_F(Outside, SettingLanguagesChoosesTheEngineAndTheSymbolFilter) {
    ocrhubtest::LibraryFolder folder; // no engine loader: the own engine is missing
    const int32_t englishJapanese[] = {1, 8};
    ASSERT_EQ(wrpSetLanguage(2, englishJapanese, 0), WRP_OK);
    EXPECT_EQ(g_recogEngineID, kEngineOutside);
    EXPECT_EQ(g_recogLangIDNum, 2);
    ASSERT_NE(g_lpfnIsRejectSymbol, nullptr);
    // With id 1 in front '!' is kept; with 8 in front, alone or before 1, it is rejected below.
    EXPECT_FALSE(g_lpfnIsRejectSymbol('!'));

    const int32_t japanese[] = {8};
    ASSERT_EQ(wrpSetLanguage(1, japanese, 1), WRP_OK); // camera: the outside engine
    EXPECT_EQ(g_recogEngineID, kEngineOutside);
    EXPECT_TRUE(g_lpfnIsRejectSymbol('!'));

    const int32_t unknown[] = {12};
    ocrhubtest::LogCapture log;
    // An unknown id does not fail the call: the message is logged, the list is stored all the same
    // and the engine stays the outside one.
    EXPECT_EQ(wrpSetLanguage(1, unknown, 0), WRP_OK);
    EXPECT_TRUE(log.contains("Non-supported Language."));
    EXPECT_EQ(g_recogEngineID, kEngineOutside);
    EXPECT_EQ(Get_g_recogLangID()[0], 12);
    EXPECT_EQ(Get_g_recogLangID()[1], -1);

    // Without the engine loader the own engine's languages go to the outside engine.
    const int32_t japaneseEnglish[] = {8, 1};
    EXPECT_EQ(wrpSetLanguage(2, japaneseEnglish, 0), WRP_OK);
    EXPECT_EQ(g_recogEngineID, kEngineOutside);
    EXPECT_EQ(Get_g_recogLangIDNum(), 2);
    EXPECT_EQ(Get_g_recogLangID()[0], 8);
    EXPECT_TRUE(g_lpfnIsRejectSymbol('!'));
    EXPECT_EQ(wrpSetLanguage(0, japanese, 0), WRP_ERR_ARGUMENT);
    EXPECT_EQ(wrpSetLanguage(1, nullptr, 0), WRP_ERR_ARGUMENT);

    // Lists are cut to 27 ids, slot 27 being needed for the closing -1.
    std::vector<int32_t> many(40, 1);
    EXPECT_EQ(wrpSetLanguage(int32_t(many.size()), many.data(), 0), WRP_OK);
    EXPECT_EQ(Get_g_recogLangIDNum(), 27);
    EXPECT_EQ(Get_g_recogLangID()[27], -1);

    const int32_t countries[] = {7, 3};
    EXPECT_EQ(wrpSetCountry(2, countries), WRP_OK);
    // Just the first country counts, and it goes to both variables.
    EXPECT_EQ(g_recognizeCountry, 7);
    EXPECT_EQ(g_receiptCountryForAI, 7);
    EXPECT_EQ(wrpSetCountry(0, countries), WRP_ERR_ARGUMENT);
}

// ---- Entry points over the scripted runtime ----

_OcrCharResults Char(int32_t code, int32_t confidence = 50) {
    _OcrCharResults c{};
    c.code = code;
    c.confidence = confidence;
    return c;
}

TEST_F(Outside, LineTextsFoldSpacesAndDropFilteredSymbols) {
    struct Case {
        bool cjkFilter;
        std::vector<int32_t> codes;
        const wchar_t* text;
        std::vector<int32_t> inText;
    };
    // A leading space goes and a run of spaces keeps its first, so the first case loses characters
    // 0 and 3. '-' falls only to the filter that id 8 brings. U+FFFD and U+FFFF do not reach the
    // text; U+3000 does, but the no-break space after it does not.
    const Case cases[] = {
        {false, {' ', 'a', ' ', ' ', 'b', ' '}, L"a b ", {0, 1, 1, 0, 1, 1}},
        {true, {'A', '-', '1'}, L"A1", {1, 0, 1}},
        {false, {'A', '-', '1'}, L"A-1", {1, 1, 1}},
        {false, {0xFFFD, 'x', 0x3000, 0xA0, 0xFFFF}, L"x\u3000", {0, 1, 1, 0, 0}},
        {false, {' '}, L"", {0}},
    };
    for (const Case& c : cases) {
        ResetLanguageState();
        const int32_t ids[] = {c.cjkFilter ? 8 : 1};
        SetOutsideEngineInitialised(true);
        // The camera flag sends the list to the outside engine, id 8 too.
        ASSERT_EQ(wrpSetLanguage(1, ids, 1), WRP_OK);
        std::vector<_OcrCharResults> chars;
        for (int32_t code : c.codes)
            chars.push_back(Char(code, code == 'x' ? 80 : 50));
        _OcrLineResults line{};
        line.charCount = int32_t(chars.size());
        line.arrayCharResults = chars.data();
        ASSERT_EQ(createOcrResultString(&line), 0);
        EXPECT_STREQ(line.text, c.text);
        // inText marks the characters that made it into the text, so the ones add up to its length
        // and tie each letter to its box.
        std::vector<int32_t> flags;
        for (const _OcrCharResults& ch : chars)
            flags.push_back(ch.inText);
        EXPECT_EQ(flags, c.inText);
        if (std::wcslen(c.text) == 0) {
            EXPECT_EQ(line.confidence, 0.0);
        }
        // Just the text is released; the characters belong to the vector, so wrpDelResText has no
        // place here.
        std::free(line.text);
    }
    EXPECT_EQ(createOcrResultString(nullptr), -1);
}

TEST_F(Outside, PagesWithTheirTitleLayoutAndTheCameraSwitch) {
    std::vector<uint8_t> pixels(1000 * 200, 255);
    _KELVAIMG image{pixels.data(), 8, 0, 1000, 200, 1000, int32_t(pixels.size()), 300, 300, 0, 0, 999, 199};
    _OcrPageResults page{};
    // A marker: it must survive a call that does nothing.
    page.resolution = 77;
    EXPECT_EQ(wrpGetAllText(&image, 0, &page, nullptr), WRP_OK); // no language set: nothing done
    EXPECT_EQ(page.resolution, 77);

    PageOutput runtime;
    g_script.fill = [&](const _KELVAIMG&, _COCROutput& out) { runtime.into(out); };
    g_recogEngineID = kEngineOwn; // a camera image goes to the outside engine, for good
    List({1});
    SetOutsideEngineInitialised(true);
    int32_t resolution = 0;
    ASSERT_EQ(wrpGetAllText(&image, 1, &page, &resolution), WRP_OK);
    EXPECT_EQ(g_recogEngineID, kEngineOutside);
    EXPECT_EQ(resolution, 300);
    wrpDelResLayout(&page);

    _OcrPageResults title{}, full{};
    // title receives a deep copy of full, with its own text, characters and image pixels. Were one
    // of these shared, releasing both records would free it twice.
    ASSERT_EQ(wrpGetLayoutAndAllText(&image, 0, &title, &full), WRP_OK);
    ASSERT_EQ(full.blockCount, 2u);
    const _OcrLineResults& line = full.arrayBlockResults[0].arrayLineResults[0];
    EXPECT_STREQ(line.text, L"H\u25CF");
    ASSERT_NE(full.analyzeImage, nullptr);
    EXPECT_EQ(full.analyzeImage->nDepth, 1);
    ASSERT_EQ(title.blockCount, 2u);
    const _OcrLineResults& copy = title.arrayBlockResults[0].arrayLineResults[0];
    EXPECT_NE(copy.text, line.text);
    EXPECT_STREQ(copy.text, line.text);
    EXPECT_NE(copy.arrayCharResults, line.arrayCharResults);
    EXPECT_EQ(std::memcmp(copy.arrayCharResults, line.arrayCharResults, 2 * sizeof(_OcrCharResults)), 0);
    ASSERT_NE(title.analyzeImage, nullptr);
    EXPECT_NE(title.analyzeImage->pData, full.analyzeImage->pData);
    wrpDelResLayout(&title);
    wrpDelResLayout(&full);
    EXPECT_EQ(wrpGetLayoutAndAllText(nullptr, 0, &title, &full), WRP_ERR_ARGUMENT);
}

TEST_F(Outside, AreaTextHasNoConfidenceAndNothingFoundClearsTheLine) {
    g_script.fill = &ReportFirstInk;
    List({1});
    g_recogEngineID = kEngineOutside;
    SetOutsideEngineInitialised(true);
    std::vector<uint8_t> grey(64 * 10, 255);
    grey[5 * 64 + 30] = 0;
    _KELVAIMG image{grey.data(), 8, 0, 64, 10, 64, int32_t(grey.size()), 300, 300, 0, 0, 63, 9};
    _OcrLineResults line{};
    line.rect = {10, 0, 64, 10};
    ASSERT_EQ(wrpGetText(&image, 0, &line), WRP_OK);
    EXPECT_STREQ(line.text, L"x");
    EXPECT_EQ(line.confidence, 0.0);
    EXPECT_EQ(line.arrayCharResults[0].rect.left, 30);
    wrpDelResText(&line);
    line = _OcrLineResults{};
    // This area begins right of the only ink, which is at x = 30.
    line.rect = {35, 0, 64, 10};
    ASSERT_EQ(wrpGetText(&image, 0, &line), WRP_OK);
    EXPECT_EQ(line.text, nullptr);
    EXPECT_EQ(line.rect.left, 0);
    // The second argument is a flag: 2 is refused, where 0 and 1 are taken.
    EXPECT_EQ(wrpGetText(&image, 2, &line), WRP_ERR_ARGUMENT);
}

TEST_F(Outside, LongAndCameraPagesAreRecognisedResampledAndMappedBack) {
    ocrhubtest::LibraryFolder folder;
    folder.addLibrary(OCRHUB_TEST_PIXEL_LIBRARY);
    List({1});
    g_recogEngineID = kEngineOutside;
    SetOutsideEngineInitialised(true);

    // A scanned page 32,512 pixels long is read at 200 dpi; the character lands back on the caller's ink.
    const int W = 64, H = 32512;
    std::vector<uint8_t> grey(size_t(W) * H, 255);
    // At 200 dpi this block's corner lies at (20, 20000); times 300 / 200 that gives (30, 30000)
    // again. The tolerance of 2 below leaves room for rounding in the two conversions.
    for (int y = 30000; y < 30030; ++y)
        std::memset(&grey[size_t(y) * W + 30], 0, 30);
    const _KELVAIMG scan{grey.data(), 8, 0, W, H, W, int32_t(grey.size()), 300, 300, 0, 0, W - 1, H - 1};
    g_script.fill = &ReportFirstInk;
    _OcrLineResults line{};
    line.rect = {0, 0, W - 1, H - 1};
    ASSERT_EQ(wrpGetText(&scan, 0, &line), WRP_OK);
    EXPECT_EQ(g_script.area.nXReso, 200);
    ASSERT_EQ(line.charCount, 1);
    EXPECT_NEAR(line.arrayCharResults[0].rect.left, 30, 2);
    EXPECT_NEAR(line.arrayCharResults[0].rect.top, 30000, 2);
    wrpDelResText(&line);

    // A 250 dpi image is no scan: read as a camera image, shrunk by two thirds once, mapped back.
    ocrhubtest::LogCapture log;
    PageOutput runtime;
    g_script.fill = [&](const _KELVAIMG&, _COCROutput& out) { runtime.into(out); };
    // Set to the own engine so that the switch made for camera images can be seen.
    g_recogEngineID = kEngineOwn;
    std::vector<uint8_t> tall(size_t(W) * 40000, 255);
    const _KELVAIMG camera{tall.data(), 8,   0, W, 40000, W,    int32_t(tall.size()),
                           250,         250, 0, 0, W - 1, 39999};
    _OcrPageResults title{}, full{};
    // Passed as a scan (0), yet treated as a camera image because of its resolution.
    ASSERT_EQ(wrpGetLayoutAndAllText(&camera, 0, &title, &full), WRP_OK);
    EXPECT_TRUE(log.contains("The input image is NOT scanned image."));
    EXPECT_EQ(g_recogEngineID, kEngineOutside);
    // 250 * 2 / 3 is cut to 166, and the height 40,000 * 166 / 250 is 26,560. A second shrinking
    // would have given 110.
    EXPECT_EQ(g_script.area.nXReso, 166);
    EXPECT_EQ(g_script.area.nHeight, 26560);
    // Results leave in the caller's terms: resolution, coordinates and analysed image are brought
    // back to the 250 dpi page.
    EXPECT_EQ(full.resolution, 250);
    EXPECT_EQ(title.resolution, 250);
    ASSERT_NE(full.analyzeImage, nullptr);
    EXPECT_EQ(full.analyzeImage->nHeight, 40000);
    EXPECT_EQ(full.analyzeImage->nWidth, W);
    // Characters at x 10 and 30 of the resampled page sit at 10 and 30 times 250/166.
    const _OcrLineResults& mapped = full.arrayBlockResults[0].arrayLineResults[0];
    // 10 * 250 / 166 is 15.06 and 30 * 250 / 166 is 45.18, which give 15 and 45 in whole pixels.
    EXPECT_EQ(mapped.arrayCharResults[0].rect.left, 15);
    EXPECT_EQ(mapped.arrayCharResults[1].rect.left, 45);
    wrpDelResLayout(&title);
    wrpDelResLayout(&full);
}

} // namespace
