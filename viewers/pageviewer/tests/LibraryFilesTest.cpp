// Every page file of a real library opens as the outside tools see it: page counts and sizes as
// pdfinfo gives them, page rasters as pdfimages lists them, JPEG sizes and resolutions as identify
// reads them.

#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/JpegFile.h"
#include "qv/pageviewer/PdfFile.h"

#include <qv/testing/LibraryFixture.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::pageviewer;

namespace {

QString tool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ViewerLibraryFiles, EveryPageFileOpensAsTheToolsSeeIt) {
    QTemporaryDir root;
    QString error;
    const auto library = qv::testing::LibraryFixture::make(root.path(), &error, true);
    ASSERT_TRUE(library) << qPrintable(error);
    int pdfs = 0, jpegs = 0;
    for (const qv::testing::LibraryContent& c : library->contents()) {
        const std::string name = c.fullPath.toStdString();
        if (c.fileType == 1) {
            const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(c.fullPath);
            ASSERT_NE(doc, nullptr) << name;
            const QString info =
                tool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                 QStringLiteral("-l"), QStringLiteral("999"), c.fullPath});
            static const QRegularExpression pagesLine(QStringLiteral("Pages: +(\\d+)"));
            EXPECT_EQ(doc->pageCount(), uint64_t(pagesLine.match(info).captured(1).toInt())) << name;
            static const QRegularExpression sizeLine(
                QStringLiteral("Page +(\\d+) size: +([\\d.]+) x ([\\d.]+) pts"));
            for (auto it = sizeLine.globalMatch(info); it.hasNext();) {
                const auto m = it.next();
                const QSizeF mm = doc->pageSize(doc->pageEntryAtIndex(uint64_t(m.captured(1).toInt() - 1)),
                                                kUnitMillimetre);
                EXPECT_NEAR(mm.width(), m.captured(2).toDouble() / 72 * 25.4, 0.1) << name;
                EXPECT_NEAR(mm.height(), m.captured(3).toDouble() / 72 * 25.4, 0.1) << name;
            }
            // pdfimages: page, width, height, components, bits per component, x resolution.
            const QStringList rows =
                tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), c.fullPath}).split(u'\n');
            for (qsizetype i = 2; i < rows.size(); ++i) {
                const QStringList f = rows[i].simplified().split(u' ');
                if (f.size() < 14 || f[2] != u"image") continue;
                const QVariantMap entry = doc->pageEntryAtIndex(uint64_t(f[0].toInt() - 1));
                const QVariantMap page = doc->copyImageInfoDic(&entry, kLoadInformation);
                EXPECT_EQ(page.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), f[3].toInt()) << name;
                EXPECT_EQ(page.value(QVPM_KEY_IMAGE_PIXEL_HEIGHT).toInt(), f[4].toInt()) << name;
                EXPECT_EQ(page.value(QVPM_KEY_IMAGE_DPI_WIDTH).toInt(), f[12].toInt()) << name;
                const int depth = f[6].toInt() * f[7].toInt();
                EXPECT_EQ(page.value(QVPM_KEY_IMAGE_DEPTH).toInt(), depth == 24 ? 32 : depth) << name;
            }
            ++pdfs;
        } else if (c.fileType == 2) {
            const QVPMJpegFileRef file = QVPMJpegFile::initWithUrl(c.fullPath);
            ASSERT_NE(file, nullptr) << name;
            file->loadImage();
            const QVariantMap info = file->imageInfoDic();
            const QStringList seen = tool(QStringLiteral("identify"),
                                          {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                                           QStringLiteral("-format"), QStringLiteral("%w %h %x"), c.fullPath})
                                         .split(u' ');
            ASSERT_EQ(seen.size(), 3) << name;
            EXPECT_EQ(info.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), seen[0].toInt()) << name;
            EXPECT_EQ(info.value(QVPM_KEY_IMAGE_PIXEL_HEIGHT).toInt(), seen[1].toInt()) << name;
            EXPECT_NEAR(info.value(QVPM_KEY_IMAGE_DPI_WIDTH).toDouble(), seen[2].toDouble(), 0.5) << name;
            ++jpegs;
        }
    }
    EXPECT_GT(pdfs, 0);
    EXPECT_GT(jpegs, 0);
}
