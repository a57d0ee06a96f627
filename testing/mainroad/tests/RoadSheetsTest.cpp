// A long scan through the real programs: sixty two-sided sheets, some with a blank back and a few
// with a blank front, become one stored PDF whose page records in the store name every page of it
// once, by its sheet and side, as pdfinfo and pdfimages read the PDF.
#include "RoadPrograms.h"

#include <set>

using namespace qv::mainroad;

namespace {

constexpr int kSheets = 60;
// The whole scan, with the recognition of each page, on a loaded machine.
constexpr int kLongScanBoundMs = 40 * 60 * 1000;

class RoadSheets : public RoadPrograms {
protected:
    // Makes the sides of `kSheets` sheets in the page folder; `blank` holds the blank sides, counted
    // from 0 (sheet s's front is 2 (s - 1), its back 2 (s - 1) + 1).
    void makeSheets(const std::set<int>& blank) {
        pages = path(qv::paths::cachesDir()) + "/mainroad-sheets";
        QDir(pages).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pages));
        QStringList arguments{pages,       "--count", QString::number(2 * kSheets),
                              "--dpi",     "300",     "--max-angle",
                              "0.8",       "--jpeg",  "--feed",
                              "--backing", "4"};
        for (int side : blank)
            arguments << "--blank" << QString::number(side);
        ASSERT_TRUE(runTool(QVPAGEGEN_PATH, arguments, kLongScanBoundMs));
    }
};

} // namespace

TEST_F(RoadSheets, EveryPageRecordNamesItsPageOfTheStoredPdf) {
    std::set<int> blank;
    for (int sheet = 5; sheet <= kSheets; sheet += 5)
        blank.insert(2 * (sheet - 1) + 1); // eleven blank backs
    for (int sheet : {7, 23, 41})
        blank.insert(2 * (sheet - 1)); // three blank fronts, on sheets whose backs hold text
    makeSheets(blank);
    if (HasFatalFailure()) return;
    startPrograms();
    if (HasFatalFailure() || IsSkipped()) return;

    const int before = contents();
    pressButton();
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(qv::testing::programBoundMs(kLongScanBoundMs));
    while (contents() == before && std::chrono::steady_clock::now() < end && daemon->running())
        readOutputs(500);
    ASSERT_EQ(contents(), before + 1) << daemon->output().constData();
    const QString pdf = newestContentFile();
    ASSERT_FALSE(pdf.isEmpty()) << "the stored file was not found";

    // The pages the PDF should hold, in order: each side that is not blank, as "sheet-side:page".
    QStringList want;
    int page = 0;
    for (int sheet = 1; sheet <= kSheets; ++sheet)
        for (int side = 1; side <= 2; ++side)
            if (!blank.count(2 * (sheet - 1) + side - 1))
                want << QStringLiteral("%1-%2:%3").arg(sheet).arg(side).arg(++page);

    {
        // qpdf's own words on a failure (its exit status 3 is a warning).
        ChildProcess qpdf;
        ASSERT_TRUE(qpdf.start("qpdf", {"--check", pdf}, {std::nullopt, ChildProcess::Errors::Merged}));
        ASSERT_TRUE(qpdf.waitForFinished(kLongScanBoundMs));
        const QByteArray said = qpdf.takeOutput();
        EXPECT_EQ(qpdf.exitCode(), 0) << said.right(4000).constData();
    }
    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""));
    const auto pagesLine = QRegularExpression("Pages:\\s+(\\d+)\\n").match(info);
    ASSERT_TRUE(pagesLine.hasMatch()) << info.toStdString();
    EXPECT_EQ(pagesLine.captured(1).toInt(), page) << info.toStdString();
    // One picture on each page.
    QStringList imagePages;
    for (const QString& row : QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).value_or(""))
                                  .split('\n', Qt::SkipEmptyParts)
                                  .mid(2))
        imagePages << row.split(' ', Qt::SkipEmptyParts).value(0);
    QStringList eachPage;
    for (int p = 1; p <= page; ++p)
        eachPage << QString::number(p);
    EXPECT_EQ(imagePages.join(' ').toStdString(), eachPage.join(' ').toStdString());

    // The content's page records: one per page, by its sheet and side.
    const QString rows = sqlite(
        store, "SELECT sheetNumber || '-' || sheetSide || ':' || pageNumber FROM RawData WHERE content = "
               "(SELECT Z_PK FROM Content ORDER BY Z_PK DESC LIMIT 1) ORDER BY pageNumber, sheetNumber;");
    EXPECT_EQ(rows.split('\n', Qt::SkipEmptyParts).join(' ').toStdString(), want.join(' ').toStdString());
    EXPECT_EQ(sqlite(store, "SELECT count(*) FROM Content WHERE totalPages = " + QString::number(page) + ";"),
              "1");
}
