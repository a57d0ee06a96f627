// The right-click menu as a table over selections, the same table applied to a menu of tagged
// actions, the data-sync view's variant, and the main menu's actions validated through the
// platform's menu validation with the answers the right-click menu reads.
#include "ContentAreaSupport.h"

#include "dazu/contentlist/QVHDataSyncCommands.h"
#include "dazu/contentlist/QVHRightClickMenu.h"

#include "QVDBManager/Entities.h"
#include "qv/appkit/AppKit.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace qv::dazu;
namespace Tag = RightClickMenuTag;

namespace {

// Creating the application in a namespace-scope initializer puts it ahead of the tests, because
// the fixture holds a QWidget member and Qt needs a QApplication before any widget is constructed.
QApplication* const kApp = contentarea::app();

// These are combined with a bitwise or in the cases below: kFinished | kAIOcr describes a finished
// content on which AI OCR is running.
constexpr qint64 kFinished = qv::db::QVContentProcessStatus::finished;
constexpr qint64 kAIOcr = qv::db::QVContentProcessStatus::AIOCRExtracting;

// A content: document type, file type, process status (none: absent) and more keys.
QVariantMap content(int docType, int fileType, std::optional<qint64> status = kFinished,
                    QVariantMap more = {}) {
    // The counter lives across calls and tests, so concrete ids depend on what ran before and no
    // test should expect one. A braced list is evaluated left to right, so ++next in objectId
    // takes effect before the other keys read it: the first call yields o1, c1, t1 and
    // /contents/1.pdf.
    static int next = 0;
    QVariantMap r{{"objectId", QString("o%1").arg(++next)},
                  {"contentId", QString("c%1").arg(next)},
                  {"title", QString("t%1").arg(next)},
                  {"docType", docType},
                  {"fileType", fileType},
                  {"fullPath", QString("/contents/%1.pdf").arg(next)},
                  {"contentFolder", "LOCAL"}};
    // Without a status the key is left out altogether, which the table must tell apart from a
    // stored value.
    if (status) r.insert("processStatus", *status);
    // These go in last, so they replace the defaults above. Passing {"fullPath", QVariant()} keeps
    // the key but leaves it with an invalid value, which is how the cases describe a content
    // without a path.
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        r.insert(it.key(), it.value());
    return r;
}
// A receipt is document type 4 in file type 1; reserveInteger0 alone separates an invoice (1) from
// a plain receipt (0).
QVariantMap receipt(bool invoice, qint64 status = kFinished) {
    return content(4, 1, status, {{"reserveInteger0", invoice ? 1 : 0}});
}

// Installs fake answers for the three process-wide contexts that the menu code consults. The
// callbacks capture the fixture and read its members when called, so a test changes a condition by
// assigning a member, with no need to install anything again.
class RightClickMenu : public ::testing::Test {
protected:
    void SetUp() override {
        CommandContext c;
        c.sidebarSelectedItem = [this] { return QVariant(QVariantMap{{"SelectedItemType", sidebarType}}); };
        c.isDataSync = [] { return false; };
        c.isCondorEZR = [this] { return condor; };
        c.mainWindow = [this] { return static_cast<QObject*>(&window); };
        c.windowShowsSheet = [](QObject*) { return false; };
        c.hasModalWindow = [] { return false; };
        c.externalEditorBusy = [] { return false; };
        c.isSearching = [] { return false; };
        c.contentFileExisted = [](const QVariantMap&) { return true; };
        c.fileExists = [](const QString&) { return true; };
        c.isScanning = [] { return false; };
        setCommandContext(std::move(c));
        RightClickMenuContext m;
        m.canAddTag = [] { return true; };
        m.hasPasswordPdf = [this](const QVariantList&) { return passwordPdf; };
        // An empty selection has no applications whatever the member says. The fill callback below
        // follows the same rule, so the count and the entries agree.
        m.applicationCount = [this](const QVariantList& s) { return s.isEmpty() ? 0 : applications; };
        m.fillApplicationMenu = [this](QMenu* menu, const QVariantList& s) {
            // Clearing first keeps entries from piling up when the same menu is opened again.
            menu->clear();
            for (int i = 0; i < (s.isEmpty() ? 0 : applications); ++i)
                menu->addAction(QString("app %1").arg(i));
        };
        m.refreshApplications = [this] { ++refreshes; };
        setRightClickMenuContext(std::move(m));
        DataSyncCommandServices d;
        d.selectedFiles = [this] { return selection; };
        setDataSyncCommandServices(std::move(d));
    }
    void TearDown() override {
        // The installed callbacks point into this fixture, which is destroyed after the test.
        // Replacing them with empty contexts keeps a later caller from reaching a dead object.
        setCommandContext({});
        setRightClickMenuContext({});
        setDataSyncCommandServices({});
    }
    // Computes the state without any QMenu, so the table can be tested apart from its application.
    // It also stores the selection, which keeps the data-sync service's answer in step with the
    // argument.
    MenuState stateOf(const QVariantList& s, bool isFileListView = false) {
        selection = s;
        return rightClickMenuState(summarizeSelection(s, isFileListView, &window));
    }
    // An unset value counts as enabled. EXPECT_TRUE on this therefore also passes for an item the
    // table leaves alone, while EXPECT_FALSE needs an explicit refusal.
    static bool enabled(const MenuItemState& item) { return item.enabled.value_or(true); }

