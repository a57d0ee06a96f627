// The collection steps: pkexec's statuses through a stand-in pkexec, the dated folder with its
// checks (a read-only share checked by a process of another user), the file-system kinds, the
// collector's two runs against the scripted collector, the privileged answer written back into the
// user's folder, and the temporary-file list.
#include "CollectLogSupport.h"

#include "qv/volumes/Volumes.h"

#include <QDateTime>
#include <QStandardPaths>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::dazu;
using namespace collectlog_test;
namespace auth = qv::authorization;

namespace {

// Month, day, hour, minute and second all have one digit, so the folder names expected below also
// pin the zero padding: 5, 6 and 7 have to come out as 050607.
const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7));

// Gives each collection test its own temporary folder, a fixed clock, a scripted collector and an
// empty mount table. The hooks it replaces are shared by the whole process, so TearDown has to put
// them back or the next test would run with this one's values.
class CollectSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Goes before the overrides, because the clock, the time-out and the toolPath that
        // ScriptedCollector's constructor sets all live in this one environment.
        resetCollectLogEnvironment();
        collectLogEnvironment().now = [] { return kNow; };
        collectLogEnvironment().toolTimeoutSeconds = [] { return 60; };
        collector = std::make_unique<ScriptedCollector>(dir.path());
        // Both accessors return a reference to the hook in use, so a copy is taken here before a
        // test assigns over it.
        savedAccess = qv::volumes::accessCheck();
        savedMounts = qv::volumes::mountInfoReader();
        // With no mounts listed, the real mounts of the machine cannot decide a result. A test
        // that needs a share installs its own line.
        qv::volumes::mountInfoReader() = [] { return std::string(); };
    }
    // Runs while the fixture's members still exist. That matters because some tests install
    // callbacks that capture `this`, such as the mount reader in FileSystemKindsByTypeName, and
    // those must be gone before the fixture is destroyed.
    void TearDown() override {
        collector.reset();
        resetCollectLogEnvironment();
        qv::volumes::accessCheck() = savedAccess;
        qv::volumes::mountInfoReader() = savedMounts;
    }
    // An empty name gives the temporary folder itself, which FileSystemKindsByTypeName relies on.
    // Names must be relative, since QTemporaryDir::filePath does not accept absolute ones.
    QString path(const QString& name) const { return dir.filePath(name); }
    // A mount table that puts `mountPoint` on a file system of `type`.
    static std::string mountLine(const QString& mountPoint, const char* type) {
        // In the mountinfo format the file-system type follows the lone dash, because the number
        // of optional fields such as shared:1 before it varies. Blanks in a mount point would have
        // to be escaped there, so mountPoint must not contain one.
        return "36 25 0:32 / " + mountPoint.toStdString() + " rw,relatime shared:1 - " + type +
               " //server/share rw\n";
    }

    QTemporaryDir dir;
    std::unique_ptr<ScriptedCollector> collector;
    std::function<bool(const std::string&, int)> savedAccess;
    std::function<std::string()> savedMounts;
};

} // namespace

// ---- pkexec -----------------------------------------------------------------------------------------

