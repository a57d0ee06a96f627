/*
 * Drives the engine through initialisation, failure and end, using small dictionary files written
 * to temporary directories, and checks the global state in between. An initialisation reads the
 * files into gPsd and then binds the sub-modules; a failure in the first stage leaves nothing
 * behind, while one in the second leaves an initialised engine that has to be ended. As the state
 * belongs to the process and a second initialisation is refused, a test must end one engine before
 * it starts the next. The MQDF and Bayes data have load and release calls of their own, and the
 * engine's end frees the former but keeps the latter.
 */
#include "BigramTestUtil.h"
#include "DictTestUtil.h"
#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

// Four entries in all: three in the first dictionary, one in the second and none in the third. The
// first three codes are a hiragana, a kanji and a katakana in Shift_JIS, and the ranges name them
// in that order: 0 1, 1 2 and 2 3, with 0 3 spanning the three.
TestDictionarySet smallSet() {
    TestDictionarySet d;
    d.entries[0] = {makeEntry(0x82A0, 1), makeEntry(0x88A0, 2), makeEntry(0x8341, 3)};
    d.entries[1] = {makeEntry(0x82A2, 4)};
    d.entries[2] = {};
    d.kanriLines[0] = {"MOJI_NUM 3",     "YOKO_ALL 0 3", "TATE_ALL 0 3",
                       "HIRAGANA_F 0 1", "KANJI 1 2",    "KATAKANA_F 2 3"};
    return d;
}

// p must hold at least eight paths. Without langDic no language dictionary is named.
VUMOOCR_DICINFO dicInfo(const char* const* p, const char* langDic = nullptr) {
    return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], langDic, nullptr};
}

class EngineLifecycle : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so an engine left initialised cannot make
    // the next test fail with VUMOOCR_ERR_ALREADY.
    void TearDown() override { vumo_ocr_end(); }
};

TEST_F(EngineLifecycle, InitialisesLoadsAndEnds) {
    auto d = smallSet();
    const auto* p = d.write(qv::testing::makeTempDir("life"));
    VUMOOCR_RESULT r{};
    EXPECT_EQ(vumo_ocr_end(), 0u); // not initialised: nothing to end
    EXPECT_EQ(vumo_ocr_result(&r), VUMOOCR_ERR_NOT_INITIALIZED);
    // 3 is the answer while no engine is initialised; it comes back after the end below.
    EXPECT_EQ(get_line_orient_result(), 3);

    // With these parameters the language module is not bound, so the test needs no language
    // dictionary and languageModule stays 0.
    const VUMOOCR_INITPARAM noLanguage{8, 0};
    ASSERT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", &noLanguage, dicInfo(p)), 0u);
    EXPECT_TRUE(glyphread::engineInitialized());
    EXPECT_EQ(glyphread::gCharSet, 1u);
    // The count runs over the three dictionaries, 3 + 1 + 0, and codes[1] is the second entry of
    // the first.
    EXPECT_EQ(dictionaryEntryCount(glyphread::gPsd), 4u);
    EXPECT_EQ(glyphread::gPsd.codes[1], 0x88A0);
    EXPECT_EQ(glyphread::gPsd.languageModule, 0);
    EXPECT_EQ(glyphread::gPsd.vectorUnit, 0);
    // A thread that has recognised nothing reads 0 once the engine runs. The join keeps the check
    // from overlapping with the calls that follow.
    std::thread([] { EXPECT_EQ(get_line_orient_result(), 0); }).join();
    // A second initialisation is refused and changes nothing.
    EXPECT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", &noLanguage, dicInfo(p)), VUMOOCR_ERR_ALREADY);
    EXPECT_EQ(dictionaryEntryCount(glyphread::gPsd), 4u);

    // The work record is sized from the loaded set.
    GlobalData* work = InitGlobalData();
    ASSERT_NE(work, nullptr);
    // One 32-bit value per loaded entry, 16 bytes for the four. A record made now fits this set
    // only, so it is released before the engine ends.
    EXPECT_EQ(GR_MSIZE(work->table1), 4 * sizeof(int32_t));
    EndGlobalData(work);

    EXPECT_EQ(vumo_ocr_end(), 0u);
    EXPECT_FALSE(glyphread::engineInitialized());
    EXPECT_EQ(glyphread::gCharSet, 0u);
    // The end resets the pointers as well as freeing the data, so the repeated end below finds
    // nothing left to release.
    EXPECT_EQ(glyphread::gPsd.codes, nullptr);
    EXPECT_EQ(dictionaryEntryCount(glyphread::gPsd), 0u);
    EXPECT_EQ(vumo_ocr_result(&r), VUMOOCR_ERR_NOT_INITIALIZED);
    EXPECT_EQ(get_line_orient_result(), 3);
    EXPECT_EQ(vumo_ocr_end(), 0u);
}

