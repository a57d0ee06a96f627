// The suite's main road with the real programs on the test's private bus and home: the scan daemon
// in its no-device mode takes the sample sheets through the scanner's button, the image-processing
// server makes the document and the registration engine stores it. Every output is read with tools
// nobody here wrote (plistutil, sqlite3, qpdf, poppler-utils).

#include "OpensAsTheToolsSee.h"
#include "RoadPrograms.h"
#include "StoreKeywordSearch.h"

#include "QVDBManager/Entities.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/bitmap/Skew.h"
#include "qv/quality/Score.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace qv::mainroad;

bool RoadPrograms::waitForRecognition(const QString& id) {
    const QString finished = "SELECT count(*) FROM Content WHERE contentId = '" + id +
                             "' AND processStatus & " +
                             QString::number(qv::db::QVContentProcessStatus::finished) + ";";
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
    while (sqlite(store, finished) != "1") {
        if (std::chrono::steady_clock::now() >= end || !engine->running()) return false;
        readOutputs(200);
    }
    return true;
}

namespace {

// The units a side's text is measured in, in reading order: words for Latin text, and for Japanese
// text, which has no spaces between its words, the characters other than white space.
using Units = std::vector<QString>;

Units unitsOf(const QString& text, bool characters) {
    Units units;
    if (characters) {
        for (char32_t c : text.toUcs4())
            if (!QChar::isSpace(c)) units.push_back(QString::fromUcs4(&c, 1));
    } else {
        for (const QString& w : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            units.push_back(w);
    }
    return units;
}

// A generated side's truth: its text in reading order and whether it is Japanese.
struct Truth {
    QString text;
    bool japanese = false;
};

std::optional<Truth> readTruth(const QString& json) {
    QFile f(json);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject truth = QJsonDocument::fromJson(f.readAll()).object();
    Truth t;
    t.japanese = truth.value("script").toString() == "cjk";
    QStringList lines;
    for (const QJsonValue& line : truth.value("lines").toArray())
        lines << line.toObject().value("text").toString();
    t.text = lines.join('\n');
    return t;
}

// The share of the truth's units found in `text` in the same order (a longest common subsequence).
double foundInOrder(const Truth& truth, const QString& text) {
    const Units want = unitsOf(truth.text, truth.japanese), got = unitsOf(text, truth.japanese);
    if (want.empty()) return 1.0;
    std::vector<int> row(got.size() + 1, 0), next(row.size(), 0);
    for (const QString& w : want) {
        for (size_t j = 0; j < got.size(); ++j)
            next[j + 1] = w == got[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
        row.swap(next);
    }
    return double(row.back()) / double(want.size());
}

// A text lower-cased, with every run of white space made one space, as a search compares it.
QString searchForm(const QString& text) {
    return text.toLower().simplified();
}

// The words and two-word phrases of `side`'s truth, single words first and each in reading order,
// that no other side's truth holds, not even inside a longer word: a search that finds the content
// by one of them found the side's own text. Only letters, and words of at least three of them, so
// that the reading's punctuation cannot decide it.
QStringList phrasesOnlyOn(const Truth& side, const std::vector<Truth>& others) {
    const QRegularExpression letters("^\\p{L}{3,}$");
    QStringList only;
    for (int length = 1; length <= 2; ++length)
        for (const QString& line : side.text.split('\n')) {
            const QStringList words = searchForm(line).split(' ', Qt::SkipEmptyParts);
            for (qsizetype i = 0; i + length <= words.size(); ++i) {
                const QStringList phrase = words.mid(i, length);
                if (!std::all_of(phrase.begin(), phrase.end(),
                                 [&](const QString& w) { return letters.match(w).hasMatch(); }))
                    continue;
                const QString candidate = phrase.join(' ');
                if (!only.contains(candidate) &&
                    std::none_of(others.begin(), others.end(),
                                 [&](const Truth& o) { return searchForm(o.text).contains(candidate); }))
                    only << candidate;
            }
        }
    return only;
}

// One page of a PDF rendered grey by pdftoppm, with its resolution.
struct RenderedPage {
    int width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> grey;
    uint8_t at(int x, int y) const { return grey[size_t(y) * size_t(width) + size_t(x)]; }
};

std::optional<RenderedPage> renderPage(const QString& pdf, int page, int dpi) {
    const QString n = QString::number(page);
    const auto pgm = runTool("pdftoppm", {"-gray", "-r", QString::number(dpi), "-f", n, "-l", n, pdf});
    if (!pgm) return std::nullopt;
    // Binary PGM: "P5", width, height, maximum (255), one white-space byte, then the rows.
    const QRegularExpression header("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s");
    const auto m = header.match(QString::fromLatin1(pgm->left(64)));
    if (!m.hasMatch()) return std::nullopt;
    RenderedPage r{m.captured(1).toInt(), m.captured(2).toInt(), dpi, {}};
    const qsizetype start = m.capturedLength(0);
    if (pgm->size() - start < qsizetype(r.width) * r.height) return std::nullopt;
    r.grey.assign(pgm->constData() + start, pgm->constData() + start + qsizetype(r.width) * r.height);
    return r;
}

// A band along a rendered page's edges, where a cut edge may keep a line of the scanner's backing;
// the text of the sample sides keeps more than 15 mm from every edge.
int edgeBand(const RenderedPage& page) {
    return page.dpi * 8 / 25; // 8 mm
}

// The skew of a rendered page in degrees, by the bitmap library's measure, over the page without
// its edge band.
std::optional<double> skewOf(const RenderedPage& page) {
    const int edge = edgeBand(page);
    const int width = page.width - 2 * edge, height = page.height - 2 * edge;
    if (width < 1 || height < 1) return std::nullopt;
    std::vector<uint8_t> inner(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(&page.grey[size_t(y + edge) * size_t(page.width) + size_t(edge)], width,
                    &inner[size_t(y) * size_t(width)]);
    KELVAIMG k{};
    k.pData = inner.data();
    k.nDepth = 8;
    k.nWidth = width;
    k.nHeight = height;
    k.nLineBytes = width;
    k.nImageSize = width * height;
    k.nXReso = k.nYReso = page.dpi;
    k.nEndX = width - 1;
    k.nEndY = height - 1;
    double angle = 0;
    if (color_skew_degree(&k, &angle, 0) != 0) return std::nullopt;
    return angle;
}

// The left and right margins of a page's text in millimetres: the first and last columns with ink
// outside the edge band.
std::pair<double, double> inkMargins(const RenderedPage& page) {
    const int edge = edgeBand(page);
    int left = page.width, right = -1;
    for (int x = edge; x < page.width - edge; ++x) {
        int dark = 0;
        for (int y = edge; y < page.height - edge; ++y)
            dark += page.at(x, y) < 128;
        if (dark < 3) continue;
        left = std::min(left, x);
        right = x;
    }
    const double mm = 25.4 / page.dpi;
    return {left * mm, (page.width - 1 - right) * mm};
}

// The left and right margins of a generated side's text in millimetres of the paper, from its truth
// (the side lies on `backingMm` of the scanner's backing on every edge).
std::optional<std::pair<double, double>> truthMargins(const QString& json, double backingMm) {
    QFile f(json);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject truth = QJsonDocument::fromJson(f.readAll()).object();
    const double mm = 25.4 / truth.value("dpi").toDouble(300);
    double left = 1e9, right = -1e9;
    for (const QJsonValue& line : truth.value("lines").toArray())
        for (const QJsonValue& corner : line.toObject().value("corners").toArray()) {
            const double x = corner.toArray().at(0).toDouble();
            left = std::min(left, x);
            right = std::max(right, x);
        }
    if (right < left) return std::nullopt;
    return std::pair{left * mm - backingMm, (truth.value("width").toDouble() - right) * mm - backingMm};
}

class MainRoad : public RoadPrograms {
protected:
    void SetUp() override {
        RoadPrograms::SetUp();
        copySamplePages();
        startPrograms();
    }
    // Presses the button and waits for one new content in the store; its PDF in *pdf.
    void scanIntoTheStore(QString* pdf) {
        const int before = contents();
        pressButton();
        waitForContentAfter(before);
        ASSERT_EQ(contents(), before + 1) << daemon->output().constData();

        *pdf = newestContentFile();
        ASSERT_FALSE(pdf->isEmpty()) << "the stored file was not found";
    }

    // The share of a side's truth that pdftotext finds on a page, in reading order: of its words, or
    // of its characters for a Japanese side.
    double truthOfSideOnPage(const QString& pdf, int page, const QString& side) {
        const auto truth = readTruth(pages + "/" + side + ".json");
        if (!truth) return 0;
        const QString text = QString::fromUtf8(
            runTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"})
                .value_or(""));
        return foundInOrder(*truth, text);
    }

    QString assistant() const { return path(qv::paths::suiteSupportDir()) + "/Assistant/QVAssistant.sqlite"; }

    // Checks the stored document of a scan whose pages are the sample `sides`, with tools nobody
    // here wrote: its PDF sound, upright A4 pages with their text in reading order behind the
    // invisible text fonts, level within 0.2 degrees, the content found by the store's keyword search
    // by a phrase of page 2 alone once its recognition has ended; then both programs quit cleanly and
    // leave no work file.
    void checkTheRoadsDocument(const QString& pdf, const QStringList& sides) {
        EXPECT_TRUE(runTool("qpdf", {"--check", pdf}));
        const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""));
        EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(sides.size()))))
            << info.toStdString();
        const auto size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        ASSERT_TRUE(size.hasMatch());
        constexpr double kPointsPerMm = 72.0 / 25.4;
        EXPECT_NEAR(size.captured(1).toDouble() / kPointsPerMm, 210.0, 2.0);
        EXPECT_NEAR(size.captured(2).toDouble() / kPointsPerMm, 297.0, 2.0);

