// The title library's own services on small fixtures: the language table, settings and logs, BMP and
// Base64, the DP matcher, date matching, title keywords, and the document-type contest.
#include "Services.h"
#include "DocTyp.h"
#include "ExtractTitle.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A line of OCR characters read from a text: each character its own first candidate at distance 200.
struct Line {
    // distance becomes the score of candidate 0 for each character; a test that needs other
    // candidates or distances edits chars afterwards.
    explicit Line(const std::wstring& text, uint16_t distance = 200) {
        for (wchar_t c : text) {
            _OcrCharResults ch{};
            ch.code = ch.candidates[0] = c;
            ch.candidateScores[0] = distance;
            chars.push_back(ch);
        }
        sync();
    }
    // Points the line at the vector's current storage. Changing characters in place needs no new
    // call, but adding or removing some does, because count and address are taken here. A copied
    // Line would point at the characters of its source until sync runs again.
    void sync() {
        line.charCount = static_cast<int32_t>(chars.size());
        line.arrayCharResults = chars.data();
    }
    const _OcrLineResults* ptr() const { return &line; }
    // Covers the whole line from its first character. The result holds a pointer to this object's
    // line, so the Line must outlive it.
    EPT_TEXT text() const { return EPT_TEXT{&line, 0, static_cast<uint32_t>(chars.size())}; }
    std::vector<_OcrCharResults> chars;
    _OcrLineResults line{};
};

// A dpi of 0 stays 0 in the image, but the pixel size is worked out as if it were 300: 55 mm gives
// 55 x 300 / 25.4 = 649.6, rounded to 650. No pixels are attached.
_KELVAIMG sizedImage(double widthMm, double heightMm, int dpi) {
    _KELVAIMG image{};
    image.nWidth = static_cast<int>(widthMm * (dpi == 0 ? 300 : dpi) / 25.4 + 0.5);
    image.nHeight = static_cast<int>(heightMm * (dpi == 0 ? 300 : dpi) / 25.4 + 0.5);
    image.nXReso = image.nYReso = dpi;
    return image;
}

// Creates missing parent folders first, since ofstream does not. The temporary stream closes at
// the end of the statement, so the file can be read back as soon as this returns.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string settingsPlist(int logMode, int logMax, int shortSide) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>COMMON</key><dict>"
           "<key>LogMode</key><integer>" +
           std::to_string(logMode) + "</integer><key>LogMax</key><integer>" + std::to_string(logMax) +
           "</integer><key>TitleImageMinSizeShortSide</key><integer>" + std::to_string(shortSide) +
           "</integer></dict></dict></plist>\n";
}

// A share folder of its own with a settings file; restores the build's share folder when it goes.
class ShareFolder {
public:
    // Adds nested folders until the path of the library folder, with its closing slash, has at
    // least minimumLength characters; 0 leaves the plain share folder. The settings file is in
    // place before QV_SHARE_DIR points to it.
    explicit ShareFolder(const std::string& plist, size_t minimumLength = 0) {
        std::string base = std::string(std::getenv("HOME")) + "/share";
        while (base.size() + std::strlen("/KELVATITLE/") < minimumLength)
            base += "/deeper-folder";
        root = base;
        writeFile(root / "KELVATITLE" / "KELVATITLE.plist", plist);
        setenv("QV_SHARE_DIR", root.c_str(), 1);
    }
    // Removes the share folder at its top rather than root, so that the nested folders of a long
    // path go too.
    ~ShareFolder() {
        unsetenv("QV_SHARE_DIR");
        fs::remove_all(std::string(std::getenv("HOME")) + "/share");
    }
    fs::path root;
};

