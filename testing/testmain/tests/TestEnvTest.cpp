// What every test program gets from the shared test main: nothing of the user's session.
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Turns an unset variable into an empty string, which fails the folder check below because "/"
// doesn't start with the root.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

TEST(TestEnvironment, HasNothingOfTheUsersSession) {
    const std::string root = qv::testing::testRoot() + "/";
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS", "TMPDIR"})
        EXPECT_EQ((env(name) + "/").rfind(root, 0), 0u) << name << "=" << env(name);
    for (const char* name :
         {"DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        EXPECT_EQ(std::getenv(name), nullptr) << name;

    // Programs run by name come from outside the user's home.
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const std::string home = std::string(pw->pw_dir) + "/";
    // The added colon lets the loop find the last entry too.
    const std::string path = env("PATH") + ":";
    EXPECT_FALSE(path.empty());
    for (size_t start = 0, colon; (colon = path.find(':', start)) != std::string::npos; start = colon + 1) {
        const std::string entry = path.substr(start, colon - start) + "/";
        EXPECT_EQ(entry[0], '/') << "PATH=" << path;
        // A home of "/" would contain every absolute path, so the check is skipped then.
        if (home != "//") {
            EXPECT_NE(entry.rfind(home, 0), 0u) << "PATH=" << path;
        }
    }
}

} // namespace
