// A scripted OCR wrapper for the office programs' tests, under the wrapper's file name. What an export
// does depends on the input file's name:
//   "...full..."    answers 67 (not enough disk space)
//   "...odd..."     writes the document under the extension ".unopenable", which no application opens
//   anything else   writes a small document at the export path (or beside the input as .docx/.xlsx/.pptx)
// Each export appends "<input>\t<export path or ->\t<overwrite>\t<type>\t<language>" to the file that
// $QV_FAKE_OCRHUB_LOG names.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string utf8(const wchar_t* s) {
    std::string out;
    for (; s && *s; ++s) {
        const auto c = static_cast<char32_t>(*s);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring g_written;
int g_language = 0;

} // namespace

FAKE_EXPORT int wrpInitialize() {
    return 0;
}
FAKE_EXPORT int wrpFinalize() {
    return 0;
}
FAKE_EXPORT int wrpSetLanguageforPDFExport(int count, const int* ids, int) {
    g_language = count > 0 && ids ? ids[0] : -1;
    return 0;
}
FAKE_EXPORT int wrpGetPDFExport(const wchar_t* input, const wchar_t* password, const wchar_t* exportPath,
                                int overwrite, int type, const wchar_t*, int (*progress)(int, int), int, int,
                                int) {
    const std::string in = utf8(input);
    if (const char* log = std::getenv("QV_FAKE_OCRHUB_LOG")) {
        std::ofstream(log, std::ios::app)
            << in << '\t' << (exportPath ? utf8(exportPath) : "-") << '\t' << overwrite << '\t' << type
            << '\t' << g_language << (password ? "\twith password " + utf8(password) : std::string()) << '\n';
    }
    if (progress && progress(1, 1) == 2) return 64;
    const std::string name = in.substr(in.rfind('/') + 1);
    if (name.find("full") != std::string::npos) return 67;
    static const char* extensions[] = {".docx", ".xlsx", ".pptx"};
    std::string out = exportPath ? utf8(exportPath) : in.substr(0, in.rfind('.')) + extensions[type % 3];
    if (name.find("odd") != std::string::npos) out = out.substr(0, out.rfind('.')) + ".unopenable";
    std::ofstream(out) << "document of " << name << '\n';
    g_written.assign(out.begin(), out.end());
    return 0;
}
FAKE_EXPORT const wchar_t* wrpGetPDFExportFilePath() {
    return g_written.c_str();
}
FAKE_EXPORT const wchar_t* wrpGetErrorMessageForPDFExport() {
    return L"";
}
