// The data-sync button as a table over status, appearance and direction; the progress ring and its
// records through the real registry; the button painted headless in light and dark.
#include "SummaryTestApp.h"
#include "dazu/contentlist/QVHDataSyncButtonLook.h"
#include "dazu/contentlist/QVHSummaryItemPresentation.h"

#include "dazu/common/Routes/DataSyncButtons.h"
#include "dazu/common/Routes/QVHSyncImage.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace qv::dazu;
using Group = QVHDataSyncButtonLook::Group;

namespace {

// A namespace-scope initialiser, so summaryTestApp() has run before the test bodies in this file,
// which build widgets and images that need an application.
QCoreApplication* const kApp = summaryTestApp();

// Progress and the receipt flag stay at their defaults here. A test that needs them sets them on
// its own copy, so one case cannot leak into the next.
QVHDataSyncLookInputs inputs(bool dark = false, bool arabic = false) {
    QVHDataSyncLookInputs in;
    in.isDark = dark;
    in.isArabic = arabic;
    in.itemWidth = 300;
    // Keys come back untranslated, so the expectations can name them directly. The error tooltip
    // alone becomes a real format, which lets a test see the detail put in place of %@.
    in.localize = [](const QString& key) {
        return key == "IDS_DATASYNCED_SYNCDATA_ERROR_TOOLTIP" ? QStringLiteral("Failed: %@") : key;
    };
    // A fixed 5.5 per character keeps widths independent of installed fonts, and odd lengths give
    // a half that shows how rounding is done.
    in.titleWidth = [](const QString& t) { return 5.5 * t.size(); };
    return in;
}

// The margin is added before rounding up. "IDS_DATASYNC_NOTSENDED_TITLE" has 28 characters, so
// with margin 28 the result is ceil(154 + 28) = 182.
qreal widthFor(const QString& title, qreal margin) {
    return std::ceil(5.5 * title.size() + margin);
}

TEST(DataSyncLook, StatusAppearanceAndDirection) {
    for (bool dark : {false, true})
        for (bool arabic : {false, true}) {
            const auto in = inputs(dark, arabic);
            // The expected x keeps a gap of 10 to the item's edge: the left one in Arabic, the
            // right one otherwise. A width of 182 in an item of 300 gives 300 - 182 - 10 = 108.
            auto at = [&](const QVHDataSyncButtonLook& l) { return arabic ? 10 : 300 - l.width - 10; };
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (arabic ? " arabic" : ""));

            const auto notSent = summaryLook(0, in);
            EXPECT_EQ(notSent.group, Group::NotSent);
            EXPECT_EQ(notSent.iconName, "dataNotSync");
            EXPECT_EQ(notSent.iconImageSize, QSize(18, 18));
            EXPECT_EQ(notSent.title, "IDS_DATASYNC_NOTSENDED_TITLE");
            EXPECT_EQ(notSent.toolTip, "IDS_DATASYNC_BUTTON_TITLE");
            EXPECT_TRUE(notSent.bordered);
            // Fatal because the next line dereferences the colour. A failure here leaves the whole
            // test, including the remaining appearance and direction combinations.
            ASSERT_TRUE(notSent.borderColor);
            EXPECT_EQ(notSent.borderColor->rgba(), qRgb(135, 206, 250));
            // rgba() includes alpha and qRgb() yields 255 for it, so this also checks that the
            // body is opaque.
            EXPECT_EQ(notSent.backgroundColor.rgba(), dark ? qRgb(50, 52, 54) : qRgb(255, 255, 255));
            EXPECT_EQ(notSent.mouseDownColor.rgba(), dark ? qRgb(140, 140, 140) : qRgb(136, 192, 226));
            EXPECT_EQ(notSent.height, 25);
            EXPECT_EQ(notSent.width, widthFor(notSent.title, 28));
            EXPECT_EQ(notSent.x, at(notSent));
            EXPECT_TRUE(notSent.clickable());

            // A copy, so that `in` still has no progress for the waiting case further down.
            auto withProgress = in;
            withProgress.progress = 0.4;
            const auto sending = summaryLook(1, withProgress);
            EXPECT_EQ(sending.ring, 0.4);
            EXPECT_EQ(sending.infoProgress, 0.4);
            EXPECT_EQ(sending.iconImageSize, QSize(14, 14));
            EXPECT_EQ(sending.title, "IDS_DATASYNC_SENDDING_TITLE");
            EXPECT_FALSE(sending.bordered);
            EXPECT_TRUE(sending.toolTip.isEmpty());
            EXPECT_EQ(sending.backgroundColor.alpha(), 0);
            EXPECT_FALSE(sending.turns);
            EXPECT_FALSE(sending.clickable());
            // Replaying the same progress over an existing look gives a width 2 smaller than
            // summaryLook did. The x must follow the new width: it moves right by 2 in the
            // left-to-right layout and stays 10 in Arabic.
            const auto replayed = progressLook(sending, 0.4, in);
            EXPECT_EQ(replayed.width, sending.width - 2);
            EXPECT_EQ(replayed.x, at(replayed));

            const auto waiting = summaryLook(1, in);
            EXPECT_FALSE(waiting.ring);
            EXPECT_EQ(waiting.iconName, "anm_scanloading_s");
            EXPECT_EQ(waiting.iconImageSize, QSize(16, 16));
            EXPECT_EQ(waiting.title, "IDS_DATASYNC_SENDWAIT_TITLE");
            EXPECT_TRUE(waiting.turns);
            // The first record turns a waiting look into a sending one: the ring appears, the
            // title changes and the turning stops.
            const auto firstRecord = progressLook(waiting, 0.1, in);
            EXPECT_EQ(firstRecord.ring, 0.1);
            EXPECT_EQ(firstRecord.title, "IDS_DATASYNC_SENDDING_TITLE");
            EXPECT_FALSE(firstRecord.turns);

            // Zero counts as a given progress, so there is a ring, yet the look still turns as the
            // waiting one does. At 0.4 it does not.
            auto atZero = in;
            atZero.progress = 0.0;
            EXPECT_EQ(summaryLook(1, atZero).ring, 0.0);
            EXPECT_TRUE(summaryLook(1, atZero).turns);

            const auto sent = summaryLook(2, in);
            EXPECT_EQ(sent.width, 20);
            EXPECT_EQ(sent.height, 20);
            EXPECT_TRUE(sent.title.isEmpty());
            EXPECT_EQ(sent.toolTip, "IDS_DATASYNC_SENDED_TITLE");
            EXPECT_FALSE(sent.bordered);
            EXPECT_EQ(sent.x, at(sent));
            EXPECT_FALSE(sent.clickable());

            // 150 lies between the error codes 101 and 200, so a plain "100 and above" test would
            // wrongly make it an error. Such values get the not-sent group but keep their own
            // number in `status`.
            for (qint64 status : {5, 150}) {
                const auto odd = summaryLook(status, in);
                EXPECT_EQ(odd.group, Group::NotSent);
                EXPECT_EQ(odd.status, status);
                EXPECT_TRUE(odd.clickable());
            }
        }
}

