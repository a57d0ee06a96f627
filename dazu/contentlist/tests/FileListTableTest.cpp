// The detail tables offscreen: the display-only model under QAbstractItemModelTester and its diffs,
// the row bands painted per row (read back from grab()), the drawn cells' presses and upload
// progress, the wheel routing and file drops of the stacked area, and the table view's menus,
// opening, trash commands, type change, add-label popover, horizontal paging and preview key.
#include "FileListTableSupport.h"

#include "dazu/common/Routes/ThemeColors.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/WidgetApp.h"

#include "QVDispatch/NotificationCenter.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <thread>

namespace qv::dazu {
namespace {

using namespace tabletest;

// The palette belongs to the application and outlives a test, which is why the fixture sets the
// light one before and after.
void setDark(bool dark) {
    QApplication::setPalette(qv::testing::windowPalette(dark));
}

// Goes round the event loop several times, since a delivered event may itself post another one
// that a single round could leave waiting.
void settle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Records the posts of some notifications of the default centre.
struct Posts {
    struct Post {
        QString name;
        // Kept for comparing addresses; it does not keep the sender alive.
        const void* sender;
        QVariantMap info;
    };
    // In order of arrival, which lets last() search from the back.
    std::vector<Post> all;
    std::vector<ObserverToken> tokens;
    // The observers hold the address of this object, so it must stay where it was made and must
    // not be copied.
    explicit Posts(std::initializer_list<const char*> names) {
        for (const char* name : names)
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr, [this](const Notification& n) {
                    all.push_back({n.name, n.sender, n.userInfo});
                }));
    }
    // Without this the centre would go on calling observers that append to a destroyed vector.
    ~Posts() {
        for (ObserverToken t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
    }
    // A name that was not given to the constructor is not observed and counts as 0.
    int count(const char* name) const {
        return int(std::count_if(all.begin(), all.end(),
                                 [&](const Post& p) { return p.name == QLatin1String(name); }));
    }
    // Gives null when nothing of that name was posted. The pointer leads into the vector, so a
    // further recorded post may invalidate it: use it before causing the next one.
    const Post* last(const char* name) const {
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->name == QLatin1String(name)) return &*it;
        return nullptr;
    }
};

// Services that reach nothing outside the test.
QVHFileListTableServices quietServices() {
    // Hooks not replaced below keep their defaults, so a test that reaches others, such as paste
    // or docTypeChange, sets them itself.
    QVHFileListTableServices s = QVHFileListTableServices::defaults();
    s.sheetOrModal = [] { return false; };
    s.folderType = [] { return FolderType{.bFolder = true, .bCheckSuccess = true}; };
    s.isDataSync = [] { return false; };
    s.isContainScanToFiles = [](const QVariantList&) { return false; };
    s.checkContentAccess = [](const QVariantList&) { return true; };
    s.pswPdfNotice = [](const QVariantList&, std::function<void()>) { return false; };
    s.isHasAIOcrContent = [](const QVariantList&) { return false; };
    s.showScanEditFailed = [] {};
    // A point far off the table, so the real cursor's place cannot bring a row or button into its
    // hover state.
    s.pointer = []() -> std::optional<QPoint> { return QPoint(-10000, -10000); };
    return s;
}

// Gives the tests the application, the light palette and an empty registry of upload reports. The
// registry is shared by the whole process, so entries left by one test would otherwise be seen by
// the next; it is cleared on both sides.
class FileListTable : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, as widgets cannot be made without the application object.
        qv::testing::testApp("qvdazucontentlist_table_tests");
        setDark(false);
        QVHDataSyncRespond::shared().clear();
    }
    void TearDown() override {
        setDark(false);
        QVHDataSyncRespond::shared().clear();
    }
    // A shown host of `n` rows with quiet services; the pointer follows `pointer` (viewport).
    std::unique_ptr<TableHost> makeHost(int n, const QString& titleKey = QLatin1String(K::titleKey)) {
        auto host = std::make_unique<TableHost>(tableContents(n), titleKey);
        // Set before the table is shown, so that events caused by showing it already meet the
        // quiet hooks.
        host->table.services() = quietServices();
        // Reads the fixture's member at the time of the call. A test therefore moves the mouse by
        // assigning pointer and then calling updateMouseOver. The captured table address stays
        // good because the host lives on the heap.
        host->table.services().pointer = [this, t = &host->table]() -> std::optional<QPoint> {
            if (!pointer) return QPoint(-10000, -10000);
            // Tests think in viewport coordinates, while the service answers in screen
            // coordinates.
            return t->viewport()->mapToGlobal(*pointer);
        };
        // Wide enough for the columns of TableHost: 160 + 40 + 100 + 40 = 340.
        host->table.resize(360, 200);
        host->table.show();
        // An ASSERT would not compile here, as it returns without a value and this function
        // returns the host.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host->table));
        // Puts the drawn cells in place at once, so that a test can go straight to cellAt and
        // buttonCentre.
        host->table.placeCells();
        return host;
    }
    QPoint cellCentre(QVHFileListTableView& table, int row, int column) {
        return table.visualRect(table.model()->index(row, column)).center();
    }
    // Button frames are relative to their cell, so the cell's corner is added to get a viewport
    // point. The cell must already be placed: the result of cellAt is used unchecked.
    QPoint buttonCentre(QVHFileListTableView& table, int row, int column, int button) {
        const QRect cell = table.visualRect(table.model()->index(row, column));
        QVHFileListTableCell* c = table.cellAt(row, column);
        return cell.topLeft() + c->buttons()[std::size_t(button)]->frame.center().toPoint();
    }
    // In viewport coordinates of the host's table. Empty stands for a pointer far away from it.
    std::optional<QPoint> pointer;
};

// ---- the model ----

