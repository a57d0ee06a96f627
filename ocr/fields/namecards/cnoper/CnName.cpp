// Chinese names: splitting into family and given name, and readings through the pinyin library.
#include "CnOper.h"

#include "DicFile.h"
#include "qv/Paths.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr size_t kNameLength = 1024;
constexpr size_t kLongestName = 128; // longer names are read as their first 127 characters
constexpr size_t kLongestPart = 64;  // of a composed name
constexpr size_t kCardName = 64;     // units of the card's name read
constexpr size_t kCardArea = 132;    // units of a rewritten card field
constexpr size_t kCardCompany = 264; // units of the card's company name read
constexpr size_t kCompanyReading = 128;

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\u3000';
}

std::wstring trimmed(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

void store(wchar_t* field, const std::wstring& text) {
    const size_t n = std::min(text.size(), kNameLength - 1);
    std::wmemcpy(field, text.data(), n);
    field[n] = 0;
}

// A dictionary of the library's resource folder as a file-system path, or empty.
std::string dictionaryPath(const char* name) {
    std::string folder = qv::paths::resourceDir("NMlibCNOper");
    if (folder.empty()) return {};
    if (folder.back() == '/') folder.pop_back();
    const std::string path = folder + "/" + name;
    return path.size() < kNameLength ? path : std::string();
}

int languageMode(int languageNumber) {
    return languageNumber == 3 ? 0 : 1;
}

void writeCardField(char16_t* area, size_t size, const wchar_t* text, size_t limit) {
    std::memset(area, 0, size * sizeof(char16_t));
    for (size_t i = 0; i < limit && i < size && text[i] != 0; ++i)
        area[i] = static_cast<char16_t>(text[i]);
}

std::wstring cardText(const char16_t* field, size_t limit) {
    std::wstring out;
    for (size_t i = 0; i < limit && field[i] != 0; ++i)
        out.push_back(static_cast<wchar_t>(field[i]));
    return out;
}

} // namespace

extern "C" int LoadPinLib(void** handle, NMCN_PINYIN_FUNCTIONS* functions) {
    if (handle == nullptr || functions == nullptr) return -2;
    *handle = nullptr;
    functions->GetCNPinYin = nullptr;
    wchar_t folder[1024];
    char path[1024];
    if (!GetDllFolder(folder) ||
        cm_wcstombs(path, (std::wstring(folder) + L"/libNMlibCNPinyin.so").c_str(), sizeof(path)) != 0)
        return -2;
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Only a failure has a loader text to show.
        std::printf("%s\n", dlerror());
        return -2;
    }
    auto* function = reinterpret_cast<GetCNPinYinFunction>(dlsym(library, "GetCNPinYin"));
    if (function == nullptr) {
        std::printf("%s\n", dlerror());
        dlclose(library);
        return -2;
    }
    *handle = library;
    functions->GetCNPinYin = function;
    return 0;
}

extern "C" int GetKanaCN(const wchar_t* name, wchar_t* out, const wchar_t* separator, uint8_t refineSurname,
                         int mode) {
    if (name == nullptr || out == nullptr) return 0;
    out[0] = 0;
    if (separator == nullptr) return 0;
    if (name[0] == 0) return 1;
    std::wstring text = name;
    if (text.size() > kLongestName) text.resize(kLongestName - 1);

    void* library = nullptr;
    NMCN_PINYIN_FUNCTIONS functions{};
    if (LoadPinLib(&library, &functions) != 0) return 0;
    const int read = functions.GetCNPinYin(text.c_str(), out, separator, mode);
    dlclose(library);
    if (read == 0) return 0;
    if (refineSurname == 0) return 1;

    const std::string path = dictionaryPath("CnSeiKana.dic");
    if (path.empty()) return 1;
    CDicFile dic;
    if (!dic.Open(path.c_str())) return 1;
    dic.SetNeedSkipHead(true);
    DIC_ITEM* line = nullptr;
    int fields = 0;
    size_t surname = 0;
    if (dic.Find(text.substr(0, 2).c_str(), &line, &fields, ARR_COMMA, true)) {
        surname = text.size() == 1 ? 1 : 2;
    } else if (dic.Find(text.substr(0, 1).c_str(), &line, &fields, ARR_COMMA, true)) {
        surname = 1;
    } else {
        return 1;
    }
    dic.Close();
    if (fields < 4) {
        std::free(line);
        return 1;
    }
    DIC_ITEM* syllables = nullptr;
    int syllableCount = 0;
    CDicFile::StringTokenByWChar(out, separator, &syllables, &syllableCount);
    const int m = mode >= 0 && mode <= 2 ? mode : 0;
    std::wstring reading;
    for (size_t k = 0; k < surname; ++k) {
        const int field = m + 1 + static_cast<int>(k);
        if (field < fields) reading += line[field].wszItem;
        reading += separator;
    }
    for (int s = static_cast<int>(surname); s < syllableCount; ++s) {
        reading += syllables[s].wszItem;
        if (s + 1 < syllableCount) reading += separator;
    }
    std::free(line);
    std::free(syllables);
    reading.resize(std::min(reading.size(), kNameLength - 1));
    std::wmemcpy(out, reading.c_str(), reading.size() + 1);
    return 1;
}

