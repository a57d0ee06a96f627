// The metadata table and its base offscreen: the pane's height, the menu commands over scripted
// content-list services, click reports, the Space bar, Select All, the focus fields, the focus after a
// reload and the wheel.
#include "dazu/meta/QVHMetaInfoTableBaseVC.h"
#include "dazu/meta/QVHMetaInfoTableView.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// Builds the application once, on the first call, and hands back the same pointer afterwards. It
// is not deleted, so it outlasts the widgets the tests create.
QApplication* app() {
    static QApplication* a = [] {
        // Has to precede the constructor below, which picks the platform plugin from this
        // variable; set later, it would have no effect and the tests would need a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for its whole life, so these are
        // static rather than locals of the lambda.
        static int argc = 1;
        static char name[] = "qvdazumeta_table_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Initialising this at namespace scope builds the application before main runs, and so before a
// test body creates its first widget, which Qt requires.
QApplication* const kApp = app();

// Three rows of a label and a field; per-row heights when asked.
class Pane : public QVHMetaInfoTableBaseVC {
public:
    // Without an argument heightOfRow answers nullopt, and the height then comes from the table's
    // fixed rowHeight; with one, that height is answered for every row.
    explicit Pane(std::optional<double> perRow = std::nullopt) : perRow_(perRow) {
        myContentArray = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    }
    std::optional<double> heightOfRow(int) const override { return perRow_; }
    // Column 0 gives a plain label, any other column a focus field tied to the table. Each call
    // makes new widgets without a parent, so a reload gets different objects for the same cell.
    QWidget* viewFor(QVHMetaInfoTableView* table, int column, int row) override {
        if (column == 0) return new QLabel(QStringLiteral("label %1").arg(row));
        auto* field = new SelectAllOnFocusTextfield(QStringLiteral("value %1").arg(row));
        field->tableview = table;
        return field;
    }

private:
    std::optional<double> perRow_;
};
// The same rows, each value field inside a cell of its own, as the panes' cells hold theirs.
class CellPane : public Pane {
public:
    // Here viewAt(1, row) yields the wrapping cell, not the field, so tests reach the field
    // through findChild.
    QWidget* viewFor(QVHMetaInfoTableView* table, int column, int row) override {
        QWidget* view = Pane::viewFor(table, column, row);
        if (column == 0) return view;
        auto* cell = new QWidget;
        (new QVBoxLayout(cell))->addWidget(view);
        cell->layout()->setContentsMargins(0, 0, 0, 0);
        return cell;
    }
};

// Scripted services: what the commands asked for.
struct Services {
    // The lambdas below read these flags when a command runs, so a test can flip one between two
    // commands without installing the services again.
    bool trash = false, ai = false, held = false, renameAllowed = true;
    QStringList calls;
    // The installed lambdas capture this object, so it must stay where it is and live until its
    // destructor takes them out.
    Services() {
        QVHContentCommandServices s;
        s.folderType = [this] {
            FolderType f;
            f.bInTrash = trash;
            return f;
        };
        s.globalSelection = [] { return QVariantList{QVariantMap{{"docType", 1}}}; };
        s.storedSelectionIds = [] { return QStringList{QStringLiteral("id1")}; };
        s.isHasAIOcrContent = [this](const QVariantList&) { return ai; };
        s.isDataSync = [] { return false; };
        s.tutorialBlocks = [](const QString&) { return false; };
        // The held flag selects the refusal, which makes the commands show a sheet instead of
        // acting.
        s.scanToHold = [this](const QVariantList&) {
            return held ? CheckAnswer::Refused : CheckAnswer::Granted;
        };
        s.contentMainWindow = [this] { return static_cast<QObject*>(&window); };
        s.showSheet = [this](QObject*, const QString& key) { calls << QStringLiteral("sheet ") + key; };
        s.validateBeforeRename = [this](const QVariantList&) { return renameAllowed; };
        s.backFiles = [this](const QStringList& ids) { calls << QStringLiteral("back ") + ids.join(','); };
        s.deleteFiles = [this](const QStringList& ids) {
            calls << QStringLiteral("delete ") + ids.join(',');
        };
        setContentCommandServices(s);
    }
    // Installs an empty set, so no lambda pointing to this object remains for the next test.
    ~Services() { setContentCommandServices({}); }
    QObject window;
};

// Records the watched notifications in the order they are posted. The observers capture this
// object, so the destructor removes each by its token.
struct Posted {
    QStringList names;
    std::vector<qv::ObserverToken> tokens;
    explicit Posted(const QStringList& watched) {
        for (const QString& name : watched)
            tokens.push_back(qv::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const qv::Notification& n) { names << n.name; }));
    }
    ~Posted() {
        for (auto t : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(t);
    }
};

} // namespace

