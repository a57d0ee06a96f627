// Labelling, 1-bit quarter turns, projections and the 2x reduction of a 300-dpi A4 text page
// (2480 x 3508, generated with the test page generator) against the matching OpenCV call, in the same
// run. Both sides start from the same 1-bit page: OpenCV has no 1-bit form, so its side unpacks the page
// to one byte a pixel (255 = ink) inside its timing, as any caller holding the page would, and keeps its
// results in bytes. OpenCV runs at one thread and at every core; our library is single-threaded and
// runs the same either way. First a table of every benchmark function (5 repetitions, interleaved in
// random order; skip it with --benchmark_filter=NONE), then one line per comparison, timed call by call
// in alternating pairs: the medians, their range, the ratio and whether the two outputs agree (checked
// once before the timing).
#include "qv/bitmap/ABitmap.h"
#include "qv/bitmap/Label.h"
#include "qv/pagegen/PageGen.h"

#include "qv/bench/RunTimes.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Page {
    std::vector<uint8_t> bits;
    CABitmap bmp; // 1-bit view of `bits`

    Page() {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 2480;
        layout.heightPx = 3508;
        layout.angleDeg = 1.3;
        std::string err;
        auto page = qv::pagegen::render(layout, &err);
        if (!page) {
            std::fprintf(stderr, "%s\n", err.c_str());
            std::abort();
        }
        int rb = 0;
        bits = page->bits(&rb);
        bmp.set(page->width, page->height, 1, rb, bits.data());
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

// One byte a pixel from a 1-bit bitmap (first pixel in the high bit): 255 for a set bit, 0 otherwise.
void Unpack(const CABitmap& b, cv::Mat& out) {
    static const auto table = [] {
        std::array<std::array<uint8_t, 8>, 256> t{};
        for (int v = 0; v < 256; ++v)
            for (int i = 0; i < 8; ++i)
                t[size_t(v)][size_t(i)] = (v >> (7 - i)) & 1 ? 255 : 0;
        return t;
    }();
    out.create(b.m_height, b.m_width, CV_8UC1);
    const int whole = b.m_width / 8;
    for (int y = 0; y < b.m_height; ++y) {
        const uint8_t* in = b.row(y);
        uint8_t* o = out.ptr(y);
        for (int k = 0; k < whole; ++k)
            std::memcpy(o + 8 * k, table[in[k]].data(), 8);
        for (int x = whole * 8; x < b.m_width; ++x)
            o[x] = table[in[x / 8]][size_t(x % 8)];
    }
}

void Threads(benchmark::State& st) {
    cv::setNumThreads(int(st.range(0)));
}

// ---- The operations; the agreement checks call them too.

void PeerLabel(const CABitmap& b, cv::Mat& bytes, cv::Mat& labels, cv::Mat& stats, int& count) {
    cv::Mat centroids;
    Unpack(b, bytes);
    count = cv::connectedComponentsWithStats(bytes, labels, stats, centroids, 8, CV_32S) - 1;
}
void PeerTurn(const CABitmap& b, cv::Mat& bytes, cv::Mat& out, int code) {
    Unpack(b, bytes);
    cv::rotate(bytes, out, code);
}
void PeerProjection(const CABitmap& b, cv::Mat& bytes, cv::Mat& cols, cv::Mat& rows) {
    Unpack(b, bytes);
    cv::reduce(bytes, cols, 0, cv::REDUCE_SUM, CV_32S);
    cv::reduce(bytes, rows, 1, cv::REDUCE_SUM, CV_32S);
}
void PeerReduce2(const CABitmap& b, cv::Mat& bytes, cv::Mat& out) {
    Unpack(b, bytes);
    cv::resize(bytes, out, cv::Size(), 0.5, 0.5, cv::INTER_AREA); // non-zero where any pixel is ink
}

// ---- Benchmarks

void Ours_Label(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CLbl_data d;
        lbl_main2(b, &d);
        benchmark::DoNotOptimize(d.count);
    }
}
void Ours_LabelImage(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CLbl_data d;
        CABitmap img;
        lbl_main3(b, &d, img);
        benchmark::DoNotOptimize(d.count);
    }
}
void Peer_Label(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    cv::Mat bytes, labels, stats;
    int count = 0;
    for (auto _ : st) {
        PeerLabel(b, bytes, labels, stats, count);
        benchmark::DoNotOptimize(count);
    }
}
void Peer_LabelImage(benchmark::State& st) {
    Peer_Label(st); // OpenCV's labelling always gives the label image
}
void Ours_Turn90(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CABitmap d;
        d.rotate90(b);
        benchmark::DoNotOptimize(d.m_data);
    }
}
void Peer_Turn90(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    cv::Mat bytes, d;
    for (auto _ : st) {
        PeerTurn(b, bytes, d, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(d.data);
    }
}
void Ours_Turn180(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CABitmap d;
        d.rotate180(b);
        benchmark::DoNotOptimize(d.m_data);
    }
}
void Peer_Turn180(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    cv::Mat bytes, d;
    for (auto _ : st) {
        PeerTurn(b, bytes, d, cv::ROTATE_180);
        benchmark::DoNotOptimize(d.data);
    }
}
void Ours_Projection(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    std::vector<uint16_t> cols(static_cast<size_t>(b.m_width)), rows(static_cast<size_t>(b.m_height));
    for (auto _ : st) {
        b.proj(cols.data(), rows.data());
        benchmark::DoNotOptimize(cols.data());
    }
}
void Peer_Projection(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    cv::Mat bytes, c, r;
    for (auto _ : st) {
        PeerProjection(b, bytes, c, r);
        benchmark::DoNotOptimize(c.data);
    }
}
void Ours_Reduce2(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CABitmap d;
        d.n_small(b, 2, 1);
        benchmark::DoNotOptimize(d.m_data);
    }
}
void Peer_Reduce2(benchmark::State& st) {
    Threads(st);
    const CABitmap& b = ThePage().bmp;
    cv::Mat bytes, d;
    for (auto _ : st) {
        PeerReduce2(b, bytes, d);
        benchmark::DoNotOptimize(d.data);
    }
}

