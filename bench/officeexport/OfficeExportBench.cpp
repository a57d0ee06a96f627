// Pages per second of the OCR wrapper's PDF-to-Word export (wrpGetPDFExport, English, in this
// process, with the wrapper's companions from the build's library folder) against OCRmyPDF making a
// searchable PDF of the same pages with the same Tesseract language in one run. Start-up is taken
// out on both sides: each converts a one-page PDF and the N-page PDF, and a page costs
// (time of N pages - time of one page) / (N - 1). Each side runs `--rounds` times by turns; the
// medians are printed with the ratio.
//
//   officeexport_bench [--pages N] [--rounds R] [--jobs J] [--keep DIR]
//     N pages (default 20, at least 2), R rounds (default 3), J OCRmyPDF jobs (default 1: our export
//     reads one page at a time). Exits 0 when it ran, 1 when it cannot run.

#include "qv/pagegen/PageGen.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void cannotRun(const std::string& why) {
    std::fprintf(stderr, "officeexport_bench: %s\n", why.c_str());
    std::exit(1);
}

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(30 * 60 * 1000)) return false;
    p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Wrapper {
    void* handle = nullptr;
    int (*init)() = nullptr;
    int (*finish)() = nullptr;
    int (*setLanguage)(int, const int*, int) = nullptr;
    int (*exportPdf)(const wchar_t*, const wchar_t*, const wchar_t*, int, int, const wchar_t*,
                     int (*)(int, int), int, int, int) = nullptr;
};

int noProgress(int, int) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int pages = 20, rounds = 3, jobs = 1;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--pages")
            pages = std::atoi(next), ++i;
        else if (a == "--rounds")
            rounds = std::atoi(next), ++i;
        else if (a == "--jobs")
            jobs = std::atoi(next), ++i;
        else if (a == "--keep")
            keep = QString::fromLocal8Bit(next), ++i;
        else
            cannotRun("unknown option " + a + " (see the head of OfficeExportBench.cpp)");
    }
    if (pages < 2 || rounds < 1 || jobs < 1)
        cannotRun("--pages needs 2 or more, --rounds and --jobs 1 or more");
    for (const char* tool : {"ocrmypdf", "img2pdf"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            cannotRun(std::string(tool) + " is not installed");

    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(dir);
    QStringList jpegs;
    for (int i = 0; i < pages; ++i) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 2480;
        layout.heightPx = 3508;
        layout.fontPt = 11;
        layout.seed = 500 + uint32_t(i);
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        if (!page) cannotRun("page generator: " + error);
        const QString jpeg = dir + QStringLiteral("/page%1.jpg").arg(i + 1, 2, 10, QChar('0'));
        if (!qv::pagegen::writeJpeg(*page, jpeg.toStdString(), 90, &error)) cannotRun(error);
        jpegs << jpeg;
    }
    const QString one = dir + "/one.pdf", all = dir + "/all.pdf";
    if (!run("img2pdf", QStringList{"-o", one, jpegs.first()}) ||
        !run("img2pdf", QStringList{"-o", all} + jpegs))
        cannotRun("img2pdf failed");

    Wrapper w;
    w.handle = dlopen(QV_OCRHUB_LIB, RTLD_NOW | RTLD_LOCAL);
    if (!w.handle) cannotRun(std::string("cannot load the wrapper: ") + dlerror());
    w.init = reinterpret_cast<int (*)()>(dlsym(w.handle, "wrpInitialize"));
    w.finish = reinterpret_cast<int (*)()>(dlsym(w.handle, "wrpFinalize"));
    w.setLanguage =
        reinterpret_cast<int (*)(int, const int*, int)>(dlsym(w.handle, "wrpSetLanguageforPDFExport"));
    w.exportPdf = reinterpret_cast<decltype(w.exportPdf)>(dlsym(w.handle, "wrpGetPDFExport"));
    if (!w.init || !w.finish || !w.setLanguage || !w.exportPdf)
        cannotRun("the wrapper lacks its export functions");
    if (w.init() != 0) cannotRun("wrpInitialize failed");
    const int english[] = {1};
    if (w.setLanguage(1, english, 0) != 0) cannotRun("wrpSetLanguageforPDFExport failed");
    const std::wstring settings = (dir + "/settings.plist").toStdWString();

    auto ours = [&](const QString& pdf) {
        const std::wstring in = pdf.toStdWString(), out = (pdf + ".docx").toStdWString();
        const auto t = Clock::now();
        const int rc =
            w.exportPdf(in.c_str(), nullptr, out.c_str(), 1, 0, settings.c_str(), &noProgress, 0, 0, 0);
        if (rc != 0) cannotRun("wrpGetPDFExport failed with " + std::to_string(rc));
        return secondsSince(t);
    };
    auto peer = [&](const QString& pdf) {
        const auto t = Clock::now();
        if (!run("ocrmypdf", {"--quiet", "--force-ocr", "-l", "eng", "--jobs", QString::number(jobs),
                              "--output-type", "pdf", pdf, pdf + ".ocr.pdf"}))
            cannotRun("ocrmypdf failed");
        return secondsSince(t);
    };
    std::vector<double> oursPage, peerPage, oursStart, peerStart;
    for (int r = 0; r < rounds; ++r) {
        // By turns, the side that goes first swapped every round.
        for (int side = 0; side < 2; ++side) {
            const bool ourTurn = (side == 0) == (r % 2 == 0);
            const double first = ourTurn ? ours(one) : peer(one);
            const double whole = ourTurn ? ours(all) : peer(all);
            (ourTurn ? oursPage : peerPage).push_back((whole - first) / (pages - 1));
            (ourTurn ? oursStart : peerStart).push_back(first - (whole - first) / (pages - 1));
        }
    }
    w.finish();
    const double a = median(oursPage), b = median(peerPage);
    std::printf("PDF-to-Word export of %d generated pages (300 dpi, English), %d rounds, medians\n", pages,
                rounds);
    std::printf("%-34s %10s %12s %12s\n", "side", "pages/s", "s per page", "start-up s");
    // The start-up is estimated as the one-page time less one page: noise can make it slightly negative.
    std::printf("%-34s %10.3f %12.3f %12.3f\n", "ours: wrpGetPDFExport to docx", 1 / a, a, median(oursStart));
    std::printf("%-34s %10.3f %12.3f %12.3f\n",
                ("ocrmypdf --jobs " + std::to_string(jobs) + " to PDF").c_str(), 1 / b, b, median(peerStart));
    std::printf("ratio (ours pages/s / ocrmypdf pages/s): %.2f\n", b / a);
    return 0;
}
