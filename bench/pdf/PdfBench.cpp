// Pages per second writing 300-dpi A4 pages (colour JPEG and 1-bit), and parse and page operations
// on large files, in this process. The comparisons with img2pdf and qpdf are pdf_peer_bench's.
#include "ManyObjects.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace {

const int kW = 2480, kH = 3508, kPages = 10;

// The run's scratch folder; it goes with everything in it when the program ends.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        char t[] = "/tmp/qvpdfbench-XXXXXX";
        if (mkdtemp(t)) path = t;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

std::string workDir() {
    static ScratchDir dir;
    return dir.path;
}

void writeFile(const std::string& p, const std::string& d) {
    std::ofstream(p, std::ios::binary) << d;
}

long fileSize(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

const std::vector<std::string>& jpegs() {
    static std::vector<std::string> v = [] {
        std::vector<std::string> out;
        std::vector<unsigned char> px(static_cast<size_t>(kW) * kH * 3);
        tjhandle h = tjInitCompress();
        for (int p = 0; p < kPages; ++p) {
            for (size_t k = 0; k < px.size(); ++k)
                px[k] = static_cast<unsigned char>((k / 3 % kW + k / 3 / kW * p) % 256);
            unsigned char* j = nullptr;
            unsigned long n = 0;
            tjCompress2(h, px.data(), kW, 0, kH, TJPF_RGB, &j, &n, TJSAMP_420, 85, 0);
            out.emplace_back(reinterpret_cast<char*>(j), n);
            tjFree(j);
            writeFile(workDir() + std::string("/p") + std::to_string(p) + ".jpg", out.back());
        }
        tjDestroy(h);
        return out;
    }();
    return v;
}

std::vector<unsigned char> bits(int p) {
    int row = (kW + 7) / 8;
    std::vector<unsigned char> b(static_cast<size_t>(row) * kH, 0xff);
    for (int y = 0; y < kH; y += 3)
        for (int x = (y + p) % 40; x < kW; x += 40)
            b[static_cast<size_t>(y) * row + x / 8] &= ~(0x80 >> (x % 8));
    return b;
}

void writeJpegPdf(const std::string& path) {
    unlink(path.c_str());
    QvPDFContextRef ctx = nullptr;
    QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx);
    for (const auto& j : jpegs()) {
        QvImageRef img = QvImageCreateWithJPEGData(j.data(), j.size());
        QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 300, 300,
                                   QvRect{0, 0, kW * 72.0 / 300, kH * 72.0 / 300});
        QvImageRelease(img);
    }
    QvSvcPDFSavePDFWithQuartz(&ctx);
}

void BM_WriteJpegPages(benchmark::State& state) {
    jpegs();
    std::string out = workDir() + "/ours.pdf";
    for (auto _ : state)
        writeJpegPdf(out);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
    long sum = 0;
    for (int p = 0; p < kPages; ++p)
        sum += static_cast<long>(jpegs()[static_cast<size_t>(p)].size());
    state.counters["size/jpegs"] = static_cast<double>(fileSize(out)) / static_cast<double>(sum);
}
BENCHMARK(BM_WriteJpegPages)->Unit(benchmark::kMillisecond);

void writeBitsPdf(const std::string& path) {
    unlink(path.c_str());
    QvPDFContextRef ctx = nullptr;
    QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx);
    for (int p = 0; p < kPages; ++p) {
        auto b = bits(p);
        QvImageRef img = QvImageCreateWithSamples(kW, kH, 1, (kW + 7) / 8, b.data());
        QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 300, 300,
                                   QvRect{0, 0, kW * 72.0 / 300, kH * 72.0 / 300});
        QvImageRelease(img);
    }
    QvSvcPDFSavePDFWithQuartz(&ctx);
}

void BM_WriteMonochromePages(benchmark::State& state) {
    std::string out = workDir() + "/bits.pdf";
    for (auto _ : state)
        writeBitsPdf(out);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteMonochromePages)->Unit(benchmark::kMillisecond);

std::string bigFile(int pages, int perPage) {
    std::string path = workDir() + "/big" + std::to_string(pages) + "x" + std::to_string(perPage) + ".pdf";
    if (fileSize(path) <= 0) writeFile(path, manyObjectsPdf(pages, perPage));
    return path;
}

void BM_ParseAndRotate(benchmark::State& state) {
    int pages = static_cast<int>(state.range(0));
    std::string in = bigFile(pages, 100), out = workDir() + "/rot.pdf";
    int idx[] = {0};
    int angle[] = {90};
    for (auto _ : state)
        QvSvcPDFProcessFilePages(in.c_str(), nullptr, 0, idx, angle, 1, out.c_str());
}
BENCHMARK(BM_ParseAndRotate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RemovePages(benchmark::State& state) {
    std::string in = bigFile(1000, 100), out = workDir() + "/rm.pdf";
    std::vector<int> rm(100, 0);
    for (auto _ : state)
        QvSvcPDFProcessFilePages(in.c_str(), rm.data(), 100, nullptr, nullptr, 0, out.c_str());
}
BENCHMARK(BM_RemovePages)->Unit(benchmark::kMillisecond);

void BM_RemoveText(benchmark::State& state) {
    std::string in = bigFile(1000, 100), out = workDir() + "/rt.pdf";
    std::vector<int> all(1000);
    for (int k = 0; k < 1000; ++k)
        all[static_cast<size_t>(k)] = k;
    for (auto _ : state)
        QvSvcPDFRemoveTextOfPages(in.c_str(), out.c_str(), all.data(), 1000);
}
BENCHMARK(BM_RemoveText)->Unit(benchmark::kMillisecond);

void BM_ExchangePages(benchmark::State& state) {
    std::string in = bigFile(1000, 100), src = bigFile(100, 100), out = workDir() + "/ex.pdf";
    std::vector<int> repair(100), idx(100);
    std::vector<const char*> srcs(100, src.c_str());
    for (int k = 0; k < 100; ++k) {
        repair[static_cast<size_t>(k)] = k * 10;
        idx[static_cast<size_t>(k)] = k;
    }
    for (auto _ : state)
        QvSvcPDFExchangeFilePages(in.c_str(), repair.data(), 100, srcs.data(), idx.data(), out.c_str());
}
BENCHMARK(BM_ExchangePages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
