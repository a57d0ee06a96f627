// Generator of the engine's printed-type table: reads renders of every code of the full Shift-JIS
// code set with the engine over a dictionary set and its MQDF eigenspace, as the text-block pass
// reads a seed, and writes per code the distance statistics of its correct reading: mean, deviation,
// U = the largest distance, T = its 97.5th percentile, in the units of the engine's fixed thresholds
// (the set's distances times a scale measured on the same readings, see scaleOf, which the table
// carries for the engine to apply to what it reads). The renders are drawn with the dictionary
// generator's render code (Render.h): its training fonts at every size of 10 to 14 points (a point
// apart) and 200 to 400 dpi (50 dpi apart), each in its three stroke weights and its sub-pixel steps.
// Each code is read in a fixed sample of those renders, as many at each size; a code has a row when
// at least 20 of its readings are correct. Of those rows the table keeps the ones worth their cost
// (tableOf): a row keeps scribbles read as the code from passing for print, and turns away more of
// the print of fonts the dictionary was not made from than the band's fixed thresholds do. The
// scribbles are the page generator's random-walk marks, read in the same way. The output is a C++
// source compiled into the engine.
//
//   qvprintedtype <dictionary set folder> <output source> [--cache <folder>] [--key <file>]...
//                 [--samples N] [--jobs N]
//
// The table is kept in the cache under a key made of the generator's version, the --key files and
// the set's files, so that it is measured again whenever the dictionaries change. The output is the
// same byte for byte on every run; an output that would not change is not written again.
#include "Render.h"
#include "regions/ryouiki/PrintedType.h"

#include "glyphread/VumoOcr.h"
#include <qv/pagegen/PageGen.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qv::recogdic;

