/*
 * Tests the reading, writing and conversion of property lists through the public functions, in
 * both XML and binary form. Trees are written and read back for comparison, malformed documents
 * must fail with a fitting message, and files are checked on disk for mode, replacement and
 * leftovers. Small helpers assemble raw documents byte by byte, so that structures can be tested
 * which a writer would not produce. Some tests also pass files through the plistutil command as a
 * second reader, so it has to be installed and found by the shell.
 */
#include "qv/plist/Plist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

using namespace qv::plist;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no failure of its own.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces earlier content. The stream is closed on return, so another process can read the
// complete file right away.
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// What a command prints on its standard output.
std::string runTool(const std::string& cmd) {
    std::string out;
    // The command goes through the shell, which is why callers may join two commands with "&&". If
    // it cannot be started the result is empty, and the caller's search in the output then fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        // Reads until nothing more comes, so output longer than the buffer is complete. Appending
        // by length keeps NUL bytes.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Names come in directory order, unsorted, and a folder that cannot be opened looks empty. The
// callers only expect no entry or a single one.
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// n nested arrays, closed or left open.
std::string deepXml(int n, bool closed) {
    std::string s = "<plist version=\"1.0\">";
    for (int i = 0; i < n; ++i)
        s += "<array>";
    // When the arrays stay open the loop ends at once, and the text stops after the last opening
    // tag.
    for (int i = 0; closed && i < n; ++i)
        s += "</array>";
    return closed ? s + "</plist>" : s;
}

// A binary plist of the given objects (4-byte offsets and references), object 0 at the top.
std::string binaryOf(const std::vector<std::string>& objects) {
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    for (const std::string& o : objects) {
        // The offset is taken before the object is appended, so object 0 is at 8, directly behind
        // the header.
        offsets.push_back(static_cast<uint32_t>(out.size()));
        out += o;
    }
    // Writes the lowest bytes of a number with the highest first, as the format requires: be(9, 4)
    // gives 00 00 00 09.
    auto be = [](uint64_t v, int width) {
        std::string s;
        for (int i = width - 1; i >= 0; --i)
            s += static_cast<char>(v >> (8 * i));
        return s;
    };
    // Has to be taken before the offsets are appended, as the trailer names the place where the
    // table begins.
    const uint64_t table = out.size();
    for (uint32_t o : offsets)
        out += be(o, 4);
    // The 32-byte trailer: six bytes of zero, the width of an offset and of a reference, then the
    // object count, the top object and the table position in eight bytes each. The two widths must
    // agree with be(o, 4) above and with the four-byte references of arrayOf.
    out += std::string(6, '\0') + "\x04\x04" + be(objects.size(), 8) + be(0, 8) + be(table, 8);
    return out;
}

// An array holding references to the given objects.
std::string arrayOf(std::initializer_list<uint32_t> refs) {
    // The low half of the marker holds the count, which works up to 14 references; 15 would
    // announce a separate count. arrayOf({7}) gives A1 00 00 00 07.
    std::string s(1, static_cast<char>(0xA0 | refs.size()));
    for (uint32_t r : refs)
        for (int i = 3; i >= 0; --i)
            s += static_cast<char>(r >> (8 * i));
    return s;
}

// 2024-02-29T12:34:56Z
constexpr int64_t kLeapDay = 1709210096;

// One tree with each kind of value and its edge cases. Several tests look up its keys by name, so
// renaming a key or changing a value affects them too.
Value sampleTree() {
    Value root;
    root.set("true", true);
    root.set("false", false);
    // Zero and one stand beside the booleans so that a format or reader that mixes the two kinds
    // is noticed.
    root.set("zero", 0);
    root.set("one", 1);
    root.set("minusOne", -1);
    root.set("int64Min", std::numeric_limits<int64_t>::min());
    root.set("int64Max", std::numeric_limits<int64_t>::max());
    root.set("beyondInt32", int64_t{3000000000});
    // 0.1 has no exact binary form, so the XML text must carry enough digits to give the same
    // double again.
    root.set("real", 0.1);
    root.set("negReal", -2.5e300);
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // "\x9Fe" would be read as one escape.
    root.set("string", "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\x84");
    root.set("emptyString", "");
    // Zero bytes at both ends would be lost by code that treats data as a C string.
    root.set("data", Bytes{0x00, 0xFF, 0x10, 0x80, 0x00});
    root.set("emptyData", Bytes{});
    root.set("date", Date{kLeapDay * 1000000});
    root.set("preReference", Date{-1000000000LL * 1000000}); // 1938
    Value inner;
    inner.set("list", Array{Value(1), Value("two"), Value(Array{Value(3.5), Value(Dict{})})});
    inner.set("flag", true);
    root.set("nested", Array{inner, Value(Array{}), Value(Dict{})});
    // The key holds '&', '<' and '>', which need escaping in XML, as well as a character outside
    // ASCII.
    root.set("k\xC3\xA9y with spaces & <xml>", "v");
    return root;
}

// The parameter is the format, so each TEST_P below runs once for XML and once for binary.
class RoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(RoundTrip, EveryValueTypeSurvivesAFile) {
    const std::string path = qv::testing::makeTempDir("rt") + "/sample.plist";
    const Value in = sampleTree();
    std::string error;
    // ASSERT stops the test here, since the checks that follow would dereference a missing result.
    ASSERT_TRUE(writeFile(path, in, GetParam(), &error)) << error;
    const std::optional<Value> out = readFile(path, &error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(*out, in);

    // A bool stays a bool and an integer stays an integer.
    EXPECT_TRUE(out->find("true")->isBool());
    EXPECT_TRUE(out->find("one")->isInteger());
    EXPECT_FALSE(*out->find("one") == Value(true));
    EXPECT_EQ(out->find("int64Min")->asInteger(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(*out->find("negReal")->asReal(), -2.5e300);
    EXPECT_EQ(out->findPath({"nested"})->asArray()->at(0).findPath({"list"})->asArray()->at(1), Value("two"));

    const std::string bytes = slurp(path);
    // Covers both formats in one line: a binary file must begin with the header and an XML file
    // must not.
    EXPECT_EQ(bytes.rfind("bplist00", 0) == 0, GetParam() == Format::Binary);
}

TEST_P(RoundTrip, DateLimitsAreKeptAndBeyondThemRefused) {
    // Years 1 to 9999, beyond a 32-bit count of seconds since 2001 either way.
    const Date first{-62135596800LL * 1000000}; // 0001-01-01T00:00:00Z
    const Date last{253402300799LL * 1000000};  // 9999-12-31T23:59:59Z
    // 978307200 is the number of seconds from 1970 to 2001. The first two dates lie one second
    // outside what a signed 32-bit count from 2001 can hold: -1169176449 and 3125790848 in Unix
    // seconds. The sums are done in 64 bits because 32 would overflow.
    const Date beyond32[] = {Date{(int64_t{std::numeric_limits<int32_t>::min()} + 978307200 - 1) * 1000000},
                             Date{(int64_t{std::numeric_limits<int32_t>::max()} + 978307200 + 1) * 1000000},
                             Date{-3155673600LL * 1000000},  // 1869-12-31
                             Date{64092211200LL * 1000000}}; // 4001-01-01
    for (Date d : {first, last, beyond32[0], beyond32[1], beyond32[2], beyond32[3]}) {
        ASSERT_TRUE(d.representable());
        const std::string bytes = serialize(Value(d), GetParam());
        const std::optional<Value> back = parse(bytes.data(), bytes.size());
        ASSERT_TRUE(back) << d.unixMicros;
        EXPECT_EQ(back->asDate(), d);
    }
    const std::string dir = qv::testing::makeTempDir("dl");
    // The lower case is one microsecond too early. The upper one is a whole second later, the
    // start of year 10000, because fractions of the last second still belong to year 9999.
    for (Date d : {Date{first.unixMicros - 1}, Date{last.unixMicros + 1000000},
                   Date{std::numeric_limits<int64_t>::max()}, Date{std::numeric_limits<int64_t>::min()}}) {
        EXPECT_FALSE(d.representable());
        Value root;
        root.set("when", d);
        std::string error;
        EXPECT_TRUE(serialize(root, GetParam(), &error).empty());
        // The message has to name the path of the offending value, here the key "when" below the
        // root.
        EXPECT_NE(error.find("date out of range at /when"), std::string::npos) << error;
        EXPECT_FALSE(writeFile(dir + "/d.plist", root, GetParam(), &error));
    }
    // Holds for temporary files as well, since the folder is listed after all the refused writes.
    EXPECT_TRUE(listDir(dir).empty()) << "a refused write left a file behind";
}

// The names end up in the test names, so they must be distinct and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::Values(Format::Xml, Format::Binary),
                         [](const auto& info) { return info.param == Format::Xml ? "Xml" : "Binary"; });

TEST(Plist, BinaryKeepsFractionsOfASecond) {
    // A quarter of a second is exact in a double, which is how the binary form stores a date, so
    // an exact comparison is fair.
    const Date d{kLeapDay * 1000000 + 250000};
    const std::string bytes = serialize(Value(d), Format::Binary);
    EXPECT_EQ(parse(bytes.data(), bytes.size())->asDate(), d);
}

TEST(Plist, XmlKeepsFractionsOfASecond) {
    // Written and read again as the binary form keeps them, on both sides of 2001; another reader
    // of the text gets the same whole second.
    const std::string dir = qv::testing::makeTempDir("frac");
    // Each pair gives a time in microseconds and the element expected for it. Trailing zeros are
    // dropped, so 250000 becomes ".25", and a whole second has no point at all. In the 1938 case
    // the count is negative, yet one microsecond more still reads as ".000001" after the earlier
    // second.
    for (const auto& [micros, text] :
         {std::pair<int64_t, const char*>{kLeapDay * 1000000 + 250000,
                                          "<date>2024-02-29T12:34:56.25Z</date>"},
          std::pair<int64_t, const char*>{kLeapDay * 1000000 + 999999,
                                          "<date>2024-02-29T12:34:56.999999Z</date>"},
          std::pair<int64_t, const char*>{-1000000000LL * 1000000 + 1,
                                          "<date>1938-04-24T22:13:20.000001Z</date>"},
          std::pair<int64_t, const char*>{kLeapDay * 1000000, "<date>2024-02-29T12:34:56Z</date>"}}) {
        Value root(Dict{});
        // The same date stands three times, at two depths, so that each occurrence must come back
        // with its fraction and not just the first.
        root.set("a", Array{Value(Date{micros}), Value(Date{micros})});
        root.set("b", Date{micros});
        const std::string bytes = serialize(root, Format::Xml);
        EXPECT_NE(bytes.find(text), std::string::npos) << bytes;
        EXPECT_EQ(parse(bytes.data(), bytes.size()), root) << text;
        const std::string path = dir + "/d.plist";
        ASSERT_TRUE(writeFile(path, root, Format::Xml));
        // The first 25 characters are "<date>" with 6 and the date up to the seconds with 19; the
        // fraction is replaced by the bare 'Z'.
        const std::string whole = std::string(text).substr(0, 25) + "Z</date>";
        // Goes to binary and back to XML, so the text searched was produced by the tool from its
        // own reading and is no copy of ours.
        const std::string reread = runTool("plistutil -f bin -i " + path + " -o " + path +
                                           ".bin && plistutil -f xml -i " + path + ".bin -o -");
        EXPECT_NE(reread.find(whole), std::string::npos) << whole << "\n" << reread;
    }
    // A fraction in a comment is no date; more than six digits are cut to microseconds.
    const std::string other =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><!-- <date>x.5Z</date> -->"
        "<date>2024-02-29T12:34:56.1234567Z</date></array></plist>";
    const auto v = parse(other.data(), other.size());
    ASSERT_TRUE(v);
    // The seventh digit is dropped, not rounded: .1234567 would round to 123457 but must give
    // 123456.
    EXPECT_EQ(v->asArray()->at(0).asDate(), Date{kLeapDay * 1000000 + 123456});
}

TEST(Plist, LargeBinaryFilesWithWideOffsetsAreRead) {
    // Files between 64 KiB and 16 MiB carry 3-byte offsets, larger ones 5 or more.
    for (size_t size : {size_t(100) * 1024, size_t(17) * 1024 * 1024}) {
        Bytes blob(size, 0x5A);
        Array items{Value(blob), Value("tail"), Value(int64_t(-7))};
        const std::string bytes = serialize(Value(items), Format::Binary);
        std::string err;
        const auto back = parse(bytes.data(), bytes.size(), &err);
        ASSERT_TRUE(back) << size << ": " << err;
        ASSERT_EQ(back->asArray()->size(), 3u);
        // Only the size of the large item is compared. The small integer beside it shows that
        // offsets of this width lead to the right object.
        EXPECT_EQ(back->asArray()->at(0).asData()->size(), size);
        EXPECT_EQ(back->asArray()->at(2).asInteger(), -7);
    }
}

TEST(Plist, ReadingDatesAndIntegersBeyondTheFormatIsAnError) {
    // Each case lies just outside a limit or far beyond it: the second before year 1, 2^64 in
    // decimal and in hexadecimal, and one below the lowest int64 in both notations.
    const char* cases[] = {
        "<plist version=\"1.0\"><dict><key>d</key><date>0000-12-31T23:59:59Z</date></dict></plist>",
        "<plist version=\"1.0\"><dict><key>i</key><integer>18446744073709551616</integer></dict></plist>",
        "<plist version=\"1.0\"><dict><key>i</key><integer>99999999999999999999999</integer></dict></plist>",
        "<plist version=\"1.0\"><dict><key>i</key><integer>-9223372036854775809</integer></dict></plist>",
        "<plist version=\"1.0\"><dict><key>i</key><integer>0x10000000000000000</integer></dict></plist>",
        "<plist version=\"1.0\"><dict><key>i</key><integer>-0x8000000000000001</integer></dict></plist>",
    };
    for (const char* xml : cases) {
        std::string error;
        EXPECT_FALSE(parse(xml, std::strlen(xml), &error)) << xml;
        // The common part of the message serves both dates and integers.
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    }
    // A binary date whose seconds lie far beyond what a 32-bit count holds.
    std::string bin = serialize(Value(Date{kLeapDay * 1000000}), Format::Binary);
    // Behind the eight header bytes comes the only object, whose marker 0x33 means a date with an
    // eight-byte double. The patch below depends on that position.
    ASSERT_EQ(static_cast<unsigned char>(bin[8]), 0x33);
    const double far = 1e12;
    uint64_t bits;
    std::memcpy(&bits, &far, 8);
    // The format stores the double with its highest byte first: i = 0 writes bits 56 to 63 at
    // index 9.
    for (int i = 0; i < 8; ++i)
        bin[9 + i] = static_cast<char>(bits >> (56 - 8 * i));
    std::string error;
    EXPECT_FALSE(parse(bin.data(), bin.size(), &error));
    EXPECT_NE(error.find("date out of range"), std::string::npos) << error;
}

TEST(Plist, MalformedAndTruncatedInputIsAnError) {
    const std::string xml = serialize(sampleTree(), Format::Xml);
    const std::string bin = serialize(sampleTree(), Format::Binary);
    // Cut files, mismatched or unknown elements, keys and values out of step, badly formed scalars
    // and excessive nesting. The two deep documents go far beyond kMaxXmlDepth, once with the
    // arrays left open and once properly closed.
    const std::vector<std::string> bad = {
        "",
        "not a property list",
        "bplist00",
        "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer>",
        "<plist version=\"1.0\"><array><true/></dict></plist>",
        "<plist version=\"1.0\"><dict><key>a</key></dict></plist>",
        "<plist version=\"1.0\"><dict><key>a</key><key>b</key><true/></dict></plist>",
        "<plist version=\"1.0\"><dict><true/></dict></plist>",
        "<plist version=\"1.0\"><integer>12x</integer></plist>",
        "<plist version=\"1.0\"><integer>0x</integer></plist>",
        "<plist version=\"1.0\"><integer>0x1G</integer></plist>",
        "<plist version=\"1.0\"><integer>010</integer></plist>",
        "<plist version=\"1.0\"><real>1.5.2</real></plist>",
        "<plist version=\"1.0\"><data>!!!not base64</data></plist>",
        "<plist version=\"1.0\"><date>2024-13-01T00:00:00Z</date></plist>",
        "<plist version=\"1.0\"><string>a<b/>c</string></plist>",
        "<plist version=\"1.0\"><string>&#xD800;</string></plist>", // a surrogate is no character
        "<plist version=\"1.0\"><dict><key>a&#xDFFF;</key><true/></dict></plist>",
        "<plist version=\"1.0\"><unknown/></plist>",
        "<plist version=\"1.0\"><true/><false/></plist>",
        "<plist version=\"1.0\"><true/></plist>trailing",
        "<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><string>&x;</string></plist>",
        deepXml(100000, false),
        deepXml(100000, true),
        xml.substr(0, xml.size() / 2),
        xml.substr(0, xml.size() - 12),
        bin.substr(0, bin.size() / 2),
        bin.substr(0, bin.size() - 1),
        bin.substr(0, 40),
    };
    for (const std::string& b : bad) {
        std::string error;
        // Shows only the beginning of the input, because the deep cases run to hundreds of
        // thousands of characters.
        EXPECT_FALSE(parse(b.data(), b.size(), &error)) << b.substr(0, 80);
        EXPECT_FALSE(error.empty());
    }
    const std::string path = qv::testing::makeTempDir("bad") + "/cut.plist";
    // The missing five bytes come from the trailer, which a binary file has at its very end.
    spit(path, bin.substr(0, bin.size() - 5));
    std::string error;
    EXPECT_FALSE(readFile(path, &error));
    // An error from a file names that file, which parse cannot do because it sees only bytes.
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_FALSE(readFile(path + ".missing", &error));
}

TEST(Plist, XmlWrittenByOtherToolsIsRead) {
    // Gathers forms that are legal but vary between writers: a byte order mark, an external
    // document type, comments between elements, CDATA next to entities, spaces around a number,
    // wrapped base64 and both ways to write an empty element.
    const std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
                            "<!-- settings -->\n<plist version=\"1.0\">\n<dict>\n"
                            "  <key>a &amp; b</key>  <string><![CDATA[<raw>]]> &lt;x&gt;</string>\n"
                            "  <!-- between -->\n"
                            "  <key>n</key><integer> -42 </integer>\n"
                            "  <key>r</key><real>1e-3</real>\n"
                            "  <key>t</key><true></true>\n"
                            "  <key>d</key><data>\n  AP8Q\n  gA==\n</data>\n"
                            "  <key>e</key><string/>\n"
                            "  <key>l</key><array/>\n"
                            "</dict>\n</plist>\n";
    std::string error;
    const std::optional<Value> v = parse(xml.data(), xml.size(), &error);
    ASSERT_TRUE(v) << error;
    // The brackets of the first part are literal because of CDATA, those of the second come from
    // entities, and the space between the two is kept.
    EXPECT_EQ(v->stringFor("a & b"), "<raw> <x>");
    EXPECT_EQ(v->find("n")->asInteger(), -42);
    EXPECT_EQ(v->find("r")->asReal(), 1e-3);
    EXPECT_EQ(*v->find("t"), Value(true));
    // "AP8Q" decodes to 00 FF 10 and "gA==" to the single byte 80; the line break and the spaces
    // between them do not count.
    EXPECT_EQ(*v->find("d"), Value(Bytes{0x00, 0xFF, 0x10, 0x80}));
    EXPECT_EQ(*v->find("e"), Value(""));
    EXPECT_EQ(*v->find("l"), Value(Array{}));

    // The digits are one more than the largest int64, so the sign must be taken into account when
    // the range is judged.
    const std::string lowest = "<integer>-9223372036854775808</integer>";
    EXPECT_EQ(parse(lowest.data(), lowest.size())->asInteger(), std::numeric_limits<int64_t>::min());
    const std::string bare = "<integer>7</integer>";
    EXPECT_EQ(parse(bare.data(), bare.size())->asInteger(), 7);
    // 400 levels stay below the limit of 512, the counterpart to the deep documents that must
    // fail.
    const std::string deep = deepXml(400, true);
    EXPECT_TRUE(parse(deep.data(), deep.size()));
}

TEST(Plist, HostileBinaryStructureIsRefused) {
    // Object i is an array whose one entry is object i + 1, and the last is empty. All references
    // are therefore valid, and depth is the only thing wrong.
    std::vector<std::string> chain;
    for (uint32_t i = 0; i < 100000; ++i)
        chain.push_back(arrayOf({i + 1}));
    chain.push_back(arrayOf({}));
    std::vector<std::string> doubling; // each level refers twice to the next: 2^60 values once expanded
    for (uint32_t i = 0; i < 60; ++i)
        doubling.push_back(arrayOf({i + 1, i + 1}));
    doubling.push_back("\x09"); // true
    // Pairs the expected message with the objects of a file. In the raw strings 0x61 and 0x62
    // begin UTF-16 text of one and two units, 0x53 ASCII text of three characters, and 0x14 and
    // 0x15 integers of 16 and 32 bytes. Lengths are given explicitly where the bytes contain NUL,
    // as the literal would end there otherwise.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"nesting too deep", chain},
        {"too many values", doubling},
        {"refers to itself", {arrayOf({1}), arrayOf({0})}},
        {"reference out of range", {arrayOf({7})}},
        {"bad UTF-16 string", {arrayOf({1}), std::string("\x61\xD8\x00", 3)}}, // lone high surrogate
        {"bad UTF-16 string", {std::string("\x62\xDC\x00\x00\x41", 5)}},       // lone low surrogate
        {"bad UTF-16 string", {std::string("\x61\xD8", 2)}},                   // cut short
        // Read as their prefix or their low 8 bytes by the parser underneath: refused whole.
        {"NUL inside a string",
         {arrayOf({1}), std::string("\x53"
                                    "a\0b",
                                    4)}},
        {"NUL inside a string", {std::string("\x62\x00\x41\x00\x00", 5)}},
        {"integer out of range", {std::string("\x14\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0", 17)}}, // 2^64
        {"integer out of range", {"\x15" + std::string(32, '\0')}},
    };
    for (const auto& [why, objects] : cases) {
        const std::string bin = binaryOf(objects);
        std::string error;
        EXPECT_FALSE(parse(bin.data(), bin.size(), &error)) << why;
        // The reason is checked and not just the refusal, so a case cannot pass because of some
        // other error in its bytes.
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    // Shared objects within the limits are fine.
    const std::string pair = binaryOf({std::string("\x62\xD8\x3D\xDE\x00", 5)}); // one emoji
    EXPECT_EQ(*parse(pair.data(), pair.size()), Value("\xF0\x9F\x98\x80"));
    const std::string wide = binaryOf({std::string("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x05", 17)});
    EXPECT_EQ(*parse(wide.data(), wide.size()), Value(5)) << "a 16-byte integer within range";
    // The upper eight bytes are zero and the lower ones hold 2^63, too large for int64 but still
    // within the unsigned range.
    const std::string unsignedWide = binaryOf({std::string("\x14\0\0\0\0\0\0\0\0\x80\0\0\0\0\0\0\0", 17)});
    EXPECT_EQ(*parse(unsignedWide.data(), unsignedWide.size()), Value::unsignedInteger(uint64_t{1} << 63));
    // Object 1 is used twice and object 2 by both arrays. Sharing alone is no error: the result is
    // a full tree with a copy at each place.
    const std::string shared = binaryOf({arrayOf({1, 1, 2}), arrayOf({2}), "\x09"});
    EXPECT_EQ(*parse(shared.data(), shared.size()),
              Value(Array{Value(Array{Value(true)}), Value(Array{Value(true)}), Value(true)}));
}

TEST(Plist, StringsThePlistCannotCarryAreRefused) {
    // A NUL, a two-byte sequence cut after its first byte, a surrogate encoded as UTF-8, and an
    // overlong encoding of '/'. The first needs its length given, as the literal would otherwise
    // end at the NUL.
    for (const std::string& s : {std::string("a\0b", 3), std::string("\xC3"), std::string("\xED\xA0\x80"),
                                 std::string("\xC0\xAF")}) {
        std::string error;
        EXPECT_TRUE(serialize(Value(s), Format::Xml, &error).empty());
        EXPECT_FALSE(error.empty());
        Value root;
        // The same string as a key, this time in binary, so the rule covers keys as well as values
        // and both formats.
        root.set(s, 1);
        EXPECT_TRUE(serialize(root, Format::Binary).empty()) << "bad key accepted";
    }
}

TEST(Plist, NumberBridging) {
    // A value with the results expected from asBool, asInteger and asReal; an empty optional means
    // that no conversion exists.
    struct Case {
        Value v;
        std::optional<bool> b;
        std::optional<int64_t> i;
        std::optional<double> r;
    };
    // Reals lose their fraction towards zero, so -2.75 gives -2 and not -3. 1e300 does not fit an
    // int64 and NaN is no number, so neither has an integer, yet both count as true. The string
    // "1" is not converted at all.
    const Case cases[] = {
        {Value(true), true, 1, 1.0},
        {Value(false), false, 0, 0.0},
        {Value(0), false, 0, 0.0},
        {Value(1), true, 1, 1.0},
        {Value(-7), true, -7, -7.0},
        {Value(2.75), true, 2, 2.75},
        {Value(-2.75), true, -2, -2.75},
        {Value(0.0), false, 0, 0.0},
        {Value(1e300), true, std::nullopt, 1e300},
        {Value(std::numeric_limits<double>::quiet_NaN()), true, std::nullopt, std::nullopt},
        {Value("1"), std::nullopt, std::nullopt, std::nullopt},
        {Value(Array{}), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.asBool(), c.b);
        EXPECT_EQ(c.v.asInteger(), c.i);
        // NaN is unequal to itself, so its row leaves r empty and is recognised by isReal; the
        // other rows with an empty r must give no real.
        if (c.r)
            EXPECT_EQ(c.v.asReal(), c.r);
        else if (c.v.isReal())
            EXPECT_TRUE(std::isnan(*c.v.asReal()));
        else
            EXPECT_FALSE(c.v.asReal());
    }
}

TEST(Plist, SettingsReaderHelpers) {
    const Value root = sampleTree();
    EXPECT_TRUE(root.boolFor("one"));
    EXPECT_EQ(root.integerFor("true"), 1);
    // The fallback is returned for a missing key and, in the next line, for a value that is no
    // number.
    EXPECT_EQ(root.integerFor("missing", 42), 42);
    EXPECT_EQ(root.integerFor("string", 42), 42);
    EXPECT_EQ(root.realFor("one"), 1.0);
    EXPECT_EQ(root.stringFor("one", "x"), "x");
    // An empty string that is present is a value, so the fallback must not replace it.
    EXPECT_EQ(root.stringFor("emptyString", "x"), "");
    // "nested" is an array, so there is no key to follow inside it. The search ends with a null
    // pointer, as it does for find on a plain integer.
    EXPECT_EQ(root.findPath({"nested", "x"}), nullptr);
    EXPECT_EQ(Value(5).find("a"), nullptr);
}

TEST(Plist, WriteReplacesAtomicallyAndKeepsTheMode) {
    const std::string dir = qv::testing::makeTempDir("w");
    const std::string path = dir + "/prefs.plist";
    Value v;
    v.set("n", 1);
    ASSERT_TRUE(writeFile(path, v, Format::Xml));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Gives the file a mode other than the 0644 of a new file; only then can the second write show
    // that it keeps the existing mode.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // Saved now because the next stat overwrites st. A different inode afterwards means that a new
    // file took the place of the old one, so a reader never meets a half-written file under this
    // name.
    const ino_t before = st.st_ino;
    v.set("n", 2);
    ASSERT_TRUE(writeFile(path, v, Format::Binary));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(st.st_ino, before) << "the file was rewritten in place";
    EXPECT_EQ(readFile(path)->integerFor("n"), 2);
    // No temporary file may remain beside the target after the replacement.
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"prefs.plist"});

    std::string error;
    // Missing folders are not created; the write fails and says why.
    EXPECT_FALSE(writeFile(dir + "/no/such/folder/x.plist", v, Format::Xml, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace

TEST(Plist, FilesOfOtherToolsWithHexIntegersFarDatesAndUnsignedIntegers) {
    // Hexadecimal integers are read (and written back in decimal); dates far from 2001 and
    // unsigned 64-bit integers are read and written back in the form they came in.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>hex</key><integer>0x73709551615</integer>"
                            "<key>negHex</key><integer>-0x1F</integer>"
                            "<key>old</key><date>1869-07-01T00:00:00Z</date>"
                            "<key>future</key><date>4001-01-01T00:00:00Z</date>"
                            "<key>first</key><date>0001-01-01T00:00:00Z</date>"
                            "<key>u64</key><integer>18446744073709551615</integer>"
                            "<key>u63</key><integer>9223372036854775808</integer>"
                            "</dict></plist>\n";
    std::string error;
    const std::optional<Value> v = parse(xml.data(), xml.size(), &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->integerFor("hex"), 7932961166869);
    // The sign applies to the hexadecimal value: 0x1F is 31.
    EXPECT_EQ(v->integerFor("negHex"), -31);
    EXPECT_EQ(v->find("old")->asDate(), Date{-3171571200LL * 1000000});
    EXPECT_EQ(v->find("future")->asDate(), Date{64092211200LL * 1000000});
    EXPECT_EQ(v->find("first")->asDate(), Date{-62135596800LL * 1000000});
    EXPECT_TRUE(v->find("u64")->isInteger());
    // The number is an integer but larger than int64 can hold, so asInteger returns nothing
    // instead of a wrapped negative value; asUnsigned gives it in full.
    EXPECT_EQ(v->find("u64")->asInteger(), std::nullopt);
    EXPECT_EQ(v->find("u64")->asUnsigned(), ~uint64_t{0});
    EXPECT_EQ(v->find("u63")->asUnsigned(), uint64_t{1} << 63);
    EXPECT_EQ(v->find("hex")->asUnsigned(), 7932961166869u);
    const std::string dir = qv::testing::makeTempDir("other");
    for (Format f : {Format::Xml, Format::Binary}) {
        // Separate names keep the result of the first format from standing in for the second.
        const std::string path = dir + (f == Format::Xml ? "/o.plist" : "/o.bplist");
        ASSERT_TRUE(writeFile(path, *v, f, &error)) << error;
        EXPECT_EQ(*readFile(path), *v);
        // plistutil reads what was written the same way.
        const std::string text = runTool("plistutil -f xml -i " + path + " -o -");
        for (const char* want :
             {"<integer>7932961166869</integer>", "<integer>-31</integer>",
              "<date>1869-07-01T00:00:00Z</date>", "<date>4001-01-01T00:00:00Z</date>",
              "<integer>18446744073709551615</integer>", "<integer>9223372036854775808</integer>"})
            EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    }
    // Our own XML gives years before 1000 four digits.
    EXPECT_NE(serialize(*v, Format::Xml).find("<date>0001-01-01T00:00:00Z</date>"), std::string::npos);
}

TEST(Plist, LargeBinaryListsOfRecordsAreReadBackAndByOtherTools) {
    // Records as a search reply carries them: shared keys, strings in other scripts and beyond the
    // basic plane, long texts, data, numbers of every width, dates and nested lists; enough of them
    // that references and offsets take two and then four bytes.
    const std::string dir = qv::testing::makeTempDir("records");
    // With more objects the references must grow: one byte counts to 255 objects, two bytes to
    // 65535. Three records stay small, while 30000 go well past the second limit.
    for (const int count : {3, 400, 30000}) {
        Array records;
        for (int i = 0; i < count; ++i) {
            Dict r;
            r["title"] = Value("Statement " + std::to_string(i));
            r["memo"] =
                Value(i % 3 == 0 ? std::string("請求書 \xF0\x9F\x93\x84 ") + std::to_string(i % 7) : "");
            // Lengths run from 15 to 54. From 15 on a length no longer fits in the marker byte and
            // is stored separately, so each of these texts takes that path.
            r["text"] = Value(std::string(size_t(15 + i % 40), char('a' + i % 26)));
            // Begins at -5 and rises to 2099959994 for the last of 30000 records, passing through
            // one-, two- and four-byte widths.
            r["pages"] = Value(int64_t(i) * 70001 - 5);
            // Stays above the int64 maximum for all records, so these numbers must be carried as
            // unsigned throughout.
            r["big"] = Value::unsignedInteger(~uint64_t{0} - uint64_t(i));
            // Multiples of 1.25 are exact in binary, so passing through decimal text should not
            // change them.
            r["amount"] = Value(i * 1.25);
            r["favourite"] = Value(i % 2 == 0);
            // Whole seconds: the other tool writes dates in XML without their fractions.
            r["when"] = Value(Date{(int64_t(1700000000) + int64_t(i) * 37) * 1000000});
            // Sizes from 0 to 19, and likewise 0 to 16 tags below, cover empty contents and both
            // ways of storing a count.
            r["raw"] = Value(Bytes(size_t(i % 20), uint8_t(i)));
            Array tags;
            for (int t = 0; t < i % 17; ++t)
                tags.push_back(Value("Tag " + std::to_string(t)));
            r["tags"] = Value(std::move(tags));
            records.push_back(Value(std::move(r)));
        }
        const Value list{std::move(records)};
        std::string error;
        const std::string bytes = serialize(list, Format::Binary, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        const std::optional<Value> back = parse(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(back) << count << ": " << error;
        EXPECT_EQ(*back, list) << count;
        // plistutil reads it as we wrote it.
        const std::string path = dir + "/records-" + std::to_string(count) + ".bplist";
        // Writes the very bytes that were parsed above, so a difference found below comes from the
        // tool's reading or its XML.
        spit(path, bytes);
        const std::string xml = runTool("plistutil -f xml -i " + path + " -o -");
        // The tool's XML is parsed again and compared as a tree, which makes the test independent
        // of its layout and key order.
        const std::optional<Value> viaTool = parse(xml.data(), xml.size(), &error);
        ASSERT_TRUE(viaTool) << count << ": " << error;
        EXPECT_EQ(*viaTool, list) << count;
    }
}
