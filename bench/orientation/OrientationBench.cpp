// Page orientation: the orientation plug-in and the earlier orientation detector (its library loaded as
// its callers load it) against Tesseract's orientation and script detection (osd.traineddata through
// the library, page segmentation mode 0) on the same rendered pages, and the plug-in's network layers
// against OpenCV's dnn module on the same weights and input, in one run.
//
//   orientation_bench [--pages N] [--reps R] [--batch B]
//
// Pages: N upright pages (default 36) of nine kinds (Latin, Cyrillic, Japanese and Chinese horizontal
// and vertical, Korean, Arabic, Thai) at 200 dpi, each read in the four turns. All sides get the same
// grey pixels and resolution and answer a direction and a script (the earlier detector's script classes
// are its script model's: Japanese with Chinese and Korean, Latin, Arabic, Thai; it has none for
// Cyrillic, which counts as unknown); all run with four threads at most
// (the plug-in's binarisation bands with OPENBLAS_NUM_THREADS=1 for its products, OMP_THREAD_LIMIT=4 for
// Tesseract; the program starts itself again with these set). Repetitions are interleaved
// page by page; the median wall and CPU time per page are printed with their spread. Tesseract's
// start-up (loading its model) is measured apart from its per-page cost.
//
// Layers: the grey upright network of the generated models (engine2/model/model.txt) run on B random
// patches by our engine layer by layer, and the same network built in OpenCV's dnn from the same
// weight files (fusion off, one thread on both sides), interleaved, per-layer medians.
#include "Cnn.h"
#include "Shell.h"
#include "qv/bench/Percentiles.h"

#include <qv/orientlegacy/TryDetectOrientation.h>
#include <qv/pagegen/PageGen.h>

#include <leptonica/allheaders.h>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using Stat = qv::bench::Percentiles;
Stat Summary(std::vector<double> v) {
    return qv::bench::percentilesOf(std::move(v));
}

struct Kind {
    const char* name;
    qv::pagegen::Script script;
    bool vertical;
    qv::pagegen::CjkText text;
    int language; // the plug-in's script class of the page
    // The class of the same script read upside down where the plug-in's vote keeps the two apart
    // (Cyrillic), else -1.
    int turnedLanguage = -1;
};

const Kind kKinds[] = {
    {"latin", qv::pagegen::Script::Latin, false, qv::pagegen::CjkText::Japanese, 10},
    {"cyrillic", qv::pagegen::Script::Cyrillic, false, qv::pagegen::CjkText::Japanese, 6, 7},
    {"japanese horizontal", qv::pagegen::Script::Cjk, false, qv::pagegen::CjkText::Japanese, 2},
    {"japanese vertical", qv::pagegen::Script::Cjk, true, qv::pagegen::CjkText::Japanese, 2},
    {"chinese horizontal", qv::pagegen::Script::Cjk, false, qv::pagegen::CjkText::Chinese, 2},
    {"chinese vertical", qv::pagegen::Script::Cjk, true, qv::pagegen::CjkText::Chinese, 2},
    {"korean", qv::pagegen::Script::Korean, false, qv::pagegen::CjkText::Japanese, 2},
    {"arabic", qv::pagegen::Script::Arabic, false, qv::pagegen::CjkText::Japanese, 0},
    {"thai", qv::pagegen::Script::Thai, false, qv::pagegen::CjkText::Japanese, 12},
};
constexpr int kKindCount = int(std::size(kKinds));

// Tesseract's script names in the plug-in's script classes (Korean and Japanese count with Han, as
// the plug-in folds them).
int TesseractClass(const char* script) {
    static const std::map<std::string, int> classes{
        {"Latin", 10},   {"Cyrillic", 6}, {"Han", 2},    {"Japanese", 2}, {"Katakana", 2},
        {"Hiragana", 2}, {"Hangul", 2},   {"Korean", 2}, {"Arabic", 0},   {"Thai", 12},
    };
    if (!script) return -1;
    auto it = classes.find(script);
    return it == classes.end() ? -1 : it->second;
}

