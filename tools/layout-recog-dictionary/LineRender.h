// Characters of the layout recogniser's code set drawn as they stand in a horizontal text line:
// the fonts, the code set, and one character as a 1-bit cell one em high with its baseline where
// the font puts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::layoutdic {

// Debian's Japanese fonts the dictionary is made from.
struct Font {
    const char* path;
};
const std::vector<Font>& fonts();

struct CodeChar {
    int sjis; // lead byte × 256 + trail byte
    char32_t unicode;
};

// The code set: hiragana, katakana, full-width digits and letters, the symbols and kanji the
// recogniser's final judgement names, and the first kanji of the first level.
std::vector<CodeChar> codeSet();

// A 1-bit image, rows of `stride` bytes, most significant bit first, 1 = black.
struct Cell {
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bits;
    bool get(int x, int y) const {
        return bits[size_t(y) * size_t(stride) + size_t(x >> 3)] & (0x80 >> (x & 7));
    }
    void set(int x, int y) { bits[size_t(y) * size_t(stride) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7)); }
};

class Renderer {
public:
    explicit Renderer(const std::string& fontPath);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    bool ok() const { return face_ != nullptr; }
    // The character in a cell `em` pixels high (the line's height) and its advance wide, with a
    // margin of white on the left and right. False when the font has no glyph or it has no ink.
    bool render(char32_t u, int em, Cell& out, int margin = 4);

private:
    void* lib_ = nullptr;
    void* face_ = nullptr;
    std::string data_;
};

// Unicode of a Shift JIS value (0 when it has none).
char32_t unicodeOf(int sjis);

} // namespace qv::layoutdic
