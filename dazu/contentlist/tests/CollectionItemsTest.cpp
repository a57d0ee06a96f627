// The items of the collection view under a scripted pointer, checked on their pictures: the row's
// colours and star while the pointer enters, moves and leaves, the star's one click and its request,
// and the title edited in place.
#include "CollectionTestSupport.h"

#include "dazu/common/UI/QVRDataFormatter.h"
#include "dazu/contentlist/QVHComboBoxWndCtrl.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "qv/testing/WidgetApp.h"

#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace collectiontest;

// Drives the collection view with a pointer position kept in the fixture and judges it by grabbed
// pictures of its viewport, by the fill counters of its rows and by the requests it hands to its
// callbacks. Tests build a controller from env, show a list, fetch the row renderers and then move
// the pointer or send real mouse and key events. The view follows the scripted position when
// updateHover runs, so a test sets pointer first and asks for the update second. Renderers are
// looked up only after the list is shown, and again after a layout. The title tests build on the
// same fixture and also take over the view's delayed steps, so no test waits for the edit delay.
class CollectionRows : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the palette call and every widget need the application object.
        qv::testing::testApp("qvdazucontentlist_collection_items_tests");
        // The tests compare exact RGB values, so the palette is fixed here and not taken from the
        // desktop.
        QApplication::setPalette(qv::testing::windowPalette(false));
        // Keeps locale-dependent text in the rows the same on each machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Each test starts with nothing selected: a selection saved by the one before is not restored.
        QVHSelectionDefaults::shared().setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), {});
    }
    // The assertion leaves only this helper, not the test that called it: if the window is never
    // exposed the failure is recorded and the test body still runs on.
    void show(QVHCollectionViewCtl& ctl, const QVariantList& list) {
        showCollection(ctl, list, pointer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctl.view()));
    }
    // Moves the scripted pointer and lets the view follow it, as a mouse move does.
    void moveTo(QVHSummaryAndThumbnailEventView& view, QPoint to) {
        // The position must be stored before updateHover, which compares the rows with it. No
        // mouse event is sent here, so clicks need their own position argument.
        pointer = to;
        view.updateHover();
    }
    // Callers use viewport coordinates as pixel coordinates in this image, which holds at a device
    // pixel ratio of 1.
    static QImage picture(QVHSummaryAndThumbnailEventView& view) { return view.viewport()->grab().toImage(); }
    // The row's background, read beside its left edge.
    static QColor background(QVHSummaryAndThumbnailEventView& view, const QVHCollectionItemRenderer& item) {
        // The point lies 3 right of and 40 below the row's top left corner, so the row must be in
        // sight and taller than 40 for the colour to be its own. A row at (0, 100) is read at (3,
        // 140).
        return picture(view).pixelColor((item.frame.topLeft() + QPointF(3, 40)).toPoint());
    }
    // Whether anything but the row's background is drawn where its star sits.
    static bool starDrawn(QVHSummaryAndThumbnailEventView& view, const QVHCollectionItemRenderer& item) {
        const QImage image = picture(view);
        const QColor bg = background(view, item);
        // favouriteRect is relative to the row, so it is moved by the row's origin into viewport
        // coordinates. toAlignedRect rounds outwards, so pixels the star covers only in part are
        // searched too.
        const QRect r = item.favouriteRect().translated(item.frame.topLeft()).toAlignedRect();
        // QRect's bottom and right are the last pixels inside it, hence the inclusive bounds. A
        // pixel counts only when it differs from both the row's background and (115, 187, 217),
        // the colour the type-menu test finds behind a button under the pointer. A highlight with
        // nothing drawn on it therefore reads as no star.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, y) != bg && image.pixelColor(x, y) != QColor(115, 187, 217))
                    return true;
        return false;
    }
    static QPoint centreOf(const QVHCollectionItemRenderer& item) { return item.frame.center().toPoint(); }
    static QPoint starOf(const QVHCollectionItemRenderer& item) {
        return item.favouriteRect().translated(item.frame.topLeft()).center().toPoint();
    }
    // As a fixture member it outlives the controllers, which are locals of the test bodies.
    ManualEnvironment env;
    // Outside the viewport, so no row starts out under the pointer.
    QPoint pointer{-100, -100};
};

