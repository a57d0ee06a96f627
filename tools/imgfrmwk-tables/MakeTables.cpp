// Writes the image framework's tone tables and per-model colour-table data into a folder:
//   Docmode.gmm, CSNmlMode.gmm, CSDocMode.gmm, Bizmode.gmm   768 bytes, three 256-entry channels
//   CscLutTbl_<model>.csv                                    4913 lines of the 17 x 17 x 17 grid:
//                                                            "i,j,k,r,g,b", first index slowest
// The document tables hold the identity (the framework reshapes them as it reads them), the others a
// plain 1.8 gamma; the colour data maps each grid point to itself, with a small per-model warmth.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

bool WriteTable(const std::string& path, double gamma) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    unsigned char table[768];
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 256; ++j)
            table[c * 256 + j] = static_cast<unsigned char>(255.0 * std::pow(j / 255.0, 1.0 / gamma) + 0.5);
    const bool ok = std::fwrite(table, 1, sizeof table, f) == sizeof table;
    return std::fclose(f) == 0 && ok;
}

bool WriteCube(const std::string& path, int warmth) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
            for (int k = 0; k < 17; ++k) {
                const int r = std::min(255, 16 * i), g = std::min(255, 16 * j), b = std::min(255, 16 * k);
                const int rr = std::clamp(r + (r > 0 && r < 240 ? warmth : 0), 0, 255);
                const int bb = std::clamp(b - (b > 0 && b < 240 ? warmth : 0), 0, 255);
                std::fprintf(f, "%d,%d,%d,%d,%d,%d\n", i, j, k, rr, g, bb);
            }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    bool ok = WriteTable(out + "/Docmode.gmm", 1.0) && WriteTable(out + "/CSDocMode.gmm", 1.0) &&
              WriteTable(out + "/CSNmlMode.gmm", 1.8) && WriteTable(out + "/Bizmode.gmm", 1.8);
    const struct {
        const char* name;
        int warmth;
    } cubes[] = {{"Kestrel", 1}, {"CondorB", 1}, {"Falcon", 2}, {"Heroni", 0}, {"Finch", 1},
                 {"Finchi", 1},  {"Robin", 2},   {"Plover", 1}, {"Osprey", 0}, {"Raven", 0}};
    for (const auto& cube : cubes)
        ok = ok && WriteCube(out + "/CscLutTbl_" + cube.name + ".csv", cube.warmth);
    if (!ok) std::fprintf(stderr, "cannot write the tables into %s\n", out.c_str());
    return ok ? 0 : 1;
}
