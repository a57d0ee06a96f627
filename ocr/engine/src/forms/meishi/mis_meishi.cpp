// The card database, its scores and ranking, and the matching of a recognised page against it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/Engine.h"
#include "forms/extractword/ExtResult.h"
#include "forms/extractword/ExtWord.h"
#include "forms/keyword/KeyWordImage.h"
#include "forms/meishi/Meishi.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kMissing = 0x10000;
constexpr int32_t kNoMemory = 0x10001;
// The scan format in mis_ReadMeishiDB repeats this size as a literal 255, so the two must change
// together.
constexpr int kLineBytes = 256; // lines of at most 255 bytes

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};

// Staging form of an entry: its keyword count is unknown until the next empty line, so the
// exact-sized C arrays are built only once the whole file is read.
struct Entry {
    int32_t id = 0;
    std::vector<std::pair<int32_t, std::string>> keywords;
};

} // namespace

extern "C" {

void mis_FreeScores(MIS_SCORE* scores, int32_t count) {
    for (int32_t i = 0; scores && i < count; ++i)
        GR_FREE(scores[i].weights);
    GR_FREE(scores);
}

// The outputs are cleared before anything can fail, so a caller may hand them to the release
// functions whatever is returned.
int32_t mis_ReadMeishiDB(const char* path, EXT_KEYWORD** groups, int32_t* count, MIS_SCORE** scores) {
    *groups = nullptr;
    *count = 0;
    *scores = nullptr;
    std::unique_ptr<FILE, FileCloser> f(path ? std::fopen(path, "rb") : nullptr);
    if (!f) return kMissing;
    std::vector<Entry> entries;
    bool inEntry = false;
    char line[kLineBytes];
    while (std::fgets(line, kLineBytes, f.get())) {
        // Only a bare newline separates entries. Several in a row just leave the flag clear, so
        // they create no empty entry.
        if (std::strcmp(line, "\n") == 0) {
            inEntry = false;
            continue;
        }
        if (!inEntry) {
            entries.emplace_back();
            inEntry = true;
            // An unreadable identifier still opens an entry, with id 0, and the lines after it are
            // taken as its keywords.
            if (std::sscanf(line, "%d", &entries.back().id) != 1) entries.back().id = 0;
            continue;
        }
        int32_t weight = 0;
        // Zeroed so that a line with a weight but no word yields an empty keyword. "5 Tel Fax"
        // gives weight 5 and "Tel"; the rest is dropped.
        char word[kLineBytes] = {};
        // The word is bounded by the line buffer it is read from.
        if (std::sscanf(line, "%d %255s", &weight, word) < 1) weight = 0;
        entries.back().keywords.push_back({weight, word});
    }
    if (entries.empty()) return kMissing;
    const int32_t n = int32_t(entries.size());
    // Zeroed memory lets a half-built array be released: entries not reached yet have null
    // pointers and a count of 0.
    auto* g = static_cast<EXT_KEYWORD*>(GR_CALLOC(size_t(n), sizeof(EXT_KEYWORD)));
    auto* s = static_cast<MIS_SCORE*>(GR_CALLOC(size_t(n), sizeof(MIS_SCORE)));
    bool ok = g && s;
    for (int32_t e = 0; ok && e < n; ++e) {
        s[e].id = entries[size_t(e)].id;
        const auto& kws = entries[size_t(e)].keywords;
        if (kws.empty()) continue;
        g[e].items = static_cast<EXT_ITEM_DEF*>(GR_CALLOC(kws.size(), sizeof(EXT_ITEM_DEF)));
        s[e].weights = static_cast<int32_t*>(GR_CALLOC(kws.size(), sizeof(int32_t)));
        if (!(ok = g[e].items && s[e].weights)) break;
        // Set only after both arrays exist, so a nonzero count implies allocated items and
        // weights.
        g[e].itemCount = int32_t(kws.size());
        for (size_t k = 0; ok && k < kws.size(); ++k) {
            // Weight k belongs to item k; mis_SetMatchPoint relies on the shared index.
            s[e].weights[k] = kws[k].first;
            // The extra zeroed byte is the terminator, which the copy below does not write.
            char* text = static_cast<char*>(GR_CALLOC(kws[k].second.size() + 1, 1));
            if (!(ok = text != nullptr)) break;
            std::memcpy(text, kws[k].second.data(), kws[k].second.size());
            g[e].items[k].keyword = text;
        }
    }
    if (!ok) {
        if (g) ext_FreeKeyWord(g, n);
        mis_FreeScores(s, s ? n : 0);
        return kNoMemory;
    }
    *groups = g;
    *count = n;
    *scores = s;
    return 0;
}

// Weights 3 and 1 with best rates 0.75 and 0.5 give 2250 + 500 = 2750, divided by 4 to 687, the
// fraction being cut. A keyword not found adds nothing to the sum but its weight still counts,
// which lowers the score.
int32_t mis_SetMatchPoint(const EXT_KEYWORD* groups, int32_t count, MIS_SCORE* scores) {
    for (int32_t e = 0; e < count; ++e) {
        int64_t sum = 0, weights = 0;
        for (int32_t k = 0; k < groups[e].itemCount; ++k) {
            const EXT_ITEM_DEF& item = groups[e].items[k];
            float best = 0.0f;
            for (uint32_t o = 0; o < item.extractCount; ++o)
                best = std::max(best, item.extracts[o].rate);
            const int32_t w = scores[e].weights ? scores[e].weights[k] : 0;
            sum += int64_t(double(w) * 1000.0 * double(best) + 0.5);
            weights += w;
        }
        // An entry without keywords or with a zero weight total scores 0 instead of dividing by
        // zero.
        scores[e].point = weights > 0 ? uint32_t(sum / weights) : 0;
    }
    return 0;
}

// Keeps a sorted list of at most n entries by insertion. With n = 2 and points 500, 800, 500, the
// second goes in front of the first, and the third would land behind a full list and is skipped.
int32_t mis_SetMatchResult(const EXT_KEYWORD*, int32_t count, const MIS_SCORE* scores,
                           MIS_MATCH_RESULT** match, int32_t* resultCount) {
    // A negative request counts as 0. As n never exceeds count, the list ends with exactly n
    // entries, matching the number already reported.
    const int32_t n = std::max(0, std::min(*resultCount, count));
    *resultCount = n;
    if (n == 0) return 0;
    std::vector<MIS_MATCH_RESULT> list;
    for (int32_t e = 0; e < count; ++e) {
        const MIS_MATCH_RESULT r{scores[e].id, scores[e].point};
        size_t at = 0;
        // Passing equal points as well puts a later entry behind earlier ones of the same score.
        while (at < list.size() && list[at].point >= r.point)
            ++at;
        if (at == list.size() && list.size() >= size_t(n)) continue;
        list.insert(list.begin() + long(at), r);
        if (list.size() > size_t(n)) list.pop_back();
    }
    auto* out = static_cast<MIS_MATCH_RESULT*>(GR_CALLOC(list.size(), sizeof(MIS_MATCH_RESULT)));
    if (!out) return kNoMemory;
    std::memcpy(out, list.data(), list.size() * sizeof(MIS_MATCH_RESULT));
    *match = out;
    return 0;
}

int32_t mis_MatchRecognisedDocument(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                                    int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result,
                                    uint32_t firstAdded, MIS_MATCH_RESULT** match, int32_t* resultCount) {
    char path[4096];
    if (!kw_FormDataPath("meishi_db.txt", path, sizeof path)) return kMissing;
    EXT_KEYWORD* groups = nullptr;
    int32_t count = 0;
    MIS_SCORE* scores = nullptr;
    // Each step runs only if the one before returned 0, and the releases run in either case.
    // Extraction must precede scoring, which reads the extracts held in groups.
    int32_t e = mis_ReadMeishiDB(path, &groups, &count, &scores);
    if (!e) e = extract_word(resolution, area, exclusions, exclusionCount, result, groups, count, firstAdded);
    if (!e) e = mis_SetMatchPoint(groups, count, scores);
    if (!e) e = mis_SetMatchResult(groups, count, scores, match, resultCount);
    // The ranking holds copies of ids and points, so it outlives the scores released here.
    mis_FreeScores(scores, count);
    ext_FreeKeyWord(groups, count);
    return e;
}

int32_t vumo_ocr_document_matching(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                   VUMOOCR_LAYOUT_STRUCTURE** result, MIS_MATCH_RESULT** match,
                                   int32_t* resultCount) {
    // Held until return, so recognition and matching run under one lock.
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!result || !match || !resultCount) return 0x20002;
    // Characters a later recognition adds to a filled result come after the old ones.
    const uint32_t before = *result ? (*result)->charCount : 0;
    const int32_t e = ext_MakeResult(handle, param, result, nullptr, 0, 0);
    // Done before the recognition error is looked at; if both fail, this word is the one returned.
    if (const int32_t u = ext_MakeResultUsable(result)) return u;
    if (e) return e;
    // A result that held 40 characters and now has 65 gives 40. A new one with 25 gives 25, so
    // none of its characters count as added.
    const uint32_t firstAdded = before > 0 ? before : (*result)->charCount;
    const VUMOOCR_BITMAP& page = **handle;
    return mis_MatchRecognisedDocument(page.resolution, page.area, page.areas, page.areaCount, *result,
                                       firstAdded, match, resultCount);
}

// The ranking comes from the engine's allocator and must be released here, not with the caller's
// own free.
int32_t vumo_ocr_free_match_result(MIS_MATCH_RESULT* match) {
    GR_FREE(match);
    return 0;
}

} // extern "C"
