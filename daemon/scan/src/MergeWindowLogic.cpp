/*
 * Converts merge settings into the server's codes, does the quarter-turn arithmetic, paints the
 * joined preview and builds the merge request. Degrees are counter-clockwise throughout.
 * mergedImage paints on a canvas sized by mergedSize and adds only the half turn of a stacked back
 * page, so the user's own rotations must be applied beforehand with rotatedCounterClockwise.
 */
#include "MergeWindowLogic.h"

#include "QVOCRProcess.h"
#include "qv/plist/Archive.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace qv::resident::scan {

int mergePositionValue(int arrangement) {
    switch (arrangement) {
    case kMergeLeft1Right2:
        return 2;
    case kMergeLeft2Right1:
        return 3;
    case kMergeTop1Down2:
        return 0;
    case kMergeTop2Down1:
        return 1;
    default:
        return -1;
    }
}

// Not the inverse of serverRotationOfDegrees: code 1 gives 90 here, while 90 gives 3 there. Only 2
// and 180 match both ways.
int degreesOfServerRotation(int code) {
    return code >= 1 && code <= 3 ? code * 90 : 0;
}

int serverRotationOfDegrees(int degrees) {
    switch (degrees) {
    case 90:
        return 3;
    case 180:
        return 2;
    case 270:
        return 1;
    default:
        return -1;
    }
}

int rotatedLeft(int degrees) {
    return (degrees + 90) % 360;
}

// Adding 270 rather than subtracting 90 keeps the operand positive, since % keeps the sign: 0
// gives 270, not -90.
int rotatedRight(int degrees) {
    return (degrees + 270) % 360;
}

QImage rotatedCounterClockwise(const QImage& image, int degrees) {
    if (image.isNull() || degrees % 360 == 0) return image;
    // QTransform turns clockwise on screen for positive angles.
    return image.transformed(QTransform().rotate(-degrees), Qt::SmoothTransformation);
}

QSize mergedSize(const QSize& front, const QSize& back, int arrangement) {
    const bool sideBySide = arrangement == kMergeLeft1Right2 || arrangement == kMergeLeft2Right1;
    if (sideBySide) return {front.width() + back.width(), std::max(front.height(), back.height())};
    return {std::max(front.width(), back.width()), front.height() + back.height()};
}

QImage mergedImage(const QImage& front, const QImage& backIn, int arrangement, bool highQuality) {
    const bool stacked = arrangement == kMergeTop1Down2 || arrangement == kMergeTop2Down1;
    const QImage back = stacked ? rotatedCounterClockwise(backIn, 180) : backIn;
    // Tested after the half turn, so a lone back page comes back upside down in a stacked
    // arrangement.
    if (front.isNull()) return back;
    if (back.isNull()) return front;
    // Side by side, 100x200 and 80x300 give 180x300; the first page keeps its width of 100 and is
    // stretched from 200 to 300 high.
    const QSize size = mergedSize(front.size(), back.size(), arrangement);
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, highQuality);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Each page is stretched to the common height (side by side) or width (stacked).
    const QImage& first = arrangement == kMergeLeft1Right2 || arrangement == kMergeTop1Down2 ? front : back;
    // The address comparison works because first refers to front or back itself, not to a copy.
    const QImage& second = &first == &front ? back : front;
    if (!stacked) {
        p.drawImage(QRect(0, 0, first.width(), size.height()), first);
        p.drawImage(QRect(first.width(), 0, second.width(), size.height()), second);
    } else {
        p.drawImage(QRect(0, 0, size.width(), first.height()), first);
        p.drawImage(QRect(0, first.height(), size.width(), second.height()), second);
    }
    // The painter must let go of the image before it is returned.
    p.end();
    return out;
}

// An arrangement or rotation without a server code travels as -1; arrangement 1 turned by 90 sends
// 2 and 3.
QVariantMap forceMergeMessage(int arrangement, int degrees) {
    const QVariantMap info{{QStringLiteral("FORCEA3AUTOMERGE"), mergePositionValue(arrangement)},
                           {QStringLiteral("ROTATION"), serverRotationOfDegrees(degrees)}};
    return {{QStringLiteral("EventClass"), QStringLiteral("smec")},
            {QStringLiteral("EventID"), QStringLiteral("smfm")},
            {QStringLiteral("smfk"),
             qv::plist::archiveRecord(QLatin1String(kServerDictionaryArchiveType), info)}};
}

} // namespace qv::resident::scan
