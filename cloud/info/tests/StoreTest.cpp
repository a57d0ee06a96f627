/*
 * Tests the cloud settings store through the static functions of QVDazuQCloudUtil: how its plist
 * is created, handed to a new owner, reset at sign-out and locked between programs, and how tokens
 * go to the keyring. What a test writes through those functions it checks again from outside, by
 * reading the plist directly, asking the in-memory keyring or searching the captured log. The
 * config folder, default keychain store, build and log sink belong to the whole process, so the
 * fixture sets them before each test. Two tests also start a separate writer program, which finds
 * the same files because it inherits the environment.
 */
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using qv::cloud::QCloudUtilBuild;
using qv::cloud::QVDazuQCloudUtil;

namespace {

// Held around every access to g_lines, so the sink may be called from another thread than the one
// that searches the lines.
std::mutex g_linesMutex;
std::vector<std::string> g_lines;

// Log sink that ignores the level argument and copies the text, so the pointer need not stay valid
// after the call.
void collect(int, const char* text) {
    std::lock_guard lock(g_linesMutex);
    g_lines.emplace_back(text);
}

// Fixture that gives each test an empty config folder, an empty keyring and an empty log. Tests
// that need a second new store repeat the setenv call themselves.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        // The fixture keeps its own reference to the store it installs, so tests can look into it
        // and make it fail.
        m_keyring = std::make_shared<qv::keychain::InMemoryStore>();
        qv::keychain::setDefaultStore(m_keyring);
        // Some tests switch the build and do not switch it back, so it has to be set here each
        // time.
        QVDazuQCloudUtil::setBuild(QCloudUtilBuild::framework());
        {
            // The inner block gives up the mutex before the sink goes in. collect takes the same
            // mutex, which is not recursive.
            std::lock_guard lock(g_linesMutex);
            g_lines.clear();
        }
        qv::log::setLogSink(collect, false);
    }
    // Takes out the sink and the store so that neither outlives the test. The environment and the
    // build stay as they are until the next SetUp overwrites them.
    void TearDown() override {
        qv::log::setLogSink(nullptr);
        qv::keychain::setDefaultStore(nullptr);
    }

    // The path is asked for on each call, so it follows a test that moves XDG_CONFIG_HOME midway.
    // It is dereferenced unchecked: the tests count on a path even while the file does not exist.
    static QString storePath() { return *QVDazuQCloudUtil::qCloudInfoPlist_exist().path; }
    static QString backupPath() { return *QVDazuQCloudUtil::backupUUIDFile_exist().path; }
    // Reads the plist without going through the class under test. A root that is not a map becomes
    // an empty map, whose values are all invalid.
    static QVariantMap file(const QString& path) { return qv::plist::readPlist(path).toMap(); }
    // A line holding every given text.
    static bool logged(const std::string& text, const std::string& also = {}) {
        std::lock_guard lock(g_linesMutex);
        // Left out, the second text is empty, and find returns 0 for an empty text, so only the
        // first one then decides.
        for (const auto& line : g_lines)
            if (line.find(text) != std::string::npos && line.find(also) != std::string::npos) return true;
        return false;
    }
    // For tests that run several cases, so that a line logged by an earlier case cannot satisfy a
    // check of a later one.
    static void forgetLines() {
        std::lock_guard lock(g_linesMutex);
        g_lines.clear();
    }
    // The file as the system's plist tool prints it.
    static QString plistutilText(const QString& path) {
        const QString out = QString::fromStdString(qv::testing::makeTempDir("plist")) + "/out.plist";
        QProcess p;
        p.start("plistutil", {"-i", path, "-o", out});
        // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot be
        // used in a function that returns a QString.
        EXPECT_TRUE(p.waitForFinished(qv::testing::programBoundMs(30000))) << "plistutil did not end";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    // Looks a secret up by service and account directly in the in-memory store. Every status but
    // success gives nullopt, so a result without a value means no secret could be read, while an
    // item holding an empty secret would still count as present.
    std::optional<std::string> keyring(const char* key,
                                       const QString& service = QVDazuQCloudUtil::keychainServiceOfStore()) {
        qv::keychain::Attributes q;
        q.service = service.toStdString();
        q.account = key;
        std::string secret;
        if (m_keyring->find(q, &secret) != qv::keychain::kSuccess) return std::nullopt;
        return secret;
    }
    std::shared_ptr<qv::keychain::InMemoryStore> m_keyring;
};