        // The keyword step ran at the end of the scan: it left the PDF's attribute list with the
        // creator the file carries (the image server's, which the step keeps) and no keywords (the
        // scan recognised none), so the stored PDF has no Keywords entry.
        EXPECT_FALSE(info.contains(QRegularExpression("^Keywords:", QRegularExpression::MultilineOption)))
            << info.toStdString();
        const auto creator =
            QRegularExpression("^Creator:\\s+(.*)$", QRegularExpression::MultilineOption).match(info);
        ASSERT_TRUE(creator.hasMatch()) << info.toStdString();
        EXPECT_TRUE(creator.captured(1).startsWith("Quvindra Zove #")) << info.toStdString();
        const QStringList lists = QDir(markerAttributesFolder()).entryList({"*.plist"}, QDir::Files);
        EXPECT_EQ(lists.size(), 1) << lists.join(' ').toStdString();
        for (const QString& list : lists) {
            const QVariantMap attributes = readWithPlistutil(markerAttributesFolder() + "/" + list);
            EXPECT_EQ(attributes.value("Creator").toString(), creator.captured(1)) << list.toStdString();
            ASSERT_TRUE(attributes.contains("Keywords")) << list.toStdString();
            EXPECT_EQ(attributes.value("Keywords").toList(), QVariantList()) << list.toStdString();
        }

