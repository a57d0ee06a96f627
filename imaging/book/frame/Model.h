// Model helpers shared by the extraction and the correction.
#pragma once

#include "qv/book/libdewarp.h"

#include <algorithm>

namespace dewarp {

// The straight-line model of four corners (top-left, top-right, bottom-left, bottom-right): -4098 and
// the model untouched when the corners are outside the image or crossed; parameter error for a
// non-positive size or no record.
int init_book_model_from_4_corner(int width, int height, const tagPOINT corners[4], tagBOOK_MODEL* model);

// The one-page model of a cut sheet.
void InitCutPaperModel(int width, int height, tagBOOK_MODEL* model);

// Curves inside the image: every y in 0..height-2 (CheckCurve) or 0..height-1 (CheckCurveV2).
bool CheckCurve(int height, int n, const double* y);
bool CheckCurveV2(int height, int n, const double* y);

// Every point inside the image (unsigned compare).
bool pointsInside(const tagBOOK_MODEL& m, int width, int height);
// Curve lengths agree with the points for the page mode.
bool lengthsAgree(const tagBOOK_MODEL& m, int pageMode);

// The whole-model plausibility check: points inside and distinct, ordered, on their sides of the spine
// and page edges, each top edge above the bottom edges it faces.
bool check_bookmodel(const tagBOOK_MODEL* m, int width, int height, int resolution, int pageMode);

int SignedArea(int xp, int yp, int xq, int yq, int xr, int yr);

void FillBookBBLine(tagBOOK_MODEL* model);

} // namespace dewarp
