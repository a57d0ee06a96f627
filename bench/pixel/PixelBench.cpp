// Each primitive on a 2480 x 3508 colour page (A4 at 300 dpi) against the same operation called straight
// on OpenCV or libjpeg-turbo in the same run: the same RGB page in memory on both sides (OpenCV's JPEG
// writer gets it in its own B, G, R order), and OpenCV set
// to the same thread count for both (our library runs on OpenCV's worker pool): one thread, and every
// core. First a table of every benchmark function (5 repetitions, interleaved in random order; skip it
// with --benchmark_filter=NONE), then one line per comparison, timed call by call in alternating pairs:
// the medians, their range, the ratio and whether the two outputs agree (checked once before the timing).
#include <qv/pixel/Primitives.h>

#include "qv/bench/RunTimes.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 2480, kHeight = 3508;

struct Page {
    QVIMG* img = nullptr;
    ImageDescriptionEx desc{};
    ImageDescriptionEx* handle = &desc;
    cv::Mat mat; // view of the same pixels
    cv::Mat bgr; // the same page in OpenCV's channel order, for its JPEG writer
    std::vector<uint8_t> jpeg;

    Page() {
        QVRect r{0, 0, kHeight, kWidth};
        if (CreateNewQVIMGPtr(&img, &r, 24) != 0) std::abort();
        mat = cv::Mat(kHeight, kWidth, CV_8UC3, img->pData, size_t(img->nBPL));
        // A page-like picture: paper tone, text-like strokes, a photo block and some noise.
        mat.setTo(cv::Scalar(235, 232, 228));
        cv::RNG rng(7);
        for (int line = 0; line < 120; ++line)
            for (int word = 0; word < 14; ++word)
                cv::rectangle(mat, cv::Rect(150 + word * 150, 200 + line * 26, 40 + rng.uniform(20, 110), 14),
                              cv::Scalar(30, 30, 40), cv::FILLED);
        cv::Mat photo = mat(cv::Rect(300, 2400, 1200, 800));
        rng.fill(photo, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(255));
        cv::GaussianBlur(photo, photo, cv::Size(15, 15), 4);
        cv::Mat noise(mat.size(), CV_8UC3);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(3));
        mat += noise;
        cv::cvtColor(mat, bgr, cv::COLOR_RGB2BGR);
        desc.width = kWidth;
        desc.height = kHeight;
        desc.hRes = desc.vRes = 300;
        desc.depth = 24;
        uint8_t* data = nullptr;
        int32_t len = 0;
        if (CompressJPEGWithIPP(img, &handle, 389, &data, &len) != 0) std::abort();
        jpeg.assign(data, data + len);
        std::free(data);
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

// Every benchmark takes the OpenCV thread count as its argument; the codecs run on one thread either
// way and are measured at one thread only.
void Threads(benchmark::State& st) {
    cv::setNumThreads(int(st.range(0)));
}

// ---- The operations, each once for ours and once for the peer; the agreement checks call them too.

QVIMG* OursDecode(const std::vector<uint8_t>& jpeg) {
    ImageDescriptionEx d{};
    ImageDescriptionEx* h = &d;
    QVIMG* out = nullptr;
    if (ReadJPEG(jpeg.data(), int32_t(jpeg.size()), &h, &out) != 0) return nullptr;
    return out;
}
cv::Mat PeerDecode(const Page& p) { // B, G, R: OpenCV's own order, at the same cost
    return cv::imdecode(cv::Mat(1, int(p.jpeg.size()), CV_8UC1, const_cast<uint8_t*>(p.jpeg.data())),
                        cv::IMREAD_COLOR);
}
bool TurboDecode(tjhandle h, const Page& p, std::vector<uint8_t>& out) {
    out.resize(size_t(kWidth) * kHeight * 3);
    return tjDecompress2(h, p.jpeg.data(), p.jpeg.size(), out.data(), kWidth, kWidth * 3, kHeight, TJPF_RGB,
                         0) == 0;
}
std::vector<uint8_t> OursEncode(Page& p) {
    uint8_t* data = nullptr;
    int32_t len = 0;
    std::vector<uint8_t> out;
    if (CompressJPEGWithIPP(p.img, &p.handle, 389, &data, &len) == 0)
        out.assign(data, data + len); // 67, 4:2:0
    std::free(data);
    return out;
}
std::vector<uint8_t> PeerEncode(const Page& p) {
    // The same page in OpenCV's order (turned once, outside the timing), so that both encode the same
    // colours.
    std::vector<uint8_t> out;
    cv::imencode(".jpg", p.bgr, out, {cv::IMWRITE_JPEG_QUALITY, 67});
    return out;
}
std::vector<uint8_t> TurboEncode(tjhandle h, const Page& p) {
    unsigned char* data = nullptr;
    unsigned long len = 0;
    // The accurate DCT, as libjpeg's defaults (and ours) use.
    std::vector<uint8_t> out;
    if (tjCompress2(h, p.img->pData, kWidth, p.img->nBPL, kHeight, TJPF_RGB, &data, &len, TJSAMP_420, 67,
                    TJFLAG_ACCURATEDCT) == 0)
        out.assign(data, data + len);
    tjFree(data);
    return out;
}
QVIMG* OursDeskew(Page& p) {
    QVIMG* out = nullptr;
    DeskewImageWithIPP(p.img, &p.handle, &out, 2, 1, 1.5);
    return out;
}
cv::Mat PeerDeskew(const Page& p) {
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f((kWidth - 1) / 2.f, (kHeight - 1) / 2.f), 1.5, 1.0);
    cv::Mat out;
    cv::warpAffine(p.mat, out, m, p.mat.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
    return out;
}
QVIMG* OursResize(const Page& p) {
    QVIMG* out = nullptr;
    ResizeImageWithIPPEx(p.img, &out, 2, 300, 200);
    return out;
}
cv::Mat PeerResize(const Page& p) {
    cv::Mat out;
    cv::resize(p.mat, out, cv::Size(kWidth * 2 / 3, kHeight * 2 / 3), 0, 0, cv::INTER_LINEAR);
    return out;
}
// The filter reads a one-pixel margin: ours runs on the page's interior, and the peer's result is
// compared there.
void OursMedian(const Page& p, std::vector<uint8_t>& out) {
    const IppiSize roi{kWidth - 2, kHeight - 2};
    IPPShare_ippiFilterMedian_8u_C3R(p.img->pData + p.img->nBPL + 3, p.img->nBPL, out.data(), kWidth * 3, roi,
                                     {3, 3}, {1, 1});
}
void PeerMedian(const Page& p, cv::Mat& out) {
    cv::medianBlur(p.mat, out, 3);
}

cv::Mat View(const QVIMG* img) {
    return cv::Mat(img->nHeight, img->nWidth, CV_8UC3, img->pData, size_t(img->nBPL));
}

// ---- Benchmarks

void Ours_JpegDecode(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    for (auto _ : st) {
        QVIMG* out = OursDecode(p.jpeg);
        if (!out) st.SkipWithError("decode");
        DisposeQVIMG(out);
    }
}
void Peer_JpegDecode(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    for (auto _ : st)
        benchmark::DoNotOptimize(PeerDecode(p).data);
}
void Turbo_JpegDecode(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    tjhandle h = tjInitDecompress();
    std::vector<uint8_t> out;
    for (auto _ : st)
        TurboDecode(h, p, out);
    tjDestroy(h);
}
void Ours_JpegEncode(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    for (auto _ : st)
        benchmark::DoNotOptimize(OursEncode(p).data());
}
void Peer_JpegEncode(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    for (auto _ : st)
        benchmark::DoNotOptimize(PeerEncode(p).data());
}
void Turbo_JpegEncode(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    tjhandle h = tjInitCompress();
    for (auto _ : st)
        benchmark::DoNotOptimize(TurboEncode(h, p).data());
    tjDestroy(h);
}
void Ours_Deskew(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    for (auto _ : st)
        DisposeQVIMG(OursDeskew(p));
}
void Peer_Deskew(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    for (auto _ : st)
        benchmark::DoNotOptimize(PeerDeskew(p).data);
}
void Ours_Resize(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    for (auto _ : st)
        DisposeQVIMG(OursResize(p));
}
void Peer_Resize(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    for (auto _ : st)
        benchmark::DoNotOptimize(PeerResize(p).data);
}
void Ours_Median(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3); // both write into a buffer made once
    for (auto _ : st)
        OursMedian(p, out);
}
void Peer_Median(benchmark::State& st) {
    Threads(st);
    Page& p = ThePage();
    cv::Mat out(p.mat.size(), CV_8UC3);
    for (auto _ : st) {
        PeerMedian(p, out);
        benchmark::DoNotOptimize(out.data);
    }
}

