// The receipt pane: the rows the panel makes of receipts and invoices (one and several), the row
// layouts and heights, the status mask, the option lists and their requests, and the edits the
// pane sends, caught at the panel's sender.
#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoSections.h"

#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVRNumberFormatter.h"
#include "dazu/state/Models.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/WaitUntil.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qv::dazu;
using namespace qv::dazu::receiptitem;
namespace O = qv::dazu::receiptoptions;
using qv::profiles::QVTaxSettings;

namespace {

// The function-local static makes one QApplication for the whole process, however often app() is
// called. The platform variable, argc and argv are set up inside the same initializer because the
// constructor needs all of them.
QApplication* app() {
    static QApplication* a = [] {
        // Qt picks its platform plugin while the application object is constructed, so the
        // variable has to be set before that. The offscreen plugin lets the widget tests run
        // without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication takes argc by reference and expects argc and argv to stay valid as long as
        // it lives, so all three are static and not locals of the lambda.
        static int argc = 1;
        static char name[] = "qvdazumeta_receipt_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Initializing a namespace-scope constant creates the application before the tests run. The
// fixture holds a widget as a member, and Qt cannot construct a widget without an application.
QApplication* const kApp = app();

// Builds one entry of the tax list. In these tests a ShowTax of 1 gives the tax its own line and 0
// keeps it hidden, while the entry still takes up its position in the list.
QVTaxSettings taxSetting(const char* name, qint64 show) {
    QVTaxSettings s;
    s.TaxName = QLatin1String(name);
    s.ShowTax = show;
    return s;
}

// Makes one content as the section code receives it. The fields of the receipt go in info, which
// is nested under receiptInfo, and flags such as reserveInteger0 go in top beside it. The three
// inserts replace keys of the same name in top. receipt(1) gets the id ending in r1, which the id
// checks rely on.
QVariantMap receipt(int n, QVariantMap info = {}, QVariantMap top = {}) {
    top.insert("docType", 4);
    top.insert("objectId", QStringLiteral("x-qvstore://s/Content/r%1").arg(n));
    top.insert("receiptInfo", info);
    return top;
}

// Returns the first row with this item number, or an empty map if there is none, so a missing row
// is tested with isEmpty(). A row without an item key would read as 0 and match item 0.
QVariantMap rowOf(const QVariantList& rows, int item) {
    for (const QVariant& r : rows)
        if (r.toMap().value("item").toInt() == item) return r.toMap();
    return {};
}
QStringList itemsOf(const QVariantList& rows) {
    QStringList out;
    for (const QVariant& r : rows)
        out << r.toMap().value("item").toString();
    return out;
}
// A detail of boolean false marks a field whose values differ between the contents. The type is
// checked first because an empty text, 0.0 and a missing detail also convert to false.
bool isMulti(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && !v.toBool();
}

// Local time, as no time zone is given. Comparisons with the stored due date therefore go through
// UTC or compare instants.
const QDateTime kNoon(QDate(2026, 3, 14), QTime(12, 0));

} // namespace

// Runs receiptSectionData on a single content and checks which rows come out, in which order, and
// what each shows when the stored value is missing, valid or unreadable.
TEST(ReceiptSection, OneContent) {
    const QVHReceiptSectionSwitches plain{false, false, std::nullopt};
    const QVHReceiptSectionSwitches extended{true, true, std::nullopt};
    // Nothing stored: empty texts, 0.0 amounts, the distant-future date.
    {
        const auto d = receiptSectionData({receipt(1)}, plain);
        // Items 8, 9 and 10 are absent because they belong to the number, terms and due date rows,
        // and no line from 100 upwards appears because no tax settings were passed.
        EXPECT_EQ(itemsOf(d.rows).join(','), "1,3,4,5,6,7,11,13,14,15,17,18,19");
        EXPECT_EQ(rowOf(d.rows, vendor).value("detail"), QVariant(QString()));
        EXPECT_EQ(rowOf(d.rows, amount).value("detail"), QVariant(QString("0.0")));
        EXPECT_EQ(rowOf(d.rows, tax).value("detail"), QVariant(QString("0.0")));
        EXPECT_EQ(rowOf(d.rows, date).value("detail").toDateTime(), metavalues::distantFuture());
        EXPECT_EQ(d.objectIds, QStringList{"x-qvstore://s/Content/r1"});
        // With the switches off the keys are left out altogether. A false value would be a
        // different result, and the next test expects exactly that when the first switch is on.
        EXPECT_FALSE(d.fileInfo.contains("reserveInteger1"));
        EXPECT_FALSE(d.fileInfo.contains("TaxSettings"));
        // Without the extended features an invoice is shown as a receipt.
        const auto inv = receiptSectionData({receipt(1, {}, {{"reserveInteger0", 1}})}, plain);
        EXPECT_EQ(rowOf(inv.rows, date).value("name"), "IDS_Metareceipt_date");
        // The content carries reserveInteger0 = 1, which makes an invoice when the extended
        // features are on. Here the switch wins over the stored flag.
        EXPECT_FALSE(inv.isInvoice);
    }
    // An invoice: the kind, the invoice date, then number, terms and due date at rows 9 to 11.
    const double dueSeconds = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(kNoon);
    struct Terms {
        const char* stored;
        const char* shown;
    };
    // Terms that can be shown pass through as text. The four-digit "1234" and the letters "ab"
    // both give an empty text, and the row itself stays.
    for (const Terms t : {Terms{"30", "30"}, Terms{"1234", ""}, Terms{"ab", ""}}) {
        const auto d = receiptSectionData({receipt(2,
                                                   {{"reserveText44", t.stored},
                                                    {"reserveText42", QString::number(dueSeconds, 'f', 0)},
                                                    {"amount", 12.5},
                                                    {"gst", 1e16}},
                                                   {{"reserveInteger0", 1}, {"reserveInteger1", 1}})},
                                          extended);
        EXPECT_TRUE(d.isInvoice);
        EXPECT_EQ(rowOf(d.rows, type).value("detail"), "IDS_Meta_BasicInfo_Doctype_Invoice");
        EXPECT_EQ(rowOf(d.rows, date).value("name"), "IDS_MetaInvoice_date");
        // mid counts from zero, so this takes the ninth to eleventh rows. Extended receipts lack
        // items 9 and 10, which is why the row mapping has to know whether it is dealing with an
        // invoice.
        EXPECT_EQ(itemsOf(d.rows).mid(8, 3).join(','), "8,9,10");
        EXPECT_EQ(rowOf(d.rows, refInvNo).value("name"), "IDS_MetaInvoice_no");
        EXPECT_EQ(rowOf(d.rows, terms).value("detail").toString(), t.shown) << t.stored;
        // Equality of two QDateTime values compares the instant and not the zone, so this holds
        // whether the section code returns UTC or local time.
        EXPECT_EQ(rowOf(d.rows, duedate).value("detail").toDateTime(), kNoon.toUTC());
        EXPECT_EQ(rowOf(d.rows, amount).value("detail"), "12.5");
        // The stored 1 comes out as a boolean, and this time the key is present because the
        // extended switch is on.
        EXPECT_EQ(d.fileInfo.value("reserveInteger1"), true);
    }
    // A due date that is no number has no detail.
    const auto bad =
        receiptSectionData({receipt(3, {{"reserveText42", "soon"}}, {{"reserveInteger0", 1}})}, extended);
    // The detail key itself is missing. That differs from an unset receipt date, which gets the
    // distant-future date as its detail.
    EXPECT_FALSE(rowOf(bad.rows, duedate).contains("detail"));
    // Tax entries 0 and 2 shown: the GST line under entry 0's name, then the HST line.
    const QVHReceiptSectionSwitches taxes{
        false, false,
        QList<QVTaxSettings>{taxSetting("Goods", 1), taxSetting("Prov", 0), taxSetting("Harmonised", 1)}};
    const auto t = receiptSectionData({receipt(4, {{"hst", 2.25}})}, taxes);
    // Tax lines take their item number from the position in the settings list: position 0 gives
    // 100 and position 2 gives 102. The hidden entry at position 1 leaves 101 unused and does not
    // move the later number down. Both follow item 14, the tax row.
    EXPECT_EQ(itemsOf(t.rows).mid(8, 3).join(','), "14,100,102");
    EXPECT_EQ(rowOf(t.rows, taxGST).value("name"), "Goods");
    EXPECT_EQ(rowOf(t.rows, taxHST).value("name"), "Harmonised");
    EXPECT_EQ(rowOf(t.rows, taxHST).value("detail"), "2.25");
    // The whole list is passed on, the hidden entry included, so positions in it still match the
    // item numbers 100 and up.
    EXPECT_EQ(t.fileInfo.value("TaxSettings").toList().size(), 3);
}

// Checks how several contents merge into one set of rows: a shared value is shown, a differing one
// becomes the false marker, and some facts come from the first content alone.
TEST(ReceiptSection, SeveralContents) {
    const QVHReceiptSectionSwitches sw{true, false, std::nullopt};
    // A shared vendor and one day at two times are common; the amounts are not.
    {
        const auto d = receiptSectionData(
            {receipt(1, {{"vendor", "v-1"}, {"amount", 1.0}, {"receiptDate", kNoon}}),
             receipt(2, {{"vendor", "v-1"}, {"amount", 2.0}, {"receiptDate", kNoon.addSecs(3600)}})},
            sw);
        EXPECT_FALSE(d.onlyOne);
        EXPECT_EQ(rowOf(d.rows, vendor).value("detail"), "v-1");
        EXPECT_TRUE(isMulti(rowOf(d.rows, amount).value("detail")));
        // The two stored times are 12:00 and 13:00 on the same day. They count as equal because
        // the merge compares days, so the check looks at the day and not at the time.
        EXPECT_EQ(rowOf(d.rows, date).value("detail").toDateTime().date(), kNoon.date());
        EXPECT_EQ(d.objectIds.size(), 2);
        EXPECT_EQ(d.fileInfo.value("reserveInteger1"), false);
    }
    // Every field differs after the second content: the loop stops, no ids are kept, and the third
    // content (syncing) is not read.
    {
        // The two maps disagree in every merged field, so that no field is left for a third
        // content to change. That is the condition under which the loop may stop early.
        QVariantMap a, b;
        for (const char* key :
             {"vendor", "taxType", "taxCategory", "category", "subcategory", "currencySign", "paymentMethod",
              "cardType", "cardNumber", "comments", "reserveText43", "reserveText45", "reserveText41"}) {
            a.insert(key, "a");
            b.insert(key, "b");
        }
        a.insert("amount", 1.0), b.insert("amount", 2.0);
        a.insert("tax", 1.0), b.insert("tax", 2.0);
        a.insert("receiptDate", kNoon), b.insert("receiptDate", kNoon.addDays(1));
        const auto d =
            receiptSectionData({receipt(1, a), receipt(2, b), receipt(3, {}, {{"reserveInteger1", 1}})}, sw);
        // An empty id list also blocks editing, because the pane sends nothing when it has no ids.
        EXPECT_TRUE(d.objectIds.isEmpty());
        for (const QVariant& r : d.rows)
            if (r.toMap().value("item").toInt() != type) EXPECT_TRUE(isMulti(r.toMap().value("detail")));
        // The kind is exempt from the marker. Neither content sets reserveInteger0, so it reads as
        // a receipt.
        EXPECT_EQ(rowOf(d.rows, type).value("detail"), "IDS_Meta_BasicInfo_Doctype_Receipt");
        // The third content has reserveInteger1 = 1, so a result of true here would mean that it
        // had been read after all.
        EXPECT_EQ(d.fileInfo.value("reserveInteger1"), false);
    }
    // A receipt and then an invoice: the first decides; no invoice rows.
    {
        const auto d = receiptSectionData(
            {receipt(1), receipt(2, {}, {{"reserveInteger0", 1}, {"reserveInteger1", 1}})}, sw);
        EXPECT_FALSE(d.isInvoice);
        EXPECT_TRUE(rowOf(d.rows, terms).isEmpty());
        EXPECT_TRUE(rowOf(d.rows, duedate).isEmpty());
        // Here the fields agree, the loop goes on to the second content, and its flag is picked
        // up. One flagged content is enough to set it for the whole selection.
        EXPECT_EQ(d.fileInfo.value("reserveInteger1"), true);
        // No date anywhere: the distant future, not "differs".
        EXPECT_EQ(rowOf(d.rows, date).value("detail").toDateTime(), metavalues::distantFuture());
    }
}

// The text keeps at least one decimal, so 30 becomes "30.0", and very large values switch to
// exponent form. Terms are the exception further down: an edit to 30.0 is sent as "30".
TEST(ReceiptSection, NumberTexts) {
    EXPECT_EQ(receiptNumberText(0), "0.0");
    EXPECT_EQ(receiptNumberText(12.5), "12.5");
    EXPECT_EQ(receiptNumberText(30), "30.0");
    EXPECT_EQ(receiptNumberText(1e16), "1e+16");
    EXPECT_EQ(receiptNumberText(-0.1), "-0.1");
}

// ---- the pane ----------------------------------------------------------------------------------

namespace {

// Holds a real pane and replaces the three process-wide hooks it talks to: the edit sender, the
// option requests and the store state. What the pane sends lands in edits and requests, and what
// it reads comes from state. GoogleTest builds a new fixture object for each test, so the pane and
// these lists start fresh, while the hooks and the defaults outlive it and must be put back.
class ReceiptPane : public ::testing::Test {
protected:
    void SetUp() override {
        // The mode settings live in the shared defaults and not in the fixture. They are cleared
        // before and after each test so that a trash or data-sync mode cannot carry over.
        clearModes();
        // The original is copied before the next line overwrites it through the returned
        // reference. The other two hooks follow the same order.
        sender = metaInfoEditSender();
        metaInfoEditSender() = [this](const QStringList& ids, const QVariantMap& meta) {
            edits << QVariantMap{{"ids", ids}, {"meta", meta}};
            // True tells the pane that the edit was accepted and is now in flight. A sender that
            // returns false stands for a refused edit.
            return true;
        };
        dispatcher = O::optionRequests();
        O::optionRequests().add = [this](const QString& kind, const std::optional<QString>& parent,
                                         const QString& name) {
            requests.push_back({{"kind", kind}, {"name", name}});
            // The parent key is added when a parent was given and left out otherwise, so a test
            // can tell "no parent" from an empty one.
            if (parent) requests.back().insert("parent", *parent);
            return true;
        };
        O::optionRequests().listmanager = [this](const QVariantMap& request) {
            requests.push_back({{"listmanager", request}});
            return true;
        };
        provider = mainStoreStateProvider();
        // The provider hands out state as it is at the time of the call, so a later slice() is
        // visible to the pane without installing the hook again.
        mainStoreStateProvider() = [this]() -> std::optional<QVariantMap> { return state; };
        // The pane loads after all the hooks are replaced, so whatever it does while loading
        // already meets the test's versions.
        pane.viewDidLoad();
        pane.resize(320, 700);
    }
    void TearDown() override {
        // The installed lambdas capture this. Leaving them in place would have them point at a
        // destroyed fixture once the next test begins.
        metaInfoEditSender() = sender;
        O::optionRequests() = dispatcher;
        mainStoreStateProvider() = provider;
        clearModes();
    }
    static void clearModes() {
        qv::Defaults::standard()->remove(QLatin1String(MainWindowDefaultsKey::isDataSync));
        qv::Defaults::standard()->remove(QLatin1String(MainWindowDefaultsKey::SidebarSelectedItem));
    }
    // Selects the sidebar entry that the pane treats as the trash. The tests fill the pane again
    // after calling this, and the read-only state shows on the new cells.
    static void showTrash() {
        qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::SidebarSelectedItem),
                                           QVariantMap{{MainWindowDefaultsKey::SelectedItemType, 12}});
    }
    // Puts a list of options into the fake store under its slice name, replacing an earlier one.
    // The version is separate from the entries so that a test can raise it while the entries stay
    // equal.
    void slice(const char* name, const QVariantList& entries, quint64 version = 1) {
        QVMetasModel m;
        m._info = entries;
        m._dataVersion = version;
        state.insert(QLatin1String(name), QVariant::fromValue(m));
    }
    // Fills the pane as the panel does.
    void fill(const QVariantList& files, const QVHReceiptSectionSwitches& sw = {true, false, std::nullopt},
              const QVHContentStatus& status = {}) {
        // reset() sends an edit that is still open, so it has to run before _arrObjectids is
        // changed to the new contents. It also makes the pane accept edits again after one was
        // sent.
        pane.reset();
        const auto d = receiptSectionData(files, sw);
        pane._isAEAdded = sw.extended;
        pane.IsOnlyContentbesel = d.onlyOne;
        // The invoice flag is set when the extended switch is on. Otherwise it keeps the value it
        // had after reset().
        if (sw.extended) pane._isInvoice = d.isInvoice;
        pane._arrObjectids = d.objectIds;
        // The flags and the ids are assigned first, so they are in place when setdata builds the
        // rows.
        pane.setdata(d.rows, status, d.fileInfo);
        pane.isViewdidshow = true;
    }
    // Unwraps the Receipt part of the i-th sent edit. An index past the end gives an empty map and
    // no crash, so the tests check the size of edits first.
    QVariantMap receiptEdit(int i = 0) const {
        return edits.value(i).toMap().value("meta").toMap().value("Receipt").toMap();
    }
    // Gives null both when the row has no editing cell and when the cell is of another type. Tests
    // use that to show that a field is not offered for editing.
    template <class T> T* cell(int item) { return qobject_cast<T*>(pane.cellOf(item)); }

    QVHInformationReceiptViewCtl pane;
    // One map per call of the sender, in order, with the content ids under "ids" and the change
    // under "meta".
    QVariantList edits;
    std::vector<QVariantMap> requests;
    QVariantMap state;
    // The originals of the three hooks, kept here from SetUp until TearDown puts them back.
    std::function<bool(const QStringList&, const QVariantMap&)> sender;
    O::OptionRequests dispatcher;
    std::function<std::optional<QVariantMap>()> provider;
};

// Each entry covers one case: v-1 and v-4 are ordinary, v-2 is hidden, v-3 has no name, and the
// last is not a map at all.
const QVariantList kVendors{
    QVariantMap{{"code", "v-1"}, {"value", "Corner bakery"}, {"sequence", 2}},
    QVariantMap{{"code", "v-2"}, {"value", "Old mill"}, {"sequence", 1}, {"isHidden", true}},
    QVariantMap{{"code", "v-3"}, {"value", ""}, {"sequence", 9}},
    QVariantMap{{"code", "v-4"}, {"value", "Harbour fish"}, {"sequence", 3}},
    QVariant(QStringLiteral("malformed")),
};

} // namespace

