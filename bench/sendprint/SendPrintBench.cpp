// The print plug-in's conversion of 50 A4 JPEG pages at 300 dpi into one-page PDF files, against
// img2pdf doing the same in one Python interpreter (its API, timed after import): the same files from
// disk, one PDF per page on both sides, the same file system. Median per page over interleaved
// repetitions, with the spread, and the ratio.
//
//   sendprint_bench [--repetitions N]
#include "qv/bench/Img2pdfPeer.h"
#include "qv/bench/RunTimes.h"
#include "sendto/print/STPConversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPages = 50;

// An A4 page at 300 dpi: text-like strokes on paper, JFIF stating 300 dpi.
std::string makePage(unsigned seed) {
    // A4 is 210 x 297 mm, and 210 / 25.4 * 300 is about 2480, 297 / 25.4 * 300 about 3508.
    const int w = 2480, h = 3508;
    std::vector<unsigned char> grey(size_t(w) * h, 245);
    // The generator's sequence is fixed by the standard, so a seed draws the same strokes on every
    // run.
    std::mt19937 random(seed);
    // Strokes are 10 x 30 pixels, and about one in five is left out as a gap. The margins keep the
    // writes inside the buffer: the last line starts at 3180 and ends at 3209, below 3508.
    for (int line = 300; line < h - 300; line += 60)
        for (int x = 250; x < w - 250; x += 18)
            if (random() % 5 != 0)
                for (int y = line; y < line + 30; ++y)
                    for (int dx = 0; dx < 10; ++dx)
                        grey[size_t(y) * w + x + dx] = 30;
    tjhandle handle = tjInitCompress();
    // A null pointer with size 0 lets TurboJPEG allocate the output, which is why tjFree releases
    // it, after the bytes have been copied into the string.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, grey.data(), w, 0, h, TJPF_GRAY, &jpeg, &size, TJSAMP_GRAY, 85, 0);
    std::string bytes(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(handle);
    // The explicit length of 5 keeps the closing zero byte in the search text; without it the
    // string would end at "JFIF".
    const size_t jfif = bytes.find(std::string("JFIF\0", 5));
    if (jfif != std::string::npos) {
        // Five identifier bytes and two version bytes come before the density unit, hence offset
        // 7. The value 1 means dots per inch; the horizontal and vertical densities follow, high
        // byte first: 0x012C = 256 + 44 = 300.
        bytes[jfif + 7] = 1;
        bytes[jfif + 8] = 0x01, bytes[jfif + 9] = 0x2C;   // 300
        bytes[jfif + 10] = 0x01, bytes[jfif + 11] = 0x2C; // 300
    }
    return bytes;
}

// img2pdf's side: each line names an output folder and the JPEG files; one PDF per file.
constexpr char kPeerScript[] = "import sys, time, os, img2pdf\n"
                               "for line in sys.stdin:\n"
                               "    parts = line.split('\\t')\n"
                               "    folder, files = parts[0], [p.strip() for p in parts[1:]]\n"
                               "    t = time.perf_counter()\n"
                               "    for i, name in enumerate(files):\n"
                               "        with open(os.path.join(folder, '%d.pdf' % i), 'wb') as f:\n"
                               "            f.write(img2pdf.convert(name))\n"
                               "    print(time.perf_counter() - t, flush=True)\n";

// Tabs separate the fields and a line end closes the request, so no path may contain either. The
// script times its own loop and prints the seconds, which leaves the pipe out of the figure.
double peerConvert(qv::bench::Img2pdfPeer& peer, const std::string& folder,
                   const std::vector<std::string>& files) {
    std::string line = folder;
    for (const auto& f : files)
        line += "\t" + f;
    return peer.request(line);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int repetitions = 5;
    // Stopping at i + 1 < argc means a trailing --repetitions without a value is ignored and the
    // default stays.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repetitions") == 0) repetitions = std::max(1, std::atoi(argv[i + 1]));
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char scratch[] = "/tmp/sendprint-bench-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    const std::string dir = scratch;
    // The scratch folder goes on every way out.
    struct Scratch {
        std::string path;
        // Declared before the peer, this object is destroyed after it, so the folder goes only
        // once the peer object is gone.
        ~Scratch() { std::filesystem::remove_all(path); }
    } removeScratch{dir};
    std::vector<std::string> files;
    QStringList paths;
    for (int k = 0; k < kPages; ++k) {
        const std::string path = dir + "/page" + std::to_string(k) + ".jpg";
        // Only four different pages exist, seeds 1 to 4 in turn. The temporary stream closes at
        // the end of the statement, so the file is complete before a conversion reads it.
        std::ofstream(path, std::ios::binary) << makePage(unsigned(k % 4 + 1));
        files.push_back(path);
        paths << QString::fromStdString(path);
    }
    qv::bench::Img2pdfPeer peer;
    if (!peer.start(kPeerScript)) return 1;
    // Milliseconds per page, one entry per repetition: a run of 0.5 s is stored as 0.5 * 1000 / 50
    // = 10.
    std::vector<double> ours, theirs;
    for (int k = 0; k < repetitions; ++k) {
        for (int side = 0; side < 2; ++side) {
            // Alternates who goes first: in repetition 0 side 0 is ours, in repetition 1 it is the
            // peer, so neither side always gains from files the other has just read.
            const bool mine = (side == 0) == (k % 2 == 0);
            // Each run writes to its own folder, such as out0o and out0p, made before the clock
            // starts, so no run overwrites earlier PDFs.
            const std::string out = dir + "/out" + std::to_string(k) + (mine ? "o" : "p");
            QDir().mkpath(QString::fromStdString(out));
            double seconds = -1;
            if (mine) {
                QStringList printFiles;
                const auto start = std::chrono::steady_clock::now();
                const int rc =
                    qv::sendto::print::convertJPG2PDF(paths, QString::fromStdString(out), &printFiles);
                seconds =
                    rc == 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                            : -1;
            } else {
                seconds = peerConvert(peer, out, files);
            }
            // A negative time marks failure on either side and ends the bench, so no failed run
            // enters the medians.
            if (seconds < 0) {
                std::printf("conversion failed: %s\n", mine ? "ours" : "img2pdf");
                return 1;
            }
            (mine ? ours : theirs).push_back(seconds * 1000.0 / kPages);
        }
    }
    const auto o = qv::bench::spreadOf(ours);
    const auto p = qv::bench::spreadOf(theirs);
    std::printf(
        "JPEG to one-page PDF, %d A4 pages at 300 dpi, median of %d interleaved runs [lowest-highest]\n",
        kPages, repetitions);
    std::printf("  ours    %.3f ms/page [%.3f-%.3f]\n", o.median, o.low, o.high);
    std::printf("  img2pdf %.3f ms/page [%.3f-%.3f]\n", p.median, p.low, p.high);
    // Below 1 means ours took less time per page.
    std::printf("  ratio ours/img2pdf %.2f\n", o.median / p.median);
    return 0;
}