TEST_F(CollectionRows, ASelectedRowKeepsItsColourWhileTheStarFollowsThePointer) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl, {content("a", "Alpha", 5), content("b", "Beta", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    // Selecting by call, not by click, leaves the pointer away from the rows, so the first reading
    // shows a selected row that is not hovered.
    view.setSelectionIndexPaths({{0, 0}});
    QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
    // The first number of an index path is the row: {1, 0} is the second row, {7, 0} the eighth.
    QVHCollectionItemRenderer* b = view.visibleItem({1, 0});
    ASSERT_TRUE(a && b);
    const QColor selected(177, 212, 235), focus(226, 239, 248), rest(Qt::white);
    EXPECT_EQ(background(view, *a), selected);
    EXPECT_FALSE(starDrawn(view, *a));
    // Enter, move over the star, leave: the colour holds, the star comes and goes with the pointer.
    moveTo(view, centreOf(*a));
    EXPECT_EQ(background(view, *a), selected);
    EXPECT_TRUE(starDrawn(view, *a));
    moveTo(view, starOf(*a));
    // Paints at once, without waiting for the event loop, so the highlight flag is read after a
    // paint with the pointer on the star.
    view.viewport()->repaint();
    EXPECT_EQ(background(view, *a), selected);
    EXPECT_TRUE(a->favourite.highlight);
    // Entering the second row is also how the pointer leaves the first, so one move checks both
    // rows.
    moveTo(view, centreOf(*b));
    EXPECT_EQ(background(view, *a), selected);
    EXPECT_FALSE(starDrawn(view, *a));
    // The unselected row under the pointer takes the focus colour and offers its star.
    EXPECT_EQ(background(view, *b), focus);
    EXPECT_TRUE(starDrawn(view, *b));
    moveTo(view, QPoint(-50, -50));
    EXPECT_EQ(background(view, *b), rest);
    EXPECT_FALSE(starDrawn(view, *b));
}

TEST_F(CollectionRows, TheStarShowsByFavouriteStatePointerAndView) {
    struct Case {
        const char* name;
        // Three states matter: a stored true, a stored false and no stored value. Without a value
        // the document type decides. A photo or receipt then shows its star with the pointer away,
        // as a favourite does, while a document shows it only under the pointer.
        std::optional<bool> favourite; // none: the dictionary has no favourite value
        int docType;
        bool dataSync;
        bool away, over; // the star drawn with the pointer away and over the row
    };
    // In the data-sync row even a stored favourite shows no star, with the pointer away or over
    // it, so the view outranks both the flag and the pointer.
    const Case cases[] = {
        {"favourite", true, 1, false, true, true},
        {"not a favourite", false, 1, false, false, true},
        {"data-sync view", true, 1, true, false, false},
        {"document without a value", std::nullopt, 1, false, false, true},
        {"photo without a value", std::nullopt, int(db::DocType::photo), false, true, true},
        {"receipt without a value", std::nullopt, int(db::DocType::receipt), false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the environment is made and the row is first filled, so each case is drawn
        // under its own view from the start.
        env.dataSync = c.dataSync;
        QVHSummaryDataViewCtl ctl(env.environment());
        QVariantMap m =
            content("a", "Alpha", 5, {}, db::QVContentProcessStatus::finished, c.favourite.value_or(false));
        m.insert(QLatin1String(K::docTypeKey), c.docType);
        // content() takes a plain flag, so a case without a value is first built with false and
        // then loses the key. The photo case shows why this matters: with false left in, it would
        // test a stored non-favourite.
        if (!c.favourite) m.remove(QLatin1String(K::isFavoriteKey));
        // The case before left the pointer on the row. It has to be moved off before the new view
        // is shown, or the reading for the pointer away would be taken while hovering.
        pointer = QPoint(-50, -50);
        show(ctl, {m});
        QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
        QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
        ASSERT_TRUE(a);
        EXPECT_EQ(starDrawn(view, *a), c.away);
        moveTo(view, centreOf(*a));
        EXPECT_EQ(starDrawn(view, *a), c.over);
    }
}

// The areas a widget is asked to draw again.
class PaintedRegions : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so an instance may go before
    // the widget it watches.
    explicit PaintedRegions(QWidget* widget) { widget->installEventFilter(this); }
    // Returns false for every event, so the widget still receives its paint events and draws as
    // usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Unites the regions of successive paints, so an update split over several events
            // still adds up to the whole area.
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
    QRegion painted;
    // Tells "not painted yet" from "painted an empty region", which the region alone cannot, and
    // gives the tests something to wait on.
    int paints = 0;
};

TEST_F(CollectionRows, AnEditInPlaceDrawsAgainOnlyTheChangedRowsInSight) {
    QVHSummaryDataViewCtl ctl(env.environment());
    QVariantList list;
    for (int i = 0; i < 8; ++i)
        list << content(QStringLiteral("c%1").arg(i), QStringLiteral("T%1").arg(i), 5);
    // Installed before the window is shown so that the first full paint is seen. The test waits
    // for that paint, since one arriving later would be added to the region measured after the
    // edit.
    PaintedRegions regions(ctl.eventView()->viewport());
    show(ctl, list);
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions.paints > 0; }));
    QVHCollectionItemRenderer *first = view.visibleItem({0, 0}), *second = view.visibleItem({1, 0});
    ASSERT_TRUE(first && second);
    // A precondition of the test: the eighth row must have no renderer, or its new title would
    // rightly add to the painted area.
    ASSERT_FALSE(view.visibleItem({7, 0}));
    // binds grows with each fill of a row, so the values are taken just before the edit and
    // compared as differences.
    const int firstBinds = first->binds, secondBinds = second->binds;
    // The second row and one out of sight retitled.
    QVariantList edited = list;
    edited[1] = content("c1", "Renamed 1", 5);
    edited[7] = content("c7", "Renamed 7", 5);
    // Both are cleared right before the new list is set, so they hold only what the edit causes.
    regions.painted = {};
    regions.paints = 0;
    ctl.setDataSource(edited);
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions.paints > 0; }));
    EXPECT_EQ(second->binds, secondBinds + 1);
    EXPECT_EQ(first->binds, firstBinds);
    // Equality checks both directions: the whole second row is painted, and neither its neighbours
    // nor the viewport as a whole are. The renamed row out of sight adds nothing.
    EXPECT_EQ(regions.painted, QRegion(second->frame.toAlignedRect()));
}

