// Generator of the earlier orientation detector's script model "lang_model.dat": renders pages of each
// script, cuts their text lines out as the detector does (columns turned to read along the rows), takes
// the detector's own line features, trains a multi-layer network over standardised features, writes it
// in the model file's layout, reads it back through the detector's loader, and keeps the result in a
// cache keyed by the generator's inputs.
//
//   qvtryzarnlangmodel <output folder> [--cache <folder>] [--key <file>]...
//
// Classes: 0 Japanese and Chinese, 1 Korean, 2 Latin, then the scripts whose lines show which way up
// they are, each upright (odd) and half turned (even): 3 and 4 Arabic, 5 and 6 Thai.
#include "LangIdentify.h"
#include "LangModel.h"

#include <qv/pagegen/PageGen.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using qv::pagegen::Script;

namespace {

// Bump when the generated model changes for a reason the key files do not show.
constexpr const char* kGeneratorVersion = "tryzarn-lang-model 1";

constexpr int kClasses = 7, kHidden = 32;
constexpr int kJapanese = 0, kKorean = 1, kLatin = 2, kArabicUp = 3, kArabicTurned = 4, kThaiUp = 5,
              kThaiTurned = 6;

// Vertical cuts of 8 bins, then local binary patterns of 16 codes in 3 bands at 3 scales.
tryzarn::LangModel Configuration() {
    tryzarn::LangModel m;
    m.featType[1] = 4;
    m.featType[8] = 16;
    m.featType[9] = 3;
    m.featType[10] = 3;
    m.featType[11] = 8;
    m.featType[2] = int32_t(tryzarn::FeatureFamilyLength(m.featType));
    m.D = m.featType[2];
    m.N = m.D;
    m.type = tryzarn::kMultiLayer;
    m.NC = kClasses;
    m.P = 1;
    m.K = m.D;
    return m;
}

struct Sample {
    std::vector<float> x;
    int label;
};

struct Strip {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
};

Strip HalfTurned(Strip s) {
    std::reverse(s.px.begin(), s.px.end());
    return s;
}

// Paper and ink levels of a scan rather than a clean rendering.
void Retone(Strip& s, std::mt19937& rng) {
    std::uniform_int_distribution<int> paper(185, 255), ink(0, 100), noise(-8, 8);
    const int p = paper(rng), k = ink(rng);
    for (auto& v : s.px)
        v = uint8_t(std::clamp(k + (p - k) * v / 255 + noise(rng), 0, 255));
}

// The line's box widened across the line by `across` pixels on each side, clamped to the page; a column
// comes out turned a quarter clockwise (output row i is page column left + i read from the bottom up).
bool CutLine(const qv::pagegen::Page& page, const qv::pagegen::LineTruth& line, bool vertical, int across,
             Strip& out) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& c : line.corners) {
        x0 = std::min(x0, c[0]);
        y0 = std::min(y0, c[1]);
        x1 = std::max(x1, c[0]);
        y1 = std::max(y1, c[1]);
    }
    int l = int(x0), t = int(y0), r = int(x1), b = int(y1);
    if (vertical) {
        l -= across;
        r += across;
    } else {
        t -= across;
        b += across;
    }
    l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, page.width - 1), b = std::min(b, page.height - 1);
    if (r - l < 8 || b - t < 8) return false;
    auto at = [&](int x, int y) { return page.grey[size_t(y) * size_t(page.width) + size_t(x)]; };
    if (!vertical) {
        out.w = r - l + 1;
        out.h = b - t + 1;
        out.px.resize(size_t(out.w) * size_t(out.h));
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x)
                out.px[size_t(y) * size_t(out.w) + size_t(x)] = at(l + x, t + y);
    } else {
        out.w = b - t + 1;
        out.h = r - l + 1;
        out.px.resize(size_t(out.w) * size_t(out.h));
        for (int i = 0; i < out.h; ++i)
            for (int j = 0; j < out.w; ++j)
                out.px[size_t(i) * size_t(out.w) + size_t(j)] = at(l + i, b - j);
    }
    return out.w >= 2 * out.h;
}

struct Kind {
    Script script;
    bool vertical;
    int upright, turned;
};