// The earlier detector's script groups of each kind (-1: none of its classes; two for the scripts its
// model also classes read upside down).
const int kEarlierGroups[][2] = {{2, 2}, {-1, -1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {3, 4}, {5, 6}};
static_assert(std::size(kEarlierGroups) == std::size(kKinds));

// The earlier detector's library, bound by name as its callers bind it.
struct EarlierDetector {
    void* handle = nullptr;
    int32_t (*init)() = nullptr;
    int32_t (*detect)(const ZarnImageInfo*, int32_t*, int32_t*) = nullptr;
    int32_t (*fini)() = nullptr;
    bool Open(const std::string& path) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "InitializeDetectOrientation"));
        detect = reinterpret_cast<decltype(detect)>(dlsym(handle, "DetectOrientation"));
        fini = reinterpret_cast<decltype(fini)>(dlsym(handle, "FinalizeDetectOrientation"));
        return init != nullptr && detect != nullptr && fini != nullptr && init() == 0;
    }
    ~EarlierDetector() {
        if (fini != nullptr) fini();
        if (handle != nullptr) dlclose(handle);
    }
};

struct Reading {
    bool direction = false, script = false;
    double wall = 0, cpu = 0;
};

struct Page {
    int kind;
    int quarters;
    qv::pagegen::Page image;
};

Reading Ours(Page& page) {
    qv::pagegen::Page& p = page.image;
    KELVAIMG image{p.grey.data(), 8,   0, p.width, p.height,    p.width,     int(p.grey.size()),
                   200,           200, 0, 0,       p.width - 1, p.height - 1};
    int result[2] = {-9, -9};
    Reading r;
    const double c0 = CpuSeconds();
    const auto t0 = Clock::now();
    const int rc = ZarnIpunitProcess_DetectOrientation_YRMA(&image, result);
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = CpuSeconds() - c0;
    r.direction = rc == kZarnOk && result[0] == (4 - page.quarters) % 4 + 1;
    r.script = rc == kZarnOk &&
               (result[1] == kKinds[page.kind].language || result[1] == kKinds[page.kind].turnedLanguage);
    return r;
}

Reading Earlier(const EarlierDetector& earlier, Page& page) {
    qv::pagegen::Page& p = page.image;
    ZarnImageInfo image{};
    image.infoSize = sizeof image;
    image.depth = 8;
    image.resolution = 200;
    image.width = p.width;
    image.height = p.height;
    image.rowbytes = p.width;
    // The detector may overwrite a page with a textured background with its smoothed copy.
    std::vector<uint8_t> pixels = p.grey;
    image.data = pixels.data();
    int32_t direction = -9, script = -9;
    Reading r;
    const double c0 = CpuSeconds();
    const auto t0 = Clock::now();
    const int32_t rc = earlier.detect(&image, &direction, &script);
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = CpuSeconds() - c0;
    // The detector answers the clockwise turn that sets the page upright.
    r.direction = rc == kTryOk && direction == (4 - page.quarters) % 4;
    const int* groups = kEarlierGroups[page.kind];
    r.script = rc == kTryOk && script >= 0 && (script == groups[0] || script == groups[1]);
    return r;
}

Reading Theirs(tesseract::TessBaseAPI& api, const Page& page) {
    const qv::pagegen::Page& p = page.image;
    // The page as Tesseract's own image with its resolution, made before the clock starts (the
    // plug-in, too, reads the caller's pixels where they are).
    Pix* pix = pixCreate(p.width, p.height, 8);
    pixSetResolution(pix, 200, 200);
    for (int y = 0; y < p.height; ++y) {
        l_uint32* line = pixGetData(pix) + size_t(y) * size_t(pixGetWpl(pix));
        for (int x = 0; x < p.width; ++x)
            SET_DATA_BYTE(line, x, p.grey[size_t(y) * size_t(p.width) + size_t(x)]);
    }
    Reading r;
    const double c0 = CpuSeconds();
    const auto t0 = Clock::now();
    api.SetImage(pix);
    int degrees = -1;
    float orientationConfidence = 0, scriptConfidence = 0;
    const char* script = nullptr;
    const bool ok = api.DetectOrientationScript(&degrees, &orientationConfidence, &script, &scriptConfidence);
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = CpuSeconds() - c0;
    // Tesseract answers the clockwise turn the input shows.
    r.direction = ok && degrees == 90 * page.quarters;
    r.script = ok && TesseractClass(script) == kKinds[page.kind].language;
    api.Clear();
    pixDestroy(&pix);
    return r;
}

void PrintTimes(const char* side, const std::vector<double>& wall, const std::vector<double>& cpu) {
    const Stat w = Summary(wall), c = Summary(cpu);
    std::printf("  %-30s median %7.1f ms wall (10-90 %% %.1f .. %.1f), %7.1f ms CPU (%.1f .. %.1f)\n", side,
                1000 * w.median, 1000 * w.low, 1000 * w.high, 1000 * c.median, 1000 * c.low, 1000 * c.high);
}

