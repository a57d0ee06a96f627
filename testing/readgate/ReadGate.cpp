// The stand-in for the outside OCR-control library (libReadGate.so), shared by every test that
// binds it. It records each call to the file of QV_TEST_READGATE_RECORD, reports the in-use set of
// QV_TEST_READGATE_INUSE and fails the engines listed in QV_TEST_READGATE_FAIL ("10", "1,10").
//
// The direction code's entries are scripted too:
//  - ExecMuki_OneChar answers the lines of the file of QV_TEST_READGATE_CHARS in turn, one a call:
//    "<code> <distance>" (numbers in C notation: "0x8250 100"), or "fail <status>" to return that
//    status; when the script has run out it answers "nothing recognised" (code 0xFFFF).
//  - ExecMuki_Layout_analisys writes the rotation of QV_TEST_READGATE_ROTATION (degrees, default 0).
// With QV_TEST_READGATE_RECORD_ALL set, SetLangAndEngine records its class mask and engine mode
// as well as its language or engine.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void record(const std::string& line) {
    const char* path = std::getenv("QV_TEST_READGATE_RECORD");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

bool fails(int32_t engine) {
    const char* list = std::getenv("QV_TEST_READGATE_FAIL");
    if (!list) return false;
    const std::string s = std::string(",") + list + ",";
    return s.find("," + std::to_string(engine) + ",") != std::string::npos;
}

struct Answer {
    bool fail;
    uint32_t code;
    uint32_t distance;
};

// The one-character script, read at the first call.
std::vector<Answer>& script() {
    static std::vector<Answer> answers = [] {
        std::vector<Answer> out;
        const char* path = std::getenv("QV_TEST_READGATE_CHARS");
        if (!path) return out;
        std::ifstream in(path);
        std::string a, b;
        while (in >> a >> b) {
            if (a == "fail")
                out.push_back({true, uint32_t(std::strtoul(b.c_str(), nullptr, 0)), 0});
            else
                out.push_back({false, uint32_t(std::strtoul(a.c_str(), nullptr, 0)),
                               uint32_t(std::strtoul(b.c_str(), nullptr, 0))});
        }
        return out;
    }();
    return answers;
}
size_t g_next = 0;

// The one-character request blocks, as the direction code lays them out.
struct CharBitmap {
    uint32_t dpi, rowbytes, height;
    const uint8_t* pixels;
    uint16_t rect[4];
    uint8_t reserved[16];
};
struct CharResult {
    uint16_t code, distance;
};
struct CharResults {
    int32_t capacity, count;
    CharResult* results;
};
struct CharOption {
    uint32_t option;
    uint32_t reserved[3];
};

} // namespace

extern "C" {
__attribute__((visibility("default"))) int16_t LoadLibrary(int32_t engine) {
    record("LoadLibrary " + std::to_string(engine));
    return fails(engine) ? 1 : 0;
}
__attribute__((visibility("default"))) int16_t getEngineIDInUse(uint32_t* inUse) {
    record("getEngineIDInUse");
    const char* v = std::getenv("QV_TEST_READGATE_INUSE");
    *inUse = v ? uint32_t(std::strtoul(v, nullptr, 0)) : 0x5u;
    return 0;
}
__attribute__((visibility("default"))) int16_t InitEngine(int32_t engine) {
    record("InitEngine " + std::to_string(engine));
    return fails(engine) ? 1 : 0;
}
// Callers pass the language or engine alone, or with the class mask and engine mode.
__attribute__((visibility("default"))) int16_t SetLangAndEngine(int32_t engine, int32_t classMask,
                                                                int32_t mode) {
    std::string line = "SetLangAndEngine " + std::to_string(engine);
    if (std::getenv("QV_TEST_READGATE_RECORD_ALL")) {
        char extra[48];
        std::snprintf(extra, sizeof extra, " %d 0x%08X", classMask, uint32_t(mode));
        line += extra;
    }
    record(line);
    return 0;
}
__attribute__((visibility("default"))) int16_t FreeEngine() {
    record("FreeEngine");
    return 0;
}
__attribute__((visibility("default"))) int16_t UnLoadLibrary() {
    record("UnLoadLibrary");
    return 0;
}
__attribute__((visibility("default"))) int32_t ExecMuki_OneChar(const uint16_t* rect, CharResults* results,
                                                                CharBitmap bitmap, CharOption option) {
    char line[96];
    std::snprintf(line, sizeof line, "ExecMuki_OneChar %ux%u %u dpi 0x%08X", unsigned(rect[2] - rect[0] + 1),
                  unsigned(rect[3] - rect[1] + 1), bitmap.dpi, option.option);
    record(line);
    std::vector<Answer>& s = script();
    Answer a = g_next < s.size() ? s[g_next++] : Answer{false, 0xFFFF, 0};
    if (a.fail) return int32_t(a.code);
    if (results && results->results && results->capacity > 0) {
        results->results[0] = {uint16_t(a.code), uint16_t(a.distance)};
        results->count = 1;
    }
    return 0;
}
__attribute__((visibility("default"))) int32_t ExecMuki_Layout_analisys(void*, int32_t, int32_t* rotation,
                                                                        int32_t) {
    record("ExecMuki_Layout_analisys");
    const char* v = std::getenv("QV_TEST_READGATE_ROTATION");
    if (rotation) *rotation = v ? int32_t(std::strtol(v, nullptr, 0)) : 0;
    return 0;
}
}
