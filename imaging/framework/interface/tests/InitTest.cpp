/*
 * Runs the framework's initialisation and reset against real and stub libraries and checks what
 * each leaves in the process-wide state. Environment variables steer it: QV_LIBRARY_DIR picks the
 * folder, QV_STUB_FAIL names a stub call that has to fail, and LC_ALL decides the date order. The
 * fixture clears the stub log before a test, then resets the framework and deletes the settings
 * file after it, because state left behind would reach the next test. The tests cover a full load,
 * failures part of the way, tables chosen by model number, ownership of gamma tables, settings and
 * log folders.
 */
#include "TestSupport.h"

#include <StubCore.h>
#include <qv/Paths.h>
#include <qv/plist/Plist.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Each test gets a fresh, zeroed params_, but the framework state outlives the fixture. The reset
// in TearDown therefore also serves tests that stop early at an ASSERT, and it does nothing after
// a test that has already reset.
class Init : public testing::Test {
protected:
    void SetUp() override {
        // Repeated for each test, because one of them points QV_LIBRARY_DIR at a folder of its
        // own.
        qvfwtest::UseBuildLibraryFolder();
        ::unsetenv("QV_STUB_FAIL");
        QvStubClear();
    }
    void TearDown() override {
        QvSvcImgFrmwkReset(1);
        ::unsetenv("QV_STUB_FAIL");
        // Taking an error code keeps remove from throwing, and a test that wrote no settings has
        // no file to delete.
        std::error_code ec;
        std::filesystem::remove(qvfw::SettingsPath(), ec);
    }
    // Makes the parent folder first, from the path up to its last slash. The initialisation reads
    // the file, so this has to be called before it. A failed ASSERT here leaves only this helper,
    // not the calling test.
    static void WriteSettings(const qv::plist::Value& settings) {
        const std::string path = qvfw::SettingsPath();
        qv::paths::ensureDir(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(qv::plist::writeFile(path, settings, qv::plist::Format::Xml));
    }
    // Used after a reset and after a failed initialisation alike: a load that stops halfway has to
    // give back the libraries it had already opened.
    static void ExpectNothingLoaded() {
        EXPECT_FALSE(qvfw::state().initialised);
        EXPECT_EQ(g_pIPPDylib, nullptr);
        EXPECT_EQ(qvfw::state().ocrWrapper, nullptr);
        EXPECT_EQ(qvfw::state().ocrResultStore, nullptr);
        EXPECT_EQ(qvfw::state().escanLUT, nullptr);
        EXPECT_EQ(qvfw::state().cubeTable, nullptr);
        EXPECT_EQ(qvfw::state().photoLibrary, nullptr);
    }
    QVSVC_IMAGE_GLOBAL_PARAMS params_{};
};

TEST_F(Init, LoadsEverythingAndResetLeavesTheWrappersWithoutEntries) {
    params_.ucHardWareType = 30;
    std::strcpy(params_.szCreatorName, "Quvindra Zove");
    qvfwtest::ConsoleCapture console;
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 1), 0u);
    EXPECT_TRUE(qvfw::state().initialised);
    EXPECT_NE(g_pIPPDylib, nullptr);
    EXPECT_TRUE(console.contains(std::string(QVFW_TEST_LIB_DIR) + "/libpixelopencv.so"));
    EXPECT_TRUE(console.contains("Load weak dylib failed"));       // no book page library
    EXPECT_TRUE(console.contains("Load photo scan dylib failed")); // optional
    // The blank-page and helper libraries are the real ones; only the stand-ins log their calls.
    EXPECT_EQ(std::string(QvStubCalls()), "wrpInitialize,KelvaTitleInitialize");
    // Model 30 belongs to series 5, and the second argument of the initialisation shows up as
    // logPage.
    EXPECT_EQ(qvfw::state().series, 5);
    EXPECT_EQ(qvfw::state().logPage, 1);
    const QVSVC_IMAGE_GLOBAL_PARAMS& global = qvfw::globalParams();
    ASSERT_NE(global.pDocGammaLUT, nullptr);
    ASSERT_NE(global.pBizGammaLUT, nullptr);
    // A set bit marks a gamma table that the framework loaded itself and has to free at reset.
    // With a document table supplied by the caller, the same mask comes without the 2.
    EXPECT_EQ(qvfw::state().gammaOwned, 2u | 4u | 8u | 16u);
    ASSERT_NE(qvfw::state().cubeTable, nullptr);
    // A second cube is built for model 32, not for model 30.
    EXPECT_EQ(qvfw::state().cubeTable2, nullptr);
    EXPECT_STREQ(global.pABBYY, "");

    // The wrappers reach the library: a JPEG round trip through compress and read.
    QVIMG* img =
        qvfwtest::MakeImage(32, 16, 24, [](int x, int y, int c) { return uint8_t(x * 7 + y * 3 + c * 40); });
    // A descriptor handle is a pointer to a pointer, so the double dereference fills the record
    // itself.
    ImageDescriptionExHandle desc = qvfw::NewDescHandle();
    **desc = ImageDescriptionEx{32, 16, 200, 200, img->nSize, 24, 0};
    QvHandle stream = nullptr;
    ASSERT_EQ(QvSvcCompressJPEG(img, desc, 389, 0, &stream), 0);
    // The compressor writes the stream length back into the descriptor, so it is read only after
    // the call.
    const uint32_t length = uint32_t((*desc)->dataSize);
    EXPECT_EQ(QvSvcGetHandleSize(stream), length);
    QVIMG* decoded = nullptr;
    ImageDescriptionExHandle decodedDesc = nullptr;
    ASSERT_EQ(QvSvcReadJPEG(reinterpret_cast<uint8_t*>(*stream), length, &decodedDesc, &decoded, 0), 0);
    EXPECT_EQ(decoded->nWidth, 32);
    EXPECT_EQ((*decodedDesc)->height, 16);
    QVIMG* band = nullptr;
    ImageDescriptionExHandle bandDesc = nullptr;
    // Asks for 4 rows starting at row 10 of the 16.
    ASSERT_EQ(QvSvcReadJPEGForSubImage(reinterpret_cast<uint8_t*>(*stream), length, &bandDesc, &band, 4, 10),
              0);
    EXPECT_EQ(band->nHeight, 4);
    EXPECT_EQ((*bandDesc)->height, 4);
    // The band must equal rows 10 to 13 of the full decode byte for byte, so reading part of an
    // image may not change its pixels.
    EXPECT_EQ(std::memcmp(band->pData, decoded->pData + 10 * decoded->nBPL, size_t(band->nSize)), 0);
    QvSvcDisposeQVIMG(band);
    QvSvcDisposeHandle(bandDesc);
    QvSvcDisposeQVIMG(decoded);
    QvSvcDisposeHandle(decodedDesc);

    QvSvcImgFrmwkReset(1);
    ExpectNothingLoaded();
    EXPECT_EQ(qvfw::globalParams().pDocGammaLUT, nullptr);
    EXPECT_EQ(qvfw::state().series, 0);
    EXPECT_NE(std::string(QvStubCalls()).find("wrpFinalize,KelvaTitleFinalize"), std::string::npos)
        << QvStubCalls();
    // From here on the libraries are unloaded. The wrappers must answer with an error code and not
    // call through entries that no longer exist.
    QvHandle none = nullptr;
    EXPECT_EQ(QvSvcCompressJPEG(img, desc, 389, 0, &none), int32_t(kQvSvcErrFailed));
    QVIMG* out = nullptr;
    EXPECT_EQ(qvfw::ResizeImageWithIPPEx(img, &out, 2, 200, 100), -4960);
    EXPECT_EQ(qvfw::DeskewImageWithIPP(img, desc, &out, 2, 0x1FF, 1.0), -4960);
    EXPECT_EQ(qvfw::IppInit(), -4960);
    // This wrapper's result is not looked at, so the only sign that it did nothing is that both
    // shifts keep their starting values.
    double xs = 1.5, ys = 2.5;
    qvfw::QVMac_ippiGetRotateShift(10, 10, 90, &xs, &ys);
    EXPECT_EQ(xs, 1.5);
    EXPECT_EQ(ys, 2.5);
    // The address of a local serves as a recognisable value and is never dereferenced. It shows
    // that the wrapper leaves the output alone when it fails.
    ImageDescriptionExHandle untouched = reinterpret_cast<ImageDescriptionExHandle>(&xs);
    EXPECT_EQ(
        qvfw::ReadJPEGWithIPP(reinterpret_cast<uint8_t*>(*stream), int32_t(length), &untouched, &out, 0),
        -4960);
    EXPECT_EQ(untouched, reinterpret_cast<ImageDescriptionExHandle>(&xs));
    QvSvcDisposeHandle(stream);
    QvSvcDisposeHandle(desc);
    QvSvcDisposeQVIMG(img);
    QvSvcImgFrmwkReset(1); // a reset when not initialised does nothing
}

