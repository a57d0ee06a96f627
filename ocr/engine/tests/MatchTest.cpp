/*
 * Checks character matching from the dictionary files to the final candidate list. Most tests
 * build entries whose distance to an all-zero query is a chosen number, write them as a dictionary
 * set, load it through Loaded and call match_new with settings that switch single stages on or
 * off. The settings live in a context that keeps its changes between matches, so a test that
 * matches repeatedly has to set what it depends on. Further tests call the MQDF loader and
 * distance, the packed detail distance, the candidate list helpers and the Bayes re-ordering
 * directly, with expected values worked out by hand.
 */
#include "match/Match.h"
#include "DictTestUtil.h"
#include "api/Engine.h"
#include "glyphread/Memory.h"
#include "match/Candidates.h"
#include "match/Mqdf.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The first value turns on the filter by coarse classes and the second the pre-selection by coarse
// distance. The third is set where entries are measured by detail without either stage.
constexpr MatchParam kDetailOnly{0, 0, 1, 0, 0};
constexpr MatchParam kFilterAndSelect{1, 1, 0, 0, 0};
constexpr MatchParam kSelectOnly{0, 1, 0, 0, 0};

// An entry whose detail bytes sum to total (spread over the first bytes, each at most 57), so its
// detail distance to an all-zero query is total.
TestEntry entryAt(uint16_t code, int total, int coarse0 = 0) {
    TestEntry e;
    e.code = code;
    // A total of 300 becomes five bytes of 57 and one of 15. The subtraction may take total below
    // zero, which ends the loop.
    for (int i = 0; total > 0; ++i) {
        e.detail[size_t(i)] = uint8_t(std::min(total, 57));
        total -= 57;
    }
    e.coarse[0] = int8_t(coarse0);
    return e;
}

// A set loaded from files with the work arrays and settings of one matching thread.
struct Loaded {
    // The destructor body runs before the members are destroyed, so MatchWork_End still finds the
    // set alive.
    SetPtr set = newSet();
    MatchWork work{};
    // Holds pointers to the set and to work in this same object, so a Loaded has to stay where it
    // was built.
    MatchContext ctx{};
    int loaded = -1;

    explicit Loaded(TestDictionarySet& d, const std::string& mqdfFile = "") {
        // The result is kept for the test to assert, because a fatal gtest assertion cannot be
        // used in a constructor.
        loaded = jisyo_init_11(d.write(qv::testing::makeTempDir("match")), 7, set.get());
        if (!mqdfFile.empty()) {
            EXPECT_EQ(read_eigenspace_MQDF(mqdfFile.c_str(), &set->mqdf), 0);
        }
        EXPECT_EQ(MatchWork_Init(&work, set.get()), 0);
        ctx = MatchContext{set.get(), &work, 7, 0, 0x8FFFF, 0, 1, nullptr};
    }
    ~Loaded() { MatchWork_End(&work); }

    struct Result {
        int rc;
        std::vector<CharCandidate> cands;
    };
    // Runs one match and returns its code with the candidates. Changes made to ctx before the call
    // apply to this match and to later ones.
    Result match(const TestEntry& q, const MatchParam& p, int count = 10, MatchingInfo* info = nullptr,
                 const CandidateRestriction* restriction = nullptr) {
        // A rejected match fills 20 entries whatever count asks for, so the buffer never has
        // fewer; 70 is the most a match returns. The {1, 1} filling lets a test see that nothing
        // was written.
        std::vector<CharCandidate> out(size_t(std::max(20, std::min(count, 70))), CharCandidate{1, 1});
        // A refused match leaves count at -1, and then the whole buffer is handed back with its
        // filling.
        CandidateList list{-1, out.data()};
        const int rc = match_new(q.detail.data(), q.coarse.data(), &list, restriction, count, &p, info, &ctx);
        if (list.count >= 0) out.resize(size_t(list.count));
        return {rc, out};
    }
};

TestDictionarySet basicOnly(std::vector<TestEntry> entries) {
    TestDictionarySet d;
    d.entries[0] = std::move(entries);
    return d;
}

TEST(Match, DetailOnlyFindsTheExactEntryFirst) {
    auto d =
        basicOnly({makeEntry(0x889F, 1), makeEntry(0x88A0, 2), makeEntry(0x88A1, 3), makeEntry(0x88A2, 4)});
    Loaded l(d);
    ASSERT_EQ(l.loaded, 0);
    // The query is a copy of the third entry, hence distance 0 for code 0x88A1.
    const auto r = l.match(d.entries[0][2], kDetailOnly, 3);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.cands.size(), 3u);
    EXPECT_EQ(r.cands[0].code, 0x88A1);
    EXPECT_EQ(r.cands[0].distance, 0);
    EXPECT_LE(r.cands[0].distance, r.cands[1].distance);
    EXPECT_LE(r.cands[1].distance, r.cands[2].distance);
    // Without MQDF each distance is written as d + d / 4.
    const auto* second = &d.entries[0][size_t(r.cands[1].code - 0x889F)];
    const uint16_t raw = GetORG_DIMdistance(d.entries[0][2].detail.data(), second->detail.data());
    // The quarter is an integer division: a raw distance of 50 is reported as 62.
    EXPECT_EQ(r.cands[1].distance, raw + raw / 4);
}

