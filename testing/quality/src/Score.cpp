#include "qv/quality/Score.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

namespace qv::quality {

namespace {

template <class Seq> size_t levenshtein(const Seq& a, const Seq& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::vector<std::u32string> splitWords(const std::u32string& s) {
    std::vector<std::u32string> out;
    std::u32string w;
    for (char32_t c : s) {
        if (c == U' ') {
            if (!w.empty()) out.push_back(std::move(w));
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) out.push_back(std::move(w));
    return out;
}

struct Point {
    float x, y;
};

// The ink of a page: pixels much darker than the paper around them. Paper is a block that is bright
// and mostly light, with only such blocks around it, so that the dark bed, and the bed in blocks the
// paper's edge crosses, are no ink.
std::vector<Point> inkPoints(const Grey& g) {
    constexpr int kBlock = 48;
    const int bw = (g.width + kBlock - 1) / kBlock, bh = (g.height + kBlock - 1) / kBlock;
    std::vector<int> blockMax(size_t(bw) * bh, 0), dark(size_t(bw) * bh, 0), all(size_t(bw) * bh, 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const size_t b = size_t(y / kBlock) * bw + x / kBlock;
            const int v = g.pixels[size_t(y) * g.width + x];
            blockMax[b] = std::max(blockMax[b], v);
            dark[b] += v < 100;
            ++all[b];
        }
    auto light = [&](size_t b) { return blockMax[b] > 120 && dark[b] * 10 < all[b] * 4; };
    std::vector<int> paper(blockMax.size(), 0); // the paper's brightness where all blocks around are paper
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            bool ok = true;
            int high = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = std::clamp(bx + dx, 0, bw - 1), y = std::clamp(by + dy, 0, bh - 1);
                    ok = ok && light(size_t(y) * bw + x);
                    high = std::max(high, blockMax[size_t(y) * bw + x]);
                }
            paper[size_t(by) * bw + bx] = ok ? high : 0;
        }
    std::vector<Point> out;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const int p = paper[size_t(y / kBlock) * bw + x / kBlock];
            if (p > 0 && g.pixels[size_t(y) * g.width + x] < p * 0.6) out.push_back({float(x), float(y)});
        }
    // A fixed sample of a page with much ink keeps the search quick.
    constexpr size_t kMost = 400000;
    if (out.size() > kMost) {
        std::vector<Point> sample;
        const double step = double(out.size()) / kMost;
        for (size_t i = 0; i < kMost; ++i)
            sample.push_back(out[size_t(i * step)]);
        out.swap(sample);
    }
    return out;
}

// Where a point lies across the lines (its line's position) and along them, for lines turned by
// `deg` that run across the page (or down it).
inline float acrossOf(const Point& p, double c, double s, bool acrossPage) {
    return acrossPage ? float(p.y * c - p.x * s) : float(p.x * c + p.y * s);
}
inline float alongOf(const Point& p, double c, double s, bool acrossPage) {
    return acrossPage ? float(p.x * c + p.y * s) : float(p.y * c - p.x * s);
}

// The lines' profile at an angle: the ink's count in 1-pixel bins across the lines.
std::vector<uint32_t> profileAt(const std::vector<Point>& pts, double deg, bool acrossPage, int extent) {
    const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    std::vector<uint32_t> bins(size_t(3 * extent) + 3, 0);
    for (const Point& p : pts) {
        const long b = std::lround(acrossOf(p, c, s, acrossPage)) + extent;
        if (b >= 0 && size_t(b) < bins.size()) ++bins[size_t(b)];
    }
    return bins;
}

// The sharpness of the lines' profile at an angle: the sum of the squared counts of its bins.
double profileScore(const std::vector<Point>& pts, double deg, bool acrossPage, int extent) {
    const std::vector<uint32_t> bins = profileAt(pts, deg, acrossPage, extent);
    double sum = 0;
    for (uint32_t v : bins)
        sum += double(v) * v;
    return sum;
}

// The share of the profile's span, at an angle, that lies in the gaps between lines: large across
// the lines, small along them, also where the characters of a fixed-pitch script stand in a grid.
double gapShare(const std::vector<Point>& pts, double deg, bool acrossPage, int extent) {
    const std::vector<uint32_t> bins = profileAt(pts, deg, acrossPage, extent);
    const uint32_t low = *std::max_element(bins.begin(), bins.end()) / 20;
    size_t first = bins.size(), last = 0, gaps = 0;
    for (size_t b = 0; b < bins.size(); ++b)
        if (bins[b] > low) {
            first = std::min(first, b);
            last = b;
        }
    if (first >= last) return 0;
    // The runs of ink and of white between the first ink and the last. White many times as wide as a
    // run of ink lies between blocks (two columns of rows, two blocks of columns), not between lines,
    // and does not count.
    std::vector<size_t> inkRuns, whiteRuns;
    for (size_t b = first; b <= last;) {
        const bool ink = bins[b] > low;
        size_t e = b;
        while (e <= last && (bins[e] > low) == ink)
            ++e;
        (ink ? inkRuns : whiteRuns).push_back(e - b);
        b = e;
    }
    std::nth_element(inkRuns.begin(), inkRuns.begin() + ptrdiff_t(inkRuns.size() / 2), inkRuns.end());
    const size_t wide = 3 * inkRuns[inkRuns.size() / 2];
    size_t span = last - first + 1;
    for (size_t run : whiteRuns)
        if (run > wide)
            span -= run;
        else
            gaps += run;
    return span ? double(gaps) / double(span) : 0;
}

double bestAngle(const std::vector<Point>& pts, bool acrossPage, int extent, double* score) {
    double best = 0, bestScore = -1;
    auto search = [&](double from, double to, double step) {
        const double centre = best;
        for (double d = from; d <= to + 1e-9; d += step) {
            const double sc = profileScore(pts, centre + d, acrossPage, extent);
            if (sc > bestScore) {
                bestScore = sc;
                best = centre + d;
            }
        }
    };
    search(-10, 10, 0.25);
    search(-0.3, 0.3, 0.02);
    search(-0.03, 0.03, 0.002);
    if (score) *score = bestScore;
    return best;
}

// The angle made exact: the profiles of the two halves along the lines, turned back by `deg`, are
// shifted against each other by the residual angle times the halves' distance; the shift is found to a
// fraction of a pixel by correlating quarter-pixel profiles.
double refinedAngle(const std::vector<Point>& pts, bool acrossPage, int extent, double deg) {
    constexpr int kSub = 4, kReach = 12 * kSub;
    for (int round = 0; round < 3; ++round) {
        const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
        std::vector<float> along(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            along[i] = alongOf(pts[i], c, s, acrossPage);
        std::vector<float> sorted = along;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const float middle = sorted[sorted.size() / 2];
        std::vector<double> low(size_t(3 * extent * kSub), 0), high(low.size(), 0);
        double lowAlong = 0, highAlong = 0;
        size_t lowCount = 0, highCount = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            const long b = std::lround((acrossOf(pts[i], c, s, acrossPage) + extent) * kSub);
            if (b < 0 || size_t(b) >= low.size()) continue;
            if (along[i] < middle) {
                low[size_t(b)] += 1;
                lowAlong += along[i];
                ++lowCount;
            } else {
                high[size_t(b)] += 1;
                highAlong += along[i];
                ++highCount;
            }
        }
        if (!lowCount || !highCount) break;
        const double distance = highAlong / highCount - lowAlong / lowCount;
        if (distance < 10) break;
        // Ink pixels sit on whole pixels: smoothed over a pixel, the profiles shift smoothly.
        auto smooth = [](std::vector<double>& v) {
            constexpr int r = 3 * kSub;
            double k[2 * r + 1];
            for (int i = -r; i <= r; ++i)
                k[i + r] = std::exp(-double(i * i) / (2.0 * kSub * kSub));
            std::vector<double> out(v.size(), 0);
            for (size_t b = r; b + r < v.size(); ++b)
                if (v[b] != 0)
                    for (int i = -r; i <= r; ++i)
                        out[size_t(long(b) + i)] += k[i + r] * v[b];
            v.swap(out);
        };
        smooth(low);
        smooth(high);
        std::vector<double> corr(2 * kReach + 1, 0);
        for (int d = -kReach; d <= kReach; ++d) {
            double sum = 0;
            for (size_t b = kReach; b + kReach < low.size(); ++b)
                if (low[b] != 0) sum += low[b] * high[size_t(long(b) + d)];
            corr[size_t(d + kReach)] = sum;
        }
        const size_t peak = size_t(std::max_element(corr.begin(), corr.end()) - corr.begin());
        double shift = double(peak) - kReach;
        if (peak > 0 && peak + 1 < corr.size()) {
            const double l = corr[peak - 1], m = corr[peak], r = corr[peak + 1], den = l - 2 * m + r;
            if (den < 0) shift += 0.5 * (l - r) / den;
        }
        // A line that runs on lies further across (lines) or the other way (columns) in the far half.
        const double residual = std::atan2(shift / kSub, distance) * 180 / M_PI;
        deg += acrossPage ? residual : -residual;
        if (std::abs(residual) < 0.002) break;
    }
    return deg;
}

} // namespace