TEST_F(Init, EachFailingNeighbourFailsWithItsCodeAndLeavesNothingLoaded) {
    struct Case {
        const char* failing;
        const char* message;
    };
    // The blank-page and helper plug-ins are real libraries now; their own tests cover their failures.
    for (const Case& c : {Case{"KelvaTitleInitialize", "Load and Initialize OCR dylib failed"}}) {
        ::setenv("QV_STUB_FAIL", c.failing, 1);
        qvfwtest::ConsoleCapture console;
        EXPECT_EQ(QvSvcImgFrmwkInit(&params_, 1), uint32_t(kQvSvcErrLoadLibrary)) << c.failing;
        // The log line carries the error code in hexadecimal, then the message of the step that
        // failed.
        EXPECT_TRUE(console.contains(std::string("0x1f001003  ") + c.message)) << c.failing;
        ExpectNothingLoaded();
    }
    // A failing wrapper initialisation is only logged.
    ::setenv("QV_STUB_FAIL", "wrpInitialize", 1);
    qvfwtest::ConsoleCapture console;
    // The initialisation still succeeds here, unlike with the title library above, so TearDown has
    // something to unload.
    EXPECT_EQ(QvSvcImgFrmwkInit(&params_, 1), 0u);
    EXPECT_TRUE(console.contains("wrpInitialize failed"));
}

