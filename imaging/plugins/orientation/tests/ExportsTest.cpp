// Loads the plug-in as the framework's loader does: it exports exactly its entries, and initialises
// from its own folder (models, helper and primitive libraries beside it).
#include <qv/orientation/DetectOrientation.h>

#include <qv/testing/Exports.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(OrientationLibrary, ExportsOnlyItsEntries) {
    const std::set<std::string> expected = qv::testing::readNameList(ZARN_EXPORTS_FILE);
    const auto found = qv::testing::definedExports(ZARN_LIBRARY_PATH);
    if (!found) GTEST_SKIP() << "nm not available or failed";
    // Comparing whole sets makes a missing entry fail as well as an extra one.
    EXPECT_EQ(*found, expected);
}

TEST(OrientationLibrary, InitialisesFromItsOwnFolderAndAnswersAGreyPage) {
    ::unsetenv("QV_LIBRARY_DIR");
    // The variable is cleared first because a folder set there could hide a failure to find the
    // plug-in's own.
    void* lib = dlopen(ZARN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* init = reinterpret_cast<decltype(&InitializeDetectOrientation_YRMA)>(
        dlsym(lib, "InitializeDetectOrientation_YRMA"));
    auto* process = reinterpret_cast<decltype(&ZarnIpunitProcess_DetectOrientation_YRMA)>(
        dlsym(lib, "ZarnIpunitProcess_DetectOrientation_YRMA"));
    auto* finalize = reinterpret_cast<decltype(&FinalizeDetectOrientation_YRMA)>(
        dlsym(lib, "FinalizeDetectOrientation_YRMA"));
    ASSERT_TRUE(init && process && finalize);
    EXPECT_EQ(init(), 0);
    // A second initialisation must succeed as well, and the single finalize below must still
    // return 0 after both.
    EXPECT_EQ(init(), 0);
    std::vector<uint8_t> pixels(64 * 48, 255);
    // A white page of 64 by 48 pixels, one byte each; 63 and 47 are its last column and row.
    KELVAIMG image{pixels.data(), 8, 0, 64, 48, 64, int(pixels.size()), 300, 300, 0, 0, 63, 47};
    // Starting both values at 7 shows that the call writes them even for a blank page.
    int result[2] = {7, 7};
    EXPECT_EQ(process(&image, result), 0);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], -1);
    EXPECT_EQ(finalize(), 0);
    // Closing comes last, since the three function pointers lead into the library.
    dlclose(lib);
}

} // namespace