std::u32string normalised(const std::string& utf8, bool dropSpaces) {
    const QString n = QString::fromUtf8(utf8).normalized(QString::NormalizationForm_KC);
    std::u32string out;
    bool space = false;
    for (char32_t c : n.toStdU32String()) {
        if (QChar::isSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space && !dropSpaces) out += U' ';
        space = false;
        out += c;
    }
    return out;
}

size_t editDistance(const std::u32string& a, const std::u32string& b) {
    return levenshtein(a, b);
}

size_t editDistance(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b) {
    return levenshtein(a, b);
}

namespace {
// The marks of a normalised text (NFKC has made full-width marks ASCII) in their order.
std::u32string punctuationOf(const std::u32string& text) {
    std::u32string marks;
    for (char32_t c : text)
        if (c < 0x80 && std::ispunct(static_cast<unsigned char>(c))) marks.push_back(c);
    return marks;
}
} // namespace

TextScore scoreText(const std::string& truth, const std::string& read, bool japanese) {
    const std::u32string t = normalised(truth, japanese), r = normalised(read, japanese);
    TextScore s;
    s.chars = t.size();
    s.charErrors = editDistance(t, r);
    const std::u32string tp = punctuationOf(t), rp = punctuationOf(r);
    s.punctuation = tp.size();
    s.punctuationErrors = editDistance(tp, rp);
    if (japanese) {
        s.words = s.chars;
        s.wordErrors = s.charErrors;
    } else {
        const auto tw = splitWords(t), rw = splitWords(r);
        s.words = tw.size();
        s.wordErrors = editDistance(tw, rw);
    }
    return s;
}

