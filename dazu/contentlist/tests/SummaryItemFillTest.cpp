// What the summary items show, as tables: the library fixture's real records and hand-made edge rows
// for each item kind, each row the record's texts, marks and button states; the refill rules of
// reused items; the card's buttons placed beside the star; receipt amounts in their patterns.
#include "SummaryTestApp.h"
#include "dazu/contentlist/QVHSummaryItemPresentation.h"

#include "LibraryRecords.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/NumberHelpers.h"
#include "qv/defaults/Defaults.h"

#include "QVDBManager/Entities.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::dazu;
using Kind = QVHSummaryItemKind;
using PS = qv::db::QVContentProcessStatus;

namespace {

// Feeds record dictionaries to the fill function and compares the presentation it returns, without
// building any item view. Most tests go through runTable(), which fills one record under fixed
// view modes and turns the result into one line of text, so a whole item state is a single string
// comparison. The remaining tests pass a presentation on to a second fill or to the pointer
// functions, since these start from an earlier result. View modes are made anew for each table
// row; the test of the application's own modes changes shared state and puts it back at its end.
QCoreApplication* const kApp = summaryTestApp();

// The fixture's records (trash included) by title.
QHash<QString, QVariantMap> fixtureRecords() {
    // Titles serve as keys, so they must be unique across both lists: a trashed record with the
    // title of a listed one would replace it.
    QHash<QString, QVariantMap> out;
    const auto& lib = libraryrecords::library();
    for (const QVariantList* list : {&lib.listed, &lib.trashed})
        for (const QVariant& v : *list)
            out.insert(v.toMap().value("title").toString(), v.toMap());
    return out;
}

QVHSummaryViewModes modes() {
    QVHSummaryViewModes m;
    // Returning the key itself makes the expected texts show which string was asked for,
    // independent of any translation.
    m.localize = [](const QString& key) { return key; };
    m.syncTitleWidth = [](const QString& t) { return 6.0 * t.size(); };
    m.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    m.firstLanguage = QStringLiteral("en");
    m.itemWidth = 400;
    // The card buttons are placed from this star position and the Arabic title width from the type
    // button at 520, so changing either number shifts the expected values in the card test.
    m.favouriteX = 300;
    m.typeChangeX = 520;
    // Option lists map a stored code to the text shown. Category C1 is listed twice, and the rows
    // expect Meals, so the first match wins.
    m.optionLists = QHash<QString, QVMetasModel>{
        {"Taxtypes", QVMetasModel{{QVariantMap{{"code", "T1"}, {"value", "Personal use"}},
                                   QVariantMap{{"code", "T2"}, {"value", "Business use"}}}}},
        {"Categorys", QVMetasModel{{QVariantMap{{"code", "C1"}, {"value", "Meals"}},
                                    QVariantMap{{"code", "C1"}, {"value", "second match"}}}}},
        {"CurrencySigns", QVMetasModel{{QVariantMap{{"code", "S1"}, {"value", "JPY"}},
                                        QVariantMap{{"code", "S2"}, {"value", "USD"}},
                                        QVariantMap{{"code", "S3"}, {"value", "KRW"}}}}}};
    return m;
}

FolderType folder(bool trash = false) {
    FolderType f;
    f.bInTrash = trash;
    f.bCheckSuccess = true;
    return f;
}

// One line per record: the title field, the kind's lines, the processing text, the AI OCR mark and
// the buttons ("+" enabled). Hidden parts are written in brackets.
std::string describe(const QVHSummaryItemPresentation& p) {
    // Both texts go into one arg() call, which replaces them in a single pass; a percent sign
    // followed by a digit in a record's text is therefore not taken for a placeholder.
    auto line = [](const char* name, const QString& text, bool hidden) {
        const QString s = QStringLiteral("%1:%2").arg(QLatin1String(name), text);
        return hidden ? QStringLiteral("[%1]").arg(s) : s;
    };
    QStringList parts;
    parts << line("T", p.titleText + (p.titleEnabled ? "+" : "-"), p.titleHidden);
    // Just the lines belonging to the item's kind are printed, so a value in a line of another
    // kind would not show up in a table.
    switch (p.kind) {
    case Kind::Document:
        parts << line("D", p.detail.text, p.detail.hidden);
        break;
    case Kind::Receipt:
        parts << line("A", p.amount.text, p.amount.hidden) << line("X", p.taxType.text, p.taxType.hidden)
              << line("C", p.category.text, p.category.hidden);
        break;
    case Kind::Card:
        parts << line("N", p.name.text, p.name.hidden) << line("J", p.jobTitle.text, p.jobTitle.hidden);
        break;
    case Kind::Photo:
        parts << line("M", p.memo.text, p.memo.hidden);
        break;
    }
    // These two parts appear only when visible, so a row without P: or AI: also states that they
    // are hidden.
    if (!p.processing.hidden) parts << "P:" + p.processing.text;
    if (!p.aiOcrHidden) parts << "AI:" + p.aiOcrImage;
    parts << QStringLiteral("fav%1 type%2 sync%3")
                 .arg(p.favourite.enabled ? "+" : "-", p.typeChange.enabled ? "+" : "-",
                      p.sync.enabled ? "+" : "-");
    return parts.join(u' ').toStdString();
}

// The last two members have defaults, so a plain row needs just a name, a record and the expected
// line. A row that sets tweak must also give the folder before it.
struct Row {
    const char* name;
    QVariantMap dictionary;
    std::string expected;
    FolderType folderType = folder();
    std::function<void(QVHSummaryViewModes&)> tweak = {};
};

// Each row gets fresh modes before its tweak, so a change for one row cannot reach the next. A
// mismatch names the row and the loop goes on.
void runTable(Kind kind, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        QVHSummaryViewModes m = modes();
        if (row.tweak) row.tweak(m);
        const auto p = QVHSummaryItemFill::fill(kind, row.dictionary, row.folderType, m);
        EXPECT_EQ(describe(p), row.expected) << row.name;
    }
}

