/*
 * Gives the card and receipt code its small tools: a strict date parser, a byte scrambler, blank
 * and path checks, resource lookup, folder creation and text cleaning and splitting. They build on
 * one another: the file class asks the path check, which asks the blank check, and line splitting
 * shares one break finder with the line break test. Text is UTF-8; the blank and validity checks
 * decode characters, while the others work on bytes. Failures come back as false or an empty
 * optional, except that a folder that cannot be made throws a HintsError.
 */
#include "CardReceiptHints/Utility.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace crh {

namespace {

// Reads `value` with a format of the letters dd, MM, yyyy, HH, mm and ss and literal separators.
std::optional<Date> parseDate(std::string_view value, std::string_view format) {
    // Fields missing from the format stay 0. Month 0 and day 0 are no date, so a format without MM
    // or dd is refused at the end.
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    size_t v = 0;
    for (size_t f = 0; f < format.size();) {
        int* target = nullptr;
        size_t width = 0;
        // Tries one token at the current format position and sets target and width only on a
        // match. The comparison keeps MM and mm apart.
        auto field = [&](std::string_view token, int* out) {
            if (format.substr(f, token.size()) != token) return false;
            target = out;
            width = token.size();
            return true;
        };
        if (field("yyyy", &year) || field("dd", &day) || field("MM", &month) || field("HH", &hour) ||
            field("mm", &minute) || field("ss", &second)) {
            // Checked before the digits are read, so a short value cannot be read past its end.
            if (v + width > value.size()) return std::nullopt;
            int number = 0;
            for (size_t i = 0; i < width; ++i) {
                char c = value[v + i];
                // Widths are exact and signs or spaces are refused: "1/02/2020" fails for dd
                // because its second character is a slash.
                if (c < '0' || c > '9') return std::nullopt;
                number = number * 10 + (c - '0');
            }
            *target = number;
            v += width;
            f += width;
        } else {
            if (v >= value.size() || value[v] != format[f]) return std::nullopt;
            ++v;
            ++f;
        }
    }
    // Refuses text left over after the format is used up.
    if (v != value.size()) return std::nullopt;
    using namespace std::chrono;
    // The chrono types accept impossible values, and ok() sorts them out: 31 February is built
    // here and refused on the next statement.
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return Date(sys_days(date)) + hours(hour) + minutes(minute) + seconds(second);
}

} // namespace

Date Utility::InitializeDate() {
    // The value and format are constants, so the parse cannot fail.
    return *parseDate(UtilityDateValue, "dd/MM/yyyy HH:mm:ss");
}

// Works in place and is its own inverse: a second call restores the bytes.
std::string& Utility::Xor(std::string& bytes) {
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ kScrambleKey);
    return bytes;
}

// Separate from the breaks that lineBreakAt knows, which also include U+2029, vertical tab and
// form feed.
const std::vector<char32_t>& blankAndNewLineCharacters() {
    static const std::vector<char32_t> set{0x0009, 0x0020, 0x3000, 0x000A, 0x000D, 0x0085, 0x2028};
    return set;
}

// Absent and empty texts are blank. Malformed UTF-8 is not, because U8_NEXT then yields a negative
// value.
bool MISChecker::isBlank(const std::optional<std::string>& text) {
    if (!text) return true;
    const auto& blanks = blankAndNewLineCharacters();
    const auto* s = reinterpret_cast<const uint8_t*>(text->data());
    int32_t length = static_cast<int32_t>(text->size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // The macro moves i forward itself, which is why the loop has no step.
        U8_NEXT(s, i, length, c);
        if (c < 0 || std::find(blanks.begin(), blanks.end(), static_cast<char32_t>(c)) == blanks.end())
            return false;
    }
    return true;
}

bool MISChecker::isPathExists(const std::optional<std::string>& path, int64_t kind) {
    // The cast turns a negative kind into a huge number, so one comparison refuses both -1 and 3.
    if (static_cast<uint64_t>(kind) > 2 || isBlank(path)) return false;
    std::error_code ec;
    // The overload with an error code reports failures without throwing, and it follows symbolic
    // links.
    auto status = std::filesystem::status(*path, ec);
    if (ec || !std::filesystem::exists(status)) return false;
    bool folder = std::filesystem::is_directory(status);
    switch (kind) {
    case 0:
        return true;
    case 1:
        // Whatever exists and is not a folder passes here, regular file or not.
        return !folder;
    default:
        return folder;
    }
}

