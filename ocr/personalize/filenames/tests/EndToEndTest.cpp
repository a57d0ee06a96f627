// Learning and proposals over documents rendered by the page generator: three invoice layouts in
// English and three in Japanese, ten documents each. After two renamed examples per layout, the
// first proposal for each further document of the layout must be the name the user would give it.

#include "PersonalizeTestSupport.h"

#include "Personalize/FileNameProposer.h"

#include "qv/pagegen/PageGen.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

using namespace Personalize;
using namespace PersonalizeTest;

namespace {

// Used for the page, the OCR file and the document alike, so that boxes in pixels mean the same
// size in each.
constexpr int kDpi = 200;

// What varies between the documents of one layout.
struct Facts {
    QString vendor;
    QDate date;
    int number = 0;
    QString amount;
};

// One kind of document: how to print it from a set of facts and which file name the user would
// give it. Both functions take the same Facts, so the expected name follows from what is on the
// page.
struct LayoutSpec {
    const char* name;
    qv::pagegen::Script script;
    int64_t language;
    double fontPt;
    // The page's lines; the line that carries the date, and the index of the title line.
    std::function<QStringList(const Facts&)> lines;
    // Both indexes count from 0 into the list that lines returns, so adding or removing a line
    // above them means adjusting them too.
    int dateLine;
    int titleLine;
    std::function<QString(const Facts&)> truth;
};

QString Iso(QDate d) {
    return d.toString("yyyy-MM-dd");
}
QString Kanji(QDate d) {
    return QString("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}
// Year 1 of the era is 2019, so 2021 prints as 令和3年. The first year would come out as 1 and not 元,
// which the 2021 dates used here do not reach.
QString Reiwa(QDate d) {
    return QString("令和%1年%2月%3日").arg(d.year() - 2018).arg(d.month()).arg(d.day());
}

const QStringList kVendors = {"Acme Trading",    "Blue Harbor",  "Cedar Works",   "Delta Supply",
                              "Evergreen Foods", "Falcon Print", "Granite Tools", "Hilltop Mills",
                              "Ivory Paper",     "Juniper Labs"};
const QStringList kVendorsJa = {"山田商事", "鈴木工業", "田中製作所", "佐藤物産", "高橋電機",
                                "伊藤建設", "渡辺運輸", "中村印刷",   "小林食品", "加藤精工"};

// The layouts vary in where the vendor, title and date stand and in the order and separators of
// the name parts. Each date is printed on the page in the same format as in the name.
std::vector<LayoutSpec> Layouts() {
    using S = qv::pagegen::Script;
    return {
        {"en-a", S::Latin, 1, 12,
         [](const Facts& f) {
             return QStringList{f.vendor,
                                "Invoice",
                                QString("Invoice No. %1").arg(f.number),
                                "Date: " + Iso(f.date),
                                "Bill to: Customer Services",
                                "Description Quantity Amount",
                                "Consulting services 1 " + f.amount,
                                "Total " + f.amount,
                                "Thank you for your business"};
         },
         3, 1, [](const Facts& f) { return f.vendor + "_Invoice_" + Iso(f.date); }},
        {"en-b", S::Latin, 1, 11,
         [](const Facts& f) {
             return QStringList{"INVOICE",
                                QString("Order reference %1").arg(f.number),
                                "Supplier",
                                f.vendor,
                                "Issued " + Iso(f.date),
                                "Item Price",
                                "Total due " + f.amount,
                                "Payment within 30 days"};
         },
         4, 0, [](const Facts& f) { return "INVOICE-" + Iso(f.date) + "-" + f.vendor; }},
        {"en-c", S::Latin, 1, 10,
         [](const Facts& f) {
             // The expected name takes only the word Statement, not the whole title line.
             return QStringList{"Statement of account",
                                f.vendor,
                                QString("Account 4471-%1").arg(f.number),
                                "Statement date " + Iso(f.date),
                                "Opening balance",
                                "Closing balance " + f.amount,
                                "Questions? Call us"};
         },
         3, 0, [](const Facts& f) { return Iso(f.date) + " " + f.vendor + " Statement"; }},
        {"ja-a", S::Cjk, 8, 12,
         [](const Facts& f) {
             return QStringList{"御請求書",
                                "株式会社" + f.vendor + " 御中",
                                QString("請求番号 %1").arg(f.number),
                                "発行日 " + Kanji(f.date),
                                "品名 数量 金額",
                                "合計 " + f.amount + "円",
                                "下記の通りご請求申し上げます"};
         },
         3, 0, [](const Facts& f) { return "株式会社" + f.vendor + "_御請求書_" + Kanji(f.date); }},
        {"ja-b", S::Cjk, 8, 11,
         [](const Facts& f) {
             return QStringList{"御見積書",
                                QString("見積番号 %1").arg(f.number),
                                "有効期限 30日",
                                f.vendor + "株式会社 御中",
                                "見積日 " + Reiwa(f.date),
                                "合計金額 " + f.amount + "円",
                                "下記の通りお見積り申し上げます"};
         },
         4, 0, [](const Facts& f) { return "御見積書_" + Reiwa(f.date) + "_" + f.vendor + "株式会社"; }},
        {"ja-c", S::Cjk, 8, 10,
         [](const Facts& f) {
             return QStringList{"納品書",
                                f.vendor + "有限会社",
                                "納品日 " + Iso(f.date),
                                QString("伝票番号 %1").arg(f.number),
                                "以上納品いたします",
                                "ご確認ください"};
         },
         2, 0, [](const Facts& f) { return Iso(f.date) + "_納品書_" + f.vendor + "有限会社"; }},
    };
}

// Corner 0 supplies top and left, corner 2 bottom and right. Position takes the two vertical
// values first, then the two horizontal ones.
Position Box(const qv::pagegen::LineTruth& line) {
    const auto& c = line.corners;
    return Position{int64_t(c[0][1]), int64_t(c[2][1]), int64_t(c[0][0]), int64_t(c[2][0])};
}

// Renders one document, writes its OCR result and describes it as the registration engine does.
DocumentInfo Render(const LayoutSpec& layout, const Facts& facts, const QString& id, const QString& title) {
    qv::pagegen::PageLayout page;
    page.dpi = kDpi;
    // At 200 dpi this is about 8.27 by 11.69 inches, an A4 page. The pixel sizes do not follow
    // kDpi by themselves.
    page.widthPx = 1654;
    page.heightPx = 2339;
    page.script = layout.script;
    page.fontPt = layout.fontPt;
    for (const QString& line : layout.lines(facts))
        page.givenLines.push_back(line.toStdString());
    std::string error;
    const auto rendered = qv::pagegen::render(page, &error);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; hence the
    // early returns below, which keep an empty result from being read.
    EXPECT_TRUE(rendered.has_value()) << error;
    DocumentInfo doc;
    doc.id = id;
    doc.title = title;
    doc.dpi = kDpi;
    doc.language = layout.language;
    if (!rendered) return doc;
    std::vector<Line> lines;
    for (const auto& truth : rendered->lines) {
        const QString text = QString::fromStdString(truth.text);
        const Position p = Box(truth);
        // The box here runs left, top, right, bottom, unlike Position's order.
        lines.push_back({text.toStdU32String(),
                         {int32_t(p.posLeft), int32_t(p.posTop), int32_t(p.posRight), int32_t(p.posBottom)}});
    }
    // The id names the file, so each document needs its own: layout name and index give en-a-0 to
    // ja-c-9.
    const std::string path = qv::paths::cacheHome() + "/" + id.toStdString() + ".ocr";
    EXPECT_TRUE(WriteOcrFile(path, lines, kDpi));
    doc.ocrBinaryFilePath = QString::fromStdString(path);
    // No layout has its title below its date line, so this one check covers both indexes used
    // next.
    EXPECT_GT(rendered->lines.size(), size_t(layout.dateLine));
    if (rendered->lines.size() <= size_t(layout.dateLine)) return doc;
    doc.extractedTitles = {{QString::fromStdString(rendered->lines[layout.titleLine].text),
                            Box(rendered->lines[layout.titleLine]), 10}};
    doc.extractedDates = {
        {facts.date.year(), facts.date.month(), facts.date.day(), Box(rendered->lines[layout.dateLine]), 8}};
    // The same day for every document and far from the 2021 dates on the pages, so a name built
    // from the scan date cannot pass for the right one.
    doc.scanDate = ExtractDate{2026, 12, 29, {}, 0};
    return doc;
}

// All 60 documents are rendered first, then two per layout are learned, and only then are names
// asked for. The proposer has thus been given the examples of all six layouts when it has to find
// the right name for a document.
TEST(EndToEnd, TwoRenamedExamplesPerLayoutNameTheRestOfItsDocuments) {
    const auto layouts = Layouts();
    FileNameProposer proposer("e2e-folder");
    std::vector<std::vector<std::pair<DocumentInfo, QString>>> documents(layouts.size());
    for (size_t l = 0; l < layouts.size(); ++l) {
        for (int i = 0; i < 10; ++i) {
            const bool japanese = layouts[l].language == 8;
            // Within a layout no vendor or month repeats, so copying an earlier name never gives
            // the right one. Days stay at 28 or below and are valid in each month. For l = 1 and i
            // = 2 the facts are Delta Supply, 2021-12-18, number 1102 and amount 3,174.
            Facts facts{japanese ? kVendorsJa[(i + l) % 10] : kVendors[(i + l) % 10],
                        QDate(2021, 1 + (i * 5 + l) % 12, 1 + (i * 7 + l * 3) % 28), 1000 + int(l) * 100 + i,
                        QString("%1,%2").arg(1 + i).arg(100 + 37 * i)};
            const QString truth = layouts[l].truth(facts);
            const QString id = QString("%1-%2").arg(layouts[l].name).arg(i);
            // The title passed in is the expected name, which is how a document reads once the
            // user has renamed it.
            documents[l].push_back({Render(layouts[l], facts, id, truth), truth});
        }
    }
    // The user renames the first two documents of every layout.
    for (size_t l = 0; l < layouts.size(); ++l) {
        for (int i = 0; i < 2; ++i) {
            const auto learned = proposer.analyzeFileName(documents[l][i].first);
            ASSERT_TRUE(learned.ok()) << FileNameProposer::describe(learned.error()).toStdString();
        }
    }
    for (size_t l = 0; l < layouts.size(); ++l) {
        SCOPED_TRACE(layouts[l].name);
        int right = 0;
        for (int i = 2; i < 10; ++i) {
            DocumentInfo doc = documents[l][i].first;
            // Replaces the title in a copy, so the proposer is not handed the expected name stored
            // there.
            doc.title = "Scan";
            const auto names = proposer.getProposedFileNames(doc);
            ASSERT_TRUE(names.ok()) << FileNameProposer::describe(names.error()).toStdString();
            // No proposal counts as a wrong one: the empty string never equals an expected name.
            const QString first = names->isEmpty() ? QString() : names->first();
            if (first == documents[l][i].second)
                ++right;
            else
                ADD_FAILURE() << "proposed \"" << first.toStdString() << "\" for \""
                              << documents[l][i].second.toStdString() << "\"";
        }
        EXPECT_GE(right, 7);
    }
}

} // namespace
