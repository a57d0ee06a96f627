// The business-card pane: the rows the panel makes of cards (one and several), the pane's cells,
// heights, buttons, mask and editability, the country list, and the edits the pane sends, caught at
// the panel's sender.
#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationCardViewCtl.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoSections.h"
#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "dazu/contentlist/QVHCollectionSelectionEngine.h"

#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/Models.h"
#include "dazu/state/OptionKindReducer.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace qv::dazu::carditem;
namespace O = qv::dazu::receiptoptions;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_card_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
QApplication* const kApp = app();

QVariantMap card(int n, const QVariantMap& info = {}, QVariantMap top = {}) {
    top.insert("docType", 3);
    top.insert("objectId", QStringLiteral("x-qvstore://s/Content/c%1").arg(n));
    top.insert("businessCardInfo", info);
    return top;
}

QVariantMap rowOf(const QVariantList& rows, int item) {
    for (const QVariant& r : rows)
        if (r.toMap().value("item").toInt() == item) return r.toMap();
    return {};
}
QVariant detailOf(const QVariantList& rows, int item) {
    return rowOf(rows, item).value("detail");
}
bool isMulti(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && !v.toBool();
}

const QDateTime kMorning(QDate(2026, 3, 14), QTime(9, 0));

} // namespace

TEST(CardSection, OneCard) {
    // English: no reading rows, memo at row 12, date at 13; nothing stored gives empty texts and the
    // distant future; values of another type count as absent.
    const auto d = cardSectionData({card(1, {{"fullName", "Ann Lee"}, {"company", 7}})}, false);
    ASSERT_EQ(d.rows.size(), 14);
    EXPECT_EQ(d.rows[12].toMap().value("item").toInt(), memo);
    EXPECT_EQ(d.rows[13].toMap().value("item").toInt(), date);
    EXPECT_EQ(d.rows[1].toMap().value("name"), "IDS_Metacard_company");
    EXPECT_EQ(detailOf(d.rows, name), "Ann Lee");
    EXPECT_EQ(detailOf(d.rows, company), QVariant(QString()));
    EXPECT_EQ(detailOf(d.rows, date).toDateTime(), metavalues::distantFuture());
    EXPECT_TRUE(d.onlyOne);
    EXPECT_EQ(d.objectIds, QStringList{"x-qvstore://s/Content/c1"});
    EXPECT_FALSE(d.fileInfo.contains("reserveInteger1"));
    // Japanese or Chinese: the two reading rows, memo at 14; a syncing card says so.
    const auto kana = cardSectionData({card(1, {{"cardDate", kMorning}}, {{"reserveInteger1", 1}})}, true);
    ASSERT_EQ(kana.rows.size(), 16);
    EXPECT_EQ(kana.rows[1].toMap().value("name"), "IDS_Metacard_namekana");
    EXPECT_EQ(kana.rows[14].toMap().value("item").toInt(), memo);
    EXPECT_EQ(detailOf(kana.rows, date).toDateTime(), kMorning);
    EXPECT_EQ(kana.fileInfo.value("reserveInteger1"), true);
    // No cards: no rows.
    EXPECT_TRUE(cardSectionData({}, false).rows.isEmpty());
}

TEST(CardSection, SeveralCards) {
    // One company, two names, one day at two times.
    {
        const auto d = cardSectionData(
            {card(1, {{"fullName", "Ann"}, {"company", "Acme"}, {"cardDate", kMorning}}),
             card(2, {{"fullName", "Bo"}, {"company", "Acme"}, {"cardDate", kMorning.addSecs(3600 * 5)}})},
            false);
        EXPECT_FALSE(d.onlyOne);
        EXPECT_EQ(detailOf(d.rows, company), "Acme");
        EXPECT_TRUE(isMulti(detailOf(d.rows, name)));
        EXPECT_TRUE(detailOf(d.rows, date).toDateTime().isValid());
        EXPECT_FALSE(isMulti(detailOf(d.rows, date)));
        EXPECT_EQ(d.objectIds.size(), 2);
        EXPECT_EQ(d.fileInfo.value("reserveInteger1"), false);
    }
    // No dates at all: the distant future is shared.
    {
        const auto d = cardSectionData({card(1), card(2)}, false);
        EXPECT_EQ(detailOf(d.rows, date).toDateTime(), metavalues::distantFuture());
    }
    // Cards that differ everywhere: the comparison stops after the second, no ids are kept and a
    // syncing third card is never read.
    {
        QVariantMap a, b;
        for (int item = name; item < date; ++item) {
            a.insert(storedKey(item), QStringLiteral("a%1").arg(item));
            b.insert(storedKey(item), QStringLiteral("b%1").arg(item));
        }
        a.insert("cardDate", kMorning);
        b.insert("cardDate", kMorning.addDays(3));
        const auto d = cardSectionData({card(1, a), card(2, b), card(3, a, {{"reserveInteger1", 1}})}, true);
        EXPECT_TRUE(d.objectIds.isEmpty());
        for (const QVariant& r : d.rows)
            EXPECT_TRUE(isMulti(r.toMap().value("detail")))
                << r.toMap().value("name").toString().toStdString();
        EXPECT_EQ(d.fileInfo.value("reserveInteger1"), false);
    }
}

