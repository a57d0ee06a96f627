// The handler's binding against the built handler library.
#include "QvSvcOCRHandler/HandlerClient.h"

#include "qv/plist/Plist.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace qv::ocrhandler;

namespace {

TEST(HandlerClient, BindsEveryEntryPointAndTakesRecordsOut) {
    ::unsetenv("QV_LIBRARY_DIR");
    HandlerEntries e;
    void* handle = openHandler(QVOCRHANDLER_LIB, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE, &e);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(e.checkPackage && e.count && e.infoInIndex && e.infoWithID && e.infoWithSDKID &&
                e.infoWithLIBOCRID && e.freeInfo && e.checkID);
    int error = 0;
    size_t length = 0;
    void* data = e.infoWithID(1, &error, &length);
    const auto record = takeRecord(e, data, length);
    ASSERT_TRUE(record.has_value());
    const auto parsed = qv::plist::parse(record->data(), record->size());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->integerFor("LIBOCR_ID"), 0x411);
    data = e.infoWithID(4242, &error, &length);
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(takeRecord(e, data, length).has_value());
    ::dlclose(handle);
}

TEST(HandlerClient, AMissingLibraryGivesTheLoadersMessage) {
    HandlerEntries e;
    e.count = [] { return 1; };
    std::string error;
    EXPECT_EQ(openHandler("/nonexistent/libQvSvcOCRHandler.so", RTLD_NOW, &e, &error), nullptr);
    EXPECT_NE(error.find("nonexistent"), std::string::npos);
    EXPECT_NE(e.count, nullptr); // left as it was
}

// This program lives in a folder of its own beside the build's lib folder, as the test builds of
// the suite's programs do: the handler library is found in that lib folder, not beside the program.
TEST(HandlerClient, TheLibraryFolderIsTheSettingOrTheLibFolderBesideTheProgram) {
    ::setenv("QV_LIBRARY_DIR", "/opt/suite/lib", 1);
    EXPECT_EQ(libraryFolderOf(reinterpret_cast<const void*>(&libraryFolderOf)), "/opt/suite/lib");
    ::unsetenv("QV_LIBRARY_DIR");
    const std::string own = libraryFolderOf(reinterpret_cast<const void*>(&libraryFolderOf));
    const std::string library = QVOCRHANDLER_LIB;
    ASSERT_FALSE(own.empty());
    char* found = ::realpath((own + library.substr(library.rfind('/'))).c_str(), nullptr);
    char* built = ::realpath(library.c_str(), nullptr);
    ASSERT_NE(found, nullptr) << own;
    ASSERT_NE(built, nullptr);
    EXPECT_STREQ(found, built);
    std::free(found);
    std::free(built);
}

} // namespace
