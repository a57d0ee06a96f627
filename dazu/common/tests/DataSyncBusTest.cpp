// The launch-time upload progress, the meta-pane previews and the upload broadcast against a scripted
// registration engine on a private bus, through the home application's bus client.
#include "DataSyncTestSupport.h"

#include "dazu/common/Routes/QVHSyncImage.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace qv::dazu;
namespace IK = qv::db::ItemKey;

namespace {

using datasync_test::Recorder;
using datasync_test::waitUntil;
using routes_test::app;

// The returned path goes into a BusPeer argument as text, so the scripted engine can read the file
// when its rule fires. The same name gives the same path, which lets a test start the engine first
// and fill in the file later.
QString writeFile(const QString& name, const QVariant& value) {
    const QString path = QString::fromStdString(qv::testing::testRoot()) + u'/' + name;
    qv::plist::writePlist(path, value, qv::plist::Format::Xml);
    return path;
}

const QString kEngine = QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE);

class DataSyncBus : public ::testing::Test {
protected:
    // The bus has to be up before the client connects. The connect callback writes to a local by
    // reference and the result is asserted on the next line, so it must have run by the time
    // connectXPC returns; a code still at -1 fails the test. The registry is a process-wide
    // object, so entries left by an earlier test are cleared here.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        app();
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
        QVHDataSyncRespond::shared().clear();
        QDir(SYNCDATA_MANAGED_FOLDER_HEAD()).removeRecursively(); // no preview of a test before
    }
    void TearDown() override { qvCommunicateClient().invlidationConnection(); }

    // The sync id is always "S-" plus the content id, so a test can work out what the engine must
    // receive: "M5" goes out with "S-M5".
    static QVariantMap preview(const QString& id, const QString& fullPath) {
        return {{IK::contentIdKey.key(), id},
                {IK::fullPathKey.key(), fullPath},
                {IK::uniformTypeIdKey.key(), QStringLiteral("com.adobe.pdf")},
                {IK::fileTypeKey.key(), 1},
                {QStringLiteral("syncdata_id"), QStringLiteral("S-") + id}};
    }
};

} // namespace

TEST_F(DataSyncBus, LaunchProgressOfContentsUpdatedBeforeTheRequest) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The two dates lie a whole day either side of now, so the moment at which the request is made
    // cannot change which content counts as older.
    const QString info = writeFile(
        QStringLiteral("upload-info.plist"),
        QVariantMap{{"L-OLD", QVariantMap{{"last_updated_date", now.addDays(-1)}, {"Progress", 0.4}}},
                    {"L-NEW", QVariantMap{{"last_updated_date", now.addDays(1)}, {"Progress", 0.9}}}});
    // The first rule loads the file's dictionary into INFO of the answer and the second sends the
    // answer, so their order matters.
    qv::testing::BusPeer engine("QvhRegister",
                                {"--name", kEngine, "--on", "ACTION_UPLOAD_PROGRESS setfile INFO " + info,
                                 "--on", "ACTION_UPLOAD_PROGRESS reply"});
    ASSERT_TRUE(engine.ready());
    auto& r = QVHDataSyncRespond::shared();
    Recorder shown;
    r.registerContent(QStringLiteral("L-OLD"), &shown);
    r.getUploadProgressForAppLaunch();
    ASSERT_TRUE(waitUntil([&] { return !shown.progress.empty(); }));
    EXPECT_EQ(shown.progress[0].contentId, QStringLiteral("L-OLD"));
    EXPECT_EQ(shown.progress[0].info.value("Progress").toDouble(), 0.4);
    EXPECT_TRUE(shown.progress[0].onGuiThread);
    // L-NEW came in the same reply as L-OLD, but its date is later than the request, so it must
    // not even get an entry.
    EXPECT_FALSE(r.entry(QStringLiteral("L-NEW")).exists);
    EXPECT_EQ(engine.records(QStringLiteral("ACTION_UPLOAD_PROGRESS")).size(), 1);
}

TEST_F(DataSyncBus, PreviewTheEngineCouldNotSaveShowsTheFileTypeIcon) {
    // Any code but 0 stands for a failed save here; the test that follows answers with 0 for a
    // saved preview.
    qv::testing::BusPeer engine("QvhRegister",
                                {"--name", kEngine, "--on", "ACTION_SAVE_SYNCFILES_PREVIEW set ERROR_CODE 5",
                                 "--on", "ACTION_SAVE_SYNCFILES_PREVIEW reply"});
    ASSERT_TRUE(engine.ready());
    Recorder pane;
    // Nothing creates this file, so there is no local picture to show and the request has to go to
    // the engine.
    const QString path = SYNCDATA_MANAGED_FOLDER_HEAD_PREVIEW() + QStringLiteral("/M5/m5.png");
    QVHSyncImage::shared().getThumbnailForMeta(preview("M5", path), &pane);
    ASSERT_TRUE(waitUntil([&] { return !pane.images.empty(); }));
    EXPECT_TRUE(pane.images[0].bdefault);
    EXPECT_TRUE(pane.images[0].onGuiThread);
    const auto sent = engine.records(QStringLiteral("ACTION_SAVE_SYNCFILES_PREVIEW"));
    ASSERT_EQ(sent.size(), 1);
    // The engine is given the folder of the full path, not the file: ".../M5/m5.png" is sent as
    // ".../M5".
    EXPECT_EQ(sent[0].value("SAVEFOLDER").toString(), SYNCDATA_MANAGED_FOLDER_HEAD_PREVIEW() + "/M5");
    EXPECT_EQ(sent[0].value("FILES").toMap().value("syncdata_id"), QStringLiteral("S-M5"));
}

