// Candidate matching of one character against the recognition dictionary set.
#include "match/Match.h"

#include "api/EngineParams.h"
#include "glyphread/Memory.h"
#include "match/Mqdf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Finds the dictionary characters closest to one feature vector. match_new lets DictionarySelect
// turn the wanted categories into ranges of entry numbers, and slctnr_new measures the entries in
// them, either directly or after a bitset filter and a coarse pre-selection. The best entries
// become records, which may be refined with MQDF distances and are sorted by ascending distance
// into the candidate list. One entry number indexes the codes, detail and coarse tables alike. The
// steps share the buffers of MatchWork, so MatchWork_Init must run first and one MatchWork serves
// one search at a time.
constexpr int kPreselect = 70;
constexpr int kRejectCount = 20;
// The sixteen category bits 0xFFFF together with kKanji2Bit.
constexpr uint32_t kAllCategories = 0x8FFFF;
constexpr uint32_t kKanji2Bit = 0x80000;

// Clamps before narrowing: 70000 becomes 65535, where a plain cast would wrap to 4464 and make a
// poor match look good.
uint16_t sat(int64_t v) {
    return v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(v));
}

uint16_t rejectCode(const MatchContext* ctx) {
    return (ctx->modeWord & 0x4000) ? kCodeReject : kCodeUnknown;
}

// Quickselect with Hoare partitioning around the middle item's distance: the k items of smallest
// distance end up in front.
template <typename T> void pickTop(T* a, int n, int k) {
    // With k at or above n every item already belongs to the front. The chosen items come out
    // unsorted, so callers that need an order sort afterwards.
    if (k <= 0 || k >= n) return;
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        const uint16_t pivot = a[(lo + hi) / 2].distance;
        int i = lo, j = hi;
        while (i <= j) {
            // The comparisons are strict, so both scans stop at items equal to the pivot and
            // cannot run out of the section.
            while (a[i].distance < pivot)
                ++i;
            while (a[j].distance > pivot)
                --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        // Items up to j are now at most the pivot and items from i on at least the pivot, so only
        // the side holding position k - 1 needs more work. Distances 5, 1, 4, 2, 3 with k = 2 are
        // first split into 3, 1, 2 and 4, 5, and the search goes on in the first three. If k - 1
        // falls between j and i, that item equals the pivot and the split is final.
        if (k - 1 <= j)
            hi = j;
        else if (k - 1 >= i)
            lo = i;
        else
            break;
    }
}

// Grows a matching-information list of 4-byte records by step records when it is full.
int appendInfo(MatchingInfoList* list, uint32_t word, uint32_t step) {
    // The list stores no capacity; it is read back from the block with GR_MSIZE.
    const size_t need = (size_t(list->count) + 1) * 4;
    if (!list->data || GR_MSIZE(list->data) < need) {
        void* grown = GR_REALLOC(list->data, (size_t(list->count) + step) * 4);
        // list->data is replaced only on success, so after a failure the list still has its
        // pointer for freeMatchingInfo.
        if (!grown) return 1;
        list->data = grown;
    }
    static_cast<uint32_t*>(list->data)[list->count++] = word;
    return 0;
}

// Replaces the old contents. The list is emptied before the allocation, so a failure leaves it
// empty rather than pointing at freed memory, and n = 0 succeeds with an empty list.
int fillInfo(MatchingInfoList* list, const MatchRecord* records, int n) {
    GR_FREE(list->data);
    list->data = nullptr;
    list->count = 0;
    if (n <= 0) return 0;
    auto* words = static_cast<uint32_t*>(GR_MALLOC(size_t(n) * 4));
    if (!words) return 1;
    // The code takes the low half and the distance the high half: code 0x3042 at distance 0x0123
    // is stored as 0x01233042.
    for (int i = 0; i < n; ++i)
        words[i] = records[i].code | (uint32_t(records[i].distance) << 16);
    list->data = words;
    list->count = uint32_t(n);
    return 0;
}

// Without a restriction every code passes. Otherwise the code itself is the index, so the table
// must reach the largest code in the set.
bool allowed(const CandidateRestriction* r, uint16_t code) {
    return !r || r->allowedCodes[code] != 0;
}

// State of one search. It owns no memory: results go into the MatchWork buffers, exact distances
// to items and coarse ones to the parallel arrays coarseEntries and coarseDistances.
struct Search {
    const uint8_t* feature;
    const int8_t* coarse;
    const CandidateRestriction* restriction;
    MatchingInfo* info;
    MatchContext* ctx;
    const RecogDictionarySet* set;
    MatchWork* work;
    // Number of valid entries in work->items; whatever lies beyond it is left over from earlier
    // searches.
    uint32_t measured = 0;

