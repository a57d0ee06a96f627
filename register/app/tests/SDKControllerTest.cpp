// The send-to connection while the engine waits for the folder launcher, played by the fake helper
// with a script of notifications on the test's private bus: only the launched process is heard,
// its change is applied and answered, and its end reaches the completion once.
#include "Connection/SDKController.h"
#include "DBController.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "SendToLibrary.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// The name is all that keeps two scripts in one folder apart: "launched" becomes
// dir/launched.plist. A failed write marks the test as failed, but the path is still returned.
QString writeScript(const QString& dir, const QString& name, const QVariantList& steps) {
    const QString path = dir + '/' + name + ".plist";
    EXPECT_TRUE(qv::plist::writePlist(path, steps, qv::plist::Format::Xml));
    return path;
}

} // namespace

// Two helper processes take part. The first is the one the controller waits for, and it is held
// back by a file until the second, a stranger to the controller, has posted its request.
TEST(SDKController, OnlyTheLaunchedProgramIsHeardAndItsEndCompletesTheHandOverOnce) {
    const QString library = qv::reg::testing::newRegisteredFolder("Launched");
    QFile f(library + "/scan.pdf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("scan");
    f.close();
    auto* stack = qv::db::DataStackManager::shared();
    ASSERT_TRUE(stack);
    const QString id = stack->performAndWait([&](qv::db::TransactionContext& t) {
        const auto roots =
            t.fetchObjects<qv::db::QVFolderMO>(qv::db::FetchRequest::forClass<qv::db::QVFolderMO>(
                qv::db::Predicate::equal(QStringLiteral("name"), QStringLiteral("Launched"))));
        auto c = t.create<qv::db::QVContentMO>(qv::db::QVEntityName::document);
        c->setValue("title", QStringLiteral("Scan"));
        c->setValue("fileName", QStringLiteral("scan.pdf"));
        c->setValue("ocrLanguage", QStringLiteral("9999"));
        // The folder is looked up by name, so the name in the predicate has to match the one
        // registered above; front() needs at least one hit.
        c->setObject("contentFolder", roots.front());
        return c->stringValue("contentId");
    });
    auto record = std::make_shared<ActionInfo_SCAN>();
    record->_contentID = id;

    const QString dir = QString::fromStdString(qv::testing::makeTempDir("sdk"));
    // This path does not exist yet. The launched script waits for it, so its change cannot arrive
    // before the stranger's request has been checked.
    const QString go = dir + "/go";
    // The change carries a title and a folder but no content id; the id is only in the record
    // handed to the controller.
    const QVariantMap change{
        {"CONTENTS", QVariantMap{{"ContentsData", QVariantList{QVariantMap{{"Title", "Bill"},
                                                                           {"SavePath", library},
                                                                           {"ModifyPaths", QVariantList()},
                                                                           {"DelPaths", QVariantList()}}}},
                                 {"IsOpenSaveFolder", 0}}}};
    QProcess launched;
    launched.start(
        QV_FAKEHELPER_PATH,
        {"--notify-script",
         writeScript(dir, "launched",
                     {QVariantMap{{"waitFor", go}},
                      QVariantMap{{"post", "STFContentInfoChange"}, {"userInfo", change}},
                      QVariantMap{{"expect", "STFContentInfoChange_RE"}}, QVariantMap{{"exit", 0}}})});
    ASSERT_TRUE(launched.waitForStarted());
    // Kept now because processId() returns 0 once the process has ended, and the pid is needed
    // after that.
    const pid_t pid = pid_t(launched.processId());

    SDKController controller;
    controller._actionInfoList = {record};
    // One entry per call of the completion, so a second call would show as a second entry.
    std::vector<std::tuple<int64_t, bool, int64_t>> ends;
    ASSERT_TRUE(controller.waitForProgram(
        QString::fromLatin1(qv::kFolderLauncherBundleId), pid_t(launched.processId()),
        [&](int64_t code, bool quiet, int64_t cancel) { ends.emplace_back(code, quiet, cancel); }));

    // Another process asks to delete the scan: not heard.
    int seen = 0;
    const auto token = qv::notify::addObserver("STFCancelClose",
                                               [&](const qv::notify::DistributedNotification&) { ++seen; });
    // The observation is in place on the bus once a notification of this process reaches it (one
    // that asks to keep the files; it is not the launched program's either).
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            // Posted again each round until one arrives, as a post made before the observation is
            // in place may go unheard.
            if (seen == 0) qv::notify::postNotification("STFCancelClose", {{"DELETEDFILE", 0}});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return seen > 0;
        },
        30000));
    // More than one of the own posts may have been counted, so the wait below compares with this
    // count and not with zero.
    const int before = seen;
    QProcess other;
    other.start(
        QV_FAKEHELPER_PATH,
        {"--notify-script", writeScript(dir, "other",
                                        {QVariantMap{{"post", "STFCancelClose"},
                                                     {"userInfo", QVariantMap{{"DELETEDFILE", 1}}}}})});
    ASSERT_TRUE(qv::testing::waitUntil([&] { return seen > before; }, 30000));
    // Handles events still queued, so that a reaction of the controller to the same notification
    // would show in the checks below.
    QCoreApplication::processEvents();
    qv::notify::removeObserver(token);
    EXPECT_TRUE(QFile::exists(library + "/scan.pdf"));
    EXPECT_EQ(controller._state.isCancelDel, 0);

    // The launched program's change is applied and answered.
    QFile goFile(go);
    // Opening for writing creates the file, and its existence is what the script waits for; it
    // stays empty.
    ASSERT_TRUE(goFile.open(QIODevice::WriteOnly));
    goFile.close();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return launched.state() == QProcess::NotRunning; }, 60000));
    // Read after the process has ended, so the output is complete.
    const QString out = QString::fromUtf8(launched.readAllStandardOutput());
    EXPECT_TRUE(out.contains("GOT STFContentInfoChange_RE")) << out.toStdString();
    // The answer is printed as an XML property list; \s* allows for the line break and indent
    // between key and value.
    EXPECT_TRUE(out.contains(QRegularExpression("<key>ERROR_CODE</key>\\s*<integer>0</integer>")))
        << out.toStdString();
    // Only the title "Bill" was sent, and scan.pdf becomes Bill.pdf: the extension stays, and the
    // old name must be gone, which rules out a copy.
    EXPECT_TRUE(QFile::exists(library + "/Bill.pdf"));
    EXPECT_FALSE(QFile::exists(library + "/scan.pdf"));

    // A non-zero exit is a close without deletion; the end is reported once.
    controller.extAppIsTerminate(pid + 100000, 0);
    // The real exit of the launched process has not run the completion either; here the end is
    // reported by the direct calls.
    EXPECT_TRUE(ends.empty());
    controller.extAppIsTerminate(pid, 1);
    controller.extAppIsTerminate(pid, 1);
    ASSERT_EQ(ends.size(), 1u);
    // The exit code 1 is not passed on as the code: that is 0, quiet is false, and the close shows
    // as cancel value 2.
    EXPECT_EQ(ends[0], std::make_tuple(int64_t(0), false, int64_t(2)));
    EXPECT_FALSE(controller.isWaiting());
    // Destroying a QProcess that still runs would kill it, so the second helper is left to finish
    // first.
    other.waitForFinished();
}
