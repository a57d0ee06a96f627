// The list and panel split view: widths per panel type, the animated divider, what it remembers
// and when; and the data-sync area's no-file view: wrapping, centring and the tip picture.
#include "ContentAreaSupport.h"

#include "dazu/contentlist/QVHFileListAndMetaSplitViewCtl.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace contentarea;
namespace K = FileListDefaultsKey;

namespace {

// Runs the split view and the no-file view as real widgets and reads back their geometry after the
// pending events are handled. The split tests build the view over a fake panel, change it by
// direct calls or through the defaults, wait for the animation to end and compare the divider, the
// animation count and the widths handed to the panel. Locale, palette, defaults and the text
// lookup are shared by the whole process, so the fixtures put back what their tests change. The
// application object is made during static initialisation because Qt needs it before the first
// widget.
QApplication* const kApp = app();

// A panel with its own width store.
class FakePanel : public QVHMetaPanel {
public:
    // The view belongs to the split view once added.
    FakePanel() : view_(new QWidget) { view_->setObjectName("panel"); }
    // The QPointer turns null when the split view has already destroyed the widget, so the delete
    // then does nothing; a plain pointer would be freed twice.
    ~FakePanel() override { delete view_.data(); }
    QWidget* view() override { return view_; }
    QVHPanelDocType currentContentType() const override { return type; }
    bool isMetaViewShown() const override { return shown; }
    std::optional<double> metaViewWidth() const override { return width; }
    void expandMetaView() override {
        shown = true;
        ++expands;
    }
    void collapseMetaView() override {
        shown = false;
        ++collapses;
    }
    double storedWidth(QVHPanelDocType t) const override { return widths.value(int(t), 326); }
    // Appends in call order and leaves widths alone, so storing never changes what storedWidth()
    // returns and a test can read the latest call with last().
    void storeWidth(double w, QVHPanelDocType t) override { stores << std::pair{int(t), w}; }
    bool shownByDefaults() const override { return shown; }

    QPointer<QWidget> view_;
    QVHPanelDocType type = QVHPanelDocType::documents;
    bool shown = true;
    // Empty means that the panel has no recorded width, the case in which a collapse must leave
    // the divider where it is.
    std::optional<double> width = 300;
    QHash<int, double> widths;
    QList<std::pair<int, double>> stores;
    int expands = 0, collapses = 0;
};

class ContentAreaSplit : public ::testing::Test {
protected:
    void SetUp() override {
        clearDefaults();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Keyed by the integer value of the panel type. Types 2 and 3 get different widths, 420
        // and 360, so the resulting width tells which type was asked for.
        panel.widths = {{0, 280}, {1, 300}, {2, 420}, {3, 360}, {4, 250}};
    }
    void TearDown() override {
        // The split view reacts to changes in the defaults, so it has to be gone before they are
        // cleared.
        split.reset();
        clearDefaults();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Passing false builds the view without showing it, for tests of what happens before the first
    // appearance. The fixture keeps area as a plain pointer and does not delete it, so use it only
    // while split exists.
    void load(bool show = true) {
        area = new QVHFileListViewCtl(rec.services(), standInListFactories());
        split = std::make_unique<QVHFileListAndMetaSplitViewCtl>(area, &panel);
        split->resize(1002, 600);
        if (show) split->show();
        settle();
    }
    // Returns at once when nothing moves, so it can follow a call that may not start an animation.
    // A timeout fails the test but leaves only this helper; the calling test runs on.
    void finish() {
        if (!split->isAnimating()) return;
        ASSERT_TRUE(waitUntil([&] { return !split->isAnimating(); }));
    }
    Recorder rec;
    FakePanel panel;
    QVHFileListViewCtl* area = nullptr;
    std::unique_ptr<QVHFileListAndMetaSplitViewCtl> split;
};

} // namespace

TEST_F(ContentAreaSplit, ExpandsToTheRequestedWidthOnce) {
    load();
    int notes = 0;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        MetaSplitKey::metaInfosViewchangeConstraintKey, nullptr, [&](const qv::Notification&) { ++notes; });
    // Set to true first, so the false read at the end must have been written during the expansion
    // and cannot be a leftover.
    defaults()->setValue(MetaSplitKey::showOrHideMetaInfosViewIsAnimatedKey, true);
    split->expandMetaView(420);
    EXPECT_TRUE(split->isAnimating());
    finish();
    EXPECT_EQ(split->panelWidth(), 420);
    // The space right of the divider's position is the panel's 420 plus 1 for the divider line,
    // hence 421.
    EXPECT_EQ(split->dividerPosition(), split->dataDetailInfoSplitView->width() - 421);
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(defaults()->value(MetaSplitKey::showOrHideMetaInfosViewIsAnimatedKey), QVariant(false));