TEST(Authorization, PkexecStatusesBecomeTheCallersCodes) {
    QTemporaryDir dir;
    const QString pkexec = dir.filePath(QStringLiteral("pkexec"));
    const QString record = dir.filePath(QStringLiteral("args"));
    struct Case {
        int exit;
        int status;
    };
    // pkexec itself ends with 126 when the user dismisses the prompt and with 127 when
    // authorization is not obtained. 2 is neither of these nor success, and has to become the
    // internal error.
    for (const Case c : {Case{0, 0}, Case{126, auth::errAuthorizationCanceled},
                         Case{127, auth::errAuthorizationDenied}, Case{2, auth::errAuthorizationInternal}}) {
        // Rewritten for each case, since the exit status is part of the script's text. The single
        // > empties the record on each run, so the comparison below sees the arguments of this
        // case only.
        ASSERT_TRUE(writeFile(
            pkexec,
            QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\nexit %2\n").arg(record).arg(c.exit).toUtf8()));
        ::chmod(QFile::encodeName(pkexec).constData(), 0755);
        // The second argument replaces the default /usr/bin/pkexec, which
        // PolicyNamesTheHelperTheRunnerStarts sees when it is left out.
        auth::Authorization reference(std::make_shared<auth::PkexecRunner>(
            "/usr/libexec/quvindra/QVCollectLogHelper", pkexec.toStdString()));
        EXPECT_EQ(preAuthorization(&reference), c.status) << c.exit;
        // The helper's path comes first because pkexec takes the program to run as its first
        // argument. echo joins the arguments with blanks and adds the newline.
        EXPECT_EQ(readFile(record), "/usr/libexec/quvindra/QVCollectLogHelper --check\n");
    }
    EXPECT_EQ(preAuthorization(nullptr), CollectStatus::paramErr);
    // A pkexec that cannot be started has a code of its own, apart from the denial that exit
    // status 127 stands for.
    auth::Authorization missing(std::make_shared<auth::PkexecRunner>("/x", "/nonexistent/pkexec"));
    EXPECT_EQ(missing.preAuthorize(), auth::errAuthorizationToolExecuteFailure);
}

// pkexec finds its action by comparing the program's path with this annotation. If the two paths
// drift apart, it falls back to its generic action, and the rules and prompt of this policy no
// longer apply.
TEST(Authorization, PolicyNamesTheHelperTheRunnerStarts) {
    const QString policy = QString::fromUtf8(readFile(QStringLiteral(QV_COLLECTLOG_POLICY)));
    const QString exec = QStringLiteral("<annotate key=\"org.freedesktop.policykit.exec.path\">%1</annotate>")
                             .arg(collectLogHelperPath());
    EXPECT_TRUE(policy.contains(exec)) << policy.toStdString();
    // auth_admin_keep asks for an administrator and keeps the grant for a short while, so the
    // collection that follows the check can go ahead without a second prompt.
    EXPECT_TRUE(policy.contains(QStringLiteral("<allow_active>auth_admin_keep</allow_active>")));
    const ToolRun lint =
        runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral(QV_COLLECTLOG_POLICY)});
    // runTool leaves -1 when the program cannot be started, so a machine without xmllint skips the
    // syntax check instead of failing.
    if (lint.exitCode >= 0) {
        EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
    }
    // Only builds the argument vector and starts nothing. Each argument stays an element of its
    // own, so no shell quoting is involved.
    const auth::PkexecRunner runner(collectLogHelperPath().toStdString());
    EXPECT_EQ(runner.commandLine({"--collect", "600"}),
              (std::vector<std::string>{"/usr/bin/pkexec", collectLogHelperPath().toStdString(), "--collect",
                                        "600"}));
}

TEST(Authorization, ChildAnswersAreBoundedAndAHungChildIsEnded) {
    auth::Child talker;
    // Prints 100 zeros into a 64-byte buffer: readAnswer has to stop at 64 and report through
    // `more` that output is left, here 36 bytes.
    ASSERT_TRUE(talker.start({"/bin/sh", "-c", "printf '%0100d' 0"}));
    char buffer[64];
    bool more = false;
    EXPECT_EQ(talker.readAnswer(buffer, sizeof buffer, 20000, &more), 64);
    EXPECT_TRUE(more);
    talker.kill();

    // The hung child and what it started are ended together (one process group).
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    auth::Child hung;
    // The shell puts sleep in the background, records its process id and then waits, so two
    // processes are alive and neither writes to the pipe.
    ASSERT_TRUE(hung.start(
        {"/bin/sh", "-c", QStringLiteral("sleep 1000 & echo $! > '%1'; wait").arg(pidFile).toStdString()}));
    // The redirection creates the file before echo fills it. Waiting for the newline makes sure
    // that the whole number is read below, not an empty or partial one.
    ASSERT_TRUE(waitUntil([&] { return readFile(pidFile).endsWith('\n'); }));
    EXPECT_EQ(hung.readAnswer(buffer, sizeof buffer, 200, &more), -1);
    hung.kill();
    EXPECT_FALSE(hung.running());
    const pid_t grandchild = readFile(pidFile).trimmed().toInt();
    // Signal 0 only asks whether the process exists. After the kill, sleep is an orphan that still
    // answers until it is reaped, so its end is polled for rather than checked once.
    EXPECT_TRUE(waitUntil([&] { return ::kill(grandchild, 0) != 0; }));
}

// ---- the collection folder ----------------------------------------------------------------------------

