// The ruled-line driver: parameters and the table-area record, characters painted out of a copy of
// the colour image and a grey image made from it, then dotted lines, candidates, cell lines, ruled
// lines and pseudo lines in that order. All work of the call is freed on every path.
#include "tables/pipeline/ExtractKeisen.h"

#include "glyphread/Memory.h"
#include "tables/pipeline/CandParam.h"
#include "tables/pipeline/CellLine.h"
#include "tables/pipeline/DottedNew.h"
#include "tables/pipeline/EkLabeling.h"
#include "tables/pipeline/EraseChar.h"
#include "tables/pipeline/GetCandidate.h"
#include "tables/pipeline/PseudoLine.h"
#include "tables/pipeline/RuledLine.h"

#include <cstddef>
#include <cstring>

// Each stage runs only if the one before returned 0, and its code becomes the result. Lines
// already appended stay in the caller's arrays when a later stage fails.
extern "C" int32_t ExtractKeisen(const HR_IMAGE_INFO* info, int32_t* horzCount, HR_RULEDLINE** horz,
                                 int32_t* vertCount, HR_RULEDLINE** vert) {
    if (!info || !horzCount || !horz || !vertCount || !vert || !info->colorImage || !info->monoImage ||
        !info->binImage || !info->nibInfo || info->width <= 0 || info->height <= 0)
        return 2;
    // A shallow copy: its image pointers are redirected below while the caller's record keeps its
    // own. The other pointers are still shared.
    HR_IMAGE_INFO priv = *info;
    EK_LABEL_INFO chars{}, comps{}, hc{}, vc{};
    EK_CELL_LINE_INFO hcl{}, vcl{};
    EK_TRIM_EDGE_MASK_INFO mask{};
    EK_CAND_PARAM p;
    const size_t colourBytes = size_t(info->height) * info->colorLineBytes;
    const size_t greyBytes = size_t(info->height) * info->grayLineBytes;
    // One zeroed block holds four parts in a row: two of colour size, then the zone marks and the
    // grey image. A single free releases them all, and none may be used after it.
    auto* buffer = static_cast<uint8_t*>(GR_CALLOC(2 * (colourBytes + greyBytes), 1));
    int32_t rc = 0;
    do {
        if (!buffer) {
            rc = 1;
            break;
        }
        uint8_t* colour = buffer;
        uint8_t* colour2 = colour + colourBytes;
        uint8_t* zone = colour2 + colourBytes;
        uint8_t* grey = zone + greyBytes;
        EkSetCandParam(info, &p);
        rc = EkSetTrimEdgeMask(info, &mask);
        if (rc != 0) break;
        std::memcpy(colour, info->colorImage, colourBytes);
        rc = EkEraseChar(info, colour, colour2, &chars, &comps, zone, 0, 0, &p);
        if (rc != 0) break;
        for (int y = 0; y < info->height; ++y)
            for (int x = 0; x < info->width; ++x) {
                const uint8_t* c = colour + std::ptrdiff_t(y) * info->colorLineBytes + 3 * x;
                // The weights add up to 1024, so the shift by 10 divides exactly and 255 in all
                // three bytes stays 255. Adding 512 rounds: 255 in the middle byte alone gives
                // 150. The byte with weight 306, red, is the third.
                grey[std::ptrdiff_t(y) * info->grayLineBytes + x] =
                    uint8_t((306 * c[2] + 601 * c[1] + 117 * c[0] + 512) >> 10);
            }
        priv.colorImage = colour;
        priv.grayImage = grey;
        // The dotted lines must come first, because the candidate search below is given the lines
        // found so far.
        rc = ExtractTensenNew(&priv, &comps, horzCount, horz, vertCount, vert, &mask, zone, &p);
        if (rc != 0) break;
        rc = EkGetCandidate(&priv, &chars, &hc, &vc, *horz, *horzCount, *vert, *vertCount, &p, &mask, zone,
                            nullptr, 0);
        if (rc != 0) break;
        // With no candidates in one direction the call ends with 0, keeping the dotted lines and
        // skipping the pseudo lines.
        if (hc.count == 0 || vc.count == 0 || !hc.map || !vc.map) break;
        // The cell line records only point at hc and vc, which must stay valid until both later
        // stages are done.
        hcl.labels = &hc;
        vcl.labels = &vc;
        rc = EkGetCellLine(&priv, &hcl, &vcl, &mask, &p);
        if (rc != 0) break;
        rc = EkMakeRuledLine(&hcl, &vcl, horzCount, horz, vertCount, vert, &priv, &info->area, &p);
        if (rc != 0) break;
        // The horizontal lines go in by value and the vertical ones by address, so only the
        // vertical array can grow here.
        rc = EkMakePseudoLine(*horzCount, *horz, vertCount, vert, &mask, &p);
    } while (false);
    // All records were zeroed at their declaration, so those of stages never reached can be
    // released as well.
    if (buffer) GR_FREE(buffer);
    EkFreeLabelInfo(&chars);
    EkFreeLabelInfo(&comps);
    EkFreeLabelInfo(&hc);
    EkFreeLabelInfo(&vc);
    EkFreeCellLine(&hcl);
    EkFreeCellLine(&vcl);
    EkFreeTrimEdgeMask(&mask);
    return rc;
}
