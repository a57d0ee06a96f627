// The data-sync thumbnails against files of a private home and a cloud of the test, the upload-progress
// registry from the GUI thread and from other threads, the outside-service helpers against the real
// store and a recorded cloud, and the sync buttons offscreen.
#include "DataSyncTestSupport.h"
#include "RoutesTestSupport.h"

#include "dazu/common/Routes/DataSyncButtons.h"
#include "dazu/common/Routes/DataSyncServices.h"
#include "dazu/common/Routes/QVHSyncImage.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVReduxKit/SharedStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qv::dazu;
namespace IK = qv::db::ItemKey;

namespace {

using datasync_test::Recorder;
using datasync_test::waitUntil;
using routes_test::app;
using routes_test::setSlices;

// Runs what the queues and the GUI thread have been handed so far.
void drain() {
    // The queues come first because their results are handed on to the GUI thread as events;
    // processing events earlier would miss them. The second pass picks up what the handlers of the
    // first one posted.
    QVHSyncImage::shared().waitForQueues();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The folder is made first because saving an image does not create it. The 8 x 6 size and the
// colour let a test tell which file a view was given: red is the default, blue comes from the fake
// cloud and green is a collection's page.
QString writePng(const QString& path, QColor colour = Qt::red) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "PNG");
    return path;
}

// Gives a path under the data-sync folder, the place a thumbnail must lie in before the cloud is
// asked for it.
QString managed(const QString& name) {
    return SYNCDATA_MANAGED_FOLDER_HEAD() + u'/' + name;
}

// The cloud side: thumbnails written on request (or not), a gate that can hold a download, the
// cloud-info list in memory, the calls recorded.
class FakeCloud : public QVHCloudServices {
public:
    bool hasAccount() override { return account; }
    std::pair<int, QVariantMap> getDataSyncSetting() override { return {settingCode, setting}; }
    std::pair<int, QVariantList> getListOfStorageServices() override { return {servicesCode, services}; }
    // Runs on a download queue. The id is recorded before the gate is reached, so waitForDownloads
    // sees a download that is still held. Waiting gives up the mutex, which lets release open the
    // gate.
    bool getThumbnail(const QString& filePath, const QString& syncDataId) override {
        std::unique_lock lock(mutex);
        downloads.push_back(syncDataId);
        changed.notify_all();
        changed.wait(lock, [&] { return !hold; });
        if (!thumbnailsWork) return false;
        writePng(filePath, Qt::blue);
        return true;
    }
    // An absent key gives no value at all, which differs from a key stored with an empty value.
    std::optional<QVariant> getQCloudInfoPlist(const QString& key) override {
        if (!info.contains(key)) return std::nullopt;
        return info.value(key);
    }
    bool setQCloudInfoPlist(const QVariantMap& dict) override {
        if (!writable) return false;
        for (auto it = dict.begin(); it != dict.end(); ++it)
            info.insert(it.key(), it.value());
        return true;
    }
    // Goes through the dictionary form, so the writable switch governs both ways of writing.
    bool setQCloudInfoPlist(const QString& key, const QVariant& value) override {
        return setQCloudInfoPlist(QVariantMap{{key, value}});
    }
    // Gives up after 20 seconds and returns false, so a request that never reaches the cloud fails
    // the test instead of hanging it.
    bool waitForDownloads(size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return downloads.size() >= n; });
    }
    // The flag changes under the mutex, so a download that is just about to wait cannot miss the
    // wake-up.
    void release() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }

    // The defaults describe a cloud that is signed in and where every call works; a test changes
    // only the switch it is about.
    bool account = true;
    int settingCode = 0;
    QVariantMap setting;
    int servicesCode = 0;
    QVariantList services;
    bool thumbnailsWork = true;
    bool writable = true;
    QVariantMap info;
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    // Sync ids in the order they were asked for, failed downloads included. The mutex guards the
    // list while a queue is running; the tests read it directly only when no download can be
    // adding to it.
    std::vector<QString> downloads;
};