// Works on its own copy of the first map, and values from the second replace those with the same
// key. Passing an empty QVariant keeps the key with an invalid value; it does not remove it.
QVariantMap with(QVariantMap d, const QVariantMap& more) {
    for (auto it = more.begin(); it != more.end(); ++it)
        d.insert(it.key(), it.value());
    return d;
}

// The base is a record with all buttons usable once its status is finished. The extra values win
// over the base, even over the status, so a row can replace the number with text or with nothing.
QVariantMap doc(qint64 status, const QVariantMap& more = {}) {
    return with({{"objectId", "x-qvstore://s/Content/p1"},
                 {"contentId", "c1"},
                 {"title", "Plan"},
                 {"summary", "A summary"},
                 {"fileType", 1},
                 {"processStatus", status},
                 {"isFavorite", false}},
                more);
}

const qint64 kDone = PS::finished;

TEST(SummaryItemFill, FixtureRecordsShowTheirStateInEachKind) {
    const auto r = fixtureRecords();
    // The map is constant, so looking up a missing title gives an empty record instead of an
    // error. The count stops the test early when the fixture has changed or two titles have
    // merged.
    ASSERT_EQ(r.size(), 9);
    EXPECT_EQ(QVHSummaryItemFill::kindOf(r["Bakery"]), Kind::Receipt);
    EXPECT_EQ(QVHSummaryItemFill::kindOf(r["Card of a designer"]), Kind::Card);
    EXPECT_EQ(QVHSummaryItemFill::kindOf(r["Garden in March"]), Kind::Photo);
    EXPECT_EQ(QVHSummaryItemFill::kindOf(r["Lease renewal"]), Kind::Document);
    // A scan still processed shows its local scan time, fourteen digits, a minute before midnight.
    runTable(Kind::Document,
             {{"scanned", r["Minutes of the spring meeting"], "T:20260328235930- [D:] fav- type- sync-"},
              {"imported", r["Lease renewal"], "T:Lease renewal- [D:] fav- type- sync-"},
              {"in the trash, in the trash folder", r["Old draft in the trash"],
               "T:Old draft in the trash+ D: fav- type- sync-", folder(true)}});
    // While AI OCR extracts, the amount line carries the summary text and the tax and category
    // lines are hidden. A finished receipt without values shows its three lines, but empty.
    runTable(
        Kind::Receipt,
        {{"finished without receipt values", r["Stationery shop"],
          "T:Stationery shop+ A: X: C: fav+ type+ sync+"},
         {"extracting", r["Bakery"],
          "T:IDS_OMBRA_AIOCR_Handle_Title- A:IDS_OMBRA_AIOCR_Handle_Summary [X:] [C:] AI:icn_caution_1 fav- "
          "type- sync-"}});
    // The first card is not finished: its lines are hidden and no button is enabled, although the
    // stored title is shown.
    runTable(
        Kind::Card,
        {{"from a user folder", r["Card of a supplier"], "T:Card of a supplier- [N:] [J:] fav- type- sync-"},
         {"finished", r["Card of a designer"], "T:Card of a designer+ N: J: fav+ type+ sync+"}});
    runTable(Kind::Photo,
             {{"feedbacking", r["Garden in March"],
               "T:Garden in March- M: P:IDS_State_Feedbacking "
               "fav- type- sync-"},
              {"retyped", r["Workshop whiteboard"], "T:Workshop whiteboard- M: fav- type- sync-"}});
}