TEST(DataSyncLook, ErrorsShowTheirDetailAndTheReceiptHasSmallerCorners) {
    // Pairs a status with the key of its detail text. A new error status with its own text belongs
    // here too, since the loop checks both the summary and the thumbnail look against it.
    const std::pair<qint64, const char*> details[] = {
        {100, "IDS_DATASYNCED_QCLOUD_SERVER_ERROR_TOOLTIP"},
        {101, "IDS_DATASYNCED_SYNCDATA_CONNECT_ERROR_MSG"},
        {200, "IDS_DATASYNCED_SYNCDATA_OUTOFDISK_ERROR_MSG"},
        {201, "IDS_DATASYNCED_SYNCDATA_FOLDER_ERROR_MSG"},
        {301, "IDS_DATASYNCED_UPLOAD_REFRESHTOKEN_ERROR_TOOLTIP"},
        {302, "IDS_DATASYNCED_UPLOAD_STORAGECHANGE_ERROR_TOOLTIP"},
        {999, "QVHInfo_QCloud_releaseMetaInfo_Title"},
    };
    for (const auto& [status, key] : details) {
        const auto look = summaryLook(status, inputs());
        EXPECT_EQ(look.group, Group::Error);
        EXPECT_EQ(look.title, "IDS_DATASYNCED_SYNCDATA_ERROR_TITLE");
        EXPECT_EQ(look.iconName, "icon_dataSync_error");
        // The detail replaces the placeholder: status 101 reads "Failed:
        // IDS_DATASYNCED_SYNCDATA_CONNECT_ERROR_MSG".
        EXPECT_EQ(look.toolTip, QStringLiteral("Failed: %1").arg(key)) << status;
        EXPECT_TRUE(look.bordered);
        EXPECT_TRUE(look.clickable());
        EXPECT_EQ(thumbnailLook(status, inputs()).toolTip, look.toolTip);
    }
    auto receipt = inputs();
    receipt.isReceipt = true;
    EXPECT_EQ(summaryLook(0, receipt).cornerRadius, 5);
    EXPECT_EQ(summaryLook(0, inputs()).cornerRadius, 6);

    // The thumbnail's picture-only look.
    EXPECT_EQ(thumbnailLook(0, inputs()).iconName, "dataNotSync");
    EXPECT_EQ(thumbnailLook(1, inputs()).iconName, "anm_scanloading_s");
    EXPECT_TRUE(thumbnailLook(1, inputs()).toolTip.isEmpty());
    EXPECT_EQ(thumbnailLook(2, inputs()).toolTip, "IDS_DATASYNC_SENDED_TITLE");
    EXPECT_FALSE(thumbnailLook(2, inputs()).clickable());
    EXPECT_TRUE(thumbnailLook(150, inputs()).clickable());
}

