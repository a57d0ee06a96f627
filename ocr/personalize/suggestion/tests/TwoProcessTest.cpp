// Two processes on the same files: the card database's lock and the receipt dictionaries' replacement.
#include "CardReceiptHints/CardDictionary.h"
#include "CardReceiptHints/ReceiptDictionary.h"

#include "HintsFixture.h"
#include "PeerRecords.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// posix_spawn takes the environment as an argument, and passing this one gives the peer the same
// variables as the test.
extern char** environ;

namespace crh::test {
namespace {

TEST_F(HintsTest, ACorrectionWaitsForAnotherProcesssWriteLock) {
    // Opened and closed once so that the database exists before the peer locks it and no
    // connection of this process stays open.
    CardDicAccess access;
    ASSERT_TRUE(access.DBOpen());
    access.DBClose();
    std::string command = std::string("'") + CRH_PEER + "' hold-card-lock '" + cardDbPath() + "' 500";
    FILE* peer = ::popen(command.c_str(), "r");
    ASSERT_TRUE(peer);
    char line[64] = {};
    // This read blocks until the peer reports its lock. Without it the correction could run first
    // and the test would show nothing.
    ASSERT_TRUE(std::fgets(line, sizeof line, peer));
    ASSERT_STREQ(line, "locked\n");

    auto before = std::make_shared<BusinessCard>();
    before->ContentID = "c1";
    before->ZipCode = "100-0001";
    before->Company = "Acme Inc";
    // Copied from the first card, so the company is the only difference.
    auto after = std::make_shared<BusinessCard>(*before);
    after->Company = "Acme Incorporated";
    // The call has to wait for the peer's commit and then succeed, not give up because the
    // database is busy.
    EXPECT_TRUE(Suggestion().AddCardModifiedInfo(before, after));

    // Reading to the end of the output lets the peer finish its writes before the pipe is closed;
    // pclose then returns its exit status.
    std::string rest;
    while (std::fgets(line, sizeof line, peer))
        rest += line;
    EXPECT_EQ(::pclose(peer), 0);
    EXPECT_EQ(rest, "committed\n");
    Db db(cardDbPath());
    // Both changes must be there: the peer's row and the correction that waited for it.
    EXPECT_EQ(db.one("SELECT Value FROM Config WHERE Key = 'Holder'"), "peer");
    EXPECT_EQ(db.one("SELECT count(*) FROM ModifiedCardInfo WHERE ContentId = 'c1'"), "1");
}

TEST_F(HintsTest, AReaderOnlySeesWholeReceiptDictionaries) {
    const std::string key = "0312345678";
    UserReceiptDictionary user;
    // The file starts as one of the two allowed versions, so a read before the peer's first write
    // is also whole.
    user.Write("Japan", key, peerRecords(1, key));
    const ReceiptRecords one = peerRecords(0, key), two = peerRecords(1, key);
    std::string path = user.GetReceiptDictionaryPath("Japan", key);

    pid_t pid = 0;
    std::string peerPath = CRH_PEER;
    // posix_spawn wants pointers to changeable characters, hence data() and the casts. The list
    // must end with a null pointer.
    char* argv[] = {peerPath.data(),
                    const_cast<char*>("replace-receipt"),
                    const_cast<char*>("Japan"),
                    const_cast<char*>(key.c_str()),
                    const_cast<char*>("1000"),
                    nullptr};
    ASSERT_EQ(::posix_spawn(&pid, peerPath.c_str(), nullptr, nullptr, argv, environ), 0);
    int reads = 0, torn = 0, status = 0;
    for (;;) {
        // Asked before the read and without blocking, so once the peer has ended, one more read
        // still follows its last write.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        try {
            ReceiptRecords records = user.Read(path);
            // The versions have 1 and 40 records, so a cut or mixed file equals neither.
            torn += records != one && records != two;
        } catch (const HintsError& error) {
            ++torn;
            ADD_FAILURE() << error.description();
        }
        ++reads;
        if (done == pid) break;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(user.Read(path), two); // the thousandth write is the second file
}

} // namespace
} // namespace crh::test

namespace crh::test {
namespace {

// Refusals for lack of permission, seen by a child run as another user (the tests run as root, whom
// the file system refuses nothing).
class HintsPermissionTest : public HintsTest {
protected:
    // Leaves base empty when the test is skipped, and TearDown relies on that. Otherwise both the
    // test and its child use a data folder of their own.
    void SetUp() override {
        HintsTest::SetUp();
        if (::geteuid() != 0 || ::system("command -v setpriv > /dev/null") != 0)
            GTEST_SKIP() << "needs root and setpriv to run a child as another user";
        // mkdtemp fills in the X characters in place, so this must be an array. It creates the
        // folder for its owner alone; the mode is widened afterwards, or the child could not enter
        // it.
        char folder[] = "/tmp/crh-permissions-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        base = folder;
        ::chmod(folder, 0755);
        ::umask(022);
        ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    }
    void TearDown() override {
        if (!base.empty()) std::filesystem::remove_all(base);
        HintsTest::TearDown();
    }
    // The peer's output, run as the user nobody.
    static std::string asNobody(const std::string& arguments) {
        // Changing the user is not enough: the group is changed and the supplementary groups are
        // dropped, so no access is left over from root's groups.
        std::string command =
            std::string("setpriv --reuid=65534 --regid=65534 --clear-groups '") + CRH_PEER + "' " + arguments;
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[1024];
        // If the pipe cannot be opened the result is empty, and the callers' searches in it fail.
        while (pipe && std::fgets(line, sizeof line, pipe))
            out += line;
        if (pipe) ::pclose(pipe);
        return out;
    }
    std::string base;
};

TEST_F(HintsPermissionTest, RefusedReadsAndWrites) {
    UserReceiptDictionary user;
    user.Write("Japan", "0312345678", {{"0312345678", "", "Shop", ""}});
    std::string path = user.GetReceiptDictionaryPath("Japan", "0312345678");
    ::chmod(path.c_str(), 0600);
    std::string read = asNobody("read-receipt '" + path + "'");
    // The refused read arrives as a dictionary error with code 17, not as the system's own error.
    EXPECT_NE(read.find("\nerror " + dictionaryDomain() + " 17\n"), std::string::npos) << read;

    // The dictionary can be replaced, its history folder cannot: learned, and the one history line.
    ::chmod(path.c_str(), 0644);
    // Replacing a file needs write permission on its folder, not on the file, so 0777 here allows
    // it although the file itself is 0644. The history folder gets 0555, where no file can be
    // added.
    std::string country = std::filesystem::path(path).parent_path().string();
    ::chmod(country.c_str(), 0777);
    std::filesystem::create_directories(country + "/03123");
    ::chmod((country + "/03123").c_str(), 0555);
    std::string out = asNobody("learn-receipt 0312345678 c1");
    EXPECT_NE(out.find("result true"), std::string::npos) << out;
    EXPECT_NE(out.find("Permission denied."), std::string::npos) << out;
    EXPECT_EQ(user.Search("Japan", "0312345678").record[2], "After");

    // A card database the user may only read: nothing is learned.
    CardDicAccess access;
    // Created by root under umask 022, so the child can read the database but not write to it.
    ASSERT_TRUE(access.DBOpen());
    access.DBClose();
    out = asNobody("learn-card");
    EXPECT_NE(out.find("result false"), std::string::npos) << out;
    EXPECT_EQ(Db(cardDbPath()).one("SELECT count(*) FROM Company"), "0");
}

} // namespace
} // namespace crh::test
