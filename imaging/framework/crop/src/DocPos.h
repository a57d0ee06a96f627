// Position search of one document on a sheet-fed page (internal steps of the crop library).
#pragma once

#include "CropLib.h"

#include <cstdint>

namespace qvfw::crop {

// The whole search: size check, model switches, half turn of the faces that need it, reduced image,
// standard search with the second as fallback (or both merged) and the turn back. The corners come
// back as found, with negated rows.
int32_t GetDocPos(KELVAIMG* page, KELVAGDPINFO* info, KELVADOCPOS* pos);
int32_t _GetDocPos(KELVAIMG* page, KELVAIMG* mini, KELVAGDPINFO* info, KELVADOCPOS* pos);
int32_t _GetDocPos2(KELVAIMG* page, KELVAIMG* mini, KELVAGDPINFO* info, KELVADOCPOS* pos);
int32_t _GetDocPosNonSepareteMode(KELVAIMG* page, KELVAIMG* mini, KELVAGDPINFO* info, KELVADOCPOS* pos);
// Every document of the page, topmost first: 0, -8 page too small, -4 no document, or a failure of
// the single search inside a document's box.
int32_t GetMultiDocPos(KELVAIMG* page, KELVAGDPINFO* info, KELVAMULTIDOCPOS* out);
// Two of every three pixels and rows of a 150 dpi page: a 100 dpi image; -1 for another resolution.
int32_t Finch_GetMiniImg(const KELVAIMG* page, KELVAIMG* mini);

} // namespace qvfw::crop
