// The thumbnail tiles of the collection view: their geometry, the business card's buttons and the
// data-sync button (where they stand, when they show and take the pointer, what a click does), the
// size bar over the grid, the rest look after a layout under a still pointer, and the pictures of the
// data-sync view from the data-sync thumbnail loader.
#include "CollectionTestSupport.h"

#include "dazu/common/Routes/DataSyncServices.h"
#include "dazu/common/Routes/QVHSyncImage.h"
#include "dazu/contentlist/QVHCollectionSyncPicture.h"
#include "dazu/contentlist/QVHComboBoxWndCtrl.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"
#include "dazu/state/TaskErrors.h"

#include "qv/testing/WidgetApp.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace collectiontest;
namespace B = ThumbnailButtonId;

// Colours expected in the painted pixels: a tile at rest, a tile under the pointer, and a button
// under the pointer.
const QColor kRest(Qt::white), kFocus(226, 239, 248), kButtonFocus(115, 187, 217);

// Builds a business card whose contact fields sit in a nested dictionary. An empty argument stays
// in it as an empty string, which counts as not having that field: its button is hidden.
QVariantMap card(const QString& id, const QString& mail, const QString& address, const QString& url) {
    QVariantMap m = content(id, "Card " + id, 5);
    m.insert(QLatin1String(K::docTypeKey), int(db::DocType::bussinessCard));
    m.insert(QLatin1String(K::businessCardInfoKey), QVariantMap{{QLatin1String(K::emailKey), mail},
                                                                {QLatin1String(K::addressKey), address},
                                                                {QLatin1String(K::websiteKey), url}});
    return m;
}

// Frames are measured from the bottom of the tile, and flipped turns them to measure from the top.
// For width 120 the picture is a square of 120 above a strip of 41, which makes the height 161.
// The title then moves to 161 - 4 - 33 = 124 and the picture to 161 - 41 - 120 = 0.
TEST(TileGeometry, TheImageAreaAndTitleOfATileFollowItsWidth) {
    EXPECT_EQ(QVHThumbnailTile::imageAreaFrame(120), QRectF(0, 41, 120, 120));
    EXPECT_EQ(QVHThumbnailTile::titleFrame(120), QRectF(4, 4, 112, 33));
    // In a tile 161 high, from its top.
    EXPECT_EQ(QVHThumbnailTile::flipped(QVHThumbnailTile::titleFrame(120), 161), QRectF(4, 124, 112, 33));
    EXPECT_EQ(QVHThumbnailTile::flipped(QVHThumbnailTile::imageAreaFrame(120), 161), QRectF(0, 0, 120, 120));
}

