// The real QvhRegister on the test's private bus, with scripted peers playing the home application,
// the scan daemon and the data converter.
#include "EngineProcess.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <gtest/gtest.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::UserHome;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

// Exit statuses of the refusing start-up gates.
constexpr int kManagerInstalling = 10;
constexpr int kNewerStore = 11;
constexpr int kMultiLaunching = 12;
constexpr int kAIInitError = 13;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}
QByteArray versionPlist(const QByteArray& value) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "  <key>DBVersion</key>\n  " +
           value + "\n</dict>\n</plist>\n";
}

// The record of `peer` once it holds `n` messages.
QVariantList recordsOf(BusPeer& peer, int n) {
    waitUntil([&] { return peer.records().size() >= n; }, 10000);
    return peer.records();
}

QVariantMap withoutSource(QVariantMap m) {
    m.remove(SRC_NAME);
    return m;
}

} // namespace

TEST(RegisterProgram, StartsOncePerUserRecordsItsHomeAndTakesOverAfterAKill) {
    UserHome user;
    Engine first(user);
    ASSERT_TRUE(first.serving());
    // The default home folder is there once the engine is on the bus (a scan started at once checks
    // it); the version file is written whole.
    EXPECT_TRUE(QFileInfo(user.documents + "/Quvindra Zove folder").isDir());
    EXPECT_TRUE(waitUntil([&] { return readAll(user.versionFile).contains("<integer>1</integer>"); }));

    Engine second(user);
    EXPECT_EQ(second.exitStatus(), kMultiLaunching);
    EXPECT_EQ(QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE), first.pid());

    // A killed holder leaves no lock behind.
    first.kill();
    Engine third(user);
    ASSERT_TRUE(third.serving());

    // The converter asks for the home folder the store records.
    BusPeer converter("QvhConverter",
                      {"--name", QVXPC_PROCESS_DATA_CONVERT, "--session", "C1", "--send",
                       QString(QVXPC_PROCESS_DBREGISTE) + ":QVHC_GET_HOMEFOLDERPATH"},
                      QString());
    ASSERT_TRUE(converter.ready());
    const QVariantList got = recordsOf(converter, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(withoutSource(got[0].toMap()),
              (QVariantMap{{"ACTION", "QVHC_GET_HOMEFOLDERPATH_RE"},
                           {"SESSIONID", "C1"},
                           {"HOMEFOLDER_PATH", user.documents + "/Quvindra Zove folder"}}));
    third.terminate();
    EXPECT_EQ(third.exitStatus(), 0);
}

TEST(RegisterProgram, StartUpGates) {
    struct Case {
        const char* name;
        std::function<void(const UserHome&)> setUp;
        int status; // 0: serves
        std::function<void(const UserHome&)> check;
    };
    const QByteArray own = versionPlist("<integer>1</integer>") + "<!-- kept -->\n";
    const Case cases[] = {
        {"newer store",
         [](const UserHome& u) { writeText(u.versionFile, versionPlist("<integer>2</integer>")); },
         kNewerStore,
         [](const UserHome& u) {
             EXPECT_TRUE(readAll(u.versionFile).contains("<integer>2</integer>"));
             EXPECT_FALSE(QFileInfo::exists(u.documents + "/Quvindra Zove folder"));
         }},
        {"version as text",
         [](const UserHome& u) { writeText(u.versionFile, versionPlist("<string>1</string>")); }, 0,
         [](const UserHome& u) { EXPECT_TRUE(readAll(u.versionFile).contains("<integer>1</integer>")); }},
        {"version 0",
         [](const UserHome& u) { writeText(u.versionFile, versionPlist("<integer>0</integer>")); }, 0,
         [](const UserHome& u) { EXPECT_TRUE(readAll(u.versionFile).contains("<integer>1</integer>")); }},
        {"version 1 kept", [own](const UserHome& u) { writeText(u.versionFile, own); }, 0,
         [own](const UserHome& u) { EXPECT_EQ(readAll(u.versionFile), own); }},
        {"older manager installing",
         [](const UserHome&) {
             writeText(QString::fromStdString(qv::testing::testRoot()) +
                           "/run/quvindra/jp.co.quelt.ManagerInfoForDazu.plist",
                       "<plist/>");
         },
         kManagerInstalling,
         {}},
        {"assistant database unusable",
         [](const UserHome& u) { QDir().mkpath(u.suite + "/Assistant/QVAssistant.sqlite"); }, kAIInitError,
         [](const UserHome& u) {
             (void)u;
             // Refused before it connected.
             EXPECT_FALSE(QFileInfo::exists(u.versionFile));
         }},
    };
    const QString marker = QString::fromStdString(qv::testing::testRoot()) +
                           "/run/quvindra/jp.co.quelt.ManagerInfoForDazu.plist";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserHome user;
        c.setUp(user);
        Engine engine(user);
        if (c.status == 0) {
            ASSERT_TRUE(engine.serving());
            engine.terminate();
            EXPECT_EQ(engine.exitStatus(), 0);
        } else {
            EXPECT_EQ(engine.exitStatus(), c.status);
            EXPECT_NE(QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE), engine.pid());
        }
        if (c.check) c.check(user);
        QFile::remove(marker);
    }
}

