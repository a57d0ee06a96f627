// Fixed names with rules: version and firmware thresholds, the Auklet range, the shared stores'
// keys, the Office backup folder, server names and the wait for the cloud state.

#include "qv/profiles/FixedNames.h"
#include "qv/Clock.h"
#include "qv/defaults/Defaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>

#include <unistd.h>

using namespace qv::profiles;

namespace {
// Makes the application object on the first call and hands back the same one afterwards. If
// another part of the test program has already made one, the static pointer stays null and that
// instance is returned, because Qt allows only one at a time.
QCoreApplication& app() {
    // Static because Qt keeps a reference to argc and the argv array for as long as the
    // application object lives.
    static int argc = 1;
    static char arg0[] = "qvprofiles_vocabulary_tests";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication* a = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)a;
    return *QCoreApplication::instance();
}
} // namespace

TEST(FixedNames, ScannerThresholdsAndNames) {
    // The rows sit on both sides of a boundary: D29A001 falls below it and D2A0001 above. ZZZ
    // shows that neither a D2 prefix nor a full length is needed, while the bare D2 and an empty
    // serial stay outside.
    const struct {
        const char* serial;
        bool auklet;
    } serials[] = {{"D29A001", false}, {"D2A0001", true}, {"ZZZ", true}, {"D2", false}, {"", false}};
    for (const auto& s : serials)
        EXPECT_EQ(isAukletSerial(s.serial), s.auklet) << s.serial;

    // Support does not simply grow with the firmware: 0R99 has it, 0S00 and 0SZZ do not, and 0T00
    // has it again. Letter case is ignored, and a string one character shorter or longer than four
    // is refused.
    const struct {
        const char* firmware;
        bool supported;
    } harrier[] = {{"0G00", false}, {"0G01", true}, {"0R99", true}, {"0S00", false},  {"0SZZ", false},
                   {"0T00", true},  {"0t00", true}, {"0T0", false}, {"0T000", false}, {"", false}};
    for (const auto& h : harrier)
        EXPECT_EQ(harrierSupportsNetworkFolder(h.firmware), h.supported) << h.firmware;
    EXPECT_TRUE(condorSupportsNetworkFolder("0P00", false));
    EXPECT_FALSE(condorSupportsNetworkFolder("0P00", true));

    // Versions compare part by part as numbers. As plain text 3.10.0 would sort before 3.3.9, yet
    // here only 3.3.9 predates the threshold.
    EXPECT_FALSE(versionPredates("3.10.0", HOMEVERSIONSUPPORTPAPERTILTCORRECTION));
    EXPECT_TRUE(versionPredates("3.3.9", HOMEVERSIONSUPPORTPAPERTILTCORRECTION));
    EXPECT_FALSE(versionPredates("4.0.0", HOMEVERSIONCHECKDOCUMENTUNITE));
    // An unknown, empty version counts as older than the threshold.
    EXPECT_TRUE(versionPredates("", HOMEVERSIONCHECKDOCUMENTUNITE));
    EXPECT_EQ(menuBarSuiteName(), "jp.co.quelt.QVMenuBar.plist");
    // The first preferred language decides alone: Japanese in second place still gives the other
    // link.
    EXPECT_EQ(homepageLink({"ja-JP"}), LINK_HOMEPAGE_JP);
    EXPECT_EQ(homepageLink({"en-US", "ja"}), LINK_HOMEPAGE_OTHER);
    EXPECT_EQ(AES256_CRYPTO_KEY(), kDefaultAES256CryptoKey);
}