// Joins path and name without a slash, so g_szLogPath has to end in one. A log that does not exist
// reads as an empty text.
std::string logText() {
    std::ifstream in(std::string(g_szLogPath) + "KELVATITLE.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// ---- Records and languages ----

TEST(TitleRecords, BusinessCardSizeCodePagesAndLocales) {
    struct Case {
        double w, h;
        // Card size counts upright and lying, and a resolution of 0 is taken as 300 dpi. A width
        // of 59 mm or a length of 106 mm is already too much.
        int dpi, expected;
    } cases[] = {{55, 91, 300, 1}, {91, 55, 300, 1}, {55, 91, 0, 1}, {59, 91, 300, 0}, {55, 106, 300, 0}};
    for (const Case& c : cases) {
        const _KELVAIMG image = sizedImage(c.w, c.h, c.dpi);
        EXPECT_EQ(isBusinessCardSize(&image), c.expected) << c.w << "x" << c.h << " at " << c.dpi;
    }
    EXPECT_EQ(getcodepage(11), 949);
    for (int id : {0, 8, 12})
        EXPECT_EQ(getcodepage(id), 932) << id;
    EXPECT_STREQ(languageLocaleName(0), "ja_JP");
    EXPECT_STREQ(languageLocaleName(12), "ja_JP");
    EXPECT_STREQ(languageLocaleName(11), "ko_KR");
    // No Japanese locale is installed here: classification falls back and still works.
    EXPECT_EQ(__setlocale(99), 0);
}

// ---- Settings, logs, images and text ----

TEST(TitleSettings, SplitPathAndQuotes) {
    char drive[4], folder[64], name[16], ext[16];
    ASSERT_EQ(_splitpath_s("/a/b/c.plist", drive, sizeof drive, folder, sizeof folder, name, sizeof name, ext,
                           sizeof ext),
              0);
    EXPECT_STREQ(drive, "");
    // The folder keeps its closing slash, while the extension comes back without its dot.
    EXPECT_STREQ(folder, "/a/b/");
    EXPECT_STREQ(name, "c");
    EXPECT_STREQ(ext, "plist");
    // "/a/b/" needs six places with its terminator, so a buffer of five fails the call instead of
    // cutting the text. Parts that are not wanted are passed as null with size 0.
    EXPECT_EQ(_splitpath_s("/a/b/c.plist", nullptr, 0, folder, 5, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(_splitpath_s(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), -1);

    // Quotes are removed only where the same mark stands at both ends. A missing or different
    // closing mark gives -1, and the text keeps its opening quote.
    char three[] = "'x'", two[] = "'x", mixed[] = "'x\"";
    EXPECT_EQ(strDelQuote(three), 0);
    EXPECT_STREQ(three, "x");
    EXPECT_EQ(strDelQuote(two), -1);
    EXPECT_STREQ(two, "'x");
    EXPECT_EQ(strDelQuote(mixed), -1);
    char padded[] = "  value  ";
    strTrim(padded);
    EXPECT_STREQ(padded, "value");
}

TEST(TitleSettings, ProfileStringIsBoundedByTheDestination) {
    ShareFolder share(settingsPlist(0, 1, 117));
    const std::string file = (share.root / "KELVATITLE" / "KELVATITLE.plist").string();
    // Filled without a terminator, so the call has to write its own. Four places leave three
    // characters of the default plus the null, and the return value counts just the three.
    char small[4] = {'#', '#', '#', '#'};
    char guard[8] = "guard";
    EXPECT_EQ(
        GetPrivateProfileString("COMMON", "Missing", "fallback text", small, sizeof small, file.c_str()), 3);
    EXPECT_STREQ(small, "fal");
    EXPECT_STREQ(guard, "guard");
    EXPECT_EQ(GetPrivateProfileInt("COMMON", "TitleImageMinSizeShortSide", 5, file.c_str()), 117);
    // A section that does not exist gives the caller's default, as a missing key does.
    EXPECT_EQ(GetPrivateProfileInt("NOSECTION", "LogMode", 5, file.c_str()), 5);
}

TEST(TitleSettings, LongLibraryPathKeepsDefaultsAndLogsNothing) {
    for (size_t length : {size_t(0), size_t(237)}) {
        ShareFolder share(settingsPlist(2, 5, 50), length);
        // Both variables are globals that keep their values between rounds. The second round
        // therefore starts with the short side still at 50 from the first, and finding 117 there
        // shows that the default was put back.
        g_iLogMode = 0;
        setIniPath(g_szINIPath);
        setModeFromIni();
        const bool read = LogModeInit();
        if (length == 0) {
            EXPECT_TRUE(read);
            EXPECT_EQ(g_iniTitleMinSizeShortSide, 50);
            EXPECT_EQ(g_iLogMode, 2);
            EXPECT_TRUE(LogMsg("hello"));
        } else {
            EXPECT_FALSE(read);
            // A path that is too long leaves the settings path empty rather than cut, so no wrong
            // file can be opened.
            EXPECT_STREQ(g_szINIPath, "");
            EXPECT_EQ(g_iniTitleMinSizeShortSide, 117);
            EXPECT_EQ(g_iLogMode, 0);
            EXPECT_FALSE(LogMsg("hello"));
        }
    }
    // Logging is process-wide; leaving it on would let later tests write to the log.
    g_iLogMode = 0;
}

TEST(TitleSettings, LogMaxSilencesMessagesButNotDocumentTypeLines) {
    struct Case {
        int logMax;
        bool messages, docTypes;
    } cases[] = {{0, false, false},  {1, true, true},      {100, true, true},
                 {101, false, true}, {10000, false, true}, {10001, false, false}};
    // The samples sit at the edges of the ranges with LogMode at 2: LogMax 0 and 10001 silence
    // both kinds, 1 and 100 let both through, 101 and 10000 let through document-type lines alone.
    for (const Case& c : cases) {
        ShareFolder share(settingsPlist(2, c.logMax, 117));
        ASSERT_TRUE(LogModeInit());
        // Removes what earlier cases logged, so the searches below see the lines of this case
        // alone.
        fs::remove(std::string(g_szLogPath) + "KELVATITLE.log");
        const _proc_time times{1, 2, 3, 4, 5};
        EXPECT_EQ(LogMsg("message line"), c.messages) << c.logMax;
        EXPECT_EQ(LogResult(7), c.messages) << c.logMax;
        EXPECT_EQ(LogProcTime(&times), c.messages) << c.logMax;
        EXPECT_EQ(LogResult_DocTyp("/src/DocTyp.cpp", 12, "INFO line", 2), c.docTypes) << c.logMax;
        // A message that starts with a blank is refused at each of these settings, even where
        // other messages are written.
        EXPECT_FALSE(LogMsg(" leading blank"));
        const std::string log = logText();
        EXPECT_EQ(log.find("Msg : message line\n") != std::string::npos, c.messages) << log;
        EXPECT_EQ(log.find("DocTyp.cpp(12) : INFO line\n") != std::string::npos, c.docTypes) << log;
    }
    g_iLogMode = 0;
}

TEST(TitleImages, Base64) {
    size_t n = 0;
    const unsigned char one[] = {'M'};
    char* text = base64_encode(one, 1, &n);
    EXPECT_STREQ(text, "TQ==");
    EXPECT_EQ(n, 4u);
    std::free(text);
    // sizeof counts the terminator of the literal, so one is taken off. The remaining 20 bytes
    // give 28 characters, the last of them padding.
    const unsigned char many[] = "any carnal pleasure.";
    text = base64_encode(many, sizeof many - 1, &n);
    EXPECT_STREQ(text, "YW55IGNhcm5hbCBwbGVhc3VyZS4=");
    // n goes in by value as the text length and is then overwritten through the pointer with the
    // number of decoded bytes.
    unsigned char* back = base64_decode(text, n, &n);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), n), "any carnal pleasure.");
    std::free(back);
    std::free(text);
    // Text whose length is no multiple of four, or with a character outside the Base64 alphabet,
    // gives a null pointer, so there is nothing to free.
    EXPECT_EQ(base64_decode("TQ=", 3, &n), nullptr);
    EXPECT_EQ(base64_decode("T@==", 4, &n), nullptr);
}

TEST(TitleImages, BmpWriteAndReadAgainstImageCodecs) {
    const fs::path dir = fs::path(std::getenv("HOME")) / "bmp";
    fs::create_directories(dir);
    // 3 x 2 pixels of every depth, with distinct values per pixel and channel.
    for (int depth : {1, 8, 24}) {
        const int width = 3, height = 2;
        // Rows are padded to a multiple of four bytes: three pixels take 9 bytes at 24 bits and
        // are stored in 12, while one or three bytes are stored in 4.
        const int lineBytes = depth == 24 ? 12 : 4;
        std::vector<uint8_t> pixels(static_cast<size_t>(lineBytes * height), 0);
        // The factors keep the values apart and within a byte: the largest is 40 x 2 + 100 + 10 x
        // 2 = 200. At 1 bit the pixels form a chequerboard, with the leftmost pixel in the highest
        // bit.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* row = &pixels[static_cast<size_t>(y * lineBytes)];
                if (depth == 24)
                    for (int c = 0; c < 3; ++c)
                        row[3 * x + c] = static_cast<uint8_t>(40 * x + 100 * y + 10 * c);
                else if (depth == 8)
                    row[x] = static_cast<uint8_t>(50 * x + 100 * y);
                else if ((x + y) % 2 == 0)
                    row[0] |= static_cast<uint8_t>(0x80 >> x);
            }
        _KELVAIMG image{pixels.data(), depth, 0, width, height, lineBytes, lineBytes * height,
                        300,           300,   0, 0,     2,      1};
        const std::string path = (dir / ("w" + std::to_string(depth) + ".bmp")).string();
        ASSERT_EQ(BmpWrite(&image, path.c_str()), 0) << depth;
        if (depth == 24) EXPECT_EQ(fs::file_size(path), 54u + 12u * 2u); // rows of 9 bytes padded to 12
        const cv::Mat read = cv::imread(path, depth == 24 ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(read.empty()) << depth;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* row = &pixels[static_cast<size_t>(y * lineBytes)];
                if (depth == 24) {
                    // The image holds red first, while OpenCV returns blue first, so channels 0
                    // and 2 change places in the comparison.
                    const cv::Vec3b bgr = read.at<cv::Vec3b>(y, x);
                    EXPECT_EQ(bgr[2], row[3 * x]);
                    EXPECT_EQ(bgr[1], row[3 * x + 1]);
                    EXPECT_EQ(bgr[0], row[3 * x + 2]);
                } else if (depth == 8) {
                    EXPECT_EQ(read.at<uint8_t>(y, x), row[x]);
                } else {
                    // A set bit stands for black, which the codec reads back as 0.
                    const bool black = (row[0] & (0x80 >> x)) != 0;
                    EXPECT_EQ(read.at<uint8_t>(y, x), black ? 0 : 255) << x << "," << y;
                }
            }
    }
    // Files written by the codecs read back with the same pixels, top row first.
    for (int channels : {1, 3}) {
        cv::Mat mat(2, 3, channels == 1 ? CV_8UC1 : CV_8UC3);
        // The cast lets values past 255 wrap, as 17 x 17 = 289 becomes 33; the 18 bytes of the
        // colour image still differ from each other.
        for (int i = 0; i < static_cast<int>(mat.total() * mat.elemSize()); ++i)
            mat.data[i] = static_cast<uint8_t>(17 * i);
        const std::string path = (dir / ("cv" + std::to_string(channels) + ".bmp")).string();
        ASSERT_TRUE(cv::imwrite(path, mat));
        _KELVAIMG image{};
        // BmpRead answers 1 for success and 0 for failure, unlike BmpWrite, which answers 0 for
        // success.
        ASSERT_EQ(BmpRead(&image, path.c_str()), 1);
        EXPECT_EQ(image.nDepth, channels * 8);
        EXPECT_EQ(image.nWidth, 3);
        EXPECT_EQ(image.nHeight, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < channels; ++c) {
                    // Indexes with the row step of the matrix on one side and nLineBytes on the
                    // other, since the two may pad their rows differently. For colour, 2 - c swaps
                    // red and blue.
                    const uint8_t expected =
                        mat.data[y * mat.step + x * channels + (channels == 3 ? 2 - c : 0)];
                    EXPECT_EQ(image.pData[y * image.nLineBytes + x * channels + c], expected);
                }
        // The reader allocates the pixels and the caller frees them with std::free.
        std::free(image.pData);
    }
    // A file shorter than its header says is refused.
    std::string cut;
    {
        std::ifstream in(dir / "cv3.bmp", std::ios::binary);
        cut.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Takes four bytes off the pixel data and leaves the header alone, so the sizes in it promise
    // more than the file holds. It uses the colour file written by the loop above.
    writeFile(dir / "cut.bmp", cut.substr(0, cut.size() - 4));
    _KELVAIMG image{};
    EXPECT_EQ(BmpRead(&image, (dir / "cut.bmp").c_str()), 0);
    fs::remove_all(dir);
}

// ---- DP matcher ----

namespace {

// A node of type 1 stands for exactly one occurrence of the given character, with weight 1 in the
// cost.
EPT_DP_NODE literal(wchar_t c) {
    return EPT_DP_NODE{1, static_cast<int32_t>(c), 1, 1, 1, 10, 9};
}
// A node of type 2 names a character class instead of a code and may repeat from min to max times.
// With a min of 0 the node may be left out.
EPT_DP_NODE klass(int32_t c, uint16_t min, uint16_t max) {
    return EPT_DP_NODE{2, c, min, max, 1, 11, 9};
}
// With both repeat counts at 0 this node takes no characters; it marks the start and end of a
// format.
const EPT_DP_NODE kTerm{2, 2, 0, 0, 0, 7, 9};

// Takes the vector by reference because the format keeps a pointer to its data; the vector must
// outlive the format and not grow while it is in use.
EPT_DP_FORMAT format(std::vector<EPT_DP_NODE>& nodes) {
    return EPT_DP_FORMAT{static_cast<uint32_t>(nodes.size()), nodes.data(), kTerm, kTerm};
}

// Starting values that differ from the results of a failed match, so a 0 in start or length shows
// that the matcher wrote it.
struct DpResult {
    uint32_t start = 99, length = 99;
    int confidence = -1;
    std::vector<uint16_t> candidates;
};

// Runs one format over the whole line. The nodes are taken by value and stay alive in this frame
// as long as the format that points at them. The extra candidate slot keeps the buffer from being
// empty for an empty line.
DpResult match(const Line& l, std::vector<EPT_DP_NODE> nodes) {
    EPT_DP_FORMAT f = format(nodes);
    DpResult r;
    r.candidates.assign(l.chars.size() + 1, 0);
    int y, m, d;
    const EPT_TEXT text = l.text();
    EXPECT_EQ(
        ept_getDpMatch(&text, &r.start, &r.length, r.candidates.data(), &r.confidence, &y, &m, &d, &f, 1, 1),
        0);
    return r;
}

} // namespace

TEST(TitleDpMatch, CandidatesClassesAndEnds) {
    // Shorter than the minimums: no match.
    const DpResult none = match(Line(L"ab"), {literal(L'a'), literal(L'b'), literal(L'c')});
    // A failed match is told by a length of 0, not by the return value, which is 0 either way.
    EXPECT_EQ(none.start, 0u);
    EXPECT_EQ(none.length, 0u);

    // A first candidate beyond 3000 ends the scan: only candidate 0 can fit.
    Line far(L"x");
    far.chars[0].candidateScores[0] = 5000;
    far.chars[0].candidates[1] = L'a';
    far.chars[0].candidateScores[1] = 100;
    const EPT_DP_NODE x = literal(L'x'), a = literal(L'a'), any = klass(3, 1, 1);
    // Candidate 0 is compared before its distance counts, so 'x' fits even at 5000, while 'a' at
    // index 1 is never reached although its own distance is just 100.
    EXPECT_EQ(getMatchCand(&far.chars[0], &x), 0);
    EXPECT_EQ(getMatchCand(&far.chars[0], &a), -1);
    Line near(L"x");
    near.chars[0].candidates[1] = L'a';
    near.chars[0].candidateScores[1] = 100;
    // With candidate 0 back at 200 the scan goes on, and the return value is the index of the
    // candidate that fits.
    EXPECT_EQ(getMatchCand(&near.chars[0], &a), 1);
    // Class 3 fits every character through candidate 0, also a code no class lists.
    Line odd(L"\uE000");
    odd.chars[0].candidateScores[0] = 9000;
    EXPECT_EQ(getMatchCand(&odd.chars[0], &any), 0);

    // Whole-line match, with the chosen candidate per character.
    Line abc(L"zbc");
    abc.chars[0].candidates[1] = L'a';
    abc.chars[0].candidateScores[1] = 300;
    const DpResult whole = match(abc, {literal(L'a'), literal(L'b'), literal(L'c')});
    EXPECT_EQ(whole.start, 0u);
    EXPECT_EQ(whole.length, 3u);
    // The array gives a candidate index per character: the first character was read as 'z' and
    // fits through its second candidate, 'a'.
    EXPECT_EQ(whole.candidates[0], 1);
    EXPECT_EQ(whole.candidates[1], 0);

    // A format whose last node is optional ends on the earlier node's cell.
    const DpResult optional = match(Line(L"ab#"), {literal(L'a'), literal(L'b'), klass(0, 0, 2)});
    EXPECT_EQ(optional.start, 0u);
    // The class node may repeat 0 to 2 times and does not take '#', so the match covers "ab" and
    // leaves the last character out.
    EXPECT_EQ(optional.length, 2u);
}

TEST(TitleDpMatch, ConfidenceFromCostPerCharacter) {
    // One literal of weight 1 at distance d costs d: 1250 per character gives ((2000 - 1250) x 4370) >> 16.
    struct Case {
        uint16_t distance;
        int confidence;
    } cases[] = {{1250, 50}, {400, 100}, {500, 100}, {2000, 0}, {1999, 0}, {1000, 66}};
    // The result is cut to whole numbers and kept between 0 and 100: distance 1000 gives 1000 x
    // 4370 >> 16 = 66, 500 gives 100, and 400 would give 106 but stays at 100. At 1999 the product
    // is below 65536 and the result is 0.
    for (const Case& c : cases) {
        Line two(L"aa", c.distance);
        const DpResult m = match(two, {literal(L'a'), literal(L'a')});
        EXPECT_EQ(m.length, 2u);
        EXPECT_EQ(m.confidence, c.confidence) << c.distance;
    }
}

TEST(TitleDpMatch, FormatsFromNodeArrays) {
    // A node of zeros separates formats in a flat array.
    const EPT_DP_NODE sep{0, 0, 0, 0, 0, 0, 0};
    // A separator three nodes after the start is passed over, so the next format absorbs it.
    std::vector<EPT_DP_NODE> nodes = {kTerm,         literal(L'a'), kTerm, sep, kTerm,
                                      literal(L'b'), literal(L'c'), kTerm, sep, kTerm};
    EPT_DP_FORMAT* formats = nullptr;
    int count = 0;
    ASSERT_EQ(ept_initTitleFormat(&formats, &count, nodes.data(), static_cast<int>(nodes.size())), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(formats[0].count, 6u); // a, term, separator, term, b, c
    // Formats made by either init function are released with ept_freeDpFormat and the count that
    // came with them.
    ept_freeDpFormat(formats, count);
    // The table has to be selected before ept_initDateFormat, which takes no language itself. The
    // expected arrays start at language 8, hence the index language - 8.
    for (int language : {8, 9, 10, 11}) {
        selectDateFormat(language);
        ASSERT_EQ(ept_initDateFormat(&formats, &count), 0);
        const int expected[] = {24, 12, 9, 10};
        const int nodeCounts[] = {380, 168, 115, 122};
        EXPECT_EQ(count, expected[language - 8]) << language;
        EXPECT_EQ(dateFormatNodeCount(language), nodeCounts[language - 8]) << language;
        ept_freeDpFormat(formats, count);
    }
    // The selected date table is shared by the whole process, so it is set back for the tests that
    // follow.
    selectDateFormat(0);
}

// ---- Dates ----

namespace {

// found is kept apart from the numbers because a date can be found without a year, or with a day
// of 0.
struct Date {
    int year, month, day;
    bool found;
};

// Goes through the full DP path: select the language's table, build its formats, match the whole
// line, free the formats. A month other than 0 counts as found, so 5月吉日 is found although its year
// is 0.
Date dpDate(int language, const std::wstring& text) {
    selectDateFormat(language);
    EPT_DP_FORMAT* formats = nullptr;
    int count = 0;
    EXPECT_EQ(ept_initDateFormat(&formats, &count), 0);
    Line l(text);
    const EPT_TEXT t = l.text();
    uint32_t start, length;
    std::vector<uint16_t> candidates(text.size() + 1);
    int confidence, y, m, d;
    EXPECT_EQ(ept_getDpMatch(&t, &start, &length, candidates.data(), &confidence, &y, &m, &d, formats, count,
                             language),
              0);
    ept_freeDpFormat(formats, count);
    return Date{y, m, d, m != 0};
}

// Takes the dictionary path instead of the DP matcher. The module directory need not exist for
// this, and order picks the day and month order for language 1. The array comes back as year,
// month, day.
Date westernDate(int order, const std::wstring& text) {
    CExtractTitle x;
    EXPECT_TRUE(x.setModuleDirectory("/nonexistent/"));
    EXPECT_EQ(x.setLanguage(1, order), 0);
    int32_t date[3] = {};
    const int found = MatchingDate(text.c_str(), date);
    return Date{date[0], date[1], date[2], found == 1};
}

} // namespace

TEST(TitleDates, WesternAndCjkTable) {
    // Fixes the current year, since a bare Japanese year is read relative to it and the results
    // would otherwise change with the clock.
    setDateCurrentYear(2025);
    struct Case {
        const char* what;
        int language; // 0: Western dictionary in the order of index 1
        std::wstring text;
        Date expected;
    } cases[] = {
        {"English month first", 0, L"Invoice 12/31/2023", {2023, 12, 31, true}},
        {"French day first", 0, L"31/12/2023", {2023, 12, 31, true}},
        {"mixed separators", 0, L"2023.4-15", {0, 0, 0, false}},
        {"one separator", 0, L"2023.4.15", {2023, 4, 15, true}},
        {"German allowed pair", 0, L"1. Januar 2024", {2024, 1, 1, true}},
        {"no date", 0, L"Quarterly report", {0, 0, 0, false}},
        {"Reiwa first year", 8, L"令和元年5月1日", {2019, 5, 1, true}},
        {"Heisei 31", 8, L"平成31年4月30日", {2019, 4, 30, true}},
        {"lucky day", 8, L"5月吉日", {0, 5, 1, true}},
        {"bare 24", 8, L"24年3月2日", {2024, 3, 2, true}},
        {"bare 30 is Heisei", 8, L"30年3月2日", {2018, 3, 2, true}},
        {"bare 7 is Reiwa", 8, L"7年3月2日", {2025, 3, 2, true}},
        {"no year, no such day", 8, L"2月30日", {0, 0, 0, false}},
        {"year, no such day", 8, L"2023年2月30日", {2023, 2, 0, true}},
        {"traditional Chinese", 9, L"2023年4月5日", {2023, 4, 5, true}},
        {"Korean", 11, L"2023년 4월 5일", {2023, 4, 5, true}},
    };
    for (const Case& c : cases) {
        // Language 0 is a marker of this table and is not passed on; it sends the text to the
        // Western matcher.
        const Date d = c.language == 0 ? westernDate(1, c.text) : dpDate(c.language, c.text);
        EXPECT_EQ(d.found, c.expected.found) << c.what;
        // The numbers are compared only for dates that were found. An impossible day is treated in
        // two ways: 2月30日 without a year is not found, while with the year 2023 it is found with
        // day 0.
        if (!c.expected.found) continue;
        EXPECT_EQ(d.year, c.expected.year) << c.what;
        EXPECT_EQ(d.month, c.expected.month) << c.what;
        EXPECT_EQ(d.day, c.expected.day) << c.what;
    }
    setDateCurrentYear(0);
    selectDateFormat(0);
}

TEST(TitleDates, EraConversionAndDayCounts) {
    struct Case {
        int year, now, expected;
    } cases[] = {{24, 2025, 2024}, {30, 2025, 2018}, {7, 2025, 2025}, {64, 2025, 1989},
                 {99, 2025, 1999}, {150, 2025, 150}, {8, 2019, 2008}};
    // Traced for 2025: 7 becomes 2018 + 7 = 2025, 30 becomes 1988 + 30 = 2018 and 64 becomes 1925
    // + 64 = 1989, while 24 becomes 2024 and 150 stays as it is. In 2019 a year of 8 becomes 2008.
    for (const Case& c : cases) {
        int y = c.year;
        EXPECT_EQ(ept_ConvertJpnYear(&y, c.now), 0);
        EXPECT_EQ(y, c.expected) << c.year << " in " << c.now;
    }
    // Year 0 stands for an unknown year, for which 29 February has to be possible.
    EXPECT_EQ(getDayCount(0, 2), 29);
    EXPECT_EQ(getDayCount(2023, 2), 28);
    // The full Gregorian rule applies: 2000 is divisible by 400 and is a leap year, 1900 is
    // divisible by 100 alone and is not.
    EXPECT_EQ(getDayCount(2000, 2), 29);
    EXPECT_EQ(getDayCount(1900, 2), 28);
    EXPECT_EQ(getDayCount(2023, 9), 30);
    EXPECT_EQ(getDayCount(2023, 13), -1);
    const DATE_DIC_STRCONVTABLE table[] = {{L"sept", 9}, {L"sep", 9}, {L"", 77}};
    // The table text may stand anywhere inside the input, so the abbreviation "sept" is found in
    // "15 septembre".
    EXPECT_EQ(cnvDateStrToNum(L"15 septembre", 2, table), 9);
    EXPECT_EQ(cnvDateStrToNum(L"mai", 2, table), -1);
    // An empty text is contained in any string, so with all three rows in use the last one answers
    // for whatever the others miss. With a count of 2 it is not reached.
    EXPECT_EQ(cnvDateStrToNum(L"mai", 3, table), 77);
}

// ---- Title keywords ----

namespace {

class Keywords : public ::testing::Test {
protected:
    // A failed ASSERT in this helper leaves load but not the test that called it.
    void load(const std::string& lines) {
        const fs::path path = fs::path(std::getenv("HOME")) / "keywords.txt";
        writeFile(path, lines);
        ASSERT_EQ(x.LoadKeywordDic(path.string(), start, end, both, part), 0);
    }
    CExtractTitle x;
    KeywordList start, end, both, part;
};

} // namespace

TEST_F(Keywords, FileFormsTheFourLists) {
    // The anchors decide the list: both ends for 領収書, start for 請求, end for 御中, neither for the
    // other two. The carriage return is dropped, and "^$" has nothing between its anchors and adds
    // no keyword.
    load("^領収書$\r\n合計.*金額\n^請求.*\n御中$\n^$\n.+a.\n");
    ASSERT_EQ(both.size(), 1u);
    ASSERT_EQ(both[0].size(), 3u);
    for (const EPT_DP_NODE& n : both[0])
        EXPECT_EQ(n.type, 1);
    EXPECT_EQ(both[0][0].code, L'領');
    ASSERT_EQ(part.size(), 2u);
    // ".*" becomes one node after 合 and 計: type 2 with a repeat range of 0 to 65535. ".+" has the
    // same form with a minimum of 1.
    EXPECT_EQ(part[0][2].type, 2);
    EXPECT_EQ(part[0][2].min, 0);
    EXPECT_EQ(part[0][2].max, 65535);
    EXPECT_EQ(part[1][0].min, 1);  // ".+"
    EXPECT_EQ(part[1][2].type, 1); // a "." standing last is a literal
    EXPECT_EQ(start.size(), 1u);
    EXPECT_EQ(end.size(), 1u);
    KeywordList a, b, c, d;
    EXPECT_EQ(x.LoadKeywordDic("/nonexistent/keywords.txt", a, b, c, d), -1);
}

TEST_F(Keywords, MatchersOverCandidates) {
    load("^領収書$\n合計.*金額\n^請求.*\n");
    // The last argument receives the chosen candidates and may be null where they are not wanted.
    EXPECT_TRUE(x.MatchCheckBoth(Line(L"領収書").ptr(), both, nullptr));
    EXPECT_FALSE(x.MatchCheckBoth(Line(L"領収書控").ptr(), both, nullptr));
    EXPECT_TRUE(x.MatchCheckPart(Line(L"合計 お支払金額").ptr(), part, nullptr));
    // Both parts are on the line but in the wrong order, so the part keyword does not match.
    EXPECT_FALSE(x.MatchCheckPart(Line(L"お支払金額 合計").ptr(), part, nullptr));
    // The line has to go on after the fixed characters: 請求 alone is refused, 請求書 is accepted.
    EXPECT_FALSE(x.MatchCheckStart(Line(L"請求").ptr(), start, nullptr));
    EXPECT_TRUE(x.MatchCheckStart(Line(L"請求書").ptr(), start, nullptr));

    // A candidate at index 4 counts at distance 5000 while candidates 0 to 3 stay within 3000.
    Line hidden(L"領x書");
    // Fills candidates 0 to 3 with wrong letters at exactly 3000, so the right character can be
    // reached only at index 4.
    for (int k = 0; k < 4; ++k) {
        hidden.chars[1].candidates[k] = L'a' + k;
        hidden.chars[1].candidateScores[k] = 3000;
    }
    hidden.chars[1].candidates[4] = L'収';
    hidden.chars[1].candidateScores[4] = 5000;
    CANDIDATE_CHAR chosen;
    EXPECT_TRUE(x.MatchCheckBoth(&hidden.line, both, &chosen));
    EXPECT_EQ(chosen.positions[1], 4);
    // One step above 3000 at index 3 ends the scan before index 4, and the same line no longer
    // matches.
    hidden.chars[1].candidateScores[3] = 3001;
    EXPECT_FALSE(x.MatchCheckBoth(&hidden.line, both, nullptr));
}

TEST_F(Keywords, MoreNodesBeatALowerDistance) {
    load("^領収$\n^領収書$\n^領収証$\n");
    Line cheap(L"領収書", 100);
    // 証 stands as second candidate at 900, so 領収証 fits as well, at an average of (100 + 100 + 900)
    // / 3 = 366 against 100 for 領収書.
    cheap.chars[2].candidates[1] = L'証';
    cheap.chars[2].candidateScores[1] = 900;
    CANDIDATE_CHAR chosen;
    EXPECT_TRUE(x.MatchCheckBoth(&cheap.line, both, &chosen));
    EXPECT_EQ(chosen.nodes, 3);
    EXPECT_EQ(chosen.average, 100u); // the cheaper of the two three-node keywords
    EXPECT_EQ(chosen.positions[2], 0);
    CANDIDATE_CHAR shorter;
    // The structure is input as well as output: it brings the best match so far. Four nodes beat
    // three whatever the average, so the earlier result stays in place.
    shorter.nodes = 4;
    shorter.average = 5000;
    x.MatchCheckBoth(&cheap.line, both, &shorter);
    EXPECT_EQ(shorter.nodes, 4);
}

TEST_F(Keywords, LinesWithoutBlanksAndSymbols) {
    ASSERT_EQ(x.setLanguage(11, 11), 0);
    Line korean(L"보고 서");
    _OcrLineResults copy{};
    // The copy gets its own character array, which the caller frees before the structure is used
    // again.
    ASSERT_EQ(x.cloneLineResultsWithOutSpaceAndSymbols(&korean.line, &copy), 0);
    EXPECT_EQ(copy.charCount, 4); // Korean keeps U+0020
    std::free(copy.arrayCharResults);
    ASSERT_EQ(x.setLanguage(8, 8), 0);
    // Five characters go in; the ideographic space and the blank at the end are dropped, which
    // leaves three.
    Line japanese(L"報告\u3000書 ");
    ASSERT_EQ(x.cloneLineResultsWithOutSpaceAndSymbols(&japanese.line, &copy), 0);
    EXPECT_EQ(copy.charCount, 3);
    std::free(copy.arrayCharResults);
    Line spaced(L" a b  cd e");
    wchar_t* text = x.CreateOcrResultString(&spaced.line);
    EXPECT_STREQ(text, L"ab cd e");
    std::free(text);
    // The answer is a pointer into the caller's own text, just behind the recognised characters,
    // or null when nothing is recognised.
    EXPECT_EQ(checkDateChar(L"令和"), nullptr);
    const wchar_t* era = L"平成";
    EXPECT_EQ(checkDateChar(era), era + 2);
}

// ---- Document types ----

namespace {

enum class Content { None, Lines, Columns, Block };

// A 24-bit page of the given size: white, with dark text rows, text columns or one filled block.
struct Page {
    // sizedImage gives the pixel size and resolution; the pixels are then attached from the
    // vector, so the image is valid only as long as the Page. A margin of a tenth of an inch stays
    // white, 30 pixels at 300 dpi.
    Page(double widthMm, double heightMm, int dpi, Content content) {
        image = sizedImage(widthMm, heightMm, dpi);
        image.nDepth = 24;
        image.nLineBytes = image.nWidth * 3;
        image.nImageSize = image.nLineBytes * image.nHeight;
        pixels.assign(static_cast<size_t>(image.nImageSize), 255);
        image.pData = pixels.data();
        image.nEndX = image.nWidth - 1;
        image.nEndY = image.nHeight - 1;
        const int w = image.nWidth, h = image.nHeight, m = dpi / 10;
        for (int y = m; y < h - m; ++y)
            for (int x = m; x < w - m; ++x) {
                bool dark = false;
                // Text lines of 40 px with 40 px between them, words of 120 px with 40 px gaps.
                if (content == Content::Lines) dark = (y - m) % 80 < 40 && (x - m) % 160 < 120;
                // The same pattern as Lines with the axes swapped.
                if (content == Content::Columns) dark = (x - m) % 80 < 40 && (y - m) % 160 < 120;
                if (content == Content::Block) dark = true;
                if (dark) std::memset(&pixels[static_cast<size_t>(y) * image.nLineBytes + 3 * x], 30, 3);
            }
    }
    std::vector<uint8_t> pixels;
    _KELVAIMG image{};
};

struct Contest {
    int winner;
    KELVADOCTYPENTRY entries[5];
};

// Scores one or two sides with an extractor of its own. The back image and its info are given
// together or both left null. The entries lie in the returned structure, so they can be read after
// the extractor is gone.
Contest contest(const Page* front, int frontDepth, const Page* back = nullptr, int backDepth = -1) {
    CExtractTitle x;
    Contest c{};
    KELVADOCTYPRES result{5, 0, c.entries, nullptr, 0, 0};
    // The depth in the info is what marks a side as grey or colour; the Page pixels are 24-bit in
    // either case.
    const KELVAIMGINFO fi{frontDepth, {0, 0}}, bi{backDepth, {0, 0}};
    int direction = -1;
    c.winner = x.calcScoreDocTyp(front != nullptr ? &front->image : nullptr,
                                 back != nullptr ? &back->image : nullptr, &fi,
                                 back != nullptr ? &bi : nullptr, nullptr, &result, &direction);
    return c;
}

} // namespace

TEST(TitleDocTypes, MeasurementsOfOneSide) {
    const Page lines(91, 55, 300, Content::Lines), columns(55, 91, 300, Content::Columns);
    const KELVAIMGINFO colour{24, {0, 0}};
    CDocTypImage a(&lines.image, &colour, 1), b(&columns.image, &colour, 1);
    // m_mini is filled by this call, so it has to come before the checks of its size. The small
    // image has a quarter of the pixels each way, which turns 300 dpi into 75.
    ASSERT_EQ(a.makeMiniBin(), 0);
    EXPECT_EQ(a.m_mini.nWidth, lines.image.nWidth / 4);
    EXPECT_EQ(a.m_mini.nXReso, 75);
    // 2 stands for lines running across and 1 for columns running down.
    EXPECT_EQ(a.judgeLineDirectionChar(), 2);
    EXPECT_EQ(b.judgeLineDirectionChar(), 1);
    EXPECT_EQ(a.judgeLineDirection(), 2);
    EXPECT_GE(a.calcBlankPage(), 0);
    EXPECT_LT(a.calcBlankPage(), 80);
    const Page odd(91, 55, 250, Content::Lines);
    CDocTypImage c(&odd.image, &colour, 1);
    // At 250 dpi the measurements are refused with -2, a value apart from any percentage or
    // direction checked here.
    EXPECT_EQ(c.calcBlankPage(), -2);
    EXPECT_EQ(c.judgeLineDirectionChar(), -2);
    CDocTypImage missing(nullptr, nullptr, 2);
    // A side without an image counts as fully blank, so it needs no null check by the caller.
    EXPECT_EQ(missing.calcBlankPage(), 100);
}

TEST(TitleDocTypes, ContestLevelsTiesAndPostCards) {
    // A grey receipt of 76 x 250 mm: decided at level 1, receipt 50 against the other type's 40.
    const Page receipt(76, 250, 300, Content::Lines);
    Contest c = contest(&receipt, 8);
    EXPECT_EQ(c.winner, 1);
    EXPECT_EQ(c.entries[0].type, 1);
    EXPECT_EQ(c.entries[0].score, 50);
    EXPECT_EQ(c.entries[1].type, 999);
    EXPECT_EQ(c.entries[1].score, 40);

    // Nothing of any size: the other type leads, the tied rest follow the priority table.
    const Page a4(210, 297, 300, Content::Lines);
    c = contest(&a4, 24);
    EXPECT_EQ(c.winner, 999);
    // 999 appears twice: first as the leading other type, last as the post card, which has no
    // number of its own in the entries.
    const int order[5] = {999, 2, 1, 3, 999};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.entries[i].type, order[i]) << i; // the post card is reported as 999

    // A post card wins alone at level 1 and is reported as 999.
    const Page post(100, 148, 300, Content::Lines);
    c = contest(&post, 8);
    // The return value keeps the internal number 4, while the entry shows 999; code that reads the
    // entries cannot tell a post card from the other type.
    EXPECT_EQ(c.winner, 4);
    EXPECT_EQ(c.entries[0].type, 999);
    EXPECT_EQ(c.entries[0].score, 50);
    EXPECT_EQ(c.entries[1].score, 40);

    // Without a back only the front counts; a grey back with content gives the receipt its colour point.
    const Page card(55, 91, 300, Content::Lines);
    const int alone = contest(&card, 24).entries[0].type;
    // The front is the same card in both calls, so the change from type 2 to type 1 is due to the
    // back alone.
    const Contest withBack = contest(&card, 24, &receipt, 8);
    EXPECT_EQ(alone, 2);
    EXPECT_EQ(withBack.entries[0].type, 1);
}

TEST(TitleDocTypes, LongCandidatesAreSearchedInPiecesEndingAfterBlanks) {
    std::wstring text;
    while (text.size() < 2500)
        text += L"word12345 ";
    // The words are ten characters long, so the loop already stops at 2500 with a blank as the
    // last character.
    text.resize(2500);
    const std::vector<std::wstring> pieces = splitSearchKey(text, 1000);
    ASSERT_GE(pieces.size(), 3u);
    size_t total = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LE(pieces[i].size(), 1000u);
        // The last piece is left out, since it ends where the text ends and not at a chosen blank.
        if (i + 1 < pieces.size()) EXPECT_EQ(pieces[i].back(), L' ') << i;
        total += pieces[i].size();
    }
    EXPECT_EQ(total, text.size()); // nothing is skipped
    // Without a blank a piece keeps all its characters.
    const std::vector<std::wstring> solid = splitSearchKey(std::wstring(2500, L'x'), 1000);
    // The pieces hold 1000, 1000 and 500 characters: with no blank to end on, the limit alone
    // decides.
    ASSERT_EQ(solid.size(), 3u);
    EXPECT_EQ(solid[2].size(), 500u);
}

