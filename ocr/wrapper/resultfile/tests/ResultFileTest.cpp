/*
 * Checks the result library's file format and failure behaviour, then the line reader built on top
 * of it. The tests share one handle to the library and mostly start from the same in-memory page.
 * A separate writer spells out the bytes that page must produce, so saving and loading are each
 * checked against it and not merely against each other. Damaged variants are made by cutting or
 * patching those bytes. The library reports errors on stdout, so tests that expect a failure
 * capture it around the call.
 */
#include "OcrResultStore/OcrResultStore.h"
#include "RecognitionFeed/RecognitionFeed.h"

#include "qv/Paths.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The library as its users bind it: opened by path, the three functions looked up by name.
struct Store {
    // Must stay the first member: members are initialised in declaration order, and the lookups
    // below use this handle.
    void* handle = dlopen(OCRRESULTSTORE_LIB, RTLD_NOW | RTLD_LOCAL);
    // decltype takes only the function's type from the header, so the test needs no link-time
    // reference to the library.
    decltype(&SaveOCRResultFile) save = reinterpret_cast<decltype(save)>(dlsym(handle, "SaveOCRResultFile"));
    decltype(&LoadOCRResultFile) load = reinterpret_cast<decltype(load)>(dlsym(handle, "LoadOCRResultFile"));
    decltype(&FreeMemoryOCRResultFile) release =
        reinterpret_cast<decltype(release)>(dlsym(handle, "FreeMemoryOCRResultFile"));
};
const Store& store() {
    // Opened on first use and shared by all tests; the handle is never closed.
    static Store s;
    return s;
}
int Save(_OcrPageResults* page, const char* path) {
    return store().save(page, path);
}
int Load(const char* path, _OcrPageResults* page) {
    return store().load(path, page);
}
int Release(_OcrPageResults* page) {
    return store().release(page);
}

TEST(ResultFile, TheLibraryExportsItsThreeFunctions) {
    ASSERT_NE(store().handle, nullptr) << dlerror();
    EXPECT_NE(store().save, nullptr);
    EXPECT_NE(store().load, nullptr);
    EXPECT_NE(store().release, nullptr);
}

// ---- A page to store ----

// Owns a page of two blocks (three lines: one with text, one without, one empty) and an image.
struct Fixture {
    _OcrCharResults chars[3]{};
    // Three code points plus the terminator. This needs a 32-bit wchar_t, as on Linux; the last
    // character would otherwise take two units and overflow the array.
    wchar_t text0[4] = L"A-\U0001F600";
    _OcrLineResults lines[3]{};
    _OcrBlockResults blocks[2]{};
    uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    _KELVAIMG image{};
    uint8_t extra[4] = {9, 9, 9, 9};
    _OcrPageResults page{};

    // The records point into this object's own arrays, so a copied Fixture would still refer to
    // the original. Pass it by reference.
    Fixture() {
        for (int i = 0; i < 3; ++i) {
            chars[i].rect = {10 * i, -5, 10 * i + 8, 20};
            chars[i].baseline = 18;
            chars[i].code = int32_t(text0[i]);
            // The first and last of the ten candidate slots are filled, so a array written too
            // short or shifted shows up in the byte comparison.
            chars[i].candidates[0] = chars[i].code;
            chars[i].candidates[9] = 0x41 + i;
            chars[i].candidateScores[0] = uint16_t(900 + i);
            chars[i].kind = 4;
            chars[i].fontsize = 240;
            chars[i].confidence = 97 - i;
            chars[i].inText = 1;
        }
        // 96.5 has an exact binary form, which lets the load test compare the confidence with
        // plain equality.
        lines[0] = {{-3, -5, 28, 20}, 0, 0, text0, 96.5, 240, 3, chars, {}};
        lines[1] = {{0, 30, 5, 40}, 7, 0, nullptr, 0.0, 0, 0, nullptr, {}};
        lines[2] = {{1, 50, 2, 60}, 0, 0, nullptr, 0.0, 0, 0, nullptr, {}};
        blocks[0] = {1, 2, {-3, -5, 28, 40}, 2, 0, lines};
        // The second block continues in the same array where the first one's two lines end.
        // ExpectedFile relies on this when it walks the lines in one pass.
        blocks[1] = {0, 0, {0, 50, 2, 60}, 1, 0, lines + 2};
        // The sizes agree with each other: 3 rows of 2 bytes give the image size of 6, which is
        // the length of pixels.
        image = _KELVAIMG{pixels, 1, 0, 10, 3, 2, 6, 300, 301, 0, 0, 9, 2};
        page.analyzeImage = &image;
        page.rect = {0, 0, 100, 200};
        page.resolution = 300;
        page.rotation = 3;
        page.blockCount = 2;
        page.language = 8;
        page.engineKind = 1;
        page.arrayBlockResults = blocks;
        // Set to a real address on purpose: the file must hold zero in its place, and a loaded
        // page must have null.
        page.extraData = extra;
    }
};