// The visible buttons close up, so a missing field leaves no gap: without a mail address the map
// button moves from 22 to 2 and the web button from 42 to 22. In Arabic the row starts at 100 and
// runs leftwards in the same steps of 20.
TEST(TileButtons, TheCardButtonsStandInOneRowByWhatTheCardHolds) {
    struct Case {
        const char* name;
        QString mail, address, url;
        bool arabic;
        std::optional<qreal> mailX, mapX, urlX; // none: hidden
    };
    const Case cases[] = {
        {"all three", "a@example.org", "1 Main St", "https://example.org", false, 2, 22, 42},
        {"no mail", "", "1 Main St", "https://example.org", false, std::nullopt, 2, 22},
        {"web only", "", "", "https://example.org", false, std::nullopt, std::nullopt, 2},
        {"mail and web", "a@example.org", "", "https://example.org", false, 2, std::nullopt, 22},
        {"all three in Arabic", "a@example.org", "1 Main St", "https://example.org", true, 100, 80, 60},
        {"no mail in Arabic", "", "1 Main St", "https://example.org", true, std::nullopt, 100, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVHThumbnailItem item;
        item.docType = int(db::DocType::bussinessCard);
        item.strMail = c.mail;
        item.strAddress = c.address;
        item.strUrl = c.url;
        item.isBussinessCardActive = true;
        QVHThumbnailTile tile;
        // fill comes first because the placing step needs to know which fields the card holds.
        tile.fill(item, 120);
        QVHMouseOverButtonCell star;
        tile.setIconButtonLocation(star, false, c.arabic, 120);
        for (auto [button, x] : {std::pair{&tile.btnMail, c.mailX}, std::pair{&tile.btnMap, c.mapX},
                                 std::pair{&tile.btnUrl, c.urlX}}) {
            EXPECT_EQ(!button->hidden, x.has_value());
            // The position is compared only for a button that is both expected and shown, so a
            // wrong visibility is reported once, by the check above.
            if (x && !button->hidden) {
                EXPECT_EQ(button->frame.x(), *x);
            }
        }
        EXPECT_TRUE(tile.btnSync.hidden);
    }
}

// Separates being shown from being enabled. The first group of values in a row is the item's
// state, the second what should result. An inactive card keeps its buttons but disables them,
// while a busy favourite hides them and leaves its star visible but disabled. In the data-sync
// view the star is hidden even for a favourite.
TEST(TileButtons, WhatShowsAndTakesThePointerOverATile) {
    struct Case {
        const char* name;
        int docType;
        bool favourite, favouriteActive, cardActive, dataSync;
        bool star, starEnabled, cardShown, cardEnabled;
    };
    const int kCard = int(db::DocType::bussinessCard), kDoc = int(db::DocType::document);
    const Case cases[] = {
        {"card, active", kCard, false, true, true, false, true, true, true, true},
        {"card, buttons inactive", kCard, false, true, false, false, true, true, true, false},
        {"document", kDoc, false, true, true, false, true, true, false, false},
        {"data-sync view", kCard, true, true, false, true, false, true, true, true},
        {"busy favourite", kCard, true, false, false, false, true, false, false, false},
        {"busy, not a favourite", kDoc, false, false, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVHThumbnailItem item;
        item.docType = c.docType;
        item.bFavourite = c.favourite;
        item.isFileFavouriteActive = c.favouriteActive;
        item.isBussinessCardActive = c.cardActive;
        // A dictionary may hold card fields whatever the type; the buttons follow the type.
        item.strMail = "a@example.org";
        item.strAddress = "1 Main St";
        item.strUrl = "https://example.org";
        QVHThumbnailTile tile;
        tile.fill(item, 120);
        QVHMouseOverButtonCell star;
        tile.setIconButtonLocation(star, c.dataSync, false, 120);
        EXPECT_EQ(!star.hidden, c.star);
        // The enabled state is compared only for a visible star, since the table's value says
        // nothing about a hidden one.
        if (c.star) {
            EXPECT_EQ(star.enabled, c.starEnabled);
        }
        // All three card fields are filled, so the mail button can speak for the row.
        EXPECT_EQ(!tile.btnMail.hidden, c.cardShown);
        if (c.cardShown) {
            EXPECT_EQ(tile.btnMail.enabled, c.cardEnabled);
        }
        // A disabled button never takes the focus colour.
        tile.setButtonHighlights(star, tile.btnMail.frame.center(), kButtonFocus);
        EXPECT_EQ(tile.btnMail.highlight.has_value(), c.cardShown && c.cardEnabled);
        // At rest only a favourite's star shows, never in the data-sync view.
        tile.rest(star, c.dataSync);
        EXPECT_EQ(!star.hidden, c.favourite && !c.dataSync);
        EXPECT_TRUE(tile.btnMail.hidden && tile.btnMap.hidden && tile.btnUrl.hidden && tile.btnSync.hidden);
        // Going to rest must also drop the highlights, or a button would come back coloured the
        // next time it is shown.
        EXPECT_FALSE(star.highlight || tile.btnMail.highlight);
    }
}

// Calls btnClick directly, without a view, with the button's id, whether the release was inside
// it, and the armed flag. What goes out is collected in lists, so the number of requests can be
// checked as well as their contents.
TEST(TileButtons, ClicksGoOutThroughTheTilesCallbacks) {
    QVHThumbnailItem item;
    item.docType = int(db::DocType::bussinessCard);
    item.strObjectId = "c";
    item.bFavourite = true;
    item.strMail = "a@example.org";
    item.strAddress = "1 Main St";
    item.strUrl = "https://example.org";
    item.fileInfo = card("c", item.strMail, item.strAddress, item.strUrl);
    std::vector<std::pair<QString, QString>> opened;
    // The opener is shared by all tiles, and the replacement refers to a local list. It has to be
    // put back before this test returns, or a later click would write to a list that no longer
    // exists.
    auto saved = QVHThumbnailTile::linkOpener();
    QVHThumbnailTile::linkOpener() = [&](const QString& id, const QString& value) {
        opened.emplace_back(id, value);
    };
    QVHThumbnailTile tile;
    std::vector<collectionItemFavoriteKey> favourites;
    std::vector<QVariantMap> syncs;
    tile.isfavorite = [&](const collectionItemFavoriteKey& k) { favourites.push_back(k); };
    tile.isContentDataSync = [&](const QVariantMap& d) { syncs.push_back(d); };
    // One flag serves every click below. The sync and link clicks leave it usable for the star,
    // whose first accepted click uses it up.
    bool armed = true;
    // The data-sync button does nothing while the content is being sent or has been sent, nor for a
    // click released off it.
    for (qint64 status : {0, 1, 2, 5}) {
        // The tile works from what fill gave it, so each status needs a new fill to take effect.
        item.dataSyncStatus = status;
        tile.fill(item, 120);
        for (bool inside : {true, false})
            EXPECT_TRUE(tile.btnClick(B::sync, inside, armed));
    }
    // Four statuses with two releases each make eight clicks. All are reported as handled, but
    // only the inside releases of two statuses send anything.
    ASSERT_EQ(syncs.size(), 2u);
    // The whole dictionary of the content is handed over, not just its id.
    EXPECT_EQ(syncs[0], item.fileInfo);
    // The links open what the card holds.
    tile.btnClick(B::mail, true, armed);
    tile.btnClick(B::map, true, armed);
    tile.btnClick(B::url, true, armed);
    EXPECT_EQ(opened, (std::vector<std::pair<QString, QString>>{
                          {"MAIL", "a@example.org"}, {"MAP", "1 Main St"}, {"URL", "https://example.org"}}));
    // The star asks once with the state before the click, until the tile is armed again.
    tile.btnClick(B::favourite, false, armed);
    // A release off the star neither asks nor uses up the flag, so the next click still counts.
    EXPECT_TRUE(favourites.empty());
    tile.btnClick(B::favourite, true, armed);
    tile.btnClick(B::favourite, true, armed);
    ASSERT_EQ(favourites.size(), 1u);
    // The request carries the old state, true for this favourite, and leaves working out the new
    // one to the receiver.
    EXPECT_TRUE(favourites[0].bFavorite);
    EXPECT_EQ(favourites[0].objectId, "c");
    // An id the tile does not know is reported as not handled.
    EXPECT_FALSE(tile.btnClick("OTHER", true, armed));
    QVHThumbnailTile::linkOpener() = saved;
}

// Runs real thumbnail controllers with a pointer and a tile size that the test owns. Tests move
// the pointer through moveTo and judge the result by the renderer's state and by painted pixels.
class Tiles : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_collection_tiles_tests");
        QApplication::setPalette(qv::testing::windowPalette(false));
        // The selection is kept in shared defaults, so one left by an earlier test could otherwise
        // be restored here.
        QVHSelectionDefaults::shared().setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), {});
    }
    // Keeps the size in the fixture, so zooming in a test changes neither a saved setting nor the
    // next test.
    QVHThumbnailViewCtl::SizeStore store() {
        return {[this] { return QVariant(size); }, [this](double v) { size = v; }};
    }
    void show(QVHThumbnailViewCtl& ctl, const QVariantList& list) {
        // The pointer is passed by reference and read again at each hover update, so later changes
        // to the member reach the view.
        showCollection(ctl, list, pointer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctl.view()));
    }
    // updateHover reads the position from the view's pointer source, so no mouse event is needed
    // and the real cursor plays no part.
    void moveTo(QVHSummaryAndThumbnailEventView& view, QPoint to) {
        pointer = to;
        view.updateHover();
    }
    // Reads the colour from a grab of the viewport, so it tests what is painted and not a stored
    // value. The point lies 2 pixels from the tile's left edge and 60 down, within the picture
    // area but at its margin.
    static QColor background(QVHSummaryAndThumbnailEventView& view, const QVHCollectionItemRenderer& item) {
        return view.viewport()->grab().toImage().pixelColor(
            (item.frame.topLeft() + QPointF(2, 60)).toPoint());
    }
    ManualEnvironment env;
    QPoint pointer{-100, -100};
    // At size 100 a tile is 120 wide and 161 high, which the positions used in these tests rely
    // on.
    double size = 100;
};