TEST(Match, CategoryWordChoosesTheRanges) {
    auto d =
        basicOnly({entryAt(0x82A0, 100), entryAt(0x8341, 100), entryAt(0x2E22, 100), entryAt(0x889F, 100)});
    // Each pair is a half-open range of entry indices: YOKO_ALL 0 2 covers entries 0 and 1,
    // TATE_ALL 1 3 covers entries 1 and 2. The kanji entry 3 lies outside both and has to be
    // selected by its own category.
    d.kanriLines[0] = {"MOJI_NUM 4",     "YOKO_ALL 0 2", "TATE_ALL 1 3", "HIRAGANA_F 0 1",
                       "KATAKANA_F 1 2", "SYMBOL_T 2 3", "KANJI 3 4",    "KANJI2 3 4"};
    Loaded l(d);
    ASSERT_EQ(l.loaded, 0);
    auto codes = [&](uint32_t category, uint8_t vertical) {
        l.ctx.categoryWord = category;
        l.ctx.vertical = vertical;
        std::vector<uint16_t> c;
        for (const auto& x : l.match(entryAt(0, 0), kDetailOnly, 10).cands)
            c.push_back(x.code);
        // All four entries lie at distance 100, so their order in the result says nothing. Sorting
        // by code makes the lists comparable.
        std::sort(c.begin(), c.end());
        return c;
    };
    // Compared with the next line, bit 0x80000 is what brings in the kanji entry. With the
    // vertical flag the hiragana entry gives way to the vertical symbol.
    EXPECT_EQ(codes(0x8FFFF, 0), (std::vector<uint16_t>{0x82A0, 0x8341, 0x889F}));
    EXPECT_EQ(codes(0x0FFFF, 0), (std::vector<uint16_t>{0x82A0, 0x8341}));
    EXPECT_EQ(codes(0x8FFFF, 1), (std::vector<uint16_t>{0x2E22, 0x8341, 0x889F}));
    EXPECT_EQ(codes(0x00020, 0), (std::vector<uint16_t>{0x82A0}));
    EXPECT_EQ(codes(0x00041, 1), (std::vector<uint16_t>{0x2E22, 0x889F}));
    // Half-width categories select nothing in vertical lines: the 20-entry rejected list.
    const auto r = (l.ctx.categoryWord = 0x0080, l.ctx.vertical = 1, l.match(entryAt(0, 0), kDetailOnly, 10));
    // The whole rejected list is filled, so the last position is checked as well as the first.
    ASSERT_EQ(r.cands.size(), 20u);
    EXPECT_EQ(r.cands[19].code, kCodeUnknown);
    EXPECT_EQ(r.cands[0].distance, 0xFFFF);
    // The category word and direction set above still apply. The extra mode bit only changes the
    // code written into the rejected list.
    l.ctx.modeWord = 7 | 0x4000;
    EXPECT_EQ(l.match(entryAt(0, 0), kDetailOnly, 10).cands[0].code, kCodeReject);
}

// SetMatchRange answers 1 for an accepted range and 0 for a refused one. An empty range is
// accepted but adds nothing, while an inverted one is refused.
TEST(Match, RangeSetRulesAndLimits) {
    MatchRangeSet s;
    InitMatchRange(&s);
    EXPECT_EQ(SetMatchRange(&s, 5, 5, 0), 1); // empty: nothing
    EXPECT_EQ(s.lists[0].count, 0);
    EXPECT_EQ(SetMatchRange(&s, 6, 5, 0), 0); // inverted
    EXPECT_EQ(SetMatchRange(&s, 10, 20, 0), 1);
    EXPECT_EQ(SetMatchRange(&s, 30, 40, 0), 1);
    // 15..35 overlaps 10..20 and 30..40, so all three become the single range 10..40 and the count
    // falls from 2 to 1.
    EXPECT_EQ(SetMatchRange(&s, 15, 35, 0), 1); // joins both
    ASSERT_EQ(s.lists[0].count, 1);
    EXPECT_EQ(s.lists[0].ranges[0].start, 10);
    EXPECT_EQ(s.lists[0].ranges[0].end, 40);
    EXPECT_EQ(SetMatchRange(&s, 12, 13, 0), 1); // covered
    EXPECT_EQ(s.lists[0].count, 1);
    // The ranges 100..105, 110..115 and so on leave gaps, so none merge and list 1 is filled to
    // its limit of 21. List 0 keeps its own count.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(SetMatchRange(&s, 100 + 10 * i, 105 + 10 * i, 1), 1);
    EXPECT_EQ(SetMatchRange(&s, 1000, 1001, 1), 0); // a 22nd range
}