        const int count = int(sides.size());
        for (int page = 1; page <= count; ++page)
            EXPECT_GE(truthOfSideOnPage(pdf, page, sides[page - 1]), 0.95) << "page " << page;
        // Japanese is written without spaces: a phrase of a Japanese side's truth is found whole.
        for (int page = 1; page <= count; ++page) {
            const auto truth = readTruth(pages + "/" + sides[page - 1] + ".json");
            if (!truth || !truth->japanese) continue;
            const QString phrase = truth->text.left(5);
            const QString text = QString::fromUtf8(
                runTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"})
                    .value_or(""));
            EXPECT_TRUE(text.contains(phrase)) << "page " << page << ": " << phrase.toStdString() << " in\n"
                                               << text.toStdString();
        }
        // The text layer only: one font for each language of the pages (the English ones share one),
        // each embedded with its Unicode map, and every text drawn invisible (render mode 3).
        QStringList languageFonts;
        for (const QString& side : sides) {
            const auto truth = readTruth(pages + "/" + side + ".json");
            ASSERT_TRUE(truth) << side.toStdString();
            const QString font = truth->japanese ? "HiraKakuPro-W3" : "Helvetica";
            if (!languageFonts.contains(font)) languageFonts << font;
        }
        const QStringList fonts = fontsOf(pdf);
        ASSERT_EQ(fonts.size(), languageFonts.size()) << fonts.join('\n').toStdString();
        for (const QString& font : languageFonts)
            EXPECT_EQ(std::count_if(fonts.begin(), fonts.end(),
                                    [&](const QString& f) { return f.startsWith(font); }),
                      1)
                << font.toStdString() << " in\n"
                << fonts.join('\n').toStdString();
        for (const QString& font : fonts) {
            const QStringList cells = font.split(' ', Qt::SkipEmptyParts);
            ASSERT_GE(cells.size(), 6);
            EXPECT_EQ(cells[cells.size() - 5], "yes") << "not embedded: " << font.toStdString();
            EXPECT_EQ(cells[cells.size() - 3], "yes") << "no Unicode map: " << font.toStdString();
        }
        const QString content = QString::fromLatin1(
            runTool("qpdf", {"--qdf", "--object-streams=disable", pdf, "-"}).value_or(""));
        QStringList modes;
        for (auto it = QRegularExpression("\\b(\\d+) Tr\\b").globalMatch(content); it.hasNext();)
            modes << it.next().captured(1);
        EXPECT_FALSE(modes.isEmpty());
        EXPECT_EQ(modes.filter(QRegularExpression("^3$")).size(), modes.size())
            << modes.join(' ').toStdString();
        const QStringList images = QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).value_or(""))
                                       .split('\n', Qt::SkipEmptyParts)
                                       .mid(2);
        EXPECT_EQ(images.size(), count);
        for (const QString& row : images) {
            const QStringList cells = row.split(' ', Qt::SkipEmptyParts);
            ASSERT_GE(cells.size(), 14);
            EXPECT_NEAR(cells[12].toDouble(), 400.0, 1.0) << row.toStdString();
            EXPECT_NEAR(cells[13].toDouble(), 400.0, 1.0) << row.toStdString();
        }

        // Level and upright: the skew of each rendered page, and its text's left and right margins
        // against the truth's (a page turned half round swaps them; the sides' margins differ by more
        // than 10 mm).
        constexpr double kBackingMm = 4.0;
        for (int page = 1; page <= count; ++page) {
            const auto rendered = renderPage(pdf, page, 300);
            ASSERT_TRUE(rendered) << "page " << page << " was not rendered";
            const auto skew = skewOf(*rendered);
            ASSERT_TRUE(skew) << "page " << page;
            EXPECT_LT(std::abs(*skew), 0.2) << "page " << page;
            // The bitmap measure answers in steps of a tenth of a degree and reads a page turned by a
            // quarter of a degree as level: the text lines' own slope, by the line measure of the
            // scan-quality scorer, must be level too.
            const auto lines = qv::quality::measureLines({rendered->width, rendered->height, rendered->grey});
            ASSERT_TRUE(lines.found) << "page " << page;
            EXPECT_LT(std::abs(lines.skewDeg), 0.15) << "page " << page;
            const auto truth = truthMargins(pages + "/" + sides[page - 1] + ".json", kBackingMm);
            ASSERT_TRUE(truth);
            ASSERT_GT(std::abs(truth->first - truth->second), 10.0) << "the side cannot show a half turn";
            const auto [left, right] = inkMargins(*rendered);
            EXPECT_NEAR(left, truth->first, 5.0) << "page " << page;
            EXPECT_NEAR(right, truth->second, 5.0) << "page " << page;
        }

        // After registration the engine has the content read again and stores its recognised text for
        // the store's keyword search. Once that has ended, the first word of page 2's truth that no other
        // side holds, or else its first such two-word phrase, of those the road's own reading found on
        // that page, finds the content in the stored text and by the store's search; a word of no page
        // finds nothing.
        const QString id = sqlite(store, "SELECT contentId FROM Content ORDER BY Z_PK DESC LIMIT 1;");
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(waitForRecognition(id)) << "the content's recognition did not end:\n"
                                            << engine->output().constData();
        std::vector<Truth> others;
        std::optional<Truth> second;
        for (const QString& json : QDir(pages).entryList({"*.json"}, QDir::Files)) {
            auto truth = readTruth(pages + "/" + json);
            ASSERT_TRUE(truth) << json.toStdString();
            if (json == sides[1] + ".json")
                second = truth;
            else
                others.push_back(*truth);
        }
        ASSERT_TRUE(second) << "no truth for page 2";
        const QString readOnPage2 = searchForm(
            QString::fromUtf8(runTool("pdftotext", {"-f", "2", "-l", "2", pdf, "-"}).value_or("")));
        const QStringList own = phrasesOnlyOn(*second, others);
        ASSERT_FALSE(own.isEmpty()) << "page 2's truth holds no word or two-word phrase of its own:\n"
                                    << second->text.toStdString();
        const auto read =
            std::find_if(own.begin(), own.end(), [&](const QString& p) { return readOnPage2.contains(p); });
        ASSERT_NE(read, own.end()) << "the road read none of page 2's own phrases: "
                                   << own.join(", ").toStdString();
        const QString word = *read;
        // A word of no page: no truth holds it.
        const QString absent = "zyxwvutsr";
        ASSERT_FALSE(searchForm(second->text).contains(absent));
        ASSERT_TRUE(std::none_of(others.begin(), others.end(),
                                 [&](const Truth& t) { return searchForm(t.text).contains(absent); }));
        EXPECT_EQ(sqlite(assistant(), "SELECT contentId FROM LearningText WHERE text LIKE '%" + word + "%';")
                      .toStdString(),
                  id.toStdString())
            << "the phrase: " << word.toStdString();

        EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
        EXPECT_TRUE(engine->quit(15000)) << engine->output().constData();
        EXPECT_EQ(qv::reg::testing::searchStoreByKeyword(word).join(' ').toStdString(), id.toStdString())
            << "the phrase: " << word.toStdString();
        EXPECT_TRUE(qv::reg::testing::searchStoreByKeyword(absent).isEmpty());
        QStringList left;
        for (QDirIterator it(path(qv::paths::workDir()), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            left << it.next();
        EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString();
    }

    // The rows of pdffonts: one per font of the document.
    static QStringList fontsOf(const QString& pdf) {
        return QString::fromUtf8(runTool("pdffonts", {pdf}).value_or(""))
            .split('\n', Qt::SkipEmptyParts)
            .mid(2);
    }
};

} // namespace

