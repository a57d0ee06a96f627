// The send-to shared library against real files in the test's private home and, for the finish
// check, a stand-in quick menu on the test's private bus.
#include "sendto/shared/SendKitShared.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/Paths.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace qv::sendkit;

namespace {

// The folder comes from the same call the library uses, so both sides build identical paths.
QString preferences() {
    return QString::fromStdString(qv::paths::preferencesDir());
}

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("sendkit"));
}

// A file that is missing or holds no dictionary reads as an empty map, so a comparison with
// expected entries fails instead of crashing.
QVariantMap readMap(const QString& path) {
    return qv::plist::readPlist(path).toMap();
}

// An info plist in a fresh folder with the given "Application" and "Launch" dictionaries.
QString writeInfo(const QVariantMap& application, const QVariantMap& launch = {}) {
    const QString path = QDir(tempDir()).filePath(QStringLiteral("QuvindraInfo.plist"));
    // "Label" is always present, so the file is a readable dictionary even when both arguments are
    // empty. A test of a missing name then fails on the name and not on the reading.
    QVariantMap info{{QStringLiteral("Label"), QStringLiteral("DirSaveLauncher")}};
    // An empty map leaves the whole "Application" entry out, so callers can also test an info
    // plist without that level.
    if (!application.isEmpty()) info.insert(QStringLiteral("Application"), application);
    if (!launch.isEmpty()) info.insert(QStringLiteral("Launch"), launch);
    // EXPECT is needed here because the ASSERT macros return without a value and do not compile in
    // a function that returns a string.
    EXPECT_TRUE(qv::plist::writePlist(path, info, qv::plist::Format::Xml));
    return path;
}

// Name and userInfo are copied out of the notification, so they can be checked after the call that
// posted it has returned.
struct Posted {
    QString name;
    QVariantMap userInfo;
};

// Records the three settings notifications while alive.
class NotificationRecorder {
public:
    // Each observer captures `this`, so a recorder must stay at one address and be unregistered
    // before it goes away.
    NotificationRecorder() {
        for (const char* name : {kNotificationFromSettingToQuickMenu, kNotificationFromSettingToOrganizer,
                                 kNotificationFromSetting})
            tokens_.push_back(qv::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr, [this](const qv::Notification& n) {
                    posted.push_back({n.name, n.userInfo});
                }));
    }
    // Without this removal, a later post in the same process would call into a destroyed recorder.
    ~NotificationRecorder() {
        for (auto token : tokens_)
            qv::NotificationCenter::defaultCenter().removeObserver(token);
    }
    std::vector<Posted> posted;

private:
    std::vector<qv::ObserverToken> tokens_;
};

} // namespace

// Every kind, with and without a settings file named: what is written, what is posted, the answer.
TEST(SendKitCloseSetting, KindsWithAndWithoutSettingFile) {
    struct Case {
        int kind;
        bool namesSettingFile;
        int32_t answer;
        const char* posted; // nullptr: nothing posted
        const char* object; // the notification's object, nullptr: none
        bool writes;
    };
    // Kinds 0 and 1 stand for "any other kind". The two rows of kind 2 show that a missing
    // settings file stops both the write and the post; the two rows of kind 3 show that it makes
    // no difference there.
    const Case cases[] = {
        {0, true, 0, kNotificationFromSetting, nullptr, false},
        {1, false, 0, kNotificationFromSetting, nullptr, false},
        {2, true, 0, kNotificationFromSettingToQuickMenu, "QuickBundle", true},
        {2, false, readErr, nullptr, nullptr, false},
        {3, true, 0, kNotificationFromSettingToOrganizer, "OrganizerBundle", false},
        {3, false, 0, kNotificationFromSettingToOrganizer, "OrganizerBundle", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " settingFile " << c.namesSettingFile);
        // Every row gets its own file name, so a file written by one row cannot satisfy or spoil
        // the existence check of the next.
        const QString settingName = QStringLiteral("jp.co.quelt.CloseSetting%1.plist").arg(n++);
        // "Wait" keeps "Application" from being empty, so in the rows without a settings file the
        // dictionary is there and only the name is missing.
        QVariantMap application{{QStringLiteral("Wait"), 1}};
        if (c.namesSettingFile) {
            // Both entries name the same file. If kind 3 wrote to its own settings file, that
            // would show up at the one path checked below.
            application.insert(QStringLiteral("SettingFile"), settingName);
            application.insert(QStringLiteral("SettingFileForOrganizer"), settingName);
        }
        const QString info = writeInfo(
            application, {{QStringLiteral("Bundle"), QStringLiteral("QuickBundle")},
                          {QStringLiteral("BundleForOrganizer"), QStringLiteral("OrganizerBundle")}});
        // A new recorder for each row starts with an empty list, and its observers are removed at
        // the end of the row, also on `continue`.
        NotificationRecorder recorder;
        EXPECT_EQ(STOHandleCloseSetting(info, c.kind, 1), c.answer);
        const QString settingPath = QDir(preferences()).filePath(settingName);
        // The comparison works both ways: rows that write must create the file, and rows that do
        // not must leave it absent.
        EXPECT_EQ(QFileInfo::exists(settingPath), c.writes);
        if (c.writes) {
            // The whole map is compared, so a new settings file may hold "ReturnCode" and nothing
            // else. The extra parentheses keep the commas of the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(readMap(settingPath), (QVariantMap{{QStringLiteral("ReturnCode"), 1}}));
        }
        if (!c.posted) {
            EXPECT_TRUE(recorder.posted.empty());
            continue;
        }
        // ASSERT guards the index access below: with no notification recorded, posted[0] would
        // read past the end.
        ASSERT_EQ(recorder.posted.size(), 1u);
        EXPECT_EQ(recorder.posted[0].name, QString::fromLatin1(c.posted));
        // For a row without an object the lookup finds nothing and gives an empty string, which
        // equals the expected QString().
        EXPECT_EQ(recorder.posted[0].userInfo.value(QString::fromLatin1(kNotificationObjectKey)).toString(),
                  c.object ? QString::fromLatin1(c.object) : QString());
    }
}