TEST_F(FileListTable, ModelPassesTheTesterAndUpdatesByDiff) {
    QVHFileListTableModel model;
    // Attached before the first change, so it follows the signals of all of them. In Fatal mode an
    // inconsistent signal or index ends the whole program instead of failing one expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setColumns(
        {{QStringLiteral("title"), QStringLiteral("Title"), QLatin1String(K::titleKey)},
         {QStringLiteral("amount"), QStringLiteral("Amount"), QStringLiteral("receiptInfo.amount")},
         {QStringLiteral("fav"), QStringLiteral("Fav"), {}}});
    QVariantList list = tableContents(5);
    model.setContents(list);
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 3);

    // The spies are made after the first list went in, so they count the signals of the second one
    // alone.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // One content in the middle replaced, one changed at the head, nested values read by key path.
    QVariantList next = list;
    // Row 2 gets other ids (obj2 becomes obj9), which the model must treat as one content leaving
    // and another arriving. Row 0 below keeps its ids and changes its values, which must come out
    // as a data change.
    next[2] = tableContent(9);
    QVariantMap head = next[0].toMap();
    head.insert(QLatin1String(K::titleKey), QStringLiteral("Renamed"));
    head.insert(QStringLiteral("receiptInfo"), QVariantMap{{QStringLiteral("amount"), 12.5}});
    next[0] = head;
    model.setContents(next);
    // A reset would make views drop their selection and current row, so the update has to arrive
    // as single row changes.
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    // The arguments of rowsRemoved and rowsInserted are parent, first and last: here first and
    // last are both 2, a single row.
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(removed[0][2].toInt(), 2);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Renamed"));
    // The dot in the column's key path leads into the nested map, and the number 12.5 is shown as
    // text.
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("12.5"));
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("Content 9"));
    EXPECT_FALSE(model.index(1, 1).data().isValid()); // no receipt information
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // Growing, shrinking and emptying keep the tester content.
    model.setContents(tableContents(8));
    // No expectation is needed between these steps, as the tester stops the run at a wrong signal.
    model.setContents(tableContents(3));
    model.setContents({});
    EXPECT_EQ(model.rowCount(), 0);
}

// ---- rows ----

TEST_F(FileListTable, RowBandsLightAndDarkWithHoverAndSelection) {
    // The band colours expected under one palette; row is also the colour expected around the
    // bands and below the last row.
    struct Look {
        bool dark;
        QColor row, hover, selected;
    };
    // The light colours are read once here, while the palette set by SetUp is still the light one.
    const Look looks[] = {{false, HoverTableRowView::bgColor(), HoverTableRowView::bgColorMouseOver(),
                           HoverTableRowView::selectionColor()},
                          {true, DarkModeContentsBgColor(), DarkModeFocusColor(), DarkModeSelectedColor()}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.dark ? "dark" : "light");
        // Set before the host is made, so its table starts out with this palette.
        setDark(look.dark);
        // Rows without text, so every pixel read is a band.
        auto host = makeHost(4, QStringLiteral("absent"));
        QVHFileListTableView& t = host->table;
        const int h = t.rowHeight(0);
        t.selectRow(1);
        pointer = QPoint(100, t.rowViewportPosition(1) + h / 2);
        t.updateMouseOver();
        // The pixels below are read at viewport coordinates, which takes one point to be one
        // pixel.
        QImage shot = t.viewport()->grab().toImage();
        const int y1 = t.rowViewportPosition(1);
        // Selected and hovered: only the selection band, 2 points inside the row colour.
        EXPECT_EQ(shot.pixelColor(100, y1 + h / 2), look.selected);
        EXPECT_EQ(shot.pixelColor(1, y1 + h / 2), look.row);
        // Offsets 0 and 1 from the top belong to the margin, as do h - 2 and h - 1 at the bottom.
        EXPECT_EQ(shot.pixelColor(100, y1 + 1), look.row);
        EXPECT_EQ(shot.pixelColor(100, y1 + h - 2), look.row);
        // The first pixel inside the margin on both axes. It has the full selection colour, so the
        // band's corner is square.
        EXPECT_EQ(shot.pixelColor(2, y1 + 2), look.selected);
        // Hovered only.
        pointer = QPoint(100, t.rowViewportPosition(2) + h / 2);
        t.updateMouseOver();
        shot = t.viewport()->grab().toImage();
        const int y2 = t.rowViewportPosition(2);
        EXPECT_EQ(shot.pixelColor(100, y2 + h / 2), look.hover);
        EXPECT_EQ(shot.pixelColor(1, y2 + h / 2), look.row);
        // The selected row keeps its band when the pointer has gone to another row.
        EXPECT_EQ(shot.pixelColor(100, y1 + h / 2), look.selected);
        EXPECT_EQ(shot.pixelColor(100, t.rowViewportPosition(3) + h / 2), look.row);
        // Below the last row: the list background.
        EXPECT_EQ(shot.pixelColor(100, t.viewport()->height() - 2), look.row);

        // A redraw of part of the rows paints the bands as a full redraw does.
        const QRect part(40, y1 + 3, 50, h);
        // Both images start in magenta, so a pixel the partial redraw leaves out differs from the
        // painted one in the full picture.
        QImage whole(t.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::magenta);
        t.viewport()->render(&whole);
        QImage partial(t.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        partial.fill(Qt::magenta);
        // The offset puts the region at its own place in the image, so equal coordinates can be
        // compared.
        t.viewport()->render(&partial, part.topLeft(), QRegion(part));
        // The region begins 3 points into row 1 and is one row high. It thus ends 3 points into
        // row 2 and crosses the selection band, the margins between the rows and the first line of
        // the hover band.
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                ASSERT_EQ(partial.pixel(x, y), whole.pixel(x, y)) << x << "," << y;

        // Without a selection highlight the selected row under the pointer shows hover only.
        t.setSelectionHighlightNone(true);
        pointer = QPoint(100, y1 + h / 2);
        t.updateMouseOver();
        shot = t.viewport()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(100, y1 + h / 2), look.hover);
        // The pointer leaving the table takes the band away.
        pointer.reset();
        t.updateMouseOver();
        // With the pointer gone and the highlight switched off, the still selected row looks like
        // a plain one.
        shot = t.viewport()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(100, y1 + h / 2), look.row);
    }
}

// ---- cells ----

