// qvpagegen OUTDIR --halves N [--dpi D] [--paper a3|b4] [--case K] [--unrelated] [--seed S]
//                             [--max-shift MM] [--max-skew DEG] [--max-scale F] [--backing MM]
// writes OUTDIR/halves-NNN-1.jpg, OUTDIR/halves-NNN-2.jpg and OUTDIR/halves-NNN.json: N pairs of the
// halves of a large sheet on a scanner's backing, with their truth. Pair n takes seed S + n and the
// order and turn case n % 4 (0: left first; 1: the right half turned; 2: the right half first, the left
// half turned; 3: the right half first), or case K for every pair. --unrelated makes the second file a
// half of another sheet.
#include "HalvesMain.h"

#include "qv/pagegen/SheetHalves.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv::pagegen {

int halvesMain(int argc, char** argv) {
    const std::string out = argv[1];
    SheetHalvesLayout layout;
    int count = 0, fixedCase = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--unrelated") {
            layout.unrelated = true;
            continue;
        }
        const std::string value = i + 1 < argc ? argv[++i] : "";
        if (a == "--halves")
            count = std::atoi(value.c_str());
        else if (a == "--dpi")
            layout.dpi = std::atoi(value.c_str());
        else if (a == "--seed")
            layout.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (a == "--case" && value.size() == 1 && value[0] >= '0' && value[0] <= '3')
            fixedCase = value[0] - '0';
        else if (a == "--max-shift")
            layout.maxShiftMm = std::atof(value.c_str());
        else if (a == "--max-skew")
            layout.maxSkewDeg = std::atof(value.c_str());
        else if (a == "--max-scale")
            layout.maxScale = std::atof(value.c_str());
        else if (a == "--backing")
            layout.backingMm = std::atof(value.c_str());
        else if (a == "--paper" && sheetPaperFromName(value))
            layout.paper = *sheetPaperFromName(value);
        else {
            std::fprintf(stderr, "unusable option %s %s in halves mode\n", a.c_str(), value.c_str());
            return 2;
        }
    }
    if (count <= 0) {
        std::fprintf(stderr, "--halves needs a pair count\n");
        return 2;
    }
    const uint32_t seed = layout.seed;
    for (int n = 0; n < count; ++n) {
        SheetHalvesLayout l = layout;
        l.seed = seed + static_cast<uint32_t>(n);
        l.order = static_cast<HalvesCase>(fixedCase >= 0 ? fixedCase : n % 4);
        std::string error;
        const auto halves = renderSheetHalves(l, &error);
        char name[32];
        std::snprintf(name, sizeof name, "/halves-%03d", n);
        if (!halves || !writeSheetHalves(*halves, out + name, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace qv::pagegen
