// Dictionaries and work table of the one-character recogniser: loading, groups, line changes and
// release.
#include "qv/layout/Recog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace qv::layout::recog {

// Loads a main and an optional user dictionary into one WORKTABLE and files the records for
// matching. rec_pro_start checks the files with openDict and allocates the lists; loadDict then
// copies the records into one array and files pointers to them by special shape or by group.
// groupOfPattern and routeOfPattern classify a measured pattern by the same kinds of values.
// rec_strinf_set stores each line's box and adapts bun1_width, and rec_pro_end releases
// everything. The lists point into the record array, so it must not move while they are in use.
uint64_t kindMaskOf(int kind) {
    switch (kind) {
    case 11:
        return kRecKindSymbol;
    case 21:
        return kRecKindHiragana;
    case 22:
        return kRecKindKatakana;
    case 31:
        return kRecKindUpper;
    case 32:
        return kRecKindLower;
    case 41:
        return kRecKindDigit;
    case 51:
        return kRecKindKanji;
    case 52:
        return kRecKindKanji2;
    default:
        return kRecKindOther;
    }
}

// The ranges are Shift JIS codes. Both kanji ranges give 51, never 52, and whatever matches no
// range counts as a symbol, 11. Code 0 gives 91, which kindMaskOf turns into kRecKindOther.
int kindOfCode(int c) {
    if (c == 0) return 91;
    if ((c >= 0x889F && c <= 0x9872) || (c >= 0x989F && c <= 0xEAA4)) return 51;
    if (c >= 0x829F && c <= 0x82F1) return 21;
    if (c >= 0x8340 && c <= 0x8396) return 22;
    if (c >= 0x8260 && c <= 0x8279) return 31;
    if (c >= 0x8281 && c <= 0x829A) return 32;
    if (c >= 0x824F && c <= 0x8258) return 41;
    // The long vowel mark lies among the symbols in Shift JIS but is used with katakana, so it is
    // taken out before the fallback.
    if (c == 0x815B) return 22;
    return 11;
}

// Smallness is tested first, so a tiny mark is 1 whatever its proportions: 10 by 30 with refsize
// 100 gives 1, with refsize 40 it gives 4. The results 1, 2 and 4 are the same bits by which
// loadDict picks a special list.
int specialClass(int w, int h, int refsize) {
    const float R = float(refsize), fw = float(w), fh = float(h);
    if (fw / R < 0.4f && fh / R < 0.4f) return 1;
    if (fh / fw > 2.2f) return 4;
    if (fh / fw < 0.45f) return 2;
    return 0;
}

// A record whose value range lies near or across a threshold is entered under both values, so a
// pattern that measures slightly differently still finds it. With colpeak_lo 20, rowpeak_hi 18,
// crosssum 100 to 105 and crossdiff_lo 5 the permitted values are 1, 0, both and 0, giving groups
// 8 and 10. Each level permits at least one value, so the result holds 1 to 16 groups in ascending
// order.
int groupsOfRecord(const DICREC& r, int out[16]) {
    // Which values (bit 0: 0 allowed, bit 1: 1 allowed) each of the four levels permits.
    auto level = [](bool only1, bool both) { return only1 ? 2 : both ? 3 : 1; };
    const int a[4] = {
        level(r.colpeak_lo >= 20, r.colpeak_hi >= 19),
        level(r.rowpeak_lo >= 20, r.rowpeak_hi >= 19),
        level(r.crosssum_lo >= 108, r.crosssum_hi >= 99),
        r.crossdiff_lo > 3    ? 1
        : r.crossdiff_hi < -3 ? 2
                              : 3,
    };
    int n = 0;
    // Depth first over the four levels, 0 before 1.
    for (int b8 = 0; b8 < 2; ++b8) {
        if (!(a[0] >> b8 & 1)) continue;
        for (int b4 = 0; b4 < 2; ++b4) {
            if (!(a[1] >> b4 & 1)) continue;
            for (int b2 = 0; b2 < 2; ++b2) {
                if (!(a[2] >> b2 & 1)) continue;
                for (int b1 = 0; b1 < 2; ++b1)
                    if (a[3] >> b1 & 1) out[n++] = 8 * b8 + 4 * b4 + 2 * b2 + b1;
            }
        }
    }
    return n;
}

// A pattern belongs to exactly one group, with the same bit weights as groupsOfRecord. The cuts at
// 103 and 0 lie inside the margins used there (99 to 108 and -3 to 3), so changing one side means
// checking the other. A peak of 19 or more means that a single line is over 90 % black, as
// quantise rounds up in steps of 5 %.
int groupOfPattern(const DICREC& p) {
    return (p.colpeak_hi >= 19 ? 8 : 0) | (p.rowpeak_hi >= 19 ? 4 : 0) | (p.crosssum_hi >= 103 ? 2 : 0) |
           (p.crossdiff_hi <= 0 ? 1 : 0);
}