int PageBench(const std::string& libDir, int pageCount, int reps) {
    if (int rc = zarn::InitializeAt(libDir); rc != kZarnOk) {
        std::fprintf(stderr, "orientation_bench: the plug-in does not initialise under %s (%d)\n",
                     libDir.c_str(), rc);
        return 1;
    }
    EarlierDetector earlier;
    if (!earlier.Open(ZARN_BENCH_EARLIER)) {
        std::fprintf(stderr, "orientation_bench: the earlier detector %s does not load or initialise\n",
                     ZARN_BENCH_EARLIER);
        return 1;
    }
    tesseract::TessBaseAPI api;
    const auto s0 = Clock::now();
    if (api.Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) != 0) {
        std::fprintf(stderr, "orientation_bench: Tesseract's osd model does not load\n");
        return 1;
    }
    api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    const double startUp = std::chrono::duration<double>(Clock::now() - s0).count();

    std::vector<Page> pages;
    for (int n = 0; n < pageCount; ++n) {
        const Kind& kind = kKinds[n % kKindCount];
        qv::pagegen::PageLayout layout;
        layout.dpi = 200;
        layout.widthPx = 1400;
        layout.heightPx = 1800;
        layout.script = kind.script;
        layout.cjkText = kind.text;
        layout.vertical = kind.vertical;
        layout.seed = 501u + uint32_t(n);
        layout.fontPt = 9.0 + 1.5 * double(n / kKindCount % 4);
        std::string error;
        auto page = qv::pagegen::render(layout, &error);
        if (!page) {
            std::fprintf(stderr, "orientation_bench: %s\n", error.c_str());
            return 1;
        }
        for (int q = 0; q < 4; ++q)
            pages.push_back({n % kKindCount, q, qv::pagegen::turnedPixels(*page, q)});
    }

    std::vector<double> oursWall, oursCpu, theirsWall, theirsCpu, earlierWall, earlierCpu;
    std::vector<int> oursDir(kKindCount), oursScript(kKindCount), theirsDir(kKindCount),
        theirsScript(kKindCount), earlierDir(kKindCount), earlierScript(kKindCount), perKind(kKindCount);
    for (int r = 0; r < reps; ++r)
        for (Page& page : pages) {
            const Reading a = Ours(page), e = Earlier(earlier, page), b = Theirs(api, page);
            oursWall.push_back(a.wall);
            oursCpu.push_back(a.cpu);
            earlierWall.push_back(e.wall);
            earlierCpu.push_back(e.cpu);
            theirsWall.push_back(b.wall);
            theirsCpu.push_back(b.cpu);
            if (r != 0) continue;
            ++perKind[size_t(page.kind)];
            oursDir[size_t(page.kind)] += a.direction;
            oursScript[size_t(page.kind)] += a.script;
            earlierDir[size_t(page.kind)] += e.direction;
            earlierScript[size_t(page.kind)] += e.script;
            theirsDir[size_t(page.kind)] += b.direction;
            theirsScript[size_t(page.kind)] += b.script;
        }
    std::printf("page orientation: %zu pages (%d upright pages in four turns, 200 dpi, 1400 x 1800), %d "
                "repetitions interleaved\n",
                pages.size(), pageCount, reps);
    std::printf("  %-22s %17s %17s %17s %17s %19s %17s\n", "right answers", "ours direction", "ours script",
                "earlier direction", "earlier script", "tesseract direction", "tesseract script");
    int total[6] = {};
    for (int k = 0; k < kKindCount; ++k) {
        const int n = perKind[size_t(k)];
        std::printf("  %-22s %10d of %3d %10d of %3d %10d of %3d %10d of %3d %12d of %3d %10d of %3d\n",
                    kKinds[k].name, oursDir[size_t(k)], n, oursScript[size_t(k)], n, earlierDir[size_t(k)], n,
                    earlierScript[size_t(k)], n, theirsDir[size_t(k)], n, theirsScript[size_t(k)], n);
        total[0] += oursDir[size_t(k)];
        total[1] += oursScript[size_t(k)];
        total[2] += earlierDir[size_t(k)];
        total[3] += earlierScript[size_t(k)];
        total[4] += theirsDir[size_t(k)];
        total[5] += theirsScript[size_t(k)];
    }
    const double all = double(pages.size());
    std::printf("  %-22s %15.1f %% %15.1f %% %15.1f %% %15.1f %% %17.1f %% %15.1f %%\n", "all",
                100 * total[0] / all, 100 * total[1] / all, 100 * total[2] / all, 100 * total[3] / all,
                100 * total[4] / all, 100 * total[5] / all);
    std::printf("time per page:\n");
    PrintTimes("ours (plug-in process entry)", oursWall, oursCpu);
    PrintTimes("earlier detector (entry)", earlierWall, earlierCpu);
    PrintTimes("tesseract (osd, psm 0)", theirsWall, theirsCpu);
    std::printf("  ratio tesseract / ours (median wall): %.2f\n",
                Summary(theirsWall).median / std::max(1e-9, Summary(oursWall).median));
    std::printf("  ratio tesseract / earlier detector (median wall): %.2f\n",
                Summary(theirsWall).median / std::max(1e-9, Summary(earlierWall).median));
    std::printf("  tesseract start-up (loading osd, once a process): %.1f ms\n", 1000 * startUp);
    FinalizeDetectOrientation_YRMA();
    return 0;
}