TEST_F(CollectSteps, FolderNamesClaimTheNextSuffixAndStopAtTheLastOne) {
    QString out;
    EXPECT_EQ(createCollectDirPath(dir.path(), &out), 0);
    const QString base = path(QStringLiteral("QuvindraDazu20260304050607"));
    EXPECT_EQ(out, base);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(base).constData(), &st), 0);
    // The mask keeps the set-id and sticky bits in the comparison, so none of them may be set. A
    // plain mkdir under the common umask 022 would leave 0755, so group write must not depend on
    // the umask.
    EXPECT_EQ(st.st_mode & 07777, 0775u);
    out.clear();
    // The clock stands still, so a second call meets the name just made, as two collections within
    // one second would.
    EXPECT_EQ(createCollectDirPath(dir.path(), &out), 0);
    EXPECT_EQ(out, base + QStringLiteral("_1"));
    // Takes _2 to _100. With the plain name and _1 from the calls above, 101 names are in use and
    // no suffix is left to try.
    for (int i = 2; i <= 100; ++i)
        ASSERT_TRUE(QDir().mkdir(base + QStringLiteral("_%1").arg(i)));
    out.clear();
    EXPECT_EQ(createCollectDirPath(dir.path(), &out), CollectStatus::noFreeName);
    EXPECT_TRUE(out.isEmpty());
}

// A regular file under the dated name is an error, not a reason to move on to _1 as for a folder.
// Wrong arguments, a missing destination, a file as destination and an invalid clock all give
// paramErr.
TEST_F(CollectSteps, FolderStepRefusesBadDestinationsAndTakenNames) {
    ASSERT_TRUE(writeFile(path(QStringLiteral("QuvindraDazu20260304050607")), "a file"));
    QString out;
    EXPECT_EQ(createCollectDirPath(dir.path(), &out), CollectStatus::folderNotCreated);
    EXPECT_EQ(readFile(path(QStringLiteral("QuvindraDazu20260304050607"))), "a file");
    EXPECT_EQ(createCollectDirPath(std::nullopt, &out), CollectStatus::paramErr);
    EXPECT_EQ(createCollectDirPath(dir.path(), nullptr), CollectStatus::paramErr);
    EXPECT_EQ(createCollectDirPath(path(QStringLiteral("none")), &out), CollectStatus::paramErr);
    EXPECT_EQ(createCollectDirPath(path(QStringLiteral("QuvindraDazu20260304050607")), &out),
              CollectStatus::paramErr);
    collectLogEnvironment().now = [] { return QDateTime(); };
    EXPECT_EQ(createCollectDirPath(dir.path(), &out), CollectStatus::paramErr);
    // No call so far succeeded, so `out` must still be as empty as when it was declared.
    EXPECT_TRUE(out.isEmpty());

    // Not writable by the access check: -20 and nothing made.
    collectLogEnvironment().now = [] { return kNow; };
    QDir().mkdir(path(QStringLiteral("ro")));
    // Refuses write access by answer instead of by mode bits, because root passes permission
    // checks whatever the bits say and the test may run as root.
    qv::volumes::accessCheck() = [](const std::string&, int mode) { return (mode & W_OK) == 0; };
    EXPECT_EQ(createCollectDirPath(path(QStringLiteral("ro")), &out), CollectStatus::writErr);
    EXPECT_TRUE(QDir(path(QStringLiteral("ro"))).isEmpty());
}

// User ids belong to a whole process, so the check runs in a separate probe program. It reads its
// mount table from a file, since hooks set in this process do not reach it.
TEST_F(CollectSteps, ReadOnlyShareIsNotWritableForAnotherUser) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "running a process as another user needs root, setpriv and the user nobody";
    // A folder every user may read and enter, beside the home the test owns.
    QTemporaryDir shared(QStringLiteral("/tmp/qvcollect-share-XXXXXX"));
    // QTemporaryDir makes its folder with mode 0700. The chmod to 0755 lets the other user enter
    // and read but not write, which is the state under test.
    ASSERT_TRUE(shared.isValid());
    ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
    const QString table = shared.filePath(QStringLiteral("mountinfo"));
    ASSERT_TRUE(writeFile(table, QByteArray::fromStdString(mountLine(shared.path(), "cifs"))));
    ::chmod(QFile::encodeName(table).constData(), 0644);
    // --clear-groups drops root's supplementary groups, which could otherwise still grant access.
    // The -- ends setpriv's own options, so what follows is the probe and its two arguments.
    const ToolRun run =
        runTool(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                 QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                 QStringLiteral("--"), QStringLiteral(QV_COLLECTLOG_PROBE), table, shared.path()});
    // Also covers a probe that the other user cannot reach, for example in a build folder below a
    // closed home.
    if (run.exitCode != 0) GTEST_SKIP() << "the probe cannot run as nobody: " << run.output.toStdString();
    // The output holds stderr as well as stdout, so a stray warning from the probe would also fail
    // this comparison.
    EXPECT_EQ(run.output.trimmed(), "status=-20 writable=0 out=");
    // Hidden entries are listed because the write probe's file name starts with a dot. Only the
    // mount table may remain.
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("mountinfo")});
}