// Checks the mapping between table rows and item numbers, first on the function directly with the
// settings set by hand, then through a filled pane.
TEST_F(ReceiptPane, RowsLayoutsAndHeights) {
    struct Case {
        const char* name;
        bool ae, invoice;
        QList<std::pair<int, int>> rowToItem;
    };
    pane._taxSettingsArray = QList<QVTaxSettings>{taxSetting("G", 1), taxSetting("P", 0), taxSetting("H", 1)};
    // The number of visible taxes is kept apart from the list, so whoever sets the list by hand
    // must refresh the count too.
    pane._visibleMultiTaxCount = pane.getVisibleMultiTaxCount();
    ASSERT_EQ(pane._visibleMultiTaxCount, 2);
    // Two visible taxes push the rows after item 14 down by two. On an extended invoice row 17 is
    // therefore item 15 and row 21 is item 19. An extended receipt also lacks items 9 and 10, so
    // row 9 is already item 11; the two missing rows and the two tax lines cancel out, and row 15
    // is item 15 again.
    for (const Case& c :
         {Case{"extended invoice", true, true, {{0, 0}, {14, 14}, {15, 100}, {16, 102}, {17, 15}, {21, 19}}},
          Case{"extended receipt", true, false, {{8, 8}, {9, 11}, {10, 12}, {13, 100}, {14, 102}, {15, 15}}},
          Case{"not extended",
               false,
               false,
               {{0, 1}, {7, 11}, {9, 14}, {10, 100}, {11, 102}, {12, 15}, {15, 19}}}})
        for (const auto& [row, item] : c.rowToItem)
            EXPECT_EQ(pane.mapRowWithMultiTax(row, c.ae, c.invoice), item) << c.name << " row " << row;
    // The argument is a position in the settings list and the result is the one-based place among
    // the visible lines. Position 0 is the first, and position 2 is the second because the hidden
    // entry between them is not counted.
    EXPECT_EQ(pane.getMultiTaxVisibleOffset(0), 1);
    EXPECT_EQ(pane.getMultiTaxVisibleOffset(2), 2);
    pane._taxSettingsArray.reset();
    pane._visibleMultiTaxCount = 0;
    // Without settings the offset is 1 for each position tried, which matches a single tax line.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pane.getMultiTaxVisibleOffset(i), 1);

    // The shown rows: kana row, two tax lines, invoice; comments at row 21 and 48 points high.
    fill({receipt(1, {}, {{"reserveInteger0", 1}})},
         {true, true, QList<QVTaxSettings>{taxSetting("G", 1), taxSetting("P", 0), taxSetting("H", 1)}});
    // The count was set to 0 above, so the 2 shows that filling the pane works it out again from
    // the settings in the file info.
    EXPECT_EQ(pane._visibleMultiTaxCount, 2);
    EXPECT_EQ(pane.itemOfRow(15), 100);
    EXPECT_EQ(pane.itemOfRow(16), 102);
    EXPECT_EQ(pane.itemOfRow(17), paymentMethod);
    // rowOfItem is the inverse of itemOfRow. It gives the same row 21 for item 19 as the mapping
    // table above.
    EXPECT_EQ(pane.rowOfItem(comments), 21);
    EXPECT_EQ(pane.heightOfRow(21), 48.0);
    EXPECT_EQ(pane.heightOfRow(pane.rowOfItem(description)), 48.0);
    EXPECT_EQ(pane.heightOfRow(0), 24.0);
    EXPECT_EQ(pane.headerTitle(), "IDS_MetaTitle_ReceiptInvoiceView");
    pane._isAEAdded = false;
    // The title follows the flag when it is asked for, so changing the flag is enough and no
    // refill is needed.
    EXPECT_EQ(pane.headerTitle(), "IDS_MetaTitle_ReceiptView");
}

