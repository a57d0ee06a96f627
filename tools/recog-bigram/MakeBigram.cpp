// Generator of the OCR engine's Japanese character bigram model (bigram.bpr): character pairs of the
// even-position phrases of the installed Japanese catalogues, as the engine's search looks them up
// (half-width forms as their full-width forms), stored as JIS X 0208 row-cell codes. The odd-position
// phrases are kept out for the measured lines of the tests.
//
//   qvrecogbigram <output folder>
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "codes/HalfFull.h"
#include "qv/pagegen/PageGen.h"

#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Turns UTF-8 into code points; the lead byte alone sets the length, and the input is taken to be
// well formed. For E3 81 82 the lead gives 3, then 0xC1, then U+3042.
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t u = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // The bound on i + k keeps a sequence cut off at the end of the string from reading past
        // it.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            u = u << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(u);
        i += static_cast<size_t>(n);
    }
    return out;
}

// The Shift-JIS code of a character (one byte for single-byte characters), 0 when it has none.
class ToShiftJis {
public:
    ToShiftJis() : cd_(iconv_open("CP932", "UTF-32LE")) {}
    ~ToShiftJis() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    bool ok() const { return cd_ != iconv_t(-1); }
    uint16_t operator()(char32_t u) {
        uint32_t in = static_cast<uint32_t>(u);
        char out[4] = {};
        char* ip = reinterpret_cast<char*>(&in);
        char* op = out;
        size_t il = sizeof in, ol = sizeof out;
        // Puts the converter back in its initial state, so that a failed conversion leaves nothing
        // behind for the next character.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1)) return 0;
        const size_t n = sizeof out - ol;
        if (n == 1) return static_cast<unsigned char>(out[0]);
        // The lead byte goes in the high half: 82 A0 becomes 0x82A0. Single-byte results stay
        // below 256, which main relies on to tell the two apart.
        if (n == 2)
            return static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                         static_cast<unsigned char>(out[1]));
        return 0;
    }

private:
    iconv_t cd_;
};

// Low byte first whatever the host's order, so 0x3042 in two bytes is 42 30. At most 4 bytes, as v
// has 32 bits.
void putLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Natural logarithm in units of 1/100000, rounded: 0.5 gives -69315. p must be above 0;
// probabilities up to 1 give values of 0 or less.
int32_t stored(double p) {
    return static_cast<int32_t>(std::lround(std::log(p) * 100000.0));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvrecogbigram <output folder>\n");
        return 2;
    }
    ToShiftJis toSjis;
    if (!toSjis.ok()) {
        std::fprintf(stderr, "qvrecogbigram: no CP932 conversion\n");
        return 1;
    }
    // JIS X 0208 row-cell code of every Shift-JIS code the engine's loader makes.
    std::map<uint16_t, uint16_t> toJis;
    // Covers 94 x 94 codes. emplace keeps the first, lowest JIS code if two share a Shift-JIS
    // code.
    for (unsigned row = 0x21; row <= 0x7E; ++row)
        for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
            const uint16_t jis = static_cast<uint16_t>(row << 8 | cell);
            toJis.emplace(jis2sjis(jis), jis);
        }
    glyphread::gCharSet = glyphread::kCharSetShiftJis;
    ThreadSharedData thread{};
    thread.optionWord = 7;
    thread.categoryMask = 0x8FFFF;
    GlobalData work{};
    work.thread = &thread;

    std::map<uint16_t, uint64_t> singles;
    std::map<uint16_t, std::map<uint16_t, uint64_t>> pairs;
    uint64_t total = 0;
    const std::vector<std::string>& phrases = qv::pagegen::installedJapanesePhrases();
    for (size_t i = 0; i < phrases.size(); i += 2) {
        // Starts afresh for each phrase, so that no pair joins the end of one to the start of the
        // next.
        uint16_t previous = 0;
        for (char32_t u : decode(phrases[i])) {
            uint16_t code = toSjis(u);
            // Single-byte codes are widened before the lookup, since the table is built from
            // two-byte JIS codes.
            if (code && code < 256) code = hcdtozcd(code, &work);
            const auto jis = toJis.find(code);
            // A character without a JIS X 0208 code breaks the run of pairs.
            if (!code || jis == toJis.end()) {
                previous = 0;
                continue;
            }
            ++singles[jis->second];
            ++total;
            // 0 can stand for "no predecessor" because the smallest code in the table is 0x2121.
            if (previous) ++pairs[previous][jis->second];
            previous = jis->second;
        }
    }
    // Also keeps the division by total below from dividing by zero.
    if (total == 0) {
        std::fprintf(stderr, "qvrecogbigram: no Japanese phrases\n");
        return 1;
    }
    // The header stores this count in two bytes.
    if (singles.size() > 65535) {
        std::fprintf(stderr, "qvrecogbigram: too many characters\n");
        return 1;
    }

    std::string out;
    // The header is 22 bytes: 4 + 7 + 1 + 2 + 4 + 4. The text goes in without its terminating
    // zero.
    putLe(out, 0, 4);
    out += "bpr_ver";
    out.push_back(1);
    putLe(out, static_cast<uint32_t>(singles.size()), 2);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    // Characters, and the successors within each, are written in descending code order.
    for (auto it = singles.rbegin(); it != singles.rend(); ++it) {
        std::vector<std::pair<uint16_t, uint64_t>> kept;
        uint64_t following = 0;
        for (const auto& [next, n] : pairs[it->first]) {
            // Pairs seen once are dropped but still count in the divisor, so the stored shares may
            // add up to less than 1. With successors seen 3 times and once, only the first is
            // kept, at 3/4, stored as -28768. A character without successors gets an empty list,
            // and nothing is divided by its zero.
            following += n;
            if (n > 1) kept.emplace_back(next, n);
        }
        putLe(out, it->first, 2);
        putLe(out,
              static_cast<uint32_t>(stored(static_cast<double>(it->second) / static_cast<double>(total))), 4);
        putLe(out, static_cast<uint32_t>(kept.size()), 2);
        for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
            putLe(out, k->first, 2);
            putLe(out,
                  static_cast<uint32_t>(
                      stored(static_cast<double>(k->second) / static_cast<double>(following))),
                  4);
        }
    }
    std::error_code ec;
    // The result is not checked here; if the folder is missing, opening the file below fails and
    // is reported.
    std::filesystem::create_directories(argv[1], ec);
    const std::string path = std::string(argv[1]) + "/bigram.bpr";
    const std::string temp = path + ".part";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!f) {
            std::fprintf(stderr, "qvrecogbigram: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    // An existing model stays in place under its own name until this step replaces it.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::fprintf(stderr, "qvrecogbigram: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