CardReceiptHintsFile::CardReceiptHintsFile()
    : lightLearningFolderPathOnUser_(qv::paths::suiteSupportDir() + "/Managed/LightLearning") {}

std::string CardReceiptHintsFile::ConvertInvalidCharactersToEmpty(std::string_view value) const {
    return text::removeChars(value, "\r\n\t");
}

std::optional<std::string>
CardReceiptHintsFile::GetFullFilePathUnderFrameworks(const std::string& name) const {
    std::string folder = qv::paths::resourceDir("CardReceiptHints");
    if (!MISChecker::isPathExists(folder, 2)) {
        printLog(QVLOG_LEVEL_ERROR, __FILE__, __func__, __LINE__,
                 "Cannot get bundle at GetFullFilePathUnderFrameworks.");
        return std::nullopt;
    }
    std::string path = qv::paths::joinPath(folder, name);
    // A missing resource folder is logged above, but a missing file is a quiet empty result. Kind
    // 1 also refuses a folder of that name.
    if (name.empty() || !MISChecker::isPathExists(path, 1)) return std::nullopt;
    return path;
}

// Takes the path of a file and makes its parent: "/a/b/c.txt" needs "/a/b". A bare file name has
// no parent and needs nothing.
void CardReceiptHintsFile::CreateDirectoryIfNeeded(const std::string& filePath) {
    std::string folder = std::filesystem::path(filePath).parent_path().string();
    if (folder.empty() || MISChecker::isPathExists(folder, 2)) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Looks again after creating, and falls back to ENOTDIR when no error was reported yet no
    // folder is there.
    if (ec || !MISChecker::isPathExists(folder, 2)) {
        printLog(QVLOG_LEVEL_ERROR, __FILE__, __func__, __LINE__, "Cannot create a directory at path : %s",
                 folder.c_str());
        throw HintsError::fileSystem(ec ? ec.value() : ENOTDIR, folder);
    }
}

namespace text {

// Compares single bytes, so chars must be ASCII; the bytes of a longer character would be cut out
// of other characters.
std::string removeChars(std::string_view value, std::string_view chars) {
    std::string out(value);
    for (char c : chars)
        out.erase(std::remove(out.begin(), out.end(), c), out.end());
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t length = static_cast<int32_t>(bytes.size());
    // U8_NEXT counts in 32 bits, so longer input is refused before the loop runs.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

namespace {
// The length in bytes of the line break that starts at `i`, or 0.
size_t lineBreakAt(std::string_view t, size_t i) {
    // Needs i below the size. The unsigned value matters because char may be signed, and 0xC2
    // would then never match.
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c >= 0x0A && c <= 0x0D) return 1;
    // C2 85 is U+0085; E2 80 A8 and E2 80 A9 below are U+2028 and U+2029.
    if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(t[i + 2]) == 0xA8 || static_cast<unsigned char>(t[i + 2]) == 0xA9))
        return 3;
    return 0;
}
} // namespace

std::vector<std::string> splitLines(std::string_view t) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < t.size();) {
        size_t n = lineBreakAt(t, i);
        if (n == 0) {
            ++i;
            continue;
        }
        // Empty lines are dropped, so CR LF can count as two breaks without harm: "a\r\n\nb" gives
        // "a" and "b".
        if (i > start) lines.emplace_back(t.substr(start, i - start));
        i += n;
        start = i;
    }
    if (start < t.size()) lines.emplace_back(t.substr(start));
    return lines;
}

std::vector<std::string> split(std::string_view t, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Runs one step past the end to emit the last field. Empty fields are kept: "a,,b" gives
    // three, "a," gives two and an empty text gives one.
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == separator) {
            fields.emplace_back(t.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

bool hasLineBreak(std::string_view t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (lineBreakAt(t, i) > 0) return true;
    return false;
}

} // namespace text

} // namespace crh
