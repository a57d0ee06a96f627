// The engine's character codes and Unicode, through the C library's converter: Shift JIS as the
// Windows code page 932 maps it (one byte for the half-width forms), or GBK as code page 936 does.
#pragma once

#include <cstdint>
#include <iconv.h>

namespace qv::recogdic {

class CodePage {
public:
    explicit CodePage(const char* name = "CP932")
        : toUnicode_(iconv_open("UTF-32LE", name)), fromUnicode_(iconv_open(name, "UTF-32LE")) {}
    ~CodePage() {
        if (toUnicode_ != iconv_t(-1)) iconv_close(toUnicode_);
        if (fromUnicode_ != iconv_t(-1)) iconv_close(fromUnicode_);
    }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    bool ok() const { return toUnicode_ != iconv_t(-1) && fromUnicode_ != iconv_t(-1); }

    // 0 when the code has no character (or stands for more than one).
    char32_t unicodeOf(uint16_t code) {
        if (toUnicode_ == iconv_t(-1)) return 0;
        char in[2];
        size_t inLen = 0;
        if (code > 0xFF) in[inLen++] = char(code >> 8);
        in[inLen++] = char(code & 0xFF);
        char32_t out = 0;
        char* ip = in;
        char* op = reinterpret_cast<char*>(&out);
        size_t outLen = sizeof out;
        iconv(toUnicode_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toUnicode_, &ip, &inLen, &op, &outLen) == size_t(-1) || outLen != 0) return 0;
        return out;
    }

    // 0 when the character has no code.
    uint16_t codeOf(char32_t u) {
        if (fromUnicode_ == iconv_t(-1)) return 0;
        char* ip = reinterpret_cast<char*>(&u);
        size_t inLen = sizeof u;
        char out[4] = {};
        char* op = out;
        size_t outLen = sizeof out;
        iconv(fromUnicode_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(fromUnicode_, &ip, &inLen, &op, &outLen) == size_t(-1)) return 0;
        const size_t n = sizeof out - outLen;
        if (n == 1) return uint16_t(static_cast<unsigned char>(out[0]));
        if (n == 2)
            return uint16_t(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
        return 0;
    }

private:
    iconv_t toUnicode_, fromUnicode_;
};

} // namespace qv::recogdic
