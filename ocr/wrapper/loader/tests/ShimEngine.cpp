// The engine as the loader opens it: a library that carries the real engine (every entry it has is
// the real one) and answers the page recognition and its release, which the engine does not have
// yet, with a scripted layout of one text domain and two characters. It also records the start-up
// calls it passes on.
#include "ShimEngine.h"

#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

// Stands between a caller and the real engine under the same exported names. Start-up entries
// record their arguments in one shared script and then either answer from it, when fakeStart is
// set, or forward to the real entry looked up by name. Page recognition never forwards: it records
// the page and builds a small heap layout, which the release entry here takes apart again. Tests
// set the answers before the call and read the records after it.
#define SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

ShimEngineScript g_script;

// The real engine's own entry of that name.
template <typename Fn> Fn Next(const char* name) {
    // The static belongs to each instantiation, so the library is opened once per function
    // signature, not once per call. RTLD_LOCAL keeps the real engine's symbols, which share these
    // names, out of global lookup.
    static void* real = dlopen(SHIM_REAL_ENGINE, RTLD_NOW | RTLD_LOCAL);
    return reinterpret_cast<Fn>(real != nullptr ? dlsym(real, name) : nullptr);
}

} // namespace

SHIM_EXPORT ShimEngineScript* shimEngineScript() {
    return &g_script;
}

SHIM_EXPORT uint32_t vumo_ocr_init_globalization(const char* codePage, const VUMOOCR_INITPARAM* options,
                                                 VUMOOCR_DICINFO dictionaries) {
    ++g_script.startCalls;
    g_script.codePage = codePage != nullptr ? codePage : "";
    // Reads the set as ten adjacent path pointers from EVEC_FILE on, so the loop depends on that
    // member order and count.
    const char* const* paths = &dictionaries.EVEC_FILE;
    g_script.namedPaths = 0;
    for (int i = 0; i < 10; ++i)
        g_script.namedPaths += paths[i] != nullptr ? 1 : 0;
    // Tested after the recording, so a faked start still leaves its code page and path count.
    if (g_script.fakeStart) return g_script.startAnswer;
    return Next<decltype(&vumo_ocr_init_globalization)>("vumo_ocr_init_globalization")(codePage, options,
                                                                                       dictionaries);
}

SHIM_EXPORT uint32_t vumo_ocr_end(void) {
    if (g_script.fakeStart) return 0;
    return Next<decltype(&vumo_ocr_end)>("vumo_ocr_end")();
}

SHIM_EXPORT uint32_t vumo_ocr_init_bigram(const char* forward, const char* inverse, const char* third) {
    ++g_script.bigramCalls;
    g_script.bigramInverse = inverse != nullptr;
    if (g_script.fakeStart) return 0;
    return Next<decltype(&vumo_ocr_init_bigram)>("vumo_ocr_init_bigram")(forward, inverse, third);
}

SHIM_EXPORT uint32_t vumo_ocr_init_mqdf(const char* path) {
    if (g_script.fakeStart) return 0;
    return Next<decltype(&vumo_ocr_init_mqdf)>("vumo_ocr_init_mqdf")(path);
}

SHIM_EXPORT void vumo_ocr_set_engine_param(const char* name, const char* value) {
    g_script.params.emplace_back(name != nullptr ? name : "", value != nullptr ? value : "");
    // Forwarded even under fakeStart, unlike the start-up entries, so this call needs the real
    // library.
    Next<decltype(&vumo_ocr_set_engine_param)>("vumo_ocr_set_engine_param")(name, value);
}

SHIM_EXPORT uint32_t vumo_ocr_segment_color_recognition(const VUMOOCR_PAGE* page,
                                                        VUMOOCR_RECOGNIZE_PARAM param,
                                                        VUMOOCR_LAYOUT_STRUCTURE** out) {
    ++g_script.pageCalls;
    const BITMAPINFOHEADER& h = page->bitmap->bitmapInfo->bmiHeader;
    g_script.pageWidth = h.biWidth;
    g_script.pageHeight = h.biHeight;
    g_script.pageResolution = page->bitmap->resolution;
    g_script.dictionaryType = param.dictionaryType;
    // Bitmap rows are padded to four bytes: 10 pixels of 24 bits give (240 + 31) / 32 = 8 words,
    // or 32 bytes.
    const size_t row = size_t((h.biWidth * h.biBitCount + 31) / 32) * 4;
    // Below 24 bits a full palette is assumed: at 8 bits, 256 entries of 4 bytes put the pixels 40
    // + 1024 bytes in.
    const uint32_t palette = h.biBitCount < 24 ? (1u << h.biBitCount) : 0;
    const auto* bits = reinterpret_cast<const uint8_t*>(page->bitmap->bitmapInfo) + 40 + palette * 4;
    // Copied, so the record outlives the caller's bitmap.
    g_script.firstRow.assign(bits, bits + row);
    // A scripted failure leaves *out untouched, with the page already recorded.
    if (g_script.pageAnswer != 0) return g_script.pageAnswer;
    auto* layout = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(std::calloc(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    auto* root = static_cast<tagCellColor*>(std::calloc(1, sizeof(tagCellColor)));
    auto* domain = static_cast<tagDomainColor*>(std::calloc(1, sizeof(tagDomainColor)));
    layout->root = root;
    layout->domains = static_cast<tagDomainColor**>(std::calloc(1, sizeof(tagDomainColor*)));
    layout->domains[0] = domain;
    layout->domainCount = 1;
    domain->owner = root;
    domain->area = VUMOOCR_AREA{1, 2, uint16_t(h.biWidth - 2), uint16_t(h.biHeight - 2)};
    domain->chars = static_cast<tagCharColor**>(std::calloc(2, sizeof(tagCharColor*)));
    domain->charCount = 2;
    const uint16_t codes[2] = {0x82A0, 10};
    for (int i = 0; i < 2; ++i) {
        auto* c = static_cast<tagCharColor*>(std::calloc(1, sizeof(tagCharColor)));
        c->owner = domain;
        c->code = codes[i];
        // Both characters get the same scripted rectangle.
        c->imageArea = VUMOOCR_AREA{g_script.charRect[0], g_script.charRect[1], g_script.charRect[2],
                                    g_script.charRect[3]};
        c->recogArea = c->imageArea;
        domain->chars[i] = c;
    }
    *out = layout;
    return 0;
}

// Fits only the layout built above: one domain, each block allocated separately. Children go
// before the blocks that point to them, and a null layout is not counted as a release.
SHIM_EXPORT void vumo_ocr_free_document_structure(VUMOOCR_LAYOUT_STRUCTURE* layout, void*) {
    if (layout == nullptr) return;
    ++g_script.engineFrees;
    tagDomainColor* d = layout->domains[0];
    for (uint32_t i = 0; i < d->charCount; ++i)
        std::free(d->chars[i]);
    std::free(d->chars);
    std::free(d);
    std::free(layout->domains);
    std::free(layout->root);
    std::free(layout);
}