// The button of the no-device scanner starts a scan with the default profile the daemon ships: the
// scan-settings file for the image server holds the profile's document settings.
TEST_F(MainRoad, TheButtonStartsAScanWithTheShippedProfile) {
    pressButton();
    const QString file = waitForScanSettings();
    ASSERT_FALSE(file.isEmpty()) << daemon->output().constData();
    const QVariantMap settings = readWithPlistutil(file);
    const QVariantMap document = settings.value("Document Settings").toMap();
    ASSERT_FALSE(document.isEmpty()) << "no document settings in " << file.toStdString();
    EXPECT_EQ(document.value("Blank Skip").toInt(), 1);
    EXPECT_EQ(document.value("Katamuki hosei").toInt(), 1);
    EXPECT_TRUE(document.value("Searchable").toBool());
}

// Two sheets (four sides, one blank) through the whole road: one content in the store, its PDF
// sound, three upright A4 pages with their text in reading order behind the invisible text fonts,
// level within 0.2 degrees, found by the store's keyword search by a phrase of page 2 alone, and no
// work file left. The first sheet is English on both sides, the second has a Japanese front, which
// the sheet's language judgement sends to the Japanese reading, and a blank back. The shipped profile leaves
// resolution and colour to the scan: an A4 page is decided at 200 dpi and its black-and-white form, made by
// the error diffusion that doubles the resolution, has 400 dpi, so the text pages come out at 400 dpi.
TEST_F(MainRoad, TwoSheetsBecomeOneSearchablePdfInTheStore) {
    QString pdf;
    scanIntoTheStore(&pdf);
    if (HasFatalFailure()) return;
    // The blank back (sheet 2's back) is removed: pages are sheet 1 front and back, sheet 2 front.
    checkTheRoadsDocument(pdf, {"sheet-001-1", "sheet-001-2", "sheet-002-1"});
    // The page viewer opens the stored PDF with the pages, sizes and rasters the tools see in it.
    EXPECT_EQ(pageviewertest::expectPdfOpensAsTheToolsSeeIt(pdf), 3);
    // A send-to program's preview shows, turns and shortens it in its copy only: the preview's host
    // window test, run on this PDF.
    QProcess preview;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QV_PREVIEW_ROAD_PDF", pdf);
    preview.setProcessEnvironment(environment);
    preview.setProcessChannelMode(QProcess::MergedChannels);
    preview.start(QStringLiteral(QV_PREVIEWHOST_TEST_PATH),
                  {"--gtest_filter=PreviewHostEdits.TheMainRoadsStoredPdfIsTurnedAndShortenedInItsCopyOnly"});
    ASSERT_TRUE(preview.waitForFinished(qv::testing::programBoundMs(180000)));
    const QString said = QString::fromUtf8(preview.readAll());
    EXPECT_EQ(preview.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test.") || said.contains("Xvfb is not installed"))
        << said.toStdString();
}

// The same road from a press of a USB scanner's button: the test build of the daemon whose USB bus
// is the scanner simulator's, with one duplex scanner plugged in. Its button watch reads the press
// from the scanner and the scan reads the sides over the simulated link.
class MainRoadFromUsb : public MainRoad {
protected:
    void SetUp() override { RoadPrograms::SetUp(); }
    void startWith(const QStringList& sheets) {
        copySamplePages(sheets);
        startProgramsWithSimulatedScanner();
    }
};

TEST_F(MainRoadFromUsb, ADuplexSheetBecomesASearchablePdfInTheStore) {
    startWith({"sheet-001"});
    if (HasFatalFailure()) return;
    QString pdf;
    scanIntoTheStore(&pdf);
    if (HasFatalFailure()) return;
    checkTheRoadsDocument(pdf, {"sheet-001-1", "sheet-001-2"});
}

TEST_F(MainRoadFromUsb, TwoSheetsBecomeOneSearchablePdfInTheStore) {
    startWith({"sheet-001", "sheet-002"});
    if (HasFatalFailure()) return;
    QString pdf;
    scanIntoTheStore(&pdf);
    if (HasFatalFailure()) return;
    checkTheRoadsDocument(pdf, {"sheet-001-1", "sheet-001-2", "sheet-002-1"});
}

// A carrier sheet through the whole road: the daemon finds its printed header on the front, and the
// image server's pipeline joins the halves the two sides hold into one page of the smallest joined size
// that holds both, A3 across (each half 210 x 297 mm).
class MainRoadCarrierSheet : public MainRoad {
protected:
    void SetUp() override {
        RoadPrograms::SetUp();
        pages = path(qv::paths::cachesDir()) + "/mainroad-carrier";
        QDir(pages).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pages));
        ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {pages, "--count", "2", "--dpi", "300", "--max-angle", "0",
                                             "--jpeg", "--feed", "--carrier"}));
        startPrograms();
    }
};