void Render(std::vector<Sample>& train, std::vector<Sample>& heldOut, const tryzarn::LangModel& config,
            std::mt19937& rng) {
    const std::vector<Kind> kinds{
        {Script::Cjk, false, kJapanese, kJapanese},        {Script::Cjk, true, kJapanese, kJapanese},
        {Script::Korean, false, kKorean, kKorean},         {Script::Latin, false, kLatin, kLatin},
        {Script::Arabic, false, kArabicUp, kArabicTurned}, {Script::Thai, false, kThaiUp, kThaiTurned},
    };
    constexpr uint32_t kPages = 30, kFirstHeldOut = 26;
    for (const Kind& kind : kinds)
        for (uint32_t seed = 1; seed <= kPages; ++seed) {
            qv::pagegen::PageLayout layout;
            layout.dpi = seed % 2 ? 200 : 300;
            layout.widthPx = layout.dpi * 55 / 10;
            layout.heightPx = layout.dpi * 4;
            layout.script = kind.script;
            layout.vertical = kind.vertical;
            layout.cjkText = seed % 3 == 0 ? qv::pagegen::CjkText::RandomHan : qv::pagegen::CjkText::Japanese;
            layout.fontPt = 8.0 + double(seed * 5 % 7);
            layout.lineSpacing = 1.5;
            layout.marginInch = 0.4;
            layout.seed = seed + 700u * uint32_t(kind.script) + (kind.vertical ? 350u : 0u);
            std::string error;
            const auto page = qv::pagegen::render(layout, &error);
            if (!page) {
                std::fprintf(stderr, "qvtryzarnlangmodel: page not rendered: %s\n", error.c_str());
                continue;
            }
            auto& into = seed >= kFirstHeldOut ? heldOut : train;
            // The detector widens a line by one unit of its reduced page: 3 pixels at 200 dpi, 4 at 300.
            std::uniform_int_distribution<int> across(0, 2 * (layout.dpi / 75));
            for (const auto& line : page->lines) {
                Strip strip;
                if (!CutLine(*page, line, kind.vertical, across(rng), strip)) continue;
                Retone(strip, rng);
                for (const auto& [s, label] :
                     {std::pair{strip, kind.upright}, {HalfTurned(strip), kind.turned}}) {
                    Sample sample{{}, label};
                    if (!tryzarn::LineFeat(s.px.data(), s.w, s.h, config.featType, sample.x))
                        throw std::runtime_error("out of memory");
                    into.push_back(std::move(sample));
                }
            }
        }
}

float Sigmoid(float s) {
    return 1.0f / (1.0f + std::exp(-s));
}