// ---- The file as the format describes it, written field by field ----

struct Bytes {
    std::string b;
    // The cast keeps the two's complement bits, so -5 is written as FB FF FF FF.
    void i32(int32_t v) { u32(uint32_t(v)); }
    // Lowest byte first, whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00.
    void u32(uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b += char((v >> (8 * k)) & 0xFF);
    }
    void u16(uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); }
    void u64(uint64_t v) { u32(uint32_t(v)), u32(uint32_t(v >> 32)); }
    void f64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        u64(v);
    }
    void zeros(size_t n) { b.append(n, '\0'); }
    void rect(const _OcrRect& r) { i32(r.left), i32(r.top), i32(r.right), i32(r.bottom); }
};

// Records are grouped by kind: header, page, all blocks, all lines, all characters, all texts,
// then the image. Pointer fields are written as fixed values, since addresses mean nothing in a
// file. For the fixture the sections take 88, 72, 80, 192, 336, 24 and 62 bytes, 854 in total. The
// version can be changed to build files that must be refused.
std::string ExpectedFile(const Fixture& f, int32_t version = 2) {
    Bytes o;
    o.i32(version);
    // Each identifier character takes four bytes, so the ten of them fill offsets 4 to 43 and the
    // terminator starts at 44.
    for (const char* p = "OCR_RESULT"; *p != 0; ++p)
        o.u32(uint32_t(*p));
    o.u32(0);
    o.zeros(4);
    o.u32(0x40);
    o.zeros(32);
    const _OcrPageResults& p = f.page;
    o.u64(1); // image mark, never an address
    o.rect(p.rect);
    o.i32(p.resolution), o.i32(p.rotation);
    o.zeros(8);
    // The block count lands at offset 40 of the page record: 8 for the mark, 16 for the rectangle,
    // 8 for two integers and 8 zero bytes.
    o.u32(p.blockCount), o.i32(p.language), o.i32(p.engineKind);
    o.zeros(4);
    o.u64(0), o.u64(0); // block array, extra data
    for (const _OcrBlockResults& b : f.blocks) {
        // The line count follows two integers and a rectangle, at offset 24 of a 40-byte block
        // record.
        o.i32(b.rotation), o.i32(b.direction), o.rect(b.rect), o.i32(b.lineCount);
        o.zeros(4);
        o.u64(0);
    }
    for (const _OcrLineResults& l : f.lines) {
        o.rect(l.rect), o.i32(l.type), o.i32(0), o.u64(0), o.f64(l.confidence), o.i32(l.fontsize);
        // The character count sits at offset 44 of a 64-byte line record.
        o.i32(l.charCount), o.u64(0), o.zeros(8);
    }
    // Only the first line has characters, so this array is the whole character section, at 112
    // bytes each.
    for (const _OcrCharResults& c : f.chars) {
        o.rect(c.rect), o.i32(c.baseline), o.i32(c.code);
        for (int32_t cand : c.candidates)
            o.i32(cand);
        for (uint16_t s : c.candidateScores)
            o.u16(s);
        o.i32(c.kind), o.i32(c.fontsize), o.i32(c.confidence);
        o.zeros(12);
        o.i32(c.inText);
    }
    // Each line has a text entry: a length in code points, then that many 32-bit values without a
    // terminator. The two lines without text contribute just a zero length.
    o.i32(3);
    for (int i = 0; i < 3; ++i)
        o.u32(uint32_t(f.text0[i]));
    o.i32(0), o.i32(0);
    const _KELVAIMG& im = f.image;
    o.u64(0);
    // After the 8-byte pointer field come twelve integers. The image size is the sixth, at offset
    // 8 + 5 * 4 = 28.
    for (int32_t v : {im.nDepth, im.bBGR, im.nWidth, im.nHeight, im.nLineBytes, im.nImageSize, im.nXReso,
                      im.nYReso, im.nStartX, im.nStartY, im.nEndX, im.nEndY})
        o.i32(v);
    o.b.append(reinterpret_cast<const char*>(f.pixels), sizeof f.pixels);
    return o.b;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a test loads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Folder() {
    return qv::paths::makeTempDir(qv::paths::cacheHome(), "results");
}

bool Empty(const _OcrPageResults& p) {
    static const _OcrPageResults zero{};
    // Compares raw bytes, so any leftover pointer or count in the record is noticed.
    return std::memcmp(&p, &zero, sizeof p) == 0;
}

TEST(ResultFile, SaveWritesEveryFieldLittleEndianAtItsOffset) {
    Fixture f;
    const std::string path = Folder() + "/page.ocr";
    ASSERT_EQ(Save(&f.page, path.c_str()), 0);
    const std::string expected = ExpectedFile(f);
    const std::string written = ReadAll(path);
    // Equal sizes are asserted first, which keeps the indexing below in range.
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(uint8_t(written[i]), uint8_t(expected[i])) << "byte " << i;
}

TEST(ResultFile, LoadThenSaveReproducesTheFileAndEveryValue) {
    Fixture f;
    const std::string folder = Folder();
    const std::string path = folder + "/page.ocr";
    // The input comes from ExpectedFile and not from Save, so an error made the same way in both
    // directions can't cancel out.
    WriteAll(path, ExpectedFile(f));
    _OcrPageResults loaded{};
    ASSERT_EQ(Load(path.c_str(), &loaded), 0);
    ASSERT_EQ(loaded.blockCount, 2u);
    EXPECT_EQ(loaded.rotation, 3);
    EXPECT_EQ(loaded.extraData, nullptr);
    ASSERT_NE(loaded.analyzeImage, nullptr);
    EXPECT_NE(loaded.analyzeImage->pData, f.pixels);
    EXPECT_EQ(std::memcmp(loaded.analyzeImage->pData, f.pixels, 6), 0);
    EXPECT_EQ(loaded.analyzeImage->nYReso, 301);
    const _OcrBlockResults& b0 = loaded.arrayBlockResults[0];
    ASSERT_EQ(b0.lineCount, 2);
    EXPECT_EQ(b0.rect.top, -5);
    EXPECT_STREQ(b0.arrayLineResults[0].text, f.text0);
    EXPECT_EQ(b0.arrayLineResults[0].confidence, 96.5);
    // Covers the reserved bytes as well; they are zero in the fixture because its arrays are
    // value-initialised.
    EXPECT_EQ(std::memcmp(b0.arrayLineResults[0].arrayCharResults, f.chars, sizeof f.chars), 0);
    // A line saved without text loads with an empty, terminated one.
    ASSERT_NE(b0.arrayLineResults[1].text, nullptr);
    EXPECT_STREQ(b0.arrayLineResults[1].text, L"");
    EXPECT_EQ(b0.arrayLineResults[1].type, 7);

    const std::string again = folder + "/again.ocr";
    ASSERT_EQ(Save(&loaded, again.c_str()), 0);
    // The files match even though the records differ: null text in the fixture and empty text in
    // the loaded page are both stored as length zero.
    EXPECT_EQ(ReadAll(again), ReadAll(path));
    // The record lives on the stack, so Release may free only what it points to, and it must clear
    // the pointers and counts.
    EXPECT_EQ(Release(&loaded), 0);
    EXPECT_EQ(loaded.arrayBlockResults, nullptr);
    EXPECT_EQ(loaded.analyzeImage, nullptr);
    EXPECT_EQ(loaded.blockCount, 0u);
}

TEST(ResultFile, APageWithoutBlocksOrImage) {
    _OcrPageResults page{};
    page.blockCount = 0;
    page.resolution = 200;
    const std::string path = Folder() + "/empty.ocr";
    ASSERT_EQ(Save(&page, path.c_str()), 0);
    // Just the header and the page record, 160 bytes; without an image no image record follows.
    EXPECT_EQ(ReadAll(path).size(), 88u + 72u);
    _OcrPageResults loaded{};
    ASSERT_EQ(Load(path.c_str(), &loaded), 0);
    EXPECT_EQ(loaded.blockCount, 0u);
    EXPECT_NE(loaded.arrayBlockResults, nullptr); // an empty array
    EXPECT_EQ(loaded.analyzeImage, nullptr);
    EXPECT_EQ(loaded.resolution, 200);
    Release(&loaded);
}

TEST(ResultFile, VersionsAboveTwoAndOtherIdentifiersAreRefused) {
    Fixture f;
    const std::string path = Folder() + "/v.ocr";
    for (int32_t version : {-1, 0, 1, 2, 3, 4}) {
        WriteAll(path, ExpectedFile(f, version));
        _OcrPageResults loaded{};
        testing::internal::CaptureStdout();
        const int rc = Load(path.c_str(), &loaded);
        const std::string out = testing::internal::GetCapturedStdout();
        // Versions up to 2 load, including zero and negative ones; 3 and 4 are refused.
        EXPECT_EQ(rc, version >= 3 ? -1 : 0) << version;
        if (version >= 3) {
            EXPECT_EQ(out,
                      "OcrResultStore Failed - Not Equal Version.OcrResultStore Failed LoadOCRResultFile()");
            EXPECT_TRUE(Empty(loaded));
        }
        // Also runs after a refused load, so Release has to accept an empty record.
        Release(&loaded);
    }
    std::string longer = ExpectedFile(f);
    // Changes the low byte of the terminator at offset 44, so the identifier no longer ends after
    // ten characters.
    longer[4 + 40] = 'X'; // "OCR_RESULTX" where the terminator belongs
    WriteAll(path, longer);
    _OcrPageResults loaded{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load(path.c_str(), &loaded), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Not Equal Identifire."), std::string::npos);
}

TEST(ResultFile, EveryPrefixOfTheFileFailsAndLeavesTheRecordEmpty) {
    Fixture f;
    const std::string full = ExpectedFile(f);
    const std::string path = Folder() + "/cut.ocr";
    // Stops one byte short of the full length, because the complete file would load. For the
    // fixture that is every length from 0 to 853.
    for (size_t n = 0; n < full.size(); ++n) {
        WriteAll(path, full.substr(0, n));
        _OcrPageResults loaded{};
        testing::internal::CaptureStdout();
        const int rc = Load(path.c_str(), &loaded);
        // Capturing ends before the assertions, so a failing one can't leave stdout redirected.
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(rc, -1) << n;
        ASSERT_TRUE(Empty(loaded)) << n;
        ASSERT_NE(out.find("OcrResultStore Failed LoadOCRResultFile()"), std::string::npos) << n;
    }
}

TEST(ResultFile, CountsAndLengthsBeyondTheFileAreRefusedBeforeAllocating) {
    Fixture f;
    const std::string full = ExpectedFile(f);
    const std::string path = Folder() + "/counts.ocr";
    const size_t page = 88, blocks = page + 72, lines = blocks + 80, chars = lines + 192;
    const size_t texts = chars + 3 * 112;
    struct Case {
        size_t offset;
        uint32_t value;
        const char* message;
    };
    // Each case overwrites one count or length and names the message expected from the section it
    // governs. Values with the top bit set are negative in the signed fields: 0x80000000 is the
    // smallest int32_t, and 0xFFFFFFFE is -2. The last two cases hit the image size at 768 + 24 +
    // 28 = 820, past the text entries.
    for (const Case& c :
         {Case{page + 40, 0xFFFFFFFFu, "fread_s() of OcrBlockResults"},
          Case{blocks + 24, 0x7FFFFFFFu, "fread_s() of OcrLineResults"},
          Case{blocks + 24, 0x80000000u, "fread_s() of OcrLineResults"},
          Case{lines + 44, 0x7FFFFFFFu, "fread_s() of OcrCharResults"},
          Case{lines + 44, 0xFFFFFFFFu, "fread_s() of OcrCharResults"},
          Case{texts, 0x7FFFFFFFu, "fread_s() of text"}, Case{texts, 0xFFFFFFFEu, "fread_s() of text"},
          Case{texts + 4 + 12 + 8 + 28, 0x7FFFFFFFu, "analyzeImage's pbyImg"},
          Case{texts + 4 + 12 + 8 + 28, 0xFFFFFFF0u, "analyzeImage's pbyImg"}}) {
        std::string bytes = full;
        // Copies in host byte order, which matches the file's layout on a little-endian machine.
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        WriteAll(path, bytes);
        _OcrPageResults loaded{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(Load(path.c_str(), &loaded), -1) << c.offset;
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.message), std::string::npos) << c.offset;
        EXPECT_TRUE(Empty(loaded));
    }
}

TEST(ResultFile, MutatedFilesNeverCrashOrLeak) {
    Fixture f;
    const std::string full = ExpectedFile(f);
    const std::string path = Folder() + "/fuzz.ocr";
    // The fixed seed repeats the same sequence of mutations on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(41);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = full;
        // Between one and six writes; two may hit the same byte, or write the value already there.
        const int flips = 1 + int(random() % 6);
        for (int k = 0; k < flips; ++k)
            bytes[random() % bytes.size()] = char(random());
        // Every third round also cuts the file, to anything from empty to one byte short.
        if (round % 3 == 0) bytes.resize(random() % bytes.size());
        WriteAll(path, bytes);
        _OcrPageResults loaded{};
        testing::internal::CaptureStdout();
        // Either outcome is fine, since a mutation may touch only plain values such as a
        // rectangle. What matters is that the record is then consistent or entirely empty.
        if (Load(path.c_str(), &loaded) == 0) {
            // Whatever loaded is consistent: every count has its array.
            for (uint32_t i = 0; i < loaded.blockCount; ++i)
                for (int32_t j = 0; j < loaded.arrayBlockResults[i].lineCount; ++j)
                    ASSERT_NE(loaded.arrayBlockResults[i].arrayLineResults[j].text, nullptr);
            Release(&loaded);
        } else {
            ASSERT_TRUE(Empty(loaded));
        }
        testing::internal::GetCapturedStdout();
    }
}

