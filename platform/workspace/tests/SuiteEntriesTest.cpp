// The suite's desktop entries as scripts/desktop-entries.sh writes them, read by the desktop (GIO):
// they start the suite's own programs whatever their folder is called, stand in where the desktop
// has no program for a type and nowhere else, and their install leaves the user's own entries and
// choices as they are. The desktop's entries of this test's home are written before it first reads
// them (it sees later ones only from its event loop); the installs run with homes of their own.
#include "qv/workspace/Workspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace qv::workspace;
namespace fs = std::filesystem;

namespace {

constexpr char kViewerId[] = "jp.co.quelt.Quvindra.Viewer.desktop";
constexpr char kHomeId[] = "jp.co.quelt.QuvindraDazu.desktop";

fs::path dataHome() {
    return std::getenv("XDG_DATA_HOME");
}
fs::path work() {
    return dataHome() / "suite-entries-test";
}
// A program folder whose name holds what a desktop entry's Exec line quotes or escapes.
fs::path oddBin() {
    return work() / "my \"build\" $HOME `id` back\\slash" / "bin";
}
fs::path share() {
    return work() / "share";
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a program to its end with these variables set; its exit status, and what it wrote to
// its standard output in `out`.
int run(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
        std::string* out = nullptr) {
    const fs::path output = work() / "run-output";
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::FILE* f = std::freopen(output.c_str(), "w", stdout);
        if (!f) ::_exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out) *out = readAll(output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitForFile(const fs::path& file) {
    // Bounded: a start of a small script, on a loaded machine.
    for (int i = 0; i < 3000 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(file);
}

class SuiteEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::create_directories(oddBin());
        // The suite's programs: each writes the name it was started by and its arguments.
        for (const char* program : {"QuvindraDazuMain", "Quvindra Viewer"}) {
            const fs::path p = oddBin() / program;
            std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << work().string() << "/"
                             << program << ".part'\nmv '" << work().string() << "/" << program << ".part' '"
                             << work().string() << "/" << program << ".args'\n";
            fs::permissions(p, fs::perms::owner_all);
        }
        // The desktop's folders: the system's types, no system program; its program for JPEG
        // pictures, none for PDF documents.
        const fs::path system = work() / "system";
        fs::create_directories(system);
        fs::create_directory_symlink("/usr/share/mime", system / "mime");
        ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
        const fs::path apps = dataHome() / "applications";
        fs::create_directories(apps);
        std::ofstream(apps / "other.desktop")
            << "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\nMimeType=image/jpeg;\n";
        // The desktop finds programs for a type in the folder's cache only.
        refreshed_ = run({"update-desktop-database", apps.string()}, {}) == 0;
        ::setenv("QV_SHARE_DIR", share().c_str(), 1);
        ASSERT_EQ(run({"bash", QV_DESKTOP_ENTRIES_SCRIPT, "write", oddBin().string(),
                       (share() / "applications").string()},
                      {}),
                  0);
    }
    static void TearDownTestSuite() { ::unsetenv("QV_SHARE_DIR"); }
    static inline bool refreshed_ = false;
    // What the program was started with, once it was; empty when it was not.
    static std::vector<std::string> startedWith(const std::string& program) {
        const fs::path args = work() / (program + ".args");
        if (!waitForFile(args)) return {};
        std::vector<std::string> lines;
        std::istringstream in(readAll(args));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        fs::remove(args);
        return lines;
    }
};

} // namespace

TEST_F(SuiteEntries, StartTheSuitesProgramsWhateverTheirFolderIsCalled) {
    const fs::path pdf = work() / "scan one.pdf";
    std::ofstream(pdf) << "%PDF-1.4\n";
    std::string error;
    ASSERT_TRUE(openWithApplication((share() / "applications" / kViewerId).string(), {pdf.string()}, &error))
        << error;
    EXPECT_EQ(startedWith("Quvindra Viewer"),
              (std::vector<std::string>{(oddBin() / "Quvindra Viewer").string(), pdf.string()}));
    // The home application takes the addresses of its scheme.
    ASSERT_TRUE(openUriWithApplication((share() / "applications" / kHomeId).string(),
                                       "quvindrahome://reply?c=1", &error))
        << error;
    EXPECT_EQ(
        startedWith("QuvindraDazuMain"),
        (std::vector<std::string>{(oddBin() / "QuvindraDazuMain").string(), "quvindrahome://reply?c=1"}));
    // Programs that are not built get no entry.
    EXPECT_FALSE(fs::exists(share() / "applications" / "jp.co.quelt.ActionPicker.desktop"));

    // A folder no entry can name gets none, and says why.
    const fs::path percent = work() / "100% done" / "bin";
    fs::create_directories(percent);
    fs::copy_file(oddBin() / "Quvindra Viewer", percent / "Quvindra Viewer");
    EXPECT_NE(
        run({"bash", QV_DESKTOP_ENTRIES_SCRIPT, "write", percent.string(), (work() / "percent").string()},
            {}),
        0);
    EXPECT_FALSE(fs::exists(work() / "percent" / kViewerId));
}

TEST_F(SuiteEntries, StandInOnlyWhereTheDesktopHasNoProgram) {
    if (!refreshed_) GTEST_SKIP() << "update-desktop-database (desktop-file-utils) is not installed";
    const auto pdfDefault = defaultApplicationForType("application/pdf");
    ASSERT_TRUE(pdfDefault);
    EXPECT_EQ(pdfDefault->desktopId, kViewerId);
    const auto pdfApps = applicationsForType("application/pdf");
    ASSERT_EQ(pdfApps.size(), 1u);
    EXPECT_EQ(pdfApps[0].desktopId, kViewerId);
    EXPECT_EQ(pdfApps[0].name, "Quvindra Viewer");
    EXPECT_EQ(applicationForDesktopId(kViewerId)->name, "Quvindra Viewer");

    // The desktop's own program keeps its type.
    EXPECT_EQ(defaultApplicationForType("image/jpeg")->desktopId, "other.desktop");
    for (const Application& app : applicationsForType("image/jpeg"))
        EXPECT_NE(app.desktopId, kViewerId);
    // A type nothing opens stays without a program.
    EXPECT_FALSE(defaultApplicationForType("text/x-nothing-opens-this"));

    // Open: the document goes to the suite's viewer, by its own path.
    const fs::path pdf = work() / "letter.pdf";
    std::ofstream(pdf) << "%PDF-1.4\n%%EOF\n";
    std::string error;
    ASSERT_TRUE(openWithDefaultApplications({pdf.string()}, &error)) << error;
    EXPECT_EQ(startedWith("Quvindra Viewer"),
              (std::vector<std::string>{(oddBin() / "Quvindra Viewer").string(), pdf.string()}));
    // ... and by the desktop id the desktop does not know yet.
    ASSERT_TRUE(openWithApplication(kViewerId, {pdf.string()}, &error)) << error;
    EXPECT_EQ(startedWith("Quvindra Viewer").size(), 2u);
}

TEST_F(SuiteEntries, InstallKeepsTheUsersOwnEntriesAndChoices) {
    for (const char* tool : {"update-desktop-database", "xdg-mime"})
        if (run({"sh", "-c", std::string("command -v ") + tool}, {}) != 0)
            GTEST_SKIP() << tool << " is not installed (desktop-file-utils, xdg-utils)";
    struct Case {
        const char* what;
        bool ownViewerEntry;    // the user's own file of the viewer's entry name
        const char* schemeUser; // the user's program for the suite's scheme
    } cases[] = {
        {"a fresh home", false, nullptr},
        {"a home with the user's own entry and scheme program", true, "mine.desktop"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = work() / ("install-" + std::to_string(++n));
        const fs::path apps = home / "data" / "applications";
        fs::create_directories(apps);
        fs::create_directories(home / "config");
        const std::string own = "[Desktop Entry]\nType=Application\nName=My viewer\nExec=/bin/true %f\n";
        if (c.ownViewerEntry) std::ofstream(apps / kViewerId) << own;
        if (c.schemeUser) {
            std::ofstream(apps / c.schemeUser)
                << "[Desktop Entry]\nType=Application\nName=Mine\nExec=/bin/true "
                   "%u\nMimeType=x-scheme-handler/quvindrahome;\n";
            std::ofstream(home / "config" / "mimeapps.list")
                << "[Default Applications]\nx-scheme-handler/quvindrahome=" << c.schemeUser << "\n";
        }
        const std::vector<std::pair<std::string, std::string>> env{
            {"HOME", home.string()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_DATA_DIRS", (home / "none").string()},
            {"XDG_CONFIG_DIRS", (home / "none").string()},
            {"XDG_CURRENT_DESKTOP", "X-Generic"}};
        const std::string installed = (apps / kHomeId).string();
        ASSERT_EQ(run({"bash", QV_DESKTOP_ENTRIES_SCRIPT, "install", oddBin().string()}, env), 0);
        ASSERT_TRUE(fs::exists(installed));
        std::string answer;
        run({"xdg-mime", "query", "default", "x-scheme-handler/quvindrahome"}, env, &answer);
        EXPECT_EQ(answer, std::string(c.schemeUser ? c.schemeUser : kHomeId) + "\n");
        run({"xdg-mime", "query", "default", "application/pdf"}, env, &answer);
        if (c.ownViewerEntry) {
            EXPECT_EQ(readAll(apps / kViewerId), own);
        } else {
            EXPECT_EQ(answer, std::string(kViewerId) + "\n");
            // The refreshed cache names the viewer for its types.
            EXPECT_NE(readAll(apps / "mimeinfo.cache").find("application/pdf=" + std::string(kViewerId)),
                      std::string::npos);
        }
        // Nothing but the scheme ever becomes a default.
        const std::string choices = readAll(home / "config" / "mimeapps.list");
        EXPECT_EQ(choices.find("application/pdf"), std::string::npos) << choices;
        EXPECT_EQ(choices.find("image/jpeg"), std::string::npos) << choices;
        // A second install replaces the suite's entries and still leaves the user's own.
        ASSERT_EQ(run({"bash", QV_DESKTOP_ENTRIES_SCRIPT, "install", oddBin().string()}, env), 0);
        if (c.ownViewerEntry) {
            EXPECT_EQ(readAll(apps / kViewerId), own);
        }
    }
}