// Standardisation as the model's projection (mean, and a diagonal of reciprocal deviations), then a
// network of one hidden layer trained by stochastic gradient descent on the cross-entropy of its outputs.
void Train(tryzarn::LangModel& m, std::vector<Sample>& data, std::mt19937& rng) {
    const int D = m.D;
    m.mean.assign(size_t(D), 0.0f);
    std::vector<double> var(size_t(D), 0.0);
    for (const auto& s : data)
        for (int j = 0; j < D; ++j)
            m.mean[size_t(j)] += s.x[size_t(j)] / float(data.size());
    for (const auto& s : data)
        for (int j = 0; j < D; ++j)
            var[size_t(j)] += std::pow(s.x[size_t(j)] - m.mean[size_t(j)], 2) / double(data.size());
    m.projection.assign(size_t(D) * size_t(D), 0.0f);
    for (int j = 0; j < D; ++j)
        m.projection[size_t(j) * size_t(D) + size_t(j)] =
            float(1.0 / std::max(std::sqrt(var[size_t(j)]), 1e-3));
    for (auto& s : data)
        for (int j = 0; j < D; ++j)
            s.x[size_t(j)] =
                (s.x[size_t(j)] - m.mean[size_t(j)]) * m.projection[size_t(j) * size_t(D) + size_t(j)];

    m.layerSizes = {D, kHidden, kClasses};
    std::normal_distribution<float> init(0.0f, 0.1f);
    m.layers = {std::vector<float>(size_t(kHidden) * size_t(D + 1)),
                std::vector<float>(size_t(kClasses) * size_t(kHidden + 1))};
    for (auto& layer : m.layers)
        for (auto& w : layer)
            w = init(rng);
    std::vector<float> hidden(kHidden), out(kClasses), dh(kHidden);
    std::vector<size_t> order(data.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (int epoch = 0; epoch < 40; ++epoch) {
        std::shuffle(order.begin(), order.end(), rng);
        const float rate = 0.05f / (1.0f + epoch / 10.0f);
        for (size_t i : order) {
            const Sample& s = data[i];
            auto& w1 = m.layers[0];
            auto& w2 = m.layers[1];
            for (int h = 0; h < kHidden; ++h) {
                const float* row = &w1[size_t(h) * size_t(D + 1)];
                float sum = row[D];
                for (int j = 0; j < D; ++j)
                    sum += row[j] * s.x[size_t(j)];
                hidden[size_t(h)] = Sigmoid(sum);
            }
            std::fill(dh.begin(), dh.end(), 0.0f);
            for (int c = 0; c < kClasses; ++c) {
                float* row = &w2[size_t(c) * size_t(kHidden + 1)];
                float sum = row[kHidden];
                for (int h = 0; h < kHidden; ++h)
                    sum += row[h] * hidden[size_t(h)];
                const float g = Sigmoid(sum) - (c == s.label ? 1.0f : 0.0f);
                for (int h = 0; h < kHidden; ++h) {
                    dh[size_t(h)] += g * row[h];
                    row[h] -= rate * g * hidden[size_t(h)];
                }
                row[kHidden] -= rate * g;
            }
            for (int h = 0; h < kHidden; ++h) {
                const float g = dh[size_t(h)] * hidden[size_t(h)] * (1 - hidden[size_t(h)]);
                float* row = &w1[size_t(h) * size_t(D + 1)];
                for (int j = 0; j < D; ++j)
                    row[j] -= rate * g * s.x[size_t(j)];
                row[D] -= rate * g;
            }
        }
    }
}

uint64_t Fnv(uint64_t h, const std::string& bytes) {
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string CacheKey(const std::vector<std::string>& keyFiles) {
    uint64_t h = Fnv(1469598103934665603ull, kGeneratorVersion);
    for (const auto& f : keyFiles) {
        std::ifstream in(f, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + f);
        h = Fnv(h, fs::path(f).filename().string());
        h = Fnv(h, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Writes the model to a file beside its place and renames it there, so that no half file is left.
void WriteModel(const fs::path& folder, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    const fs::path partial = folder / (std::string(tryzarn::kLangModelFile) + ".partial");
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, folder / tryzarn::kLangModelFile);
}

int Generate(const fs::path& out) {
    std::mt19937 rng(20270104);
    tryzarn::LangModel model = Configuration();
    std::vector<Sample> train, heldOut;
    std::printf("qvtryzarnlangmodel: rendering pages\n");
    std::fflush(stdout);
    Render(train, heldOut, model, rng);
    if (train.empty() || heldOut.empty()) throw std::runtime_error("no line was rendered");
    std::printf("qvtryzarnlangmodel: %zu training and %zu held-out lines\n", train.size(), heldOut.size());
    Train(model, train, rng);
    const std::vector<uint8_t> bytes = tryzarn::SerializeLangModel(model);
    WriteModel(out, bytes);

    // The file as the detector reads it: equal to what was trained, and its answers on the held-out lines.
    const auto read = tryzarn::ParseLangModel(bytes);
    if (!read || !(*read == model)) throw std::runtime_error("the written model does not read back equal");
    int right[kClasses] = {}, all[kClasses] = {};
    // The held-out samples hold features; classify them as the detector does after its feature step.
    for (const Sample& s : heldOut) {
        std::vector<float> x(size_t(model.K));
        for (int i = 0; i < model.K; ++i) {
            double sum = 0;
            for (int j = 0; j < model.D; ++j)
                sum += double(s.x[size_t(j)] - model.mean[size_t(j)]) *
                       model.projection[size_t(i) * size_t(model.D) + size_t(j)];
            x[size_t(i)] = float(sum);
        }
        ++all[s.label];
        right[s.label] += tryzarn::lang::MLPClassify(x.data(), model.NC, *read) == s.label ? 1 : 0;
    }
    for (int c = 0; c < kClasses; ++c)
        std::printf("qvtryzarnlangmodel: class %d, held-out lines classed right: %d of %d\n", c, right[c],
                    all[c]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: qvtryzarnlangmodel <output folder> [--cache <folder>] [--key <file>]...\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::string cache;
    std::vector<std::string> keys;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--cache")
            cache = argv[i + 1];
        else if (option == "--key")
            keys.push_back(argv[i + 1]);
        else {
            std::fprintf(stderr, "qvtryzarnlangmodel: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    try {
        fs::path cached;
        bool damaged = false;
        if (!cache.empty()) {
            cached = fs::path(cache) / CacheKey(keys);
            const fs::path file = cached / tryzarn::kLangModelFile;
            if (fs::exists(cached / "complete") && fs::exists(file)) {
                std::ifstream in(file, std::ios::binary);
                const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                 std::istreambuf_iterator<char>());
                if (tryzarn::ParseLangModel(bytes)) {
                    WriteModel(out, bytes);
                    std::printf("qvtryzarnlangmodel: model taken from the cache %s\n", cached.c_str());
                    return 0;
                }
                std::fprintf(stderr, "qvtryzarnlangmodel: the cached model %s is damaged; training again\n",
                             file.c_str());
                damaged = true;
            }
        }
        if (int rc = Generate(out)) return rc;
        if (!cached.empty()) {
            // Written beside the final place first, so that a cut-short run leaves no half entry; a run
            // that finishes second keeps the entry already there.
            const fs::path partial = cached.string() + ".partial." + std::to_string(::getpid());
            fs::remove_all(partial);
            fs::create_directories(partial);
            fs::copy_file(out / tryzarn::kLangModelFile, partial / tryzarn::kLangModelFile);
            std::ofstream(partial / "complete") << kGeneratorVersion << "\n";
            std::error_code ec;
            if (damaged) fs::remove_all(cached, ec);
            fs::rename(partial, cached, ec);
            if (ec) fs::remove_all(partial);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvtryzarnlangmodel: %s\n", e.what());
        return 1;
    }
    return 0;
}