// The three status flags decide whether a mask covers the pane. While one does, or while the trash
// is shown, the pane is not editable.
TEST_F(ReceiptPane, StatusMaskAndEditability) {
    fill({receipt(1)}, {true, false, std::nullopt}, {true, true, false});
    QVHMaskView* mask = qvhMaskView(&pane);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->text.value_or(QString()), "IDS_State_Recogning");
    EXPECT_FALSE(pane.iseditable());
    // A theme change replaces the mask.
    pane.doThemeChange();
    EXPECT_NE(qvhMaskView(&pane), nullptr);
    // Just one direct child may be a mask. Two would mean that the old mask was left below the new
    // one.
    EXPECT_EQ(pane.findChildren<QVHMaskView*>(Qt::FindDirectChildrenOnly).size(), 1);
    // A mask already shown stays as it is.
    fill({receipt(1)}, {true, false, std::nullopt}, {false, false, true});
    ASSERT_TRUE(qvhMaskView(&pane));
    // The second fill passes a different status, yet the first text remains. The mask therefore
    // also survives the reset() inside fill, and it goes away when a fill brings no status flag.
    EXPECT_EQ(qvhMaskView(&pane)->text.value_or(QString()), "IDS_State_Recogning");
    fill({receipt(1)});
    EXPECT_EQ(qvhMaskView(&pane), nullptr);
    EXPECT_TRUE(pane.iseditable());
    showTrash();
    fill({receipt(1)});
    EXPECT_FALSE(pane.iseditable());
    // In the trash the comments keep their normal cell and its editor turns read-only. Several
    // selected contents are different: they get a grey cell instead.
    EXPECT_TRUE(cell<QVHMetaViewMultilinetableCellView>(comments)->textField->isReadOnly());
}

