/*
 * Checks the file system functions on real files in a temporary folder, the name helpers on plain
 * strings, and the KeptAnswers cache on hand-made stat records. An Error is true on failure, so
 * ASSERT_FALSE around a call means that it succeeded. The fault plan is state of the whole
 * process: the fixture clears it around each test, and the tests that kill or stop a process set
 * it in a forked child.
 */
#include "qv/fs/Fs.h"
#include "qv/fs/FaultHooks.h"
#include "qv/fs/KeptAnswers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = qv::fs;

namespace {

// Gives each test a new folder of its own, removed afterwards, so tests cannot see each other's
// files.
class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::faults::reset();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qvfs-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // Must come before removeTree, which passes the same hooks: a plan left active by the test
        // would make the cleanup fail.
        fs::faults::reset();
        fs::removeTree(dir);
    }
    // Writes a file below the test folder and returns its full path. The parent folder must exist
    // already.
    std::string put(const std::string& name, const std::string& text) {
        std::string p = dir + "/" + name;
        std::ofstream(p) << text;
        return p;
    }
    // A missing file reads as an empty string, so comparing with text that is not empty also shows
    // that the file is there.
    static std::string read(const std::string& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir;
};

// ECONNRESET has no row in the table and shows that an unlisted code falls back to Io.
TEST(FsErrors, OneTableFromErrnoToKinds) {
    const struct {
        int code;
        fs::ErrorKind kind;
    } cases[] = {
        {ENOENT, fs::ErrorKind::NotExist},    {EACCES, fs::ErrorKind::NoPermission},
        {EPERM, fs::ErrorKind::NoPermission}, {ENOSPC, fs::ErrorKind::OutOfDisk},
        {EDQUOT, fs::ErrorKind::OutOfDisk},   {EEXIST, fs::ErrorKind::Exists},
        {EXDEV, fs::ErrorKind::CrossDevice},  {ENAMETOOLONG, fs::ErrorKind::NameTooLong},
        {EROFS, fs::ErrorKind::ReadOnly},     {EIO, fs::ErrorKind::Io},
        {ECONNRESET, fs::ErrorKind::Io},      {0, fs::ErrorKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs::errorKind(c.code), c.kind) << c.code;
}

TEST_F(FsTest, LinkSharesTheInodeAndNeverReplaces) {
    auto a = put("a", "one");
    auto b = put("b", "two");
    ASSERT_FALSE(fs::link(a, dir + "/c"));
    EXPECT_TRUE(fs::sameFile(a, dir + "/c"));
    // Both calls meet the taken name "b" and must report it; the read below shows that its
    // contents survived.
    EXPECT_EQ(fs::link(a, b).code, EEXIST);
    EXPECT_EQ(fs::renameNoReplace(a, b).code, EEXIST);
    EXPECT_EQ(read(b), "two");
    ASSERT_FALSE(fs::renameNoReplace(a, dir + "/d"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(read(dir + "/d"), "one");
}

TEST_F(FsTest, CopyKeepsModeAndTimesAndNeverReplaces) {
    // Larger than the 65536-byte buffer of the read and write fallback, which would need two
    // rounds: 65536 and 34464 bytes.
    auto a = put("a", std::string(100000, 'x'));
    ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
    // The first entry is the access time, the second the modification time. The odd nanoseconds
    // show that the copy does not round to whole seconds.
    const struct timespec times[2] = {{1000000000, 5}, {1200000000, 7}};
    ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    ASSERT_FALSE(fs::copyFile(a, dir + "/b"));
    auto st = fs::statItem(dir + "/b");
    ASSERT_TRUE(st);
    EXPECT_EQ(st->st_mode & 07777, 0640u);
    EXPECT_EQ(st->st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st->st_mtim.tv_nsec, 7);
    EXPECT_EQ(read(dir + "/b"), read(a));
    EXPECT_FALSE(fs::sameFile(a, dir + "/b"));
    auto c = put("c", "keep");
    // The exclusive create fails before the copy's cleanup can apply, so the file already there
    // must keep its text.
    EXPECT_EQ(fs::copyFile(a, c).code, EEXIST);
    EXPECT_EQ(read(c), "keep");
}

TEST_F(FsTest, SyncOfSeveralFilesReportsTheFirstFailure) {
    const std::vector<std::string> present{put("a", "1"), put("b", "2"), put("c", "3")};
    EXPECT_FALSE(fs::syncPaths({}));
    EXPECT_FALSE(fs::syncPaths(present));
    const std::string gone = dir + "/gone";
    // A single path runs directly without threads, while two or three go through the worker
    // threads. The missing path stands alone, last and first, and must be the one reported each
    // time.
    for (const auto& paths : {std::vector<std::string>{gone}, std::vector<std::string>{present[0], gone},
                              std::vector<std::string>{gone, present[1], present[2]}}) {
        const fs::Error e = fs::syncPaths(paths);
        EXPECT_EQ(e.code, ENOENT);
        EXPECT_EQ(e.path, gone);
    }
}

// More files than threads: every copy whole under its new name; a failed one leaves no file and
// is reported, the others are made all the same.
TEST_F(FsTest, CopiesOfSeveralFilesAtOnce) {
    // Sizes run from 1 to 19001 bytes and each file has its own letter, so a mixed-up pair or a
    // short copy shows in the comparison.
    std::vector<std::pair<std::string, std::string>> copies;
    for (int i = 0; i < 20; ++i)
        copies.emplace_back(put("src" + std::to_string(i), std::string(1000 * i + 1, char('a' + i))),
                            dir + "/dst" + std::to_string(i));
    EXPECT_FALSE(fs::copyFilesSynced({}));
    ASSERT_FALSE(fs::copyFilesSynced(copies));
    for (const auto& [from, to] : copies)
        EXPECT_EQ(read(to), read(from));

    const std::string taken = put("taken", "keep");
    // The second entry fails with ENOENT and the third with EEXIST. The second must be reported
    // whichever thread finishes first, because results are searched in index order.
    const std::vector<std::pair<std::string, std::string>> mixed{
        {copies[0].first, dir + "/new0"}, {dir + "/gone", dir + "/new1"}, {copies[2].first, taken}};
    const fs::Error e = fs::copyFilesSynced(mixed);
    EXPECT_EQ(e.code, ENOENT);
    EXPECT_EQ(e.path, dir + "/gone");
    EXPECT_EQ(read(dir + "/new0"), read(copies[0].first));
    EXPECT_FALSE(fs::exists(dir + "/new1"));
    EXPECT_EQ(read(taken), "keep");
}

TEST_F(FsTest, RemoveTreeNeverFollowsSymbolicLinks) {
    ASSERT_FALSE(fs::makeDirs(dir + "/outside/deep"));
    put("outside/deep/keep", "k");
    ASSERT_FALSE(fs::makeDirs(dir + "/tree/sub"));
    put("tree/sub/f", "f");
    // One link lies inside the tree and one is itself the argument of removeTree. In both cases
    // only the link may go, and the file behind it must remain.
    ASSERT_EQ(::symlink((dir + "/outside").c_str(), (dir + "/tree/sub/link").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/outside").c_str(), (dir + "/toplink").c_str()), 0);
    ASSERT_FALSE(fs::removeTree(dir + "/tree"));
    ASSERT_FALSE(fs::removeTree(dir + "/toplink"));
    EXPECT_FALSE(fs::exists(dir + "/tree"));
    EXPECT_FALSE(fs::exists(dir + "/toplink"));
    EXPECT_EQ(read(dir + "/outside/deep/keep"), "k");
    // Removing what is not there is success, so cleanup can be repeated.
    EXPECT_FALSE(fs::removeTree(dir + "/absent"));
}

TEST_F(FsTest, LinkTreeAndMoveOfAFolder) {
    ASSERT_FALSE(fs::makeDirs(dir + "/src/a/b"));
    put("src/a/b/f", "f");
    put("src/g", "g");
    ASSERT_FALSE(fs::linkTree(dir + "/src", dir + "/dst"));
    // The folders are made anew, but the files in them are hard links and so share their inode
    // with the source.
    EXPECT_TRUE(fs::sameFile(dir + "/src/a/b/f", dir + "/dst/a/b/f"));
    EXPECT_TRUE(fs::sameFile(dir + "/src/g", dir + "/dst/g"));
    // The refused move must leave the source whole, because the next line moves the same folder
    // again.
    EXPECT_EQ(fs::move(dir + "/src", dir + "/dst").code, EEXIST);
    ASSERT_FALSE(fs::move(dir + "/src", dir + "/moved"));
    EXPECT_EQ(read(dir + "/moved/a/b/f"), "f");
}

// A file moved into a folder takes the first free name there and never replaces what is there,
// a file or a folder.
TEST_F(FsTest, MoveToFreeNamePassesOverTakenNames) {
    // A folder holds the second name, so the search must pass over both a file and a folder before
    // it reaches "scan 3.pdf".
    ASSERT_FALSE(fs::makeDirs(dir + "/docs/scan 2.pdf"));
    put("docs/scan.pdf", "old");
    struct Case {
        const char* name;
        const char* placed;
    };
    // The second "scan.pdf" finds the name placed by the first taken and gets number 4. The last
    // two cases cover a name without a dot and a name whose only dot comes first.
    for (const Case& c : {Case{"scan.pdf", "scan 3.pdf"}, Case{"scan.pdf", "scan 4.pdf"},
                          Case{"noext", "noext"}, Case{".hidden", ".hidden"}}) {
        // The file's text is its expected new name, so reading it back shows that the right file
        // arrived there.
        const std::string from = put(c.name, c.placed);
        std::string placed;
        ASSERT_FALSE(fs::moveToFreeName(from, dir + "/docs", &placed)) << c.placed;
        EXPECT_EQ(placed, dir + "/docs/" + c.placed);
        EXPECT_EQ(read(placed), c.placed);
        EXPECT_FALSE(fs::exists(from));
    }
    EXPECT_EQ(read(dir + "/docs/scan.pdf"), "old");
    std::string placed = "unchanged";
    // ENOENT is not a taken name, so the search stops at the first try and the output string keeps
    // its old value.
    EXPECT_EQ(fs::moveToFreeName(dir + "/absent.pdf", dir + "/docs", &placed).code, ENOENT);
    EXPECT_EQ(placed, "unchanged");
}

TEST(FsNames, BytesCharactersAndNfc) {
    const std::string e = "\xC3\xA9";           // é, precomposed
    const std::string decomposed = "e\xCC\x81"; // e + combining acute
    EXPECT_EQ(fs::toNfc(decomposed), e);
    // Text already in normal form comes back as it was.
    EXPECT_EQ(fs::toNfc("plain"), "plain");
    EXPECT_TRUE(fs::nameFits(std::string(255, 'a')));
    EXPECT_FALSE(fs::nameFits(std::string(256, 'a')));
    // A name is measured in bytes: 86 three-byte characters are 258 bytes.
    std::string kana;
    for (int i = 0; i < 86; ++i)
        kana += "\xE3\x81\x82";
    EXPECT_FALSE(fs::nameFits(kana));
    // 255 bytes hold exactly 85 characters of three bytes, so this cut falls on a character
    // boundary.
    std::string cut = fs::cutAtCharacter(kana);
    EXPECT_EQ(cut.size(), 255u);
    // The leading "a" shifts the characters by one: after it, 84 whole ones end at byte 253, and
    // the next would need bytes up to 256.
    EXPECT_EQ(fs::cutAtCharacter("a" + kana).size(), 253u); // never half a character
    EXPECT_FALSE(fs::nameFits("a/b"));
    EXPECT_FALSE(fs::nameFits(""));
}

TEST_F(FsTest, FaultPlanFailsTheNthChangeOnly) {
    auto a = put("a", "one");
    // The second change fails with ENOSPC; the first and the third go through.
    fs::faults::setPlan({fs::faults::Action::Fail, 2, ENOSPC});
    EXPECT_FALSE(fs::link(a, dir + "/b"));
    fs::Error e = fs::link(a, dir + "/c");
    EXPECT_EQ(e.code, ENOSPC);
    EXPECT_EQ(e.kind(), fs::ErrorKind::OutOfDisk);
    // The fault comes before the system call, so the failed link leaves nothing behind.
    EXPECT_FALSE(fs::exists(dir + "/c"));
    EXPECT_FALSE(fs::link(a, dir + "/d"));
    // The failed change is counted too: links to "b", "c" and "d" make three.
    EXPECT_EQ(fs::faults::changeCount(), 3u);
    // A failed copy leaves no partial file.
    fs::faults::setPlan({fs::faults::Action::Fail, 2, EIO});
    // The count starts again with each plan. Creating the file is change 1 and writing it change
    // 2, so the fault strikes when the file already exists and must be removed again.
    EXPECT_EQ(fs::copyFile(a, dir + "/e").code, EIO);
    EXPECT_FALSE(fs::exists(dir + "/e"));
    // A full disk: the 2nd change and every later one fail.
    fs::faults::setPlan({fs::faults::Action::Fail, 2, ENOSPC, true});
    EXPECT_FALSE(fs::link(a, dir + "/f"));
    EXPECT_EQ(fs::link(a, dir + "/g").code, ENOSPC);
    EXPECT_EQ(fs::link(a, dir + "/h").code, ENOSPC);
    EXPECT_FALSE(fs::exists(dir + "/h"));
}

// A look plan fails the lookups and listings of items of one name, from its n-th look on, and
// never counts as a change.
TEST_F(FsTest, LookPlanFailsTheLooksAtItemsOfOneNameOnly) {
    auto b = put("b.pdf", "b");
    auto other = put("c.pdf", "c");
    ASSERT_FALSE(fs::makeDir(dir + "/Share"));
    // The name limits the plan to looks at "b.pdf"; the flag before it keeps the fault in force
    // after the second look.
    fs::faults::setPlan({fs::faults::Action::Fail, 2, EIO, true, "look:b.pdf"});
    EXPECT_TRUE(fs::statItem(b)) << "the first look goes ahead";
    fs::Error e;
    EXPECT_FALSE(fs::statItem(b, &e));
    EXPECT_EQ(e.code, EIO);
    EXPECT_FALSE(fs::statItem(b, &e)) << "and every later one fails";
    EXPECT_TRUE(fs::statItem(other));
    // exists passes no look hook, so it can confirm the file while the plan is still active.
    EXPECT_TRUE(fs::exists(b)) << "the item itself is untouched";
    EXPECT_EQ(fs::faults::changeCount(), 0u);
    fs::faults::setPlan({fs::faults::Action::Fail, 1, ESTALE, true, "look:Share"});
    EXPECT_FALSE(fs::listDir(dir + "/Share", &e));
    EXPECT_EQ(e.code, ESTALE);
    // The parent folder has another name, so listing it succeeds although it contains "Share".
    EXPECT_TRUE(fs::listDir(dir));
    // A change plan of a name takes no looks.
    fs::faults::setPlan({fs::faults::Action::Fail, 1, EIO, true, "link"});
    EXPECT_TRUE(fs::statItem(b));
}

TEST_F(FsTest, KillPlanKillsBeforeTheNthChange) {
    auto a = put("a", "one");
    // The plan kills the process that carries out the change, so the links are made in a child and
    // the parent examines what is left.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The plan is set after the fork and so exists in the child only. _exit ends the child without
    // running the fixture's cleanup, which would remove the folder under the parent.
    if (pid == 0) {
        fs::faults::setPlan({fs::faults::Action::Kill, 2, 0});
        fs::link(a, dir + "/b");
        fs::link(a, dir + "/c");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A plan that did not fire would let the child reach _exit(0), and this check would fail.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_TRUE(fs::exists(dir + "/b"));
    EXPECT_FALSE(fs::exists(dir + "/c"));
}

// A named stop counts only the changes of that name, and the process goes on once continued.
TEST_F(FsTest, NamedStopPlanStopsBeforeTheNthChangeOfThatName) {
    auto a = put("a", "one");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only the links count: "b" is the first and "c" the second, and the process stops before
        // "c" is made. The two folders in between must not bring the stop forward.
        fs::faults::setPlan({fs::faults::Action::Stop, 2, 0, false, "link"});
        fs::makeDir(dir + "/d1");
        fs::link(a, dir + "/b");
        fs::makeDir(dir + "/d2");
        fs::link(a, dir + "/c");
        ::_exit(0);
    }
    int status = 0;
    // Without WUNTRACED, waitpid would report only the end of the child and wait forever for a
    // stopped one.
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(fs::exists(dir + "/b"));
    EXPECT_TRUE(fs::exists(dir + "/d2")) << "changes of other names do not count";
    EXPECT_FALSE(fs::exists(dir + "/c"));
    ::kill(pid, SIGCONT);
    // Once continued, the child carries on with the link it was stopped before, which the last
    // check confirms.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(fs::exists(dir + "/c"));
}

// An answer is served only for the item state it was read from, and only when that state's times
// were past the coarsest clock tick as it was read.
TEST(KeptAnswersTest, AnAnswerIsServedOnlyWhileItsItemIsAsItWasRead) {
    // Both times lie a minute back, far beyond a clock tick, so an answer for this state may be
    // kept.
    struct stat settled {};
    settled.st_dev = 1;
    settled.st_ino = 7;
    settled.st_size = 100;
    settled.st_mode = S_IFREG | 0644;
    settled.st_mtim = {::time(nullptr) - 60, 5};
    settled.st_ctim = {::time(nullptr) - 60, 9};
    fs::KeptAnswers<int> kept;
    kept.keep("/a", settled, 1);
    EXPECT_EQ(kept.find("/a", settled), 1);
    EXPECT_EQ(kept.find("/b", settled), std::nullopt);

    struct {
        const char* change;
        void (*apply)(struct stat&);
    } const changes[] = {
        {"device", [](struct stat& s) { s.st_dev = 2; }},
        {"inode (replaced)", [](struct stat& s) { s.st_ino = 8; }},
        {"size", [](struct stat& s) { s.st_size = 101; }},
        {"mode", [](struct stat& s) { s.st_mode = S_IFREG | 0600; }},
        {"modified, nanoseconds", [](struct stat& s) { s.st_mtim.tv_nsec = 6; }},
        {"modified, seconds", [](struct stat& s) { s.st_mtim.tv_sec += 1; }},
        {"changed (attributes)", [](struct stat& s) { s.st_ctim.tv_nsec = 10; }},
    };
    for (const auto& c : changes) {
        // A new copy for each row keeps the changes from adding up.
        struct stat now = settled;
        c.apply(now);
        EXPECT_EQ(kept.find("/a", now), std::nullopt) << c.change;
    }

    // Times within the tick: read again each time, and an older answer of the path dropped.
    struct stat recent = settled;
    recent.st_ctim.tv_sec = ::time(nullptr);
    kept.keep("/a", recent, 2);
    EXPECT_EQ(kept.find("/a", recent), std::nullopt);
    // Keeping an answer that may not be served must still discard the earlier one; the old state
    // would otherwise find its answer 1 again.
    EXPECT_EQ(kept.find("/a", settled), std::nullopt);
    struct stat future = settled;
    // A time ahead of the clock cannot count as past the tick, so this answer is not served
    // either.
    future.st_mtim.tv_sec = ::time(nullptr) + 3600;
    kept.keep("/c", future, 3);
    EXPECT_EQ(kept.find("/c", future), std::nullopt);

    // Workers keep and look up answers at once, past the bound of entries.
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&kept, settled, w] {
            // Four workers keep 20000 answers on separate paths.
            for (int i = 0; i < 5000; ++i) {
                const std::string path = "/w" + std::to_string(w) + "/" + std::to_string(i);
                kept.keep(path, settled, i);
                const auto answer = kept.find(path, settled);
                // An answer may already have been dropped to stay within the bound, so a miss is
                // allowed. An answer that is found must be the one kept for that path.
                if (answer) EXPECT_EQ(*answer, i);
            }
        });
    for (std::thread& t : workers)
        t.join();
}

} // namespace
