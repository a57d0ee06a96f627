// The bigram library against model files written here: selection, lookups, loader errors, folder
// resolution and damaged files.
#include "Bigram.h"
#include "kelvabigrm/BigramModelFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using First = kelvabigrm::ModelFirst;

// Models made here share the same two trailing arguments, -1 and -2, so test files differ only in
// their entries.
std::string modelBytes(const std::vector<First>& firsts) {
    return kelvabigrm::modelFileBytes(firsts, -1, -2);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The whole settings file is replaced, so a key written earlier is gone afterwards. Key and value
// go in unescaped and must hold no XML markup characters.
void writeSettings(const std::string& folder, const std::string& key, const std::string& value) {
    writeFile(
        folder + "RAVOda.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Common</key><dict>"
        "<key>" +
            key + "</key><string>" + value + "</string></dict></dict></plist>\n");
}

// A Japanese model in JIS codes: 0x3021 followed by 0x3022 (stored 0) and 0x3023 (very unlikely).
const std::vector<First> kJapanese = {
    {0x3022, -10, {{0x3021, -100000}}},
    {0x3021, -5, {{0x3023, -100000000}, {0x3022, 0}, {0x2121, -69315}}},
};
// Stored values are natural logarithms times 100000: -69315 stands for exp(-0.69315), about 0.5.
const std::vector<First> kKorean = {{0xB0A1, 0, {{0xB0A2, -69315}}}};
// The inverse model is keyed by the following code, so the pair is turned round. -138629 gives
// exp(-1.38629), about 0.25.
const std::vector<First> kKoreanInverse = {{0xB0A2, 0, {{0xB0A1, -138629}}}};

// The library keeps its model and mode in process-wide state, so the fixture ends it before and
// after each test and gives every test a share folder named after itself.
class Bigram : public ::testing::Test {
protected:
    void SetUp() override {
        // HOME must be set, because a std::string cannot be built from a null pointer.
        share = std::string(std::getenv("HOME")) + "/share-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = share + "/KELVABIGRM/";
        std::filesystem::create_directories(folder);
        // The final 1 overwrites a value inherited from the environment; otherwise the tests could
        // pick up other models.
        setenv("QV_SHARE_DIR", share.c_str(), 1);
        vumo_ocr_end_bigram2();
        g_szBigramDicPath.clear();
    }
    void TearDown() override {
        vumo_ocr_end_bigram2();
        unsetenv("QV_SHARE_DIR");
    }
    // The folder ends in a slash and share does not, so file names are appended straight to the
    // first but need a leading slash after the second.
    std::string share, folder;
};

TEST_F(Bigram, JapaneseLoadsOnceAndFindsShiftJisCodes) {
    writeFile(folder + "DIC/bigram41.bpr", modelBytes(kJapanese));
    // An assertion that stops the test, since the lookups below mean nothing without a model.
    ASSERT_EQ(setBigramLanguage(1), 0);
    // JIS 0x3021 is Shift_JIS 0x889F, 0x3022 is 0x88A0, 0x2121 is 0x8140.
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x88A0), 1.0); // stored 0
    EXPECT_NEAR(getBigramProbability(0x889F, 0x8140), 0.5, 1e-5);
    // The stored -100000000 is a logarithm of -1000, and exp(-1000) lies below the smallest
    // double, so a pair that is present still answers 0.
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x88A1), 0.0);                 // underflows
    EXPECT_DOUBLE_EQ(getBigramProbability(0x3021, 0x3022), 0.0);                 // JIS codes are not the keys
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x9999), 0.0);                 // pair not there
    EXPECT_DOUBLE_EQ(getBigramProbability(0x1234, 0x88A0), 0.0);                 // first not there
    EXPECT_NEAR(getBigramProbability(0x1088A0, 0x2889F), std::exp(-1.0), 1e-12); // low 16 bits count
    // -1 means that no model is loaded, while 0 means that the model does not hold the pair.
    EXPECT_DOUBLE_EQ(getInvBigramProbability(0x88A0, 0x889F), -1.0); // no inverse model for Japanese

    // A second selection reads nothing: the file may be gone.
    std::filesystem::remove(folder + "DIC/bigram41.bpr");
    EXPECT_EQ(setBigramLanguage(1), 0);
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x88A0), 1.0);
    // An unknown language fails and keeps the loaded model.
    EXPECT_EQ(setBigramLanguage(3), -1);
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x88A0), 1.0);
    EXPECT_EQ(g_iLoadedBigramLanguage, 1);
}

