// The folder-access check before contents are handed on, over a recording engine question: which
// places are asked about (once each per call), the first refusal naming the content's folder kind
// through the Error slice, and questions left unanswered failing closed; the engine's own question
// through the real client against a scripted engine; the usable-file probe; Reveal through a fake
// file manager on the private bus.
#include "dazu/contentlist/QVHFolderAccess.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv::dazu;
using qv::testing::waitUntil;

// The desktop's file manager as Reveal reaches it.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per call, holding that call's whole URI list, so the size counts requests and an
    // entry keeps the order of its files.
    QList<QStringList> calls;
public Q_SLOTS:
    // Qt derives the D-Bus method from this slot's name and argument types, so the unused second
    // string has to stay for the two-string-argument call to match.
    void ShowItems(const QStringList& uris, const QString&) { calls << uris; }
};

namespace {

// Builds the application once and never deletes it. QApplication keeps references to argc and argv
// for its whole life, hence the statics, and the platform variable must be set before the
// constructor reads it.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucontentlist_folderaccess_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Runs the builder during static initialization, so the application exists before any test body
// starts.
QApplication* const kApp = app();

const QString kHome = QStringLiteral("/home/ann");

// The folder argument is independent of the path: a test can give a file under the home the kind
// "net", which shows which of the two an error message follows.
QVariantMap content(const QString& path, const char* folder = "local") {
    return {{"fileType", 1}, {"fullPath", path}, {"contentFolder", folder}, {"objectId", "o-" + path}};
}

// One recorded engine question. The time limit is not kept, so comparisons cover only the path and
// the two flags.
struct Ask {
    QString path;
    bool isDir;
    bool isNetwork;
    bool operator==(const Ask&) const = default;
};
// Lets gtest print a readable list of questions when a comparison of recorded and expected ones
// fails.
std::ostream& operator<<(std::ostream& os, const Ask& a) {
    return os << a.path.toStdString() << (a.isDir ? " dir" : " file") << (a.isNetwork ? " net" : "");
}

class FolderAccess : public ::testing::Test {
protected:
    void SetUp() override {
        // Returns the key itself as the text, so the tests compare message keys and need no
        // translations.
        routesLocalizer() = [](const QString& key) { return key; };
        CommandContext c;
        c.mainWindow = [this] { return main; };
        c.standardFolders = [this] { return folders; };
        // Records the question first, then answers from the scripted list in order. An empty list
        // grants, so tests about which questions are asked need no script.
        c.askFolderAccess = [this](const QString& path, bool isDir, bool isNetwork, int) {
            asked << Ask{path, isDir, isNetwork};
            return answers.isEmpty() ? CheckAnswer::Granted : answers.takeFirst();
        };
        c.isOnNetworkVolume = [](const QString& path) { return path.startsWith("/mnt/nas/"); };
        // Needs more than three path parts: "/media/ann/STICK/a.pdf" splits into four and gives
        // "/media/ann/STICK", while the mount point itself, with three, gives an empty string, as
        // does any path outside /media.
        c.volumeRootOf = [](const QString& path) -> QString {
            const QStringList parts = path.split('/', Qt::SkipEmptyParts);
            if (parts.size() > 3 && parts[0] == "media") return "/" + parts.mid(0, 3).join('/');
            return {};
        };
        // DISK is left out here although volumeRootOf does give a root for it; this is how a case
        // gets a drive that is mounted but not on USB.
        c.usbVolumeRoots = [] { return QStringList{"/media/ann/STICK", "/media/ann/KEY"}; };
        c.folderKindOf = [](const QString& folder) { return folder == QLatin1String("net") ? 1 : 0; };
        c.showNotice = [this](const QString& key) { notices << key; };
        c.showAlert = [this](QObject*, const QString& message, const QStringList&,
                             const QList<std::function<void()>>&) { alerts << message; };
        c.isScanning = [this] { return scanning; };
        // Reports the content "c1" as held whatever it is asked. It matters to Reveal only
        // together with the scanning flag, which starts as false.
        c.askScanToHeld = [](QStringList& held, bool, int) {
            held = {"c1"};
            return CheckAnswer::Refused;
        };
        c.fileExists = [](const QString& path) { return QFile::exists(path); };
        c.waitBoundMs = 20000;
        setCommandContext(c);
        ASSERT_TRUE(qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer()}));
    }
    void TearDown() override {
        // The context's lambdas capture the fixture, so the context is replaced before the fixture
        // is destroyed; otherwise later calls would reach a dead object.
        setCommandContext({});
        routesLocalizer() = nullptr;
    }
    // The message of the error the Error slice holds now (empty for none).
    QString errorShown() {
        // The empty block waits its turn on the store's queue, so error actions queued earlier are
        // applied before the state is read.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        const auto state = qv::redux::QVStore::shared()->currentState();
        const auto info =
            state ? sliceAs<QVHErrorInfo>(*state, QLatin1String(SliceKey::Error)) : std::nullopt;
        return info && info->error ? info->error->localizedDescription() : QString();
    }

    // Order is Documents, Desktop, Downloads; a test empties one entry by index to stand for a
    // folder that is not known.
    std::array<QStringList, 3> folders{QStringList{kHome + "/Documents"}, QStringList{kHome + "/Desktop"},
                                       QStringList{kHome + "/Downloads"}};
    QList<Ask> asked;
    QList<CheckAnswer> answers;
    QStringList notices, alerts;
    QObject owner;
    QObject* main = &owner;
    bool scanning = false;
};

