// The two collection controllers and their view, offscreen: the size bar and its stored value, the
// deferred reload around mouse actions, counts and headers by sort key, the no-file views, hover and
// colours under a scripted pointer, the renderer pool over 100,000 contents, and the thumbnails
// decoded off the GUI thread with their bad inputs.
#include "CollectionTestSupport.h"

#include "dazu/contentlist/QVHFileListAndMetaSplitViewCtl.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailLoader.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "dazu/common/Routes/ThemeColors.h"
#include "qv/testing/WidgetApp.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtNumeric>

#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

namespace qv::dazu {
namespace {

using namespace collectiontest;

// The palette belongs to the whole application and outlives a test, so the fixture sets it back to
// light both before and after each one.
void setDark(bool dark) {
    QApplication::setPalette(qv::testing::windowPalette(dark));
}

// Gives each test the same start: an application, the light palette and the US English locale.
// Palette and locale are process-wide, and some tests change them halfway through.
class CollectionView : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, so that an application exists before the palette is set.
        qv::testing::testApp("qvdazucontentlist_collection_tests");
        setDark(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // gtest runs this even when a test leaves early through a failed ASSERT, so a dark palette or
    // an Arabic locale does not leak into the next test.
    void TearDown() override {
        setDark(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Deferred work waits in env.steps as pairs that start with the delay in ms, and a test runs
    // it with runNext(). The order of steps is therefore in the test's hands and needs no real
    // timer.
    ManualEnvironment env;
};

// ---- the size bar ----

struct RecordingStore {
    QVariant stored;
    QList<double> writes;
    // A write is only added to the list and does not change stored, so a test can tell what was
    // read at the start from what the controller saved later.
    QVHThumbnailViewCtl::SizeStore store() {
        return {[this] { return stored; }, [this](double v) { writes << v; }};
    }
};

// zoomOut() raises the value and zoomIn() lowers it, by 10 at a time and held between 70 and 150.
// So 145 goes to 150 and not 155, 75 goes to 70, and 93.5 keeps its fraction and becomes 103.5.
TEST_F(CollectionView, ZoomStepsStopAtTheBoundsAndWriteNothingThere) {
    struct Case {
        double from;
        bool out;
        std::optional<double> to; // none: nothing happens
    };
    for (const Case& c : {Case{145, true, 150}, Case{150, true, {}}, Case{75, false, 70}, Case{70, false, {}},
                          Case{93.5, true, 103.5}}) {
        RecordingStore store;
        store.stored = c.from;
        QVHThumbnailViewCtl ctl(env.environment(), store.store());
        // The view is made on demand, so it is asked for before the value taken from the store is
        // checked.
        ctl.view();
        ASSERT_EQ(ctl.sliderBarValue, c.from);
        c.out ? ctl.zoomOut() : ctl.zoomIn();
        EXPECT_EQ(ctl.sliderBarValue, c.to.value_or(c.from)) << c.from;
        // At a bound the expected list is empty: a step that changes nothing must not write the
        // old value again.
        EXPECT_EQ(store.writes, c.to ? QList<double>{*c.to} : QList<double>{}) << c.from;
        // The slider works in whole numbers and holds tenths of the size: 103.5 is position 1035.
        EXPECT_EQ(ctl.slider()->value(), qRound(ctl.sliderBarValue * 10)) << c.from;
    }
}

TEST_F(CollectionView, SliderValueIsStoredAsItIsAndSizesTheTiles) {
    RecordingStore store;
    QVHThumbnailViewCtl ctl(env.environment(), store.store());
    ctl.view()->resize(500, 400);
    ctl.setDataSource({content("a", "A"), content("b", "B")});
    // Position 935 means 93.5. The fraction has to survive into the store, while the tooltip below
    // cuts it off and shows 93 instead of rounding to 94.
    ctl.slider()->setValue(935);
    EXPECT_EQ(store.writes, QList<double>{93.5});
    // An index path is written item first, then section, so {1, 0} is the second tile of the first
    // section.
    EXPECT_EQ(ctl.eventView()->collectionViewLayout().itemFrame({1, 0})->size(), QSizeF(113, 154));
    EXPECT_EQ(ctl.slider()->toolTip(), QStringLiteral("93"));
    ctl.zoomOut();
    // Zooming starts from the unrounded 93.5, not from the 93 that the tooltip shows.
    EXPECT_EQ(store.writes.last(), 103.5);

    // Absent or not a number (a flag or a value that is not finite counts as none): 100.
    for (const QVariant& stored :
         {QVariant(), QVariant(QStringLiteral("large")), QVariant(true), QVariant(qQNaN())}) {
        // A new store and controller for each bad value, so that no size is carried over from the
        // one before.
        RecordingStore s;
        s.stored = stored;
        QVHThumbnailViewCtl other(env.environment(), s.store());
        other.view();
        EXPECT_EQ(other.sliderBarValue, 100) << stored.typeName();
    }
    EXPECT_EQ(QVHThumbnailViewCtl::sliderToolTip(100, true), QStringLiteral("\u0661\u0660\u0660"));
    // Under Arabic the slider tells its value in Arabic digits.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // Made after the locale has changed, so the controller meets Arabic from its start. TearDown()
    // restores the default locale.
    RecordingStore arabic;
    arabic.stored = 120.0;
    QVHThumbnailViewCtl inArabic(env.environment(), arabic.store());
    inArabic.view();
    EXPECT_EQ(inArabic.slider()->toolTip(), QStringLiteral("\u0661\u0662\u0660"));
    // 149.9 gives 149: the static helper cuts the fraction off too.
    EXPECT_EQ(QVHThumbnailViewCtl::sliderToolTip(149.9, false), QStringLiteral("149"));
}

// ---- the data-source setter ----

TEST_F(CollectionView, EmptyOntoEmptyReloadsNothingAndEmptyOntoContentsReloads) {
    QVHSummaryDataViewCtl ctl(env.environment());
    // Set by hand so that the setter has something to clear. The flag must go down even on the
    // path where nothing is reloaded.
    ctl._bToolBarFavouriteStateChange = true;
    ctl.setDataSource({});
    EXPECT_EQ(ctl.reloadCount(), 0);
    EXPECT_FALSE(ctl._bToolBarFavouriteStateChange);
    ctl.setDataSource({content("a", "A")});
    EXPECT_EQ(ctl.reloadCount(), 1);
    // Going from contents to empty is a real change and reloads; only empty onto empty is skipped.
    ctl.setDataSource({});
    EXPECT_EQ(ctl.reloadCount(), 2);
    // Both forms of empty are accepted: no section at all, or a first section without items.
    EXPECT_TRUE(ctl.getCollectionViewDataSource().isEmpty() ||
                ctl.getCollectionViewDataSource().first().isEmpty());
}

TEST_F(CollectionView, ListsDuringAMouseActionGiveOneReloadOfTheLastAtTheFirstRetryAfterIt) {
    QVHSummaryDataViewCtl ctl(env.environment());
    ctl.view()->resize(400, 300);
    ctl.view()->show();
    ctl.setDataSource({content("a", "A")});
    ASSERT_EQ(ctl.reloadCount(), 1);
    // Takes this step off the queue so that the later checks on env.steps see only the retry.
    ASSERT_TRUE(env.runNext()); // the layout step of that reload
    // The only row ends at 25 (header) + 100 (row) = 125, so a press at y = 290 hits no item. It
    // starts a mouse action without selecting anything.
    QTest::mousePress(ctl.eventView()->viewport(), Qt::LeftButton, {}, QPoint(200, 290));
    ASSERT_FALSE(ctl.eventView()->records.isMouseActionEnd);
    // Three lists arrive while the button is down. They must share one pending retry, which is why
    // the queue is expected to hold one step and not three.
    for (const char* id : {"b", "c", "d"})
        ctl.setDataSource({content(QString::fromLatin1(id), QString::fromLatin1(id))});
    EXPECT_EQ(ctl.reloadCount(), 1);
    ASSERT_EQ(env.steps.size(), 1u);
    // The wait between two tries, in ms.
    EXPECT_EQ(env.steps.front().first, 200);
    ASSERT_TRUE(env.runNext()); // still pressed: tries again
    EXPECT_EQ(ctl.reloadCount(), 1);
    QTest::mouseRelease(ctl.eventView()->viewport(), Qt::LeftButton, {}, QPoint(200, 290));
    ASSERT_TRUE(env.runNext());
    EXPECT_EQ(ctl.reloadCount(), 2);
    // Only the layout step of the reload is left.
    ASSERT_EQ(env.steps.size(), 1u);
    EXPECT_EQ(env.steps.front().first, 100);
    ASSERT_EQ(ctl.getCollectionViewDataSource().size(), 1);
    // The data source is a list of sections, each a list of contents. The last list, d, has
    // replaced b and c, which were never shown.
    EXPECT_EQ(ctl.getCollectionViewDataSource()[0][0].toMap().value(QLatin1String(K::objectIdKey)), "d");
}

TEST_F(CollectionView, ALostMouseUpEndsTheWaitAndStaleStepsDoNothing) {
    struct Case {
        Qt::MouseButtons held;
        qint64 clockJump;
        int retriesBeforeReload;
    };
    // No button held: the first retry reloads. A button held for good: the reload is forced after 5 s.
    for (const Case& c : {Case{Qt::NoButton, 0, 1}, Case{Qt::LeftButton, 0, 25}}) {
        ManualEnvironment e;
        e.buttons = c.held;
        QVHSummaryDataViewCtl ctl(e.environment());
        // Plays a press whose release never arrived: the flag says the action is still going on,
        // whatever the buttons in the environment say.
        ctl.eventView()->records.isMouseActionEnd = false;
        ctl.setDataSource({content("a", "A")});
        int retries = 0;
        // Counts the steps until the reload. The loop also ends when the queue runs dry, so a lost
        // retry shows up as a wrong count and not as a hang.
        while (ctl.reloadCount() == 0 && e.runNext())
            ++retries;
        // With the button held, 25 retries of 200 ms each make up the 5 s limit. With no button
        // held, one is enough.
        EXPECT_EQ(retries, c.retriesBeforeReload) << int(c.held);
        // The reload must also end the mouse action, or the next list would be put off again for a
        // release that will not come.
        EXPECT_TRUE(ctl.eventView()->records.isMouseActionEnd);
    }
    // A retry scheduled for a list that has been reloaded since does nothing.
    ManualEnvironment e;
    QVHSummaryDataViewCtl ctl(e.environment());
    ctl.eventView()->records.isMouseActionEnd = false;
    ctl.setDataSource({content("a", "A")});
    // The controller listens to the notification centre only while its view is shown, so the post
    // below needs this.
    ctl.view()->show();
    // This reload is done at once, although the mouse action is still marked as open. It takes the
    // new list in and leaves the waiting retry with nothing to do.
    e.center.post(QLatin1String(CollectionNotification::PCDataReload));
    ASSERT_EQ(ctl.reloadCount(), 1);
    // Removes the reason to wait. A retry that still counted would now reload, so a count that
    // stays at 1 shows that it was dropped.
    ctl.eventView()->records.isMouseActionEnd = true;
    ASSERT_TRUE(e.runNext());
    EXPECT_EQ(ctl.reloadCount(), 1);
}

// ---- counts, headers, no-file views, observers ----

TEST_F(CollectionView, CountsAndHeadersFollowTheSortKeyAndTheDataSyncSetting) {
    // The third argument is the day. Days 1, 2, 3 and 3 make three groups, and with the newest
    // first they hold 2, 1 and 1 items.
    const QVariantList list{content("a", "A", 1), content("b", "B", 2), content("c", "C", 3),
                            content("d", "D", 3)};
    struct Case {
        bool dataSync;
        QString sortKey, dataSyncKey;
        bool grouped;
    };
    const QString title = QVHGroupedDataSource::titleSortKey();
    const QString modified = QVHGroupedDataSource::modifiedDateSortKey();
    // With data sync on, the environment's key decides and _sortKey is ignored: the third case has
    // modified in _sortKey but is not grouped, because its sync key is title. With data sync off
    // it is the other way round.
    for (const Case& c : {Case{false, modified, {}, true}, Case{false, title, {}, false},
                          Case{true, modified, title, false}, Case{true, title, modified, true}}) {
        ManualEnvironment e;
        e.dataSync = c.dataSync;
        e.dataSyncSortKey = c.dataSyncKey;
        QVHSummaryDataViewCtl ctl(e.environment());
        ctl._sortKey = c.sortKey;
        ctl.view()->resize(400, 300);
        ctl.view()->show();
        ctl.setDataSource(list);
        if (c.grouped) {
            ASSERT_EQ(ctl.numberOfSections(), 3);
            EXPECT_EQ(ctl.numberOfItemsInSection(0) + ctl.numberOfItemsInSection(1) +
                          ctl.numberOfItemsInSection(2),
                      4);
            EXPECT_EQ(ctl.numberOfItemsInSection(0), 2); // newest day first
            // The header takes the width of the view, 400, and a fixed height of 25.
            EXPECT_EQ(ctl.referenceSizeForHeaderInSection(1), QSizeF(400, 25));
            EXPECT_EQ(ctl.eventView()->collectionViewLayout().headerHeight, 25);
            // The title key in force over these three sections: items in section 0 only, no headers.
            if (!c.dataSync) {
                // Only the key changes here, not the data source, so the three sections are still
                // there while the answers already follow the new key. With data sync on, _sortKey
                // would have no effect, hence the condition.
                ctl._sortKey = title;
                EXPECT_EQ(ctl.numberOfItemsInSection(0), 2);
                EXPECT_EQ(ctl.numberOfItemsInSection(1), 0);
                EXPECT_EQ(ctl.numberOfItemsInSection(2), 0);
                EXPECT_EQ(ctl.referenceSizeForHeaderInSection(1), QSizeF(0, 0));
            }
        } else {
            EXPECT_EQ(ctl.numberOfItemsInSection(0), 4);
            EXPECT_EQ(ctl.numberOfItemsInSection(1), 0);
            EXPECT_EQ(ctl.referenceSizeForHeaderInSection(0), QSizeF(0, 0));
            EXPECT_EQ(ctl.eventView()->collectionViewLayout().headerHeight, 0);
        }
        // Section 7 does not exist under either kind of key. The answer has to be zero, not an
        // access past the end of the list.
        EXPECT_EQ(ctl.referenceSizeForHeaderInSection(7), QSizeF(0, 0));
        EXPECT_EQ(ctl.numberOfItemsInSection(7), 0);
    }
}

TEST_F(CollectionView, NoFileTextsAndTheSliderBehindTheEmptyViews) {
    struct Case {
        bool rebuilding, keyword;
        const char* key;
    };
    // The keyword message needs both conditions, a rebuild under way and a keyword search. Either
    // one alone gives the ordinary text.
    for (const Case& c : {Case{true, false, "IDS_FileList_Nofiles"},
                          Case{true, true, "IDS_AssistantDB_Update_KeywordSearch_Error_Message"},
                          Case{false, true, "IDS_FileList_Nofiles"}}) {
        env.aiDBUpdating = c.rebuilding;
        env.keywordSearching = c.keyword;
        QVHThumbnailViewCtl ctl(env.environment(), RecordingStore().store());
        ctl.view()->resize(400, 300);
        ctl.view()->show();
        ctl.displayNofileView(true);
        // The expected text is the string's key itself with a line break in front, so the check
        // does not depend on a translation.
        EXPECT_EQ(ctl.nofileText()->text(), QLatin1Char('\n') + QLatin1String(c.key));
        EXPECT_TRUE(ctl.nofileText()->isVisible());
        EXPECT_FALSE(ctl.sliderView()->isVisible());
        ctl.displayNofileView(false);
        EXPECT_FALSE(ctl.nofileText()->isVisible());
        EXPECT_TRUE(ctl.sliderView()->isVisible());
        ctl.displayNofileViewForSync(true);
        EXPECT_FALSE(ctl.sliderView()->isVisible());
        // The data-sync view is a child of the controller's view only while it is displayed.
        // Removing it takes the parent away again, as the last check of the loop shows.
        EXPECT_EQ(ctl.nofileForSyncView()->parentWidget(), ctl.view());
        ctl.removeNofileForSyncView();
        EXPECT_TRUE(ctl.sliderView()->isVisible());
        EXPECT_EQ(ctl.nofileForSyncView()->parentWidget(), nullptr);
    }
}

TEST_F(CollectionView, ObserversOnlyWhileShown) {
    QVHSummaryDataViewCtl ctl(env.environment());
    ctl.setDataSource({content("a", "A"), content("b", "B")});
    // Posted before the view is shown, so nobody is listening and the flag must stay down.
    env.center.post(QLatin1String(CollectionNotification::ToolBarFavouriteChange));
    EXPECT_FALSE(ctl._bToolBarFavouriteStateChange);
    ctl.view()->resize(400, 300);
    ctl.view()->show();
    EXPECT_TRUE(ctl.observing());
    // Filled so that the post has something to clear: a favourite change raises the flag and also
    // drops the object ids remembered here.
    ctl._arrFavoriteObjectID = {QStringLiteral("a")};
    env.center.post(QLatin1String(CollectionNotification::ToolBarFavouriteChange));
    EXPECT_TRUE(ctl._bToolBarFavouriteStateChange);
    EXPECT_TRUE(ctl._arrFavoriteObjectID.isEmpty());
    env.center.post(QLatin1String(CollectionNotification::SelecteAllFiles));
    EXPECT_EQ(ctl.eventView()->selectionIndexPaths().size(), 2);
    ctl.view()->hide();
    EXPECT_FALSE(ctl.observing());
}

// ---- hover, colours, buttons ----

class HoverView : public CollectionView {
protected:
    // All contents share day 5, so there is one section with one header, and row n starts at 25 +
    // 100 * n in the summary list.
    void show(QVHCollectionViewCtl& ctl, int n) {
        QVariantList list;
        for (int i = 0; i < n; ++i)
            list << content(QStringLiteral("c%1").arg(i), QStringLiteral("Content %1").arg(i), 5);
        // Replaces the real cursor. The position is read and mapped again at each call, so a test
        // moves the pointer just by assigning to the member.
        ctl.eventView()->pointerSource = [this, &ctl] {
            return ctl.eventView()->viewport()->mapToGlobal(pointer);
        };
        ctl.view()->resize(400, 300);
        ctl.view()->show();
        ctl.setDataSource(list);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ctl.view()));
    }
    // Outside the view, so nothing is hovered until a test moves it.
    QPoint pointer{-100, -100};
};

TEST_F(HoverView, TheItemUnderAStillPointerFollowsScrollingAndSelection) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl, 10);
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    pointer = QPoint(200, 150); // row 1 (25 + 100 .. 225)
    // Works the hover out from the scripted position straight away; no mouse event is sent.
    view.placeNow();
    QVHCollectionItemRenderer* row1 = view.visibleItem({1, 0});
    ASSERT_NE(row1, nullptr);
    EXPECT_TRUE(row1->hovered);
    EXPECT_EQ(row1->backgroundColor(), row1->itemFocusColor);
    EXPECT_EQ(view.visibleItem({0, 0})->backgroundColor(), Qt::white);
    // Scrolling under the still pointer moves the hover to the row now under it.
    view.scrollToY(100);
    // The viewport position 150 is now content position 100 + 150 = 250, which lies in row 2 (225
    // .. 325). The renderer that was hovered must have let go.
    EXPECT_FALSE(view.visibleItem({1, 0})->hovered);
    EXPECT_TRUE(view.visibleItem({2, 0})->hovered);
    // A selected row shows the selected colour at once, hovered or not.
    view.setSelectionIndexPaths({{2, 0}, {3, 0}});
    EXPECT_EQ(view.visibleItem({2, 0})->backgroundColor(), view.visibleItem({2, 0})->itemSelectedColor);
    EXPECT_EQ(view.visibleItem({3, 0})->backgroundColor(), QColor(177, 212, 235));
    // The selection is also kept as object ids, in the order of the rows.
    EXPECT_EQ(ctl.eventView()->records.selCommonContentsObjectIDs, (QStringList{"c2", "c3"}));
}

