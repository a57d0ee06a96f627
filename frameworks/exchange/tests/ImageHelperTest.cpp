/*
 * Makes small pictures, a PDF and a text file, and checks the size and colour of the thumbnails
 * ImageHelper returns for them. A null image is the sign for "no thumbnail". makeThumbnail() can
 * fall back to an icon for the file type, while _makeThumbnail() with false as its last argument
 * does not.
 */
#include "QVHExchangeData/ImageHelper.h"

#include "TestUtil.h"

#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

using namespace qvhtest;

TEST(ImageHelperTest, ContentThumbnailsFitTheSquare) {
    const QString dir = tempDir("img");
    struct Case {
        QSize image;
        int side;
        QSize expected;
    };
    // The longer side shrinks to the limit and the other follows: 300x900 gives 300 * 256 / 900 =
    // 85.3, so 85. For 2000x1 the height would be 0.05 and is held at 1.
    const Case cases[] = {
        {{800, 400}, 256, {256, 128}},
        {{300, 900}, 256, {85, 256}},
        {{100, 60}, 256, {100, 60}}, // never enlarged
        {{2000, 1}, 100, {100, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.width());
        const QString path = dir + QStringLiteral("/%1x%2.jpg").arg(c.image.width()).arg(c.image.height());
        writeJpeg(path, c.image.width(), c.image.height());
        const QImage thumb = ImageHelper::makeThumbnail(QUrl::fromLocalFile(path), c.side);
        EXPECT_EQ(thumb.size(), c.expected);
        EXPECT_EQ(ImageHelper::_makeThumbnailUsingCG(QUrl::fromLocalFile(path), c.side).size(), c.expected);
    }
    EXPECT_TRUE(ImageHelper::makeThumbnail(QUrl::fromLocalFile(dir + "/missing.jpg"), 256).isNull());
    EXPECT_TRUE(ImageHelper::makeThumbnail(QUrl::fromLocalFile(dir), 256).isNull()); // a folder
    EXPECT_TRUE(ImageHelper::makeThumbnail(QUrl::fromLocalFile(dir + "/800x400.jpg"), 0).isNull());
}

TEST(ImageHelperTest, PdfFilesShowTheirFirstPage) {
    const QString path = tempDir("pdf") + "/doc.pdf";
    {
        // The inner block ends the painter and then the writer, which completes the file before it
        // is read.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::red);
    }
    const QImage thumb = ImageHelper::_makeThumbnail(QUrl::fromLocalFile(path), 200, false);
    ASSERT_FALSE(thumb.isNull());
    // A4 is taller than wide, so the height reaches the limit.
    EXPECT_EQ(thumb.height(), 200);
    EXPECT_LE(thumb.width(), 200);
    const QColor centre = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
}

TEST(ImageHelperTest, FallsBackToTheTypeIcon) {
    const QString dir = tempDir("icon");
    writeFile(dir + "/notes.txt", "plain text, no image");
    EXPECT_TRUE(ImageHelper::_makeThumbnail(QUrl::fromLocalFile(dir + "/notes.txt"), 64, false).isNull());

    // The icon is looked up by MIME type, with text/plain written as text-plain.
    const QString icons = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          "/icons/hicolor/128x128/mimetypes/text-plain.png";
    QDir().mkpath(QFileInfo(icons).absolutePath());
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    ASSERT_TRUE(icon.save(icons, "PNG"));

    const QImage thumb = ImageHelper::makeThumbnail(QUrl::fromLocalFile(dir + "/notes.txt"), 64);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(64, 64));
    EXPECT_EQ(thumb.pixelColor(10, 10), QColor(Qt::green));
    // The icon exists by now, yet a missing file still gets no thumbnail.
    EXPECT_TRUE(ImageHelper::makeThumbnail(QUrl::fromLocalFile(dir + "/gone.txt"), 64).isNull());
}