    const int started = split->animationsStarted();
    split->expandMetaView(420);
    EXPECT_FALSE(split->isAnimating()) << "the width it has";
    EXPECT_EQ(split->animationsStarted(), started);
    EXPECT_EQ(notes, 1);
    // The observer writes to the local variable notes by reference, so it must be removed before
    // the test returns.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ContentAreaSplit, ArabicEndsTwoPointsFurtherLeft) {
    load();
    split->expandMetaView(360);
    finish();
    const int leftToRight = split->dividerPosition();
    // Moves away from 360 first: asking for the width the panel already has starts no animation,
    // and the Arabic run below would then compare the old position with itself.
    split->expandMetaView(300);
    finish();
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    split->expandMetaView(360);
    finish();
    EXPECT_EQ(split->dividerPosition(), leftToRight - 2);
    EXPECT_EQ(split->dataDetailInfoSplitView->widget(1), panel.view()) << "the panel stays on the right";
}

TEST_F(ContentAreaSplit, IndexListsWidenThePanelForTheirType) {
    load();
    // The order matters: 420, 360, 420 makes each step differ from the one before, so a step that
    // did nothing would show the previous width and fail.
    struct Case {
        int indexMode;
        int width;
    };
    // Companies and people: business cards (panel type 2); stores: receipts (3).
    for (const Case& c : {Case{0, 420}, Case{2, 360}, Case{1, 420}}) {
        defaults()->setValue(K::currentIndexListModeTagKey, c.indexMode);
        area->setFileListView();
        finish();
        EXPECT_EQ(split->panelWidth(), c.width) << c.indexMode;
    }
    // A content list asks nothing.
    const int started = split->animationsStarted();
    defaults()->setValue(K::currentIndexListModeTagKey, 3);
    defaults()->setValue(K::currentViewModeTag, 0);
    area->setFileListView();
    EXPECT_EQ(split->animationsStarted(), started);
}

TEST_F(ContentAreaSplit, RemembersWidthsOnlyAfterAppearingAndNotWhileAnimating) {
    load(false);
    split->splitViewDidResizeSubviews();
    EXPECT_TRUE(panel.stores.isEmpty()) << "before the first appearance";
    split->show();
    settle();
    // Showing the view may itself have stored a width, so the list is emptied before the animated
    // part is checked.
    panel.stores.clear();
    panel.type = QVHPanelDocType::receipts;
    split->expandMetaView(500);
    // Fatal on purpose: without a running animation the empty list below would prove nothing.
    ASSERT_TRUE(split->isAnimating());
    split->splitViewDidResizeSubviews();
    EXPECT_TRUE(panel.stores.isEmpty()) << "while animating";
    finish();
    split->splitViewDidResizeSubviews();
    ASSERT_FALSE(panel.stores.isEmpty());
    EXPECT_EQ(panel.stores.last(), (std::pair<int, double>{3, 500}));
    // A hidden panel remembers nothing.
    panel.stores.clear();
    panel.shown = false;
    split->splitViewDidResizeSubviews();
    EXPECT_TRUE(panel.stores.isEmpty());
}

// The panel's view is sized by itself to its stored width, which the split view measures from the
// divider's line; each appearance stored that width plus the handle's grab zone, so the panel grew
// a little with every window.
TEST_F(ContentAreaSplit, AppearsAtTheStoredWidthAndStoresItUnchanged) {
    panel.type = QVHPanelDocType::receipts;
    // The view gets the width stored for receipts, 360, before it is added, so any growth on
    // appearing would show as a larger number.
    panel.view()->resize(360, 600);
    load(false);
    split->show();
    settle();
    EXPECT_EQ(split->panelWidth(), 360);
    split->splitViewDidResizeSubviews();
    ASSERT_FALSE(panel.stores.isEmpty());
    EXPECT_EQ(panel.stores.last(), (std::pair<int, double>{3, 360}));
}

TEST_F(ContentAreaSplit, ShowingAndHidingThePanel) {
    load();
    panel.type = QVHPanelDocType::photos;
    // Starts hidden, so that setting the key to true has something to expand.
    panel.shown = false;
    defaults()->setValue(MetaSplitKey::metaInfosViewIsShownKey, true);
    settle();
    EXPECT_EQ(panel.expands, 1);
    finish();
    EXPECT_EQ(split->panelWidth(), 300) << "the photos' width";

    // A string in a Boolean key is passed over, which is why the real false below counts as the
    // first collapse.
    defaults()->setValue(MetaSplitKey::metaInfosViewIsShownKey, "no");
    settle();
    EXPECT_EQ(panel.collapses, 0) << "not a Boolean";
    defaults()->setValue(MetaSplitKey::metaInfosViewIsShownKey, false);
    settle();
    EXPECT_EQ(panel.collapses, 1);
    finish();
    EXPECT_EQ(split->panelWidth(), 0);

    // Without a recorded width the panel collapses without a move of the divider.
    defaults()->setValue(MetaSplitKey::metaInfosViewIsShownKey, true);
    settle();
    finish();
    // Both values are read after the second expansion has ended, so what changes later could only
    // come from the collapse. The panel is still told to collapse, which makes two calls in all.
    const int divider = split->dividerPosition();
    const int started = split->animationsStarted();
    panel.width.reset();
    defaults()->setValue(MetaSplitKey::metaInfosViewIsShownKey, false);
    settle();
    EXPECT_EQ(panel.collapses, 2);
    EXPECT_EQ(split->animationsStarted(), started);
    EXPECT_EQ(split->dividerPosition(), divider);
}

