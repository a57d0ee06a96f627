// Two processes on the same files: the card database's lock and the receipt dictionaries' replacement.
#include "CardReceiptHints/CardDictionary.h"
#include "CardReceiptHints/ReceiptDictionary.h"

#include "HintsFixture.h"
#include "PeerRecords.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace crh::test {
namespace {

TEST_F(HintsTest, ACorrectionWaitsForAnotherProcesssWriteLock) {
    CardDicAccess access;
    ASSERT_TRUE(access.DBOpen());
    access.DBClose();
    std::string command = std::string("'") + CRH_PEER + "' hold-card-lock '" + cardDbPath() + "' 500";
    FILE* peer = ::popen(command.c_str(), "r");
    ASSERT_TRUE(peer);
    char line[64] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, peer));
    ASSERT_STREQ(line, "locked\n");

    auto before = std::make_shared<BusinessCard>();
    before->ContentID = "c1";
    before->ZipCode = "100-0001";
    before->Company = "Acme Inc";
    auto after = std::make_shared<BusinessCard>(*before);
    after->Company = "Acme Incorporated";
    EXPECT_TRUE(Suggestion().AddCardModifiedInfo(before, after));

    std::string rest;
    while (std::fgets(line, sizeof line, peer))
        rest += line;
    EXPECT_EQ(::pclose(peer), 0);
    EXPECT_EQ(rest, "committed\n");
    Db db(cardDbPath());
    EXPECT_EQ(db.one("SELECT Value FROM Config WHERE Key = 'Holder'"), "peer");
    EXPECT_EQ(db.one("SELECT count(*) FROM ModifiedCardInfo WHERE ContentId = 'c1'"), "1");
}

TEST_F(HintsTest, AReaderOnlySeesWholeReceiptDictionaries) {
    const std::string key = "0312345678";
    UserReceiptDictionary user;
    user.Write("Japan", key, peerRecords(1, key));
    const ReceiptRecords one = peerRecords(0, key), two = peerRecords(1, key);
    std::string path = user.GetReceiptDictionaryPath("Japan", key);

    pid_t pid = 0;
    std::string peerPath = CRH_PEER;
    char* argv[] = {peerPath.data(),
                    const_cast<char*>("replace-receipt"),
                    const_cast<char*>("Japan"),
                    const_cast<char*>(key.c_str()),
                    const_cast<char*>("1000"),
                    nullptr};
    ASSERT_EQ(::posix_spawn(&pid, peerPath.c_str(), nullptr, nullptr, argv, environ), 0);
    int reads = 0, torn = 0, status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        try {
            ReceiptRecords records = user.Read(path);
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
