// The detail list: the host's split of contents over the four sections and its one selection, the
// column layouts kept per user with their older keys, the sort orders, and pictures of the list on a
// virtual X server (skipped without Xvfb). QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "dazu/contentlist/QVHCardReceiptExport.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHDetailList.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/contentlist/QVHSendToApps.h"
#include "qv/SuiteIdentifiers.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/defaults/Defaults.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QAction>
#include <QCursor>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

namespace K = db::ItemKey::Text;
using qv::testing::VirtualDisplay;

// Builds the smallest content the sections accept: content("k1", 3) gives id k1, title k1, type 3
// and content id c-k1. An empty title falls back to the id, so sorting by title also sorts such
// rows by id.
QVariantMap content(const QString& id, int type, const QString& title = {}, bool withContentId = true) {
    QVariantMap m{{QLatin1String(K::objectIdKey), id},
                  {QLatin1String(K::titleKey), title.isEmpty() ? id : title}};
    // A negative type leaves the key out altogether, which is a different case from type 0 stored
    // as a value; the host test passes one content of each.
    if (type >= 0) m.insert(QLatin1String(K::docTypeKey), type);
    if (withContentId) m.insert(QLatin1String(K::contentIdKey), QStringLiteral("c-") + id);
    return m;
}

// Keeps the order given and gives one entry per content, with an empty string where the id is
// absent, so a comparison checks order and count as well as the ids.
QStringList ids(const QVariantList& contents) {
    QStringList out;
    for (const QVariant& v : contents)
        out << v.toMap().value(QLatin1String(K::objectIdKey)).toString();
    return out;
}

// Reads the selection through the shared mirror that setStored refreshes, not from the defaults
// directly. The key's spelling is the stored one and must stay the same here and in setStored.
QStringList stored() {
    return QVHSelectionDefaults::shared().ids(QStringLiteral("SelectedContens"));
}

// Stores a selection as another writer would, so the views' mirror reads it again.
void setStored(const QVariant& value) {
    // The value is a QVariant so that a test can also store a wrong type, such as a bare string in
    // place of a list of ids.
    Defaults::standard()->setValue(QStringLiteral("SelectedContens"), value);
    QVHSelectionDefaults::shared().storedElsewhere(QStringLiteral("SelectedContens"));
}

// Records the selection notifications.
struct Posts {
    // The observers capture this object's address, so a Posts must stay where it was built. It
    // logs only what is posted after its construction; build it after the setup steps whose posts
    // should not count.
    Posts() {
        for (const char* name : {"MetaViewUpdate", "updateContentSelState"})
            tokens << NotificationCenter::defaultCenter().addObserver(
                QLatin1String(name), nullptr, [this](const Notification& n) { log << n; });
    }
    // Without the removal a later post would call a lambda whose log is gone. The tests rely on
    // this when they open a Posts in an inner block.
    ~Posts() {
        for (ObserverToken t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
    }
    // Compares by name only, since both notifications go into one log.
    int count(const char* name) const {
        return int(std::count_if(log.begin(), log.end(),
                                 [&](const Notification& n) { return n.name == QLatin1String(name); }));
    }
    // Searches from the newest entry back. When nothing was posted it returns an invalid QVariant,
    // which differs from a posted empty list; a test can so tell "an empty selection was told"
    // from "nothing was told".
    QVariant lastObject(const char* name) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->name == QLatin1String(name)) return it->userInfo.value(QStringLiteral("object"));
        return {};
    }
    // One token per observed name, kept only to take the observers off again in the destructor.
    QList<ObserverToken> tokens;
    QList<Notification> log;
};

// Asks the table for its own selected rows. It is checked next to stored(), because the table's
// selection and the stored one are two states that have to agree after a click or a fill.
QStringList selectedIds(BaseListViewTableController* s) {
    return ids(s->tableView()->getSelectedFiles());
}

// Each test here starts with empty standard defaults and builds its own controllers. The widgets
// need no virtual display fixture, because nothing is compared with a golden picture.
class DetailList : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_detail_tests");
        // Column layouts, sort orders, collapse states and the selection all live in these
        // defaults, so a key left by one test would change the first fill of the next.
        for (const QString& key : Defaults::standard()->dictionaryRepresentation().keys())
            Defaults::standard()->remove(key);
    }
};

// Drives one host through a series of fills, where each step starts from the state the step before
// left. Reordering the steps changes which contents are listed and which selection is stored when
// a fill begins.
TEST_F(DetailList, HostSplitsContentsAndKeepsOneSelection) {
    ListViewController host;
    host.view()->resize(700, 500);
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    BaseListViewTableController* cards = host.section(QVHDetailTableKind::card);
    BaseListViewTableController* receipts = host.section(QVHDetailTableKind::receipt);
    BaseListViewTableController* photos = host.section(QVHDetailTableKind::photo);
    // Seven contents: two documents (type 1), one photo (2), one card (3), one receipt (4), one of
    // type 0 and one with no type. The last two kinds drop out, so the row counts below add up to
    // 5.
    const QVariantList mixed = {content("d1", 1), content("k1", 3),    content("r1", 4), content("p1", 2),
                                content("z0", 0), content("none", -1), content("d2", 1)};

    // Empty: the blank section, no section, an empty selection told, the stored one kept.
    setStored(QStringList{"d1"});
    {
        Posts posts;
        host.setContentData({}, QString(), false, false);
        // The checks ask isHidden and not isVisible, because the host is never shown in this test
        // and isVisible would be false for every widget in it.
        EXPECT_FALSE(host.blankView()->isHidden());
        for (QVHDetailTableKind k : kDetailSectionOrder)
            EXPECT_TRUE(host.section(k)->header()->isHidden());
        // Compared with an empty list held in a QVariant: had nothing been posted, lastObject
        // would give an invalid value and this would fail.
        EXPECT_EQ(posts.lastObject("MetaViewUpdate"), QVariant(QVariantList()));
        EXPECT_EQ(stored(), QStringList{"d1"});
    }

    // One type: only its section.
    host.setContentData({content("k1", 3), content("k2", 3)}, QString(), false, false);
    EXPECT_TRUE(host.blankView()->isHidden());
    EXPECT_TRUE(docs->header()->isHidden());
    EXPECT_FALSE(cards->header()->isHidden());
    EXPECT_EQ(cards->rowCount(), 2);

    // Types 0 and none are listed nowhere; a selection over two sections keeps the first.
    setStored(QStringList{"p1", "k1"});
    {
        // The sections without the selection do not tell an empty one after it.
        Posts posts;
        host.setContentData(mixed, QString(), false, false);
        EXPECT_EQ(posts.lastObject("updateContentSelState").toMap().value("selectCount"),
                  QVariant(qint64(1)));
    }
    EXPECT_EQ(docs->rowCount() + cards->rowCount() + receipts->rowCount() + photos->rowCount(), 5);
    // The first is meant by section and not by stored order: p1 stands first in the stored list,
    // yet k1 stays, because the card section comes before the photo section. The stored list is
    // cut down to match.
    EXPECT_EQ(stored(), QStringList{"k1"});
    EXPECT_EQ(selectedIds(cards), QStringList{"k1"});
    EXPECT_TRUE(selectedIds(photos).isEmpty());
    // The host names the one section that holds the selection, which fits the rule that at most
    // one table has selected rows.
    EXPECT_EQ(host.hasSelContentsVC(), cards);

    // A search without a selection selects the first row of the first section.
    setStored(QStringList());
    // The second argument marks this fill as a search. With nothing stored, k1 is selected as the
    // first row of the card section, which comes before the receipts, and the choice is stored as
    // well.
    host.setContentData({content("k1", 3), content("r1", 4)}, QStringLiteral("##ActionType-File-search##"),
                        false, false);
    EXPECT_EQ(selectedIds(cards), QStringList{"k1"});
    EXPECT_EQ(stored(), QStringList{"k1"});

    // Ids not listed yet are stored, then selected by the next fill.
    host.selecteFilesAndScrollToSelectedFile({"r9"});
    // r9 is in no table yet, so only the store can carry it over to the next fill, which lists it
    // among the receipts.
    EXPECT_EQ(stored(), QStringList{"r9"});
    host.setContentData({content("k1", 3), content("r1", 4), content("r9", 4)}, QString(), false, false);
    EXPECT_EQ(selectedIds(receipts), QStringList{"r9"});
    EXPECT_TRUE(selectedIds(cards).isEmpty());

    // A mistyped stored selection counts as none.
    setStored(QStringLiteral("r9"));
    host.setContentData(mixed, QString(), false, false);
    // The fill still has to go through with the wrong type in the store: both documents are
    // listed.
    EXPECT_EQ(docs->rowCount(), 2);
    EXPECT_TRUE(stored().isEmpty());

    // A click in the card table clears the document table and tells once.
    host.selecteFilesAndScrollToSelectedFile({"d2"});
    // d2 is already listed, so it is selected at once and no further fill is needed, unlike r9
    // above.
    EXPECT_EQ(selectedIds(docs), QStringList{"d2"});
    // Built after d2 was selected, so that the counts below hold the posts of the click alone.
    Posts posts;
    // Item views take mouse events on their viewport. The point is 30 across and 5 below the top
    // of row 0, which puts it inside that row whatever the header's height.
    QTest::mouseClick(cards->tableView()->viewport(), Qt::LeftButton, {},
                      QPoint(30, cards->tableView()->rowViewportPosition(0) + 5));
    EXPECT_EQ(selectedIds(cards), QStringList{"k1"});
    EXPECT_TRUE(selectedIds(docs).isEmpty());
    EXPECT_EQ(stored(), QStringList{"k1"});
    // Two tables change here, the cards gaining a row and the documents losing one, but the change
    // must be told as one. A second post from the cleared table would make this 2.
    EXPECT_EQ(posts.count("MetaViewUpdate"), 1);
    EXPECT_EQ(posts.count("updateContentSelState"), 1);
    EXPECT_EQ(ids(posts.lastObject("MetaViewUpdate").toList()), QStringList{"k1"});
}