TEST_F(HoverView, ItemsTakeTheDarkColoursAtTheirFirstLayout) {
    setDark(true);
    QVHSummaryDataViewCtl ctl(env.environment());
    // Made by hand, outside the pool, to see the colours before a first layout: white even though
    // the palette is already dark.
    QVHCollectionItemRenderer fresh(ctl.eventView());
    EXPECT_EQ(fresh.itemBgColor, Qt::white);
    fresh.viewDidLayout();
    EXPECT_EQ(fresh.itemBgColor, DarkModeContentsBgColor());
    show(ctl, 3);
    EXPECT_EQ(ctl.eventView()->visibleItem({0, 0})->backgroundColor(), DarkModeContentsBgColor());
    EXPECT_EQ(ctl.eventView()->backgroundColor(), DarkModeContentsBgColor());
    // Back to light at the next layout.
    setDark(false);
    // The item takes its colours at a layout and not inside setDark(), so pending events get their
    // turn first.
    QApplication::processEvents();
    EXPECT_EQ(ctl.eventView()->visibleItem({0, 0})->itemBgColor, Qt::white);
}

TEST_F(HoverView, ButtonHighlightRules) {
    QVHMouseOverButtonCell b;
    b.mouseEntered();
    EXPECT_EQ(b.highlight, QColor(115, 187, 217));
    // Disabled while highlighted (right after a click): kept until enabled and left.
    b.enabled = false;
    // While the button is disabled, neither leaving it nor a redraw clears the highlight. Once it
    // is enabled again, the next redraw does, with no second exit event.
    b.mouseExited();
    b.viewWillDraw(true, false, false);
    EXPECT_TRUE(b.highlight);
    b.enabled = true;
    b.viewWillDraw(true, false, false);
    EXPECT_FALSE(b.highlight);
    // A child window holds off the redraw's highlight but not a real entered event.
    b.viewWillDraw(true, true, true);
    EXPECT_FALSE(b.highlight);
    b.mouseEntered();
    EXPECT_TRUE(b.highlight);
    // Setting up the tracking areas again must not leave an old highlight behind.
    b.updateTrackingAreas(true, false);
    EXPECT_FALSE(b.highlight);
    setDark(true);
    // The colour is chosen when the pointer enters, so it follows the palette set just before.
    b.mouseEntered();
    EXPECT_EQ(b.highlight, DarkModeBtnFocusColor());

    // The header band recolours with the appearance at its next draw.
    for (bool dark : {false, true}) {
        setDark(dark);
        QImage band(100, 25, QImage::Format_RGB32);
        QPainter painter(&band);
        QVHFileListGroupHeaderView().draw(painter, QRectF(0, 0, 100, 25), false);
        // The painter has to be finished before the image's pixels are read.
        painter.end();
        EXPECT_EQ(band.pixelColor(50, 2), dark ? QColor(46, 48, 51) : QColor(225, 225, 225)) << dark;
    }
}