    int sidebarType = 1; // a folder
    bool condor = false;
    bool passwordPdf = false;
    // How many applications the fakes report and add for a selection that is not empty.
    int applications = 1;
    // Counts the refresh requests, so a test can see how often an opening asks for one.
    int refreshes = 0;
    QVariantList selection;
    QWidget window;
};

// Each case pairs a selection and the CondorEZR answer with its own checks. Neighbouring cases
// often differ in one input only, which pins the outcome on that input.
TEST_F(RightClickMenu, TheTableFollowsTheSelection) {
    struct Case {
        const char* name;
        QVariantList selection;
        bool condor;
        std::function<void(const MenuState&)> check;
    };
    const Case cases[] = {
        {"an invoice and a plain receipt with CondorEZR: no output",
         {receipt(true), receipt(false)},
         true,
         [](const MenuState& s) { EXPECT_FALSE(enabled(s.items[Tag::kOutput])); }},
        {"the same without CondorEZR: receipt output, no card output",
         {receipt(true), receipt(false)},
         false,
         [](const MenuState& s) {
             // The parent item stays enabled as long as one kind of output applies, here receipts
             // but not cards.
             EXPECT_TRUE(enabled(s.items[Tag::kOutput]));
             EXPECT_TRUE(enabled(s.output[Tag::kOutputReceipt]));
             EXPECT_FALSE(enabled(s.output[Tag::kOutputCard]));
             EXPECT_EQ(s.output[Tag::kOutputReceipt].titleKey, "IDS_RightClickMenu_File_OutputReceiptInfo");
             // One plain receipt among the invoices is enough for the plain receipt title; the
             // invoice title needs a selection of invoices only.
             EXPECT_EQ(s.typeChange[2].titleKey, "IDS_Menu_File_TypeChange_Receipt");
         }},
        {"invoices only with CondorEZR: the invoice titles",
         {receipt(true), receipt(true)},
         true,
         [](const MenuState& s) {
             // CondorEZR alone does not block the output. The first case is refused under the same
             // setting because it mixes in a plain receipt.
             EXPECT_TRUE(enabled(s.output[Tag::kOutputReceipt]));
             EXPECT_EQ(s.output[Tag::kOutputReceipt].titleKey, "IDS_RightClickMenu_File_OutputInvoiceInfo");
             EXPECT_EQ(s.typeChange[2].titleKey, "IDS_Menu_File_TypeChange_ReceiptInvoice");
             // The receipt kind is the one shown checked, and cannot be chosen again.
             EXPECT_EQ(s.typeChange[2].checked, true);
             EXPECT_FALSE(enabled(s.typeChange[2]));
             EXPECT_TRUE(enabled(s.typeChange[0]));
         }},
        {"a JPEG collection without page paths keeps Open",
         {content(1, 3, kFinished, {{"fullPath", QVariant()}, {"documents", QVariantList{QVariantMap{}}}})},
         false,
         [](const MenuState& s) { EXPECT_TRUE(enabled(s.items[Tag::kOpen])); }},
        {"a PDF without a file path: no Open, no image saving, no type change",
         {content(1, 1, kFinished, {{"fullPath", QVariant()}})},
         false,
         [](const MenuState& s) {
             // The path is missing as in the case before, but this is file type 1 with no
             // documents list, so there is nothing left to open.
             EXPECT_FALSE(enabled(s.items[Tag::kOpen]));
             EXPECT_FALSE(enabled(s.items[Tag::kImageSave]));
             EXPECT_FALSE(enabled(s.typeChange[1]));
         }},
        {"a content of type other with a known status",
         {content(1, 1), content(1, 4)},
         false,
         [](const MenuState& s) {
             // The first content would allow these by itself; a single content of file type 4
             // withdraws them for the whole selection.
             EXPECT_FALSE(enabled(s.items[Tag::kImageSave]));
             EXPECT_FALSE(enabled(s.items[Tag::kPrint]));
             EXPECT_FALSE(enabled(s.items[Tag::kReOCR]));
             for (const MenuItemState& kind : s.typeChange)
                 EXPECT_FALSE(enabled(kind));
             EXPECT_TRUE(enabled(s.items[Tag::kDelete]));
         }},
        {"a content of type other without a status still allows type change",
         {content(1, 1), content(1, 4, std::nullopt)},
         false,
         [](const MenuState& s) {
             EXPECT_FALSE(enabled(s.items[Tag::kImageSave]));
             EXPECT_FALSE(enabled(s.items[Tag::kPrint]));
             EXPECT_FALSE(enabled(s.items[Tag::kReOCR]));
             // The missing status is the only difference from the previous case, and it is what
             // brings the type change back.
             EXPECT_TRUE(enabled(s.typeChange[1]));
         }},
        {"cloud AI OCR running on a business card",
         {content(3, 2, kFinished | kAIOcr), content(3, 2)},
         false,
         [](const MenuState& s) {
             // Only the first card has AI OCR running, yet the whole selection is refused. The
             // finished bit is set as well and does not outweigh the running one.
             for (int tag : {0, 1, 3, 6, 7, 8, 9, 10, 12, 13, 14})
                 EXPECT_FALSE(enabled(s.items[tag])) << "tag " << tag;
             for (const MenuItemState& kind : s.typeChange) {
                 EXPECT_FALSE(enabled(kind));
                 EXPECT_EQ(kind.checked, false);
             }
             for (const MenuItemState& sub : s.output)
                 EXPECT_FALSE(enabled(sub));
             // The parent stays enabled although its sub-items are refused, so the submenu can
             // still be opened. Code that reads only the parent would wrongly conclude that output
             // is possible.
             EXPECT_TRUE(enabled(s.items[Tag::kOutput]));
         }},
        {"AI OCR on a receipt: the receipt output sub-item too",
         {receipt(false, kFinished | kAIOcr)},
         false,
         [](const MenuState& s) {
             EXPECT_TRUE(enabled(s.items[Tag::kOutput]));
             EXPECT_FALSE(enabled(s.output[Tag::kOutputReceipt]));
             EXPECT_FALSE(enabled(s.output[Tag::kOutputCard]));
         }},
        {"nothing selected: no Delete, no Rename, no Open",
         {},
         false,
         [](const MenuState& s) {
             // An empty selection must yield explicit refusals, since an unset value would read as
             // enabled.
             EXPECT_FALSE(enabled(s.items[Tag::kDelete]));
             EXPECT_FALSE(enabled(s.items[Tag::kRename]));
             EXPECT_FALSE(enabled(s.items[Tag::kOpen]));
             EXPECT_FALSE(enabled(s.items[Tag::kApplication]));
         }},
        {"one finished document: the plain items",
         {content(1, 1)},
         false,
         [](const MenuState& s) {
             for (int tag : {0, 1, 3, 6, 7, 8, 9, 10, 13, 14})
                 EXPECT_TRUE(enabled(s.items[tag])) << "tag " << tag;
             // Document type 1 has neither card nor receipt output, so the parent item itself is
             // refused here.
             EXPECT_FALSE(enabled(s.items[Tag::kOutput]));
             for (int tag : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
                 EXPECT_EQ(s.items[tag].visible, true) << "tag " << tag;
             // These tags belong to the list that the data-sync variant manages. It shows 16 to
             // 18, and keeps 15 hidden just as the plain menu does.
             for (int tag : {15, 16, 17, 18})
                 EXPECT_EQ(s.items[tag].visible, false) << "tag " << tag;
             // Tag 2 is outside the table. An optional in a boolean context tests whether a value
             // is present, so even a stored enabled = false would fail here.
             EXPECT_FALSE(s.items[2].visible || s.items[2].enabled || s.items[2].titleKey);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before stateOf, because the CondorEZR callback reads the member while the
        // state is being computed.
        condor = c.condor;
        c.check(stateOf(c.selection));
    }
}

// The same single document is used throughout, so each change in the result comes from the view,
// the password answer or the sidebar.
TEST_F(RightClickMenu, TheTrashAndTheTableViewNarrowTheItems) {
    const QVariantList one{content(1, 1)};
    EXPECT_TRUE(enabled(stateOf(one).items[Tag::kRename]));
    // The second argument marks the table view, where Rename is refused for a selection that
    // allows it elsewhere.
    EXPECT_FALSE(enabled(stateOf(one, true).items[Tag::kRename]));
    // A password-protected PDF cannot be recognised again.
    passwordPdf = true;
    EXPECT_FALSE(enabled(stateOf(one).items[Tag::kReOCR]));
    // Put back before the sidebar changes, so that the refusal of kReOCR below is owed to the
    // trash and not to the password.
    passwordPdf = false;
    sidebarType = 12; // the trash
    const MenuState s = stateOf(one);
    for (int tag : {Tag::kRename, Tag::kImageSave, Tag::kCopy, Tag::kReOCR, Tag::kApplication, Tag::kAddTag,
                    Tag::kRevealInFinder})
        EXPECT_FALSE(enabled(s.items[tag])) << "tag " << tag;
    for (const MenuItemState& kind : s.typeChange)
        EXPECT_FALSE(enabled(kind));
    // Deleting from the trash stays possible.
    EXPECT_TRUE(enabled(s.items[Tag::kDelete]));
}

// The template as a list view builds it: tagged items, and the submenus with tagged sub-items.
struct Template {
    // QAction::setMenu does not take ownership, so the submenus are members here and live as long
    // as the template.
    QMenu menu;
    QMenu typeChange, output, cards, receipts, applications, tools;
    Template() {
        // Every tag gets an item, including those the table does not manage. The placeholder text
        // shows afterwards whether a title was touched: tag 2 must still read "item 2".
        for (int tag = 0; tag < Tag::kCount; ++tag) {
            QAction* a = menu.addAction(QString("item %1").arg(tag));
            a->setData(tag);
            if (tag == Tag::kTypeChange) a->setMenu(&typeChange);
            if (tag == Tag::kOutput) a->setMenu(&output);
            if (tag == Tag::kApplication) a->setMenu(&applications);
            if (tag == Tag::kTools) a->setMenu(&tools);
        }
        // The data of each sub-item is its index in MenuState::typeChange, so kind 2 is the item
        // that typeChange[2] describes.
        for (int i = 0; i < 4; ++i)
            typeChange.addAction(QString("kind %1").arg(i))->setData(i);
        // Tags 0 and 1 match the output array, kOutputCard and kOutputReceipt, and each carries a
        // further submenu of formats.
        output.addAction("cards")->setData(0);
        output.addAction("receipts")->setData(1);
        output.actions()[0]->setMenu(&cards);
        output.actions()[1]->setMenu(&receipts);
        for (int i = 0; i < 4; ++i)
            cards.addAction(QString("format %1").arg(i))->setData(i);
        receipts.addAction("csv")->setData(0);
        for (int i = 0; i < 5; ++i)
            tools.addAction(QString("tool %1").arg(i))->setData(i);
    }
    QAction* item(int tag) { return menuItemWithTag(&menu, tag); }
};

// One template is reopened with an invoice, a photo and nothing. Because the actions are reused,
// whatever one opening fails to reset would show up in the next.
TEST_F(RightClickMenu, TheTableIsAppliedToTheMenuEachTimeItOpens) {
    Template t;
    applications = 2;
    condor = true;
    QVHFileListCommonCtl::updateRightClickMenu(&t.menu, {receipt(true)}, false);
    // The expected texts are the title keys themselves, as no translation is in place in this
    // test.
    EXPECT_EQ(t.item(Tag::kOpen)->text(), "IDS_RightClickMenu_File_Open");
    EXPECT_EQ(t.item(2)->text(), "item 2");
    EXPECT_FALSE(t.item(Tag::kDataSync)->isVisible());
    EXPECT_TRUE(t.item(Tag::kCopy)->isVisible());
    EXPECT_EQ(t.applications.actions().size(), 2);
    EXPECT_TRUE(t.item(Tag::kApplication)->isEnabled());
    // One opening asks for exactly one refresh of the applications.
    EXPECT_EQ(refreshes, 1);
    // The pointer is kept for the later openings, so the checks below look at the same action and
    // not at a rebuilt one.
    QAction* receiptKind = menuItemWithTag(&t.typeChange, 2);
    // The template adds plain actions, which are not checkable, so the update itself must have
    // made this one so.
    EXPECT_TRUE(receiptKind->isCheckable());
    EXPECT_TRUE(receiptKind->isChecked());
    EXPECT_FALSE(receiptKind->isEnabled());
    EXPECT_EQ(receiptKind->text(), "IDS_Menu_File_TypeChange_ReceiptInvoice");
    EXPECT_EQ(menuItemWithTag(&t.output, 1)->text(), "IDS_RightClickMenu_File_OutputInvoiceInfo");
    // Titles reach the second level too: this item sits in the receipts menu, which hangs under
    // the output item.
    EXPECT_EQ(menuItemWithTag(&t.receipts, 0)->text(), "IDS_Menu_File_outputReceiptInfo_CSV");
    EXPECT_EQ(menuItemWithTag(&t.tools, 4)->text(), "IDS_Menu_Tool_RawDataDelete");

    // The next opening over a photo: no mark left from the receipt, no applications for nothing.
    QVHFileListCommonCtl::updateRightClickMenu(&t.menu, {content(2, 2)}, false);
    EXPECT_FALSE(receiptKind->isChecked());
    EXPECT_TRUE(receiptKind->isEnabled());
    // The kind index is not the document type minus one: type 4 marked kind 2 above, and type 2
    // marks kind 3 here.
    EXPECT_TRUE(menuItemWithTag(&t.typeChange, 3)->isChecked());
    QVHFileListCommonCtl::updateRightClickMenu(&t.menu, {}, false);
    // The two entries from the earlier openings are gone, because the fill callback clears the
    // menu before it adds nothing.
    EXPECT_TRUE(t.applications.actions().isEmpty());
    EXPECT_FALSE(t.item(Tag::kApplication)->isEnabled());
    EXPECT_FALSE(t.item(Tag::kDelete)->isEnabled());

    // The plain titles put the receipt keys back.
    QVHFileListCommonCtl::rightClickMenuTitleLanguageUpdate(&t.menu);
    EXPECT_EQ(receiptKind->text(), "IDS_Menu_File_TypeChange_Receipt");
    // A menu without some items is prepared all the same.
    QMenu small;
    // Only tag 0 exists here, so the update has to pass over the other tags when it finds no item
    // for them.
    small.addAction("open")->setData(0);
    QVHFileListCommonCtl::updateRightClickMenu(&small, {content(1, 1)}, false);
    EXPECT_TRUE(small.actions()[0]->isEnabled());
}

// This variant takes its selection from the selectedFiles service, that is, from the fixture's
// member. The second argument stays empty in each call, while the results follow the member.
TEST_F(RightClickMenu, TheDataSyncViewsVariant) {
    Template t;
    // Both are disabled beforehand, since only a value that differs from the default can prove
    // that the update left it alone.
    t.item(2)->setEnabled(false);
    t.item(Tag::kOpen)->setEnabled(false);
    selection = {content(1, 1), content(1, 2)};
    QVHFileListCommonCtl::dataSyncUpdateRightClickMenu(&t.menu, {});
    // Two contents are selected: they can be removed and saved together, but not shown in place.
    EXPECT_FALSE(t.item(Tag::kDataSyncShowInPC)->isEnabled());
    EXPECT_TRUE(t.item(Tag::kDataSyncRemove)->isEnabled());
    EXPECT_TRUE(t.item(Tag::kDataSyncSave)->isEnabled());
    EXPECT_FALSE(t.item(Tag::kOpenFromProgram)->isVisible());
    for (int tag = 3; tag <= 15; ++tag)
        EXPECT_FALSE(t.item(tag)->isVisible()) << "tag " << tag;
    for (int tag : {16, 17, 18})
        EXPECT_TRUE(t.item(tag)->isVisible()) << "tag " << tag;
    // Tags 0 and 2 keep their state.
    EXPECT_FALSE(t.item(Tag::kOpen)->isEnabled());
    EXPECT_FALSE(t.item(2)->isEnabled());
    EXPECT_EQ(t.item(Tag::kDataSyncShowInPC)->text(), "IDS_MainMenu_DataSync_File_ShowData");
    EXPECT_EQ(t.item(Tag::kDataSyncSave)->text(), "IDS_RightClickMenu_File_ImageSave");
    // One content not uploaded from here (this computer has no identifier): not shown in place.
    selection = {content(1, 1, kFinished, {{"mobile_uuid", "elsewhere"}})};
    QVHFileListCommonCtl::dataSyncUpdateRightClickMenu(&t.menu, {});
    EXPECT_FALSE(t.item(Tag::kDataSyncShowInPC)->isEnabled());
    selection = {};
    QVHFileListCommonCtl::dataSyncUpdateRightClickMenu(&t.menu, {});
    // The same menu had this item enabled for two contents, so an empty selection must actively
    // switch it off.
    EXPECT_FALSE(t.item(Tag::kDataSyncRemove)->isEnabled());
}

// First checks that menu validation gives each action the answer of its validator, then that the
// right-click table is no more generous than those answers, and last that a trigger validates
// again.
TEST_F(RightClickMenu, MainMenuActionsGetTheAnswersOfTheSameValidators) {
    const QList<QVariantList> selections{
        {},
        {content(1, 1)},
        {content(3, 2), content(3, 2)},
        {receipt(true), receipt(false)},
        {content(1, 1, kFinished | kAIOcr)},
        {content(1, 4), content(2, 2, std::nullopt)},
    };
    QMenu mainMenu;
    QMap<QString, QAction*> actions;
    QStringList ran;
    // Going through the table itself means a command added there is bound and compared below
    // without a change to this test.
    for (const CommandValidatorRow& row : commandValidators()) {
        QAction* a = mainMenu.addAction(row.action);
        // The action is handed to the validator, so the kind must be on it before the first
        // validation. The value 1 matches typeChange[1], which is compared below.
        if (row.action == "TypeChange:") a->setData(1); // the business-card kind
        // Selection and window are passed as callbacks, so they are read at validation time. The
        // name is copied into the last lambda because row ends with its loop pass. An action that
        // failed to bind would make the comparisons meaningless, hence the assert.
        ASSERT_TRUE(bindCommandValidation(
            a, row.action, [this] { return selection; }, [this] { return static_cast<QObject*>(&window); },
            [&ran, action = row.action] { ran << action; }));
        actions.insert(row.action, a);
    }
    // An unknown name is refused by the return value. The extra action stays in the menu but not
    // in the map, so the loops below do not look at it.
    EXPECT_FALSE(bindCommandValidation(mainMenu.addAction("x"), "noSuchAction:", {}, {}, {}));
    // The right-click item each action stands behind.
    const QMap<QString, int> itemOf{{"copy:", Tag::kCopy},
                                    {"delete:", Tag::kDelete},
                                    {"openFiles:", Tag::kOpen},
                                    {"rename:", Tag::kRename},
                                    {"AddTag:", Tag::kAddTag},
                                    {"printFiles:", Tag::kPrint},
                                    {"imageSave:", Tag::kImageSave},
                                    {"reRecognition:", Tag::kReOCR},
                                    {"revealInFinder:", Tag::kRevealInFinder},
                                    {"dataSync:", Tag::kDataSync}};
    for (const QVariantList& s : selections) {
        // Must precede validateMenu, which asks the bound callback for the current selection.
        selection = s;
        SCOPED_TRACE(s.size());
        qv::appkit::validateMenu(&mainMenu);
        // validateMenu has just stored its answers in the enabled flags; asking the validator
        // directly with the same selection, window and action must give the same result.
        for (auto it = actions.constBegin(); it != actions.constEnd(); ++it)
            EXPECT_EQ(it.value()->isEnabled(), *validateCommand(it.key(), s, &window, it.value()))
                << it.key().toStdString();
        // The right-click menu never offers what the command's validator refuses.
        const MenuState state = stateOf(s);
        // This is an implication: it fails only if the menu offers an item whose command is
        // refused, so the menu may be stricter. The keys of itemOf must be names from
        // commandValidators(), since operator[] on a missing key would yield a null action.
        for (auto it = itemOf.constBegin(); it != itemOf.constEnd(); ++it)
            EXPECT_TRUE(!enabled(state.items[it.value()]) || actions[it.key()]->isEnabled())
                << it.key().toStdString();
        // Sub-items live in their own arrays and not in items, so they cannot go through itemOf.
        EXPECT_TRUE(!enabled(state.typeChange[1]) || actions["TypeChange:"]->isEnabled());
        EXPECT_TRUE(!enabled(state.output[0]) || actions["outputCard:"]->isEnabled());
        EXPECT_TRUE(!enabled(state.output[1]) || actions["outputReceipt:"]->isEnabled());
    }
    // A trigger runs the command only while its validator agrees at that moment.
    selection = {content(1, 1)};
    EXPECT_TRUE(qv::appkit::validateAndTrigger(actions["copy:"]));
    selection = {};
    EXPECT_FALSE(qv::appkit::validateAndTrigger(actions["copy:"]));
    // A single entry shows that the refused trigger ran nothing, and that validating the menu for
    // all the selections above ran no command either.
    EXPECT_EQ(ran, QStringList{"copy:"});
}

} // namespace
