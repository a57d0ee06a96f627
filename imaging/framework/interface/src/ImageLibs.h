// The framework's colour, mono and grey-to-mono image libraries: plain routines on raw pixel buffers
// with explicit row lengths and inclusive areas (x1, y1, x2, y2). They keep no state.
#pragma once

#include <qv/pixel/ImageRecords.h>

#include <cstddef>
#include <cstdint>

// ---- Colour library: three bytes a pixel, blue first ----
int32_t img_tool_cut4up5(double x);
// Width and height come in by pointer and stay const; the row length and the buffer size go back
// through the last two. Later calls need that rowBytes as it was returned, because rows may be
// longer than three bytes times the width.
int32_t img_colo_cal_imginf(const int32_t* width, const int32_t* height, int32_t* rowBytes, int32_t* size);
// Has the same function type as the colour and mono versions, so the compiler does not catch a
// mix-up. Before any row padding, 10 pixels need 10 bytes in grey, 30 in colour and 2 in mono.
int32_t img_gray_cal_imginf(const int32_t* width, const int32_t* height, int32_t* rowBytes, int32_t* size);
// The row index y comes before the column x, the reverse of the x1, y1 order of the areas. Both
// are int32_t, so swapped arguments still compile. With three bytes a pixel, column 4 of row 2
// starts at byte 2 * rowBytes + 12.
int32_t img_colo_get_value(const uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, uint8_t* b0,
                           uint8_t* b1, uint8_t* b2);
int32_t img_colo_set_value(uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, const uint8_t* b0,
                           const uint8_t* b1, const uint8_t* b2);
// The channels arrive as int16_t, which leaves a caller room for sums and differences that leave
// the 0 to 255 range of the stored bytes.
int32_t img_colo_get_value_2(const uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, int16_t* v0,
                             int16_t* v1, int16_t* v2);
// Takes the int16_t channels that img_colo_get_value_2 delivers, while the pixel itself still has
// one byte a channel, so only 0 to 255 can be stored.
int32_t img_colo_set_value_2(uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, const int16_t* v0,
                             const int16_t* v1, const int16_t* v2);
// The area is inclusive on both ends: (10, 20, 19, 24) is 10 columns by 5 rows, thus 30 bytes a
// row before padding. The destination is a plain pointer, so the caller must have allocated it.
int32_t img_colo_data_copy(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth, int32_t dstHeight,
                           int32_t dstSize);
// Shares its function type with the img_mono_data_copy_1, _2 and _11 routines. A mono buffer
// passed here compiles, though its rows pack eight pixels into a byte where this library expects
// three bytes for one.
int32_t img_colo_data_copy_1(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, float, float, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t,
                             int32_t, const int32_t* targetX, const int32_t* targetY, int32_t*, int32_t*);
int32_t img_colo_scale(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, float sx, float sy, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                       int32_t dstHeight, int32_t dstSize);
// Unlike img_colo_scale, which writes into the caller's buffer, this one hands back a buffer
// through outPixels together with its row length, dimensions, size and area. The area to scale
// starts at the sixth parameter, after three unnamed ones.
int32_t img_colo_scale_1(const uint8_t* src, int32_t srcRowBytes, int32_t, int32_t, int32_t, int32_t x1,
                         int32_t y1, int32_t x2, int32_t y2, float sx, float sy, uint8_t** outPixels,
                         int32_t* outRowBytes, int32_t* outWidth, int32_t* outHeight, int32_t* outSize,
                         int32_t* ox1, int32_t* oy1, int32_t* ox2, int32_t* oy2);
// Takes the address of the pixel pointer, the same form in which img_colo_scale_1 hands it out.
// The grey and mono versions below have the same type, so the right one has to be picked by hand.
int32_t img_colo_scale_1_free(uint8_t** pixels);
int32_t img_gray_scale_free(uint8_t** pixels);
int32_t img_mono_scale_1_free(uint8_t** pixels);
int32_t img_colo_rotation(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, float angle, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                          int32_t dstHeight, int32_t dstSize);
// The pixel pointer is not const and there is no destination: the area is changed in place, and a
// caller that still needs the old pixels has to copy them first.
int32_t img_colo_chg_bright(uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            float factor);
int32_t img_colo_median(uint8_t* pixels, int32_t rowBytes, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t order,
                        int32_t radius, int32_t passes, int32_t percentage);
