// Without the primitive library's DCT the library still loads, registers pages and searches, and
// finds no pair. This program does not link the library: it opens it once the library folder has
// been pointed at a folder without the primitive library.
#include <qv/sheetjoin/Sheetjoin.h>

#include <qv/Paths.h>

#include "qv/pagegen/SheetHalves.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

TEST(WithoutTheDctLibrary, PagesRegisterAndNoPairIsFound) {
    const std::string empty = qv::paths::makeTempDir(qv::paths::cacheHome(), "nodct");
    ASSERT_FALSE(empty.empty());
    // This has to precede dlopen, so that the library sees the empty folder from its first lookup
    // on; the 1 replaces a value already set.
    ASSERT_EQ(setenv("QV_LIBRARY_DIR", empty.c_str(), 1), 0);
    // RTLD_NOW resolves the library's undefined functions here, so one that cannot be found fails
    // the load and not a later call.
    void* library = dlopen(SHEETJOIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // decltype takes only the signature from the header and makes no reference to the function, so
    // the program needs no linking against it.
    auto init = reinterpret_cast<decltype(&InitializeSheetjoin)>(dlsym(library, "InitializeSheetjoin"));
    auto fini = reinterpret_cast<decltype(&FinalizeSheetjoin)>(dlsym(library, "FinalizeSheetjoin"));
    auto setParam = reinterpret_cast<decltype(&SetParam)>(dlsym(library, "SetParam"));
    auto reg = reinterpret_cast<decltype(&RegisterImage)>(dlsym(library, "RegisterImage"));
    auto search = reinterpret_cast<decltype(&SearchImagePair_alloc)>(dlsym(library, "SearchImagePair_alloc"));
    auto release = reinterpret_cast<decltype(&SearchImagePair_free)>(dlsym(library, "SearchImagePair_free"));
    ASSERT_TRUE(init && fini && setParam && reg && search && release);

    qv::pagegen::SheetHalvesLayout layout;
    layout.dpi = 200;
    layout.maxSkewDeg = 0;
    layout.seed = 11;
    std::string error;
    const auto halves = qv::pagegen::renderSheetHalves(layout, &error);
    ASSERT_TRUE(halves) << error;

    void* handle = nullptr;
    ASSERT_EQ(init(&handle), 0u);
    EXPECT_EQ(setParam(handle, "HEIGHT_CONCAT_PAPER_MAX", "700"), 0u);
    EXPECT_EQ(setParam(handle, "HEIGHT_CONCAT_PAPER_MIN", "400"), 0u);
    // Each paper and its pixels are destroyed at the end of its pass, so the search below runs
    // after the caller's buffers are gone.
    for (int f = 0; f < 2; ++f) {
        qv::pagegen::HalfImage paper = qv::pagegen::croppedPaper(*halves, f);
        SCANIMAGE image{uint32_t(paper.width),
                        uint32_t(paper.height),
                        uint32_t(paper.width * 3),
                        paper.rgb.data(),
                        24,
                        halves->dpi};
        // Starting from -7 shows that the call wrote the id; ids count up from 0 in order of
        // registration.
        int32_t id = -7;
        EXPECT_EQ(reg(handle, &id, &image), 0u);
        EXPECT_EQ(id, f);
    }
    PAIRRESULT* pairs = nullptr;
    int32_t count = -1;
    // The search still reports success: the absent DCT shows only as a count of 0, written over
    // the initial -1.
    EXPECT_EQ(search(handle, &pairs, &count), 0u);
    EXPECT_EQ(count, 0);
    // The result goes back while its handle is still open, and dlclose comes last because the
    // function pointers lead into the library.
    EXPECT_EQ(release(handle, pairs), 0u);
    EXPECT_EQ(fini(handle), 0u);
    dlclose(library);
}
