// The PDF maker against its peers, like for like: the same files from disk on both sides, the
// same work and output to the same file system. Writing JPEG and 1-bit pages against img2pdf
// (in one process: our API beside img2pdf's Python API in one interpreter, timed after import and
// one untimed document on each side, its file left to the system, flushed, and flushed and renamed as
// ours is saved, ours also as a work file left to the system, and our pages once read into memory
// first; our work file also against the bare copy of its pages' bytes, the file system's floor; and as
// whole processes for 1, 10 and 100 pages, so that start-up shows apart from the cost per page), and
// editing files of 1k to 1M objects and a few real files against qpdf (whole processes on both sides,
// ours through qvpdftool). Each figure is the median of interleaved repetitions, with the spread
// (lowest and highest) beside it; one line per comparison.
//
//   pdf_peer_bench [--repetitions N] [--quick] [--edit-only | --write-only] [--objects N]
#include "ManyObjects.h"
#include "qv/bench/Img2pdfPeer.h"
#include "qv/bench/MachineLoad.h"
#include "qv/bench/ProcessRun.h"
#include "qv/bench/RunTimes.h"
#include "qv/bench/WholeFile.h"
#include "qv/pagegen/PageGen.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace {

int g_reps = 5;

struct Scratch {
    std::string path;
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        std::string t = std::string(base && *base ? base : "/tmp") + "/qvpdfpeer-XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back(0);
        if (mkdtemp(buf.data())) path = buf.data();
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

std::string g_dir;
std::string g_tool;

void writeFile(const std::string& p, const std::string& d) {
    std::ofstream(p, std::ios::binary) << d;
}

std::string readFile(const std::string& p) {
    std::string out;
    qv::bench::readWholeFile(p, out);
    return out;
}

long long fileSize(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

using qv::bench::ProcRun;
using Stats = qv::bench::Spread;

ProcRun runProcess(const std::vector<std::string>& argv) {
    return qv::bench::runProcess(argv, g_dir);
}

void line(const std::string& name, const std::string& unit, const Stats& ours, const Stats& peer,
          const std::string& meaning, bool spread = true) {
    double ratio = peer.median > 0 ? ours.median / peer.median : 0;
    char buf[512];
    if (spread)
        std::snprintf(buf, sizeof buf,
                      "%-34s ours %10.4g %s [%.4g-%.4g]  peer %10.4g %s [%.4g-%.4g]  ratio %6.3f  %s",
                      name.c_str(), ours.median, unit.c_str(), ours.low, ours.high, peer.median, unit.c_str(),
                      peer.low, peer.high, ratio, meaning.c_str());
    else
        std::snprintf(buf, sizeof buf, "%-34s ours %10.4g %s  peer %10.4g %s  ratio %6.3f  %s", name.c_str(),
                      ours.median, unit.c_str(), peer.median, unit.c_str(), ratio, meaning.c_str());
    std::printf("%s\n", buf);
    std::fflush(stdout);
}

// Whole processes on both sides, interleaved (the order swaps every repetition); times, peak
// memory and the size of the file each wrote.
void compareProcesses(const std::string& name, const std::vector<std::string>& ours,
                      const std::vector<std::string>& peer, const std::string& oursOut,
                      const std::string& peerOut, const std::string& peerName, bool sizes) {
    std::vector<double> to, tp, mo, mp;
    for (int k = 0; k < g_reps; ++k) {
        for (int side = 0; side < 2; ++side) {
            bool mine = (side == 0) == (k % 2 == 0);
            const std::string& out = mine ? oursOut : peerOut;
            ::unlink(out.c_str());
            ProcRun r = runProcess(mine ? ours : peer);
            if (!r.ok) {
                std::printf("%-34s %s failed\n", name.c_str(), mine ? "ours" : peerName.c_str());
                return;
            }
            (mine ? to : tp).push_back(r.seconds);
            (mine ? mo : mp).push_back(static_cast<double>(r.peakKiB) / 1024.0);
        }
    }
    line(name + " time", "s", qv::bench::spreadOf(to), qv::bench::spreadOf(tp),
         "ours/" + peerName + " time, below 1: ours faster");
    line(name + " peak memory", "MiB", qv::bench::spreadOf(mo), qv::bench::spreadOf(mp),
         "ours/" + peerName + " peak resident memory");
    if (sizes) {
        Stats so{static_cast<double>(fileSize(oursOut)) / 1024.0, 0, 0};
        Stats sp{static_cast<double>(fileSize(peerOut)) / 1024.0, 0, 0};
        line(name + " file size", "KiB", so, sp, "ours/" + peerName + " bytes, below 1: ours smaller", false);
    }
}

// ---- Inputs ----
// A rendered A4 text page at 300 dpi.
qv::pagegen::Page textPage(uint32_t seed) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 2480;
    layout.heightPx = 3508;
    layout.seed = seed;
    auto page = qv::pagegen::render(layout);
    if (!page) std::abort();
    return std::move(*page);
}

std::vector<std::string> makeJpegs(int count) {
    std::vector<std::string> files;
    std::vector<std::string> distinct;
    tjhandle h = tjInitCompress();
    for (int p = 0; p < 4; ++p) {
        auto page = textPage(static_cast<uint32_t>(p + 1));
        // A scanned colour page: the text on a faintly tinted paper.
        std::vector<unsigned char> rgb(static_cast<size_t>(page.width) * page.height * 3);
        for (size_t k = 0; k < page.grey.size(); ++k) {
            unsigned char g = page.grey[k];
            rgb[3 * k] = g;
            rgb[3 * k + 1] = static_cast<unsigned char>(g * 0.97);
            rgb[3 * k + 2] = static_cast<unsigned char>(g * 0.92);
        }
        unsigned char* j = nullptr;
        unsigned long n = 0;
        tjCompress2(h, rgb.data(), page.width, 0, page.height, TJPF_RGB, &j, &n, TJSAMP_420, 85, 0);
        distinct.emplace_back(reinterpret_cast<char*>(j), n);
        tjFree(j);
    }
    tjDestroy(h);
    for (int k = 0; k < count; ++k) {
        std::string p = g_dir + "/page" + std::to_string(k) + ".jpg";
        writeFile(p, distinct[static_cast<size_t>(k) % distinct.size()]);
        files.push_back(p);
    }
    return files;
}

std::vector<std::string> makePbms(int count) {
    std::vector<std::string> files;
    for (int k = 0; k < count; ++k) {
        auto page = textPage(static_cast<uint32_t>(k + 11));
        int rb = 0;
        auto bits = page.bits(&rb); // 1 = ink, as in a portable bitmap
        int row = (page.width + 7) / 8;
        std::string pbm = "P4\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
        for (int y = 0; y < page.height; ++y)
            pbm.append(reinterpret_cast<const char*>(bits.data()) + static_cast<size_t>(y) * rb,
                       static_cast<size_t>(row));
        std::string p = g_dir + "/bits" + std::to_string(k) + ".pbm";
        writeFile(p, pbm);
        files.push_back(p);
    }
    return files;
}

std::string bigFile(int pages, int perPage) {
    std::string path = g_dir + "/objs" + std::to_string(pages * perPage) + ".pdf";
    writeFile(path, manyObjectsPdf(pages, perPage));
    return path;
}

// ---- In process: our API here, img2pdf's Python API in one interpreter beside us ----
// Each request names how the peer's file reaches the disk before the time is taken ("keep": left
// to the system, as img2pdf's command leaves it; "flush": flushed to disk; "stage": written under a
// staged name, flushed, then renamed into place, as the PDF maker saves a file), the output and the
// JPEG pages it is made of. An earlier output is removed before the clock starts, as on our side.
constexpr char kPeerScript[] = "import os, sys, time, img2pdf\n"
                               "for line in sys.stdin:\n"
                               "    parts = line.split()\n"
                               "    mode, out, files = parts[0], parts[1], parts[2:]\n"
                               "    if os.path.exists(out):\n"
                               "        os.unlink(out)\n"
                               "    t = time.perf_counter()\n"
                               "    staged = out + '.part' if mode == 'stage' else out\n"
                               "    with open(staged, 'wb') as f:\n"
                               "        f.write(img2pdf.convert(files))\n"
                               "        if mode != 'keep':\n"
                               "            f.flush()\n"
                               "            os.fsync(f.fileno())\n"
                               "    if staged != out:\n"
                               "        os.rename(staged, out)\n"
                               "    print(time.perf_counter() - t, flush=True)\n";

double peerWrite(qv::bench::Img2pdfPeer& peer, const char* mode, const std::string& out,
                 const std::vector<std::string>& files) {
    std::string line = std::string(mode) + " " + out;
    for (const auto& f : files)
        line += " " + f;
    return peer.request(line);
}

// How our side takes its pages: each JPEG file handed over by name (as img2pdf takes them), or each
// read whole into memory first and handed over as bytes (as the image server hands over the JPEG it
// has just made).
enum class Pages { Files, Memory };

double ourWrite(const std::string& out, const std::vector<std::string>& files, Pages pages, bool workFile) {
    ::unlink(out.c_str());
    auto start = std::chrono::steady_clock::now();
    QvPDFContextRef ctx = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(out.c_str(), &ctx) != QVPDF_NO_ERR) return -1;
    if (workFile && QvSvcPDFSetWorkFileWithQuartz(ctx) != QVPDF_NO_ERR) return -1;
    for (const auto& f : files) {
        QvImageRef img = nullptr;
        if (pages == Pages::Files)
            img = QvImageCreateWithJPEGFile(f.c_str());
        else {
            std::string data = readFile(f);
            img = QvImageCreateWithJPEGData(data.data(), data.size());
        }
        if (!img) return -1;
        QvRect r{0, 0, static_cast<double>(QvImageGetWidth(img) * 72 / 300),
                 static_cast<double>(QvImageGetHeight(img) * 72 / 300)};
        const int rc = QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 300, 300, r);
        QvImageRelease(img);
        if (rc != QVPDF_NO_ERR) return -1;
    }
    if (QvSvcPDFSavePDFWithQuartzStatus(&ctx, nullptr) != QVPDF_NO_ERR) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The pages' bytes alone, as a work file takes them: copied from their files into an unnamed file of
