// Word-definition files: keyword groups with their item texts and value patterns read from a
// Shift JIS text file, in the plain form (one part per value) and in the second version, whose
// values may be made of several parts each.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms/extractword/ExtDefFile.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kMalformed = 0x10000;
constexpr int32_t kNoMemory = 0x10001;
constexpr int kLineBytes = 256;

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};

// The categories, length bounds and codes of one part while they are read.
struct PartSpec {
    std::vector<uint8_t> categories;
    int32_t minimum = 1;
    int32_t maximum = -1;
    std::vector<uint16_t> codes;
};

struct Options {
    bool cell = false, tate = false, multi = false;
    int32_t margin = 0;
    bool hasMargin = false;
};

class Reader {
public:
    explicit Reader(FILE* f) : file(f) {
        // Every count is checked against the lines the file still holds before anything is
        // allocated for it.
        for (int c; (c = std::fgetc(f)) != EOF;)
            if (c == '\n') ++linesLeft;
        ++linesLeft;
        std::rewind(f);
    }
    // The next line that begins with an ASCII letter or digit.
    bool significant() {
        for (;;) {
            if (!std::fgets(line, kLineBytes, file)) return false;
            consumed();
            if (std::isalnum(static_cast<unsigned char>(line[0]))) return true;
        }
    }
    bool raw() {
        if (!std::fgets(line, kLineBytes, file)) return false;
        consumed();
        return true;
    }
    // A count of entries that follow, 0 when unreadable or negative; false when the file cannot
    // hold that many more lines.
    bool count(int32_t& n) {
        n = 0;
        if (std::sscanf(line, "%d", &n) != 1 || n < 0) n = 0;
        return n <= linesLeft;
    }
    std::string word() const {
        const char* p = line;
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* e = p;
        while (*e && !std::isspace(static_cast<unsigned char>(*e)))
            ++e;
        return std::string(p, e);
    }
    char line[kLineBytes] = {};

private:
    void consumed() {
        // A line longer than the buffer is read in pieces, each piece counting as a line.
        if (std::strchr(line, '\n')) --linesLeft;
    }
    FILE* file;
    int64_t linesLeft = 0;
};

char* copyText(const std::string& s) {
    char* p = static_cast<char*>(GR_CALLOC(s.size() + 1, 1));
    if (p) std::memcpy(p, s.data(), s.size());
    return p;
}

// The code of a code line: its first character, "*" as 0x2A, every other in full width. 0 when
// the line holds none.
uint16_t codeOf(const std::string& word) {
    uint16_t wide[kLineBytes + 1] = {};
    if (word.empty() || _mbstowcs(wide, word.c_str(), kLineBytes) == 0) return 0;
    uint16_t code = ext_WideToCode(wide[0]);
    // A half-width katakana and its voicing mark make one character.
    if (code >= 0xA6 && code <= 0xDD && (wide[1] == 0xDE || wide[1] == 0xDF))
        code = uint16_t(code << 8 | wide[1]);
    return code == 0x2A ? code : HalfToFull(code);
}

void applyOption(const std::string& token, Options& o) {
    if (token.size() < 4) return;
    const std::string head = token.substr(0, 3);
    const bool on = token[3] == '1';
    if (head == "cel") o.cell = on;
    if (head == "tat") o.tate = on;
    if (head == "mlt") o.multi = on;
    if (head == "mrg") {
        o.margin = std::atoi(token.c_str() + 3);
        o.hasMargin = true;
    }
}

void applyCategory(const std::string& token, PartSpec& part) {
    if (token.size() < 4) return;
    static const char* const kNames[] = {"num", "alp", "per", "hyp", "hrg", "ktk", "kji", "all"};
    const std::string head = token.substr(0, 3);
    for (int c = 0; c < 8; ++c)
        if (head == kNames[c] && token[3] == '1') part.categories.push_back(uint8_t(c + 1));
    if (head == "min") part.minimum = std::max(1, std::atoi(token.c_str() + 3));
    if (head == "max") part.maximum = std::atoi(token.c_str() + 3);
}

// A section: a significant count line and that many raw lines, each handed to take.
template <typename F> int32_t section(Reader& in, F take) {
    int32_t n = 0;
    if (!in.significant() || !in.count(n)) return kMalformed;
    for (int32_t i = 0; i < n; ++i) {
        if (!in.raw()) return kMalformed;
        take(in.word());
    }
    return 0;
}

