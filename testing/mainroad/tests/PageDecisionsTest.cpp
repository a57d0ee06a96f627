// What the road decides for each page and how it stores what it decided, with the real programs on
// the test's private bus and home, read with tools nobody here wrote (pdfimages, pdftotext, sqlite3):
// every side's decisions are one line of the image server's log; a page judged black and white is a
// 1-bit image of its PDF and a colour page stays colour; each side of a sheet is read in its own
// language, and the content keeps the language its first page was read in once the store's
// recognition of it has ended; the text of a page of vertical columns in two blocks comes out in its
// reading order.
#include "RoadPrograms.h"

#include "qv/quality/Score.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

using namespace qv::mainroad;

namespace {

struct PdfImage {
    QString colour, encoding;
    int bits = 0;
};

// The image of each page of a PDF as pdfimages lists it (the first of a page).
std::map<int, PdfImage> imagesOf(const QString& pdf) {
    std::map<int, PdfImage> out;
    const QStringList rows =
        QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).value_or("")).split('\n', Qt::SkipEmptyParts);
    // "page num type width height color comp bpc enc ...", then a rule.
    for (qsizetype r = 2; r < rows.size(); ++r) {
        const QStringList f = rows[r].simplified().split(' ');
        if (f.size() < 9 || out.count(f[0].toInt())) continue;
        out[f[0].toInt()] = PdfImage{f[5], f[8], f[7].toInt()};
    }
    return out;
}

QString pageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
    return QString::fromUtf8(
        runTool("pdftotext", {"-f", n, "-l", n, "-enc", "UTF-8", pdf, "-"}).value_or(""));
}

// The text of a generated side's first line of at least eight characters.
QString firstLineOf(const QString& truthFile) {
    QFile f(truthFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QJsonObject truth = QJsonDocument::fromJson(f.readAll()).object();
    for (const QJsonValue& line : truth.value("lines").toArray()) {
        const QString text = line.toObject().value("text").toString().trimmed();
        if (text.size() >= 8) return text;
    }
    return {};
}

struct Truth {
    QString text;
    std::vector<std::string> lines;
};

Truth truthOf(const QString& file) {
    QFile f(file);
    Truth t;
    if (!f.open(QIODevice::ReadOnly)) return t;
    const QJsonObject truth = QJsonDocument::fromJson(f.readAll()).object();
    t.text = truth.value("text").toString();
    for (const QJsonValue& line : truth.value("lines").toArray())
        t.lines.push_back(line.toObject().value("text").toString().toStdString());
    return t;
}

// The share of a text's letters (white space aside) that are kana or CJK ideographs.
double cjkShare(const QString& text) {
    int cjk = 0, all = 0;
    for (const QChar c : text) {
        if (c.isSpace()) continue;
        ++all;
        cjk += c.unicode() >= 0x3040 && c.unicode() <= 0x9FFF;
    }
    return all ? double(cjk) / all : 0;
}

double characterErrors(const Truth& truth, const QString& read, bool japanese) {
    const auto score = qv::quality::scoreText(truth.text.toStdString(), read.toStdString(), japanese);
    return score.chars ? double(score.charErrors) / double(score.chars) : 1;
}

class PageDecisions : public RoadPrograms {
protected:
    // Presses the button; the file of the one new content.
    QString scanOneContent() {
        const int before = contents();
        pressButton();
        EXPECT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
        EXPECT_EQ(contents(), before + 1);
        return newestContentFile();
    }
    // The decision lines of the image server, from the daemon's output from `from` on.
    QStringList decisionLines(qsizetype from) {
        QStringList out;
        const QString log = QString::fromUtf8(daemon->output().mid(from));
        for (const QString& line : log.split('\n'))
            if (line.contains(
                    QRegularExpression("page decisions, (front|back): turn -?\\d+, skew -?[\\d.]+, crop box "
                                       ".+, blank (yes|no), script -?\\d+, language -?\\d+, colour mode ")))
                out << line;
        return out;
    }
    // The newest content's language once the store's recognition of it has ended (empty when it
    // does not end).
    QString newestLanguage() {
        const QString id = sqlite(store, "SELECT contentId FROM Content ORDER BY Z_PK DESC LIMIT 1;");
        if (!waitForRecognition(id)) return {};
        return sqlite(store, "SELECT ocrLanguage FROM Content ORDER BY Z_PK DESC LIMIT 1;");
    }
};

} // namespace

