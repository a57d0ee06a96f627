// The exported entries as the image framework calls them: handles, property keys, registration,
// the pair block, the size check and the join's registration of unregistered pages.
#include <qv/sheetjoin/Sheetjoin.h>

#include <qv/Paths.h>
#include <qv/testing/Exports.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lowest byte of a returned code; 0 for the whole code means success.
uint32_t status(uint64_t code) {
    return static_cast<uint32_t>(code & 0xFF);
}
// Bits 24 to 31, which tell apart refusals that share one status.
uint32_t detail(uint64_t code) {
    return static_cast<uint32_t>((code >> 24) & 0xFF);
}

// A page of `depth` bits held by the test.
struct Page {
    Page(uint32_t w, uint32_t h, uint32_t depth, int32_t dpi) {
        // Bytes the pixels of one row need, before rounding up to four: 33 pixels at 1 bit give
        // (33 + 7) / 8 = 5 and so a stride of 8.
        const uint32_t row = depth == 1 ? (w + 7) / 8 : depth == 8 ? w : depth == 16 ? 2 * w : 3 * w;
        stride = (row + 3) / 4 * 4;
        // All bits set, which is white at the depths of 8 and 24; the tests that need contrast
        // write over it.
        bytes.assign(static_cast<size_t>(stride) * h, 0xFF);
        image = SCANIMAGE{w, h, stride, bytes.data(), depth, dpi};
    }
    uint32_t stride;
    std::vector<uint8_t> bytes;
    // Points into `bytes`, so it is valid only while this page lives and the vector is not
    // resized. A copied Page would still point at the pixels of the one it was copied from, which
    // is why pages are passed by reference.
    SCANIMAGE image;
};

// Gives each test a handle of its own, so ids start at 0 and parameters at their defaults,
// whatever another test has set.
class Interface : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitializeSheetjoin(&handle_), 0u); }
    void TearDown() override {
        // The handle is still null when initialisation failed, and a null handle would be refused
        // with an error here.
        if (handle_ != nullptr) {
            EXPECT_EQ(FinalizeSheetjoin(handle_), 0u);
        }
    }
    int32_t Register(const Page& page) {
        // -7 is no id that registration hands out, so an output that was not written stands out in
        // the comparison that follows.
        int32_t id = -7;
        EXPECT_EQ(RegisterImage(handle_, &id, &page.image), 0u);
        return id;
    }
    void* handle_ = nullptr;
};

TEST(SheetjoinLibrary, ExportsItsEntriesUnmangled) {
    // Reads the symbols from the built library itself. The comparison is of whole sets, so an
    // extra export fails the test just as a lost or renamed one does.
    const auto exports = qv::testing::definedExports(SHEETJOIN_LIBRARY_PATH);
    ASSERT_TRUE(exports.has_value());
    const std::set<std::string> expected = {"Sheetjoin_is_loaded",
                                            "InitializeSheetjoin",
                                            "FinalizeSheetjoin",
                                            "SetParam",
                                            "RegisterImage",
                                            "DeleteRegisteredImage",
                                            "SearchImagePair_alloc",
                                            "SearchImagePair_free",
                                            "GetConcatenatedImageMaxSize",
                                            "Concatenate2Images",
                                            "TrimPaperArea_alloc",
                                            "TrimPaperArea_free",
                                            "TestImage",
                                            "Niblack_DeltaG_NoizeRemove_fast"};
    EXPECT_EQ(*exports, expected);
    // This export is a variable, not a function; reading it also proves that the library was
    // linked and loaded.
    EXPECT_EQ(Sheetjoin_is_loaded, 1);
}

