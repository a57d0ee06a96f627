#pragma once
// The small classes the whole library uses: the learning folder base class, the no-date value and the
// byte scrambler, the blank and path tests, and a last-in-first-out stack.

#include "CardReceiptHints/Errors.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crh {

// A point in time with whole seconds; it reaches back to the year 1, which the no-date value needs.
using Date = std::chrono::sys_seconds;

// The one-byte key of the receipt dictionaries' scrambling (writing and reading use the same).
inline constexpr unsigned char kScrambleKey = 0x5A;

struct Utility {
    static constexpr const char* UtilityDateFormat = "dd/MM/yyyy HH:mm:ss";
    static constexpr const char* UtilityDateValue = "01/01/0001 12:00:00";

    // UtilityDateValue read with UtilityDateFormat in UTC: 1 January of the year 1, 12:00:00.
    CRH_EXPORT static Date InitializeDate();
    // Exclusive-or of every byte with kScrambleKey, in place; returns the same buffer.
    static std::string& Xor(std::string& bytes);
};

struct MISChecker {
    // True when absent or when nothing but blankAndNewLineCharacters() remains after trimming.
    static bool isBlank(const std::optional<std::string>& text);
    // kind 0: any existing item, 1: an existing non-folder, 2: an existing folder; other kinds false.
    static bool isPathExists(const std::optional<std::string>& path, int64_t kind);
};

// The seven code points of the blank set.
const std::vector<char32_t>& blankAndNewLineCharacters();

// Last in, first out.
template <class T> class Stack {
public:
    void push(T value) {
        data_.push_back(std::move(value));
        ++count_;
    }
    std::optional<T> pop() {
        if (data_.empty()) return std::nullopt;
        T value = std::move(data_.back());
        data_.pop_back();
        count_ = static_cast<int64_t>(data_.size());
        return value;
    }
    void clear() {
        data_.clear();
        count_ = 0;
    }
    int64_t count() const { return count_; }

private:
    int64_t count_ = 0;
    std::vector<T> data_;
};

// The base of the receipt dictionaries and the source of the learning folder.
class CardReceiptHintsFile {
public:
    CardReceiptHintsFile();
    virtual ~CardReceiptHintsFile() = default;

    // <suite support>/Managed/LightLearning
    const std::string& LightLearningFolderPathOnUser() const { return lightLearningFolderPathOnUser_; }
    const std::optional<std::vector<std::string>>& LearningProperties() const { return learningProperties_; }

    // Removes every carriage return, line feed and tab.
    virtual std::string ConvertInvalidCharactersToEmpty(std::string_view text) const;
    // The named resource of the library's installed resources; absent when there is none.
    std::optional<std::string> GetFullFilePathUnderFrameworks(const std::string& name) const;
    // Makes the folder that holds `filePath` (with its parents) when it is missing; raises the file
    // system's error when that fails.
    static void CreateDirectoryIfNeeded(const std::string& filePath);

protected:
    std::string lightLearningFolderPathOnUser_;
    std::optional<std::vector<std::string>> learningProperties_;
};

// Text helpers shared by the card and receipt sides.
namespace text {
// Removes every occurrence of each byte of `chars`, in the given order.
std::string removeChars(std::string_view text, std::string_view chars);
// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);
// Splits at every line-break character (U+000A to U+000D, U+0085, U+2028, U+2029), dropping empty lines.
std::vector<std::string> splitLines(std::string_view text);
// Splits at every occurrence of `separator` (keeps empty fields).
std::vector<std::string> split(std::string_view text, char separator);
// True when the text holds a line-break character of splitLines().
bool hasLineBreak(std::string_view text);
} // namespace text

} // namespace crh