TEST_F(Init, MissingLibrariesFailWithTheLoadCode) {
    // Starts as an empty folder and gains one library per step, so each run gets further than the
    // one before or stops at the same stage.
    const std::string dir = qv::paths::makeTempDir(qv::paths::cacheHome(), "libs");
    ::setenv("QV_LIBRARY_DIR", dir.c_str(), 1);
    struct Case {
        const char* add; // linked into the folder before the run
        const char* message;
    };
    // With nothing in the folder the first library fails. Adding libpixelopencv.so moves the
    // failure on to the OCR step, and libocrhub.so alone does not cure that.
    for (const Case& c : {Case{nullptr, "Load ipp dylib failed"},
                          Case{"libpixelopencv.so", "Load and Initialize OCR dylib failed"},
                          Case{"libocrhub.so", "Load and Initialize OCR dylib failed"}}) {
        if (c.add != nullptr) {
            const std::string target = std::string(QVFW_TEST_LIB_DIR) + "/" + c.add;
            ASSERT_EQ(::symlink(target.c_str(), (dir + "/" + c.add).c_str()), 0);
        }
        qvfwtest::ConsoleCapture console;
        EXPECT_EQ(QvSvcImgFrmwkInit(&params_, 1), uint32_t(kQvSvcErrLoadLibrary));
        EXPECT_TRUE(console.contains(c.message)) << c.message;
        ExpectNothingLoaded();
    }
    // With this third library the initialisation succeeds, so these three are enough and the
    // others count as optional.
    ASSERT_EQ(::symlink(QVFW_TEST_LIB_DIR "/libOcrResultStore.so", (dir + "/libOcrResultStore.so").c_str()),
              0);
    EXPECT_EQ(QvSvcImgFrmwkInit(&params_, 1), 0u);
}