// ---- Agreement of the two sides' outputs, checked once at one thread before the timing.

std::string Agreement(double maxDiff) {
    if (maxDiff < 0) return "outputs NOT compared (a side failed)";
    if (maxDiff == 0) return "outputs identical";
    char text[64];
    std::snprintf(text, sizeof text, "outputs DIFFER by up to %.0f", maxDiff);
    return text;
}

std::map<std::string, std::string> CheckAgreement() {
    cv::setNumThreads(1);
    Page& p = ThePage();
    std::map<std::string, std::string> out;
    auto inf = [](const cv::Mat& a, const cv::Mat& b) {
        return a.size() == b.size() && a.type() == b.type() ? cv::norm(a, b, cv::NORM_INF) : 1e9;
    };
    // Decoding: ours (R, G, B) against OpenCV (B, G, R) and libjpeg-turbo (R, G, B).
    QVIMG* ours = OursDecode(p.jpeg);
    cv::Mat peer = PeerDecode(p), peerRgb;
    tjhandle dh = tjInitDecompress();
    std::vector<uint8_t> turbo;
    const bool turboOk = TurboDecode(dh, p, turbo);
    tjDestroy(dh);
    if (ours && !peer.empty()) cv::cvtColor(peer, peerRgb, cv::COLOR_BGR2RGB);
    out["JpegDecode/OpenCV"] = Agreement(ours && !peer.empty() ? inf(View(ours), peerRgb) : -1);
    out["JpegDecode/turbo"] =
        Agreement(ours && turboOk ? inf(View(ours), cv::Mat(kHeight, kWidth, CV_8UC3, turbo.data())) : -1);
    DisposeQVIMG(ours);
    // Encoding: the decoded pixels of each side's file.
    const std::vector<uint8_t> oursJpeg = OursEncode(p), peerJpeg = PeerEncode(p);
    tjhandle ch = tjInitCompress();
    const std::vector<uint8_t> turboJpeg = TurboEncode(ch, p);
    tjDestroy(ch);
    QVIMG* a = OursDecode(oursJpeg);
    QVIMG* b = OursDecode(turboJpeg);
    QVIMG* c = OursDecode(peerJpeg);
    out["JpegEncode/OpenCV"] = Agreement(a && c ? inf(View(a), View(c)) : -1);
    out["JpegEncode/turbo"] = Agreement(a && b ? inf(View(a), View(b)) : -1);
    DisposeQVIMG(a);
    DisposeQVIMG(b);
    DisposeQVIMG(c);
    QVIMG* d = OursDeskew(p);
    out["Deskew"] = Agreement(d ? inf(View(d), PeerDeskew(p)) : -1);
    DisposeQVIMG(d);
    QVIMG* r = OursResize(p);
    out["Resize"] = Agreement(r ? inf(View(r), PeerResize(p)) : -1);
    DisposeQVIMG(r);
    std::vector<uint8_t> m(size_t(kWidth) * kHeight * 3);
    cv::Mat pm(p.mat.size(), CV_8UC3);
    OursMedian(p, m);
    PeerMedian(p, pm);
    const cv::Mat om(kHeight - 2, kWidth - 2, CV_8UC3, m.data(), size_t(kWidth) * 3);
    out["Median"] = Agreement(inf(om, pm(cv::Rect(1, 1, kWidth - 2, kHeight - 2))));
    return out;
}