class DataSync : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        cloud = std::make_shared<FakeCloud>();
        setCloudServices(cloud);
        QVHDataSyncRespond::shared().clear();
        // Every test starts without the pictures of the one before.
        QDir(SYNCDATA_MANAGED_FOLDER_HEAD()).removeRecursively();
    }
    // The gate opens first: if a test stops at a failed assertion with a download held, drain
    // would otherwise wait for ever. The cloud is taken away last because jobs still in the queue
    // use it.
    void TearDown() override {
        cloud->release();
        drain();
        setCloudServices(nullptr);
    }
    // A PDF item as the home application lists it. Leaving out the sync id makes an item that the
    // cloud cannot be asked for.
    static QVariantMap synced(const QString& id, const QString& thumbnail, bool withSyncId = true) {
        QVariantMap c{{IK::contentIdKey.key(), id},
                      {IK::thumbnailKey.key(), thumbnail},
                      {IK::uniformTypeIdKey.key(), QStringLiteral("com.adobe.pdf")},
                      {IK::fileTypeKey.key(), 1}};
        if (withSyncId) c.insert(QLatin1String(DataSyncKey::syncdata_id), QStringLiteral("S-") + id);
        return c;
    }
    std::shared_ptr<FakeCloud> cloud;
};

} // namespace

TEST_F(DataSync, LocalThumbnailArrivesBeforeTheCallReturns) {
    Recorder view;
    const QString path = writePng(managed(QStringLiteral("thumbs/a.png")));
    // The file exists, so the view is called inside this call; the test runs no queue and no event
    // loop before it checks.
    QVHSyncImage::shared().getThumbnail(synced("A", path), &view);
    ASSERT_EQ(view.images.size(), 1u);
    EXPECT_EQ(view.images[0].contentId, QStringLiteral("A"));
    EXPECT_FALSE(view.images[0].bdefault);
    EXPECT_EQ(view.images[0].img->size(), QSize(8, 6));
    EXPECT_TRUE(cloud->downloads.empty());
}

TEST_F(DataSync, ThumbnailFromTheCloudOrTheFileTypeIcon) {
    struct Case {
        const char* name;
        bool withSyncId, cloudWorks, insideManaged;
        size_t callbacks;
        bool bdefault;
    };
    // Without a sync id the view hears nothing, not even an icon. With a path outside the folder
    // it gets the icon, but no download is made and no file appears there.
    const Case cases[] = {
        {"downloaded", true, true, true, 1, false},
        {"download failed", true, false, true, 1, true},
        {"no sync id", false, true, true, 0, false},
        {"path outside the data-sync folder", true, true, false, 1, true},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cloud->thumbnailsWork = k.cloudWorks;
        // The recorded downloads add up over the cases, so each case looks only at the difference.
        const size_t before = cloud->downloads.size();
        Recorder view;
        // Each case has its own file name; otherwise the picture downloaded in the first case
        // would be found locally in the next one.
        const QString name = QStringLiteral("cloud-%1.png").arg(++n);
        const QString path = k.insideManaged ? managed(QStringLiteral("thumbs/") + name)
                                             : QDir::tempPath() + QStringLiteral("/") + name;
        QVHSyncImage::shared().getThumbnail(synced(QStringLiteral("C%1").arg(n), path, k.withSyncId), &view);
        EXPECT_TRUE(view.images.empty()); // nothing local: it comes later
        drain();
        ASSERT_EQ(view.images.size(), k.callbacks);
        if (k.callbacks == 0) continue;
        EXPECT_EQ(view.images[0].bdefault, k.bdefault);
        EXPECT_TRUE(view.images[0].onGuiThread);
        ASSERT_TRUE(view.images[0].img);
        EXPECT_FALSE(view.images[0].img->isNull());
        EXPECT_EQ(cloud->downloads.size() - before, k.insideManaged ? 1u : 0u);
        EXPECT_EQ(QFileInfo::exists(path), k.cloudWorks && k.insideManaged);
    }
}