TEST(ContentAreaSplitDivider, GrabAreaIsFivePointsEachSide) {
    // The line at 100 with width 1 grows by 5 on both sides: it starts at 95 and is 1 + 10 = 11
    // wide. Top and height stay.
    EXPECT_EQ(QVHFileListAndMetaSplitViewCtl::effectiveRect(QRect(100, 0, 1, 500)), QRect(95, 0, 11, 500));
}

namespace {

struct ContentAreaNoFileView : ::testing::Test {
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // localize() hands out a reference to the lookup function itself, so it is saved here and
        // assigned back in TearDown().
        savedTexts = QVHFileListNoFileForSyncViewCtl::localize();
        // One text is too long for a single line and the others are short, so wrapping does not
        // depend on the translations installed.
        QVHFileListNoFileForSyncViewCtl::localize() = [](const QString& key) {
            if (key == "IDS_DATASYNCED_NODATA_MSG")
                return QStringLiteral(
                    "Contents you synchronise with the data-sync service appear here as soon "
                    "as the first one has been sent from this computer");
            return QStringLiteral("Short line");
        };
    }
    void TearDown() override {
        QVHFileListNoFileForSyncViewCtl::localize() = savedTexts;
        QApplication::setPalette(QPalette());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    std::function<QString(const QString&)> savedTexts;
};

} // namespace

TEST_F(ContentAreaNoFileView, WrapsLongLinesAndCentresShortOnes) {
    QVHFileListNoFileForSyncViewCtl view;
    view.resize(400, 600);
    view.updateUI(400);
    EXPECT_EQ(view.txtTitle->x(), 10);
    // The margins of 10 on both sides leave 400 - 20 = 380.
    EXPECT_EQ(view.txtTitle->width(), 380);
    EXPECT_TRUE(view.txtTitle->wordWrap());
    const QRect shortLine = view.txtNofileTitle->geometry();
    EXPECT_LT(shortLine.width(), 380);
    EXPECT_EQ(shortLine.x(), int(std::ceil((400 - shortLine.width()) / 2.0)));
    // Stacked downwards with the light gaps.
    EXPECT_EQ(view.txtNofileTitle->y(), view.imageData->geometry().bottom() + 1 + 10);
    // QRect::bottom() is the last row inside the rectangle, so the + 1 gives the first row below
    // it and the 10 is the gap.
    EXPECT_EQ(view.txtTitle->y(), view.txtNofileTitle->geometry().bottom() + 1 + 10);
    EXPECT_EQ(view.imageNoDataTip->y(), view.txtTitle->geometry().bottom() + 1 + 10);
    EXPECT_EQ(view.txtProfileTitle->y(), view.imageNoDataTip->geometry().bottom() + 1);
    EXPECT_EQ(view.txtProfileScanTitle->y(), view.txtProfileTitle->geometry().bottom() + 1 + 10);

    // Arabic mirrors the text lines once.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    view.updateUI(500);
    const QRect mirrored = view.txtNofileTitle->geometry();
    EXPECT_EQ(mirrored.x(), 500 - int(std::ceil((500 - mirrored.width()) / 2.0)) - mirrored.width());
}

TEST_F(ContentAreaNoFileView, TipPictureFollowsAppearanceAndLanguage) {
    QVHFileListNoFileForSyncViewCtl view;
    view.resize(400, 600);
    const int w = view.imageViewWidth();
    EXPECT_EQ(view.tipImageName(), "icn_dataSync_noFile_tip");
    EXPECT_EQ(view.imageNoDataTip->size(), QSize(w, 90));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    // The palette change reaches the view as an event, so the new layout is there only after the
    // events have run.
    settle();
    EXPECT_EQ(view.tipImageName(), "icn_dataSync_noFile_tip_d") << "the theme change lays it out again";
    EXPECT_EQ(view.imageNoDataTip->size(), QSize(w - 20, 70));
    EXPECT_EQ(view.imageNoDataTip->y(), view.txtTitle->geometry().bottom() + 1 + 15);
    EXPECT_EQ(view.txtProfileTitle->y(), view.imageNoDataTip->geometry().bottom() + 1 + 20);
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // Called directly after the locale change; the dark suffix comes before the Arabic one in the
    // name.
    view.setImage();
    EXPECT_EQ(view.tipImageName(), "icn_dataSync_noFile_tip_d_arb");
}

TEST_F(ContentAreaNoFileView, LayoutPassesFoldIntoOneUpdate) {
    QVHFileListNoFileForSyncViewCtl view;
    view.show();
    settle();
    // Read after showing has settled, so the first layout is not counted.
    const int before = view.layoutCount();
    // The three sizes arrive with no event handling between them. They share one layout, and the
    // last width wins: 420 - 20 = 400.
    for (int w : {300, 350, 420})
        view.resize(w, 500);
    settle();
    EXPECT_EQ(view.layoutCount(), before + 1);
    EXPECT_EQ(view.txtTitle->width(), 400);
}