// Covers the helpers behind the combo boxes in turn: sorting, filtering, the currency check, the
// add and hide requests, and the lookup of a stored code.
TEST_F(ReceiptPane, OptionListsAndRequests) {
    // Sorted (unnamed first, newest modified, lower sequence, name), hidden ones never offered, a
    // malformed entry skipped.
    const QDateTime older(QDate(2026, 1, 1), QTime(0, 0)), newer(QDate(2026, 2, 1), QTime(0, 0));
    const QVariantList sorted = O::sortForFilter(
        {QVariantMap{{"value", "b"}, {"sequence", 1}}, QVariantMap{{"value", "a"}, {"sequence", 1}},
         QVariantMap{{"value", "z"}, {"sequence", 0}}, QVariantMap{{"value", "old"}, {"modifiedDate", older}},
         QVariantMap{{"value", "new"}, {"modifiedDate", newer}}, QVariantMap{{"value", ""}, {"sequence", 5}},
         QVariant(3)},
        true);
    QStringList names;
    for (const QVariant& e : sorted)
        names << e.toMap().value("value").toString();
    // The leading comma is the empty name, which comes first in spite of its sequence 5. Then come
    // the dated entries, February before January, then z with sequence 0, then a and b, which tie
    // at sequence 1 and are ordered by name. The number 3 is dropped.
    EXPECT_EQ(names.join(','), ",new,old,z,a,b");
    const QVariantList offered = O::filter(kVendors);
    // Of five entries the hidden v-2 and the malformed text fall out. The unnamed v-3 sorts first,
    // so v-1 with sequence 2 is at index 1, ahead of v-4 with sequence 3.
    ASSERT_EQ(offered.size(), 3);
    // An offered option carries its code under objectId, the key that hideOption looks for.
    EXPECT_EQ(offered[1].toMap(), (QVariantMap{{"objectId", "v-1"}, {"value", "Corner bakery"}}));
    // Currencies: JPY offered, "usd" and "EURO" not; codes of letters A to Z only.
    const QVariantList currencies = O::currencyFilter({QVariantMap{{"code", "c1"}, {"value", "JPY"}},
                                                       QVariantMap{{"code", "c2"}, {"value", "usd"}},
                                                       QVariantMap{{"code", "c3"}, {"value", "EURO"}}});
    ASSERT_EQ(currencies.size(), 1);
    EXPECT_EQ(currencies[0].toMap().value("value"), "JPY");
    // In ASCII "@" comes right before A and "[" right after Z, so the first text catches a range
    // check that is off by one at either end. The others fail on case or length.
    for (const char* bad : {"@[A", "usd", "EURO", "U1"})
        EXPECT_FALSE(O::isCurrencyValueOK(bad)) << bad;
    // An empty text passes, so that a currency can be cleared.
    EXPECT_TRUE(O::isCurrencyValueOK(""));

    // Add requests: none for an empty value, a tag of no kind, or a parent two categories share.
    slice("Categorys",
          {QVariantMap{{"code", "c-1"}, {"value", "Food"}}, QVariantMap{{"code", "c-2"}, {"value", "Twice"}},
           QVariantMap{{"code", "c-3"}, {"value", "Twice"}}});
    for (int tag : {5, 7, 8, 12, -1})
        EXPECT_FALSE(O::insertTmpData(tag, "x", {})) << tag;
    EXPECT_FALSE(O::insertTmpData(0, "", {}));
    // The parent is given by name and has to be turned into a code. "Twice" belongs to both c-2
    // and c-3, so no single code fits and the request is refused.
    EXPECT_FALSE(O::insertTmpData(4, "Bread", "Twice"));
    EXPECT_TRUE(requests.empty());
    ASSERT_TRUE(O::insertTmpData(4, "Bread", "Food"));
    // An unknown parent is treated differently from an ambiguous one: the request still goes out,
    // just without a parent.
    ASSERT_TRUE(O::insertTmpData(4, "Cakes", "Unknown"));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (QVariantMap{{"kind", "Category"}, {"name", "Bread"}, {"parent", "c-1"}}));
    EXPECT_EQ(requests[1], (QVariantMap{{"kind", "Category"}, {"name", "Cakes"}}));
    // Hiding needs the entry's id.
    EXPECT_FALSE(O::hideOption("Vendor", {{"value", "Corner bakery"}}));
    ASSERT_TRUE(O::hideOption("Vendor", {{"objectId", "v-1"}}));
    // The request names the option by its code and sets isHidden, wrapped in a list under its
    // kind. The entry's name is not part of it.
    EXPECT_EQ(requests.back().value("listmanager").toMap(),
              (QVariantMap{
                  {"Differences",
                   QVariantMap{{"Vendor", QVariantList{QVariantMap{
                                              {"changeFlag", 2}, {"code", "v-1"}, {"isHidden", true}}}}}}}));

    // Display values: an unknown code shows nothing, a hidden vendor still its name, the data-sync
    // view the stored value.
    slice("Vendors", kVendors);
    EXPECT_EQ(pane.displayValue(vendor, "v-9"), "");
    EXPECT_EQ(pane.displayValue(vendor, "v-2"), "Old mill");
    // Comments are not chosen from an option list, so the text is returned as it is even though it
    // matches a vendor's code.
    EXPECT_EQ(pane.displayValue(comments, "v-2"), "v-2");
    qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::isDataSync), true);
    EXPECT_EQ(pane.displayValue(vendor, "v-2"), "v-2");
}