// Checks the body height as rows times 24 plus the column header, then that refilling and
// collapsing leave the selection as it was.
TEST_F(DetailList, SectionBodyHeightCollapseAndSameSelection) {
    ListViewController host;
    host.view()->resize(700, 500);
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    // With no rows the height is that of the column header alone, so it is taken as the base for
    // the sums below: three rows give 72 plus the header.
    const int header = docs->adjustConstraint(0);
    EXPECT_GT(header, 0);
    EXPECT_EQ(docs->adjustConstraint(3), 3 * 24 + header);

    QVariantMap a = content("a", 1);
    a.insert(QLatin1String(K::modifiedDateKey), QDateTime::fromSecsSinceEpoch(1000, QTimeZone::utc()));
    // The value does not fit a signed 32-bit int, so it is stored as qint64. Contents with this
    // bit get no processing placeholder, as a later test shows.
    a.insert(QLatin1String(K::processStatusKey), qint64(0x80000000));
    setStored(QStringList{"a"});
    host.setContentData({a, content("b", 1)}, QString(), false, false);
    EXPECT_EQ(docs->tableView()->height(), 2 * 24 + header);
    {
        // The same contents again: told only when a date or state changed.
        Posts posts;
        host.setContentData({a, content("b", 1)}, QString(), false, false);
        EXPECT_EQ(posts.count("MetaViewUpdate"), 0);
        // Ids, order and selection stay the same and only the date moves from 1000 to 2000
        // seconds. The first list holds its own copy of the map, so changing it here does not
        // alter what was filled before.
        a.insert(QLatin1String(K::modifiedDateKey), QDateTime::fromSecsSinceEpoch(2000, QTimeZone::utc()));
        host.setContentData({a, content("b", 1)}, QString(), false, false);
        EXPECT_EQ(posts.count("MetaViewUpdate"), 1);
    }

    // Collapse runs to 0 and back; the floating copy's button acts as the real one.
    // Each section keeps its state under a key of its own, not under its shown title.
    const QString stateKey = QVHDetailColumns::disclosureKey(QVHDetailTableKind::document);
    EXPECT_NE(stateKey, QVHDetailColumns::disclosureKey(QVHDetailTableKind::card));
    // Pressed on the floating copy here and on the real header below; both have to flip the same
    // state, or the second press would not open the section again.
    docs->floatingHeader()->disclosureButton()->click();
    EXPECT_TRUE(docs->isCollapsed());
    EXPECT_EQ(Defaults::standard()->value(stateKey).toInt(), 1);
    // The collapsed flag and the stored value change at once, while the height runs down over
    // time, so the height has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return docs->tableView()->height() == 0; }));
    docs->header()->disclosureButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return docs->tableView()->height() == 2 * 24 + header; }));
    EXPECT_FALSE(docs->isCollapsed());
    EXPECT_EQ(Defaults::standard()->value(stateKey).toInt(), 0);
    // Nothing may be stored under the shown title. A title can change with language or mode, and
    // the state would then be lost.
    EXPECT_FALSE(Defaults::standard()->value(docs->headerTitle()).isValid());
    // Closing and opening the section leaves its selected row alone.
    EXPECT_EQ(selectedIds(docs), QStringList{"a"});
}

// A row selected under the pinned header, or within 26 points below the top of the table's part in
// sight, goes below the pinned header; a row further down stays, also one the pinned header's height
// would reach; a row out of sight is brought into it.
TEST_F(DetailList, ASelectedRowUnderThePinnedHeaderGoesBelowIt) {
    ListViewController host;
    host.view()->resize(600, 300);
    // The test measures positions on screen, so the view has to be shown and laid out before any
    // row is looked up.
    host.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.view()));
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    QVHFileListTableView* t = docs->tableView();
    QVariantList rows;
    for (int i = 0; i < 30; ++i)
        rows << content(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')), 1);
    setStored(QStringList());
    host.setContentData(rows, QString(), false, false);
    // The stack laid out.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The sections are stacked in one scroll area, so the outer bar does the scrolling here and
    // the table itself does not.
    QScrollBar* bar = host.scrollView()->verticalScrollBar();
    QWidget* stack = host.scrollView()->widget();
    const int shown = host.scrollView()->viewport()->height();
    // Gives the row's top in the coordinates of the scrolled stack, which do not change while
    // scrolling. Subtracting the bar's value gives the place in the viewport: a top at 350 with
    // the bar at 300 lies 50 below the upper edge.
    const auto rowTop = [&](int row) {
        return t->mapTo(stack, QPoint(0, t->viewport()->y() + t->rowViewportPosition(row))).y();
    };
    const int rowHeight = t->rowHeight(0);
    // One value per zone a row can lie in before it is selected, from the top of the viewport to
    // beyond its lower edge.
    enum Where { underPinned, within26, beyond26, further, below };
    for (Where where : {underPinned, within26, beyond26, further, below}) {
        SCOPED_TRACE(int(where));
        // Each case starts again from the same scroll position, since selecting a row in the case
        // before may have moved the bar.
        bar->setValue(300);
        // Brings the pinned header up to date with the new position; its height is read just after
        // and the zones depend on it.
        host.reflectScrolled();
        ASSERT_TRUE(docs->floatingHeader()->isFloating) << bar->value() << " of " << bar->maximum();
        const int pinned = docs->floatingHeader()->height();
        // The row for the case, found by where it lies now.
        int row = -1;
        // Takes the topmost row in the zone. With rows 24 high, tops at -10, 14 and 38 would be
        // the rows for underPinned, within26 and, if the pinned header is higher than 12,
        // beyond26.
        for (int r = 0; r < 30 && row < 0; ++r) {
            const int offset = rowTop(r) - bar->value();
            if ((where == underPinned && offset > -rowHeight && offset < 0) ||
                (where == within26 && offset > 0 && offset <= 26) ||
                (where == beyond26 && offset > 26 && offset < 26 + pinned) ||
                (where == further && offset > 26 + pinned && offset + rowHeight < shown) ||
                (where == below && offset >= shown))
                row = r;
        }
        // Without a row in the zone the case would prove nothing, so it stops here and does not
        // index the list with -1.
        ASSERT_GE(row, 0);
        const int before = bar->value();
        // Taking the id from the same index holds only while the table shows the rows in the order
        // given. That is so here because no content has a date, which is the default sort key, and
        // so none sorts before another.
        host.selecteFilesAndScrollToSelectedFile({rows[row].toMap().value("objectId").toString()});
        QApplication::processEvents();
        ASSERT_EQ(selectedIds(docs).size(), 1);
        switch (where) {
        case underPinned:
        case within26:
            // The row ends up directly below the pinned header: its top is exactly the header's
            // height from the viewport's upper edge.
            EXPECT_EQ(rowTop(row) - bar->value(), pinned);
            break;
        case beyond26:
        case further:
            // These rows can be read already, so selecting them must not move the list under the
            // user.
            EXPECT_EQ(bar->value(), before);
            break;
        case below:
            // The list scrolls no further than it must: the row's lower edge meets the lower edge
            // of the viewport.
            EXPECT_EQ(rowTop(row) + rowHeight, bar->value() + shown);
            break;
        }
    }
}

