// Memory of opening a large image PDF and turning one page, against qpdf: a file of 1,000 pages
// of about 2.4 MB each (2.4 GB), made here in a temporary folder and deleted at the end. Each side
// runs as a whole process under /usr/bin/time, interleaved; the peak resident memory and the time
// are the medians of the repetitions, with the lowest and highest beside them.
//
//   pdf_memory_bench [--pages N] [--repetitions N]
//
// Ours: qvpdftool turn (the document opened, its pages counted, the page's image handed out, as
// the image server reads a stored page), and qvpdftool rotate (that page turned by 90 degrees and
// the whole file written anew). qpdf: the same page taken into a file of its own (--pages), its
// page count alone (--show-npages), which reads no image, and the same page turned (--rotate).
#include "qv/bench/MachineLoad.h"
#include "qv/bench/ProcessRun.h"
#include "qv/bench/RunTimes.h"

#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using qv::bench::runProcess;
using Stats = qv::bench::Spread;

// A colour JPEG of noise on a page: data that do not compress, about 2.4 MB.
std::string noiseJpeg(int& w, int& h) {
    w = 1240;
    h = 1754; // A4 at 150 dpi
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    std::mt19937 rng(7);
    for (auto& c : rgb)
        c = static_cast<unsigned char>(rng());
    tjhandle t = tjInitCompress();
    unsigned char* j = nullptr;
    unsigned long n = 0;
    tjCompress2(t, rgb.data(), w, 0, h, TJPF_RGB, &j, &n, TJSAMP_444, 67, 0);
    std::string out(reinterpret_cast<char*>(j), n);
    tjFree(j);
    tjDestroy(t);
    return out;
}

// Writes the file page by page, never holding more than one page.
bool writeImagePdf(const std::string& path, int pages, const std::string& jpeg, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    std::vector<uint64_t> offs;
    uint64_t pos = 0;
    auto put = [&](const std::string& s) {
        out.write(s.data(), static_cast<std::streamsize>(s.size()));
        pos += s.size();
    };
    auto obj = [&](int num, const std::string& body) {
        if (offs.size() < static_cast<size_t>(num)) offs.resize(static_cast<size_t>(num));
        offs[static_cast<size_t>(num - 1)] = pos;
        put(std::to_string(num) + " 0 obj\n" + body + "\nendobj\n");
    };
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const std::string content = "q 595 0 0 842 0 0 cm /Im0 Do Q";
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        const int page = 3 + 3 * p;
        kids += std::to_string(page) + " 0 R ";
        obj(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 " +
                      std::to_string(page + 1) + " 0 R >> >> /Contents " + std::to_string(page + 2) +
                      " 0 R >>");
        obj(page + 1, "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                          std::to_string(h) +
                          " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                          std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream");
        obj(page + 2,
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    const uint64_t x = pos;
    std::string table = "xref\n0 " + std::to_string(offs.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (uint64_t o : offs) {
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(o));
        table += line;
    }
    put(table + "trailer\n<< /Size " + std::to_string(offs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(x) + "\n%%EOF\n");
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    int pages = 1000, reps = 3;
    for (int k = 1; k + 1 < argc; ++k) {
        if (!std::strcmp(argv[k], "--pages"))
            pages = std::max(1, std::atoi(argv[++k]));
        else if (!std::strcmp(argv[k], "--repetitions"))
            reps = std::max(1, std::atoi(argv[++k]));
    }
    std::string t = "/tmp/qvpdfmem-XXXXXX";
    if (!mkdtemp(t.data())) return 1;
    const std::string dir = t;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string tool = self.substr(0, self.rfind('/')) + "/qvpdftool";
    int w = 0, h = 0;
    const std::string jpeg = noiseJpeg(w, h);
    const std::string file = dir + "/images.pdf";
    int rc = 0;
    if (!writeImagePdf(file, pages, jpeg, w, h)) {
        std::printf("cannot write %s\n", file.c_str());
        rc = 1;
    } else {
        struct stat st {};
        ::stat(file.c_str(), &st);
        std::printf("%d pages of %.2f MB: a file of %.2f GB; median of %d interleaved repetitions "
                    "[lowest-highest]; machine load %s\n",
                    pages, jpeg.size() / 1e6, static_cast<double>(st.st_size) / 1e9, reps,
                    qv::bench::machineLoad().c_str());
        const int middle = pages / 2 + 1;
        const struct {
            const char* name;
            std::vector<std::string> argv;
        } sides[] = {
            {"ours: open, count, page image", {tool, "turn", file, std::to_string(middle)}},
            {"qpdf: that page into a file",
             {"qpdf", file, "--pages", file, std::to_string(middle), "--", dir + "/page.pdf"}},
            {"qpdf: page count", {"qpdf", "--show-npages", file}},
            {"ours: page turned 90, saved",
             {tool, "rotate", file, dir + "/turned.pdf", std::to_string(middle), "90"}},
            {"qpdf: page turned 90, saved",
             {"qpdf", "--rotate=+90:" + std::to_string(middle), file, dir + "/qturned.pdf"}},
        };
        constexpr size_t kSides = sizeof sides / sizeof sides[0];
        std::vector<double> peak[kSides], secs[kSides];
        for (int r = 0; r < reps && rc == 0; ++r)
            for (size_t k = 0; k < kSides; ++k) {
                const size_t s = (k + static_cast<size_t>(r)) % kSides; // the order turns every repetition
                const qv::bench::ProcRun run = runProcess(sides[s].argv, dir);
                if (!run.ok) {
                    std::printf("%s failed\n", sides[s].name);
                    rc = 1;
                    break;
                }
                peak[s].push_back(static_cast<double>(run.peakKiB) / 1024.0);
                secs[s].push_back(run.seconds);
            }
        for (size_t k = 0; k < kSides && rc == 0; ++k) {
            const Stats m = qv::bench::spreadOf(peak[k]), s = qv::bench::spreadOf(secs[k]);
            std::printf("%-32s peak %8.1f MiB [%.1f-%.1f]  time %7.3f s [%.3f-%.3f]\n", sides[k].name,
                        m.median, m.low, m.high, s.median, s.low, s.high);
        }
        std::printf("machine load at the end %s\n", qv::bench::machineLoad().c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
