// The whole one-page pipeline on a 300-dpi A4 colour duplex sheet, single-threaded, with the build's
// own OCR wrapper and recognition data for the installed language packages, against unpaper 7 on the same two
// pages (deskew, border and its blank-area filters at their defaults, one process a page; its process
// start-up is measured apart and taken off).
#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <qv/bench/RunTimes.h>
#include <qv/pagegen/PageGen.h>
#include <qvh/OCRLanguagePack.h>

#include <opencv2/core.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Builds two synthetic A4 pages and times a duplex sheet through the framework against the same
// pages put through unpaper. MakeSide draws the pages into globals; OursSheet copies them into
// framework images on each call, while PeerSheet works on PPM files that main writes beforehand.
// The timed functions take no page arguments, so main must fill the pages, the folder and the
// parameters, and start the framework, before it runs them. A failed page on either side ends the
// process, so a broken run gives no ratio.
extern char** environ;

namespace {

// Rows are packed without padding: row y starts at byte y * width * 3. WritePpm depends on this to
// write the buffer in one go.
struct Side {
    std::vector<uint8_t> rgb; // width x height x 3
    int width = 0, height = 0;
};

Side MakeSide(uint32_t seed, double angle, bool stamp) {
    qv::pagegen::PageLayout layout;
    // A4 is 8.27 x 11.69 inches, which at 300 dpi gives the 2480 x 3508 pixels set below.
    layout.dpi = 300;
    layout.widthPx = 2480;
    layout.heightPx = 3508;
    layout.angleDeg = angle;
    layout.seed = seed;
    layout.fontPt = 11;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    if (!page) {
        std::fprintf(stderr, "page: %s\n", error.c_str());
        std::exit(1);
    }
    Side s;
    s.width = page->width;
    s.height = page->height;
    // Widened to size_t before multiplying; a page of 2480 x 3508 takes 26,099,520 bytes.
    s.rgb.resize(size_t(s.width) * s.height * 3);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint8_t g = page->grey[size_t(y) * s.width + x];
            // The bounds are exclusive, so the red block covers x 1501 to 2099 and y 301 to 699
            // and replaces whatever text lies under it. Every other pixel gets three equal
            // channels.
            const bool red = stamp && x > 1500 && x < 2100 && y > 300 && y < 700;
            uint8_t* p = &s.rgb[(size_t(y) * s.width + x) * 3];
            p[0] = red ? 220 : g;
            p[1] = red ? 30 : g;
            p[2] = red ? 30 : g;
        }
    return s;
}

// Copies a page into a newly created 24-bit image and fills a matching descriptor, which goes back
// through desc.
QVIMG* ToQVIMG(const Side& s, ImageDescriptionExHandle* desc) {
    QVIMG* img = nullptr;
    QVRect rect{0, 0, s.height, s.width};
    CreateNewQVIMGPtr(&img, &rect, 24);
    // Copied row by row because the image's rows start nBPL bytes apart, which may be more than
    // the 7440 bytes of a packed 2480-pixel row.
    for (int y = 0; y < s.height; ++y)
        std::memcpy(img->pData + size_t(y) * img->nBPL, &s.rgb[size_t(y) * s.width * 3], size_t(s.width) * 3);
    *desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
    ***desc = ImageDescriptionEx{s.width, s.height, 300, 300, img->nSize, 24, 0};
    return img;
}

// A failed open or write leaves the stream in a failed state, so the single test at the end covers
// the steps before it.
bool WritePpm(const Side& s, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << s.width << " " << s.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
    return bool(out);
}

