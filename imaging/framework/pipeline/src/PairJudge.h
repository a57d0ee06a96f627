// Size, corner and skew tests of the A3 pair judgement.
#pragma once

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

namespace qvfw {

// True when the half is B5, A4 or Letter within 2 % each way.
bool IsMergeableSize(const QVIMG* image, ImageDescriptionExHandle desc);
bool IsMergeableSizeEx(const QVIMG* image, ImageDescriptionExHandle desc, double widthTolerance,
                       double heightTolerance);
// True when the skews differ by at most 5; *code receives the front position code.
bool IsMergeableDocPos(int32_t* code, KELVADOCPOS face, KELVADOCPOS back);
int32_t AveLevel(KELVAIMG image, tagPOINT point, int32_t offset);
bool CheckPointOVS(KELVAIMG image, tagPOINT point, uint8_t t0, uint8_t t1, uint8_t t2);
// The side mask: bit 4 and bit 1 for the sides whose corners show no background notch.
int32_t CheckMergeableCorners(bool front, KELVAIMG cropped, KELVAIMG uncropped, KELVADOCPOS pos);

} // namespace qvfw
