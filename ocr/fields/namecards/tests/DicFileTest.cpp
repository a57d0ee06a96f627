// The text dictionary reader and the wide-text helpers on small UTF-16LE and byte files.
#include "DicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <string>

namespace {

// Writes small dictionary files into the home folder and checks how CDicFile opens, searches and
// cuts them, then checks the free wide-text helpers. Find starts again from the top of the file
// and FindNext goes on from the line last answered, so the order of searches in a test matters.
// The skip and remark settings are changed on an open file and show in the next search. Field
// arrays come back through an output pointer and are freed by the caller, while failed searches
// and null input reset that pointer and the count.
std::string home() {
    return std::getenv("HOME");
}

// A UTF-16LE file of the text, with or without a byte-order mark.
std::string utf16File(const std::string& name, const std::wstring& text, bool mark) {
    const std::string path = home() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    if (mark) out << "\xFF\xFE";
    for (wchar_t c : text)
        out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>((c >> 8) & 0xFF));
    return path;
}

TEST(DicFile, ByteOrderMarkAndSkipFlag) {
    const std::wstring text = L"王:wang\r\n欧阳:ouyang\r\n";
    for (bool mark : {false, true}) {
        CDicFile dic;
        ASSERT_TRUE(dic.Open(utf16File(mark ? "with.dic" : "without.dic", text, mark).c_str()));
        // With the flag on, a leading mark is dropped before the first line is compared; a file
        // without a mark loses nothing.
        dic.SetNeedSkipHead(true);
        ASSERT_TRUE(dic.Find(L"王")) << mark;
        EXPECT_STREQ(dic.CurrentWideLine(), L"王:wang");
        ASSERT_TRUE(dic.Find(L"欧阳")) << mark;
        EXPECT_STREQ(dic.CurrentWideLine(), L"欧阳:ouyang");
        // An empty key answers the first line.
        ASSERT_TRUE(dic.Find(L""));
        EXPECT_STREQ(dic.CurrentWideLine(), L"王:wang");
        dic.SetNeedSkipHead(false);
        // With the flag off, the mark stays as the first character of the first line. The key 王
        // then no longer begins that line, so it is found only in the file without a mark.
        EXPECT_EQ(dic.Find(L"王"), !mark) << mark;
        if (mark) {
            ASSERT_TRUE(dic.Find(L""));
            EXPECT_STREQ(dic.CurrentWideLine(), L"\uFEFF王:wang");
        }
        dic.Close();
        dic.Close(); // harmless twice
    }
}

TEST(DicFile, Cutting) {
    struct Case {
        const wchar_t* line;
        int count;
        const wchar_t* last;
    } cases[] = {{L"欧阳:ou yang", 2, L"ou yang"}, {L"王::", 3, L""}, {L"王", 1, L"王"}, {L"", 1, L""}};
    // The count is the number of separators plus one: 王:: has two separators and gives three
    // fields, the last one empty. An empty line still gives one empty field.
    for (const Case& c : cases) {
        DIC_ITEM* items = nullptr;
        int count = -1;
        CDicFile::StringTokenByWChar(c.line, L":", &items, &count);
        // This must be fatal, because the checks below index the array with the count.
        ASSERT_EQ(count, c.count) << c.line;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(items[i].nIndex, i);
        EXPECT_STREQ(items[count - 1].wszItem, c.last) << c.line;
        // The fields are one allocation, so a single free releases them.
        std::free(items);
    }
    // A separator of several characters, and the narrow cutter.
    DIC_ITEM* items = nullptr;
    int count = 0;
    // The separator matches as a whole. Cutting at each of its characters would give five fields
    // instead of three.
    CDicFile::StringTokenByWChar(L"a<>b<>c", L"<>", &items, &count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(items[1].wszItem, L"b");
    std::free(items);
    CDicFile::StringTokenByChar("x:y", ":", &items, &count);
    ASSERT_EQ(count, 2);
    // The narrow cutter fills szItem, where the wide one fills wszItem.
    EXPECT_STREQ(items[1].szItem, "y");
    std::free(items);
    // The pointer and the count still hold the values of the previous call here, so the two checks
    // show that null input resets both.
    CDicFile::StringTokenByWChar(nullptr, L":", &items, &count);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0);
    // Fields keep 254 characters.
    const std::wstring longField(300, L'字');
    CDicFile::StringTokenByWChar((longField + L":x").c_str(), L":", &items, &count);
    // Two fields show that the characters beyond 254 are dropped and do not spill into a field of
    // their own.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wcslen(items[0].wszItem), 254u);
    std::free(items);
    CDicFile::StringTokenByChar(std::string(300, 'a').c_str(), ":", &items, &count);
    EXPECT_EQ(std::strlen(items[0].szItem), 254u);
    std::free(items);
}

