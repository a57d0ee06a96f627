// The direction engine's initialisation: open modes, dictionary position files and the flat
// profile's names, and the log only when the settings ask for it.
#include "qv/layout/Engine.h"
#include "EngineLog.h"
#include "qv/bitmap/Profile.h"

#include "qv/Paths.h"
#include "qv/plist/Plist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

TEST_F(DirectionEngine, LogsOnlyWhenTheSettingsAskForIt) {
    const fs::path log = fs::path(logFolder()) / "M7BDKNIS.log";
    fs::remove(log);
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    EXPECT_FALSE(fs::exists(log));
    qv::plist::Value common;
    common.set("LogMode", 1);
    qv::plist::Value root;
    root.set("COMMON", common);
    fs::create_directories(qv::profile::settingsfile::settingsPath().parent_path());
    ASSERT_TRUE(qv::plist::writeFile(qv::profile::settingsfile::settingsPath().string(), root,
                                     qv::plist::Format::Xml));
    ASSERT_EQ(dodido_init(kDodidoOpenJapanese, nullptr, nullptr), 0);
    ASSERT_TRUE(fs::exists(log));
    EXPECT_EQ(log.parent_path().parent_path(), fs::path(qv::paths::logsDir()));
    std::ifstream f(log);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    EXPECT_NE(text.find("[dodido_init]\n(In)openfont    : 2147483655"), std::string::npos) << text;
}

} // namespace