TEST_F(EngineLifecycle, RefusesEachFaultySetAndInitialisesCleanlyAfterwards) {
    const std::string dir = qv::testing::makeTempDir("life-bad");
    struct Case {
        const char* name;
        std::function<void(TestDictionarySet&)> spoil;
        uint32_t expected;
    };
    // An expected value of 0 does not mean success here: it marks the case whose fault is a wrong
    // path instead of spoilt content, which the loop sets up itself. The size changes are in
    // bytes, and 306 is one dictionary entry. The single-value KANJI line is added after a valid
    // one, so a good line does not make up for a later bad one.
    const Case cases[] = {
        {"missing management file", [](TestDictionarySet&) {}, 0},
        {"user header in the basic management file",
         [](TestDictionarySet& d) { d.kanriHeader[0] = "USERKANRIFILE"; }, VUMOOCR_ERR_BADFILE},
        {"basic dictionary one entry short", [](TestDictionarySet& d) { d.dicSizeChange[0] = -306; },
         VUMOOCR_ERR_BADFILE},
        {"wrong dictionary header", [](TestDictionarySet& d) { d.dicHeader[1] = "USERDICFILE31"; },
         VUMOOCR_ERR_BADFILE},
        {"KANJI with one value", [](TestDictionarySet& d) { d.kanriLines[0].push_back("KANJI 1"); },
         VUMOOCR_ERR_BADFILE},
        {"short coarse-filter file", [](TestDictionarySet& d) { d.filterSizeChange = -4; },
         VUMOOCR_ERR_BADFILE},
        {"short projection file", [](TestDictionarySet& d) { d.projectionSizeChange = -2; },
         VUMOOCR_ERR_BADFILE},
    };
    const VUMOOCR_INITPARAM noLanguage{8, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = smallSet();
        c.spoil(d);
        const auto* p = d.write(dir);
        VUMOOCR_DICINFO info = dicInfo(p);
        uint32_t expected = c.expected;
        // Declared outside the if so that the path text is still alive when the initialisation
        // reads it through info.
        std::string missing;
        if (expected == 0) { // a management file that is not there
            missing = dir + "/absent.txt";
            info.KANRI_FILE1 = missing.c_str();
            expected = VUMOOCR_ERR_OPEN;
        }
        EXPECT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", &noLanguage, info), expected);
        // A refused file leaves no partly loaded set: the engine counts as not initialised, the
        // codes are null, and an end is still accepted.
        EXPECT_FALSE(glyphread::engineInitialized());
        EXPECT_EQ(glyphread::gPsd.codes, nullptr);
        EXPECT_EQ(vumo_ocr_end(), 0u);

        // The intact set goes into the same directory, and loading it shows that the failed
        // attempt left nothing that disturbs the next one.
        auto good = smallSet();
        ASSERT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", &noLanguage, dicInfo(good.write(dir))), 0u);
        EXPECT_EQ(dictionaryEntryCount(glyphread::gPsd), 4u);
        EXPECT_EQ(vumo_ocr_end(), 0u);
    }
}