// Every entry that takes a handle refuses one that is not a live handle (null, an object that only
// looks like one, a finalised one) with 4/0x0A, before it reads anything through it.
TEST_F(Interface, EveryEntryRefusesAHandleThatIsNotLive) {
    // Keeps its old address after finalisation, so it stands for a handle that was once good.
    void* finalised = nullptr;
    ASSERT_EQ(InitializeSheetjoin(&finalised), 0u);
    ASSERT_EQ(FinalizeSheetjoin(finalised), 0u);
    // Repeats the text at each 16-byte step, so it is found wherever an aligned marker might be
    // looked for. An entry that trusted such a marker would take this buffer for a handle.
    alignas(16) char lookalike[256] = {};
    for (size_t i = 0; i + 16 <= sizeof lookalike; i += 16)
        std::memcpy(lookalike + i, "SHEETJOIN_CAPI", 15);

    Page page(200, 100, 24, 200);
    SCANIMAGE out{};
    double gap = 0;
    // Each lambda binds the other arguments and leaves only the handle open, so one loop can drive
    // entries with different signatures. The lambdas also check what a refusal does to the
    // outputs: the id keeps its 5, while the pair list is set to null and the sizes and the count
    // to -1.
    const std::vector<std::pair<const char*, std::function<uint64_t(void*)>>> entries = {
        {"FinalizeSheetjoin", [](void* h) { return FinalizeSheetjoin(h); }},
        {"SetParam", [](void* h) { return SetParam(h, "DCT_SIZE", "8"); }},
        {"RegisterImage",
         [&](void* h) {
             int32_t id = 5;
             const uint64_t c = RegisterImage(h, &id, &page.image);
             EXPECT_EQ(id, 5);
             return c;
         }},
        {"DeleteRegisteredImage", [](void* h) { return DeleteRegisteredImage(h, 0); }},
        {"SearchImagePair_alloc",
         [](void* h) {
             // A non-null start value, never dereferenced here; only with it does the later null
             // show that the entry wrote the output.
             PAIRRESULT* pairs = reinterpret_cast<PAIRRESULT*>(1);
             int32_t count = 5;
             const uint64_t c = SearchImagePair_alloc(h, &pairs, &count);
             EXPECT_EQ(pairs, nullptr);
             EXPECT_EQ(count, -1);
             return c;
         }},
        {"SearchImagePair_free", [](void* h) { return SearchImagePair_free(h, nullptr); }},
        {"TrimPaperArea_free", [](void* h) { return TrimPaperArea_free(h, nullptr); }},
        {"GetConcatenatedImageMaxSize",
         [&](void* h) {
             int32_t w = 5, ht = 5;
             const uint64_t c = GetConcatenatedImageMaxSize(h, &w, &ht, &page.image, 0, 0, &page.image);
             EXPECT_EQ(w, -1);
             EXPECT_EQ(ht, -1);
             return c;
         }},
        {"Concatenate2Images",
         [&](void* h) { return Concatenate2Images(h, &out, &gap, &page.image, -1, 0, &page.image, -1, 0); }},
        {"TrimPaperArea_alloc",
         [&](void* h) {
             uint8_t* p = nullptr;
             int32_t w = 0, ht = 0, s = 0;
             return TrimPaperArea_alloc(h, &p, &w, &ht, &s, page.bytes.data(), 200, 100,
                                        static_cast<int32_t>(page.stride), 0, 0);
         }},
    };
    // Null, a pointer into the lookalike and the stale address must all give the same code, so a
    // caller cannot tell from it which kind of bad handle it passed.
    for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(lookalike + 16), finalised}) {
        for (const auto& [name, call] : entries) {
            const uint64_t code = call(bad);
            EXPECT_EQ(status(code), 4u) << name;
            EXPECT_EQ(detail(code), 0x0Au) << name;
        }
    }
}

TEST_F(Interface, CallsAndTheirResults) {
    // Unknown keys are dropped without an error, among them the dump's misspelt label.
    EXPECT_EQ(SetParam(handle_, "NO_SUCH_KEY", "1"), 0u);
    EXPECT_EQ(SetParam(handle_, "CHECK_MARGE_PAIR", "1"), 0u);

    // Depth 16 registers nothing; 1, 8 and 24 get consecutive ids.
    Page deep(64, 64, 16, 200);
    int32_t id = -7;
    // A well-formed record with a depth the library does not take is refused with detail 0x06,
    // separate from the 0x0B of malformed records. No id is used up, as the next page still gets
    // 0.
    const uint64_t refused = RegisterImage(handle_, &id, &deep.image);
    EXPECT_EQ(status(refused), 4u);
    EXPECT_EQ(detail(refused), 0x06u);
    EXPECT_EQ(Register(Page(33, 10, 1, 200)), 0);
    EXPECT_EQ(Register(Page(5, 10, 8, 200)), 1);
    EXPECT_EQ(Register(Page(5, 10, 24, 200)), 2);
    // Deleting empties a slot; the next page still gets a new id.
    EXPECT_EQ(DeleteRegisteredImage(handle_, 1), 0u);
    // Slot 1 is free by now but is not filled again, so an id that a caller still holds cannot
    // come to mean another page.
    EXPECT_EQ(Register(Page(5, 10, 24, 200)), 3);
    EXPECT_EQ(DeleteRegisteredImage(handle_, 99), 0u); // recorded inside and dropped

    // No pair: success, a count of 0 and a block that is freed once, however often it is returned.
    PAIRRESULT* pairs = nullptr;
    int32_t count = -1;
    ASSERT_EQ(SearchImagePair_alloc(handle_, &pairs, &count), 0u);
    EXPECT_EQ(count, 0);
    // Even with a count of 0 the block is not null, so test the count and not the pointer to learn
    // whether a pair was found, and return the block either way.
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(SearchImagePair_free(handle_, pairs), 0u);
    EXPECT_EQ(SearchImagePair_free(handle_, pairs), 0u);
    EXPECT_EQ(TrimPaperArea_free(handle_, nullptr), 0u);
    // With no place to put the block the call is refused as a bad argument, 0x0B, and not as a bad
    // handle.
    const uint64_t nowhere = SearchImagePair_alloc(handle_, nullptr, &count);
    EXPECT_EQ(status(nowhere), 4u);
    EXPECT_EQ(detail(nowhere), 0x0Bu);
    // A block still held at finalisation is freed with the handle.
    ASSERT_EQ(SearchImagePair_alloc(handle_, &pairs, &count), 0u);
}