TEST_F(HoverView, TheStarUnderAStillPointerIsHighlightedAtTheNextRedraw) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl, 10);
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QVHCollectionItemRenderer* row0 = view.visibleItem({0, 0});
    // The star's rectangle is relative to its item, so it is moved by the item's frame to get a
    // viewport position.
    pointer = row0->favouriteRect().translated(row0->frame.topLeft()).center().toPoint();
    // repaint() draws before it returns, unlike update(), so the highlight can be checked on the
    // next line.
    view.viewport()->repaint();
    EXPECT_TRUE(view.visibleItem({0, 0})->favourite.highlight);
    // A scroll of exactly one row height brings row 1 to where row 0 was, so its star lies under
    // the pointer that has not moved.
    view.scrollToY(100);
    view.viewport()->repaint();
    for (QVHCollectionItemRenderer* item : view.visibleItems()) {
        // Worked out from the rectangles for each visible item, so the loop also catches a
        // highlight left on a star that has moved away.
        const bool under = item->favouriteRect().translated(item->frame.topLeft()).contains(pointer);
        EXPECT_EQ(bool(item->favourite.highlight), under) << item->indexPath.item;
    }
}

// ---- scale ----

TEST_F(CollectionView, AHundredThousandContentsKeepOnlyTheVisibleRenderersPlusTwo) {
    QVariantList list;
    list.reserve(100000);
    // Days run from 1 to 28 and start again, so the list falls into 28 groups of about 3,571
    // contents each.
    for (int i = 0; i < 100000; ++i)
        list << content(QStringLiteral("c%1").arg(i), QStringLiteral("Content %1").arg(i), 1 + i % 28);
    for (QVHCollectionStyle style : {QVHCollectionStyle::summary, QVHCollectionStyle::thumbnail}) {
        std::unique_ptr<QVHCollectionViewCtl> ctl;
        if (style == QVHCollectionStyle::summary)
            ctl = std::make_unique<QVHSummaryDataViewCtl>(env.environment());
        else
            ctl = std::make_unique<QVHThumbnailViewCtl>(env.environment(), RecordingStore().store());
        ctl->view()->resize(600, 500);
        ctl->view()->show();
        ctl->setDataSource(list);
        QVHSummaryAndThumbnailEventView& view = *ctl->eventView();
        const SectionedLayout& layout = view.collectionViewLayout();
        // The furthest scroll position, where the end of the content meets the lower edge of the
        // viewport.
        const qreal end = layout.contentHeight() - view.viewport()->height();
        int steps = 0;
        // The step is a 400th of the way, but at least 37 px. In the summary list, about 10
        // million px high, that is some 25,000 px, so each step brings in entirely different rows.
        for (qreal y = 0; y <= end; y += std::max<qreal>(37, end / 400), ++steps) {
            view.scrollToY(y);
            const auto shown = view.visibleItems();
            // Checked at each position and not just at the end, since a pool that grows while
            // scrolling and shrinks later would otherwise go unnoticed.
            ASSERT_LE(view.rendererCount(), int(shown.size()) + 2) << y;
            for (QVHCollectionItemRenderer* item : shown)
                ASSERT_EQ(item->frame, layout.itemFrame(item->indexPath)->translated(0, -view.scrollY()))
                    << y;
        }
        // The loop may stop short of the end by less than one step, so the last position is set
        // exactly.
        view.scrollToY(end);
        EXPECT_GT(steps, 100);
        EXPECT_EQ(view.visibleItems().back()->indexPath,
                  layout.indexPathForFlatIndex(layout.totalItems() - 1));
        // One real line editor, for the title being edited only.
        EXPECT_TRUE(view.viewport()->findChildren<QLineEdit*>().isEmpty());
        const QVHIndexPath last = view.visibleItems().back()->indexPath;
        view.editTitle(last);
        EXPECT_EQ(view.viewport()->findChildren<QLineEdit*>().size(), 1);
        view.endTitleEditing();
        QApplication::processEvents();
        // processEvents() called from here does not carry out a deleteLater(), so the deferred
        // deletions are sent explicitly. Without this the closed editor would still be found as a
        // child.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.viewport()->findChildren<QLineEdit*>().isEmpty());
    }
}