TEST(TitleText, FullAndHalfWidthFormsUnderTheJapaneseCodePage) {
    // The conversions follow this global language, so it has to be set first and put back to -1 at
    // the end.
    g_wLangID = 8;
    EXPECT_EQ(_mbbtombc('A'), 0x8260u);
    EXPECT_EQ(_mbbtombc(' '), 0x8140u);
    EXPECT_EQ(_mbbtombc('\\'), 0x818Fu); // the yen sign
    EXPECT_EQ(_mbbtombc('~'), 0x8150u);  // the overline
    EXPECT_EQ(_mbctombb(0x818F), static_cast<unsigned>('\\'));
    EXPECT_EQ(_mbbtombc(0xB1), 0x8341u); // half-width katakana a
    EXPECT_EQ(_mbbtombc(0xDC), 0x838Fu);
    // A byte without a full-width form comes back unchanged, and so does a two-byte character
    // without a half-width form, as 0x889F shows below.
    EXPECT_EQ(_mbbtombc(0x80), 0x80u);
    EXPECT_EQ(_mbctombb(0x8250), static_cast<unsigned>('1'));
    EXPECT_EQ(_mbctombb(0x8341), 0xB1u);
    EXPECT_EQ(_mbctombb(0x834B), 0xB6u); // a voiced form gives its plain half-width byte
    EXPECT_EQ(_mbctombb(0x889F), 0x889Fu);
    g_wLangID = 11;
    // Under language 11 neither direction converts anything that is tried here.
    EXPECT_EQ(_mbbtombc('A'), static_cast<unsigned>('A'));
    EXPECT_EQ(_mbctombb(0xA3B1), 0xA3B1u);
    g_wLangID = -1;
}