// The write probe's own file name is already taken by a user's file. The share must still be
// reported writable, with that file's content unchanged and no second file left beside it.
TEST_F(CollectSteps, ShareProbeLeavesAFileOfTheProbesNameAlone) {
    const QString share = path(QStringLiteral("share"));
    QDir().mkpath(share);
    qv::volumes::mountInfoReader() = [share] { return mountLine(share, "cifs"); };
    ASSERT_TRUE(writeFile(share + QStringLiteral("/.test.dat"), "the user's"));
    bool writable = false;
    EXPECT_EQ(CheckDestPath(share, &writable), 0);
    EXPECT_TRUE(writable);
    EXPECT_EQ(readFile(share + QStringLiteral("/.test.dat")), "the user's");
    EXPECT_EQ(QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(CheckDestPath(std::nullopt, &writable), CollectStatus::paramErr);
    // The file was made inside `share`, not directly in the temporary folder, so this path does
    // not exist and the call is refused for that reason.
    EXPECT_EQ(CheckDestPath(path(QStringLiteral(".test.dat")), &writable), CollectStatus::paramErr);
}

TEST_F(CollectSteps, FileSystemKindsByTypeName) {
    struct Case {
        const char* type;
        int kind;
    };
    // Several type names fall into one kind, and SMBFS shows that case does not matter. A type
    // that belongs to no share, such as ext4, is `other`, which is distinct from `failure`.
    for (const Case c : {Case{"cifs", CollectPathType::smb}, Case{"SMBFS", CollectPathType::smb},
                         Case{"smb3", CollectPathType::smb}, Case{"davfs", CollectPathType::webdav},
                         Case{"webdav", CollectPathType::webdav}, Case{"afpfs", CollectPathType::afp},
                         Case{"ext4", CollectPathType::other}}) {
        // The case is captured by value, because the reader stays installed after the loop
        // variable has gone.
        qv::volumes::mountInfoReader() = [this, c] { return mountLine(dir.path(), c.type); };
        EXPECT_EQ(CheckPathType(path(QString())), c.kind) << c.type;
    }
    // The mount table still holds the ext4 line from the last case, so this failure comes from the
    // missing path. The next check turns it round: the folder exists but no mount is listed.
    EXPECT_EQ(CheckPathType(path(QStringLiteral("none"))), CollectPathType::failure);
    qv::volumes::mountInfoReader() = [] { return std::string(); };
    EXPECT_EQ(CheckPathType(dir.path()), CollectPathType::failure);
}

TEST_F(CollectSteps, TemporaryFoldersAndMakeDir) {
    collectLogEnvironment().temporaryItemsFolder = [this] { return path(QStringLiteral("TemporaryItems")); };
    EXPECT_EQ(GetQuvindraTempFolderPath(std::nullopt), std::nullopt);
    EXPECT_EQ(GetQuvindraTempFolderPath(QString()), std::nullopt);
    const auto temp = GetQuvindraTempFolderPath(QStringLiteral("SupportToolTemp"));
    ASSERT_TRUE(temp);
    EXPECT_EQ(*temp, path(QStringLiteral("TemporaryItems/SupportToolTemp")));
    // The test itself makes neither TemporaryItems nor the folder below it, so a single-level
    // mkdir would not be enough.
    EXPECT_TRUE(MakeDir(temp));
    EXPECT_TRUE(QFileInfo(*temp).isDir());
    ASSERT_TRUE(writeFile(path(QStringLiteral("file")), "x"));
    // True means only that something of that name exists, even a regular file. A caller that needs
    // a folder has to check for one, as the isDir line above does.
    EXPECT_TRUE(MakeDir(path(QStringLiteral("file"))));
    EXPECT_FALSE(MakeDir(path(QStringLiteral("file/below"))));
    EXPECT_FALSE(MakeDir(std::nullopt));
}

// ---- the collector's runs -------------------------------------------------------------------------------

TEST_F(CollectSteps, CollectorAnswersInBothModes) {
    auto runner = std::make_shared<DirectRunner>();
    auth::Authorization reference(runner);
    QDir().mkdir(path(QStringLiteral("c")));
    // One script with the status expected from the privileged run and from the run as the user.
    struct Case {
        QStringList script;
        int privileged;
        int user;
    };
    // An answer counts only if it is a number of sensible length and agrees with a normal end: 0
    // with exit status 3 or with a crash is rejected, and so are 100 zeros although their value is
    // 0. The two modes differ in one row only, silence with a clean exit.
    const QList<Case> cases = {
        {{QStringLiteral("output=0")}, 0, 0},
        {{QStringLiteral("output=-124"), QStringLiteral("exit=1")},
         CollectStatus::volGoneErr,
         CollectStatus::volGoneErr},
        {{QStringLiteral("output=-34"), QStringLiteral("exit=1")},
         CollectStatus::dskFulErr,
         CollectStatus::dskFulErr},
        // Silence: the privileged answer is missing; as the user a quiet, clean end is success.
        {{QStringLiteral("output=")}, CollectStatus::unexpectedOutput, 0},
        {{QStringLiteral("output="), QStringLiteral("exit=3")},
         CollectStatus::unexpectedOutput,
         CollectStatus::unexpectedOutput},
        {{QStringLiteral("output=garbage")},
         CollectStatus::unexpectedOutput,
         CollectStatus::unexpectedOutput},
        {{QStringLiteral("output=0"), QStringLiteral("exit=3")},
         CollectStatus::unexpectedOutput,
         CollectStatus::unexpectedOutput},
        {{QStringLiteral("output=0"), QStringLiteral("crash=1")},
         CollectStatus::unexpectedOutput,
         CollectStatus::unexpectedOutput},
        {{QStringLiteral("output=") + QString(100, u'0')},
         CollectStatus::unexpectedOutput,
         CollectStatus::unexpectedOutput},
    };
    for (const Case& c : cases) {
        collector->set(c.script);
        EXPECT_EQ(callTool2CollectFiles(path(QStringLiteral("c")), &reference, true), c.privileged)
            << c.script.join(u' ').toStdString();
        EXPECT_EQ(callTool2CollectFiles(path(QStringLiteral("c")), &reference, false), c.user)
            << c.script.join(u' ').toStdString();
    }
    EXPECT_EQ(callTool2CollectFiles(std::nullopt, &reference, false), CollectStatus::paramErr);
    // Comes last, because the replaced path stays in force until TearDown and later runs would not
    // find the collector.
    collectLogEnvironment().toolPath = path(QStringLiteral("none"));
    EXPECT_EQ(callTool2CollectFiles(path(QStringLiteral("c")), &reference, false),
              CollectStatus::toolNotFound);
}

// The user's folder already holds one of the collector's folders and one of its file names. The
// folder is merged into, while the file is kept and the run still returns 0.
TEST_F(CollectSteps, PrivilegedRunWritesOnlyIntoTheUsersFolderAndNeverReplaces) {
    auto runner = std::make_shared<DirectRunner>();
    auth::Authorization reference(runner);
    const QString out = path(QStringLiteral("c"));
    QDir().mkpath(out + QStringLiteral("/Quvindra Config Files"));
    ASSERT_TRUE(writeFile(out + QStringLiteral("/kept.txt"), "the user's"));
    const QString record = path(QStringLiteral("record"));
    // The entries with the prefix 1. are for the run that reports itself as mode=1, the privileged
    // one. The kept.txt entry deliberately collides with the user's file.
    collector->set({QStringLiteral("1.dir=Quvindra Config Files"), QStringLiteral("1.dir=logs"),
                    QStringLiteral("1.file=logs/system.log:system"),
                    QStringLiteral("1.file=kept.txt:replaced"), QStringLiteral("record=") + record});
    EXPECT_EQ(callTool2CollectFiles(out, &reference, true), 0);
    EXPECT_EQ(readFile(out + QStringLiteral("/logs/system.log")), "system");
    EXPECT_EQ(readFile(out + QStringLiteral("/kept.txt")), "the user's");
    // The collector ran in a staging folder of its own, not in the user's folder, which it removed.
    const QByteArray line = readFile(record);
    ASSERT_TRUE(line.startsWith("mode=1 ")) << line.toStdString();
    // Skips the 7 characters of "folder=" and takes the rest of the line, so a path with blanks
    // stays whole. trimmed() removes the newline.
    const QString staging = QString::fromUtf8(line.mid(line.indexOf("folder=") + 7)).trimmed();
    EXPECT_NE(staging, out);
    EXPECT_FALSE(QFileInfo::exists(staging));

    // A cancel at pkexec's prompt is the caller's cancel.
    runner->collectStatus = auth::errAuthorizationCanceled;
    EXPECT_EQ(callTool2CollectFiles(out, &reference, true), auth::errAuthorizationCanceled);
}

// The production runner, with a stand-in pkexec that runs the helper as pkexec does after a granted
// prompt, or ends as pkexec ends when the prompt is dismissed.
TEST_F(CollectSteps, PkexecRunnerCarriesTheHelpersAnswer) {
    const QString pkexec = path(QStringLiteral("pkexec"));
    const QString out = path(QStringLiteral("c"));
    QDir().mkpath(out);
    // The collector writes a file and then reports an error, so the test can see that a failed run
    // still delivers what was collected.
    collector->set({QStringLiteral("1.file=system.txt:system"), QStringLiteral("1.output=-124"),
                    QStringLiteral("1.exit=1")});
    // exec replaces the shell with the helper, so the helper's exit status and output reach the
    // runner unchanged.
    ASSERT_TRUE(writeFile(pkexec, "#!/bin/sh\nexec \"$@\"\n"));
    ::chmod(QFile::encodeName(pkexec).constData(), 0755);
    auth::Authorization reference(
        std::make_shared<auth::PkexecRunner>(QV_COLLECTLOG_TEST_HELPER, pkexec.toStdString()));
    EXPECT_EQ(preAuthorization(&reference), 0);
    EXPECT_EQ(callTool2CollectFiles(out, &reference, true), CollectStatus::volGoneErr);
    EXPECT_EQ(readFile(out + QStringLiteral("/system.txt")), "system");
    // Writing to the existing file keeps its mode, so the script stays executable without another
    // chmod.
    ASSERT_TRUE(writeFile(pkexec, "#!/bin/sh\nexit 126\n"));
    EXPECT_EQ(callTool2CollectFiles(out, &reference, true), auth::errAuthorizationCanceled);
    ASSERT_TRUE(writeFile(pkexec, "#!/bin/sh\nexit 127\n"));
    EXPECT_EQ(callTool2CollectFiles(out, &reference, true), auth::errAuthorizationDenied);
}

TEST_F(CollectSteps, AnswerStreamsThatLeaveTheFolderAreRefused) {
    const QString out = path(QStringLiteral("c"));
    QDir().mkpath(out);
    QDir().mkpath(path(QStringLiteral("elsewhere")));
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("elsewhere"))).constData(),
                        QFile::encodeName(out + QStringLiteral("/link")).constData()),
              0);
    // Builds one entry: a header with the kind and the two lengths, then name and data without a
    // separator. 'F' with "ok" and "fine" gives "F 2 4", a newline and "okfine".
    auto entry = [](char kind, const QByteArray& name, const QByteArray& data = {}) {
        return QByteArray(1, kind) + ' ' + QByteArray::number(name.size()) + ' ' +
               QByteArray::number(data.size()) + '\n' + name + data;
    };
    // Writes the whole stream before anything reads it, which works only while it fits into the
    // pipe's buffer. The write end is closed first, so a stream that breaks off shows as its end
    // instead of leaving the receiver waiting.
    auto receive = [&](const QByteArray& stream) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        EXPECT_EQ(::write(fds[1], stream.constData(), size_t(stream.size())), stream.size());
        ::close(fds[1]);
        const int status = receiveCollectedFiles(fds[0], out, 20000);
        ::close(fds[0]);
        return status;
    };
    // An entry that would pass through the symbolic link is skipped without failing the run, and
    // its data must still be consumed so that the next header is found and "ok" arrives.
    EXPECT_EQ(receive(entry('F', "link/x", "escaped") + entry('F', "ok", "fine") + "E\n"), 0);
    EXPECT_EQ(readFile(out + QStringLiteral("/ok")), "fine");
    EXPECT_TRUE(QDir(path(QStringLiteral("elsewhere"))).isEmpty());
    // Names that climb up, are absolute or contain a dot component end the run with an error. So
    // do a header that promises 99 bytes when only the end mark follows, and an unknown kind.
    for (const QByteArray& bad :
         {entry('F', "../x", "up"), entry('F', "/tmp/x", "abs"), entry('F', "a/../b", "x"), entry('D', "./d"),
          QByteArray("F 3 99\nabc"), QByteArray("X 1 0\na")}) {
        EXPECT_EQ(receive(bad + "E\n"), CollectStatus::unexpectedOutput) << bad.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x"))));
    // /tmp is shared, so a file named x may already be there. Only one with this test's content
    // counts as an escape.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/x")) && readFile(QStringLiteral("/tmp/x")) == "abs");
    // No end mark: broken off.
    EXPECT_EQ(receive(entry('F', "late", "x")), CollectStatus::unexpectedOutput);
    // A folder that is not the user's own takes nothing.
    if (::geteuid() == 0) {
        // Only root can give a folder away, hence the condition. Root could still write into it,
        // so the refusal has to come from comparing the owner, not from a failed write.
        ASSERT_EQ(::chown(QFile::encodeName(out).constData(), 65534, 65534), 0);
        EXPECT_EQ(receive(entry('F', "theirs", "x") + "E\n"), CollectStatus::paramErr);
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/theirs")));
    }
}