TEST_F(FileListTable, StarAndCardButtonsReportTheirKeys) {
    auto host = makeHost(3);
    QVHFileListTableView& t = host->table;
    QWidget* vp = t.viewport();
    // Row 0 is a favourite, row 1 is not.
    QTest::mouseClick(vp, Qt::LeftButton, {}, buttonCentre(t, 1, 1, 0));
    // An ASSERT, because the next lines index into the vector.
    ASSERT_EQ(host->presses.size(), 1u);
    EXPECT_EQ(host->presses[0].key, (CardCellactionKey{cardactionType::favorite, 1}));
    // The value is the state wanted, not the present one: row 1 is no favourite, so the press asks
    // for true. Row 0 is one and reports false further down.
    EXPECT_TRUE(host->presses[0].value);
    // The press did not select the row, and the star takes no second press until it is refilled.
    EXPECT_FALSE(t.selectionModel()->isRowSelected(1, {}));
    auto* star = static_cast<ImageChangeCellView*>(t.cellAt(1, 1));
    EXPECT_FALSE(star->ImageButton.enabled);
    // The second press lands on the same spot; the count staying at 1 shows that the disabled star
    // swallowed it.
    QTest::mouseClick(vp, Qt::LeftButton, {}, buttonCentre(t, 1, 1, 0));
    EXPECT_EQ(host->presses.size(), 1u);
    QTest::mouseClick(vp, Qt::LeftButton, {}, buttonCentre(t, 0, 1, 0));
    ASSERT_EQ(host->presses.size(), 2u);
    EXPECT_FALSE(host->presses[1].value);
    // A refill arms it again.
    host->setContents(tableContents(3));
    // An equal list gives the model's diff nothing to report. Emptying the model first makes the
    // next list arrive as inserted rows, whose cells are filled afresh.
    host->model.setContents({});
    host->setContents(tableContents(3));
    t.placeCells();
    EXPECT_TRUE(static_cast<ImageChangeCellView*>(t.cellAt(1, 1))->ImageButton.enabled);

    // Card buttons: mail, web and map report false and stay enabled; the favourite reports the
    // opposite state and disables itself.
    struct Case {
        int button;
        cardactionType type;
        bool value;
        bool enabledAfter;
    };
    host->presses.clear();
    // Run on row 0, a favourite, so its favourite button asks for false. That case comes last and
    // leaves the card with one disabled button, which the hover checks at the end of this test
    // need.
    for (const Case& c :
         {Case{0, cardactionType::mail, false, true}, Case{1, cardactionType::webside, false, true},
          Case{2, cardactionType::address, false, true}, Case{3, cardactionType::favorite, false, false}}) {
        SCOPED_TRACE(c.button);
        host->presses.clear();
        QTest::mouseClick(vp, Qt::LeftButton, {}, buttonCentre(t, 0, 2, c.button));
        ASSERT_EQ(host->presses.size(), 1u);
        EXPECT_EQ(host->presses[0].key, (CardCellactionKey{c.type, 0}));
        EXPECT_EQ(host->presses[0].value, c.value);
        // The index follows the order of buttons(), the same one buttonCentre used for the click.
        EXPECT_EQ(t.cellAt(0, 2)->buttons()[std::size_t(c.button)]->enabled, c.enabledAfter);
    }
    // A press beside the buttons selects the row and reports nothing.
    host->presses.clear();
    // Two points from the right edge of the cell, beyond the last button.
    const QRect card = t.visualRect(t.model()->index(2, 2));
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(card.right() - 2, card.center().y()));
    EXPECT_TRUE(host->presses.empty());
    EXPECT_TRUE(t.selectionModel()->isRowSelected(2, {}));
    // The card refreshes its hover only when all four buttons are usable.
    auto* cardCell = static_cast<ImageChangeCellView_card*>(t.cellAt(0, 2));
    // Handing the point to the cell directly lights the button up even though the favourite is
    // disabled; that condition holds back updateMouseOver alone.
    cardCell->pointerMoved(cardCell->ImageButton_mail.frame.center());
    ASSERT_TRUE(cardCell->ImageButton_mail.highlight);
    cardCell->pointerMoved(std::nullopt);
    // Set by hand so the two refreshes can be told apart: the skipped one leaves the red, the
    // effective one finds no pointer over the card and clears it.
    cardCell->ImageButton_mail.highlight = QColor(Qt::red); // stale
    cardCell->updateMouseOver();                            // the favourite is disabled: nothing
    EXPECT_TRUE(cardCell->ImageButton_mail.highlight);
    // With this the last of the four buttons is usable again.
    cardCell->ImageButton_favorite.enabled = true;
    cardCell->updateMouseOver();
    EXPECT_FALSE(cardCell->ImageButton_mail.highlight);
}

// Statuses 1 and 2 make the button ignore presses, while 0, 101 and 999 let it report. A press
// that is ignored must still not fall through to the row.
TEST_F(FileListTable, SyncButtonByStatus) {
    struct Case {
        qint64 status;
        bool reports;
    };
    // A new host in each round starts with no recorded presses and an enabled button.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{101, true}, Case{999, true}}) {
        SCOPED_TRACE(c.status);
        auto host = makeHost(2);
        // Row 0 keeps its ids and changes its values, so this goes through the model as a data
        // change and the cell has to be filled again for the new status to show.
        host->setContents({tableContent(0, c.status), tableContent(1)});
        QVHFileListTableView& t = host->table;
        t.placeCells();
        QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, buttonCentre(t, 0, 3, 0));
        auto* cell = static_cast<ImageChangeCellView_sync*>(t.cellAt(0, 3));
        if (c.reports) {
            ASSERT_EQ(host->presses.size(), 1u);
            EXPECT_EQ(host->presses[0].key, (CardCellactionKey{cardactionType::sync, 0}));
            EXPECT_TRUE(host->presses[0].value);
            // Like the star, the button takes no further press until it is refilled.
            EXPECT_FALSE(cell->syncButton.enabled);
        } else {
            EXPECT_TRUE(host->presses.empty());
            // An ignored press leaves the button enabled, so its enabled flag does not tell
            // whether it reports.
            EXPECT_TRUE(cell->syncButton.enabled);
            EXPECT_FALSE(t.selectionModel()->isRowSelected(0, {}));
            // Neither does it light up under the pointer.
            cell->pointerMoved(cell->syncButton.frame.center());
            EXPECT_FALSE(cell->syncButton.highlight);
        }
        EXPECT_EQ(cell->syncButton.dataSyncStatus(), int(c.status));
        // The timer exists for status 1 alone; the other four statuses must leave none behind.
        EXPECT_EQ(cell->syncButton.timmer() != nullptr, c.status == 1);
    }
}

