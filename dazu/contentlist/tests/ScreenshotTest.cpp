// Pictures on a virtual X server against the goldens in tests/goldens within a tolerance: the empty
// content area with its no-files text, the panel widened for business cards, and the data-sync
// no-file view light, dark and Arabic. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "dazu/contentlist/QVHFileListAndMetaSplitViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/defaults/Defaults.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

// Called from SetUp only after the virtual display has reported success, because a QApplication
// needs a display to connect to.
QApplication& app() {
    return qv::testing::testApp("qvdazucontentlist_screenshot_tests");
}

// Runs the event loop until the condition holds, so timers and animations can advance. It returns
// false after 20 seconds, which callers turn into a failed assertion instead of a hang. The
// condition is tested first, so one that already holds returns at once.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the short sleep keeps the loop from
        // spinning.
        QThread::msleep(1);
    }
    return true;
}

// Handling one event can post another, such as a layout that leads to a repaint, so a single pass
// may not be enough before a picture is taken.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A plain panel: a grey pane with its own widths.
class PlainPanel : public QVHMetaPanel {
public:
    // A child widget does not fill its own background by default, so without autoFillBackground
    // the grey set here would not be painted.
    PlainPanel() : view_(new QWidget) {
        view_->setAutoFillBackground(true);
        QPalette p = view_->palette();
        p.setColor(QPalette::Window, QColor(246, 246, 246));
        view_->setPalette(p);
    }
    // The view may already have been deleted by a parent widget. The QPointer is null in that
    // case, and deleting null does nothing.
    ~PlainPanel() override { delete view_.data(); }
    QWidget* view() override { return view_; }
    QVHPanelDocType currentContentType() const override { return QVHPanelDocType::documents; }
    bool isMetaViewShown() const override { return true; }
    std::optional<double> metaViewWidth() const override { return 200; }
    void expandMetaView() override {}
    void collapseMetaView() override {}
    // The business-card width differs from the 200 used elsewhere, so the panel test can tell
    // which of the two was applied.
    double storedWidth(QVHPanelDocType t) const override {
        return t == QVHPanelDocType::businessCards ? 320 : 200;
    }
    // Widths are dropped, so storedWidth keeps giving the same answers whatever the split view
    // does.
    void storeWidth(double, QVHPanelDocType) override {}
    bool shownByDefaults() const override { return true; }

private:
    QPointer<QWidget> view_;
};

// Starts from the default services and replaces the ones below with stubs that return nothing or
// do nothing. Anything not replaced here keeps its default behaviour.
QVHFileListViewCtl::Services quietServices() {
    QVHFileListViewCtl::Services s = QVHFileListViewCtl::defaultServices();
    s.store = [] { return qv::redux::StorePtr<qv::redux::StateDict>(); };
    // The callback is dropped without being called, so no metadata ever arrives through this
    // service.
    s.initMetaData = [](const QStringList&, std::function<void(const QVariantMap&)>) {};
    s.cancelSearch = [] {};
    s.storedSearch = [] { return std::optional<QVHSearchDataModel>(); };
    s.makeFirstResponderIfNeeds = [](std::function<QWidget*()>) {};
    s.scanSpecLog = [](const QStringList&) {};
    return s;
}

class ContentAreaScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        // Comes after app(), since Qt's font handling needs the application object.
        qv::testing::useGoldenFont();
        // Fixed English texts keep the pictures independent of the translations. An unlisted key
        // is returned as it is and would show up in the picture.
        routesLocalizer() = [](const QString& key) -> QString {
            if (key == QLatin1String("IDS_FileList_Nofiles")) return QStringLiteral("No files");
            if (key == QLatin1String("IDS_DATASYNCED_NODATA_MSG_ONE"))
                return QStringLiteral("Nothing synchronised yet");
            if (key == QLatin1String("IDS_DATASYNCED_NODATA_MSG"))
                return QStringLiteral(
                    "Contents you send to the data-sync service from this computer are listed here");
            if (key == QLatin1String("IDS_DATASYNCED_NODATA_PROFILE_MSG"))
                return QStringLiteral("Choose a profile that sends its scans");
            if (key == QLatin1String("IDS_DATASYNCED_NODATA_PROFILESCAN_MSG"))
                return QStringLiteral("and scan with it");
            return key;
        };
        // These keys are written by the tests, so they are cleared to keep one test's view mode
        // out of the next.
        for (const char* k : {"isQcloud", "isDataSync", "currentViewModeTag", "currentIndexListModeTagKey"})
            qv::Defaults::standard()->remove(QLatin1String(k));
    }
    // Palette, locale and layout direction belong to the whole process, so the dark and Arabic
    // cases would otherwise colour or mirror later pictures.
    void TearDown() override {
        QApplication::setPalette(qv::testing::windowPalette(false));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

} // namespace