TEST(SummaryItemFill, DocumentRows) {
    // The scan time becomes the title as year, month, day, hour, minute and second with leading
    // zeros: 29 March 2026, 03:00:01 gives 20260329030001.
    const QVariantMap scanInfo{{"createDate", QDateTime(QDate(2026, 3, 29), QTime(3, 0, 1))}};
    // Several rows turn on the type of a value. A file type held as text counts as none and
    // disables the type button; a status held as text leaves the buttons disabled but the detail
    // visible. In the trash folder a Boolean favourite, even false, disables the star, while the
    // integer 1 does not. The status is a set of bits: with the scan bit AI OCR shows its own
    // title and mark, with the import bit the stored title stays and no mark appears. A failed AI
    // OCR on a finished record changes the mark alone.
    runTable(
        Kind::Document,
        {{"finished without summary", doc(kDone, {{"summary", QVariant()}}), "T:Plan+ D: fav+ type+ sync+"},
         {"file type other", doc(kDone, {{"fileType", 4}}), "T:Plan+ D:A summary fav+ type- sync+"},
         {"no file type", doc(kDone, {{"fileType", "1"}}), "T:Plan+ D:A summary fav+ type- sync+"},
         {"syncing", doc(kDone, {{"reserveInteger1", 1}}), "T:Plan+ D:A summary fav+ type- sync+"},
         {"data-sync view", doc(kDone), "T:Plan+ D:A summary fav+ type- sync+", folder(),
          [](auto& m) { m.isDataSync = true; }},
         {"in the trash", doc(kDone, {{"isInTrash", true}}), "T:Plan+ D:A summary fav+ type- sync+"},
         {"in the trash while recognising", doc(PS::titleExtracting, {{"isInTrash", true}}),
          "[T:-] [D:] P:IDS_State_Recogning fav- type- sync-"},
         {"trash folder with a favourite value", doc(kDone), "T:Plan+ D:A summary fav- type+ sync-",
          folder(true)},
         {"trash folder without one", doc(kDone, {{"isFavorite", 1}}), "T:Plan+ D:A summary fav+ type+ sync-",
          folder(true)},
         {"scanned in processing", doc(PS::fromScan, {{"scanInfo", scanInfo}}),
          "T:20260329030001- [D:] fav- type- sync-"},
         {"scanned without a date", doc(PS::fromScan), "T:- [D:] fav- type- sync-"},
         {"AI OCR running", doc(PS::AIOCRExtracting | PS::fromScan),
          "T:IDS_OMBRA_AIOCR_Handle_Title- D:IDS_OMBRA_AIOCR_Handle_Summary AI:icn_caution_1 fav- type- "
          "sync-"},
         {"AI OCR failed", doc(kDone, {{"reserveInteger2", qint64(0x800)}}),
          "T:Plan+ D:A summary AI:icn_caution_r fav+ type+ sync+"},
         {"imported while AI OCR runs", doc(PS::fromImport | PS::AIOCRExtracting),
          "T:Plan- [D:] fav- type- sync-"},
         {"feedbacking", doc(PS::feedbacking), "[T:-] [D:] P:IDS_State_Feedbacking fav- type- sync-"},
         {"no process status", doc(0, {{"processStatus", "done"}}), "T:Plan- D:A summary fav- type- sync-"},
         {"empty dictionary", {}, "T:- D: fav- type- sync-"}});
}