namespace {

class CardPane : public ::testing::Test {
protected:
    void SetUp() override {
        clearModes();
        sender = metaInfoEditSender();
        metaInfoEditSender() = [this](const QStringList& ids, const QVariantMap& meta) {
            edits << QVariantMap{{"ids", ids}, {"meta", meta}};
            return accept;
        };
        dispatcher = O::optionRequests();
        O::optionRequests().add = [this](const QString& kind, const std::optional<QString>&,
                                         const QString& name) {
            requests.push_back({{"kind", kind}, {"name", name}});
            return true;
        };
        O::optionRequests().listmanager = [this](const QVariantMap& request) {
            requests.push_back({{"listmanager", request}});
            return true;
        };
        provider = mainStoreStateProvider();
        mainStoreStateProvider() = [this]() -> std::optional<QVariantMap> { return state; };
        QVOptionKindReducer::setUserLanguages(QStringList{"en-US"});
        pane.viewDidLoad();
        pane.resize(320, 700);
    }
    void TearDown() override {
        metaInfoEditSender() = sender;
        O::optionRequests() = dispatcher;
        mainStoreStateProvider() = provider;
        QVOptionKindReducer::setUserLanguages(std::nullopt);
        clearModes();
    }
    static void clearModes() {
        qv::Defaults::standard()->remove(QLatin1String(MainWindowDefaultsKey::isDataSync));
        qv::Defaults::standard()->remove(QLatin1String(MainWindowDefaultsKey::SidebarSelectedItem));
    }
    void regions(const QVariantList& entries) {
        QVMetasModel m;
        m._info = entries;
        m._dataVersion = 1;
        state.insert("Regions", QVariant::fromValue(m));
    }
    void fill(const QVariantList& files, bool kana = false, const QVHContentStatus& status = {}) {
        pane.reset();
        const auto d = cardSectionData(files, kana);
        pane.IsOnlyContentbesel = d.onlyOne;
        pane._arrObjectids = d.objectIds;
        pane.setdata(d.rows, status, d.fileInfo);
        pane.isViewdidshow = true;
    }
    QVariantMap cardEdit(int i = 0) const {
        return edits.value(i).toMap().value("meta").toMap().value("BusinessCard").toMap();
    }
    template <class T> T* cell(int item) { return qobject_cast<T*>(pane.cellOf(item)); }

    QVHInformationCardViewCtl pane;
    QVariantList edits;
    bool accept = true;
    std::vector<QVariantMap> requests;
    QVariantMap state;
    std::function<bool(const QStringList&, const QVariantMap&)> sender;
    O::OptionRequests dispatcher;
    std::function<std::optional<QVariantMap>()> provider;
};

const QVariantList kRegions{
    QVariantMap{{"optionID", "r1"}, {"code", "fr"}, {"value", "France"}, {"sequence", 1}},
    QVariantMap{{"optionID", ""}, {"code", "fr2"}, {"value", "France"}, {"sequence", 2}},
    QVariantMap{{"code", "fr3"}, {"value", "France"}, {"sequence", 3}},
    QVariantMap{{"optionID", "r4"}, {"code", "pe"}, {"value", "Peru"}, {"sequence", 4}, {"isHidden", true}},
    QVariantMap{{"optionID", "r5"}, {"code", "cl"}, {"value", "Chile"}, {"sequence", 5}},
};

} // namespace

