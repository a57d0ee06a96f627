// The reduced and binarised page the line search works on, with the test for a textured background,
// and the text detector's verdict on each selected line.
#pragma once

#include "TextDetect.h" // STRONGCLASSIFIER, TEXTLINE

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tryzarn {

inline constexpr int32_t kTextureNoMemory = 0xFFFF;
// A binary page busier than this is taken for a textured background.
inline constexpr float kTextureDensity = 0.144f;

// The integer reduction of a page: (min(W, H) + 749) / 750, at most 3 up to 200 dpi and 4 above.
int32_t ReductionFactor(int32_t resolution, int32_t width, int32_t height);
bool IsTextured(float density);

// Reduces the page (rows `rowBytes` apart) by ReductionFactor into `*reduced` and binarises it into
// `*binary` (0 ink), both (W / f) x (H / f) and the caller's to free(); `working` (W x H) receives the
// page's rows. On a textured page the page buffer is overwritten with its smoothed copy (rows of W
// bytes) and binarised again with the orientation binarisation. 0, or kTextureNoMemory with nothing
// handed out.
int32_t texture_background_detection(uint8_t* page, uint8_t* working, int32_t width, int32_t height,
                                     int32_t resolution, int32_t rowBytes, int8_t* textured, int32_t* factor,
                                     uint8_t** reduced, uint8_t** binary);

// The band of a line box (inclusive, clipped to the page) whose darkness across the line is above the
// mean, moved in by at most a sixth of the box's thickness from each side: 0, or -1 for a direction
// other than 0 (rows) or 1 (columns) or without memory (`out` untouched then).
int32_t GetCentLine(const uint8_t* page, int32_t step, int32_t height, const zarn::tagRECT& in,
                    zarn::tagRECT& out, int32_t direction);

// A line's crop widened across the line by a quarter of its thickness, clamped to the W x H page.
zarn::tagRECT WidenAcross(zarn::tagRECT crop, int32_t width, int32_t height, int32_t direction);

// The text detector's scores of each line (boxes in the page reduced by `factor`), cut out of the W x H
// page widened by a quarter of its thickness and scaled to 18 rows: 0, or -1 when a line cannot be
// cut or the direction is neither 0 nor 1 (the lines before it keep their scores).
int32_t TextureAnalysis(const zarn::STRONGCLASSIFIER& detector, const uint8_t* page, int32_t width,
                        int32_t height, zarn::TEXTLINE* const* lines, int32_t count, int32_t factor,
                        int32_t direction);

// The text detector's windows along a strip; a strip narrower or lower than 5 pixels gets none, with
// the line "!!!" on the standard output.
std::vector<zarn::TDWindow> TryTextDetection(const zarn::STRONGCLASSIFIER& model, const uint8_t* pixels,
                                             int32_t width, int32_t height, int32_t& count,
                                             float& meanContrast);
// The text detector of "<folder>/model.dat"; null, with no log line, when the file cannot be opened.
std::unique_ptr<zarn::STRONGCLASSIFIER> TDInit(const std::string& folder);

// The Otsu threshold of a 256-bin histogram of `total` samples (normalised in place); 0 when no
// threshold splits it.
int32_t GlobalOtsu_hist(double* histogram, double total);

} // namespace tryzarn
