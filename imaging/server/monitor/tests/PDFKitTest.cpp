// Operations on finished PDF files: pages removed from a document, checked with qpdf and poppler.

#include "PDFPassword.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qvh;

namespace {

// A PDF of `pages` empty pages, page i being 100 + i points wide.
QString writePDF(const QString& path, int pages) {
    // The handle starts null, is filled by the create call, and the save takes its address at the
    // end.
    QvPDFContextRef pdf = nullptr;
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf), 0);
    const unsigned char white[4] = {0, 255, 255, 255};
    // One pixel is enough, because the page size comes from the rectangle passed with the image,
    // not from the image.
    QvImageRef image = QvImageCreateWithSamples(1, 1, 32, 4, white);
    // The differing widths identify the pages: afterwards a test can tell which pages are left,
    // not just how many.
    for (int i = 0; i < pages; ++i)
        EXPECT_EQ(QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, 72, 72, QvRect{0, 0, 100.0 + i, 200}),
                  0);
    QvImageRelease(image);
    QvSvcPDFSavePDFWithQuartz(&pdf);
    return path;
}

// The widths of the file's pages, as poppler reads them.
std::vector<int> pageWidths(const QString& path) {
    qv::testing::ChildProcess info;
    std::vector<int> widths;
    // A failed start or a 30 second timeout returns an empty list, which matches none of the
    // widths expected below, so the test fails there.
    if (!info.start("pdfinfo", {"-f", "1", "-l", "99", path}) || !info.waitForFinished(30000)) return widths;
    // With a page range pdfinfo prints one size line for each page. From "Page 1 size: 100 x 200
    // pts" the text after "size:" is trimmed and its first word, 100, is kept. The "Pages:" line
    // has no "size:" and is passed over.
    for (const QByteArray& line : info.takeOutput().split('\n'))
        if (line.startsWith("Page") && line.contains("size:"))
            widths.push_back(
                int(line.mid(line.indexOf("size:") + 5).trimmed().split(' ').value(0).toDouble()));
    return widths;
}

} // namespace

TEST(DeletePagesFromPDF, RemovesTheListedPagesAndReportsWhatRemains) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("pdfkit"));
    struct Case {
        const char* what;
        std::vector<int> remove;
        std::vector<int> widths;
    };
    // Page numbers count from 0: removing 2 and 3 takes out widths 102 and 103.
    const Case cases[] = {{"two pages", {2, 3}, {100, 101, 104}},
                          {"numbers beyond the file", {7, -1}, {100, 101, 102, 103, 104}},
                          {"the same page twice, and the last", {4, 0, 4}, {101, 102, 103}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writePDF(dir + QStringLiteral("/doc%1.pdf").arg(&c - cases), 5);
        // The call empties the list it is given, so it works on a copy of the constant case.
        std::vector<int> pages = c.remove;
        uint64_t total = 0;
        deletePagesFromPDF(path, &pages, &total);
        EXPECT_TRUE(pages.empty());
        // The total counts the pages that remain, not those removed: 3, 5 and 3 for the three
        // cases.
        EXPECT_EQ(total, c.widths.size());
        EXPECT_EQ(pageWidths(path), c.widths);
        qv::testing::ChildProcess check;
        ASSERT_TRUE(check.start("qpdf", {"--check", path}));
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0);
    }
}

TEST(DeletePagesFromPDF, NothingHappensWithoutAFileOrAList) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("pdfkit"));
    const QString path = writePDF(dir + "/doc.pdf", 2);
    std::vector<int> none;
    // The file has 2 pages, so a total still at 9 shows that the call wrote nothing to it.
    uint64_t total = 9;
    deletePagesFromPDF(path, &none, &total);
    EXPECT_EQ(total, 9u);
    std::vector<int> pages{0};
    deletePagesFromPDF(QString(), &pages, &total);
    EXPECT_EQ(pages.size(), 1u); // the list stays for a missing path
    // A file that does not read keeps everything; the list is done with.
    QFile broken(dir + "/broken.pdf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a pdf");
    broken.close();
    // The list still holds its one entry from the call before, so here it is the unreadable file
    // that decides the result.
    deletePagesFromPDF(dir + "/broken.pdf", &pages, &total);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(total, 9u);
    EXPECT_EQ(pageWidths(path), (std::vector<int>{100, 101}));
}