int32_t readCategories(Reader& in, PartSpec& part) {
    return section(in, [&](const std::string& w) { applyCategory(w, part); });
}
int32_t readCodes(Reader& in, PartSpec& part) {
    return section(in, [&](const std::string& w) {
        if (const uint16_t c = codeOf(w)) part.codes.push_back(c);
    });
}

bool fillPart(EXT_REGULAR_EXP& part, const PartSpec& spec) {
    part.minimum = spec.minimum;
    part.maximum = spec.maximum;
    GR_FREE(part.categories);
    GR_FREE(part.codes);
    part.categories = static_cast<uint8_t*>(GR_CALLOC(spec.categories.size(), 1));
    part.codes = static_cast<uint16_t*>(GR_CALLOC(spec.codes.size(), sizeof(uint16_t)));
    part.categoryCount = part.codeCount = 0;
    if (!part.categories || !part.codes) return false;
    if (!spec.categories.empty())
        std::memcpy(part.categories, spec.categories.data(), spec.categories.size());
    if (!spec.codes.empty()) std::memcpy(part.codes, spec.codes.data(), spec.codes.size() * sizeof(uint16_t));
    part.categoryCount = int32_t(spec.categories.size());
    part.codeCount = int32_t(spec.codes.size());
    return true;
}

void applyOptions(EXT_KEYWORD& g, const Options& o) {
    for (int32_t i = 0; i < g.itemCount; ++i) {
        if (o.tate) g.items[i].tate_flag = 1;
        if (o.multi) g.items[i].multi_flag = 1;
    }
    for (int32_t d = 0; d < g.dataCount; ++d) {
        if (o.cell) g.datas[d].one_cell = 1;
        if (o.hasMargin) g.datas[d].distance_margin = o.margin;
    }
}

int32_t readItems(Reader& in, EXT_KEYWORD& g) {
    int32_t n = 0;
    if (!in.significant() || !in.count(n)) return kMalformed;
    g.items = static_cast<EXT_ITEM_DEF*>(GR_CALLOC(size_t(n), sizeof(EXT_ITEM_DEF)));
    if (!g.items) return kNoMemory;
    for (int32_t i = 0; i < n; ++i) {
        if (!in.raw()) return kMalformed;
        EXT_ITEM_DEF& item = g.items[g.itemCount++];
        item.clique_rate = 1000;
        item.answer_rate = 500;
        if (!(item.keyword = copyText(in.word()))) return kNoMemory;
    }
    return 0;
}

// count data definitions of the group, with parts[d] parts each.
int32_t allocDatas(EXT_KEYWORD& g, int32_t count) {
    g.datas = static_cast<EXT_DATA_DEF*>(GR_CALLOC(size_t(count), sizeof(EXT_DATA_DEF)));
    if (!g.datas) return kNoMemory;
    g.dataCount = count;
    for (int32_t d = 0; d < count; ++d)
        g.datas[d].company_ratio = 500;
    return 0;
}

int32_t allocParts(EXT_DATA_DEF& d, int32_t parts) {
    d.parts = static_cast<EXT_REGULAR_EXP*>(GR_CALLOC(size_t(parts), sizeof(EXT_REGULAR_EXP)));
    if (!d.parts) return kNoMemory;
    d.partCount = uint32_t(parts);
    for (int32_t p = 0; p < parts; ++p) {
        d.parts[p].minimum = 1;
        d.parts[p].maximum = -1;
    }
    return 0;
}

int32_t readGroupV1(Reader& in, EXT_KEYWORD& g) {
    if (!in.significant()) return kMalformed;
    int32_t e = readItems(in, g);
    if (e) return e;
    int32_t n = 0;
    if (!in.significant() || !in.count(n)) return kMalformed;
    if ((e = allocDatas(g, n))) return e;
    for (int32_t d = 0; d < n; ++d) {
        if (!in.raw()) return kMalformed;
        if ((e = allocParts(g.datas[d], 1))) return e;
        if (!(g.datas[d].parts[0].pattern = copyText(in.word()))) return kNoMemory;
    }
    Options o;
    e = section(in, [&](const std::string& w) {
        applyOption(w, o);
        applyOptions(g, o);
    });
    if (e) return e;
    PartSpec spec;
    if ((e = readCategories(in, spec)) || (e = readCodes(in, spec))) return e;
    for (int32_t d = 0; d < g.dataCount; ++d)
        if (!fillPart(g.datas[d].parts[0], spec)) return kNoMemory;
    return 0;
}