namespace {

// Bump when the table changes for a reason the key files do not show.
constexpr const char* kGeneratorVersion = "printed-type 5";
// The set's files, whose hashes key the cache.
constexpr const char* kSetFiles[9] = {"evec.bin",    "dist.bin",  "basic.dic",   "basic.kanri", "user1.dic",
                                      "user1.kanri", "user2.dic", "user2.kanri", "mqdf.bin"};
constexpr int kPoints[] = {10, 11, 12, 13, 14};
constexpr int kDpis[] = {200, 250, 300, 350, 400};
constexpr size_t kMinSamples = 20;
// The scribbles read for the choice of rows (a seed range of their own), rows per resolution.
constexpr uint32_t kScribbleSeed = 0x5C0000;
constexpr int kScribbleRows = 400;
constexpr int kScribblesPerRow = 25;
// The scribble readings a row must turn away per share of the print it costs for its code to keep
// it (see tableOf).
constexpr double kRowWorth = 16;

struct Reading {
    uint16_t code;     // the code read among the candidates (the true one or its width twin), or 0
    uint16_t distance; // its distance
};

struct Render {
    const Font* font;
    int em, dpi;
    Placement place;
};

// The table's renders by size: at each size every training font in the placements the dictionary
// generator trains with.
using RenderSpace = std::vector<std::vector<Render>>;
RenderSpace renderSpace() {
    RenderSpace out;
    for (int pt : kPoints)
        for (int dpi : kDpis) {
            const int em = int(std::lround(pt * dpi / 72.0));
            std::vector<Render>& size = out.emplace_back();
            for (const Font& f : fonts())
                if (!f.heldOut)
                    for (int t : kThresholds)
                        for (int k = 0; k < kShiftSteps; ++k) {
                            const int step = 64 * k / kShiftSteps;
                            size.push_back({&f, em, dpi, Placement{step, step, t}});
                        }
        }
    return out;
}

uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Marks that are not print: rows of the page generator's random-walk scribbles at the table's
// resolutions and a range of mark heights, each mark read as one character as the hand-written check
// reads a line's character. Their first candidates tell which codes such marks are read as, and at
// what distances.
constexpr int kScribbleRowCount = kScribbleRows * int(std::size(kDpis));
// Row j of them: a resolution and a mark height of its own.
std::vector<Reading> readScribbleRow(int j) {
    const int dpi = kDpis[j / kScribbleRows], row = j % kScribbleRows;
    qv::pagegen::ScribbleLayout layout;
    layout.dpi = dpi;
    layout.count = kScribblesPerRow;
    // Marks of 0.1 to 0.3 inch, as notes written between printed lines are.
    layout.markHeightPx = dpi * (10 + 20 * row / std::max(1, kScribbleRows - 1)) / 100;
    layout.seed = kScribbleSeed + uint32_t(j);
    std::string error;
    const auto marks = qv::pagegen::renderScribbles(layout, &error);
    if (!marks) throw std::runtime_error("scribbles: " + error);
    int rowBytes = 0;
    const std::vector<uint8_t> bits = marks->page.bits(&rowBytes);
    std::vector<Reading> out;
    VUMOOCR_CAND cands[10];
    for (const auto& box : marks->boxes) {
        if (box[2] < box[0] || box[3] < box[1]) continue;
        Ink ink;
        ink.width = box[2] - box[0] + 1;
        ink.height = box[3] - box[1] + 1;
        const int inkBytes = (ink.width + 7) / 8;
        ink.bits.assign(size_t(inkBytes) * size_t(ink.height), 0);
        for (int y = 0; y < ink.height; ++y)
            for (int x = 0; x < ink.width; ++x) {
                const int px = box[0] + x, py = box[1] + y;
                if (bits[size_t(py) * size_t(rowBytes) + size_t(px / 8)] & (0x80 >> (px % 8)))
                    ink.bits[size_t(y) * size_t(inkBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        if (readInk(ink, dpi, cands) && cands[0].code != 0)
            out.push_back(Reading{cands[0].code, cands[0].distance});
    }
    return out;
}

// Reads the sample of codes[i] for every i of this worker (i % jobs == worker): per code the number
// of its readings, then the readings of the renders its fonts draw (at most `samples` of them, the
// sizes in turn, picked by the code alone).
std::vector<Reading> readShare(const std::vector<Code>& codes, const RenderSpace& space,
                               const std::map<const Font*, std::string>& files, size_t samples, int worker,
                               int jobs) {
    std::vector<Reading> out;
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType does not start");
    std::map<const Font*, FT_Face> faces;
    for (const auto& [font, bytes] : files)
        if (!(faces[font] = openFace(lib, bytes)))
            throw std::runtime_error(std::string("bad font ") + font->path);
    VUMOOCR_CAND cands[10];
    for (size_t i = size_t(worker); i < codes.size(); i += size_t(jobs)) {
        const Code& c = codes[i];
        const uint16_t twin = widthTwin(c.code);
        const size_t head = out.size();
        out.push_back(Reading{0, 0});
        // The sizes in turn, each render of a size picked by the code and the turn.
        std::set<std::pair<size_t, size_t>> tried;
        size_t drawn = 0;
        for (uint64_t k = 0; drawn < samples && k < 8 * samples; ++k) {
            const auto& size = space[k % space.size()];
            const size_t r = size_t(mix(uint64_t(c.code) << 32 | uint64_t(c.block) << 24 | k) % size.size());
            if (!tried.insert({k % space.size(), r}).second) continue;
            const Render& render = size[r];
            Ink ink;
            if (!renderInk(faces.at(render.font), c.unicode, c.mark, c.block == kSymbolT, render.em,
                           render.place, ink))
                continue;
            ++drawn;
            Reading reading{0, 0};
            if (readInk(ink, render.dpi, cands))
                for (const VUMOOCR_CAND& k2 : cands)
                    if (k2.code == c.code || k2.code == twin) {
                        reading = Reading{k2.code, k2.distance};
                        break;
                    }
            out.push_back(reading);
        }
        out[head].distance = uint16_t(drawn);
    }
    // Then the scribble rows of this worker, each led by its number of readings.
    for (int j = worker; j < kScribbleRowCount; j += jobs) {
        const std::vector<Reading> row = readScribbleRow(j);
        out.push_back(Reading{0, uint16_t(row.size())});
        out.insert(out.end(), row.begin(), row.end());
    }
    for (auto& [font, face] : faces)
        FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

// The readings of every code, by `jobs` worker processes (the engine reads one character at a time
// in a process), in code order whatever the number of workers.
std::vector<std::vector<Reading>> readAll(const std::vector<Code>& codes, const RenderSpace& space,
                                          size_t samples, int jobs, std::vector<Reading>& scribbles) {
    std::map<const Font*, std::string> files;
    for (const auto& size : space)
        for (const Render& r : size)
            if (!files.count(r.font)) files[r.font] = readFile(r.font->path);
    const fs::path scratch = fs::temp_directory_path() / ("qvprintedtype." + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::vector<pid_t> workers;
    for (int k = 0; k < jobs; ++k) {
        std::fflush(nullptr); // nothing buffered is written twice
        const pid_t pid = ::fork();
        if (pid < 0) throw std::runtime_error("cannot start a worker");
        if (pid == 0) {
            int rc = 0;
            try {
                const std::vector<Reading> share = readShare(codes, space, files, samples, k, jobs);
                std::ofstream out(scratch / std::to_string(k), std::ios::binary);
                out.write(reinterpret_cast<const char*>(share.data()),
                          std::streamsize(share.size() * sizeof(Reading)));
                rc = out ? 0 : 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "qvprintedtype: %s\n", e.what());
                rc = 1;
            }
            std::fflush(nullptr);
            ::_exit(rc);
        }
        workers.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : workers) {
        int status = 0;
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    std::vector<std::vector<Reading>> shares(static_cast<size_t>(jobs));
    for (int k = 0; ok && k < jobs; ++k) {
        const std::string bytes = readFile(scratch / std::to_string(k));
        shares[size_t(k)].resize(bytes.size() / sizeof(Reading));
        std::memcpy(shares[size_t(k)].data(), bytes.data(), shares[size_t(k)].size() * sizeof(Reading));
    }
    fs::remove_all(scratch);
    if (!ok) throw std::runtime_error("a worker failed");
    // Worker k holds codes k, k + jobs, ... one after another, each led by its number of readings.
    std::vector<std::vector<Reading>> all(codes.size());
    std::vector<size_t> at(size_t(jobs), 0);
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto& share = shares[i % size_t(jobs)];
        size_t& p = at[i % size_t(jobs)];
        if (p >= share.size() || p + 1 + share[p].distance > share.size())
            throw std::runtime_error("a worker's readings are cut short");
        const size_t n = share[p].distance;
        all[i].assign(share.begin() + long(p + 1), share.begin() + long(p + 1 + n));
        p += 1 + n;
    }
    for (int j = 0; j < kScribbleRowCount; ++j) {
        const auto& share = shares[size_t(j % jobs)];
        size_t& p = at[size_t(j % jobs)];
        if (p >= share.size() || p + 1 + share[p].distance > share.size())
            throw std::runtime_error("a worker's scribble readings are cut short");
        scribbles.insert(scribbles.end(), share.begin() + long(p + 1),
                         share.begin() + long(p + 1 + share[p].distance));
        p += 1 + share[p].distance;
    }
    return all;
}

// The largest distance the engine's fixed threshold of the code's band takes for printed type.
int64_t fixedThreshold(uint16_t code) {
    DistanceRow key{};
    key.code = code;
    uint32_t low = 0, high = 0xFFFF; // dd_check_katsuji_general is 1 up to the threshold
    if (dd_check_katsuji_general(low, key) != 1) return -1;
    while (low < high) {
        const uint32_t mid = (low + high + 1) / 2;
        if (dd_check_katsuji_general(mid, key) == 1)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// The 97.5th percentile of sorted distances (not empty): the threshold T of a row.
int percentile975(const std::vector<int>& sorted) {
    const size_t n = sorted.size();
    return sorted[std::min(n - 1, size_t(std::ceil(0.975 * double(n))) - 1)];
}

std::vector<DistanceRow> tableOf(const std::vector<std::vector<Reading>>& readings,
                                 const std::vector<Reading>& scribbles) {
    std::map<uint16_t, std::vector<int>> distances;
    std::map<uint16_t, double> cost;
    for (const auto& list : readings)
        for (const Reading& r : list)
            if (r.code) distances[r.code].push_back(r.distance);
    std::vector<DistanceRow> rows;
    for (auto& [code, list] : distances) {
        if (list.size() < kMinSamples) continue;
        std::sort(list.begin(), list.end());
        double sum = 0, squares = 0;
        for (int d : list) {
            sum += d;
            squares += double(d) * d;
        }
        const double n = double(list.size()), mean = sum / n;
        DistanceRow row{};
        row.code = code;
        row.mean = mean;
        row.deviation = std::sqrt(std::max(0.0, squares / n - mean * mean));
        row.upper = list.back();
        row.threshold = percentile975(list);
        rows.push_back(row);
        // The print of a font a fifth further off than the measured ones (as fonts the dictionary
        // was not made from read) that the row would turn away and the fixed threshold would not.
        const int64_t fixed = fixedThreshold(code);
        long lost = 0;
        for (int d : list)
            lost += 6 * int64_t(d) > 5 * int64_t(row.threshold) && 6 * int64_t(d) <= 5 * fixed;
        // A share below one in a hundred counts as one in a hundred.
        cost[code] = std::max(double(lost) / n, 0.01);
    }
    // Which codes keep their rows. A row replaces the fixed thresholds of the code's band, which
    // mostly lie far above the code's printed type: it keeps marks read as the code from passing for
    // print, and costs the print of fonts further off than the measured ones. Each scribble reading
    // counts 2 when the row takes it out of the printed band and 1 when it takes it from printed
    // type into the band, less the same for readings the row lets in; a code keeps its row when the
    // readings it turns away weigh enough against the print it costs. A code whose fixed threshold
    // lies below its measured one and that no scribble is read as keeps its row too: there the fixed
    // threshold would turn its print away.
    std::map<uint16_t, long> turned;
    for (const Reading& r : scribbles) {
        const auto at = std::lower_bound(rows.begin(), rows.end(), r.code,
                                         [](const DistanceRow& a, uint16_t c) { return a.code < c; });
        if (at == rows.end() || at->code != r.code) continue;
        auto weight = [](int verdict) { return verdict == 1 ? 2 : (verdict == -1 ? 1 : 0); };
        turned[r.code] +=
            weight(dd_check_katsuji_general(r.distance, *at)) - weight(dd_check_katsuji(r.distance, *at));
    }
    auto worth = [&](const DistanceRow& row) {
        const auto t = turned.find(row.code);
        return t == turned.end() ? 0.0 : double(t->second) / cost[row.code];
    };
    std::vector<DistanceRow> kept;
    for (const DistanceRow& row : rows)
        if (worth(row) >= kRowWorth || (!turned.count(row.code) && row.threshold > fixedThreshold(row.code)))
            kept.push_back(row);
    if (kept.size() > DISTANCE_TABLE_MAX_ROWS) {
        std::stable_sort(kept.begin(), kept.end(),
                         [&](const DistanceRow& a, const DistanceRow& b) { return worth(a) > worth(b); });
        kept.resize(DISTANCE_TABLE_MAX_ROWS);
        std::sort(kept.begin(), kept.end(),
                  [](const DistanceRow& a, const DistanceRow& b) { return a.code < b.code; });
    }
    return kept;
}

// The scale (in thousandths) that brings the set's distances to the units of the built-in rows and
// of the fixed thresholds: the median, over the codes of the built-in rows, of the row's T over the
// same percentile of the code's correct readings here, so that the print of the training fonts lies
// under the thresholds as the print the built-in rows measured does. 1000 when none of those codes
// has enough readings.
int scaleOf(const std::vector<std::vector<Reading>>& readings) {
    std::map<uint16_t, std::vector<int>> distances;
    for (int k = 0; k < distance_distribution_count; ++k)
        if (distance_distribution[k].threshold > 0)
            distances.emplace(distance_distribution[k].code, std::vector<int>{});
    for (const auto& list : readings)
        for (const Reading& r : list)
            if (const auto at = distances.find(r.code); r.code && at != distances.end())
                at->second.push_back(r.distance);
    std::vector<double> ratios;
    for (int k = 0; k < distance_distribution_count; ++k) {
        const DistanceRow& row = distance_distribution[k];
        const auto at = distances.find(row.code);
        if (at == distances.end() || at->second.size() < kMinSamples) continue;
        std::sort(at->second.begin(), at->second.end());
        ratios.push_back(double(row.threshold) / std::max(percentile975(at->second), 1));
    }
    if (ratios.empty()) return 1000;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    return int(std::lround(1000 * median));
}

std::string sourceOf(const std::vector<DistanceRow>& rows, int scale, const std::string& key, size_t codes,
                     size_t samples) {
    std::string out;
    char line[160];
    std::snprintf(
        line, sizeof line,
        "// Generated by qvprintedtype (cache key %s): %zu rows from %zu codes read in up to %zu renders "
        "each.\n",
        key.c_str(), rows.size(), codes, samples);
    out += line;
    out +=
        "// Code, mean and deviation of the correct reading's distance, U (largest), T (97.5th percentile),\n"
        "// in the units that distance_scale / 1000 brings the recogniser's distances to.\n"
        "#include \"regions/ryouiki/PrintedType.h\"\n\n"
        "extern \"C\" {\n"
        "const DistanceRow distance_distribution[] = {\n";
    for (const DistanceRow& r : rows) {
        std::snprintf(line, sizeof line, "    {0x%04X, {}, %.4f, %.4f, 0, %d, 0, 0, %d, 0},\n", r.code,
                      r.mean, r.deviation, r.upper, r.threshold);
        out += line;
    }
    if (rows.empty()) out += "    {0x0000, {}, 0, 0, 0, 0, 0, 0, -1, 0},\n";
    out += "};\n"
           "const int distance_distribution_count = int(sizeof(distance_distribution) / "
           "sizeof(distance_distribution[0]));\n";
    std::snprintf(line, sizeof line, "const int distance_scale = %d;\n", scale);
    out += line;
    out += "}\n";
    return out;
}

// Written beside its place first, so that a cut-short run leaves nothing half written; left alone
// when it already holds the bytes (its time stays, and nothing is compiled again).
void writeFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    if (fs::exists(path, ec) && readFile(path) == bytes) return;
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    const fs::path partial = path.string() + ".partial." + std::to_string(::getpid());
    {
        std::ofstream out(partial, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: qvprintedtype <dictionary set folder> <output source> [--cache <folder>] "
                     "[--key <file>]... [--samples N] [--jobs N]\n");
        return 2;
    }
    const fs::path set = argv[1], output = argv[2];
    std::string cache;
    std::vector<std::string> keys;
    int jobs = 4;
    size_t samples = 100;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "qvprintedtype: %s needs a value\n", option.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--cache")
            cache = value;
        else if (option == "--key")
            keys.push_back(value);
        else if (option == "--jobs")
            jobs = std::clamp(std::atoi(value.c_str()), 1, 16);
        else if (option == "--samples")
            samples = size_t(std::clamp(std::atoi(value.c_str()), int(kMinSamples), 400));
        else {
            std::fprintf(stderr, "qvprintedtype: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    try {
        for (const char* name : kSetFiles)
            keys.push_back((set / name).string());
        char key[17];
        std::snprintf(
            key, sizeof key, "%016llx",
            static_cast<unsigned long long>(hashFiles(
                fnv(fnv(1469598103934665603ull, kGeneratorVersion), std::to_string(samples)), keys)));
        fs::path cached;
        if (!cache.empty()) cached = fs::path(cache) / ("printed-type-" + std::string(key) + ".cpp");
        if (!cached.empty() && fs::exists(cached)) {
            writeFile(output, readFile(cached));
            std::printf("qvprintedtype: table taken from the cache %s\n", cached.c_str());
            return 0;
        }
        const std::vector<Code> codes = codeSet("full");
        if (!startEngine(set.string()))
            throw std::runtime_error("the engine does not start on " + set.string());
        std::vector<Reading> scribbles;
        std::vector<std::vector<Reading>> readings = readAll(codes, renderSpace(), samples, jobs, scribbles);
        vumo_ocr_end();
        // Rows and scribbles in the table's units, as the engine scales the distances it reads.
        const int scale = scaleOf(readings);
        for (auto& list : readings)
            for (Reading& r : list)
                r.distance = uint16_t(dd_scale_distance(r.distance, scale));
        for (Reading& r : scribbles)
            r.distance = uint16_t(dd_scale_distance(r.distance, scale));
        const std::vector<DistanceRow> rows = tableOf(readings, scribbles);
        const std::string source = sourceOf(rows, scale, key, codes.size(), samples);
        writeFile(output, source);
        std::printf("qvprintedtype: %zu rows from %zu codes\n", rows.size(), codes.size());
        if (!cached.empty()) {
            const fs::path partial = cached.string() + ".partial." + std::to_string(::getpid());
            writeFile(partial, source);
            std::error_code ec;
            fs::rename(partial, cached, ec);
            if (ec) fs::remove(partial);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvprintedtype: %s\n", e.what());
        return 1;
    }
    return 0;
}