TEST_F(CardPane, CellsHeightsAndButtons) {
    pane.QWidget::show();
    QCoreApplication::processEvents();
    fill({card(1, {{"fullName", "Ann"}, {"address", "1 Road"}, {"website", "https://example.org"}})});
    EXPECT_EQ(pane.headerTitle(), "IDS_MetaTitle_CardInfo");
    EXPECT_EQ(pane.heightOfRow(12), 48.0);
    EXPECT_EQ(pane.heightOfRow(11), 24.0);
    EXPECT_EQ(pane.rowOfItem(date), 13);
    ASSERT_TRUE(cell<QVHMetaViewtableCellView>(name));
    EXPECT_EQ(cell<QVHMetaViewtableCellView>(name)->textField->text(), "Ann");
    EXPECT_FALSE(cell<QVHMetaViewtableCellView>(name)->textField->isReadOnly());
    ASSERT_TRUE(cell<QVHMetaViewMultilinetableCellView>(memo));
    // An empty e-mail hides the mail button; an address and a web site show theirs.
    ASSERT_TRUE(pane.nameCellOf(email) && pane.nameCellOf(address) && pane.nameCellOf(url));
    EXPECT_FALSE(pane.nameCellOf(email)->_btnextapp->isVisible());
    EXPECT_TRUE(pane.nameCellOf(address)->_btnextapp->isVisible());
    EXPECT_EQ(pane.nameCellOf(address)->_extType, 2);
    EXPECT_EQ(pane.nameCellOf(url)->_extType, 3);
    EXPECT_EQ(pane.nameCellOf(url)->_extstring, "https://example.org");
    EXPECT_EQ(pane.nameCellOf(email)->_extType, 1);
    // The buttons hand the value to the shared openers.
    {
        QVHMetaExtAppActions& actions = QVHMetaExtAppActions::shared();
        const QVHMetaExtAppActions saved = actions;
        QStringList opened;
        actions.openurl = [&](const QString& a) { opened << "url " + a; };
        actions.openmap = [&](const QString& a) { opened << "map " + a; };
        QTest::mouseClick(pane.nameCellOf(url)->_btnextapp, Qt::LeftButton);
        QTest::mouseClick(pane.nameCellOf(address)->_btnextapp, Qt::LeftButton);
        actions = saved;
        EXPECT_EQ(opened, (QStringList{"url https://example.org", "map 1 Road"}));
    }
    // A card without a date shows it blank.
    auto* dateCell = cell<QVHMetaDoctableCellView>(date);
    ASSERT_TRUE(dateCell);
    EXPECT_EQ(dateCell->_docdatevalue->text().trimmed(), "");
    EXPECT_EQ(dateCell->inidatevalue, QDate::currentDate());
    // Japanese: 16 rows, the memo at 14.
    fill({card(1)}, true);
    EXPECT_EQ(pane.heightOfRow(14), 48.0);
    EXPECT_EQ(pane.heightOfRow(12), 24.0);
    // Several cards: differing phones show the several-items text, a shared company shows grey;
    // both read-only, and a differing e-mail hides its button.
    fill({card(1, {{"company", "Acme"}, {"phoneNumber", "1"}, {"email", "a@example.org"}}),
          card(2, {{"company", "Acme"}, {"phoneNumber", "2"}, {"email", "b@example.org"}})});
    auto* phone = qobject_cast<QVHGrayCellView*>(pane.tableView->viewAt(1, pane.rowOfItem(tel)));
    auto* shared = qobject_cast<QVHGrayCellView*>(pane.tableView->viewAt(1, pane.rowOfItem(company)));
    ASSERT_TRUE(phone && shared);
    EXPECT_EQ(phone->textField->text(), "IDS_Meta_View_MultiSelected_Text");
    EXPECT_EQ(shared->textField->text(), "Acme");
    EXPECT_EQ(pane.cellOf(company), nullptr);
    EXPECT_FALSE(pane.nameCellOf(email)->_btnextapp->isVisible());
}