TEST_F(CollectionView, EditingATitleHandsTheNewNameToTheRenameHandler) {
    QVHSummaryDataViewCtl ctl(env.environment());
    ctl.view()->resize(400, 300);
    ctl.view()->show();
    ctl.setDataSource({content("a", "Old name")});
    std::vector<collectionItemRenameKey> renames;
    ctl.onRename = [&](const collectionItemRenameKey& k) { renames.push_back(k); };
    ctl.eventView()->editTitle({0, 0});
    QLineEdit* editor = ctl.eventView()->titleEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Old name");
    editor->setText(QStringLiteral("New name"));
    // Emitted by hand in place of the Enter key or a loss of focus.
    emit editor->editingFinished();
    // Exactly one: closing the editor must not report the same rename a second time.
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].renameString, "New name");
    EXPECT_EQ(renames[0].objectId, "a");
    // The controller's view forgets the editor at once, even if the widget itself is deleted
    // later.
    EXPECT_EQ(ctl.eventView()->titleEditor(), nullptr);
}

// The content area deletes its lists' views with itself, the data-sync view inside one included.
TEST_F(CollectionView, AViewDeletedWithItsAreaTakesTheDataSyncViewAlong) {
    auto area = std::make_unique<QWidget>();
    QVHThumbnailViewCtl ctl(env.environment(), RecordingStore().store());
    // The area now owns the view, and the data-sync view hangs below it, so one reset deletes all
    // three while the controller lives on.
    ctl.view()->setParent(area.get());
    ctl.displayNofileViewForSync(true);
    area.reset();
    // A new view is made on demand, with a new data-sync view.
    ctl.displayNofileViewForSync(true);
    EXPECT_EQ(ctl.nofileForSyncView()->parentWidget(), ctl.view());
}