TEST_F(Interface, TheJoinedSizeIsCheckedAgainstTheLimits) {
    // The second and third page differ from the first in one property each, the depth or the
    // resolution, so each refusal has a single cause.
    Page a4(2480, 3508, 24, 300), other(2480, 3508, 8, 300), coarse(2480, 3508, 24, 200);
    int32_t w = 0, h = 0;
    struct Case {
        const char* what;
        const SCANIMAGE* right;
        uint32_t status, detail;
    };
    const Case cases[] = {
        {"default limits: 558 mm high", &a4.image, 4, 0x07},
        {"depths differ", &other.image, 4, 0x05},
        {"resolutions differ", &coarse.image, 4, 0x04},
    };
    for (const Case& c : cases) {
        // All cases keep the same left page and change only the right one. A refusal overwrites
        // both sizes with -1, so sizes from an earlier call do not survive it.
        const uint64_t code = GetConcatenatedImageMaxSize(handle_, &w, &h, &a4.image, 0, 0, c.right);
        EXPECT_EQ(status(code), c.status) << c.what;
        EXPECT_EQ(detail(code), c.detail) << c.what;
        EXPECT_EQ(w, -1) << c.what;
    }
    // A value is read from its leading number.
    ASSERT_EQ(SetParam(handle_, "HEIGHT_CONCAT_PAPER_MAX", "1000abc"), 0u);
    ASSERT_EQ(GetConcatenatedImageMaxSize(handle_, &w, &h, &a4.image, 0, 0, &a4.image), 0u);
    // Two pages of 2480 side by side give 4960; the height stays that of one page.
    EXPECT_EQ(w, 4960);
    EXPECT_EQ(h, 3508);
    ASSERT_EQ(SetParam(handle_, "HEIGHT_CONCAT_PAPER_MAX", "12abc"), 0u);
    // "12abc" must have been taken as 12: had the text been rejected, the earlier 1000 would still
    // hold and this call would succeed as the one before did.
    EXPECT_EQ(detail(GetConcatenatedImageMaxSize(handle_, &w, &h, &a4.image, 0, 0, &a4.image)), 0x07u);
}

TEST_F(Interface, BadRecordsAreRefusedBeforeAnyPixelIsRead) {
    Page page(100, 10, 24, 200);
    struct Case {
        const char* what;
        // Damages one field of an otherwise good record, so the refusal can be traced to that
        // field.
        std::function<void(SCANIMAGE&)> spoil;
    };
    // A row of 100 pixels needs 300 bytes, so a stride of 299 is one short. In the last case
    // 0xFFFFFFF0 pixels need about 12.9 thousand million bytes, more than a 32-bit product can
    // hold, so the size has to be worked out in a wider type before it is compared with the
    // stride.
    const Case cases[] = {
        {"null pixels", [](SCANIMAGE& s) { s.pixels = nullptr; }},
        {"stride below the row", [](SCANIMAGE& s) { s.stride = 299; }},
        {"no resolution", [](SCANIMAGE& s) { s.dpi = 0; }},
        {"no rows", [](SCANIMAGE& s) { s.height = 0; }},
        {"width beyond 32 bits of bytes", [](SCANIMAGE& s) { s.width = 0xFFFFFFF0u; }},
    };
    for (const Case& c : cases) {
        // Copies only the record; the pixels stay shared and the page's own record stays good for
        // the final registration.
        SCANIMAGE bad = page.image;
        c.spoil(bad);
        int32_t id = -7;
        const uint64_t code = RegisterImage(handle_, &id, &bad);
        EXPECT_EQ(status(code), 4u) << c.what;
        EXPECT_EQ(detail(code), 0x0Bu) << c.what;
        EXPECT_EQ(id, -7) << c.what;
        int32_t w = 0, h = 0;
        // The good page stands on the right, so the refusal comes from the bad left one, with the
        // same detail as at registration.
        EXPECT_EQ(detail(GetConcatenatedImageMaxSize(handle_, &w, &h, &bad, 0, 0, &page.image)), 0x0Bu)
            << c.what;
    }
    EXPECT_EQ(Register(page), 0); // nothing was registered before
}

