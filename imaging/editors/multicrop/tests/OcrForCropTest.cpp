// The OCR engine loader against a stand-in OCR-control library that records its calls.

#include "QVOCRForCrop.h"

#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QStringList>

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace qv::multicrop;

namespace {

class OcrForCrop : public ::testing::Test {
protected:
    void SetUp() override {
        record = QString::fromStdString(qv::testing::makeTempDir("readgate")) + "/calls.txt";
        ::setenv("QV_LIBRARY_DIR", QV_TEST_READGATE_DIR, 1);
        ::setenv("QV_TEST_READGATE_RECORD", record.toLocal8Bit().constData(), 1);
        ::unsetenv("QV_TEST_READGATE_FAIL");
        ::setenv("QV_TEST_READGATE_INUSE", "0x5", 1);
    }
    void TearDown() override {
        // Bound by reference, so the assignment at the end resets the loader's own state and not a
        // copy.
        OcrForCropState& s = ocrForCropState();
        if (s.g_pDLLModule) ::dlclose(s.g_pDLLModule);
        s = OcrForCropState{};
    }
    // The record file does not exist until the library is first called, so a file that cannot be
    // opened reads as no calls.
    QStringList calls() const {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    QString record;
};

TEST_F(OcrForCrop, WithoutTheLibraryNothingHappens) {
    ::setenv("QV_LIBRARY_DIR", qv::testing::makeTempDir("nolib").c_str(), 1);
    // The directory set above replaces the one from SetUp and holds no library, so the three later
    // calls must cope with a failed load.
    LoadLibraryForCrop();
    InitLibraryForCrop(true, 0, 1, false);
    UnInitLibraryForCrop();
    UnLoadLibraryForCrop();
    EXPECT_FALSE(ocrForCropState().g_bIsLoadLibrary);
    EXPECT_EQ(ocrForCropState().g_pDLLModule, nullptr);
    EXPECT_TRUE(calls().isEmpty());
}

// Expected loads by bit: 0x1 asks for engine 1, 0x2 for engine 10 and 0x4 for both, so 0x5 loads
// each once. One failing engine leaves the whole library marked as not loaded, even when engine 1
// loaded before engine 10 failed.
TEST_F(OcrForCrop, LoadingFollowsTheInUseSet) {
    struct Case {
        const char* name;
        const char* inUse;
        const char* fail;
        bool loaded;
        QStringList calls;
    } cases[] = {
        {"both engines", "0x5", nullptr, true, {"getEngineIDInUse", "LoadLibrary 1", "LoadLibrary 10"}},
        {"engine 10 only", "0x2", nullptr, true, {"getEngineIDInUse", "LoadLibrary 10"}},
        {"none in use", "0", nullptr, false, {"getEngineIDInUse"}},
        {"engine 1 fails", "0x1", "1", false, {"getEngineIDInUse", "LoadLibrary 1"}},
        {"engine 10 fails", "0x4", "10", false, {"getEngineIDInUse", "LoadLibrary 1", "LoadLibrary 10"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        ::setenv("QV_TEST_READGATE_INUSE", c.inUse, 1);
        // SetUp cleared this variable, so a failure set for one row cannot reach the next.
        if (c.fail) ::setenv("QV_TEST_READGATE_FAIL", c.fail, 1);
        LoadLibraryForCrop();
        EXPECT_EQ(ocrForCropState().g_bIsLoadLibrary, c.loaded) << c.name;
        EXPECT_EQ(calls(), c.calls) << c.name;
        LoadLibraryForCrop(); // loaded: nothing more; not loaded: the same calls again
        // For "engine 10 fails" the three calls become six, while "both engines" stays at three.
        EXPECT_EQ(calls().size(), c.loaded ? c.calls.size() : 2 * c.calls.size()) << c.name;
    }
}

// With byMode set the mode decides and lang stays 0; otherwise the language decides, and the
// fallback flag moves language -1 from engine 1 to engine 10.
TEST_F(OcrForCrop, EngineChoiceTable) {
    struct Case {
        const char* name;
        bool byMode;
        int32_t lang, mode;
        bool fallback;
        const char* inUse;
        QStringList calls; // after loading
    } cases[] = {
        {"mode 1", true, 0, 1, false, "0x5", {"InitEngine 1"}},
        {"mode 2", true, 0, 2, false, "0x5", {}},
        {"mode 4", true, 0, 4, false, "0x5", {}},
        {"mode 7", true, 0, 7, false, "0x5", {"InitEngine 10"}},
        {"language 32", false, 32, 0, false, "0x5", {"InitEngine 10"}},
        {"language 19", false, 19, 0, true, "0x5", {"InitEngine 1"}},
        {"language -1 with the fallback", false, -1, 0, true, "0x5", {"InitEngine 10"}},
        {"language -1 without", false, -1, 0, false, "0x5", {"InitEngine 1"}},
        {"engine 1 not in use", false, 11, 0, false, "0x2", {}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        ::setenv("QV_TEST_READGATE_INUSE", c.inUse, 1);
        LoadLibraryForCrop();
        ASSERT_TRUE(ocrForCropState().g_bIsLoadLibrary) << c.name;
        // Skips the calls made by loading, three for 0x5 and two for 0x2, so only the engine
        // starts are compared.
        const qsizetype before = calls().size();
        InitLibraryForCrop(c.byMode, c.lang, c.mode, c.fallback);
        InitLibraryForCrop(c.byMode, c.lang, c.mode, c.fallback); // once per engine
        EXPECT_EQ(calls().mid(before), c.calls) << c.name;
    }
}

TEST_F(OcrForCrop, FreeingAndUnloading) {
    LoadLibraryForCrop();
    InitLibraryForCrop(true, 0, 1, false);
    InitLibraryForCrop(true, 0, 7, false);
    EXPECT_TRUE(ocrForCropState().ANALYSIS_exist && ocrForCropState().ABBYY_exist);
    const qsizetype before = calls().size();
    UnInitLibraryForCrop();
    // FreeEngine takes no argument, so each engine has to be selected just before it is freed.
    EXPECT_EQ(calls().mid(before),
              (QStringList{"SetLangAndEngine 1", "FreeEngine", "SetLangAndEngine 10", "FreeEngine"}));
    EXPECT_FALSE(ocrForCropState().ANALYSIS_exist || ocrForCropState().ABBYY_exist);
    UnLoadLibraryForCrop();
    EXPECT_EQ(calls().last(), "UnLoadLibrary");
    EXPECT_FALSE(ocrForCropState().g_bIsLoadLibrary);
    EXPECT_EQ(ocrForCropState().g_pDLLModule, nullptr);
}

} // namespace