// Heights lose their fraction only at the end of the sum or at the start, depending on where the
// row height comes from; the three panes pin down each path.
TEST(MetaTable, TheOpenHeightFromHeaderAndRows) {
    Pane header;
    header.tableView->headerHeight = 23.5;
    header.viewDidLoad();
    // 23.5 is cut, not rounded to 24, and viewDidLoad alone sets both values, with no call of
    // adjustConstraint.
    EXPECT_EQ(header.heightConstant(), 23);
    EXPECT_EQ(header.savedDefaultHeight, 23);

    Pane perRow(20.6);
    perRow.tableView->rowHeight = 20.6;
    perRow.viewDidLoad();
    perRow.adjustConstraint(3);
    // The fraction is kept until the rows are summed: cutting each row first would give 3 x 22 =
    // 66.
    EXPECT_EQ(perRow.savedDefaultHeight, 67); // 3 x (20.6 + 2) = 67.8

    Pane fixed;
    fixed.tableView->rowHeight = 20.6;
    fixed.viewDidLoad();
    fixed.adjustConstraint(3);
    // The fixed height is cut before it is multiplied: multiplying first would give 61.8 and so
    // 61.
    EXPECT_EQ(fixed.savedDefaultHeight, 60); // 20 x 3, no spacing
}

TEST(MetaTable, MenuCommandsActOnTheWindowsSelection) {
    Services services;
    Pane pane;
    auto* defaults = qv::Defaults::standard();
    struct Case {
        // An empty optional leaves the key unset, which differs from 0: an unset index list allows
        // renaming even in view mode 1, while index list 0 forbids it. Index list 3 allows it only
        // with view mode 0 in these cases.
        std::optional<int> indexList, viewMode;
        bool allowed, enabled;
    };
    for (const Case& c :
         {Case{std::nullopt, std::nullopt, true, true}, Case{std::nullopt, std::nullopt, false, false},
          Case{0, std::nullopt, true, false}, Case{2, 0, true, false}, Case{3, 1, true, false},
          Case{3, 0, true, true}, Case{std::nullopt, 1, true, true}}) {
        // Both keys are cleared for each case because the defaults are shared; otherwise the 3 and
        // 1 of one case could decide a later one whose values are unset.
        defaults->remove(QStringLiteral("currentIndexListModeTagKey"));
        defaults->remove(QStringLiteral("currentViewModeTag"));
        if (c.indexList) defaults->setValue(QStringLiteral("currentIndexListModeTagKey"), *c.indexList);
        if (c.viewMode) defaults->setValue(QStringLiteral("currentViewModeTag"), *c.viewMode);
        services.renameAllowed = c.allowed;
        EXPECT_EQ(pane.validateUserInterfaceItem(QStringLiteral("rename:"), nullptr), c.enabled)
            << c.indexList.value_or(-1) << " " << c.viewMode.value_or(-1) << " " << c.allowed;
    }
    defaults->remove(QStringLiteral("currentIndexListModeTagKey"));
    defaults->remove(QStringLiteral("currentViewModeTag"));

    // Unhandled actions are enabled; submenu parents change nothing.
    EXPECT_TRUE(pane.validateUserInterfaceItem(QStringLiteral("sendToMail:"), nullptr));
    EXPECT_TRUE(pane.validateUserInterfaceItem(QStringLiteral("someOtherAction:"), nullptr));
    pane.perform(QStringLiteral("output:"), nullptr);
    EXPECT_TRUE(services.calls.isEmpty());

    // delete: restores in the trash and deletes elsewhere; a scan-to hold shows the sheet only.
    services.trash = true;
    pane.perform(QStringLiteral("delete:"), nullptr);
    services.trash = false;
    pane.perform(QStringLiteral("delete:"), nullptr);
    // Trash is off again by now, so without the hold this third call would add a second "delete
    // id1".
    services.held = true;
    pane.perform(QStringLiteral("delete:"), nullptr);
    EXPECT_EQ(services.calls, (QStringList{"back id1", "delete id1", "sheet IDS_Scan_Edit_Failed"}));
    // The command router finds the pane from a widget inside it.
    EXPECT_EQ(qv::appkit::CommandRouter::shared().target(QStringLiteral("copy:"), pane.tableView), &pane);
}