TEST_F(CardPane, ReadOnlyStatesAndMask) {
    struct Case {
        const char* name;
        std::function<void()> before;
        QVHContentStatus status;
        QVariantMap top;
    };
    const std::vector<Case> cases = {
        {"trash",
         [] {
             qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::SidebarSelectedItem),
                                                QVariantMap{{MainWindowDefaultsKey::SelectedItemType, 12}});
         },
         {},
         {}},
        {"recognition", [] {}, {true, false, false}, {}},
        {"data-sync view",
         [] { qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::isDataSync), true); },
         {},
         {}},
        {"syncing card", [] {}, {}, {{"reserveInteger1", 1}}},
    };
    for (const Case& c : cases) {
        clearModes();
        c.before();
        fill({card(1, {{"fullName", "Ann"}}, c.top)}, false, c.status);
        EXPECT_FALSE(pane.iseditable()) << c.name;
        ASSERT_TRUE(cell<QVHMetaViewtableCellView>(name)) << c.name;
        EXPECT_TRUE(cell<QVHMetaViewtableCellView>(name)->textField->isReadOnly()) << c.name;
        pane.setTextChange(name, "Other");
        EXPECT_TRUE(edits.isEmpty()) << c.name;
    }
    clearModes();
    // A theme change while recognising replaces the mask, never adds one; new rows clear it.
    fill({card(1)}, false, {false, false, true});
    ASSERT_TRUE(qvhMaskView(&pane));
    EXPECT_EQ(qvhMaskView(&pane)->text.value_or(QString()), "IDS_OMBRA_AIOCR_Handle_Title");
    pane.doThemeChange();
    pane.doThemeChange();
    EXPECT_EQ(pane.findChildren<QVHMaskView*>(Qt::FindDirectChildrenOnly).size(), 1);
    fill({card(1)});
    EXPECT_EQ(qvhMaskView(&pane), nullptr);
    EXPECT_TRUE(pane.iseditable());
}

TEST_F(CardPane, EditsSendOneCardChange) {
    pane.QWidget::show();
    QCoreApplication::processEvents();
    const QVariantList one{card(1, {{"company", "Acme"}, {"memo", "kept\n"}, {"fullName", "Ann"}})};
    struct Case {
        const char* name;
        std::function<void(QVHInformationCardViewCtl&)> edit;
        QVariantMap sent; // empty: nothing is sent
    };
    const std::vector<Case> cases = {
        {"a new company", [](auto& p) { p.setTextChange(company, " Beta Ltd "); }, {{"company", "Beta Ltd"}}},
        {"unchanged", [](auto& p) { p.setTextChange(company, "Acme"); }, {}},
        {"space-padded", [](auto& p) { p.setTextChange(company, "  Acme\t"); }, {}},
        {"cleared", [](auto& p) { p.setTextChange(name, ""); }, {{"fullName", ""}}},
        {"a memo keeps its last line break",
         [](auto& p) { p.setTextChange(memo, "new\n"); },
         {{"memo", "new\n"}}},
        {"the date",
         [](auto& p) { p.setDateChange(QDate(2026, 5, 1)); },
         {{"cardDate", QDateTime(QDate(2026, 5, 1), QTime(0, 0))}}},
        {"an unset date left blank sends nothing",
         [](auto& p) {
             p.setDateChange(
                 qobject_cast<QVHMetaDoctableCellView*>(p.cellOf(date))->_docdatevalue->minimumDate());
         },
         {}},
    };
    for (const Case& c : cases) {
        edits.clear();
        fill(one);
        c.edit(pane);
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(edits.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(edits.size(), 1) << c.name;
        EXPECT_EQ(cardEdit(), c.sent) << c.name;
        EXPECT_EQ(edits[0].toMap().value("ids").toStringList(), QStringList{"x-qvstore://s/Content/c1"});
        // While the answer is awaited nothing more is sent.
        EXPECT_TRUE(pane._dataDidEidt) << c.name;
        pane.setTextChange(company, "Gamma");
        EXPECT_EQ(edits.size(), 1) << c.name;
    }
    // Typed and committed with Return, then focus loss: one edit.
    edits.clear();
    fill(one);
    auto* companyCell = cell<QVHMetaViewtableCellView>(company);
    ASSERT_TRUE(companyCell);
    pane.tableviewClick(1, pane.rowOfItem(company));
    EXPECT_EQ(pane._idoubleclickitem, company);
    companyCell->textField->setFocus();
    companyCell->textField->selectAll();
    QTest::keyClicks(companyCell->textField, "Delta");
    QTest::keyClick(companyCell->textField, Qt::Key_Return);
    pane.tableView->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(cardEdit(), (QVariantMap{{"company", "Delta"}}));
    // Escape puts the stored value back and sends nothing.
    edits.clear();
    fill(one);
    companyCell = cell<QVHMetaViewtableCellView>(company);
    companyCell->textField->setFocus();
    companyCell->textField->selectAll();
    QTest::keyClicks(companyCell->textField, "Zeta");
    QTest::keyClick(companyCell->textField, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_EQ(cell<QVHMetaViewtableCellView>(company)->textField->text(), "Acme");
    // A refused edit restores the stored value and the pane is editable again.
    accept = false;
    fill(one);
    pane.setTextChange(company, "Eta");
    EXPECT_FALSE(pane._dataDidEidt);
    EXPECT_EQ(cell<QVHMetaViewtableCellView>(company)->textField->text(), "Acme");
    accept = true;
    // A click opens the field of its row: under English row 1 is the company and row 5 the
    // address, under Japanese the reading of the name and the job title; the title column ends it.
    for (const auto& [kana, row, field] : std::vector<std::tuple<bool, int, int>>{
             {false, 1, company}, {false, 5, address}, {true, 1, nameKana}, {true, 5, jobTitle}}) {
        fill(one, kana);
        pane.tableviewClick(1, row);
        EXPECT_EQ(pane._idoubleclickitem, field) << kana << " row " << row;
        pane.tableviewClick(0, row);
        EXPECT_EQ(pane._idoubleclickitem, -1);
    }
    // Several cards: only a shared date opens, and goes to all ids in one edit.
    edits.clear();
    fill({card(1, {{"cardDate", kMorning}}), card(2, {{"cardDate", kMorning.addSecs(60)}})});
    pane.tableviewClick(1, pane.rowOfItem(company));
    EXPECT_EQ(pane._idoubleclickitem, -1);
    pane.tableviewClick(1, pane.rowOfItem(date));
    EXPECT_EQ(pane._idoubleclickitem, date);
    pane.setTextChange(company, "X");
    EXPECT_TRUE(edits.isEmpty());
    pane.setDateChange(QDate(2026, 6, 2));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].toMap().value("ids").toStringList().size(), 2);
    // Differing dates do not open.
    fill({card(1, {{"cardDate", kMorning}}), card(2, {{"cardDate", kMorning.addDays(2)}})});
    pane.tableviewClick(1, pane.rowOfItem(date));
    EXPECT_EQ(pane._idoubleclickitem, -1);
}