// A record counts when its id is the expected string and its progress is a real number; the number
// is then limited to 0 to 1, so 1.7 becomes 1.0 and -3.0 becomes 0.0.
TEST(DataSyncLook, RecordsAreCheckedAndClamped) {
    const QString id = "c1";
    EXPECT_EQ(progressOfRecord({{"contentId", id}, {"Progress", 0.25}}, id), 0.25);
    EXPECT_EQ(progressOfRecord({{"contentId", id}, {"Progress", 1.7}}, id), 1.0);
    EXPECT_EQ(progressOfRecord({{"contentId", id}, {"Progress", -3.0}}, id), 0.0);
    EXPECT_FALSE(progressOfRecord({{"contentId", "c2"}, {"Progress", 0.25}}, id));
    EXPECT_FALSE(progressOfRecord({{"contentId", 7}, {"Progress", 0.25}}, id));
    // QVariant would readily convert this string to 0.25, so the type itself has to be checked,
    // not just whether a conversion works.
    EXPECT_FALSE(progressOfRecord({{"contentId", id}, {"Progress", "0.25"}}, id));
    // NaN compares false with both limits and would pass through a plain clamp, so it needs its
    // own rejection.
    EXPECT_FALSE(progressOfRecord({{"contentId", id}, {"Progress", std::nan("")}}, id));
    EXPECT_FALSE(progressOfRecord({}, id));
}

// The registry is shared by the whole process, so it is emptied on both sides of a test; otherwise
// registrations and stored records would carry over.
class DataSyncProgressTest : public ::testing::Test {
protected:
    void SetUp() override { QVHDataSyncRespond::shared().clear(); }
    void TearDown() override { QVHDataSyncRespond::shared().clear(); }
    // Both values are QVariants so that a test can pass the wrong type, such as a progress given
    // as text.
    static QVariantMap record(const QVariant& id, const QVariant& progress) {
        return {{"contentId", id}, {"Progress", progress}};
    }
    // Runs the queued deliveries.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(DataSyncProgressTest, RecordsReachOnlyTheItemOfTheirContent) {
    auto& registry = QVHDataSyncRespond::shared();
    QVHDataSyncProgress item;
    item.silenced = [] { return false; };
    QList<double> got;
    // With no context object the lambda runs directly in whichever thread emits the signal.
    QObject::connect(&item, &QVHDataSyncProgress::progressArrived, [&](double p) { got << p; });

    item.setDataSyncStatusForProgress(1, QString("c1"));
    EXPECT_TRUE(registry.entry("c1").hasDelegate);
    registry.update(record("c1", 0.5));
    EXPECT_TRUE(got.isEmpty()) << "delivered by a queued call";
    settle();
    EXPECT_EQ(got, QList<double>{0.5});

    // Dropped: another content, no usable progress, NaN.
    item.syncRetProgress(record("c2", 0.6), "c2");
    // These calls go straight to the item and bypass the registry, so they test the item's own
    // filter and leave the stored record at 0.5.
    item.syncRetProgress(record("c1", "0.6"), "c1");
    item.syncRetProgress(record("c1", std::nan("")), "c1");
    settle();
    EXPECT_EQ(got, QList<double>{0.5});

    // Setting status 1 again replaces the registration and replays the stored record.
    item.setDataSyncStatusForProgress(1, QString("c1"));
    settle();
    EXPECT_EQ(got, (QList<double>{0.5, 0.5}));
    EXPECT_EQ(registry.getCurrentProcess("c1"), 0.5);

    // The data-sync view or cloud mode silence records.
    item.silenced = [] { return true; };
    // The registration is still in place here; what holds the record back is `silenced`, so the
    // list stays at two entries.
    registry.update(record("c1", 0.8));
    settle();
    EXPECT_EQ(got, (QList<double>{0.5, 0.5}));

    // A record fed from another thread (the bus client's) arrives on the GUI thread.
    item.silenced = [] { return false; };
    // join() guarantees that update() has returned, leaving just the delivery outstanding. The
    // loop below gives it up to 1000 waits of 10 ms, about ten seconds.
    std::thread([&] { registry.update(record("c1", 0.7)); }).join();
    for (int i = 0; i < 1000 && got.size() < 3; ++i)
        QTest::qWait(10);
    EXPECT_EQ(got, (QList<double>{0.5, 0.5, 0.7}));