TEST_F(DetailList, LayoutsRestoreFromNewestKeyAndKeepOneStretchingColumn) {
    // Looks a width up by column identifier, as the order can change. A column that is not in the
    // layout gives -1, which matches no width expected below.
    const auto width = [](BaseListViewTableController& s, const char* id) {
        for (const QVHDetailColumnState& c : s.currentLayout())
            if (c.identifier == QLatin1String(id)) return c.width;
        return -1.0;
    };
    // First start.
    {
        BaseListViewTableController card(QVHDetailTableKind::card), doc(QVHDetailTableKind::document),
            receipt(QVHDetailTableKind::receipt);
        // The argument is the width at hand. Nothing is stored at this point, so the three layouts
        // come from the defaults.
        card.restoreLayout(942);
        doc.restoreLayout(840);
        receipt.restoreLayout(636);
        EXPECT_EQ(width(card, "Name"), 200);
        EXPECT_EQ(width(card, "Company"), 400);
        EXPECT_EQ(width(doc, "Title"), 600);
        // One shown column takes up the remaining width, which is why its own width is not checked
        // here.
        EXPECT_EQ(card.stretchingColumn(), QStringLiteral("Department"));
        EXPECT_EQ(doc.stretchingColumn(), QStringLiteral("Date"));
        // The button column is always at the end and is no data column, so it is left out of the
        // comparison.
        QStringList shown;
        for (const QVHDetailColumnState& c : receipt.currentLayout())
            if (!c.hidden && c.identifier != QLatin1String("imagebutton")) shown << c.identifier;
        EXPECT_EQ(shown, (QStringList{"Vendor", "ReceiptDate", "Amount", "Tax", "PaymentMethod"}));
        EXPECT_EQ(width(receipt, "Vendor"), 120);
    }
    // Makes one stored column entry. Totalsize is the table width the sizes were saved for, and a
    // restore into a narrower table scales by it.
    const auto record = [](const char* id, double size, int index, bool hidden, double total) {
        return QVariantMap{{"ItemName", id},
                           {"ItemSize", size},
                           {"Index", index},
                           {"isHidden", hidden},
                           {"Totalsize", total}};
    };
    Defaults& d = *Defaults::standard();
    // Only an older key: applied, and the next save writes the newest, leaving the old one.
    const QVariantList old = {record("Title", 200, 0, false, 1000), record("ScanDate", 300, 1, false, 1000),
                              record("Bogus", 50, 2, false, 1000), record("Date", qQNaN(), 7, false, 1000)};
    // The list also holds an identifier that names no column and an entry whose size is not a
    // number. Neither may stop the good entries from being applied.
    d.setValue("DocTableViewInfo_V2", old);
    {
        BaseListViewTableController doc(QVHDetailTableKind::document);
        doc.restoreLayout(800);
        EXPECT_EQ(width(doc, "Title"), 160); // scaled by 800 / 1000
        // ScanDate is in second place because its stored index is 1, so the order is restored
        // along with the widths.
        EXPECT_EQ(doc.currentLayout()[1].identifier, QStringLiteral("ScanDate"));
        // Showing or hiding a column saves the layout at once, which is what writes the newest key
        // here.
        doc.setColumnHidden("DocumentMemo", false);
        // The save writes one entry for each defined column, hidden ones too; the unknown
        // identifier from the older list does not come along.
        EXPECT_TRUE(d.value("DocTableViewInfo_V3").toList().size() == doc.columnDefs().size());
        EXPECT_EQ(d.value("DocTableViewInfo_V2").toList().first(), old.first()); // left as it was
        EXPECT_FALSE(d.isStored("DocTableViewInfo_DataSync"));
        // After every toggle and move one stretching column stands before the buttons.
        for (const char* id : {"DocumentMemo", "ScanDate"}) {
            // With both columns hidden again, Date is the last shown column before the buttons and
            // has to take over the remaining width each time.
            doc.setColumnHidden(id, true);
            EXPECT_EQ(doc.stretchingColumn(), QStringLiteral("Date"));
        }
        doc.setColumnHidden("Title", true); // required: stays
        EXPECT_FALSE(doc.currentLayout()[0].hidden);
        QHeaderView* h = doc.tableView()->horizontalHeader();
        // The image buttons are the last column but one and the sync buttons the last. The test
        // looks the image column up by that position, so adding a column after them would break
        // it.
        const int image = doc.columnDefs().size() - 2;
        // Sections move by visual index while the column definitions count logically, hence the
        // lookup for the source.
        h->moveSection(h->visualIndex(image), 0); // refused
        EXPECT_EQ(h->visualIndex(image), doc.columnDefs().size() - 2);
        h->moveSection(h->visualIndex(0), h->visualIndex(2)); // Title after Date
        EXPECT_EQ(doc.stretchingColumn(), QStringLiteral("Title"));
        // Counts the stretching sections, because Qt would share the free width among several of
        // them and none would leave a gap at the end.
        int stretching = 0;
        for (int i = 0; i < h->count(); ++i)
            stretching += h->sectionResizeMode(i) == QHeaderView::Stretch;
        EXPECT_EQ(stretching, 1);
    }
    // Not scaled up when wider; an empty newest list gives the defaults though an older one holds one.
    {
        BaseListViewTableController doc(QVHDetailTableKind::document);
        d.setValue("DocTableViewInfo_V3", QVariantList{record("Title", 200, 0, false, 1000)});
        // Scaling only goes down: 200 of 1000 would be 240 at a width of 1200, but the column
        // stays at 200. In the 800 wide table above the same size became 160.
        doc.restoreLayout(1200);
        EXPECT_EQ(width(doc, "Title"), 200);
        d.setValue("ReceiptTableViewInfo_V4", QVariantList{record("Vendor", 300, 0, false, 636)});
        // It is the presence of the newest key that decides, not what it holds. The empty list
        // therefore gives the default 120 and not the 300 from the key before it.
        d.setValue("ReceiptTableViewInfo_V5", QVariantList());
        BaseListViewTableController receipt(QVHDetailTableKind::receipt);
        receipt.restoreLayout(636);
        EXPECT_EQ(width(receipt, "Vendor"), 120);
    }
    // The data-sync view reads and writes its own keys only.
    d.setValue("isDataSync", true);
    {
        BaseListViewTableController doc(QVHDetailTableKind::document);
        doc.restoreLayout(840);
        // The default width, although the normal key holds 200 from the block above.
        EXPECT_EQ(width(doc, "Title"), 600);
        doc.setColumnHidden("ScanDate", false);
        EXPECT_TRUE(d.isStored("DocTableViewInfo_DataSync"));
        // Still the single entry written by hand. A save to this key would have put one entry for
        // each column there.
        EXPECT_EQ(d.value("DocTableViewInfo_V3").toList().size(), 1);
    }
    d.remove("isDataSync");
}

