// The send-to launchers: the controller in process against a recording stand-in plug-in, and the
// real programs started by stand-in parents that carry the names of the programs that start them.
#include "STLauncherController.h"

#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace qv::sendto;

namespace {

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("launcher"));
}

// A copy of the stand-in parent named `name`, so that its children see that name as their launcher.
QString parentNamed(const QString& name) {
    const QString path = QDir(tempDir()).filePath(name);
    EXPECT_TRUE(QFile::copy(QStringLiteral(QV_PARENT_PATH), path));
    QFile::setPermissions(path, QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

QVariantList calls(const QString& record) {
    return qv::plist::readPlist(record).toList();
}

QStringList callNames(const QString& record) {
    QStringList names;
    for (const QVariant& c : calls(record))
        names << c.toMap().value(QStringLiteral("call")).toString();
    return names;
}

QVariantMap callNamed(const QString& record, const QString& name) {
    for (const QVariant& c : calls(record))
        if (c.toMap().value(QStringLiteral("call")).toString() == name) return c.toMap();
    return {};
}

QString writePlist(const QVariantMap& dictionary) {
    const QString path = QDir(tempDir()).filePath(QStringLiteral("ExportResult.plist"));
    EXPECT_TRUE(qv::plist::writePlist(path, dictionary, qv::plist::Format::Xml));
    return path;
}

// A process that runs under `name` while the test needs it.
class NamedProcess {
public:
    explicit NamedProcess(const QString& name) {
        process_.start(parentNamed(name), {QStringLiteral("/bin/sleep"), QStringLiteral("600")});
        EXPECT_TRUE(process_.waitForStarted());
    }
    ~NamedProcess() {
        process_.kill();
        process_.waitForFinished();
    }
    pid_t pid() const { return pid_t(process_.processId()); }

private:
    QProcess process_;
};

// The controller of `kind` started by a process named `launcher`, with the stand-in plug-ins and a
// fresh call record.
struct InProcess {
    InProcess(LauncherKind kind, const QString& launcher) : controller(kind), parent(launcher) {
        qputenv("QV_LIBRARY_DIR", QV_TEST_PLUGIN_DIR);
        record = QDir(tempDir()).filePath(QStringLiteral("calls.plist"));
        qputenv("QV_SENDPLUGIN_RECORD", record.toUtf8());
        controller.quitApplication = [this](int) { ++quits; };
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        controller.applicationWillFinishLaunching(parent.pid());
    }
    ~InProcess() { qv::appkit::AlertPresenter::setCurrent(nullptr); }
    STLauncherController controller;
    NamedProcess parent;
    QString record;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    int quits = 0;
};

} // namespace

TEST(SendLauncherMode, PositionOfTheLaunchingProgramsName) {
    const struct {
        const char* name;
        int mode;
    } cases[] = {{"Quvindra Manager", 1}, {"ActionPickerClassic", 2}, {"Quvindra Organizer", 3},
                 {"QvhRegister", 4},      {"qvhregister", 0},         {"", 0},
                 {"filemanager", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(launchModeForProcessName(QString::fromLatin1(c.name)), c.mode) << c.name;
}

TEST(SendLauncherMode, StartedByTheEngineOrTheQuickMenu) {
    for (const auto& [name, mode] : {std::pair{"QvhRegister", 4}, std::pair{"ActionPickerClassic", 2}}) {
        InProcess run(LauncherKind::Folder, QString::fromLatin1(name));
        EXPECT_EQ(run.controller.launchMode(), mode) << name;
        run.controller.applicationDidFinishLaunching();
        EXPECT_FALSE(run.controller.refusalShown());
        EXPECT_EQ(run.quits, 0);
    }
}

// A start by anything else shows the refusal once and quits; a later open request only logs.
TEST(SendLauncherMode, RefusalShownOnceThenEventsOnlyLog) {
    for (LauncherKind kind : {LauncherKind::Folder, LauncherKind::Mail, LauncherKind::Print}) {
        InProcess run(kind, QStringLiteral("filemanager"));
        EXPECT_EQ(run.controller.launchMode(), 0);
        run.controller.applicationDidFinishLaunching();
        run.controller.handleOpenDocuments({writePlist({{"FILES", QStringList{"/tmp/a.pdf"}}})},
                                           run.parent.pid());
        ASSERT_EQ(run.alerts->alerts().size(), 1);
        EXPECT_TRUE(run.alerts->alerts()[0].key.endsWith(QLatin1String("_OPEN_ERR")));
        EXPECT_FALSE(run.alerts->alerts()[0].informative.isEmpty());
        EXPECT_EQ(run.quits, 1);
        EXPECT_EQ(run.controller.plugin(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(run.record));
    }
}

// Two documents in one request: the folder launcher passes both, the mail and print launchers
// start nothing and end, having nothing to show.
TEST(SendLauncherIntake, TwoDocuments) {
    const QStringList two{writePlist({{"FILES", QStringList{"/tmp/a.pdf"}}}),
                          writePlist({{"CONTENTS", QVariantList()}})};
    {
        InProcess run(LauncherKind::Folder, QStringLiteral("QvhRegister"));
        run.controller.handleOpenDocuments(two, run.parent.pid());
        EXPECT_EQ(callNames(run.record), (QStringList{"initializeWithFiles", "runSettingWindow"}));
        const QVariantMap init = callNamed(run.record, QStringLiteral("initializeWithFiles"));
        EXPECT_EQ(init.value(QStringLiteral("files")).toStringList(), two);
        EXPECT_EQ(init.value(QStringLiteral("mode")).toInt(), 4);
        // The plug-in's end report ends the program.
        ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quits == 1; }));
        EXPECT_EQ(callNames(run.record).last(), QStringLiteral("getReturnCode"));
        EXPECT_EQ(run.controller.plugin(), nullptr);
    }
    for (LauncherKind kind : {LauncherKind::Mail, LauncherKind::Print}) {
        InProcess run(kind, QStringLiteral("QvhRegister"));
        run.controller.handleOpenDocuments(two, run.parent.pid());
        EXPECT_EQ(run.controller.plugin(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(run.record));
        EXPECT_EQ(run.quits, 1);
    }
}

// After a first accepted request only the older manager may send another.
TEST(SendLauncherIntake, LaterRequestsOnlyFromTheOlderManager) {
    InProcess run(LauncherKind::Folder, QStringLiteral("QvhRegister"));
    const QString first = writePlist({});
    run.controller.handleOpenDocuments({first}, run.parent.pid());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quits == 1; }));
    const int before = int(calls(run.record).size());
    run.controller.handleOpenDocuments({first}, run.parent.pid()); // the engine, not the older manager
    EXPECT_EQ(int(calls(run.record).size()), before);
    NamedProcess manager(QStringLiteral("Quvindra Manager"));
    run.controller.handleOpenDocuments({first}, manager.pid());
    EXPECT_GT(int(calls(run.record).size()), before);
}