TEST_F(MainRoadCarrierSheet, TheTwoHalvesAreStoredAsOneUnitedPage) {
    QString pdf;
    scanIntoTheStore(&pdf);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(runTool("qpdf", {"--check", pdf}));
    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const auto size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    constexpr double kPointsPerMm = 72.0 / 25.4;
    EXPECT_NEAR(size.captured(1).toDouble() / kPointsPerMm, 420.0, 3.0) << info.toStdString();
    EXPECT_NEAR(size.captured(2).toDouble() / kPointsPerMm, 297.0, 3.0) << info.toStdString();
    // One picture on the page, as wide as the page at its resolution.
    const QStringList images = QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).value_or(""))
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 1) << images.join('\n').toStdString();
    const QStringList cells = images[0].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(cells.size(), 14);
    EXPECT_NEAR(cells[3].toDouble() / cells[12].toDouble() * 25.4, 420.0, 3.0) << images[0].toStdString();
    EXPECT_NEAR(cells[4].toDouble() / cells[13].toDouble() * 25.4, 297.0, 3.0) << images[0].toStdString();
    // Both halves' text is on the page: a phrase of the first long line of each side's truth (the
    // halves stand side by side, so the reading order mixes their lines).
    const QString text = QString::fromUtf8(runTool("pdftotext", {pdf, "-"}).value_or("")).simplified();
    for (const QString side : {"sheet-001-1", "sheet-001-2"}) {
        const auto truth = readTruth(pages + "/" + side + ".json");
        ASSERT_TRUE(truth) << side.toStdString();
        QString phrase;
        for (const QString& line : truth->text.split('\n'))
            if (const QStringList words = line.split(' ', Qt::SkipEmptyParts); words.size() >= 6) {
                phrase = words.mid(2, 3).join(' ');
                break;
            }
        ASSERT_FALSE(phrase.isEmpty()) << side.toStdString();
        EXPECT_TRUE(text.contains(phrase)) << side.toStdString() << ": " << phrase.toStdString();
    }
}