TEST_F(Init, ModelRulesForTablesAndSeries) {
    // Model 100 initialises without error but gets neither a colour cube nor a document gamma
    // table, so users of both must expect null.
    params_.ucHardWareType = 100;
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 1), 0u);
    EXPECT_EQ(qvfw::state().cubeTable, nullptr);
    EXPECT_EQ(qvfw::globalParams().pDocGammaLUT, nullptr);
    QvSvcImgFrmwkReset(1);

    // Model 32 builds the second cube from model 50's data.
    params_.ucHardWareType = 32;
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 0), 0u);
    EXPECT_NE(qvfw::state().cubeTable, nullptr);
    EXPECT_NE(qvfw::state().cubeTable2, nullptr);
    EXPECT_EQ(qvfw::state().series, 8);
    QvSvcImgFrmwkReset(1);
    EXPECT_EQ(qvfw::state().cubeTable2, nullptr);

    // Numbers above 52 keep the series of the previous initialisation.
    struct Case {
        // The second field is the series held before the call. It matters only for the two cases
        // with model 53, which return it unchanged: 6 stays 6 and 0 stays 0.
        uint8_t model, previous, series;
    };
    for (const Case& c : {Case{0, 9, 2}, Case{14, 0, 3}, Case{15, 0, 7}, Case{23, 0, 4}, Case{31, 0, 5},
                          Case{40, 0, 6}, Case{52, 0, 7}, Case{53, 6, 6}, Case{53, 0, 0}})
        EXPECT_EQ(qvfw::SeriesForModel(c.model, c.previous), c.series) << int(c.model);
}

// The cube tables are filled after the initialisation returns: what the first conversion reads is
// the table built from the model's grid, for both of model 32's tables, also when a reset comes
// while they are being filled and the framework is initialised again.
TEST_F(Init, TheColourCubesReadAsTheTablesOfTheirGrids) {
    params_.ucHardWareType = 32;
    // 4913 is 17 x 17 x 17 grid entries. The first grid is model 32's own and the second is model
    // 50's, from which model 32's second cube is built.
    std::vector<uint32_t> grid(4913), grid2(4913);
    ASSERT_TRUE(qvfw::GetLutDataCsv(grid.data(), 32, params_.u8BCPDevice));
    ASSERT_TRUE(qvfw::GetLutDataCsv(grid2.data(), 50, params_.u8BCPDevice));
    uint8_t* expected = nullptr;
    uint8_t* expected2 = nullptr;
    // The outcome is kept in a variable so that both buffers get an owner before the ASSERT can
    // leave the test. If the first build fails, the second is skipped and its pointer stays null.
    const bool made = qvfw::InitCalculatedCubicLUT(grid.data(), &expected) &&
                      qvfw::InitCalculatedCubicLUT(grid2.data(), &expected2);
    const std::unique_ptr<uint8_t, void (*)(void*)> owned(expected, std::free), owned2(expected2, std::free);
    ASSERT_TRUE(made);
    // Three bytes for each 24-bit colour, 50,331,648 in all.
    constexpr size_t kBytes = size_t(256) * 256 * 256 * 3;
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 0), 0u);
    // The pointer is set when the initialisation returns, but the contents may still be on their
    // way. They are compared only after CurrentCube has handed the table out, as a conversion
    // would get it.
    const uint8_t* first = qvfw::state().cubeTable;
    ASSERT_EQ(qvfw::CurrentCube(), first);
    EXPECT_EQ(std::memcmp(first, expected, kBytes), 0);
    ASSERT_NE(qvfw::state().cubeTable2, nullptr);
    EXPECT_EQ(std::memcmp(qvfw::state().cubeTable2, expected2, kBytes), 0);
    QvSvcImgFrmwkReset(1);
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 0), 0u);
    // Nothing waits for the tables between this reset and the initialisation before it, so the
    // reset can arrive in the middle of the filling.
    QvSvcImgFrmwkReset(1);
    EXPECT_EQ(qvfw::state().cubeTable, nullptr);
    // The table built after such a reset must again be complete and not mixed with the abandoned
    // one.
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 0), 0u);
    ASSERT_NE(qvfw::CurrentCube(), nullptr);
    EXPECT_EQ(std::memcmp(qvfw::CurrentCube(), expected, kBytes), 0);
}

