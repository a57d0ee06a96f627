// Opening files in one chosen application through desktop entries of the test's own home, and the
// installed applications with their icons. Every entry is written before the desktop first reads
// them (it sees later ones only from its event loop).
#include "qv/workspace/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace qv::workspace;
namespace fs = std::filesystem;

namespace {

fs::path dataHome() {
    return std::getenv("XDG_DATA_HOME");
}
fs::path work() {
    return dataHome() / "launch-test";
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OpenWithApplication : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path apps = dataHome() / "applications";
        fs::create_directories(apps);
        fs::create_directories(work());
        // Writes each argument into a file of its own, then marks the end.
        const fs::path recorder = work() / "recorder";
        std::ofstream(recorder) << "#!/bin/sh\ni=0\nfor a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > '"
                                << work().string() << "/arg'$i; done\ntouch '" << work().string()
                                << "/done'\n";
        fs::permissions(recorder, fs::perms::owner_all);
        auto entry = [&](const std::string& id, const std::string& body) {
            std::ofstream(apps / id) << "[Desktop Entry]\nType=Application\n" << body;
        };
        entry("rec.desktop", "Name=Recorder\nExec=" + recorder.string() + " %F\nIcon=" +
                                 (work() / "rec.png").string() + "\nMimeType=application/pdf;\n");
        entry("themed.desktop", "Name=Themed\nExec=/bin/true %f\nIcon=themed-viewer\n");
        entry("hidden.desktop", "Name=Hidden\nExec=/bin/true %f\nNoDisplay=true\n");
        entry("gone.desktop", "Name=Gone\nExec=" + (work() / "no-such-program").string() + " %f\n");
        entry("broken.desktop", "Name=Broken\nExec=\"/bin/true %f\n");
    }
};

} // namespace

TEST_F(OpenWithApplication, FilesReachTheApplicationAsArgumentsWhateverTheirBytes) {
    // A newline, shell syntax and bytes that are not UTF-8 pass through unchanged and run nothing.
    const std::vector<std::string> paths = {(work() / "plain.pdf").string(),
                                            (work() / "two\nlines; touch pwned.pdf").string(),
                                            (work() / "latin\xe9$(id).pdf").string()};
    for (const auto& p : paths)
        std::ofstream(p) << "%PDF-1.4\n";
    for (const char* f : {"done", "arg1", "arg2", "arg3", "arg4"})
        fs::remove(work() / f);
    fs::remove(work() / "outside.desktop");
    std::string error;
    ASSERT_TRUE(openWithApplication("rec.desktop", paths, &error)) << error;
    for (int i = 0; i < 2000 && !fs::exists(work() / "done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(work() / "done"));
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(readAll(work() / ("arg" + std::to_string(i + 1))), paths[i]);
    EXPECT_FALSE(fs::exists(work() / "arg4"));
    EXPECT_FALSE(fs::exists(work() / "pwned.pdf"));

    // An entry outside the desktop's folders, named by its file.
    for (const char* f : {"done", "arg1", "arg2", "arg3"})
        fs::remove(work() / f);
    fs::copy_file(dataHome() / "applications" / "rec.desktop", work() / "outside.desktop");
    ASSERT_TRUE(openWithApplication((work() / "outside.desktop").string(), {paths[0]}, &error)) << error;
    for (int i = 0; i < 2000 && !fs::exists(work() / "done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readAll(work() / "arg1"), paths[0]);
    EXPECT_FALSE(fs::exists(work() / "arg2"));
}

// An application started without a file gets no argument; an entry that cannot start fails.
TEST_F(OpenWithApplication, AnApplicationStartsWithoutAFile) {
    for (const char* f : {"done", "arg1"})
        fs::remove(work() / f);
    std::string error;
    ASSERT_TRUE(openApplication("rec.desktop", &error)) << error;
    for (int i = 0; i < 2000 && !fs::exists(work() / "done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(work() / "done"));
    EXPECT_FALSE(fs::exists(work() / "arg1"));
    for (const char* id : {"gone.desktop", "broken.desktop", "unknown.desktop"}) {
        error.clear();
        EXPECT_FALSE(openApplication(id, &error)) << id;
        EXPECT_FALSE(error.empty()) << id;
    }
}

TEST_F(OpenWithApplication, UnusableEntriesAndNamesFailWithAnError) {
    const std::string file = (work() / "plain.pdf").string();
    std::ofstream(file) << "%PDF-1.4\n";
    struct Case {
        std::string desktopId;
        std::vector<std::string> paths;
    } cases[] = {
        {"gone.desktop", {file}},          // its program is missing
        {"broken.desktop", {file}},        // an Exec line that does not parse
        {"unknown.desktop", {file}},       // no entry
        {"rec.desktop", {"relative.pdf"}}, // not an absolute path
        {"rec.desktop", {}},               // nothing to open
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(openWithApplication(c.desktopId, c.paths, &error)) << c.desktopId;
        EXPECT_FALSE(error.empty()) << c.desktopId;
    }
}

TEST_F(OpenWithApplication, InstalledApplicationsAreListedByNameWithTheirIcons) {
    const auto apps = installedApplications();
    auto find = [&](const std::string& id) {
        return std::find_if(apps.begin(), apps.end(),
                            [&](const Application& a) { return a.desktopId == id; });
    };
    ASSERT_NE(find("rec.desktop"), apps.end());
    ASSERT_NE(find("themed.desktop"), apps.end());
    EXPECT_EQ(find("hidden.desktop"), apps.end());
    EXPECT_EQ(find("gone.desktop"), apps.end());
    EXPECT_LT(find("rec.desktop"), find("themed.desktop"));
    EXPECT_EQ(find("rec.desktop")->icon, (work() / "rec.png").string());
    EXPECT_EQ(find("themed.desktop")->icon, "themed-viewer");
    EXPECT_EQ(applicationForDesktopId("themed.desktop")->icon, "themed-viewer");
}