// the destination's folder by pread and write in 1 MB blocks, the file then named, nothing flushed.
// No PDF is made around them: this is what writing the bytes costs on this file system.
double bareCopy(const std::string& out, const std::vector<std::string>& files) {
    ::unlink(out.c_str());
    static std::vector<char> block(1u << 20);
    auto start = std::chrono::steady_clock::now();
    const int fd = ::open(g_dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    bool ok = true;
    for (const auto& f : files) {
        const int in = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            ok = false;
            break;
        }
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(in, block.data(), block.size(), at);
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (::write(fd, block.data(), size_t(n)) != n) {
                ok = false;
                break;
            }
            at += n;
        }
        ::close(in);
    }
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    ok = ok && ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, out.c_str(), AT_SYMLINK_FOLLOW) == 0;
    ::close(fd);
    if (!ok) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours and a peer run alternately, g_reps times each, the order swapping every repetition; a run
// gives its seconds, or a negative number when it failed. Null after saying which side failed (its
// line begins with `what`).
struct Alternated {
    std::vector<double> ours, peer;
};
std::optional<Alternated> alternate(const std::function<double()>& ours, const std::function<double()>& peer,
                                    const std::string& what, const char* peerName) {
    Alternated out;
    for (int k = 0; k < g_reps; ++k)
        for (int side = 0; side < 2; ++side) {
            const bool mine = (side == 0) == (k % 2 == 0);
            const double t = mine ? ours() : peer();
            if (t < 0) {
                std::printf("%s: %s failed\n", what.c_str(), mine ? "ours" : peerName);
                return std::nullopt;
            }
            (mine ? out.ours : out.peer).push_back(t);
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false, editOnly = false, writeOnly = false;
    int onlyObjects = 0;
    for (int k = 1; k < argc; ++k) {
        if (!std::strcmp(argv[k], "--edit-only")) editOnly = true;
        if (!std::strcmp(argv[k], "--write-only")) writeOnly = true;
        if (!std::strcmp(argv[k], "--objects") && k + 1 < argc) {
            onlyObjects = std::max(100, std::atoi(argv[++k]));
            editOnly = true;
        }
        if (!std::strcmp(argv[k], "--repetitions") && k + 1 < argc)
            g_reps = std::max(5, std::atoi(argv[++k]));
        if (!std::strcmp(argv[k], "--quick")) quick = true;
    }
    Scratch scratch;
    g_dir = scratch.path;
    if (g_dir.empty()) return 1;
    // qvpdftool is built beside this program.
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    g_tool = self.substr(0, self.rfind('/')) + "/qvpdftool";
    std::printf("PDF maker against img2pdf and qpdf: median of %d interleaved repetitions [lowest-highest]; "
                "files in %s; machine load %s\n",
                g_reps, g_dir.c_str(), qv::bench::machineLoad().c_str());

    if (!editOnly) {
        // Writing JPEG pages.
        auto jpegs = makeJpegs(100);
        qv::bench::Img2pdfPeer py;
        if (!py.start(kPeerScript)) return 1;
        // Ours flushes every file to disk at its save and names it only then; a work file (one that
        // a later step copies and flushes) is left to the system. Each line pairs one of ours with
        // the peer's file reaching the disk the same way, except the first, which keeps the peer's
        // file as its command leaves it while ours is flushed (its label says so: at one page the
        // flush is most of our time).
        struct Variant {
            const char* label;
            Pages pages;
            bool workFile;
            const char* peerMode;
        };
        // One untimed document of all the pages on each side first: a process's first large
        // allocations take fresh memory from the system, page by page, until its allocator keeps
        // what it has freed (img2pdf's first one-page files took four times as long as the same
        // files later in the run), and that is start-up, not the work of a page. Neither file is
        // flushed, and both are removed at once, so that no writing of theirs reaches the disk
        // while the first line is timed.
        if (ourWrite(g_dir + "/ours.pdf", jpegs, Pages::Files, true) < 0 ||
            peerWrite(py, "keep", g_dir + "/peer.pdf", jpegs) < 0) {
            std::printf("write %zu JPEG pages in process: the warm-up failed\n", jpegs.size());
            return 1;
        }
        ::unlink((g_dir + "/ours.pdf").c_str());
        ::unlink((g_dir + "/peer.pdf").c_str());
        const Variant variants[] = {
            {", ours flushed", Pages::Files, false, "keep"},
            {", both flushed", Pages::Files, false, "flush"},
            {", both flushed and renamed", Pages::Files, false, "stage"},
            {", read into memory, both flushed and renamed", Pages::Memory, false, "stage"},
            {", work file, neither flushed", Pages::Files, true, "keep"},
        };
        for (const Variant& v : variants)
            for (int n : {1, 10, 100}) {
                std::vector<std::string> files(jpegs.begin(), jpegs.begin() + n);
                const auto times =
                    alternate([&] { return ourWrite(g_dir + "/ours.pdf", files, v.pages, v.workFile); },
                              [&] { return peerWrite(py, v.peerMode, g_dir + "/peer.pdf", files); },
                              "write " + std::to_string(n) + " JPEG pages in process", "img2pdf");
                if (!times) return 1;
                line("jpeg " + std::to_string(n) + "p in process" + v.label, "s",
                     qv::bench::spreadOf(times->ours), qv::bench::spreadOf(times->peer),
                     "ours/img2pdf time, below 1: ours faster");
            }
        // A work file against the bare copy of its pages' bytes: how far ours is from the floor the
        // file system sets.
        for (int n : {1, 10, 100}) {
            std::vector<std::string> files(jpegs.begin(), jpegs.begin() + n);
            const auto times = alternate(
                [&] { return ourWrite(g_dir + "/ours.pdf", files, Pages::Files, true); },
                [&] { return bareCopy(g_dir + "/copy.bin", files); },
                "jpeg " + std::to_string(n) + " pages, work file against the bare copy", "the copy");
            if (!times) return 1;
            line("jpeg " + std::to_string(n) + "p work file, bare copy as peer", "s",
                 qv::bench::spreadOf(times->ours), qv::bench::spreadOf(times->peer),
                 "ours/the pages' bytes copied alone, 1: ours at that floor");
        }
        for (int n : {1, 10, 100}) {
            std::vector<std::string> ours{g_tool, "jpeg", g_dir + "/ours.pdf", "300"};
            std::vector<std::string> peer{"img2pdf", "-s", "300dpi", "-o", g_dir + "/peer.pdf"};
            for (int k = 0; k < n; ++k) {
                ours.push_back(jpegs[static_cast<size_t>(k)]);
                peer.push_back(jpegs[static_cast<size_t>(k)]);
            }
            compareProcesses("jpeg " + std::to_string(n) + "p process", ours, peer, g_dir + "/ours.pdf",
                             g_dir + "/peer.pdf", "img2pdf", true);
        }

        // Writing 1-bit pages (rendered text at 300 dpi).
        auto pbms = makePbms(10);
        {
            std::vector<std::string> ours{g_tool, "pbm", g_dir + "/ours1.pdf", "300"};
            std::vector<std::string> peer{"img2pdf", "-s", "300dpi", "-o", g_dir + "/peer1.pdf"};
            ours.insert(ours.end(), pbms.begin(), pbms.end());
            peer.insert(peer.end(), pbms.begin(), pbms.end());
            compareProcesses("1-bit 10p process", ours, peer, g_dir + "/ours1.pdf", g_dir + "/peer1.pdf",
                             "img2pdf", true);
        }
    }

    // Editing: turn one page, remove ten, on files of 1k to 1M objects and on real files.
    std::vector<std::pair<std::string, std::string>> inputs;
    if (writeOnly) {
        std::printf("machine load at the end %s\n", qv::bench::machineLoad().c_str());
        return 0;
    }
    std::vector<int> sizes =
        quick ? std::vector<int>{1000, 10000} : std::vector<int>{1000, 10000, 100000, 1000000};
    if (onlyObjects) sizes = {onlyObjects};
    for (int objects : sizes)
        inputs.emplace_back(std::to_string(objects / 1000) + "k objects", bigFile(objects / 100, 100));
    for (const char* real : {"/usr/share/doc/libtasn1-doc/libtasn1.pdf",
                             "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"})
        if (!onlyObjects && fileSize(real) > 0)
            inputs.emplace_back(std::filesystem::path(real).filename().string(), real);
    for (const auto& [label, path] : inputs) {
        compareProcesses("rotate " + label, {g_tool, "rotate", path, g_dir + "/o.pdf", "1", "90"},
                         {"qpdf", "--rotate=+90:1", path, g_dir + "/q.pdf"}, g_dir + "/o.pdf",
                         g_dir + "/q.pdf", "qpdf", false);
        compareProcesses("remove 1st page " + label, {g_tool, "remove", path, g_dir + "/o.pdf", "1", "1"},
                         {"qpdf", path, "--pages", ".", "2-z", "--", g_dir + "/q.pdf"}, g_dir + "/o.pdf",
                         g_dir + "/q.pdf", "qpdf", false);
    }
    std::printf("machine load at the end %s\n", qv::bench::machineLoad().c_str());
    return 0;
}
