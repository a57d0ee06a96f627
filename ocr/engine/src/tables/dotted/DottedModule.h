// The dotted-line module: dotted ruled lines of a page found from its dot chains, judged against
// rows of periods, dotted letters and halftone pictures, vertical lines made regular against their
// stable neighbours, and the page's component table rebuilt without them.
#pragma once

#include "tables/sel/DottedSel.h"
#include "tables/sel/HyouRecords.h"

#include <cstdint>

// Resolution-scaled parameters of the dotted-line module (trans_param).
extern int32_t v_wmax, v_wmin, v_hmax, v_hmin, v_lmax, v_lmin, v_gap, v_length, v_revision;
extern int32_t v_y_wmax, v_y_wmin, v_y_hmax, v_y_hmin, v_y_lmax, v_y_lmin, v_y_gap, v_y_length, v_y_revision;
extern int32_t v_ocrbnum, v_y_ocrbnum, extend_box, v_moji_size;

// Codes of the module.
constexpr int kDottedOk = 0;
constexpr int kDottedMemory = 10;
constexpr int kDottedLabels = 20;
constexpr int kDottedGaps = 30;

extern "C" {

void trans_param(int dpi);

// Verdicts, one int32 a line (1 = not a dotted line), in an array the caller clears. The neighbour
// checks return 0, 10 without memory or the code of the neighbour query; on a non-zero code no verdict
// is written. The table holds the remaining components as records 1..labelCount.
void verify_density_tate(const TSDOT* dots, const TSRANGE* ranges, int lineCount, int32_t* verdicts);
void verify_density_yoko(const TSDOT* dots, const TSRANGE* ranges, int lineCount, int32_t* verdicts);
int verify_neighbor_tate(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                         const TSRANGE* ranges, int lineCount, int32_t* verdicts);
int verify_neighbor_yoko(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                         const TSRANGE* ranges, int lineCount, int32_t* verdicts);
int verify_amiten_neighbor_tate(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                                const TSRANGE* ranges, int lineCount, int32_t* verdicts);
int verify_amiten_neighbor_yoko(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                                const TSRANGE* ranges, int lineCount, int32_t* verdicts);

// Stability of vertical dotted lines. Marks: 0 stable, 1 fewer than four dots, 2 unstable.
int verify_neighbor_tate_stability(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                                   const TSRANGE* ranges, int lineCount, int32_t* marks);
int tensen_tate_stability_hist(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                               const TSRANGE* ranges, int lineCount, int32_t* marks);
int tensen_tate_stable(const TATE_LINE* lines, int lineCount, const int32_t* marks, int i);
int tensen_tate_max_wd(const TSDOT* dots, const TSRANGE* ranges, int line, int* height, int* pitch);
int tensen_tate_reintegrate(const TSDOT* dots, const TSRANGE* ranges, int i, int heightLimit, int pitchLimit,
                            TSRANGE* out);
// Rebuilds the lines for the new ranges; dots left without a line become labels of the table (up to
// capacity records). 0, 10 or 20.
int remove_tensen_tate_stability(int capacity, const TSDOT* dots, LB32* table, int* labelCount,
                                 TATE_LINE* lines, int* lineCount, int8_t* flags, const TSRANGE* oldRanges,
                                 const TSRANGE* newRanges, int newCount);
// The whole step; ranges are replaced by the new ones. 0, 10, 20 or 30.
int tensen_tate_stability(int capacity, const TSDOT* dots, int dotCount, LB32* table, int* labelCount,
                          TATE_LINE* lines, int* lineCount, int8_t* flags, TSRANGE* ranges);
void tensen_tate_quick_sort_num(int first, int last, int32_t* list, const TSRANGE* ranges);
void tensen_tate_quick_sort_start(int first, int last, int32_t* list, const TSDOT* dots,
                                  const TSRANGE* ranges);
void tensen_tate_quick_sort_end(int first, int last, int32_t* list, const TSDOT* dots, const TSRANGE* ranges);
void tensen_tate_quick_sort_num_start(int first, int last, int32_t* list, const TSDOT* dots,
                                      const TSRANGE* ranges);
}

