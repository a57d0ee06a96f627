// Decisions between a small kana and its full-size twin, and between a letter and its capital,
// from one size or position ratio of the character against its reference box.
#pragma once

#include <cstdint>

struct GlobalData;

extern "C" {
// Small or large form by the size ratio (direction 1: height in a row; otherwise width in a
// column); a code outside the small-kana table is returned unchanged.
uint16_t zslchange(uint16_t code, int32_t direction, float ratio);
// Small or large form by the position ratio (dy in a row, dx in a column): small when the ratio
// lies beyond the row's threshold.
uint16_t zslchange_upspace(uint16_t code, int32_t direction, float ratio);
// A voiced kana (づ ヴ ヅ ガ ゲ) that is small enough becomes the small kana it was read for.
uint16_t zslchange_dash(uint16_t code, int32_t direction, float rh);
// Case of c o s v w x z of either width by the height ratio, as the category word allows.
uint16_t alphchange(uint16_t code, const GlobalData* work, float rh);
}

namespace glyphread::checks {
// Half-width small kana in a row: the large form when rh reaches the row's threshold, else the
// small one; 0 for a code outside the half-width small-kana table.
uint16_t halfWidthSmallKana(uint16_t code, float rh);
// Small or large form by the position ratio of a character against its reference box of extent
// pixels, as zslchange_upspace decides it, with the threshold taken on the pixel grid: both edges
// are whole pixels, so the character is small only when its offset lies more than half a pixel
// beyond the row's share of the extent. A full-size ア four pixels into a column of 35 lies at
// 0.1143, a hundredth of a pixel beyond its share of 0.114 (3.99 pixels), and stays large; an
// extent of 0 compares the ratio with the threshold alone.
uint16_t smallKanaByPosition(uint16_t code, int32_t direction, float ratio, float extent);
} // namespace glyphread::checks