TEST(SendLauncherIntake, PrintFilesAndPasswordsStayParallel) {
    InProcess run(LauncherKind::Print, QStringLiteral("QvhRegister"));
    const QVariantList contents{
        QVariantMap{
            {"FilePathAndPsw", QVariantList{QVariantMap{{"FilePath", "/d/one.pdf"}},
                                            QVariantMap{{"FilePath", "/d/two.pdf"}, {"Password", ""}}}}},
        QVariantMap{{"FilePathAndPsw", QVariantList()}},
        QVariantMap{
            {"FilePathAndPsw", QVariantList{QVariantMap{{"FilePath", "/d/three.pdf"}, {"Password", "zz"}}}}},
    };
    run.controller.handleOpenDocuments({writePlist({{"CONTENTS", contents}})}, run.parent.pid());
    EXPECT_EQ(callNames(run.record), (QStringList{"setFilePassword", "initial"}));
    const QStringList files =
        callNamed(run.record, QStringLiteral("initial")).value(QStringLiteral("files")).toStringList();
    const QStringList passwords = callNamed(run.record, QStringLiteral("setFilePassword"))
                                      .value(QStringLiteral("passwords"))
                                      .toStringList();
    EXPECT_EQ(files, (QStringList{"/d/one.pdf", "/d/two.pdf", "/d/three.pdf"}));
    EXPECT_EQ(passwords, (QStringList{"", "", ""}));
}