// Runs each kind of edit against the same stored invoice and compares the one change that should
// reach the sender. It then covers a pane without ids and a sender that refuses.
TEST_F(ReceiptPane, EditsSendOneReceiptChange) {
    slice("Vendors", kVendors);
    slice("Categorys",
          {QVariantMap{{"code", "c-1"},
                       {"value", "Food"},
                       {"children", QVariantList{QVariantMap{{"code", "s-1"}, {"value", "Bread"}}}}}});
    const QVariantList files{receipt(1,
                                     {{"vendor", "v-1"},
                                      {"category", "c-1"},
                                      {"subcategory", "s-1"},
                                      {"amount", 12.5},
                                      {"comments", "kept"}},
                                     {{"reserveInteger0", 1}})};
    // One edit and what it should send. An empty map has a second meaning for the first case,
    // which the loop handles on its own.
    struct Case {
        const char* name;
        std::function<void(QVHInformationReceiptViewCtl&)> edit;
        QVariantMap sent; // empty: nothing is sent
    };
    // Option texts are trimmed and then looked up. "Harbour fish" is known and goes as the code
    // v-4, while an unknown name goes as text with IsUsingOptionNameKey. A new category clears the
    // subcategory with it, and a subcategory goes together with the shown category's name, "Food",
    // not its code. Dates are taken at local midnight, so in a UTC zone the due date of 2 January
    // 2001 is sent as "86400".
    const std::vector<Case> cases = {
        {"a known vendor goes as its code",
         [](auto& p) { p.setOptionChange(vendor, "  Harbour fish "); },
         {}},
        {"the shown vendor sends nothing", [](auto& p) { p.setOptionChange(vendor, "Corner bakery "); }, {}},
        {"a new vendor as a name",
         [](auto& p) { p.setOptionChange(vendor, "New shop"); },
         {{"vendor", "New shop"}, {"IsUsingOptionNameKey", true}}},
        {"spaces only clear",
         [](auto& p) { p.setOptionChange(vendor, " \t "); },
         {{"vendor", ""}, {"IsUsingOptionNameKey", true}}},
        {"a category with an empty subcategory",
         [](auto& p) { p.setOptionChange(category, "Drinks"); },
         {{"category", "Drinks"}, {"subcategory", ""}, {"IsUsingOptionNameKey", true}}},
        {"a subcategory with the shown category",
         [](auto& p) { p.setOptionChange(subcategory, "Rolls"); },
         {{"category", "Food"}, {"subcategory", "Rolls"}, {"IsUsingOptionNameKey", true}}},
        {"a currency that is no code is refused", [](auto& p) { p.setOptionChange(currency, "@[A"); }, {}},
        {"comments as text",
         [](auto& p) { p.setTextChange(comments, " new note "); },
         {{"comments", "new note"}}},
        {"unchanged comments", [](auto& p) { p.setTextChange(comments, "kept"); }, {}},
        {"a reference number",
         [](auto& p) { p.setTextChange(refInvNo, "A-7"); },
         {{"reserveText43", "A-7"}, {"IsUsingOptionNameKey", true}}},
        {"an amount", [](auto& p) { p.setNumberChange(amount, 3.5); }, {{"amount", 3.5}}},
        {"an unchanged amount", [](auto& p) { p.setNumberChange(amount, 12.5); }, {}},
        {"a cleared amount", [](auto& p) { p.setNumberChange(amount, std::nullopt); }, {{"amount", 0.0}}},
        {"terms 30.0", [](auto& p) { p.setNumberChange(terms, 30.0); }, {{"reserveText44", "30"}}},
        {"a due date as seconds since 2001",
         [](auto& p) { p.setDateChange(duedate, QDate(2001, 1, 2)); },
         {{"reserveText42",
           QString::number(QDateTime(QDate(2001, 1, 2), QTime(0, 0)).toSecsSinceEpoch() -
                           QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch())}}},
        {"an unset date picked as today counts",
         [](auto& p) { p.setDateChange(date, QDate::currentDate()); },
         {{"receiptDate", QDateTime(QDate::currentDate(), QTime(0, 0))}}},
        {"an unset date left blank sends nothing",
         [](auto& p) {
             // The picker holds its minimum date while the stored date is unset. Committing that
             // date means that nothing was chosen, whereas picking today is a real change.
             p.setDateChange(
                 date, qobject_cast<QVHMetaDoctableCellView*>(p.cellOf(date))->_docdatevalue->minimumDate());
         },
         {}},
    };
    for (const Case& c : cases) {
        edits.clear();
        // Each case needs a new fill, because the pane ignores further edits after one has been
        // sent.
        fill(files);
        c.edit(pane);
        if (c.sent.isEmpty()) {
            // This case has an empty map but does send something: the code of the vendor that was
            // named. It is recognised by the start of its name, so changing that text also changes
            // which check runs.
            if (QString(c.name).startsWith("a known vendor")) {
                ASSERT_EQ(edits.size(), 1) << c.name;
                EXPECT_EQ(receiptEdit(), (QVariantMap{{"vendor", "v-4"}})) << c.name;
                continue;
            }
            EXPECT_TRUE(edits.isEmpty()) << c.name;
            // The flag means that an edit is in flight. If it were set without a send, the pane
            // would go on ignoring edits until the next fill.
            EXPECT_FALSE(pane._dataDidEidt) << c.name;
            continue;
        }
        ASSERT_EQ(edits.size(), 1) << c.name;
        EXPECT_EQ(edits[0].toMap().value("ids").toStringList(), QStringList{"x-qvstore://s/Content/r1"})
            << c.name;
        EXPECT_EQ(receiptEdit(), c.sent) << c.name;
        // While the edit is in flight further edits wait for the refill.
        pane.setTextChange(comments, "again");
        pane.setNumberChange(amount, 99);
        EXPECT_EQ(edits.size(), 1) << c.name;
    }
    // The new vendor became a temporary option; the new category emptied the subcategory list.
    fill(files);
    // The cases above have already added requests, so the list is emptied to leave just the one
    // for the new vendor.
    requests.clear();
    pane.setOptionChange(vendor, "New shop");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (QVariantMap{{"kind", "Vendor"}, {"name", "New shop"}}));

    // With no ids nothing is sent; a refused edit puts the stored values back and frees the pane.
    edits.clear();
    fill(files);
    // The ids are removed after the fill, because fill sets them itself. The text is a real
    // change, so the missing ids are what stops it.
    pane._arrObjectids.clear();
    pane.setTextChange(comments, "lost");
    EXPECT_TRUE(edits.isEmpty());
    fill(files);
    // Replaces the recording sender for the rest of this test. TearDown restores the original, not
    // the recording one.
    metaInfoEditSender() = [](const QStringList&, const QVariantMap&) { return false; };
    pane.setTextChange(comments, "refused");
    EXPECT_FALSE(pane._dataDidEidt);
    EXPECT_EQ(cell<QVHMetaViewMultilinetableCellView>(comments)->text(), "kept");
}