TEST_F(DataSyncBus, PreviewTheEngineSavedShowsOnThePane) {
    // The engine takes the request, writes the preview, and answers when the test tells it to.
    const QString replyFile = QString::fromStdString(qv::testing::testRoot()) + "/preview-reply.plist";
    // The save request has no reply rule, so it stays open after it is recorded. The second rule
    // posts the reply file to the application only when the test sends its own action, which
    // leaves time to check the pane and to write the picture in between.
    qv::testing::BusPeer engine("QvhRegister",
                                {"--name", kEngine, "--on", "ACTION_SAVE_SYNCFILES_PREVIEW set TAKEN 1",
                                 "--on", "QVTEST_ANSWER_PREVIEW sendfile QVXPC_PROCESS_DAZU " + replyFile});
    ASSERT_TRUE(engine.ready());
    Recorder pane;
    const QString path = SYNCDATA_MANAGED_FOLDER_HEAD_PREVIEW() + QStringLiteral("/M0/m0.png");
    QVHSyncImage::shared().getThumbnailForMeta(preview("M0", path), &pane);
    ASSERT_TRUE(waitUntil(
        [&] { return !engine.records(QStringLiteral("ACTION_SAVE_SYNCFILES_PREVIEW")).isEmpty(); }));
    EXPECT_TRUE(pane.images.empty());
    const QVariantMap request = engine.records(QStringLiteral("ACTION_SAVE_SYNCFILES_PREVIEW")).first();
    // The picture must be on disk before the answer goes out, since the pane shows it as soon as
    // the answer is handled. Its odd size and colour tell it apart from a file-type icon.
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(10, 7, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    ASSERT_TRUE(picture.save(path, "PNG"));
    // The session id is copied from the recorded request so that the answer belongs to the request
    // still waiting. It is not known earlier, which is why this file is written after the engine
    // has started.
    writeFile(QStringLiteral("preview-reply.plist"),
              QVariantMap{{"ACTION", "ACTION_SAVE_SYNCFILES_PREVIEW_RE"},
                          {"SESSIONID", request.value("SESSIONID")},
                          {"ERROR_CODE", 0}});
    // The callback holds its own share of the counter, so it can still write safely if a failed
    // assertion ends the test first. The value -1 means no result yet.
    auto sent = std::make_shared<std::atomic<int>>(-1); // the send result comes on the send queue
    QVXPCService::sharedXPCService()->sendInfo(kEngine, QVariantMap{{"ACTION", "QVTEST_ANSWER_PREVIEW"}},
                                               [sent](const QVXPCError& e) { *sent = e.code; });
    ASSERT_TRUE(waitUntil([&] { return *sent != -1; }));
    ASSERT_EQ(*sent, 0);
    ASSERT_TRUE(waitUntil([&] { return !pane.images.empty(); }));
    EXPECT_FALSE(pane.images[0].bdefault);
    ASSERT_TRUE(pane.images[0].img);
    EXPECT_EQ(pane.images[0].img->size(), QSize(10, 7));
    EXPECT_EQ(pane.images[0].img->pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_TRUE(pane.images[0].onGuiThread);
}

TEST_F(DataSyncBus, UploadBroadcastReachesTheRegisteredView) {
    // The application's handler of the broadcast hands its INFO to the registry.
    qvCommunicateClient().registerNotice(
        QStringLiteral("ACTION_UPLOAD_INFO_CHANGE"), [](const QVariantMap& m) {
            // The content id travels inside INFO, so the registry can find the view without any
            // other field of the message.
            QVHDataSyncRespond::shared().update(m.value(QStringLiteral("INFO")).toMap());
        });
    Recorder row;
    QVHDataSyncRespond::shared().registerContent(QStringLiteral("B-1"), &row);
    // B-0, which no view registered, comes before B-1 in the list. Once B-1 has arrived, the
    // missing entry for B-0 shows that it was dropped and not merely late.
    const QString message =
        writeFile(QStringLiteral("upload-broadcast.plist"),
                  QVariantList{QVariantMap{{"ACTION", "ACTION_UPLOAD_INFO_CHANGE"},
                                           {"INFO", QVariantMap{{"contentId", "B-0"}, {"Progress", 0.1}}}},
                               QVariantMap{{"ACTION", "ACTION_UPLOAD_INFO_CHANGE"},
                                           {"INFO", QVariantMap{{"contentId", "B-1"}, {"Progress", 0.75}}}}});
    // The engine sends the file by itself once it runs, so the handler and the row have to be
    // registered before this line.
    qv::testing::BusPeer engine("QvhRegister",
                                {"--name", kEngine, "--send-file", "QVXPC_PROCESS_DAZU:" + message});
    ASSERT_TRUE(engine.ready());
    ASSERT_TRUE(waitUntil([&] { return !row.progress.empty(); }));
    EXPECT_EQ(row.progress[0].contentId, QStringLiteral("B-1"));
    EXPECT_EQ(row.progress[0].info.value("Progress").toDouble(), 0.75);
    EXPECT_TRUE(row.progress[0].onGuiThread);
    EXPECT_EQ(QVHDataSyncRespond::shared().getCurrentProcess(QStringLiteral("B-1")), 0.75);
    EXPECT_FALSE(QVHDataSyncRespond::shared().entry(QStringLiteral("B-0")).exists);
}