TEST_F(PageDecisions, EachSideIsReadInItsLanguageAndStoredInItsColourMode) {
    // A sheet of a Japanese front and an English back, black print on white paper.
    pages = path(qv::paths::cachesDir()) + "/decisions-pages";
    QDir(pages).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {pages, "--count", "2", "--dpi", "300", "--max-angle", "0.8",
                                         "--feed", "--backing", "4", "--jpeg", "--cjk-page", "0"}));
    startPrograms();
    qsizetype from = daemon->output().size();
    const QString mono = scanOneContent();
    ASSERT_FALSE(mono.isEmpty());

    auto images = imagesOf(mono);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(images[page].bits, 1);
        EXPECT_EQ(images[page].encoding, "ccitt");
    }
    // The Japanese side holds its phrase whole; the English side, read in English, no Japanese
    // punctuation.
    const QString japanese = firstLineOf(pages + "/sheet-001-1.json");
    ASSERT_GE(japanese.size(), 8);
    EXPECT_TRUE(pageText(mono, 1).contains(japanese.mid(2, 5))) << pageText(mono, 1).toStdString();
    const QString english = pageText(mono, 2);
    EXPECT_FALSE(english.contains(QRegularExpression("[、。，．]"))) << english.toStdString();
    EXPECT_EQ(newestLanguage(), "1"); // the first page's language: Japanese

    QStringList lines = decisionLines(from);
    ASSERT_EQ(lines.size(), 2) << daemon->output().mid(from).constData();
    EXPECT_TRUE(lines[0].contains("front:") && lines[0].contains("language 8")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("back:") && lines[1].contains("language 1")) << lines[1].toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains("blank no") && line.contains("colour mode black and white"))
            << line.toStdString();

    // A sheet of English pages printed in colour.
    const QString made = path(qv::paths::cachesDir()) + "/decisions-made";
    QDir(made).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(made));
    ASSERT_TRUE(
        runTool(QVPAGEGEN_PATH, {made, "--scan", "2", "--kind", "english", "--colour", "--dpi", "300"}));
    for (const QString& f : QDir(pages).entryList(QDir::Files))
        QFile::remove(pages + "/" + f);
    ASSERT_TRUE(QFile::rename(made + "/scan-000.jpg", pages + "/sheet-001-1.jpg"));
    ASSERT_TRUE(QFile::rename(made + "/scan-001.jpg", pages + "/sheet-001-2.jpg"));
    from = daemon->output().size();
    const QString colour = scanOneContent();
    ASSERT_FALSE(colour.isEmpty());
    images = imagesOf(colour);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(images[page].colour, "rgb");
        EXPECT_EQ(images[page].encoding, "jpeg");
    }
    EXPECT_EQ(newestLanguage(), "10"); // English
    lines = decisionLines(from);
    ASSERT_EQ(lines.size(), 2) << daemon->output().mid(from).constData();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains("colour mode colour") && line.contains("language 1")) << line.toStdString();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

