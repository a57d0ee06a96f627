// The detector's three entries as a caller binds them: the built library copied into a folder of its
// own, with the helper and primitive libraries beside it and a "dic" folder holding a stand-in of the
// older engine build and small models written here.
#include "DetectorSupport.h"

#include <qv/orientlegacy/TryDetectOrientation.h>
#include <qv/testing/Exports.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks loading, failure and release of the detector through its exported entries, with a fake
// engine and tiny models in place of the real ones. The suite setup opens the library once from a
// folder of its own, and Restore puts that folder into its working state. The fake engine appends
// its starts and ends to a log that EngineEvents counts, while HelpersLoaded asks the loader which
// libraries of the folder are still mapped. TearDown finalises and then restores, so a test may
// break the folder freely.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Least significant byte first: 0x3f000000 is written as 00 00 00 3f.
void Put(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A script model in the file's layout: feature family 0 (vertical cuts of 4 bins) with 4 values, no
// projection, a two-layer
// network of 4 inputs and `classes` outputs.
std::vector<uint8_t> ScriptModel(int32_t classes) {
    std::vector<uint8_t> b;
    for (int i = 0; i < 18; ++i)
        Put(b, i == 2 || i == 11 ? 4u : 0u);
    // The cast turns -1 into 0xffffffff, the same four bytes as the signed value.
    for (int32_t v : {0, 4, 2, classes, -1})
        Put(b, uint32_t(v));
    Put(b, 2);
    Put(b, 4);
    Put(b, uint32_t(classes));
    // Five floats for each output, one for each of the 4 inputs and one more, so 5 classes give
    // 25. The max keeps a negative class count from reaching the product; 0 classes write no
    // weights.
    for (int i = 0; i < std::max(classes, 0) * 5; ++i)
        Put(b, 0x3f000000u); // 0.5f
    return b;
}

void WriteSettings(const fs::path& path, int logMode) {
    std::ofstream out(path, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>COMMON</key><dict>"
        << "<key>LogMode</key><integer>" << logMode << "</integer></dict></dict></plist>\n";
}

std::vector<std::string> LoadedUnder(const std::string& folder) {
    // dl_iterate_phdr passes a single pointer to its callback, so the prefix to look for and the
    // list to fill travel together.
    std::pair<std::string, std::vector<std::string>> found{folder, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* list = static_cast<std::pair<std::string, std::vector<std::string>>*>(data);
            if (info->dlpi_name != nullptr &&
                std::strncmp(info->dlpi_name, list->first.c_str(), list->first.size()) == 0)
                list->second.emplace_back(info->dlpi_name);
            // 0 continues the walk; another value would stop it at this object.
            return 0;
        },
        &found);
    return found.second;
}

class Entries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        unsetenv("QV_LIBRARY_DIR");
        module_ = fs::path(std::getenv("TMPDIR")) / "tryzarn-module";
        fs::create_directories(module_ / "dic");
        fs::copy_file(TRYZARN_LIBRARY, module_ / "libTryZarnDetectOrientation.so");
        // Beside the module folder, not in it, so the log is no part of the folder under test.
        engineLog_ = (module_.parent_path() / "engine.log").string();
        // The fake engine looks this variable up whenever it notes an event, so it must be set
        // before the first initialise.
        setenv("TRYZARN_FAKE_ENGINE_LOG", engineLog_.c_str(), 1);
        Restore();
        handle_ = dlopen((module_ / "libTryZarnDetectOrientation.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        init_ = reinterpret_cast<decltype(init_)>(dlsym(handle_, "InitializeDetectOrientation"));
        detect_ = reinterpret_cast<decltype(detect_)>(dlsym(handle_, "DetectOrientation"));
        fini_ = reinterpret_cast<decltype(fini_)>(dlsym(handle_, "FinalizeDetectOrientation"));
        ASSERT_TRUE(init_ && detect_ && fini_);
    }

    // The folder as installed.
    static void Restore() {
        const auto link = [](const char* target, const fs::path& at) {
            // create_symlink fails on an existing name, while remove accepts a missing one; this
            // way the link can be renewed whether or not a test deleted it.
            fs::remove(at);
            fs::create_symlink(target, at);
        };
        link(TRYZARN_HELPER, module_ / "libZarnHelper.so");
        link(TRYZARN_PRIMITIVES, module_ / "libpixelopencv.so");
        // Overwrites, because a test may have put another engine library under this name.
        fs::copy_file(TRYZARN_ENGINE_FULL, module_ / "dic/libglyphreadlegacy.so",
                      fs::copy_options::overwrite_existing);
        WriteFile(module_ / "dic/model.dat", zarntest::DetectorModel());
        WriteFile(module_ / "dic/lang_model.dat", ScriptModel(5));
        unsetenv("TRYZARN_FAKE_ENGINE_INIT");
    }

    void TearDown() override {
        // Finalise comes first: Restore rewrites the engine library in place, which must not
        // happen while the process still has it mapped.
        fini_();
        Restore();
    }

    // Counts the log lines that start with the given word; a log that does not exist yet counts as
    // 0. The log is not emptied between tests, so callers compare the counts before and after a
    // step.
    static int EngineEvents(const char* what) {
        std::ifstream in(engineLog_);
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.rfind(what, 0) == 0;
        return n;
    }

    // The objects of the module folder the process holds besides the detector itself.
    static std::vector<std::string> HelpersLoaded() {
        // The slash at the end keeps a folder whose name merely begins like this one from
        // matching.
        std::vector<std::string> all = LoadedUnder(module_.string() + "/"), others;
        for (const auto& name : all)
            if (fs::path(name).filename() != "libTryZarnDetectOrientation.so") others.push_back(name);
        return others;
    }

    static int Detect(const ZarnImageInfo* image, int32_t& direction, int32_t& script) {
        // Neither output is expected to be 7, so an entry that leaves one unwritten is noticed.
        direction = 7;
        script = 7;
        return detect_(image, &direction, &script);
    }

    static inline fs::path module_;
    static inline std::string engineLog_;
    static inline void* handle_ = nullptr;
    static inline int32_t (*init_)() = nullptr;
    static inline int32_t (*detect_)(const ZarnImageInfo*, int32_t*, int32_t*) = nullptr;
    static inline int32_t (*fini_)() = nullptr;
};

// The record points into the page's own vector, so a page is used where it was built: the record
// in a copy would still point at the first page's pixels. The buffer covers rowBytes, not the
// width, for each row.
struct Page {
    std::vector<uint8_t> pixels;
    ZarnImageInfo info{};
    Page(int w, int h, int rowBytes) : pixels(size_t(rowBytes) * size_t(h), 255) {
        info.infoSize = sizeof info;
        info.depth = 8;
        info.resolution = 300;
        info.width = w;
        info.height = h;
        info.rowbytes = rowBytes;
        info.data = pixels.data();
    }
};

TEST_F(Entries, ExportsItsThreeEntriesOnly) {
    const auto found = qv::testing::definedExports(TRYZARN_LIBRARY);
    if (!found) GTEST_SKIP() << "nm not available";
    // The whole list has to match, so an additional export fails as well as a missing one.
    EXPECT_EQ(*found, qv::testing::readNameList(TRYZARN_EXPORTS_FILE));
}

TEST_F(Entries, DetectWithoutInitialiseAndFinaliseWithoutInitialise) {
    Page page(64, 64, 64);
    int32_t direction = 0, script = 0;
    EXPECT_EQ(Detect(&page.info, direction, script), kTryDetectFailed);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(script, -1);
    const int ends = EngineEvents("end");
    EXPECT_EQ(fini_(), 0);
    EXPECT_EQ(EngineEvents("end"), ends) << "finalise released an engine it never made";
    EXPECT_TRUE(HelpersLoaded().empty());
}

TEST_F(Entries, InitialiseLoadsOnceUntilFinalised) {
    const int inits = EngineEvents("init");
    ASSERT_EQ(init_(), 0);
    EXPECT_EQ(init_(), 0);
    EXPECT_EQ(EngineEvents("init"), inits + 1) << "a second initialise loaded the engine again";
    // The engine was given the dictionary files of the "dic" folder.
    std::ifstream in(engineLog_);
    std::string last, line;
    while (std::getline(in, line))
        if (line.rfind("init", 0) == 0) last = line;
    // The fake engine logs the path it received after the word init, so the last such line shows
    // what this initialise passed on.
    EXPECT_EQ(last, "init " + (module_ / "dic/3all_reduceM.evc").string());
    const std::set<std::string> loaded = [] {
        std::set<std::string> names;
        for (const auto& n : HelpersLoaded())
            names.insert(fs::path(n).lexically_relative(module_).string());
        return names;
    }();
    EXPECT_EQ(loaded,
              (std::set<std::string>{"dic/libglyphreadlegacy.so", "libZarnHelper.so", "libpixelopencv.so"}));

    const int ends = EngineEvents("end");
    EXPECT_EQ(fini_(), 0);
    EXPECT_EQ(EngineEvents("end"), ends + 1);
    EXPECT_TRUE(HelpersLoaded().empty());
    Page page(64, 64, 64);
    int32_t direction = 0, script = 0;
    EXPECT_EQ(Detect(&page.info, direction, script), kTryDetectFailed) << "detection after finalise";
    EXPECT_EQ(direction, -1);

    ASSERT_EQ(init_(), 0);
    // Two loads since the start of the test: the initialise on a loaded detector added none.
    EXPECT_EQ(EngineEvents("init"), inits + 2) << "initialise after finalise did not load again";
    EXPECT_EQ(HelpersLoaded().size(), 3u);
}

TEST_F(Entries, BrokenFoldersFailInitialiseAndLeaveNothingLoaded) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        int32_t expected;
    };
    const auto removeFile = [](const char* name) { return [name] { fs::remove(module_ / name); }; };
    const auto writeFile = [](const char* name, std::vector<uint8_t> bytes) {
        // Captures name and bytes by value, because the step runs long after the parameters are
        // gone.
        return [name, bytes] { WriteFile(module_ / name, bytes); };
    };
    std::vector<uint8_t> truncatedDetector = zarntest::DetectorModel();
    truncatedDetector.resize(10);
    std::vector<uint8_t> truncatedScript = ScriptModel(5);
    // One byte short: the last weight of the network is incomplete.
    truncatedScript.pop_back();
    const Case cases[] = {
        {"helper library missing", removeFile("libZarnHelper.so"), kTryNoHelper},
        {"helper function missing",
         [] {
             fs::remove(module_ / "libZarnHelper.so");
             // The primitive library takes the helper's name, so opening succeeds and the failure
             // comes from the function lookup, with a status of its own.
             fs::create_symlink(TRYZARN_PRIMITIVES, module_ / "libZarnHelper.so");
         },
         kTryHelperName},
        {"primitive library missing", removeFile("libpixelopencv.so"), kTryPrimitives},
        {"engine library missing", removeFile("dic/libglyphreadlegacy.so"), kTryNoEngine},
        {"engine entry missing",
         [] {
             fs::copy_file(TRYZARN_ENGINE_PARTIAL, module_ / "dic/libglyphreadlegacy.so",
                           fs::copy_options::overwrite_existing);
         },
         kTryNoEngine},
        {"engine refuses its dictionaries", [] { setenv("TRYZARN_FAKE_ENGINE_INIT", "0x20001", 1); },
         kTryNoEngine},
        {"text detector model missing", removeFile("dic/model.dat"), kTryNoEngine},
        {"text detector model truncated", writeFile("dic/model.dat", truncatedDetector), kTryNoEngine},
        {"script model missing", removeFile("dic/lang_model.dat"), kTryNoEngine},
        {"script model truncated", writeFile("dic/lang_model.dat", truncatedScript), kTryNoEngine},
        {"script model without classes", writeFile("dic/lang_model.dat", ScriptModel(0)), kTryNoEngine},
    };
    Page page(64, 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is changed while the detector is finalised, so the libraries being replaced
        // are not in use.
        c.breakIt();
        const int inits = EngineEvents("init"), ends = EngineEvents("end");
        EXPECT_EQ(init_(), c.expected);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(HelpersLoaded().empty()) << HelpersLoaded().front();
        // An engine started on the way was ended again.
        EXPECT_EQ(EngineEvents("init") - inits, EngineEvents("end") - ends);
        int32_t direction = 0, script = 0;
        EXPECT_EQ(Detect(&page.info, direction, script), kTryDetectFailed);
        EXPECT_EQ(direction, -1);
        EXPECT_EQ(script, -1);
        EXPECT_EQ(fini_(), 0);
        // Needed inside the loop, since TearDown runs once after the last case and the next one
        // must begin with a whole folder.
        Restore();
        EXPECT_EQ(init_(), 0) << "the mended folder does not load";
        EXPECT_EQ(fini_(), 0);
    }
}

