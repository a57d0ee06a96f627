// Sub-pixel placement of a found document's four sides on the full-resolution page.
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

namespace qvfw::crop {

// Measures each side of the document again across the page near the side found and moves the corners
// to the crossings of the sides measured (a side without a clear edge keeps the line found). False when
// nothing was moved: the corners stay as found.
bool RefineDocSides(const KELVAIMG* page, KELVADOCPOS* pos);

} // namespace qvfw::crop
