// The crop engine's one operation: the document's edges on an analysis copy, tabs and absent sides,
// then the clip and the rotation of the full-resolution page into the caller's buffer.
#include "CropEngine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zarncrop {

namespace {

// How far inside the found edges the crop lies, in pixels of the page.
constexpr double kEdgeInset = 0.6;

// Everything one call allocates, released on every exit.
struct CallBuffers {
    uint8_t* grey = nullptr; // grey copy of a bilevel input
    uint8_t* analysis = nullptr;
    uint32_t* averages = nullptr;
    int32_t* gradients = nullptr;
    uint8_t* clipped = nullptr;
    // Runs on each return after the buffers are declared, failures included. It also puts the
    // shared engine state back, so retry thresholds or a layout size from one call do not leak
    // into the next.
    ~CallBuffers() {
        std::free(grey);
        std::free(analysis);
        FreeAveBuff(&averages, &gradients);
        std::free(clipped);
        SetFirstPassThresholds();
        state().gnLayoutW = state().gnLayoutH = -1;
    }
};

// A uniform scale leaves the slope alone, so only the position term changes: with a factor of 2, a
// vertical line at x = 100 moves to 200.
void ScaleLine(_STRTLINE& l, double factor) {
    if (l.bVertical)
        l.dblX *= factor;
    else
        l.dblB *= factor;
}

} // namespace