    uint16_t detail(uint32_t e) const {
        return GetORG_DIMdistance(feature, set->detail + size_t(e) * kFeatureLength);
    }
    uint16_t coarseDistance(uint32_t e) const {
        return GetDAI_DIMdistance(coarse, set->coarse + size_t(e) * kCoarseLength);
    }
    // The entry number is stored in 16 bits, so the dictionaries together may hold at most 65536
    // entries.
    void addItem(uint32_t e, uint16_t d) { work->items[measured++] = MatchItem{uint16_t(e), d}; }
    void addCoarse(uint32_t e, uint16_t d) {
        work->coarseEntries[work->coarseCount] = int32_t(e);
        work->coarseDistances[work->coarseCount++] = d;
    }

    // The end of a range is exclusive here. This loop does not look at the filter bitset, which is
    // why it also serves the user dictionary ranges.
    void DetailLoop(const MatchRange& r) {
        for (int32_t e = r.start; e < r.end; ++e)
            if (allowed(restriction, set->codes[e])) addItem(uint32_t(e), detail(uint32_t(e)));
    }
    // Collects coarse distances only; kouho_distance_sort must follow to turn them into measured
    // items.
    void DaiLoop(const MatchRange& r) {
        for (int32_t e = r.start; e < r.end; ++e)
            if (allowed(restriction, set->codes[e])) addCoarse(uint32_t(e), coarseDistance(uint32_t(e)));
    }

    // Walks the filter bitset over a range, 32 entries at a time. Returns 1 when memory runs out.
    template <typename Visit> int filtered(const MatchRange& r, Visit visit) {
        // Must come before r.end - 1, which would wrap to a huge unsigned number for an end of 0.
        if (r.end <= r.start) return 0;
        const uint32_t last = uint32_t(r.end - 1);
        for (uint32_t wi = uint32_t(r.start) / 32; wi <= last / 32; ++wi) {
            uint32_t bits = work->bitset[wi];
            uint32_t base = wi * 32;
            // Drops the bits below the range start. For start 40 the second word is shifted by 8
            // and base becomes 40, so bit 0 stands for entry 40.
            if (wi == uint32_t(r.start) / 32) {
                const uint32_t shift = uint32_t(r.start) % 32;
                bits >>= shift;
                base += shift;
            }
            while (bits) {
                const uint32_t e = base + uint32_t(__builtin_ctz(bits));
                if (e > last) break;
                // Clears the lowest set bit. It has to happen before the restriction test, or a
                // rejected entry would be found again forever.
                bits &= bits - 1;
                if (!allowed(restriction, set->codes[e])) continue;
                if (visit(e)) return 1;
            }
        }
        return 0;
    }
    // Measures the filter's survivors in full, without a coarse stage. The distances recorded in
    // info->coarse are therefore detail distances on this path.
    int BriefSyoLoop(const MatchRange& r) {
        return filtered(r, [&](uint32_t e) {
            const uint16_t d = detail(e);
            addItem(e, d);
            return info ? addMatchingInfoByBrief(info, d, set->codes[e]) : 0;
        });
    }
    int BriefDaiLoop(const MatchRange& r) {
        return filtered(r, [&](uint32_t e) {
            const uint16_t d = coarseDistance(e);
            addCoarse(e, d);
            return info ? addMatchingInfoByBrief(info, d, set->codes[e]) : 0;
        });
    }