// Checks the 8-4-4-4-12 shape and upper-case hex digits only; the version and variant digits may
// be anything.
const QRegularExpression kUpperUuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");

TEST_F(Store, TheFirstReadCreatesTheFileWithItsKeysOwnerAndABackedUpIdentifier) {
    EXPECT_FALSE(QVDazuQCloudUtil::qCloudInfoPlist_exist().exist);
    // Nothing was written before this, so the value can only come from the defaults the read
    // itself puts in place.
    const auto colour = QVDazuQCloudUtil::getQCloudInfoPlist("UserColor");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->toLongLong(), 1);
    const QVariantMap dict = file(storePath());
    // The 31 keys of the framework's table less the two tokens (in the keyring), and the sign-in record.
    EXPECT_EQ(dict.size(), 30);
    EXPECT_FALSE(dict.contains("AccessToken"));
    EXPECT_EQ(dict.value("QCloudAccountSignIn"), QVariant(false));
    EXPECT_EQ(dict.value("SearchableLimit"), QVariant(true));
    EXPECT_EQ(dict.value("NotifyScanDataFinish"), QVariant(false));
    EXPECT_EQ(dict.value("QCloudInfoID").toString(), *QVDazuQCloudUtil::getSid());
    // The one identifier must turn up in three places: the store, the backup file and the log line
    // of the backup write.
    const QString id = dict.value("ActivationID").toString();
    EXPECT_TRUE(kUpperUuid.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(file(backupPath()).value("ActivationID").toString(), id);
    EXPECT_TRUE(logged("setBackupUUID write success:", id.toStdString()));

    // The builds differ in the keys they write whole.
    ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
    // The new folder makes the helper build create its own file instead of reading the one above.
    // It writes 33 keys against the framework's 30.
    QVDazuQCloudUtil::setBuild(QCloudUtilBuild::signOutHelper());
    ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist("UserColor"));
    const QVariantMap helper = file(storePath());
    EXPECT_EQ(helper.size(), 33);
    EXPECT_EQ(helper.value("AvailableSyncToISV").toLongLong(), 0);
    EXPECT_EQ(helper.value("AccountName"), QVariant(QString()));
}

// The backup is written while there is no store yet. The read then creates the store, which must
// take over this identifier instead of generating one.
TEST_F(Store, ANewStoreTakesTheBackedUpIdentifier) {
    const QString id = "0B5E7C1A-2D3F-4A5B-8C6D-7E8F9A0B1C2D";
    ASSERT_TRUE(QVDazuQCloudUtil::setBackupUUID("ActivationID", id));
    EXPECT_EQ(QVDazuQCloudUtil::getQCloudInfoPlist("ActivationID"), QVariant(id));
    EXPECT_TRUE(logged("Restore UUID:", id.toStdString()));
}

