// The direction engine's initialisation: open modes, dictionary position files and the flat
// profile's names, and the log only when the settings ask for it.
#include "qv/layout/Engine.h"
#include "EngineLog.h"
#include "qv/bitmap/Profile.h"
#include "qv/layout/LayoutParams.h"

#include "qv/Paths.h"
#include "qv/plist/Plist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qv::layout::engine;

namespace {

class DirectionEngine : public ::testing::Test {
protected:
    fs::path dir = qv::testing::makeTempDir("engine");

    void SetUp() override {
        qv::profile::setAppPathForTesting(dir / "program");
        writeProfile({});
    }
    void TearDown() override {
        qv::profile::setAppPathForTesting({});
        fs::remove(qv::profile::settingsfile::settingsPath());
        LogModeInit(); // logging off again for the tests that follow
    }
    void writeProfile(std::initializer_list<std::pair<const char*, const char*>> entries) {
        qv::plist::Value root;
        root.set("DUSTSQ", "9");
        root.set("KASURE", "1");
        for (const auto& [k, v] : entries)
            root.set(k, v);
        ASSERT_TRUE(qv::plist::writeFile((dir / "dodidoC.ini").string(), root, qv::plist::Format::Xml));
    }
    void writeText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    std::string in(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(DirectionEngine, OpenModeChoosesTheDictionarySet) {
    struct Case {
        int64_t mode;
        const char* evec; // with no position file: the set's default names
    } cases[] = {
        {kDodidoOpenJapanese, "F8f7m.evc"},
        {kDodidoOpenSimplifiedChinese, "CNDicGB.evc"},
        {kDodidoOpenTraditionalChinese, "CNDicB5.evc"},
        {kDodidoOpenKorean, ""},
        {0x85000007, ""}, // bits 26 and 24: bit 26 is tested first
    };
    for (const Case& c : cases) {
        ASSERT_EQ(dodido_init(c.mode, nullptr, nullptr), 0) << std::hex << c.mode;
        EXPECT_EQ(std::string(lastDictionaryName(kDicEvec)), *c.evec ? in(c.evec) : std::string())
            << std::hex << c.mode;
        EXPECT_EQ(state().DUSTSQ, 5); // the full initialisation does not read the flat profile
        EXPECT_EQ(state().ktjkasure_f, 0);
        EXPECT_TRUE(state().initialised);
        EXPECT_EQ(dodido_end(nullptr), 0);
    }
    EXPECT_EQ(std::string(lastDictionaryName(kDicDic2)), "");
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(lastDictionaryName(kDicDic2)), in("user2m.dic"));
    // Open mode 0 names no dictionaries.
    writeProfile({{"EVECMfname", "other.evc"}});
    ASSERT_EQ(dodido_init(0, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(lastDictionaryName(kDicEvec)), in("F8f7m.evc"));
}

TEST_F(DirectionEngine, LayoutParametersAreReadOnceAndScaled) {
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    EXPECT_EQ(qv::layout::dodidoParameters().MIN_MJSZ, 6);
    EXPECT_EQ(qv::layout::dodidoParameters().KIRERU_KANA_SIKII, 4);
    EXPECT_STREQ(qv::layout::dodidoParameters().LOGPATH, "c:\\temp");
    EXPECT_EQ(std::string(qv::layout::dodidoParameterPath()), dir.string() + "/");
    EXPECT_EQ(qv::layout::tableParameters().YOKO_SENBUN_LENGTH, 130);
    // Sizes in hundredths of an inch: 6 becomes 18 pixels at 300 dpi; percentages stay.
    const DODIDO_C at300 = qv::layout::scaledDodidoParameters(300);
    EXPECT_EQ(at300.MIN_MJSZ, 18);
    EXPECT_EQ(at300.HYOU_SEN_HABA, 150);
    EXPECT_EQ(at300.STEP1_ALPHA, 150);
    EXPECT_EQ(at300.BLOCK_SIKII_YOKO, 120);
    // Table sizes in 1/400 inch.
    const TABLE_C at200 = qv::layout::scaledTableParameters(qv::layout::tableParameters(), 200);
    EXPECT_EQ(at200.YOKO_SENBUN_LENGTH, 65);
    EXPECT_EQ(at200.KASOU_HABA, 15);
    // The settings' sections override the defaults.
    qv::plist::Value ryouiki, hyou, root;
    ryouiki.set("MIN_MJSZ", 8);
    ryouiki.set("LOGPATH", "/dbg");
    hyou.set("KASOU_HABA", "44");
    root.set("RYOUIKI", ryouiki);
    root.set("HYOU", hyou);
    fs::create_directories(qv::profile::settingsfile::settingsPath().parent_path());
    ASSERT_TRUE(qv::plist::writeFile(qv::profile::settingsfile::settingsPath().string(), root,
                                     qv::plist::Format::Xml));
    ASSERT_EQ(dodido_init_H(), 0);
    EXPECT_EQ(qv::layout::dodidoParameters().MIN_MJSZ, 8);
    EXPECT_STREQ(qv::layout::dodidoParameters().LOGPATH, "/dbg");
    EXPECT_EQ(qv::layout::tableParameters().KASOU_HABA, 44);
    EXPECT_EQ(qv::layout::tableParameters().TATE_ONAJI_SEN, 35);
}

TEST_F(DirectionEngine, HeaderOnlyInitialisationReadsTheFlatProfile) {
    ASSERT_EQ(dodido_init_H(), 0);
    EXPECT_EQ(state().DUSTSQ, 9);
    EXPECT_EQ(state().ktjkasure_f, 1);
    qv::profile::setAppPathForTesting("relative");
    EXPECT_EQ(dodido_init_H(), -1);
    EXPECT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), -1);
}

TEST_F(DirectionEngine, PositionFileNamesTheSlotsItGives) {
    // A partial file is used as it is: the other slots stay empty and the profile is not read.
    writeText(dir / "Dicpath.prf", "; names of the Japanese set\n"
                                   "DICNAME_PAT_USER1 DICNAME_DIC_FILE1\n"
                                   "pattern.pat\n"
                                   "DICNAME_DIC_FILE1\n"
                                   "main1.dic\r\n"
                                   "DICNAME_EVEC_FILE\n"
                                   "/elsewhere/vectors.evc\n");
    writeProfile({{"DIC0Mfname", "profile0.dic"}});
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(lastDictionaryName(kDicDic1)), in("main1.dic"));
    // A value is joined below the program's folder; an absolute one stays as it is.
    EXPECT_EQ(std::string(lastDictionaryName(kDicEvec)), "/elsewhere/vectors.evc");
    EXPECT_EQ(std::string(lastDictionaryName(kDicDic0)), "");
    EXPECT_EQ(std::string(lastDictionaryName(kDicKanri2)), "");
    // Slot tags are tested before the user-pattern tags; a user-pattern tag drops its name line and
    // the later tags of the same line are still tested.
    writeText(dir / "Dicpath.prf", "DICNAME_PAT_USER1 DICNAME_DIC_FILE1\nfirst.dic\n"
                                   "DICNAME_PAT_USER1 DICNAME_PAT_USER2\nuser1.pat\nuser2.pat\n"
                                   "DICNAME_DIC_FILE2\nsecond.dic\n");
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(lastDictionaryName(kDicDic1)), in("first.dic"));
    EXPECT_EQ(std::string(lastDictionaryName(kDicDic2)), in("second.dic"));
    // An empty file: every name empty.
    writeText(dir / "Dicpath.prf", "");
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(lastDictionaryName(kDicDic0)), "");
    // The position file's name comes from the profile; the Chinese sets read theirs.
    writeProfile({{"DicPosPath_CS", "chinese.prf"}});
    writeText(dir / "chinese.prf", "DICNAME_KANRI_FILE0\ncn.mgt\n");
    ASSERT_EQ(dodido_init(kDodidoOpenTraditionalChinese, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(lastDictionaryName(kDicKanri0)), in("cn.mgt"));
    EXPECT_EQ(std::string(lastDictionaryName(kDicEvec)), "");
    // With no position file the profile's names hold, made absolute unless they hold a slash.
    writeProfile({{"DIC0Mfname", "profile0.dic"}, {"DIST Mfname", "x"}, {"DISTMfname", "/abs/dist.cix"}});
    fs::remove(dir / "Dicpath.prf");
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(lastDictionaryName(kDicDic0)), in("profile0.dic"));
    EXPECT_EQ(std::string(lastDictionaryName(kDicDist)), "/abs/dist.cix");
    EXPECT_EQ(std::string(lastDictionaryName(kDicKanri1)), in("user1m.mag"));
}