TEST(MetaTable, ClicksSpaceAndSelectAll) {
    Services services;
    QWidget window;
    // The layout gives the pane to the window, which destroys it at the end of the test. Services
    // is declared first, so it is still installed at that point.
    auto* pane = new Pane;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(pane);
    pane->viewDidLoad();
    pane->adjustConstraint(3);
    window.resize(300, 120);
    window.show();
    pane->tableView->reloadData();
    // Lets the pending layout run, so the cells have their final geometry before clicks are aimed
    // at fixed points.
    QCoreApplication::processEvents();
    QVHMetaInfoTableView* table = pane->tableView;

    // Without a receiver a click does nothing; with one, cells report (column, row), -1 elsewhere.
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(5, 5));
    std::vector<std::pair<int, int>> clicks;
    table->clickedevent = [&](int column, int row) { clicks.emplace_back(column, row); };
    QTest::mouseClick(table->viewAt(1, 2), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(5, 21)); // between two rows
    // A click in the gap still reports its column, 0 at x = 5; only the row becomes -1. The click
    // made before the receiver was set is not delivered late.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 2}, {0, -1}}));

    Posted posted({QStringLiteral("OpenTogglePreviewPanel"), QStringLiteral("SelecteAllFiles"),
                   QStringLiteral("CloudSelectAllFromMetaInfo")});
    struct Key {
        Qt::KeyboardModifiers modifiers;
        bool toggles;
    };
    // Shift and Alt leave the Space bar working, whereas Control and Meta turn it off.
    for (const Key& k : {Key{Qt::NoModifier, true}, Key{Qt::ShiftModifier, true}, Key{Qt::AltModifier, true},
                         Key{Qt::ControlModifier, false}, Key{Qt::MetaModifier, false}}) {
        posted.names.clear();
        QTest::keyClick(table, Qt::Key_Space, k.modifiers);
        EXPECT_EQ(posted.names.size(), k.toggles ? 1 : 0) << int(k.modifiers);
    }
    posted.names.clear();
    services.trash = true;
    QTest::keyClick(table, Qt::Key_Space);
    services.trash = false;
    services.held = true;
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_TRUE(posted.names.isEmpty());
    // The single entry shows that Space in the trash is ignored silently, while a hold answers
    // with the sheet.
    EXPECT_EQ(services.calls, QStringList{"sheet IDS_Scan_Edit_Failed"});

    QTest::keySequence(table, QKeySequence::SelectAll);
    // This key switches which notification Select All posts: the shortcut above runs without it,
    // the direct call below with it.
    qv::Defaults::standard()->setValue(QStringLiteral("isQcloud"), true);
    table->selectAll();
    qv::Defaults::standard()->remove(QStringLiteral("isQcloud"));
    EXPECT_EQ(posted.names, (QStringList{"SelecteAllFiles", "CloudSelectAllFromMetaInfo"}));

    // Tab runs through the value fields of all rows.
    auto nextTab = [](QWidget* w) {
        // The focus chain is a ring that also holds widgets Tab skips, such as the labels, so the
        // loop walks on to the next one that accepts Tab. It ends at the latest on the starting
        // field.
        QWidget* next = w->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    EXPECT_EQ(nextTab(table->viewAt(1, 0)), table->viewAt(1, 1));
    EXPECT_EQ(nextTab(table->viewAt(1, 1)), table->viewAt(1, 2));
}