// Sheets scanned as a flatbed or feeder hands them over (grey, turned, askew, unevenly lit, blurred,
// noisy JPEG): an English front and a Japanese back are stored with each side's text in its own
// script; a front of vertical Japanese columns in two blocks keeps its reading order, the columns of
// each block right to left and the top block first.
TEST_F(PageDecisions, EachSideKeepsItsScriptAndVerticalBlocksTheirOrder) {
    pages = path(qv::paths::cachesDir()) + "/scripts-pages";
    const QString truths = path(qv::paths::cachesDir()) + "/scripts-truths",
                  made = path(qv::paths::cachesDir()) + "/scripts-made";
    for (const QString& folder : {pages, truths}) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // One scanned side of the kind as `side` of the feed's first sheet.
    auto side = [&](const QString& name, const QStringList& options) {
        QDir(made).removeRecursively();
        if (!QDir().mkpath(made)) return false;
        QStringList args{made, "--scan", "1", "--side", "grey"};
        args << options;
        return runTool(QVPAGEGEN_PATH, args) &&
               QFile::rename(made + "/scan-000.jpg", pages + "/" + name + ".jpg") &&
               QFile::rename(made + "/scan-000.json", truths + "/" + name + ".json");
    };
    ASSERT_TRUE(side("sheet-001-1", {"--kind", "english", "--seed", "5"}));
    ASSERT_TRUE(side("sheet-001-2", {"--kind", "japanese-horizontal", "--seed", "6"}));
    const Truth english = truthOf(truths + "/sheet-001-1.json"),
                japanese = truthOf(truths + "/sheet-001-2.json");
    startPrograms();
    const QString mixed = scanOneContent();
    ASSERT_FALSE(mixed.isEmpty());
    const QString front = pageText(mixed, 1), back = pageText(mixed, 2);
    EXPECT_EQ(cjkShare(front), 0.0) << front.toStdString();
    EXPECT_LT(characterErrors(english, front, false), 0.1) << front.toStdString();
    EXPECT_GT(cjkShare(back), 0.9) << back.toStdString();
    EXPECT_LT(characterErrors(japanese, back, true), 0.1) << back.toStdString();

    for (const QString& folder : {pages, truths})
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + "/" + f);
    ASSERT_TRUE(side("sheet-001-1", {"--kind", "japanese-vertical", "--blocks", "2", "--seed", "7"}));
    ASSERT_TRUE(side("sheet-001-2", {"--kind", "english", "--seed", "8"}));
    const Truth vertical = truthOf(truths + "/sheet-001-1.json");
    ASSERT_GT(vertical.lines.size(), 20u);
    const QString columns = scanOneContent();
    ASSERT_FALSE(columns.isEmpty());
    const QString read = pageText(columns, 1);
    EXPECT_LT(characterErrors(vertical, read, true), 0.1) << read.toStdString();
    const auto order = qv::quality::readingOrder(vertical.lines, read.toStdString(), true);
    EXPECT_GE(double(order.followed), 0.95 * double(order.pairs))
        << order.followed << " of " << order.pairs << "\n"
        << read.toStdString();
    EXPECT_EQ(cjkShare(pageText(columns, 2)), 0.0);
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