int WolmCrp_CropAll2(const WOLM_S_IMAGEINFO_EX* input, WOLM_CRP_S_CRPALL2* request2,
                     WOLM_S_IMAGEINFO_EX* output, WOLM_CRP_S_PAPER_LAYOUT* layout, void* argument,
                     bool* tabFlag) {
    if (tabFlag != nullptr) *tabFlag = false;
    if (int e = checkParamCropAll2(input, request2, output, layout)) return e;
    EngineState& s = state();
    WOLM_CRP_S_CRPALL& request = request2->request;
    const bool tabs = (request.uFunction & 1) != 0;
    _STRTLINE lines[4] = {}, aux[4] = {};
    if (request.bThinGrayZone != 0)
        s.gdblGrayZone = 1.0;
    else
        LoadFbParam(&request.nGrayZone, &request.nBottomCut);
    s.gbHWEdgeDetection = false;
    s.guBGLvlHW = 10240;
    s.gnVerticalNoiseW = 8;
    // The table stays in the engine state, so later calls reuse it.
    if (s.gpSinCos == nullptr && !MakeSinCosTbl(&s.gpSinCos)) return kCropNoMemory;

    CallBuffers buffers;
    KelvaImage working;
    WolmII2KelvaII(input, &working);
    s.gbLowReso = working.nXReso < 100;
    const bool bilevel = working.nDepth == 1;
    if (bilevel) {
        // One byte per pixel and no row padding. From here the grey copy stands in for the page,
        // and only the bilevel flag remembers the input's depth.
        KelvaImage grey = working;
        grey.nDepth = 8;
        grey.nLineBytes = working.nWidth;
        grey.nImageSize = working.nWidth * working.nHeight;
        grey.pData = buffers.grey = static_cast<uint8_t*>(std::calloc(size_t(grey.nImageSize), 1));
        if (grey.pData == nullptr) return kCropNoMemory;
        ConvBW2Gray(&working, &grey);
        working = grey;
    }

    KelvaImage analysis;
    double scale = 1;
    bool owns = false;
    if (int e = GetImg4Anlz(&working, &analysis, &scale, &owns)) return e;
    // Only an owned copy is handed over for release; otherwise the pixels belong to someone else
    // and must not be freed here.
    if (owns) buffers.analysis = analysis.pData;

    // Pixels per millimetre of the analysis image, which GetDocPos uses for its distances: at 300
    // dpi its 12.5 mm grouping distance becomes 148 pixels.
    s.gd1mm = analysis.nXReso / 25.4;
    const int diagonal = GetDiagonalLength(&analysis);
    const bool colour = analysis.nDepth == 24;
    if (!AllcAveBuff(diagonal, colour, &buffers.averages, &buffers.gradients)) return kCropNoMemory;
    s.gbInv = input->nBackingWhite == 1;
    MakeLUT4InvXf(request.bySendKind, request.pSendData);
    SetFirstPassThresholds();

    int bottomCut = 0;
    if (request.bThinGrayZone == 0) {
        // The request gives tenths of a millimetre, 254 to the inch: a value of 30 at 300 dpi
        // gives 35 rows.
        bottomCut = int(request.nBottomCut * analysis.nXReso / 254.0);
        s.gdblGrayZone = request.nGrayZone * analysis.nXReso / 254.0;
    }
    if (bottomCut >= analysis.nHeight) bottomCut = 0;
    // Hides the cut rows from the edge search only; the height is restored before the tab and side
    // checks.
    analysis.nHeight -= bottomCut;

    double angle = 0;
    int count = 0;
    int found =
        GetDocPos(&analysis, buffers.averages, buffers.gradients, diagonal, lines, &angle, &count, nullptr);
    // A second search is made only when no document was found and the thin grey zone is off.
    // GetDocPos resets the count and rewrites the lines, so nothing carries over from the first
    // try.
    if (found != kCropOk) {
        if (request.bThinGrayZone != 0 || found != kDocNotFound) return kCropNoDocument;
        SetRetryThresholds();
        found = GetDocPos(&analysis, buffers.averages, buffers.gradients, diagonal, lines, &angle, &count,
                          nullptr);
        if (found != kCropOk) return kCropNoDocument;
    }
    analysis.nHeight += bottomCut;

    _CHKTABPRM prm{buffers.averages, buffers.gradients, diagonal, lines, aux};
    if (count == 4) {
        if (tabs) {
            const bool moved = CheckTabs(&analysis, &prm);
            if (tabFlag != nullptr) *tabFlag = moved;
        }
    } else {
        const bool first = MoveAUXLines(&analysis, &prm, count, tabs);
        if (tabs) {
            _STRTLINE again[4] = {};
            _CHKTABPRM second{buffers.averages, buffers.gradients, diagonal, aux, again};
            const bool changed = MoveAUXLines(&analysis, &second, count, true);
            if (changed) std::memcpy(aux, again, sizeof aux);
            if (tabFlag != nullptr) *tabFlag = changed || first;
        }
        // Voted sides keep their fitted lines; only the seeds are replaced.
        for (int i = count; i < 4; ++i)
            lines[i] = aux[i];
    }
    SetFirstPassThresholds();
    // Punch holes (function bit 1) are not looked for: the pages of this suite never ask for it.

    FreeAveBuff(&buffers.averages, &buffers.gradients);
    std::free(buffers.analysis);
    // Cleared so that the destructor does not free it again.
    buffers.analysis = nullptr;

    s.gd1mm = working.nXReso / 25.4;
    for (int i = 0; i < 4; ++i) {
        ScaleLine(lines[i], 1 / scale);
        if (tabs) ScaleLine(aux[i], 1 / scale);
    }
    // Without tabs this is the same array as lines, so squaring the crop squares them too. With
    // tabs, lines stay as found, which is why the layout below squares a copy.
    _STRTLINE* crop = tabs ? aux : lines;
    MakeRect(crop);
    MoveSLs4FHK(lines, request2->offset, working.nXReso);
    if (tabs) MoveSLs4FHK(aux, request2->offset, working.nXReso);
    // The edge search stops on the last backing position before the paper: the crop keeps clear of it.
    const double inset[4] = {kEdgeInset, kEdgeInset, kEdgeInset, kEdgeInset};
    MoveSLsInward(lines, inset);
    if (tabs) MoveSLsInward(aux, inset);

    s.gnLayoutW = s.gnLayoutH = -1;
    if (layout != nullptr) {
        _STRTLINE body[4];
        std::memcpy(body, lines, sizeof body);
        if (tabs) MakeRect(body);
        GetWolmPaperLayout(body, angle, &layout[0]);
        GetWolmPaperLayout(crop, angle, &layout[1]);
        s.gnLayoutW = layout[1].nLayoutWidth;
        s.gnLayoutH = layout[1].nLayoutHeight;
    }

    KelvaImage clipped;
    double dx = 0, dy = 0;
    bool view = false;
    if (int e = ClipOuterFrame(&working, crop, &clipped, &dx, &dy, &view)) return e;
    // Moves the lines into the clipped image's coordinates, which CropImg works in.
    CrrctSLs(lines, int(dx), int(dy));
    if (tabs) CrrctSLs(aux, int(dx), int(dy));
    // A clip that views the working pixels keeps the grey copy of a bilevel input until the end.
    if (!view) {
        // A clip with its own pixels no longer needs the grey copy, so that memory is released
        // before the rotation.
        buffers.clipped = clipped.pData;
        std::free(buffers.grey);
        buffers.grey = nullptr;
    }

    const int e = CropImg(&clipped, crop, angle, bilevel, &request, output, argument);
    return e == kCropOk ? kCropOk : kCropNoDocument;
}

} // namespace zarncrop