TEST_F(DetailList, SortOrders) {
    using S = QVHDetailSort;
    // Defaults, and stored orders that are missing a key or name no column.
    struct Case {
        // stored is what the defaults hold for the kind, with an empty QVariant for no entry; want
        // is the order that must come out of it.
        QVHDetailTableKind kind;
        QVariant stored;
        S want;
    };
    // A stored order counts only when it has both the column and the direction and the column
    // belongs to that kind. Otherwise the kind's default is used whole: a stored direction without
    // a column is not mixed with the default column.
    const QList<Case> cases = {
        {QVHDetailTableKind::card, {}, S{"businessCardInfo.company", true}},
        {QVHDetailTableKind::document, {}, S{"documentInfo.documentDate", false}},
        {QVHDetailTableKind::photo, {}, S{"photoInfo.photoDate", false}},
        {QVHDetailTableKind::receipt, {}, S{"receiptInfo.vendor", true}},
        {QVHDetailTableKind::receipt,
         QVariantMap{{"ItemName", "receiptInfo.amount"}, {"ascendingSort", false}},
         S{"receiptInfo.amount", false}},
        {QVHDetailTableKind::receipt, QVariantMap{{"ItemName", "receiptInfo.amount"}},
         S{"receiptInfo.vendor", true}},
        {QVHDetailTableKind::document, QVariantMap{{"ascendingSort", true}},
         S{"documentInfo.documentDate", false}},
        {QVHDetailTableKind::document, QVariantMap{{"ItemName", "password"}, {"ascendingSort", true}},
         S{"documentInfo.documentDate", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHDetailColumns::restoreSort(c.kind, QVHDetailColumns::columns(c.kind), c.stored), c.want);

    // Texts with numbers by value; plain values by value, absent first.
    const auto order = [](const QVariantList& values, const char* key, QVHDetailCompare compare,
                          bool ascending = true) {
        // Each value becomes a receipt whose id is its position. The sort returns positions, which
        // are turned back into texts: 12.5, 3, 100 sorted downwards gives positions 2, 0, 1 and so
        // 100, 12.5, 3.
        QVariantList contents;
        for (int i = 0; i < values.size(); ++i)
            contents << QVariantMap{{"objectId", QString::number(i)},
                                    {"receiptInfo", QVariantMap{{key, values[i]}}}};
        QStringList out;
        for (int i : QVHDetailColumns::sortedOrder(
                 contents, S{QStringLiteral("receiptInfo.") + key, ascending}, compare))
            out << values[i].toString();
        return out;
    };
    // Upper and lower case sort together and digits count as a number, so a9 comes before A10;
    // compared character by character, the 1 of A10 would put it first.
    EXPECT_EQ(order({"A10", "a9", "B1"}, "vendor", QVHDetailCompare::localized),
              (QStringList{"a9", "A10", "B1"}));
    EXPECT_EQ(order({12.5, 3, 100}, "amount", QVHDetailCompare::amount, false),
              (QStringList{"100", "12.5", "3"}));
    // An absent date must not drop its row: three values go in and three come out.
    EXPECT_EQ(order({QDateTime::fromSecsSinceEpoch(20), QVariant(), QDateTime::fromSecsSinceEpoch(10)},
                    "receiptDate", QVHDetailCompare::plain)
                  .size(),
              3);

    // A header click re-sorts, keeps the selection on its rows and is found again next time.
    BaseListViewTableController doc(QVHDetailTableKind::document);
    doc.restoreLayout(800);
    doc.updateContents({content("x", 1, "B2"), content("y", 1, "b10"), content("z", 1, "a")}, false);
    // Without a host the test hands the selection to the controller itself, so that the sorts
    // below have a selected row to carry along.
    doc.updateSavedSelection({"y"}, true);
    // Column 0 is the title. The first click on it sorts upwards: a, B2, b10, because 2 is less
    // than 10 and case does not matter.
    doc.sortByColumn(0);
    EXPECT_EQ(ids(doc.arrangedObjects()), (QStringList{"z", "x", "y"}));
    EXPECT_EQ(selectedIds(&doc), QStringList{"y"});
    // A second click on the same column turns the direction round.
    doc.sortByColumn(0);
    EXPECT_EQ(ids(doc.arrangedObjects()), (QStringList{"y", "x", "z"}));
    // A second controller of the same kind finds the order in the defaults, where the clicks above
    // stored it.
    BaseListViewTableController again(QVHDetailTableKind::document);
    again.restoreLayout(800);
    EXPECT_EQ(again.sort(), (S{"title", false}));
}

TEST_F(DetailList, RowButtonsActOnTheirContentAndDragsAreRefusedInTrashOrProcessing) {
    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    QVHFileListTableView* t = docs->tableView();
    bool trash = false;
    // The table asks this service for the folder, and the lambda reads the flag by reference, so
    // setting trash later changes the answer without installing a new service.
    t->services().folderType = [&trash] {
        FolderType f;
        f.bInTrash = trash;
        return f;
    };
    QList<std::pair<QString, bool>> sent;
    bool accept = true;
    // Notes the call before answering, so refused dispatches are counted in sent as well.
    docs->favoriteDispatch = [&](const QString& id, bool favorite) {
        sent.push_back({id, favorite});
        return accept;
    };
    // The titles put fav (A) before busy (B) when sorted upwards, so that sorting twice by title
    // turns the two rows round.
    QVariantMap busy = content("busy", 1, "B");
    busy.insert(QLatin1String(K::processStatusKey), qint64(1));
    QVariantMap fav = content("fav", 1, "A");
    fav.insert(QLatin1String(K::isFavoriteKey), true);
    setStored(QStringList{"fav"});
    host.setContentData({fav, busy}, QString(), false, false);
    const int image = int(docs->columnDefs().size()) - 2;
    // Cells are widgets laid over the rows in sight; they have to be placed before cellAt can
    // return one.
    t->placeCells();
    auto* star = qobject_cast<ImageChangeCellView*>(t->cellAt(0, image));
    ASSERT_TRUE(star);
    // The cell was built for row 0; the rows are re-sorted before the click: it still acts on its content.
    docs->sortByColumn(0);
    // The first sort gives A, B and the second B, A, so fav moves to row 1 while the test still
    // holds the cell built for row 0.
    docs->sortByColumn(0);
    ASSERT_EQ(docs->itemIndexes({"fav"}), QList<int>{1});
    star->pressButton(0);
    ASSERT_EQ(sent.size(), 1);
    // The press sends the opposite of the stored state: fav is a favourite, so false goes out, and
    // under the id of the cell's content, not of whatever lies in row 0 now.
    EXPECT_EQ(sent[0], std::pair(QStringLiteral("fav"), false));
    // An accepted change waits here by id until the next update fills the row from the new
    // contents.
    EXPECT_EQ(docs->_favoriteoid, QStringList{"fav"});
    // A refused dispatch queues nothing.
    accept = false;
    // This call reaches the dispatch, so sent grows to 2, but the answer false keeps the id out of
    // the queue.
    docs->cellButtonPressed("fav", cardactionType::favorite, false);
    EXPECT_EQ(docs->_favoriteoid, QStringList{"fav"});
    // A content in processing takes no favourite.
    docs->cellButtonPressed("busy", cardactionType::favorite, true);
    // Still 2, one press and one refused call: a content in processing is turned away before the
    // dispatch is asked.
    EXPECT_EQ(sent.size(), 2);
    // The next update refreshes that one row and keeps the selection.
    docs->updateContents({fav, busy}, false);
    EXPECT_TRUE(docs->_favoriteoid.isEmpty());
    EXPECT_EQ(selectedIds(docs), QStringList{"fav"});

    // Sync: sending or sent states do nothing, every other one sends.
    QStringList synced;
    docs->syncDispatch = [&](const QString& id) { synced << id; };
    // The checks return the ids to send. Here they let each content through, so what is left out
    // below is left out because of its sync state alone.
    docs->syncChecks = [](const QVariantMap& c, const std::function<void()>&) -> std::optional<QStringList> {
        return QStringList{c.value(QLatin1String(K::objectIdKey)).toString()};
    };
    QVariantList states;
    for (qint64 st : {0, 1, 2, 100, 1000}) {
        QVariantMap m = content(QStringLiteral("s%1").arg(st), 1);
        m.insert(QLatin1String(K::dataSyncStatusKey), st);
        states << m;
    }
    docs->updateContents(states, false);
    // States 1 and 2 are the ones that send nothing; 0, 100 and 1000 do, in the order pressed.
    for (qint64 st : {0, 1, 2, 100, 1000})
        docs->cellButtonPressed(QStringLiteral("s%1").arg(st), cardactionType::sync, true);
    EXPECT_EQ(synced, (QStringList{"s0", "s100", "s1000"}));
    docs->updateContents({fav, busy}, false);

    // Drags.
    EXPECT_TRUE(docs->mayDrag({fav}));
    // One content in processing holds back the whole drag, not just its own part; an empty
    // selection has nothing to drag either.
    EXPECT_FALSE(docs->mayDrag({fav, busy}));
    EXPECT_FALSE(docs->mayDrag({}));
    trash = true;
    EXPECT_FALSE(docs->mayDrag({fav}));
    // Read-only stars in the trash.
    t->viewport()->update();
    t->placeCells();
    // Filled again with the trash flag on, so that the star is built for a folder in which it can
    // be seen but not changed.
    host.setContentData({fav}, QString(), false, false);
    t->placeCells();
    if (auto* again = qobject_cast<ImageChangeCellView*>(t->cellAt(0, image)))
        EXPECT_FALSE(again->ImageButton.enabled);
}

// A press on a selected row and a move far enough drag the table's selection out: its files and its
// contents' ids, as the content lists write drags; in the trash, or with a content in processing,
// nothing is dragged.
TEST_F(DetailList, DragsCarryTheSelectionsFilesAndContentIds) {
    // The contents point at real files in a temporary folder, which is removed with its files when
    // the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.view()));
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    QVHFileListTableView* t = docs->tableView();
    bool trash = false;
    t->services().folderType = [&trash] {
        FolderType f;
        f.bInTrash = trash;
        f.bFolder = !trash;
        return f;
    };
    // Drags carry ids in the store's form.
    const auto storeId = [](int row) {
        return QStringLiteral("x-qvstore://5C0A8E2B-7D41-4F0E-9A63-2B8F1D6C4E70/Content/p%1").arg(row);
    };
    QVariantList rows;
    QStringList files;
    int row = 0;
    for (const char* id : {"a", "b", "busy"}) {
        // The counter goes up before use, so the ids end in p1 to p3 and the third row, busy, is
        // the one given processing state 1 below.
        QVariantMap m = content(storeId(++row), 1, QString::fromLatin1(id));
        const QString path = dir.filePath(QString::fromLatin1(id) + QStringLiteral(".pdf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
        m.insert(QLatin1String(K::fullPathKey), path);
        m.insert(QLatin1String(K::fileTypeKey), 1);
        m.insert(QLatin1String(K::processStatusKey), qint64(row == 3 ? 1 : 0x80000000));
        files << path;
        rows << m;
    }
    setStored(QStringList());
    host.setContentData(rows, QString(), false, false);
    QList<QStringList> carried, carriedIds;
    // Stands in for running the drag, which would wait for a drop. It reads the drag's data while
    // the drag exists and answers as if the files had been copied.
    docs->execDrag = [&](QDrag* drag) {
        carried << ContentPasteboard::fileList(drag->mimeData()).paths;
        // Absent ids are logged as "none", so a drag without the id format cannot pass for one
        // with an empty list.
        carriedIds << ContentPasteboard::contentIds(drag->mimeData()).value_or(QStringList{"none"});
        return Qt::CopyAction;
    };
    const auto dragFrom = [&](const QStringList& selected) {
        // Sets the selection through the model first. The press then lands on a row that is
        // already selected, which starts a drag of the whole selection and not a new one.
        t->clearSelection();
        for (const QString& id : selected)
            t->selectionModel()->select(t->model()->index(docs->itemIndexes({id}).value(0), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QPoint press =
            t->visualRect(t->model()->index(docs->itemIndexes({selected[0]}).value(0), 0)).center();
        QMouseEvent down(QEvent::MouseButtonPress, press, t->viewport()->mapToGlobal(press), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &down);
        // Four times the start distance, so the move counts as a drag whatever the platform's
        // threshold is.
        const QPoint far = press + QPoint(0, 4 * QApplication::startDragDistance());
        // A move has no button of its own, so the first button argument is NoButton while the held
        // buttons still contain the left one. Without that the table would see a plain hover.
        QMouseEvent moved(QEvent::MouseMove, far, t->viewport()->mapToGlobal(far), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &moved);
        // Lets go of the button each time, so that the next drag starts from an unpressed table.
        QMouseEvent up(QEvent::MouseButtonRelease, far, t->viewport()->mapToGlobal(far), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &up);
    };
    dragFrom({storeId(1), storeId(2)});
    ASSERT_EQ(carried.size(), 1);
    EXPECT_EQ(carried[0], (QStringList{files[0], files[1]}));
    EXPECT_EQ(carriedIds[0], (QStringList{storeId(1), storeId(2)}));
    dragFrom({storeId(1), storeId(3)});
    trash = true;
    dragFrom({storeId(1)});
    // Still one drag: the pair with the busy content and the one from the trash never got as far
    // as execDrag.
    EXPECT_EQ(carried.size(), 1);
}

// The row menu's commands reach the table that shows the menu: its rows are the selection, the
// trash turns delete into put back, only the card table exports card data, and the notifications
// act on a table on screen with a selection.
TEST_F(DetailList, RowCommandsReachTheirTable) {
    QStringList calls;
    QVHContentCommandServices s;
    // The checks that could stop a command all let it through here, so a call missing from the
    // list was stopped by the table or by the command itself.
    s.tutorialBlocks = [](const QString&) { return false; };
    s.scanToHold = [](const QVariantList&) { return CheckAnswer::Granted; };
    s.checkOS1015ContentAccess = [](const QVariantList&) { return true; };
    s.writeDataToPasteBoard = [&](const QVariantList& f) { calls << "copy " + ids(f).join(','); };
    s.deleteFiles = [&](const QStringList& i) { calls << "deleteFiles " + i.join(','); };
    s.openUrlSelectPanel = [&](int type, QWidget*) { calls << QStringLiteral("cardExport %1").arg(type); };
    s.openVCardSelectPanel = [&](int type, QWidget*) { calls << QStringLiteral("cardExport %1").arg(type); };
    s.currentViewMode = [] { return 1; };
    bool trash = false;
    s.folderType = [&trash] {
        FolderType f;
        f.bInTrash = trash;
        return f;
    };
    // These services are shared by the whole process, while the tables' own services are set
    // further down for each section.
    setContentCommandServices(s);
    // Puts empty services back even when an ASSERT leaves the test early. It is declared after
    // calls and trash, which the lambdas hold by reference, and so runs before those two go away.
    struct Restore {
        ~Restore() { setContentCommandServices({}); }
    } restore;

    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    BaseListViewTableController* cards = host.section(QVHDetailTableKind::card);
    QStringList tableCalls;
    for (BaseListViewTableController* section : {docs, cards}) {
        // The table's services are separate from the command services, and both need the trash
        // flag: putting files back goes through the table, deleting them through the commands.
        QVHFileListTableServices& t = section->tableView()->services();
        t.folderType = [&trash] {
            FolderType f;
            f.bInTrash = trash;
            return f;
        };
        t.backFiles = [&](const QStringList& i) { tableCalls << "back " + i.join(','); };
    }
    setStored(QStringList{"d2"});
    host.setContentData({content("d1", 1), content("d2", 1), content("k1", 3)}, QString(), false, false);
    ASSERT_EQ(selectedIds(docs), QStringList{"d2"});

    // Sends a command as the menu would, with the item's tag as its data and the table as the
    // place to start from. The result says whether something took the command, not whether it did
    // any work.
    auto send = [](BaseListViewTableController* section, const char* command, int tag = 0) {
        QAction item;
        item.setData(tag);
        return qv::appkit::CommandRouter::shared().send(QLatin1String(command), section->tableView(), &item);
    };
    EXPECT_TRUE(send(docs, ContentCommand::copy));
    EXPECT_TRUE(send(docs, ContentCommand::deleteAction));
    trash = true;
    EXPECT_TRUE(send(docs, ContentCommand::deleteAction));
    trash = false;
    // Card data goes out only from the card table.
    EXPECT_TRUE(send(docs, ContentCommand::outputCardContent, 2));
    cards->tableView()->selectRow(0);
    EXPECT_TRUE(send(cards, ContentCommand::outputCardContent, 2));
    // Also taken without effect: tag 7 opens no panel, so the list below has the export with tag 2
    // only.
    EXPECT_TRUE(send(cards, ContentCommand::outputCardContent, 7));
    EXPECT_EQ(calls, (QStringList{"copy d2", "deleteFiles d2", "cardExport 2"}));
    // The second delete, sent with the trash flag on, arrived here as a put back and not as
    // another deleteFiles.
    EXPECT_EQ(tableCalls, QStringList{"back d2"});
    // The detail tables edit no title in place.
    EXPECT_FALSE(send(docs, ContentCommand::rename));

    // Select all acts on the table holding the selection only; the list mode's data-sync reload
    // takes the sync column away.
    NotificationCenter::defaultCenter().post(QStringLiteral("SelecteAllFiles"));
    EXPECT_EQ(selectedIds(cards), QStringList{"k1"});
    EXPECT_TRUE(selectedIds(docs).isEmpty());
    docs->tableView()->selectRow(0);
    NotificationCenter::defaultCenter().post(QStringLiteral("SelecteAllFiles"));
    EXPECT_EQ(selectedIds(docs), (QStringList{"d1", "d2"}));
    const int sync = int(docs->columnDefs().size()) - 1;
    // Shown first, so that the check after the reload proves it was taken away and not hidden all
    // along.
    docs->tableView()->setColumnHidden(sync, false);
    NotificationCenter::defaultCenter().post(QStringLiteral("PCDataReload"));
    EXPECT_TRUE(docs->tableView()->isColumnHidden(sync));
}

// The card's buttons: the star at the cell's end and the shown links 35 points apart towards the
// text; in the trash no links and a star only on a favourite; typing finds a card by its name.
TEST_F(DetailList, CardButtonsPackFromTheStarAndTypingFindsNames) {
    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* cards = host.section(QVHDetailTableKind::card);
    QVHFileListTableView* t = cards->tableView();
    bool trash = false;
    t->services().folderType = [&trash] {
        FolderType f;
        f.bInTrash = trash;
        return f;
    };
    // Puts the name and the links into the nested card info, where the row's buttons and the
    // type-select look for them. The caller's map is copied, so full can be used again.
    auto card = [](const QString& id, const QString& name, const QVariantMap& info, bool favorite) {
        QVariantMap m = content(id, 3);
        QVariantMap all = info;
        all.insert(QLatin1String(K::fullNameKey), name);
        m.insert(QLatin1String(K::businessCardInfoKey), all);
        m.insert(QLatin1String(K::isFavoriteKey), favorite);
        return m;
    };
    const QVariantMap full{{QLatin1String(K::emailKey), "a@example.org"},
                           {QLatin1String(K::websiteKey), "https://example.org"},
                           {QLatin1String(K::addressKey), "1 Main Street"}};
    // Alder has all three links and no star set, Birch only a mail address and is a favourite, and
    // Cedar has neither. Together they cover full, partly filled and empty button rows.
    const QVariantList rows{card("a", "Alder", full, false),
                            card("b", "Birch", {{QLatin1String(K::emailKey), "b@example.org"}}, true),
                            card("c", "Cedar", {}, false)};
    setStored(QStringList());
    host.setContentData(rows, QString(), false, false);
    const int image = int(cards->columnDefs().size()) - 2;
    // Places the cells and then looks one up by id. The cells belong to the table and can be
    // replaced by a fill, so the result must be fetched again after each one.
    auto cellOf = [&](const QString& id) {
        t->placeCells();
        return qobject_cast<ImageChangeCellView_card*>(t->cellAt(cards->itemIndexes({id}).value(0), image));
    };
    ImageChangeCellView_card* a = cellOf("a");
    ASSERT_TRUE(a);
    // Distances are measured from the star, which keeps them free of the column's width. From left
    // to right come mail, web page, map and star, at 105, 70, 35 and 0 before it.
    const qreal x0 = a->ImageButton_favorite.frame.x();
    EXPECT_GT(x0, a->ImageButton_map.frame.x());
    EXPECT_DOUBLE_EQ(x0 - a->ImageButton_map.frame.x(), 35);
    EXPECT_DOUBLE_EQ(x0 - a->ImageButton_url.frame.x(), 70);
    EXPECT_DOUBLE_EQ(x0 - a->ImageButton_mail.frame.x(), 105);
    // Only the mail button shows: it stands right before the star.
    ImageChangeCellView_card* b = cellOf("b");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->ImageButton_map.hidden);
    EXPECT_FALSE(b->ImageButton_mail.hidden);
    // A hidden link leaves no gap: mail stands 105 before the star on Alder's card but only 35 on
    // this one.
    EXPECT_DOUBLE_EQ(b->ImageButton_favorite.frame.x() - b->ImageButton_mail.frame.x(), 35);

    // The trash shows its own list.
    trash = true;
    host.setContentData({}, QString(), false, false);
    host.setContentData(rows, QString(), false, false);
    // Both cells are looked up again, because the two fills above may have replaced the ones held
    // so far.
    a = cellOf("a");
    b = cellOf("b");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->ImageButton_mail.hidden && a->ImageButton_url.hidden && a->ImageButton_map.hidden);
    // Alder is no favourite, so in the trash its star goes away; Birch keeps its star to show the
    // state, but it takes no clicks.
    EXPECT_TRUE(a->ImageButton_favorite.hidden);
    EXPECT_FALSE(b->ImageButton_favorite.hidden);
    EXPECT_FALSE(b->ImageButton_favorite.enabled);

    // Type-select goes by the full name whatever column is current.
    t->setCurrentIndex(t->model()->index(0, 1));
    t->keyboardSearch(QStringLiteral("ced"));
    EXPECT_EQ(selectedIds(cards), QStringList{"c"});
}

// A favourite the store refused fills its row again at once: the star takes clicks again.
TEST_F(DetailList, RefusedFavouriteFillsItsRowAgain) {
    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    QVHFileListTableView* t = docs->tableView();
    // Refuses each change, as the store does when it cannot take one.
    docs->favoriteDispatch = [](const QString&, bool) { return false; };
    setStored(QStringList());
    host.setContentData({content("d1", 1)}, QString(), false, false);
    const int image = int(docs->columnDefs().size()) - 2;
    t->placeCells();
    auto* star = qobject_cast<ImageChangeCellView*>(t->cellAt(0, image));
    ASSERT_TRUE(star);
    star->pressButton(0);
    t->placeCells();
    // The cell is asked for anew and the old pointer not reused, since filling the row again may
    // have put another cell in its place.
    auto* again = qobject_cast<ImageChangeCellView*>(t->cellAt(0, image));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->ImageButton.enabled);
    EXPECT_TRUE(docs->_favoriteoid.isEmpty());

    // A data-sync press the checks refuse shows the stored state again: the button takes clicks.
    bool refusedOnce = false;
    // The checks get a callback that brings back the stored state. Returning no value means that
    // nothing is sent, which differs from returning a list of ids.
    docs->syncChecks = [&](const QVariantMap&,
                           const std::function<void()>& refused) -> std::optional<QStringList> {
        refusedOnce = true;
        refused();
        return std::nullopt;
    };
    const int syncColumn = image + 1;
    // The sync column has to be shown, as a hidden column gets no cell to press.
    t->setColumnHidden(syncColumn, false);
    t->placeCells();
    auto* sync = qobject_cast<ImageChangeCellView_sync*>(t->cellAt(0, syncColumn));
    ASSERT_TRUE(sync);
    sync->pressButton(0);
    EXPECT_TRUE(refusedOnce);
    // The button is still off right after the press, although the refusal has already been called
    // back: the row is filled again only once the event loop runs. Hence the wait that follows.
    EXPECT_FALSE(sync->syncButton.enabled);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Each round places the cells and looks the button up again, because the refill can
        // exchange the cell at any time while waiting.
        t->placeCells();
        auto* now = qobject_cast<ImageChangeCellView_sync*>(t->cellAt(0, syncColumn));
        return now && now->syncButton.enabled;
    }));
}