TEST_F(Store, AnUnparsableFileReadsAbsentRefusesWritesAndStaysAsItWas) {
    // The config folder is new and opening a QFile for writing creates no folders, so the
    // preferences folder has to be made first.
    qv::paths::ensureDir(qv::paths::preferencesDir());
    // Ends in the middle of a key element, so no parser can accept it as a complete plist.
    const QByteArray junk = "<?xml version=\"1.0\"?><plist><dict><key>Account";
    {
        // The block closes the file, which flushes the bytes to disk before the store reads them.
        QFile f(storePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    EXPECT_FALSE(QVDazuQCloudUtil::getQCloudInfoPlist("Account"));
    EXPECT_FALSE(QVDazuQCloudUtil::setQCloudInfoPlist("Account", QVariant("me")));
    EXPECT_TRUE(logged("NSMutableDictionary contentsOfFile failed"));
    EXPECT_EQ(QVDazuQCloudUtil::checkCopyQCloudInfo(), 1);
    // 2 stands for a file that cannot be parsed, as opposed to the 1 that the sign-out test
    // expects when only the sign-in record is missing.
    EXPECT_EQ(QVDazuQCloudUtil::initializeQCloudInfo(), 2);
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: neither the reads, the refused write nor the two checks may replace
    // a damaged file with defaults.
    EXPECT_EQ(f.readAll(), junk);
}

TEST_F(Store, AnotherUsersFileGetsANewIdentifierInFileAndBackupOtherKeysKept) {
    ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist("Account"));
    const QString before = QVDazuQCloudUtil::getQCloudInfoPlist("ActivationID")->toString();
    // Makes the file look like another user's by overwriting the owner, and fills in account data
    // that must not pass to the current user.
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(QVariantMap{{"QCloudInfoID", "S-1-22-1-4242"},
                                                                 {"Account", "someone@example.org"},
                                                                 {"UseMFA", true},
                                                                 {"QCloudAccountSignIn", true}}));
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("AccessToken", QVariant("their-token")));
    // The owner differs from getSid, so the check takes the file over: new identifier, current
    // owner, creation keys back to their defaults and the token deleted.
    EXPECT_EQ(QVDazuQCloudUtil::checkCopyQCloudInfo(), 0);
    const QVariantMap dict = file(storePath());
    EXPECT_EQ(dict.value("QCloudInfoID").toString(), *QVDazuQCloudUtil::getSid());
    const QString after = dict.value("ActivationID").toString();
    EXPECT_NE(after, before);
    EXPECT_TRUE(kUpperUuid.match(after).hasMatch());
    EXPECT_EQ(file(backupPath()).value("ActivationID").toString(), after);
    // toString gives an empty string for a missing key as well, so this accepts the account being
    // emptied or removed.
    EXPECT_EQ(dict.value("Account").toString(), QString());
    EXPECT_EQ(dict.value("QCloudAccountSignIn"), QVariant(false));
    EXPECT_EQ(dict.value("UseMFA"), QVariant(true)); // outside the creation keys
    EXPECT_FALSE(keyring("AccessToken"));
    // Owned now: a second check changes nothing.
    EXPECT_EQ(QVDazuQCloudUtil::checkCopyQCloudInfo(), 0);
    EXPECT_EQ(file(storePath()).value("ActivationID").toString(), after);
}

// Runs the reset on a new store for each build and sign-in state. The first step, which resets the
// service settings and deletes the tokens, is expected in every case; the second, which resets the
// sign-in record and the keys around it, only in some.
TEST_F(Store, TheSignOutResetKeepsTheServiceIdentifierOwnerAndCheckDay) {
    struct Case {
        const char* name;
        QCloudUtilBuild build;
        QVariant record; // invalid: no record
        int result;
        bool secondStep;
    };
    // With the framework build the second step depends on the record: true runs it, false skips it
    // with result 0, and a missing record skips it with result 1. The home build runs it even when
    // the record is false.
    const Case cases[] = {
        {"framework, account", QCloudUtilBuild::framework(), true, 0, true},
        {"framework, no account", QCloudUtilBuild::framework(), false, 0, false},
        {"framework, no record", QCloudUtilBuild::framework(), QVariant(), 1, false},
        {"helper, account", QCloudUtilBuild::signOutHelper(), true, 0, true},
        {"home, no account", QCloudUtilBuild::homeApplication(), false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetLines();
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        QVDazuQCloudUtil::setBuild(c.build);
        // Starts from values that differ from the reset ones, so a reset shows: UserColor goes in
        // as 4 and must come out as 1.
        ASSERT_TRUE(
            QVDazuQCloudUtil::setQCloudInfoPlist(QVariantMap{{"QCloudURL", "https://cloud.example.test"},
                                                             {"RegionCheckDay", "20261231"},
                                                             {"UseQcloud", true},
                                                             {"UserColor", 4},
                                                             {"AccountID", "abc"},
                                                             {"UseMFA", true},
                                                             {"IsSocialLoginUse", true},
                                                             {"AccessToken", "a-token"},
                                                             {"RefreshToken", "r-token"}}));
        // Creating the store already writes the record as false, so the case without a record has
        // to remove it by passing nullopt.
        ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(
            "QCloudAccountSignIn", c.record.isValid() ? std::optional<QVariant>(c.record) : std::nullopt));
        const QVariantMap before = file(storePath());
        EXPECT_EQ(QVDazuQCloudUtil::initializeQCloudInfo(), c.result);
        const QVariantMap after = file(storePath());
        // ActivationID and QCloudInfoID are not in the map above; they come from the creation of
        // the store and must survive the reset too.
        for (const char* kept : {"QCloudURL", "ActivationID", "QCloudInfoID", "RegionCheckDay"})
            EXPECT_EQ(after.value(kept), before.value(kept)) << kept;
        EXPECT_EQ(after.value("UseQcloud"), QVariant(false));
        EXPECT_EQ(after.value("UserColor").toLongLong(), 1);
        EXPECT_EQ(after.value("AccountID").toString(), QString());
        EXPECT_FALSE(keyring("AccessToken"));
        EXPECT_FALSE(keyring("RefreshToken"));
        EXPECT_FALSE(QVDazuQCloudUtil::getQCloudInfoPlist("AccessToken"));
        if (c.secondStep) {
            EXPECT_EQ(after.value("QCloudAccountSignIn"), QVariant(false));
            EXPECT_EQ(after.value("UseMFA"), QVariant(false));
            EXPECT_EQ(after.value("NoticeCheckDay").toString(), QDate::currentDate().toString("yyyyMMdd"));
            // It went in as true, so it turns false only for a build whose socialSignOutKeys is
            // set and otherwise stays true.
            EXPECT_EQ(after.value("IsSocialLoginUse"), QVariant(!c.build.socialSignOutKeys));
        } else {
            EXPECT_EQ(after.value("UseMFA"), QVariant(true));
            EXPECT_FALSE(after.contains("NoticeCheckDay"));
        }
        // The failure line must appear exactly when the result is 1, so it is also checked to be
        // absent in the other cases.
        EXPECT_EQ(logged("Read file failed"), c.result == 1);
    }
}

