#include "qv/bookmark/Bookmark.h"
#include "qv/fs/Fs.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = qv::fs;
namespace bm = qv::bookmark;

namespace {

class BookmarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qvbookmark-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/page.pdf";
        std::ofstream(file) << "pdf";
    }
    void TearDown() override { fs::removeTree(dir); }
    std::string dir, file;
};

TEST_F(BookmarkTest, ResolvesWhereTheFileIsNow) {
    auto data = bm::create(file);
    ASSERT_TRUE(data);
    EXPECT_EQ(bm::resolve(*data), file);
    // Renamed within its folder: found by its inode.
    ASSERT_FALSE(fs::renameNoReplace(file, dir + "/renamed.pdf"));
    EXPECT_EQ(bm::resolve(*data), dir + "/renamed.pdf");
    // Moved out of its folder and nothing left under the name: no path.
    ASSERT_FALSE(fs::makeDir(dir + "/elsewhere"));
    ASSERT_FALSE(fs::renameNoReplace(dir + "/renamed.pdf", dir + "/elsewhere/x.pdf"));
    EXPECT_EQ(bm::resolve(*data), std::nullopt);
    // Replaced under its old name: the name holds.
    std::ofstream(file) << "new";
    EXPECT_EQ(bm::resolve(*data), file);
}

// A bookmark file answered again (as on every selection change) gives what reading it anew gives:
// after a rename of its item, a move away, a rewrite of the file for another item, and a removal.
TEST_F(BookmarkTest, ABookmarkFileResolvedAgainFollowsItsItemAndItsData) {
    const std::string bookmark = dir + "/page.bookmark";
    auto write = [&](const std::string& item) {
        const auto data = bm::create(item);
        ASSERT_TRUE(data);
        std::ofstream(bookmark, std::ios::binary | std::ios::trunc) << *data;
    };
    write(file);
    EXPECT_EQ(bm::resolveFile(bookmark), file);
    EXPECT_EQ(bm::resolveFile(bookmark), file);
    ASSERT_FALSE(fs::renameNoReplace(file, dir + "/renamed.pdf"));
    EXPECT_EQ(bm::resolveFile(bookmark), dir + "/renamed.pdf");
    ASSERT_FALSE(fs::makeDir(dir + "/elsewhere"));
    ASSERT_FALSE(fs::renameNoReplace(dir + "/renamed.pdf", dir + "/elsewhere/x.pdf"));
    EXPECT_EQ(bm::resolveFile(bookmark), std::nullopt);
    const std::string other = dir + "/other.pdf";
    std::ofstream(other) << "other";
    EXPECT_EQ(bm::resolveFile(bookmark), std::nullopt);
    write(other);
    EXPECT_EQ(bm::resolveFile(bookmark), other);
    ASSERT_EQ(::unlink(bookmark.c_str()), 0);
    EXPECT_EQ(bm::resolveFile(bookmark), std::nullopt);
}

// However the bookmark file itself changes after its answer was kept (rewritten in place for an
// item of a name as long, replaced by a rename, moved away, removed and made again), the next
// answer is what reading the file anew gives.
TEST_F(BookmarkTest, AKeptAnswerFollowsEachChangeOfTheBookmarkFile) {
    const std::string bookmark = dir + "/page.bookmark", twin = dir + "/pag2.pdf";
    std::ofstream(twin) << "twin";
    auto dataFor = [](const std::string& item) { return bm::create(item).value_or(std::string()); };
    auto writeAt = [](const std::string& at, const std::string& data) {
        std::ofstream(at, std::ios::binary | std::ios::trunc) << data;
    };
    auto fresh = [&]() -> std::optional<std::string> {
        std::ifstream in(bookmark, std::ios::binary);
        if (!in) return std::nullopt;
        return bm::resolve(std::string(std::istreambuf_iterator<char>(in), {}));
    };
    ASSERT_EQ(dataFor(file).size(), dataFor(twin).size());
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"rewritten in place", [&] { writeAt(bookmark, dataFor(twin)); }},
        {"replaced by a rename",
         [&] {
             writeAt(dir + "/staged", dataFor(file));
             ASSERT_EQ(::rename((dir + "/staged").c_str(), bookmark.c_str()), 0);
         }},
        {"moved away", [&] { ASSERT_EQ(::rename(bookmark.c_str(), (dir + "/moved").c_str()), 0); }},
        {"made again", [&] { writeAt(bookmark, dataFor(twin)); }},
        {"removed and made again",
         [&] {
             ASSERT_EQ(::unlink(bookmark.c_str()), 0);
             writeAt(bookmark, dataFor(file));
         }},
    };
    writeAt(bookmark, dataFor(file));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const auto before = fresh();
        EXPECT_EQ(bm::resolveFile(bookmark), before);
        EXPECT_EQ(bm::resolveFile(bookmark), before);
        c.apply();
        EXPECT_EQ(bm::resolveFile(bookmark), fresh());
    }
}

TEST_F(BookmarkTest, CorruptDataGivesNoPath) {
    auto data = bm::create(file);
    ASSERT_TRUE(data);
    const std::string cases[] = {
        "", "not a plist", data->substr(0, data->size() / 2),
        "<?xml version=\"1.0\"?><plist><dict><key>Path</key><string>/etc/passwd</string>"
        "</dict></plist>"};
    for (const auto& c : cases)
        EXPECT_EQ(bm::resolve(c), std::nullopt) << c.size();
    EXPECT_EQ(bm::create(dir + "/absent"), std::nullopt);
    EXPECT_EQ(bm::resolveFile(dir + "/absent.bookmark"), std::nullopt);
}

// Mounts an ext4 image at `mnt` in this (private) mount namespace; false where the machine refuses.
bool mountImage(const std::string& image, const std::string& mnt) {
    return std::system(("mount -o loop " + image + " " + mnt + " 2>/dev/null").c_str()) == 0;
}

TEST_F(BookmarkTest, ResolvesAfterTheVolumeIsMountedAgain) {
    if (::geteuid() != 0 || std::system("command -v mkfs.ext4 >/dev/null") != 0)
        GTEST_SKIP() << "needs root and mkfs.ext4 for a private ext4 image";
    const std::string a = dir + "/a.img", b = dir + "/b.img", mnt = dir + "/mnt", other = dir + "/other";
    ASSERT_EQ(std::system(
                  ("truncate -s 4M " + a + " " + b + " && mkfs.ext4 -q -F " + a + " && mkfs.ext4 -q -F " + b)
                      .c_str()),
              0);
    fs::makeDir(mnt);
    fs::makeDir(other);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        if (!mountImage(a, mnt)) ::_exit(77);
        const std::string f = mnt + "/f.pdf";
        std::ofstream(f) << "x";
        auto data = bm::create(f);
        auto before = fs::statItem(f);
        std::system(("umount " + mnt).c_str());
        // Another volume takes the loop device, so the image comes back on another device number.
        if (!mountImage(b, other) || !mountImage(a, mnt)) ::_exit(77);
        auto after = fs::statItem(f);
        const bool moved = before && after && before->st_dev != after->st_dev;
        const bool ok = data && bm::resolve(*data) == f;
        std::system(("umount " + mnt + "; umount " + other).c_str());
        ::_exit(ok ? (moved ? 0 : 3) : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace or loop devices here";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the bookmark did not resolve after the re-mount";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the device number did not change (test setup)";
}

} // namespace