TEST_F(DataSync, CloudFetchesOncePerContentNewestFirstAndNotForAReusedOrGoneView) {
    cloud->hold = true;
    Recorder blocker, first, second, reused;
    auto* gone = new Recorder;
    // A plain object that does not take thumbnails; asking on its behalf must cost no download.
    QObject wrongKind;
    // A first download holds the queue while the others wait.
    QVHSyncImage::shared().getThumbnail(synced("B0", managed("thumbs/b0.png")), &blocker);
    // The rest may be queued only once B0 is known to be inside the download. Without this wait
    // the queue could still be free, and the order checked below would depend on timing.
    ASSERT_TRUE(cloud->waitForDownloads(1));
    QVHSyncImage::shared().getThumbnail(synced("B1", managed("thumbs/b1.png")), &first);
    QVHSyncImage::shared().getThumbnail(synced("B1", managed("thumbs/b1.png")), &second);
    QVHSyncImage::shared().getThumbnail(synced("B2", managed("thumbs/b2.png")), &reused);
    QVHSyncImage::shared().getThumbnail(synced("B3", managed("thumbs/b3.png")),
                                        &reused); // the row shows B3 now
    QVHSyncImage::shared().getThumbnail(synced("B4", managed("thumbs/b4.png")), gone);
    QVHSyncImage::shared().getThumbnail(synced("B5", managed("thumbs/b5.png")), &wrongKind);
    // The view goes while its request for B4 still waits, so the queue must notice that and skip
    // the request.
    delete gone;
    cloud->release();
    drain();
    // The newest requests first, B1 once for both of its views, nothing for B2, B4 or the wrong kind.
    EXPECT_EQ(cloud->downloads, (std::vector<QString>{"S-B0", "S-B3", "S-B1"}));
    ASSERT_EQ(first.images.size(), 1u);
    ASSERT_EQ(second.images.size(), 1u);
    // The view was asked to show B2 and then B3. It gets one picture, the later one, so a reused
    // row never flashes the content it showed before.
    ASSERT_EQ(reused.images.size(), 1u);
    EXPECT_EQ(reused.images[0].contentId, QStringLiteral("B3"));
    EXPECT_EQ(blocker.images.size(), 1u);
}