// Runs a program found through PATH with its output discarded and waits for it. Returns its exit
// code, or -1 if it could not be started or was ended by a signal.
int Run(const std::vector<std::string>& args) {
    // These pointers refer to the strings in args, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Returns an error number directly instead of setting errno. Passing environ hands the child
    // the OMP_NUM_THREADS=1 that main sets.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // Besides collecting the child, the wait makes a timed call last for the whole life of the
    // process.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Side g_front, g_back;
std::string g_dir;
QVSVC_IMAGE_PARAMS_ALL g_params{};

// The time includes copying both pages into framework images, not just the processing.
void OursSheet() {
    ImageDescriptionExHandle fd = nullptr, bd = nullptr;
    QVIMG* f = ToQVIMG(g_front, &fd);
    QVIMG* b = ToQVIMG(g_back, &bd);
    QvImgInfoEx* face = nullptr;
    QvImgInfoEx* back = nullptr;
    const uint32_t err = QvSvcDoOnePageImageProcess(f, fd, b, bd, &face, &back, 1, nullptr, &g_params);
    if (err != 0) {
        std::fprintf(stderr, "pipeline: 0x%08x\n", err);
        std::exit(1);
    }
    QvSvcFreeImgInfoEx(face);
    QvSvcFreeImgInfoEx(back);
}

// One process for each page, so the time includes two start-ups and the reading and writing of the
// PPM files. Repetitions reuse the output names, hence --overwrite.
void PeerSheet() {
    for (const char* side : {"front", "back"})
        if (Run({"unpaper", "--overwrite", "--no-multi-pages", g_dir + "/" + side + ".ppm",
                 g_dir + "/" + side + "-out.ppm"}) != 0) {
            std::fprintf(stderr, "unpaper failed\n");
            std::exit(1);
        }
}

// Two launches, to match the two that PeerSheet makes; main subtracts this time from the whole
// sheet's.
void PeerStartUp() {
    Run({"unpaper", "--version"});
    Run({"unpaper", "--version"});
}

void BM_Ours_Sheet(benchmark::State& state) {
    for (auto _ : state)
        OursSheet();
}
void BM_Unpaper_Sheet(benchmark::State& state) {
    for (auto _ : state)
        PeerSheet();
}
void BM_Unpaper_StartUp(benchmark::State& state) {
    for (auto _ : state)
        PeerStartUp();
}
// One iteration makes each repetition exactly one sheet. Main looks the results up by these
// function names, so a rename must be made there too.
BENCHMARK(BM_Ours_Sheet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Unpaper_Sheet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Unpaper_StartUp)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    ::setenv("OMP_NUM_THREADS", "1", 1);
    ::setenv("QV_LIBRARY_DIR", QV_BENCH_LIB_DIR, 0);
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/qvpipebench.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return 1;
    g_dir = tmpl;
    g_front = MakeSide(1, 1.5, true);
    g_back = MakeSide(2, -0.8, false);
    if (!WritePpm(g_front, g_dir + "/front.ppm") || !WritePpm(g_back, g_dir + "/back.ppm")) return 1;

    QVSVC_IMAGE_GLOBAL_PARAMS global{};
    global.ucHardWareType = 100;
    std::snprintf(global.szCreatorName, sizeof global.szCreatorName, "%s", "Quvindra Zove");
    if (QvSvcImgFrmwkInit(&global, 0) != 0) {
        std::fprintf(stderr,
                     "the image framework did not start (its plug-ins and models are looked for in %s)\n",
                     QV_BENCH_LIB_DIR);
        return 1;
    }
    std::system(("mkdir -p '" + g_dir + "/preview'").c_str());
    // A reference into g_params, so what is set here reaches OursSheet.
    QVSVC_CFG_COMMON& c = g_params.stCfgCommon;
    c.u32PageSizeCode = 0x8001;
    c.u32MetaMode = 2;
    c.u32LocaleLang = 1;
    c.nFrontPlacement = -1;
    c.uiForceA3AutoMerge = -1;
    // A heap copy, since the joined string is gone after this statement; it is released at the end
    // of main.
    c.urlPreviewFolder = strdup((g_dir + "/preview/").c_str());
    // The languages whose packages the build installs, as the image server's workers ask the
    // language-package handler: a language without recognition data would fail every page.
    const qvh::QC_OCRPACK_INFO installed = qvh::getQC_OCRPACK_INFO();
    // The loop below takes its bound from one array and indexes both, so the build stops if their
    // sizes ever differ.
    static_assert(sizeof c.stOCRPack.flags == sizeof installed.flags);
    for (size_t i = 0; i < sizeof installed.flags; ++i)
        c.stOCRPack.flags[i] = installed.flags[i] ? 1 : 0;
    QVSVC_CFG_KIND& k = g_params.stCfgDocument;
    k.bDuplex = 1;
    k.bKatamuki = 1;
    k.bBlankSkip = 1;
    k.uiResoMode = 3;
    k.u32Searchable = 2;

    const bool peer = Run({"unpaper", "--version"}) == 0;
    auto args = qv::bench::interleavedArguments(argc, argv, 5);
    // The last entry of args is not counted as an argument.
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    qv::bench::RunTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (peer) {
        const double ours = reporter.time("BM_Ours_Sheet"), sheet = reporter.time("BM_Unpaper_Sheet"),
                     startUp = reporter.time("BM_Unpaper_StartUp"); // two processes, as a sheet
        // With a sheet at 2000 ms and start-up at 20 ms, 1980 ms remain; ours at 990 ms would then
        // give 0.50. A remainder of zero or less prints 0 instead of dividing.
        const double perPage = sheet - startUp;
        std::printf("one sheet (2 pages): ours %.1f ms, unpaper %.1f ms (%.1f ms of it process start-up)\n",
                    ours, sheet, startUp);
        std::printf("ratio ours / unpaper without start-up: %.2f; with start-up: %.2f\n",
                    perPage > 0 ? ours / perPage : 0, sheet > 0 ? ours / sheet : 0);
        qv::bench::comparePaired("sheet, paired", OursSheet, "unpaper", PeerSheet,
                                 "below 1: ours faster (unpaper including its two process start-ups)", 5);
    } else {
        std::printf("unpaper not installed: no ratio\n");
    }
    QvSvcReleaseURL(c.urlPreviewFolder);
    QvSvcImgFrmwkReset(1);
    // Removes the PPM files, unpaper's output and the preview folder together.
    std::system(("rm -rf '" + g_dir + "'").c_str());
    return 0;
}
