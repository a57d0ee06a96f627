// The older build's online-lexicon correction of alphanumeric lines and the reject mark of a line.
#include "AlnumLines.h"

#include "api/EngineParams.h"
#include "glyphread/Memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::atomic<ALNUM_LEXICON_FN> gLexicon{nullptr};
std::atomic<void (*)(void*)> gRelease{nullptr};

bool lower(uint8_t c) {
    return c >= 'a' && c <= 'z';
}

int32_t parameter(const char* name) {
    return std::atoi(ENGPRM_getText(name));
}

} // namespace

namespace glyphreadlegacy {

std::string lexiconText(const ALNUM_CHAR* records, int32_t count) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        char c = char(records[i].code);
        if (i > 0 && i + 1 < count) {
            const bool before = lower(records[i - 1].code), after = lower(records[i + 1].code);
            // I stays I only with no lowercase neighbour; 1 becomes l only between two lowercase letters.
            if (c == 'I' && (before || after)) c = 'l';
            if (c == '1' && before && after) c = 'l';
        }
        text.push_back(c);
    }
    return text;
}

void setAlphanumericRecogniserForTests(ALNUM_LEXICON_FN lexicon, void (*release)(void*)) {
    gLexicon.store(lexicon);
    gRelease.store(release);
}

} // namespace glyphreadlegacy

extern "C" {

// 1 means that *records and *count now hold the lexicon's result; 0 leaves both as they were. The
// new block comes from GR_CALLOC, whoever owned the old one, so it has to go back through GR_FREE.
int32_t CallOnlineLexicon(ALNUM_CHAR** records, int32_t* count, int32_t engineOwned) {
    if (!records || !*records || !count || *count <= 0 || *count >= 1000) return 0;
    const ALNUM_LEXICON_FN lexicon = gLexicon.load();
    if (!lexicon) return 0;
    const int32_t n = *count;
    const std::string text = glyphreadlegacy::lexiconText(*records, n);
    std::vector<float> scores;
    // Spaces get no score, so "a b" passes three records but two scores.
    for (int32_t i = 0; i < n; ++i)
        if ((*records)[i].code != ' ') scores.push_back((*records)[i].values[0]);
    // The result may be twice as long as the line: 4 records give room for 8, and 9 bytes of text
    // with the final zero.
    auto* outText = static_cast<char*>(GR_CALLOC(size_t(2 * n + 1), 1));
    auto* outRecords = static_cast<ALNUM_CHAR*>(GR_CALLOC(size_t(2 * n), sizeof(ALNUM_CHAR)));
    int32_t outCount = 0;
    const int32_t r = outText && outRecords
                          ? lexicon(text.c_str(), *records, n, outText, outRecords, &outCount, scores.data(),
                                    int32_t(scores.size()), parameter("OnlineLexiconLngSubsToRun"),
                                    parameter("OnlineLexiconApplyWordFreq"))
                          : -1;
    GR_FREE(outText);
    if (r < 0 || outCount <= 0 || outCount > 2 * n) {
        GR_FREE(outRecords);
        return 0;
    }
    // The old records are released only once the result is accepted, so a return of 0 leaves the
    // caller's block intact.
    if (engineOwned) {
        GR_FREE(*records);
    } else if (auto* release = gRelease.load()) {
        release(*records);
    }
    *records = outRecords;
    *count = outCount;
    return 1;
}

// Each character gets a row of candidateCount entries, marked in the first and zero in the rest: 3
// characters with 5 candidates mark entries 0, 5 and 10 of 15.
void setReject(TEXT_LINE* line, int32_t candidateCount) {
    if (!line) return;
    GR_FREE(line->cands);
    // Cleared at once, so that the early return and a failed allocation leave null and not a freed
    // pointer.
    line->cands = nullptr;
    if (line->count <= 0 || candidateCount <= 0) return;
    auto* cands =
        static_cast<uint32_t*>(GR_CALLOC(size_t(line->count) * size_t(candidateCount), sizeof(uint32_t)));
    if (!cands) return;
    for (int32_t i = 0; i < line->count; ++i)
        cands[size_t(i) * size_t(candidateCount)] = 0xFFFFFFFFu; // -1, the reject mark
    line->cands = cands;
}

} // extern "C"
