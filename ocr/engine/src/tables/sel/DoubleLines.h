// Double ruled lines (two thin parallel strokes) and diagonal lines crossing frames. The tests read the
// page image (STR_SIZE times the working image, SIZEX_ORG x SIZEY_ORG, rows of (width + 7) / 8 bytes);
// records hold working pixels.
#pragma once

#include "tables/sel/Frames.h"

#include <cstdint>

extern "C" {

// 2 when the page box holds two bands of rows with more than dense black pixels and a row between them
// with fewer than pale, else 0. The Tate form walks columns.
int YokoNjsnCheck(int x1, int y1, int x2, int y2, int dense, int pale, const uint8_t* page, int width);
int TateNjsnCheck(int x1, int y1, int x2, int y2, int dense, int pale, const uint8_t* page, int width);

// Marks the segments of live lines that are double (kind 2). Return 0.
int YokoSnbnNjsnCheck(int segmentCount, YOKO_SENBUN* segments, int lineCount, YOKO_LINE* lines,
                      const uint8_t* page, int width);
int TateSnbnNjsnCheck(int segmentCount, TATE_SENBUN* segments, int lineCount, TATE_LINE* lines,
                      const uint8_t* page, int width);

// Marks lines that are double as a whole (kind 2) and appends the double stretches of partly double
// lines as new lines (the lines array holds kHyouMaxLines). Return 0.
int YokoLineNjsnChck(int segmentCount, const YOKO_SENBUN* segments, int* lineCount, YOKO_LINE* lines,
                     const uint8_t* page, int unused);
int TateLineNjsnChck(int segmentCount, const TATE_SENBUN* segments, int* lineCount, TATE_LINE* lines,
                     const uint8_t* page, int unused);

// Moves the ends of double lines out to the outer border of the frames they end in.
void NijyuusenTantenExt(int lineCount, YOKO_LINE* lines, int frameCount, const WAKU* frames, int a,
                        const uint8_t* page, int width);
void NijyuusenTantenExtTate(int lineCount, TATE_LINE* lines, int frameCount, const WAKU* frames, int a,
                            const uint8_t* page, int width);

// Sets every frame's naname: 1 top-left to bottom-right, 2 bottom-left to top-right, 0 none.
void NanameSenChck(const uint8_t* page, WAKU* frames, int frameCount, const SEL_COMMON* common);
// 1 when a diagonal runs through the page box between the two ends, else 0; w and h give its slope.
int Naname_LfBl2RtUp(const uint8_t* page, int leftX, int bottomY, int rightX, int topY, int w, int h, int v);
int Naname_LfUp2RtBl(const uint8_t* page, int leftX, int topY, int rightX, int bottomY, int w, int h, int v);
// One step of 31 columns along the diagonal from (x, y), the start shifted by up to v columns or rows;
// 1 with the step's end in *outX, *outY, else 0. The step stays inside the box limits.
int Naname_RightUp(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
                   int top, int right, int bottom);
int Naname_LeftBl(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
                  int top, int right, int bottom);
int Naname_RightBl(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
                   int top, int right, int bottom);
int Naname_LeftUp(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
                  int top, int right, int bottom);

// Appends a horizontal line record (kind 3) for the diagonal of every crossed frame, up to
// kHyouMaxLines lines.
void NanameSenSet(const WAKU* frames, int frameCount, int* lineCount, YOKO_LINE* lines);
}