TEST_F(CollectionRows, TwoQuickClicksOnTheStarAskOnceWithTheStateBeforeTheClick) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl,
         {content("a", "Alpha", 5, {}, db::QVContentProcessStatus::finished, true), content("b", "Beta", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    std::vector<collectionItemFavoriteKey> asked;
    // Only records the request. No reply comes, so after the first click the star stays in its
    // waiting state.
    ctl.onFavourite = [&](const collectionItemFavoriteKey& k) { asked.push_back(k); };
    // A double click on a row is announced by this signal, so a count of 0 shows that the star
    // kept the second click to itself.
    QSignalSpy opened(&view, &QVHSummaryAndThumbnailEventView::itemDoubleClicked);
    const QPoint star = starOf(*view.visibleItem({0, 0}));
    moveTo(view, star);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, star);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, star);
    ASSERT_EQ(asked.size(), 1u);
    // The request carries the state before the click: the first row is a favourite, so true is
    // sent, and the second row's star later sends false.
    EXPECT_TRUE(asked[0].bFavorite);
    EXPECT_EQ(asked[0].objectId, "a");
    EXPECT_EQ(opened.count(), 0);
    // The star takes the press, so the row under it is not selected.
    EXPECT_TRUE(view.selectionIndexPaths().isEmpty());
    EXPECT_EQ(ctl._arrFavoriteObjectID, QStringList{"a"});
    // Shown again (the reload of the reply), the star works again.
    view.reloadItems({{0, 0}});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, star);
    EXPECT_EQ(asked.size(), 2u);
    // The other row's star, clicked while not a favourite, asks with false.
    const QPoint other = starOf(*view.visibleItem({1, 0}));
    moveTo(view, other);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, other);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_FALSE(asked[2].bFavorite);
    // Each accepted click appends its id, and duplicates stay: two accepted clicks on the first
    // row and one on the second give a, a, b.
    EXPECT_EQ(ctl._arrFavoriteObjectID, (QStringList{"a", "a", "b"}));
}

TEST_F(CollectionRows, AStarWhoseRequestFailedTakesAClickAgainOnceTheErrorIsClosed) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl, {content("a", "Alpha", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    int asked = 0;
    ctl.onFavourite = [&](const collectionItemFavoriteKey&) { ++asked; };
    const QPoint star = starOf(*view.visibleItem({0, 0}));
    moveTo(view, star);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, star);
    // A full second after the first click, so this is a separate click and not half of a double
    // click. It is ignored because the first request is still open.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, star, 1000);
    EXPECT_EQ(asked, 1);
    // No reply refilled the row; the failure's error sheet closed.
    env.center.post(QLatin1String(CollectionNotification::TitleChangeFail));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, star, 1000);
    EXPECT_EQ(asked, 2);
}

TEST_F(CollectionRows, InTheTrashTheStarTakesNoClick) {
    // The lambda is called on the spot, so the controller already gets an environment whose folder
    // reports the trash when it is built.
    QVHSummaryDataViewCtl ctl([this] {
        auto e = env.environment();
        e.folderType = [] {
            FolderType f;
            f.bInTrash = true;
            return f;
        };
        return e;
    }());
    QVariantMap m = content("a", "Alpha", 5);
    // The content's own dictionary carries the trash flag too, in line with the folder.
    m.insert(QLatin1String(K::isInTrashKey), true);
    show(ctl, {m});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    int asked = 0;
    ctl.onFavourite = [&](const collectionItemFavoriteKey&) { ++asked; };
    const QPoint star = starOf(*view.visibleItem({0, 0}));
    moveTo(view, star);
    // Checked with the pointer on the star's place, where a row outside the trash would draw one.
    EXPECT_FALSE(starDrawn(view, *view.visibleItem({0, 0})));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, star);
    EXPECT_EQ(asked, 0);
    // The press went to the view: it selected the row.
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{0, 0}}));
}