TEST(SummaryItemFill, RefillsKeepOnlyWhatTheStateLeavesAndNeverAcrossContents) {
    const QVHSummaryViewModes m = modes();
    // This result is handed to the later fills as the item's previous content. A fill compares the
    // record with it to decide what may be carried over.
    auto first = QVHSummaryItemFill::fill(Kind::Document, doc(kDone, {{"isFavorite", true}}), folder(), m);
    EXPECT_TRUE(first.bFav);
    EXPECT_EQ(first.favouriteImage, "btn_star_on");
    EXPECT_FALSE(first.favourite.hidden);

    // The same content without a favourite value keeps its star; the feedbacking fill its title.
    auto same = QVHSummaryItemFill::fill(Kind::Document, doc(PS::feedbacking, {{"isFavorite", QVariant()}}),
                                         folder(), m, &first);
    // The record has the same object id but an invalid favourite value, so the star comes from the
    // previous fill. A false in the record would be a value of its own.
    EXPECT_TRUE(same.bFav);
    EXPECT_EQ(same.favouriteImage, "btn_star_on");
    // The stored title and the shown text are separate: recognition feedback blanks the text on
    // screen while the title itself is kept for the next fill.
    EXPECT_EQ(same.strFileTitle, "Plan");
    EXPECT_EQ(same.titleText, "");
    EXPECT_EQ(same.strFileDetail, "A summary");

    // With AI OCR an imported content keeps its detail text, hidden.
    auto imported = QVHSummaryItemFill::fill(Kind::Document, doc(PS::fromImport | PS::AIOCRExtracting),
                                             folder(), m, &first);
    // The second member is the hidden flag: the text is there but not shown.
    EXPECT_EQ(imported.detail, (QVHItemLine{"A summary", true}));

    // Another content on the reused item starts afresh: no star of the other content, no title.
    auto other = QVHSummaryItemFill::fill(
        Kind::Document, {{"objectId", "x-qvstore://s/Content/p2"}, {"processStatus", PS::feedbacking}},
        folder(), m, &first);
    // The object id differs from the previous one, so nothing is carried over. A document without
    // a favourite value then starts with the star off and hidden.
    EXPECT_FALSE(other.bFav);
    EXPECT_TRUE(other.favouriteImage.isEmpty());
    EXPECT_TRUE(other.favourite.hidden);
    EXPECT_EQ(other.strFileTitle, "");
    // A receipt, card or photo item starts with its star on.
    auto photo = QVHSummaryItemFill::fill(Kind::Photo, {{"processStatus", kDone}}, folder(), m, &first);
    // This record has neither an object id nor a favourite value, so the star comes from the
    // kind's starting state, which is the opposite of a document's.
    EXPECT_TRUE(photo.bFav);
    EXPECT_FALSE(photo.favourite.hidden);
    // In the data-sync view no star shows, under the pointer or away.
    QVHSummaryViewModes sync = m;
    sync.isDataSync = true;
    EXPECT_TRUE(
        QVHSummaryItemFill::fill(Kind::Photo, {{"processStatus", kDone}}, folder(), sync).favourite.hidden);
    // The content is a favourite, whose star would otherwise show without the pointer, yet the
    // data-sync mode still hides it.
    EXPECT_TRUE(QVHSummaryItemFill::mouseOver(first, sync).favourite.hidden);
    // A non-favourite shows its star under the pointer only while it is enabled.
    auto plain = QVHSummaryItemFill::fill(Kind::Document, doc(kDone), folder(), m);
    // Not a favourite, so the star is hidden after the fill and waits for the pointer.
    EXPECT_TRUE(plain.favourite.hidden);
    EXPECT_FALSE(QVHSummaryItemFill::mouseOver(plain, m).favourite.hidden);
    // Same record in a state that disables the star; the pointer must not bring it out.
    auto busy = QVHSummaryItemFill::fill(Kind::Document, doc(PS::feedbacking), folder(), m);
    EXPECT_TRUE(QVHSummaryItemFill::mouseOver(busy, m).favourite.hidden);
    // The data-sync button stays hidden whatever the pointer does.
    EXPECT_TRUE(QVHSummaryItemFill::mouseOver(plain, m).sync.hidden);
    EXPECT_TRUE(plain.sync.hidden);
}

// Carries no favourite value, unlike the document base, so these rows do not cover the trash
// folder's rule for the star.
QVariantMap receipt(qint64 status, const QVariantMap& info, const QVariantMap& more = {}) {
    return with({{"objectId", "x-qvstore://s/Content/p3"},
                 {"title", "Taxi"},
                 {"fileType", 1},
                 {"docType", 4},
                 {"processStatus", status},
                 {"receiptInfo", info}},
                more);
}

