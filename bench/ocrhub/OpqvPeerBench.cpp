// The outside engine the OCR wrapper loads (libOPQV.so, over Tesseract 5) against the `tesseract`
// command on the same pages with the same settings: English recognition data, LSTM engine, automatic
// page segmentation, the pages' 300 dpi, one thread on both sides (our library runs Tesseract's
// parallel loops on the calling thread; the command gets OMP_THREAD_LIMIT=1).
//
// - Page recognition: OPQV_RecognizePage on the page's grey pixels, with the engine the library keeps
//   between calls, against the command's cost per page: the command on the page less the command on
//   a blank 32 x 32 page with the same settings (its process start, data load and output), which is
//   printed apart.
// - A cached engine against one made per call: OPQV_RecognizePage as above against a Tesseract engine
//   made, set up as the library sets its own, given the page, read symbol by symbol as the library
//   reads it, and destroyed on every call; and the making and ending of an engine alone.
//
// Pages come from the page generator (Latin text, A4 at 300 dpi, 11 pt). Every figure is the median
// of interleaved repetitions with the lowest and highest beside it.
//
//   opqv_peer_bench [--repetitions N] [--pages N]
#include "ocrhub/OutsideRuntime.h"
#include "qv/pagegen/PageGen.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Stats {
    double median = 0, low = 0, high = 0;
};

Stats Of(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.low = v.front();
    s.high = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return s;
}

void Line(const char* name, const Stats& ours, const Stats& peer, const char* meaning) {
    const double ratio = peer.median > 0 ? ours.median / peer.median : 0;
    std::printf("%-30s ours %8.1f ms [%.1f-%.1f]  peer %8.1f ms [%.1f-%.1f]  ratio %6.3f  %s\n", name,
                ours.median * 1e3, ours.low * 1e3, ours.high * 1e3, peer.median * 1e3, peer.low * 1e3,
                peer.high * 1e3, ratio, meaning);
    std::fflush(stdout);
}

// One run of the command with one thread for its parallel loops; wall seconds, or -1 on failure.
double RunCommand(const std::vector<std::string>& argv) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Since(start);
}

std::vector<std::string> Tesseract(const std::string& image) {
    return {"tesseract", image, "stdout", "-l", "eng", "--oem", "1", "--psm", "3", "--dpi", "300", "tsv"};
}

struct Opqv {
    void* lib = nullptr;
    OPQV_InitEngine_t init = nullptr;
    OPQV_RecognizePage_t recognise = nullptr;
    OPQV_FreeOCROutput_t freeOutput = nullptr;
    OPQV_FreeImage_t freeImage = nullptr;
    bool load() {
        lib = ::dlopen(OPQV_LIB, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) return false;
        init = reinterpret_cast<OPQV_InitEngine_t>(::dlsym(lib, "OPQV_InitEngine"));
        recognise = reinterpret_cast<OPQV_RecognizePage_t>(::dlsym(lib, "OPQV_RecognizePage"));
        freeOutput = reinterpret_cast<OPQV_FreeOCROutput_t>(::dlsym(lib, "OPQV_FreeOCROutput"));
        freeImage = reinterpret_cast<OPQV_FreeImage_t>(::dlsym(lib, "OPQV_FreeImage"));
        return init && recognise && freeOutput && freeImage && init("").code == 0;
    }
    // Characters recognised, or -1.
    int page(const _KELVAIMG& image) const {
        const int32_t english = 0;
        _COCROutput out{};
        _KELVAIMG returned{};
        const OPQV_Status s = recognise(&image, &english, 1, 4, nullptr, nullptr, 0, &out, &returned);
        int chars = 0;
        for (int32_t z = 0; z < out.zoneCount; ++z)
            for (int32_t l = 0; l < out.zones[z].lineCount; ++l)
                chars += out.zones[z].lines[l].charCount;
        freeOutput(&out);
        freeImage(&returned);
        return s.code == 0 ? chars : -1;
    }
};

// A Tesseract engine made for one page, set up as the library sets its own, and destroyed.
int PerCallEngine(const qv::pagegen::Page& page, const char* dataPath) {
    tesseract::TessBaseAPI api;
    if (api.Init(dataPath, "eng", tesseract::OEM_LSTM_ONLY) != 0) return -1;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetVariable("preserve_interword_spaces", "0");
    api.SetImage(page.grey.data(), page.width, page.height, 1, page.width);
    api.SetSourceResolution(page.dpi);
    if (api.Recognize(nullptr) != 0) return -1;
    // The result read as the library reads it: every symbol with its box and confidence.
    int n = 0;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) do {
            std::unique_ptr<char[]> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            int l, t, r, b;
            it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b);
            (void)it->Confidence(tesseract::RIL_SYMBOL);
            n += symbol != nullptr ? 1 : 0;
        } while (it->Next(tesseract::RIL_SYMBOL));
    it.reset();
    api.End();
    return n;
}

// Making and ending an engine on its own: what a call that makes its engine adds.
double EngineSetUp(const char* dataPath) {
    const auto t = Clock::now();
    tesseract::TessBaseAPI api;
    if (api.Init(dataPath, "eng", tesseract::OEM_LSTM_ONLY) != 0) return -1;
    api.End();
    return Since(t);
}

} // namespace