TEST_F(Init, CallerGammaTablesStayTheCallers) {
    std::vector<uint8_t> own(768, 9);
    params_.ucHardWareType = 30;
    // A table pointer that is already set is kept as it is, and the framework loads only the
    // others.
    params_.pDocGammaLUT = own.data();
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 1), 0u);
    EXPECT_EQ(qvfw::globalParams().pDocGammaLUT, own.data());
    EXPECT_EQ(qvfw::state().gammaOwned, 4u | 8u | 16u);
    QvSvcImgFrmwkReset(1); // frees only the three it loaded (ASan reports a bad free otherwise)
    // The caller's memory is still readable and unchanged after the reset.
    EXPECT_EQ(own[0], 9);
    EXPECT_EQ(LoadGammaLUTsForQvImgGlobalParams(nullptr), uint32_t(kQvSvcErrParam));
}

TEST_F(Init, SettingsDateOrderAndLogFolders) {
    WriteSettings(qv::plist::Dict{{"QvSvcImgFrmwkLogMode", 1}, {"AdjPosMm", 3}, {"BlankSensitivity", 4}});
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    // Without a log folder the first run has to create one, which is the case checked below.
    std::filesystem::remove_all(qv::paths::logsDir());
    qvfwtest::ConsoleCapture console;
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 1), 0u);
    // The value from the settings is written back into the caller's own structure. The framework's
    // global copy can still differ: it drops to 0 further down because the folder was not there
    // yet.
    EXPECT_EQ(params_.nLogMode, 1u); // the settings file overrides the caller's log mode
    EXPECT_EQ(qvfw::state().adjPosMm, 3);
    EXPECT_EQ(qvfw::state().blankSensitivity, 4);
    EXPECT_EQ(qvfw::state().dateOrder, 0);
    // No log folder yet: it is made, and this run logs nothing.
    EXPECT_TRUE(console.contains("Can't Create Quvindra Log Folder"));
    EXPECT_EQ(qvfw::globalParams().nLogMode, 0u);
    EXPECT_TRUE(qvfwtest::FileExists(qv::paths::logsDir()));
    QvSvcImgFrmwkReset(1);

    // Leaves out the other two keys on purpose: a key that is absent sets adjPosMm back to 0 but
    // leaves blankSensitivity at its last value.
    WriteSettings(qv::plist::Dict{{"QvSvcImgFrmwkLogMode", 1}});
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 1), 0u);
    EXPECT_EQ(qvfw::state().adjPosMm, 0);         // absent: 0 again
    EXPECT_EQ(qvfw::state().blankSensitivity, 4); // absent: kept
    EXPECT_EQ(qvfw::state().dateOrder, 1);
    // The process id in the path keeps the image logs of processes running side by side apart.
    const std::string folder = qvfw::state().imageLogFolder;
    EXPECT_EQ(folder, qv::paths::logsDir() + "/LogImage/" + std::to_string(::getpid()));
    EXPECT_TRUE(qvfwtest::FileExists(folder));
    ::unsetenv("LC_ALL");
}

TEST_F(Init, DateOrderByCountry) {
    struct Case {
        const char* locale;
        int order;
    };
    // The country decides, with or without an encoding suffix. Canada gets 0 like the United
    // States, and a locale without a country, such as C, gets 1, as France and Germany do.
    for (const Case& c : {Case{"ja_JP.UTF-8", 4}, Case{"ko_KR", 2}, Case{"zh_CN.UTF-8", 3}, Case{"en_CA", 0},
                          Case{"C", 1}, Case{"fr_FR", 1}}) {
        ::setenv("LC_ALL", c.locale, 1);
        ASSERT_EQ(QvSvcImgFrmwkInit(&params_, 0), 0u);
        EXPECT_EQ(qvfw::state().dateOrder, c.order) << c.locale;
        // The reset lets the next pass initialise afresh and read the new locale.
        QvSvcImgFrmwkReset(1);
    }
    ::unsetenv("LC_ALL");
}

} // namespace