// Kinds 0 and 1 read no file at all: a missing info plist still posts.
TEST(SendKitCloseSetting, OtherKindsNeedNoInfoPlist) {
    NotificationRecorder recorder;
    EXPECT_EQ(STOHandleCloseSetting(QStringLiteral("/nonexistent/QuvindraInfo.plist"), 0, 2), 0);
    ASSERT_EQ(recorder.posted.size(), 1u);
    // These kinds add no object, so the userInfo must be empty and not hold the key with an empty
    // value.
    EXPECT_TRUE(recorder.posted[0].userInfo.isEmpty());
}

TEST(SendKitCloseApp, CreatesSettingsFileHoldingOnlyReturnCodeThenKeepsOtherEntries) {
    const QString info = writeInfo(
        {{QStringLiteral("SettingFile"), QStringLiteral("jp.co.quelt.CloseApp.plist")},
         {QStringLiteral("SettingFileForOrganizer"), QStringLiteral("jp.co.quelt.CloseAppOrg.plist")}});
    const QString setting = QDir(preferences()).filePath(QStringLiteral("jp.co.quelt.CloseApp.plist"));
    // The test is about creating the file, so a leftover from elsewhere must stop it here.
    ASSERT_FALSE(QFileInfo::exists(setting));
    // Kind 4 is neither the quick menu nor the organizer and therefore uses "SettingFile".
    EXPECT_EQ(STOHandleCloseApp(info, 4, 1), 0);
    EXPECT_EQ(readMap(setting), (QVariantMap{{QStringLiteral("ReturnCode"), 1}}));

    // A second end replaces the code and keeps what the program stored itself.
    ASSERT_EQ(WriteNewKVtoPlist(setting, 2, QStringLiteral("LaunchMode")), 0);
    // Kind 2 resolves to the file that kind 4 wrote above, so the code goes from 1 to 5 while
    // "LaunchMode" stays.
    EXPECT_EQ(STOHandleCloseApp(info, 2, 5), 0);
    EXPECT_EQ(readMap(setting),
              (QVariantMap{{QStringLiteral("ReturnCode"), 5}, {QStringLiteral("LaunchMode"), 2}}));

    // Kind 3 writes the organizer's file.
    EXPECT_EQ(STOHandleCloseApp(info, 3, 7), 0);
    EXPECT_EQ(readMap(QDir(preferences()).filePath(QStringLiteral("jp.co.quelt.CloseAppOrg.plist"))),
              (QVariantMap{{QStringLiteral("ReturnCode"), 7}}));
}