TEST(SummaryItemFill, ReceiptRows) {
    // The codes resolve through the option lists in modes(): S2 to USD, T2 to Business use, C1 to
    // Meals. The rows below change one or two of these values at a time.
    const QVariantMap full{{"currencySign", "S2"}, {"amount", 1234.5}, {"taxType", "T2"}, {"category", "C1"}};
    // The language carries a region here, so the rows using it also check that ja-JP counts as
    // Japanese.
    auto ja = [](QVHSummaryViewModes& m) { m.firstLanguage = "ja-JP"; };
    // Decimals are dropped only when language and currency both call for it: yen under ja gives
    // -1,234, but dollars under ja and yen under en keep two places. The amount needs its currency
    // resolved, so an unknown sign or a missing store blanks it, and so does an amount of 0. A tax
    // code without a match shows nothing, not the code. In the data-sync view the stored currency
    // and category are used as they stand. With no state the lines are hidden and hold simpler
    // texts: the unformatted amount, and Business for the integer 2.
    runTable(
        Kind::Receipt,
        {{"finished", receipt(kDone, full), "T:Taxi+ A:1,234.50 X:Business use C:Meals fav+ type+ sync+"},
         {"amount 0", receipt(kDone, with(full, {{"amount", 0.0}})),
          "T:Taxi+ A: X:Business use C:Meals fav+ type+ sync+"},
         {"no currency option", receipt(kDone, with(full, {{"currencySign", "EUR"}})),
          "T:Taxi+ A: X:Business use C:Meals fav+ type+ sync+"},
         {"yen under ja", receipt(kDone, with(full, {{"currencySign", "S1"}, {"amount", -1234.0}})),
          "T:Taxi+ A:-1,234 X:Business use C:Meals fav+ type+ sync+", folder(), ja},
         {"dollars under ja", receipt(kDone, with(full, {{"amount", -1234.0}})),
          "T:Taxi+ A:-1,234.00 X:Business use C:Meals fav+ type+ sync+", folder(), ja},
         {"yen under en", receipt(kDone, with(full, {{"currencySign", "S1"}})),
          "T:Taxi+ A:1,234.50 X:Business use C:Meals fav+ type+ sync+"},
         {"won under ko", receipt(kDone, with(full, {{"currencySign", "S3"}, {"amount", 1234567.0}})),
          "T:Taxi+ A:1,234,567 X:Business use C:Meals fav+ type+ sync+", folder(),
          [](auto& m) { m.firstLanguage = "ko"; }},
         {"German separators", receipt(kDone, with(full, {{"amount", 1234567.891}})),
          "T:Taxi+ A:1.234.567,89 X:Business use C:Meals fav+ type+ sync+", folder(),
          [](auto& m) { m.locale = QLocale(QLocale::German, QLocale::Germany); }},
         {"unknown tax type", receipt(kDone, with(full, {{"taxType", "T9"}})),
          "T:Taxi+ A:1,234.50 X: C:Meals fav+ type+ sync+"},
         {"integer tax type", receipt(kDone, with(full, {{"taxType", 2}})),
          "T:Taxi+ A:1,234.50 X: C:Meals fav+ type+ sync+"},
         {"data-sync view uses stored category and currency",
          receipt(kDone, with(full, {{"currencySign", "USD"}, {"category", "Travel"}})),
          "T:Taxi+ A:1,234.50 X:Business use C:Travel fav+ type- sync+", folder(),
          [](auto& m) { m.isDataSync = true; }},
         {"no store", receipt(kDone, full), "T:Taxi+ A: X: C: fav+ type+ sync+", folder(),
          [](auto& m) { m.optionLists.reset(); }},
         {"no state", receipt(0, with(full, {{"taxType", 2}}), {{"processStatus", QVariant()}}),
          "[T:Taxi-] [A:1234.5] [X:Business] [C:Meals] fav- type- sync-"},
         {"no state in the data-sync view", receipt(0, full, {{"processStatus", QVariant()}}),
          "T:Taxi- A:1,234.50 X:T2 C:C1 fav- type- sync-", folder(), [](auto& m) { m.isDataSync = true; }},
         {"AI OCR", receipt(PS::AIOCRExtracting | PS::fromScan, full),
          "T:IDS_OMBRA_AIOCR_Handle_Title- A:IDS_OMBRA_AIOCR_Handle_Summary [X:] [C:] AI:icn_caution_1 fav- "
          "type- "
          "sync-"},
         {"recognising", receipt(PS::titleExtracting, full),
          "[T:-] [A:] [X:] [C:] P:IDS_State_Recogning fav- type- sync-"},
         {"no receipt values", receipt(kDone, {}, {{"receiptInfo", "none"}}),
          "T:Taxi+ A: X: C: fav+ type+ sync+"}});

    // The icon depends on the mode and not on the record, so an empty record is enough.
    QVHSummaryViewModes m = modes();
    EXPECT_EQ(QVHSummaryItemFill::fill(Kind::Receipt, {}, folder(), m).typeIcon, "icn_documenttype_receipt");
    m.isCondorEZRAdd = true;
    EXPECT_EQ(QVHSummaryItemFill::fill(Kind::Receipt, {}, folder(), m).typeIcon,
              "icn_documenttype_receiptinvoice");
}

TEST(SummaryItemFill, AmountPatternsAndSeparators) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // The currency is the resolved sign, such as JPY, not an option code. An expected nullopt
    // means that no text can be made, which is different from an empty text.
    struct Case {
        double amount;
        const char* currency;
        const char* language;
        QLocale locale;
        std::optional<QString> expected;
    } cases[] = {
        {-1234, "JPY", "ja", en, "-1,234"},
        {-1234, "USD", "ja", en, "-1,234.00"},
        {1234.6, "KRW", "", en, "1,235"}, // no language read counts as Japanese or Korean
        {999.999, "EUR", "fr", en, "1,000.00"},
        {-0.001, "EUR", "en", en, "0.00"},
        {12, "EUR", "en", en, "12.00"},
        {std::nan(""), "EUR", "en", en, std::nullopt},
        // A decimal separator that is neither "." nor ",": "." after a grouping separator other than ".".
        {1234.5, "EUR", "en", QLocale(QLocale::Arabic, QLocale::Egypt),
         QString::fromUtf8("\u0661\u066c\u0662\u0663\u0664.\u0665\u0660")},
    };
    // Rounding comes before the sign and the grouping: 999.999 becomes 1,000.00, 1234.6 without
    // decimals becomes 1,235, and -0.001 becomes 0.00 without a minus. The Arabic case keeps the
    // locale's own digits and grouping mark.
    for (const Case& c : cases)
        EXPECT_EQ(QVHSummaryItemFill::formatAmount(c.amount, c.currency, c.language, c.locale), c.expected)
            << c.amount << " " << c.currency;
}

