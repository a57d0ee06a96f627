// Makes the layout recogniser's main dictionary from renders of Debian's fonts, measured with the
// recogniser's own features: one record per code, font, shape class and measuring path (in place,
// or enlarged for small characters), its features the mean over the em sizes and its bounds the
// spread of the peaks, sums and differences. The records are written in ascending key order, as
// the recogniser's stage 1 needs.
//
//   qvlayoutrecogdic <output file> [--cache <folder>] [--key <file>]...
//
// With a cache, a dictionary made from the same generator inputs is copied from it.
#include "LineRender.h"
#include "qv/layout/Recog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qv::layoutdic;
namespace recog = qv::layout::recog;

namespace {

// Part of the cache key. The code set and the line heights are not hashed themselves, so a change
// to them needs a new text here or a --key file that covers it; otherwise the old cached
// dictionary is still taken.
constexpr const char* kGeneratorVersion = "layout-recog-dictionary 1";
// Line heights the records are measured at: the smaller ones are enlarged before measuring.
constexpr int kEms[] = {24, 30, 38, 48, 60, 76};

// Gathers the renders of one character in one font that share a shape class and a measuring path.
// The low bounds start above and the high bounds below the values expected, so that the first
// render sets both.
struct Accum {
    int n = 0;
    double bytes[312] = {}; // bytes 4..315
    int colpeakLo = 99, colpeakHi = -1, rowpeakLo = 99, rowpeakHi = -1;
    int sumLo = 1 << 20, sumHi = -(1 << 20), diffLo = 1 << 20, diffHi = -(1 << 20);
    // -1 means no render seen yet, and 2 that the renders disagreed.
    int colgap = -1, rowgap = -1;
    double key = 0;
};

// FNV-1a in 64 bits, wrapping on overflow. The running hash goes in and comes out, so calls can be
// chained over several pieces, and their order matters.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::string cacheKey(const std::vector<std::string>& keys) {
    uint64_t h = fnv(1469598103934665603ull, kGeneratorVersion, std::strlen(kGeneratorVersion));
    for (const std::string& k : keys) {
        // A key file that cannot be read adds its name and no bytes; it is not an error.
        std::ifstream in(k, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        h = fnv(h, k.data(), k.size());
        h = fnv(h, bytes.data(), bytes.size());
    }
    // The fonts by name, size and time (hashing their contents would take longer than making the set).
    for (const Font& f : fonts()) {
        std::error_code ec;
        // With ec a missing font does not throw but yields fixed error values for size and time,
        // so installing it later changes the key.
        const auto size = fs::file_size(f.path, ec);
        const auto time = fs::last_write_time(f.path, ec).time_since_epoch().count();
        h = fnv(h, f.path, std::strlen(f.path));
        h = fnv(h, &size, sizeof size);
        h = fnv(h, &time, sizeof time);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Works font by font and code by code: the renders at all line heights are measured and gathered
// by class and path, then each gathering becomes one record. One character can therefore give
// several records per font, and a height at which it cannot be drawn or measured is simply left
// out of the mean.
std::vector<DICREC> makeRecords() {
    const std::vector<CodeChar> codes = codeSet();
    auto meas = std::make_unique<RECMEASURE>();
    std::vector<DICREC> records;
    int fontsUsed = 0;
    for (const Font& font : fonts()) {
        Renderer renderer(font.path);
        // A single missing font only costs its records; the run fails below when none could be
        // opened.
        if (!renderer.ok()) {
            std::fprintf(stderr, "qvlayoutrecogdic: the font %s is missing; its records are left out\n",
                         font.path);
            continue;
        }
        ++fontsUsed;
        for (const CodeChar& cc : codes) {
            // (shape class, measured in place) → accumulated renders
            std::map<std::pair<int, bool>, Accum> acc;
            for (int em : kEms) {
                Cell cell;
                if (!renderer.render(cc.unicode, em, cell)) continue;
                DICREC p{};
                RECBOX box;
                if (!recog::measureCharacter(cell.bits.data(), cell.stride, 0, 0, cell.width - 1,
                                             cell.height - 1, *meas, p, &box))
                    continue;
                const int cls = recog::specialClass(box.x1 - box.x0 + 1, box.y1 - box.y0 + 1, em);
                // The corners are inclusive, so a difference of 35 means 36 pixels: a box from x =
                // 4 to x = 39 is just wide enough. Both sides have to reach this.
                const bool large = box.x1 - box.x0 >= 35 && box.y1 - box.y0 >= 35;
                // The first render of a class and path creates the entry with its starting values.
                // Renders of different kinds are kept apart because a mean across them would match
                // neither.
                Accum& a = acc[{cls, large}];
                ++a.n;
                const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
                for (int i = 0; i < 312; ++i)
                    a.bytes[i] += bytes[4 + i];
                a.colpeakLo = std::min<int>(a.colpeakLo, p.colpeak_lo);
                a.colpeakHi = std::max<int>(a.colpeakHi, p.colpeak_hi);
                a.rowpeakLo = std::min<int>(a.rowpeakLo, p.rowpeak_lo);
                a.rowpeakHi = std::max<int>(a.rowpeakHi, p.rowpeak_hi);
                a.sumLo = std::min<int>(a.sumLo, p.crosssum_lo);
                a.sumHi = std::max<int>(a.sumHi, p.crosssum_hi);
                a.diffLo = std::min<int>(a.diffLo, p.crossdiff_lo);
                a.diffHi = std::max<int>(a.diffHi, p.crossdiff_hi);
                // The first value is taken over, an equal one keeps it, and a different one turns
                // it into 2 for good: 1, 1, 0 gives 1, 1, 2.
                a.colgap = a.colgap < 0 ? p.colgap : (a.colgap == p.colgap ? a.colgap : 2);
                a.rowgap = a.rowgap < 0 ? p.rowgap : (a.rowgap == p.rowgap ? a.rowgap : 2);
                a.key += p.rowcross_key;
            }
            // An entry exists only once a render has been counted in it, so n is at least 1 in the
            // divisions below.
            for (const auto& [k, a] : acc) {
                DICREC r{};
                r.code[0] = uint8_t(cc.sjis >> 8);
                r.code[1] = uint8_t(cc.sjis & 0xFF);
                r.spflag = uint8_t(k.first);
                r.kind = int8_t(recog::kindOfCode(cc.sjis));
                auto* bytes = reinterpret_cast<uint8_t*>(&r);
                for (int i = 0; i < 312; ++i)
                    bytes[4 + i] = uint8_t(std::lround(a.bytes[i] / a.n));
                // Bounds widened by a step, so that a character near a group's threshold finds its record.
                r.colpeak_lo = int8_t(std::max(0, a.colpeakLo - 1));
                // Peaks stay within 0 to 21 after widening: 4 to 6 becomes 3 to 7, while 0 to 21
                // stays as it is.
                r.colpeak_hi = int8_t(std::min(21, a.colpeakHi + 1));
                r.rowpeak_lo = int8_t(std::max(0, a.rowpeakLo - 1));
                r.rowpeak_hi = int8_t(std::min(21, a.rowpeakHi + 1));
                // Sums and differences are widened by three on each side, without a clamp.
                r.crosssum_lo = int16_t(a.sumLo - 3);
                r.crosssum_hi = int16_t(a.sumHi + 3);
                r.crossdiff_lo = int16_t(a.diffLo - 3);
                r.crossdiff_hi = int16_t(a.diffHi + 3);
                r.colgap = uint8_t(a.colgap);
                r.rowgap = uint8_t(a.rowgap);
                // The sort key is the rounded mean of the renders' keys: 100, 101 and 103 give 304
                // / 3, so 101.
                r.rowcross_key = uint16_t(std::lround(a.key / a.n));
                records.push_back(r);
            }
        }
    }
    if (!fontsUsed)
        throw std::runtime_error(
            "none of the dictionary's fonts is installed (fonts-noto-cjk, fonts-ipaexfont)");
    // Stable, so records with equal keys keep the order of fonts, codes and classes, and the same
    // inputs give the same file.
    std::stable_sort(records.begin(), records.end(),
                     [](const DICREC& a, const DICREC& b) { return a.rowcross_key < b.rowcross_key; });
    return records;
}

// The recogniser's lists are made for at most a tenth of the records per special class and 65 %
// per group; the set is kept within those shares.
void checkLimits(const std::vector<DICREC>& records) {
    const float total = float(records.size() + 1);
    int special[3] = {}, groups[16] = {};
    for (const DICREC& r : records) {
        const int cls = r.spflag & 0x0F;
        if (cls) {
            // The lowest set bit decides, so a class of 3 counts as small, like 1. Special records
            // are counted here only and take no part in the group counts.
            ++special[(cls & 1) ? 0 : (cls & 2) ? 1 : 2];
        } else {
            int g[16];
            // Fills g with the record's groups and returns how many there are. A record may count
            // in more than one, so the group counts need not add up to the number of records.
            const int n = recog::groupsOfRecord(r, g);
            for (int i = 0; i < n; ++i)
                ++groups[g[i]];
        }
    }
    // With 9999 records the total is 10000, so a class may hold 1000 records and the 1001st makes
    // the run fail.
    for (int c = 0; c < 3; ++c)
        if (special[c] > int(0.1f * total))
            throw std::runtime_error("too many special-shape records of one class: " +
                                     std::to_string(special[c]));
    for (int g = 0; g < 16; ++g)
        if (groups[g] > int(0.65f * total))
            throw std::runtime_error("too many records in group " + std::to_string(g) + ": " +
                                     std::to_string(groups[g]));
    std::printf("qvlayoutrecogdic: %zu records; special %d small, %d wide, %d tall; groups", records.size(),
                special[0], special[1], special[2]);
    for (int g : groups)
        std::printf(" %d", g);
    std::printf("\n");
}

void writeDictionary(const std::vector<DICREC>& records, const fs::path& out) {
    // The buffer starts as zeros, so header bytes other than the version at 0 and the count at 48
    // stay zero. Both numbers are in the machine's byte order, and the records follow the header
    // without gaps.
    std::vector<uint8_t> bytes(kRecFileHeaderBytes + records.size() * kRecFileRecordBytes, 0);
    const int32_t version = 1, count = int32_t(records.size());
    std::memcpy(bytes.data(), &version, 4);
    std::memcpy(bytes.data() + 48, &count, 4);
    for (size_t i = 0; i < records.size(); ++i)
        std::memcpy(bytes.data() + kRecFileHeaderBytes + i * kRecFileRecordBytes, &records[i],
                    kRecFileRecordBytes);
    fs::create_directories(out.parent_path());
    // Written beside the target, so that the rename stays on one file system and a reader never
    // meets half a dictionary. The process id keeps two runs from sharing the file.
    const fs::path partial = out.string() + ".partial." + std::to_string(::getpid());
    {
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushed explicitly so that a full disk shows here, before the rename replaces a good
        // dictionary.
        if (!f.flush()) throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvlayoutrecogdic <output file> [--cache <folder>] [--key <file>]...\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::string cache;
    std::vector<std::string> keys;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value, so this is tested before the name; an unknown option in last
        // place is reported as lacking its value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "qvlayoutrecogdic: %s needs a value\n", option.c_str());
            return 2;
        }
        if (option == "--cache")
            cache = argv[++i];
        else if (option == "--key")
            keys.push_back(argv[++i]);
        else {
            std::fprintf(stderr, "qvlayoutrecogdic: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    try {
        // Stays empty without --cache, which is how the end of the run knows there is nothing to
        // store.
        fs::path cached;
        if (!cache.empty()) {
            cached = fs::path(cache) / ("main-" + cacheKey(keys) + ".dic");
            // A hit skips the measuring and the limit check; only a set that passed both is ever
            // stored under this name by the code below.
            if (fs::exists(cached)) {
                fs::create_directories(out.parent_path());
                fs::copy_file(cached, out, fs::copy_options::overwrite_existing);
                std::printf("qvlayoutrecogdic: dictionary taken from the cache %s\n", cached.c_str());
                return 0;
            }
        }
        const std::vector<DICREC> records = makeRecords();
        // Checked before anything is written, so a set beyond the limits leaves the old output
        // file in place.
        checkLimits(records);
        writeDictionary(records, out);
        // The output is complete by now, so storing it is best effort: errors go into ec, the
        // partial file is removed, and the exit code stays 0.
        if (!cached.empty()) {
            std::error_code ec;
            fs::create_directories(cached.parent_path(), ec);
            const fs::path partial = cached.string() + ".partial." + std::to_string(::getpid());
            fs::copy_file(out, partial, fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::rename(partial, cached, ec);
            if (ec) fs::remove(partial, ec);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvlayoutrecogdic: %s\n", e.what());
        return 1;
    }
    return 0;
}
