// Rotation of plain bitmaps and pages by any angle through the primitive library.
#include "Internal.h"

#include <qv/pixel/Primitives.h>

namespace qvfw {

// The interpolation of the library's rotations: bilinear with smoothed edges.
constexpr int kRotateInterpolation = int(0x80000002u);

int32_t iplRotateImageEx(ABITMAP* destination, const ABITMAP* source, bool centred, double angle) {
    // Only one-channel and three-channel bytes are served, matching the two library calls below.
    if (destination == nullptr || source == nullptr || (source->depth != 8 && source->depth != 24))
        return -1003;
    // Brings angles above 180 into the negative half turn and then reverses the direction: 270
    // becomes -90 and is passed on as 90.
    if (angle > 180) angle -= 360;
    angle = -angle;
    double xShift = 0, yShift = 0;
    // The shifts make the rotation turn about the middle of the source instead of its corner.
    qvfw::QVMac_ippiGetRotateShift(source->width / 2.0, source->height / 2.0, angle, &xShift, &yShift);
    // Without centring, the output area has the source's size, so the destination must be at least
    // that large.
    IppiRect dstRoi{0, 0, source->width, source->height};
    if (centred) {
        dstRoi = IppiRect{0, 0, destination->width, destination->height};
        // Moves the source's middle onto the destination's: a source 100 wide in a destination 140
        // wide is shifted by a further 70 - 50 = 20.
        xShift += destination->width / 2.0 - source->width / 2.0;
        yShift += destination->height / 2.0 - source->height / 2.0;
    }
    const IppiSize size{source->width, source->height};
    const IppiRect srcRoi{0, 0, source->width, source->height};
    const OSErr err = source->depth == 8
                          ? qvfw::QVMac_ippiRotate_8u_C1R(source->data, size, source->rowbytes, srcRoi,
                                                          destination->data, destination->rowbytes, dstRoi,
                                                          angle, xShift, yShift, kRotateInterpolation)
                          : qvfw::QVMac_ippiRotate_8u_C3R(source->data, size, source->rowbytes, srcRoi,
                                                          destination->data, destination->rowbytes, dstRoi,
                                                          angle, xShift, yShift, kRotateInterpolation);
    return err == 0 ? 0 : -1003;
}

} // namespace qvfw