// A profile that keeps a carrier sheet's halves apart: the daemon keeps the setting for the scan and
// the image server stores each half as a page of its own, never the joined A3 page.
class MainRoadCarrierSheetApart : public MainRoad {
protected:
    void SetUp() override {
        RoadPrograms::SetUp();
        pages = path(qv::paths::cachesDir()) + "/mainroad-carrier-apart";
        QDir(pages).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pages));
        ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {pages, "--count", "2", "--dpi", "300", "--max-angle", "0",
                                             "--jpeg", "--feed", "--carrier"}));
        // The no-device scanner's profiles as the user left them.
        auto* settings = qv::config::QVMonitorConfigController::shareInstance();
        ASSERT_NE(settings, nullptr);
        settings->checkAndAddDefaultDeviceProfiles(kNoDeviceHardwareType, "NODEV000001");
        for (const QVariant& p : settings->getProfiles()) {
            const QString id = p.toMap().value("ProfileID").toString();
            ASSERT_EQ(settings->setProfileCommonValue(2, qv::config::kPcCSProcessMode, id), 0)
                << id.toStdString();
        }
        ASSERT_EQ(settings->saveConfig(), 0);
        qv::config::QVMonitorConfigController::deallocInstance();
        startPrograms();
    }
    // The type the daemon gives its no-device scanner.
    static constexpr int kNoDeviceHardwareType = 51;
};

TEST_F(MainRoadCarrierSheetApart, EachHalfIsStoredAsAPageOfItsOwn) {
    if (HasFatalFailure()) return;
    QString pdf;
    scanIntoTheStore(&pdf);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(runTool("qpdf", {"--check", pdf}));
    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    const auto size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    constexpr double kPointsPerMm = 72.0 / 25.4;
    EXPECT_LT(size.captured(1).toDouble() / kPointsPerMm, 300.0)
        << "not the joined A3 page: " << info.toStdString();
}

