// The handler as programs load it: by path, entry points bound by name, the base package found in the
// library folder's PlugIns.
#include "QvSvcOCRHandler/QvSvcOCRHandler.h"

#include "qv/plist/Plist.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HandlerLibrary, AnswersTheBasePackagesLanguagesByName) {
    ::unsetenv("QV_LIBRARY_DIR");
    void* lib = dlopen(QVOCRHANDLER_LIB, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto count = reinterpret_cast<int (*)()>(dlsym(lib, "QvSvcOCRHandler_languageCount"));
    auto font =
        reinterpret_cast<const char* (*)(int, int*)>(dlsym(lib, "QvSvcOCRHandler_languageFontWithID"));
    auto info =
        reinterpret_cast<void* (*)(int, int*, size_t*)>(dlsym(lib, "QvSvcOCRHandler_languageInfoWithID"));
    auto release = reinterpret_cast<void (*)(void*)>(dlsym(lib, "QvSvcOCRHandler_freeInfo"));
    ASSERT_TRUE(count && font && info && release);
    EXPECT_EQ(count(), 4);
    int err = 99;
    // The suite's language ids: 10 English, 1 Japanese.
    EXPECT_STREQ(font(10, &err), "Helvetica");
    EXPECT_EQ(err, 0);
    EXPECT_EQ(font(42, &err), nullptr);
    EXPECT_NE(err, 0);
    size_t length = 0;
    void* d = info(1, &err, &length);
    ASSERT_NE(d, nullptr);
    auto parsed = qv::plist::parse(d, length);
    release(d);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->integerFor("LIBOCR_ID"), 0x411);
    EXPECT_EQ(parsed->integerFor("SDKLanguageID"), 119);
    EXPECT_FALSE(parsed->boolFor("bTUNGSTENEngine", true));
    EXPECT_EQ(dlsym(lib, "_ZN12qvocrhandler10Controller6sharedEv"), nullptr); // internals stay hidden
}

} // namespace