TEST_F(EngineLifecycle, CodePagesOptionsAndTheEarlyFailure) {
    auto d = smallSet();
    const auto* p = d.write(qv::testing::makeTempDir("life-cp"));
    // An unknown code page is refused before the engine counts as initialised.
    EXPECT_EQ(vumo_ocr_init_globalization("LATIN1", nullptr, dicInfo(p)), VUMOOCR_ERR_CODEPAGE);
    EXPECT_FALSE(glyphread::engineInitialized());
    // The thread-data key stays: the result entry finds a thread record but nothing held.
    VUMOOCR_RESULT r{};
    EXPECT_EQ(vumo_ocr_result(&r), VUMOOCR_ERR_EMPTY);

    const VUMOOCR_INITPARAM gbkOptions{8, 0};
    // The same parameters that SHIFT_JIS accepts are an error for GBK, which initialises only when
    // they are null.
    EXPECT_EQ(vumo_ocr_init_globalization("GBK", &gbkOptions, dicInfo(p)), VUMOOCR_ERR_ARGUMENT);
    ASSERT_EQ(vumo_ocr_init_globalization("GBK", nullptr, dicInfo(p)), 0u);
    EXPECT_EQ(glyphread::gCharSet, 2u);
    // With GBK a path is refused without being opened, and null is the accepted argument; once the
    // engine has ended, null gives VUMOOCR_ERR_DICT_UNUSED.
    EXPECT_EQ(vumo_ocr_init_mqdf("/no/such/file"), VUMOOCR_ERR_ARGUMENT); // not used for Chinese
    EXPECT_EQ(vumo_ocr_init_mqdf(nullptr), 0u);
    EXPECT_EQ(vumo_ocr_end(), 0u);
    EXPECT_EQ(vumo_ocr_init_mqdf(nullptr), VUMOOCR_ERR_DICT_UNUSED);

    ASSERT_EQ(vumo_ocr_init(0, dicInfo(p)), 0u);
    // With this initialisation the rules are reversed: null is the error, and a path is really
    // opened, so a file that is not there gives VUMOOCR_ERR_OPEN.
    EXPECT_EQ(vumo_ocr_init_mqdf(nullptr), VUMOOCR_ERR_NULL);
    EXPECT_EQ(vumo_ocr_init_mqdf("/no/such/file"), VUMOOCR_ERR_OPEN);
    // Ending the MQDF data succeeds although neither load worked.
    EXPECT_EQ(vumo_ocr_end_mqdf(), 0u);
}

TEST_F(EngineLifecycle, BindsTheLinkedModulesByName) {
    auto d = smallSet();
    const std::string dir = qv::testing::makeTempDir("life-lang");
    const auto* p = d.write(dir);
    const std::string langDic = QV_MORPH_DICTIONARY;
    // Null parameters together with a language dictionary bind the language module, which sets
    // languageModule to 1.
    ASSERT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", nullptr, dicInfo(p, langDic.c_str())), 0u);
    EXPECT_EQ(glyphread::gPsd.languageModule, 1);
    // One handle finds functions of the language, binarization and table modules alike, because
    // the lookup goes by name through the bindings that initialisation makes.
    HMODULE m = LoadLibrary("libm7awztbl.a");
    for (const char* name : {"vumo_ocr_lang_init", "vumo_ocr_lang_process", "vumo_ocr_lang_destroy",
                             "Niblack_DeltaG_NoizeRemove_fast", "NDG_SPNibFast", "FreeBinImg", "TableMain",
                             "FreeHYOUALL", "SetTableMaxLabel"})
        EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(m, "NoSuchFunction"), nullptr);
    EXPECT_EQ(vumo_ocr_end(), 0u);
    EXPECT_EQ(glyphread::gPsd.languageModule, 0);

    // Initialisation binds the linked modules again after their bindings were cleared.
    glyphread::compat::clearModuleBindings();
    // The handle is the one obtained before the clearing; it stays usable, and only the names
    // behind it are gone until the next initialisation.
    EXPECT_EQ(GetProcAddress(m, "FreeBinImg"), nullptr);
    const VUMOOCR_INITPARAM noLanguage{8, 0};
    // Binarization functions are bound even when the parameters leave out the language module.
    EXPECT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", &noLanguage, dicInfo(p)), 0u);
    EXPECT_NE(GetProcAddress(m, "FreeBinImg"), nullptr);
    EXPECT_EQ(vumo_ocr_end(), 0u);
}

