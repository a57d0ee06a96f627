// Stroke-edge images of the bitmap text-image pipeline: per plane an edge image, its binarisation,
// components and small-component filtering; for two planes one edge image with the small components of
// the second added to the first. The smoothing and Sobel passes may run on worker threads.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "glyphread/Label.h"

// Band of rows and columns at each border looked at by PaintOutBlackExcessLine, and the fractions of
// the width and height a line there needs to be painted out.
extern "C" const int g_tb_black_pix_hist_size;
extern "C" const double g_tb_black_pix_hist_width_margin;
extern "C" const double g_tb_black_pix_hist_height_margin;

// One worker's record of the threaded smoothing and Sobel passes.
struct EDGE_THREAD_ARG {
    const uint8_t* src;
    int w, h;
    uint8_t* smooth; // smoothing output
    uint8_t* sobel;  // Sobel output
    int flags;
    int index; // this worker's index
    int count; // workers of the pass, set once all are started
    pthread_mutex_t* startLock;
};

extern "C" {
// The edge image of plane 1 with the small components of plane 2's edges (always sobelv_s) added and
// everything labelled again. Outputs are released with GR_FREE. Returns 0, 1 when memory runs out, or a
// labelling or lock code.
int EdgeRectangleThread(const uint8_t* plane1, const uint8_t* plane2, int w, int h, uint8_t** bits,
                        LB** table, uint16_t* count, int flags, int workers);
// The same without threads and with EdgeImageOut2's thresholds and optional border painting.
int EdgeRectangle2(const uint8_t* plane1, const uint8_t* plane2, int w, int h, uint8_t** bits, LB** table,
                   uint16_t* count, int flags, int paintOut);
int EdgeRectangle(const uint8_t* plane1, const uint8_t* plane2, int w, int h, uint8_t** bits, LB** table,
                  uint16_t* count, int flags);

// Edge image of one plane binarised at its Otsu threshold (raised to 100, or by a tenth of the gap to
// 100 with flag 0x20), labelled and filtered of small low-contrast components.
int EdgeImageOutThread(const uint8_t* plane, int w, int h, uint8_t** bits, LB** table, uint16_t* count,
                       int flags, int workers);
int EdgeImageOut(const uint8_t* plane, int w, int h, uint8_t** bits, LB** table, uint16_t* count, int flags);
int EdgeImageOut2(const uint8_t* plane, int w, int h, uint8_t** bits, LB** table, uint16_t* count, int flags,
                  int paintOut);

// Edge image of one plane (variant 1: sobelv_s, else sobelv_s2) at max(Otsu, 100), filtered of small
// low-contrast components. EdgeImage2 takes both sobelv_s3 images: the first filtered, the second (the
// suppressed one) binarised at its own threshold and unfiltered. Return 0, 1 when memory runs out, or
// the labelling code.
int EdgeImage(const uint8_t* plane, int w, int h, uint8_t** bits, int variant);
int EdgeImage2(const uint8_t* plane, int w, int h, uint8_t** bits1, uint8_t** bits2);

// ORs the components of table 2 no larger than 100 x 100 from bits2 into bits1, then labels bits1.
int IntegrateLB(int w, int h, uint8_t* bits1, const uint8_t* bits2, const LB* table2, uint16_t count2,
                LB** table, uint16_t* count);
// Clears the rows and columns of the border bands that are black over more than half the image.
void PaintOutBlackExcessLine(uint8_t* bits, int w, int h);
// Copies the second and second-last rows and columns over the outer ring of an edge image.
void fillOuterEdgePixels(uint8_t* edge, int w, int h);

// Worker bodies; they take the start lock first. Return 0, or 1 / 14 when the lock fails.
int SmoothingMedianThread(EDGE_THREAD_ARG* arg);
int SobelvThread(EDGE_THREAD_ARG* arg);

// Workers a pass uses for the requested count while running others run elsewhere in the engine.
int edgeWorkerCount(int requested, int running);
// Binarisation threshold of an edge image from its Otsu threshold, in each of the two edge forms.
int edgeThresholdOut(int otsu, int flags);
int edgeThresholdOut2(int otsu);
}
