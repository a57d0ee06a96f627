// Generator of the bigram library's models: character pairs of the Japanese words of IPADIC (its CSV
// sources, EUC-JP) and of the Korean word list of hunspell-ko (UTF-8), written as the library's model
// files with the settings file that points the library at them. The same sources give the same bytes.
//
//   qvbigrammodels <folder> --ipadic <IPADIC source folder> --korean <ko_KR.dic>
//
// writes <folder>/RAVOda.plist, <folder>/ocrdic/DIC/bigram41.bpr, <folder>/ocrdic/DICKR/bigramkr.bpr
// and <folder>/ocrdic/DICKR/invbigramkr.bpr.
#include "kelvabigrm/BigramModelFile.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kModelFolder = "ocrdic";

// Decodes text of an encoding to UTF-32; false when it is not valid in that encoding.
bool decode(const std::string& bytes, const char* encoding, std::u32string& out) {
    out.clear();
    iconv_t cd = iconv_open("UTF-32LE", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string buffer(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = buffer.data();
    size_t outLeft = buffer.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return false;
    const size_t n = (buffer.size() - outLeft) / 4;
    for (size_t i = 0; i < n; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(buffer.data() + 4 * i);
        out.push_back(
            static_cast<char32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24));
    }
    return true;
}

// The two-byte code of one character in an encoding, 0 when it has no two-byte form there.
class TwoByteCodes {
public:
    explicit TwoByteCodes(const char* encoding) : m_cd(iconv_open(encoding, "UTF-32LE")) {}
    ~TwoByteCodes() {
        if (ok()) iconv_close(m_cd);
    }
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    uint16_t operator()(char32_t c) {
        const auto hit = m_cache.find(c);
        if (hit != m_cache.end()) return hit->second;
        unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                               static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
        unsigned char out[8] = {};
        char* i = reinterpret_cast<char*>(in);
        char* o = reinterpret_cast<char*>(out);
        size_t inLeft = sizeof(in), outLeft = sizeof(out);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        const bool converted = iconv(m_cd, &i, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
        const size_t n = sizeof(out) - outLeft;
        const uint16_t code =
            converted && n == 2 && out[0] >= 0x81 ? static_cast<uint16_t>(out[0] << 8 | out[1]) : 0;
        return m_cache[c] = code;
    }

private:
    iconv_t m_cd;
    std::map<char32_t, uint16_t> m_cache;
};

// Joins conjoining jamo (leading consonant, vowel, optional trailing consonant), as the hunspell list
// stores its words, into precomposed Hangul syllables.
std::u32string composeHangul(const std::u32string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t l = text[i];
        if (l >= 0x1100 && l <= 0x1112 && i + 1 < text.size() && text[i + 1] >= 0x1161 &&
            text[i + 1] <= 0x1175) {
            char32_t syllable = 0xAC00 + ((l - 0x1100) * 21 + (text[i + 1] - 0x1161)) * 28;
            ++i;
            if (i + 1 < text.size() && text[i + 1] >= 0x11A8 && text[i + 1] <= 0x11C2)
                syllable += text[++i] - 0x11A7;
            out.push_back(syllable);
        } else {
            out.push_back(l);
        }
    }
    return out;
}

// Pair counts of words: a pair is two neighbouring characters that both have a code.
struct PairCounts {
    std::map<uint16_t, std::map<uint16_t, uint64_t>> forward, inverse;
    void addWord(const std::vector<uint16_t>& codes) {
        for (size_t i = 0; i + 1 < codes.size(); ++i) {
            if (codes[i] == 0 || codes[i + 1] == 0) continue;
            ++forward[codes[i]][codes[i + 1]];
            ++inverse[codes[i + 1]][codes[i]];
        }
    }
};

int64_t scaledLog(uint64_t part, uint64_t whole) {
    return std::llround(std::log(static_cast<double>(part) / static_cast<double>(whole)) * 100000.0);
}

// The model of one direction: each first character with its share of all pairs, each pair with its
// share of the pairs of that first character.
std::vector<kelvabigrm::ModelFirst> model(const std::map<uint16_t, std::map<uint16_t, uint64_t>>& counts) {
    uint64_t total = 0;
    for (const auto& [first, seconds] : counts)
        for (const auto& [second, n] : seconds)
            total += n;
    std::vector<kelvabigrm::ModelFirst> out;
    for (const auto& [first, seconds] : counts) {
        uint64_t sum = 0;
        for (const auto& [second, n] : seconds)
            sum += n;
        kelvabigrm::ModelFirst f{first, scaledLog(sum, total), {}};
        for (const auto& [second, n] : seconds)
            f.pairs.push_back({second, scaledLog(n, sum)});
        out.push_back(std::move(f));
    }
    return out;
}

bool writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    return !ec;
}

