// The orientation driver: one grey page's direction from its text lines, read first as dark text on a
// light ground and, when that leaves the page unclear, once more inverted.
#pragma once

#include "Engine.h"

#include <cstdint>

namespace tryzarn {

// Statuses of a detection.
inline constexpr int32_t kNoMemory = 0xFFFF;
inline constexpr int32_t kNoiseFailed = 0xFFFE;
inline constexpr int32_t kLineMismatch = -10000;
// Score of a pass or page without a reading.
inline constexpr int32_t kNoScore = 10000;

// What a detection found; fields a run does not reach stay 0.
struct AD_OUTPUT {
    int32_t dominant;
    int32_t unused;
    int32_t best_score;
    float best_margin;
    int32_t direction;
    int32_t lines_pos;
    int32_t lines_neg;
    int32_t method1_count;
    int32_t method2_count;
    int32_t method3_count;
    int32_t language_pos;
    int32_t language_neg;
    int32_t group_pos;
    int32_t group_neg;
};

// The lines of one pass up to the language vote.
struct PassLines {
    int32_t status = 0;    // non-zero ends the run with it
    int32_t selected = 0;  // selected lines, both directions
    int32_t usable = 0;    // merged lines of non-zero weight
    int32_t language = -1; // class of the script model
    int32_t hint = -1;     // direction a directional language gives
    int32_t group = -1;
    int32_t dominant = -1;   // writing direction of most lines: 0 across, 1 in columns, -1 undecided
    int32_t methods[3] = {}; // lines cut by each of the line-image methods (the positive pass)
};

// The reading of a pass's best lines in four directions.
struct PassReading {
    int32_t usable = 0; // the pass's usable lines, lowered for lines that could not be read
    int32_t direction = -1;
    int32_t bestScore = -1;
    float bestMargin = -2.0f;
    int32_t recognised = -1; // lines read
};

// The steps of a run on one page, behind which the driver decides.
class PageSteps {
public:
    virtual ~PageSteps() = default;
    // Number of classes of the script model.
    virtual int32_t Classes() const = 0;
    // Reduction and binarisation of the page: 0 or a status that ends the run.
    virtual int32_t Prepare() = 0;
    // Labelling to the language vote, for the page as given or inverted.
    virtual PassLines FindLines(bool negative) = 0;
    // Inverts the working images and binarises them again: 0 or a status that ends the run.
    virtual int32_t Invert() = 0;
    // Direction recognition of the pass's lines.
    virtual PassReading Read(bool negative, const PassLines& lines) = 0;
    // The direction paragraph alignment gives over the candidate lines of both passes: 0 or a status.
    virtual int32_t Alignment(int32_t* direction) = 0;
};

// Runs the decisions of a detection over its steps into `out` (cleared first).
int32_t RunDetection(PageSteps& steps, AD_OUTPUT& out);

// The page direction of an 8-bit grey page (rows `rowBytes` apart): 0, kNoiseFailed (no usable
// components after noise removal, the direction stays -1), kNoMemory or another failure status.
// The direction, score, margin and both script classes are written whatever the status.
int32_t auto_page_direction_detection_Helvo1(EngineSet* engines, uint8_t* page, const uint8_t* second,
                                             int32_t width, int32_t height, int32_t rowBytes,
                                             int32_t resolution, int32_t* direction, int32_t* bestScore,
                                             float* bestMargin, uint32_t* timers, const char* debug1,
                                             const char* debug2, int32_t* horizontalClass,
                                             int32_t* verticalClass);

} // namespace tryzarn
