// The support collector run as a program in the test's own home: the codes it prints, the log
// export through a scripted journal reader (which prints the arguments it was given and an image
// server's page-decision line), the device log in its group folder, and the listing file.
#include "qv/Paths.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// SetUp pastes this line between single quotes in a shell script, so it must hold no single quote.
// The script prints it as an argument of a %s format, so any percent sign in it would come out
// unchanged.
constexpr char kDecisionLine[] =
    "[NOTICE] PageDecisions.cpp[88] logDecisions: page decisions, front: turn 90, skew 1.25, crop box 10 12 "
    "2480 3508, blank no, script 8, language 8, colour mode black and white";

// What one run left behind. The tests compare printed as a whole with codes such as "0" or "-50",
// so a line break or any other text on the collector's standard output makes them fail.
struct Outcome {
    QString printed;
    int exitCode = -1;
};

// Runs the collector as a separate process against folders made under scratch_, which are deleted
// with the fixture after each test. The qv::paths folders are different: the tests ask for them in
// their own process, whose environment stays as it is, and the collector inherits that environment
// with a few variables added. Both therefore work out the same home folders, and a file put there
// is found by the collector.
class Collector : public ::testing::Test {
protected:
    // Builds the surroundings that run() relies on. All paths derive from scratch_, so its check
    // comes first. The collection folder is made here because the collector answers -50 for a
    // folder that does not exist.
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        collection_ = scratch_.path() + "/QuvindraDazu20261231090000";
        machine_ = scratch_.path() + "/machine";
        lister_ = scratch_.path() + "/lister";
        script(lister_, "echo 'Tasks: 1 total'\n");
        ASSERT_TRUE(QDir().mkpath(collection_));
        // The scripted journal reader: its arguments one a line into a file, a decision line out.
        reader_ = scratch_.path() + "/journalctl";
        // From here on the local name hides the script() helper, so the lister script has to be
        // written above this line.
        QFile script(reader_);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Quoting "$@" keeps an argument with spaces on one line of its own. The single > empties
        // the file at each start, so reader-arguments holds the arguments of the latest run only,
        // which the test that loops over log levels depends on.
        script.write(QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") +
                     QFile::encodeName(scratch_.path()) + "/reader-arguments'\nprintf '%s\\n' '" +
                     kDecisionLine + "'\n");
        // Closing writes out the buffered text. It also has to come before the script is run,
        // because Linux refuses to execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    Outcome run(const QStringList& arguments, const QMap<QString, QString>& extra = {},
                const QString& collector = QV_TEST_COLLECTOR) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_JOURNALCTL", reader_);
        // The machine's folders are the test's own.
        env.insert("XDG_DATA_DIRS", machine_ + "/share");
        env.insert("XDG_CONFIG_DIRS", machine_ + "/etc");
        // A scripted process lister: the machine may have none.
        env.insert("QV_TOOL_top", lister_);
        // Inserted last, so a test's value replaces the fixture's one: passing "/bin/true" for
        // QV_TOOL_top takes the place of lister_. An empty value also replaces it, which is how a
        // test takes the lister away.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
        p.start(collector, arguments);
        // Five minutes at most. The check is a non-fatal one because a fatal gtest assertion
        // cannot be used in a function that returns a value. The wait is also false when the
        // program could not be started, and the printed code is then empty.
        EXPECT_TRUE(p.waitForFinished(300000));
        return {QString::fromUtf8(p.readAllStandardOutput()), p.exitCode()};
    }

    // Creates the parent folders and replaces a file already there. The file is closed when the
    // function returns, so a program started afterwards sees all of its content. A failed
    // assertion leaves only this helper, not the test that called it.
    static void put(const QString& path, const QByteArray& data = "x\n") {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // A shell script at `path`.
    static void script(const QString& path, const QByteArray& body) {
        put(path, "#!/bin/sh\n" + body);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Gives an empty string for a file that cannot be opened, so a comparison with non-empty text
    // also proves that the file exists. An expected empty file needs its own check for existence.
    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Replaces the suite's log settings with a property list that holds just this level: 4 becomes
    // <key>LogLevel</key> with <integer>4</integer>. The file stays for later runs until it is
    // overwritten or removed.
    void setLogLevel(int level) {
        const QString dir = QString::fromStdString(qv::paths::suiteSupportDir());
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile f(dir + "/QVLog.plist");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                           "\t<key>LogLevel</key>\n\t<integer>") +
                QByteArray::number(level) + "</integer>\n</dict>\n</plist>\n");
    }

    QTemporaryDir scratch_;
    QString collection_, reader_, machine_, lister_;
};