// A sub-module that cannot be opened, or a function of it that cannot be bound, fails the
// initialisation after the dictionaries are loaded: the engine stays initialised until its end,
// which releases everything, and the next initialisation binds every module again.
TEST_F(EngineLifecycle, MissingSubModulesFailInitialisationAndEndCleanly) {
    using glyphread::compat::Module;
    auto d = smallSet();
    const std::string dir = qv::testing::makeTempDir("life-missing");
    const auto* p = d.write(dir);
    const std::string langDic = QV_MORPH_DICTIONARY;
    struct Case {
        Module module;
        const char* name; // null: the whole module
        uint32_t expected;
        int32_t languageModule; // the flag the failed initialisation leaves
    };
    // The last column shows the order of binding: the language module comes first, so its failure
    // leaves the flag at 0, while a failure in binarization or table happens after it was bound
    // and leaves 1.
    const Case cases[] = {
        {Module::Language, nullptr, VUMOOCR_ERR_LANGMODULE, 0},
        {Module::Language, "vumo_ocr_lang_init", VUMOOCR_ERR_LANGMODULE, 0},
        {Module::Language, "vumo_ocr_lang_process", VUMOOCR_ERR_LANGMODULE, 0},
        {Module::Language, "vumo_ocr_lang_process2", VUMOOCR_ERR_LANGMODULE, 0},
        {Module::Language, "vumo_ocr_lang_destroy", VUMOOCR_ERR_LANGMODULE, 0},
        {Module::Language, "vumo_ocr_lang_evaluate", VUMOOCR_ERR_LANGMODULE, 0},
        {Module::Binarization, nullptr, VUMOOCR_ERR_SUBMODULE, 1},
        {Module::Binarization, "Niblack_DeltaG_NoizeRemove_fast", VUMOOCR_ERR_SUBMODULE, 1},
        {Module::Binarization, "Niblack_DeltaG_NoizeRemove_Tensen_fast", VUMOOCR_ERR_SUBMODULE, 1},
        {Module::Binarization, "NDG_SPNibFast", VUMOOCR_ERR_SUBMODULE, 1},
        {Module::Binarization, "FreeBinImg", VUMOOCR_ERR_SUBMODULE, 1},
        {Module::Table, nullptr, VUMOOCR_ERR_SUBMODULE, 1},
    };
    const VUMOOCR_DICINFO info = dicInfo(p, langDic.c_str());
    HMODULE m = LoadLibrary("libm7awztbl.a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "whole module");
        // The call returns false for a name it does not know, so a misspelt case stops here
        // instead of passing unnoticed as a normal initialisation.
        if (c.name)
            ASSERT_TRUE(glyphread::compat::withholdModuleFunction(c.module, c.name, true));
        else
            glyphread::compat::withholdModule(c.module, true);
        EXPECT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", nullptr, info), c.expected);
        // Unlike after a bad dictionary file, the engine stays initialised with its four entries.
        // A retry is therefore refused until vumo_ocr_end has run.
        EXPECT_TRUE(glyphread::engineInitialized());
        EXPECT_EQ(glyphread::gPsd.languageModule, c.languageModule);
        EXPECT_EQ(dictionaryEntryCount(glyphread::gPsd), 4u);
        EXPECT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", nullptr, info), VUMOOCR_ERR_ALREADY);
        EXPECT_EQ(vumo_ocr_end(), 0u);
        EXPECT_FALSE(glyphread::engineInitialized());
        EXPECT_EQ(glyphread::gPsd.codes, nullptr);

        // The module has to be given back before the next initialisation, which must succeed and
        // bind everything again.
        if (c.name)
            glyphread::compat::withholdModuleFunction(c.module, c.name, false);
        else
            glyphread::compat::withholdModule(c.module, false);
        ASSERT_EQ(vumo_ocr_init_globalization("SHIFT_JIS", nullptr, info), 0u);
        EXPECT_EQ(glyphread::gPsd.languageModule, 1);
        for (const char* name : {"vumo_ocr_lang_evaluate", "FreeBinImg", "TableMain"})
            EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
        EXPECT_EQ(vumo_ocr_end(), 0u);
    }
    EXPECT_FALSE(glyphread::compat::withholdModuleFunction(Module::Table, "NoSuchFunction", true));
}

// An eigenspace file of one class with one axis (header h, count, b, s; then the class records).
std::string oneClassMqdf(const std::string& dir) {
    std::string out;
    // Appends the bytes as they lie in memory, so the numbers are in the byte order of the machine
    // that runs the test.
    auto raw = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const float h = 1.0f;
    const int32_t count = 1, b = 1, s = 1;
    raw(&h, 4);
    raw(&count, 4);
    raw(&b, 4);
    raw(&s, 4);
    // The class record is the code, the length n, n single bytes, k, q and then k axes of n 16-bit
    // values. With one axis that is 8 + 3 * kFeatureLength bytes after the 16-byte header. k must
    // agree with the number of axes written, or a reader would lose its place.
    const uint16_t code = 0x88A0, n = kFeatureLength, k = 1, q = 100;
    raw(&code, 2);
    raw(&n, 2);
    out.append(kFeatureLength, char(10));
    raw(&k, 2);
    raw(&q, 2);
    const std::vector<int16_t> axis(kFeatureLength, 1);
    raw(axis.data(), axis.size() * 2);
    const std::string path = dir + "/evec.mqdf";
    TestDictionarySet::writeFile(path, out);
    return path;
}