// Parameters stand in the same places as in img_colo_median, but the one in the place of passes is
// unnamed and a work pointer is added at the end, which the caller supplies.
int32_t img_colo_median_1(uint8_t* pixels, int32_t rowBytes, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t order,
                          int32_t radius, int32_t, int32_t percentage, int32_t* work);
// Window entries are (column, row, grey) triples; the table has room for every window pixel.
int32_t jug_median_loc(const uint8_t* grey, int32_t greyRowBytes, int32_t, int32_t, int32_t wx1, int32_t wy1,
                       float fraction, int32_t wx2, int32_t wy2, int32_t* outY, int32_t* outX,
                       int32_t* entries);
// Has the signature that std::qsort expects of a comparison function. The void pointers carry no
// element type, so the array being sorted must have the element layout this function reads.
int bodycomp_median(const void* a, const void* b);
// Channels are separate pointers in blue, green, red order. For a pixel at p in a colour buffer
// they are p, p + 1 and p + 2.
int32_t img_colo_bgr2L0A0B0(const uint8_t* b, const uint8_t* g, const uint8_t* r, int32_t* L, int32_t* A,
                            int32_t* B);
// Goes the opposite way to img_colo_bgr2L0A0B0. The LAB pair below has identical types, so a value
// from one pair passed to the other would compile unnoticed.
int32_t img_colo_L0A0B02bgr(const int32_t* L, const int32_t* A, const int32_t* B, uint8_t* b, uint8_t* g,
                            uint8_t* r);
int32_t img_colo_bgr2LAB(const uint8_t* b, const uint8_t* g, const uint8_t* r, int32_t* L, int32_t* A,
                         int32_t* B);
int32_t img_colo_LAB2bgr(const int32_t* L, const int32_t* A, const int32_t* B, uint8_t* b, uint8_t* g,
                         uint8_t* r);
int32_t conv_bgr2LAB_3(const uint8_t* b, const uint8_t* g, const uint8_t* r, int32_t* L, int32_t* A,
                       int32_t* B);
// Takes two colours by value, the first complete before the second. The result is an int32_t, so a
// fractional distance cannot be returned.
int32_t img_colo_clu_dis_euc_Lab(int32_t L1, int32_t a1, int32_t b1, int32_t L2, int32_t a2, int32_t b2);
int32_t img_colo_bgr2ycc(const uint8_t* b, const uint8_t* g, const uint8_t* r, int32_t* y, int32_t* c1,
                         int32_t* c2);
int32_t img_colo_ycc2bgr(const int32_t* y, const int32_t* c1, const int32_t* c2, uint8_t* b, uint8_t* g,
                         uint8_t* r);
int32_t img_colo_bgr2brt(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* brightness);
// The three channel pointers are not const: they are input and output at once, unlike the other
// conversions here, which keep the two apart.
int32_t img_colo_chg_bright_bgr2bgr(uint8_t* b, uint8_t* g, uint8_t* r, float gamma);

// ---- Mono library: one bit a pixel, the leftmost pixel in the most significant bit, 1 black ----
int32_t img_mono_cal_imginf(const int32_t* width, const int32_t* height, int32_t* rowBytes, int32_t* size);
// The result is the return value itself, not an out parameter as in the colour library. With the
// leftmost pixel in the top bit, column 10 is in byte 1 of the row under mask 0x20.
int32_t img_mono_get_value(const uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x);
int32_t img_mono_set_value(uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, int32_t flag);
// Works in place on an inclusive area, so x1 == x2 and y1 == y2 still names one pixel, and a whole
// image is (0, 0, width - 1, height - 1).
int32_t img_mono_paint_siro(uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2);
int32_t img_mono_paint_kuro(uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2);
int32_t img_mono_data_copy(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth, int32_t dstHeight,
                           int32_t dstSize);
int32_t img_mono_data_copy_1(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, float, float, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t,
                             int32_t, const int32_t* targetX, const int32_t* targetY, int32_t*, int32_t*);
int32_t img_mono_data_copy_2(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, float, float, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t,
                             int32_t, const int32_t* targetX, const int32_t* targetY, int32_t*, int32_t*);