TEST_F(CollectionRows, ALayoutUnderAStillPointerDropsTheFocusColourUntilThePointerMoves) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl, {content("a", "Alpha", 5), content("b", "Beta", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QVHCollectionItemRenderer* b = view.visibleItem({1, 0});
    moveTo(view, centreOf(*b));
    ASSERT_EQ(background(view, *b), QColor(226, 239, 248));
    // Kept to prove that the resize really laid the rows out anew. Without a changed width the
    // rest of the test would show nothing.
    const qreal width = b->frame.width();
    ctl.view()->resize(360, 300);
    QCoreApplication::processEvents();
    // Looked up again, because a layout may give the row another renderer.
    b = view.visibleItem({1, 0});
    ASSERT_NE(b->frame.width(), width);
    // The pointer must still lie inside the row, or the lost colour could be explained by the
    // pointer having left it.
    ASSERT_TRUE(b->frame.contains(pointer));
    // The star still follows the pointer; the row's colour waits for a move.
    EXPECT_EQ(background(view, *b), QColor(Qt::white));
    EXPECT_TRUE(starDrawn(view, *b));
    // An update at an unchanged position is not a move, so the colour stays white. The 3 pixels to
    // the right that follow are enough to bring it back.
    view.updateHover();
    EXPECT_EQ(background(view, *b), QColor(Qt::white));
    moveTo(view, pointer + QPoint(3, 0));
    EXPECT_EQ(background(view, *b), QColor(226, 239, 248));
}

TEST_F(CollectionRows, AFavouriteToggledRefillsOnlyItsOwnRow) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl, {content("a", "Alpha", 5), content("b", "Beta", 5), content("c", "Gamma", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    // Accepts the request and does nothing. The test plays the reply itself by setting a new list.
    ctl.onFavourite = [](const collectionItemFavoriteKey&) {};
    // Lets work left over from showing the list finish before the counters are read, so later
    // growth comes from the toggle alone.
    QCoreApplication::processEvents();
    const int aBinds = view.visibleItem({0, 0})->binds, bBinds = view.visibleItem({1, 0})->binds;
    // Calls the request directly, without a click. The false is the state before the toggle, as in
    // a request made by the star.
    ctl.requestFavourite({false, "a"});
    // The store's reply: the new list, with a's flag set.
    ctl.setDataSource({content("a", "Alpha", 5, {}, db::QVContentProcessStatus::finished, true),
                       content("b", "Beta", 5), content("c", "Gamma", 5)});
    // Two passes, so that work queued during the first is also done before the counters are
    // compared.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Only growth is asked for, since the toggled row may be filled more than once. The second
    // row's counter must not change at all.
    EXPECT_GT(view.visibleItem({0, 0})->binds, aBinds);
    EXPECT_EQ(view.visibleItem({1, 0})->binds, bBinds);
    // The reply with the changed flag takes the id off the list of open requests.
    EXPECT_TRUE(ctl._arrFavoriteObjectID.isEmpty());
    EXPECT_TRUE(starDrawn(view, *view.visibleItem({0, 0})));
    EXPECT_FALSE(starDrawn(view, *view.visibleItem({1, 0})));
}

// ---- the document-type menu ----

TEST_F(CollectionRows, TheTypeMenuOffersTheOtherTypesAndHandsTheChoiceOver) {
    for (bool invoice : {false, true}) {
        // The menu is made without a parent, so the test owns it. The translator returns its key
        // unchanged, which lets the titles be compared with the keys themselves.
        std::unique_ptr<QMenu> menu(QVHSummaryAndThumbnailEventView::makeTypeMenu(
            QVHSummaryItemKind::Card, invoice, [](const QString& k) { return k; }, nullptr));
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 4);
        // The invoice flag changes only the title and icon of the third entry. Its type stays
        // receipt, as the one list of types for both passes shows.
        const QStringList titles{"IDS_Meta_BasicInfo_Doctype_Doc", "IDS_Meta_BasicInfo_Doctype_Card",
                                 invoice ? "IDS_Meta_BasicInfo_Doctype_ReceiptInvoice"
                                         : "IDS_Meta_BasicInfo_Doctype_Receipt",
                                 "IDS_Meta_BasicInfo_Doctype_Photo"};
        const QList<qint64> types{qint64(db::DocType::document), qint64(db::DocType::bussinessCard),
                                  qint64(db::DocType::receipt), qint64(db::DocType::photo)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(actions[i]->text(), titles[i]) << i;
            EXPECT_EQ(actions[i]->data().toLongLong(), types[i]) << i;
            // The card's own entry is checked and disabled.
            EXPECT_EQ(actions[i]->isChecked(), i == 1) << i;
            EXPECT_EQ(actions[i]->isEnabled(), i != 1) << i;
        }
        EXPECT_EQ(actions[2]->property("imageName").toString(),
                  invoice ? "icn_documenttype_receiptinvoice" : "icn_documenttype_receipt");
    }

    // A press on the hovered row's type button pops the menu up; choosing receipt hands the content on.
    QVHSummaryDataViewCtl ctl(env.environment());
    QVariantMap pdf = content("a", "Alpha", 5), other = content("b", "Beta", 5);
    pdf.insert(QLatin1String(K::fileTypeKey), 1);
    // A file of another kind cannot change its type: no button.
    other.insert(QLatin1String(K::fileTypeKey), 4);
    show(ctl, {pdf, other});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QVHCollectionItemRenderer* b = view.visibleItem({1, 0});
    // The rectangle can be asked for even when the button is not offered. The pointer is put right
    // on it, so the missing button is due to the file type and not to the pointer being elsewhere.
    moveTo(view, b->typeChangeRect().translated(b->frame.topLeft()).center().toPoint());
    EXPECT_FALSE(b->typeChangeShown());
    std::vector<std::pair<QVariantList, qint64>> changes;
    view.onTypeChange = [&](QWidget*, const QVariantList& files, qint64 type) {
        changes.emplace_back(files, type);
    };
    QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
    const QPoint area = a->typeChangeRect().translated(a->frame.topLeft()).center().toPoint();
    EXPECT_FALSE(a->typeChangeShown());
    moveTo(view, area);
    ASSERT_TRUE(a->typeChangeShown());
    // The area under the pointer is highlighted.
    EXPECT_EQ(picture(view).pixelColor(area + QPoint(-12, -9)), QColor(115, 187, 217));
    // An edit is opened on the other row beforehand, so the press has something to end: the editor
    // must be gone once the menu is up.
    view.editTitle({1, 0});
    // A press without a release is enough to open the menu, and control comes back here while it
    // is open. The row is not selected by it.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, area);
    ASSERT_NE(view.typeMenu(), nullptr);
    EXPECT_EQ(view.titleEditor(), nullptr);
    EXPECT_TRUE(view.selectionIndexPaths().isEmpty());
    view.typeMenu()->actions()[2]->trigger();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].second, qint64(db::DocType::receipt));
    // The callback receives the content's dictionary and not just its id, so the receiver can read
    // any key from it.
    EXPECT_EQ(changes[0].first.value(0).toMap().value(QLatin1String(K::objectIdKey)).toString(), "a");
    view.typeMenu()->close();
}

