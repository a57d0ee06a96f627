// qvpagegen OUTDIR --book [--count N] [--dpi D] [--sag MM] [--tilt DEG] [--spline] [--mixed-profiles]
//                         [--page-mm W H] [--seed S] [--stack MM] [--sheet] [--cut-edges MM]
// writes OUTDIR/spread-NNN.jpg and OUTDIR/spread-NNN.json: opened books under an overhead camera with
// their truth. With --count above 1 the sag runs evenly from 0 to MM and the tilt alternates between
// +DEG and -DEG; --mixed-profiles alternates cylinder and spline pages. --stack lays the pages on a page
// stack MM high, its edges seen in a band beyond the head and the outer edges. --sheet renders one curled
// sheet of the page width instead; --cut-edges ends the picture MM inside the outer edges.
#include "BookMain.h"

#include "qv/pagegen/BookSpread.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv::pagegen {

int bookMain(int argc, char** argv) {
    const std::string out = argv[1];
    BookSpreadLayout layout;
    int count = 1;
    bool mixed = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : "0"; };
        if (a == "--book")
            continue;
        else if (a == "--count")
            count = std::atoi(next());
        else if (a == "--dpi")
            layout.dpi = std::atoi(next());
        else if (a == "--sag")
            layout.sagMm = std::atof(next());
        else if (a == "--tilt")
            layout.tiltDeg = std::atof(next());
        else if (a == "--spline")
            layout.profile = BookProfile::Spline;
        else if (a == "--mixed-profiles")
            mixed = true;
        else if (a == "--page-mm") {
            layout.pageWidthMm = std::atof(next());
            layout.pageHeightMm = std::atof(next());
        } else if (a == "--sheet")
            layout.sheet = true;
        else if (a == "--cut-edges")
            layout.outerCutMm = std::atof(next());
        else if (a == "--seed")
            layout.seed = static_cast<uint32_t>(std::strtoul(next(), nullptr, 10));
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const double maxSag = layout.sagMm, tilt = layout.tiltDeg;
    const BookProfile profile = layout.profile;
    for (int n = 0; n < count; ++n) {
        BookSpreadLayout l = layout;
        if (count > 1) {
            l.sagMm = maxSag * n / (count - 1);
            l.tiltDeg = n % 2 == 0 ? tilt : -tilt;
        }
        if (mixed)
            l.profile = n % 2 == 0 ? BookProfile::Cylinder : BookProfile::Spline;
        else
            l.profile = profile;
        l.seed = layout.seed + uint32_t(n);
        std::string err;
        const std::optional<BookSpread> spread = renderBookSpread(l, &err);
        char name[32];
        std::snprintf(name, sizeof name, "/spread-%03d", n);
        if (!spread || !writeBookSpread(*spread, out + name, &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace qv::pagegen