TEST(SendLauncherIntake, PrintStopsOnAContentWithoutFilesOrAnEntryWithoutPath) {
    for (const QVariantList& contents :
         {QVariantList{QVariantMap{{"FilePathAndPsw", QVariantList{QVariantMap{{"FilePath", "/d/a.pdf"}}}}},
                       QVariantMap{{"Other", 1}}},
          QVariantList{QVariantMap{{"FilePathAndPsw", QVariantList{QVariantMap{{"Password", ""}}}}}}}) {
        InProcess run(LauncherKind::Print, QStringLiteral("QvhRegister"));
        run.controller.handleOpenDocuments({writePlist({{"CONTENTS", contents}})}, run.parent.pid());
        EXPECT_EQ(run.controller.plugin(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(run.record));
    }
}

TEST(SendLauncherIntake, MailHandsTheWholeResultToTheHomePlugin) {
    const QVariantMap result{{"FILES", QStringList{"/d/a.pdf", "/d/b.jpg"}}, {"Extra", 5}};
    InProcess run(LauncherKind::Mail, QStringLiteral("QvhRegister"));
    run.controller.handleOpenDocuments({writePlist(result)}, run.parent.pid());
    EXPECT_EQ(callNames(run.record), (QStringList{"setContentInfo", "initial"}));
    const QVariantMap info =
        callNamed(run.record, QStringLiteral("setContentInfo")).value(QStringLiteral("info")).toMap();
    EXPECT_EQ(info.keys(), result.keys());
    EXPECT_EQ(info.value(QStringLiteral("FILES")).toStringList(),
              result.value(QStringLiteral("FILES")).toStringList());
    EXPECT_EQ(info.value(QStringLiteral("Extra")).toInt(), 5);
    const QVariantMap initial = callNamed(run.record, QStringLiteral("initial"));
    EXPECT_EQ(initial.value(QStringLiteral("files")).toStringList(), (QStringList{"/d/a.pdf", "/d/b.jpg"}));
    EXPECT_EQ(initial.value(QStringLiteral("open")).toInt(), 1);
    EXPECT_EQ(initial.value(QStringLiteral("mode")).toInt(), 4);
    EXPECT_TRUE(initial.value(QStringLiteral("config"))
                    .toString()
                    .endsWith(QLatin1String(".MailSendLauncher.plist")));
}

// The home window's Send To: the engine hands the stored documents themselves. The mail launcher
// passes PDF and JPEG files on, marked as the library's own; anything else starts nothing and ends.
TEST(SendLauncherIntake, MailTakesStoredDocumentsMarkedAsTheLibrarysOwn) {
    const QString folder = tempDir();
    auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString pdf = file("Lease.pdf", "%PDF-1.7\n");
    const QString jpeg = file("Photo.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4));
    const QString text = file("Notes.pdf", "plain text");
    {
        InProcess run(LauncherKind::Mail, QStringLiteral("QvhRegister"));
        run.controller.handleOpenDocuments({pdf, jpeg}, run.parent.pid());
        EXPECT_EQ(callNames(run.record), (QStringList{"setContentInfo", "initial"}));
        const QVariantMap info =
            callNamed(run.record, QStringLiteral("setContentInfo")).value(QStringLiteral("info")).toMap();
        EXPECT_EQ(info.value(QStringLiteral("FILES")).toStringList(), (QStringList{pdf, jpeg}));
        EXPECT_EQ(info.value(QString::fromLatin1(qv::sendto::kStoredDocumentsKey)).toInt(), 1);
        EXPECT_EQ(run.quits, 0);
    }
    for (const QStringList& paths :
         {QStringList{pdf, text}, QStringList{QDir(folder).filePath("gone.pdf")}}) {
        InProcess run(LauncherKind::Mail, QStringLiteral("QvhRegister"));
        run.controller.handleOpenDocuments(paths, run.parent.pid());
        EXPECT_EQ(run.controller.plugin(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(run.record));
        EXPECT_EQ(run.quits, 1);
    }
}

// A plug-in comes only from the plug-in folder: without it nothing starts and nothing breaks.
TEST(SendLauncherIntake, PluginOnlyFromThePluginFolder) {
    InProcess run(LauncherKind::Folder, QStringLiteral("QvhRegister"));
    const QString empty = tempDir();
    qputenv("QV_LIBRARY_DIR", empty.toUtf8());
    // A document named like the plug-in, beside it, is never loaded as one.
    QFile::copy(QStringLiteral(QV_TEST_PLUGIN_DIR "/DirSavePlugin.so"),
                QDir(tempDir()).filePath("DirSavePlugin.so"));
    run.controller.handleOpenDocuments({QDir(tempDir()).filePath("DirSavePlugin.so")}, run.parent.pid());
    EXPECT_EQ(run.controller.plugin(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(run.record));
}

// The real programs: a start by hand refuses and quits; a start by the engine runs the plug-in with
// the result plist and ends when the plug-in reports its end.
TEST(SendLauncherProgram, RefusedByHandRunByTheEngine) {
    const QString alerts = QDir(tempDir()).filePath(QStringLiteral("alerts.txt"));
    const QString record = QDir(tempDir()).filePath(QStringLiteral("calls.plist"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_ALERT_RECORD"), alerts);
    env.insert(QStringLiteral("QV_LIBRARY_DIR"), QStringLiteral(QV_TEST_PLUGIN_DIR));
    env.insert(QStringLiteral("QV_SENDPLUGIN_RECORD"), record);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString result = writePlist({{"FILES", QStringList{"/d/a.pdf"}}});

    for (const char* program : {QV_DIRSAVE_PATH, QV_MAILSEND_PATH, QV_PRINTSEND_PATH}) {
        SCOPED_TRACE(program);
        QFile::remove(alerts);
        QProcess byHand;
        byHand.setProcessEnvironment(env);
        byHand.start(parentNamed(QStringLiteral("filemanager")), {QString::fromLatin1(program), result});
        ASSERT_TRUE(byHand.waitForFinished(qv::testing::programBoundMs(60000)));
        EXPECT_EQ(byHand.exitCode(), 0);
        QFile file(alerts);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains("_OPEN_ERR")) << lines[0].constData();
        EXPECT_FALSE(QFileInfo::exists(record));
    }

    QProcess byEngine;
    byEngine.setProcessEnvironment(env);
    byEngine.start(parentNamed(QStringLiteral("QvhRegister")), {QStringLiteral(QV_DIRSAVE_PATH), result});
    ASSERT_TRUE(byEngine.waitForFinished(qv::testing::programBoundMs(60000)));
    EXPECT_EQ(byEngine.exitCode(), 0);
    EXPECT_EQ(callNames(record), (QStringList{"initializeWithFiles", "runSettingWindow", "getReturnCode"}));
    const QVariantMap init = callNamed(record, QStringLiteral("initializeWithFiles"));
    EXPECT_EQ(init.value(QStringLiteral("files")).toStringList(), QStringList{result});
    EXPECT_EQ(init.value(QStringLiteral("mode")).toInt(), 4);
}

// The documents can also come in an open-documents event; the folder launcher passes both of two.
TEST(SendLauncherProgram, OpenDocumentsEvent) {
    const QString record = QDir(tempDir()).filePath(QStringLiteral("calls.plist"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_LIBRARY_DIR"), QStringLiteral(QV_TEST_PLUGIN_DIR));
    env.insert(QStringLiteral("QV_SENDPLUGIN_RECORD"), record);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess engine;
    engine.setProcessEnvironment(env);
    engine.start(parentNamed(QStringLiteral("QvhRegister")), {QStringLiteral(QV_DIRSAVE_PATH)});
    ASSERT_TRUE(engine.waitForStarted());
    // The launcher is the stand-in engine's one child.
    pid_t launcher = 0;
    const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(engine.processId());
    ASSERT_TRUE(qv::testing::waitUntil([&] {
        QFile f(children);
        if (f.open(QIODevice::ReadOnly))
            launcher = pid_t(f.readAll().trimmed().split(' ').value(0).toLongLong());
        return launcher > 0;
    }));
    const QStringList two{writePlist({}), writePlist({{"Other", 1}})};
    namespace ae = qv::appevents;
    ae::SendResult sent;
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            sent = ae::sendEvent(launcher, ae::fourCharCode("aevt"), ae::fourCharCode("odoc"),
                                 {{QStringLiteral("----"), two}}, 5000);
            return sent.status != ae::kProcessNotFound;
        },
        30000));
    EXPECT_EQ(sent.status, ae::kNoError) << sent.errorText.toStdString();
    ASSERT_TRUE(engine.waitForFinished(qv::testing::programBoundMs(60000)));
    EXPECT_EQ(engine.exitCode(), 0);
    EXPECT_EQ(callNamed(record, QStringLiteral("initializeWithFiles"))
                  .value(QStringLiteral("files"))
                  .toStringList(),
              two);
}
