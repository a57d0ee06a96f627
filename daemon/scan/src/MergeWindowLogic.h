#pragma once

// The front/back merge window's logic, apart from its widgets: the four arrangements and the
// positions the image-processing server knows them by, the rotations both ways, the merged preview
// and the merge request sent to the server.

#include <QImage>
#include <QSize>
#include <QVariantMap>

namespace qv::resident::scan {

// Arrangements: 1 front left, 2 back left, 3 front on top, 4 back on top.
inline constexpr int kMergeLeft1Right2 = 1, kMergeLeft2Right1 = 2, kMergeTop1Down2 = 3, kMergeTop2Down1 = 4;
// The server's position value of an arrangement; -1 for any other number.
int mergePositionValue(int arrangement);
// Degrees (counter-clockwise) of the server's rotation code 1, 2, 3; 0 for any other code.
int degreesOfServerRotation(int code);
// The server's rotation code of the user's rotation: 3 for 90, 2 for 180, 1 for 270, -1 for none.
int serverRotationOfDegrees(int degrees);
int rotatedLeft(int degrees);  // +90, 270 wraps to 0
int rotatedRight(int degrees); // -90, 0 wraps to 270
// A thumbnail larger than this either way is previewed at medium quality.
inline constexpr int kMergeHighQualityLimit = 2000;

// The image turned counter-clockwise by a multiple of 90 degrees.
QImage rotatedCounterClockwise(const QImage& image, int degrees);
// The merged size: side by side for 1 and 2, stacked for 3 and 4.
QSize mergedSize(const QSize& front, const QSize& back, int arrangement);
// The two pages (already turned by their rotations) joined as the arrangement places them; the back
// page is turned upside down for the stacked arrangements. With one page the merged page is that
// page; with none it is null.
QImage mergedImage(const QImage& front, const QImage& back, int arrangement, bool highQuality);

// The merge request to the image-processing server (send row 76).
inline constexpr int kRowForceMerge = 76;
QVariantMap forceMergeMessage(int arrangement, int degrees);

} // namespace qv::resident::scan