TEST(DicFile, ExactSearchAndCopies) {
    CDicFile dic;
    // The longer name comes first on purpose: a prefix search for 欧阳 stops there, and only the
    // exact search goes on to the second line.
    ASSERT_TRUE(dic.Open(utf16File("names.dic", L"欧阳修:x\n欧阳:ou yang\n", false).c_str()));
    DIC_ITEM* items = nullptr;
    int count = 0;
    ASSERT_TRUE(dic.Find(L"欧阳", &items, &count, L":"));
    EXPECT_STREQ(items[0].wszItem, L"欧阳修"); // the longer key begins with the asked one
    std::free(items);
    ASSERT_TRUE(dic.Find(L"欧阳", &items, &count, L":", true));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(items[1].wszItem, L"ou yang");
    std::free(items);
    // 欧 begins both lines but equals neither first field, so the exact search fails and clears the
    // outputs.
    EXPECT_FALSE(dic.Find(L"欧", &items, &count, L":", true));
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(dic.Find(L"李", &items, &count, L":"));

    wchar_t out[8] = {L'?', L'?'};
    // The colon in the key makes the prefix search pass over 欧阳修.
    ASSERT_TRUE(dic.Find(L"欧阳:", out, 1));
    EXPECT_EQ(out[0], 0); // size 1: only a terminator
    // The size counts the terminator, so 4 leaves room for three characters of the line.
    ASSERT_TRUE(dic.Find(L"欧阳:", out, 4));
    EXPECT_STREQ(out, L"欧阳:");
    // A size of 0 or a null buffer fails although the key is in the file.
    EXPECT_FALSE(dic.Find(L"欧阳", out, 0));
    EXPECT_FALSE(dic.Find(L"欧阳", static_cast<wchar_t*>(nullptr), 8));
}

