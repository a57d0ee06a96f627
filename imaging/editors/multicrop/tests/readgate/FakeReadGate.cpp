// A stand-in OCR-control library for the loader's tests: it records each call to the file of
// QV_TEST_READGATE_RECORD, reports the in-use set of QV_TEST_READGATE_INUSE and fails the engines
// listed in QV_TEST_READGATE_FAIL ("10", "1,10").

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Exports the OCR-control calls as plain C functions that do no OCR: each writes its name, and the
// engine where it has one, to the record file. The environment is read anew on every call, so a
// test can change the answers without reloading the library. Results are 0 for success and 1 for
// an engine listed as failing.
void record(const std::string& line) {
    const char* path = std::getenv("QV_TEST_READGATE_RECORD");
    if (!path) return;
    // Appending and closing on each call keeps the order and makes the line readable at once.
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

bool fails(int32_t engine) {
    const char* list = std::getenv("QV_TEST_READGATE_FAIL");
    if (!list) return false;
    // The added commas make whole numbers match: engine 1 is not found in ",10,".
    const std::string s = std::string(",") + list + ",";
    return s.find("," + std::to_string(engine) + ",") != std::string::npos;
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) int16_t LoadLibrary(int32_t engine) {
    record("LoadLibrary " + std::to_string(engine));
    return fails(engine) ? 1 : 0;
}
__attribute__((visibility("default"))) int16_t getEngineIDInUse(uint32_t* inUse) {
    record("getEngineIDInUse");
    // Base 0 accepts hex and decimal text; unset means 0x5.
    const char* v = std::getenv("QV_TEST_READGATE_INUSE");
    *inUse = v ? uint32_t(std::strtoul(v, nullptr, 0)) : 0x5u;
    return 0;
}
__attribute__((visibility("default"))) int16_t InitEngine(int32_t engine) {
    record("InitEngine " + std::to_string(engine));
    return fails(engine) ? 1 : 0;
}
__attribute__((visibility("default"))) int16_t SetLangAndEngine(int32_t engine) {
    record("SetLangAndEngine " + std::to_string(engine));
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
}
