// The older engine build as the earlier orientation detector loads it: by path, next to the newer
// build in the same process.
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// POSIX leaves this declaration to the program. It is passed on so that nm runs with the
// environment of the test.
extern char** environ;

namespace {

// The names a library exports, read by nm from its dynamic symbol table.
std::set<std::string> exportedNames(const std::string& library) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/qvlegacy-nm-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    const std::string capture = std::string(dir) + "/out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child is opened on the capture file, so the output of nm lands there
    // without a shell or a pipe.
    posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The argument list needs pointers to writable characters, and these strings keep them valid
    // through the spawn call.
    std::string a0 = "nm", a1 = "-D", a2 = "--defined-only", a3 = "--format=posix", a4 = library;
    char* args[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    pid_t pid = 0;
    // If the spawn or the wait fails, status stays -1, which does not count as a normal exit, so
    // the check below fails.
    int status = -1;
    if (posix_spawnp(&pid, "nm", &actions, nullptr, args, environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "nm did not read " << library;
    std::set<std::string> names;
    std::ifstream in(capture);
    std::string line;
    while (std::getline(in, line)) {
        // In the POSIX format the symbol name is the first field of a line, so the rest can be
        // ignored.
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        // The address sanitizer's own symbols for exported data are not the library's.
        if (!name.empty() && name.rfind("__odr_asan", 0) != 0) names.insert(name);
    }
    // The file has to go first, because rmdir removes only an empty directory.
    std::remove(capture.c_str());
    rmdir(dir);
    return names;
}

struct Library {
    // RTLD_LOCAL keeps the older build's names out of the lookups of other libraries, and RTLD_NOW
    // makes an unresolved function fail here, not at its first call.
    void* handle = dlopen(QV_LEGACY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~Library() {
        if (handle) dlclose(handle);
    }
};

} // namespace

TEST(LegacyLibrary, BindsTheEntriesTheDetectorNames) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    for (const char* name : {"vumo_ocr_init", "vumo_ocr_end", "vumo_ocr_text3_auto_orientation",
                             "vumo_ocr_char", "vumo_ocr_result", "vumo_ocr_ExtractTextPara",
                             "vumo_ocr_GrayToTextImg", "vumo_ocr_BitmapToTextImg"})
        EXPECT_NE(dlsym(lib.handle, name), nullptr) << name;
}

TEST(LegacyLibrary, ExportsTheEngineInterfaceAndItsOwnEntriesOnly) {
    const std::set<std::string> newer = exportedNames(QV_NEWER_LIBRARY);
    const std::set<std::string> older = exportedNames(QV_LEGACY_LIBRARY);
    // If nm had read nothing, missing would be empty as well and its check would pass for no
    // reason.
    ASSERT_FALSE(newer.empty());
    // The difference is taken both ways: extra holds what only the older build exports, missing
    // what it lacks.
    std::set<std::string> extra, missing;
    for (const auto& n : older)
        if (!newer.count(n)) extra.insert(n);
    for (const auto& n : newer)
        if (!older.count(n)) missing.insert(n);
    const std::set<std::string> own = {"M7CUFOOT_FLAG",
                                       "hFOOTLib",
                                       "csFOOTLib",
                                       "vumo_ocr_text3_auto_orientation",
                                       "vumo_ocr_recognize_layout_structure_for_Quvindra",
                                       "vumo_ocr_recognize_layout_structure2",
                                       "profiler_initialize",
                                       "profiler_terminate",
                                       "profiler_setEnable",
                                       "profiler_start",
                                       "profiler_end",
                                       "profiler_writeLog",
                                       "getModulePath",
                                       "_BitScanForward",
                                       "itoa",
                                       "UnionRectLng",
                                       "bit_on",
                                       "bit_off",
                                       "bit_check",
                                       "qsort_win"};
    // The sets must be equal, so adding or dropping an export of the older build needs the same
    // change in this list. The order of the names does not matter.
    EXPECT_EQ(extra, own);
    // The message is built only when the check fails, so begin() is read only when there is a
    // first element.
    EXPECT_TRUE(missing.empty()) << "the engine's " << *missing.begin() << " is not exported";
}

// The older build's references to its own entries stay inside it although the newer build, loaded
// first, exports the same names.
TEST(LegacyLibrary, KeepsItsOwnAllocatorBesideTheNewerBuild) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    using AlignedMalloc = void* (*)(size_t, size_t, const char*, int);
    using Calloc = void* (*)(size_t, size_t, const char*, int);
    using Free = void (*)(void*, const char*, int);
    using Size = size_t (*)(void*, const char*, int);
    // dlsym carries no types, so these casts must match the real signatures, including the file
    // and line that end each one.
    auto olderAligned = reinterpret_cast<AlignedMalloc>(dlsym(lib.handle, "_aligned_malloc__"));
    auto olderCalloc = reinterpret_cast<Calloc>(dlsym(lib.handle, "calloc__"));
    auto olderFree = reinterpret_cast<Free>(dlsym(lib.handle, "free__"));
    auto olderSize = reinterpret_cast<Size>(dlsym(lib.handle, "msize__"));
    ASSERT_TRUE(olderAligned && olderCalloc && olderFree && olderSize);
    // The test program's own calloc__ comes from the newer build. A different address shows that
    // the handle led to the older copy.
    EXPECT_NE(reinterpret_cast<void*>(olderCalloc), reinterpret_cast<void*>(&calloc__));

    // The older build serves only 16-byte alignment; the newer one any.
    EXPECT_EQ(olderAligned(64, 32, __FILE__, __LINE__), nullptr);
    // The same request that the older build has just refused, 64 bytes aligned to 32, now goes to
    // the newer one, and the block returns to the allocator it came from.
    void* newer = _aligned_malloc__(64, 32, __FILE__, __LINE__);
    EXPECT_NE(newer, nullptr);
    free__(newer, __FILE__, __LINE__);

    // The older calloc__ zeroes through its own size query: the whole usable block is zero.
    auto* block = static_cast<unsigned char*>(olderCalloc(3, 7, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    // 3 * 7 = 21 bytes were asked for, but an allocator may round up. The zero check runs over the
    // reported size, so the bytes past 21 are covered too.
    const size_t usable = olderSize(block, __FILE__, __LINE__);
    EXPECT_GE(usable, 21u);
    for (size_t i = 0; i < usable; ++i)
        ASSERT_EQ(block[i], 0) << i;
    // Freed through the older build's pointer, since that build made the block.
    olderFree(block, __FILE__, __LINE__);
}
