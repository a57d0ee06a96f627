#pragma once

#include "../../../imaging/server/shared/tests/ScanSettingsFixture.h"
#include "qv/plist/QtPlist.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

namespace qv::archivebrowser {

// A stored content as the earlier products left it: a scan-settings plist and, per page, a result
// JPEG, its thumbnail, its source image and a crop-information plist naming them.
class StoredContent {
public:
    explicit StoredContent(const QString& folder) : folder_(folder) {
        // The scan settings lie in a folder of their own: every plist of the content's folder is a page's.
        QDir().mkpath(folder_ + "/settings");
        EXPECT_TRUE(qv::plist::writePlist(folder_ + "/settings/ScanSettings.plist",
                                          qvh::fixtures::scanSettingsDict(40, 2), qv::plist::Format::Xml));
    }
    // A page whose book record (crop mode 3) or finger-cut record (crop mode 5) has `imageIndex`.
    QString addPage(const QString& name, int imageIndex, int cropMode = 3,
                    const QString& resultSuffix = "jpg", QSize size = {120, 90}) {
        QImage page(size, QImage::Format_RGB888);
        page.fill(QColor(150, 150, 150));
        QPainter(&page).fillRect(10, 10, 100, 6, QColor(30, 30, 30));
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(11811);
        const QString result = folder_ + "/" + name + "." + resultSuffix;
        EXPECT_TRUE(page.save(result, resultSuffix == "jpg" ? "JPG" : "PNG"));
        const QString thumb = folder_ + "/" + name + "_thumb.jpg";
        EXPECT_TRUE(page.scaled(40, 30).save(thumb, "JPG"));
        const QString org = folder_ + "/" + name + "_org.jpg";
        EXPECT_TRUE(page.save(org, "JPG"));
        return writePagePlist(name, imageIndex, cropMode,
                              {{"Original Image Path", org},
                               {"Crop Image Path", result},
                               {"Preview Image Path", thumb},
                               {"Result File Path", result},
                               {"Image Index", imageIndex},
                               {"Image Position Type", 0}});
    }
    // A page whose result is a copy of the JPEG at `source` (a library's page), with its thumbnail
    // and source image made from it; its book record has `imageIndex`.
    QString addPageFrom(const QString& name, int imageIndex, const QString& source) {
        const QImage page(source);
        EXPECT_FALSE(page.isNull()) << source.toStdString();
        const QString result = folder_ + "/" + name + ".jpg";
        EXPECT_TRUE(QFile::copy(source, result));
        const QString thumb = folder_ + "/" + name + "_thumb.jpg";
        EXPECT_TRUE(page.scaled(page.size() / 8).save(thumb, "JPG"));
        const QString org = folder_ + "/" + name + "_org.jpg";
        EXPECT_TRUE(QFile::copy(source, org));
        return writePagePlist(name, imageIndex, 3,
                              {{"Original Image Path", org},
                               {"Crop Image Path", result},
                               {"Preview Image Path", thumb},
                               {"Result File Path", result},
                               {"Image Index", imageIndex},
                               {"Image Position Type", 0}});
    }
    // A stored PDF of `pages` grey pages at 300 dpi and one plist per page naming its page number.
    QStringList addPdfDocument(const QString& name, int pages, bool oneBit = false) {
        const QString pdfPath = folder_ + "/" + name + ".pdf";
        QvPDFContextRef pdf = nullptr;
        EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(pdfPath).constData(), &pdf), 0);
        QStringList plists;
        for (int n = 1; n <= pages; ++n) {
            QImage page(300, 225, QImage::Format_RGB888);
            page.fill(QColor(150, 150, 150));
            QPainter(&page).fillRect(10, 10, 280, 8, QColor(30, 30, 30));
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            EXPECT_TRUE(page.save(&buffer, "JPG"));
            const QImage mono = page.convertToFormat(QImage::Format_Mono);
            QvImageRef image = oneBit ? QvImageCreateWithSamples(mono.width(), mono.height(), 1,
                                                                 int(mono.bytesPerLine()), mono.constBits())
                                      : QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
            EXPECT_EQ(QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, 300, 300, QvRect{0, 0, 72, 54}), 0);
            QvImageRelease(image);
            const QString thumb = folder_ + "/" + name + QString("_%1_thumb.jpg").arg(n);
            EXPECT_TRUE(page.scaled(40, 30).save(thumb, "JPG"));
            const QVariantMap record{{"Crop Image Path", pdfPath},
                                     {"Preview Image Path", thumb},
                                     {"Result File Path", pdfPath},
                                     {"Image Index", n},
                                     {"Image Position Type", 0}};
            const QVariantMap plist{{"Device Type", 40},
                                    {"Scanned Index", n},
                                    {"Scanned Settings", folder_ + "/settings/ScanSettings.plist"},
                                    {"Crop Mode", 3},
                                    {"Book Image Info", QVariantList{record}}};
            const QString path = folder_ + "/" + name + QString("_%1.plist").arg(n);
            EXPECT_TRUE(qv::plist::writePlist(path, plist, qv::plist::Format::Xml));
            plists << path;
        }
        QvSvcPDFSavePDFWithQuartz(&pdf);
        return plists;
    }
    const QString& folder() const { return folder_; }

private:
    // The page's crop-information plist with its one record.
    QString writePagePlist(const QString& name, int imageIndex, int cropMode, const QVariantMap& record) {
        QVariantMap plist{{"Device Type", 40},
                          {"Scanned Index", imageIndex},
                          {"Scanned Settings", folder_ + "/settings/ScanSettings.plist"},
                          {"Crop Mode", cropMode}};
        plist.insert(cropMode == 3 ? "Book Image Info" : "Cut Image Info", QVariantList{record});
        const QString path = folder_ + "/" + name + ".plist";
        EXPECT_TRUE(qv::plist::writePlist(path, plist, qv::plist::Format::Xml));
        return path;
    }

    QString folder_;
};

} // namespace qv::archivebrowser