TEST(ResultFile, AFailedSaveLeavesTheOldFileAndArgumentsAreChecked) {
    Fixture f;
    const std::string folder = Folder();
    const std::string path = folder + "/keep.ocr";
    WriteAll(path, "old");
    // The image size stays 6, so Save still has pixels to write but no source for them.
    f.image.pData = nullptr; // the image's pixels cannot be written
    testing::internal::CaptureStdout();
    EXPECT_EQ(Save(&f.page, path.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error - fwrite() of analyzeImage dataOcrResultStore Failed SaveOCRResultFile()");
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1); // no temporary left

    testing::internal::CaptureStdout();
    // The parent folder doesn't exist, so opening fails with errno 2, which is ENOENT on Linux.
    EXPECT_EQ(Save(&f.page, (folder + "/missing/x.ocr").c_str()), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("OcrResultStore Error fopen : errno 2 "),
              std::string::npos);

    testing::internal::CaptureStdout();
    // The three calls share one capture, so their order fixes the order of the expected text: a
    // reason and a closing message from each.
    EXPECT_EQ(Save(nullptr, path.c_str()), -1);
    EXPECT_EQ(Load(nullptr, &f.page), -1);
    EXPECT_EQ(Release(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "OcrResultStore Error argument - pOcrResult is NULL. szFilePath is not NULL."
              "OcrResultStore Failed SaveOCRResultFile()"
              "OcrResultStore Error argument - pOcrResult is not NULL. szFilePath is NULL."
              "OcrResultStore Failed LoadOCRResultFile()"
              "OcrResultStore The argument is NULL in FreeMemoryOCRResultFile()."
              "OcrResultStore Failed FreeMemoryOCRResultFile()");
}

TEST(RecognitionFeedTest, LinesWithTextInPageOrderWithSignedRectangles) {
    Fixture f;
    f.lines[1].text = nullptr;
    const std::string path = Folder() + "/feed.ocr";
    ASSERT_EQ(Save(&f.page, path.c_str()), 0);
    // Goes through the reader's own library lookup and not through store(), so this also covers
    // finding the library by folder.
    auto lines = RecognitionFeed::loadOcrResultFileWrapper(QString::fromStdString(path));
    ASSERT_TRUE(lines.has_value());
    // Every loaded line has a text buffer, so the line saved without one reads as empty.
    ASSERT_EQ(lines->size(), 3);
    EXPECT_EQ((*lines)[0].lineText, QString::fromUcs4(U"A-\U0001F600"));
    EXPECT_EQ((*lines)[0].left, -3);
    EXPECT_EQ((*lines)[0].top, -5);
    EXPECT_EQ((*lines)[0].right, 28);
    EXPECT_EQ((*lines)[0].bottom, 20);
    // Qt treats null and empty strings as equal here, so this checks for no text, not for a null
    // string.
    EXPECT_EQ((*lines)[1].lineText, QString());
    EXPECT_EQ((*lines)[2].top, 50);

    // In memory, a line without text is skipped.
    QList<OcrLine> direct;
    // The same page gives three lines through the file but one here, because the null texts have
    // not been turned into empty buffers by a load.
    RecognitionFeed::extractLinesFromResult(&f.page, direct);
    EXPECT_EQ(direct.size(), 1);

    _OcrPageResults empty{};
    const std::string emptyPath = Folder() + "/none.ocr";
    ASSERT_EQ(Save(&empty, emptyPath.c_str()), 0);
    auto none = RecognitionFeed::loadOcrResultFileWrapper(QString::fromStdString(emptyPath));
    // A readable page without lines gives a present but empty list, which callers can tell apart
    // from a failed load.
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());

    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        RecognitionFeed::loadOcrResultFileWrapper(QString::fromStdString(path + ".missing")).has_value());
    testing::internal::GetCapturedStdout();
    // Needs no capture: an empty path returns before the library is called.
    EXPECT_FALSE(RecognitionFeed::loadOcrResultFileWrapper(QString()).has_value());
}

} // namespace