TEST_F(FolderAccess, EachPlaceIsAskedAboutOncePerCall) {
    struct Case {
        const char* what;
        QVariantList records;
        QList<Ask> asked;
    };
    const QString doc = kHome + "/Documents";
    const Case cases[] = {
        {"nothing selected", {}, {}},
        {"two in Documents: file, then folder, for the first only",
         {content(doc + "/a.pdf"), content(doc + "/sub/b.pdf")},
         {{doc + "/a.pdf", false, false}, {doc, true, false}}},
        {"Desktop and Downloads each",
         {content(kHome + "/Desktop/a.pdf"), content(kHome + "/Downloads/b.pdf")},
         {{kHome + "/Desktop/a.pdf", false, false},
          {kHome + "/Desktop", true, false},
          {kHome + "/Downloads/b.pdf", false, false},
          {kHome + "/Downloads", true, false}}},
        {"a folder whose name only begins like Documents, and elsewhere in the home",
         {content(kHome + "/Documents2/a.pdf"), content(kHome + "/x/b.pdf")},
         {}},
        {"network contents: one question for the first",
         {content("/mnt/nas/a.pdf", "net"), content("/mnt/nas/b.pdf", "net")},
         {{"/mnt/nas/a.pdf", false, true}}},
        {"two USB drives: the first drive only",
         {content("/media/ann/STICK/a.pdf"), content("/media/ann/KEY/b.pdf")},
         {{"/media/ann/STICK/a.pdf", false, false}, {"/media/ann/STICK", true, false}}},
        {"a drive that is not on USB", {content("/media/ann/DISK/a.pdf")}, {}},
        {"a content without a file", {QVariantMap{{"fileType", 1}}}, {}},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty record. The answers stay empty as well, so every question
        // is granted and none cuts the walk short.
        asked.clear();
        EXPECT_TRUE(QVHFileListCommonCtl::checkOS1015ContentAccess(c.records)) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
    }
    // Without one of the three folders nothing is asked and the answer is no.
    asked.clear();
    // Empties Desktop while the content lies in Documents: one missing folder is enough to refuse,
    // even when the content does not touch it.
    folders[1].clear();
    EXPECT_FALSE(QVHFileListCommonCtl::checkOS1015ContentAccess({content(kHome + "/Documents/a.pdf")}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FolderAccess, TheFirstRefusalNamesItsFolderKindAndStops) {
    // The first answer goes to the network file and the second to the file on the Desktop. The
    // third is never taken, which is why the list is assigned afresh below.
    answers = {CheckAnswer::Granted, CheckAnswer::Refused, CheckAnswer::Refused};
    const QVariantList three{content("/mnt/nas/a.pdf", "net"), content(kHome + "/Desktop/b.pdf", "net"),
                             content(kHome + "/Documents/c.pdf")};
    EXPECT_FALSE(QVHFileListCommonCtl::checkOS1015ContentAccess(three));
    EXPECT_EQ(asked.size(), 2); // the third content is not looked at
    // The refused file lies on the Desktop but carries the kind "net", so the message follows the
    // content's folder field and not its path.
    EXPECT_EQ(errorShown(), "IDS_Error_TskErr_AccessError_NetFolder");
    asked.clear();
    answers = {CheckAnswer::Refused};
    EXPECT_FALSE(QVHFileListCommonCtl::checkOS1015ContentAccess({content(kHome + "/Documents/c.pdf")}));
    EXPECT_EQ(errorShown(), "IDS_Error_LocalFileNotExist");
    // A question left unanswered refuses too, saying the check could not be made.
    answers = {CheckAnswer::Unknown};
    EXPECT_FALSE(QVHFileListCommonCtl::checkOS1015ContentAccess({content("/mnt/nas/a.pdf", "net")}));
    // Exactly one notice: the two plain refusals above went to the Error slice and added none
    // here.
    EXPECT_EQ(notices, QStringList({"IDS_Err_CommandCheckNotMade"}));
}

TEST_F(FolderAccess, OnlyAnIntegerZeroFromTheEngineRefuses) {
    // Starts at a value other than success, so the assertion also proves that the callback ran
    // before connectXPC returned.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // Takes the question from the default context, because the fixture's own context only records
    // and would never reach the bus.
    const CheckAnswer ask = CommandContext::defaults().askFolderAccess("/mnt/nas/a.pdf", false, true, 20000);
    EXPECT_EQ(ask, CheckAnswer::Unknown); // no engine on the bus
    struct Case {
        const char* rule;
        CheckAnswer answer;
    };
    // Only the first rule refuses. The word "zero" is not an integer, and the last rule leaves the
    // expected key out of the reply; both count as granted.
    const Case cases[] = {{"set HAS_NEWOS_ACCESS 0", CheckAnswer::Refused},
                          {"set HAS_NEWOS_ACCESS 1", CheckAnswer::Granted},
                          {"set HAS_NEWOS_ACCESS zero", CheckAnswer::Granted},
                          {"set OTHER 0", CheckAnswer::Granted}};
    for (const Case& c : cases) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        args << "--on" << QStringLiteral("ACTION_NEWOS_CHECKFOLDERACCESS ") + c.rule << "--on"
             << "ACTION_NEWOS_CHECKFOLDERACCESS sessionreply";
        // A peer per case, so the single message expected below belongs to this case alone.
        qv::testing::BusPeer peer("QvhRegister", args);
        ASSERT_TRUE(peer.ready());
        EXPECT_EQ(CommandContext::defaults().askFolderAccess("/mnt/nas/a.pdf", true, true, 20000), c.answer)
            << c.rule;
        const QVariantList sent = peer.records();
        ASSERT_EQ(sent.size(), 1);
        const QVariantMap m = sent[0].toMap();
        EXPECT_EQ(m.value("PATH").toString(), "/mnt/nas/a.pdf");
        EXPECT_EQ(m.value("ISDIR").toInt(), 1);
        EXPECT_EQ(m.value("ISNETWORK").toInt(), 1);
    }
}

TEST_F(FolderAccess, AUsableFileOpensAndItAndItsFolderAnswer) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.jpg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_TRUE(QVHFileListCommonCtl::checkImageAccess(file));
    // The three refusals differ: a missing file in an existing folder, a file whose folder is
    // missing too, and an empty path.
    EXPECT_FALSE(QVHFileListCommonCtl::checkImageAccess(dir.filePath("none.jpg")));
    EXPECT_FALSE(QVHFileListCommonCtl::checkImageAccess(dir.filePath("no/folder.jpg")));
    EXPECT_FALSE(QVHFileListCommonCtl::checkImageAccess(QString()));
}

