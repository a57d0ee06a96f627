// Previews of stored contents, checked with tools nobody here wrote: file reads the JPEG's
// pixels and recorded resolution, pdfimages the page picture of the source PDF.
#include "ImageHandler.h"

#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using qv::reg::ImageHandler;

namespace {

QString dir() {
    return QString::fromStdString(qv::testing::testRoot());
}

// Returns what the program wrote to standard output. If it cannot be started or takes longer than
// 30 seconds the test is marked as failed, but the call still returns, so callers must cope with
// an empty text.
QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A grey page of the size at the resolution, as a JPEG with a JFIF density.
QString page(const QString& name, QSize pixels, int dpi) {
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Dark lines every 40 rows across the left half, so the page is not a single plain colour.
    for (int y = 0; y < pixels.height(); y += 40)
        for (int x = 0; x < pixels.width() / 2; ++x)
            image.setPixel(x, y, qRgb(20, 20, 20));
    // The image stores dots per metre as whole numbers. Rounding keeps the value closest to the
    // wanted one: 150 / 0.0254 is 5905.5 and becomes 5906, which reads back as 150.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    const QString path = dir() + '/' + name;
    EXPECT_TRUE(image.save(path, "jpeg", 90));
    return path;
}

// A value that file does not report stays 0, so the comparison in the test fails instead of
// passing by chance.
struct JpegFacts {
    int width = 0, height = 0, density = 0;
};
// What file says of a JPEG: its pixels and its density in dots per inch.
JpegFacts jpegFacts(const QString& path) {
    // With -b the path is left out, so the text begins with the file type.
    const QString out = tool("file", {"-b", path});
    EXPECT_TRUE(out.startsWith("JPEG image data")) << out.toStdString();
    JpegFacts f;
    // The word after the numbers is part of the pattern because the density is also written as a
    // pair, such as 300x300, and must not be taken for the size.
    const auto size = QRegularExpression(", (\\d+)x(\\d+), components").match(out);
    const auto density = QRegularExpression("resolution \\(DPI\\), density (\\d+)x").match(out);
    if (size.hasMatch()) f.width = size.captured(1).toInt(), f.height = size.captured(2).toInt();
    if (density.hasMatch()) f.density = density.captured(1).toInt();
    return f;
}

} // namespace

TEST(ImageHandler, AJpegKeepsItsPixelsAndRecordsTheFittedSize) {
    const QString scan = page("scan.jpg", {2480, 3508}, 300); // 595.2 x 841.9 points
    const QString thumb = dir() + "/thumb.jpg", sync = dir() + "/sync.jpg";
    ASSERT_TRUE(ImageHandler::createPreviewImage(scan, thumb));
    ASSERT_TRUE(ImageHandler::createPreviewImageForSync(scan, sync));
    const JpegFacts t = jpegFacts(thumb), s = jpegFacts(sync);
    // The preview is not scaled down in pixels. Only the recorded density changes, and with it the
    // size at which the page is shown.
    EXPECT_EQ(t.width, 2480);
    EXPECT_EQ(t.height, 3508);
    // 3508 pixels over 256 points: about 987 per inch, so about 181 x 256 points.
    EXPECT_NEAR(t.density, 987, 1);
    // For sync the page keeps its 300 dots per inch, and so its size of 595.2 x 841.9 points.
    EXPECT_EQ(s.density, 300);
    EXPECT_EQ(ImageHandler::getImageDPI(scan), 300);
}

TEST(ImageHandler, APdfPreviewIsItsFirstPageInTheSameProportions) {
    const QString jpeg = page("letter.jpg", {1275, 1650}, 150);
    const QString pdf = dir() + "/letter.pdf";
    // img2pdf uses the recorded 150 dots per inch, so the page becomes 8.5 x 11 inches. The exit
    // code is 0 only if the program was found and succeeded.
    ASSERT_EQ(QProcess::execute("img2pdf", {jpeg, "-o", pdf}), 0);
    const QString thumb = dir() + "/letter-thumb.jpg";
    ASSERT_TRUE(ImageHandler::createPreviewImage(pdf, thumb));
    const JpegFacts t = jpegFacts(thumb);
    // pdfimages lists the page's picture: 1275 x 1650.
    const QString list = tool("pdfimages", {"-list", pdf});
    EXPECT_TRUE(list.contains(QRegularExpression("\\s1275\\s+1650\\s"))) << list.toStdString();
    // Stops here if file gave no size, as the next check divides by the height.
    ASSERT_GT(t.height, 0);
    // Whole pixels cannot hit the ratio exactly: 256 high wants 197.8 wide, and 198 / 256 is
    // 0.7734 against 0.7727. The tolerance covers that.
    EXPECT_NEAR(double(t.width) / t.height, 1275.0 / 1650.0, 0.01);
    EXPECT_LE(std::max(t.width, t.height), 256);
    const auto ai = ImageHandler::getPDFPreviewForAIFile(pdf);
    ASSERT_TRUE(ai);
    // This preview comes back as an image in memory, and its longer side must be exactly 256.
    EXPECT_EQ(std::max(ai->width(), ai->height()), 256);
}

// A readable picture of another type is refused by all three functions. They share one output
// path, so a single look afterwards shows that none of them wrote anything.
TEST(ImageHandler, WhatCannotBePreviewedWritesNothing) {
    QImage png(40, 40, QImage::Format_RGB32);
    png.fill(Qt::gray);
    const QString pngPath = dir() + "/picture.png";
    ASSERT_TRUE(png.save(pngPath));
    const QString out = dir() + "/none.jpg";
    EXPECT_FALSE(ImageHandler::createPreviewImage(pngPath, out));
    EXPECT_FALSE(ImageHandler::createPreviewImageForSync(pngPath, out));
    EXPECT_FALSE(ImageHandler::createPreviewImageForAIFile(pngPath, out));
    EXPECT_FALSE(QFile::exists(out));
    const QString scan = page("small.jpg", {300, 300}, 72);
    // Here the source is a proper JPEG and only the target is at fault: a missing folder makes the
    // call fail.
    EXPECT_FALSE(ImageHandler::createPreviewImage(scan, dir() + "/no/such/folder/p.jpg"));
    // A resolution of 0 is the answer for a file of another type as well as for one that is not
    // there.
    EXPECT_EQ(ImageHandler::getImageDPI(pngPath), 0);
    EXPECT_EQ(ImageHandler::getImageDPI(dir() + "/gone.jpg"), 0);
}

// Both sides are divided by the longer side over the limit: 1000 x 500 at 256 is divided by
// 3.90625 and gives 256 x 128. A size already within the limit is not enlarged, so 300 x 300 at
// 2048 stays.
TEST(ImageHandler, FittingTakesTheLongerSide) {
    const struct {
        QSizeF in;
        double limit;
        QSizeF out;
    } cases[] = {{{595.2, 841.9}, 256, {595.2 / (841.9 / 256), 256}},
                 {{300, 300}, 256, {256, 256}},
                 {{300, 300}, 2048, {300, 300}},
                 {{1000, 500}, 256, {256, 128}}};
    for (const auto& c : cases) {
        const QSizeF got = ImageHandler::fitSize(c.in, c.limit);
        EXPECT_NEAR(got.width(), c.out.width(), 1e-6);
        EXPECT_NEAR(got.height(), c.out.height(), 1e-6);
    }
}
