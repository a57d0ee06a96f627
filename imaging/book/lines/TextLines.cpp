// The character-component path of the line detector joins the driver here. Its stages (the board
// mask and binarisation, the components linked into strings, the page zones) are not in this build
// yet: the path delivers no text lines, so the driver's result is the line-segment path's.
#include "BBLine.h"
#include "Frame.h"

namespace dewarp {

int CBBLine::TextLineExtraction(float**, float**, int*) {
    iTextLineNum[0] = iTextLineNum[1] = 0;
    return kDone;
}

} // namespace dewarp