TEST_F(CollectionRows, InTheTrashThereIsNoTypeButtonAndAPressInItsAreaSelects) {
    auto e = env.environment();
    e.folderType = [] {
        FolderType f;
        f.bInTrash = true;
        return f;
    };
    QVHSummaryDataViewCtl ctl(e);
    QVariantMap pdf = content("a", "Alpha", 5);
    pdf.insert(QLatin1String(K::fileTypeKey), 1);
    show(ctl, {pdf});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
    // The place is computed although no button is shown there, so that the press lands exactly
    // where it would otherwise open the menu.
    const QPoint area = a->typeChangeRect().translated(a->frame.topLeft()).center().toPoint();
    moveTo(view, area);
    EXPECT_FALSE(a->typeChangeShown());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, area);
    EXPECT_EQ(view.typeMenu(), nullptr);
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{0, 0}}));
}

// ---- the title edited in place ----

TEST_F(CollectionRows, TheTitleLimitCutsBetweenGraphemesAndRefusesLineBreaks) {
    // One unit below the limit of 64, so a character that needs two units would have to be split
    // to fit.
    const QString sixtyThree(63, QLatin1Char('a'));
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    const QString accented = QString::fromUtf8("e\xCC\x81");    // e and a combining accent
    struct Case {
        const char* name;
        QString before, after;       // the text before and as the change would leave it
        std::optional<QString> kept; // none: refused
    };
    // Only the inserted part is cut; the text around it stays. For x and y with 70 b's between
    // them, 64 - 2 = 62 b's are kept. When nothing of the insertion fits, the change is refused:
    // 63 + 2 = 65 units for the face. With 62 units in place the first face fits exactly and the
    // second is dropped. Going from 70 to 69 units is accepted although still over the limit,
    // because the text gets shorter.
    const Case cases[] = {
        {"typed within the limit", "abc", "abcd", QString("abcd")},
        {"typed past the limit", QString(64, 'a'), QString(64, 'a') + "b", std::nullopt},
        {"paste cut to fit", "", QString(70, 'b'), QString(64, 'b')},
        {"paste cut inside the text", "xy", "x" + QString(70, 'b') + "y", "x" + QString(62, 'b') + "y"},
        {"surrogate pair not split", sixtyThree, sixtyThree + face, std::nullopt},
        {"pair that fits", QString(62, 'a'), QString(62, 'a') + face + face, QString(62, 'a') + face},
        {"combined character not split", sixtyThree, sixtyThree + accented, std::nullopt},
        {"typed line break", "abc", "ab\nc", std::nullopt},
        {"pasted line break", "", "one\ntwo", std::nullopt},
        {"stored title past the limit can shrink", QString(70, 'a'), QString(69, 'a'), QString(69, 'a')},
    };
    for (const Case& c : cases) {
        QVRDataFormatter formatter(64);
        // The validator is handed only the text after a change. The text before it has to be given
        // here first, or the inserted part could not be told from the rest.
        formatter.setAccepted(c.before);
        QString input = c.after;
        int pos = int(input.size());
        // validate may rewrite both arguments: a shortened text must come with a cursor position
        // that still lies inside it.
        const auto state = formatter.validate(input, pos);
        if (!c.kept) {
            EXPECT_EQ(state, QValidator::Invalid) << c.name;
            continue;
        }
        EXPECT_EQ(state, QValidator::Acceptable) << c.name;
        EXPECT_EQ(input, *c.kept) << c.name;
        EXPECT_LE(pos, input.size()) << c.name;
    }
    // What a title shows: up to its first line break (line feed first, then line separator, then
    // carriage return), at most 64 units, cut between graphemes.
    EXPECT_EQ(QVRDataFormatter::displayString("one\rtwo\nthree", 64), "one\rtwo");
    // The bytes E2 80 A8 are the line separator. The literal is split because a hex escape takes
    // as many hex digits as follow, and the b would become part of it.
    EXPECT_EQ(QVRDataFormatter::displayString(QString::fromUtf8("a\xE2\x80\xA8"
                                                                "b\rc"),
                                              64),
              "a");
    EXPECT_EQ(QVRDataFormatter::displayString("a\rb", 64), "a");
    // A cut at 64 units would fall inside the pair, so it moves back to 63. The last check shows
    // that a limit of 0 means no limit.
    EXPECT_EQ(QVRDataFormatter::displayString(sixtyThree + face, 64), sixtyThree);
    EXPECT_EQ(QVRDataFormatter::displayString(QString(70, 'x'), 0), QString(70, 'x'));
    // In a real editor: a long paste keeps its first 64 units.
    QLineEdit editor;
    // The line edit is the formatter's parent and destroys it.
    auto* formatter = new QVRDataFormatter(64, &editor);
    editor.setValidator(formatter);
    editor.insert(QString(100, 'z'));
    EXPECT_EQ(editor.text(), QString(64, 'z'));
    // The field is already full, so one more key changes nothing.
    QTest::keyClick(&editor, Qt::Key_Q);
    EXPECT_EQ(editor.text(), QString(64, 'z'));
}