    // Coarse pre-selection: the entries below the distance T at which 70 entries are reached.
    int kouho_distance_sort() {
        // The counts are added to what the histogram holds, so the caller must have cleared it.
        // Distances beyond the table are counted in its last slot.
        int32_t* histogram = work->histogram;
        for (uint32_t i = 0; i < work->coarseCount; ++i)
            ++histogram[std::min<int32_t>(work->coarseDistances[i], kHistogramSlots - 1)];
        // Stays at this value when fewer than 70 entries were collected, so every distance below
        // kHistogramSlots passes.
        int32_t t = kHistogramSlots;
        int32_t running = 0;
        for (int32_t d = 0; d < kHistogramSlots; ++d) {
            running += histogram[d];
            if (running >= kPreselect) {
                t = d;
                break;
            }
        }
        // When 70 or more entries tie at the smallest distance, none lies below T: those at T are
        // measured instead of rejecting the character.
        bool anyBelow = false;
        for (uint32_t i = 0; i < work->coarseCount && !anyBelow; ++i)
            anyBelow = work->coarseDistances[i] < t;
        // With 40 entries at distance 10 and 50 at 12, T is 12 and only the 40 are measured. With
        // 80 entries at 10, T is 10, nothing lies below it, and the limit of 11 lets all 80
        // through. The number measured can thus fall on either side of 70.
        const int32_t limit = anyBelow ? t : t + 1;
        uint32_t query[kFastDetailWords];
        // The query is packed once here and then compared with each packed dictionary entry.
        if (set->fastDetail) StuffShosaiFeature(query, feature);
        for (uint32_t i = 0; i < work->coarseCount; ++i) {
            if (work->coarseDistances[i] >= limit) continue;
            const uint32_t e = uint32_t(work->coarseEntries[i]);
            if (!allowed(restriction, set->codes[e])) continue;
            const uint16_t d =
                set->fastDetail
                    ? TallyShosaiFeatureDistance(set->fastDetail + size_t(e) * kFastDetailWords, query)
                    : detail(e);
            addItem(e, d);
            if (info && appendInfo(&info->detail, set->codes[e] | (uint32_t(d) << 16), 100)) return 1;
        }
        return 0;
    }
};

void writeRejected(CandidateList* list, int n, const MatchContext* ctx) {
    list->count = int16_t(n);
    for (int i = 0; i < n; ++i)
        list->cands[i] = CharCandidate{rejectCode(ctx), 0xFFFF};
}

// MQDF distance of a record; -1 when memory runs out. noClass is returned for a basic entry
// without a class of its own when basicNeedsClass is set.
int32_t mqdfOf(const MatchRecord& rec, const uint8_t* feature, const RecogDictionarySet* set, MatchWork* work,
               bool basicNeedsClass) {
    const MqdfEigenspace& space = set->mqdf;
    const MqdfClass* cls = space.byCode[rec.code];
    // Entries are numbered through all dictionaries, so numbers from the size of the first one on
    // belong to the user dictionaries. Records from the Bayes step carry entry -1 and count as
    // basic.
    const bool user = rec.entry >= int32_t(kanriCount(set->kanri[0]));
    if (!cls) {
        if (basicNeedsClass && !user) return 0xFFFF;
        // The last class of the space stands in for a code without a class of its own.
        cls = &space.classes[space.classCount - 1];
    }
    // User entries are also given their own stored feature vector, since the class is looked up by
    // code and not by entry.
    if (user)
        return get_mqdf_distance_userdic(feature, kFeatureLength, cls, &space,
                                         set->detail + size_t(rec.entry) * kFeatureLength);
    return set->vectorUnit ? get_mqdf_distanceSSE2(feature, kFeatureLength, work->mqdfWork, cls, &space)
                           : get_mqdf_distance(feature, kFeatureLength, work->mqdfWork, cls, &space);
}

