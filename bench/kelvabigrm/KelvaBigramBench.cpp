// Bigram lookups of the library (two binary searches over the loaded model) against a std::unordered_map
// holding the same pairs, on the generated Japanese model: one million queries, half of them pairs of
// the model and half random codes, the same queries for both sides. The answers are compared first.
#include "Bigram.h"

#include "qv/bench/Interleaved.h"

#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

int main() {
    if (setBigramLanguage(1) != 0) {
        std::fprintf(stderr, "kelvabigrm_bench: no Japanese model below %s\n", g_szBigramDicPath.c_str());
        return 1;
    }
    int32_t error = 0;
    BIGRAM_DIC* model = loadBigram((g_szBigramDicPath + "DIC/bigram41.bpr").c_str(), &error);
    if (model == nullptr) return 1;
    std::unordered_map<uint32_t, double> peer;
    std::vector<uint32_t> known;
    for (const MONOGRAM_ENTRY& e : model->entries)
        for (const UNIGRAM_ENTRY& p : e.pairs) {
            const uint32_t key = uint32_t{e.code} << 16 | p.code;
            peer.emplace(key, p.probability);
            known.push_back(key);
        }
    freeBigram(model);

    std::mt19937 random(150);
    std::vector<uint32_t> queries(1000000);
    for (size_t i = 0; i < queries.size(); ++i)
        queries[i] = i % 2 ? known[random() % known.size()]
                           : (0x8800u + random() % 0x1800u) << 16 | (0x8800u + random() % 0x1800u);

    auto peerLookup = [&](uint32_t q) {
        const auto it = peer.find(q);
        return it != peer.end() ? it->second : 0.0;
    };
    size_t equal = 0;
    for (uint32_t q : queries)
        equal += getBigramProbability(q >> 16, q & 0xFFFF) == peerLookup(q);
    std::printf("pairs %zu; answers equal %zu of %zu\n", known.size(), equal, queries.size());

    volatile double sink = 0;
    qv::bench::compareInterleaved(
        "1M lookups, generated Japanese model", 21,
        [&] {
            double s = 0;
            for (uint32_t q : queries)
                s += getBigramProbability(q >> 16, q & 0xFFFF);
            sink = s;
        },
        [&] {
            double s = 0;
            for (uint32_t q : queries)
                s += peerLookup(q);
            sink = s;
        },
        "ours", "unordered_map");
    vumo_ocr_end_bigram2();
    return 0;
}