// Two sheets written on all four sides through the road, with every page recognition counted
// across the programs: the engine reads each side once, in the scan. The recognition of the stored
// content after registration takes the scan's results: it reads no page, and it takes the first
// page's earlier results only for the title file, which the scan does not make; every other page it
// takes whole from the scan. The store's text is the text pdftotext reads from the stored PDF.
class MainRoadReadOnce : public MainRoad {
protected:
    void SetUp() override {
        RoadPrograms::SetUp();
        pages = path(qv::paths::cachesDir()) + "/mainroad-four-sides";
        marks = path(qv::paths::cachesDir()) + "/mainroad-recognitions";
        for (const QString& folder : {pages, marks}) {
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        ASSERT_TRUE(runTool(QVPAGEGEN_PATH, QStringList{pages, "--dpi", "300", "--max-angle", "0.8", "--jpeg",
                                                        "--feed", "--backing", "4", "--seed", "212"} +
                                                sides()));
        qputenv("QV_OCR_PAGE_MARK_DIR", QFile::encodeName(marks));
        startPrograms();
        qunsetenv("QV_OCR_PAGE_MARK_DIR");
    }
    // The page recognitions of the given kind so far: "read" by the engine, or taken from "earlier"
    // results.
    qsizetype recognitions(const QString& kind) const {
        return QDir(marks).entryList({kind + "-*"}, QDir::Files).size();
    }
    // The generator's arguments for the sides: four Latin ones.
    virtual QStringList sides() const { return {"--count", "4"}; }
    QString marks;
};

// One sheet of an English front and a Japanese back, each side's text read in its own language by
// the scan's automatic choice: the store's recognition asks as the scan did, so it takes the back's
// result whole, reads neither side again, and the content takes its first page's language.
class MainRoadReadOnceTwoLanguages : public MainRoadReadOnce {
protected:
    QStringList sides() const override { return {"--count", "2", "--cjk-page", "1"}; }
};

TEST_F(MainRoadReadOnceTwoLanguages, NeitherSideIsReadAgainInTheOthersLanguage) {
    QString pdf;
    scanIntoTheStore(&pdf);
    if (HasFatalFailure()) return;
    EXPECT_EQ(recognitions("read"), 2);
    const QString id = sqlite(store, "SELECT contentId FROM Content ORDER BY Z_PK DESC LIMIT 1;");
    ASSERT_TRUE(waitForRecognition(id)) << "the content's recognition did not end:\n"
                                        << engine->output().constData();
    EXPECT_EQ(recognitions("read"), 2);
    // Only the first page is analysed again, for the title file the scan does not make.
    EXPECT_EQ(recognitions("earlier"), 1);
    EXPECT_EQ(sqlite(store, "SELECT ocrLanguage FROM Content WHERE contentId = '" + id + "';"),
              "10"); // English
}

TEST_F(MainRoadReadOnce, EachSideIsReadOnceAndTheStoredTextIsThePdfsText) {
    QString pdf;
    scanIntoTheStore(&pdf);
    if (HasFatalFailure()) return;
    EXPECT_EQ(recognitions("read"), 4);
    EXPECT_EQ(recognitions("earlier"), 0);
    const QString id = sqlite(store, "SELECT contentId FROM Content ORDER BY Z_PK DESC LIMIT 1;");
    ASSERT_TRUE(waitForRecognition(id)) << "the content's recognition did not end:\n"
                                        << engine->output().constData();
    EXPECT_EQ(recognitions("read"), 4);
    EXPECT_EQ(recognitions("earlier"), 1);
    // The engine hands the text to the search assistant just after it marks the content finished.
    auto storedText = [&] {
        return sqlite(assistant(), "SELECT text FROM LearningText WHERE contentId = '" + id + "';")
            .simplified();
    };
    QString stored = storedText();
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
    while (stored.isEmpty() && std::chrono::steady_clock::now() < end && engine->running()) {
        readOutputs(200);
        stored = storedText();
    }
    const QString read = QString::fromUtf8(runTool("pdftotext", {pdf, "-"}).value_or("")).simplified();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.toStdString(), read.toStdString());
}