TEST_F(EngineLifecycle, MqdfLoadsForJapaneseAndInitialisationDiscardsALeftOne) {
    auto d = smallSet();
    const std::string dir = qv::testing::makeTempDir("life-mqdf");
    const auto* p = d.write(dir);
    const std::string mqdf = oneClassMqdf(dir);
    ASSERT_EQ(vumo_ocr_init(0, dicInfo(p)), 0u);
    ASSERT_EQ(vumo_ocr_init_mqdf(mqdf.c_str()), 0u);
    EXPECT_EQ(glyphread::gPsd.mqdf.classCount, 1);
    // byCode is indexed by the character code itself, so the one class of the file appears at
    // 0x88A0.
    EXPECT_NE(glyphread::gPsd.mqdf.byCode[0x88A0], nullptr);
    ASSERT_EQ(vumo_ocr_init_mqdf(mqdf.c_str()), 0u); // a second load replaces the first
    EXPECT_EQ(glyphread::gPsd.mqdf.classCount, 1);
    EXPECT_EQ(vumo_ocr_end_mqdf(), 0u);
    EXPECT_EQ(glyphread::gPsd.mqdf.classCount, 0);
    // Loaded again and left in place on purpose, so that the engine's end has MQDF data to
    // release.
    ASSERT_EQ(vumo_ocr_init_mqdf(mqdf.c_str()), 0u);
    // The engine's end also releases the bigram model.
    const std::string bigram = glyphread::testing::writeModel(
        "life", glyphread::testing::modelBytes({{0x2422, glyphread::testing::scaledLog(0.5), {}}}));
    ASSERT_EQ(vumo_ocr_init_bigram(bigram.c_str(), nullptr, nullptr), 0u);
    EXPECT_EQ(vumo_ocr_end(), 0u);
    // One vumo_ocr_end has released both models, and byCode can still be indexed but no longer
    // points to a class.
    EXPECT_EQ(isBigramLoaded(nullptr), 0);
    EXPECT_EQ(glyphread::gPsd.mqdf.classCount, 0);
    EXPECT_EQ(glyphread::gPsd.mqdf.byCode[0x88A0], nullptr);
    // Engine parameters set before are back at their defaults after an initialisation.
    vumo_ocr_set_engine_param("KeisenHeightMax", "33");
    ASSERT_EQ(vumo_ocr_init(0, dicInfo(p)), 0u);
    EXPECT_EQ(ENGPRM_getKeisenHeightMax(), 0);
}

// High byte first, so 0x8140 becomes 81 40; the Bayes file uses this order whatever the machine.
void putBe16(std::string& s, uint16_t v) {
    s.push_back(char(v >> 8));
    s.push_back(char(v & 0xFF));
}