// MQDF refinement of n records. 0, or 1 when memory runs out.
int refine(MatchRecord* r, int n, const MatchParam& p, const uint8_t* feature, MatchingInfo* info,
           const MatchContext* ctx) {
    const RecogDictionarySet* set = ctx->set;
    uint32_t g = p.mqdfCount;
    const uint32_t cs = ctx->charSet;
    // Every regular exit passes through here, so info->final holds the same records and order that
    // the caller will output.
    auto done = [&]() { return info ? fillInfo(&info->final, r, n) : 0; };
    if ((cs & 8) && !(cs & 7)) {
        int best = 0;
        for (int i = 1; i < n; ++i)
            if (r[i].distance < r[best].distance) best = i;
        // For these character sets and a best code strictly between the two bounds, MQDF is
        // skipped and all distances grow by 1.3, so 500 becomes 650. Any other best code goes on
        // to the refinement below.
        if (r[best].code > 51872 && r[best].code < 65023) {
            for (int i = 0; i < n; ++i)
                r[i].distance = sat(int64_t(r[i].distance * 1.3));
            sortdstsyo_11_local(r, n);
            return done();
        }
    }
    if (!(cs & 15)) {
        sortdstsyo_11_local(r, n);
        return done();
    }
    // Picks the number of records to refine from the gap between the two best distances below
    // 10001. Distances 1200 and 1290 differ by 90 and give 10, a gap of 200 gives 3, and one of
    // 400 gives 1. With fewer than two such records mqdfCount stays in force.
    if (p.mqdfAdaptive == 1) {
        int m = -1, t = -1;
        for (int i = 0; i < n; ++i) {
            if (r[i].distance >= 10001) continue;
            if (m < 0 || r[i].distance < r[m].distance) {
                // The old best becomes the runner-up, so one pass finds both.
                t = m;
                m = i;
            } else if (t < 0 || r[i].distance < r[t].distance) {
                t = i;
            }
        }
        if (m >= 0 && t >= 0) {
            const int gap = r[t].distance - r[m].distance;
            g = gap < 150 ? 10 : (gap > 299 ? 1 : 3);
        }
    }
    if (g == 1) {
        int best = 0;
        for (int i = 1; i < n; ++i)
            if (r[i].distance < r[best].distance) best = i;
        const int32_t v = mqdfOf(r[best], feature, set, ctx->work, true);
        if (v < 0) return 1;
        // Computed before the loop, which overwrites r[best].distance. All records move by the
        // same amount: if the best goes from 800 to 950, a second at 900 becomes 1050 and the gap
        // is kept.
        const int64_t shift = int64_t(v) - r[best].distance;
        for (int i = 0; i < n; ++i)
            r[i].distance = sat(r[i].distance + shift);
        sortdstsyo_11_local(r, n);
        return done();
    }
    int h = int(std::min<uint32_t>(g, 10));
    if (h > n) h = n;
    // The h closest records must stand in front, because only the first h are measured.
    PickupTopN_CANDEX(r, n, h);
    int32_t o = 0;
    uint16_t t = 0;
    for (int i = 0; i < h; ++i) {
        const int32_t v = mqdfOf(r[i], feature, set, ctx->work, false);
        if (v < 0) return 1;
        // Reads the old distance, so it must precede the assignment that replaces it.
        t = std::max(t, r[i].distance);
        if (v != 0xFFFF) o = std::max(o, v);
        r[i].distance = v == 0xFFFF ? sat(int64_t(r[i].distance) * 2) : uint16_t(v);
    }
    // Unmeasured records had at least distance t, so adding o - t keeps them at or behind the
    // largest measured value o. With t = 900 and o = 1100, a record at 950 becomes 1150. If o is 0
    // there is no such reference and the distance is doubled.
    for (int i = h; i < n; ++i)
        r[i].distance = o != 0 ? sat(int64_t(r[i].distance) + o - t) : sat(int64_t(r[i].distance) * 2);
    sortdstsyo_11_local(r, n);
    return done();
}

} // namespace

