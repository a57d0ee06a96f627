// The binding of the bigram library and the character functions around the bigram checks.
#include "ExtractTitle.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

// Binds the bigram library at run time and prepares characters for its lookups. LoadBigramModule
// builds the library's path from the folder getModulePath reports and fills m_bigram through
// bindBigramModule; UnloadBigramModule is called before each new load. The character functions
// read one multibyte character under the language's code page: CharToShort gives its 16-bit code,
// IsBigramChar tells whether it takes part, and CheckExcludeChars looks up an ordered pair of
// codes.
constexpr const char* kBigramLibrary = "libKELVABIGRM.so";

bool isWordByte(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

} // namespace

bool bindBigramModule(const std::string& file, BigramModule& module) {
    // Cleared before anything can fail, so a false return leaves an empty module. A handle still
    // held here would be lost; unbind first.
    module = BigramModule{};
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::printf("BIGRAMモジュールロード失敗\n");
        return false;
    }
    BigramModule found;
    found.handle = handle;
    found.end = reinterpret_cast<int32_t (*)()>(dlsym(handle, "vumo_ocr_end_bigram2"));
    found.setLanguage = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(handle, "setBigramLanguage"));
    found.probability =
        reinterpret_cast<double (*)(uint32_t, uint32_t)>(dlsym(handle, "getBigramProbability"));
    found.inverseProbability =
        reinterpret_cast<double (*)(uint32_t, uint32_t)>(dlsym(handle, "getInvBigramProbability"));
    // All four functions are required; a library lacking one is closed again and the caller's
    // module stays empty.
    if (found.end == nullptr || found.setLanguage == nullptr || found.probability == nullptr ||
        found.inverseProbability == nullptr) {
        if (found.end != nullptr) found.end();
        dlclose(handle);
        std::printf("BIGRAMモジュール関数アドレス取得失敗\n");
        return false;
    }
    module = found;
    return true;
}

void unbindBigramModule(BigramModule& module) {
    if (module.handle != nullptr) {
        // Must run before dlclose, which may unmap the function's code.
        if (module.end != nullptr) module.end();
        dlclose(module.handle);
    }
    module = BigramModule{};
}

void CExtractTitle::LoadBigramModule() {
    // A binding left from an earlier language is closed first, so a handle is never lost.
    UnloadBigramModule();
    char path[256] = {};
    getModulePath(nullptr, path, sizeof(path));
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::printf("BIGRAMモジュールパス生成失敗\n");
        return;
    }
    // Cuts after the last slash and keeps it, so "/a/b/x.so" becomes "/a/b/" and the library name
    // can be appended directly.
    slash[1] = '\0';
    bindBigramModule(std::string(path) + kBigramLibrary, m_bigram);
}

int16_t CharToShort(const char* character, int languageId) {
    if (character == nullptr) return 0;
    const auto b = static_cast<unsigned char>(character[0]);
    // The second byte is read only when the first is not the terminator, so an empty string is not
    // overrun.
    const auto t = static_cast<unsigned char>(b != 0 ? character[1] : 0);
    const int codePage = getcodepage(languageId);
    unsigned int code = b;
    if (codePage == 949) {
        // Under the Korean code page both width conversions return their argument.
        if (isWordByte(b))
            code = mbbtombcOfCodePage(codePage, b);
        else if (b >= 0xA1 && b <= 0xFD)
            code = mbctombbOfCodePage(codePage, b * 256u + t);
    } else {
        if (isWordByte(b) || (b >= 0xA1 && b <= 0xDF))
            code = mbbtombcOfCodePage(codePage, b);
        else if (b == 0x82 && t >= 0x4F && t <= 0x58)
            code = mbctombbOfCodePage(codePage, b * 256u + t);
        else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFB))
            code = b * 256u + t;
    }
    // Codes from 0x8000 up come out negative: 0x889F returns -30561. Cast to uint16_t before
    // comparing with a code.
    return static_cast<int16_t>(code);
}

bool IsBigramChar(const char* character, int languageId) {
    if (character == nullptr) return false;
    const auto b = static_cast<unsigned char>(character[0]);
    const auto t = static_cast<unsigned char>(b != 0 ? character[1] : 0);
    const int codePage = getcodepage(languageId);
    if (codePage == 949) {
        if ((b & 0x80) == 0 && b != 0x20) return false;
        const unsigned int code = b * 256u + t;
        return !((code >= 0xA1A1 && code <= 0xA3FE) || (code >= 0xA5A1 && code <= 0xACF1) ||
                 (code >= 0xCAA0 && code <= 0xFDFE));
    }
    if (b < 0x80) return false;
    // A high byte that does not start a two-byte character counts at once; a two-byte one counts
    // only if its narrowed code is not below 128.
    if (CharNextExA(codePage, character) != character + 2) return true;
    return mbctombbOfCodePage(codePage, b * 256u + t) >= 128;
}

bool CheckExcludeChars(uint16_t first, uint16_t second,
                       const std::map<uint16_t, std::set<uint16_t>>& exclusions) {
    const auto it = exclusions.find(first);
    return it != exclusions.end() && it->second.count(second) != 0;
}