TEST_F(Entries, ImageRecordsAreCheckedBeforeAPixelIsRead) {
    ASSERT_EQ(init_(), 0);
    int32_t direction = 0, script = 0;
    EXPECT_EQ(Detect(nullptr, direction, script), kTryDetectFailed);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(script, -1);
    struct Case {
        const char* what;
        int w, h, rowBytes;
        bool data;
    };
    for (const Case& c :
         {Case{"no pixels", 16, 16, 16, false}, Case{"no width", 0, 16, 16, true},
          Case{"no height", 16, 0, 16, true}, Case{"rows shorter than the width", 16, 16, 15, true},
          Case{"negative width", -4, 16, 16, true}}) {
        SCOPED_TRACE(c.what);
        // The buffer remains a valid 16 by 16 page; the case alters just the record that describes
        // it.
        Page page(16, 16, 16);
        page.info.width = c.w;
        page.info.height = c.h;
        page.info.rowbytes = c.rowBytes;
        if (!c.data) page.info.data = nullptr;
        EXPECT_EQ(Detect(&page.info, direction, script), kTryDetectFailed);
        EXPECT_EQ(direction, -1);
        EXPECT_EQ(script, -1);
    }
    // The valid counterpart: rows of 208 bytes for 200 pixels are accepted.
    Page blank(200, 120, 208);
    EXPECT_EQ(Detect(&blank.info, direction, script), 0);
    EXPECT_EQ(direction, -1) << "a blank page has no direction";
    EXPECT_EQ(script, -1);
    int32_t only = 0;
    // Called directly, since Detect passes both outputs. The missing script pointer fails the
    // call, yet the direction is still set to -1.
    EXPECT_EQ(detect_(&blank.info, &only, nullptr), kTryDetectFailed);
    EXPECT_EQ(only, -1);
}