// A page of one printed word that the blank-page judgement may call blank is kept with its word; a
// blank page whose other side's text shines through it, with specks of dust, is still removed.
TEST_F(PageDecisions, APrintedWordIsKeptAndShowThroughIsRemoved) {
    pages = path(qv::paths::cachesDir()) + "/decisions-pages";
    QDir(pages).removeRecursively();
    const QString made = path(qv::paths::cachesDir()) + "/decisions-made";
    QDir(made).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    // Seed 8 of a near-blank page of the real shapes is one word in 10 pt serif, handed over grey;
    // seed 9 of a blank page shows the other side's text through it and nine specks of dust.
    ASSERT_TRUE(QDir().mkpath(made + "/word") && QDir().mkpath(made + "/blank"));
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH,
                        {made + "/word", "--scan", "1", "--kind", "near-blank", "--real", "--seed", "8"}));
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {made + "/blank", "--scan", "1", "--kind", "blank", "--seed", "9"}));
    ASSERT_TRUE(QFile::rename(made + "/word/scan-000.jpg", pages + "/sheet-001-1.jpg"));
    ASSERT_TRUE(QFile::rename(made + "/blank/scan-000.jpg", pages + "/sheet-001-2.jpg"));
    startPrograms();
    const qsizetype from = daemon->output().size();
    const QString pdf = scanOneContent();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""))
                    .contains(QRegularExpression("Pages:\\s+1\\n")));
    QFile truth(made + "/word/scan-000.json");
    ASSERT_TRUE(truth.open(QIODevice::ReadOnly));
    const QString truthWord = QJsonDocument::fromJson(truth.readAll())
                                  .object()
                                  .value("lines")
                                  .toArray()
                                  .first()
                                  .toObject()
                                  .value("text")
                                  .toString()
                                  .trimmed();
    ASSERT_GE(truthWord.size(), 3);
    EXPECT_TRUE(pageText(pdf, 1).contains(truthWord)) << pageText(pdf, 1).toStdString();
    const QStringList lines = decisionLines(from);
    ASSERT_EQ(lines.size(), 2) << daemon->output().mid(from).constData();
    // The word's page was scanned turned a quarter, and is stored upright.
    EXPECT_TRUE(lines[0].contains("front: turn 90,") && lines[0].contains("blank no"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("back:") && lines[1].contains("blank yes")) << lines[1].toStdString();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

// A page of one short Japanese line, which the orientation engine takes for Latin script, is read in
// Japanese: its line is in the PDF whole and the content keeps Japanese as its language.
TEST_F(PageDecisions, AJapaneseLineTheScriptGuessMissesIsReadInJapanese) {
    pages = path(qv::paths::cachesDir()) + "/decisions-pages";
    QDir(pages).removeRecursively();
    const QString made = path(qv::paths::cachesDir()) + "/decisions-made";
    QDir(made).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    // Seed 80 of a near-blank page of the real shapes is one Japanese line in 12 pt sans, turned a
    // quarter; the back is blank.
    ASSERT_TRUE(QDir().mkpath(made + "/line") && QDir().mkpath(made + "/blank"));
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH,
                        {made + "/line", "--scan", "1", "--kind", "near-blank", "--real", "--seed", "80"}));
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {made + "/blank", "--scan", "1", "--kind", "blank", "--seed", "9"}));
    ASSERT_TRUE(QFile::rename(made + "/line/scan-000.jpg", pages + "/sheet-001-1.jpg"));
    ASSERT_TRUE(QFile::rename(made + "/blank/scan-000.jpg", pages + "/sheet-001-2.jpg"));
    QFile truth(made + "/line/scan-000.json");
    ASSERT_TRUE(truth.open(QIODevice::ReadOnly));
    const QJsonObject page = QJsonDocument::fromJson(truth.readAll()).object();
    ASSERT_EQ(page.value("language").toString(), "ja");
    const QString line = page.value("text").toString().trimmed();
    ASSERT_GE(line.size(), 5);
    startPrograms();
    const qsizetype from = daemon->output().size();
    const QString pdf = scanOneContent();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pageText(pdf, 1).contains(line.left(5))) << pageText(pdf, 1).toStdString();
    EXPECT_EQ(newestLanguage(), "1");
    const QStringList lines = decisionLines(from);
    ASSERT_GE(lines.size(), 1) << daemon->output().mid(from).constData();
    EXPECT_TRUE(lines[0].contains("front:") && lines[0].contains("language 8")) << lines[0].toStdString();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

// Pages of one short word, which the recognition's layout passes over on the whole page, are kept
// with their word in the text layer: the inked area is read again cut out, and its word tells print
// from show-through and dust.
TEST_F(PageDecisions, PagesOfOneShortWordAreKept) {
    pages = path(qv::paths::cachesDir()) + "/decisions-pages";
    QDir(pages).removeRecursively();
    const QString made = path(qv::paths::cachesDir()) + "/decisions-made";
    QDir(made).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    // Seeds 88 and 48 of a near-blank page of the real shapes: "This" in 11 pt sans, "Sets" in 9 pt
    // serif, both upright.
    int sides = 0;
    QStringList words;
    for (const char* seed : {"88", "48"}) {
        const QString folder = made + "/" + seed;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(runTool(QVPAGEGEN_PATH,
                            {folder, "--scan", "1", "--kind", "near-blank", "--real", "--seed", seed}));
        ASSERT_TRUE(
            QFile::rename(folder + "/scan-000.jpg", pages + QString("/sheet-001-%1.jpg").arg(++sides)));
        QFile truth(folder + "/scan-000.json");
        ASSERT_TRUE(truth.open(QIODevice::ReadOnly));
        words << QJsonDocument::fromJson(truth.readAll()).object().value("text").toString().trimmed();
    }
    ASSERT_EQ(words, QStringList({"This", "Sets"}));
    startPrograms();
    const qsizetype from = daemon->output().size();
    const QString pdf = scanOneContent();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""))
                    .contains(QRegularExpression("Pages:\\s+2\\n")));
    for (int page : {1, 2})
        EXPECT_EQ(pageText(pdf, page).simplified().toStdString(), words[page - 1].toStdString())
            << page << daemon->output().constData();
    const QStringList lines = decisionLines(from);
    ASSERT_EQ(lines.size(), 2) << daemon->output().mid(from).constData();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains("blank no")) << line.toStdString();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