// Follows a token through writing, deletion, the move out of an older file and a keyring failure,
// looking at both the keyring and the file each time.
TEST_F(Store, TokensLiveOnlyInTheKeyring) {
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("AccessToken", QVariant("secret-access")));
    EXPECT_EQ(keyring("AccessToken"), "secret-access");
    EXPECT_EQ(QVDazuQCloudUtil::getQCloudInfoPlist("AccessToken"), QVariant("secret-access"));
    EXPECT_FALSE(plistutilText(storePath()).contains("secret-access"));
    // The empty token deletes its item.
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("AccessToken", QVariant(QString())));
    EXPECT_FALSE(keyring("AccessToken"));
    EXPECT_FALSE(QVDazuQCloudUtil::getQCloudInfoPlist("AccessToken"));

    // A plain-text token an older file holds moves into the keyring and leaves the file.
    QVariantMap old = file(storePath());
    old.insert("AccessToken", "old-access");
    old.insert("RefreshToken", "old-refresh");
    // Written past the store's own functions, since those would have sent the tokens to the
    // keyring.
    ASSERT_TRUE(qv::plist::writePlist(storePath(), old, qv::plist::Format::Xml));
    // Only AccessToken is asked for, yet the checks below expect RefreshToken to have moved as
    // well: one read clears the file of both.
    EXPECT_EQ(QVDazuQCloudUtil::getQCloudInfoPlist("AccessToken"), QVariant("old-access"));
    const QString text = plistutilText(storePath());
    EXPECT_FALSE(text.contains("AccessToken"));
    EXPECT_FALSE(text.contains("old-refresh"));
    EXPECT_EQ(keyring("AccessToken"), "old-access");
    EXPECT_EQ(keyring("RefreshToken"), "old-refresh");

    // A keyring that refuses: the write fails and nothing lands in the file.
    m_keyring->failWith(qv::keychain::kUnavailable);
    // The write must report the failure and not fall back to storing the token as plain text.
    EXPECT_FALSE(QVDazuQCloudUtil::setQCloudInfoPlist("AccessToken", QVariant("new-access")));
    m_keyring->failWith(0);
    EXPECT_FALSE(plistutilText(storePath()).contains("new-access"));
}

TEST_F(Store, NoValueRemovesAKeyAndOthersStay) {
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("UserName", QVariant("nick")));
    // nullopt removes the key, which is different from storing an empty value. UserColor still
    // holds its default of 1 afterwards.
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("UserName", std::nullopt));
    EXPECT_FALSE(QVDazuQCloudUtil::getQCloudInfoPlist("UserName"));
    EXPECT_EQ(QVDazuQCloudUtil::getQCloudInfoPlist("UserColor")->toLongLong(), 1);
}