extern "C" {

// Sizes the buffers for this set, one slot per dictionary entry, so a set with more entries or a
// longer bitset needs a new MatchWork. Buffers already held by work are not released here; call
// MatchWork_End first.
int MatchWork_Init(MatchWork* work, const RecogDictionarySet* set) {
    // Zeroing first gives MatchWork_End null pointers instead of garbage when one of the
    // allocations fails.
    std::memset(work, 0, sizeof *work);
    // At least one slot, so that an empty dictionary set does not request blocks of size zero.
    const uint32_t n = std::max<uint32_t>(dictionaryEntryCount(*set), 1);
    const size_t words = size_t(std::max(set->bitsetWords, 1));
    work->items = static_cast<MatchItem*>(GR_CALLOC(n, sizeof(MatchItem)));
    work->records = static_cast<MatchRecord*>(GR_CALLOC(n, sizeof(MatchRecord)));
    work->coarseEntries = static_cast<int32_t*>(GR_CALLOC(n, sizeof(int32_t)));
    work->coarseDistances = static_cast<int32_t*>(GR_CALLOC(n, sizeof(int32_t)));
    work->histogram = static_cast<int32_t*>(GR_CALLOC(kHistogramSlots, sizeof(int32_t)));
    work->bitset = static_cast<uint32_t*>(GR_ALIGNED_CALLOC(words, sizeof(uint32_t), 16));
    work->capacity = n;
    if (!work->items || !work->records || !work->coarseEntries || !work->coarseDistances ||
        !work->histogram || !work->bitset) {
        MatchWork_End(work);
        return 1;
    }
    return 0;
}

// The bitset came from the aligned allocator and needs the matching release. The struct ends
// zeroed, so no pointer to freed memory remains.
void MatchWork_End(MatchWork* work) {
    GR_FREE(work->items);
    GR_FREE(work->records);
    GR_FREE(work->coarseEntries);
    GR_FREE(work->coarseDistances);
    GR_FREE(work->histogram);
    GR_ALIGNED_FREE(work->bitset);
    std::memset(work, 0, sizeof *work);
}

uint16_t GetORG_DIMdistance(const uint8_t* a, const uint8_t* b) {
    uint32_t sum = 0;
    // The bytes hold signed values: 0xFE against 0x03 is -2 against 3 and adds 5, not 251. The
    // largest difference, 255, still fits the uint8_t.
    for (int i = 0; i < kFeatureLength; ++i)
        sum += uint8_t(std::abs(int(int8_t(a[i])) - int(int8_t(b[i]))));
    return uint16_t(sum);
}

uint16_t GetBRIEF_DIMdistance(const int8_t* a, const int8_t* b) {
    uint32_t sum = 0;
    for (int i = 0; i < kCoarseLength; ++i)
        sum += uint8_t(std::abs(int(a[i]) - int(b[i])));
    return uint16_t(sum);
}

uint16_t GetDAI_DIMdistance(const int8_t* a, const int8_t* b) {
    return GetBRIEF_DIMdistance(a, b);
}

void PickupTopN_CAND(MatchItem* items, int n, int k) {
    pickTop(items, n, k);
}

void PickupTopN_CANDEX(MatchRecord* records, int n, int k) {
    pickTop(records, n, k);
}

// Ties are broken by entry number because std::sort does not keep the order of equal items, and
// the result should be repeatable.
void sortdstsyo_11(MatchItem* items, int n) {
    std::sort(items, items + n, [](const MatchItem& a, const MatchItem& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.entry < b.entry;
    });
}

// Equal distances are ordered by code, which makes the final candidate order repeatable.
void sortdstsyo_11_local(MatchRecord* records, int n) {
    std::sort(records, records + n, [](const MatchRecord& a, const MatchRecord& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.code < b.code;
    });
}

int addMatchingInfoByBrief(MatchingInfo* info, uint16_t distance, uint16_t code) {
    return appendInfo(&info->coarse, code | (uint32_t(distance) << 16), 1000);
}

// Records the candidates before refinement, while refine fills info->final afterwards. Without
// MQDF the final list stays empty.
int setMatchingInfoByDetail_CANDEX(MatchingInfo* info, const MatchRecord* records, int n) {
    return fillInfo(&info->candidates, records, n);
}

// Also clears info at the start of a search, so its lists must be either zeroed or left by an
// earlier search.
void freeMatchingInfo(MatchingInfo* info) {
    if (!info) return;
    for (MatchingInfoList* l : {&info->coarse, &info->detail, &info->candidates, &info->final}) {
        GR_FREE(l->data);
        l->data = nullptr;
        l->count = 0;
    }
}

void InitMatchRange(MatchRangeSet* ranges) {
    ranges->lists[0].count = 0;
    ranges->lists[1].count = 0;
}

// Counts the end itself as inside, whereas the search loops stop before it.
int IsInBetween(int32_t value, const MatchRange* range) {
    return range->start <= value && value <= range->end;
}

// An empty range is accepted and ignored; a reversed one, or a new one when the list is full,
// returns 0. Both ends are compared inclusively, so ranges that merely touch are joined: 0 to 10
// and 10 to 20 become 0 to 20.
int SetMatchRange(MatchRangeSet* ranges, int32_t start, int32_t end, int userList) {
    if (start == end) return 1;
    if (end < start) return 0;
    MatchRangeList& l = ranges->lists[userList ? 1 : 0];
    // After range i has grown, looks through the later ranges for one that contains the moved end
    // and takes over its far end. The last range fills the freed slot, so the list keeps no order.
    auto absorb = [&](int i, int32_t value, bool intoStart) {
        for (int j = i + 1; j < l.count; ++j) {
            if (l.ranges[j].start <= value && value <= l.ranges[j].end) {
                if (intoStart)
                    l.ranges[i].start = l.ranges[j].start;
                else
                    l.ranges[i].end = l.ranges[j].end;
                l.ranges[j] = l.ranges[--l.count];
                return;
            }
        }
    };
    for (int i = 0; i < l.count; ++i) {
        MatchRange& r = l.ranges[i];
        if (r.start <= end && end <= r.end) {
            if (start >= r.start) return 1;
            r.start = start;
            absorb(i, start, true);
            return 1;
        }
        // With 0 to 10 and 20 to 30 in the list, adding 10 to 25 first extends the first range to
        // 25, then absorbs the second, leaving 0 to 30.
        if (r.start <= start && start <= r.end) {
            if (r.end >= end) return 1;
            r.end = end;
            absorb(i, end, false);
            return 1;
        }
    }
    if (l.count >= kMaxMatchRanges) return 0;
    l.ranges[l.count++] = MatchRange{start, end};
    return 1;
}

// Dictionary 0 fills list 0 and the other two fill list 1, because the bitset filter runs on list
// 0 alone. Returns 0 as soon as a range cannot be stored, which match_new reports as 6.
int DictionarySelect(MatchRangeSet* ranges, const MatchContext* ctx) {
    InitMatchRange(ranges);
    const RecogDictionarySet* set = ctx->set;
    const uint32_t cw = ctx->categoryWord;
    // Up to two range keys per category and writing direction; -1 means there is none. In vertical
    // mode the bits 0x0080 to 0x1000 add no range.
    struct Bit {
        uint32_t bit;
        int yoko[2];
        int tate[2];
    };
    static const Bit kBits[] = {
        {0x0001, {KANRI_KANJI, -1}, {KANRI_KANJI, -1}},
        {0x0002, {KANRI_NUM_F, -1}, {KANRI_NUM_F, -1}},
        {0x0004, {KANRI_ALPH_UPPERF, -1}, {KANRI_ALPH_UPPERF, -1}},
        {0x0008, {KANRI_ALPH_LOWERF, -1}, {KANRI_ALPH_LOWERF, -1}},
        {0x0010, {KANRI_KATAKANA_COMF, KANRI_KATAKANA_F}, {KANRI_KATAKANA_COMF, KANRI_KATAKANA_T}},
        {0x0020, {KANRI_HIRAGANA_COMF, KANRI_HIRAGANA_F}, {KANRI_HIRAGANA_COMF, KANRI_HIRAGANA_T}},
        {0x0040, {KANRI_SYMBOL_COM_F, KANRI_SYMBOL_F}, {KANRI_SYMBOL_COM_F, KANRI_SYMBOL_T}},
        {0x0080, {KANRI_NUMH, -1}, {-1, -1}},
        {0x0100, {KANRI_ALPH_UPPERH, -1}, {-1, -1}},
        {0x0200, {KANRI_ALPH_LOWERH, -1}, {-1, -1}},
        {0x0400, {KANRI_KATAKANA_H, -1}, {-1, -1}},
        {0x0800, {KANRI_HIRAGANA_H, -1}, {-1, -1}},
        {0x1000, {KANRI_SYMBOL_H, -1}, {-1, -1}},
        {0x2000, {KANRI_RESERVE1, -1}, {KANRI_RESERVE1, -1}},
        {0x4000, {KANRI_RESERVE2, -1}, {KANRI_RESERVE2, -1}},
        {0x8000, {KANRI_RESERVE3, -1}, {KANRI_RESERVE3, -1}},
    };
    auto add = [&](int k, int32_t s, int key) {
        const KanriRecord& rec = set->kanri[k];
        return SetMatchRange(ranges, s + kanriStart(rec, key), s + kanriEnd(rec, key), k != 0);
    };
    int32_t s = 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t offset = s;
        // Advances even for a dictionary that is switched off, since entry numbers run through all
        // three. With sizes 3000, 50 and 20 the third always starts at 3050.
        s += kanriCount(set->kanri[k]);
        if (!(ctx->modeWord & (1 << k))) continue;
        // The second kanji bit is masked in, so 0xFFFF alone also takes the single whole range
        // instead of sixteen separate ones.
        if ((cw | kKanji2Bit) == kAllCategories) {
            if (!add(k, offset, ctx->vertical ? KANRI_TATE_ALL : KANRI_YOKO_ALL)) return 0;
            continue;
        }
        for (const Bit& b : kBits) {
            if (!(cw & b.bit)) continue;
            const int* keys = ctx->vertical ? b.tate : b.yoko;
            for (int i = 0; i < 2; ++i)
                if (keys[i] >= 0 && !add(k, offset, keys[i])) return 0;
        }
    }
    // This category is absent from kBits and gets its own pass, which also runs after the whole
    // range was taken.
    if (cw & kKanji2Bit) {
        s = 0;
        for (int k = 0; k < 3; ++k) {
            const int32_t offset = s;
            s += kanriCount(set->kanri[k]);
            if ((ctx->modeWord & (1 << k)) && !add(k, offset, KANRI_KANJI2)) return 0;
        }
    }
    return 1;
}