namespace {
// The least edit distance between `line` and any stretch of `text`.
size_t bestStretchCost(const std::u32string& line, const std::u32string& text) {
    // Distances from the line's start to every end in the text, a stretch free to start anywhere.
    std::vector<size_t> cost(text.size() + 1, 0), next(text.size() + 1);
    for (size_t i = 1; i <= line.size(); ++i) {
        next[0] = i;
        for (size_t j = 1; j <= text.size(); ++j)
            next[j] = std::min({cost[j - 1] + (line[i - 1] != text[j - 1]), cost[j] + 1, next[j - 1] + 1});
        std::swap(cost, next);
    }
    return *std::min_element(cost.begin(), cost.end());
}
} // namespace

ReadingOrder readingOrder(const std::vector<std::string>& truthLines, const std::string& read,
                          bool dropSpaces) {
    const std::u32string text = normalised(read, dropSpaces);
    // Without spaces between two lines' texts, as they are compared joined.
    std::vector<std::u32string> lines;
    for (const std::string& line : truthLines) {
        std::u32string l = normalised(line, dropSpaces);
        if (!l.empty()) lines.push_back(std::move(l));
    }
    std::vector<size_t> costs;
    for (const std::u32string& l : lines)
        costs.push_back(bestStretchCost(l, text));
    auto found = [&](size_t i) { return double(costs[i]) <= kLineFoundShare * double(lines[i].size()); };
    ReadingOrder order;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        ++order.pairs;
        if (!found(i) || !found(i + 1)) continue;
        // The two lines read as one stretch, at no more cost than each apart and a separator: anything
        // read between them (another line) costs its length.
        const std::u32string joined = lines[i] + (dropSpaces ? U"" : U" ") + lines[i + 1];
        order.followed += bestStretchCost(joined, text) <= costs[i] + costs[i + 1] + kOrderSlack;
    }
    return order;
}