TEST(TitleDocTypes, DictionaryFiles) {
    const fs::path dir = fs::path(std::getenv("HOME")) / "dtdic";
    CExtractTitle x;
    struct Case {
        const char* what;
        std::string text;
        size_t nodes;
    } cases[] = {
        {"formats",
         "1300,100\n2,3,0,0,0,8,1\n1,9818,1,1,1,10,1\n1,53ce,1,1,1,10,1\n2,3,0,0,0,7,1\n0,0,0,0,0,0,0\n", 5},
        {"other header", "1300,101\n2,3,0,0,0,8,1\n", 0},
        {"broken node", "1300,100\n2,3,0,0,0,8,1\n1,zz\n2,3,0,0,0,7,1\n", 0}};
    // The order of the cases matters: the first one loads five nodes, so the zeros after it show
    // that a file with another header or a broken node also clears what was loaded before. The
    // return value is 0 in each case, and only the node count tells them apart.
    for (const Case& c : cases) {
        writeFile(dir / "doctyp.dic", c.text);
        EXPECT_EQ(x.LoadDoctypDic((dir / "doctyp.dic").string(), 1300, 100), 0) << c.what;
        EXPECT_EQ(x.m_doctypNodes.size(), c.nodes) << c.what;
    }
    EXPECT_EQ(x.m_doctypNodes.size(), 0u);
    // A missing file, in contrast to one with unusable content, answers -1.
    EXPECT_EQ(x.LoadDoctypDic((dir / "missing.dic").string(), 1300, 100), -1);

    // UTF-32 with a byte-order mark; carriage returns dropped; empty lines, the last one included, skipped.
    const std::u32string text = U"\uFEFF領収\r\n\n合計.*円\n";
    // Copies the code units as they lie in memory, so the file has the byte order of the machine
    // and the mark at its start tells which one that is.
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char32_t));
    writeFile(dir / "recipt.dic", bytes);
    // The entry already in the list shows that the loader appends instead of replacing.
    std::vector<std::wstring> list{L"kept"};
    ASSERT_EQ(x.LoadDoctypRegularExpressionDic((dir / "recipt.dic").string(), list), 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], L"領収");
    EXPECT_EQ(list[2], L"合計.*円");
    // One byte less makes the length no multiple of four, so the file cannot be UTF-32 and is
    // refused as a whole.
    writeFile(dir / "odd.dic", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(x.LoadDoctypRegularExpressionDic((dir / "odd.dic").string(), list), -1);
    EXPECT_EQ(x.LoadDoctypRegularExpressionDic((dir / "missing.dic").string(), list), -1);
    // Neither failed call added anything: the list still holds "kept" and the two lines of the
    // good file.
    EXPECT_EQ(list.size(), 3u);
    fs::remove_all(dir);
}