// Japanese: the surfaces (first field) of every IPADIC CSV source, in name order, as JIS X 0208 codes.
bool countJapanese(const fs::path& folder, PairCounts& counts) {
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".csv") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        std::cerr << "qvbigrammodels: no IPADIC CSV sources in " << folder << "\n";
        return false;
    }
    TwoByteCodes eucjp("EUC-JP");
    if (!eucjp.ok()) {
        std::cerr << "qvbigrammodels: no EUC-JP conversion\n";
        return false;
    }
    std::u32string word;
    for (const fs::path& source : sources) {
        std::ifstream in(source, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const std::string surface = line.substr(0, line.find(','));
            if (!decode(surface, "EUC-JP", word)) continue;
            std::vector<uint16_t> codes;
            for (char32_t c : word) {
                const uint16_t euc = eucjp(c);
                // Two bytes of 0xA1 to 0xFE are JIS X 0208 with the high bits set.
                codes.push_back(
                    (euc >> 8) >= 0xA1 && (euc & 0xFF) >= 0xA1 ? static_cast<uint16_t>(euc & 0x7F7F) : 0);
            }
            counts.addWord(codes);
        }
    }
    if (counts.forward.empty()) std::cerr << "qvbigrammodels: no Japanese pairs in " << folder << "\n";
    return !counts.forward.empty();
}

// Korean: the words of the hunspell list (a count line, then "word" or "word/flags"), as CP949 codes.
bool countKorean(const fs::path& list, PairCounts& counts) {
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        std::cerr << "qvbigrammodels: cannot read " << list << "\n";
        return false;
    }
    TwoByteCodes cp949("CP949");
    if (!cp949.ok()) {
        std::cerr << "qvbigrammodels: no CP949 conversion\n";
        return false;
    }
    std::string line;
    std::getline(in, line); // the word count
    std::u32string word;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!decode(line.substr(0, line.find('/')), "UTF-8", word)) continue;
        std::vector<uint16_t> codes;
        for (char32_t c : composeHangul(word))
            codes.push_back(cp949(c));
        counts.addWord(codes);
    }
    if (counts.forward.empty()) std::cerr << "qvbigrammodels: no Korean pairs in " << list << "\n";
    return !counts.forward.empty();
}

constexpr const char* kSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\">\n<dict>\n\t<key>Common</key>\n\t<dict>\n"
                                  "\t\t<key>TNOCREnginePath</key>\n\t\t<string></string>\n"
                                  "\t\t<key>TNOCREngineRelativePath</key>\n\t\t<string>ocrdic</string>\n"
                                  "\t</dict>\n</dict>\n</plist>\n";

} // namespace

int main(int argc, char** argv) {
    fs::path out, ipadic, korean;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ipadic" && i + 1 < argc)
            ipadic = argv[++i];
        else if (a == "--korean" && i + 1 < argc)
            korean = argv[++i];
        else if (out.empty() && a.rfind("--", 0) != 0)
            out = a;
        else {
            std::cerr << "qvbigrammodels: unknown argument " << a << "\n";
            return 2;
        }
    }
    if (out.empty() || ipadic.empty() || korean.empty()) {
        std::cerr << "usage: qvbigrammodels <folder> --ipadic <folder> --korean <ko_KR.dic>\n";
        return 2;
    }
    PairCounts japanese, hangul;
    if (!countJapanese(ipadic, japanese) || !countKorean(korean, hangul)) return 1;
    const fs::path models = out / kModelFolder;
    if (!writeBytes(models / "DIC/bigram41.bpr", kelvabigrm::modelFileBytes(model(japanese.forward))) ||
        !writeBytes(models / "DICKR/bigramkr.bpr", kelvabigrm::modelFileBytes(model(hangul.forward))) ||
        !writeBytes(models / "DICKR/invbigramkr.bpr", kelvabigrm::modelFileBytes(model(hangul.inverse))) ||
        !writeBytes(out / "RAVOda.plist", kSettings)) {
        std::cerr << "qvbigrammodels: cannot write below " << out << "\n";
        return 1;
    }
    std::cout << "Japanese: " << japanese.forward.size()
              << " first characters; Korean: " << hangul.forward.size() << " first characters\n";
    return 0;
}