// Looks at which cell class a row gets when contents are mixed, and at tax lines whose title does
// not fit the usual names.
TEST_F(ReceiptPane, CellsOfSeveralContentsAndOddRows) {
    slice("Vendors", kVendors);
    fill({receipt(1, {{"vendor", "v-1"}, {"amount", 1.0}, {"receiptDate", kNoon}}),
          receipt(2, {{"vendor", "v-1"}, {"amount", 2.0}, {"receiptDate", kNoon}})});
    // Mixed values are grey and read-only; shared ones are shown, and only the date is edited.
    EXPECT_EQ(pane.cellOf(amount), nullptr);
    auto* amountCell = qobject_cast<QVHGrayCellView*>(pane.tableView->viewAt(1, pane.rowOfItem(amount)));
    ASSERT_TRUE(amountCell);
    EXPECT_EQ(amountCell->textField->text(), "IDS_Meta_View_MultiSelected_Text");
    auto* vendorCell = qobject_cast<QVHGrayCellView*>(pane.tableView->viewAt(1, pane.rowOfItem(vendor)));
    ASSERT_TRUE(vendorCell);
    // The shared value is stored as the code v-1. Grey cells also show the name that belongs to
    // it.
    EXPECT_EQ(vendorCell->textField->text(), "Corner bakery");
    EXPECT_TRUE(pane._bDtIseditable);
    pane.setDateChange(date, kNoon.date().addDays(1));
    ASSERT_EQ(edits.size(), 1);
    // One edit carries the ids of both contents, so the shared date is changed with a single send.
    EXPECT_EQ(edits[0].toMap().value("ids").toStringList().size(), 2);
    // -1 means that no row is being edited.
    EXPECT_EQ(pane._idoubleclickitem, -1);

    // A tax line whose title matches none of the first five names gets no value cell.
    pane.reset();
    // This part calls setdata directly and not through fill, because the rows have to be altered
    // between building and showing them.
    QVHReceiptSectionData d =
        receiptSectionData({receipt(3)}, {false, false, QList<QVTaxSettings>{taxSetting("G", 1)}});
    QVariantList rows = d.rows;
    for (QVariant& r : rows) {
        QVariantMap m = r.toMap();
        if (m.value("item").toInt() == taxGST) m.insert("name", "Renamed");
        // toMap() returns a copy, so the altered map has to be written back into the list element.
        r = m;
    }
    pane.IsOnlyContentbesel = true;
    pane._arrObjectids = d.objectIds;
    pane.setdata(rows, {}, d.fileInfo);
    EXPECT_EQ(pane.cellOf(taxGST), nullptr);
    EXPECT_NE(pane.cellOf(tax), nullptr);
    // A tax line named like a built-in row still edits its own field.
    pane.reset();
    // The tax line and the built-in tax row now have the same title. The edit has to be assigned
    // by item number; going by title would write to tax and not to gst.
    d = receiptSectionData({receipt(3)},
                           {false, false, QList<QVTaxSettings>{taxSetting("IDS_Metareceipt_tax", 1)}});
    pane.IsOnlyContentbesel = true;
    pane._arrObjectids = d.objectIds;
    pane.setdata(d.rows, {}, d.fileInfo);
    edits.clear();
    pane.setNumberChange(taxGST, 4.0);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(receiptEdit(), (QVariantMap{{"gst", 4.0}}));
}