Grey readPnm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    auto number = [&]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        long v = -1;
        in >> v;
        return v;
    };
    Grey g;
    const long w = number(), h = number();
    const long maxValue = magic == "P4" ? 1 : number();
    if (!in || w <= 0 || h <= 0 || w > 100000 || h > 100000 || (magic != "P4" && maxValue != 255)) return {};
    in.get();
    g.width = int(w);
    g.height = int(h);
    g.pixels.resize(size_t(w) * h);
    if (magic == "P5") {
        in.read(reinterpret_cast<char*>(g.pixels.data()), std::streamsize(g.pixels.size()));
    } else if (magic == "P6") {
        std::vector<uint8_t> rgb(g.pixels.size() * 3);
        in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
        for (size_t i = 0; i < g.pixels.size(); ++i)
            g.pixels[i] = uint8_t((rgb[3 * i] * 299 + rgb[3 * i + 1] * 587 + rgb[3 * i + 2] * 114) / 1000);
    } else if (magic == "P4") {
        const size_t rowBytes = size_t(w + 7) / 8;
        std::vector<uint8_t> row(rowBytes);
        for (long y = 0; y < h && in; ++y) {
            in.read(reinterpret_cast<char*>(row.data()), std::streamsize(rowBytes));
            for (long x = 0; x < w; ++x)
                g.pixels[size_t(y) * w + x] = (row[size_t(x) / 8] & (0x80 >> (x % 8))) ? 0 : 255;
        }
    } else {
        return {};
    }
    if (!in) return {};
    return g;
}

TextLines measureLines(const Grey& page) {
    TextLines out;
    const std::vector<Point> pts = inkPoints(page);
    if (pts.size() < 500) return out;
    const int extent = std::max(page.width, page.height);
    const double a = bestAngle(pts, true, extent, nullptr), d = bestAngle(pts, false, extent, nullptr);
    out.found = true;
    out.acrossPage = gapShare(pts, a, true, extent) >= gapShare(pts, d, false, extent);
    out.skewDeg = refinedAngle(pts, out.acrossPage, extent, out.acrossPage ? a : d);
    return out;
}