// Runs the collector once per log level and reads back, from the scripted journal reader, which
// priority was asked for. The exported log is checked for the reader's output, so the whole way
// from the settings file to the collection folder is covered.
TEST_F(Collector, CollectionModeExportsTheSuitesLogWithThePageDecisions) {
    // Makes sure there is a device log to copy; without it the last check of the loop would pass
    // for lack of a source.
    put(QString::fromStdString(qv::paths::logsDir()) + "/DeviceLog.log", "device log\n");

    // Level in force 4: information lines too; without settings, notices and above.
    for (const auto& [level, priority] : {std::pair{4, "--priority=info"}, std::pair{0, "--priority=notice"},
                                          std::pair{5, "--priority=debug"}}) {
        // Level 0 stands for no settings file at all. The pass before it wrote one for level 4, so
        // the file has to be removed here and not merely left unwritten.
        if (level)
            setLogLevel(level);
        else
            QFile::remove(QString::fromStdString(qv::paths::suiteSupportDir()) + "/QVLog.plist");
        // Each pass gets a folder of its own, such as the collection name followed by 4, so that a
        // log exported by an earlier pass cannot satisfy the checks of a later one.
        const QString collection = collection_ + QString::number(level);
        ASSERT_TRUE(QDir().mkpath(collection));
        const Outcome out = run({collection, "1", "NoDeviceTrace"});
        EXPECT_EQ(out.printed, "0");
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_TRUE(read(collection + "/Quvindra Zove.log").contains("page decisions, front: turn 90"));
        // One argument per line. The line break at the end adds an empty last element, which does
        // not disturb the searches below; contains() matches whole arguments, not parts of them.
        const QStringList arguments = read(scratch_.path() + "/reader-arguments").split('\n');
        EXPECT_TRUE(arguments.contains(priority)) << level << " " << arguments.join(' ').toStdString();
        for (const char* program : {"SYSLOG_IDENTIFIER=QvhImgProc", "SYSLOG_IDENTIFIER=QvhResident",
                                    "SYSLOG_IDENTIFIER=QuvindraDazuMain"})
            EXPECT_TRUE(arguments.contains(program)) << program;
        // The start time differs from run to run, so only the presence of the option is checked.
        EXPECT_TRUE(std::any_of(arguments.begin(), arguments.end(),
                                [](const QString& a) { return a.startsWith("--since="); }));
        // The user's device log is read by the user's run, never by the one with administrator rights.
        EXPECT_FALSE(QFileInfo::exists(collection + "/Quvindra Logs/Manager"));
    }
}

// With "0" as the second argument the collector writes a listing of the suite's folders and their
// locked files. An empty settings file is enough here, since the test looks for its name and not
// its content.
TEST_F(Collector, ListingModeWritesTheListingFile) {
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    ASSERT_TRUE(QDir().mkpath(prefs));
    QFile settings(prefs + "/jp.co.quelt.QvhResident.plist");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    const Outcome out = run({collection_, "0"});
    EXPECT_EQ(out.printed, "0");
    const QString listing = read(collection_ + "/Quvindra_LS_Permission_List.txt");
    EXPECT_TRUE(listing.startsWith("[QuvindraDazu Plist]:\n\n")) << listing.left(200).toStdString();
    EXPECT_TRUE(listing.contains("jp.co.quelt.QvhResident.plist"));
    EXPECT_TRUE(listing.contains("[Work Folders for Quvindra]:"));
    EXPECT_TRUE(listing.contains("Locked Files:\n[QuvindraDazu Plist]:\nNo Locked Files.\n"));
    EXPECT_FALSE(QFile::exists(collection_ + "/Quvindra Zove.log")); // listing mode exports no log
}