TEST_F(Entries, TheSettingsFileIsReadBesideTheLibraryOnly) {
    const fs::path logs = std::getenv("XDG_STATE_HOME");
    const auto logFiles = [&] {
        int n = 0;
        if (fs::exists(logs))
            for (const auto& e : fs::recursive_directory_iterator(logs))
                n += e.path().filename() == "TryZarnDetectOrientation.log";
        return n;
    };
    // Deletes the whole folder that XDG_STATE_HOME names, so the variable must point to a place
    // made for the tests. Logs of earlier runs would otherwise be counted.
    fs::remove_all(logs);
    // A settings file in the current folder is not the library's.
    const fs::path cwd = fs::current_path();
    const fs::path elsewhere = module_.parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    WriteSettings(elsewhere / "TryZarnDetectOrientation.plist", 1);
    fs::current_path(elsewhere);
    EXPECT_EQ(init_(), 0);
    EXPECT_EQ(fini_(), 0);
    EXPECT_EQ(logFiles(), 0);
    // Beside the library it switches the log on, in the user's log folder.
    WriteSettings(module_ / "TryZarnDetectOrientation.plist", 1);
    EXPECT_EQ(init_(), 0);
    EXPECT_EQ(fini_(), 0);
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    fs::current_path(cwd);
    // Restore does not remove this file, and the log would stay on in later tests.
    fs::remove(module_ / "TryZarnDetectOrientation.plist");
    EXPECT_EQ(logFiles(), 1);
    EXPECT_FALSE(fs::exists(module_ / "ZarnLog"));
    EXPECT_FALSE(fs::exists(elsewhere / "ZarnLog"));
}

} // namespace