// Japanese sheets through the road, read by the suite's own engine: a sheet of two generated scans
// of one kind (degraded as real scans are: turned, skewed, on a dark bed, unevenly lit, blurred, noisy,
// JPEG; columns set in vertical forms) and the samples' Japanese front with its blank back. The
// wrapper's traces, switched on in its working settings, name the engine of every page it reads; each
// Japanese side is read by the own engine, and the stored text of each page is measured against its
// truth by its character error rate.
class MainRoadJapanese : public MainRoad {
protected:
    void SetUp() override { RoadPrograms::SetUp(); }
    // Sheet 1 two scans of `kind` from `seed`, sheet 2 the samples' Japanese sheet; then the
    // wrapper's traces are switched on and the programs started.
    void startWith(const char* kind, const char* seed) {
        pages = path(qv::paths::cachesDir()) + "/mainroad-japanese";
        QDir(pages).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pages));
        ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {pages, "--scan", "2", "--kind", kind, "--seed", seed}));
        for (const QString extension : {".jpg", ".json"})
            for (int side = 1; side <= 2; ++side)
                ASSERT_TRUE(
                    QFile::rename(pages + QString("/scan-%1").arg(side - 1, 3, 10, QChar('0')) + extension,
                                  pages + QString("/sheet-001-%1").arg(side) + extension));
        for (const QString& side : QDir(QV_SAMPLE_PAGES_DIR).entryList({"sheet-002-*"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(QString(QV_SAMPLE_PAGES_DIR) + "/" + side, pages + "/" + side));
        // The wrapper's working settings: its template with the traces on.
        QVariantMap settings =
            readWithPlistutil(QStringLiteral(QV_SOURCE_DIR "/ocr/wrapper/hub/ocrhub.plist"));
        ASSERT_FALSE(settings.isEmpty());
        QVariantMap log = settings.value("Log").toMap();
        log.insert("TraceLog", 1);
        settings.insert("Log", log);
        const QString preferences = path(qv::paths::preferencesDir());
        ASSERT_TRUE(QDir().mkpath(preferences));
        wrapperSettings = preferences + "/" + qv::kSuitePrefix + ".QuvindraDazuOCRHub.plist";
        ASSERT_TRUE(qv::plist::writePlist(wrapperSettings, settings, qv::plist::Format::Xml));
        startPrograms();
    }
    void TearDown() override {
        MainRoad::TearDown();
        if (!wrapperSettings.isEmpty()) QFile::remove(wrapperSettings);
    }
    // The character error rate of page `page` of `pdf` against the truth of `side`.
    double characterErrorRate(const QString& pdf, int page, const QString& side) {
        const auto truth = readTruth(pages + "/" + side + ".json");
        if (!truth) return 1.0;
        const QString n = QString::number(page);
        const auto read = runTool("pdftotext", {"-f", n, "-l", n, "-enc", "UTF-8", pdf, "-"});
        const auto score = qv::quality::scoreText(truth->text.toStdString(),
                                                  read.value_or(QByteArray()).toStdString(), true);
        return score.chars != 0 ? double(score.charErrors) / double(score.chars) : 1.0;
    }
    // Scans the two sheets: three pages (the blank back removed), each read by the own engine, and
    // each page's character error rate at most its bound (the generated sheet's sides, then the
    // samples' front at 0.08).
    void checkTheJapaneseSheets(double generatedBound) {
        QString pdf;
        scanIntoTheStore(&pdf);
        if (HasFatalFailure()) return;
        const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""));
        ASSERT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
        const QString output = QString::fromUtf8(daemon->output());
        EXPECT_EQ(output.count("page  - read by the own engine"), 3) << output.toStdString();
        // The blank back shows no ink: it is not read at all, not even for a lone printed word.
        EXPECT_EQ(output.count("page  - read by the outside engine"), 0) << output.toStdString();
        const std::pair<const char*, double> sides[] = {
            {"sheet-001-1", generatedBound}, {"sheet-001-2", generatedBound}, {"sheet-002-1", 0.08}};
        for (int page = 1; page <= 3; ++page) {
            const auto& [side, bound] = sides[page - 1];
            const double cer = characterErrorRate(pdf, page, side);
            std::printf("page %d (%s): character error rate %.4f\n", page, side, cer);
            EXPECT_LE(cer, bound) << "page " << page << " (" << side << ")";
        }
    }
    QString wrapperSettings;
};

TEST_F(MainRoadJapanese, HorizontalSidesAreReadByTheOwnEngineCloseToTheirTruth) {
    startWith("japanese-horizontal", "207");
    if (HasFatalFailure()) return;
    checkTheJapaneseSheets(0.08);
}

TEST_F(MainRoadJapanese, VerticalSidesAreReadByTheOwnEngineCloseToTheirTruth) {
    startWith("japanese-vertical", "208");
    if (HasFatalFailure()) return;
    checkTheJapaneseSheets(0.15);
}

// A program says in its log once that a test switch changes what it does; a scan without any says
// nothing of the kind.
class MainRoadSwitches : public RoadPrograms {
protected:
    void SetUp() override {
        RoadPrograms::SetUp();
        copySamplePages();
    }
    // Scans the sample sheets into the store and quits the daemon; what the daemon wrote.
    QString scanAndQuit() {
        const int before = contents();
        pressButton();
        EXPECT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
        EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
        return QString::fromUtf8(daemon->output());
    }
};

TEST_F(MainRoadSwitches, ASetSwitchIsSaidOnce) {
    qputenv("QVH_RESIDENT_XPC_RETRY_MS", "700");
    startPrograms();
    if (HasFatalFailure() || IsSkipped()) return;
    const QString log = scanAndQuit();
    EXPECT_EQ(log.count("test switch QVH_RESIDENT_XPC_RETRY_MS=700 is set"), 1) << log.toStdString();
    // The road's own, said by each program that checks a caller (the image server writes into the
    // daemon's log too): the folder of the test build of the daemon counts as the suite's.
    EXPECT_GE(log.count(QRegularExpression("test switch QV_PROGRAM_DIRS=\\S+ is set")), 1)
        << log.toStdString();
}

TEST_F(MainRoadSwitches, AScanWithNoneSetSaysNone) {
    programFoldersOfTests = false;
    startPrograms();
    if (HasFatalFailure() || IsSkipped()) return;
    const QString log = scanAndQuit();
    EXPECT_FALSE(log.contains("test switch ")) << log.toStdString();
}