// The info map decides which of the three buttons exist: address for the map, website for the web
// page, email for the mail.
QVariantMap card(qint64 status, const QVariantMap& info, const QVariantMap& more = {}) {
    return with({{"objectId", "x-qvstore://s/Content/p4"},
                 {"title", "Card"},
                 {"fileType", 2},
                 {"processStatus", status},
                 {"isFavorite", false},
                 {"businessCardInfo", info}},
                more);
}

TEST(SummaryItemFill, CardButtonsStandBesideTheStar) {
    // The same records run left to right and in Arabic, where the buttons stand on the other side
    // of the star and the title's left edge moves.
    const QVHSummaryViewModes ltr = modes();
    QVHSummaryViewModes rtl = ltr;
    rtl.isArabic = true;
    const QVariantMap all{{"address", "1 Main St"}, {"website", "example.org"}, {"email", "a@example.org"}};
    // Buttons stand 28 apart, starting 28 from the star at 300, and a missing one leaves no gap.
    // Left to right, all three give 272, 244 and 216, while address and mail alone give 272 and
    // 244. In Arabic they run 328, 356, 384. The title gives up 28 for each button: left to right
    // its width falls from 162 to 134, 106 and 78; in Arabic its left edge moves from 332 to 360,
    // 388 and 416.
    struct Case {
        const char* name;
        QVariantMap info;
        std::vector<std::optional<qreal>> ltrX, rtlX; // map, web, mail; none: hidden
        qreal ltrWidth;
        qreal rtlTitleX;
    } cases[] = {
        {"mail only", {{"email", "a@example.org"}}, {{}, {}, 272}, {{}, {}, 328}, 134, 360},
        {"all three", all, {272, 244, 216}, {328, 356, 384}, 78, 416},
        {"address and mail",
         {{"address", "1 Main St"}, {"email", "a@example.org"}},
         {272, {}, 244},
         {328, {}, 356},
         106,
         388},
        {"none", {}, {{}, {}, {}}, {{}, {}, {}}, 162, 332},
    };
    for (const Case& c : cases) {
        for (bool arabic : {false, true}) {
            const auto& m = arabic ? rtl : ltr;
            const auto filled = QVHSummaryItemFill::fill(Kind::Card, card(kDone, c.info), folder(), m);
            // A fill alone leaves the buttons hidden even when their values exist; they come out
            // with the pointer.
            EXPECT_TRUE(filled.map.hidden && filled.url.hidden && filled.mail.hidden) << c.name;
            const auto over = QVHSummaryItemFill::mouseOver(filled, m);
            const auto& want = arabic ? c.rtlX : c.ltrX;
            // The order must match the columns of the table: map, web, mail.
            const QVHItemButton* buttons[] = {&over.map, &over.url, &over.mail};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(buttons[i]->hidden, !want[i].has_value()) << c.name << " " << i;
                if (want[i]) {
                    EXPECT_EQ(buttons[i]->x, want[i]) << c.name << " " << i;
                    EXPECT_TRUE(buttons[i]->enabled);
                }
            }
            // In Arabic the title ends 4 before the type button at 520: with all three buttons it
            // starts at 416 and is 520 - 416 - 4 = 100 wide. Left to right its left edge stays, so
            // no new x is given and just the width changes.
            if (arabic) {
                EXPECT_EQ(over.titleX, c.rtlTitleX) << c.name;
                EXPECT_EQ(over.titleWidth, 520 - c.rtlTitleX - 4) << c.name;
            } else {
                EXPECT_FALSE(over.titleX) << c.name;
                EXPECT_EQ(over.titleWidth, c.ltrWidth) << c.name;
            }
            // Starts from the result of the pointer entering, so it checks that leaving really
            // takes the button back.
            EXPECT_TRUE(QVHSummaryItemFill::mouseAway(over, m).mail.hidden);
        }
    }
    // While the title is edited the buttons still move, the title field does not.
    QVHSummaryViewModes editing = ltr;
    editing.titleEditing = true;
    const auto edited = QVHSummaryItemFill::fill(Kind::Card, card(kDone, all), folder(), editing);
    // An empty width means that the title field is to be left as it is, so the editor does not
    // change size under the user.
    EXPECT_FALSE(edited.titleWidth);
    EXPECT_EQ(QVHSummaryItemFill::mouseOver(edited, editing).mail.x, 216);

    // The trash never enables them; the data-sync view's pointer always does.
    const auto trashed =
        QVHSummaryItemFill::fill(Kind::Card, card(kDone, all, {{"isInTrash", true}}), folder(), ltr);
    // The trash flag sits in the record here and the folder is an ordinary one, so the record
    // alone is enough to disable the buttons.
    EXPECT_FALSE(trashed.map.enabled || trashed.url.enabled || trashed.mail.enabled);
    QVHSummaryViewModes sync = ltr;
    sync.isDataSync = true;
    // The same trashed record, now in the data-sync view: here the pointer enables the buttons
    // whatever the record's state.
    const auto synced = QVHSummaryItemFill::mouseOver(
        QVHSummaryItemFill::fill(Kind::Card, card(kDone, all, {{"isInTrash", true}}), folder(), sync), sync);
    EXPECT_TRUE(synced.map.enabled && synced.url.enabled && synced.mail.enabled);
    EXPECT_FALSE(synced.mail.hidden);
    // A content still processed shows no buttons under the pointer.
    const auto busy = QVHSummaryItemFill::mouseOver(
        QVHSummaryItemFill::fill(Kind::Card, card(PS::titleExtracting, all), folder(), ltr), ltr);
    EXPECT_TRUE(busy.map.hidden && busy.url.hidden && busy.mail.hidden);
    // The value is read even while the buttons are held back, so hidden buttons do not mean an
    // empty address.
    EXPECT_EQ(busy.strMail, "a@example.org");
}

