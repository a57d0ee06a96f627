// Loads the plug-in as the framework's loader does: it exports exactly its three entries and
// initialises from its own folder, where the primitive library lies beside it.
#include <qv/deskew/DeskewCropping.h>

#include <qv/testing/Exports.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

TEST(DeskewLibrary, ExportsOnlyItsEntries) {
    const std::set<std::string> expected = qv::testing::readNameList(ZARN_EXPORTS_FILE);
    const auto found = qv::testing::definedExports(ZARN_LIBRARY_PATH);
    if (!found) GTEST_SKIP() << "nm not available or failed";
    EXPECT_EQ(*found, expected);
}

TEST(DeskewLibrary, InitialisesFromItsOwnFolder) {
    ::unsetenv("QV_LIBRARY_DIR");
    void* lib = dlopen(ZARN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* init = reinterpret_cast<decltype(&InitializeDeskewCropping_YRMA)>(
        dlsym(lib, "InitializeDeskewCropping_YRMA"));
    auto* finalize =
        reinterpret_cast<decltype(&FinalizeDeskewCropping_YRMA)>(dlsym(lib, "FinalizeDeskewCropping_YRMA"));
    ASSERT_TRUE(init && finalize && dlsym(lib, "ZarnIpunitProcess_Crop"));
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(finalize(), 0);
    dlclose(lib);
}

} // namespace