// A bad range is noticed when the match collects its ranges. The call then answers 6, with the
// candidate buffer and the category word unchanged.
TEST(Match, BadRangesRefuseTheMatchAndLeaveTheListAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> user1, user2;
        uint32_t category;
    };
    // 11 disjoint (not adjacent) per-category ranges in each user dictionary make 22 in list 1.
    std::vector<std::string> many = {"MOJI_NUM 22"};
    const char* keys[] = {"KANJI",       "NUM_F",      "ALPH_UPPERF", "ALPH_LOWERF", "NUMH",    "ALPH_UPPERH",
                          "ALPH_LOWERH", "KATAKANA_H", "HIRAGANA_H",  "SYMBOL_H",    "RESERVE1"};
    // Gives 0..1, 2..3, 4..5 and so on, each holding one entry with one left out between.
    // Neighbouring ranges would merge and the total would stay under the limit.
    for (int i = 0; i < 11; ++i)
        many.push_back(std::string(keys[i]) + " " + std::to_string(2 * i) + " " + std::to_string(2 * i + 1));
    const Case cases[] = {
        {"inverted range", {"MOJI_NUM 2", "KANJI 2 1"}, {"MOJI_NUM 0"}, 0x0001},
        {"more than 21 ranges", many, many, 0x3FFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDictionarySet d;
        d.entries[0] = {entryAt(0x889F, 10)};
        // The ranges reach up to index 21, so the large case needs 22 entries. The other case has
        // two entries for its inverted range 2 1.
        for (int i = 0; i < (c.user1.size() > 2 ? 22 : 2); ++i)
            d.entries[1].push_back(entryAt(uint16_t(0x8140 + i), 10));
        for (int i = 0; i < (c.user2.size() > 2 ? 22 : 0); ++i)
            d.entries[2].push_back(entryAt(uint16_t(0x8240 + i), 10));
        d.kanriLines[1] = c.user1;
        d.kanriLines[2] = c.user2;
        Loaded l(d);
        // Loading accepts the inverted range as well; the error shows only in the match.
        ASSERT_EQ(l.loaded, 0);
        l.ctx.categoryWord = c.category;
        const auto r = l.match(entryAt(0, 0), kDetailOnly, 10);
        EXPECT_EQ(r.rc, 6);
        EXPECT_EQ(r.cands.size(), 20u); // untouched
        // Code 1 is the filling from Loaded::match, so no candidate was written.
        EXPECT_EQ(r.cands[0].code, 1);
        EXPECT_EQ(l.ctx.categoryWord, c.category);
    }
}

// With the filter and pre-selection on: 70 admitted entries take the small search, 71 the large one.
TEST(Match, FilterCountChoosesSmallOrLargeSearch) {
    for (int n : {70, 71}) {
        SCOPED_TRACE(n);
        std::vector<TestEntry> entries;
        // Totals rise by one per entry, which makes entry 0 the best in both searches.
        for (int i = 0; i < n; ++i)
            entries.push_back(entryAt(uint16_t(0x889F + i), 10 + i));
        auto d = basicOnly(entries);
        // A margin of 0 still admits every entry here, because entryAt leaves their coarse
        // features equal to the query's.
        d.filterMargin = 0; // only entries with the query's coarse classes pass
        Loaded l(d);
        ASSERT_EQ(l.loaded, 0);
        MatchingInfo info{};
        const auto r = l.match(entryAt(0, 0), kFilterAndSelect, 10, &info);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.cands[0].code, 0x889F);
        EXPECT_EQ(info.coarse.count, uint32_t(n));
        // Every entry has the query's coarse feature: in the large search all tie at distance 0.
        EXPECT_EQ(info.detail.count, n == 70 ? 0u : 71u);
        // The match allocates the lists inside info, and the caller has to free them after each
        // use.
        freeMatchingInfo(&info);
    }
}

TEST(Match, FilterThatAdmitsNothingRejects) {
    // The detail distances of 10 and 20 would be good matches, but the coarse value of 100 against
    // 0 fails the filter first.
    auto d = basicOnly({entryAt(0x889F, 10, 100), entryAt(0x88A0, 20, 100)});
    d.filterMargin = 0;
    Loaded l(d);
    ASSERT_EQ(l.loaded, 0);
    const auto r = l.match(entryAt(0, 0), kFilterAndSelect, 10);
    ASSERT_EQ(r.cands.size(), 20u);
    EXPECT_EQ(r.cands[0].code, kCodeUnknown);
}

