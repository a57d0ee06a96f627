// qvpagegen: renders test pages with their truth.
//   qvpagegen OUTDIR [--count N] [--dpi D] [--max-angle A] [--cjk] [--mixed] [--vertical] [--seed S]
//                    [--random-han] [--chinese] [--script NAME] [--jpeg] [--feed] [--blank K]...
//                    [--cjk-page K]... [--carrier] [--side rgb|grey|bw]
// writes OUTDIR/page-NNN.pgm and OUTDIR/page-NNN.json, the angles spread evenly over +-A degrees.
// Japanese pages carry running text from the installed Japanese message catalogues; --random-han
// gives them random Han characters instead, --chinese running Chinese text. --script sets the
// script of every page: latin, cjk, cyrillic, korean, arabic (right to left) or thai.
// --jpeg writes colour JPEG files in place of the grey maps, --side KIND JPEG files of that kind (rgb:
// colour, grey: one grey channel, bw: black and white in one grey channel); --mixed alternates Latin and
// Japanese pages; --cjk-page K makes page K (counted from 0) a Japanese page and every other one Latin;
// --feed names the pages as the sides of sheets, sheet-NNN-1 (front) and sheet-NNN-2 (back);
// --blank K makes page K (counted from 0) an empty side; --backing MM puts every page on a scanner's
// darker backing, MM millimetres of it on each side; --carrier puts every page into a carrier sheet,
// whose vertical mark line is at the left on even pages (fronts) and at the right on odd ones (backs).
// qvpagegen OUTDIR --scan N ... writes degraded scans with their truth (see ScanMain.cpp).
// qvpagegen OUTDIR --book ... writes opened books under an overhead camera (see BookMain.cpp).
// qvpagegen OUTDIR --halves N ... writes the two halves of large sheets (see HalvesMain.cpp).

#include "BookMain.h"
#include "HalvesMain.h"
#include "ScanMain.h"
#include "qv/pagegen/PageGen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s OUTDIR [--count N] [--dpi D] [--max-angle A] [--cjk] [--mixed] "
                     "[--vertical] [--seed S] [--random-han] [--chinese] [--script NAME] [--jpeg] [--feed] "
                     "[--blank K]... [--cjk-page K]... [--backing MM] [--carrier] [--side rgb|grey|bw]\n",
                     argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--scan") == 0) return qv::pagegen::scanMain(argc, argv);
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--book") == 0) return qv::pagegen::bookMain(argc, argv);
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--halves") == 0) return qv::pagegen::halvesMain(argc, argv);
    const std::string out = argv[1];
    qv::pagegen::PageLayout layout;
    int count = 1;
    double maxAngle = 9.5;
    bool jpeg = false, feed = false, mixed = false, carrier = false;
    qv::pagegen::SideKind side = qv::pagegen::SideKind::Rgb;
    double backingMm = 0;
    std::set<int> blanks, cjkPages;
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
        else if (a == "--random-han")
            layout.cjkText = qv::pagegen::CjkText::RandomHan;
        else if (a == "--chinese")
            layout.cjkText = qv::pagegen::CjkText::Chinese;
        else if (a == "--script") {
            const std::string name = next();
            const auto script = qv::pagegen::scriptFromName(name);
            if (!script) {
                std::fprintf(stderr, "unknown script %s\n", name.c_str());
                return 2;
            }
            layout.script = *script;
        } else if (a == "--mixed")
            mixed = true;
        else if (a == "--jpeg")
            jpeg = true;
        else if (a == "--side") {
            const std::string name = next();
            const auto kind = qv::pagegen::sideKindFromName(name);
            if (!kind) {
                std::fprintf(stderr, "unknown side kind %s\n", name.c_str());
                return 2;
            }
            side = *kind;
            jpeg = true;
        } else if (a == "--feed")
            feed = true;
        else if (a == "--carrier")
            carrier = true;
        else if (a == "--backing")
            backingMm = std::atof(next());
        else if (a == "--blank")
            blanks.insert(std::atoi(next()));
        else if (a == "--cjk-page")
            cjkPages.insert(std::atoi(next()));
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
    const qv::pagegen::Script firstScript = layout.script;
    for (int n = 0; n < count; ++n) {
        layout.angleDeg = count == 1 ? 0.0 : -maxAngle + 2 * maxAngle * n / (count - 1);
        if (!cjkPages.empty())
            layout.script = cjkPages.count(n) ? qv::pagegen::Script::Cjk : qv::pagegen::Script::Latin;
        else if (mixed)
            layout.script = n % 2 == 0 ? qv::pagegen::Script::Latin : qv::pagegen::Script::Cjk;
        else
            layout.script = firstScript;
        std::string err;
        std::optional<qv::pagegen::Page> page;
        if (blanks.count(n))
            page = qv::pagegen::blankPage(layout.widthPx, layout.heightPx, layout.dpi, layout.seed);
        else
            page = qv::pagegen::render(layout, &err);
        char name[48];
        if (feed)
            std::snprintf(name, sizeof name, "/sheet-%03d-%d", n / 2 + 1, n % 2 + 1);
        else
            std::snprintf(name, sizeof name, "/page-%03d", n);
        if (page && carrier) page = qv::pagegen::carrierSide(*page, n % 2 == 1);
        if (page && backingMm > 0)
            page = qv::pagegen::onBacking(*page, static_cast<int>(backingMm * layout.dpi / 25.4), 70,
                                          layout.seed);
        bool ok = page.has_value();
        if (ok && jpeg) {
            ok = qv::pagegen::writeJpeg(*page, out + name + ".jpg", 90, &err, side);
            if (ok) {
                std::FILE* f = std::fopen((out + name + ".json").c_str(), "wb");
                const std::string truth = page->truthJson();
                ok = f && std::fwrite(truth.data(), 1, truth.size(), f) == truth.size();
                if (f && std::fclose(f) != 0) ok = false;
                if (!ok) err = "cannot write " + out + name + ".json";
            }
        } else if (ok) {
            ok = qv::pagegen::writePage(*page, out + name, &err);
        }
        if (!ok) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
        ++layout.seed;
    }
    return 0;
}