TEST_F(Bigram, KoreanNeedsBothFilesAndKeepsItsCodes) {
    writeFile(folder + "DICKR/bigramkr.bpr", modelBytes(kKorean));
    EXPECT_EQ(setBigramLanguage(2), -1);
    // The mode is already switched to 8 although the selection failed.
    EXPECT_EQ(gCharSet, 8u);
    // The forward file was present, yet its lookup answers -1 too: half a pair of models is not
    // kept.
    EXPECT_DOUBLE_EQ(getBigramProbability(0xB0A1, 0xB0A2), -1.0);
    EXPECT_DOUBLE_EQ(getInvBigramProbability(0xB0A2, 0xB0A1), -1.0);

    writeFile(folder + "DICKR/invbigramkr.bpr", modelBytes(kKoreanInverse));
    // The same language can be selected again after a failure, so a failed attempt must not count
    // as loaded.
    ASSERT_EQ(setBigramLanguage(2), 0);
    EXPECT_NEAR(getBigramProbability(0xB0A1, 0xB0A2), 0.5, 1e-5);
    EXPECT_NEAR(getInvBigramProbability(0xB0A2, 0xB0A1), 0.25, 1e-5);
}

TEST_F(Bigram, EndingForgetsTheLanguage) {
    writeFile(folder + "DIC/bigram41.bpr", modelBytes(kJapanese));
    ASSERT_EQ(setBigramLanguage(1), 0);
    EXPECT_EQ(vumo_ocr_end_bigram2(), 0);
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x88A0), -1.0);
    // The next selection loads again rather than succeeding without a model.
    ASSERT_EQ(setBigramLanguage(1), 0);
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x88A0), 1.0);
}

TEST_F(Bigram, EmptyModelAnswersZero) {
    writeFile(folder + "DIC/bigram41.bpr", modelBytes({}));
    // A file without entries is a valid model: it loads, and lookups give 0 rather than the -1 of
    // a missing model.
    ASSERT_EQ(setBigramLanguage(1), 0);
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x88A0), 0.0);
}