int routeOfPattern(const DICREC& p) {
    const int m5 = p.mesh[5], m6 = p.mesh[6], m9 = p.mesh[9], m10 = p.mesh[10];
    // Cells 5, 6, 9 and 10 are the middle of the 4 by 4 mesh. Four cells of 17 add up to 68 and
    // are dense; 17, 17, 17 and 16 make 67 and are not.
    const bool dense = m5 > 12 && m6 > 12 && m9 > 12 && m10 > 12 && m5 + m6 + m9 + m10 > 67;
    const bool complex = p.crosssum_hi > 103;
    return complex ? (dense ? 3 : 2) : (dense ? 1 : 0);
}

} // namespace qv::layout::recog

using namespace qv::layout::recog;

namespace {

int sumSquares(const uint8_t* b, int n) {
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += int(b[i]) * int(b[i]);
    return s;
}

struct DictFile {
    FILE* f = nullptr;
    int32_t count = 0;
    uint8_t variant = 0;
    // Closes the file on every return path of rec_pro_start.
    ~DictFile() {
        if (f) fclose(f);
    }
};

// Opens a dictionary and checks its header against the file's size. kRecOk, kRecBadDictionary, or
// 1 when the file does not open.
int openDict(const char* path, DictFile& d) {
    if (!path || !(d.f = fopen(path, "rb"))) return 1;
    uint8_t header[kRecFileHeaderBytes];
    if (fread(header, 1, sizeof header, d.f) != sizeof header) return kRecBadDictionary;
    int32_t first, count;
    std::memcpy(&first, header, 4);
    std::memcpy(&count, header + 48, 4);
    // The record count stands at byte 48 and the variant at byte 52, and the first word must not
    // be 0. The size test below is done in 64 bits so that a large count cannot wrap, and it
    // accepts a file longer than its records need.
    if (first == 0 || count < 0) return kRecBadDictionary;
    struct stat st;
    if (fstat(fileno(d.f), &st) != 0 ||
        uint64_t(st.st_size) < kRecFileHeaderBytes + uint64_t(count) * kRecFileRecordBytes)
        return kRecBadDictionary;
    d.count = count;
    d.variant = header[52];
    return kRecOk;
}

template <typename T> T* alloc(size_t n) {
    // Zeroed memory; asking for at least one element means that a null result can be read as
    // failure.
    return static_cast<T*>(calloc(n ? n : 1, sizeof(T)));
}

// Reads one dictionary in blocks of 40 records and files each record. kRecOk or kRecBadDictionary
// (a list would overflow, or the file ended early).
int loadDict(DictFile& d, uint8_t origin, uint8_t* block, WORKTABLE* wt, bool touched[16]) {
    int32_t left = d.count;
    for (;;) {
        // A block shorter than 40 ends the loop: 85 records are read as 40, 40 and 5, while 80
        // take a third round that reads nothing.
        const size_t want = size_t(std::min<int32_t>(left, 40));
        const size_t got = want ? fread(block, kRecFileRecordBytes, want, d.f) : 0;
        if (got != want) return kRecBadDictionary;
        for (size_t i = 0; i < got; ++i) {
            // nrecs runs on from one dictionary to the next, so user records follow the main ones
            // in the same array.
            DICREC* r = &wt->recs[wt->nrecs++];
            std::memcpy(r, block + i * kRecFileRecordBytes, kRecFileRecordBytes);
            r->origin = origin;
            r->kindmask = kindMaskOf(r->kind);
            r->norm_cross = sumSquares(r->cross, 16);
            r->norm_peri = sumSquares(r->peri, 16);
            r->norm_mesh = sumSquares(r->mesh, 16);
            r->norm_otld1 = sumSquares(r->otld1, 100);
            r->norm_otld2 = sumSquares(r->otld2, 100);
            r->key = int16_t(r->rowcross_key);
            const int cls = r->spflag & 0x0F;
            if (cls) {
                // The lowest set bit wins, so class 6 goes to list 1. A class of 8 alone matches
                // no list; the record stays in the array but is not filed.
                const int list = (cls & 1) ? 0 : (cls & 2) ? 1 : (cls & 4) ? 2 : -1;
                if (list < 0) continue;
                if (wt->nsplist[list] >= wt->capSpecial) return kRecBadDictionary;
                wt->splist[list][wt->nsplist[list]++] = r;
            } else {
                int groups[16];
                const int n = groupsOfRecord(*r, groups);
                for (int g = 0; g < n; ++g) {
                    if (wt->ngroups[groups[g]] >= wt->capGroup) return kRecBadDictionary;
                    wt->groups[groups[g]][wt->ngroups[groups[g]]++] = r;
                    if (touched) touched[groups[g]] = true;
                }
            }
        }
        left -= int32_t(got);
        if (got < 40) break;
    }
    return kRecOk;
}

} // namespace