// A photo row shows its thumbnail file; a missing or unreadable one shows the placeholder.
TEST_F(DetailList, PhotoRowsShowTheirThumbnailOrThePlaceholder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("t.png"), broken = dir.filePath("broken.png");
    // One plain colour, so that the pixel in the middle tells the picture from the placeholder
    // however it was scaled or cropped.
    QImage red(60, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    QFile bad(broken);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closed here so that the text is on disk before the list tries to read the file as a picture.
    bad.close();

    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* photos = host.section(QVHDetailTableKind::photo);
    QVariantList rows;
    for (const auto& [id, path] :
         {std::pair{"p1", png}, std::pair{"p2", broken}, std::pair{"p3", QString()}}) {
        QVariantMap m = content(QLatin1String(id), 2);
        // p3 gets no thumbnail key at all, while p2 has one that leads to a file which cannot be
        // decoded. Both must end in the same placeholder.
        if (!path.isEmpty()) m.insert(QLatin1String(K::thumbnailKey), path);
        rows << m;
    }
    setStored(QStringList());
    host.setContentData(rows, QString(), false, false);
    QVHFileListTableView* t = photos->tableView();
    t->placeCells();
    // The picture is in column 0. A missing cell gives a null image, which the assertions below
    // catch before any pixel is read.
    auto imageOf = [&](const char* id) {
        auto* cell =
            qobject_cast<PhotosCellView*>(t->cellAt(photos->itemIndexes({QLatin1String(id)}).value(0), 0));
        return cell ? cell->image : QImage();
    };
    // p3 has no thumbnail, so its picture serves as the known placeholder that p2 is compared with
    // as a whole.
    const QImage shown = imageOf("p1"), placeholder = imageOf("p3");
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_NE(placeholder.pixelColor(placeholder.width() / 2, placeholder.height() / 2), QColor(Qt::red));
    EXPECT_EQ(imageOf("p2"), placeholder);
}

TEST_F(DetailList, ReceiptHeaderMenuFollowsLanguageAndTaxSettings) {
    // The tax settings live in a defaults domain of their own. The fixture clears only the
    // standard one, so this test has to remove its key itself at the end.
    Defaults home(QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuSetting"));
    home.setValue("Common", QVariantMap{{"TaxSettings",
                                         QVariantList{QVariantMap{{"ShowTax", 1}, {"TaxName", "Levy A"}},
                                                      QVariantMap{{"ShowTax", 0}, {"TaxName", "Levy B"}}}}});
    // Picks the tax entries by their object name, because their visible text is whatever the user
    // called the tax.
    const auto shownTaxItems = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (a->objectName().startsWith("Tax_") && a->isVisible()) out << a->text();
        return out;
    };
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese);
        // Set before the controller is built, as the menu depends on the language: Japanese has
        // one entry more, 26 against 25.
        QLocale::setDefault(japanese ? QLocale(QLocale::Japanese, QLocale::Japan)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        BaseListViewTableController receipt(QVHDetailTableKind::receipt);
        receipt.restoreLayout(636);
        QMenu* menu = receipt.columnMenu();
        EXPECT_EQ(menu->actions().size(), japanese ? 26 : 25);
        EXPECT_EQ(menu->actions().first()->objectName(), QStringLiteral("RecType"));
        // Levy B has ShowTax 0, so its entry is in the menu but not visible.
        EXPECT_EQ(shownTaxItems(menu), QStringList{"Levy A"});
        // Vendor, date and amount cannot be hidden.
        for (QAction* a : menu->actions())
            if (a->isVisible())
                EXPECT_EQ(a->isEnabled(),
                          !QStringList({"Vendor", "ReceiptDate", "Amount"}).contains(a->objectName()))
                    << a->objectName().toStdString();
        // A hidden tax slot stays hidden; the shown one can be shown and is titled by its setting.
        receipt.setColumnHidden("Tax_GST", false);
        // Column 10 is the first tax slot and column 11 the second; both are addressed by position
        // below.
        EXPECT_EQ(receipt.tableView()->model()->headerData(10, Qt::Horizontal).toString(),
                  QStringLiteral("Levy A"));
        // The tax column comes in before the payment method, so the last shown column, and with it
        // the stretching one, stays the same.
        EXPECT_EQ(receipt.stretchingColumn(), QStringLiteral("PaymentMethod"));
    }
    // The default locale holds for the whole process and would otherwise change how later tests
    // sort and format.
    QLocale::setDefault(QLocale::c());

    // The preferences rename the first tax and stop showing it: the next fill retitles the column
    // and takes it away; the second slot keeps its title.
    ListViewController host;
    host.view()->resize(700, 500);
    BaseListViewTableController* receipts = host.section(QVHDetailTableKind::receipt);
    host.setContentData({content("r1", 4)}, QString(), false, false);
    receipts->setColumnHidden("Tax_GST", false);
    // The list now has a single entry, so there is nothing to say about the second slot, and its
    // title stays Levy B.
    home.setValue("Common", QVariantMap{{"TaxSettings",
                                         QVariantList{QVariantMap{{"ShowTax", 0}, {"TaxName", "Levy C"}}}}});
    // The settings are read again with a fill, not when they are written; the same content is
    // enough to bring the change in.
    host.setContentData({content("r1", 4)}, QString(), false, false);
    EXPECT_EQ(receipts->tableView()->model()->headerData(10, Qt::Horizontal).toString(),
              QStringLiteral("Levy C"));
    EXPECT_EQ(receipts->tableView()->model()->headerData(11, Qt::Horizontal).toString(),
              QStringLiteral("Levy B"));
    EXPECT_TRUE(receipts->tableView()->isColumnHidden(10));
    home.remove("Common");
}