// Failures are told by the printed code, and those that happen once collecting has begun also
// remove the collection folder. The bad-argument cases come first and do not touch that folder, so
// the copy failure can still use the one made by SetUp.
TEST_F(Collector, BadArgumentsAndFailuresGiveTheirCodes) {
    const Outcome none = run({});
    EXPECT_EQ(none.printed, "-50");

    const Outcome missing = run({scratch_.path() + "/no such folder", "1", "NoDeviceTrace"});
    EXPECT_EQ(missing.printed, "-50");

    // A folder where the group's copy of a file goes: the copy fails and the folder is removed.
    put(QString::fromStdString(qv::paths::logsDir()) + "/DeviceLog.log");
    ASSERT_TRUE(QDir().mkpath(collection_ + "/Quvindra Logs/Manager/DeviceLog.log"));
    // The mode is "0" because the device log is copied by that run and not by the "1" run; the
    // blocking folder would not matter to the other one.
    const Outcome failed = run({collection_, "0"});
    EXPECT_EQ(failed.printed, "-43");
    EXPECT_FALSE(QFileInfo::exists(collection_));

    // No process lister: 20002; a user section whose tool fails: 257; both remove the folder.
    for (const auto& [tool, value, code] :
         {std::tuple{"QV_TOOL_top", QString(), "20002"},
          std::tuple{"QV_TOOL_groups", scratch_.path() + "/failing-groups", "257"}}) {
        script(scratch_.path() + "/failing-groups", "echo no groups >&2\nexit 1\n");
        // The run before this one removed the folder, and a missing folder would give -50 in place
        // of the code under test.
        ASSERT_TRUE(QDir().mkpath(collection_));
        // In the first pass the empty value replaces the fixture's lister. In the second pass that
        // lister stays in force, so 257 can only be reached with the process listing working and
        // the groups tool failing.
        const Outcome out = run({collection_, "1", "NoDeviceTrace"}, {{tool, value}});
        EXPECT_EQ(out.printed, code) << tool;
        EXPECT_FALSE(QFileInfo::exists(collection_)) << tool;
    }
}