// Coarse pre-selection: T is where 70 entries are reached; entries below T are measured, and
// those at T when 70 or more tie at the smallest distance.
TEST(Match, CoarsePreselectionThreshold) {
    struct Case {
        int atFive, atSix;
        uint32_t measured;
    };
    // With 100 at distance 5, T is 5 and nothing lies below it, so the tied 100 are measured. With
    // 69 at 5, the 70th entry is at 6, T becomes 6 and only the 69 below it count. With 70 at 5, T
    // is 5 again and the 5 entries at 6 are left out.
    for (const Case c : {Case{100, 0, 100}, Case{69, 40, 69}, Case{70, 5, 70}}) {
        SCOPED_TRACE(std::to_string(c.atFive) + " at 5, " + std::to_string(c.atSix) + " at 6");
        std::vector<TestEntry> entries;
        // The first atFive entries get coarse distance 5 and the rest 6, while the detail totals
        // rise from 50, so entry 0 stays the best.
        for (int i = 0; i < c.atFive + c.atSix; ++i)
            entries.push_back(entryAt(uint16_t(0x889F + i), 50 + i, i < c.atFive ? 5 : 6));
        auto d = basicOnly(entries);
        Loaded l(d);
        ASSERT_EQ(l.loaded, 0);
        MatchingInfo info{};
        const auto r = l.match(entryAt(0, 0), kSelectOnly, 10, &info);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(info.detail.count, c.measured);
        EXPECT_EQ(r.cands[0].code, 0x889F); // not rejected
        // 50 / 4 is cut to 12, which gives 62.
        EXPECT_EQ(r.cands[0].distance, 50 + 50 / 4);
        freeMatchingInfo(&info);
    }
}

TEST(Match, EqualCodesMergeAndCountsAreBounded) {
    // Two entries share the code 0x82A0. The nearer one at 250 survives and is reported as 250 +
    // 62, the quarter of 62.5 being cut.
    auto d = basicOnly({entryAt(0x82A0, 300), entryAt(0x82A0, 250), entryAt(0x82A2, 400)});
    Loaded l(d);
    ASSERT_EQ(l.loaded, 0);
    const auto r = l.match(entryAt(0, 0), kDetailOnly, 10);
    ASSERT_EQ(r.cands.size(), 2u);
    EXPECT_EQ(r.cands[0].code, 0x82A0);
    EXPECT_EQ(r.cands[0].distance, 250 + 62);
    EXPECT_EQ(r.cands[1].code, 0x82A2);

    std::vector<TestEntry> many;
    for (int i = 0; i < 100; ++i)
        many.push_back(entryAt(uint16_t(0x889F + i), 10 + i));
    auto d2 = basicOnly(many);
    Loaded l2(d2);
    // Asking for 100 yields 70, the upper limit of a list, although all 100 codes differ.
    EXPECT_EQ(l2.match(entryAt(0, 0), kDetailOnly, 100).cands.size(), 70u);
    EXPECT_EQ(l2.match(entryAt(0, 0), kDetailOnly, 5).cands.size(), 5u);
}

// Stands in for the width check of the context: a result of 0xFFFF drops the candidate and 0 keeps
// it. The first argument is not used.
uint16_t rejectSymbols(uint32_t, uint16_t code) {
    return code == 0x8198 ? 0xFFFF : 0;
}

TEST(Match, RestrictionAndWidthFilter) {
    auto d = basicOnly({entryAt(0x8198, 10), entryAt(0x8141, 20), entryAt(0x889F, 30)});
    Loaded l(d);
    ASSERT_EQ(l.loaded, 0);
    // The table is indexed directly by character code and is large, so it goes on the heap.
    // make_unique sets it to zero, which leaves all codes forbidden until they are marked.
    auto restriction = std::make_unique<CandidateRestriction>();
    restriction->allowedCodes[0x889F] = 1;
    restriction->allowedCodes[0x8141] = 1;
    // A narrow category word, to show that a restricted match looks beyond it and still leaves the
    // word as the caller set it.
    l.ctx.categoryWord = 0x0001;
    auto r = l.match(entryAt(0, 0), kDetailOnly, 10, nullptr, restriction.get());
    ASSERT_EQ(r.cands.size(), 2u); // every category is searched, only allowed codes kept
    EXPECT_EQ(r.cands[0].code, 0x8141);
    EXPECT_EQ(l.ctx.categoryWord, 0x0001u);

    l.ctx.categoryWord = 0x8FFFF;
    l.ctx.rejectWidth = rejectSymbols;
    // One width bit alone makes the callback take effect, so 0x8198 is dropped although it is the
    // nearest entry.
    l.ctx.conversionMask = 0x0040;
    r = l.match(entryAt(0, 0), kDetailOnly, 10);
    ASSERT_EQ(r.cands.size(), 2u);
    EXPECT_EQ(r.cands[0].code, 0x8141);
    l.ctx.conversionMask = 0x1040; // both widths requested: no filter
    EXPECT_EQ(l.match(entryAt(0, 0), kDetailOnly, 10).cands.size(), 3u);
}

// --- MQDF -----------------------------------------------------------------------------------