TEST_F(DetailList, ReceiptCodesShowTheirNamesAndAmountsTheCurrencyStyle) {
    struct Case {
        double amount;
        const char* currency;
        const char* language;
        QLocale locale;
        const char* want;
    };
    const QLocale en(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
    // Decimals depend on currency and language together: yen in Japanese has none, yen in English
    // has two. The separators come from the locale, and -0.001 rounds to 0.00 without keeping its
    // minus sign.
    for (const Case& c :
         {Case{-1234, "JPY", "ja-JP", en, "-1,234"}, Case{-1234, "KRW", "ko-KR", en, "-1,234"},
          Case{-1234, "JPY", "en-US", en, "-1,234.00"}, Case{1234.5, "USD", "ja-JP", en, "1,234.50"},
          Case{1234567.5, "EUR", "de-DE", de, "1.234.567,50"}, Case{-0.001, "USD", "en-US", en, "0.00"}})
        EXPECT_EQ(QVHDetailColumns::amountText(c.amount, c.currency, c.language, c.locale),
                  QLatin1String(c.want))
            << c.currency << " " << c.language;

    // The export context is shared by the process, so it is copied here and put back at the end of
    // the test.
    CardReceiptExportContext saved = cardReceiptExportContext();
    CardReceiptExportContext fake = saved;
    const auto option = [](const char* code, const char* value) {
        return QVariant(QVariantMap{{"code", code}, {"value", value}});
    };
    fake.optionRecords = [&](const QString& slice) -> std::optional<QVariantList> {
        // The code v1 appears twice with different names; the first entry is the one that counts.
        if (slice == "Vendors")
            return QVariantList{option("v1", "Zeta Market"), option("v2", "Alpha Foods"),
                                option("v1", "Later Name")};
        // Categories are nested: a subcategory is found only among the children of its own parent,
        // so s1 has a name under c1 and none under c2.
        if (slice == "Categorys")
            return QVariantList{
                QVariantMap{
                    {"code", "c1"}, {"value", "Travel"}, {"children", QVariantList{option("s1", "Taxi")}}},
                QVariantMap{
                    {"code", "c2"}, {"value", "Meals"}, {"children", QVariantList{option("s2", "Lunch")}}}};
        return std::nullopt;
    };
    setCardReceiptExportContext(fake);
    EXPECT_EQ(QVHDetailColumns::optionName("Vendors", "v1"), QStringLiteral("Zeta Market"));
    EXPECT_EQ(QVHDetailColumns::optionName("Vendors", "v9"), std::nullopt);
    EXPECT_EQ(QVHDetailColumns::optionName("Categorys", "s1", "c1"), QStringLiteral("Taxi"));
    EXPECT_EQ(QVHDetailColumns::optionName("Categorys", "s1", "c2"), std::nullopt);
    // This list does not exist at all, which gives no name just as an unknown code does.
    EXPECT_EQ(QVHDetailColumns::optionName("Taxtypes", "t1"), std::nullopt);

    // Vendors sort by their shown names, unknown codes by the code; the cells show the names.
    BaseListViewTableController receipt(QVHDetailTableKind::receipt);
    receipt.restoreLayout(636);
    const auto rec = [](const char* id, const char* vendor, double amount) {
        return QVariant(QVariantMap{
            {"objectId", id},
            {"docType", 4},
            {"receiptInfo", QVariantMap{{"vendor", vendor}, {"amount", amount}, {"currencySign", "USD"}}}});
    };
    receipt.updateContents({rec("a", "v1", 3), rec("b", "v2", 20), rec("c", "b-code", 1)}, false);
    // The sort keys are Zeta Market for a, Alpha Foods for b and the bare code b-code for c, so
    // the order is b, c, a. Sorted by the codes alone, c would come first.
    EXPECT_EQ(ids(receipt.arrangedObjects()), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(receipt.model()->index(0, 0).data().toString(), QStringLiteral("Alpha Foods"));
    // An unknown code is used for sorting but is not shown: the cell stays empty.
    EXPECT_EQ(receipt.model()->index(1, 0).data().toString(), QString());
    // Column 8 is the amount. The numbers sort by value as 1, 3, 20, which gives c, a, b.
    receipt.sortByColumn(8);
    EXPECT_EQ(ids(receipt.arrangedObjects()), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(receipt.model()->index(2, 8).data().toString(), QStringLiteral("20.00"));
    // Typing finds a receipt by its vendor's shown name; an unknown code finds nothing.
    QVHFileListTableView* t = receipt.tableView();
    // Rows are counted in the current order by amount, so row 2 is b with its vendor's name and
    // row 0 is c with the unknown code.
    EXPECT_EQ(t->typeSelectString(2), QStringLiteral("Alpha Foods"));
    EXPECT_EQ(t->typeSelectString(0), QString());
    t->keyboardSearch(QStringLiteral("zet"));
    EXPECT_EQ(ids(t->getSelectedFiles()), QStringList{"a"});
    setCardReceiptExportContext(saved);
}

TEST_F(DetailList, ContentsInProcessingShowPlaceholders) {
    const auto saved = routesLocalizer();
    // Returns the key itself, so the cases can name the text they expect without depending on a
    // translation.
    routesLocalizer() = [](const QString& key) { return key; };
    const QList<QVHDetailColumn> docColumns = QVHDetailColumns::columns(QVHDetailTableKind::document);
    const QList<QVHDetailColumn> cardColumns = QVHDetailColumns::columns(QVHDetailTableKind::card);
    // The states are bits and can be set together; which one decides the placeholder is what the
    // cases below settle.
    const qint64 feedback = 0x40, ai = 0x400, scan = 0x10000, import = 0x40000, typeChange = 0x400000;
    // Minute and second have one digit each, to show that the title made from the scan time fills
    // them up to two: 14:05:09 becomes 140509.
    const QDateTime scanned(QDate(2026, 12, 29), QTime(14, 5, 9), QTimeZone::utc());
    const auto doc = [&](qint64 state) {
        return QVariantMap{{"title", "Minutes"},
                           {"processStatus", state},
                           {"scanInfo", QVariantMap{{"createDate", scanned}}}};
    };
    // No value in want means that the row shows its normal cell text; an empty string means that
    // the placeholder is there but blank.
    struct Case {
        QVHDetailTableKind kind;
        int column;
        QVariantMap content;
        std::optional<QString> want;
    };
    // Feedback wins over the other states, an import shows the real title, and AI comes next. A
    // scan alone gives the document its time as a title but leaves the card blank. Columns other
    // than the title are blank, and the high bit switches placeholders off.
    const QList<Case> cases = {
        {QVHDetailTableKind::document, 0, doc(feedback | ai | scan), "IDS_State_Feedbacking"},
        {QVHDetailTableKind::document, 0, doc(import | ai), "Minutes"},
        {QVHDetailTableKind::document, 0, doc(typeChange | ai), "IDS_OMBRA_AIOCR_Handle_Title"},
        {QVHDetailTableKind::document, 0, doc(scan), "20261229140509"},
        {QVHDetailTableKind::document, 0, doc(0), "IDS_State_Recogning"},
        {QVHDetailTableKind::document, 2, doc(scan), ""},
        {QVHDetailTableKind::document, 0, doc(0x80000000LL | scan), std::nullopt},
        {QVHDetailTableKind::card, 0, doc(ai), "IDS_OMBRA_AIOCR_Handle_Title"},
        {QVHDetailTableKind::card, 0, doc(scan), ""},
        {QVHDetailTableKind::card, 0, doc(0), "IDS_State_Recogning"},
        {QVHDetailTableKind::card, 2, doc(feedback), ""},
        {QVHDetailTableKind::photo, 1, doc(0), std::nullopt},
    };
    for (const Case& c : cases) {
        // The photo case borrows the document columns. Photos get no placeholder, so the column
        // passed in makes no difference to the result.
        const QList<QVHDetailColumn>& cols = c.kind == QVHDetailTableKind::card ? cardColumns : docColumns;
        EXPECT_EQ(QVHDetailColumns::processingText(c.kind, cols[c.column], c.content), c.want)
            << int(c.kind) << " " << c.content.value("processStatus").toLongLong();
    }
    routesLocalizer() = saved;
}

TEST_F(DetailList, OpenWithListsOnlyApplicationsTakingEveryContent) {
    const auto app = [](const QString& bundle, qint64 format, qint64 type = 2) {
        profiles::QVDisplayAppObject a;
        a.ApplicationBundle = bundle;
        a.SupportFormat = format;
        a.ApplicationType = type;
        return a;
    };
    // Without a file type the key is left out entirely, which the filter treats differently from a
    // type it does not know.
    const auto file = [](std::optional<int> fileType, int docType) {
        QVariantMap m{{QLatin1String(K::docTypeKey), docType}};
        if (fileType) m.insert(QLatin1String(K::fileTypeKey), *fileType);
        return QVariant(m);
    };
    const QString suite = QLatin1String(qv::kSuitePrefix);
    const QString outside = QStringLiteral("com.abbyy.FineReader for Quvindra");
    const QVariant pdfDoc = file(1, 1), jpegPhoto = file(2, 2), pdfCard = file(1, 3), other = file(4, 1),
                   untyped = file(std::nullopt, 1);
    // outsideValid says whether the outside product counts as complete; taken is the answer
    // expected for the whole list of files.
    struct Case {
        profiles::QVDisplayAppObject app;
        QVariantList files;
        bool outsideValid;
        bool taken;
    };
    // One content the application cannot take refuses the whole list, and an empty list is taken.
    // In these cases format 0 takes PDF and JPEG, 1 PDF of any kind, 2 the JPEG photo and 3 only a
    // card in PDF.
    const QList<Case> cases = {
        {app("org.example.viewer", 0), {pdfDoc, jpegPhoto}, false, true},
        {app("org.example.viewer", 1), {pdfDoc, jpegPhoto}, false, false},
        {app("org.example.viewer", 1), {pdfDoc, pdfCard}, false, true},
        {app("org.example.painter", 2), {jpegPhoto}, false, true},
        {app("org.example.painter", 2), {pdfDoc}, false, false},
        {app("org.example.cards", 3), {pdfCard}, false, true},
        {app("org.example.cards", 3), {pdfCard, pdfDoc}, false, false},
        // File type 4 is taken by nothing.
        {app("org.example.viewer", 0), {pdfDoc, other}, false, false},
        // Never-listed entries and type 3 are refused even for contents without a file type.
        {app(suite + ".ScanToQVDazu", 0), {untyped}, false, false},
        {app(QLatin1String(qv::kSecondPrefix) + ".MailSendApp", 0), {pdfDoc}, false, false},
        {app("org.example.viewer", 0, 3), {untyped}, false, false},
        {app("org.example.viewer", 1), {untyped}, false, true},
        // Conversions: PDF documents only, the suite's or the outside product's by its validity.
        {app(suite + ".WordBridge", 0), {pdfDoc}, false, true},
        {app(suite + ".WordBridge", 0), {pdfDoc}, true, false},
        {app(suite + ".ExcelBridge", 0), {pdfCard}, false, false},
        {app(outside + ".WordBridge", 0), {pdfDoc}, true, true},
        {app(outside + ".WordBridge", 0), {pdfDoc}, false, false},
        {app(outside + ".PowerPointBridge", 0), {jpegPhoto}, true, false},
        {app("org.example.viewer", 1), {}, false, true},
    };
    // Each case is a plain call without shared state, so cases can be added or reordered freely.
    for (const Case& c : cases)
        EXPECT_EQ(isAppSupportingAll(c.app, c.files, c.outsideValid), c.taken)
            << c.app.ApplicationBundle.toStdString() << " format " << c.app.SupportFormat;

    // The outside product is valid with exactly its four applications.
    QList<QVDisplayAppObjectPtr> four;
    // The product itself and its three conversions. Three of the four are not enough, and a fifth
    // application of another name makes the set invalid too.
    for (const QString& id :
         {outside, outside + ".WordBridge", outside + ".ExcelBridge", outside + ".PowerPointBridge"})
        four << QVDisplayAppObjectPtr::create(app(id, 0));
    EXPECT_TRUE(isOutsideOcrValid(four));
    EXPECT_FALSE(isOutsideOcrValid(four.mid(0, 3)));
    four << QVDisplayAppObjectPtr::create(app("org.example.viewer", 0));
    EXPECT_FALSE(isOutsideOcrValid(four));
}

// The fixture for the golden pictures: it fixes whatever would change pixels from one machine to
// another, namely resolution, scale, style, font, pointer and stored defaults.
class DetailListScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt reads both variables when the application starts, so they have to be set before
        // testApp creates it.
        qputenv("QT_FONT_DPI", "96");
        qputenv("QT_SCALE_FACTOR", "1");
        // Comes before the application is created, because that is when it connects to a display.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazucontentlist_detail_tests");
        saved_ = routesLocalizer();
        // The pictures show real texts, so the keys go through the translated strings here. The
        // localizer in use before is kept for TearDown.
        routesLocalizer() = [](const QString& key) { return qv::strings::localizedString(key); };
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        // Sends the pointer far off, so that no row or button is drawn as hovered.
        QCursor::setPos(QPoint(4000, 4000));
        for (const QString& key : Defaults::standard()->dictionaryRepresentation().keys())
            Defaults::standard()->remove(key);
    }
    // Localizer, palette and layout direction belong to the whole process, so they are put back
    // for the tests that follow.
    void TearDown() override {
        routesLocalizer() = saved_;
        QApplication::setPalette(qv::testing::windowPalette(false));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    std::function<QString(const QString&)> saved_;
};

TEST_F(DetailListScreenshot, FourSectionsPinnedHeaderCollapsedLightDarkArabic) {
    struct Case {
        bool dark, arabic, scrolled;
        const char* golden;
    };
    // Each round builds a new host under its own palette and direction, so that no widget carries
    // colours or mirroring over from the picture before.
    for (const Case& c :
         {Case{false, false, false, "detail-list-light"}, Case{true, false, false, "detail-list-dark"},
          Case{false, true, false, "detail-list-arabic"}, Case{false, false, true, "detail-list-pinned"}}) {
        SCOPED_TRACE(c.golden);
        QApplication::setPalette(qv::testing::windowPalette(c.dark));
        QApplication::setLayoutDirection(c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ListViewController host;
        QWidget* view = host.view();
        // The pinned case is made lower, 260 against 420, so that the contents do not fit and
        // there is something to scroll.
        view->resize(640, c.scrolled ? 260 : 420);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        QVariantList contents;
        // The documents lie one day apart. The default order has the newest first, so Minutes 4
        // stands at the top of the picture.
        for (int i = 0; i < 4; ++i) {
            QVariantMap d = content(QStringLiteral("d%1").arg(i), 1, QStringLiteral("Minutes %1").arg(i + 1));
            d.insert("documentInfo", QVariantMap{{"documentDate", QDateTime(QDate(2026, 3, 1 + i),
                                                                            QTime(9, 0), QTimeZone::utc())}});
            contents << d;
        }
        for (int i = 0; i < 3; ++i)
            contents << QVariantMap{
                {"objectId", QStringLiteral("k%1").arg(i)},
                {"contentId", "c"},
                {"docType", 3},
                {"businessCardInfo", QVariantMap{{"fullName", QStringLiteral("Person %1").arg(i)},
                                                 {"company", QStringLiteral("Company %1").arg(char('A' + i))},
                                                 {"department", "Sales"}}}};
        // The vendors are stored as the codes v0 and v1, which the option records set below turn
        // into shop names in the picture.
        for (int i = 0; i < 2; ++i)
            contents << QVariantMap{{"objectId", QStringLiteral("r%1").arg(i)},
                                    {"contentId", "c"},
                                    {"docType", 4},
                                    {"receiptInfo", QVariantMap{{"vendor", QStringLiteral("v%1").arg(i)},
                                                                {"amount", 1200.5 * (i + 1)},
                                                                {"tax", 1.25 * (i + 1)}}}};
        contents << content("p0", 2, "Holiday");
        CardReceiptExportContext shown = cardReceiptExportContext();
        shown.optionRecords = [](const QString& slice) -> std::optional<QVariantList> {
            if (slice != "Vendors") return std::nullopt;
            return QVariantList{QVariantMap{{"code", "v0"}, {"value", "Corner Store"}},
                                QVariantMap{{"code", "v1"}, {"value", "Book Shop"}}};
        };
        setCardReceiptExportContext(shown);
        // Gives each picture one selected row, the document d1.
        setStored(QStringList{"d1"});
        host.setContentData(contents, QString(), false, false);
        if (c.scrolled) {
            host.section(QVHDetailTableKind::receipt)->disclose();
            // The collapse runs over time; scrolling or taking the picture before it ends would
            // catch the list at some height in between.
            QTest::qWaitFor(
                [&] { return host.section(QVHDetailTableKind::receipt)->tableView()->height() == 0; });
            host.scrollView()->verticalScrollBar()->setValue(60);
        }
        // Layout requests are posted events that can lead to further ones, hence a few rounds
        // before the pinned header is placed.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // Called after the layout has come to rest, because the header's place follows from the
        // final heights and the scroll position.
        host.reflectScrolled();
        // The floating copy may show only once the list has been scrolled; in the other three
        // pictures it would lie over the real header.
        EXPECT_EQ(host.section(QVHDetailTableKind::document)->floatingHeader()->isVisible(), c.scrolled);
        // Passes a function and not a picture, so that the comparison can grab the view again
        // until it has settled.
        qv::testing::compareWithGoldenOnceSettled([&] { return view->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
}

// The receipt table of the invoice mode with the two taxes the settings show.
TEST_F(DetailListScreenshot, InvoiceTableWithTwoTaxColumns) {
    QApplication::setPalette(qv::testing::windowPalette(false));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    Defaults home(QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuSetting"));
    home.setValue("Common", QVariantMap{{"TaxSettings",
                                         QVariantList{QVariantMap{{"ShowTax", 1}, {"TaxName", "Levy A"}},
                                                      QVariantMap{{"ShowTax", 1}, {"TaxName", "Levy B"}}}}});
    // Turned on before the host is built, so that the receipt section takes its title from the
    // invoice mode.
    homeFlags().isCondorEZRAdd = [] { return true; };
    {
        // The host lives in a block of its own and is gone before the mode and the tax settings
        // are taken back below.
        ListViewController host;
        QWidget* view = host.view();
        view->resize(900, 160);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        QVariantList contents;
        for (int i = 0; i < 2; ++i)
            contents << QVariantMap{{"objectId", QStringLiteral("r%1").arg(i)},
                                    {"contentId", "c"},
                                    {"docType", 4},
                                    {"receiptInfo", QVariantMap{{"amount", 1200.5 * (i + 1)},
                                                                {"tax", 1.25 * (i + 1)},
                                                                {"gst", 0.75 * (i + 1)},
                                                                {"pst", 0.5 * (i + 1)}}}};
        setStored(QStringList());
        host.setContentData(contents, QString(), false, false);
        BaseListViewTableController* receipts = host.section(QVHDetailTableKind::receipt);
        EXPECT_EQ(receipts->headerTitle(),
                  qv::strings::localizedString("IDS_SidebarItem_Name_ReceiptInvoice"));
        // Both tax columns are switched on by hand: ShowTax makes a tax available, but the column
        // itself starts hidden.
        receipts->setColumnHidden("Tax_GST", false);
        receipts->setColumnHidden("Tax_PST", false);
        // A tax is titled by the user's name for it, taken as it is.
        EXPECT_EQ(receipts->tableView()->model()->headerData(10, Qt::Horizontal).toString(),
                  QStringLiteral("Levy A"));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        qv::testing::compareWithGoldenOnceSettled([&] { return view->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), "detail-list-invoice");
    }
    // The flag is shared by the process; it is cleared and the flags reset, so that later tests
    // see the normal receipt mode.
    homeFlags().isCondorEZRAdd = nullptr;
    resetHomeFlags();
    // The fixture clears only the standard defaults, so the tax settings in this separate domain
    // have to be removed here.
    home.remove("Common");
}

} // namespace
} // namespace qv::dazu
