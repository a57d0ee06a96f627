// Characters painted out of a table image before its ruled lines are searched: the long runs of the
// 1-bit image mark the line interiors, the binary image is labelled without them so characters come
// apart from the lines, and components that look like characters are painted with the colour around
// them.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Fills the zone marks (one byte a pixel, grayLineBytes a row: 0x01 and 0x10 line interiors, 0x02 and
// 0x20 line ends and sides), the character label map (cls 2/3 painted characters, 4/5 small
// characters, 6/7 others; bit 1 the colour) and, when given, the component labels of the 1-bit image.
// 0, or the code of a failed labelling. The caller frees both label maps in every case.
int32_t EkEraseChar(const HR_IMAGE_INFO* info, uint8_t* colour, uint8_t* unused, EK_LABEL_INFO* chars,
                    EK_LABEL_INFO* components, uint8_t* zone, int32_t unused1, int32_t unused2,
                    const EK_CAND_PARAM* param);
}

namespace glyphread::tables {

constexpr uint8_t kZoneBlack = 0x08, kZoneNearLarge = 0x80;
constexpr uint8_t kZoneHorzLine = 0x01, kZoneHorzEdge = 0x02, kZoneVertLine = 0x10, kZoneVertEdge = 0x20;

// The class of one label of the binary image: colour | 2 character, | 6 other (before the small
// character step).
int32_t classifyCharLabel(const EK_LABEL& label, const uint8_t* bin, int32_t binLineBytes,
                          const EK_CAND_PARAM& p);

} // namespace glyphread::tables