TEST_F(DataSync, MetaPreviewFromTheLocalFileOrTheFileTypeIcon) {
    Recorder view;
    // A JPEG collection with an empty documents list gets the icon at once.
    QVariantMap collection{{IK::contentIdKey.key(), QStringLiteral("J")},
                           {IK::uniformTypeIdKey.key(), QStringLiteral("public.jpeg")},
                           {IK::fileTypeKey.key(), 3},
                           {IK::documentsKey.key(), QVariantList{}},
                           {IK::fullPathKey.key(), writePng(managed("files/j.png"))}};
    // The collection's own file exists and could be read, yet the icon is expected: for a
    // collection the documents list decides, and here it is empty.
    QVHSyncImage::shared().getThumbnailForMeta(collection, &view);
    ASSERT_EQ(view.images.size(), 1u);
    EXPECT_TRUE(view.images[0].bdefault);
    EXPECT_FALSE(view.images[0].img->isNull());
    // Its first page, when there is one, is the preview.
    const QString page = writePng(managed("files/j-1.png"), Qt::green);
    collection.insert(IK::documentsKey.key(), QVariantList{QVariantMap{{IK::fullPathKey.key(), page}}});
    QVHSyncImage::shared().getThumbnailForMeta(collection, &view);
    ASSERT_EQ(view.images.size(), 2u);
    EXPECT_FALSE(view.images[1].bdefault);
    // Green is the page; the collection's own file is red, so this shows which of the two was
    // read.
    EXPECT_EQ(view.images[1].img->pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(DataSync, CorruptOrHugeImagesDoNotDecode) {
    const QString corrupt = managed("files/corrupt.png");
    QDir().mkpath(QFileInfo(corrupt).path());
    QFile f(corrupt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The signature is that of a real PNG and only the data after it is junk, so the failure comes
    // while decoding and not from an unknown file type.
    f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x'));
    f.close();
    EXPECT_FALSE(QVHSyncImage::loadImage(corrupt));
    // A header claiming 60000 x 60000 pixels stays under the allocation limit.
    const QString huge = managed("files/huge.bmp");
    // The file is nothing but the 54 bytes of headers. At 24 bits a pixel the claimed size would
    // need 60000 x 60000 x 3 bytes, about 10.8 GB, so the loader has to refuse before it
    // allocates.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // BMP fields are little-endian, lowest byte first: 60000 is 0xEA60 and is written as 60 EA 00
    // 00.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xff);
    };
    // In order: where the pixels start, the size of the info header, width and height; then one
    // colour plane and 24 bits a pixel.
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    bmp[26] = 1;
    bmp[28] = 24;
    QFile h(huge);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write(bmp);
    h.close();
    EXPECT_FALSE(QVHSyncImage::loadImage(huge));
}

TEST_F(DataSync, ContentIdsAndFoldersThatCanNameAFile) {
    // Content ids name folders on disk, so an empty id, the two dot names and anything with either
    // kind of slash are refused.
    for (const char* bad : {"", ".", "..", "a/b", "../x", "a\\b"})
        EXPECT_FALSE(QVHSyncImage::isSafeContentId(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(QVHSyncImage::isSafeContentId(QStringLiteral("7F2C-11")));
    const QString root = SYNCDATA_MANAGED_FOLDER_HEAD();
    // The set-up removed this folder, and the link made further down needs it to exist.
    QDir().mkpath(root);
    EXPECT_TRUE(QVHSyncImage::isInsideFolder(root + "/preview/x/a.png", root));
    EXPECT_FALSE(QVHSyncImage::isInsideFolder(root + "/../a.png", root));
    // The sibling folder begins with the same text as the root, so comparing prefixes without the
    // separator would wrongly accept it.
    EXPECT_FALSE(QVHSyncImage::isInsideFolder(root + "-other/a.png", root));
    EXPECT_FALSE(QVHSyncImage::isInsideFolder(QStringLiteral("relative/a.png"), root));
    // A link inside the folder that leads out of it.
    const QString outside = QDir::tempPath() + QStringLiteral("/datasync-outside");
    QDir().mkpath(outside);
    QFile::remove(root + "/link");
    ASSERT_TRUE(QFile::link(outside, root + "/link"));
    // The path looks as if it were inside by its text alone; only following the link shows that it
    // leads out. The test never creates a.png, so the answer cannot depend on the file being
    // there.
    EXPECT_FALSE(QVHSyncImage::isInsideFolder(root + "/link/a.png", root));
}

TEST_F(DataSync, ProgressRegistryKeepsLaunchProgressForALaterView) {
    auto& r = QVHDataSyncRespond::shared();
    Recorder view;
    // An update for a content nobody registered is not kept.
    r.update({{IK::contentIdKey.key(), QStringLiteral("P1")}, {QStringLiteral("Progress"), 0.3}});
    EXPECT_FALSE(r.entry(QStringLiteral("P1")).exists);
    // Launch progress: every content updated before the request, none after it, none mistyped.
    const QDateTime request = QDateTime::currentDateTimeUtc();
    const QVariantMap reply{
        {QStringLiteral("INFO"),
         QVariantMap{
             {QStringLiteral("P1"),
              QVariantMap{{"last_updated_date", request.addSecs(-60)}, {"Progress", 0.25}}},
             {QStringLiteral("P2"),
              QVariantMap{{"last_updated_date", request.addSecs(-5)}, {"Progress", 0.5}}},
             {QStringLiteral("P3"),
              QVariantMap{{"last_updated_date", request.addSecs(60)}, {"Progress", 0.5}}},
             {QStringLiteral("P4"), QVariantMap{{"last_updated_date", "yesterday"}, {"Progress", 0.5}}},
             {QStringLiteral("P5"),
              QVariantMap{{"last_updated_date", request.addSecs(-5)}, {"Progress", "half"}}}}}};
    // The cut-off is passed in milliseconds. P1 at 60 seconds and P2 at 5 seconds before it are
    // kept, P3 at 60 seconds after it is not; P4 has text for a date and P5 text for a progress,
    // and each is dropped without harming the others.
    r.applyLaunchReply(reply, request.toMSecsSinceEpoch());
    for (const char* id : {"P1", "P2"}) {
        // An entry can hold progress with no view behind it; this is how launch progress waits for
        // a row that is created later.
        const auto e = r.entry(QLatin1String(id));
        EXPECT_TRUE(e.exists && e.info && !e.hasDelegate) << id;
    }
    for (const char* id : {"P3", "P4", "P5"})
        EXPECT_FALSE(r.entry(QLatin1String(id)).exists) << id;
    EXPECT_EQ(r.getCurrentProcess(QStringLiteral("P2")), 0.5);
    // The view registering later gets it at once.
    r.registerContent(QStringLiteral("P2"), &view);
    ASSERT_EQ(view.progress.size(), 1u);
    EXPECT_EQ(view.progress[0].contentId, QStringLiteral("P2"));
    EXPECT_EQ(view.progress[0].info.value("Progress").toDouble(), 0.5);
    // A reply that is not a dictionary changes nothing.
    r.applyLaunchReply({{QStringLiteral("INFO"), QVariantList{}}}, request.toMSecsSinceEpoch());
    EXPECT_EQ(r.getCurrentProcess(QStringLiteral("P1")), 0.25);
    r.unregister(QStringLiteral("P2"));
    EXPECT_FALSE(r.entry(QStringLiteral("P2")).exists);
    // After unregistering there is no progress at all, which is not the same as a progress of 0.
    EXPECT_FALSE(r.getCurrentProcess(QStringLiteral("P2")));
}

TEST_F(DataSync, UploadProgressFromABusThreadLandsOnTheGuiThread) {
    auto& r = QVHDataSyncRespond::shared();
    Recorder view;
    auto* gone = new Recorder;
    QObject wrongKind;
    r.registerContent(QStringLiteral("U1"), &view);
    r.registerContent(QStringLiteral("U2"), gone);
    r.registerContent(QStringLiteral("U3"), &wrongKind);
    // Stands in for the bus, whose messages arrive off the GUI thread. U1 has a live view, U2 one
    // that is deleted meanwhile, and U3 an object that cannot take progress.
    std::thread bus([&] {
        for (double p : {0.1, 0.6})
            r.update({{IK::contentIdKey.key(), QStringLiteral("U1")}, {QStringLiteral("Progress"), p}});
        r.update({{IK::contentIdKey.key(), QStringLiteral("U2")}, {QStringLiteral("Progress"), 0.2}});
        r.update({{IK::contentIdKey.key(), QStringLiteral("U3")}, {QStringLiteral("Progress"), 0.2}});
    });
    delete gone; // the view goes while its progress is on the way
    bus.join();
    ASSERT_TRUE(waitUntil([&] { return view.progress.size() == 2; }));
    // Runs whatever is still pending, so that the second count would catch an extra call arriving
    // after the two expected ones.
    drain();
    EXPECT_EQ(view.progress.size(), 2u);
    for (const auto& p : view.progress)
        EXPECT_TRUE(p.onGuiThread);
    EXPECT_EQ(view.progress[1].info.value("Progress").toDouble(), 0.6);
    EXPECT_EQ(r.getCurrentProcess(QStringLiteral("U1")), 0.6);
    EXPECT_FALSE(r.getCurrentProcess(QStringLiteral("U3"))); // a delegate of the wrong kind: not kept
}

TEST_F(DataSync, FileTypesThatCanBeSynced) {
    // The supported types are exactly 1 to 3 among those tried; the values just outside, 0 and 4,
    // and a negative one are refused.
    for (qint64 t : {1, 2, 3})
        EXPECT_TRUE(isFileSupportSyncToIsv(t)) << t;
    for (qint64 t : {0, 4, -1})
        EXPECT_FALSE(isFileSupportSyncToIsv(t)) << t;
}

TEST_F(DataSync, SyncToOutsideServiceFlagAndAccountInfo) {
    struct Case {
        const char* name;
        bool account;
        QVariantMap setting;
        QVariant storedAccount; // invalid: none stored
        bool update;
        QVariant available;    // invalid: not written
        QVariant accountAfter; // invalid: none
    };
    const QVariantMap on{
        {"service_name", "drive"}, {"account_info", "b@example.org"}, {"is_datasync_enabled", true}};
    QVariantMap emptyName = on;
    emptyName.insert("service_name", "");
    QVariantMap noFlag = on;
    noFlag.remove("is_datasync_enabled");
    QVariantMap noAccount = on;
    noAccount.insert("account_info", "");
    // Without a cloud account, or with the enabled flag missing, nothing is written. A stored
    // account is kept when the setting names a different one, but is emptied when the setting's
    // account is empty. A stored 5 is not text, so it counts as no account and is replaced.
    const Case cases[] = {
        {"no cloud account", false, on, {}, true, {}, {}},
        {"enabled with a service", true, on, {}, true, true, "b@example.org"},
        {"enabled without a service name", true, emptyName, {}, false, false, {}},
        {"a value missing", true, noFlag, {}, true, {}, {}},
        {"another account stored stays", true, on, "a@example.org", true, true, "a@example.org"},
        {"account signed out", true, noAccount, "a@example.org", true, true, ""},
        {"stored value not text", true, on, 5, true, true, "b@example.org"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cloud->account = k.account;
        cloud->setting = k.setting;
        // Starting from an empty list, a key that was not written reads back as an invalid value,
        // which is what an empty entry in the table compares equal to.
        cloud->info.clear();
        if (k.storedAccount.isValid()) cloud->info.insert("DataSyncAccountInfo", k.storedAccount);
        updateSyncToISVValue(k.update);
        EXPECT_EQ(cloud->info.value("AvailableSyncToISV"), k.available);
        EXPECT_EQ(cloud->info.value("DataSyncAccountInfo"), k.accountAfter);
    }
}

namespace {

// Notes the service name and starts nothing. The log belongs to the test, because the authorizer
// itself is given away by the factory and can no longer be reached through its own type.
class RecordingAuthorizer : public QVHExternalServiceAuthorizer {
public:
    explicit RecordingAuthorizer(std::vector<QString>* log) : log_(log) {}
    void authorizesExternalServiceForDataSync(const QCExternalService& service) override {
        log_->push_back(service.name.value_or(QString()));
    }

private:
    std::vector<QString>* log_;
};

} // namespace

TEST_F(DataSync, ReauthorisationStartsOnlyForTheStorageServiceOfTheHomeApplication) {
    std::vector<QString> started;
    // The list holds a value that is no dictionary and a service of another name ahead of the
    // right one, so both have to be passed over to reach "google".
    cloud->services = {QVariant(5), QVariantMap{{"name", "box"}},
                       QVariantMap{{"name", "google"}, {"authorized", false}}};
    // Another test may have left a controller behind, so later checks compare with this one
    // instead of expecting none.
    QVHExternalServiceAuthorizer* const before = appAuthCtrlForSyncRefreshToken();
    externalServiceAuthorizerFactory() = nullptr; // not the home application: nothing starts
    dataSyncAuthorizeService();
    EXPECT_EQ(appAuthCtrlForSyncRefreshToken(), before);
    externalServiceAuthorizerFactory() = [&] { return std::make_unique<RecordingAuthorizer>(&started); };
    // The list still contains "google", but a call that returned an error must not lead to a
    // start.
    cloud->servicesCode = 66;
    dataSyncAuthorizeService();
    EXPECT_TRUE(started.empty());
    cloud->servicesCode = 0;
    dataSyncAuthorizeService();
    EXPECT_EQ(started, (std::vector<QString>{"google"}));
    EXPECT_NE(appAuthCtrlForSyncRefreshToken(), nullptr);
    EXPECT_NE(appAuthCtrlForSyncRefreshToken(), before); // the new controller replaces the old one
    // The name is compared exactly: with a capital letter it does not match, and the count stays
    // at 1.
    cloud->services = {QVariantMap{{"name", "Google"}}};
    dataSyncAuthorizeService();
    EXPECT_EQ(started.size(), 1u);
    // The factory captures the local list by reference, so it must not outlive this test.
    externalServiceAuthorizerFactory() = nullptr;
}

TEST_F(DataSync, OutsideServicesFromTheStoresCloudSlice) {
    setSlices({{"qCloudExternalServices", QVariantMap{{"external_services", QVariantList{}}}}});
    // An empty list is still an answer; the malformed slices at the end of this test give no list
    // at all.
    EXPECT_EQ(getCloudExternalServicesInfo(), QVariantList{});
    EXPECT_FALSE(getCurExternalServicesInfo("google"));
    setSlices({{"qCloudExternalServices",
                QVariantMap{{"external_services",
                             QVariantList{QVariantMap{{"name", "box"}, {"authorized", true}},
                                          QVariantMap{{"name", "google"}, {"authorized", true}},
                                          QVariantMap{{"name", "google"}, {"authorized", false}}}}}}});
    ASSERT_EQ(getCloudExternalServicesInfo()->size(), 3);
    EXPECT_EQ(getCurExternalServicesInfo("google")->name, QStringLiteral("google"));
    // "google" is listed twice, first authorized and then not, so a true result can only come from
    // the first entry.
    EXPECT_TRUE(isAuthorized("google")); // the first entry of the name
    EXPECT_FALSE(isAuthorized(""));
    EXPECT_FALSE(isAuthorized("dropped"));
    // Text where the list should be, and below it a list where the slice's dictionary should be:
    // both count as no information.
    setSlices({{"qCloudExternalServices", QVariantMap{{"external_services", "none"}}}});
    EXPECT_FALSE(getCloudExternalServicesInfo());
    setSlices({{"qCloudExternalServices", QVariantList{}}});
    EXPECT_FALSE(getCloudExternalServicesInfo());
}

// ---- the sync buttons ----

namespace {

// Counts the running timers among the button's children instead of asking for the current one, so
// a replaced timer that still runs is found too.
int runningTimers(QObject* button) {
    int n = 0;
    for (QTimer* t : button->findChildren<QTimer*>())
        if (t->isActive()) ++n;
    return n;
}

// Both button kinds offer the same calls, so one check serves them. The ticks are made by hand,
// and no events run during the loop, so the real timer cannot add any.
template <class Button> void checkAnimation() {
    Button b;
    b.setDataSyncStatus(1);
    QTimer* first = b.timmer();
    b.setDataSyncStatus(1);
    QCoreApplication::processEvents();
    // Entering the syncing state twice puts a new timer in place of the first. If the old one kept
    // running, the picture would turn at double speed.
    EXPECT_EQ(runningTimers(&b), 1);
    EXPECT_NE(b.timmer(), first);
    // Twelve ticks bring the picture round.
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        b.repeatRotateWaitImage();
        seen.push_back(b.rotateIndex());
    }
    // Each tick subtracts 30 degrees: -30 after the first, -330 after the eleventh, and the
    // twelfth would make -360, which starts again at 0.
    EXPECT_EQ(seen.front(), -30);
    EXPECT_EQ(seen[10], -330);
    EXPECT_EQ(seen.back(), 0);
    // Real progress ends the timer at the next tick and keeps the picture.
    b.repeatRotateWaitImage();
    b.infoProgress = 0.5;
    // The tick just before moved the index from 0 to -30, so an index reset to 0 would be noticed.
    const int index = b.rotateIndex();
    b.repeatRotateWaitImage();
    EXPECT_EQ(b.timmer(), nullptr);
    EXPECT_EQ(b.rotateIndex(), index);
    // Leaving the syncing state forgets the progress.
    b.setDataSyncStatus(1);
    b.infoProgress = 0.2;
    b.setDataSyncStatus(2);
    EXPECT_EQ(b.timmer(), nullptr);
    // -1 stands for no real progress yet. If the old 0.2 stayed, the next sync would stop its
    // animation at the first tick.
    EXPECT_EQ(b.infoProgress, -1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runningTimers(&b), 0);
}

} // namespace

TEST_F(DataSync, SyncButtonsAnimateOnlyWhileSyncingWithoutProgress) {
    {
        SCOPED_TRACE("colour image button");
        checkAnimation<QVColorImageButtonForDataSync>();
    }
    {
        SCOPED_TRACE("mouse-over button");
        checkAnimation<QVHMouseOverButtonForDataSync>();
    }
    // The timer's tick turns the picture on the GUI thread.
    QVColorImageButtonForDataSync b;
    b.setDataSyncStatus(1);
    // Here the real timer does the work: -60 is reached after two ticks run by the event loop.
    ASSERT_TRUE(waitUntil([&] { return b.rotateIndex() == -60; }));
    EXPECT_FALSE(b.icon().isNull());
    EXPECT_EQ(b.icon().size(), QSize(16, 16));
    b.infoProgress = 0.5;
    // No events run between setting the progress and this copy, so it is the last picture before
    // the timer ends.
    const QImage shown = b.icon();
    ASSERT_TRUE(waitUntil([&] { return b.timmer() == nullptr; }));
    EXPECT_EQ(b.icon(), shown);
}

TEST_F(DataSync, MouseOverSyncButtonIgnoresClicksAndHoverWhileSyncingOrSynced) {
    for (int state : {0, 1, 2}) {
        SCOPED_TRACE(state);
        QVHMouseOverButtonForDataSync b;
        b.resize(18, 18);
        int clicks = 0;
        // Listens for the press and not for a click, because the test sends no release.
        QObject::connect(&b, &QPushButton::pressed, [&] { ++clicks; });
        b.setDataSyncStatus(state);
        const QPointF at(9, 9);
        // The events go straight to the button, so neither a real pointer nor a visible window is
        // needed, and their effect is there when sendEvent returns.
        QEnterEvent enter(at, at, b.mapToGlobal(at));
        QCoreApplication::sendEvent(&b, &enter);
        QMouseEvent press(QEvent::MouseButtonPress, at, b.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&b, &press);
        const bool reacts = state == 0;
        EXPECT_EQ(b.isMouseIn(), reacts);
        EXPECT_EQ(clicks, reacts ? 1 : 0);
        // With no release sent, a button that accepted the press is still down and is put back by
        // hand.
        if (b.isDown()) b.setDown(false);
        b.setDataSyncStatus(0);
    }
}