// A cell with status 1 registers itself under its content id with the shared registry, which
// passes reports on to it. The test follows that registration from filling, through accepted and
// ignored reports, to its end by refill and by destruction.
TEST_F(FileListTable, UploadProgressReachesOnlyTheCellOfItsContent) {
    auto host = makeHost(2);
    host->setContents({tableContent(0, 1), tableContent(1, 0)});
    QVHFileListTableView& t = host->table;
    t.placeCells();
    auto* cell = static_cast<ImageChangeCellView_sync*>(t.cellAt(0, 3));
    // Row 0 was filled with status 1 and is registered. Row 1 has status 0 and must not even have
    // an entry.
    ASSERT_TRUE(QVHDataSyncRespond::shared().entry(QStringLiteral("cid0")).hasDelegate);
    EXPECT_FALSE(QVHDataSyncRespond::shared().entry(QStringLiteral("cid1")).exists);
    const QString idKey = QLatin1String(K::contentIdKey);
    // Reports reach the cell through the event loop, so the effect can be checked only after
    // settle.
    auto report = [&](const QVariantMap& info) {
        QVHDataSyncRespond::shared().update(info);
        settle();
    };
    report({{idKey, QStringLiteral("cid0")}, {QStringLiteral("Progress"), 0.5}});
    EXPECT_DOUBLE_EQ(cell->syncButton.infoProgress, 0.5);
    const QImage ring = cell->syncButton.image;
    // The picture drawn for the progress keeps the size of the button picture it replaces.
    EXPECT_EQ(ring.size(), QSize(16, 16));
    // Another content, no number, or the cell bound to another content since: nothing changes.
    cell->progress().syncRetProgress({{idKey, QStringLiteral("cid1")}, {QStringLiteral("Progress"), 0.9}},
                                     {});
    cell->progress().syncRetProgress(
        {{idKey, QStringLiteral("cid0")}, {QStringLiteral("Progress"), QStringLiteral("x")}}, {});
    settle();
    EXPECT_DOUBLE_EQ(cell->syncButton.infoProgress, 0.5);
    // Silenced in the data-sync view and in cloud mode.
    cell->progress().silenced = [] { return true; };
    // A value other than the present 0.5, as a repeated one would not show whether the report was
    // ignored.
    report({{idKey, QStringLiteral("cid0")}, {QStringLiteral("Progress"), 0.75}});
    EXPECT_DOUBLE_EQ(cell->syncButton.infoProgress, 0.5);
    // A refill with another content gives the registration up; so does the cell going.
    host->setContents({tableContent(5, 0), tableContent(1, 0)});
    t.placeCells();
    EXPECT_FALSE(QVHDataSyncRespond::shared().entry(QStringLiteral("cid0")).hasDelegate);
    // Status 1 again, so there is a live registration for the destruction below to end.
    host->setContents({tableContent(7, 1)});
    t.placeCells();
    ASSERT_TRUE(QVHDataSyncRespond::shared().entry(QStringLiteral("cid7")).hasDelegate);
    // Destroys the table with its cells; t and cell must not be used after this. The registry must
    // let go of the cell here, or a later report would reach a dead object.
    host.reset();
    EXPECT_FALSE(QVHDataSyncRespond::shared().entry(QStringLiteral("cid7")).hasDelegate);
}

// Both receivers are called from a worker thread. They may only queue the change, which the GUI
// thread then makes in its event loop, since cells are painted there.
TEST_F(FileListTable, ReportsFromOtherThreadsAreHandedToTheGuiThread) {
    auto host = makeHost(1);
    host->setContents({tableContent(0, 1)});
    QVHFileListTableView& t = host->table;
    t.placeCells();
    auto* cell = static_cast<ImageChangeCellView_sync*>(t.cellAt(0, 3));
    PhotosCellView photo;
    photo._dicFileInfo = tableContent(0);
    // Photo cells take pictures in the data-sync view only, so the hook has to say that it is
    // shown.
    photo.isDataSync = [] { return true; };
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    std::thread worker([&] {
        // Twenty reports from 1/20 = 0.05 up to 20/20 = 1.0.
        for (int i = 1; i <= 20; ++i)
            QVHDataSyncRespond::shared().update({{QLatin1String(K::contentIdKey), QStringLiteral("cid0")},
                                                 {QStringLiteral("Progress"), i / 20.0}});
        photo.syncRetGetimage(green, QStringLiteral("cid0"), false);
    });
    // Joining does not run this thread's event loop, so the queued changes are still waiting. It
    // also means the checks below do not race with the worker.
    worker.join();
    EXPECT_DOUBLE_EQ(cell->syncButton.infoProgress, -1); // nothing changed off the GUI thread
    settle();
    // Queued calls arrive in the order they were made, so the last report, 1.0, is the one that
    // stays.
    EXPECT_DOUBLE_EQ(cell->syncButton.infoProgress, 1.0);
    EXPECT_EQ(photo.image, green);
}

// A picture is taken when three things hold: the data-sync view is shown, the id is that of the
// cell's content, and there is a picture at all. The steps break one condition at a time before
// meeting all three.
TEST_F(FileListTable, PhotoThumbnailOnlyInTheDataSyncViewForTheShownContent) {
    PhotosCellView cell;
    cell.setSize(QSizeF(60, 40), false);
    cell._dicFileInfo = tableContent(3);
    bool dataSync = false;
    // Captured by reference, so changing the flag below switches the view for the cell.
    cell.isDataSync = [&] { return dataSync; };
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    cell.syncRetGetimage(red, QStringLiteral("cid3"), false);
    settle();
    EXPECT_TRUE(cell.image.isNull());
    dataSync = true;
    // The right view but the id of another content; the next call has the right id but no picture.
    cell.syncRetGetimage(red, QStringLiteral("cid4"), false);
    cell.syncRetGetimage(std::nullopt, QStringLiteral("cid3"), true);
    settle();
    EXPECT_TRUE(cell.image.isNull());
    cell.syncRetGetimage(red, QStringLiteral("cid3"), true);
    settle();
    EXPECT_EQ(cell.image, red);
    // The hairline frame around the picture.
    QImage shot(60, 40, QImage::Format_ARGB32_Premultiplied);
    // A known background, against which anything painted can be told.
    shot.fill(Qt::white);
    QPainter p(&shot);
    cell.paint(p, QRectF(0, 0, 60, 40));
    p.end();
    EXPECT_EQ(shot.pixelColor(30, 20), QColor(Qt::red));
    // A point near the left edge. The check asks just for something other than the background and
    // leaves the exact colour open.
    EXPECT_NE(shot.pixelColor(3, 10), QColor(Qt::white));
}

// ---- scrolling and drops ----

TEST_F(FileListTable, VerticalWheelScrollsTheStackAndHorizontalTheTable) {
    // Declared before the hosts so that they are destroyed first. The tables are members of the
    // hosts, and a parent widget destroyed earlier would try to delete them as its children.
    QVHStackScrollView stack;
    TableHost a(tableContents(20)), b(tableContents(20));
    for (TableHost* h : {&a, &b}) {
        h->table.services() = quietServices();
        h->table.horizontalHeader()->resizeSection(0, 600); // wider than the area
        // At full height a table shows all its rows and has nothing left to scroll vertically, so
        // vertical movement is left to the stack.
        h->table.setFullHeight(true);
        stack.addTable(&h->table);
    }
    stack.resize(320, 300);
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    settle();
    ASSERT_EQ(a.table.height(), a.table.fullHeight());
    // Without room to scroll the checks below would fail for the wrong reason.
    ASSERT_GT(stack.verticalScrollBar()->maximum(), 0);
    QWidget* vp = a.table.viewport();
    // Sends the event straight to the table's viewport, where the wheel arrives when the pointer
    // is over the rows. An angle of 120 is one notch of an ordinary wheel; negative values scroll
    // down or to the right.
    auto wheel = [&](QPoint angle) {
        const QPointF at(50, 50);
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(vp, &e);
        settle();
    };
    wheel(QPoint(0, -120));
    EXPECT_GT(stack.verticalScrollBar()->value(), 0);
    EXPECT_EQ(a.table.horizontalScrollBar()->value(), 0);
    // Kept to show that the horizontal turns below leave the stack exactly here.
    const int down = stack.verticalScrollBar()->value();
    wheel(QPoint(-120, 0));
    EXPECT_EQ(stack.verticalScrollBar()->value(), down);
    EXPECT_GT(a.table.horizontalScrollBar()->value(), 0);
    // A diagonal one stays with the table too.
    a.table.horizontalScrollBar()->setValue(0);
    const int across = a.table.horizontalScrollBar()->value();
    // Has a vertical part of -60, which must not move the stack while the table follows the
    // horizontal part.
    wheel(QPoint(-120, -60));
    EXPECT_EQ(stack.verticalScrollBar()->value(), down);
    EXPECT_GT(a.table.horizontalScrollBar()->value(), across);
}