// A reload that replaces the field holding the focus (as the one that follows a field's Return does)
// leaves the focus to the table once the old cell is gone, unless another widget took it meanwhile;
// a reload of other rows leaves the focused field as it is.
TEST(MetaTable, AReloadOfTheFocusedFieldLeavesTheFocusToTheTable) {
    QWidget window;
    auto* pane = new CellPane;
    auto* other = new QLineEdit;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(pane);
    layout->addWidget(other);
    pane->viewDidLoad();
    pane->adjustConstraint(3);
    window.resize(300, 160);
    window.show();
    QVHMetaInfoTableView* table = pane->tableView;
    table->reloadData();
    QCoreApplication::processEvents();
    auto gone = [](QWidget* w) {
        // The widget must still exist here, so the reload has to delete its old cells later rather
        // than at once. The guarded pointer turns null when the deletion happens.
        QPointer<QWidget> watched(w);
        // Deferred deletions are not run by an ordinary processEvents call at this level, so they
        // are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qv::testing::waitUntil([&] { return watched.isNull(); });
    };
    struct Case {
        const char* name;
        bool wholeTable, otherTakesFocus;
    };
    for (const Case& c : {Case{"whole table", true, false}, Case{"its row", false, false},
                          Case{"focus taken meanwhile", true, true}}) {
        SCOPED_TRACE(c.name);
        // Looked up anew on each pass, since the previous pass ended with its field destroyed.
        auto* field = table->viewAt(1, 1)->findChild<QLineEdit*>();
        field->setFocus();
        // The window's own focus widget is checked, which does not depend on the window being
        // active.
        ASSERT_EQ(window.focusWidget(), field);
        if (c.wholeTable)
            table->reloadData();
        else
            table->reloadData({1});
        // Falls between the reload and the deletion of the old cell, the moment at which handing
        // the focus to the table must not override a newer choice.
        if (c.otherTakesFocus) other->setFocus();
        ASSERT_TRUE(gone(field));
        EXPECT_EQ(window.focusWidget(), c.otherTakesFocus ? static_cast<QWidget*>(other) : table);
    }
    // Another row's reload leaves the focused field alone.
    auto* field = table->viewAt(1, 0)->findChild<QLineEdit*>();
    field->setFocus();
    QWidget* replaced = table->viewAt(1, 2);
    table->reloadData({2});
    // Waiting for row 2's old cell proves the reload has finished its cleanup before the focus in
    // row 0 is checked.
    ASSERT_TRUE(gone(replaced));
    EXPECT_EQ(window.focusWidget(), field);
}

TEST(MetaTable, AFocusFieldsFirstClickSelectsAllTheSecondPlacesTheCaret) {
    QWidget window;
    auto* field = new SelectAllOnFocusTextfield(QStringLiteral("Grocery store"), &window);
    auto* other = new QLineEdit(&window);
    field->setGeometry(0, 0, 200, 22);
    other->setGeometry(0, 40, 200, 22);
    window.show();
    window.activateWindow();
    // Puts the focus elsewhere, so that the first click on the field is the one that brings it in.
    other->setFocus();
    QCoreApplication::processEvents();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(field->selectedText(), QStringLiteral("Grocery store"));
    // The same point as before: only the focus the field already has makes this click drop the
    // selection.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(field->selectedText().isEmpty());
}

TEST(MetaTable, VerticalWheelScrollsThePanelHorizontalTheTable) {
    QScrollArea panel;
    auto* content = new QWidget;
    // Both areas have room to move: 1000 of content in a panel 200 high, and below a widget 900
    // wide in a table 300 wide. A bar that stays at 0 therefore means the wheel went elsewhere.
    content->resize(300, 1000);
    panel.setWidget(content);
    panel.resize(300, 200);
    // Being a descendant of the panel's content lets a wheel event the table leaves alone travel
    // up to the panel.
    auto* tableScroll = new QVHMetatableScrollView(content);
    auto* wide = new QWidget;
    wide->resize(900, 60);
    tableScroll->setWidget(wide);
    tableScroll->setGeometry(0, 0, 300, 80);
    panel.show();
    QCoreApplication::processEvents();
    auto wheel = [&](QPoint delta) {
        // Only the angle delta is filled; 120 is one notch of a common wheel, and negative values
        // scroll down or right.
        QWheelEvent event(QPointF(10, 10), tableScroll->mapToGlobal(QPointF(10, 10)), {}, delta, Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tableScroll->viewport(), &event);
    };
    wheel(QPoint(0, -120));
    EXPECT_GT(panel.verticalScrollBar()->value(), 0);
    EXPECT_EQ(tableScroll->horizontalScrollBar()->value(), 0);
    // The panel has already moved, so the horizontal turn is compared with this position rather
    // than with 0.
    const int panelAt = panel.verticalScrollBar()->value();
    wheel(QPoint(-120, 0));
    EXPECT_GT(tableScroll->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(panel.verticalScrollBar()->value(), panelAt);
}