int32_t readGroupV2(Reader& in, EXT_KEYWORD& g) {
    if (!in.significant()) return kMalformed;
    int32_t e = readItems(in, g);
    if (e) return e;
    Options o;
    if ((e = section(in, [&](const std::string& w) { applyOption(w, o); }))) return e;
    if (!in.significant()) return kMalformed;
    const bool hier = in.line[0] == 'h';
    if (hier) in.line[0] = ' ';
    int32_t n = 0;
    if (!in.count(n)) return kMalformed;
    if ((e = allocDatas(g, n))) return e;
    if (n == 0) {
        const auto skip = [](const std::string&) {};
        if ((e = section(in, skip)) || (e = section(in, skip))) return e;
    } else if (hier) {
        for (int32_t d = 0; d < n; ++d) {
            int32_t parts = 0;
            if (!in.significant() || !in.count(parts)) return kMalformed;
            if ((e = allocParts(g.datas[d], parts))) return e;
            for (int32_t p = 0; p < parts; ++p) {
                if (!in.raw()) return kMalformed;
                EXT_REGULAR_EXP& part = g.datas[d].parts[p];
                if (!(part.pattern = copyText(in.word()))) return kNoMemory;
                PartSpec spec;
                if ((e = readCategories(in, spec)) || (e = readCodes(in, spec))) return e;
                if (!fillPart(part, spec)) return kNoMemory;
            }
        }
    } else {
        for (int32_t d = 0; d < n; ++d) {
            if (!in.raw()) return kMalformed;
            if ((e = allocParts(g.datas[d], 1))) return e;
            if (!(g.datas[d].parts[0].pattern = copyText(in.word()))) return kNoMemory;
        }
        PartSpec spec;
        if ((e = readCategories(in, spec)) || (e = readCodes(in, spec))) return e;
        for (int32_t d = 0; d < n; ++d)
            if (!fillPart(g.datas[d].parts[0], spec)) return kNoMemory;
    }
    applyOptions(g, o);
    return 0;
}

bool isVersionLine(const char* line) {
    return line[0] == 'V' || line[0] == 'v';
}

int32_t readGroups(Reader& in, bool v2, EXT_KEYWORD** groups, int32_t* count) {
    int32_t g = 0;
    if (!in.count(g) || g < 1) return kMalformed;
    *groups = static_cast<EXT_KEYWORD*>(GR_CALLOC(size_t(g), sizeof(EXT_KEYWORD)));
    if (!*groups) return kNoMemory;
    *count = g;
    for (int32_t i = 0; i < g; ++i)
        if (const int32_t e = v2 ? readGroupV2(in, (*groups)[i]) : readGroupV1(in, (*groups)[i])) return e;
    return 0;
}

} // namespace

extern "C" {

int32_t ext_ReadExtractWordV2(const char* path, EXT_KEYWORD** groups, int32_t* count) {
    *groups = nullptr;
    *count = 0;
    std::unique_ptr<FILE, FileCloser> f(path ? std::fopen(path, "rb") : nullptr);
    if (!f) return kMalformed;
    Reader in(f.get());
    if (!in.significant()) return kMalformed;
    if (isVersionLine(in.line)) {
        if (std::atoi(in.line + 1) != 2) return kMalformed;
    }
    // The group count follows the version line (or a first line taken as a comment).
    if (!in.significant()) return kMalformed;
    return readGroups(in, true, groups, count);
}

int32_t ext_ReadExtractWord(const char* path, EXT_KEYWORD** groups, int32_t* count) {
    *groups = nullptr;
    *count = 0;
    std::unique_ptr<FILE, FileCloser> f(path ? std::fopen(path, "rb") : nullptr);
    if (!f) return kMalformed;
    Reader in(f.get());
    if (!in.significant()) return kMalformed;
    if (isVersionLine(in.line)) {
        if (std::atoi(in.line + 1) != 2) return kMalformed;
        f.reset();
        return ext_ReadExtractWordV2(path, groups, count);
    }
    return readGroups(in, false, groups, count);
}

} // extern "C"
