// The image framework's initialisation and area analysis, scripted by the test and recording what
// they get.
#include "qv/testing/FakeRegionOcr.h"

#include "ocrhub/OcrResults.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct Line {
    int32_t type;
    std::vector<uint32_t> units;
    int32_t charCount;
};

struct State {
    std::mutex mutex;
    std::deque<uint32_t> initResults;
    int32_t initCalls = 0;
    int32_t resetCalls = 0;
    int32_t lastRelease = -1; // the argument of the last QvSvcImgFrmwkReset
    uint8_t deviceType = 0;
    uint32_t restSum = 0;
    int32_t mode = 0;
    uint32_t analyzeCode = 0;
    int32_t resultsMode = FAKE_RESULTS_IN_PLACE;
    std::vector<std::vector<Line>> blocks;
    int32_t calls = 0;
    int32_t given = 0;
    FakeAreaCall last{};
};

State& state() {
    static State s;
    return s;
}

bool allZero(const _OcrPageResults* page) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(page);
    for (size_t i = 0; i < sizeof *page; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

void fill(_OcrPageResults* page, const std::vector<std::vector<Line>>& blocks) {
    page->blockCount = uint32_t(blocks.size());
    page->engineKind = 2;
    if (blocks.empty()) return;
    page->arrayBlockResults =
        static_cast<_OcrBlockResults*>(std::calloc(blocks.size(), sizeof(_OcrBlockResults)));
    for (size_t b = 0; b < blocks.size(); ++b) {
        _OcrBlockResults& block = page->arrayBlockResults[b];
        block.lineCount = int32_t(blocks[b].size());
        if (blocks[b].empty()) continue;
        block.arrayLineResults =
            static_cast<_OcrLineResults*>(std::calloc(blocks[b].size(), sizeof(_OcrLineResults)));
        for (size_t l = 0; l < blocks[b].size(); ++l) {
            const Line& in = blocks[b][l];
            _OcrLineResults& line = block.arrayLineResults[l];
            line.type = in.type;
            line.charCount = in.charCount;
            auto* text = static_cast<wchar_t*>(std::calloc(in.units.size() + 1, sizeof(wchar_t)));
            for (size_t u = 0; u < in.units.size(); ++u)
                text[u] = wchar_t(in.units[u]);
            line.text = text;
        }
    }
}

} // namespace

extern "C" {

QVFAKE_EXPORT uint32_t QvSvcImgFrmwkInit(void* params, int32_t mode) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ++s.initCalls;
    const auto* bytes = static_cast<const uint8_t*>(params);
    s.deviceType = bytes != nullptr ? bytes[0] : 0;
    s.restSum = 0;
    for (size_t i = 1; bytes != nullptr && i < 424; ++i)
        s.restSum += bytes[i];
    s.mode = mode;
    if (s.initResults.empty()) return 0;
    const uint32_t code = s.initResults.front();
    s.initResults.pop_front();
    return code;
}

QVFAKE_EXPORT void QvSvcImgFrmwkReset(int32_t releaseStitching) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ++s.resetCalls;
    s.lastRelease = releaseStitching;
}

QVFAKE_EXPORT uint32_t QcAnalyzeMetaInfoArea(const char* imagePath, int32_t pageIndex, int32_t docKind,
                                             int32_t itemType, const int32_t* area, int32_t lang,
                                             int32_t country, int32_t initialLang, _OcrPageResults** out) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ++s.calls;
    FakeAreaCall& c = s.last;
    c = FakeAreaCall{};
    if (imagePath != nullptr) std::strncpy(c.path, imagePath, sizeof c.path - 1);
    c.pageNo = pageIndex;
    c.kind = docKind;
    c.itemType = itemType;
    if (area != nullptr) {
        c.left = area[0];
        c.top = area[1];
        c.right = area[2];
        c.bottom = area[3];
    }
    c.language = lang;
    c.region = country;
    c.ocrLanguage = initialLang;
    c.resultsWereZero = out != nullptr && *out != nullptr && allZero(*out);
    c.thread = uint64_t(pthread_self());
    if (out == nullptr || area == nullptr || imagePath == nullptr) return 0x1F000002;
    if (s.analyzeCode != 0) return s.analyzeCode;
    if (s.resultsMode == FAKE_RESULTS_NULL) {
        *out = nullptr;
        return 0;
    }
    if (s.resultsMode == FAKE_RESULTS_NEW) {
        *out = static_cast<_OcrPageResults*>(std::calloc(1, sizeof(_OcrPageResults)));
    }
    fill(*out, s.blocks);
    ++s.given;
    return 0;
}

QVFAKE_EXPORT void FakeImgFrmwk_Reset(void) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.initResults.clear();
    s.initCalls = 0;
    s.resetCalls = 0;
    s.lastRelease = -1;
    s.deviceType = 0;
    s.restSum = 0;
    s.mode = 0;
    s.analyzeCode = 0;
    s.resultsMode = FAKE_RESULTS_IN_PLACE;
    s.blocks.clear();
    s.calls = 0;
    s.last = FakeAreaCall{};
}

QVFAKE_EXPORT void FakeImgFrmwk_SetInitResults(const uint32_t* codes, int32_t count) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.initResults.assign(codes, codes + count);
}

QVFAKE_EXPORT int32_t FakeImgFrmwk_InitCalls(void) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.initCalls;
}

QVFAKE_EXPORT int32_t FakeImgFrmwk_ResetCalls(int32_t* lastRelease) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (lastRelease) *lastRelease = s.lastRelease;
    return s.resetCalls;
}

QVFAKE_EXPORT void FakeImgFrmwk_LastInit(uint8_t* deviceType, uint32_t* restSum, int32_t* mode) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    *deviceType = s.deviceType;
    *restSum = s.restSum;
    *mode = s.mode;
}

QVFAKE_EXPORT void FakeImgFrmwk_SetAnalyze(uint32_t code, int32_t resultsMode) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.analyzeCode = code;
    s.resultsMode = resultsMode;
}

QVFAKE_EXPORT void FakeImgFrmwk_AddLine(int32_t block, int32_t type, const uint32_t* units, int32_t length,
                                        int32_t charCount) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.blocks.size() <= size_t(block)) s.blocks.resize(size_t(block) + 1);
    s.blocks[size_t(block)].push_back(Line{type, std::vector<uint32_t>(units, units + length), charCount});
}

QVFAKE_EXPORT int32_t FakeImgFrmwk_CallCount(void) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

QVFAKE_EXPORT int32_t FakeImgFrmwk_LastCall(FakeAreaCall* out) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    *out = s.last;
    return s.calls;
}

QVFAKE_EXPORT int32_t FakeImgFrmwk_ResultsGiven(void) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.given;
}

} // extern "C"