// ---- Agreement of the two sides' outputs, checked once before the timing.

std::string Agreement(size_t mismatches, const char* what) {
    if (mismatches == 0) return std::string(what) + " identical";
    return std::string(what) + " DIFFER in " + std::to_string(mismatches) + " places";
}

// Pixels where a 1-bit result and a byte result (non-zero = ink) disagree, or their whole count when the
// sizes differ.
size_t BitsAgainstBytes(const CABitmap& bits, const cv::Mat& bytes) {
    if (bits.m_width != bytes.cols || bits.m_height != bytes.rows) return size_t(bytes.total()) + 1;
    size_t n = 0;
    for (int y = 0; y < bytes.rows; ++y)
        for (int x = 0; x < bytes.cols; ++x)
            n += bits.getBit(x, y) != (bytes.at<uint8_t>(y, x) != 0);
    return n;
}

std::map<std::string, std::string> CheckAgreement() {
    cv::setNumThreads(1);
    const CABitmap& b = ThePage().bmp;
    std::map<std::string, std::string> out;
    cv::Mat bytes, labels, stats;
    int count = 0;
    PeerLabel(b, bytes, labels, stats, count);
    {
        // The same components: the same boxes, whatever order each side numbers them in.
        CLbl_data d;
        lbl_main2(b, &d);
        std::vector<std::array<int, 4>> ours, peer;
        for (int64_t i = 1; i <= d.count; ++i)
            ours.push_back({d.rects[i].x1, d.rects[i].y1, d.rects[i].x2, d.rects[i].y2});
        for (int i = 1; i <= count; ++i) {
            const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
            peer.push_back({x, y, x + stats.at<int>(i, cv::CC_STAT_WIDTH) - 1,
                            y + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1});
        }
        std::sort(ours.begin(), ours.end());
        std::sort(peer.begin(), peer.end());
        size_t differ = ours.size() == peer.size() ? 0 : std::max(ours.size(), peer.size());
        for (size_t i = 0; differ == 0 && i < ours.size(); ++i)
            differ += ours[i] != peer[i];
        out["Label"] = Agreement(differ, "component boxes");
    }
    {
        // The label images name the same pixels alike: one peer label for each of ours, one to one.
        CLbl_data d;
        CABitmap img;
        lbl_main3(b, &d, img);
        std::map<uint32_t, int> oursToPeer;
        std::map<int, uint32_t> peerToOurs;
        size_t differ = img.m_width == labels.cols && img.m_height == labels.rows ? 0 : labels.total();
        for (int y = 0; differ == 0 && y < labels.rows; ++y)
            for (int x = 0; x < labels.cols; ++x) {
                const uint32_t o = img.m_depth == 16 ? reinterpret_cast<const uint16_t*>(img.row(y))[x]
                                                     : reinterpret_cast<const uint32_t*>(img.row(y))[x];
                const int p = labels.at<int>(y, x);
                const auto [a, newA] = oursToPeer.emplace(o, p);
                const auto [c, newC] = peerToOurs.emplace(p, o);
                differ += a->second != p || c->second != o;
                (void)newA;
                (void)newC;
            }
        out["LabelImage"] = Agreement(differ, "label images");
    }
    for (const auto& [name, code] :
         {std::pair{"Turn90", cv::ROTATE_90_CLOCKWISE}, std::pair{"Turn180", cv::ROTATE_180}}) {
        CABitmap d;
        if (code == cv::ROTATE_180)
            d.rotate180(b);
        else
            d.rotate90(b);
        cv::Mat turned;
        PeerTurn(b, bytes, turned, code);
        out[name] = Agreement(BitsAgainstBytes(d, turned), "turned pages");
    }
    {
        std::vector<uint16_t> cols(size_t(b.m_width)), rows(size_t(b.m_height));
        b.proj(cols.data(), rows.data());
        cv::Mat c, r;
        PeerProjection(b, bytes, c, r);
        size_t differ = 0;
        for (int x = 0; x < b.m_width; ++x)
            differ += cols[size_t(x)] != c.at<int>(0, x) / 255;
        for (int y = 0; y < b.m_height; ++y)
            differ += rows[size_t(y)] != r.at<int>(y, 0) / 255;
        out["Projection"] = Agreement(differ, "projections");
    }
    {
        CABitmap d;
        d.n_small(b, 2, 1);
        cv::Mat small;
        PeerReduce2(b, bytes, small);
        out["Reduce2"] = Agreement(BitsAgainstBytes(d, small), "reduced pages");
    }
    return out;
}