int main(int argc, char** argv) {
    // One thread for Tesseract's parallel loops on every side: the engine made per call runs them on
    // this thread, as the library runs its own.
    omp_set_max_active_levels(0);
    int reps = 5, pageCount = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--repetitions") && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
        if (!std::strcmp(argv[i], "--pages") && i + 1 < argc) pageCount = std::max(1, std::atoi(argv[++i]));
    }
    char tmpl[] = "/tmp/qvopqvbench-XXXXXX";
    const char* dirName = ::mkdtemp(tmpl);
    if (dirName == nullptr) return 1;
    const std::string dir = dirName;

    std::vector<qv::pagegen::Page> pages;
    for (int i = 0; i < pageCount; ++i) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 2480;
        layout.heightPx = 3508;
        layout.fontPt = 11;
        layout.seed = uint32_t(i + 1);
        std::string error;
        auto page = qv::pagegen::render(layout, &error);
        if (!page || !qv::pagegen::writePage(*page, dir + "/page" + std::to_string(i), &error)) {
            std::fprintf(stderr, "page: %s\n", error.c_str());
            return 1;
        }
        pages.push_back(std::move(*page));
    }
    {
        std::ofstream blank(dir + "/blank.pgm", std::ios::binary);
        blank << "P5\n32 32\n255\n" << std::string(32 * 32, '\xff');
    }

    Opqv opqv;
    if (!opqv.load()) {
        std::fprintf(stderr, "cannot load %s\n", OPQV_LIB);
        return 1;
    }
    const char* dataPath = std::getenv("TESSDATA_PREFIX");
    std::string data = dataPath != nullptr ? dataPath : "/usr/share/tesseract-ocr/5/tessdata";
    std::vector<_KELVAIMG> images;
    for (const qv::pagegen::Page& p : pages) {
        _KELVAIMG img{};
        img.pData = const_cast<uint8_t*>(p.grey.data());
        img.nDepth = 8;
        img.nWidth = p.width;
        img.nHeight = p.height;
        img.nLineBytes = p.width;
        img.nImageSize = p.width * p.height;
        img.nXReso = img.nYReso = p.dpi;
        img.nEndX = p.width - 1;
        img.nEndY = p.height - 1;
        images.push_back(img);
    }
    // The first call loads the recognition data into the kept engine.
    const int warm = opqv.page(images[0]);
    if (warm < 0 || RunCommand(Tesseract(dir + "/blank.pgm")) < 0) {
        std::fprintf(stderr, "a side failed to recognise\n");
        return 1;
    }

    std::vector<double> ours, perCall, peerPage, peerStart, peerPerPage, setUp;
    int ourChars = 0;
    for (int r = 0; r < reps; ++r)
        for (size_t i = 0; i < pages.size(); ++i) {
            const std::string pgm = dir + "/page" + std::to_string(i) + ".pgm";
            // The order of the sides swaps every repetition.
            auto runOurs = [&] {
                const auto t = Clock::now();
                ourChars = opqv.page(images[i]);
                ours.push_back(Since(t));
            };
            auto runPeer = [&] {
                const double page = RunCommand(Tesseract(pgm));
                const double start = RunCommand(Tesseract(dir + "/blank.pgm"));
                peerPage.push_back(page);
                peerStart.push_back(start);
                peerPerPage.push_back(page - start);
            };
            if (r % 2 == 0) {
                runOurs();
                runPeer();
            } else {
                runPeer();
                runOurs();
            }
            const auto t = Clock::now();
            PerCallEngine(pages[i], data.c_str());
            perCall.push_back(Since(t));
            setUp.push_back(EngineSetUp(data.c_str()));
        }

    std::printf(
        "OPQV page recognition against the tesseract command: %zu pages of Latin text, A4 at 300 dpi, "
        "eng, LSTM, automatic segmentation, one thread; median of %d interleaved repetitions "
        "[lowest-highest]; %d characters on the last page read\n",
        pages.size(), reps, ourChars);
    Line("page, per page", Of(ours), Of(peerPerPage),
         "our page against the command's page less its start-up");
    Line("page, whole command", Of(ours), Of(peerPage), "our page against the whole command on the page");
    std::printf(
        "%-30s %8.1f ms [%.1f-%.1f]  the command on a blank 32 x 32 page (start, data load, output)\n",
        "peer start-up", Of(peerStart).median * 1e3, Of(peerStart).low * 1e3, Of(peerStart).high * 1e3);
    Line("cached engine vs per call", Of(ours), Of(perCall),
         "our kept engine against an engine made per call");
    std::printf("%-30s %8.1f ms [%.1f-%.1f]  making and ending an engine, alone\n", "engine set-up",
                Of(setUp).median * 1e3, Of(setUp).low * 1e3, Of(setUp).high * 1e3);
    const double overhead =
        Of(peerPerPage).median > 0 ? (Of(ours).median / Of(peerPerPage).median - 1) * 100 : 0;
    std::printf("overhead per page against the command: %+.1f %%\n", overhead);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
