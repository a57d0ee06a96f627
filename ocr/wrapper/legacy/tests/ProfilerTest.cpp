// The execution profiler, the layout entries that write its table, and the domain order of the
// colour segmentation.
#include "glyphreadlegacy/Profiler.h"
#include "DomainOrder.h"
#include "api/page/PageRecognition.h"
#include "glyphread/VumoOcr.h"
#include "qv/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int64_t gNow = 0;
int64_t testClock() {
    return gNow;
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kHeader =
    "\x22\x8B\xE6\x8A\xD4\x96\xBC\x22\x2C\x22\x91\x8D\x8E\x9E\x8A\xD4\x5B\x83\xCA\x73\x5D\x22"
    "\x2C\x22\x8B\x4C\x98\x5E\x89\xF1\x90\x94\x22\x2C\x22\x95\xBD\x8B\xCF\x8E\x9E\x8A\xD4\x5B"
    "\x83\xCA\x73\x5D\x22\x0A";

// Each test has its own state folder, so the logs folder is its own.
struct Profiler : ::testing::Test {
    std::string home;
    void SetUp() override {
        char dir[] = "/tmp/qvlegacy-profile-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        setenv("XDG_STATE_HOME", home.c_str(), 1);
        gNow = 1000;
        glyphreadlegacy::profiler::setClockForTests(testClock);
    }
    void TearDown() override {
        profiler_terminate();
        glyphreadlegacy::profiler::setClockForTests(nullptr);
        std::system(("rm -rf -- '" + home + "'").c_str());
    }
    std::string table() {
        const std::string path = home + "/table.csv";
        profiler_writeLog(path.c_str());
        return contents(path);
    }
};

} // namespace

TEST_F(Profiler, SumsSectionsPerName) {
    profiler_setEnable(1);
    for (int i = 0; i < 2; ++i) {
        profiler_start("read");
        gNow += 3000;
        profiler_end("read");
        gNow += 1000;
    }
    // Opened again inside itself: timed once, from the outermost opening.
    profiler_start("nest");
    gNow += 500;
    profiler_start("nest");
    gNow += 500;
    profiler_end("nest");
    profiler_end("nest");
    // Closed without being opened: nothing.
    profiler_end("never");
    EXPECT_EQ(table(), kHeader + "\"nest\",1000,1,1000\n\"read\",6000,2,3000\n");
}

TEST_F(Profiler, NothingIsWrittenWhileOff) {
    const std::string logs = qv::paths::logsDir();
    profiler_start("read");
    profiler_end("read");
    profiler_writeLog("off.csv");
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    vumo_ocr_segment_color_recognition(nullptr, {}, &layout);
    EXPECT_FALSE(exists(logs + "/off.csv"));
    EXPECT_FALSE(exists(logs + "/vumo_ocr_segment_color_recognition_profile.csv"));
    EXPECT_FALSE(exists("vumo_ocr_segment_color_recognition_profile.csv"));
}

// "EnableProfile" "TRUE" switches profiling on; the colour segmentation's table goes to the per-user
// logs folder, never the working directory; any other value switches it off again.
TEST_F(Profiler, TheEngineParameterSwitchesItAndTheLayoutEntriesWriteTheTable) {
    const std::string logs = qv::paths::logsDir();
    vumo_ocr_set_engine_param("EnableProfile", "TRUE");
    EXPECT_TRUE(glyphreadlegacy::profiler::enabled());
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    EXPECT_NE(vumo_ocr_segment_color_recognition(nullptr, {}, &layout), 0u);
    const std::string written = contents(logs + "/vumo_ocr_segment_color_recognition_profile.csv");
    EXPECT_EQ(written, kHeader + "\"vumo_ocr_segment_color_recognition\",0,1,0\n");
    EXPECT_FALSE(exists("vumo_ocr_segment_color_recognition_profile.csv"));
    for (const char* off : {"false", "", "yes"}) {
        vumo_ocr_set_engine_param("EnableProfile", "true");
        vumo_ocr_set_engine_param("EnableProfile", off);
        EXPECT_FALSE(glyphreadlegacy::profiler::enabled()) << off;
    }
    vumo_ocr_set_engine_param("EnableProfile", "TrUe");
    vumo_ocr_set_engine_param("EnableProfile", nullptr);
    EXPECT_FALSE(glyphreadlegacy::profiler::enabled());
}

TEST(LegacyDomainOrder, KindThenTopThenLeft) {
    struct Given {
        int32_t kind;
        uint16_t left, top;
    };
    // A table at the page's top left, two text domains with one top, a text domain above them.
    const Given given[] = {{1, 0, 0}, {0, 900, 400}, {0, 100, 400}, {0, 500, 50}, {2, 10, 10}};
    tagDomainColor records[5] = {};
    tagDomainColor* domains[5];
    for (int i = 0; i < 5; ++i) {
        records[i].kind = given[i].kind;
        records[i].area = {given[i].left, given[i].top, uint16_t(given[i].left + 50),
                           uint16_t(given[i].top + 50)};
        domains[i] = &records[i];
    }
    ASSERT_EQ(glyphread::gColourDomainOrder, &glyphreadlegacy::orderDomainsByKindAndPosition);
    EXPECT_EQ(glyphread::gColourDomainOrder(domains, 5), 0u);
    const tagDomainColor* expected[] = {&records[3], &records[2], &records[1], &records[0], &records[4]};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(domains[i], expected[i]) << i;
    domains[2] = nullptr;
    EXPECT_EQ(glyphread::gColourDomainOrder(domains, 5), 14u);
}