TEST(RegisterProgram, HomeRequestsAreCheckedRoutedAndAnswered) {
    UserHome user;
    Engine engine(user);
    ASSERT_TRUE(engine.serving());
    QStringList args{"--name", QVXPC_PROCESS_DAZU, "--session", "S"};
    for (const char* action : {"ACTION_FILE_RENAME", "ACTION_FOLDER_INIT", "ACTION_EDITBYSCANTO_GETCONTENTS",
                               "ACTION_NEWOS_CHECKFOLDERACCESS", "TYPE_CHANGE_CANCEL", "SCAN"})
        args << "--send" << QString(QVXPC_PROCESS_DBREGISTE) + ':' + action;
    BusPeer home("QuvindraDazuMain", args, QString());
    ASSERT_TRUE(home.ready());
    const QVariantList got = recordsOf(home, 6);
    ASSERT_EQ(got.size(), 6);
    const QVariantMap expected[] = {
        // Missing keys.
        {{"ACTION", "ACTION_FILE_RENAME_RE"}, {"SESSIONID", "S"}, {"ERROR_CODE", 1}},
        {{"ACTION", "ACTION_EDITBYSCANTO_GETCONTENTS_RE"},
         {"SESSIONID", "S"},
         {"ScanFinishedContents", QVariantList()},
         {"ScanFinishedObjIDs", QVariantList()}},
        {{"ACTION", "ACTION_NEWOS_CHECKFOLDERACCESS_RE"}, {"SESSIONID", "S"}, {"ERROR_CODE", 1}},
        // The type-change entry answers a cancel of no open type change itself.
        {{"ACTION", "TYPE_CHANGE_CANCEL_FINISHED"}, {"ScanID", "S"}},
        // A scan request from the home application is refused with the scan form.
        {{"ACTION", "SCAN"}, {"FROMSCAN", 1}, {"ERROR_CODE", 1}},
    };
    // The answers given at once come in the order asked; the folder list runs as a task and
    // comes when it is done.
    QVariantList atOnce;
    QVariantMap folders;
    for (const QVariant& r : got) {
        EXPECT_EQ(r.toMap().value(SRC_NAME), QVXPC_PROCESS_DBREGISTE);
        if (r.toMap().value("ACTION") == "ACTION_FOLDER_INIT_RE")
            folders = withoutSource(r.toMap());
        else
            atOnce << withoutSource(r.toMap());
    }
    ASSERT_EQ(atOnce.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(atOnce[i].toMap(), expected[i]) << i;
    EXPECT_EQ(folders.value("SESSIONID"), "S");
    EXPECT_EQ(folders.value("ERROR_CODE"), 0);
    // The home folder the engine recorded at its start.
    const QVariantList listed = folders.value("FOLDERS").toList();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toMap().value("name"), "Quvindra Zove folder");
}

