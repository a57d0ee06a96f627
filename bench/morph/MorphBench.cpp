// qzl_analyze_string against MeCab's library (mecab_sparse_tostr2) over the same IPADIC, one
// thread, on the Japanese catalogue phrases: each repetition analyses every phrase with both, in
// alternating order; the medians, characters a second and the ratio are printed. Then lattices of
// three candidate characters a position over the same phrases, analysed with
// qzl_analyze_luce_with_retry (ours only): the median time per line.
//
//   morph_bench [repetitions]
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/qzl/Qzl.h"

#include "qv/bench/Interleaved.h"
#include "qv/pagegen/PageGen.h"

#include <iconv.h>
#include <mecab.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace glyphread::morph;

namespace {

// Converts one phrase to CP932, the encoding lattice() and the qzl calls are given here. The
// output buffer is ample, since a CP932 character takes at most two bytes. A phrase with a
// character CP932 cannot express makes iconv fail and comes back empty, which main takes as the
// sign to leave it out.
std::string toSjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string src = utf8, out(utf8.size() * 2 + 8, '\0');
    char* ip = src.data();
    char* op = out.data();
    size_t il = src.size(), ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1)) return {};
    // iconv lowers ol by the bytes it writes, so the difference is the length of the result. For
    // two kanji, 6 bytes in UTF-8, the buffer has 20 bytes, 16 stay free and the string is cut to
    // 4.
    out.resize(out.size() - ol);
    return out;
}

size_t characters(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

// One edge per character with two neighbouring two-byte codes as further candidates.
LUCE* lattice(const std::string& sjis) {
    LUCE* l = luce_new();
    if (!l) return nullptr;
    int node = 0;
    // The bound i + 1 keeps the read of the second byte inside the string; a lone last byte is not
    // visited. Nodes stop at 254, so a longer phrase gives a lattice of its beginning only.
    for (size_t i = 0; i + 1 < sjis.size() && node < 254; ++node) {
        const unsigned char c = static_cast<unsigned char>(sjis[i]);
        if (c < 0x80 || (c >= 0xA0 && c < 0xE0)) {
            ++i;
            // ASCII and half-width katakana are single bytes and get no edge. The decrement
            // cancels the loop's own ++node, so the next two-byte character still starts where the
            // last edge ended and the nodes stay without gaps.
            --node;
            continue;
        }
        const uint16_t code = uint16_t(c << 8 | static_cast<unsigned char>(sjis[i + 1]));
        // For the bytes 82 A0 the candidates are 82A0, 82A1 and 829F, with costs 0, 20 and 40 in
        // that order. All three edges join the same two nodes.
        const uint16_t codes[3] = {code, uint16_t(code + 1), uint16_t(code - 1)};
        for (int k = 0; k < 3; ++k) {
            DNODE* d = nullptr;
            if (luce_dn_create(l, node, node + 1, &d)) return nullptr;
            luce_dn_set_code(d, codes[k]);
            luce_dn_set_cost(d, 20 * k);
        }
        i += 2;
    }
    return l;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::atoi(argv[1]) : 9;
    std::vector<std::string> utf8, sjis;
    size_t chars = 0;
    // Both vectors grow together, so each index holds the same phrase in two encodings. The
    // character count covers only the phrases kept, which makes it valid for both sides' rates.
    for (const std::string& p : qv::pagegen::installedJapanesePhrases()) {
        std::string s = toSjis(p);
        if (s.empty()) continue;
        utf8.push_back(p);
        sjis.push_back(s);
        chars += characters(p);
    }
    if (utf8.empty()) {
        std::fprintf(stderr, "morph_bench: no Japanese phrases\n");
        return 1;
    }
    QZL_HANDLE* h = nullptr;
    // The chain stops at the first call that returns nonzero, so the dictionary is set only on a
    // created handle and initialising comes last.
    if (qzl_create(&h) || qzl_set_dictionary_list(h, QV_MORPH_DICTIONARY) || qzl_initialize(h)) {
        std::fprintf(stderr, "morph_bench: the analyser cannot be initialised over %s\n",
                     QV_MORPH_DICTIONARY);
        return 1;
    }
    mecab_t* m = mecab_new2("-d /var/lib/mecab/dic/ipadic-utf8");
    if (!m) {
        std::fprintf(stderr, "morph_bench: MeCab cannot open the UTF-8 IPADIC\n");
        return 1;
    }
    size_t sink = 0;
    std::printf("%zu phrases, %zu characters, %d repetitions\n", utf8.size(), chars, reps);
    std::vector<double> ours, peer;
    auto runOurs = [&] {
        for (const std::string& s : sjis) {
            MORPH_OUT* list = nullptr;
            qzl_analyze_string(h, reinterpret_cast<const unsigned char*>(s.data()), int(s.size()), &list);
            for (MORPH_OUT* n = list; n; n = n->next)
                ++sink;
            qzl_free_morph_list(h, list);
        }
    };
    auto runPeer = [&] {
        for (const std::string& s : utf8) {
            // The returned text belongs to the tagger and is overwritten by its next call, so it
            // is neither kept nor freed here.
            const char* r = mecab_sparse_tostr2(m, s.data(), s.size());
            sink += r ? 1 : 0;
        }
    };
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            peer.push_back(qv::bench::millisOf(runPeer));
            ours.push_back(qv::bench::millisOf(runOurs));
        } else {
            ours.push_back(qv::bench::millisOf(runOurs));
            peer.push_back(qv::bench::millisOf(runPeer));
        }
    }
    const double a = qv::bench::medianOf(ours), b = qv::bench::medianOf(peer);
    // The medians are in milliseconds, hence the division by 1000: 5000 characters in 20 ms print
    // as 250000 characters/s. A ratio below 1 means ours took less time.
    std::printf("plain text   qzl_analyze_string %9.2f ms (%8.0f characters/s)   MeCab %9.2f ms (%8.0f "
                "characters/s)   ratio ours/MeCab %.2f\n",
                a, double(chars) / (a / 1000.0), b, double(chars) / (b / 1000.0), a / b);

    std::vector<double> lines;
    for (int r = 0; r < reps; ++r) {
        double total = 0;
        for (const std::string& s : sjis) {
            qzl_parse_initialize(h);
            LUCE* l = lattice(s);
            if (!l) continue;
            uint16_t length = 0;
            luce_get_length(l, &length);
            // Only the analysis and the walk over its result are timed; resetting the parser and
            // building the lattice stay outside.
            total += qv::bench::millisOf([&] {
                MORPH_OUT* list = nullptr;
                qzl_analyze_luce_with_retry(h, l, length, &list);
                for (MORPH_OUT* n = list; n; n = n->next)
                    ++sink;
            });
        }
        // Each repetition yields one mean time per phrase, and the median is then taken over these
        // means.
        lines.push_back(total / double(sjis.size()));
    }
    std::printf("lattices of three candidates a character   qzl_analyze_luce_with_retry %.3f ms a line\n",
                qv::bench::medianOf(lines));
    mecab_destroy(m);
    qzl_destroy(h);
    return sink ? 0 : 1;
}
