// Generator of the Chinese card library's surname dictionaries CnSei.dic and CnSeiKana.dic (UTF-16LE
// with a byte-order mark, CR LF lines) from the committed surname table, each surname checked against
// Unihan: every character is an ideograph with a reading there, and a given reading with tone marks is
// one of Unihan's readings of the character, the plain reading its tone-free form.
//
//   qvcnsurnames <cn-surnames.txt> <Unihan_Readings.txt.bz2> <folder>
#include "Unihan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds both dictionaries in memory and writes them only once the whole table has passed. main
// decodes the surname of each row with utf32 and looks its characters up in Unihan, compares
// readings after folding them with lowerFirst, lower and toneless, and hands what passes to
// putLine. A failing row is reported and counted but does not stop the loop, so one run shows
// every bad row. write then puts the finished bytes in place.
std::u32string utf32(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, and 0x7F >> n masks off its length bits. E7 8E 8B: n is
        // 3, E7 & 0x0F is 7, then six bits from each following byte make 0x1CE and 0x738B.
        const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        // The second bound keeps a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k < n && i + k < text.size(); ++k)
            c = (c << 6) | (text[i + k] & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

// Works byte by byte, so it folds ASCII letters and leaves the bytes of ü or ō as they are.
std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Lower-cases a reading with tone marks: only its ASCII first letter can be upper case.
std::string lowerFirst(std::string text) {
    // These capitals take two bytes, which tolower on a single byte cannot fold: "Ōu" becomes "ōu"
    // here, while "Wáng" falls through to the ASCII step.
    for (const auto& [upper, lowerForm] :
         {std::pair<const char*, const char*>{"Ō", "ō"}, {"Ā", "ā"}, {"Ē", "ē"}})
        if (text.rfind(upper, 0) == 0) return lowerForm + text.substr(std::string(upper).size());
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Each character becomes one 16-bit unit, low byte first (U+738B gives 8B 73), so the line must
// hold nothing above U+FFFF.
void putLine(std::string& out, const std::u32string& line) {
    for (char32_t c : line) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    // The explicit length is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    out += std::string("\r\0\n\0", 4);
}

bool write(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Flushing here brings a failed write to light before the rename; the block then closes
        // the stream, so the file is complete when it takes its final name.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: qvcnsurnames <cn-surnames.txt> <Unihan_Readings.txt.bz2> <folder>\n";
        return 2;
    }
    std::string text;
    if (!unihan::readBz2(argv[2], text)) {
        std::cerr << "qvcnsurnames: cannot read " << argv[2] << "\n";
        return 1;
    }
    const auto readings = unihan::readingsOf(text);
    std::ifstream table(argv[1]);
    if (!table) {
        std::cerr << "qvcnsurnames: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string sei("\xFF\xFE", 2), kana("\xFF\xFE", 2);
    int errors = 0, lineNumber = 0, compounds = 0, singles = 0;
    for (std::string line; std::getline(table, line);) {
        ++lineNumber;
        // Skipped lines have already been counted, so the number in a message matches the line in
        // the table.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::string field;
        for (std::istringstream in(line); std::getline(in, field, ',');)
            fields.push_back(field);
        const std::u32string surname = utf32(fields[0]);
        auto fail = [&](const std::string& why) {
            std::cerr << argv[1] << ":" << lineNumber << ": " << why << "\n";
            ++errors;
        };
        // readings covers U+4E00 to U+9FA5 only, so a character outside that range fails too. An
        // empty surname passes this loop but fits neither form below.
        bool known = true;
        for (char32_t c : surname)
            known = known && readings.count(c) != 0 && !readings.at(c).all.empty();
        if (!known) {
            fail("a character without a Unihan reading");
            continue;
        }
        // The number of fields and of characters together choose the form: one field with two
        // characters is a compound, four fields with one character a single surname.
        if (fields.size() == 1 && surname.size() == 2) {
            putLine(sei, surname);
            ++compounds;
        } else if (fields.size() == 4 && surname.size() == 1) {
            const auto& all = readings.at(surname[0]).all;
            // For a row ending in "Ou,Ōu", "ōu" must be among the readings; its toneless form "ou"
            // must then equal the lower-cased "Ou". As toneless keeps ü, "lǚ" needs "lü" as its
            // plain form.
            if (std::find(all.begin(), all.end(), lowerFirst(fields[3])) == all.end())
                fail("\"" + fields[3] + "\" is not a Unihan reading of " + fields[0]);
            else if (lower(unihan::toneless(lowerFirst(fields[3]))) != lower(fields[2]))
                fail("\"" + fields[2] + "\" is not \"" + fields[3] + "\" without tone marks");
            else {
                putLine(kana, utf32(line));
                ++singles;
            }
        } else {
            fail("neither a compound surname nor a surname with three readings");
        }
    }
    // Leaves before the folder is touched, so dictionaries from an earlier run stay as they were.
    if (errors > 0) return 1;
    const std::filesystem::path folder = argv[3];
    std::filesystem::create_directories(folder);
    if (!write(folder / "CnSei.dic", sei) || !write(folder / "CnSeiKana.dic", kana)) {
        std::cerr << "qvcnsurnames: cannot write below " << folder << "\n";
        return 1;
    }
    std::cout << "CnSei.dic: " << compounds << " compound surnames; CnSeiKana.dic: " << singles
              << " readings\n";
    return 0;
}