TEST_F(Tiles, ACardTileOffersItsButtonsUnderThePointerAndAClickOpensTheLink) {
    QVHThumbnailViewCtl ctl(env.environment(), store());
    show(ctl, {card("c", "a@example.org", "", "https://example.org"), content("d", "Doc", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    // Item 0 of section 0. Both contents have the same date and so share one section.
    QVHCollectionItemRenderer* c = view.visibleItem({0, 0});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->frame.size(), QSizeF(120, 161));
    EXPECT_EQ(c->titleRect(), QRectF(4, 124, 112, 33));
    EXPECT_TRUE(c->tile.btnMail.hidden);
    moveTo(view, c->frame.center().toPoint());
    EXPECT_EQ(background(view, *c), kFocus);
    EXPECT_FALSE(c->favourite.hidden);
    ASSERT_FALSE(c->tile.btnMail.hidden);
    ASSERT_FALSE(c->tile.btnUrl.hidden);
    EXPECT_TRUE(c->tile.btnMap.hidden);
    // There is no address, so the web button takes the second place, at 22, and not the third.
    EXPECT_EQ(c->tile.btnUrl.frame.x(), 22);
    std::vector<std::pair<QString, QString>> opened;
    auto saved = QVHThumbnailTile::linkOpener();
    QVHThumbnailTile::linkOpener() = [&](const QString& id, const QString& value) {
        opened.emplace_back(id, value);
    };
    // Button frames are relative to their tile. Adding the tile's corner gives the viewport
    // coordinates that the pointer and the click need.
    const QPoint url = c->tile.btnUrl.frame.translated(c->frame.topLeft()).center().toPoint();
    moveTo(view, url);
    // Sampled 8 pixels up and left of the centre, to read the button's background and not its
    // icon.
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(url + QPoint(-8, -8)), kButtonFocus);
    // The buttons tell what they do.
    EXPECT_EQ(c->toolTipAt(url), "IDS_Button_URL");
    EXPECT_EQ(c->toolTipAt(c->favourite.frame.translated(c->frame.topLeft()).center()),
              "IDS_ToBeFavorite_Button_Tooltip");
    // Sends a real mouse event through the viewport, so the path from the view to the tile's
    // button is covered too.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, url);
    QVHThumbnailTile::linkOpener() = saved;
    EXPECT_EQ(opened, (std::vector<std::pair<QString, QString>>{{"URL", "https://example.org"}}));
    // The press went to the button, not to the selection.
    EXPECT_TRUE(view.selectionIndexPaths().isEmpty());
    // Away from the tile: the rest state.
    moveTo(view, QPoint(-50, -50));
    EXPECT_EQ(background(view, *c), kRest);
    EXPECT_TRUE(c->favourite.hidden);
    EXPECT_TRUE(c->tile.btnMail.hidden && c->tile.btnUrl.hidden);
}

// Tests two points in the same tile, one above the bar and one under it. Both are first shown to
// lie inside the tile's frame, so the different look can only come from the bar.
TEST_F(Tiles, APointerOverTheSizeBarIsOverNoTile) {
    QVHThumbnailViewCtl ctl(env.environment(), store());
    show(ctl, {content("a", "A", 5), content("b", "B", 5), content("c", "C", 5), content("d", "D", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    // The second row's tile reaches under the bar at the bottom of the view.
    QVHCollectionItemRenderer* d = view.visibleItem({3, 0});
    ASSERT_TRUE(d);
    // The bar and the viewport are different widgets, so the bar's corner goes through global
    // coordinates to become comparable with the tile's frame.
    const QRect bar(view.viewport()->mapFromGlobal(ctl.sliderView()->mapToGlobal(QPoint(0, 0))),
                    ctl.sliderView()->size());
    ASSERT_TRUE(ctl.sliderView()->isVisible());
    const QPoint underBar(int(d->frame.center().x()), bar.center().y());
    ASSERT_TRUE(d->frame.contains(underBar));
    const QPoint aboveBar(int(d->frame.center().x()), bar.top() - 10);
    ASSERT_TRUE(d->frame.contains(aboveBar));
    // The hovered look is established first; without it, the rest look under the bar would prove
    // nothing.
    moveTo(view, aboveBar);
    EXPECT_EQ(background(view, *d), kFocus);
    EXPECT_FALSE(d->favourite.hidden);
    moveTo(view, underBar);
    EXPECT_EQ(background(view, *d), kRest);
    EXPECT_TRUE(d->favourite.hidden);
    // Still inside the tile's frame.
    EXPECT_TRUE(d->tile._mouseNotExitedFlag);
}

// The rest look after a layout depends on the pointer's position having changed, not on a hover
// update having run. Updating at the same point leaves the tile at rest, and a move of 2 pixels
// brings the hovered look back.
TEST_F(Tiles, ALayoutUnderAStillPointerShowsTheRestLookUntilThePointerMoves) {
    QVHThumbnailViewCtl ctl(env.environment(), store());
    show(ctl, {content("a", "A", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
    moveTo(view, QPoint(60, 80));
    ASSERT_EQ(background(view, *a), kFocus);
    ASSERT_FALSE(a->favourite.hidden);
    // A larger size lays the tile out again under the resting pointer.
    ctl.zoomOut();
    // Fetched again because the layout may have given the item another renderer.
    a = view.visibleItem({0, 0});
    // The enlarged tile must still lie under the pointer, or its rest look would be nothing
    // special.
    ASSERT_TRUE(a->frame.contains(QPoint(60, 80)));
    EXPECT_EQ(background(view, *a), kRest);
    EXPECT_TRUE(a->favourite.hidden);
    view.updateHover();
    EXPECT_EQ(background(view, *a), kRest);
    moveTo(view, QPoint(62, 82));
    EXPECT_EQ(background(view, *a), kFocus);
    EXPECT_FALSE(a->favourite.hidden);
}

// Both contents carry a first title, so the difference comes from the document type alone. The
// document's editor is 100 wide where the title has 112, and it holds a combo box. The receipt's
// editor fills the whole title frame and has none.
TEST_F(Tiles, ADocumentTileEditsItsTitleBesideItsListAReceiptTileInPlace) {
    QVHThumbnailViewCtl ctl(env.environment(), store());
    QVariantMap doc = content("a", "A", 5), receipt = content("r", "R", 5);
    doc.insert(QLatin1String(K::title_1Key), "First");
    receipt.insert(QLatin1String(K::docTypeKey), int(db::DocType::receipt));
    receipt.insert(QLatin1String(K::title_1Key), "First");
    show(ctl, {doc, receipt});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    view.editTitle({0, 0});
    ASSERT_NE(view.titleEditor(), nullptr);
    const QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
    // toAlignedRect rounds outwards to whole pixels, as a widget's geometry needs integers.
    EXPECT_EQ(view.titleEditor()->geometry(),
              QRectF(4, 124, 100, 33).translated(a->frame.topLeft()).toAlignedRect());
    EXPECT_NE(view.titleEditor()->findChild<QVHComboBoxWndCtrl*>(), nullptr);
    // Closes the first editor, so that the one examined next belongs to the receipt.
    view.endTitleEditing();
    view.editTitle({1, 0});
    ASSERT_NE(view.titleEditor(), nullptr);
    const QVHCollectionItemRenderer* r = view.visibleItem({1, 0});
    EXPECT_EQ(view.titleEditor()->geometry(), r->titleRect().translated(r->frame.topLeft()).toAlignedRect());
    EXPECT_EQ(view.titleEditor()->findChild<QVHComboBoxWndCtrl*>(), nullptr);
}

// ---- the data-sync view's pictures ----

class FakeCloud : public QVHCloudServices {
public:
    bool hasAccount() override { return true; }
    std::pair<int, QVariantMap> getDataSyncSetting() override { return {1, {}}; }
    std::pair<int, QVariantList> getListOfStorageServices() override { return {1, {}}; }
    // Plays a download by writing a small blue picture to the requested path. The id "missing"
    // fails without leaving a file, which is how the test gets a content that cannot be
    // downloaded.
    bool getThumbnail(const QString& filePath, const QString& syncDataId) override {
        if (syncDataId == "missing") return false;
        // Saving an image does not create folders, so the path is made first.
        QDir().mkpath(QFileInfo(filePath).path());
        return writePicture(filePath, Qt::blue, QSize(60, 80));
    }
    std::optional<QVariant> getQCloudInfoPlist(const QString&) override { return std::nullopt; }
    bool setQCloudInfoPlist(const QVariantMap&) override { return false; }
    bool setQCloudInfoPlist(const QString&, const QVariant&) override { return false; }
};

TEST_F(Tiles, TheDataSyncViewTakesItsPicturesFromTheDataSyncLoader) {
    // Installed before the controller exists, so that the first request for a picture already
    // meets the fake. The last line of the test removes it again, because the services are shared.
    setCloudServices(std::make_shared<FakeCloud>());
    // Starts with no downloaded files. A thumbnail left by an earlier run would be found on disk,
    // and the download would not be tested.
    QDir(SYNCDATA_MANAGED_FOLDER_HEAD()).removeRecursively();
    env.dataSync = true;
    QVHThumbnailViewCtl ctl(env.environment(), store());
    // The thumbnail path points into the managed folder, where no file exists yet. The content id,
    // "content-" plus the id, is what an answer is later matched against. An empty sync id leaves
    // its key out altogether.
    auto synced = [](const QString& id, const QString& syncId) {
        QVariantMap m = content(id, id, 5, SYNCDATA_MANAGED_FOLDER_HEAD() + "/thumbs/" + id + ".jpg");
        m.insert(QLatin1String(K::contentIdKey), "content-" + id);
        m.insert(QLatin1String(K::uniformTypeIdKey), "com.adobe.pdf");
        if (!syncId.isEmpty()) m.insert(QLatin1String(DataSyncKey::syncdata_id), syncId);
        return m;
    };
    // Downloaded; not downloadable (the file type's icon); no sync id (no answer at all).
    show(ctl, {synced("a", "sync-a"), synced("b", "missing"), synced("c", "")});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
    QVHCollectionItemRenderer* b = view.visibleItem({1, 0});
    QVHCollectionItemRenderer* c = view.visibleItem({2, 0});
    ASSERT_TRUE(a && b && c);
    // The placeholder until the loader answers (which on a quick machine may already have happened).
    if (a->picture.image.isNull()) EXPECT_TRUE(a->picture.defaultTag);
    // Waits for the loader's queues and then lets the event loop deliver the answers, for up to
    // 200 rounds of 50 ms, about ten seconds. Item c is left out of the condition because it gets
    // no answer.
    for (int i = 0; i < 200 && (a->picture.image.isNull() || b->picture.image.isNull()); ++i) {
        QVHSyncImage::shared().waitForQueues();
        QTest::qWait(50);
    }
    ASSERT_FALSE(a->picture.image.isNull());
    ASSERT_FALSE(b->picture.image.isNull());
    EXPECT_FALSE(a->picture.defaultTag);
    // Kept at the size it is drawn at.
    EXPECT_LE(a->picture.image.height(), int(a->pictureRect().height()));
    // The file type's icon is an image too, so this flag is what tells it from a real thumbnail.
    EXPECT_TRUE(b->picture.defaultTag);
    EXPECT_TRUE(c->picture.image.isNull());
    // An answer for a content the tile no longer shows, or without a picture, changes nothing.
    const QImage shown = a->picture.image;
    // Red differs from the blue of the download, so a wrongly accepted answer would show in the
    // comparison.
    QImage other(10, 10, QImage::Format_RGB32);
    other.fill(Qt::red);
    // The first answer has a picture but another content's id; the second has the right id but no
    // picture. Each lacks one of the two things needed to replace the image.
    QVHCollectionSyncPicture::of(*a).syncRetGetimage(other, "content-b", false);
    QVHCollectionSyncPicture::of(*a).syncRetGetimage(std::nullopt, "content-a", false);
    EXPECT_EQ(a->picture.image, shown);
    // A thumbnail already on this computer comes through the view's own loader.
    const int before = int(a->binds);
    view.reloadItems({{0, 0}});
    ASSERT_GT(a->binds, before);
    EXPECT_FALSE(a->pictureKey.isEmpty());
    setCloudServices(nullptr);
}

} // namespace
} // namespace qv::dazu
