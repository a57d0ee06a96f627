#pragma once

// Fixtures of the simulator's overhead scanner: a calibration (white reference sub-sampled over the
// page, stored in the scanner's shading store) and raw pages lit as that calibration says.

#include "qv/scannersim/ScannerSim.h"

#include <cstdint>
#include <vector>

namespace qv::scannersim {

struct OverheadCalibration {
    static constexpr int kPageWidth = 5856;
    int width = 366, lines = 279, step = 16; // samples per line, sample lines, pixels per sample
    uint16_t year = 2031;
    uint8_t month = 3, day = 2, hour = 14, minute = 5, second = 9;
    uint8_t level = 50; // below 100: shading target 246
    double centreWhite = 200, edgeFall = 40;
    uint8_t cameraGain[80] = {};

    // The white reference at a page column (full resolution) for a colour.
    uint8_t whiteAt(int column, int colour) const;
    // The stored sample k of a line.
    uint8_t sample(int k, int colour) const;
    // The light the camera line sees at a column, between the stored samples.
    double lightingAt(int column, int colour) const;
};

// The shading store: white header and data, empty second and black regions, the camera gain block.
std::vector<uint8_t> OverheadShadingStore(const OverheadCalibration& cal);
void InstallOverheadCalibration(SimScanner& sim, const OverheadCalibration& cal);
// A flat page of reflectance `level` (the value shading should give back), `width` raw pixels a line
// centred on the page.
Sheet OverheadFlatPage(const OverheadCalibration& cal, uint8_t level, uint32_t lines, uint32_t width = 5572);
// A picture lying under the head (a generated book spread, for one): its red, green and blue rows
// (`pictureWidth` x `pictureHeight` x 3) centred on `lines` raw lines of `width` pixels, the rest the
// dark mat of reflectance `matLevel`, lit as the calibration says. A picture larger than the page is
// cut to it.
Sheet OverheadPicturePage(const OverheadCalibration& cal, const uint8_t* rgb, uint32_t pictureWidth,
                          uint32_t pictureHeight, uint32_t lines, uint8_t matLevel = 30,
                          uint32_t width = 5572);

} // namespace qv::scannersim