    // Any other status unregisters.
    item.setDataSyncStatusForProgress(2, QString("c1"));
    EXPECT_FALSE(registry.entry("c1").exists);

    // An item without a content id never registers.
    QVHDataSyncProgress thumbnail;
    thumbnail.setDataSyncStatusForProgress(1, std::nullopt);
    EXPECT_FALSE(registry.entry("").exists);
}

TEST_F(DataSyncProgressTest, ReusedAndDestroyedItemsGiveUpOnlyTheirOwnRegistration) {
    auto& registry = QVHDataSyncRespond::shared();
    auto first = std::make_unique<QVHDataSyncProgress>();
    first->setDataSyncStatusForProgress(1, QString("a"));
    // Reused for another content: its registration for "a" goes.
    first->setDataSyncStatusForProgress(0, QString("b"));
    EXPECT_FALSE(registry.entry("a").exists);

    first->setDataSyncStatusForProgress(1, QString("a"));
    QVHDataSyncProgress second;
    second.setDataSyncStatusForProgress(1, QString("a")); // takes "a" over
    // `first` still remembers "a", but `second` now holds that entry. Giving it up must therefore
    // check who is registered, not merely remove the id.
    first->setDataSyncStatusForProgress(0, QString("b"));
    EXPECT_TRUE(registry.entry("a").hasDelegate) << "the other item keeps its registration";
    // Registers `first` for "b" so that its destruction has an entry to remove while "a" stays
    // with `second`.
    first->setDataSyncStatusForProgress(1, QString("b"));
    first.reset();
    EXPECT_FALSE(registry.entry("b").exists) << "a destroyed item is not left registered";
    EXPECT_TRUE(registry.entry("a").hasDelegate);
}

// Takes logical coordinates and scales them to the image's own pixels: at a ratio of 2, (2, 12)
// reads (4, 24).
QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio()));
}

TEST(DataSyncLook, PaintedHeadlessInLightAndDark) {
    QVColorImageButton::imageNamed() = [](const QString&) {
        QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    };
    for (bool dark : {false, true}) {
        auto in = inputs(dark);
        QWidget parent;
        // As wide as the item in inputs(), so the button's x in its parent can be checked against
        // the same 300.
        parent.resize(300, 40);
        QVColorImageButtonForDataSync button(&parent);
        applyDataSyncLook(summaryLook(0, in), button);
        EXPECT_EQ(button.size(), QSize(int(widthFor("IDS_DATASYNC_NOTSENDED_TITLE", 28)), 25));
        EXPECT_EQ(button.x(), 300 - button.width() - 10);
        EXPECT_EQ(button.toolTip(), "IDS_DATASYNC_BUTTON_TITLE");
        const QImage image = button.backgroundImage();
        ASSERT_FALSE(image.isNull());
        // The body in the appearance's colour, the border in light blue.
        const QColor body = pixel(image, 2, 12);
        EXPECT_EQ(body.rgba(), dark ? qRgb(50, 52, 54) : qRgb(255, 255, 255)) << body.name().toStdString();
        // The border's edge row, blended by the antialiasing: the hue of light sky blue.
        const QColor border = pixel(image, button.width() / 2, 0);
        EXPECT_NEAR(border.hsvHue(), QColor(135, 206, 250).hsvHue(), 8) << border.name().toStdString();
        // Light sky blue has a saturation of about 117, while a grey pixel would have none, so
        // this rules out a washed-out edge whose hue means little.
        EXPECT_GT(border.hsvSaturation(), 100);

        // The sent look has no body at all.
        applyDataSyncLook(summaryLook(2, in), button);
        EXPECT_EQ(button.size(), QSize(20, 20));
        EXPECT_EQ(pixel(button.backgroundImage(), 1, 10).alpha(), 0);
    }
}

TEST(DataSyncLook, ARingAtZeroTurnsIntoTheWaitPictureAtTheFirstTick) {
    auto in = inputs();
    QVColorImageButtonForDataSync button;
    in.progress = 0.0;
    applyDataSyncLook(summaryLook(1, in), button);
    const QImage ring = button.icon();
    EXPECT_EQ(button.dataSyncStatus(), 1);
    // Called by hand in place of a timer, so the result does not depend on timing.
    button.repeatRotateWaitImage();
    EXPECT_EQ(button.icon(), dataSyncWaitImage(16, -30));
    EXPECT_NE(button.icon(), ring);

    in.progress = 0.4;
    applyDataSyncLook(summaryLook(1, in), button);
    // QImage compares by content, so the check after the tick notices a redrawn icon that differs,
    // not just a replaced object.
    const QImage kept = button.icon();
    button.repeatRotateWaitImage();
    EXPECT_EQ(button.icon(), kept) << "known progress ends the animation";
}

} // namespace
