// The merge window's arrangements, turns, merged page and request.

#include "MergeWindowLogic.h"
#include "QVOCRProcess.h"

#include "qv/plist/Archive.h"

#include <gtest/gtest.h>

using namespace qv::resident::scan;

TEST(MergeWindowLogic, ArrangementsAndTurns) {
    const int positions[] = {-1, 2, 3, 0, 1, -1};
    for (int a = 0; a <= 5; ++a)
        EXPECT_EQ(mergePositionValue(a), positions[a]) << a;
    int d = 0;
    for (int i = 0; i < 4; ++i)
        d = rotatedLeft(d);
    EXPECT_EQ(d, 0) << "four left turns come back";
    EXPECT_EQ(rotatedRight(0), 270);
    EXPECT_EQ(rotatedLeft(270), 0);
    const std::pair<int, int> codes[] = {{1, 90}, {2, 180}, {3, 270}, {0, 0}, {4, 0}, {-1, 0}};
    for (auto [code, degrees] : codes)
        EXPECT_EQ(degreesOfServerRotation(code), degrees) << code;
    const std::pair<int, int> back[] = {{0, -1}, {90, 3}, {180, 2}, {270, 1}};
    for (auto [degrees, code] : back)
        EXPECT_EQ(serverRotationOfDegrees(degrees), code) << degrees;
}

namespace {
// A page whose top half is one colour and bottom half another, so turns show.
QImage page(int w, int h, QColor top, QColor bottom) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, y < h / 2 ? top : bottom);
    return img;
}
} // namespace

TEST(MergeWindowLogic, MergedPages) {
    const QImage front = page(20, 40, Qt::red, Qt::green);
    const QImage back = page(30, 30, Qt::blue, Qt::yellow);
    EXPECT_EQ(mergedSize(front.size(), back.size(), kMergeLeft1Right2), QSize(50, 40));
    EXPECT_EQ(mergedSize(front.size(), back.size(), kMergeTop2Down1), QSize(30, 70));
    // Side by side, back on the left: both pages stretched to the common height.
    const QImage side = mergedImage(front, back, kMergeLeft2Right1, true);
    ASSERT_EQ(side.size(), QSize(50, 40));
    EXPECT_EQ(side.pixelColor(5, 2), QColor(Qt::blue));
    EXPECT_EQ(side.pixelColor(45, 2), QColor(Qt::red));
    // Stacked, front on top: the back page is turned upside down below it.
    const QImage stacked = mergedImage(front, back, kMergeTop1Down2, true);
    ASSERT_EQ(stacked.size(), QSize(30, 70));
    EXPECT_EQ(stacked.pixelColor(15, 2), QColor(Qt::red));
    EXPECT_EQ(stacked.pixelColor(15, 45), QColor(Qt::yellow));
    EXPECT_EQ(stacked.pixelColor(15, 68), QColor(Qt::blue));
    // One page alone is the merged page; none gives none.
    EXPECT_EQ(mergedImage(front, QImage(), kMergeLeft1Right2, true), front);
    EXPECT_TRUE(mergedImage(QImage(), QImage(), kMergeLeft1Right2, true).isNull());
    // A quarter turn counter-clockwise puts the top on the left.
    const QImage turned = rotatedCounterClockwise(front, 90);
    ASSERT_EQ(turned.size(), QSize(40, 20));
    EXPECT_EQ(turned.pixelColor(2, 10), QColor(Qt::red));
    EXPECT_EQ(turned.pixelColor(37, 10), QColor(Qt::green));
}

TEST(MergeWindowLogic, MergeRequest) {
    const QVariantMap m = forceMergeMessage(kMergeTop1Down2, 0);
    EXPECT_EQ(m.value("EventClass").toString(), "smec");
    EXPECT_EQ(m.value("EventID").toString(), "smfm");
    const auto info = qv::plist::unarchiveRecord(m.value("smfk").toByteArray(),
                                                 {QLatin1String(kServerDictionaryArchiveType)});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("FORCEA3AUTOMERGE").toInt(), 0);
    EXPECT_EQ(info->value("ROTATION").toInt(), -1) << "no turn chosen";
    EXPECT_EQ(
        qv::plist::unarchiveRecord(forceMergeMessage(kMergeLeft2Right1, 270).value("smfk").toByteArray(),
                                   {QLatin1String(kServerDictionaryArchiveType)})
            ->value("ROTATION")
            .toInt(),
        1);
}
