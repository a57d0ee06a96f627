// Writes the document-type dictionaries of the title library from UTF-8 sources.
//   <source>/<language>/receipt.txt       one receipt expression per line -> extracttitle_doctypRecipt.dic
//   <source>/<language>/receipt_sub.txt   sub-expressions (Western)       ->
//   extracttitle_doctypRecipt_sub.dic <source>/<language>/keywords.txt      "category<TAB>word" per line ->
//   extracttitle_doctyp.dic
// Expression files are UTF-32 in the machine's byte order with a byte-order mark; every expression must
// compile as an ECMAScript expression and no line may be empty (an empty expression matches every page).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The lead byte gives the number of bytes that follow, and each of those adds six bits. E3 81 82
// has two followers: 0xE3 & 15 is 3, then 3 << 6 | 1 is 0xC1, then 0xC1 << 6 | 2 is U+3042. ok is
// only cleared here, so the caller sets it to true before the call.
std::u32string decode(const std::string& s, bool& ok) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // A follower byte standing where a lead byte belongs is refused, and so is a sequence cut
        // off by the end of the text. The added (extra == 0) keeps a plain ASCII byte in the last
        // position from counting as cut off.
        if ((b & 0xC0) == 0x80 || i + extra >= s.size() + (extra == 0)) {
            ok = false;
            return out;
        }
        char32_t cp = extra == 3 ? b & 7 : extra == 2 ? b & 15 : extra == 1 ? b & 31 : b;
        for (int k = 1; k <= extra; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 63);
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// Stops at the first bad line and leaves the lines before it in the vector, so the result is for
// use only when true comes back. As empty lines are refused and not skipped, entry i is line i + 1
// of the file, and the callers' messages rely on that. A file without any lines succeeds with
// nothing added.
bool readLines(const fs::path& path, std::vector<std::u32string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Sources with CR LF line ends are accepted; a line of nothing but a CR becomes empty and
        // is refused below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool ok = true;
        std::u32string text = decode(line, ok);
        if (!ok) {
            std::cerr << path << ":" << number << ": not UTF-8\n";
            return false;
        }
        if (text.empty()) {
            std::cerr << path << ":" << number << ": empty line\n";
            return false;
        }
        lines.push_back(text);
    }
    return true;
}

bool writeExpressions(const fs::path& source, const fs::path& target) {
    std::vector<std::u32string> lines;
    if (!readLines(source, lines)) return false;
    // The mark is written from memory like the other characters, so it shows a reader the byte
    // order of the whole file.
    std::u32string out = U"\uFEFF";
    for (size_t i = 0; i < lines.size(); ++i) {
        try {
            // Built only for the exception it throws on a bad expression; the temporary is dropped
            // at once.
            std::wregex(std::wstring(lines[i].begin(), lines[i].end()), std::regex::ECMAScript);
        } catch (const std::regex_error& e) {
            std::cerr << source << ":" << i + 1 << ": does not compile: " << e.what() << "\n";
            return false;
        }
        out += lines[i];
        // The line feed stands between expressions and not after the last, since a final one would
        // leave an empty expression at the end.
        if (i + 1 < lines.size()) out += U'\n';
    }
    // Opened only after every expression has compiled, so a bad source leaves an existing target
    // as it was.
    std::ofstream f(target, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()),
            static_cast<std::streamsize>(out.size() * sizeof(char32_t)));
    return static_cast<bool>(f);
}

// One format per word: a header that speaks for the category, a literal per character, a trailer and
// a separator; both context nodes accept any character.
bool writeKeywords(const fs::path& source, const fs::path& target) {
    std::vector<std::u32string> lines;
    if (!readLines(source, lines)) return false;
    std::string out = "1300,100\n";
    char node[96];
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t tab = lines[i].find(U'\t');
        // The category may not be empty, and the word after the tab needs two characters, counted
        // as code points. For two digits, a tab and two characters the size is 5 and the tab is at
        // 2, so 5 - 2 - 1 = 2 passes.
        if (tab == std::u32string::npos || tab == 0 || lines[i].size() - tab - 1 < 2) {
            std::cerr << source << ":" << i + 1 << ": want \"category<TAB>word\" of two characters or more\n";
            return false;
        }
        const int category =
            std::stoi(std::string(lines[i].begin(), lines[i].begin() + static_cast<long>(tab)));
        std::snprintf(node, sizeof(node), "2,3,0,0,0,8,%d\n", category);
        out += node;
        for (size_t k = tab + 1; k < lines[i].size(); ++k) {
            // The character goes out as its code point in hexadecimal: U+3042 in category 12 gives
            // "1,3042,1,1,1,10,12". With the header, trailer and separator, a word of n characters
            // takes n + 3 lines.
            std::snprintf(node, sizeof(node), "1,%x,1,1,1,10,%d\n", static_cast<unsigned>(lines[i][k]),
                          category);
            out += node;
        }
        std::snprintf(node, sizeof(node), "2,3,0,0,0,7,%d\n", category);
        out += node;
        out += "0,0,0,0,0,0,0\n";
    }
    std::ofstream f(target, std::ios::binary);
    f << out;
    return static_cast<bool>(f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qvkelvatitledtdic <source folder> <target folder>\n";
        return 2;
    }
    const fs::path source = argv[1], target = argv[2];
    std::error_code ec;
    // If the source folder cannot be opened, ec is set and the iterator is already at its end, so
    // the loop is skipped and the check after it reports the error.
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        if (!entry.is_directory()) continue;
        const fs::path out = target / entry.path().filename();
        // An output stream does not create folders, so the language's folder has to exist before
        // the writers run.
        fs::create_directories(out);
        const struct {
            const char* from;
            const char* to;
            bool keywords;
        } files[] = {{"receipt.txt", "extracttitle_doctypRecipt.dic", false},
                     {"receipt_sub.txt", "extracttitle_doctypRecipt_sub.dic", false},
                     {"keywords.txt", "extracttitle_doctyp.dic", true}};
        for (const auto& f : files) {
            const fs::path from = entry.path() / f.from;
            // A language may have any subset of the three sources; only a source that exists and
            // fails ends the run, and dictionaries written before it stay.
            if (!fs::exists(from)) continue;
            if (!(f.keywords ? writeKeywords(from, out / f.to) : writeExpressions(from, out / f.to)))
                return 1;
        }
    }
    if (ec) {
        std::cerr << source << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