// The result of dotted_line: nine arrays owned by the caller (free_dotted_line), every coordinate in
// pixels of the reduced image. Vertical dots come first in dots, the horizontal ones after them.
typedef struct tagDOTTED_LINE {
    uint8_t* image; // reduced page, rows of width / 8 bytes
    int32_t width, height, dpi;
    LB32* labels; // records 1..labelCount: the components without the dots and the noise
    int32_t labelCount;
    TATE_LINE* tate;
    YOKO_LINE* yoko;
    int32_t tateCount, yokoCount;
    int8_t* tateFlags;
    int8_t* yokoFlags;
    TSDOT* dots;
    int32_t tateDots, yokoDots;
    TSRANGE* tateRanges;
    TSRANGE* yokoRanges;
} DOTTED_LINE;

extern "C" {

// A 1-bit page (rows of (width + 7) / 8 bytes) of at most 600 dpi is copied (factor 1); a finer one
// is halved, a pixel black when any of its 2 x 2 block is (factor 2). 0 or 10.
int S_Make600DPIImage(const uint8_t* image, int width, int height, int dpi, int* outWidth, int* outHeight,
                      uint8_t** out, int* outDpi, int* factor);
// Reduces by *factor (at most 8, which *factor then holds), a pixel black when any of its block is; a
// factor of 1 or less copies. 0 or 10.
int S_MakeReduceImage(const uint8_t* image, int width, int height, int dpi, int* outWidth, int* outHeight,
                      uint8_t** out, int* outDpi, int* factor);

// Dot chains of the scaled parameters grouped into lines from index 0; the number of lines.
int tensen_tate_var(const LB32* table, int n, int32_t* chain, int32_t* scratch1, int32_t* scratch2,
                    uint8_t* marks, TATE_LINE* lines, int8_t* flags, int* dotCount, TSDOT* dots,
                    TSRANGE* ranges);
int tensen_yoko_var(const LB32* table, int n, int32_t* chain, int32_t* scratch1, int32_t* scratch2,
                    uint8_t* marks, YOKO_LINE* lines, int8_t* flags, int* dotCount, TSDOT* dots,
                    TSRANGE* ranges);
// Drops the lines whose verdict is non-zero; their dots become labels again (up to capacity). 0 or 20.
int remove_tensen_tate(const int32_t* verdicts, int capacity, const TSDOT* dots, LB32* table, int* labelCount,
                       TATE_LINE* lines, int* lineCount, int8_t* flags, TSRANGE* ranges);
int remove_tensen_yoko(const int32_t* verdicts, int capacity, const TSDOT* dots, LB32* table, int* labelCount,
                       YOKO_LINE* lines, int* lineCount, int8_t* flags, TSRANGE* ranges);
// Moves each horizontal line's ends to the nearest ink within two dot widths.
void tensen_yoko_edge(const uint8_t* image, int width, int height, const TSDOT* dots, YOKO_LINE* lines,
                      int count, const TSRANGE* ranges);
// Whitens the rectangle of every dot of lines 0..count-1.
void tensen_image_delete(const TSDOT* dots, const TSRANGE* ranges, int count, uint8_t* image, int rowBytes);

// The extraction on a labelled image of dpi (records 1..*labelCount of table, capacity = the label count
// of the labelling). 0, 10 or 20.
int extract_dotted_line(const uint8_t* image, int width, int height, int dpi, LB32* table, int* labelCount,
                        int capacity, TSDOT* dots, TATE_LINE* tate, YOKO_LINE* yoko, int* tateCount,
                        int* yokoCount, int8_t* tateFlags, int8_t* yokoFlags, int* tateDots, int* yokoDots,
                        TSRANGE* tateRanges, TSRANGE* yokoRanges);
// The dotted lines of a 1-bit page of dpi for a recognizer working at workingDpi. out must be zero on
// entry. 0, 10 (memory) or 20 (label limit, or more than 150,000 components left); nothing is held on
// an error.
int dotted_line(const uint8_t* image, int width, int height, int dpi, int workingDpi, DOTTED_LINE* out);
void free_dotted_line(DOTTED_LINE* result);
// Labels a 1-bit page (mode 2 with a label image of height x 8 * rowbytes int32, made here; other modes
// without) and removes its dotted lines by the older recognizer's rules and its noise from the image and
// the table. 0, 10 (memory) or 20 (label limit, or more than 150,000 labels left); on an error nothing
// is held.
int make_lbtbl_del_tensen(uint8_t* image, int width, int height, LB32** table, int* count, int mode,
                          int32_t** labelImage);
// Writes the lines as text to path ("t (x1, top)-(x2, bottom)" a line); 0, or 10 when it cannot.
int fprint_dotted_line(const char* path, const TATE_LINE* tate, const YOKO_LINE* yoko, int tateCount,
                       int yokoCount);
}
