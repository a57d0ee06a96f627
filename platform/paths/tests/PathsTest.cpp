/*
 * Checks the path functions against a test root that stands in for the user's home and runtime
 * folders, and against variables changed for a single test. EnvGuard puts each changed variable
 * back at the end of its scope, so one test's settings do not reach the next. The runtime, work
 * and temp tests create real folders and files.
 */
#include "qv/Paths.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::paths;

namespace {

struct EnvGuard {
    std::string name;
    std::string old;
    // Tells an unset variable from one set to an empty string, so the destructor can restore
    // either state.
    bool had;
    EnvGuard(const char* n, const char* value) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        // Copied before the change below, since setenv may invalidate the pointer from getenv.
        if (o) old = o;
        if (value)
            ::setenv(n, value, 1);
        else
            ::unsetenv(n);
    }
    ~EnvGuard() {
        if (had)
            ::setenv(name.c_str(), old.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

mode_t modeOf(const std::string& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // Drops the file-type bits, so the result compares directly with 0700.
    return st.st_mode & 07777;
}

} // namespace

TEST(Paths, FollowXdgVariablesAndTheSuiteSubPaths) {
    const std::string root = qv::testing::testRoot();
    EXPECT_EQ(homeDir(), root + "/home");
    EXPECT_EQ(applicationSupportDir(), root + "/home/.local/share");
    EXPECT_EQ(suiteSupportDir(), root + "/home/.local/share/Quelt/Quvindra Zove");
    EXPECT_EQ(logsDir(), root + "/home/.local/state/Quelt/Quvindra Zove");
    EXPECT_EQ(cachesDir(), root + "/home/.cache/Quelt/Quvindra Zove");
}

TEST(Paths, UnsetOrRelativeXdgVariablesFallBackToHome) {
    EnvGuard a("XDG_DATA_HOME", nullptr);
    EnvGuard b("XDG_CONFIG_HOME", "relative/config");
    EnvGuard c("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(dataHome(), homeDir() + "/.local/share");
    EXPECT_EQ(configHome(), homeDir() + "/.config");
    EXPECT_EQ(configDirs(), std::vector<std::string>{"/etc/xdg"});
}

TEST(Paths, DataDirsDropRelativeEntries) {
    EnvGuard a("XDG_DATA_DIRS", "/a:rel::/b/");
    // The slash of "/b/" stays: list entries are not stripped the way the single folders are.
    EXPECT_EQ(dataDirs(), (std::vector<std::string>{"/a", "/b/"}));
}

TEST(Paths, RuntimeAndWorkFoldersArePrivate) {
    const std::string rt = runtimeDir();
    // Holds only while run below the test root is a real folder owned by the effective user;
    // otherwise the cache path comes back.
    EXPECT_EQ(rt, qv::testing::testRoot() + "/run/quvindra");
    EXPECT_EQ(modeOf(rt), 0700u);
    EXPECT_EQ(modeOf(workDir()), 0700u);
}

TEST(Paths, RuntimeFolderOfAnotherOwnerIsNotUsed) {
    // A runtime folder that is a symlink (or not ours) is ignored in favour of our own cache.
    const std::string dir = qv::testing::makeTempDir("rt");
    const std::string link = dir + "/link";
    // The target is a folder, but the check looks at the link itself and so rejects it.
    ASSERT_EQ(::symlink("/tmp", link.c_str()), 0);
    EnvGuard a("XDG_RUNTIME_DIR", link.c_str());
    EXPECT_EQ(runtimeDir(), cachesDir() + "/run");
}

TEST(Paths, TempNamesAreUnique) {
    const std::string parent = qv::testing::makeTempDir("tmp");
    const std::string a = makeTempDir(parent, "job-");
    const std::string b = makeTempDir(parent, "job-");
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    std::string fa, fb;
    const int fda = makeTempFile(parent, "f-", &fa);
    const int fdb = makeTempFile(parent, "f-", &fb);
    ASSERT_GE(fda, 0);
    ASSERT_GE(fdb, 0);
    EXPECT_NE(fa, fb);
    ::close(fda);
    ::close(fdb);
}

TEST(Paths, ShareDirIsBesideTheBinaryUnlessOverridden) {
    // The path worked out from the binary and the fixed fallback both end in quvindra, so this
    // does not depend on where the build lies.
    EXPECT_EQ(lastPathComponent(shareDir()), "quvindra");
    EnvGuard a("QV_SHARE_DIR", "/opt/x/share/");
    EXPECT_EQ(resourceDir("QVLog"), "/opt/x/share/QVLog");
}

TEST(Paths, JoinAndLastComponent) {
    EXPECT_EQ(joinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(lastPathComponent("/x/y/QVLog.plist"), "QVLog.plist");
    EXPECT_EQ(lastPathComponent("/x/y/"), "y");
}
