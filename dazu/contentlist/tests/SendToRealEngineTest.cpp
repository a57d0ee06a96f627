// Sending library contents to applications with the real engine: the engine starts the chosen
// application, a stand-in of the launch registry that records its arguments, with the contents'
// files; the wait ends when the stand-in exits, and the store records the application on each
// content. A vanished application is refused and nothing is started.
#include "OpenSupport.h"

#include "../../state/tests/EngineLibrary.h"

#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/contentlist/QVHListViewDeletion.h"
#include "dazu/contentlist/QVHSendToApps.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace opensupport;
using contentarea::waitUntil;

namespace {

// Runs exports through a live engine that starts a real helper program, and skips every test when
// no such run is asked for. SetUp places the helper, writes the registry that names it, starts the
// engine and installs services whose window hooks do nothing. A test then fills selection, sends
// it by appExport or by the menu click, and polls the helper's record file, the wait state and the
// engine's database. The registry and its environment variable must be in place before the engine
// starts. The application object is created during static initialisation, before any test runs.
QApplication* const kApp = contentarea::app();

class SendToRealEngine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
        context.install();
        installReducers({QVHEExtAppListReducer::reducer()});
        clearError();
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("sendreal"));
        record = dir + "/record.txt";
        viewer = dir + "/Viewer";
        // A hard link costs no copying but fails across file systems, so a copy is the fallback.
        ASSERT_TRUE(::link(QV_FAKEHELPER_PATH, QFile::encodeName(viewer).constData()) == 0 ||
                    QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), viewer));
        // The engine finds the application in the launch registry it reads at its start.
        QJsonObject registry{{"test.viewer", QJsonObject{{"executable", viewer},
                                                         {"arguments", QJsonArray{"--record", record}}}}};
        QFile f(dir + "/registry.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(registry).toJson());
        // Closing flushes the text to disk; the engine started below must find the file complete.
        f.close();
        // A started process inherits the environment as it is at that moment, so this has to come
        // before real.start.
        qputenv("QV_LAUNCH_REGISTRY", QFile::encodeName(f.fileName()));
        real.start({});
        // A fatal assertion inside start leaves only start itself, so SetUp has to check for it
        // and stop here.
        if (HasFatalFailure()) return;
        ExtAppServices s;
        // Reads the member at each call, so a test may set selection after SetUp.
        s.selectedFiles = [this] { return selection; };
        s.beginDisable = [](const QString&) {};
        s.endDisable = [](const QString&) {};
        // No window is shown for the wait; the tests follow it through isWaitingForExtApp instead.
        s.showWait = [](std::function<void()>) {};
        s.endWait = [] {};
        setExtAppServices(s);
        qv::redux::QVStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QLatin1String(kUpdateExtAppListType), QStringLiteral("ExtAppList"),
            QVariantMap{
                {"Common", QVariantMap()},
                {"ExtAppSettings",
                 QVariantMap{{"test.viewer", QVariantMap{{"Application", QVariantMap{{"Wait", 1}}}}}}}}));
        // The store reduces actions on its own queue. Passing an empty block through it makes sure
        // the Wait setting has arrived before a test sends anything.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    }
    // Runs after a skipped SetUp too, so each step must cope with nothing having been started. The
    // wait is cancelled and the services, whose lambda holds this, are removed before the engine
    // goes.
    void TearDown() override {
        cancelExtAppWait();
        setExtAppServices({});
        real.engine.reset();
        qunsetenv("QV_LAUNCH_REGISTRY");
    }
    QVariantMap recordOf(const qv::testing::LibraryContent& c) const {
        return {{"objectId", c.objectId},   {"contentId", c.contentId},
                {"title", c.title},         {"fileType", c.fileType},
                {"docType", c.docType},     {"fullPath", c.fullPath},
                {"contentFolder", "LOCAL"}, {"processStatus", c.processStatus}};
    }
    // The bundle is always the registered one and only the location varies, so a test can pair a
    // known bundle with a path that does not exist.
    QVDisplayAppObject app(const QString& location) const {
        QVDisplayAppObject a;
        a.ApplicationBundle = "test.viewer";
        a.ApplicationLocation = location;
        a.ApplicationType = 2;
        a.SupportFormat = 1;
        a.ApplicationName = "Viewer";
        return a;
    }
    // Gives an empty list while the file does not exist yet, which lets a test poll it for the
    // start. Each line is one entry.
    QStringList recorded() const {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    Context context;
    enginetest::EngineLibrary real;
    QString record, viewer;
    QVariantList selection;
};

TEST_F(SendToRealEngine, TheApplicationGetsTheFilesAndTheWaitEndsWithIt) {
    std::vector<qv::testing::LibraryContent> pdfs;
    for (const auto& c : real.library->listed())
        if (c.fileType == 1) pdfs.push_back(c);
    // Both of the first two are used below, so fewer must stop the test.
    ASSERT_GE(pdfs.size(), 2u);
    selection = {recordOf(pdfs[0]), recordOf(pdfs[1])};
    QVHFileListCommonCtl::appExport(app(viewer));
    ASSERT_TRUE(enginetest::until([&] { return !recorded().isEmpty(); }))
        << "the application was not started";
    // A list of exactly one entry shows that a single start received both files, in the order of
    // the selection.
    EXPECT_EQ(recorded(), QStringList{"Viewer\t" + pdfs[0].fullPath + '\t' + pdfs[1].fullPath});
    // Waited for while it runs; it ends at once, and so does the wait.
    EXPECT_TRUE(enginetest::until([] { return !isWaitingForExtApp(); }));
    // Polled rather than read once, because the engine writes its database in its own process.
    // Both contents must carry the application's path, hence 2.
    EXPECT_TRUE(enginetest::until([&] {
        return real.count("select count(*) from Content where reserveText1 = '" + viewer + "';") == 2;
    }));
    EXPECT_FALSE(lastError());
    (void)kApp;
}

TEST_F(SendToRealEngine, AVanishedApplicationIsToldAndNothingStarts) {
    const auto c = real.library->listed().front();
    selection = {recordOf(c)};
    // The folder exists and only the file in it is missing.
    QVHFileListCommonCtl::appExport(app(QFileInfo(viewer).path() + "/Gone"));
    ASSERT_TRUE(enginetest::until([] { return lastError().has_value(); }));
    EXPECT_TRUE(enginetest::until([] { return !isWaitingForExtApp(); }));
    // With no start there is no record file, and recorded then gives an empty list.
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_EQ(real.count("select count(*) from Content where reserveText1 is not null;"), 0);
}

TEST_F(SendToRealEngine, TheOpenWithMenuItemSendsTheSelectionToItsApplication) {
    const auto c = real.library->listed().front();
    selection = {recordOf(c)};
    auto item = QVDisplayAppObjectPtr::create(app(viewer));
    QAction action;
    // The click handler gets nothing but the action, so the application has to travel in the
    // action's data.
    action.setData(QVariant::fromValue(item));
    QVHListViewDeletion::extAppMenuClick(&action);
    ASSERT_TRUE(enginetest::until([&] { return !recorded().isEmpty(); }))
        << "the application was not started";
    EXPECT_EQ(recorded(), QStringList{"Viewer\t" + c.fullPath});
    EXPECT_TRUE(enginetest::until([] { return !isWaitingForExtApp(); }));
}

} // namespace