TEST_F(Bigram, LoaderErrors) {
    gCharSet = 8;
    const std::string whole = modelBytes(kJapanese);
    // The replacement is as long as the seven characters it overwrites, so only the content of the
    // header changes, not the file's length.
    const std::string badMagic = std::string(whole).replace(8, 7, "bpr_vex");
    // The cut lengths add a 34-byte header, 12 bytes for a first code and 10 for a pair. 34 + 12 +
    // 10 + 12 = 68 therefore ends after the second entry's record, before the pairs it announces.
    struct Case {
        const char* name;
        std::string bytes;
        int32_t error;
    } cases[] = {
        {"20 bytes", whole.substr(0, 20), kBigramBadHeader},
        {"no magic", badMagic, kBigramBadHeader},
        {"cut pair record", whole.substr(0, whole.size() - 3), kBigramReadError},
        {"cut first record", whole.substr(0, 34 + 5), kBigramReadError},
        {"count past the end", whole.substr(0, 34 + 12 + 10 + 12), kBigramReadError},
        {"whole", whole, 0},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "case.bpr";
        writeFile(path, c.bytes);
        // Starting at -1 shows that a successful load writes 0 itself.
        int32_t error = -1;
        BIGRAM_DIC* model = loadBigram(path.c_str(), &error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(model != nullptr, c.error == 0) << c.name;
        // This also runs after failed loads, so freeBigram has to accept null.
        freeBigram(model);
    }
    int32_t error = 0;
    EXPECT_EQ(loadBigram((folder + "absent.bpr").c_str(), &error), nullptr);
    EXPECT_EQ(error, kBigramCannotOpen);
}

TEST_F(Bigram, InitChecksPathsAgainstTheMode) {
    const std::string path = folder + "m.bpr";
    writeFile(path, modelBytes(kKorean));
    const char* p = path.c_str();
    // Mode 1 takes the forward path alone, 2 needs none, 8 needs forward and inverse, and 0x10
    // takes the inverse alone. A reserved path is refused in the modes tried with one.
    struct Case {
        uint32_t mode;
        const char *forward, *inverse, *reserved;
        int32_t result;
    } cases[] = {
        {1, nullptr, nullptr, nullptr, kBigramPathMissing},
        {1, p, p, nullptr, kBigramPathNotTaken},
        {1, p, nullptr, p, kBigramPathNotTaken},
        {1, p, nullptr, nullptr, 0},
        {2, nullptr, nullptr, nullptr, 0},
        {4, p, nullptr, nullptr, kBigramPathNotTaken},
        {8, p, nullptr, nullptr, kBigramPathMissing},
        {8, p, p, p, kBigramPathNotTaken},
        {8, p, p, nullptr, 0},
        {0x10, nullptr, p, nullptr, 0},
        {0, p, nullptr, nullptr, kBigramUnknownMode},
        {0x20, p, nullptr, nullptr, kBigramUnknownMode},
    };
    for (const Case& c : cases) {
        gCharSet = c.mode;
        EXPECT_EQ(vumo_ocr_init_bigram2(c.forward, c.inverse, c.reserved), c.result) << "mode " << c.mode;
        vumo_ocr_end_bigram2();
    }
    // The mode is global and SetUp does not reset it, so the last case's 0x20 must not remain.
    gCharSet = 1;
}

TEST_F(Bigram, FolderResolution) {
    writeFile(folder + "engine/DIC/bigram41.bpr", modelBytes(kJapanese));
    writeFile(share + "/elsewhere/DIC/bigram41.bpr", modelBytes(kJapanese));
    // No settings file: the library folder.
    EXPECT_EQ(getModulePath(), folder);
    // The relative path wins over the absolute one.
    writeFile(
        folder + "RAVOda.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Common</key><dict>"
        "<key>TNOCREngineRelativePath</key><string>engine</string>"
        "<key>TNOCREnginePath</key><string>" +
            share + "/elsewhere</string></dict></dict></plist>\n");
    // The relative setting is joined to the library folder, and the closing slash is added.
    EXPECT_EQ(getModulePath(), folder + "engine/");
    ASSERT_EQ(setBigramLanguage(1), 0);
    EXPECT_DOUBLE_EQ(getBigramProbability(0x889F, 0x88A0), 1.0);
    // Selecting a loaded language reads nothing, so the model must be dropped before another
    // folder can be tried.
    vumo_ocr_end_bigram2();
    writeSettings(folder, "TNOCREnginePath", share + "/elsewhere/");
    // A slash already at the end of the setting is not doubled.
    EXPECT_EQ(getModulePath(), share + "/elsewhere/");
    ASSERT_EQ(setBigramLanguage(1), 0);
    // A folder too long for the library's paths is refused.
    writeSettings(folder, "TNOCREnginePath", "/" + std::string(300, 'x'));
    // Without this call the selection below would succeed on the model still loaded.
    vumo_ocr_end_bigram2();
    EXPECT_EQ(setBigramLanguage(1), -1);
}

TEST(BigramCodes, JisToShiftJis) {
    // The pairs sit on the edges of the mapping: 0x2160 skips the unused trail byte 0x7F and gives
    // 0x8180, and from 0x5E7E to 0x5F21 the lead byte jumps from 0x9F to 0xE0.
    struct Case {
        uint16_t jis, sjis;
    } cases[] = {{0x2121, 0x8140}, {0x3021, 0x889F}, {0x3060, 0x88DE}, {0x2160, 0x8180}, {0x3022, 0x88A0},
                 {0x3121, 0x8940}, {0x5E7E, 0x9FFC}, {0x5F21, 0xE040}, {0x7426, 0xEAA4}};
    for (const Case& c : cases)
        EXPECT_EQ(jis2sjis(c.jis), c.sjis) << std::hex << c.jis;
    // The larger code compares as smaller, which means descending order.
    MONOGRAM_ENTRY big{0x9000, 0, 0, {}}, small{0x8000, 0, 0, {}};
    EXPECT_EQ(compareMonogramByCode(&big, &small), -1);
    EXPECT_EQ(compareMonogramByCode(&small, &big), 1);
    EXPECT_EQ(compareMonogramByCode(&big, &big), 0);
}

// Mutated model files never read outside the file or crash the loader (run under ASan in the
// sanitizer build).
TEST(BigramFuzz, MutatedModelsLoadOrFailCleanly) {
    const std::string path = std::string(std::getenv("HOME")) + "/fuzz.bpr";
    const std::string seed = modelBytes(kJapanese);
    // A fixed seed repeats the same mutations on each run, so a failing round can be reproduced.
    std::mt19937 random(150);
    for (int round = 0; round < 800; ++round) {
        std::string bytes = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            // An edit overwrites one byte, cuts the file at a position or inserts one byte, so
            // counts, codes and lengths can stop agreeing.
            switch (random() % 3) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                bytes.resize(at);
                break;
            default:
                bytes.insert(at, 1, static_cast<char>(random()));
                break;
            }
            // A cut at position 0 empties the string, and the next edit would then take a
            // remainder by zero.
            if (bytes.empty()) break;
        }
        writeFile(path, bytes);
        int32_t error = -1;
        BIGRAM_DIC* model = loadBigram(path.c_str(), &error);
        EXPECT_EQ(model != nullptr, error == 0);
        // The result is not checked, since a mutated model may hold other values; the lookup only
        // has to walk the model without a bad access.
        if (model != nullptr) (void)getBigramProbabilityCore(0x889F, 0x88A0, model);
        freeBigram(model);
    }
}

} // namespace