TEST_F(CollectionView, TheContentAreaMakesTheRealViews) {
    auto summary = contentListFactories().summary();
    auto thumbnail = contentListFactories().thumbnail();
    EXPECT_NE(dynamic_cast<QVHSummaryDataViewCtl*>(summary.get()), nullptr);
    EXPECT_NE(dynamic_cast<QVHThumbnailViewCtl*>(thumbnail.get()), nullptr);
    // Keyboard focus goes to the collection view itself, not to the widget around it.
    EXPECT_EQ(summary->willBeKeyView(), summary->collectionView());
}

// ---- thumbnails ----

// A PNG header of any size with a tiny, cut data chunk: readers see the size at once.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
    // Builds one PNG chunk: length, type, data, checksum, with numbers written high byte first.
    // The length counts the data alone, while the checksum covers type and data.
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out;
        QByteArray body = QByteArray(type, 4) + data;
        const quint32 len = quint32(data.size()),
                      crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        for (int s = 24; s >= 0; s -= 8)
            out.append(char((len >> s) & 0xff));
        out += body;
        for (int s = 24; s >= 0; s -= 8)
            out.append(char((crc >> s) & 0xff));
        return out;
    };
    QByteArray ihdr;
    for (quint32 v : {width, height})
        for (int s = 24; s >= 0; s -= 8)
            ihdr.append(char((v >> s) & 0xff));
    // The length is given because the zero bytes would otherwise end the string early. With 4 + 4
    // bytes of size before them, the header data comes to the 13 bytes PNG asks for.
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
           chunk("IDAT", QByteArray("\x78\x9c", 2));
}

