// Keyword matching on a synthetic page of 3,000 characters (60 lines of 50 in table cells) with
// 50 keywords: matches, consistency estimation and the answer checks per keyword (keywords/s);
// and the maximal-clique search of those estimations' matrices against igraph's, one thread,
// interleaved repetitions, medians.
//
//   keywords_bench [repetitions]
#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

#include "qv/bench/Interleaved.h"

#include <igraph.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

namespace {

// A small alphabet of kanji codes, so that every keyword has many matches on the page.
const uint16_t kAlphabet[] = {0x8D87, 0x8C76, 0x8BE0, 0x8A7A, 0x90BF, 0x8B81, 0x94D4, 0x8D86, 0x93FA, 0x95C4,
                              0x8EE6, 0x88F8, 0x90E6, 0x9378, 0x958F, 0x8ED2, 0x9162, 0x974C, 0x8A4F, 0x8E78};

// A page wired up by pointers: layout refers to root and chars, root to domains, table to the cell
// list. The deques keep the addresses of their elements while they grow, which vectors would not.
// A copy would still point into the page it was copied from, so one object is built and passed by
// reference.
struct Page {
    std::deque<tagCharColor> store;
    std::vector<tagCharColor*> chars;
    tagCellColor root{};
    std::deque<tagCellColor> cells;
    std::vector<tagCellColor*> cellList;
    tagDomainColor table{};
    std::vector<tagDomainColor*> domains;
    VUMOOCR_LAYOUT_STRUCTURE layout{};
    std::vector<int32_t> cellNo;

    explicit Page(uint32_t seed) {
        std::mt19937 rng(seed);
        root.area = {0, 0, 4000, 4000};
        // Six table rows of ten lines; each row of cells three cells wide.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c) {
                // Cells are 900 x 600, so the last one spans 1800 to 2700 by 3000 to 3600. Ten
                // lines at a pitch of 60 fill a cell's height, but characters can straddle a
                // column edge: number 17 of a line covers x 894 to 934.
                cells.push_back(tagCellColor{});
                cells.back().area = {uint16_t(c * 900), uint16_t(r * 600), uint16_t(c * 900 + 900),
                                     uint16_t(r * 600 + 600)};
                cellList.push_back(&cells.back());
            }
        table.kind = 1;
        // The pointer is taken once cellList is complete; a later push_back could move the array.
        table.cells = cellList.data();
        table.cellCount = uint32_t(cellList.size());
        domains.push_back(&table);
        root.domains = domains.data();
        root.domainCount = 1;
        for (int line = 0; line < 60; ++line)
            for (int i = 0; i < 50; ++i) {
                tagCharColor ch{};
                // With 20 codes on 3000 characters, each code stands first about 150 times, and
                // about as often as the second candidate.
                ch.code = kAlphabet[rng() % std::size(kAlphabet)];
                ch.moreCands[0].code = kAlphabet[rng() % std::size(kAlphabet)];
                const int x = 10 + i * 52, y = 10 + line * 60;
                ch.imageArea = ch.recogArea = {uint16_t(x), uint16_t(y), uint16_t(x + 40), uint16_t(y + 40)};
                ch.attribute = int32_t(rng() % 1000);
                store.push_back(ch);
                chars.push_back(&store.back());
            }
        layout.root = &root;
        layout.chars = chars.data();
        layout.charCount = uint32_t(chars.size());
        // SetCellNo walks the finished layout and writes one number per character, so it has to
        // run after chars and root are set. matrices() looks the cells up again under the numbers
        // 1 to 18.
        cellNo.assign(chars.size(), 0);
        int32_t counter = 0;
        SetCellNo(&layout, &root, cellNo.data(), &counter);
    }
};

// Each keyword has 2 to 5 codes, drawn independently, so a code may occur twice in one word.
std::vector<std::vector<uint16_t>> keywords(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<uint16_t>> out;
    for (int k = 0; k < 50; ++k) {
        std::vector<uint16_t> w(2 + rng() % 4);
        for (uint16_t& c : w)
            c = kAlphabet[rng() % std::size(kAlphabet)];
        out.push_back(w);
    }
    return out;
}

// Runs one keyword through the whole chain. The steps share the record w: the labels set first are
// what the estimation and the checks work on, so the order matters. The record is built and
// released within the call, so no keyword sees the results of another.
void runKeyword(const Page& p, const std::vector<uint16_t>& codes) {
    KW_MATCH_INFO w{};
    w.pos_no = int32_t(codes.size());
    w.pos = static_cast<KW_MATCH_POSITION*>(GR_CALLOC(codes.size(), sizeof(KW_MATCH_POSITION)));
    // The codes lie above 0x7FFF, so they turn negative in the signed field: 0x8D87 is stored as
    // -29305, with the same 16 bits.
    for (size_t i = 0; i < codes.size(); ++i)
        w.pos[i].code = int16_t(codes[i]);
    SetLabelKeyWord(&p.layout, &w, 1, 0);
    ConsistencyEstimation(&p.layout, 400, &w, 1, p.cellNo.data(), 0, 500);
    CheckCharacterLayout(&p.layout, 400, &w, 1);
    CheckUnnecessaryCharacter(&p.layout, &w, 1, 0, 0);
    CheckAnswerNum(&w, 1, 1, 500);
    SetKeyWordArea(&w, 1, &p.layout);
    CheckCongruentKeyWordArea(&p.layout, &w, 1);
    kw_FreeMatchInfo(&w);
}