// ---- Layers ----

std::vector<float> ReadWeights(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint32_t n = 0;
    in.read(reinterpret_cast<char*>(&n), 4);
    std::vector<float> v(n);
    in.read(reinterpret_cast<char*>(v.data()), std::streamsize(n * sizeof(float)));
    if (!in) throw std::runtime_error("cannot read " + path);
    return v;
}

cv::Mat Blob(const std::vector<float>& values, std::vector<int> shape) {
    cv::Mat m(int(shape.size()), shape.data(), CV_32F);
    std::memcpy(m.ptr<float>(), values.data(), values.size() * sizeof(float));
    return m;
}

int LayerBench(const std::string& libDir, int batch, int reps) {
    if (int rc = zarn::InitializeAt(libDir); rc != kZarnOk) {
        std::fprintf(stderr, "orientation_bench: the plug-in does not initialise under %s (%d)\n",
                     libDir.c_str(), rc);
        return 1;
    }
    const std::string engine = libDir + "/dic_DL/engine2";
    const std::string description = engine + "/model/model.txt", weights = engine + "/model/weights";
    cnn::OptionsParser parser;
    parser.Parse(description, weights);
    cnn::Classifier ours(description, weights);
    ours.SetBatchNumber(batch);
    cnn::CnnMatrix& input = ours.input();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pixel(-128.0f, 127.0f);
    for (size_t i = 0; i < input.count(); ++i)
        input.data[i] = pixel(rng);
    const int channels = input.channels, height = input.height, width = input.width;

    // The same network in OpenCV's dnn, layer by layer from the description.
    cv::setNumThreads(1);
    cv::dnn::Net net;
    std::vector<std::string> names;
    int c = channels, h = height, w = width;
    for (int m = 0; m < parser.ModuleCount(); ++m) {
        if (!parser.IsOptionExisted(m, "type")) continue; // the global settings
        const std::string type = parser.GetOption<std::string>(m, "type");
        const std::string name = parser.ModuleName(m);
        cv::dnn::LayerParams lp;
        lp.name = name;
        if (type == "data") continue;
        if (type == "conv") {
            const int filters = parser.GetOption<int>(m, "filters"),
                      k = parser.GetOption<int>(m, "windowSize"), pad = parser.GetOption<int>(m, "padding");
            lp.type = "Convolution";
            lp.set("kernel_size", k);
            lp.set("pad", pad);
            lp.set("stride", 1);
            lp.set("num_output", filters);
            lp.set("bias_term", true);
            lp.blobs = {Blob(ReadWeights(parser.FilePath(m, "weights")), {filters, c, k, k}),
                        Blob(ReadWeights(parser.FilePath(m, "biases")), {1, filters})};
            c = filters;
        } else if (type == "neuron") {
            lp.type = "ReLU";
        } else if (type == "pool") {
            const int k = parser.GetOption<int>(m, "windowSize"),
                      s = parser.GetOption<int>(m, "windowStride");
            lp.type = "Pooling";
            lp.set("pool", "max");
            lp.set("kernel_size", k);
            lp.set("stride", s);
            h = (h - k) / s + 1;
            w = (w - k) / s + 1;
        } else if (type == "fc") {
            const int filters = parser.GetOption<int>(m, "filters");
            lp.type = "InnerProduct";
            lp.set("num_output", filters);
            lp.set("bias_term", true);
            lp.set("axis", 1);
            lp.blobs = {Blob(ReadWeights(parser.FilePath(m, "weights")), {filters, c * h * w}),
                        Blob(ReadWeights(parser.FilePath(m, "biases")), {1, filters})};
            c = filters;
            h = w = 1;
        } else if (type == "softmax") {
            lp.type = "Softmax";
        } else {
            std::fprintf(stderr, "orientation_bench: no dnn layer for %s\n", type.c_str());
            return 1;
        }
        net.addLayerToPrev(name, lp.type, lp);
        names.push_back(name + " (" + type + ")");
    }
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    net.enableFusion(false);
    const int shape[4] = {batch, channels, height, width};
    cv::Mat blob(4, shape, CV_32F, input.data);
    net.setInput(blob.clone());

    auto& layers = ours.net().layers;
    std::vector<std::vector<double>> oursMs(layers.size()), theirsMs;
    std::vector<double> oursTotal, theirsTotal;
    std::vector<float> saved(input.data, input.data + input.count());
    cv::Mat last;
    double maxDifference = 0;
    for (int r = 0; r < reps + 1; ++r) { // the first round warms both up
        std::copy(saved.begin(), saved.end(), input.data);
        double sum = 0;
        for (size_t i = 0; i < layers.size(); ++i) {
            const auto t0 = Clock::now();
            layers[i]->Forward();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            sum += ms;
            if (r > 0) oursMs[i].push_back(ms);
        }
        const auto t0 = Clock::now();
        last = net.forward();
        const double total = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::vector<double> perLayer;
        net.getPerfProfile(perLayer);
        if (r == 0) {
            theirsMs.resize(perLayer.size());
            continue;
        }
        for (size_t i = 0; i < perLayer.size() && i < theirsMs.size(); ++i)
            theirsMs[i].push_back(perLayer[i] * 1000.0 / cv::getTickFrequency());
        oursTotal.push_back(sum);
        theirsTotal.push_back(total);
    }
    const cnn::CnnMatrix* out = layers.back()->tops().front();
    for (size_t i = 0; i < out->count() && i < last.total(); ++i)
        maxDifference = std::max(maxDifference, double(std::fabs(out->data[i] - last.ptr<float>()[i])));

    std::printf("network layers: %s, batch of %d patches %d x %d, one thread, %d repetitions interleaved\n",
                description.c_str(), batch, width, height, reps);
    std::printf("  %-22s %12s %12s %8s\n", "layer", "ours ms", "dnn ms", "dnn/ours");
    // OpenCV lists its input layer first; ours has the data layer in front too.
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t ourIndex = i + (layers.size() - names.size());
        const size_t theirIndex = i + (theirsMs.size() - names.size());
        if (ourIndex >= oursMs.size() || theirIndex >= theirsMs.size()) break;
        const double a = Summary(oursMs[ourIndex]).median, b = Summary(theirsMs[theirIndex]).median;
        std::printf("  %-22s %12.3f %12.3f %8.2f\n", names[i].c_str(), a, b, b / std::max(1e-9, a));
    }
    const double a = Summary(oursTotal).median, b = Summary(theirsTotal).median;
    std::printf("  %-22s %12.3f %12.3f %8.2f\n", "whole network", a, b, b / std::max(1e-9, a));
    std::printf("  largest difference of the outputs: %.2e\n", maxDifference);
    FinalizeDetectOrientation_YRMA();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The thread limits are read when the libraries load: set them, then start again.
    if (!std::getenv("OPENBLAS_NUM_THREADS") || !std::getenv("OMP_THREAD_LIMIT")) {
        ::setenv("OPENBLAS_NUM_THREADS", "1", 0);
        ::setenv("OMP_THREAD_LIMIT", "4", 0);
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = '\0';
            ::execv(self, argv);
        }
        std::perror("orientation_bench: cannot start again");
        return 1;
    }
    int pages = 36, reps = 3, batch = 64;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--pages")
            pages = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--reps")
            reps = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--batch")
            batch = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: orientation_bench [--pages N] [--reps R] [--batch B]\n");
            return 2;
        }
    }
    ::setenv("QV_LIBRARY_DIR", ZARN_BENCH_LIB_DIR, 1);
    try {
        if (int rc = PageBench(ZARN_BENCH_LIB_DIR, pages, reps)) return rc;
        if (int rc = LayerBench(ZARN_BENCH_LIB_DIR, batch, std::max(reps, 20))) return rc;
    } catch (int code) {
        std::fprintf(stderr, "orientation_bench: the network engine failed (%d)\n", code);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orientation_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