struct MqdfClassSpec {
    uint16_t code;
    std::vector<uint8_t> mean;
    std::vector<uint16_t> q;
    std::vector<int16_t> vectors; // k x n
    uint16_t n = kFeatureLength;
};

// Writes a 16-byte header and then the class records with their values in host byte order. Since
// count is passed separately from the list, a header can claim more classes than follow, and cut
// takes bytes off the end to imitate a truncated file.
std::string mqdfFile(float h, int32_t count, int32_t b, int32_t s, const std::vector<MqdfClassSpec>& classes,
                     long cut = 0) {
    std::string out;
    auto raw = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    raw(&h, 4);
    raw(&count, 4);
    raw(&b, 4);
    raw(&s, 4);
    for (const auto& c : classes) {
        raw(&c.code, 2);
        raw(&c.n, 2);
        raw(c.mean.data(), c.mean.size());
        // The count comes from q even when vectors is shorter, which the last loading check relies
        // on.
        const uint16_t k = uint16_t(c.q.size());
        raw(&k, 2);
        raw(c.q.data(), c.q.size() * 2);
        raw(c.vectors.data(), c.vectors.size() * 2);
    }
    if (cut) out.resize(out.size() - size_t(cut));
    const std::string path = qv::testing::makeTempDir("mqdf") + "/evec.mqdf";
    TestDictionarySet::writeFile(path, out);
    return path;
}

// Without axes the record has the axis count 0 and ends right after it, and the distance depends
// only on the squared difference to the mean.
MqdfClassSpec plainClass(uint16_t code, const TestEntry& e) {
    return {code, std::vector<uint8_t>(e.detail.begin(), e.detail.end()), {}, {}};
}

// Expected MQDF distance of a class without axes: (ln(1 + D / (h C)) x 33334.33 + 0) x 1.5.
uint16_t plainMqdf(const TestEntry& x, const TestEntry& mean, double h) {
    // A total of 1000 against zero is 17 bytes of 57 and one of 31, so D = 56194 and with h = 1
    // the result is about 50360. There is no cap here, so this fits only distances that stay
    // within 16 bits.
    double d = 0;
    for (int i = 0; i < kFeatureLength; ++i)
        d += std::pow(double(x.detail[size_t(i)]) - mean.detail[size_t(i)], 2);
    return uint16_t(int32_t(std::log(1.0 + d / (h * 32333.333333333303)) * 33334.3333333333 * 1.5));
}

TEST(Mqdf, LoadingRefusesFilesThatDoNotFit) {
    const TestEntry e = makeEntry(0x889F, 1);
    const MqdfClassSpec one = plainClass(0x889F, e);
    MqdfClassSpec axes = one;
    axes.q = {100, 200};
    // Two axes need 2 x kFeatureLength vector values, since each axis spans the whole feature.
    axes.vectors.assign(2 * kFeatureLength, 3);
    MqdfClassSpec narrow = one;
    narrow.n = 100;
    narrow.mean.resize(100);
    struct Case {
        const char* name;
        std::string path;
        int rc;
        int classes;
    };
    // Refused files differ in where the data runs out: in the header, at a missing class record,
    // or inside the last vectors. A file with no classes is valid.
    const Case cases[] = {
        {"good", mqdfFile(1.0f, 2, 1, 1, {one, axes}), 0, 2},
        {"no classes", mqdfFile(1.0f, 0, 1, 1, {}), 0, 0},
        {"missing", "/nonexistent/evec.mqdf", 0x20004, 0},
        {"short header", mqdfFile(1.0f, 1, 1, 1, {}, 6), 0x20006, 0},
        {"count beyond the file", mqdfFile(1.0f, 0x7FFFFFFF, 1, 1, {one}), 0x20006, 0},
        {"one class more than stored", mqdfFile(1.0f, 3, 1, 1, {one, axes}), 0x20006, 0},
        {"ends inside the last eigenvectors", mqdfFile(1.0f, 2, 1, 1, {one, axes}, 7), 0x20006, 0},
        {"dimension other than the feature", mqdfFile(1.0f, 1, 1, 1, {narrow}), 0x20006, 0},
    };
    auto set = newSet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_eigenspace_MQDF(c.path.c_str(), &set->mqdf), c.rc);
        // After a failure the class count is 0 and the array pointer null, even when earlier
        // records could be read, so a caller never sees half a table.
        EXPECT_EQ(set->mqdf.classCount, c.classes);
        EXPECT_EQ(set->mqdf.classes == nullptr, c.classes == 0);
        if (c.classes) {
            // Both classes of the good file have the code 0x889F, and the lookup has to point at
            // the second. A code without a class gives null.
            EXPECT_EQ(set->mqdf.byCode[0x889F], &set->mqdf.classes[c.classes - 1]); // a later class wins
            EXPECT_EQ(set->mqdf.byCode[0], nullptr);
        }
        // Also called after failed loads, because the same set is used again for the next case.
        free_eigenspace_MQDF(&set->mqdf);
    }
    // An axis count whose eigenvectors the file cannot hold is refused before anything is read.
    MqdfClassSpec lying = one;
    lying.q = {1};
    // The file ends right after q, so the promised kFeatureLength values are missing.
    lying.vectors = {};
    EXPECT_EQ(read_eigenspace_MQDF(mqdfFile(1.0f, 1, 1, 1, {lying}).c_str(), &set->mqdf), 0x20006);
}