// Writes 20 entries whatever count was asked for, so list->cands needs at least that much room.
void SetRejectResult(CandidateList* list, const MatchContext* ctx) {
    writeRejected(list, kRejectCount, ctx);
}

// Returns 0 for a result, including a rejection, and 1 when memory runs out, in which case the
// list is untouched and info is emptied. A count of 0 or less ends in a single reject entry.
int slctnr_new(const uint8_t* feature, const int8_t* coarse, CandidateList* list,
               const CandidateRestriction* restriction, int count, const MatchParam* param,
               MatchingInfo* info, const MatchRangeSet* ranges, MatchContext* ctx) {
    const RecogDictionarySet* set = ctx->set;
    MatchWork* work = ctx->work;
    if (info) freeMatchingInfo(info);
    const MatchParam p = *param;
    const MatchRangeList& l0 = ranges->lists[0];
    const MatchRangeList& l1 = ranges->lists[1];
    Search s{feature, coarse, restriction, info, ctx, set, work};
    auto failMemory = [&]() {
        freeMatchingInfo(info);
        return 1;
    };
    auto rejectAll = [&]() {
        SetRejectResult(list, ctx);
        freeMatchingInfo(info);
        return 0;
    };
    // Without loaded bitsets the filter cannot run; the matcher then measures as without it.
    const bool filter = p.briefFilter != 0 && set->popcountLoaded;

    if (p.detailOnly == 1 || (!filter && !p.daiSelect)) {
        for (int i = 0; i < l0.count; ++i)
            s.DetailLoop(l0.ranges[i]);
        for (int i = 0; i < l1.count; ++i)
            s.DetailLoop(l1.ranges[i]);
    } else {
        uint32_t f = 0;
        if (filter && l0.count > 0) {
            const int words = set->bitsetWords;
            const uint32_t* const* tables = ctx->vertical ? set->tateTables[0] : set->yokoTables[0];
            // Halving a signed byte gives -64 to 63, and adding 64 makes it a row from 0 to 127; a
            // value of 5 selects row 66. The first dimension is copied and the others are ANDed
            // in, so an entry survives only if its bit is set in every dimension.
            std::memcpy(work->bitset, tables[(coarse[0] >> 1) + 64], size_t(words) * 4);
            for (int d = 1; d < kCoarseDimensions; ++d) {
                const uint32_t* bits =
                    (ctx->vertical ? set->tateTables[d] : set->yokoTables[d])[(coarse[d] >> 1) + 64];
                for (int w = 0; w < words; ++w)
                    work->bitset[w] &= bits[w];
            }
            for (int i = 0; i < l0.count; ++i) {
                const MatchRange& r = l0.ranges[i];
                if (r.end <= r.start) continue;
                const uint32_t first = uint32_t(r.start), last = uint32_t(r.end - 1);
                // Counts the survivors in 16-bit pieces because the popcount table is indexed by
                // 16 bits.
                for (uint32_t wi = first / 16; wi <= last / 16; ++wi) {
                    uint32_t word = (work->bitset[wi / 2] >> (16 * (wi % 2))) & 0xFFFF;
                    // For entries 20 to 37 the first piece is masked with 0xFFF0 and the last with
                    // 0x3F. Shifting 2 instead of 1 gives the full 0xFFFF when the last entry is
                    // bit 15.
                    if (wi == first / 16) word &= (0xFFFFu << (first % 16)) & 0xFFFF;
                    if (wi == last / 16) word &= (2u << (last % 16)) - 1;
                    // Affects the count only, not the bitset itself, so the loops still test the
                    // restriction for each entry.
                    if (restriction && restriction->bitset) word &= restriction->bitset[wi];
                    f += uint32_t(set->popcount[word]);
                }
            }
        }
        if (filter && (l0.count == 0 || f == 0) && l1.count == 0) return rejectAll();
        // The coarse stage is skipped when it is off, or when at most 70 entries survive and no
        // user ranges exist, as it would have little left to thin out.
        if (filter && (!p.daiSelect || (f <= uint32_t(kPreselect) && l1.count == 0))) {
            for (int i = 0; i < l0.count; ++i)
                if (s.BriefSyoLoop(l0.ranges[i])) return failMemory();
            for (int i = 0; i < l1.count; ++i)
                s.DetailLoop(l1.ranges[i]);
        } else {
            // The buffers still hold the previous character's counts, which would distort the
            // threshold.
            std::memset(work->histogram, 0, kHistogramSlots * sizeof(int32_t));
            work->coarseCount = 0;
            for (int i = 0; i < l0.count; ++i) {
                if (filter) {
                    if (s.BriefDaiLoop(l0.ranges[i])) return failMemory();
                } else {
                    s.DaiLoop(l0.ranges[i]);
                }
            }
            // User entries join the same arrays before the threshold is taken, so they compete
            // with the basic ones.
            for (int i = 0; i < l1.count; ++i)
                s.DaiLoop(l1.ranges[i]);
            if (s.kouho_distance_sort()) return failMemory();
        }
    }

    if (s.measured == 0) return rejectAll();

    MatchItem* items = work->items;
    MatchRecord* records = work->records;
    int m = int(s.measured);
    const int want = count > 0 ? count : 0;
    if (set->bayesAxesUsed < 1) {
        // Keeps twice the wanted number so that spares remain when duplicates are merged below.
        if (m > 2 * want) {
            PickupTopN_CAND(items, m, 2 * want);
            m = 2 * want;
        }
        if (ENGPRM_isCompressSameCand()) {
            for (int i = 0; i < m; ++i)
                for (int j = i + 1; j < m;) {
                    if (set->codes[items[j].entry] != set->codes[items[i].entry]) {
                        ++j;
                        continue;
                    }
                    // Of two entries with the same code the closer one survives. The last item
                    // then fills the gap and j stays put, so that the moved item is tested too.
                    if (items[j].distance < items[i].distance) items[i] = items[j];
                    items[j] = items[--m];
                }
        }
        if (m > want) {
            PickupTopN_CAND(items, m, want);
            m = want;
        }
        for (int i = 0; i < m; ++i)
            records[i] = MatchRecord{set->codes[items[i].entry], items[i].distance, items[i].entry};
    } else {
        sortdstsyo_11(items, m);
        // The Bayes re-ordering takes at most 70 items: the best 70 of the sorted list.
        auto* asCands = reinterpret_cast<CharCandidate*>(items);
        m = bayes_match(feature, asCands, std::min(m, kMaxCandidates), 0, set);
        for (int i = 0; i < m; ++i)
            records[i] = MatchRecord{asCands[i].code, asCands[i].distance, -1};
    }

    int n = std::min({m, want, kMaxCandidates});
    const uint32_t mask = ctx->conversionMask;
    if (ctx->rejectWidth &&
        (((mask & 0x0040) && !(mask & 0x1000)) || ((mask & 0x0010) && !(mask & 0x0400)))) {
        // The last record fills the gap and i stays put so that it is tested as well. The order is
        // disturbed, which is harmless only because both paths below sort.
        for (int i = 0; i < n;) {
            if (ctx->rejectWidth(~mask, records[i].code) == 0xFFFF)
                records[i] = records[--n];
            else
                ++i;
        }
    }
    // When nothing is left here the list gets one reject entry, not the 20 that rejectAll writes.
    if (n == 0) {
        const MatchRecord rejected{rejectCode(ctx), 0xFFFF, -1};
        if (info && fillInfo(&info->candidates, &rejected, 1)) return failMemory();
        list->count = 1;
        list->cands[0] = CharCandidate{rejected.code, 0xFFFF};
        return 0;
    }
    if (info && setMatchingInfoByDetail_CANDEX(info, records, n)) return failMemory();
    if (set->mqdf.classes && set->mqdf.classCount > 0 && p.mqdfCount != 0) {
        if (refine(records, n, p, feature, info, ctx)) return failMemory();
    } else {
        sortdstsyo_11_local(records, n);
    }
    list->count = int16_t(n);
    for (int i = 0; i < n; ++i) {
        const uint16_t d = records[i].distance;
        // With mqdfCount 0 the distance is raised by a quarter, so 400 becomes 500, and 60000 is
        // capped at 65535.
        list->cands[i] = CharCandidate{records[i].code, p.mqdfCount == 0 ? sat(int64_t(d) + d / 4) : d};
    }
    return 0;
}

int match_new(const uint8_t* feature, const int8_t* coarse, CandidateList* list,
              const CandidateRestriction* restriction, int count, const MatchParam* param, MatchingInfo* info,
              MatchContext* ctx) {
    const uint32_t saved = ctx->categoryWord;
    // A restriction opens all categories, so that its own code table decides alone. The context is
    // changed during the call, so both exits must restore the saved word.
    if (restriction) ctx->categoryWord = kAllCategories;
    MatchRangeSet ranges;
    if (!DictionarySelect(&ranges, ctx)) {
        ctx->categoryWord = saved;
        return 6;
    }
    const int rc = slctnr_new(feature, coarse, list, restriction, count, param, info, &ranges, ctx);
    ctx->categoryWord = saved;
    return rc;
}

} // extern "C"
