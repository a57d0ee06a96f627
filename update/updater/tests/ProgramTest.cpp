// The real RKXUpdater against the update service's stand-in, in its silent run modes: nothing is
// shown when everything was seen, and a start by the suite installer requests nothing while an
// installer process runs.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "qv/plist/QtPlist.h"
#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#ifndef QV_CHECKER_SLOWDOWN
// Factor for the time bounds when the program runs slowly under a checker. A build that defines 4
// turns the bound below into 120000 ms.
#define QV_CHECKER_SLOWDOWN 1
#endif

namespace {

// Upper limit for a wait, not an expected duration: the waits return as soon as the process has
// started or ended.
constexpr int kBoundMs = 30000 * QV_CHECKER_SLOWDOWN;

// Fixture that runs the built updater as a child process. `share` holds what the updater reads as
// the suite's share folder; `dir` holds the server's files, the record of alerts and the
// installer's link. SetUp leaves a state in which the one notification on offer has already been
// seen.
class Program : public testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<qv::updatesim::UpdateServer>(dir.path().toStdString());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        // The program's resources and the suite's version records, in a share folder of the test.
        QDir().mkpath(share.filePath("Software"));
        QDir().mkpath(share.filePath("RKXUpdater"));
        QFile::copy(QStringLiteral(QV_UPDATER_STRINGS), share.filePath("RKXUpdater/Localizable_en.plist"));
        // Set in the test's own environment, so it holds for the path functions called here and
        // also reaches the updater, whose environment start() copies from this one.
        qputenv("QV_SHARE_DIR", share.path().toUtf8());
        write(RKXUpdaterPaths::versionPlist(), {{"Version", "2.5.0"},
                                                {"URL_WW", url("/AutoUpdate_Mac.xml")},
                                                {"URL_INFO_WW", url("/Information_Mac.xml")},
                                                {"URL_EXT_WW", url("/InstallExpansion_Mac.xml")},
                                                {"URL_INST", url("/install")}});
        server->setDocument("/AutoUpdate_Mac.xml", "<quvIndra><update></update></quvIndra>");
        // The item's id is the one written to the history below, which is what makes it an old
        // notification; change one of them and the silent run has something to show.
        server->setDocument(
            "/Information_Mac.xml",
            "<quvIndra><information><item><itemId>2021.05.01.0001</itemId><priority>none</priority>"
            "<title>N</title><link>l</link><description>D</description>"
            "<gmt_pubDate>2021/05/01 00:00:00</gmt_pubDate><conditions><condition><local "
            "option=\"exclude\"></local></condition></conditions></item></information></quvIndra>");
        write(RKXUpdaterPaths::settingsFile(), {{"logLevel", 3}, {"checkNewSoft", 0}});
        // The history's folder has to exist before the list can be written into it.
        QDir().mkpath(QFileInfo(RKXUpdaterPaths::notificationHistoryFile()).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(RKXUpdaterPaths::notificationHistoryFile(),
                                          QVariantList{QVariantMap{{"itemId", "2021.05.01.0001"}}},
                                          qv::plist::Format::Xml));
    }
    void TearDown() override {
        // Still running here means that a test stopped at a failed check. The process is ended and
        // waited for before its server and its folders go away.
        if (updater.state() != QProcess::NotRunning) {
            updater.kill();
            updater.waitForFinished(kBoundMs);
        }
        qunsetenv("QV_SHARE_DIR");
        server->stop();
    }
    static void write(const QString& path, const QVariantMap& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // In a helper, ASSERT_TRUE returns from the helper alone: the test is marked as failed,
        // but SetUp goes on with its next line.
        ASSERT_TRUE(qv::plist::writePlist(path, content, qv::plist::Format::Xml));
    }
    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }
    void start(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The server's certificates come from an authority of its own, which the updater learns of
        // through this file.
        env.insert("QV_UPDATE_EXTRA_CA", QString::fromStdString(server->authorityPath()));
        // The updater's alerts are written to this file, where alerts() reads them; with no
        // display, nobody could answer a dialog.
        env.insert("QV_ALERT_RECORD", dir.filePath("alerts"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // An address without a bus behind it keeps the run away from the session bus of whoever
        // runs the tests.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quvindra-test-bus");
        updater.setProcessEnvironment(env);
        // The updater's error output goes straight to the test's own, so its messages stand beside
        // a failed check.
        updater.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        updater.start(QStringLiteral(QV_UPDATER_PROGRAM), arguments);
        ASSERT_TRUE(updater.waitForStarted(kBoundMs)) << "RKXUpdater did not start";
    }
    QByteArray alerts() const {
        QFile f(dir.filePath("alerts"));
        // A file that was never written reads as empty, so "no alert" holds whether or not the
        // updater created it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir, share;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
    QProcess updater;
};

TEST_F(Program, ASilentRunWithNothingNewEndsWithoutAWord) {
    start({"YES"});
    ASSERT_TRUE(updater.waitForFinished(kBoundMs)) << "RKXUpdater \"YES\" did not end within the bound";
    EXPECT_EQ(updater.exitCode(), 0);
    QStringList paths;
    for (const auto& r : server->server().requests())
        paths << QString::fromStdString(r.method + " " + r.path);
    // The whole list is compared, so the order counts too, and a request to the install or the
    // expansion address would fail the test.
    EXPECT_EQ(paths, (QStringList{"GET /AutoUpdate_Mac.xml", "GET /Information_Mac.xml"}));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
    // SetUp writes the settings without a finalCheckDate, so a date found here was stored by this
    // run.
    EXPECT_TRUE(
        qv::plist::readPlist(RKXUpdaterPaths::settingsFile()).toMap().value("finalCheckDate").toDateTime() >
        QDateTime::fromSecsSinceEpoch(0));
}

TEST_F(Program, AStartByTheInstallerWaitsForTheInstaller) {
    // A process that the kernel names like the suite installer.
    const QString installer = dir.filePath("QVHDownloadInstaller");
    // Linux names a process after the last part of the path it was started by, here the link's
    // name and not "sleep", and keeps 15 characters of it: "QVHDownloadInst".
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sleep"), installer));
    // Local to the test: if a check below returns early, the destructor of QProcess kills the
    // sleeping process.
    QProcess running;
    running.start(installer, {"600"});
    ASSERT_TRUE(running.waitForStarted(kBoundMs));
    // Started only once the installer's process is there; the other way round, the updater's first
    // look could find none and go on.
    start({"RunFromInstaller"});
    // The updater keeps waiting while the installer runs: give it time to have asked (it polls once a
    // second) and see that nothing was requested.
    QElapsedTimer timer;
    timer.start();
    // Each pass waits at most 100 ms and the loop ends as soon as the updater does, so a failure
    // shows early. Three seconds leave room for about three polls.
    while (timer.elapsed() < 3000 && updater.state() == QProcess::Running)
        updater.waitForFinished(100);
    EXPECT_EQ(updater.state(), QProcess::Running) << "RKXUpdater ended while the installer ran";
    EXPECT_TRUE(server->server().requests().empty());
    // An ended child keeps its entry in the process table until its parent collects it, which
    // waitForFinished() does. Without it the updater could go on finding the installer's name.
    running.kill();
    running.waitForFinished(kBoundMs);
    ASSERT_TRUE(updater.waitForFinished(kBoundMs)) << "RKXUpdater did not end after the installer had ended";
    // The same process now makes its requests: it had been held back, and had not given up.
    EXPECT_FALSE(server->server().requests().empty());
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
}

} // namespace
