// Readings of names and company names on business cards, asked of the name-card libraries beside the
// wrapper, and their lines on the card's block.
#include "Cards.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace ocrhub {

namespace {

constexpr const char kJpComLibrary[] = "/libNMlibJpCom.so";
constexpr const char kJpNamLibrary[] = "/libNMlibJpNam.so";
constexpr const char kCnOperLibrary[] = "/libNMlibCNOper.so";

// Each wide character is taken as a whole code point, and one above U+FFFF is split into a
// surrogate pair. U+20BB7 less 0x10000 is 0x10BB7: its upper bits 0x42 give 0xD842, its low ten
// bits 0x3B7 give 0xDFB7. Null reads as an empty text.
std::u16string ToUtf16(const wchar_t* s) {
    std::u16string out;
    for (; s != nullptr && *s != 0; ++s) {
        const uint32_t c = uint32_t(*s);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            // No character lies above 0x10FFFF, so such a value becomes the replacement character
            // U+FFFD; the bare cast would keep its low 16 bits and yield an unrelated character.
            out += char16_t(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return out;
}

// The inverse of ToUtf16: 0xD842 and 0xDFB7 give 0x10000 + (0x42 << 10) + 0x3B7, which is U+20BB7.
// A surrogate without its partner is passed on as a single value.
std::wstring FromUtf16(const char16_t* s) {
    std::wstring out;
    for (; s != nullptr && *s != 0; ++s) {
        const char16_t c = *s;
        // Looking at s[1] stays inside the text: *s is not zero here, so the next unit is at worst
        // the terminator.
        if (c >= 0xD800 && c < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
            out += wchar_t(0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(s[1]) - 0xDC00));
            ++s;
        } else {
            out += wchar_t(c);
        }
    }
    return out;
}

// The wide text with the punctuation the dictionaries are keyed by; null when it cannot be made.
std::wstring Exchanged(const wchar_t* name, bool* ok) {
    std::wstring out(std::wcslen(name) + 1, L'\0');
    *ok = ExchangeKanaChar(name, out.data()) == 0;
    // The string was made longer than the text in it, so it is cut at the first zero; otherwise
    // its size would count the zeros behind the text.
    out.resize(std::wcslen(out.c_str()));
    return out;
}

// A library of the wrapper's folder, opened now and bound at once, with its own symbols.
void* OpenCompanion(const char* file, int mode) {
    // Without a path dlopen is not called, because dlopen of a null name hands back the main
    // program instead of failing.
    const std::string* path = getFilePath_OC(file);
    return path != nullptr ? ::dlopen(path->c_str(), mode) : nullptr;
}

} // namespace

// Opens the library, binds its three functions, starts it, exchanges the punctuation and searches;
// a failure at any of these steps is logged and gives null. This library speaks UTF-16, hence the
// conversion both ways, while the one behind getJPNameYomi takes wide text as it is.
const wchar_t* getJPComYomi(const wchar_t* name) {
    const char* fn = "getJPComYomi";
    if (name == nullptr) {
        ErrorLog(fn, 0, "parameter check error!");
        return nullptr;
    }
    void* lib = OpenCompanion(kJpComLibrary, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        ErrorLog(fn, 0, "comlib is null!");
        return nullptr;
    }
    auto init = reinterpret_cast<int (*)()>(::dlsym(lib, "initLibrary"));
    auto release = reinterpret_cast<int (*)()>(::dlsym(lib, "freeLibrary"));
    auto search =
        reinterpret_cast<int (*)(const char16_t*, char16_t**)>(::dlsym(lib, "cname_search_cname2cyomi"));
    if (init == nullptr || release == nullptr || search == nullptr) {
        ::dlclose(lib);
        ErrorLog(fn, 0, "dlsym failed!");
        return nullptr;
    }
    if (const int rc = init(); rc != 0) {
        ::dlclose(lib);
        ErrorLog(fn, rc, "initL() failed!");
        return nullptr;
    }
    bool ok = false;
    const std::wstring exchanged = Exchanged(name, &ok);
    if (!ok) {
        ::dlclose(lib);
        ErrorLog(fn, -1, "ExchangeKanaChar failed!");
        return nullptr;
    }
    // The search hands back memory that is released here with free, on the failing path too.
    // Starting from null makes that free harmless when nothing was allocated.
    char16_t* reading = nullptr;
    const std::u16string asked = ToUtf16(exchanged.c_str());
    if (const int rc = search(asked.c_str(), &reading); rc != 0) {
        std::free(reading);
        ::dlclose(lib);
        ErrorLog(fn, rc, "convert() failed!");
        return nullptr;
    }
    // FromUtf16 builds its own string, so the library's memory can be freed right after. A search
    // that succeeds without a reading gives null and logs nothing.
    const wchar_t* out = reading != nullptr ? KeepWide(FromUtf16(reading)) : nullptr;
    std::free(reading);
    release();
    return out;
}

const wchar_t* getJPNameYomi(const wchar_t* name, const wchar_t** family, const wchar_t** given) {
    const char* fn = "getJPNameYomi";
    // Both outputs are optional and are cleared before the first check, so a caller finds null
    // rather than an old value after a failure.
    if (family != nullptr) *family = nullptr;
    if (given != nullptr) *given = nullptr;
    if (name == nullptr) {
        ErrorLog(fn, 0, "parameter check error!");
        return nullptr;
    }
    void* lib = OpenCompanion(kJpNamLibrary, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        ErrorLog(fn, 0, "comlib is null!");
        return nullptr;
    }
    auto init = reinterpret_cast<int (*)()>(::dlsym(lib, "initLibrary"));
    auto release = reinterpret_cast<int (*)()>(::dlsym(lib, "freeLibrary"));
    auto search = reinterpret_cast<int (*)(const wchar_t*, wchar_t**, wchar_t**, wchar_t**)>(
        ::dlsym(lib, "searchNameYomi"));
    if (init == nullptr || release == nullptr || search == nullptr) {
        ::dlclose(lib);
        ErrorLog(fn, 0, "dlsym failed!");
        return nullptr;
    }
    if (const int rc = init(); rc != 0) {
        ::dlclose(lib);
        ErrorLog(fn, rc, "initL() failed!");
        return nullptr;
    }
    bool ok = false;
    const std::wstring exchanged = Exchanged(name, &ok);
    if (!ok) {
        ::dlclose(lib);
        ErrorLog(fn, -1, "ExchangeKanaChar failed!");
        return nullptr;
    }
    wchar_t *reading = nullptr, *familyPart = nullptr, *givenPart = nullptr;
    const int rc = search(exchanged.c_str(), &reading, &familyPart, &givenPart);
    // A part may be missing on its own; null is passed through because a string must not be built
    // from a null pointer.
    auto keep = [](wchar_t* s) -> const wchar_t* { return s != nullptr ? KeepWide(s) : nullptr; };
    const wchar_t* out = rc == 0 ? keep(reading) : nullptr;
    // The parts are kept before the frees below, since they are read from the library's own
    // memory.
    if (rc == 0) {
        if (family != nullptr) *family = keep(familyPart);
        if (given != nullptr) *given = keep(givenPart);
    }
    std::free(reading);
    std::free(familyPart);
    std::free(givenPart);
    // The failure is handled only after the frees, so that the three buffers are released on both
    // outcomes.
    if (rc != 0) {
        ::dlclose(lib);
        ErrorLog(fn, rc, "convert() failed!");
        return nullptr;
    }
    release();
    return out;
}

const wchar_t* getCNYomi(const wchar_t* name, int variant) {
    // The reading is returned in this one buffer and not through KeepWide, so the next search
    // overwrites it: copy the text before asking again.
    static wchar_t buffer[1024];
    if (name == nullptr || (variant != 0 && variant != 1)) {
        ErrorLog("getCNYomi", 0, "wcharValue is null!");
        return nullptr;
    }
    void* lib = OpenCompanion(kCnOperLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (lib == nullptr) {
        std::printf("dlopen err:%s\n", ::dlerror());
        return nullptr;
    }
    auto kana = reinterpret_cast<int (*)(const wchar_t*, wchar_t*, const wchar_t*, uint8_t, int)>(
        ::dlsym(lib, "GetKanaCN"));
    if (kana == nullptr) {
        std::printf("dlsym err:%s\n", ::dlerror());
        return nullptr;
    }
    // Success is 1 here, unlike the Japanese searches, where it is 0.
    if (kana(name, buffer, L" ", 1, variant) == 1) return buffer;
    ErrorLog("getCNYomi", 0, "get CN Kana failed");
    return nullptr;
}

int32_t GetCHCountry(const wchar_t* address) {
    if (address == nullptr) {
        ErrorLog("GetCHCountry", 0, "strname is null!");
        return -1;
    }
    void* lib = OpenCompanion(kCnOperLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (lib == nullptr) {
        std::printf("dlopen err:%s\n", ::dlerror());
        return -1;
    }
    auto judge = reinterpret_cast<int (*)(const wchar_t*)>(::dlsym(lib, "JudgeCountryIdByAddr_CN"));
    if (judge == nullptr) {
        std::printf("dlsym err:%s\n", ::dlerror());
        return 0;
    }
    const int id = judge(address);
    // The library's own -1 is logged and still returned, so it looks to the caller like a null
    // address.
    if (id == -1) ErrorLog("GetCHCountry", 0, "JudgeCNCountry failed!");
    return id;
}

const wchar_t* filterCompanyNameForKana(const wchar_t* name) {
    if (name == nullptr) {
        ErrorLog("filterCompanyNameForKana", 0, "wcharValue is null!");
        return nullptr;
    }
    static const wchar_t* const kLegalForms[] = {
        L"株式会社", L"有限会社",     L"相互会社",     L"財団法人", L"医療法人",     L"社団法人",
        L"学校法人", L"社会福祉法人", L"社団医療法人", L"監査法人", L"職業訓練法人", L"宗教法人"};
    std::wstring s = name;
    for (const wchar_t* word : kLegalForms) {
        const size_t n = std::wcslen(word);
        // After a cut the search goes on at the same position, where the following text has moved
        // up, so a form repeated back to back is found too.
        for (size_t at = s.find(word); at != std::wstring::npos; at = s.find(word, at))
            s.erase(at, n);
    }
    return KeepWide(std::move(s));
}

// Appends one line holding its own copy of the reading, so the caller may overwrite or release the
// text afterwards, as happens with the buffer of getCNYomi.
int32_t AddYomiToBlock(const wchar_t* reading, int32_t type, BLOCK_INFO* block) {
    const char* fn = "AddYomiToBlock";
    TraceLog(fn, 0);
    auto done = [&](int32_t rc) {
        TraceLog(fn, 1);
        return rc;
    };
    if (reading == nullptr || block == nullptr) {
        ErrorLog(fn, 1, "Param Error");
        return done(WRP_ERR_ARGUMENT);
    }
    if (reading[0] == 0) {
        ErrorLog(fn, 0, "Get Vendor's yomi failed.");
        ErrorLog(fn, 0, "error [catch] - AddNameAndComYomiToBlock()");
        return done(WRP_ERR_MEMORY);
    }
    const size_t n = std::wcslen(reading);
    // The extra zeroed element is the terminator, which the copy of n characters below does not
    // bring along.
    auto* copy = static_cast<wchar_t*>(std::calloc(n + 1, sizeof(wchar_t)));
    if (copy == nullptr) {
        ErrorLog(fn, 0, "error - Memory Alloc Error");
        ErrorLog(fn, 0, "error [catch] - AddNameAndComYomiToBlock()");
        return done(WRP_ERR_MEMORY);
    }
    std::wmemcpy(copy, reading, n);
    _OcrLineResults line{};
    line.type = type;
    line.text = copy;
    // The line holds a bare pointer, so when push_back throws nothing else would free the copy.
    // Once the line is in the block, the copy must stay alive.
    try {
        block->lines.push_back(line);
    } catch (...) {
        std::free(copy);
        ErrorLog(fn, 0, "error [catch] - AddNameAndComYomiToBlock()");
        return done(WRP_ERR_MEMORY);
    }
    return done(WRP_OK);
}

} // namespace ocrhub
