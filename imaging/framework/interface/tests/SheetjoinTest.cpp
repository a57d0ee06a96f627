// The stitching library is bound weakly; this program does not link it and supplies a scripted one, so
// its marker resolves.
#include "TestSupport.h"

#include <qv/Paths.h>
#include <qv/plist/Plist.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>

namespace {
uint64_t g_initResult = 0;
int g_handles = 0;
int g_finalized = 0;
std::map<std::string, std::string> g_params;
int g_token = 0;
} // namespace

extern "C" {
char Sheetjoin_is_loaded = 1;
uint64_t InitializeSheetjoin(void** handle) {
    ++g_handles;
    *handle = &g_token;
    return g_initResult;
}
uint64_t FinalizeSheetjoin(void*) {
    ++g_finalized;
    return 0;
}
uint64_t SetParam(void*, const char* key, const char* value) {
    g_params[key] = value;
    return 0;
}
}

namespace {

class Sheetjoin : public testing::Test {
protected:
    void SetUp() override {
        qvfwtest::UseBuildLibraryFolder();
        g_initResult = 0, g_handles = 0, g_finalized = 0;
        g_params.clear();
    }
    void TearDown() override { QvSvcImgFrmwkReset(1); }
    uint32_t Init(uint8_t model, int32_t request) {
        QVSVC_IMAGE_GLOBAL_PARAMS params{};
        params.ucHardWareType = model;
        return QvSvcImgFrmwkInit(&params, request);
    }
};

TEST_F(Sheetjoin, QualifyingModelsGetAHandleWithTheDefaultSettings) {
    ASSERT_EQ(Init(101, 0x101), 0u); // the request's low byte is 1, but the model does not qualify
    EXPECT_EQ(g_handles, 0);
    QvSvcImgFrmwkReset(1);
    ASSERT_EQ(Init(17, 1), 0u);
    EXPECT_EQ(g_handles, 1);
    EXPECT_EQ(g_params["MODE_CONCAT"], "6");
    EXPECT_EQ(g_params["DEBUG_FLAG"], "0");
    EXPECT_EQ(g_params.count("DEBUG_FILE_PREFIX"), 0u);
    EXPECT_EQ(g_params["WIDTH_CONCAT_PAPER_MAX"], "1000");
    EXPECT_EQ(g_params["HEIGHT_CONCAT_PAPER_MAX"], "1000");
    QvSvcImgFrmwkReset(0); // the handle stays without the release flag
    EXPECT_EQ(g_finalized, 0);
    ASSERT_EQ(Init(17, 1), 0u);
    EXPECT_EQ(g_handles, 1); // one exists already
    QvSvcImgFrmwkReset(1);
    EXPECT_EQ(g_finalized, 1);
}

TEST_F(Sheetjoin, TheHostsInformationKeysSetTheModeAndLog) {
    // The host's resources move to a folder of the test's own; the framework's tables come along.
    const std::string share = qv::paths::makeTempDir(qv::paths::cacheHome(), "share");
    const std::string tables = qv::paths::resourceDir("QvSvcImgFrmwk");
    ASSERT_EQ(::symlink(tables.c_str(), (share + "/QvSvcImgFrmwk").c_str()), 0);
    ASSERT_TRUE(qv::paths::ensureDir(share + "/QvSvcImgFrmwk_sheetjoin_tests"));
    ASSERT_TRUE(qv::plist::writeFile(share + "/QvSvcImgFrmwk_sheetjoin_tests/Info.plist",
                                     qv::plist::Dict{{"A3Mode", "3"}, {"A3Log", "1"}},
                                     qv::plist::Format::Xml));
    ::setenv("QV_SHARE_DIR", share.c_str(), 1);
    const uint32_t result = Init(18, 1);
    ::unsetenv("QV_SHARE_DIR");
    ASSERT_EQ(result, 0u);
    EXPECT_EQ(g_params["MODE_CONCAT"], "3");
    EXPECT_EQ(g_params["DEBUG_FLAG"], "1");
    EXPECT_EQ(g_params["DEBUG_FILE_PREFIX"], "A3Log");
}

TEST_F(Sheetjoin, RequestZeroAndOtherModelsMakeNoHandle) {
    for (auto [model, request] : {std::pair{17, 0}, {30, 1}, {40, 1}}) {
        ASSERT_EQ(Init(uint8_t(model), request), 0u);
        QvSvcImgFrmwkReset(1);
    }
    EXPECT_EQ(g_handles, 0);
}

TEST_F(Sheetjoin, AFailedHandleIsLoggedAndForgotten) {
    struct Case {
        uint64_t result;
        const char* code;
    };
    for (const Case& c : {Case{0x01, "0x0c000000"}, Case{0x12000000, "0x12000000"}}) {
        g_initResult = c.result;
        qvfwtest::ConsoleCapture console;
        ASSERT_EQ(Init(50, 1), 0u);
        EXPECT_TRUE(console.contains(std::string(c.code) + "  Load weak dylib failed")) << c.code;
        EXPECT_TRUE(g_params.empty());
        QvSvcImgFrmwkReset(1);
        EXPECT_EQ(g_finalized, 0);
    }
}

} // namespace