// How an edit ends: leaving the field or clicking another row commits what was typed; Escape
// reloads and sends nothing, also when the reload itself ends the field's editing; while an edit is
// awaited clicks and Escape do nothing; a date picker that lost the focus commits its date, one of a
// cell replaced meanwhile does not.
TEST_F(CardPane, HowAnEditEnds) {
    pane.QWidget::show();
    // The offscreen platform activates no window of its own accord: focus changes need one.
    QApplication::setActiveWindow(&pane);
    ASSERT_TRUE(pane.isActiveWindow());
    const QVariantList one{card(1, {{"company", "Acme"}, {"fullName", "Ann"}, {"cardDate", kMorning}})};
    auto typeInto = [](QVHMetaViewtableCellView* c, const char* text) {
        c->textField->setFocus();
        c->textField->selectAll();
        QTest::keyClicks(c->textField, text);
    };
    // Focus loss commits, once, also to a place outside the table (the content list, say).
    QLineEdit elsewhere(&pane);
    elsewhere.show();
    fill(one);
    typeInto(cell<QVHMetaViewtableCellView>(company), "Delta");
    // The field's report of its focus opens its editing.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane._idoubleclickitem, company);
    EXPECT_TRUE(edits.isEmpty());
    elsewhere.setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(cardEdit(), (QVariantMap{{"company", "Delta"}}));
    // A field whose cell a reload replaced sends nothing when its editing ends late.
    edits.clear();
    fill(one);
    auto* replaced = cell<QVHMetaViewtableCellView>(company);
    typeInto(replaced, "Omega");
    pane.doThemeChange();
    ASSERT_NE(pane.cellOf(company), replaced);
    elsewhere.setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(edits.isEmpty());
    // A click on another row commits the field being typed in before it opens its own.
    edits.clear();
    fill(one);
    pane.tableviewClick(1, pane.rowOfItem(company));
    QTest::keyClicks(cell<QVHMetaViewtableCellView>(company)->textField, "Kappa");
    pane.tableviewClick(1, pane.rowOfItem(address));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(cardEdit(), (QVariantMap{{"company", "AcmeKappa"}}));
    // Escape: the reload ends the field's editing, which reaches the company's handler, and nothing
    // is sent; the stored value shows again and the table has the focus.
    edits.clear();
    fill(one);
    auto* companyCell = cell<QVHMetaViewtableCellView>(company);
    int reached = 0;
    const auto handler = companyCell->settext;
    companyCell->settext = [&reached, handler](const QString& key, const QString& value) {
        ++reached;
        handler(key, value);
    };
    pane.tableviewClick(1, pane.rowOfItem(company));
    typeInto(companyCell, "Zeta");
    QTest::keyClick(companyCell->textField, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_FALSE(pane._dataDidCancel);
    EXPECT_EQ(cell<QVHMetaViewtableCellView>(company)->textField->text(), "Acme");
    EXPECT_EQ(QApplication::focusWidget(), pane.tableView);
    // While an edit is awaited a click opens nothing and Escape reloads nothing.
    fill(one);
    pane.setTextChange(company, "Beta");
    ASSERT_EQ(edits.size(), 1);
    QWidget* shown = pane.cellOf(company);
    const qint64 opened = pane._idoubleclickitem;
    pane.tableviewClick(1, pane.rowOfItem(address));
    EXPECT_EQ(pane._idoubleclickitem, opened);
    EXPECT_NE(opened, address);
    QTest::keyClick(cell<QVHMetaViewtableCellView>(company)->textField, Qt::Key_Escape);
    EXPECT_EQ(pane.cellOf(company), shown);
    EXPECT_EQ(edits.size(), 1);

    // The picker that lost the focus commits its date, after its grace period.
    edits.clear();
    fill(one);
    auto* picker = cell<QVHMetaDoctableCellView>(date)->_docdatevalue;
    picker->setFocus();
    picker->setDate(QDate(2026, 5, 1));
    pane.tableView->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(edits.size(), 1, 30000);
    EXPECT_EQ(cardEdit(), (QVariantMap{{"cardDate", QDateTime(QDate(2026, 5, 1), QTime(0, 0))}}));
    // A report of a picker whose cell was replaced before it came commits nothing; the new cell's
    // picker still does.
    edits.clear();
    fill(one);
    QPointer<QVHMetaInfoDatePickerView> old = cell<QVHMetaDoctableCellView>(date)->_docdatevalue;
    int heard = 0;
    const auto resign = old->resign;
    old->resign = [&heard, resign](const QVHDateReport& report) {
        ++heard;
        resign(report);
    };
    old->setDate(QDate(2026, 7, 7));
    old->saveDateValue();
    pane.doThemeChange();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(edits.isEmpty());
    auto* replacement = cell<QVHMetaDoctableCellView>(date)->_docdatevalue;
    replacement->setDate(QDate(2026, 7, 7));
    replacement->saveDateValue();
    QTRY_COMPARE_WITH_TIMEOUT(edits.size(), 1, 30000);
}

TEST_F(CardPane, Countries) {
    regions(kRegions);
    // Duplicates: the entry with an empty id whose name an entry with an id has is left out.
    QStringList codes;
    for (const QVariant& r : QVHInformationCardViewCtl::getAllRegions())
        codes << r.toMap().value("code").toString();
    EXPECT_EQ(codes.join(','), "fr,fr3,pe,cl");
    // Hidden regions are never offered but still shown; an unknown code shows "".
    QStringList offered;
    for (const QVariant& r : QVHInformationCardViewCtl::countryListItems())
        offered << r.toMap().value("value").toString();
    EXPECT_FALSE(offered.contains("Peru"));
    EXPECT_EQ(QVHInformationCardViewCtl::getDisplayitemCountryValueFromID("pe"), "Peru");
    EXPECT_EQ(QVHInformationCardViewCtl::getDisplayitemCountryValueFromID("zz"), "");
    // The data-sync view shows the code itself.
    qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::isDataSync), true);
    EXPECT_EQ(QVHInformationCardViewCtl::getDisplayitemCountryValueFromID("pe"), "pe");
    clearModes();
    // The list's order: an empty name first, then the newest change, then the sequence, then the
    // name with its digits by value.
    {
        const QDateTime now = QDateTime::currentDateTime();
        regions(
            {QVariantMap{
                 {"code", "c1"}, {"value", "Chile"}, {"modifiedDate", now.addYears(-1)}, {"sequence", 1}},
             QVariantMap{{"code", "r10"},
                         {"value", "Region 10"},
                         {"modifiedDate", now.addYears(-2)},
                         {"sequence", 9}},
             QVariantMap{{"code", "p1"}, {"value", "Peru"}, {"modifiedDate", now}, {"sequence", 2}},
             QVariantMap{{"code", "e"}, {"value", ""}, {"modifiedDate", now.addYears(-3)}, {"sequence", 3}},
             QVariantMap{{"code", "r2"},
                         {"value", "Region 2"},
                         {"modifiedDate", now.addYears(-2)},
                         {"sequence", 9}}});
        QStringList order;
        for (const QVariant& r : QVHInformationCardViewCtl::countryListItems())
            order << r.toMap().value("objectId").toString();
        EXPECT_EQ(order.join(','), "e,p1,c1,r2,r10");
        regions(kRegions);
    }
    pane.QWidget::show();
    QCoreApplication::processEvents();
    fill({card(1, {{"region", "cl"}})});
    auto* countryCell = cell<QVHComboboxTableCellView>(country);
    ASSERT_TRUE(countryCell);
    EXPECT_EQ(countryCell->label->text(), "Chile");
    // A known name is sent with the language; the shown one or spaces send nothing.
    pane.setCountryChange(" Chile ");
    EXPECT_TRUE(edits.isEmpty());
    pane.setCountryChange("France");
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(cardEdit(), (QVariantMap{{"region", "France"}, {"##LocalizationName##", "en"}}));
    EXPECT_TRUE(requests.empty());
    // A new name is first added as a region.
    edits.clear();
    fill({card(1, {{"region", "cl"}})});
    pane.setCountryChange("Atlantis");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (QVariantMap{{"kind", "Region"}, {"name", "Atlantis"}}));
    ASSERT_EQ(edits.size(), 1);
    // Without a language the cells return to display and nothing is sent.
    edits.clear();
    pane.preferredLocalizations = [] { return QStringList(); };
    fill({card(1, {{"region", "cl"}})});
    pane.setCountryChange("France");
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_FALSE(pane._dataDidEidt);
    // Hiding an entry asks the store; one without its code does nothing.
    requests.clear();
    pane.hiddenRegionitem({{"value", "Chile"}});
    EXPECT_TRUE(requests.empty());
    pane.hiddenRegionitem({{"objectId", "cl"}, {"value", "Chile"}});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]
                  .value("listmanager")
                  .toMap()
                  .value("Differences")
                  .toMap()
                  .value("Region")
                  .toList()
                  .value(0),
              (QVariantMap{{"changeFlag", 2}, {"code", "cl"}, {"isHidden", true}}));
}

