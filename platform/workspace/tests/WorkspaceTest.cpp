// The table between stored type identifiers and MIME types, and a desktop entry of the test's own.
#include "qv/workspace/Workspace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace qv::workspace;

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