TEST(Mqdf, DistanceStaysWithinSixteenBitsAndHasAValueForANegativeResidual) {
    const TestEntry x = makeEntry(0x889F, 7);
    TestEntry zero;
    auto set = newSet();
    // A very small h makes the distance of a far feature exceed 16 bits: it saturates.
    ASSERT_EQ(read_eigenspace_MQDF(mqdfFile(1e-6f, 1, 1, 1, {plainClass(0x889F, zero)}).c_str(), &set->mqdf),
              0);
    // Scratch space the caller supplies for the distance, so that no allocation is needed per
    // call.
    int32_t work[kFeatureLength];
    EXPECT_EQ(get_mqdf_distance(x.detail.data(), kFeatureLength, work, &set->mqdf.classes[0], &set->mqdf),
              0xFFFE);
    // The feature equals the mean, so D is 0 and ln(1) gives 0 even with the tiny h.
    EXPECT_EQ(get_mqdf_distance(zero.detail.data(), kFeatureLength, work, &set->mqdf.classes[0], &set->mqdf),
              0);
    free_eigenspace_MQDF(&set->mqdf);

    // Axes far from orthonormal: the subspace term exceeds the squared distance, the residual is
    // taken as 0 and the distance is the logarithm term alone.
    MqdfClassSpec skew = plainClass(0x889F, zero);
    skew.q = {60000};
    skew.vectors.assign(kFeatureLength, 32767);
    ASSERT_EQ(read_eigenspace_MQDF(mqdfFile(1.0f, 1, 1, 1, {skew}).c_str(), &set->mqdf), 0);
    // 60000 x 0.03 is an eigenvalue of about 1800. ln(0.97 + 1800) is about 7.50, times 1.5 is
    // 11.24, and the cut result is 11.
    const double lambda = 60000 * 0.030000000000000027;
    const auto expected = uint16_t(int32_t(std::log(0.97 * 1.0 + lambda) * 1.5));
    EXPECT_EQ(get_mqdf_distance(x.detail.data(), kFeatureLength, work, &set->mqdf.classes[0], &set->mqdf),
              expected);
    // This variant takes the mean as an argument. The mean passed is the zero mean of the class,
    // so both must agree.
    EXPECT_EQ(get_mqdf_distance_userdic(x.detail.data(), kFeatureLength, &set->mqdf.classes[0], &set->mqdf,
                                        zero.detail.data()),
              expected);
    free_eigenspace_MQDF(&set->mqdf);
}

// Adaptive refinement: a gap below 150 refines up to 10 candidates with MQDF; a gap above 299
// refines the best only and shifts every other candidate by the same amount.
TEST(Mqdf, AdaptiveRefinementFollowsTheGap) {
    for (int gap : {100, 400}) {
        SCOPED_TRACE(gap);
        std::vector<TestEntry> entries;
        std::vector<MqdfClassSpec> classes;
        for (int i = 0; i < 5; ++i) {
            // The best entry is at 1000 and the second at 1000 + gap + 10, so the gaps seen by the
            // matcher are 110 and 410, clear of both limits.
            entries.push_back(entryAt(uint16_t(0x889F + i), 1000 + (i == 0 ? 0 : gap + 10 * i)));
            classes.push_back(plainClass(entries.back().code, entries.back()));
        }
        // The class with code 0 comes last and makes six records for the five entries.
        classes.push_back(plainClass(0, TestEntry{})); // default class
        auto d = basicOnly(entries);
        Loaded l(d, mqdfFile(1.0f, int32_t(classes.size()), 1, 1, classes));
        ASSERT_EQ(l.loaded, 0);
        MatchingInfo info{};
        const TestEntry query = entryAt(0, 0);
        const auto r = l.match(query, MatchParam{0, 0, 1, 3, 1}, 10, &info);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.cands.size(), 5u);
        EXPECT_EQ(info.final.count, 5u);
        // In the close case all five candidates are under the limit of 10, so each one has its own
        // MQDF distance.
        if (gap == 100) {
            for (const auto& c : r.cands) {
                const TestEntry& e = entries[size_t(c.code - 0x889F)];
                EXPECT_EQ(c.distance, plainMqdf(query, e, 1.0)) << std::hex << c.code;
            }
        } else {
            // The best moves from 1000 to v and the others move by v - 1000, so 1410 becomes v +
            // 410. The raw differences are kept, without the added quarter used when no MQDF is
            // loaded.
            const uint16_t v = plainMqdf(query, entries[0], 1.0);
            EXPECT_EQ(r.cands[0].code, 0x889F);
            EXPECT_EQ(r.cands[0].distance, v);
            for (size_t i = 1; i < 5; ++i)
                EXPECT_EQ(r.cands[i].distance, v + gap + 10 * int(i)) << i;
        }
        freeMatchingInfo(&info);
    }
}