TEST_F(ContentAreaScreenshot, EmptyAreaWithItsText) {
    // The defaults are written before the area is constructed, so they are in place whenever it
    // reads them.
    qv::Defaults::standard()->setValue("isQcloud", false);
    qv::Defaults::standard()->setValue("currentIndexListModeTagKey", 3);
    qv::Defaults::standard()->setValue("currentViewModeTag", 0);
    QVHFileListViewCtl area(quietServices(), standInListFactories());
    area.resize(500, 300);
    area.show();
    settle();
    // An empty search result.
    QVFilesModel old, empty;
    // The old model holds one file and the new one none, which makes this a change from a filled
    // list to an empty one.
    old.filesModel = {QVariantMap{{"objectId", "a"}}};
    empty.strUpdateWithActionType = "##ActionType-File-search##";
    empty.revision = 1;
    area.reactToFiles(QVariant::fromValue(old), QVariant::fromValue(empty));
    // The search result is pushed later and not inside reactToFiles, so a picture taken right away
    // could miss it.
    ASSERT_TRUE(waitUntil([&] { return !area.searchPushPending(); }));
    settle();
    // The picture is passed as a callable, so the comparison can grab a fresh one instead of being
    // tied to the first.
    qv::testing::compareWithGoldenOnceSettled([&] { return area.grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "area-empty");
}

TEST_F(ContentAreaScreenshot, PanelAtTheBusinessCardWidth) {
    qv::Defaults::standard()->setValue("isQcloud", false);
    qv::Defaults::standard()->setValue("currentIndexListModeTagKey", 3);
    qv::Defaults::standard()->setValue("currentViewModeTag", 0);
    // Declared before the split view and therefore destroyed after it, so the panel outlives the
    // object that holds its address.
    PlainPanel panel;
    auto* area = new QVHFileListViewCtl(quietServices(), standInListFactories());
    QVHFileListAndMetaSplitViewCtl split(area, &panel);
    split.resize(702, 300);
    split.show();
    settle();
    split.expandMetaView(200);
    // The first expansion has to finish, so that the switch below starts from a settled panel at
    // its ordinary width.
    ASSERT_TRUE(waitUntil([&] { return !split.isAnimating(); }));
    // The mode must be stored before setFileListView is called, so that the call finds the new
    // value.
    qv::Defaults::standard()->setValue("currentIndexListModeTagKey", 0);
    area->setFileListView();
    ASSERT_TRUE(waitUntil([&] { return !split.isAnimating(); }));
    // The panel was expanded to 200, so 320 can only have come from storedWidth for business
    // cards.
    EXPECT_EQ(split.panelWidth(), 320);
    settle();
    qv::testing::compareWithGoldenOnceSettled([&] { return split.grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "panel-business-cards");
}

TEST_F(ContentAreaScreenshot, DataSyncNoFileViewLightDarkArabic) {
    struct Case {
        bool dark, arabic;
        const char* golden;
    };
    for (const Case& c : {Case{false, false, "nofile-light"}, Case{true, false, "nofile-dark"},
                          Case{false, true, "nofile-arabic"}}) {
        // Locale and palette are set before the view is built, so it is created under the
        // conditions its golden shows.
        QLocale::setDefault(c.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setPalette(qv::testing::windowPalette(c.dark));
        // A new view for each case keeps the colours and texts of the previous one out of the
        // picture.
        QVHFileListNoFileForSyncViewCtl view;
        view.resize(420, 460);
        view.show();
        settle();
        view.setImage();
        // The image is set on a view that is already shown, so its layout and painting need
        // another round of events.
        settle();
        qv::testing::compareWithGoldenOnceSettled([&] { return view.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
}