// Entering and dropping are asked separately, and the drop has to check the conditions again by
// itself: they may change while the drag is under way, and a drop can be delivered alone, as the
// last event here shows.
TEST_F(FileListTable, DropsAreTakenOnlyWhenAcceptedAndAllowed) {
    QVHStackScrollView stack;
    // The hooks capture these by reference, so a case is set up by assigning them.
    bool tutorial = false, canDrop = true, allowed = true;
    int imports = 0, activations = 0;
    auto& s = stack.services();
    s.tutorialRunning = [&] { return tutorial; };
    s.validateBeforeDrag = [&] { return canDrop; };
    s.isFilesAllowed = [&](const QStringList&) { return allowed; };
    // Counts the call and reports success.
    s.importFiles = [&](const QMimeData*) { return ++imports, true; };
    s.activate = [&](QWidget*) { ++activations; };
    stack.resize(300, 200);
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg"))});
    // Its viewport stands in as the source of a drag that began on a table's rows within the
    // application.
    QTableView otherTable;
    struct Case {
        const char* name;
        bool tutorial, canDrop, allowed;
        // Null when the drag comes from another application.
        const QObject* source;
        Qt::DropAction entered;
    };
    // Each refused case differs from the plain one in a single condition, so the refusal can be
    // traced to it.
    const Case cases[] = {{"plain", false, true, true, nullptr, Qt::CopyAction},
                          {"tutorial", true, true, true, nullptr, Qt::IgnoreAction},
                          {"rows of a table", false, true, true, otherTable.viewport(), Qt::IgnoreAction},
                          {"not now", false, false, true, nullptr, Qt::IgnoreAction},
                          {"folders", false, true, false, nullptr, Qt::IgnoreAction}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tutorial = c.tutorial, canDrop = c.canDrop, allowed = c.allowed;
        imports = 0;
        EXPECT_EQ(stack.draggingEntered(&files, c.source), c.entered);
        EXPECT_EQ(stack.performDrop(&files, c.source, QPoint(10, 10)), c.entered == Qt::CopyAction);
        EXPECT_EQ(imports, c.entered == Qt::CopyAction ? 1 : 0);
    }
    // Everything allows a drop again, so what follows is refused for its place or its data alone.
    tutorial = false, canDrop = true, allowed = true;
    imports = 0;
    // A drop that ends outside the area, or data without files, imports nothing.
    EXPECT_FALSE(stack.performDrop(&files, nullptr, QPoint(-5, 10)));
    QMimeData text;
    text.setText(QStringLiteral("words"));
    EXPECT_EQ(stack.draggingEntered(&text, nullptr), Qt::IgnoreAction);
    EXPECT_EQ(imports, 0);
    // The events: a drag that only enters imports nothing; the accepted drop imports once.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(stack.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Of copy and move offered, copy is chosen. A move would tell the source that it may remove
    // its files.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_EQ(imports, 0);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stack.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(imports, 1);
    // The tutorial starts after the accepted drop; the next one comes without an enter event and
    // still has to be refused.
    tutorial = true;
    QDropEvent refused(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stack.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(imports, 1);
}

// ---- menus ----

TEST_F(FileListTable, RightClickSelectsAndBuildsTheMenu) {
    auto host = makeHost(4);
    QVHFileListTableView& t = host->table;
    QMenu menu;
    QAction* openWith = menu.addAction(QStringLiteral("Open With"));
    // The table finds the entry by this tag and not by its text.
    openWith->setData(ContextMenuKey::openWithTag);
    menu.addAction(QStringLiteral("Copy"))->setData(3);
    t.setTableMenu(&menu);
    int filled = 0;
    QVariantMap filledWith;
    t.services().fillOpenWithMenu = [&](QAction* item, const QVariantMap& content, QVHFileListTableView*) {
        EXPECT_EQ(item, openWith);
        ++filled;
        filledWith = content;
    };
    // Sorted, because the selection model promises no order for its rows.
    auto selectedRows = [&] {
        QList<int> rows;
        for (const QModelIndex& i : t.selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    auto rowPoint = [&](int row) { return cellCentre(t, row, 0); };
    // Two rows selected; a right click on an unselected one selects it alone.
    t.selectionModel()->select(t.model()->index(0, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    t.selectionModel()->select(t.model()->index(2, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Goes through the table's event handler, while the later steps call menuFor directly.
    QContextMenuEvent click(QContextMenuEvent::Mouse, rowPoint(1), t.viewport()->mapToGlobal(rowPoint(1)));
    QCoreApplication::sendEvent(t.viewport(), &click);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    ASSERT_EQ(t.lastMenu, &menu);
    // The popup may still be on screen and would take the input meant for the table.
    menu.close();
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(filledWith, host->rows[1].toMap());
    // The stored point is in the coordinates of the table, not of its viewport: it lies lower by
    // the height of the header.
    EXPECT_EQ(t.rightClickPoint, QPointF(t.viewport()->mapTo(&t, rowPoint(1))));
    // On a row of a multiple selection the selection stays and no submenu is filled.
    t.selectionModel()->select(t.model()->index(3, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(t.menuFor(rowPoint(3)), &menu);
    EXPECT_EQ(selectedRows(), (QList<int>{1, 3}));
    // The entry applies to a single content, so with rows 1 and 3 selected it is disabled and the
    // count of fills stays at 1.
    EXPECT_FALSE(openWith->isEnabled());
    EXPECT_EQ(filled, 1);
    // Below the last row: no menu, the selection unchanged.
    EXPECT_EQ(t.menuFor(QPoint(20, t.viewport()->height() - 3)), nullptr);
    EXPECT_EQ(selectedRows(), (QList<int>{1, 3}));
    // Under a sheet or a modal window: no menu.
    t.services().sheetOrModal = [] { return true; };
    EXPECT_EQ(t.menuFor(rowPoint(0)), nullptr);
    // Row 0 was not selected and still is not, so the refusal comes before the click changes the
    // selection.
    EXPECT_EQ(selectedRows(), (QList<int>{1, 3}));
    t.services().sheetOrModal = [] { return false; };
    // The data-sync view has its own menu and no open-with submenu.
    int dataSyncMenus = 0;
    t.services().isDataSync = [] { return true; };
    t.services().dataSyncUpdateRightClickMenu = [&](QMenu* m, const QVariantList&) {
        // Hands the same menu back, so the result of menuFor below is what this hook returned.
        return ++dataSyncMenus, m;
    };
    EXPECT_EQ(t.menuFor(rowPoint(0)), &menu);
    EXPECT_EQ(dataSyncMenus, 1);
    EXPECT_EQ(filled, 1);
    t.services().isDataSync = [] { return false; };
    // In the trash: exactly delete and restore, which reach the trash commands.
    QStringList deleted, restored;
    // Later calls see the trash, as the folder type is asked for when a menu is built.
    t.services().folderType = [] { return FolderType{.bInTrash = true, .bCheckSuccess = true}; };
    t.services().deleteFiles = [&](const QStringList& ids) { deleted = ids; };
    t.services().backFiles = [&](const QStringList& ids) { restored = ids; };
    // Row 1 was not selected alone before this click; the ids checked below show that the commands
    // act on it.
    QMenu* trash = t.menuFor(rowPoint(1));
    ASSERT_NE(trash, nullptr);
    ASSERT_EQ(trash->actions().size(), 2);
    EXPECT_EQ(trash->actions()[0]->text(), QLatin1String(ContextMenuText::kTrashDelete));
    EXPECT_EQ(trash->actions()[1]->text(), QLatin1String(ContextMenuText::kTrashBack));
    trash->actions()[0]->trigger();
    trash->actions()[1]->trigger();
    // The commands get object ids (obj1), not content ids.
    EXPECT_EQ(deleted, QStringList{QStringLiteral("obj1")});
    EXPECT_EQ(restored, deleted);
    // Outside the trash the trash commands do nothing.
    deleted.clear();
    t.services().folderType = [] { return FolderType{.bFolder = true, .bCheckSuccess = true}; };
    // Called directly, since outside the trash no menu offers it; the command has to look at the
    // folder type itself.
    t.deleteTrashFiles();
    EXPECT_TRUE(deleted.isEmpty());
}

// ---- opening ----

TEST_F(FileListTable, OpeningTheSelection) {
    auto host = makeHost(3);
    QVHFileListTableView& t = host->table;
    Posts posts{OpenFilesNotification::PreviewOpenFiles};
    t.selectRow(2);
    QSignalSpy doubled(&t, &QAbstractItemView::doubleClicked);
    const QPointF at = cellCentre(t, 2, 0);
    const QPointF global = t.viewport()->mapToGlobal(at);
    // The order in which a double click reaches a widget: press, release, double click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The held buttons of a release event no longer include the one just let go.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(t.viewport(), &e);
    }
    EXPECT_EQ(doubled.count(), 1);
    // One post and not two, although the row also received an ordinary press before the double
    // click.
    ASSERT_EQ(posts.count(OpenFilesNotification::PreviewOpenFiles), 1);
    EXPECT_EQ(
        posts.last(OpenFilesNotification::PreviewOpenFiles)->info.value(QStringLiteral("object")).toList(),
        QVariantList{host->rows[2]});
    // Held by a scan-to application: the alert and nothing opens.
    int alerts = 0;
    t.services().showScanEditFailed = [&] { ++alerts; };
    t.services().isContainScanToFiles = [](const QVariantList&) { return true; };
    t.openFiles();
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(posts.count(OpenFilesNotification::PreviewOpenFiles), 1);
    t.services().isContainScanToFiles = [](const QVariantList&) { return false; };
    // The encrypted-PDF notice: the open waits for the user's OK.
    std::function<void()> confirm;
    // Keeps the continuation and returns true, which tells the table that the notice is up and the
    // open has to wait.
    t.services().pswPdfNotice = [&](const QVariantList&, std::function<void()> ok) {
        return confirm = ok, true;
    };
    t.openFiles();
    EXPECT_EQ(posts.count(OpenFilesNotification::PreviewOpenFiles), 1);
    // Calling an empty function object would throw, so the test stops here if none was handed
    // over.
    ASSERT_TRUE(confirm);
    confirm();
    // Covers an open that is queued by the confirmation instead of made at once.
    settle();
    EXPECT_EQ(posts.count(OpenFilesNotification::PreviewOpenFiles), 2);
    // The data-sync view opens synced contents its own way.
    QVariantList synced;
    t.services().isDataSync = [] { return true; };
    t.services().openDataSyncFiles = [&](const QVariantList& sel) { synced = sel; };
    t.openFiles();
    // The notice hook set above is still in place and would hold back an ordinary open, so this
    // path does not wait for it.
    EXPECT_EQ(synced, QVariantList{host->rows[2]});
    EXPECT_EQ(posts.count(OpenFilesNotification::PreviewOpenFiles), 2);
}

// The selection lives in the table and the contents in its owner, and the two can be out of step
// for a while. A selected row without a content must be dropped before the list is indexed.
TEST_F(FileListTable, SelectedRowsOutsideTheDataSourceAreLeftOut) {
    auto host = makeHost(4);
    QVHFileListTableView& t = host->table;
    t.selectAll();
    // The owner's list fell behind the table's rows.
    host->rows = tableContents(2);
    // Rows 2 and 3 are still selected in the table, but the list ends after row 1, so contents 0
    // and 1 are left.
    EXPECT_EQ(t.getSelectedFiles(), tableContents(2));
    EXPECT_EQ(t.getSortedSelectedFiles(), tableContents(2));
    host->rows.clear();
    EXPECT_TRUE(t.getSelectedFiles().isEmpty());
    // With no source function at all the table has to notice that before calling it, as an empty
    // function object throws.
    t.getDataSource = nullptr;
    EXPECT_TRUE(t.getSelectedFiles().isEmpty());
    // Neither the menu nor opening nor the popover reach past the list.
    QMenu menu;
    menu.addAction(QStringLiteral("Open With"))->setData(ContextMenuKey::openWithTag);
    t.setTableMenu(&menu);
    // Row 3 is a real row of the table and gets its menu, although there is no content behind it.
    EXPECT_EQ(t.menuFor(cellCentre(t, 3, 0)), &menu);
    t.openFiles();
    t.addTag();
    // Without a content to label the popover is not opened.
    EXPECT_FALSE(t.isTagViewShow);
}

TEST_F(FileListTable, TypeChangeCodes) {
    auto host = makeHost(2);
    QVHFileListTableView& t = host->table;
    t.selectRow(1);
    std::vector<qint64> changes;
    // Checks window and contents on every call and collects the target types in the order they
    // come.
    t.services().docTypeChange = [&](QWidget* window, const QVariantList& files, qint64 toType) {
        EXPECT_EQ(window, t.window());
        EXPECT_EQ(files, QVariantList{host->rows[1]});
        changes.push_back(toType);
    };
    for (int code : {0, 1, 2, 3, 4, -1})
        t.typeChange(code);
    // Six codes go in and four changes come out, in this order; the other two must change nothing.
    EXPECT_EQ(changes, (std::vector<qint64>{1, 3, 4, 2}));
    // Raw data: the selection and the window, unless a scan-to application holds it; paste goes
    // to the shown folder.
    QVariantList rawDeleted;
    int alerts = 0, pastes = 0;
    t.services().rawDataDelete = [&](const QVariantList& sel, QWidget* window) {
        EXPECT_EQ(window, t.window());
        rawDeleted = sel;
    };
    t.services().showScanEditFailed = [&] { ++alerts; };
    t.services().paste = [&] { ++pastes; };
    t.rawDataDelete();
    EXPECT_EQ(rawDeleted, QVariantList{host->rows[1]});
    // Emptied so that a deletion let through by mistake would show.
    rawDeleted.clear();
    t.services().isContainScanToFiles = [](const QVariantList&) { return true; };
    t.rawDataDelete();
    EXPECT_TRUE(rawDeleted.isEmpty());
    EXPECT_EQ(alerts, 1);
    t.pasteFilesToFileListView();
    EXPECT_EQ(pastes, 1);
}

// Hover normally follows mouse movement. Here the rows change while the pointer rests, and nothing
// calls updateMouseOver after the reload, so the table must work the hover out on its own.
TEST_F(FileListTable, RowsComingIntoSightUnderARestingPointerAreHovered) {
    auto host = makeHost(30, QStringLiteral("absent"));
    QVHFileListTableView& t = host->table;
    const int y = t.rowViewportPosition(1);
    pointer = QPoint(100, y + 10);
    t.updateMouseOver();
    ASSERT_TRUE(t.rowViewAtRow(1)->mouseOver);
    // A reload makes every row view afresh: the row under the pointer is hovered at once.
    host->setContents(tableContents(29));
    EXPECT_EQ(t.viewport()->grab().toImage().pixelColor(100, y + 10), HoverTableRowView::bgColorMouseOver());
    EXPECT_TRUE(t.rowViewAtRow(1)->mouseOver);
    // So does a star coming into sight under it.
    t.verticalScrollBar()->setValue(t.rowHeight(0) * 5);
    // Taken after scrolling, as the cell's place in the viewport moves with the scroll bar.
    pointer = cellCentre(t, 7, 1);
    host->setContents(tableContents(28));
    t.placeCells();
    EXPECT_TRUE(static_cast<ImageChangeCellView*>(t.cellAt(7, 1))->ImageButton.highlight);
}

// ---- the add-label popover ----

TEST_F(FileListTable, AddTagScrollsTheRowAndTheRoomBelowIt) {
    // Lives longer than the host declared next, so the table is gone before the widget that shows
    // it.
    QVHStackScrollView stack;
    TableHost host(tableContents(30));
    host.table.services() = quietServices();
    host.table.setFullHeight(true);
    stack.addTable(&host.table);
    stack.resize(320, 240);
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    settle();
    QVHFileListTableView& t = host.table;
    Posts posts{TableViewNotification::AddLabelTokenNotification,
                TableViewNotification::MoveLabelTokenNotification,
                TableViewNotification::CloseLabelTokenNotification};
    // The table has its full height, so it is the stack's bar that moves when a row is brought
    // into view.
    QScrollBar* bar = stack.verticalScrollBar();
    const int h = t.rowHeight(0);
    // The part of the table in sight changes with the bar, so it is asked for anew after each
    // scroll.
    auto visibleRows = [&] { return t.visibleRectInViewport(); };

    // Before any addTag, move posts nothing.
    t.selectRow(1);
    // There is a selected row but no popover yet, so there is nothing to move.
    t.moveTagView();
    EXPECT_EQ(posts.count(TableViewNotification::MoveLabelTokenNotification), 0);

    // A row in the middle of the view: no scroll.
    bar->setValue(0);
    t.selectRow(2);
    t.addTag();
    EXPECT_EQ(bar->value(), 0);
    ASSERT_EQ(posts.count(TableViewNotification::AddLabelTokenNotification), 1);
    // Used up before the next addTag, since another recorded post may move the entries.
    const auto* add = posts.last(TableViewNotification::AddLabelTokenNotification);
    EXPECT_EQ(add->sender, &t);
    EXPECT_EQ(add->info.value(QLatin1String(TableViewKey::fileObjects)).toStringList(),
              QStringList{QStringLiteral("obj2")});
    EXPECT_TRUE(add->info.value(QLatin1String(TableViewKey::IsFromFileListView)).toBool());
    EXPECT_EQ(add->info.value(QLatin1String(TableViewKey::Bounds)).toRectF().height(), h);
    EXPECT_TRUE(t.isTagViewShow);

    // The last selected row with less than 24 points below it in sight: the row-sized room below
    // it comes into view.
    const QRect view = visibleRows();
    int row = 0;
    // Looks ahead by one row, so it ends at the last row that still leaves enough room.
    // QRect::bottom() is the last pixel inside: a view 200 high from 0 has bottom 199, and adding
    // 1 gives the edge 200.
    while (t.rowViewportPosition(row + 1) + h + kTagViewMinSpaceBelow <= view.bottom() + 1)
        ++row;
    ++row; // the first row that leaves too little room
    // Row 0 is selected as well, to show that the last selected row decides about the scrolling
    // while both contents get into the post.
    t.selectionModel()->select(t.model()->index(0, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    t.selectionModel()->select(t.model()->index(row, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    t.addTag();
    const QRect after = visibleRows();
    EXPECT_GT(bar->value(), 0);
    // The row ends one row height below its top and the room another one further, hence 2 * h.
    EXPECT_GE(after.bottom() + 1, t.rowViewportPosition(row) + 2 * h);
    EXPECT_EQ(posts.last(TableViewNotification::AddLabelTokenNotification)
                  ->info.value(QLatin1String(TableViewKey::fileObjects))
                  .toStringList(),
              (QStringList{QStringLiteral("obj0"), QStringLiteral("obj%1").arg(row)}));

    // A row above the view is scrolled into view itself (the header above it may stay out).
    bar->setValue(bar->maximum());
    t.selectRow(0);
    t.addTag();
    // The bar stands where the table's viewport begins within the stacked content, so row 0 is
    // exactly at the upper edge.
    EXPECT_EQ(bar->value(), t.viewport()->mapTo(stack.widget(), QPoint(0, 0)).y());

    // Moving follows one selected row, never two.
    t.moveTagView();
    EXPECT_EQ(posts.count(TableViewNotification::MoveLabelTokenNotification), 1);
    // Adds row 3 to row 0, so two rows are selected and the popover has no single row to follow.
    t.selectionModel()->select(t.model()->index(3, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    t.moveTagView();
    EXPECT_EQ(posts.count(TableViewNotification::MoveLabelTokenNotification), 1);
    // Closing twice posts once.
    t.closeTagView();
    t.closeTagView();
    // The first call marks the popover as closed, and the second finds nothing to close.
    EXPECT_EQ(posts.count(TableViewNotification::CloseLabelTokenNotification), 1);
    EXPECT_FALSE(t.isTagViewShow);
}

// ---- keys ----

TEST_F(FileListTable, LeftAndRightPageWideColumns) {
    auto host = makeHost(30);
    QVHFileListTableView& t = host->table;
    t.horizontalHeader()->resizeSection(0, 500); // 500 + 40 + 100 + 40 = 680
    // Adds the width of the vertical scroll bar so that 300 remain for the viewport. With 680 of
    // columns the horizontal bar can then go to 680 - 300 = 380.
    t.resize(300 + t.verticalScrollBar()->sizeHint().width(), 200);
    settle();
    ASSERT_EQ(t.viewport()->width(), 300);
    QScrollBar* x = t.horizontalScrollBar();
    QScrollBar* y = t.verticalScrollBar();
    x->setValue(100);
    y->setValue(60);
    QTest::keyClick(&t, Qt::Key_Left);
    // From 100, a page of 300 would pass the beginning, so it stops at 0.
    EXPECT_EQ(x->value(), 0);
    // Left also takes the table back to its first row, from 60 to 0.
    EXPECT_EQ(y->value(), 0);
    QTest::keyClick(&t, Qt::Key_Right);
    // One viewport width from 0. The next page would reach 600 and is cut to 380.
    EXPECT_EQ(x->value(), 300);
    QTest::keyClick(&t, Qt::Key_Right);
    EXPECT_EQ(x->value(), 380); // the document's right edge
    QTest::keyClick(&t, Qt::Key_Right);
    EXPECT_EQ(x->value(), 380);
    // Columns that fit: neither key scrolls.
    t.horizontalHeader()->resizeSection(0, 100);
    // Now the columns take 100 + 40 + 100 + 40 = 280 and fit into 300.
    settle();
    y->setValue(60);
    QTest::keyClick(&t, Qt::Key_Left);
    QTest::keyClick(&t, Qt::Key_Right);
    EXPECT_EQ(x->value(), 0);
    // The jump to the top seen above does not happen either when the columns fit.
    EXPECT_EQ(y->value(), 60);
}

TEST_F(FileListTable, SpaceTogglesThePreview) {
    auto host = makeHost(30);
    QVHFileListTableView& t = host->table;
    Posts posts{TableViewNotification::OpenTogglePreviewPanel,
                TableViewNotification::UpdateTogglePreviewPanel};
    t.selectRow(1);
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool trash, aiOcr;
        bool opens;
    };
    // No modifier, Shift and Alt open the preview; Control, Meta and the keypad do not. The last
    // two cases use accepted modifiers, so it is the trash and the AI OCR content that keep it
    // closed.
    const Case cases[] = {{Qt::NoModifier, false, false, true},    {Qt::ShiftModifier, false, false, true},
                          {Qt::AltModifier, false, false, true},   {Qt::ControlModifier, false, false, false},
                          {Qt::MetaModifier, false, false, false}, {Qt::KeypadModifier, false, false, false},
                          {Qt::NoModifier, true, false, false},    {Qt::ShiftModifier, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        t.services().folderType = [&] { return FolderType{.bFolder = !c.trash, .bInTrash = c.trash}; };
        t.services().isHasAIOcrContent = [&](const QVariantList&) { return c.aiOcr; };
        // The posts add up over the cases, so the difference made by one key press is compared.
        const int before = posts.count(TableViewNotification::OpenTogglePreviewPanel);
        QTest::keyClick(&t, Qt::Key_Space, c.modifiers);
        EXPECT_EQ(posts.count(TableViewNotification::OpenTogglePreviewPanel) - before, c.opens ? 1 : 0);
    }
    // The update carries the first selected row's screen rectangle, or the zero one out of view.
    t.services().folderType = [] { return FolderType{.bFolder = true}; };
    // The hook of the last case still reports AI OCR content, which would keep the preview from
    // opening.
    t.services().isHasAIOcrContent = [](const QVariantList&) { return false; };
    t.verticalScrollBar()->setValue(0);
    t.openTogglePreview();
    QVariantMap object = posts.last(TableViewNotification::UpdateTogglePreviewPanel)
                             ->info.value(QLatin1String(TableViewKey::object))
                             .toMap();
    const QRect shown = object.value(QLatin1String(TableViewKey::rect)).toRect();
    // The rectangle is in screen coordinates, so the panel can be placed without knowing the
    // table.
    EXPECT_EQ(shown.topLeft(), t.viewport()->mapToGlobal(QPoint(0, t.rowViewportPosition(1))));
    EXPECT_EQ(object.value(QLatin1String(TableViewKey::previewData)).toList(), QVariantList{host->rows[1]});
    t.selectionModel()->select(t.model()->index(25, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Takes row 1 out of sight. It is still the first selected row, so the rectangle is the zero
    // one even if a later selected row can be seen.
    t.verticalScrollBar()->setValue(t.verticalScrollBar()->maximum());
    t.openTogglePreview();
    object = posts.last(TableViewNotification::UpdateTogglePreviewPanel)
                 ->info.value(QLatin1String(TableViewKey::object))
                 .toMap();
    EXPECT_EQ(object.value(QLatin1String(TableViewKey::rect)).toRect(), QRect());
    // Being out of view affects the rectangle alone; both selected contents are handed over.
    EXPECT_EQ(object.value(QLatin1String(TableViewKey::previewData)).toList().size(), 2);
}

} // namespace
} // namespace qv::dazu
