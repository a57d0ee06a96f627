// Layout analysis: one page bitmap becomes the domain list of a layout structure (text blocks with
// their orientation, figures and separators), worked out on a copy at 400 dpi in four phases.
#pragma once

#include "api/layout/LayoutDomains.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#include <stdint.h>

// Phases of the analysis.
#define LAYOUT_PHASE_NORMALISE 1
#define LAYOUT_PHASE_SEGMENT 2
#define LAYOUT_PHASE_BASES 4
#define LAYOUT_PHASE_DOMAINS 8
#define LAYOUT_PHASE_ALL 255

// Everything the phases hand on to each other; lives for one call.
struct LayoutWork {
    const VUMOOCR_PAGE* page;
    VUMOOCR_RECOGNIZE_PARAM param;
    VUMOOCR_LAYOUT_STRUCTURE** out;
    int32_t colour; // 1 when the bitmap is not 1-bit
    BITMAPINFO* image1;
    double resolution1;
    BITMAPINFO* image2;
    int32_t magnification2; // 1 when image2 is image1
    // Pointed sets (each allocated by the segmentation or here).
    Elemset* components;       // phase 2: the page's connected components
    Elemset* figureComponents; // colour phase 8: per phase-2 figure, its phase-4 components
    Elemset* colourComponents; // colour phase 4
    Elemset* whiteComponents;  // black-and-white phase 4: components of the white text
    Elemset* baseSets;         // phase 8: per base
    // Sets held in place.
    Elemset elements;       // phase 2
    Elemset colourElements; // colour phase 4
    Elemset textBlocks;     // figures judged to be text
    Elemset whiteText;      // white text judged to be text
    Elemset tree;           // phase 8 output
    // One-bit buffers at 400 dpi (rows of ((width + 31) / 32) x 4 bytes).
    uint8_t* page400;
    uint8_t* colour400;
    uint8_t* inverted400;
    int32_t width400, height400;
    LB* bases;
    uint16_t baseCount;
    BaseContain* contain;
    int32_t containCount;
    int32_t baseSetCount;
    int32_t figureSetCount;
    tagDomainColor** domains;
    uint32_t domainCount;
    VUMOOCR_LAYOUT_STRUCTURE* layout;
};

// The page record of ocr_segment_out: the image, the switch (0 or 1) and labels to use instead of
// labelling the page (null for none).
struct LayoutSegmentPage {
    VUMOOCR_IMAGE image;
    int32_t labelSwitch;
    const LB* labels;
    uint16_t labelCount;
};

GR_BEGIN_C

// A new layout structure with sorted domains into *layout; on failure an error word and a null
// pointer.
GR_API uint32_t ocr_layout_analysis(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                    VUMOOCR_LAYOUT_STRUCTURE** layout);
GR_API uint32_t vumo_ocr_layout_analysis(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                         VUMOOCR_LAYOUT_STRUCTURE** layout);
uint32_t ocr_layout_analysis_bw(LayoutWork* work, int phases);
uint32_t ocr_layout_analysis_color(LayoutWork* work, int phases);
// Thread body: the argument is a LayoutThreadArg.
void* ocr_layout_analysis_Thread(void* argument);
void layout_free_shared_data(LayoutWork* work);
void layout_free_shared_domain(LayoutWork* work);
// The segmentation of a normalised page into its component set and elements.
uint32_t ocr_segment_out(uint8_t mode, VUMOOCR_RESULT_SIZE* header, int32_t flag, Elemset** components,
                         Elemset* elements, int32_t pass, LayoutSegmentPage page);
// Standard-sort order of domain pointers: by top, then by left.
int comp_pos_domain_color(const void* lhs, const void* rhs);

GR_END_C

struct LayoutThreadArg {
    LayoutWork* work;
    int32_t slot;
    uint8_t phases;
    uint32_t result;
};

namespace glyphread::layout {
// Layout threads running in the process (changed under the thread-data lock).
int runningLayoutThreads();
} // namespace glyphread::layout
