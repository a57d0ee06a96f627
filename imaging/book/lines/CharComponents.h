// The character-component path's components: the typical character height of a binarised page, the
// character components chained left and right into strings along their own direction, and a text
// line's characters turned into one smooth row of points.
#pragma once

#include "Labeling.h"

#include <cstdint>

namespace dewarp {

// One text line of a page zone: its character boxes by left edge and the extent of its string.
struct stTextLine {
    rect* pCC = nullptr;
    int32_t iCCNum = 0;
    int32_t iLength = 0;
    int32_t iMinX = 0, iMinY = 0, iMaxX = 0, iMaxY = 0;
};

// The text lines of one page, with their order from top to bottom.
struct stPageZone {
    stTextLine* pTextLine = nullptr;
    int32_t iZoneLineNum = 0;
    int32_t* piOrder = nullptr;
    int32_t iLineRoom = 0; // lines allocated in pTextLine, whatever iZoneLineNum later says
};
void free_pagezone(stPageZone* zone);

// The most common component height between 10 and 50 rows; flags 1 for the components that look like
// characters, 0 for the others. -4096, or -4097 for bad arguments or when under 35 % of the components
// (the background entry counted) are within 5 rows of that height.
int GetTxtCCH(const unsigned char* image, int W, int H, const rect* boxes, int count, int* flags,
              const int32_t* areas, const int32_t* labels, int& charHeight);
// Chains the character components into strings, seed by seed in index order; strings[k] the string of
// component k (the caller presets -1). -4096; -4097 for bad arguments.
int LinkCCs2String(const unsigned char* image, const int32_t* labels, int W, int H, const rect* boxes,
                   int* flags, int count, int charHeight, int* strings, int& stringCount);
int LinkCCs2SeedCC(const unsigned char* image, const int32_t* labels, int W, int H, const rect* boxes,
                   int* flags, int unused, int charHeight, int seed, int* strings, int stringNumber);
// y = line[0] x + line[1] through a wide component's pixels, level through its middle otherwise.
int CalCCDirection(const unsigned char* image, const int32_t* labels, int W, int H, rect box, int label,
                   int charHeight, double line[2]);
// The component with most pixels along the line within 1.5 character heights beside the box; -1 none.
int LocateNbCC(const int32_t* labels, int W, int H, rect box, const double line[2], const int* flags,
               int charHeight, bool leftwards, int& neighbour);
int CalSkewCCOverlapRatio(rect current, rect candidate, bool leftwards, const double line[2], double& ratio);
// The zone's lines, top to bottom, into the rows from the first; the zone's line count becomes the
// number of rows filled. -4096; -4097 for a null zone or rows, or a zone without lines.
int FillPntsOfTextLine(const unsigned char* image, int W, int H, stPageZone* zone, float** xRows,
                       float** yRows, int* counts);
// One point a column along the line's characters and the gaps between them, fitted; count 0 when the
// points jump by more than 5 rows. 0; -4097 for bad arguments.
int CCTextlinePolyFitting(const unsigned char* image, int W, int H, const stTextLine* line, float* xRow,
                          float* yRow, int& count);
// Keeps the first point of every x, in order. -4096; -4097 for null arrays or no points.
int RmvPntDupX(int* xs, int* ys, int& count);

} // namespace dewarp