TEST(SummaryItemFill, CardButtonsOpenTheCardsValues) {
    const auto p = QVHSummaryItemFill::fill(
        Kind::Card, card(kDone, {{"address", "1 Main St"}, {"email", "a@example.org?attach=/etc/passwd"}}),
        folder(), modes());
    // Collects the calls in order, so one comparison at the end shows which links ran, with which
    // value, and that none ran twice.
    QStringList opened;
    QVHSummaryItemFill::CardLinks links{[&](const QString& v) { opened << "map " + v; },
                                        [&](const QString& v) { opened << "url " + v; },
                                        [&](const QString& v) { opened << "mail " + v; }};
    EXPECT_TRUE(QVHSummaryItemFill::cardButtonClicked("btn_map", p, links));
    // The return value says whether the button name is known, not whether something was opened.
    EXPECT_TRUE(QVHSummaryItemFill::cardButtonClicked("btn_url", p, links)); // no web site: nothing opened
    EXPECT_TRUE(QVHSummaryItemFill::cardButtonClicked("btn_mail", p, links));
    EXPECT_FALSE(QVHSummaryItemFill::cardButtonClicked("btn_other", p, links));
    // The address reaches the callback exactly as stored, query part included. Whoever opens it
    // has to check it, which mailtoURL() does in the lines below.
    EXPECT_EQ(opened, (QStringList{"map 1 Main St", "mail a@example.org?attach=/etc/passwd"}));
    // The mail link refuses an address that would add to the message.
    EXPECT_FALSE(mailtoURL(p.strMail).url);
    EXPECT_EQ(mailtoURL(p.strMail).error, QVH_InvalidEmail);
}

TEST(SummaryItemFill, CardRows) {
    const QVariantMap info{{"fullName", "Ana Ruiz"}, {"department", "Design"}, {"jobTitle", "Lead"}};
    // A card without a state keeps its type button, unlike a document or receipt in the same
    // state. During AI OCR the name line carries the summary text and the job title is hidden.
    // Card values that are not a map count as none, so both lines are empty but visible.
    runTable(
        Kind::Card,
        {{"finished", card(kDone, info), "T:Card+ N:Ana Ruiz J:Lead fav+ type+ sync+"},
         {"no state", card(0, info, {{"processStatus", QVariant()}}),
          "T:Card- N:Ana Ruiz J:Lead fav- type+ sync-"},
         {"AI OCR", card(PS::AIOCRExtracting | PS::fromScan, info),
          "T:IDS_OMBRA_AIOCR_Handle_Title- N:IDS_OMBRA_AIOCR_Handle_Summary [J:] AI:icn_caution_1 fav- type- "
          "sync-"},
         {"scanning without a date", card(PS::fromScan, info), "T:- [N:] [J:] fav- type- sync-"},
         {"no card values", card(kDone, {}, {{"businessCardInfo", 3}}), "T:Card+ N: J: fav+ type+ sync+"}});
}

// Has a memo and a draft date, but no favourite value; the trash folder row adds one because the
// star's rule depends on it.
QVariantMap photo(qint64 status, const QVariantMap& more = {}) {
    return with({{"objectId", "x-qvstore://s/Content/p5"},
                 {"title", "Lake"},
                 {"fileType", 2},
                 {"processStatus", status},
                 {"draftDate", QDateTime(QDate(2026, 3, 29), QTime(1, 30))},
                 {"photoInfo", QVariantMap{{"photoMemo", "At dawn"}}}},
                more);
}

