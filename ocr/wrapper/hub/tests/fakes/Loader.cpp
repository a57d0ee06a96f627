// A scripted engine loader for the wrapper's tests: it records what the wrapper asks and answers page
// layouts and area results the test describes. The test reaches its script through fakeLoader().
#include "EngineLoader.h"
#include "FakeLoader.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace ocrhub;

namespace {

FakeLoaderScript g_script;
struct Built;
std::map<void*, Built*> g_built; // by the layout handed out

// One layout in the engine's byte form: the root, the domain records and the character records.
struct Built {
    std::vector<uint8_t> root;
    std::vector<std::vector<uint8_t>> domains;
    std::vector<const uint8_t*> domainRefs;
    std::vector<std::vector<uint8_t>> chars;
    std::vector<std::vector<const uint8_t*>> charRefs;
};

void WriteRect(uint8_t* base, size_t offset, const uint16_t r[4]) {
    for (int i = 0; i < 4; ++i)
        layout::Write<uint16_t>(base, offset + 2 * size_t(i), r[i]);
}

Built* Build(const FakePage& page) {
    auto* b = new Built;
    b->root.assign(64, 0);
    b->domains.reserve(page.domains.size());
    b->charRefs.resize(page.domains.size());
    size_t total = 0;
    for (const FakeDomain& d : page.domains)
        total += d.chars.size();
    b->chars.reserve(total);
    for (size_t i = 0; i < page.domains.size(); ++i) {
        const FakeDomain& d = page.domains[i];
        std::vector<uint8_t>& rec = b->domains.emplace_back(64, 0);
        layout::Write<int32_t>(rec.data(), layout::kDomainKind, d.kind);
        WriteRect(rec.data(), layout::kDomainRect, d.rect);
        layout::Write<uint8_t>(rec.data(), layout::kDomainVertical, d.vertical ? 1 : 0);
        for (const FakeChar& c : d.chars) {
            std::vector<uint8_t>& cr = b->chars.emplace_back(layout::kCharSize, 0);
            layout::Write<uint16_t>(cr.data(), layout::kCharPairs, c.code);
            layout::Write<uint16_t>(cr.data(), layout::kCharPairs + 2, 10);
            layout::Write<uint16_t>(cr.data(), layout::kCharPairs + 4,
                                    c.alternative != 0 ? c.alternative : 0xFFFF);
            layout::Write<uint16_t>(cr.data(), layout::kCharPairs + 8, 0xFFFF);
            layout::Write<int32_t>(cr.data(), layout::kCharConfidence, c.confidence);
            WriteRect(cr.data(), layout::kCharRect, c.rect);
            WriteRect(cr.data(), layout::kCharRect2, c.rect2);
            b->charRefs[i].push_back(cr.data());
        }
        layout::Write<const uint8_t* const*>(rec.data(), layout::kDomainChars, b->charRefs[i].data());
        layout::Write<uint32_t>(rec.data(), layout::kDomainCharCount, uint32_t(d.chars.size()));
        b->domainRefs.push_back(rec.data());
    }
    layout::Write<const uint8_t* const*>(b->root.data(), layout::kDomainList, b->domainRefs.data());
    layout::Write<uint32_t>(b->root.data(), layout::kDomainCount, uint32_t(page.domains.size()));
    return b;
}

} // namespace

FAKE_EXPORT FakeLoaderScript* fakeLoader() {
    return &g_script;
}

FAKE_EXPORT int32_t ocrloader_InitInstance(uint16_t language) {
    g_script.calls.push_back("InitInstance " + std::to_string(language));
    return g_script.initCode;
}

FAKE_EXPORT int32_t ocrloader_ExitInstance() {
    g_script.calls.push_back("ExitInstance");
    return 0;
}

FAKE_EXPORT int32_t ocrloader_InitExtOcr(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT* object) {
    g_script.calls.push_back(std::string("InitExtOcr ") + (object != nullptr ? object->engineName : "null"));
    return g_script.pluginCode;
}

FAKE_EXPORT int32_t ocrloader_EndExtOcr() {
    g_script.calls.push_back("EndExtOcr");
    return 0;
}

FAKE_EXPORT int32_t ocrloader_ExecRecognition(void* bitmap, void** out, int32_t) {
    std::memcpy(&g_script.lastBitmap, bitmap, sizeof g_script.lastBitmap);
    const size_t call = g_script.pageCalls++;
    g_script.calls.push_back("ExecRecognition");
    if (g_script.pageAnswer != 0 || g_script.pages.empty()) return g_script.pageAnswer;
    Built* b = Build(g_script.pages[std::min(call, g_script.pages.size() - 1)]);
    *out = b->root.data();
    g_built[*out] = b;
    ++g_script.layoutsOut;
    return 0;
}

FAKE_EXPORT int32_t ocrloader_FreeRecogResult(void* layout) {
    delete g_built[layout];
    g_built.erase(layout);
    --g_script.layoutsOut;
    return 0;
}

FAKE_EXPORT int32_t ocrloader_ExecRecogOneAreaColor(const void*, const OcrLoaderArea* area,
                                                    OcrLoaderResult* result) {
    g_script.lastArea = *area;
    g_script.calls.push_back("ExecRecogOneAreaColor");
    if (g_script.areaCode != 0) return g_script.areaCode;
    result->charCount = uint16_t(g_script.areaChars.size());
    result->chars =
        static_cast<OcrLoaderChar*>(std::calloc(g_script.areaChars.size() + 1, sizeof(OcrLoaderChar)));
    std::copy(g_script.areaChars.begin(), g_script.areaChars.end(), result->chars);
    return 0;
}

FAKE_EXPORT int32_t ocrloader_FreeRecogOneAreaColor(OcrLoaderResult* result) {
    if (result == nullptr) return 0;
    std::free(result->chars);
    result->chars = nullptr;
    result->charCount = 0;
    return 0;
}

#ifndef FAKE_INCOMPLETE
FAKE_EXPORT int32_t ocrloader_ExtractTextPara() {
    return 0;
}
#endif
FAKE_EXPORT int32_t ocrloader_ExecBitmapToTextImg() {
    return 0;
}
FAKE_EXPORT int32_t ocrloader_ExecRecogOneArea() {
    return 0;
}