extern "C" int SpliteName_CN(NMCN_NAME* name) {
    if (name == nullptr) return 0;
    name->family[0] = name->given[0] = 0;
    name->full[kNameLength - 1] = 0;
    std::wstring full = trimmed(name->full);
    if (full.empty()) return 1;
    if (full.size() == 1) {
        store(name->family, full);
        return 1;
    }
    if (full.size() == 2) {
        store(name->family, full.substr(0, 1));
        store(name->given, full.substr(1));
        return 1;
    }
    for (wchar_t& c : full)
        if (c == L'\u3000') c = L' ';
    const size_t space = full.find(L' ');
    if (space != std::wstring::npos) {
        store(name->family, trimmed(full.substr(0, space)));
        store(name->given, trimmed(full.substr(space + 1)));
        return 1;
    }
    const std::string path = dictionaryPath("CnSei.dic");
    CDicFile dic;
    if (path.empty() || !dic.Open(path.c_str())) return 0;
    dic.SetNeedSkipHead(true);
    const size_t family = dic.Find(full.substr(0, 2).c_str()) ? 2 : 1;
    dic.Close();
    store(name->family, full.substr(0, family));
    store(name->given, full.substr(family));
    return 1;
}

extern "C" int SpliteNameKana_CN(NMCN_NAME* name, int familyLength) {
    if (name == nullptr) return 0;
    name->family[0] = name->given[0] = 0;
    name->full[kNameLength - 1] = 0;
    std::wstring reading = trimmed(name->full);
    if (reading.empty()) return 1;
    if (reading.size() == 1) {
        store(name->family, reading);
        return 1;
    }
    if (reading.size() == 2) return 1;
    if (familyLength < 1) {
        store(name->family, reading);
        return 1;
    }
    for (wchar_t& c : reading)
        if (c == L'\u3000') c = L' ';
    // The start of the n-th run of spaces, or of the first when there are fewer.
    size_t cut = std::wstring::npos, first = std::wstring::npos;
    int runs = 0;
    for (size_t i = 0; i < reading.size(); ++i) {
        if (reading[i] != L' ' || (i > 0 && reading[i - 1] == L' ')) continue;
        if (first == std::wstring::npos) first = i;
        if (++runs == familyLength) {
            cut = i;
            break;
        }
    }
    if (cut == std::wstring::npos) cut = first;
    if (cut == std::wstring::npos) {
        store(name->family, reading);
        return 1;
    }
    store(name->family, trimmed(reading.substr(0, cut)));
    store(name->given, trimmed(reading.substr(cut + 1)));
    return 1;
}

extern "C" wchar_t* ComposeNameString(const NMCN_NAME* name) {
    if (name == nullptr) return nullptr;
    const std::wstring family(name->family, wcsnlen(name->family, kLongestPart));
    const std::wstring given(name->given, wcsnlen(name->given, kLongestPart));
    const std::wstring text = family.empty() ? given : family + L" " + given;
    auto* out = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    if (out != nullptr) std::wmemcpy(out, text.c_str(), text.size());
    return out;
}

extern "C" bool ChineseSpliteName(NMCN_CARD* card, int languageNumber) {
    if (card == nullptr || card->name[0] == 0) return false;
    auto* name = static_cast<NMCN_NAME*>(std::calloc(1, sizeof(NMCN_NAME)));
    if (name == nullptr) return false;
    store(name->full, cardText(card->name, kCardName));
    bool ok = SpliteName_CN(name) != 0;
    wchar_t* composed = ok ? ComposeNameString(name) : nullptr;
    if (ok && composed != nullptr && composed[0] != 0) {
        writeCardField(card->name, kCardArea, composed, kCardArea);
        auto* reading = static_cast<wchar_t*>(std::calloc(kNameLength, sizeof(wchar_t)));
        ok = reading != nullptr && GetKanaCN(composed, reading, L" ", 1, languageMode(languageNumber)) == 1;
        if (ok) {
            const int family = static_cast<int>(std::min(std::wcslen(name->family), kLongestName));
            store(name->full, reading);
            SpliteNameKana_CN(name, family);
            wchar_t* readingText = ComposeNameString(name);
            if (readingText != nullptr && readingText[0] != 0)
                writeCardField(card->nameReading, kCardArea, readingText, kCardArea);
            std::free(readingText);
        }
        std::free(reading);
    } else if (composed == nullptr) {
        ok = false;
    }
    std::free(composed);
    std::free(name);
    return ok;
}

extern "C" void ChineseCompanyNameYomi(NMCN_CARD* card, int languageNumber) {
    if (card == nullptr || card->company[0] == 0) return;
    const std::wstring company = cardText(card->company, kCardCompany);
    wchar_t reading[kNameLength];
    if (GetKanaCN(company.c_str(), reading, L" ", 1, languageMode(languageNumber)) == 1 && reading[0] != 0)
        writeCardField(card->companyReading, kCardArea, reading, kCompanyReading);
}