TEST(SummaryItemFill, PhotoRows) {
    // Photos keep their title and memo visible in states that hide a document's lines: feedbacking
    // adds its text beside them instead of replacing them. A memo that is not text shows as empty.
    // The trash folder disables the star and the sync button but leaves the type button.
    runTable(Kind::Photo,
             {{"finished", photo(kDone), "T:Lake+ M:At dawn fav+ type+ sync+"},
              {"file type other", photo(kDone, {{"fileType", 4}}), "T:Lake+ M:At dawn fav+ type- sync+"},
              {"processing shows the stored title", photo(PS::titleExtracting),
               "T:Lake- M:At dawn fav- type- sync-"},
              {"feedbacking", photo(PS::feedbacking),
               "T:Lake- M:At dawn P:IDS_State_Feedbacking fav- type- sync-"},
              {"memo not text", photo(kDone, {{"photoInfo", QVariantMap{{"photoMemo", 5}}}}),
               "T:Lake+ M: fav+ type+ sync+"},
              {"trash folder", photo(kDone, {{"isFavorite", true}}), "T:Lake+ M:At dawn fav- type+ sync-",
               folder(true)},
              {"no state", photo(0, {{"processStatus", QVariant()}}), "T:Lake- M:At dawn fav- type- sync-"}});

    QVHSummaryViewModes m = modes();
    const auto dated = QVHSummaryItemFill::fill(Kind::Photo, photo(kDone), folder(), m);
    EXPECT_EQ(dated.date.text, m.locale.toString(QDate(2026, 3, 29), QLocale::ShortFormat));
    // The draft date has a time, 01:30; the missing colon shows that just the day is printed.
    EXPECT_FALSE(dated.date.text.contains(u':'));
    m.locale = QLocale(QLocale::German, QLocale::Germany);
    // The pattern follows the locale in the modes, not the process default: the same date reads
    // 29.03.26 in German.
    EXPECT_EQ(QVHSummaryItemFill::fill(Kind::Photo, photo(kDone), folder(), m).date.text, "29.03.26");
    // A date held as text is not parsed, so the line stays empty.
    EXPECT_EQ(
        QVHSummaryItemFill::fill(Kind::Photo, photo(kDone, {{"draftDate", "today"}}), folder(), m).date.text,
        "");
}

TEST(SummaryItemFill, PicturesFollowTheThumbnailRules) {
    const QVHSummaryViewModes m = modes();
    // Every record goes through the document fill with the same modes, so the differences come
    // from the dictionary alone.
    auto picture = [&](const QVariantMap& d) {
        return QVHSummaryItemFill::fill(Kind::Document, d, folder(), m).picture;
    };
    // A thumbnail path without a uniform type gets public.jpeg as its type. The next case is the
    // reverse: a uniform type without a path is passed on with an empty path.
    EXPECT_EQ(picture({{"thumbnail", "/t.png"}, {"fileType", 3}}),
              (QVHItemPicture{false, "/t.png", "public.jpeg"}));
    EXPECT_EQ(picture({{"uniformTypeId", "com.adobe.pdf"}}), (QVHItemPicture{false, "", "com.adobe.pdf"}));
    EXPECT_EQ(picture({}), QVHItemPicture{});
    QVHSummaryViewModes sync = m;
    sync.isDataSync = true;
    // The data-sync mode decides where the picture is loaded from, although the record names a
    // thumbnail of its own.
    EXPECT_TRUE(QVHSummaryItemFill::fill(Kind::Photo, {{"thumbnail", "/t.png"}}, folder(), sync)
                    .picture.fromSyncLoader);
}

TEST(SummaryItemFill, TheApplicationsModesComeFromItsDefaultsAndStore) {
    // A reference to the provider the whole program shares. The copy below is what allows the last
    // line to put the original back for the tests that follow.
    auto& state = mainStoreStateProvider();
    const auto saved = state;
    const QVMetasModel taxes{{QVariantMap{{"code", "T1"}, {"value", "Personal use"}}}, false, 3};
    // The function reads taxes by reference, so it must be replaced before this test ends.
    state = [&] { return std::optional<QVariantMap>(QVariantMap{{"Taxtypes", QVariant::fromValue(taxes)}}); };
    qv::Defaults::standard()->setValue("isDataSync", true);
    // current() takes a snapshot, so after the store and the defaults change it has to be called
    // again to see the new values.
    auto m = QVHSummaryViewModes::current();
    EXPECT_TRUE(m.isDataSync);
    ASSERT_TRUE(m.optionLists);
    EXPECT_EQ(m.optionLists->value("Taxtypes"), taxes);
    // Only lists present in the store's state appear; a missing one is left out and not added
    // empty.
    EXPECT_FALSE(m.optionLists->contains("Categorys"));
    EXPECT_EQ(QVHSummaryItemFill::optionText(m, "Taxtypes", "T1"), "Personal use");
    // A provider without any state gives no option lists at all, the case that blanks the receipt
    // texts, as opposed to a state that merely lacks some lists.
    state = [] { return std::optional<QVariantMap>(); };
    qv::Defaults::standard()->remove("isDataSync");
    m = QVHSummaryViewModes::current();
    EXPECT_FALSE(m.isDataSync);
    EXPECT_FALSE(m.optionLists);
    state = saved;
}

} // namespace