class Thumbnails : public CollectionView {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Removed with its contents when the fixture goes, so the tests need no clean-up of their own
    // for files made here.
    QTemporaryDir dir;
};

TEST_F(Thumbnails, DecodedScaledOnAWorkerAndCachedByPathTimeAndSize) {
    // 1200 x 1600 has to fit into 80 x 80 with its proportions kept: the height sets the scale, 80
    // / 1600, and the width becomes 60.
    ASSERT_TRUE(writePicture(path("page.jpg"), Qt::red, QSize(1200, 1600)));
    QVHThumbnailLoader loader;
    QObject receiver;
    QThread* deliveredOn = nullptr;
    QImage got;
    bool called = false;
    const QString key = loader.request(path("page.jpg"), QSize(80, 80), false, &receiver,
                                       [&](const QString&, const QImage& image) {
                                           called = true;
                                           got = image;
                                           deliveredOn = QThread::currentThread();
                                       });
    EXPECT_FALSE(called); // never decoded on the caller's thread
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 10000));
    // Decoding runs on a worker, but the result is handed over on the GUI thread, where the
    // receiver may touch widgets.
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(got.size(), QSize(60, 80));
    EXPECT_TRUE(loader.cached(key));
    // Cached: handed over at once.
    called = false;
    loader.request(path("page.jpg"), QSize(80, 80), false, &receiver,
                   [&](const QString&, const QImage&) { called = true; });
    // No wait in between: for a cached picture the callback runs before request() returns.
    EXPECT_TRUE(called);
    // Two tiles waiting for one picture both get it; a cancelled request gets nothing.
    ASSERT_TRUE(writePicture(path("shared.jpg"), Qt::green));
    ASSERT_TRUE(writePicture(path("away.jpg"), Qt::gray));
    int sharedCalls = 0;
    bool awayCalled = false;
    for (int i = 0; i < 2; ++i)
        loader.request(path("shared.jpg"), QSize(80, 80), false, &receiver,
                       [&](const QString&, const QImage& image) { sharedCalls += image.isNull() ? 0 : 1; });
    const QString away = loader.request(path("away.jpg"), QSize(80, 80), true, &receiver,
                                        [&](const QString&, const QImage&) { awayCalled = true; });
    // Only the shared key is named, so the request for away.jpg is dropped and both waiting shared
    // ones stay.
    loader.cancelExcept(&receiver, {QVHThumbnailLoader::keyFor(path("shared.jpg"), QSize(80, 80))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sharedCalls == 2; }, 10000));
    // First the workers finish, then the results they queued are delivered. Only after both does a
    // callback that has not run prove that the request was cancelled.
    loader.waitForDone();
    QApplication::processEvents();
    EXPECT_FALSE(awayCalled);
    // Another size of file, another key.
    ASSERT_TRUE(writePicture(path("page.jpg"), Qt::blue, QSize(600, 800)));
    // The path is the same as before, but the file has been rewritten, so a picture cached under
    // the old key is not found for it.
    EXPECT_NE(QVHThumbnailLoader::keyFor(path("page.jpg"), QSize(80, 80)), key);
    // The requested size is part of the key as well, or a small picture would be served for a
    // larger tile.
    EXPECT_NE(QVHThumbnailLoader::keyFor(path("page.jpg"), QSize(120, 120)),
              QVHThumbnailLoader::keyFor(path("page.jpg"), QSize(80, 80)));
}

