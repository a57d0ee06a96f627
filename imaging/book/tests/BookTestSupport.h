// Shared pieces of the book engine's tests: a model with its sample arrays, a copy of the library with
// its own settings file, and small images.
#pragma once

#include "Frame.h"
#include "qv/Paths.h"
#include "qv/book/libdewarp.h"
#include "qv/plist/Plist.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace booktest {

// A model with one sample of room per image column in each of its eight arrays.
struct ModelBox {
    explicit ModelBox(int width)
        : model(new tagBOOK_MODEL{}), samples(8, std::vector<double>(size_t(width) + 1)) {
        for (int k = 0; k < 4; ++k) {
            model->pCurveX[k] = samples[k].data();
            model->pCurveY[k] = samples[4 + k].data();
        }
    }
    std::unique_ptr<tagBOOK_MODEL> model;
    std::vector<std::vector<double>> samples;
};

// A straight two-page model inside a width x height image, the pages' corners inset by `inset`.
inline void straightModel(ModelBox& box, int width, int height, int inset) {
    tagBOOK_MODEL& m = *box.model;
    const int xs[6] = {inset, width / 2, width - 1 - inset, inset, width / 2, width - 1 - inset};
    const int ys[6] = {inset, inset, inset, height - 1 - inset, height - 1 - inset, height - 1 - inset};
    for (int i = 0; i < 6; ++i) {
        m.iPointX[i] = xs[i];
        m.iPointY[i] = ys[i];
    }
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
    for (int k = 0; k < 4; ++k) {
        const int a = ends[k][0], b = ends[k][1];
        m.iCurveLen[k] = xs[b] - xs[a] + 1;
        for (int i = 0; i < m.iCurveLen[k]; ++i) {
            m.pCurveX[k][i] = xs[a] + i;
            m.pCurveY[k][i] = ys[a];
        }
    }
}

// Random bytes, repeatable.
inline std::vector<unsigned char> noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

using Settings = std::map<std::string, std::map<std::string, std::string>>;

inline void writeSettings(const std::string& path, const Settings& settings) {
    qv::plist::Value root{qv::plist::Dict{}};
    for (const auto& [section, keys] : settings) {
        qv::plist::Value dict{qv::plist::Dict{}};
        for (const auto& [key, value] : keys)
            dict.set(key, qv::plist::Value(value));
        root.set(section, dict);
    }
    ASSERT_TRUE(qv::plist::writeFile(path, root, qv::plist::Format::Xml));
}

// The engine loaded from a folder of its own, beside the settings file given.
class LoadedEngine {
public:
    explicit LoadedEngine(const Settings& settings) {
        static int counter = 0;
        folder = std::filesystem::path(std::getenv("HOME")) / ("engine-" + std::to_string(++counter));
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(DEWARP_LIBRARY_PATH, folder / "libdewarp.so",
                                   std::filesystem::copy_options::overwrite_existing);
        // The outline models go with the library, as they are installed.
        const auto model = std::filesystem::path(DEWARP_LIBRARY_PATH).parent_path() / "book.model";
        if (std::filesystem::exists(model))
            std::filesystem::copy_file(model, folder / "book.model",
                                       std::filesystem::copy_options::overwrite_existing);
        if (!settings.empty()) writeSettings((folder / "libdewarp.plist").string(), settings);
        handle = dlopen((folder / "libdewarp.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
    }
    ~LoadedEngine() {
        if (handle != nullptr) dlclose(handle);
    }
    template <class F> F* fn(const char* name) const { return reinterpret_cast<F*>(dlsym(handle, name)); }
    std::filesystem::path folder;
    void* handle = nullptr;
};

// The folder the engine writes its logs and diagnostic files to.
inline std::filesystem::path engineLogFolder() {
    return std::filesystem::path(qv::paths::logsDir()) / "libdewarp";
}

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Measures of text lines on corrected pages.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Largest distance of points from their least-squares straight line.
inline double bowOf(const std::vector<std::array<double, 2>>& p) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& q : p) {
        sx += q[0];
        sy += q[1];
        sxx += q[0] * q[0];
        sxy += q[0] * q[1];
    }
    const double n = double(p.size());
    const double a = (n * sxy - sx * sy) / (n * sxx - sx * sx), b = (sy - a * sx) / n;
    double worst = 0;
    for (const auto& q : p)
        worst = std::max(worst, std::fabs(a * q[0] + b - q[1]) / std::sqrt(1 + a * a));
    return worst;
}

// The middle of a text line on a corrected page: the ink's mean row in each of eight pieces of the
// line, found in a band around where the flat page puts it.
inline std::vector<std::array<double, 2>> seenLine(const std::vector<unsigned char>& page, int w, int h,
                                                   double x0, double x1, double y, double halfBand) {
    std::vector<std::array<double, 2>> out;
    for (int piece = 0; piece < 8; ++piece) {
        const int a = std::max(0, int(x0 + (x1 - x0) * piece / 8)),
                  b = std::min(w, int(x0 + (x1 - x0) * (piece + 1) / 8));
        double sum = 0, count = 0, sumX = 0;
        for (int yy = std::max(0, int(y - halfBand)); yy < std::min(h, int(y + halfBand)); ++yy)
            for (int x = a; x < b; ++x)
                if (page[(size_t(yy) * w + x) * 3 + 1] < 110) {
                    sum += yy;
                    sumX += x;
                    ++count;
                }
        if (count > 20) out.push_back({sumX / count, sum / count});
    }
    return out;
}

// The in-process engine's settings replaced for the length of a scope, always put back.
struct SettingsSwap {
    SettingsSwap(const Settings& values, const std::string& name) {
        const std::string path = std::string(std::getenv("HOME")) + "/" + name + ".plist";
        writeSettings(path, values);
        settings = std::make_unique<dewarp::IniFile>(path);
        dewarp::state().ini = settings.get();
    }
    ~SettingsSwap() { dewarp::state().ini = kept; }
    SettingsSwap(const SettingsSwap&) = delete;
    SettingsSwap& operator=(const SettingsSwap&) = delete;
    dewarp::IniFile* kept = dewarp::state().ini;
    std::unique_ptr<dewarp::IniFile> settings;
};

} // namespace booktest
