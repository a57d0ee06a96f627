// The title library against common peers, in one run, each case on the same input for both sides:
// - the document-type measurements of a 300 dpi A4 side (reduction to 75 dpi, black below the
//   luminance threshold, row and column projections) against cv::resize (nearest), cv::threshold and
//   cv::reduce, after checking that both give equal projections;
// - BmpWrite and BmpRead against cv::imwrite and cv::imread of the same 24-bit image;
// - base64_encode against OpenSSL's EVP_EncodeBlock on 1 MB;
// - the DP date matcher against a PCRE2 (32-bit, JIT) expression of the same date forms over the first
//   candidates, for speed and for recall on date lines whose characters carry candidate noise.
// Each repetition times both in alternating order; one line per case gives both medians and the ratio.
#include "DocTyp.h"
#include "ExtractTitle.h"
#include "Services.h"

#include "qv/bench/Interleaved.h"

// PCRE2 needs this before its header: with width 32, generic names such as pcre2_compile map to
// the 32-bit functions, whose code unit has the size of char32_t.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <openssl/evp.h>
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Shared by the image and Base64 cases; dates() passes its own, smaller count.
constexpr int kReps = 21;

// A 300 dpi A4 colour page with text rows.
cv::Mat page() {
    // Background 250 and text 20 lie far on either side of the threshold 191, and the three
    // channels are equal, so RGB or BGR order makes no difference to the grey value.
    cv::Mat m(3508, 2480, CV_8UC3, cv::Scalar(250, 250, 250));
    // 37 rows of 13 blocks: y runs from 300 to 3180 and x from 250 to 2170, so the last block ends
    // at 2290, inside the 2480 columns.
    for (int y = 300; y < 3200; y += 80)
        for (int x = 250; x < 2200; x += 160)
            cv::rectangle(m, cv::Rect(x, y, 120, 40), cv::Scalar(20, 20, 20), cv::FILLED);
    return m;
}

void measurements() {
    cv::Mat rgb = page();
    // The record borrows the pixels of rgb, which therefore has to outlive it. The values go in by
    // position; a row takes 2480 * 3 = 7440 bytes, and the last four are inclusive corners, 0, 0
    // to 2479, 3507.
    _KELVAIMG image{rgb.data,
                    24,
                    0,
                    rgb.cols,
                    rgb.rows,
                    static_cast<int32_t>(rgb.step),
                    static_cast<int32_t>(rgb.step * rgb.rows),
                    300,
                    300,
                    0,
                    0,
                    rgb.cols - 1,
                    rgb.rows - 1};
    const KELVAIMGINFO info{24, {0, 0}};
    std::vector<int> ours, peer;
    // Rows first, then columns appended; runPeer fills its vector in the same order, so the two
    // can be compared element by element.
    auto runOurs = [&] {
        CDocTypImage side(&image, &info, 1);
        side.makeHistgram();
        ours = side.m_rows.counts;
        ours.insert(ours.end(), side.m_columns.counts.begin(), side.m_columns.counts.end());
    };
    auto runPeer = [&] {
        cv::Mat small, grey, black, rows, cols;
        // 2480 x 3508 becomes 620 x 877, so each side should give 1497 values. Nearest takes one
        // source pixel without mixing, which keeps the greys at 250 or 20.
        cv::resize(rgb, small, cv::Size(rgb.cols / 4, rgb.rows / 4), 0, 0, cv::INTER_NEAREST);
        cv::cvtColor(small, grey, cv::COLOR_RGB2GRAY);
        // Inverted with a maximum of 1: grey 20 becomes 1 and grey 250 becomes 0, so a plain sum
        // counts black pixels.
        cv::threshold(grey, black, 191, 1, cv::THRESH_BINARY_INV);
        // Dimension 1 leaves one sum per row, dimension 0 one per column. CV_32S holds sums that 8
        // bits could not, and is the type begin<int>() reads.
        cv::reduce(black, rows, 1, cv::REDUCE_SUM, CV_32S);
        cv::reduce(black, cols, 0, cv::REDUCE_SUM, CV_32S);
        peer.assign(rows.begin<int>(), rows.end<int>());
        peer.insert(peer.end(), cols.begin<int>(), cols.end<int>());
    };
    // One untimed run of each fills both vectors for the comparison. A difference is only printed;
    // the timing goes on.
    runOurs();
    runPeer();
    std::printf("document-type projections equal: %s (%zu values)\n", ours == peer ? "yes" : "NO",
                ours.size());
    qv::bench::compareInterleaved("A4 300 dpi side, mini image and projections", kReps, runOurs, runPeer,
                                  "ours", "cv::resize+threshold+reduce", 3);
}

