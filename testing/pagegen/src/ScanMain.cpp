// qvpagegen's scan mode: qvpagegen OUTDIR --scan N [--seed S] [--kind KIND] [--dpi D] [--side SIDE]
//                                         [--real] [--colour] [--text-set] [--blocks B]
// writes OUTDIR/scan-NNN.jpg and OUTDIR/scan-NNN.json, page n of kind KIND (default: the kinds in
// turn) with seed S + n, as JPEG of the side kind SIDE (rgb, grey or bw; default: the page's own).
// --real gives the pages the further shapes of real scans (faces, sizes, grey and colour sides);
// --colour prints every page in colour, handed over as a colour JPEG; --text-set makes the pages of the
// text set (textSetLayout: the text kinds in turn, each in the four turns, grey JPEG); --blocks 2 sets
// Japanese rows in two columns and Japanese columns in two blocks.

#include "ScanMain.h"

#include "qv/pagegen/ScanPage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv::pagegen {

int scanMain(int argc, char** argv) {
    const std::string out = argv[1];
    int count = 0, dpi = 300, blocks = 0;
    uint32_t seed = 1;
    std::optional<ScanKind> kind;
    std::optional<SideKind> side;
    bool real = false, colour = false, textSet = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--text-set") {
            textSet = true;
            continue;
        }
        if (a == "--real" || a == "--colour") {
            (a == "--real" ? real : colour) = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[++i] : "";
        if (a == "--scan")
            count = std::atoi(value);
        else if (a == "--seed")
            seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        else if (a == "--dpi")
            dpi = std::atoi(value);
        else if (a == "--blocks" && (blocks = std::atoi(value)) >= 1 && blocks <= 2)
            continue;
        else if (a == "--kind" && (kind = scanKindFromName(value)))
            continue;
        else if (a == "--side" && (side = sideKindFromName(value)))
            continue;
        else {
            std::fprintf(stderr, "unusable option %s %s in scan mode\n", a.c_str(), value);
            return 2;
        }
    }
    if (count <= 0) {
        std::fprintf(stderr, "--scan needs a page count\n");
        return 2;
    }
    for (int n = 0; n < count; ++n) {
        const ScanKind k = kind ? *kind : scanKindOfPage(n);
        ScanLayout layout = textSet ? textSetLayout(n, seed + static_cast<uint32_t>(n))
                            : real  ? realScanLayout(k, seed + static_cast<uint32_t>(n))
                                    : scanLayout(k, seed + static_cast<uint32_t>(n));
        layout.dpi = dpi;
        if (side) layout.side = *side;
        if (colour) layout.colour = true;
        if (blocks > 0) layout.blocks = blocks;
        std::string error;
        const auto page = renderScan(layout, &error);
        char name[32];
        std::snprintf(name, sizeof name, "/scan-%03d", n);
        if (!page || !writeScan(*page, out + name, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace qv::pagegen
