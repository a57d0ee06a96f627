// Characters per second of the engine's matcher on a generated dictionary set, the filtered search
// (coarse-filter bitsets and coarse pre-selection) against detail-only matching: the same features,
// rendered from the held-out font at three sizes, matched in alternating order, 15 repetitions, the
// medians. Also how often the two agree on the first candidate.
//
//   recogmatch_bench [dictionary folder]
#include "dict/DictionarySet.h"
#include "feature/Feature.h"
#include "match/Match.h"

#include "qv/bench/Interleaved.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One character's features as both matchings read them. render fills the two arrays and the timed
// runs only read them, so rendering and feature extraction stay outside the measured time.
struct Query {
    std::array<uint8_t, kFeatureLength> detail{};
    std::array<int8_t, kCoarseLength> coarse{};
};

// Draws each character at three em sizes, reduces it to a 1-bit image with its ink box, and turns
// that into detail and coarse features. Characters that fail a step are left out, so the result
// can hold fewer than three queries per character; it is empty when FreeType or the font does not
// load.
std::vector<Query> render(const RecogDictionarySet* set) {
    const char32_t text[] =
        U"日本語の文字認識テストあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
        U"まみむめもやゆよらりるれろわをんアイウエオカキクケコサシスセソタチツテト一二三四五六七八九十"
        U"年月日時間人大小中上下左右前後東西南北山川田口目耳手足力学校先生名会社電話番号住所";
    std::vector<Query> out;
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) ||
        FT_New_Face(lib, "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf", 0, &face))
        return out;
    for (int em : {24, 40, 64}) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
        for (const char32_t* p = text; *p; ++p) {
            if (FT_Load_Char(face, *p, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            // Rows are padded to whole bytes: a width of 24 gives 3 bytes, 25 gives 4.
            const int w = int(bm.width), h = int(bm.rows), rb = (w + 7) / 8;
            if (!w || !h) continue;
            std::vector<uint8_t> bits(size_t(rb) * h, 0);
            // The box starts inside out, so the first ink pixel sets all four sides; x2 stays -1
            // when no pixel reaches the threshold.
            int x1 = w, y1 = h, x2 = -1, y2 = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (bm.buffer[y * bm.pitch + x] >= 128) {
                        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of the
                        // row.
                        bits[size_t(y) * rb + x / 8] |= uint8_t(0x80 >> (x % 8));
                        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x),
                        y2 = std::max(y2, y);
                    }
            if (x2 < 0) continue;
            // The image only borrows the bitmap, which lives until the end of this pass; the box
            // corners are inclusive.
            const CharImage image{bits.data(), w, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
            NORM_PATTERN pattern{};
            int32_t status = 0;
            Query q;
            // Both descriptors point into q, so q may be copied to the result only after reduction
            // has run.
            CharFeature f{kFeatureLength, q.detail.data()};
            CharFeature c{0, reinterpret_cast<uint8_t*>(q.coarse.data())};
            // Extraction runs only if normalisation returned 0; a non-zero status from either
            // drops the character.
            if (seikika(&image, &pattern, em, 0, &status) || feat_extract(&pattern, &f)) continue;
            // The coarse features are made with the loaded set, so the set must be loaded before
            // render is called.
            reduction(&f, &c, set);
            out.push_back(q);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : GLYPHREAD_DIC_DIR;
    static const char* names[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                   "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
    std::string paths[8];
    const char* cpaths[8];
    for (int i = 0; i < 8; ++i) {
        paths[i] = dir + "/" + names[i];
        // The pointer stays valid because paths is not changed after this.
        cpaths[i] = paths[i].c_str();
    }
    auto* set = static_cast<RecogDictionarySet*>(std::calloc(1, sizeof(RecogDictionarySet)));
    if (int rc = jisyo_init_11(cpaths, 7, set)) {
        std::fprintf(stderr, "recogmatch_bench: cannot load %s (%d)\n", dir.c_str(), rc);
        return 1;
    }
    const std::vector<Query> queries = render(set);
    MatchWork work{};
    MatchWork_Init(&work, set);
    // The context keeps pointers to the set and the work area, so both must outlive every run.
    MatchContext ctx{set, &work, 7, 0, 0x8FFFF, 0, 1, nullptr};
    std::vector<CharCandidate> firstFiltered(queries.size()), firstDetail(queries.size());
    auto run = [&](const MatchParam& p, std::vector<CharCandidate>& first) {
        for (size_t i = 0; i < queries.size(); ++i) {
            CharCandidate cands[70];
            CandidateList list{0, cands};
            match_new(queries[i].detail.data(), queries[i].coarse.data(), &list, nullptr, 10, &p, nullptr,
                      &ctx);
            first[i] = cands[0];
        }
    };
    const MatchParam filtered{1, 1, 0, 0, 0}, detailOnly{0, 0, 1, 0, 0};
    std::printf("recogmatch_bench: %u entries, %zu characters per repetition\n", dictionaryEntryCount(*set),
                queries.size());
    std::vector<double> a, b;
    for (int r = 0; r < 15; ++r) {
        // Even rounds time the filtered search first, odd rounds the detail-only one, so drift in
        // machine speed does not always fall on the same side.
        if (r % 2) {
            b.push_back(qv::bench::millisOf([&] { run(detailOnly, firstDetail); }));
            a.push_back(qv::bench::millisOf([&] { run(filtered, firstFiltered); }));
        } else {
            a.push_back(qv::bench::millisOf([&] { run(filtered, firstFiltered); }));
            b.push_back(qv::bench::millisOf([&] { run(detailOnly, firstDetail); }));
        }
    }
    // A ratio tf / td below 1 means the filtered search is faster: 20 ms against 50 ms gives
    // 0.400.
    const double tf = qv::bench::medianOf(a), td = qv::bench::medianOf(b);
    const auto [amin, amax] = std::minmax_element(a.begin(), a.end());
    const auto [bmin, bmax] = std::minmax_element(b.begin(), b.end());
    std::printf("match_new: filtered %.2f ms [%.2f-%.2f], detail-only %.2f ms [%.2f-%.2f], ratio %.3f\n", tf,
                *amin, *amax, td, *bmin, *bmax, tf / td);
    // Each run overwrites its first candidates, so this compares those of the last repetition, by
    // character code alone.
    size_t agree = 0;
    for (size_t i = 0; i < queries.size(); ++i)
        agree += firstFiltered[i].code == firstDetail[i].code;
    std::printf("characters per second: filtered %.0f, detail-only %.0f; first candidates agree on %.1f %%\n",
                1000.0 * double(queries.size()) / tf, 1000.0 * double(queries.size()) / td,
                queries.empty() ? 0.0 : 100.0 * double(agree) / double(queries.size()));
    MatchWork_End(&work);
    releaseRecogDictionarySet(set);
    std::free(set);
    return 0;
}
