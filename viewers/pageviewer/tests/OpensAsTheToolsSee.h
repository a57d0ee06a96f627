#pragma once
// A page file opened by the viewer's documents is what the outside tools see in it: page count and
// sizes as pdfinfo gives them, page rasters as pdfimages lists them, a JPEG's size and resolution as
// identify reads them. Shared by the library's files and the main road's stored PDF.

#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/JpegFile.h"
#include "qv/pageviewer/PdfFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace pageviewertest {

inline QString toolOutput(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF at `path` opens with pdfinfo's page count and sizes (within 0.1 mm) and, for each image
// pdfimages lists, that page's pixel size, resolution and depth. The number of pages checked.
inline int expectPdfOpensAsTheToolsSeeIt(const QString& path) {
    using namespace qv::pageviewer;
    const std::string name = path.toStdString();
    const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(path);
    EXPECT_NE(doc, nullptr) << name;
    if (!doc) return 0;
    const QString info =
        toolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("9999"), path});
    static const QRegularExpression pagesLine(QStringLiteral("Pages: +(\\d+)"));
    const int pages = pagesLine.match(info).captured(1).toInt();
    EXPECT_GT(pages, 0) << name;
    EXPECT_EQ(doc->pageCount(), uint64_t(pages)) << name;
    static const QRegularExpression sizeLine(QStringLiteral("Page +(\\d+) size: +([\\d.]+) x ([\\d.]+) pts"));
    int sized = 0;
    for (auto it = sizeLine.globalMatch(info); it.hasNext(); ++sized) {
        const auto m = it.next();
        const QVariantMap entry = doc->pageEntryAtIndex(uint64_t(m.captured(1).toInt() - 1));
        const QSizeF mm = doc->pageSize(entry, kUnitMillimetre);
        // A page's size is its pixels at its resolution, which a page keeps in whole dots per inch:
        // a scan's page placed at 400.3 dpi counts as 400, and a side differs from the page box by
        // up to half a dot per inch of it besides the 0.1 mm.
        const QVariantMap page = doc->copyImageInfoDic(&entry, kLoadInformation);
        const double dpiW = std::max(1, page.value(QVPM_KEY_IMAGE_DPI_WIDTH).toInt());
        const double dpiH = std::max(1, page.value(QVPM_KEY_IMAGE_DPI_HEIGHT).toInt());
        EXPECT_NEAR(mm.width(), m.captured(2).toDouble() / 72 * 25.4, 0.1 + mm.width() * 0.5 / dpiW)
            << name << " page " << m.captured(1).toStdString();
        EXPECT_NEAR(mm.height(), m.captured(3).toDouble() / 72 * 25.4, 0.1 + mm.height() * 0.5 / dpiH)
            << name << " page " << m.captured(1).toStdString();
    }
    EXPECT_EQ(sized, pages) << name;
    // pdfimages: page, width, height, components, bits per component, x resolution.
    const QStringList rows =
        toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n');
    int images = 0;
    for (qsizetype i = 2; i < rows.size(); ++i) {
        const QStringList f = rows[i].simplified().split(u' ');
        if (f.size() < 14 || f[2] != u"image") continue;
        const QVariantMap entry = doc->pageEntryAtIndex(uint64_t(f[0].toInt() - 1));
        const QVariantMap page = doc->copyImageInfoDic(&entry, kLoadInformation);
        EXPECT_EQ(page.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), f[3].toInt())
            << name << " page " << f[0].toStdString();
        EXPECT_EQ(page.value(QVPM_KEY_IMAGE_PIXEL_HEIGHT).toInt(), f[4].toInt())
            << name << " page " << f[0].toStdString();
        EXPECT_EQ(page.value(QVPM_KEY_IMAGE_DPI_WIDTH).toInt(), f[12].toInt())
            << name << " page " << f[0].toStdString();
        const int depth = f[6].toInt() * f[7].toInt();
        EXPECT_EQ(page.value(QVPM_KEY_IMAGE_DEPTH).toInt(), depth == 24 ? 32 : depth) << name;
        ++images;
    }
    EXPECT_GT(images, 0) << name;
    return pages;
}

// The JPEG at `path` opens with identify's pixel size and resolution.
inline void expectJpegOpensAsTheToolsSeeIt(const QString& path) {
    using namespace qv::pageviewer;
    const std::string name = path.toStdString();
    const QVPMJpegFileRef file = QVPMJpegFile::initWithUrl(path);
    ASSERT_NE(file, nullptr) << name;
    file->loadImage();
    const QVariantMap info = file->imageInfoDic();
    const QStringList seen =
        toolOutput(QStringLiteral("identify"), {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                                                QStringLiteral("-format"), QStringLiteral("%w %h %x"), path})
            .split(u' ');
    ASSERT_EQ(seen.size(), 3) << name;
    EXPECT_EQ(info.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), seen[0].toInt()) << name;
    EXPECT_EQ(info.value(QVPM_KEY_IMAGE_PIXEL_HEIGHT).toInt(), seen[1].toInt()) << name;
    EXPECT_NEAR(info.value(QVPM_KEY_IMAGE_DPI_WIDTH).toDouble(), seen[2].toDouble(), 0.5) << name;
}

} // namespace pageviewertest