// One line per comparison, each pair of calls at the same thread count.
void Compare(const std::map<std::string, std::string>& agree, int cores) {
    using qv::bench::comparePaired;
    using qv::bench::threadLabel;
    Page& p = ThePage();
    const std::string codec = "time ours / peer; single-threaded codecs; ";
    cv::setNumThreads(1);
    tjhandle dh = tjInitDecompress(), ch = tjInitCompress();
    std::vector<uint8_t> turbo;
    const auto oursDecode = [&] { DisposeQVIMG(OursDecode(p.jpeg)); };
    const auto oursEncode = [&] { benchmark::DoNotOptimize(OursEncode(p).data()); };
    comparePaired(
        "JpegDecode " + threadLabel(1), oursDecode, "OpenCV",
        [&] { benchmark::DoNotOptimize(PeerDecode(p).data); }, codec + agree.at("JpegDecode/OpenCV"));
    comparePaired(
        "JpegDecode " + threadLabel(1), oursDecode, "libjpeg-turbo", [&] { TurboDecode(dh, p, turbo); },
        codec + agree.at("JpegDecode/turbo"));
    comparePaired(
        "JpegEncode " + threadLabel(1), oursEncode, "OpenCV",
        [&] { benchmark::DoNotOptimize(PeerEncode(p).data()); }, codec + agree.at("JpegEncode/OpenCV"));
    comparePaired(
        "JpegEncode " + threadLabel(1), oursEncode, "libjpeg-turbo",
        [&] { benchmark::DoNotOptimize(TurboEncode(ch, p).data()); }, codec + agree.at("JpegEncode/turbo"));
    tjDestroy(dh);
    tjDestroy(ch);
    std::vector<uint8_t> median(size_t(kWidth) * kHeight * 3);
    cv::Mat peerMedian(p.mat.size(), CV_8UC3);
    for (int t : {1, cores}) {
        cv::setNumThreads(t);
        const std::string meaning = "time ours / peer; same thread count both sides; ";
        comparePaired(
            "Deskew " + threadLabel(t), [&] { DisposeQVIMG(OursDeskew(p)); }, "OpenCV",
            [&] { benchmark::DoNotOptimize(PeerDeskew(p).data); }, meaning + agree.at("Deskew"));
        comparePaired(
            "Resize " + threadLabel(t), [&] { DisposeQVIMG(OursResize(p)); }, "OpenCV",
            [&] { benchmark::DoNotOptimize(PeerResize(p).data); }, meaning + agree.at("Resize"));
        comparePaired(
            "Median " + threadLabel(t), [&] { OursMedian(p, median); }, "OpenCV",
            [&] { PeerMedian(p, peerMedian); }, meaning + agree.at("Median"));
    }
}

} // namespace