TEST(RegisterProgram, OnlyTheBusVerifiedSenderCounts) {
    UserHome user;
    Engine engine(user);
    ASSERT_TRUE(engine.serving());
    const QString request = QString(QVXPC_PROCESS_DBREGISTE) + ":ACTION_FOLDER_INIT";
    BusPeer home("QuvindraDazuMain", {"--name", QVXPC_PROCESS_DAZU, "--session", "P1", "--send", request},
                 QString());
    ASSERT_TRUE(home.ready());
    ASSERT_EQ(recordsOf(home, 1).size(), 1);

    // The scan daemon writes the home application's name: it is still the scan daemon, whose intake
    // knows no such action.
    BusPeer daemon("QvhResident",
                   {"--name", QVXPC_PROCESS_DEVICE, "--claim", QVXPC_PROCESS_DAZU, "--session", "F1",
                    "--send", request, "--exit-after-send"},
                   QString());
    ASSERT_TRUE(daemon.ready());
    EXPECT_TRUE(daemon.finish().contains("SENT 0"));
    // A program that never registered claims the home application's name: it has no name at all.
    BusPeer stranger(
        "QvhStranger",
        {"--claim", QVXPC_PROCESS_DAZU, "--session", "F2", "--send", request, "--exit-after-send"},
        QString());
    ASSERT_TRUE(stranger.ready());
    EXPECT_TRUE(stranger.finish().contains("SENT 0"));

    // A later request of the real home application is answered after anything the forged ones
    // could have caused, through the one send queue. (Its name is free again only once the first
    // has left: nobody connects under the name of a program that runs.)
    home.stop();
    BusPeer home2("QuvindraDazuMain", {"--name", QVXPC_PROCESS_DAZU, "--session", "P2", "--send", request},
                  QString());
    ASSERT_TRUE(home2.ready());
    const QVariantList later = recordsOf(home2, 1);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0].toMap().value("SESSIONID"), "P2");
    const QVariantList first = home.records();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].toMap().value("SESSIONID"), "P1");
}

// A proposed home or user folder is judged against the home folder the store records: the home
// folder itself, or a folder inside or around it, cannot become a user folder.
TEST(RegisterProgram, FolderProposalsAreJudgedAgainstTheRecordedHomeFolder) {
    UserHome user;
    Engine engine(user);
    ASSERT_TRUE(engine.serving());
    const QString home = user.documents + "/Quvindra Zove folder";
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(home).isDir(); }, 10000));
    QDir().mkpath(home + "/Inside");
    const struct {
        const char* action;
        QString path;
        int code;
    } cases[] = {
        {"ACTION_USERFOLDER_ADD", home, 18},
        {"ACTION_USERFOLDER_ADD", home + "/Inside", 18},
        {"ACTION_USERFOLDER_ADD", user.documents, 18},
        {"ACTION_ROOT_CHANGE", home, 15},
    };
    QVariantList messages;
    for (const auto& c : cases)
        messages << QVariantMap{{"ACTION", c.action}, {"SESSIONID", "F"}, {"PATH", c.path}, {"MOVEDATA", 0}};
    BusPeer peer("QuvindraDazuMain",
                 {"--name", QVXPC_PROCESS_DAZU, "--session", "F", "--send-file",
                  QString(QVXPC_PROCESS_DBREGISTE) + ':' + qv::reg::testing::messagesFile(messages)},
                 QString());
    ASSERT_TRUE(peer.ready());
    const QVariantList got = recordsOf(peer, int(std::size(cases)));
    ASSERT_EQ(got.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(got[i].toMap().value("ACTION"), QString(cases[i].action) + "_RE") << i;
        EXPECT_EQ(got[i].toMap().value("ERROR_CODE"), cases[i].code) << cases[i].path.toStdString();
    }
}