// The matrices the estimation searches: each keyword's matches of one cell, at most 100.
std::vector<std::pair<int32_t, std::vector<int32_t>>>
matrices(const Page& p, const std::vector<std::vector<uint16_t>>& kws) {
    std::vector<std::pair<int32_t, std::vector<int32_t>>> out;
    for (const auto& codes : kws) {
        KW_MATCH_INFO w{};
        w.pos_no = int32_t(codes.size());
        w.pos = static_cast<KW_MATCH_POSITION*>(GR_CALLOC(codes.size(), sizeof(KW_MATCH_POSITION)));
        for (size_t i = 0; i < codes.size(); ++i)
            w.pos[i].code = int16_t(codes[i]);
        SetLabelKeyWord(&p.layout, &w, 1, 0);
        // The labels of all positions of the keyword together; the matrix is n x n, stored row by
        // row.
        const int32_t n = w.label_total;
        std::vector<int32_t> m(size_t(n) * size_t(n), 0);
        // Multiplying and dividing by the same 400 leaves g_word_margin as it is.
        MakeMatrix(&p.layout, &w, 400 * g_word_margin / 400, 0, p.cellNo.data(), m.data());
        for (int32_t cell = 1; cell <= 18; ++cell) {
            std::vector<int32_t> members;
            // members holds indexes into w.labels, not character numbers, because the rows of m
            // are counted that way. The cap keeps the first 100 in label order.
            for (int32_t k = 0; k < n && members.size() < 100; ++k)
                if (p.cellNo[w.labels[k]] == cell) members.push_back(k);
            const int32_t s = int32_t(members.size());
            std::vector<int32_t> sub(size_t(s) * size_t(s));
            // Copies the rows and columns of the members only: with members 2, 5, 9 the entry (1,
            // 2) comes from row 5, column 9 of m.
            for (int32_t i = 0; i < s; ++i)
                for (int32_t j = 0; j < s; ++j)
                    sub[size_t(i) * size_t(s) + size_t(j)] =
                        m[size_t(members[size_t(i)]) * size_t(n) + size_t(members[size_t(j)])];
            // A cell without matches is kept as a graph of size 0, so 50 keywords and 18 cells
            // give 900 graphs.
            out.push_back({s, std::move(sub)});
        }
        // Only now, since the cell loop still reads w.labels.
        kw_FreeMatchInfo(&w);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // At least three repetitions; text that is no number gives 0 from atoi and so also 3.
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    const Page page(146);
    const auto kws = keywords(146);
    {
        std::vector<double> ms;
        for (int r = 0; r < reps; ++r)
            ms.push_back(qv::bench::millisOf([&] {
                // One timing covers all 50 keywords, so a median of 200 ms prints as 250
                // keywords/s.
                for (const auto& k : kws)
                    runKeyword(page, k);
            }));
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        std::printf("%-44s %8.2f ms [%.2f-%.2f]   %.0f keywords/s\n",
                    "estimation and checks, 50 keywords, 3000 chars", qv::bench::medianOf(ms), *lo, *hi,
                    50.0 / (qv::bench::medianOf(ms) / 1000.0));
    }
    const auto graphs = matrices(page, kws);
    std::vector<igraph_t> peers(graphs.size());
    for (size_t g = 0; g < graphs.size(); ++g) {
        igraph_vector_int_t edges;
        igraph_vector_int_init(&edges, 0);
        const int32_t n = graphs[g].first;
        // Only entries above the diagonal are read: each undirected edge enters once, and a vertex
        // gets no edge to itself. This relies on a symmetric matrix.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = i + 1; j < n; ++j)
                if (graphs[g].second[size_t(i) * size_t(n) + size_t(j)]) {
                    igraph_vector_int_push_back(&edges, i);
                    igraph_vector_int_push_back(&edges, j);
                }
        // The vertex count is passed because the edge list does not show vertices without edges,
        // and each of those is a maximal clique of its own.
        igraph_create(&peers[g], &edges, n, IGRAPH_UNDIRECTED);
        igraph_vector_int_destroy(&edges);
    }
    long ourCount = 0, peerCount = 0;
    qv::bench::compareInterleaved(
        "maximal cliques of the estimation matrices", reps,
        [&] {
            // Counted afresh in each repetition, so the totals compared at the end are those of
            // one pass over the graphs.
            ourCount = 0;
            for (const auto& [n, m] : graphs) {
                int32_t count = 0;
                int32_t* table = nullptr;
                ext_clique2limit(n, m.data(), &count, &table, 1000000);
                ourCount += count;
                GR_FREE(table);
            }
        },
        [&] {
            peerCount = 0;
            for (auto& g : peers) {
                igraph_vector_int_list_t found;
                igraph_vector_int_list_init(&found, 0);
                // The two zeros set no lower or upper size, so single vertices are counted too.
                igraph_maximal_cliques(&g, &found, 0, 0);
                peerCount += long(igraph_vector_int_list_size(&found));
                igraph_vector_int_list_destroy(&found);
            }
        },
        "ext_clique2limit", "igraph_maximal_cliques");
    std::printf("  cliques: ours %ld, igraph %ld\n", ourCount, peerCount);
    for (auto& g : peers)
        igraph_destroy(&g);
    // The exit status tells whether the numbers of cliques agree; their members are not compared.
    return ourCount == peerCount ? 0 : 1;
}