TEST_F(FolderAccess, RevealShowsOneContentsFilesInTheFileManager) {
    FakeFileManager fake;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Name and object must be on the bus before the first Reveal, or its request would find no
    // receiver.
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                   QDBusConnection::ExportAllSlots));
    QTemporaryDir dir;
    QStringList pages;
    // The space in the first name checks the encoding: the file manager must receive "p%201.jpg".
    for (const char* name : {"p 1.jpg", "p2.jpg"}) {
        pages << dir.filePath(name);
        QFile f(pages.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The collection has no path of its own; its files come from the documents list, so one
    // content yields two URIs in page order.
    const QVariantMap collection{{"fileType", 3},
                                 {"contentId", "c1"},
                                 {"documents", QVariantList{QVariantMap{{"fullPath", pages[0]}},
                                                            QVariantMap{{"fullPath", pages[1]}}}}};
    QVHFileListCommonCtl::revealFileInFinder({collection});
    // The fake lives in this same process, so the request is delivered only while events are being
    // handled, not during the Reveal call.
    ASSERT_TRUE(waitUntil([&] { return !fake.calls.isEmpty(); }, 20000));
    EXPECT_EQ(fake.calls[0], QStringList({QUrl::fromLocalFile(pages[0]).toString(QUrl::FullyEncoded),
                                          QUrl::fromLocalFile(pages[1]).toString(QUrl::FullyEncoded)}));
    // Two contents, or one whose file is gone: nothing.
    QVHFileListCommonCtl::revealFileInFinder({collection, collection});
    QVHFileListCommonCtl::revealFileInFinder({content(dir.filePath("gone.pdf"))});
    // Held by a running scan-to flow: the notice on the main window.
    scanning = true;
    // The same collection that was shown above is now stopped, because its contentId "c1" is the
    // one the scripted scan question reports as held.
    QVHFileListCommonCtl::revealFileInFinder({collection});
    EXPECT_EQ(alerts, QStringList({"IDS_Scan_Edit_Failed"}));
    // The file manager got the first request only (a later one would have arrived before this).
    QVHFileListCommonCtl::revealFileInFinder({QVariantMap{}});
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.calls.size(), 1);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    // The session connection is shared across the process, so the name would otherwise stay taken
    // after this test.
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
}

} // namespace

#include "FolderAccessTest.moc"
