// Image dumps of the crop search (log level 4 and above), written to the crop log's folder.
#pragma once

#include "EdgeSearch.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdint>

namespace qvfw::crop {

bool DumpsOn();
// The image as it is.
void LogImage(const KELVAIMG* img, const char* name);
// A copy with the position's quadrilateral (rows negated); the name is prefixed by the log count.
void LogImagePoint(const KELVAIMG* img, const KELVADOCPOS& pos, const char* name);
// A copy with every position's quadrilateral; negated: the rows of the positions are negated.
void LogImageMultiPoint(const KELVAIMG* img, const KELVADOCPOS* pos, int32_t n, bool negated,
                        const char* name);
// A copy with the points of up to four lists marked in red, green, blue and yellow.
void LogImageEdge(const KELVAIMG* img, const PointList* l1, const PointList* l2, const PointList* l3,
                  const PointList* l4, const char* name);
// A copy with the first n lines.
void LogImageLine(const KELVAIMG* img, const STRTLINE* lines, int32_t n, const char* name);

} // namespace qvfw::crop