// The packed form must give the same sum as the byte-wise distance, since otherwise the ranking
// would depend on which of the two was used. Comparing a feature with itself must give 0.
TEST(FastDetail, EqualsTheDetailDistanceBelow64) {
    const TestEntry a = makeEntry(1, 11), b = makeEntry(2, 12);
    uint32_t* dic = nullptr;
    ASSERT_EQ(AllocAndInitDicOfFastDetailMatch(&dic, a.detail.data(), 1), 0);
    uint32_t q[kFastDetailWords];
    StuffShosaiFeature(q, b.detail.data());
    EXPECT_EQ(TallyShosaiFeatureDistance(dic, q), GetORG_DIMdistance(a.detail.data(), b.detail.data()));
    // Refills the same buffer, so the 0 below also shows that nothing of the earlier query is left
    // in it.
    StuffShosaiFeature(q, a.detail.data());
    EXPECT_EQ(TallyShosaiFeatureDistance(dic, q), 0);
    FreeDicOfFastDetailMatch(dic);
}

// --- Candidate lists ------------------------------------------------------------------------

TEST(Candidates, DuplicateRemovalCases) {
    // X marks a deleted candidate. It is skipped like a duplicate and does not count as kept.
    constexpr uint16_t A = 0x82A0, B = 0x82A2, C = 0x82A4, X = kCodeDeleted;
    struct Case {
        const char* name;
        std::vector<CharCandidate> in;
        int count;
        int rc;
        int kept;
        std::vector<uint16_t> codes;
    };
    // In the first case A, B and C move to the front and the two freed places get code 0. An empty
    // first code ends the list at once, so the B behind it is cleared too. With count 0 nothing is
    // touched.
    const Case cases[] = {
        {"duplicates and a deleted entry",
         {{A, 1}, {B, 2}, {A, 3}, {X, 4}, {C, 5}},
         5,
         0,
         3,
         {A, B, C, 0, 0}},
        {"first code empty", {{0, 1}, {B, 2}}, 2, 0, 0, {0, 0}},
        {"count 0", {{A, 1}}, 0, 0, 0, {A}},
        {"count above 70", std::vector<CharCandidate>(71, CharCandidate{A, 1}), 71, 14, -1, {A, A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = c.in;
        // Starts at -1 so that the refused call with 71 entries can be seen to leave it alone.
        int kept = -1;
        EXPECT_EQ(compress_cand(v.data(), c.count, &kept), c.rc);
        EXPECT_EQ(kept, c.kept);
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(v[i].code, c.codes[i]) << i;
        // Checked only where the list became shorter: the first free place must have the largest
        // distance, so that it ranks behind real candidates.
        if (c.kept >= 0 && size_t(c.kept) < v.size() && c.count > c.kept) {
            EXPECT_EQ(v[size_t(c.kept)].distance, 0xFFFF);
        }
    }
    EXPECT_EQ(compress_cand(nullptr, 2, nullptr), 14);

    // GBK: looks past count - 1 for count distinct codes, empties get 3000, the rest stays.
    const uint32_t saved = glyphread::gCharSet;
    glyphread::gCharSet = glyphread::kCharSetGbk;
    // The buffer is longer than the count of 2 passed below, because in this mode the search reads
    // on. It needs index 2 to find B after the double A.
    std::vector<CharCandidate> g(70, CharCandidate{0, 0});
    g[0] = {A, 1};
    g[1] = {A, 2};
    g[2] = {B, 3};
    g[3] = {C, 4};
    int kept = 0;
    EXPECT_EQ(compress_cand(g.data(), 2, &kept), 0);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(g[0].code, A);
    EXPECT_EQ(g[1].code, B);
    EXPECT_EQ(g[2].code, B); // untouched from position 2 on
    EXPECT_EQ(g[3].code, C);
    // The character set is global, so it has to be put back for the tests that follow.
    glyphread::gCharSet = saved;
}

// Inserts a code at the front with a distance derived from the two best that were there. An exact
// match or a zero second distance must not lead to a division by zero.
TEST(Candidates, PutCodeFirstKeepsAnExactMatchFinite) {
    struct Case {
        std::vector<CharCandidate> in;
        uint16_t firstDistance;
    };
    // 500 x 0.753 is 376.5, cut to 376. With 400 and 800 the result is 400 / 800 x 400 = 200. With
    // 60000 and 1 the quotient goes far beyond 16 bits and is capped.
    const Case cases[] = {
        {{{1, 500}}, 376},              // two after the insert: 0.753 d1
        {{{1, 400}, {2, 800}}, 200},    // d1 / d2 x d1
        {{{1, 0}, {2, 0}}, 0},          // exact match: d1
        {{{1, 300}, {2, 0}}, 300},      // d2 = 0: d1
        {{{1, 60000}, {2, 1}}, 0xFFFF}, // saturates
        {{}, 0},
    };
    for (const auto& c : cases) {
        std::vector<CharCandidate> v = c.in;
        // Empty places have code 0 and the largest distance, which is how the function sees how
        // many candidates there are.
        v.resize(10, CharCandidate{0, 0xFFFF});
        putCodeFirst(v.data(), 10, 0x9999);
        EXPECT_EQ(v[0].code, 0x9999);
        EXPECT_EQ(v[0].distance, c.firstDistance);
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(v[i + 1].code, c.in[i].code);
    }
    // A full list drops its last entry.
    std::vector<CharCandidate> full(10);
    for (int i = 0; i < 10; ++i)
        full[size_t(i)] = CharCandidate{uint16_t(i + 1), uint16_t(100 * (i + 1))};
    putCodeFirst(full.data(), 10, 0x9999);
    // Codes 1 to 9 move down by one and code 10 falls off the end.
    EXPECT_EQ(full[9].code, 9);
}

// --- Bayes ------------------------------------------------------------------------------------

TEST(Bayes, SameClassKeepsTheFirstAndDetailOnlyIsNotRejected) {
    std::vector<TestEntry> entries;
    // Entries 2c and 2c + 1 share the code 0x889F + c, which gives 50 classes for 100 entries.
    for (int i = 0; i < 100; ++i)
        entries.push_back(entryAt(uint16_t(0x889F + i / 2), 10 + i)); // two variants per code
    auto d = basicOnly(entries);
    Loaded l(d);
    ASSERT_EQ(l.loaded, 0);
    RecogDictionarySet* set = l.set.get();
    const int classes = 50;
    // The Bayes tables are filled by hand instead of being loaded. They are attached to the set,
    // and the test does not free them itself.
    set->bayesCodes = static_cast<uint16_t*>(GR_CALLOC(classes, sizeof(uint16_t)));
    set->bayesMeans = static_cast<uint8_t*>(GR_CALLOC(classes, kFeatureLength));
    set->bayesEigenvalues = static_cast<uint16_t*>(GR_CALLOC(classes, sizeof(uint16_t)));
    set->bayesVectors = static_cast<int8_t*>(GR_CALLOC(classes, kFeatureLength));
    set->bayesN = static_cast<int32_t*>(GR_CALLOC(classes, sizeof(int32_t)));
    set->bayesN0 = static_cast<int32_t*>(GR_CALLOC(classes, sizeof(int32_t)));
    for (int c = 0; c < classes; ++c) {
        set->bayesCodes[c] = uint16_t(0x889F + c);
        // The mean of class c is the feature of its first variant, entry 2c, so a query taken from
        // an even entry matches its class exactly.
        std::memcpy(set->bayesMeans + c * kFeatureLength, entries[size_t(2 * c)].detail.data(),
                    kFeatureLength);
        set->bayesEigenvalues[c] = 10;
        set->bayesN[c] = 10;
        set->bayesN0[c] = 10;
    }
    set->bayesAverageEigenvalue = 5.0f;
    set->bayesAxesStored = 1;
    set->bayesAxesUsed = 1;
    set->bayesRerankCount = 5;

    // On input code holds an entry index, not a character code; bayes_match replaces it with the
    // code of the class.
    CharCandidate items[3] = {{0, 10}, {1, 11}, {2, 12}}; // entries 0 and 1 share a class
    // Entries 0 and 1 fall into one class and entry 2 into the next, so two of the three
    // candidates remain.
    EXPECT_EQ(bayes_match(entries[0].detail.data(), items, 3, 0, set), 2);
    EXPECT_EQ(items[0].code, 0x889F);
    EXPECT_EQ(items[1].code, 0x88A0);
    EXPECT_EQ(items[0].distance, 10); // positions keep their distances
    EXPECT_EQ(items[1].distance, 12);
    std::vector<CharCandidate> tooMany(71, CharCandidate{0, 1});
    // More than 70 candidates are refused with 0, which is why the match below has to cut its 100
    // measured entries first.
    EXPECT_EQ(bayes_match(entries[0].detail.data(), tooMany.data(), 71, 0, set), 0);

    // Detail-only matching measures all 100 entries; the re-ordering takes the best 70.
    const auto r = l.match(entries[4], kDetailOnly, 10);
    ASSERT_EQ(r.rc, 0);
    // Entry 4 belongs to class 2, and 0x889F + 2 is 0x88A1.
    EXPECT_EQ(r.cands[0].code, 0x88A1);
}

} // namespace
