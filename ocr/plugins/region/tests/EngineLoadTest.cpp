// The engine opens the plug-in from its own folder and binds every entry.
#include "api/RegionPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(ExtOcrPlugin, TheEngineOpensItFromItsOwnFolder) {
    void* handle = dlopen(REGION_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : {"region_recog_init_extOcr", "region_recog_end_extOcr", "region_recog_recWord",
                             "region_recog_getEngine", "region_recog_freeWord", "region_recog_initPage",
                             "region_recog_endPage", "region_recog_addWordArea", "region_recog_recPage",
                             "region_recog_getWord", "region_recog_setParam", "region_recog_getParam"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    dlclose(handle);

    int context = 0;
    const VUMOOCR_REGION_RECOG_INIT init{"libExtOCRTNOCR.so", &context};
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    EXPECT_EQ(vumo_ocr_region_recog_init(&init), 0x20012u); // already bound
    EXPECT_EQ(vumo_ocr_region_recog_end(), 0u);
    // Ended and unloaded, it binds again.
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    EXPECT_EQ(vumo_ocr_region_recog_end(), 0u);
}

} // namespace