// Two processes each write 200 keys of their own to the same plist. If one saved over the other's
// change, a key would be gone.
TEST_F(Store, TwoProgramsWritingAtOnceLoseNothing) {
    ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist("Account")); // made before, so no child creates it
    constexpr int kWrites = 200;
    QProcess a, b;
    for (QProcess* p : {&a, &b})
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The children inherit the environment, so the XDG_CONFIG_HOME set by the fixture leads them
    // to this test's store.
    a.start(QCINFO_WRITER, {"A", QString::number(kWrites)});
    b.start(QCINFO_WRITER, {"B", QString::number(kWrites)});
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(qv::testing::programBoundMs(60000))) << "a writer did not end";
        // Checked along with the exit code, because the code means nothing for a process that
        // crashed.
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    const QVariantMap dict = file(storePath());
    // Key A57 must hold 57 and B57 as well; a lost key would read as 0 and fail there.
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(dict.value("A" + QString::number(i)).toLongLong(), i) << i;
        EXPECT_EQ(dict.value("B" + QString::number(i)).toLongLong(), i) << i;
    }
}

TEST_F(Store, AWaitForTheLockIsBoundedAndAWriterThatDiesReleasesIt) {
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("Account", QVariant("before")));
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCINFO_WRITER, {"--hold"});
    ASSERT_TRUE(holder.waitForStarted(qv::testing::programBoundMs(10000))) << "the lock holder did not start";
    // Output may arrive in pieces, so this waits until a whole line is there. A timeout or an
    // early exit of the holder ends the test instead of looping on.
    while (!holder.canReadLine())
        ASSERT_TRUE(holder.waitForReadyRead(qv::testing::programBoundMs(10000)))
            << "the lock holder did not say that it held the lock";
    // The holder reports that it has the lock before the test goes on; otherwise the write below
    // could get there first and succeed.
    ASSERT_EQ(holder.readLine(), "held\n");

    // The timeout is static and SetUp does not reset it, so it is put back as soon as the blocked
    // write has been tried.
    const int saved = QVDazuQCloudUtil::lockTimeoutMs();
    QVDazuQCloudUtil::setLockTimeoutMs(200);
    EXPECT_FALSE(QVDazuQCloudUtil::setQCloudInfoPlist("Account", QVariant("blocked")));
    EXPECT_TRUE(logged("NSDistributedLock failed"));
    QVDazuQCloudUtil::setLockTimeoutMs(saved);
    EXPECT_EQ(QVDazuQCloudUtil::getQCloudInfoPlist("Account"), QVariant("before")); // readers take no lock

    // kill gives the holder no chance to clean up, so the lock has to come free through the end of
    // the process alone.
    holder.kill();
    // The process must really be gone before the next write, which would otherwise still meet a
    // held lock.
    ASSERT_TRUE(holder.waitForFinished(qv::testing::programBoundMs(10000)))
        << "the killed lock holder did not end";
    EXPECT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("Account", QVariant("after")));
    EXPECT_EQ(QVDazuQCloudUtil::getQCloudInfoPlist("Account"), QVariant("after"));
}

TEST_F(Store, LockPathsAndTheStaleLockCheck) {
    const QString base =
        QString::fromStdString(qv::paths::preferencesDir()) + "/jp.co.quelt.QuvindraDazuQCloudInfo";
    // Programs shut each other out only if they agree on the lock's path, so both names are fixed
    // here, doubled dots included.
    EXPECT_EQ(QVDazuQCloudUtil::writeLockPath(), base + "..lock");
    EXPECT_EQ(QVDazuQCloudUtil::creationLockPath(), base + ".plist..lock");
    ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist("Account"));
    // Lock files stay on disk after use. Their presence alone does not mean that someone holds the
    // lock.
    EXPECT_TRUE(QFile::exists(QVDazuQCloudUtil::creationLockPath()));
    EXPECT_TRUE(QFile::exists(backupPath() + ".lock"));
    // The writers' lock file is held by no one once they are done: nothing stale.
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("Account", QVariant("x")));
    EXPECT_TRUE(QVDazuQCloudUtil::checkLockFile());
    EXPECT_TRUE(QFile::exists(QVDazuQCloudUtil::writeLockPath()));
    EXPECT_FALSE(logged("qCloudInfo lock file delete"));
    // A folder an older lock scheme left behind goes after its second.
    ASSERT_TRUE(QFile::remove(QVDazuQCloudUtil::writeLockPath()));
    ASSERT_TRUE(QDir().mkpath(QVDazuQCloudUtil::writeLockPath()));
    EXPECT_TRUE(QVDazuQCloudUtil::checkLockFile());
    EXPECT_FALSE(QFileInfo::exists(QVDazuQCloudUtil::writeLockPath()));
    // Shows that writing works again after the cleanup. It also leaves a plain lock file behind,
    // which the next remove needs.
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("Account", QVariant("y")));
    // A folder that holds something is no lock entry: it stays, and the check fails.
    ASSERT_TRUE(QFile::remove(QVDazuQCloudUtil::writeLockPath()));
    // mkpath makes both levels, so the folder at the lock path is not empty.
    ASSERT_TRUE(QDir().mkpath(QVDazuQCloudUtil::writeLockPath() + "/held"));
    EXPECT_FALSE(QVDazuQCloudUtil::checkLockFile());
    EXPECT_TRUE(logged("qCloudInfo lock file delete faild"));
    EXPECT_TRUE(QFileInfo::exists(QVDazuQCloudUtil::writeLockPath() + "/held"));
}