extern "C" {

int32_t worktable_free(WORKTABLE* wt) {
    if (!wt) return 0;
    free(wt->recs);
    for (auto& l : wt->splist)
        free(l);
    for (auto& g : wt->groups)
        free(g);
    free(wt->cutlist);
    free(wt->top_cross);
    free(wt->top_peri);
    free(wt->top_mesh);
    free(wt->cand);
    free(wt->out);
    free(wt->subst1);
    free(wt->subst2);
    free(wt->meas);
    // Clearing the table makes a second call harmless, since free accepts null pointers.
    std::memset(static_cast<void*>(wt), 0, sizeof *wt);
    return 0;
}

// The table is cleared without freeing anything, so one still loaded must go through rec_pro_end
// first. After a failure it is left empty.
int32_t rec_pro_start(const char* mainPath, const void*, const char* userPath, WORKTABLE* wt) {
    std::memset(static_cast<void*>(wt), 0, sizeof *wt);
    DictFile mainDict, userDict;
    int rc = openDict(mainPath, mainDict);
    if (rc == 1) return kRecNoMainDictionary;
    if (rc != kRecOk) return rc;
    rc = openDict(userPath, userDict);
    if (rc == kRecBadDictionary) return rc;
    // A user dictionary that does not open is treated as empty, whereas one that opens with a bad
    // header or size stops the start.
    if (rc == 1) userDict.count = 0;

    const int64_t total = int64_t(mainDict.count) + userDict.count + 1;
    if (total > (int64_t(1) << 24)) return kRecBadDictionary;
    // Room for every record in each list: a dictionary whose special classes or groups hold more
    // than the usual tenth or 65 % of its records is read as it is rather than overrunning a list.
    // The candidate list also holds the three kept-best lists of stage 2 (up to 28 each) side by side.
    wt->capSpecial = int32_t(total);
    wt->capGroup = int32_t(total);
    wt->capCand = std::max(wt->capGroup, 3 * 28);
    uint8_t* block = alloc<uint8_t>(40 * kRecFileRecordBytes);
    wt->recs = alloc<DICREC>(size_t(total));
    bool ok = block && wt->recs;
    for (auto& l : wt->splist)
        ok = ok && (l = alloc<DICREC*>(size_t(wt->capSpecial)));
    for (auto& g : wt->groups)
        ok = ok && (g = alloc<DICREC*>(size_t(wt->capGroup)));
    ok = ok && (wt->cutlist = alloc<DICREC*>(size_t(wt->capGroup)));
    ok = ok && (wt->cand = alloc<DICREC*>(size_t(wt->capCand)));
    ok = ok && (wt->top_cross = alloc<DICREC*>(28)) && (wt->top_peri = alloc<DICREC*>(28)) &&
         (wt->top_mesh = alloc<DICREC*>(28));
    ok = ok && (wt->out = alloc<DICREC*>(11)) && (wt->subst1 = alloc<DICREC>(1)) &&
         (wt->subst2 = alloc<DICREC>(1)) && (wt->meas = alloc<RECMEASURE>(1));
    // The chain above stops at the first failed allocation; the later pointers are still null from
    // the initial clearing, so worktable_free can release a half-built table.
    if (!ok) {
        free(block);
        worktable_free(wt);
        return kRecMemory;
    }
    wt->variant = mainDict.variant;
    rc = loadDict(mainDict, 0, block, wt, nullptr);
    bool touched[16] = {};
    if (rc == kRecOk && userDict.f) rc = loadDict(userDict, 1, block, wt, touched);
    free(block);
    if (rc != kRecOk) {
        worktable_free(wt);
        return rc;
    }
    // Only groups that received user records are sorted; the others keep the order of the main
    // file. The stable sort leaves main records ahead of user records with the same key.
    for (int g = 0; g < 16; ++g)
        if (touched[g])
            std::stable_sort(wt->groups[g], wt->groups[g] + wt->ngroups[g],
                             [](const DICREC* a, const DICREC* b) { return a->key < b->key; });
    wt->bun1_width = 27;
    return kRecOk;
}

int32_t rec_strinf_set(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t vertical, WORKTABLE* wt) {
    wt->linebox = {x0, y0, x1, y1};
    wt->vertical = vertical;
    // The extent across the writing direction: the width of a vertical line, the height of a
    // horizontal one. specialClass takes such a size as its measure.
    wt->refsize = vertical ? x1 - x0 + 1 : y1 - y0 + 1;
    // The counters carry over from line to line until 30 samples exist, then set the width once
    // and start again. Between 35 and 65 % the width falls evenly from 34 to 19, meeting the fixed
    // values at both ends; a share of 50 gives 26.5, cut to 26.
    if (wt->n_normal >= 30) {
        const int share = 100 * wt->n_unanimous / wt->n_normal;
        if (share > 65)
            wt->bun1_width = 19;
        else if (share < 35)
            wt->bun1_width = 34;
        else
            wt->bun1_width = int32_t(34.0f - 0.5f * float(share - 35));
        wt->n_normal = 0;
        wt->n_unanimous = 0;
    }
    return 0;
}

int32_t rec_pro_end(const void*, const void*, WORKTABLE* wt) {
    worktable_free(wt);
    return 0;
}
}