TEST(FixedNames, StoresAndFolders) {
    qv::Defaults store(menuBarSuiteName());
    EXPECT_TRUE(showMenuBar(store)); // absent counts as ticked
    store.setValue(STATE_KEY_SHOWMENUBAR, false);
    EXPECT_FALSE(showMenuBar(store));
    // The stored value works against the sound of its key: absent means the message is shown, and
    // 1 means it is suppressed.
    EXPECT_FALSE(messageSuppressed(store, PROFILE_KEY_BSHOWARABICMSGAGAIN));
    store.setValue(PROFILE_KEY_BSHOWARABICMSGAGAIN, 1);
    EXPECT_TRUE(messageSuppressed(store, PROFILE_KEY_BSHOWARABICMSGAGAIN));

    // Asking for the folder's name must not create it, so this check has to come before the call
    // that does.
    EXPECT_FALSE(QFileInfo::exists(officeBackupFolder()));
    const QString made = ensureOfficeBackupFolder();
    EXPECT_EQ(made, officeBackupFolder());
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(expandTilde("~/Documents"), QDir::homePath() + "/Documents");
}

TEST(FixedNames, ServerNames) {
    // A hyphen is accepted inside a name but not at either end; a leading one would read as an
    // option on a command line. Empty labels, blanks and shell characters are refused too.
    const struct {
        const char* name;
        bool valid;
    } names[] = {{"nas", true},      {"nas-01.local", true}, {"192.168.0.10", true},
                 {"-oProxy", false}, {"nas;rm", false},      {"a..b", false},
                 {"", false},        {"nas name", false},    {"-", false},
                 {"nas-", false}};
    for (const auto& n : names)
        EXPECT_EQ(isValidServerName(n.name), n.valid) << n.name;
    EXPECT_FALSE(isIPv4Address("256.1.1.1"));
    // An address comes back as it is, and a refused name gives an empty string instead of a
    // lookup.
    EXPECT_EQ(resolveServerAddress("192.168.0.10"), "192.168.0.10");
    EXPECT_EQ(resolveServerAddress("-oProxy"), "");
    EXPECT_EQ(resolveServerAddress("localhost"), "127.0.0.1");
    EXPECT_EQ(netbiosLookupCommand("nas"), (QStringList{"nmblookup", "nas"}));
}

TEST(FixedNames, CloudStateWaitGivesUpOnTheClockAndClearsOnlyItsOwnFlag) {
    app();
    // Time moves only through advance, so the 25 second limit is tested without waiting for it.
    auto clock = std::make_shared<qv::ManualClock>();
    qv::Defaults store(menuBarSuiteName());
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours);
        store.setValue(STATE_KEY_QCLOUDCHANGE, 1);
        // The owner is a process id: the first pass uses this process, the second stands for a
        // different one.
        store.setValue(STATE_KEY_QCLOUDCHANGE_OWNER, ours ? qint64(::getpid()) : qint64(1));
        CloudStateWait wait(&store, clock);
        QSignalSpy done(&wait, &CloudStateWait::finished);
        wait.start();
        QCoreApplication::processEvents();
        EXPECT_TRUE(wait.isRunning());
        clock->advance(25.0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(wait.isRunning()); // not yet 25,005 ms
        // 25.0 s plus 0.01 s makes 25,010 ms, just past the limit.
        clock->advance(0.01);
        // Runs the event loop for up to ten real seconds. It is an assertion because first() below
        // needs a recorded signal.
        ASSERT_TRUE(done.wait(10'000));
        // True reports that the wait gave up; the last case below gets false for a flag that
        // cleared.
        EXPECT_EQ(done.first().first().toBool(), true);
        EXPECT_EQ(store.integerValue(STATE_KEY_QCLOUDCHANGE), ours ? 0 : 1);
    }

    // A flag that clears ends the wait at once.
    store.setValue(STATE_KEY_QCLOUDCHANGE, 1);
    CloudStateWait wait(&store, clock);
    QSignalSpy done(&wait, &CloudStateWait::finished);
    wait.start();
    // Written through a second store object on the same suite, so the wait has to notice a change
    // that did not pass through its own store.
    qv::Defaults(menuBarSuiteName()).setValue(STATE_KEY_QCLOUDCHANGE, 0); // another writer
    ASSERT_TRUE(done.wait(10'000));
    EXPECT_EQ(done.first().first().toBool(), false);
}
