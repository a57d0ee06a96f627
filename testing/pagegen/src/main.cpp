// qvpagegen: renders test pages with their truth.
//   qvpagegen OUTDIR [--count N] [--dpi D] [--max-angle A] [--cjk] [--vertical] [--seed S]
// writes OUTDIR/page-NNN.pgm and OUTDIR/page-NNN.json, the angles spread evenly over +-A degrees.

#include "qv/pagegen/PageGen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s OUTDIR [--count N] [--dpi D] [--max-angle A] [--cjk] [--vertical] "
                     "[--seed S]\n",
                     argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    qv::pagegen::PageLayout layout;
    int count = 1;
    double maxAngle = 9.5;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : "0"; };
        if (a == "--count")
            count = std::atoi(next());
        else if (a == "--dpi")
            layout.dpi = std::atoi(next());
        else if (a == "--max-angle")
            maxAngle = std::atof(next());
        else if (a == "--cjk")
            layout.script = qv::pagegen::Script::Cjk;
        else if (a == "--vertical")
            layout.vertical = true;
        else if (a == "--seed")
            layout.seed = static_cast<uint32_t>(std::strtoul(next(), nullptr, 10));
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    layout.widthPx = static_cast<int>(8.27 * layout.dpi);
    layout.heightPx = static_cast<int>(11.69 * layout.dpi);
    for (int n = 0; n < count; ++n) {
        layout.angleDeg = count == 1 ? 0.0 : -maxAngle + 2 * maxAngle * n / (count - 1);
        std::string err;
        auto page = qv::pagegen::render(layout, &err);
        char name[32];
        std::snprintf(name, sizeof name, "/page-%03d", n);
        if (!page || !qv::pagegen::writePage(*page, out + name, &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
        ++layout.seed;
    }
    return 0;
}