// One line per comparison, each pair of calls at the same OpenCV thread count.
void Compare(const std::map<std::string, std::string>& agree, int cores) {
    using qv::bench::comparePaired;
    const CABitmap& b = ThePage().bmp;
    cv::Mat bytes, labels, stats, out, c, r;
    int count = 0;
    std::vector<uint16_t> cols(size_t(b.m_width)), rows(size_t(b.m_height));
    for (int t : {1, cores}) {
        cv::setNumThreads(t);
        const std::string name = " " + qv::bench::threadLabel(t);
        const std::string meaning = std::string("time ours / peer from the same 1-bit page; ") +
                                    (t == 1 ? "one thread both sides; " : "ours single-threaded; ");
        const auto peerLabel = [&] { PeerLabel(b, bytes, labels, stats, count); };
        comparePaired(
            "Label" + name,
            [&] {
                CLbl_data d;
                lbl_main2(b, &d);
            },
            "OpenCV", peerLabel, meaning + agree.at("Label"));
        comparePaired(
            "LabelImage" + name,
            [&] {
                CLbl_data d;
                CABitmap img;
                lbl_main3(b, &d, img);
            },
            "OpenCV", peerLabel, meaning + agree.at("LabelImage"));
        comparePaired(
            "Turn90" + name,
            [&] {
                CABitmap d;
                d.rotate90(b);
            },
            "OpenCV", [&] { PeerTurn(b, bytes, out, cv::ROTATE_90_CLOCKWISE); },
            meaning + agree.at("Turn90"));
        comparePaired(
            "Turn180" + name,
            [&] {
                CABitmap d;
                d.rotate180(b);
            },
            "OpenCV", [&] { PeerTurn(b, bytes, out, cv::ROTATE_180); }, meaning + agree.at("Turn180"));
        comparePaired(
            "Projection" + name, [&] { b.proj(cols.data(), rows.data()); }, "OpenCV",
            [&] { PeerProjection(b, bytes, c, r); }, meaning + agree.at("Projection"));
        comparePaired(
            "Reduce2" + name,
            [&] {
                CABitmap d;
                d.n_small(b, 2, 1);
            },
            "OpenCV", [&] { PeerReduce2(b, bytes, out); }, meaning + agree.at("Reduce2"));
    }
}

} // namespace

int main(int argc, char** argv) {
    const int cores = qv::bench::allCores();
    using Fn = void (*)(benchmark::State&);
    const std::pair<const char*, Fn> all[] = {
        {"Ours_Label", Ours_Label},           {"Peer_Label", Peer_Label},
        {"Ours_LabelImage", Ours_LabelImage}, {"Peer_LabelImage", Peer_LabelImage},
        {"Ours_Turn90", Ours_Turn90},         {"Peer_Turn90", Peer_Turn90},
        {"Ours_Turn180", Ours_Turn180},       {"Peer_Turn180", Peer_Turn180},
        {"Ours_Projection", Ours_Projection}, {"Peer_Projection", Peer_Projection},
        {"Ours_Reduce2", Ours_Reduce2},       {"Peer_Reduce2", Peer_Reduce2}};
    for (const auto& [name, fn] : all)
        benchmark::RegisterBenchmark(name, fn)->Arg(1)->Arg(cores)->Unit(benchmark::kMillisecond);
    return qv::bench::runComparisons(argc, argv, CheckAgreement,
                                     [&](const auto& agree) { Compare(agree, cores); });
}