void bmp() {
    cv::Mat rgb = page();
    const std::string dir = std::filesystem::temp_directory_path() / "kelvatitle-bench";
    std::filesystem::create_directories(dir);
    _KELVAIMG image{rgb.data,
                    24,
                    0,
                    rgb.cols,
                    rgb.rows,
                    static_cast<int32_t>(rgb.step),
                    static_cast<int32_t>(rgb.step * rgb.rows),
                    300,
                    300,
                    0,
                    0,
                    rgb.cols - 1,
                    rgb.rows - 1};
    const std::string a = dir + "/ours.bmp", b = dir + "/peer.bmp";
    qv::bench::compareInterleaved(
        "BMP write A4 24-bit", kReps, [&] { BmpWrite(&image, a.c_str()); }, [&] { cv::imwrite(b, rgb); },
        "BmpWrite", "cv::imwrite", 2);
    // Both readers take the file that cv::imwrite left in the case before, so this case has to
    // come after the writing one.
    qv::bench::compareInterleaved(
        "BMP read A4 24-bit", kReps,
        [&] {
            // Each repetition starts with an empty record and frees the pixels BmpRead gave it,
            // about 26 MB for this page.
            _KELVAIMG read{};
            BmpRead(&read, b.c_str());
            std::free(read.pData);
        },
        [&] { cv::Mat m = cv::imread(b, cv::IMREAD_COLOR); }, "BmpRead", "cv::imread", 2);
    std::filesystem::remove_all(dir);
}

void base64() {
    std::vector<unsigned char> data(1 << 20);
    std::mt19937 rng(5);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    // For 1,048,576 bytes this gives 349,525 * 4 + 8 = 1,398,108. EVP_EncodeBlock writes 349,526
    // groups of 4 and a final zero, 1,398,105 in all; without the extra 8 the padded last group
    // would not fit.
    std::vector<unsigned char> out(data.size() / 3 * 4 + 8);
    qv::bench::compareInterleaved(
        "Base64 of 1 MB", kReps,
        [&] {
            // Our side returns a new buffer each time, so its timing includes allocation and
            // release, while the peer writes into the same buffer again.
            size_t n = 0;
            std::free(base64_encode(data.data(), data.size(), &n));
        },
        [&] { EVP_EncodeBlock(out.data(), data.data(), static_cast<int>(data.size())); }, "base64_encode",
        "EVP_EncodeBlock", 3);
}

// Japanese date lines; a share of characters has the truth at rank 2 to 4 with a digit or kanji
// look-alike in first place.
struct DateLine {
    // line points into chars, so a copied DateLine would still refer to the characters of its
    // source. first keeps only the leading candidates, the text the regular expression sees.
    std::vector<_OcrCharResults> chars;
    _OcrLineResults line{};
    std::u32string first;
    int year, month, day;
};

// The fixed seed repeats the same lines on every run. A noisy character draws one more random
// number for its rank, so different noise levels also lead to different dates.
std::vector<DateLine> dateLines(int count, int noisePercent) {
    std::mt19937 rng(11);
    std::vector<DateLine> lines(static_cast<size_t>(count));
    for (DateLine& d : lines) {
        // Years 2000 to 2024; days stop at 28 so that every month is valid.
        d.year = 2000 + static_cast<int>(rng() % 25), d.month = 1 + static_cast<int>(rng() % 12),
        d.day = 1 + static_cast<int>(rng() % 28);
        const std::wstring text = L"発行日 " + std::to_wstring(d.year) + L"年" + std::to_wstring(d.month) +
                                  L"月" + std::to_wstring(d.day) + L"日 御見積";
        for (wchar_t c : text) {
            _OcrCharResults ch{};
            const bool noisy = static_cast<int>(rng() % 100) < noisePercent && c != L' ';
            const int rank = noisy ? 1 + static_cast<int>(rng() % 3) : 0;
            for (int k = 0; k < 4; ++k) {
                // A digit 5 with its truth at rank index 2 gets I, J, 5, L. The scores are 150,
                // 450, 750, 1050 whatever the rank, so they don't tell which candidate is true.
                ch.candidates[k] = k == rank ? c : (c >= L'0' && c <= L'9' ? L'I' + k : c + 1 + k);
                ch.candidateScores[k] = static_cast<uint16_t>(150 + 300 * k);
            }
            ch.code = ch.candidates[0];
            d.chars.push_back(ch);
            d.first.push_back(static_cast<char32_t>(ch.code));
        }
        // Set only after the last push_back, since a growing vector may move its buffer.
        d.line.charCount = static_cast<int32_t>(d.chars.size());
        d.line.arrayCharResults = d.chars.data();
    }
    return lines;
}

