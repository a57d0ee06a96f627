// The blank and path tests, the no-date value, the scrambler, the stack and the text helpers.
#include "CardReceiptHints/Utility.h"

#include "HintsFixture.h"

#include <filesystem>

namespace crh::test {
namespace {

using namespace std::chrono;

// Blank means absent, empty, or made up only of characters from a fixed set. Anything else counts
// as content, even bytes that do not form a character.
TEST(HintsMISCheckerTest, IsBlank) {
    struct Case {
        std::optional<std::string> text;
        bool blank;
    };
    const Case cases[] = {
        {std::nullopt, true},
        {"", true},
        {"\u3000\u2028\u3000", true},        // ideographic spaces and a line separator
        {" \t\r\n\u0085\u3000\u2028", true}, // the whole set
        {"\u3000 a \u2028", false},          // one visible character between blanks
        {"\u2029", false},                   // the paragraph separator is not in the set
        {"\xC2", false},                     // a cut UTF-8 sequence is not blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(MISChecker::isBlank(c.text), c.blank) << c.text.value_or("<absent>");
}

// Kind 0 accepts a file or a folder, 1 only a file, 2 only a folder, and the other values tried
// accept nothing, even for a path that exists. An absent or blank path does not exist for kind 0
// either.
TEST_F(HintsTest, IsPathExistsByKind) {
    std::string folder = qv::testing::makeTempDir("kinds");
    std::string file = folder + "/f.txt";
    writeFile(file, "x");
    struct Case {
        std::string path;
        int64_t kind;
        bool exists;
    };
    const Case cases[] = {
        {file, 0, true},
        {file, 1, true},
        {file, 2, false},
        {file, 3, false},
        {file, -1, false},
        {folder, 0, true},
        {folder, 1, false},
        {folder, 2, true},
        {folder, 3, false},
        {folder, -1, false},
        {folder + "/missing", 0, false},
        {" \u3000", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MISChecker::isPathExists(c.path, c.kind), c.exists) << c.path << " kind " << c.kind;
    EXPECT_FALSE(MISChecker::isPathExists(std::nullopt, 0));
}

TEST(HintsUtilityTest, InitializeDateIsNoonOfTheFirstDayOfYearOne) {
    // The value is noon and not midnight, so code that tests for "no date" must compare with this
    // exact time.
    EXPECT_EQ(Utility::InitializeDate(), sys_days(year(1) / January / 1) + hours(12));
}

TEST(HintsUtilityTest, XorTwiceGivesTheBytesBack) {
    // Every byte value is covered, zero included, so the scrambler cannot depend on text or on a
    // terminating zero.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    std::string bytes = all;
    std::string& same = Utility::Xor(bytes);
    // The result is the argument itself: whoever still needs the old bytes has to copy them first,
    // as done here.
    EXPECT_EQ(&same, &bytes);
    EXPECT_NE(bytes, all);
    Utility::Xor(bytes);
    EXPECT_EQ(bytes, all);
    std::string empty;
    EXPECT_EQ(Utility::Xor(empty), "");
}

TEST(HintsStackTest, PushPopAndEmptyPop) {
    Stack<std::string> stack;
    // Popping an empty stack gives no value and leaves the count at 0, not below.
    EXPECT_EQ(stack.pop(), std::nullopt);
    EXPECT_EQ(stack.count(), 0);
    stack.push("a");
    stack.push("b");
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.pop(), "b");
    EXPECT_EQ(stack.count(), 1);
    stack.clear();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(stack.pop(), std::nullopt);
}

TEST_F(HintsTest, LearningFolderAndDirectoryCreation) {
    CardReceiptHintsFile file;
    EXPECT_EQ(file.LightLearningFolderPathOnUser(), dataHome + "/Quelt/Quvindra Zove/Managed/LightLearning");
    // Tabs and line breaks separate columns and records in the dictionary files; they are removed,
    // not replaced by a space.
    EXPECT_EQ(file.ConvertInvalidCharactersToEmpty("a\r\nb\tc"), "abc");

    // The last part is taken as a file name: the folders above it are made, the file is not.
    std::string target = dataHome + "/x/y/z/file";
    CardReceiptHintsFile::CreateDirectoryIfNeeded(target);
    EXPECT_TRUE(std::filesystem::is_directory(dataHome + "/x/y/z"));
    EXPECT_FALSE(std::filesystem::exists(target));

    // A file in the way of the folder: the file system's error, and the line.
    writeFile(dataHome + "/blocker", "");
    try {
        // A regular file stands where a folder is needed, so creation fails. The logged path is
        // the folder's, without the final file name.
        CardReceiptHintsFile::CreateDirectoryIfNeeded(dataHome + "/blocker/sub/file");
        ADD_FAILURE() << "no error";
    } catch (const HintsError& error) {
        EXPECT_TRUE(error.isFileSystemError());
    }
    EXPECT_TRUE(logged("Cannot create a directory at path : " + dataHome + "/blocker/sub"));
}

TEST(HintsTextTest, SplitLinesAtEveryLineBreakAndDropsEmptyLines) {
    // Besides CR and LF, the line and paragraph separators, next line, vertical tab and form feed
    // end a line. Since empty lines are dropped, CRLF and a final break add nothing.
    EXPECT_EQ(text::splitLines("a\r\nb\n\nc\u2028d\u2029e\u0085f\x0B"
                               "g\x0Ch\r"),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_TRUE(text::splitLines("\r\n\r\n").empty());
    // Unlike splitLines, split keeps empty parts, so an empty column keeps its place and the count
    // stays right.
    EXPECT_EQ(text::split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
}

} // namespace
} // namespace crh::test