TEST(DicFile, LongLinesRemarksAndNarrowSearch) {
    // A line of 300 units is read as 255 and 45.
    CDicFile dic;
    ASSERT_TRUE(dic.Open(utf16File("long.dic", std::wstring(300, L'x') + L"\n#\nkey:1\n", false).c_str()));
    ASSERT_TRUE(dic.Find(L"x"));
    EXPECT_EQ(std::wcslen(dic.CurrentWideLine()), 255u);
    // The rest of the long line is answered as a line of its own, and it begins with x as well.
    ASSERT_TRUE(dic.FindNext(L"x"));
    EXPECT_EQ(std::wcslen(dic.CurrentWideLine()), 45u);
    dic.SetNeedSkipRemark(true);
    dic.SetRemarkChar(L"#");
    // An empty key matches whatever line comes next, so without the remark setting this would
    // answer the # line.
    ASSERT_TRUE(dic.FindNext(L""));
    EXPECT_STREQ(dic.CurrentWideLine(), L"key:1"); // the remark line is passed over

    const std::string narrow = home() + "/narrow.txt";
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the reader opens it.
    std::ofstream(narrow, std::ios::binary) << "# remark\r\nkey:1\r\nkey2:2\n";
    CDicFile bytes(narrow.c_str());
    // Open without an argument uses the path given to the constructor; the object without a path
    // below fails here.
    ASSERT_TRUE(bytes.Open());
    EXPECT_FALSE(bytes.Find("")); // an empty narrow key finds nothing
    bytes.SetNeedSkipRemark(true);
    bytes.SetRemarkChar("# remark");
    ASSERT_TRUE(bytes.Find("key"));
    // The carriage return is not part of the line, so CRLF and bare LF endings read alike.
    EXPECT_STREQ(bytes.CurrentLine(), "key:1");
    ASSERT_TRUE(bytes.FindNext("key"));
    EXPECT_STREQ(bytes.CurrentLine(), "key2:2");
    EXPECT_FALSE(bytes.FindNext("key"));

    CDicFile none;
    EXPECT_FALSE(none.Open());
    EXPECT_FALSE(none.Open(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(none.Find(L"x"));
    EXPECT_FALSE(none.Open((home() + "/absent.dic").c_str()));
}

TEST(WideText, Helpers) {
    // The second argument caps the length. Null gives -1, which keeps it apart from an empty text
    // with length 0.
    EXPECT_EQ(get_wcharLen(L"abc", 2), 2);
    EXPECT_EQ(get_wcharLen(L"abc", 0), 0);
    EXPECT_EQ(get_wcharLen(nullptr, 5), -1);
    EXPECT_EQ(get_unicharLen(u"ab", 10), 2);
    EXPECT_EQ(get_unicharLen(nullptr, 10), -1);

    // Room for the 128 units that a conversion writes at most, plus the terminator.
    char16_t units[129];
    EXPECT_EQ(convertWchar2Unichar(std::wstring(200, L'a').c_str(), units), 128);
    EXPECT_EQ(units[128], 0);
    // The character is one 32-bit wchar_t, and only its low 16 bits are kept: 0x1F600 becomes
    // 0xF600, one unit instead of a surrogate pair.
    EXPECT_EQ(convertWchar2Unichar(L"\U0001F600", units), 1); // cut, never split
    EXPECT_EQ(units[0], 0xF600);

    wchar_t* wide = ConvertString2Wchar(std::u16string(300, u'b').c_str());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wcslen(wide), 256u);
    std::free(wide);

    EXPECT_EQ(stringWithWString(L"王\U0001F600"), std::u16string(u"王\uF600")); // cut, never split
    EXPECT_EQ(stringWithWString(nullptr), u"");
    wchar_t four[4] = {L'x', L'x', L'x', L'x'};
    // The size includes the terminator, so 3 keeps two characters. The array was filled without a
    // terminator, so the comparison also shows that one was written.
    EXPECT_TRUE(getWcharString(u"王小明", four, 3));
    EXPECT_STREQ(four, L"王小");
    EXPECT_TRUE(getWcharString(u"王", four, 1));
    EXPECT_STREQ(four, L"");
    EXPECT_FALSE(getWcharString(u"王", four, 0));
    EXPECT_FALSE(getWcharString(u"王", nullptr, 4));

    char utf8[8];
    // Success is 0, not a length: 王 takes three bytes and the letter one, which fit in the eight.
    EXPECT_EQ(cm_wcstombs(utf8, L"王a", sizeof(utf8)), 0);
    // The literal is split because a hex escape takes in all hex digits that follow, and the
    // letter a is one.
    EXPECT_STREQ(utf8, "\xE7\x8E\x8B"
                       "a");
    EXPECT_EQ(cm_wcstombs(utf8, L"王王王", sizeof(utf8)), -1); // 9 bytes do not fit
    EXPECT_EQ(cm_wcstombs(nullptr, L"a", 4), -1);

    wchar_t trimmed[16];
    // Only the blanks at the ends go; the one inside stays, which makes the length 3.
    EXPECT_EQ(TrimString(L"\u3000 王 明\u3000 ", trimmed), 3);
    EXPECT_STREQ(trimmed, L"王 明");
    EXPECT_NE(std::wcschr(blankAndNewLineCharacters(), L'\u2028'), nullptr);

    char folder[1024];
    ASSERT_EQ(getModulePath(folder), 0);
    EXPECT_NE(folder[0], 0);
    EXPECT_NE(folder[std::strlen(folder) - 1], '/');
    wchar_t wideFolder[1024];
    ASSERT_TRUE(GetDllFolder(wideFolder));
    // Comparing characters with bytes holds as long as the folder's path is plain ASCII.
    EXPECT_EQ(std::wcslen(wideFolder), std::strlen(folder));
}

} // namespace