TEST_F(Thumbnails, BadFilesGiveNoPicture) {
    ASSERT_TRUE(writePicture(path("whole.jpg"), Qt::green));
    QFile whole(path("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write("cut.jpg", bytes.left(bytes.size() / 2));
    // 20000 x 20000 is 400 million pixels, about 1.6 GB at four bytes each. The file itself is
    // tiny, so it must be turned down by the size it declares.
    write("huge.png", pngHeaderOnly(20000, 20000));
    write("text.jpg", "not a picture at all");
    // The two links point at each other, so opening either one fails without reaching a file.
    ASSERT_EQ(::symlink(path("loop-b").toLocal8Bit(), path("loop-a").toLocal8Bit()), 0);
    ASSERT_EQ(::symlink(path("loop-a").toLocal8Bit(), path("loop-b").toLocal8Bit()), 0);
    for (const char* name : {"cut.jpg", "huge.png", "text.jpg", "loop-a", "missing.jpg"})
        EXPECT_TRUE(QVHThumbnailLoader::decodeScaled(path(QString::fromLatin1(name)), QSize(80, 80)).isNull())
            << name;
    // The counter-check: the same call with the undamaged file works, so the failures above come
    // from the files.
    EXPECT_FALSE(QVHThumbnailLoader::decodeScaled(path("whole.jpg"), QSize(80, 80)).isNull());
}

TEST_F(Thumbnails, UnreadableForAnUnprivilegedUser) {
    // Root can read files whatever their mode, so the check has to run in a child under another
    // user id, and only root can start one that way.
    if (::geteuid() != 0 || QProcess::execute("sh", {"-c", "command -v setpriv >/dev/null"}) != 0)
        GTEST_SKIP() << "needs root and setpriv to run a child as another user";
    char tmpl[] = "/tmp/qvthumbs-XXXXXX";
    // mkdtemp() gives the directory mode 0700. It is opened to 0755 just below, or the child could
    // not reach even the readable picture.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const QString base = QString::fromLocal8Bit(tmpl);
    ::chmod(tmpl, 0755);
    for (const char* name : {"/open.jpg", "/closed.jpg"})
        ASSERT_TRUE(writePicture(base + name, Qt::yellow));
    ::chmod((base + "/open.jpg").toLocal8Bit(), 0644);
    ::chmod((base + "/closed.jpg").toLocal8Bit(), 0600);
    const QString child =
        QCoreApplication::applicationDirPath() + QStringLiteral("/qvdazucontentlist_thumbnail_child");
    // Clearing the groups matters as much as the user id, since the child would otherwise keep
    // root's supplementary groups. It prints the picture's size, or null when there is none.
    auto asNobody = [&](const QString& file) {
        QProcess p;
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", child, file});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(asNobody(base + "/open.jpg"), QStringLiteral("60x80"));
    EXPECT_EQ(asNobody(base + "/closed.jpg"), QStringLiteral("null"));
    // This directory lies outside the fixture's own, so it is removed by hand.
    QProcess::execute("rm", {"-rf", base});
}

TEST_F(Thumbnails, LateResultsForAReboundRendererOrAGoneReceiverAreDropped) {
    ASSERT_TRUE(writePicture(path("red.jpg"), Qt::red));
    ASSERT_TRUE(writePicture(path("blue.jpg"), Qt::blue));
    QVHThumbnailLoader loader;
    {
        // The receiver goes before the result comes.
        auto receiver = std::make_unique<QObject>();
        bool called = false;
        loader.request(path("red.jpg"), QSize(50, 50), false, receiver.get(),
                       [&](const QString&, const QImage&) { called = true; });
        // The receiver is gone before the event loop runs again, so the queued result finds
        // nobody. The callback must not run, as it could refer to things that went with the
        // receiver.
        receiver.reset();
        loader.waitForDone();
        QApplication::processEvents();
        EXPECT_FALSE(called);
    }
    // A second loader with an empty cache: a picture handed over at once would leave no late
    // result to test.
    QVHThumbnailLoader fresh;
    QVHSummaryDataViewCtl ctl(env.environment());
    // Set before the contents arrive, so that their requests go to this loader.
    ctl.eventView()->setThumbnailLoader(&fresh);
    ctl.view()->resize(400, 130); // one row in sight
    ctl.view()->show();
    ctl.setDataSource({content("r", "Red", 5, path("red.jpg"))});
    QVHCollectionItemRenderer* item = ctl.eventView()->visibleItem({0, 0});
    ASSERT_NE(item, nullptr);
    // Before the red result is handed over, the renderer is rebound to the blue content.
    ctl.setDataSource({content("b", "Blue", 5, path("blue.jpg"))});
    // The same renderer object must be in use again. With a different one, the red result could
    // not land in the wrong place and the test would show nothing.
    ASSERT_EQ(ctl.eventView()->visibleItem({0, 0}), item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item->picture.image.isNull(); }, 10000));
    // Gives a late red result every chance to arrive before the colour is looked at.
    fresh.waitForDone();
    QApplication::processEvents();
    const QColor centre =
        item->picture.image.pixelColor(item->picture.image.width() / 2, item->picture.image.height() * 3 / 4);
    // JPEG does not keep colours exactly, so the check uses limits and not equality.
    EXPECT_GT(centre.blue(), 200);
    EXPECT_LT(centre.red(), 60);
}

TEST_F(Thumbnails, AThumbnailTheEngineIsStillWritingShowsOnceItIsWhole) {
    // The row comes before its thumbnail: first no file, then a cut-off one, then the whole.
    ASSERT_TRUE(writePicture(path("whole.jpg"), Qt::red));
    QFile whole(path("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QVHThumbnailLoader loader;
    QVHSummaryDataViewCtl ctl(env.environment());
    ctl.eventView()->setThumbnailLoader(&loader);
    ctl.view()->resize(400, 130);
    ctl.view()->show();
    ctl.setDataSource({content("r", "Red", 5, path("late.jpg"))});
    QVHCollectionItemRenderer* item = ctl.eventView()->visibleItem({0, 0});
    ASSERT_NE(item, nullptr);
    // A default picture is an image too, so the tag has to be looked at as well before the
    // thumbnail counts as shown.
    auto shows = [&] { return !item->picture.image.isNull() && !item->picture.defaultTag; };
    QTest::qWait(200);
    EXPECT_FALSE(shows());
    // The file object closes at the end of each call, so the data is on disk before the test goes
    // on waiting.
    auto write = [&](const QByteArray& data) {
        QFile f(path("late.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    };
    write(bytes.left(bytes.size() / 2));
    // Long enough for the cut-off file to be tried. Half a picture must not be shown, nor settle
    // the matter for good.
    QTest::qWait(1500);
    EXPECT_FALSE(shows());
    write(bytes);
    // No new list is set after the file is whole, so the picture can only appear because the view
    // asks for it again by itself.
    ASSERT_TRUE(QTest::qWaitFor(shows, 20000));
    EXPECT_GT(
        item->picture.image.pixelColor(item->picture.image.width() / 2, item->picture.image.height() / 2)
            .red(),
        200);
}

} // namespace
} // namespace qv::dazu