TEST(TitleDates, YearTableIsWrittenOncePerProcess) {
    ShareFolder share(settingsPlist(3, 5, 117));
    ASSERT_TRUE(LogModeInit());
    fs::remove(std::string(g_szLogPath) + "KELVATITLE.log");
    // Two matches run, but the table may appear once. A Japanese date match at this log mode in an
    // earlier test of the same process would use up that single time, which is one reason the
    // other tests set the mode back to 0.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(dpDate(8, L"2023年4月5日").found);
    const std::string log = logText();
    size_t lines = 0;
    for (size_t at = log.find("NowYear"); at != std::string::npos; at = log.find("NowYear", at + 1))
        ++lines;
    // 201 current years with 100 year values each make 20100 lines; a second table would double
    // that.
    EXPECT_EQ(lines, 201u * 100u);
    EXPECT_NE(log.find(",NowYear = ,2025, year = ,30, yearNew = ,2018\n"), std::string::npos);
    g_iLogMode = 0;
    selectDateFormat(0);
}

TEST(TitleImages, BmpReadRefusesDamagedHeaders) {
    // Every header byte of a valid file changed to extreme values, one at a time: each read either
    // fails or yields an image whose pixels lie inside the file (checked by the address sanitizer).
    const fs::path dir = fs::path(std::getenv("HOME")) / "bmpfuzz";
    fs::create_directories(dir);
    cv::Mat mat(5, 7, CV_8UC3, cv::Scalar(1, 2, 3));
    const std::string good = (dir / "good.bmp").string();
    ASSERT_TRUE(cv::imwrite(good, mat));
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int accepted = 0;
    for (size_t at = 0; at < 54; ++at)
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            // Starts from the intact bytes each time, so exactly one byte differs. 54 positions
            // with five values make 270 reads.
            std::string damaged = bytes;
            damaged[at] = static_cast<char>(value);
            writeFile(dir / "damaged.bmp", damaged);
            _KELVAIMG image{};
            if (BmpRead(&image, (dir / "damaged.bmp").c_str()) == 1) {
                ++accepted;
                // volatile keeps the compiler from dropping the loop, so each pixel byte is really
                // read and an address outside the buffer is noticed.
                volatile uint8_t sum = 0;
                for (int i = 0; i < image.nLineBytes * image.nHeight; ++i)
                    sum = static_cast<uint8_t>(sum + image.pData[i]);
                std::free(image.pData);
            }
        }
    EXPECT_GT(accepted, 0); // bytes the reader does not look at leave the file readable
    fs::remove_all(dir);
}