int main(int argc, char** argv) {
    const int cores = qv::bench::allCores();
    using Fn = void (*)(benchmark::State&);
    const std::pair<const char*, Fn> codecs[] = {
        {"Ours_JpegDecode", Ours_JpegDecode},   {"Peer_JpegDecode", Peer_JpegDecode},
        {"Turbo_JpegDecode", Turbo_JpegDecode}, {"Ours_JpegEncode", Ours_JpegEncode},
        {"Peer_JpegEncode", Peer_JpegEncode},   {"Turbo_JpegEncode", Turbo_JpegEncode}};
    const std::pair<const char*, Fn> threaded[] = {
        {"Ours_Deskew", Ours_Deskew}, {"Peer_Deskew", Peer_Deskew}, {"Ours_Resize", Ours_Resize},
        {"Peer_Resize", Peer_Resize}, {"Ours_Median", Ours_Median}, {"Peer_Median", Peer_Median}};
    for (const auto& [name, fn] : codecs)
        benchmark::RegisterBenchmark(name, fn)->Arg(1)->Unit(benchmark::kMillisecond);
    for (const auto& [name, fn] : threaded)
        benchmark::RegisterBenchmark(name, fn)->Arg(1)->Arg(cores)->Unit(benchmark::kMillisecond);
    return qv::bench::runComparisons(argc, argv, CheckAgreement,
                                     [&](const auto& agree) { Compare(agree, cores); });
}
