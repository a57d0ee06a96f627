// Readers of one-bit page images into packed rows (ceil(width / 8) bytes per row, set bit = black,
// top row first), for inspecting images.
#pragma once

#include <cstdint>

extern "C" {
uint8_t* read_image_pbm(const char* path, uint16_t* width, uint16_t* height);
uint8_t* read_image(const char* path, int32_t* width, int32_t* height);
uint8_t* read_image_bmp(const char* path, uint16_t* width, uint16_t* height, int32_t* error);
void hanten(uint8_t* rows, int32_t width, int32_t height);
uint32_t byteswap_long(uint32_t* value);
}