TEST(TitleDpMatch, SecondDateMatcherAndTitleSums) {
    setDateCurrentYear(2025);
    // A year node and a month node: the second matcher's year rule, month read from the candidates.
    std::vector<EPT_DP_NODE> nodes = {EPT_DP_NODE{2, 0, 1, 3, 3, 1, 9}, literal(L'/'),
                                      EPT_DP_NODE{2, 0, 1, 2, 2, 4, 9}};
    EPT_DP_FORMAT f = format(nodes);
    // The second matcher reads two-digit years in its own way: 30 becomes 1988 + 30 = 2018 and 50
    // becomes 1925 + 50 = 1975, while 0 becomes 2000 and 150 is kept.
    struct Case {
        std::wstring text;
        int year;
    } cases[] = {{L"24/5", 2024}, {L"30/5", 2018}, {L"50/5", 1975}, {L"150/5", 150}, {L"0/5", 2000}};
    for (const Case& c : cases) {
        Line l(c.text);
        const EPT_TEXT t = l.text();
        uint32_t start, length;
        std::vector<uint16_t> candidates(c.text.size());
        int confidence, y, m, d;
        ASSERT_EQ(ept_getDpMatch2(&t, &start, &length, candidates.data(), &confidence, &y, &m, &d, &f, 1), 0);
        // Prints the length of the text to tell the cases apart.
        EXPECT_EQ(y, c.year) << c.text.size();
        EXPECT_EQ(m, 5);
        EXPECT_EQ(d, 1); // the day defaults to 1
    }
    // Only the first three candidates count in the second matcher.
    Line deep(L"24/x");
    // Candidates 1 and 2 stay within reach at 900 but are letters; the digit that would give the
    // month stands at index 3 and is not looked at.
    deep.chars[3].candidates[3] = L'5';
    deep.chars[3].candidateScores[1] = deep.chars[3].candidateScores[2] = 900;
    deep.chars[3].candidates[1] = L'a';
    deep.chars[3].candidates[2] = L'b';
    const EPT_TEXT t = deep.text();
    uint32_t start, length;
    uint16_t candidates[4];
    int confidence, y, m, d;
    ASSERT_EQ(ept_getDpMatch2(&t, &start, &length, candidates, &confidence, &y, &m, &d, &f, 1), 0);
    // The call succeeds even though no month was read; a month of 0 is the sign that there is no
    // date.
    EXPECT_EQ(m, 0);
    setDateCurrentYear(0);

    // Title formats: a match speaks for its header's category (8) or against it (9).
    std::vector<EPT_DP_NODE> array = {EPT_DP_NODE{2, 3, 0, 0, 0, 8, 1},
                                      literal(L'領'),
                                      literal(L'収'),
                                      kTerm,
                                      EPT_DP_NODE{0, 0, 0, 0, 0, 0, 0},
                                      EPT_DP_NODE{2, 3, 0, 0, 0, 9, 9},
                                      literal(L'様'),
                                      literal(L'宛'),
                                      kTerm,
                                      EPT_DP_NODE{0, 0, 0, 0, 0, 0, 0}};
    EPT_DP_FORMAT* formats = nullptr;
    int count = 0;
    ASSERT_EQ(ept_initTitleFormat(&formats, &count, array.data(), static_cast<int>(array.size())), 0);
    ASSERT_EQ(count, 2);
    // A distance of 400 gives each of the two matches the full confidence of 100.
    Line both(L"領収 様宛", 400);
    const EPT_TEXT bt = both.text();
    int balance = 0, category = 0, positive = 0, negative = 0;
    ASSERT_EQ(ept_getTitleDpMatch(&bt, &start, &length, nullptr, &balance, &category, formats, count,
                                  &positive, &negative),
              0);
    EXPECT_EQ(positive, 100);
    EXPECT_EQ(negative, 100);
    // The balance sets the sum for against the sum against: 100 - 100 = 0.
    EXPECT_EQ(balance, 0);
    EXPECT_EQ(category, 1); // the last match whose category is not 9
    EPT_KEYWORD_MATCH entries[1] = {};
    // Starts with a count of 0 and room for one entry, although two formats match.
    EPT_KEYWORD_MATCHES matches{0, 1, entries};
    ASSERT_EQ(ept_getKeywordDpMatch2(&bt, &start, &length, nullptr, &matches, &balance, &positive, &negative,
                                     formats, count),
              0);
    ASSERT_EQ(matches.count, 1); // no room for the second
    EXPECT_EQ(entries[0].category, 1);
    EXPECT_EQ(entries[0].codes[0], L'領');
    EXPECT_EQ(entries[0].codes[1], L'収');
    // The matched characters are stored in order and closed by a 0, so they can be read without a
    // separate length.
    EXPECT_EQ(entries[0].codes[2], 0);
    // The matches are released before the formats they were found with.
    ept_freeKeywordMatches(&matches);
    ept_freeDpFormat(formats, count);
}