// Takes over the view's scheduler: a delayed step is stored together with its delay and runs when
// the test calls runSteps. Tests can thus look at the state before and after the delay without
// waiting, and renames collects what would be sent.
class TitleEditing : public CollectionRows {
protected:
    QPoint titleOf(const QVHCollectionItemRenderer& item) {
        return item.titleRect().translated(item.frame.topLeft()).center().toPoint();
    }
    // The hooks are set after the list is shown and before the first click or edit, so the steps
    // and renames the tests cause all land in the fixture.
    void start(QVHCollectionViewCtl& ctl, const QVariantList& list) {
        show(ctl, list);
        ctl.eventView()->scheduleAfter = [this](int ms, std::function<void()> step) {
            delays.push_back(ms);
            steps.push_back(std::move(step));
        };
        ctl.onRename = [this](const collectionItemRenameKey& k) { renames.push_back(k); };
    }
    void runSteps() {
        // The list is moved out before its steps run. A step that schedules another then adds to
        // the emptied member and not to the list being walked, and the new one waits for the next
        // call.
        auto now = std::move(steps);
        steps.clear();
        for (auto& step : now)
            step();
    }
    std::vector<int> delays;
    std::vector<std::function<void()>> steps;
    std::vector<collectionItemRenameKey> renames;
};