// Drives a visible pane with real clicks and key presses, and so covers the way from a widget to
// the sender that the direct calls above skip.
TEST_F(ReceiptPane, ClicksAndKeys) {
    slice("Vendors", kVendors);
    // The qualified name calls QWidget's own show(), whatever the pane class declares under that
    // name. The window must be visible for its fields to take the focus.
    pane.QWidget::show();
    QCoreApplication::processEvents();
    fill({receipt(1, {{"vendor", "v-1"}})});
    int titleReloads = 0;
    pane.titleCellReload = [&] { ++titleReloads; };
    // Typed into the vendor's field and committed with Return.
    auto* vendorCell = cell<QVHComboboxTableCellView>(vendor);
    ASSERT_TRUE(vendorCell);
    EXPECT_EQ(vendorCell->label->text(), "Corner bakery");
    pane.tableviewClick(1, pane.rowOfItem(vendor));
    EXPECT_EQ(titleReloads, 1);
    EXPECT_EQ(pane._idoubleclickitem, vendor);
    vendorCell->label->setFocus();
    // The old text is selected so that typing replaces it. Without this the keys would be added to
    // "Corner bakery".
    vendorCell->label->selectAll();
    QTest::keyClicks(vendorCell->label, "Market");
    QTest::keyClick(vendorCell->label, Qt::Key_Return);
    // Return must commit once. A second entry would mean that the same text was sent again, for
    // example when the field loses the focus.
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(receiptEdit(), (QVariantMap{{"vendor", "Market"}, {"IsUsingOptionNameKey", true}}));
    // The sub-category of an empty category does not open; a click in the name column ends editing.
    fill({receipt(1)});
    // Column 1 holds the values and column 0 the names. This receipt has no category, so there is
    // nothing a subcategory could belong to.
    pane.tableviewClick(1, pane.rowOfItem(subcategory));
    EXPECT_EQ(pane._idoubleclickitem, -1);
    pane.tableviewClick(1, pane.rowOfItem(comments));
    EXPECT_EQ(pane._idoubleclickitem, comments);
    pane.tableviewClick(0, pane.rowOfItem(comments));
    EXPECT_EQ(pane._idoubleclickitem, -1);
    // An unset date shows blank and its calendar opens on today.
    auto* dateCell = cell<QVHMetaDoctableCellView>(date);
    ASSERT_TRUE(dateCell);
    // The text is trimmed first, so a blank made of spaces passes as well.
    EXPECT_EQ(dateCell->_docdatevalue->text().trimmed(), "");
    dateCell->showDateSetAction();
    EXPECT_EQ(dateCell->_datePopover->DateSet->selectedDate(), QDate::currentDate());
    dateCell->_datePopover->hide();
    // Still the one edit from the vendor: opening the calendar and hiding it again picks nothing.
    EXPECT_TRUE(edits.size() == 1);
    // The amount field reads the user's locale and refuses what is no amount.
    auto* amountCell = cell<QVHMetaViewNumbertableCellView>(amount);
    ASSERT_TRUE(amountCell);
    // The field formats an unset amount with two decimals, while the section data holds it as
    // "0.0".
    EXPECT_EQ(amountCell->textField->text(), "0.00");
    amountCell->textField->setFocus();
    amountCell->textField->selectAll();
    QTest::keyClicks(amountCell->textField, "1,234.5x");
    // The comma is accepted as a group separator and the x is refused while typing, so the field
    // ends at "1,234.5" and is sent as the number 1234.5.
    EXPECT_EQ(amountCell->textField->text(), "1,234.5");
    QTest::keyClick(amountCell->textField, Qt::Key_Return);
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(receiptEdit(1), (QVariantMap{{"amount", 1234.5}}));
}

// Posts the notification that one field is being recognised and checks when the table gets a mask,
// where it lies and when it goes away.
TEST_F(ReceiptPane, RecognizingOneItem) {
    pane.QWidget::show();
    QCoreApplication::processEvents();
    fill({receipt(1)});
    // The notification's object is the document type, which must be 4, the docType that receipt()
    // sets. itemName is the title key of the row to cover.
    auto post = [](const QVariantMap& info) {
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("RecognizeState"), nullptr, info);
    };
    // Another document type, or a collapsed pane, masks nothing.
    post({{"object", 1}, {"isRecognizing", true}, {"itemName", "IDS_Metareceipt_vendor"}});
    EXPECT_EQ(qvhMaskView(pane.tableView), nullptr);
    pane.stackItemContainer()->state = DisclosureState::closed;
    post({{"object", 4}, {"isRecognizing", true}, {"itemName", "IDS_Metareceipt_vendor"}});
    EXPECT_EQ(qvhMaskView(pane.tableView), nullptr);
    pane.stackItemContainer()->state = DisclosureState::open;
    // The right-to-left locale is in force just during the post, since the alignment is chosen
    // when the mask is made. The US English locale is set again at once so that the later checks
    // and tests do not inherit it.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    post({{"object", 4}, {"isRecognizing", true}, {"itemName", "IDS_Metareceipt_vendor"}});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVHMaskView* mask = qvhMaskView(pane.tableView);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->textAlignment, QVHMaskView::MaskViewTextAlignment::right);
    // The mask is a child of the table, so the cell's corner is mapped to table coordinates before
    // the two are compared.
    EXPECT_EQ(mask->geometry().topLeft(),
              pane.tableView->viewAt(1, pane.rowOfItem(vendor))->mapTo(pane.tableView, QPoint()));
    // The end of recognising names no item, and the mask is removed all the same.
    post({{"object", 4}, {"isRecognizing", false}});
    EXPECT_EQ(qvhMaskView(pane.tableView), nullptr);
}

TEST_F(ReceiptPane, SeveralDatesTypeCellAndOptionChanges) {
    // Two receipts on different days: the date is grey and a click on it opens nothing.
    fill({receipt(1, {{"receiptDate", kNoon}}), receipt(2, {{"receiptDate", kNoon.addDays(2)}})});
    EXPECT_FALSE(pane._bDtIseditable);
    pane.tableviewClick(1, pane.rowOfItem(date));
    EXPECT_EQ(pane._idoubleclickitem, -1);
    // Several contents leave the vendor closed too, even though neither receipt has one and the
    // values agree.
    pane.tableviewClick(1, pane.rowOfItem(vendor));
    EXPECT_EQ(pane._idoubleclickitem, -1);

    // The kind of one receipt is a pop-up, but not in the trash or the data-sync view.
    fill({receipt(1)});
    EXPECT_NE(cell<QVHTypetableCellView>(type), nullptr);
    showTrash();
    fill({receipt(1)});
    EXPECT_EQ(cell<QVHTypetableCellView>(type), nullptr);
    // The trash setting is removed first, so that the missing pop-up in the next check can be due
    // to data sync alone.
    clearModes();
    qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::isDataSync), true);
    fill({receipt(1)});
    EXPECT_EQ(cell<QVHTypetableCellView>(type), nullptr);
    clearModes();

    // The yen keeps no decimals for a Japanese user; other currencies keep two.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    pane._strCurrency = "JPY";
    // No parent is passed, so the test owns the validator and a unique_ptr frees it. The kind of
    // formatter is settled on creation: the flags are read below, after the locale has changed
    // back.
    std::unique_ptr<QValidator> yen(pane.inputFormatter(amount, nullptr));
    pane._strCurrency = "USD";
    std::unique_ptr<QValidator> dollar(pane.inputFormatter(amount, nullptr));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(qobject_cast<QVRNumberFormatter*>(yen.get()));
    EXPECT_TRUE(qobject_cast<QVRNumberFormatter*>(yen.get())->bJPOrKorean);
    EXPECT_FALSE(qobject_cast<QVRNumberFormatter*>(dollar.get())->bJPOrKorean);
    // An item number that no row uses gets no validator at all.
    EXPECT_EQ(pane.inputFormatter(12345, nullptr), nullptr);

    // Option slices that change show in the open lists; a new version with equal entries changes
    // nothing.
    slice("Vendors", kVendors, 1);
    fill({receipt(1)});
    auto* vendorCell = cell<QVHComboboxTableCellView>(vendor);
    ASSERT_TRUE(vendorCell);
    const qsizetype before = vendorCell->arrdatasource().size();
    // handleChange compares two snapshots of the state, so the old one is copied before slice()
    // changes it.
    const QVariantMap old = state;
    slice("Vendors", kVendors, 2);
    pane.handleChange(old, state);
    // Lets queued updates run before counting. Otherwise an unchanged list could just mean that
    // the refresh had not happened yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(vendorCell->arrdatasource().size(), before);
    QVariantList more = kVendors;
    more << QVariantMap{{"code", "v-9"}, {"value", "New stall"}, {"sequence", 0}};
    const QVariantMap unchanged = state;
    slice("Vendors", more, 3);
    pane.handleChange(unchanged, state);
    QCoreApplication::processEvents();
    // The added vendor is named and not hidden, so the list the cell already holds grows by
    // exactly one, without a refill.
    EXPECT_EQ(vendorCell->arrdatasource().size(), before + 1);
}