void writeSettings(std::initializer_list<std::pair<const char*, qv::plist::Value>> common) {
    qv::plist::Value section;
    for (const auto& [k, v] : common)
        section.set(k, v);
    qv::plist::Value root;
    root.set("COMMON", section);
    fs::create_directories(qv::profile::settingsfile::settingsPath().parent_path());
    ASSERT_TRUE(qv::plist::writeFile(qv::profile::settingsfile::settingsPath().string(), root,
                                     qv::plist::Format::Xml));
}

std::string readAll(const fs::path& p) {
    std::ifstream f(p);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(DirectionEngine, LogsOnlyWhenTheSettingsAskForIt) {
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    const fs::path log = fs::path(logFolder()) / "M7BDKNIS.log";
    EXPECT_FALSE(fs::exists(log));
    // The configured folder lies below the suite's log folder, whatever it names.
    writeSettings({{"LogMode", qv::plist::Value(1)},
                   {"LogMax", qv::plist::Value(3)},
                   {"OutFilePath", qv::plist::Value("/../../elsewhere/")}});
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    const fs::path placed = fs::path(logFolder()) / "M7BDKNIS.log";
    ASSERT_TRUE(fs::exists(placed));
    EXPECT_EQ(placed.parent_path(), fs::path(qv::paths::logsDir()) / "elsewhere" / "IPLog");
    EXPECT_NE(readAll(placed).find("[dodido_init]\n(In)openfont    : 2147483655\n"), std::string::npos);
    // Five judgements with LogMax 3 carry the numbers 1, 2, 3, 1, 2.
    std::vector<uint8_t> bits(100, 0);
    KTJBITMAP b{};
    b.width = 80, b.height = 10, b.bpl = 10, b.data = bits.data(), b.depth = 1, b.h_dpi = b.v_dpi = 300;
    KTJ_INF area{};
    area.chcategory = 1855;
    area.rcgarea = {0, 0, 79, 9};
    for (int i = 0; i < 5; ++i)
        dodido_chdir2(&area, &b, 0);
    const std::string text = readAll(placed);
    size_t at = 0;
    for (int want : {1, 2, 3, 1, 2}) {
        const std::string line = "FILE No." + std::to_string(want) + " =";
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << want << "\n" << text;
        ++at;
    }
    EXPECT_EQ(
        occurrences(text, "(In)Recog country 1    : JPN\n(In)Recog Image Rect 1 : (   0,   0),(  79,   9)"),
        5u);
    EXPECT_EQ(occurrences(text, "(Out)Return Code       : 5\n"), 5u);
    // A new run replaces the old log; with LogMax 0 only the initialisation is recorded.
    qv::plist::Value dir(std::string("/"));
    writeSettings({{"LogMode", qv::plist::Value(3)}, {"LogMax", qv::plist::Value(0)}, {"OutFilePath", dir}});
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    dodido_chdir2(&area, &b, 0);
    LogWrite("[TIME_S1]", "src/ktjchdir", 12, "step Start");
    LogWrite("[TIME_E1]", "src/ktjchdir", 14, "step End");
    const std::string second = readAll(fs::path(logFolder()) / "M7BDKNIS.log");
    EXPECT_EQ(occurrences(second, "INITIALIZE"), 2u)
        << second; // one initialisation record: the old log is gone
    EXPECT_EQ(second.find("FILE No."), std::string::npos);
    std::string separator;
    for (int i = 0; i < 54; ++i)
        separator += "\xE2\x88\x92";
    EXPECT_NE(second.find(separator + "\n[TIME_S1]   ktjchdir\t    12         0\tstep Start\n"),
              std::string::npos)
        << second;
    const size_t end = second.find("[TIME_E1]   ktjchdir\t    14");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(second.compare(second.find('\n', end) + 1, separator.size(), separator), 0);
}

TEST(DirectionEngineRecords, WindowCopyAndRectangles) {
    // A window at x = 3, width 10 of a row 1111 1111 1111 1111: two bytes, the second keeping two bits.
    uint8_t row[4] = {0xFF, 0xFF, 0xFF, 0x00};
    KTJBITMAP src{};
    src.width = 32, src.height = 1, src.bpl = 4, src.data = row;
    uint8_t out[2] = {0x55, 0x55};
    KTJBITMAP dst{};
    dst.data = out;
    copy_part_of_ktjbmp(&src, 3, 0, 10, 1, &dst);
    EXPECT_EQ(dst.bpl, 2);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xC0);
    uint8_t pattern[2] = {0x12, 0x34}; // 0001 0010 0011 0100
    src.data = pattern;
    src.bpl = 2;
    copy_part_of_ktjbmp(&src, 3, 0, 10, 1, &dst);
    EXPECT_EQ(out[0], 0x91); // 1001 0001
    EXPECT_EQ(out[1], 0x80); // 10
    // Lines take their characters' box, a text block its lines', a table its own and its cells' lines'.
    KTJMOJI chars[2] = {{0, {}, 10, 20, 30, 40}, {0, {}, 35, 18, 50, 42}};
    KTJLINE lines[2] = {};
    lines[0].chars = chars;
    lines[0].e_num = 2;
    lines[1].xmin = 1, lines[1].xmax = 999; // no characters
    KTJLINE cellLine{};
    cellLine.chars = chars;
    cellLine.e_num = 1;
    KTJCELL cell{};
    cell.items = &cellLine;
    cell.e_num = 1;
    cell.xmin = 5, cell.xmax = 6;
    KTJTABLE table{1, 1, &cell};
    tagKTJBLOCK blocks[2] = {};
    blocks[0].items = lines;
    blocks[0].e_num = 2;
    blocks[1].kind = 1;
    blocks[1].items = &table;
    blocks[1].e_num = 1;
    blocks[1].xmin = 0, blocks[1].ymin = 30, blocks[1].xmax = 20, blocks[1].ymax = 35;
    KTJ_INF page{};
    page.blockmng.blocks = blocks;
    page.blockmng.e_num = 2;
    rwrt_rect(&page, nullptr, nullptr);
    EXPECT_EQ(lines[0].xmin, 10);
    EXPECT_EQ(lines[0].ymin, 18);
    EXPECT_EQ(lines[0].xmax, 50);
    EXPECT_EQ(lines[0].ymax, 42);
    EXPECT_EQ(lines[1].xmin, 0xFFFF);
    EXPECT_EQ(lines[1].xmax, 0);
    EXPECT_EQ(blocks[0].xmin, 10);
    EXPECT_EQ(blocks[0].xmax, 50);
    EXPECT_EQ(blocks[1].xmin, 0);
    EXPECT_EQ(blocks[1].ymin, 20);
    EXPECT_EQ(blocks[1].xmax, 30);
    EXPECT_EQ(blocks[1].ymax, 40);
    EXPECT_EQ(cell.xmin, 5);
}

} // namespace