TEST_F(TitleEditing, OnlyASingleClickOnTheSelectedTitleStartsAnEditAfterTheDelay) {
    QVHSummaryDataViewCtl ctl(env.environment());
    start(ctl, {content("a", "Alpha", 5), content("b", "Beta", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    const QPoint a = titleOf(*view.visibleItem({0, 0})), b = titleOf(*view.visibleItem({1, 0}));
    // A click on a row not selected at the press selects it and edits nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, a);
    runSteps();
    EXPECT_EQ(view.titleEditor(), nullptr);
    // A double click on the selected title edits nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, a);
    // The first click lands on a selected title and may leave a step waiting. The steps are run
    // only after the double click, so a waiting one must no longer open an editor.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, a);
    runSteps();
    EXPECT_EQ(view.titleEditor(), nullptr);
    // Ctrl held never edits.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, b);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, b);
    // The steps run only after this last Ctrl click, so even one left by the plain click before it
    // must not start an edit.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, b);
    runSteps();
    EXPECT_EQ(view.titleEditor(), nullptr);
    // A single click on the selected row's title: the edit starts after the delay, not before.
    view.setSelectionIndexPaths({{0, 0}});
    // The clicks above may have stored delays of their own. Cleared here, the list must then hold
    // exactly one entry, 200 milliseconds.
    delays.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, a);
    EXPECT_EQ(delays, std::vector<int>{200});
    EXPECT_EQ(view.titleEditor(), nullptr);
    runSteps();
    ASSERT_NE(view.titleEditor(), nullptr);
    EXPECT_EQ(view.titleEditor()->text(), "Alpha");
    // A second start on the same item keeps the one editor.
    QLineEdit* editor = view.titleEditor();
    view.editTitle({0, 0});
    EXPECT_EQ(view.titleEditor(), editor);
    // Counts the line edits in the viewport, since comparing pointers alone would not reveal a
    // second editor left beside the first.
    EXPECT_EQ(view.viewport()->findChildren<QLineEdit*>().size(), 1);
}

TEST_F(TitleEditing, EscapeBlankAndTheStoredTitleSendNothing) {
    QVHSummaryDataViewCtl ctl(env.environment());
    start(ctl, {content("a", "Alpha", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    struct Case {
        const char* name;
        QString typed;
        bool escape;
        std::optional<QString> sent;
    };
    // One row serves all cases: a rename is only recorded, so the stored title is Alpha at each
    // start. Of the four, only Gamma with Return differs from it, is not blank and is sent.
    for (const Case& c :
         {Case{"escape", "Other", true, {}}, Case{"blank", "   ", false, {}},
          Case{"stored", "Alpha", false, {}}, Case{"new", "Gamma", false, QString("Gamma")}}) {
        renames.clear();
        view.editTitle({0, 0});
        QLineEdit* editor = view.titleEditor();
        ASSERT_NE(editor, nullptr) << c.name;
        // With everything selected the typed text replaces the old title and is not added to it.
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, c.escape ? Qt::Key_Escape : Qt::Key_Return);
        EXPECT_EQ(view.titleEditor(), nullptr) << c.name;
        EXPECT_EQ(renames.size(), c.sent ? 1u : 0u) << c.name;
        if (c.sent && !renames.empty()) {
            EXPECT_EQ(renames[0].renameString, *c.sent) << c.name;
        }
        // The row shows the stored title until a fill brings another.
        EXPECT_EQ(view.visibleItem({0, 0})->title(), "Alpha") << c.name;
    }
}

TEST_F(TitleEditing, NoEditInTheDataSyncViewTheTrashOrForADocumentBeingProcessed) {
    struct Case {
        const char* name;
        bool dataSync, trash;
        int docType;
        // Any case with status 0 stands for a document still being processed. Of the types tried,
        // only the photo can be renamed in that state.
        qint64 status;
        bool edits;
    };
    const qint64 finished = db::QVContentProcessStatus::finished;
    for (const Case& c :
         {Case{"plain", false, false, 1, finished, true}, Case{"data-sync", true, false, 1, finished, false},
          Case{"trash", false, true, 1, finished, false},
          Case{"processed document", false, false, 1, 0, false},
          Case{"processed photo", false, false, int(db::DocType::photo), 0, true},
          Case{"processed receipt", false, false, int(db::DocType::receipt), 0, false},
          Case{"processed card", false, false, int(db::DocType::bussinessCard), 0, false}}) {
        env.dataSync = c.dataSync;
        auto e = env.environment();
        // The flag is captured by value, so the callback does not depend on the loop's case.
        e.folderType = [trash = c.trash] {
            FolderType f;
            f.bInTrash = trash;
            return f;
        };
        QVHSummaryDataViewCtl ctl(e);
        QVariantMap m = content("a", "Alpha", 5, {}, c.status);
        m.insert(QLatin1String(K::docTypeKey), c.docType);
        start(ctl, {m});
        // Called directly, past the click and its delay, so the refusal must come from editTitle
        // itself.
        ctl.eventView()->editTitle({0, 0});
        EXPECT_EQ(ctl.eventView()->titleEditor() != nullptr, c.edits) << c.name;
    }
}

TEST_F(TitleEditing, ADocumentOffersItsAlternativeTitlesInAListUnderTheField) {
    QVHSummaryDataViewCtl ctl(env.environment());
    QVariantMap a = content("a", "Alpha", 5), b = content("b", "Beta", 5), r = content("r", "Receipt", 5);
    a.insert(QLatin1String(K::title_2Key), "Second");
    // An empty candidate is left out just as an absent one is, so this document offers only its
    // second title.
    a.insert(QLatin1String(K::title_1Key), QString());
    // Three equal titles, to show that duplicates are kept: each gets its own row in the list.
    for (const char* key : {K::title_1Key, K::title_2Key, K::title_3Key})
        b.insert(QLatin1String(key), "Same");
    r.insert(QLatin1String(K::docTypeKey), int(db::DocType::receipt));
    r.insert(QLatin1String(K::title_1Key), "Other");
    start(ctl, {a, b, r});
    // Tall enough for every row: no scroll bar comes and goes under the lists.
    ctl.view()->resize(400, 500);
    QCoreApplication::processEvents();
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    // The list is a child of the title editor, so it has to be looked up again after each start of
    // an edit. Without an editor the result is null.
    auto listOf = [&] {
        return view.titleEditor() ? view.titleEditor()->findChild<QVHComboBoxWndCtrl*>() : nullptr;
    };

    // Only the second candidate: a list of one row, 19 points tall, under a field 15 points narrower.
    view.editTitle({0, 0});
    QVHComboBoxWndCtrl* list = listOf();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isOpen());
    EXPECT_EQ(list->dataSource, QStringList{"Second"});
    EXPECT_EQ(list->titleListTableView()->height(), 19);
    const QVHCollectionItemRenderer* item = view.visibleItem({0, 0});
    // The 15 points taken from the field apply only to an edit with a list; the receipt at the end
    // keeps the full title width.
    EXPECT_EQ(view.titleEditor()->width(), qRound(item->titleRect().width() - 15));
    // Compared in the window's coordinates: the field's lower edge is mapped to its window, and
    // the list may not begin above it.
    EXPECT_GE(
        list->titleListTableView()->geometry().top(),
        view.titleEditor()->mapTo(view.titleEditor()->window(), QPoint(0, view.titleEditor()->height())).y());
    // A click on a row sends it.
    QListWidget* rows = list->titleListTableView();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
    EXPECT_EQ(view.titleEditor(), nullptr);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].renameString, "Second");
    // The list is still read after its edit has ended, so ending an edit must hide it without
    // destroying it in the same call.
    EXPECT_FALSE(rows->isVisible());

    // Three equal candidates, three rows; Return with none highlighted keeps the stored title.
    renames.clear();
    view.editTitle({1, 0});
    list = listOf();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->dataSource, (QStringList{"Same", "Same", "Same"}));
    // Three rows of 19 points each.
    EXPECT_EQ(list->titleListTableView()->height(), 57);
    EXPECT_EQ(list->selectedRow(), -1);
    // With no row highlighted, Return takes the field's own text. That is still the stored title
    // Beta, so no rename goes out.
    QTest::keyClick(view.titleEditor(), Qt::Key_Return);
    EXPECT_EQ(view.titleEditor(), nullptr);
    EXPECT_TRUE(renames.empty());
    // Down highlights the first row, Return chooses it.
    view.editTitle({1, 0});
    // Keys go to the field, which keeps the focus and passes Down on to the list.
    QTest::keyClick(view.titleEditor(), Qt::Key_Down);
    EXPECT_EQ(listOf()->selectedRow(), 0);
    // The pointer moving over the list highlights the row under it.
    rows = listOf()->titleListTableView();
    QTest::mouseMove(rows->viewport(), rows->visualItemRect(rows->item(2)).center());
    EXPECT_EQ(listOf()->selectedRow(), 2);
    // A highlighted row wins over the text in the field: Same is sent, not Beta.
    QTest::keyClick(view.titleEditor(), Qt::Key_Return);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].renameString, "Same");

    // Escape closes the list and sends nothing; a layout closes it while the edit goes on.
    renames.clear();
    view.editTitle({0, 0});
    rows = listOf()->titleListTableView();
    QTest::keyClick(view.titleEditor(), Qt::Key_Escape);
    EXPECT_EQ(view.titleEditor(), nullptr);
    EXPECT_FALSE(rows->isVisible());
    view.editTitle({0, 0});
    list = listOf();
    // The new size causes a layout. It moves the field, so the list placed under it is closed
    // while the editor stays.
    ctl.view()->resize(380, 300);
    QCoreApplication::processEvents();
    ASSERT_NE(view.titleEditor(), nullptr);
    EXPECT_FALSE(list->isOpen());
    // The button beside the field opens it again.
    auto* button = view.viewport()->findChild<QToolButton*>("titleListButton");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(list->isOpen());
    // Ending the edit by call with the text unchanged sends nothing, and the button is gone from
    // the viewport as soon as the call returns.
    view.endTitleEditing();
    EXPECT_EQ(view.viewport()->findChild<QToolButton*>("titleListButton"), nullptr);
    EXPECT_TRUE(renames.empty());

    // Opening the type menu closes an open list with the edit.
    view.editTitle({0, 0});
    rows = listOf()->titleListTableView();
    ASSERT_TRUE(rows->isVisible());
    // Opened by call and not by a press, so it is the opening itself that ends the edit and hides
    // the list.
    view.popUpTypeMenu({0, 0});
    EXPECT_EQ(view.titleEditor(), nullptr);
    EXPECT_FALSE(rows->isVisible());
    if (view.typeMenu()) view.typeMenu()->close();

    // A receipt has no list.
    view.editTitle({2, 0});
    ASSERT_NE(view.titleEditor(), nullptr);
    EXPECT_EQ(listOf(), nullptr);
    EXPECT_EQ(view.titleEditor()->width(), qRound(view.visibleItem({2, 0})->titleRect().width()));
}

} // namespace
} // namespace qv::dazu