// Unlike the main store, this one is not created by a write: without a file the write fails, and
// the token must not reach the keyring either.
TEST_F(Store, TheAccountLessFileIsNeverMadeHereAndItsTokensGoToTheKeyring) {
    EXPECT_FALSE(QVDazuQCloudUtil::setAccountlessPlist("AccessToken", QVariant("t")));
    EXPECT_FALSE(QVDazuQCloudUtil::AccountLessPlist_exist().exist);
    EXPECT_TRUE(logged("NSMutableDictionary contentsOfFile failed"));
    EXPECT_FALSE(keyring("AccessToken", QVDazuQCloudUtil::keychainServiceOfAccountLess()));
    // The path is given even though the file does not exist, which lets the test put the file
    // there itself.
    const QString path = *QVDazuQCloudUtil::AccountLessPlist_exist().path;
    EXPECT_TRUE(path.endsWith("/jp.co.quelt.QvhAccountLessInfo.plist"));
    qv::paths::ensureDir(qv::paths::preferencesDir());
    ASSERT_TRUE(qv::plist::writePlist(path, QVariantMap{{"pc_mac_address", "02:00:00:00:00:01"}},
                                      qv::plist::Format::Xml));
    // One call with both kinds of key: the token goes to the keyring and RegionUrl into the file.
    ASSERT_TRUE(QVDazuQCloudUtil::setAccountlessPlist(
        QVariantMap{{"AccessToken", "less-access"}, {"RegionUrl", "https://r.example.test"}}));
    EXPECT_EQ(keyring("AccessToken", QVDazuQCloudUtil::keychainServiceOfAccountLess()), "less-access");
    // Both stores use the same account name for the token and are kept apart by the service, so
    // the main store's entry must stay absent.
    EXPECT_FALSE(keyring("AccessToken"));
    EXPECT_EQ(QVDazuQCloudUtil::getAccountlessPlist("AccessToken"), QVariant("less-access"));
    EXPECT_FALSE(plistutilText(path).contains("less-access"));
    EXPECT_EQ(QVDazuQCloudUtil::getAccountlessPlist("RegionUrl"), QVariant("https://r.example.test"));
    // Deleting covers the keyring item as well as the file, so no token is left without its store.
    QVDazuQCloudUtil::AccountLessPlist_delete();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(keyring("AccessToken", QVDazuQCloudUtil::keychainServiceOfAccountLess()));
}

// Each way of finding no identifier gives an empty string, so the log tells them apart: no file at
// all, or a file without the key.
TEST_F(Store, TheBackup) {
    EXPECT_EQ(QVDazuQCloudUtil::getBackupUUID("ActivationID"), QString());
    EXPECT_TRUE(logged("QVHCloudInfo file not exist"));
    ASSERT_TRUE(QVDazuQCloudUtil::createBackupUUID(backupPath()));
    EXPECT_EQ(QVDazuQCloudUtil::getBackupUUID("ActivationID"), QString());
    EXPECT_EQ(QVDazuQCloudUtil::getBackupUUID("Other"), QString());
    EXPECT_TRUE(logged("read QVHCloudInfo failed"));
    // An empty path is refused and logged before the valid write below, which must still succeed.
    EXPECT_FALSE(QVDazuQCloudUtil::createBackupUUID(QString()));
    EXPECT_TRUE(logged("Path is empty"));
    ASSERT_TRUE(QVDazuQCloudUtil::setBackupUUID("ActivationID", "ID-1"));
    EXPECT_EQ(QVDazuQCloudUtil::getBackupUUID("ActivationID"), "ID-1");
}

} // namespace
