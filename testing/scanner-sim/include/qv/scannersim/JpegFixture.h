#pragma once

// Small JPEG images made in a test, as the scanner would send them.

#include <cstdint>
#include <vector>

namespace qv::scannersim {

// A baseline colour JPEG of the given size with a pattern chosen by `seed`. Empty on failure.
std::vector<uint8_t> makeJpeg(int width, int height, int seed);

// A sheet whose front (and back, when duplex) are fresh JPEG images of the given size.
struct Sheet;
Sheet makeSheet(int width, int height, int seed, bool duplex);

} // namespace qv::scannersim