TEST(EngineBayes, LoadsAllClassesAndRefusesShortFiles) {
    const std::string dir = qv::testing::makeTempDir("bayes");
    // The file carries 20 axes per class, and the loader is asked to keep the first two.
    const int k = 2;
    std::string file;
    // A class takes 2 + 2 + 288 + 576 + 5760 = 6628 bytes: code, count, 288 single bytes, 288
    // eigenvalues and 20 axes of 288 bytes. The values vary with c, so a shift between classes
    // would show up in the checks below.
    for (int c = 0; c < 3525; ++c) {
        putBe16(file, uint16_t(0x8140 + c));
        putBe16(file, uint16_t(c % 7));
        file.append(288, char(c % 200));
        for (int i = 0; i < 288; ++i)
            putBe16(file, uint16_t(i == 0 ? 1000 : 2));
        file.append(20 * 288, char(1));
    }
    const std::string path = dir + "/bayes.bin";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary) << file;
    ASSERT_EQ(vumo_ocr_init_bayes(path.c_str(), k), 0);
    // A reference to the global set, so the checks after the release see the changed state and not
    // a copy.
    const auto& s = glyphread::gPsd;
    EXPECT_EQ(s.bayesAxesStored, k);
    EXPECT_EQ(s.bayesCodes[3524], 0x8140 + 3524);
    EXPECT_EQ(s.bayesN[6], 6);
    EXPECT_EQ(s.bayesN0[6], 6);
    // Only k eigenvalues are stored per class, one class after the other: class 10 starts at 2 *
    // 10 and holds 1000 and 2.
    EXPECT_EQ(s.bayesEigenvalues[2 * 10], 1000);
    EXPECT_EQ(s.bayesEigenvalues[2 * 10 + 1], 2);
    // The average covers the 288 eigenvalues of the file, not just the two that are stored: 1574 /
    // 288, about 5.47.
    EXPECT_FLOAT_EQ(s.bayesAverageEigenvalue, (1000.0f + 287 * 2) / 288);
    // Two settings travel in one 64-bit value: the low half is the number of axes to use, 2, and
    // the high half the rerank count, 5.
    const uint64_t word = (uint64_t(5) << 32) | 2;
    EXPECT_EQ(vumo_ocr_bayes_paramset(&word), 0u);
    EXPECT_EQ(s.bayesAxesUsed, 2);
    EXPECT_EQ(s.bayesRerankCount, 5);
    // The end of the engine keeps the Bayes tables; their own end frees them.
    EXPECT_EQ(vumo_ocr_end(), 0u);
    EXPECT_NE(s.bayesCodes, nullptr);
    EXPECT_EQ(vumo_ocr_end_bayes(), 0u);
    EXPECT_EQ(s.bayesCodes, nullptr);
    EXPECT_EQ(s.bayesAxesStored, 0);
    EXPECT_EQ(s.bayesAxesUsed, 0);

    const std::string shortPath = dir + "/short.bin";
    std::ofstream(shortPath, std::ios::binary) << file.substr(0, file.size() - 1);
    // One byte is missing at the very end of the last axis. Asking for the full 20 axes makes that
    // byte part of the data to keep, and the failed load leaves no tables behind.
    EXPECT_EQ(vumo_ocr_init_bayes(shortPath.c_str(), 20), 5);
    EXPECT_EQ(s.bayesCodes, nullptr);
    EXPECT_EQ(vumo_ocr_init_bayes((dir + "/absent").c_str(), 2), 4);
    // The file is intact, but 21 axes are more than the 20 it holds per class. A file that cannot
    // be opened gives 4 instead of 5.
    EXPECT_EQ(vumo_ocr_init_bayes(path.c_str(), 21), 5);
}

TEST(EngineStubs, DoNothingEntriesAndLineCutRelease) {
    EXPECT_EQ(DbgOcr_DispLine(), 1);
    EXPECT_EQ(DbgOcr_DispDbgWnd(), 0);
    EXPECT_EQ(vumo_ocr_learn(), 0u);
    EXPECT_EQ(DllMain(nullptr, 1, nullptr), 1);
    VUMOOCR_LINECUT_RESULT r{};
    r.count = 2;
    // The library releases this memory, so it has to come from the GR_ allocators. The zeroed
    // block leaves the second entry's buffer null, and the release has to cope with that next to a
    // filled one.
    r.entries = static_cast<VUMOOCR_LINECUT_ENTRY*>(GR_CALLOC(2, sizeof(VUMOOCR_LINECUT_ENTRY)));
    r.entries[0].buffer = static_cast<uint8_t*>(GR_MALLOC(10));
    EXPECT_EQ(vumo_ocr_LineCutMemoryFree(&r), 0u);
    // The release also clears the pointer in the caller's structure.
    EXPECT_EQ(r.entries, nullptr);
    EXPECT_EQ(vumo_ocr_ism7cufoot({{0x02, 0, 0, 0, 0, 0, 0, 0xF3}}), 1);
    EXPECT_EQ(vumo_ocr_ism7cufoot({{0x03, 0, 0, 0, 0, 0, 0, 0x00}}), 0);
    EXPECT_EQ(vumo_ocr_ism7cufoot({{0x00, 0, 0, 0, 0, 0, 0, 0x04}}), 0);
}

} // namespace