TEST_F(Interface, AJoinRegistersUnregisteredPagesOnlyForItsOwnTime) {
    // The default height limit refuses two pages of this size, which would end the join before it
    // reaches the behaviour tested here.
    ASSERT_EQ(SetParam(handle_, "HEIGHT_CONCAT_PAPER_MAX", "1000"), 0u);
    Page left(2480, 3508, 24, 300), right(2480, 3508, 24, 300);
    // 0x55 is neither the 0xFF of the pages nor a cleared 0, so writing page content or blanking
    // the buffer would both show in its first byte.
    std::vector<uint8_t> buffer(static_cast<size_t>(4960) * 3 * 3508, 0x55);
    // 4960 x 3 = 14880 is a multiple of four, so the output rows need no padding.
    SCANIMAGE out{4960, 3508, 4960 * 3, buffer.data(), 24, 300};
    double gap = -1;
    // Turns other than a half turn are refused before any work.
    const uint64_t turned = Concatenate2Images(handle_, &out, &gap, &left.image, -1, 90, &right.image, -1, 0);
    EXPECT_EQ(status(turned), 4u);
    EXPECT_EQ(Register(left), 0); // nothing was registered by the refused call

    // Two blank halves do not continue each other: not joinable, the caller's buffer untouched.
    const uint64_t code = Concatenate2Images(handle_, &out, &gap, &left.image, -1, 0, &right.image, -1, 0);
    // The id -1 marks a page as unregistered, so this call got as far as registering both before
    // it found no join. Status 13 is that outcome, as opposed to the 4 of refused arguments.
    EXPECT_EQ(status(code), 13u);
    EXPECT_EQ(buffer[0], 0x55);
    EXPECT_EQ(out.pixels, buffer.data());
    // Its two pages were registered as 1 and 2 and deleted again.
    EXPECT_EQ(Register(left), 3);
    // Ids that name no page: no join, and no success.
    const uint64_t unknown = Concatenate2Images(handle_, &out, &gap, &left.image, 1, 0, &right.image, 9, 0);
    // Id 1 was emptied when the failed join cleaned up, and 9 was never given out, so neither
    // names a page although both records are good.
    EXPECT_EQ(status(unknown), 4u);
    EXPECT_NE(detail(unknown), 0u);
    EXPECT_EQ(buffer[0], 0x55);
}

TEST_F(Interface, ThePaperAreaOfARegisteredPageIsCutIntoABlockOfTheHandle) {
    // The page has no paper edge to find, so this margin decides the cut: 10 columns are dropped
    // on each side.
    ASSERT_EQ(SetParam(handle_, "DELTA_WIDTH_MARGINE_TO_IGNORE_EDGE_WHEN_NO_EDGE_DETECTION", "10"), 0u);
    Page page(100, 6, 24, 200);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 100; ++x) {
            // The first byte carries the column and the third 200 minus the column, so a cut pixel
            // tells both where it came from and whether its channels were swapped.
            uint8_t* p = page.bytes.data() + y * page.stride + 3 * x;
            p[0] = static_cast<uint8_t>(x), p[1] = 7, p[2] = static_cast<uint8_t>(200 - x);
        }
    const int32_t id = Register(page);
    // The flag is meant for callers with either channel order, so both values run on the same
    // bytes and must give the same result.
    for (int32_t order : {0, 1}) {
        uint8_t* cut = nullptr;
        int32_t w = 0, h = 0, stride = 0;
        ASSERT_EQ(TrimPaperArea_alloc(handle_, &cut, &w, &h, &stride, page.bytes.data(), 100, 6,
                                      static_cast<int32_t>(page.stride), id, order),
                  0u);
        // 100 - 2 x 10 = 80 columns, and 80 x 3 = 240 bytes a row, already a multiple of four.
        EXPECT_EQ(w, 80);
        EXPECT_EQ(h, 6);
        EXPECT_EQ(stride, 240);
        // Either colour order comes back as it went in.
        EXPECT_EQ(cut[0], 10);
        // The first kept column is 10, so its third byte is 200 - 10 = 190.
        EXPECT_EQ(cut[2], 190);
        // The block belongs to the handle and goes back through its own free call, before the next
        // round overwrites the pointer.
        EXPECT_EQ(TrimPaperArea_free(handle_, cut), 0u);
    }
    // An emptied slot has no paper area: nothing is handed out.
    ASSERT_EQ(DeleteRegisteredImage(handle_, id), 0u);
    uint8_t* cut = nullptr;
    int32_t w = 0, h = 0, stride = 0;
    // The pixels and sizes passed in are still good; the call fails only because the id's slot no
    // longer holds a page.
    EXPECT_NE(TrimPaperArea_alloc(handle_, &cut, &w, &h, &stride, page.bytes.data(), 100, 6,
                                  static_cast<int32_t>(page.stride), id, 0),
              0u);
    EXPECT_EQ(cut, nullptr);
}