TEST_F(CardPane, RecognizingOneField) {
    pane.QWidget::show();
    QCoreApplication::processEvents();
    fill({card(1, {{"company", "Acme"}})});
    auto post = [](const QVariantMap& info) {
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("RecognizeState"), nullptr, info);
    };
    // A receipt's recognition masks nothing here.
    post({{"object", 4}, {"isRecognizing", true}, {"itemName", "IDS_Metacard_company"}});
    EXPECT_EQ(qvhMaskView(pane.tableView), nullptr);
    // The company by its key, then by its title: one mask over its value.
    post({{"object", 3}, {"isRecognizing", true}, {"itemKey", "company"}});
    QVHMaskView* mask = qvhMaskView(pane.tableView);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->geometry().topLeft(),
              pane.tableView->viewAt(1, pane.rowOfItem(company))->mapTo(pane.tableView, QPoint()));
    post({{"object", 3}, {"isRecognizing", true}, {"itemName", "IDS_Metacard_company"}});
    EXPECT_EQ(pane.tableView->findChildren<QVHMaskView*>(Qt::FindDirectChildrenOnly).size(), 1);
    post({{"object", 3}, {"isRecognizing", false}});
    EXPECT_EQ(qvhMaskView(pane.tableView), nullptr);
    // A mask whose end never comes goes with the next selection.
    post({{"object", 3}, {"isRecognizing", true}, {"itemKey", "email"}});
    ASSERT_TRUE(qvhMaskView(pane.tableView));
    pane.reset();
    EXPECT_EQ(qvhMaskView(pane.tableView), nullptr);
}

TEST(CharacterCode, LastScalarOfTheCharacter) {
    EXPECT_EQ(toInt("A"), 65);
    EXPECT_EQ(toInt(QVHKeyInput::functionKeyCharacters(Qt::Key_Right)), 0xF703);
    EXPECT_EQ(toInt(QStringLiteral("e\u0301")), 0x301);
    EXPECT_EQ(toInt(QString::fromUcs4(U"\U0001F600")), 0x1F600);
}