TEST_F(CollectSteps, HungCollectorIsEndedAtItsTimeOut) {
    auto runner = std::make_shared<DirectRunner>();
    auth::Authorization reference(runner);
    QDir().mkdir(path(QStringLiteral("c")));
    // Replaces the fixture's 60 seconds, so that each of the two hung runs ends quickly.
    collectLogEnvironment().toolTimeoutSeconds = [] { return 1; };
    collector->set({QStringLiteral("hang=")});
    EXPECT_EQ(callTool2CollectFiles(path(QStringLiteral("c")), &reference, false),
              CollectStatus::unexpectedOutput);
    EXPECT_EQ(callTool2CollectFiles(path(QStringLiteral("c")), &reference, true),
              CollectStatus::unexpectedOutput);
}

// ---- the temporary-file list -------------------------------------------------------------------------

TEST_F(CollectSteps, TemporaryFileList) {
    const QString temp = path(QStringLiteral("temp"));
    const QString work = path(QStringLiteral("work"));
    QDir().mkpath(temp);
    QDir().mkpath(work);
    // Captures copies of both paths, since the callback stays in the environment after this test
    // body returns.
    collectLogEnvironment().temporaryFolders = [=] { return QStringList{temp, work}; };
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString list = out + QStringLiteral("/TemporaryFileListInfo.txt");
    EXPECT_TRUE(collectInfosFromQVHDownloadToPath(out));
    EXPECT_EQ(readFile(list), "No files.");
    // A subfolder is enough to make "No files." disappear, yet it gets no entry of its own. The
    // empty result also shows that each call replaces the list instead of adding to it.
    QDir().mkpath(temp + QStringLiteral("/folder"));
    EXPECT_TRUE(collectInfosFromQVHDownloadToPath(out));
    EXPECT_EQ(readFile(list), "");
    ASSERT_TRUE(writeFile(work + QStringLiteral("/page.jpg"), QByteArray(2000, 'x')));
    EXPECT_TRUE(collectInfosFromQVHDownloadToPath(out));
    const QString text = QString::fromUtf8(readFile(list));
    // Only the start and the end of the entry are compared. What stands between the first bracket
    // and the size, where 2000 bytes show as 2.0 kB, is left open.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\n----------------------------------------\npage.jpg\n[")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("] [2.0 kB]\n"))) << text.toStdString();
    EXPECT_FALSE(collectInfosFromQVHDownloadToPath(std::nullopt));
    EXPECT_FALSE(collectInfosFromQVHDownloadToPath(path(QStringLiteral("none"))));
}