// Changes a date and a comment in their widgets without committing them. Cancelling must discard
// both, send nothing and leave no flag set.
TEST_F(ReceiptPane, CancelRestoresTheStoredValues) {
    fill({receipt(1, {{"receiptDate", kNoon}, {"comments", "kept"}})});
    auto* dateCell = cell<QVHMetaDoctableCellView>(date);
    ASSERT_TRUE(dateCell);
    dateCell->_docdatevalue->setDate(kNoon.date().addDays(3));
    dateCell->cancelOperation();
    auto* comment = cell<QVHMetaViewMultilinetableCellView>(comments);
    ASSERT_TRUE(comment);
    comment->textField->setPlainText("typed");
    comment->cancelOperation();
    EXPECT_TRUE(edits.isEmpty());
    // The cells are looked up again after the cancel, so these checks read the ones the pane holds
    // now and not the earlier pointers.
    ASSERT_TRUE(cell<QVHMetaDoctableCellView>(date));
    EXPECT_EQ(cell<QVHMetaDoctableCellView>(date)->_docdatevalue->date(), kNoon.date());
    EXPECT_EQ(cell<QVHMetaViewMultilinetableCellView>(comments)->text(), "kept");
    EXPECT_FALSE(pane._dataDidCancel);
    EXPECT_FALSE(pane._dataDidEidt);
}

// When the focus leaves the date field by Tab, the calendar closes but the typed day stays
// pending. The test shows which actions then send it and that a cancel drops it.
TEST_F(ReceiptPane, TabOutOfTheDatePickerKeepsTheEditorOpen) {
    pane.QWidget::show();
    // Qt gives keyboard focus to widgets of the active window, and the steps below depend on
    // hasFocus().
    QApplication::setActiveWindow(&pane);
    const QDate picked = kNoon.date().addDays(2);
    // Local midnight of the chosen day, the form in which the pane sends a receipt date.
    const QVariant pickedStored = QDateTime(picked, QTime(0, 0));
    // Tabs out of the date field with its calendar open, after a new day was typed.
    const auto tabOut = [&] {
        auto* dateCell = cell<QVHMetaDoctableCellView>(date);
        if (!dateCell) return false;
        dateCell->_docdatevalue->setFocus(Qt::MouseFocusReason);
        if (!qv::testing::waitUntil([&] { return dateCell->_docdatevalue->hasFocus(); })) return false;
        dateCell->showDateSetAction();
        if (!dateCell->isPopoverShown()) return false;
        dateCell->_docdatevalue->setDate(picked);
        // Tab can first move between the day, month and year parts of the field before it leaves
        // it. Four presses cover the three parts and the exit, and the loop ends as soon as the
        // focus is gone.
        for (int i = 0; i < 4 && dateCell->_docdatevalue->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The report comes after the picker's grace period: the calendar closes then.
        return !dateCell->_docdatevalue->hasFocus() &&
               qv::testing::waitUntil([&] { return !dateCell->isPopoverShown(); });
    };
    struct Case {
        const char* name;
        std::function<void()> endEditing;
        QVariantMap sent;
    };
    // Three ways to end the editing. In the last one the pending date and the new comment travel
    // in a single change, which matters because the pane ignores a second edit while the first is
    // in flight.
    const std::vector<Case> cases{
        {"a click that ends the editing sends the date",
         [&] { pane.reseteditable(); },
         {{"receiptDate", pickedStored}}},
        {"a new selection sends it", [&] { pane.reset(); }, {{"receiptDate", pickedStored}}},
        {"the next edit carries it",
         [&] {
             auto* comment = cell<QVHMetaViewMultilinetableCellView>(comments);
             ASSERT_TRUE(comment);
             comment->textField->setPlainText("new");
             comment->textcommit();
         },
         {{"receiptDate", pickedStored}, {"comments", "new"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edits.clear();
        fill({receipt(1, {{"receiptDate", kNoon}, {"comments", "kept"}})});
        ASSERT_TRUE(tabOut());
        // Only the calendar closed: nothing is sent and the field keeps the typed day.
        EXPECT_TRUE(edits.isEmpty());
        EXPECT_EQ(cell<QVHMetaDoctableCellView>(date)->_docdatevalue->date(), picked);
        c.endEditing();
        ASSERT_EQ(edits.size(), 1);
        EXPECT_EQ(receiptEdit(), c.sent);
    }
    // Escape after the Tab restores the stored day and sends nothing.
    edits.clear();
    fill({receipt(1, {{"receiptDate", kNoon}})});
    ASSERT_TRUE(tabOut());
    // The cancel discards the pending day, so the reseteditable() that follows has nothing left to
    // send.
    cell<QVHMetaDoctableCellView>(date)->cancelOperation();
    pane.reseteditable();
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_EQ(cell<QVHMetaDoctableCellView>(date)->_docdatevalue->date(), kNoon.date());
}

// Checks the length limit of the comments at its edge, with a line break among the characters, and
// that the break survives the commit.
TEST_F(ReceiptPane, CommentsOfSeveralLines) {
    pane.QWidget::show();
    QCoreApplication::processEvents();
    fill({receipt(1, {{"comments", QString(250, 'c')}})});
    auto* comment = cell<QVHMetaViewMultilinetableCellView>(comments);
    ASSERT_TRUE(comment);
    // The row keeps its height of 48 even for 250 characters.
    EXPECT_EQ(pane.heightOfRow(pane.rowOfItem(comments)), 48.0);
    // Return starts a new line; a paste past 256 units keeps what fits.
    comment->textField->setFocus();
    comment->textField->moveCursor(QTextCursor::End);
    QTest::keyClick(comment->textField, Qt::Key_Return);
    comment->textField->insertPlainText("0123456789");
    // The 250 characters and the line break make 251, which leaves room for 5 of the 10 digits:
    // the text ends in "01234" at 256.
    EXPECT_EQ(comment->text(), QString(250, 'c') + "\n01234");
    EXPECT_EQ(comment->textField->textCursor().position(), 256);
    EXPECT_TRUE(edits.isEmpty());
    // Leaving the field commits it once, lines kept.
    comment->textcommit();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(receiptEdit(), (QVariantMap{{"comments", QString(250, 'c') + "\n01234"}}));
}