void dates() {
    g_wLangID = 8;
    selectDateFormat(8);
    EPT_DP_FORMAT* formats = nullptr;
    int count = 0;
    ept_initDateFormat(&formats, &count);
    // Groups 1 to 3 are year, month and day; ASCII and full-width digits both match.
    const char32_t pattern[] =
        U"([0-9０-９]{1,4})\\s{0,2}年\\s{0,4}([0-9０-９]{1,2})\\s{0,2}月\\s{0,4}([0-9０-９]{1,2})\\s{0,2}日";
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                   &error, &offset, nullptr);
    // pcre2_jit_match below runs only JIT code, so this step has to come first.
    pcre2_jit_compile(re, PCRE2_JIT_COMPLETE);
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
    for (int noise : {0, 10, 20}) {
        std::vector<DateLine> lines = dateLines(400, noise);
        int oursFound = 0, peerFound = 0;
        // The counter restarts in each run, so the recall printed later belongs to one pass over
        // the 400 lines and not to the sum of the repetitions.
        auto runOurs = [&] {
            oursFound = 0;
            for (DateLine& d : lines) {
                const EPT_TEXT text{&d.line, 0, static_cast<uint32_t>(d.chars.size())};
                uint32_t s, l;
                uint16_t cands[64];
                int conf, y, m, dd;
                ept_getDpMatch(&text, &s, &l, cands, &conf, &y, &m, &dd, formats, count, 8);
                // The year is left out of the comparison on both sides.
                if (m == d.month && dd == d.day) ++oursFound;
            }
        };
        auto runPeer = [&] {
            peerFound = 0;
            for (DateLine& d : lines) {
                // A negative result, no match included, counts as a miss.
                if (pcre2_jit_match(re, reinterpret_cast<PCRE2_SPTR>(d.first.c_str()), d.first.size(), 0, 0,
                                    md, nullptr) < 0)
                    continue;
                // Group n starts at ov[2n] and ends at ov[2n + 1]: month in 4 and 5, day in 6 and
                // 7. One code unit is one character here, so the offsets index first directly.
                const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
                const std::u32string month(d.first.begin() + static_cast<long>(ov[4]),
                                           d.first.begin() + static_cast<long>(ov[5]));
                const std::u32string day(d.first.begin() + static_cast<long>(ov[6]),
                                         d.first.begin() + static_cast<long>(ov[7]));
                auto number = [](const std::u32string& s) {
                    int v = 0;
                    // Full-width digits lie above the whole ASCII range, so one comparison picks
                    // the right zero.
                    for (char32_t c : s)
                        v = v * 10 + static_cast<int>(c >= U'０' ? c - U'０' : c - U'0');
                    return v;
                };
                if (number(month) == d.month && number(day) == d.day) ++peerFound;
            }
        };
        char name[96];
        std::snprintf(name, sizeof name, "400 Japanese date lines, %d%% of characters noised", noise);
        qv::bench::compareInterleaved(name, 11, runOurs, runPeer, "ept_getDpMatch", "PCRE2-32 JIT", 2);
        std::printf("  recall (month and day right): DP matcher %d/400, PCRE2 on first candidates %d/400\n",
                    oursFound, peerFound);
    }
    pcre2_match_data_free(md);
    pcre2_code_free(re);
    ept_freeDpFormat(formats, count);
}

} // namespace

int main() {
    // Keeps OpenCV to one thread, so that its cases are not sped up by parallel work.
    cv::setNumThreads(1);
    measurements();
    bmp();
    base64();
    dates();
    return 0;
}