// The settings-file name comes from a file other programs read: it is one name in the Preferences
// folder, never a path that leaves it.
TEST(SendKitCloseApp, RefusesMissingAndPathLikeSettingNames) {
    for (const QString& name :
         {QString(), QStringLiteral("../escape.plist"), QStringLiteral("a/b.plist"), QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        QVariantMap application;
        // The null string stands for a missing entry. The map then stays empty and writeInfo
        // leaves out "Application" altogether.
        if (!name.isEmpty()) application.insert(QStringLiteral("SettingFile"), name);
        const QString info = writeInfo(application);
        // Kind 4 reads "SettingFile", the one entry set here. The refusal of the name reaches the
        // caller as readErr, before any write is tried.
        EXPECT_EQ(STOHandleCloseApp(info, 4, 1), readErr);
        EXPECT_TRUE(GetSettingFilePathFromQVInfo(info, 4).isEmpty());
    }
    // The error code alone would not show where a write went; this looks at the very place
    // "../escape.plist" would have reached.
    EXPECT_FALSE(QFileInfo::exists(QDir(preferences()).filePath(QStringLiteral("../escape.plist"))));
    EXPECT_EQ(STOHandleCloseApp(QStringLiteral("/nonexistent/info.plist"), 4, 1), readErr);
    // A folder is not an info plist.
    EXPECT_TRUE(GetSettingFilePathFromQVInfo(tempDir(), 4).isEmpty());
}

TEST(SendKitPlist, ReadSaveAndTypedValues) {
    const QString folder = tempDir();
    // "keep" starts as 1 so that the merge further down can show a file value replacing one
    // already there.
    QVariantMap into{{QStringLiteral("keep"), 1}};
    // The folder exists but is no regular file, so the answer is fnfErr and not readErr.
    EXPECT_EQ(STOReadPlist(folder, &into), fnfErr);
    EXPECT_EQ(STOReadPlist(QString(), &into), paramErr);
    // STOSavePlist does not create "missing", while WriteNewKVtoPlist would have made the folder.
    EXPECT_EQ(STOSavePlist(folder + QStringLiteral("/missing/x.plist"), into), fnfErr);

    const QString broken = folder + QStringLiteral("/broken.plist");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a property list");
    f.close();
    // The same broken file gives two codes: readErr when it is read directly, memFullErr when an
    // entry is to be added to it.
    EXPECT_EQ(STOReadPlist(broken, &into), readErr);
    EXPECT_EQ(WriteNewKVtoPlist(broken, 1, QStringLiteral("k")), memFullErr);

    const QString good = folder + QStringLiteral("/good.plist");
    ASSERT_EQ(STOSavePlist(good, {{QStringLiteral("keep"), 2}, {QStringLiteral("LaunchMode"), 3}}), 0);
    EXPECT_EQ(STOReadPlist(good, &into), 0);
    // The file's 2 has replaced the 1 set at the start.
    EXPECT_EQ(into.value(QStringLiteral("keep")).toInt(), 2);
    EXPECT_EQ(STOGetLaunchMode(good), 3);
    // Both -1 answers come from different steps: the broken file fails in parsing, the folder
    // fails the regular-file check before it.
    EXPECT_EQ(STOGetLaunchMode(broken), -1);
    EXPECT_EQ(STOGetLaunchMode(folder), -1);

    // The key "n" occurs twice on purpose, as a string at the top level and as a number below "p",
    // so each lookup shows which level and which type it took.
    const QVariantMap dict{{QStringLiteral("n"), QStringLiteral("7")},
                           {QStringLiteral("p"), QVariantMap{{QStringLiteral("n"), 4}}}};
    // The text "7" is not converted to a number, so the default 9 comes back.
    EXPECT_EQ(STOGetIntValue(QStringLiteral("n"), QString(), 9, dict), 9);
    EXPECT_EQ(STOGetIntValue(QStringLiteral("n"), QStringLiteral("p"), 9, dict), 4);
    // A missing parent gives the default at once; the "n" at the top level is not used in its
    // place.
    EXPECT_EQ(STOGetIntValue(QStringLiteral("n"), QStringLiteral("missing"), 9, dict), 9);
    EXPECT_EQ(STOGetStringValue(QStringLiteral("n"), QString(), dict), QStringLiteral("7"));
    // Here the type is wrong the other way round: the number 4 is not turned into "4", and the
    // result is null, not merely empty.
    EXPECT_TRUE(STOGetStringValue(QStringLiteral("n"), QStringLiteral("p"), dict).isNull());
}

TEST(SendKitFinishCheck, WaitOtherThanTwoDoesNothing) {
    // The invalid variant stands for an info plist without "Wait", which reads as mode 0.
    for (const QVariant& wait : {QVariant(1), QVariant()}) {
        QVariantMap application{
            {QStringLiteral("SettingFile"), QStringLiteral("jp.co.quelt.FinishNoWait.plist")}};
        if (wait.isValid()) application.insert(QStringLiteral("Wait"), wait);
        const QString info = writeInfo(application);
        EXPECT_EQ(GetWaitMode(info), wait.isValid() ? 1 : 0);
        // Kind 2 is chosen because it is the kind that would write a file, so the absent file
        // below proves the return came before any work.
        EXPECT_EQ(STOHandleFinishCheck(info, 2, 1), 0);
        EXPECT_FALSE(QFileInfo::exists(
            QDir(preferences()).filePath(QStringLiteral("jp.co.quelt.FinishNoWait.plist"))));
    }
    // An unreadable info plist gives -1, distinct from the 0 of an absent entry.
    EXPECT_EQ(GetWaitMode(QStringLiteral("/nonexistent")), -1);
}

// With "Wait" 2 and kind 2 the code is written and the quick menu, found by its process name, gets
// the archived result; without a running quick menu the answer is paramErr (the code is still written).
TEST(SendKitFinishCheck, ReachesRunningQuickMenu) {
    const QString info =
        writeInfo({{QStringLiteral("SettingFile"), QStringLiteral("jp.co.quelt.Finish.plist")},
                   {QStringLiteral("Wait"), 2}});
    const QString setting = QDir(preferences()).filePath(QStringLiteral("jp.co.quelt.Finish.plist"));

    // No quick menu runs yet, so sendEvent finds no pid. The 3 checked next shows that the code
    // was written before the send failed.
    EXPECT_EQ(STOHandleFinishCheck(info, 2, 3), paramErr);
    EXPECT_EQ(readMap(setting).value(QStringLiteral("ReturnCode")).toInt(), 3);

    const QString received = tempDir() + QStringLiteral("/received.bin");
    QProcess peer;
    // The process search compares executable file names, so the peer has to be built under the
    // name ActionPickerClassic to be found.
    peer.start(QStringLiteral(QV_QUICKMENU_PEER_PATH), {received});
    ASSERT_TRUE(peer.waitForStarted());
    // The peer prints "READY" only after its handler is installed; an event sent earlier could
    // find no handler. The second condition also lets an exited peer through, which the check
    // below then reports.
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return peer.readAllStandardOutput().contains("READY"); }, 20000) ||
        peer.state() != QProcess::Running)
        << "the quick menu peer did not start";
    ASSERT_EQ(peer.state(), QProcess::Running);

    EXPECT_EQ(STOHandleFinishCheck(info, 2, 1), 0);
    // Success of the call means only that the event was handed over, so the file is waited for.
    // The peer puts it in place with QSaveFile's commit, so once it exists its content is
    // complete.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return QFileInfo::exists(received); }, 20000));
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString tag;
    // The expected type tag is passed in, so the test also checks that the sender archived under
    // the tag the header declares.
    const auto result =
        qv::plist::unarchiveRecord(file.readAll(), {QString::fromLatin1(kFinishCheckArchiveType)}, &tag);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->value(QStringLiteral("CheckResult")).toInt(), 1);
    // The event is sent from the test process itself, so the low half must be this process's pid.
    // The pid fits in 32 bits, which leaves the high half at 0.
    EXPECT_EQ(result->value(QStringLiteral("NSApplicationProcessSerialNumberLow")).toLongLong(),
              qint64(QCoreApplication::applicationPid()));
    EXPECT_EQ(result->value(QStringLiteral("NSApplicationProcessSerialNumberHigh")).toLongLong(), 0);
    // The second finish check has replaced the 3 left by the failed attempt.
    EXPECT_EQ(readMap(setting).value(QStringLiteral("ReturnCode")).toInt(), 1);

    // The organizer and the older manager are not running here.
    EXPECT_EQ(STOHandleFinishCheck(info, 3, 1), paramErr);
    // Kind 0 passes an empty bundle id, so this also covers sendEvent's default target.
    EXPECT_EQ(STOHandleFinishCheck(info, 0, 1), paramErr);

    // The peer sits in its event loop and would not end by itself. Waiting afterwards makes sure
    // that it is gone before the QProcess object is destroyed.
    peer.kill();
    peer.waitForFinished();
}