// Pages of one line or one word scanned turned, which the orientation engine leaves as they are (and
// takes the Japanese line for Latin), are turned upright and read in their script: each side's word
// is in the PDF and its decision line names the paper's turn.
TEST_F(PageDecisions, ALineOrAWordScannedTurnedIsTurnedUpright) {
    pages = path(qv::paths::cachesDir()) + "/decisions-pages";
    QDir(pages).removeRecursively();
    const QString made = path(qv::paths::cachesDir()) + "/decisions-made";
    QDir(made).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    // Seed 64 of a near-blank page of the real shapes is a Japanese line in 12 pt sans turned three
    // quarters; seed 40 the English word "window" in 9 pt serif upside down.
    struct Side {
        const char* seed;
        QString text, language;
        int turn;
    };
    std::vector<Side> sides{{"64", {}, {}, 0}, {"40", {}, {}, 0}};
    int n = 0;
    for (Side& side : sides) {
        const QString folder = made + "/" + side.seed;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(runTool(QVPAGEGEN_PATH,
                            {folder, "--scan", "1", "--kind", "near-blank", "--real", "--seed", side.seed}));
        ASSERT_TRUE(QFile::rename(folder + "/scan-000.jpg", pages + QString("/sheet-001-%1.jpg").arg(++n)));
        QFile truth(folder + "/scan-000.json");
        ASSERT_TRUE(truth.open(QIODevice::ReadOnly));
        const QJsonObject page = QJsonDocument::fromJson(truth.readAll()).object();
        side.text = page.value("text").toString().trimmed();
        side.language = page.value("language").toString();
        side.turn = page.value("turn").toInt();
    }
    ASSERT_EQ(sides[0].language, "ja");
    ASSERT_EQ(sides[0].turn, 270);
    ASSERT_EQ(sides[1].text, "window");
    ASSERT_EQ(sides[1].turn, 180);
    startPrograms();
    const qsizetype from = daemon->output().size();
    const QString pdf = scanOneContent();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pageText(pdf, 1).contains(sides[0].text.left(5))) << pageText(pdf, 1).toStdString();
    EXPECT_TRUE(pageText(pdf, 2).contains(sides[1].text)) << pageText(pdf, 2).toStdString();
    EXPECT_EQ(newestLanguage(), "1");
    const QStringList lines = decisionLines(from);
    ASSERT_EQ(lines.size(), 2) << daemon->output().mid(from).constData();
    EXPECT_TRUE(lines[0].contains("front: turn 270,") && lines[0].contains("language 8"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("back: turn 180,") && lines[1].contains("language 1"))
        << lines[1].toStdString();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

// A Japanese page of the real shapes (seed 70: 10 pt sans, turned 90), whose full stops the
// recognition's classifier takes for the semi-voiced mark, keeps them in its text layer: the page's
// phrase across a full stop is found, and no semi-voiced mark stands alone.
TEST_F(PageDecisions, JapaneseFullStopsStayFullStops) {
    pages = path(qv::paths::cachesDir()) + "/decisions-pages";
    QDir(pages).removeRecursively();
    const QString made = path(qv::paths::cachesDir()) + "/decisions-made";
    QDir(made).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    ASSERT_TRUE(QDir().mkpath(made));
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH,
                        {made, "--scan", "1", "--kind", "japanese-horizontal", "--real", "--seed", "70"}));
    QFile truthFile(made + "/scan-000.json");
    ASSERT_TRUE(truthFile.open(QIODevice::ReadOnly));
    const QString truth = QJsonDocument::fromJson(truthFile.readAll()).object().value("text").toString();
    ASSERT_TRUE(truth.contains(QString::fromUtf8("ありません。右括弧がありません。現在")));
    ASSERT_TRUE(QFile::rename(made + "/scan-000.jpg", pages + "/sheet-001-1.jpg"));
    ASSERT_TRUE(QFile::copy(pages + "/sheet-001-1.jpg", pages + "/sheet-001-2.jpg"));
    startPrograms();
    const QString pdf = scanOneContent();
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QString::fromUtf8("ません。右括弧"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("ません。現在"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("゜"))) << text.toStdString();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}