TEST(SheetjoinLibrary, TheTestImagesGoToTheLogsFolder) {
    Page page(30, 12, 24, 200);
    page.bytes[0] = 0;
    // Takes no handle, so this works without an initialised library object; with the last argument
    // 1 the images are looked for below.
    ASSERT_EQ(TestImage(30, 12, static_cast<int32_t>(page.stride), page.bytes.data(), 1), 0u);
    for (const char* name : {"1.bmp", "1.5.bmp", "2.bmp", "3.bmp", "edge.bmp"})
        EXPECT_TRUE(std::ifstream(qv::paths::logsDir() + "/" + name).good()) << name;
    // A row of 30 pixels needs 90 bytes, so 10 is refused like a bad record, with 0x0B.
    EXPECT_EQ(detail(TestImage(30, 12, 10, page.bytes.data(), 0)), 0x0Bu); // a stride below the row
}

TEST_F(Interface, TheDebugLogGoesToTheLogsFolderOnlyWhenSwitchedOn) {
    const std::string logs = qv::paths::logsDir();
    const std::string common = logs + "/_dt.txt";
    // A log left by an earlier run would make the first check below fail. If there is none, remove
    // fails and its result is ignored.
    std::remove(common.c_str());
    Page page(40, 20, 8, 200);
    // Registers with the flag still at its default, which must leave no log; this page takes id 0.
    Register(page);
    EXPECT_FALSE(std::ifstream(common).good()) << "written with DEBUG_FLAG 0";

    ASSERT_EQ(SetParam(handle_, "DEBUG_FLAG", "1"), 0u);
    // The same page again becomes id 1, the number looked for in the log further down.
    Register(page);
    std::ifstream in(common);
    // Stops the test here if the log is missing, since the text checks would otherwise run on an
    // empty string.
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // log begins with these lines, blocks and defaults included.
    EXPECT_EQ(
        log.rfind("----- 00000 -----\nMODE_CONCAT 0\n\n----- 00001 -----\nWIDTH_CONCAT_PAPER_MAX 450\n", 0),
        0u)
        << log.substr(0, 200);
    // The dump prints the value under this label, but the label is not a key that SetParam knows.
    EXPECT_NE(log.find("CHECK_MARGE_PAIR 15\n"), std::string::npos);
    EXPECT_NE(log.find("IMAGE_DPI 200\n"), std::string::npos);
    EXPECT_NE(log.find("idImage 1\n"), std::string::npos);

    // A prefix is a file name in the logs folder, never a path.
    const std::string outside = qv::paths::makeTempDir(qv::paths::cacheHome(), "out");
    // Ids 0 and 1 went to the two registrations above.
    int32_t next = 2;
    // An absolute path, a relative step upwards and the bare parent name. SetParam accepts each of
    // them without an error; the prefix takes effect only when a log is to be written.
    for (const std::string& prefix : {outside + "/x", std::string("../x"), std::string("..")}) {
        ASSERT_EQ(SetParam(handle_, "DEBUG_FILE_PREFIX", prefix.c_str()), 0u);
        EXPECT_EQ(Register(page), next++) << prefix; // the page is registered; only the log is dropped
    }
    // Looks where the first two prefixes would have led if they had been joined to the folder as
    // paths.
    EXPECT_FALSE(std::ifstream(outside + "/x_dt.txt").good());
    EXPECT_FALSE(std::ifstream(logs + "/../x_dt.txt").good());
}

} // namespace