int32_t img_mono_data_copy_11(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, float, float, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t,
                              int32_t, const int32_t* targetX, const int32_t* targetY, int32_t*, int32_t*);
// Besides filling the caller's buffer, it has four int32_t pointers for an area, which the colour
// version img_colo_scale lacks.
int32_t img_mono_scale(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, float sx, float sy, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                       int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                       int32_t* bottom);
// Same type as img_colo_scale_1; the buffer it hands out belongs with img_mono_scale_1_free.
int32_t img_mono_scale_1(const uint8_t* src, int32_t srcRowBytes, int32_t, int32_t, int32_t, int32_t x1,
                         int32_t y1, int32_t x2, int32_t y2, float sx, float sy, uint8_t** outPixels,
                         int32_t* outRowBytes, int32_t* outWidth, int32_t* outHeight, int32_t* outSize,
                         int32_t* ox1, int32_t* oy1, int32_t* ox2, int32_t* oy2);
int32_t img_mono_rotation(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, float angle, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                          int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                          int32_t* bottom);
int32_t img_mono_rotation_1(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, float angle, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                            int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                            int32_t* bottom);
// The float here is called passes, yet the whole parameter list has the same types as
// img_mono_rotation, where that place is the angle. Only the function name tells the two meanings
// apart.
int32_t img_mono_expand(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2, float passes, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                        int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                        int32_t* bottom);
int32_t img_mono_contract_aa(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, float passes, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                             int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                             int32_t* bottom);
// Takes neither a pass count nor area pointers, so it cannot stand in for img_mono_contract_aa
// without changing the call.
int32_t img_mono_contract(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t, int32_t size);
int32_t img_mono_maxlabel_onlyone(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                                  int32_t y2, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                                  int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top,
                                  int32_t* right, int32_t* bottom);
// Has the same function type as img_mono_maxlabel_onlyone, with the source buffer and its area
// left unnamed.
int32_t img_mono_maxlabel_onlyone_2(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t* dst,
                                    int32_t dstRowBytes, int32_t dstWidth, int32_t dstHeight, int32_t dstSize,
                                    int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
int32_t img_mono_yuko_ara(const uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// Neighbour tests: a pointer to the pixel's row, the row length, the area and the pixel.
int32_t ok_kuro_gain(const uint8_t* row, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t x, int32_t y);
// The pointer is already at the pixel's row, so y * rowBytes must not be added again; the
// neighbouring rows are at row - rowBytes and row + rowBytes. When y equals y1, the row above is
// outside the area. Here x comes before y, unlike in img_mono_get_value.
int32_t ok_kuro_lose(const uint8_t* row, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t x, int32_t y);
int32_t ok_kuro_4kin(const uint8_t* row, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t x, int32_t y);
int32_t ok_kuro_8kin(const uint8_t* row, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t x, int32_t y);

// ---- Grey-to-mono binarisation and the record bridge ----
void QVIMG2KELVAIMG(const QVIMG* image, ImageDescriptionExHandle desc, KELVAIMG* out);
OSErr KELVAIMG2QVIMG(const KELVAIMG* record, QVIMG** out);
int32_t Kelva_gray2mono(const KELVAIMG* grey, const int32_t* params, KELVAIMG* out);
// Wants the address of the pixel pointer, so for a record filled by Kelva_gray2mono that is the
// address of its pData member.
void Kelva_gray2mono_free(int32_t, int32_t, uint8_t** pixels);
// Takes the picture as loose values instead of a record and hands its result back through nine
// pointers. The input area x0 to y1 is passed by value, the output area by pointer.
int32_t img_img2mono(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height, int32_t size,
                     int32_t depth, float selector, float darkLevel, int32_t xRes, int32_t yRes, int32_t x0,
                     int32_t y0, int32_t x1, int32_t y1, uint8_t** outPixels, int32_t* outRowBytes,
                     int32_t* outWidth, int32_t* outHeight, int32_t* outSize, int32_t* ox0, int32_t* oy0,
                     int32_t* ox1, int32_t* oy1);
void img_img2mono_free(uint8_t** pixels);
// Note the order: last stands before first. Both are int32_t, so exchanging them compiles without
// a warning.
int32_t getThreshold_OFJ(const int32_t* histogram, int32_t levels, int32_t samples, int32_t last,
                         int32_t first, float mean);