// Lays out one source for each of the machine's groups, with neighbours that must be left behind,
// then checks where each file lands. Several groups are flattened: Templates/a.plist arrives as
// a.plist directly in the group's folder, while PresetSeeder keeps its own folder.
TEST_F(Collector, CollectionModeCopiesTheMachinesGroupsAndWritesTheReports) {
    const QString share = machine_ + "/share/Quelt/Quvindra";
    put(share + "/Zove/Customize/Templates/a.plist");
    put(share + "/Zove/Customize/FirmData/firmware.bin");
    put(share + "/Zove/Customize/PresetSeeder/seed.plist");
    put(share + "/Zove/jp.co.quelt.quvindra.DazuVL.plist");
    put(share + "/Software/QueltQvWifiTool.plist");
    put(share + "/OnlineUpdate/Users/alice/state.plist");
    put(share + "/OnlineUpdate/Users/not-a-folder");
    put(machine_ + "/etc/Quelt/Quvindra Online Update/.hidden/one.plist");
    put(scratch_.path() + "/crash/_usr_bin_QvhResident.1000.crash", "resident crash\n");
    // A crash report of another program, which must not be collected; the count of one file
    // further down relies on it.
    put(scratch_.path() + "/crash/_usr_bin_editor.1000.crash");
    put(scratch_.path() + "/syslog", "system log\n");
    put(scratch_.path() + "/dpkg.log", "install log\n");
    // A process lister whose output holds bytes that are not text: they are dropped.
    script(scratch_.path() + "/top", "printf 'Mem: 1000 total\\377\\n\\343\\201\\202 ok\\n'\n");

    // The extra variables send the collector to the test's files in place of the system's crash
    // folder and logs. QV_SHARE_DIR names a folder that is never made, which gives the case of an
    // updater that is not installed.
    const Outcome out =
        run({collection_, "1", "NoDeviceTrace"}, {{"QV_TOOL_crash", scratch_.path() + "/crash"},
                                                  {"QV_TOOL_syslog", scratch_.path() + "/syslog"},
                                                  {"QV_TOOL_dpkg.log", scratch_.path() + "/dpkg.log"},
                                                  {"QV_TOOL_top", scratch_.path() + "/top"},
                                                  {"QV_SHARE_DIR", scratch_.path() + "/no-install"}});
    // Fatal, because a failed run can remove the collection folder, and each check below would
    // then fail without telling anything new.
    ASSERT_EQ(out.printed, "0");
    const QString c = collection_;
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Zove Custom/a.plist"));
    EXPECT_FALSE(QFileInfo::exists(c + "/Quvindra Zove Custom/firmware.bin"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Zove Custom/PresetSeeder/seed.plist")); // copied whole
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Install/jp.co.quelt.quvindra.DazuVL.plist"));
    EXPECT_EQ(read(c + "/CrashReporter/SystemCrashReports/_usr_bin_QvhResident.1000.crash"),
              "resident crash\n");
    EXPECT_EQ(QDir(c + "/CrashReporter/SystemCrashReports").entryList(QDir::Files).size(), 1);
    EXPECT_EQ(read(c + "/syslog"), "system log\n");
    EXPECT_EQ(read(c + "/Quvindra Logs/dpkg.log"), "install log\n");
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Software/QueltQvWifiTool.plist"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Update/alice/state.plist"));
    EXPECT_FALSE(QFileInfo::exists(c + "/Quvindra Update/not-a-folder"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Online Update/one.plist")); // hidden folders included
    EXPECT_TRUE(QFileInfo(c + "/Quvindra Extension1").isDir()); // an empty group keeps its folder
    EXPECT_FALSE(QFileInfo::exists(c + "/DownloadCount"));      // a missing source skips the group
    // The updater is not installed: its listing is an empty file.
    EXPECT_TRUE(QFileInfo::exists(c + "/QuvindraOnlineUpdateToolsInfo.txt"));
    EXPECT_EQ(QFileInfo(c + "/QuvindraOnlineUpdateToolsInfo.txt").size(), 0);

    const QString info = read(c + "/Quvindra_SystemInfoList.txt");
    // Each heading is searched for from the place where the previous one was found, so the loop
    // checks the order of the sections as well as their presence. A missing heading gives -1,
    // which is below at; at then stays where it was and the remaining headings are still checked.
    qsizetype at = 0;
    for (const char* heading :
         {"<System time>\nDATE:", "<Software>\nSystem version:", "<Language>\nSystem language:",
          "<User Info>\nUser name:", "<Disk Info>\n", "<Hardware>\nMachine name:", "<USB info>\n",
          "<Application info>\n Application name:", "<OCR Fonts info>\n", "<Network info>\n",
          "<Airport info>\n", "<Firewall info>\n"}) {
        const qsizetype next = info.indexOf(heading, at);
        EXPECT_GE(next, at) << heading << "\n" << info.left(600).toStdString();
        if (next >= 0) at = next;
    }
    // The lister prints the octal byte 377, which cannot occur in UTF-8, and then 343 201 202, the
    // UTF-8 form of U+3042. The first has to vanish and the second has to survive, so the invalid
    // byte is dropped without harm to the text around it.
    EXPECT_EQ(read(c + "/Memory.txt"), QString::fromUtf8("Mem: 1000 total\n\u3042 ok\n"));
}

// The same kind of check for the "0" run: sources lie in the user's log and support folders, and
// files with the same name in different sources must end in different places. DeviceLog.log goes
// to the Manager folder, while of the numbered logs only the last by name is taken, into the
// folder above it.
TEST_F(Collector, TheUsersRunCopiesTheUsersGroups) {
    const QString logs = QString::fromStdString(qv::paths::logsDir());
    const QString support = QString::fromStdString(qv::paths::applicationSupportDir()) + "/Quelt/Quvindra";
    put(logs + "/DeviceLog.log", "device log\n");
    put(logs + "/DeviceLog_10.log");
    put(logs + "/DeviceLog_9.log", "newest\n"); // names compare as text: 9 sorts after 10
    put(logs + "/QvhConvert2.log");
    put(logs + "/LogImage/page1.jpg");
    put(logs + "/QVNetworkComFrwk.log");
    // Has the same file name as the user's device log but other content, so the check on the Zove
    // copy shows which of the two was taken.
    put(QFileInfo(logs).absolutePath() + "/FirmwareUpdate/DeviceLog.log", "firmware\n");
    put(support + "/Quvindra Zove/Wizard/QueltQvWizard.plist");
    put(support + "/Quvindra Manager/Wizard/QueltQvConnectionWizard.plist");
    put(support + "/Info/InfoID.plist");
    // Sits one folder deeper than InfoID.plist, yet both arrive side by side in the update group.
    // The .txt file next to it must stay behind.
    put(support + "/Info/2026/usage.CSV");
    put(support + "/Info/2026/usage.txt");
    put(support + "/SearchablePDFConverter/log.txt");
    put(support + "/SearchablePDFConverter/resume/list_latest.dat");

    const Outcome out = run({collection_, "0"});
    ASSERT_EQ(out.printed, "0");
    const QString c = collection_;
    EXPECT_EQ(read(c + "/Quvindra Logs/Manager/DeviceLog.log"), "device log\n");
    EXPECT_EQ(read(c + "/Quvindra Logs/DeviceLog_9.log"), "newest\n");
    EXPECT_FALSE(QFileInfo::exists(c + "/Quvindra Logs/DeviceLog_10.log"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Logs/QvhConvert2.log"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Logs/LogImage/page1.jpg"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Logs/QVNetworkComFrwk.log"));
    EXPECT_EQ(read(c + "/Quvindra Logs/Zove/DeviceLog.log"), "firmware\n");
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Config Files/Zove/QueltQvWizard.plist"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Software/Manager/QueltQvConnectionWizard.plist"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Update/InfoID.plist"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra Update/usage.CSV"));
    EXPECT_FALSE(QFileInfo::exists(c + "/Quvindra Update/usage.txt"));
    EXPECT_TRUE(QFileInfo::exists(c + "/SearchablePDFConverter Files/log.txt"));
    EXPECT_TRUE(QFileInfo::exists(c + "/SearchablePDFConverter Files/list_latest.dat"));
    const QString converter =
        read(c + "/SearchablePDFConverter Files/SearchablePDFConverter_LS_Permission_List.txt");
    EXPECT_TRUE(converter.startsWith("[SearchablePDFConverter Folder]:\n\n")) << converter.toStdString();
    EXPECT_TRUE(converter.contains("list_latest.dat"));
    EXPECT_TRUE(converter.contains("Locked Files:\n[SearchablePDFConverter Folder]:\nNo Locked Files.\n"));
    EXPECT_TRUE(QFileInfo(c + "/Quvindra Extension2").isDir()); // an empty group keeps its folder
    // The machine's groups and reports belong to the run with administrator rights.
    EXPECT_FALSE(QFileInfo::exists(c + "/Quvindra_SystemInfoList.txt"));
    EXPECT_FALSE(QFileInfo::exists(c + "/Quvindra Zove Custom"));
    EXPECT_TRUE(QFileInfo::exists(c + "/Quvindra_LS_Permission_List.txt"));
}

// The scanner-log reader beside the collector stops the scan daemon while it reads; after it, a
// daemon that is not running is started again, and one that runs is left alone.
TEST_F(Collector, TheScanDaemonIsStartedAgainAfterTheScannerLogReader) {
    // The collector is copied into a folder of its own because the scanner-log reader is looked
    // for beside it. This way the test decides which DeviceTracePull it finds.
    const QString helpers = scratch_.path() + "/helpers";
    ASSERT_TRUE(QDir().mkpath(helpers));
    const QString collector = helpers + "/SupportBundler";
    ASSERT_TRUE(QFile::copy(QV_TEST_COLLECTOR, collector));
    QFile(collector).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    script(helpers + "/DeviceTracePull",
           "printf '%s\\n' \"$@\" > '" + QFile::encodeName(scratch_.path()) + "/pull-arguments'\n");
    // A stand-in daemon that notes each start.
    const QString started = scratch_.path() + "/daemon-started";
    // Appends, so a second start would leave two lines and fail the comparison with a single
    // "started".
    script(scratch_.path() + "/daemon", "echo started >> '" + QFile::encodeName(started) + "'\n");
    // A long-running stand-in, a program of its own name, for the daemon that runs.
    const QString sleeper =
        scratch_.path() + "/QvhResidentStandIn" + QString::number(QCoreApplication::applicationPid());
    // This has to be a real binary and not a script: the exe link of a running script under /proc
    // names its shell, while that of this copy names the path that is counted below.
    ASSERT_TRUE(QFile::copy("/bin/sleep", sleeper));
    QFile(sleeper).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Writes the launch registry with one daemon entry and returns its path; a second call
    // replaces the first entry. An empty list gives "arguments": [] and {"601"} gives "arguments":
    // ["601"]. The values are pasted in without JSON escaping, so they must hold no quotation
    // marks or backslashes.
    auto registry = [&](const QString& executable, const QStringList& arguments) {
        const QString path = scratch_.path() + "/registry.json";
        put(path, QByteArray("{\"jp.co.quelt.QvhResident\": {\"executable\": \"") +
                      QFile::encodeName(executable) + "\", \"arguments\": [" +
                      (arguments.isEmpty() ? QByteArray() : "\"" + arguments.join("\",\"").toUtf8() + "\"") +
                      "], \"registerName\": \"QVXPC_PROCESS_DEVICE\"}}");
        return path;
    };

    // Not running: started again once.
    {
        ASSERT_TRUE(QDir().mkpath(collection_));
        // No "NoDeviceTrace" here, unlike in the tests above, so the scanner-log reader does run.
        const Outcome out = run(
            {collection_, "1"},
            {{"QV_LAUNCH_REGISTRY", registry(scratch_.path() + "/daemon", {})}, {"QV_TOOL_top", "/bin/true"}},
            collector);
        EXPECT_EQ(out.printed, "0");
        EXPECT_EQ(read(scratch_.path() + "/pull-arguments"), "-p\n" + collection_ + "/\n");
        // The daemon may note its start after the collector has ended. The loop looks every 100 ms
        // for up to 60 seconds and stops as soon as the file appears.
        for (int i = 0; i < 600 && !QFileInfo::exists(started); ++i)
            QThread::msleep(100);
        EXPECT_EQ(read(started), "started\n");
    }
    // Running: left alone.
    {
        QProcess running;
        running.start(sleeper, {"600"});
        ASSERT_TRUE(running.waitForStarted());
        const QString collection = collection_ + "-again";
        ASSERT_TRUE(QDir().mkpath(collection));
        const Outcome out = run(
            {collection, "1"},
            {{"QV_LAUNCH_REGISTRY", registry(sleeper, {"601"})}, {"QV_TOOL_top", "/bin/true"}}, collector);
        EXPECT_EQ(out.printed, "0");
        int copies = 0;
        for (const QString& e : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            copies += QFileInfo("/proc/" + e + "/exe").symLinkTarget() == sleeper;
        EXPECT_EQ(copies, 1);
        // Ended and waited for before the sweep, so that a process the sweep still finds is not
        // this one.
        running.kill();
        running.waitForFinished();
        // A copy the collector would have started sleeps for 601 s: none may be left behind.
        for (const QString& e : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo("/proc/" + e + "/exe").symLinkTarget() == sleeper) ::kill(e.toInt(), SIGKILL);
    }
}

// The real scanner-log reader (its test build, on a simulated USB bus with a Raven) beside the
// collector leaves its three pass archives in the collection folder.
TEST_F(Collector, TheScannerLogReaderBesideTheCollectorLeavesItsArchivesInTheCollection) {
    const QString helpers = scratch_.path() + "/helpers";
    ASSERT_TRUE(QDir().mkpath(helpers));
    const QString collector = helpers + "/SupportBundler";
    ASSERT_TRUE(QFile::copy(QV_TEST_COLLECTOR, collector));
    QFile(collector).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The simulated reader takes the file name under which the collector looks for its scanner-log
    // reader.
    ASSERT_TRUE(QFile::copy(QV_DEVICETRACE_SIMULATED, helpers + "/DeviceTracePull"));
    QFile(helpers + "/DeviceTracePull")
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The daemon is known by its registration on the test's own bus (where none runs): a stand-in
    // that notes its start.
    script(scratch_.path() + "/daemon",
           "echo started >> '" + QFile::encodeName(scratch_.path()) + "/started'\n");
    const QString registry = scratch_.path() + "/registry.json";
    put(registry, QByteArray("{\"jp.co.quelt.QvhResident\": {\"executable\": \"") +
                      QFile::encodeName(scratch_.path()) +
                      "/daemon\", \"arguments\": [], \"registerName\": \"QVXPC_PROCESS_DEVICE\"}}");
    const Outcome out = run({collection_, "1"},
                            {{"QV_LAUNCH_REGISTRY", registry},
                             {"QV_TOOL_top", "/bin/true"},
                             {"QV_DEVICETRACE_SIMULATED_SCANNER", "Quvindra Raven"}},
                            collector);
    EXPECT_EQ(out.printed, "0");
    // Sorted by name, which fixes the places used below: both NoDevice archives come before the
    // Quvindra one, and Osprey comes before Robin.
    const QStringList archives = QDir(collection_).entryList({"*.tgz"}, QDir::Files, QDir::Name);
    // Fatal, because the next lines index the list up to 2.
    ASSERT_EQ(archives.size(), 3) << QDir(collection_).entryList().join(", ").toStdString();
    EXPECT_TRUE(archives[0].startsWith("NoDevice(Osprey)_2")) << archives[0].toStdString();
    EXPECT_TRUE(archives[1].startsWith("NoDevice(Robin)_Wifi_2")) << archives[1].toStdString();
    EXPECT_TRUE(archives[2].startsWith("Quvindra Raven_2")) << archives[2].toStdString();
    QProcess tar;
    tar.start("tar", {"-tzf", collection_ + "/" + archives[2]});
    // The wait grows with QV_CHECKER_SLOWDOWN: 4 allows 120 seconds. When the variable is unset or
    // not a number it reads as 0, and the lower limit of 1 keeps the wait at 30 seconds.
    ASSERT_TRUE(
        tar.waitForFinished(30000 * std::max(1, qEnvironmentVariableIntValue("QV_CHECKER_SLOWDOWN"))));
    // Skipping empty parts makes an empty output an empty list, so the check below notices it; a
    // plain split would give one empty string.
    const QStringList members =
        QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(members.isEmpty());
    // tar lists members in the order in which they are stored, so this also fixes which one was
    // put in first.
    EXPECT_EQ(members.first(), "Quvindra Raven_LinuxLog_data.tgz");
    EXPECT_TRUE(members.contains("Quvindra Raven_EEPROM.bin"));
}

} // namespace
