// The table between stored type identifiers and MIME types, and a desktop entry of the test's own.
#include "qv/workspace/Workspace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace qv::workspace;

// Files open in the default application of their type, one start per application with all its
// files; a file without an application is reported and the others open all the same. First in the
// file: the desktop reads its entries once and sees later ones only from its event loop.
TEST(Workspace, FilesOpenInTheirDefaultApplication) {
    const std::filesystem::path data = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path work = data / "open-test";
    // The desktop's folders hold the system's types and none of the system's programs (an image
    // viewer there claims files of any type).
    std::filesystem::create_directories(data / "system");
    std::filesystem::create_directory_symlink("/usr/share/mime", data / "system" / "mime");
    ::setenv("XDG_DATA_DIRS", (data / "system").c_str(), 1);
    std::filesystem::create_directories(data / "applications");
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(work);
    const auto recorder = work / "recorder";
    const auto record = work / "record.txt";
    std::ofstream(recorder) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << record.string()
                            << ".part'; done\nmv '" << record.string() << ".part' '" << record.string()
                            << "'\n";
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    std::ofstream(data / "applications" / "qvrecorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string()
        << " %F\nMimeType=application/pdf;\n";
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\napplication/pdf=qvrecorder.desktop\n";
    const auto a = work / "a.pdf";
    const auto b = work / "b.pdf";
    const auto odd = work / "blob.qvnoapp";
    std::ofstream(a) << "%PDF-1.4\n";
    std::ofstream(b) << "%PDF-1.4\n";
    std::ofstream(odd) << std::string(64, '\x01');

    std::string error;
    EXPECT_FALSE(openWithDefaultApplications({a.string(), odd.string(), b.string()}, &error));
    EXPECT_NE(error.find("blob.qvnoapp"), std::string::npos) << error;
    // The recorder runs on its own: wait (bounded) for its record.
    for (int i = 0; i < 2000 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(record)) << error;
    std::ifstream in(record);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, a.string());
    EXPECT_EQ(second, b.string());
    EXPECT_FALSE(std::getline(in, third));
}

TEST(Workspace, TypeIdentifiersAndMimeTypesMapBothWays) {
    EXPECT_EQ(typeIdentifierForMime("application/pdf"), "com.adobe.pdf");
    EXPECT_EQ(mimeForTypeIdentifier("public.jpeg"), "image/jpeg");
    EXPECT_FALSE(typeIdentifierForMime("application/x-unknown"));
    EXPECT_FALSE(mimeForTypeIdentifier("public.unknown"));
}

TEST(Workspace, AnEntryFileDescribesItsApplication) {
    const std::filesystem::path home = std::getenv("XDG_DATA_HOME");
    std::filesystem::create_directories(home / "applications");
    const auto entry = home / "applications" / "probe.desktop";
    std::ofstream(entry)
        << "[Desktop Entry]\nType=Application\nName=Probe\nExec=/bin/true %f\nMimeType=text/x-probe;\n";
    const auto app = applicationAt(entry.string());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Probe");
    EXPECT_EQ(app->executable, "/bin/true");
    EXPECT_FALSE(applicationAt((home / "none.desktop").string()));
}

// Mounting asks GIO for the scheme's backend first: an address without one, or without a scheme,
// fails with its reason and no folder.
TEST(Workspace, MountingNeedsABackendForTheScheme) {
    EXPECT_TRUE(canMountScheme("file"));
    EXPECT_FALSE(canMountScheme("nosuchscheme"));
    std::string path = "stale", error;
    EXPECT_EQ(mountLocation("nosuchscheme://host/share", "ann", "pw", {}, &path, &error), kMountNotSupported);
    EXPECT_TRUE(path.empty());
    EXPECT_NE(error.find("nosuchscheme"), std::string::npos) << error;
    EXPECT_EQ(mountLocation("host/share", {}, {}, {}, &path, &error), kMountFailed);
    EXPECT_FALSE(error.empty());
}
