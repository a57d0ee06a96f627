#pragma once

#include "../../../imaging/server/shared/tests/ScanSettingsFixture.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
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
                    const QString& resultSuffix = "jpg") {
        QImage page(120, 90, QImage::Format_RGB888);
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
        const QVariantMap record{{"Original Image Path", org},  {"Crop Image Path", result},
                                 {"Preview Image Path", thumb}, {"Result File Path", result},
                                 {"Image Index", imageIndex},   {"Image Position Type", 0}};
        QVariantMap plist{{"Device Type", 40},
                          {"Scanned Index", imageIndex},
                          {"Scanned Settings", folder_ + "/settings/ScanSettings.plist"},
                          {"Crop Mode", cropMode}};
        plist.insert(cropMode == 3 ? "Book Image Info" : "Cut Image Info", QVariantList{record});
        const QString path = folder_ + "/" + name + ".plist";
        EXPECT_TRUE(qv::plist::writePlist(path, plist, qv::plist::Format::Xml));
        return path;
    }
    const QString& folder() const { return folder_; }

private:
    QString folder_;
};

} // namespace qv::archivebrowser