int measureTurn(const Grey& page, bool verticalText) {
    const TextLines lines = measureLines(page);
    if (!lines.found) return -1;
    const std::vector<Point> pts = inkPoints(page);
    const int extent = std::max(page.width, page.height);
    const double a = lines.skewDeg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    std::vector<uint32_t> bins(size_t(3 * extent) + 3, 0);
    std::vector<long> binOf(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        binOf[i] = std::lround(acrossOf(pts[i], c, s, lines.acrossPage)) + extent;
        if (binOf[i] >= 0 && size_t(binOf[i]) < bins.size()) ++bins[size_t(binOf[i])];
    }
    const uint32_t peak = *std::max_element(bins.begin(), bins.end());
    // Each run of well-filled bins is one line; its ends are where its ink starts and stops.
    std::vector<int> lineOf(bins.size(), -1);
    int count = 0;
    for (size_t b = 0; b < bins.size();) {
        if (bins[b] <= peak / 20) {
            ++b;
            continue;
        }
        size_t e = b;
        while (e < bins.size() && bins[e] > peak / 20)
            ++e;
        if (e - b >= 3) {
            for (size_t k = b; k < e; ++k)
                lineOf[k] = count;
            ++count;
        }
        b = e;
    }
    if (count < 3) return -1;
    std::vector<std::vector<float>> along(static_cast<size_t>(count));
    for (size_t i = 0; i < pts.size(); ++i)
        if (binOf[i] >= 0 && size_t(binOf[i]) < bins.size() && lineOf[size_t(binOf[i])] >= 0)
            along[size_t(lineOf[size_t(binOf[i])])].push_back(alongOf(pts[i], c, s, lines.acrossPage));
    // A line's ink is cut where it leaves a gap of several line heights (the white between two columns
    // of rows, or two blocks of columns): each piece starts and ends on its own, and pieces that
    // overlap along the lines make one block.
    std::vector<std::pair<float, float>> pieces;
    for (size_t l = 0; l < along.size(); ++l) {
        auto& v = along[l];
        if (v.size() < 20) continue;
        std::sort(v.begin(), v.end());
        const float thickness = float(std::count(lineOf.begin(), lineOf.end(), int(l)));
        for (size_t from = 0; from < v.size();) {
            size_t to = from + 1;
            while (to < v.size() && v[to] - v[to - 1] <= 3 * thickness)
                ++to;
            const size_t n = to - from;
            if (n >= 20) pieces.emplace_back(v[from + n / 200], v[to - 1 - n / 200]);
            from = to;
        }
    }
    if (pieces.size() < 3) return -1;
    // How far each piece's start and end lie from the median of its block's, as a median over all.
    std::sort(pieces.begin(), pieces.end());
    std::vector<float> startOff, endOff;
    for (size_t from = 0; from < pieces.size();) {
        size_t to = from + 1;
        float reach = pieces[from].second;
        while (to < pieces.size() && pieces[to].first <= reach)
            reach = std::max(reach, pieces[to++].second);
        std::vector<float> starts, ends;
        for (size_t k = from; k < to; ++k) {
            starts.push_back(pieces[k].first);
            ends.push_back(pieces[k].second);
        }
        std::sort(starts.begin(), starts.end());
        std::sort(ends.begin(), ends.end());
        for (size_t k = 0; k < starts.size(); ++k) {
            startOff.push_back(std::abs(starts[k] - starts[starts.size() / 2]));
            endOff.push_back(std::abs(ends[k] - ends[ends.size() / 2]));
        }
        from = to;
    }
    auto median = [](std::vector<float> v) {
        std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
        return double(v[v.size() / 2]);
    };
    const double startSpread = median(startOff), endSpread = median(endOff);
    if (std::max(startSpread, endSpread) < 1.5 * std::min(startSpread, endSpread) + 2) return -1;
    const bool lowAligned = startSpread < endSpread; // the left (across) or top (down) margin
    if (!verticalText) {
        if (lines.acrossPage) return lowAligned ? 0 : 180;
        return lowAligned ? 90 : 270;
    }
    if (!lines.acrossPage) return lowAligned ? 0 : 180;
    return lowAligned ? 270 : 90;
}

double bedLeft(const Grey& page, int darkBelow) {
    if (page.width < 4 || page.height < 4) return 0;
    const int bx = std::max(1, page.width / 100), by = std::max(1, page.height / 100);
    size_t dark = 0, all = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (x >= bx && x < page.width - bx && y >= by && y < page.height - by) continue;
            ++all;
            dark += page.pixels[size_t(y) * page.width + x] < darkBelow;
        }
    return all ? double(dark) / all : 0;
}

double paperOverlap(double widthMm, double heightMm, double paperWidthMm, double paperHeightMm) {
    auto iou = [&](double w, double h) {
        const double inter = std::min(w, widthMm) * std::min(h, heightMm);
        return inter / (w * h + widthMm * heightMm - inter);
    };
    if (!(widthMm > 0) || !(heightMm > 0)) return 0;
    return std::max(iou(paperWidthMm, paperHeightMm), iou(paperHeightMm, paperWidthMm));
}

} // namespace qv::quality
