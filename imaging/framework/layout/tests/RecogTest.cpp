// The one-character recogniser on small hand-made dictionaries and characters.
#include "qv/layout/Recog.h"
#include "RecogInternal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace recog = qv::layout::recog;

namespace {

// Gives each test a directory of its own and removes it with everything in it at the end of the
// scope.
class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "qvrecog-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and it returns that
        // same buffer, which path_ copies before t goes away.
        path_ = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    // Only builds the path. A name that was never written, such as absent.dic, therefore stands
    // for a missing file.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A plain record: simple bounds in group 0 or 1, its key as given.
DICREC record(int sjis, int key, int spflag = 0) {
    // The code is stored high byte first: 0x82A0 becomes 0x82, 0xA0.
    DICREC r{};
    r.code[0] = uint8_t(sjis >> 8);
    r.code[1] = uint8_t(sjis & 0xFF);
    r.spflag = uint8_t(spflag);
    r.kind = int8_t(recog::kindOfCode(sjis));
    for (int i = 0; i < 16; ++i)
        r.cross[i] = uint8_t(4 + i % 3), r.peri[i] = uint8_t(10 + i), r.mesh[i] = uint8_t(i);
    // Low and high bounds are equal for all four group properties, so the record falls in exactly
    // one group, group 0. Tests widen a pair of bounds to make it span more.
    r.colpeak_hi = r.colpeak_lo = 10;
    r.rowpeak_hi = r.rowpeak_lo = 10;
    r.crosssum_hi = r.crosssum_lo = 60;
    r.crossdiff_hi = r.crossdiff_lo = 10;
    // This sets the key field that goes with the file record; the run-time field key stays zero,
    // and the stage 1 tests fill that one directly.
    r.rowcross_key = uint16_t(key);
    return r;
}

// Writes a header with the first word at offset 0, the count at 48 and the variant at 52, then the
// records back to back. firstWord and count can be given false values to make a damaged file.
void writeDict(const std::string& path, const std::vector<DICREC>& recs, int32_t firstWord = 1,
               int32_t count = -1, uint8_t variant = 0) {
    std::vector<uint8_t> bytes(kRecFileHeaderBytes + recs.size() * kRecFileRecordBytes, 0);
    // A negative count means the true number of records; any other value is written as it is, even
    // when it disagrees with the data.
    if (count < 0) count = int32_t(recs.size());
    std::memcpy(bytes.data(), &firstWord, 4);
    std::memcpy(bytes.data() + 48, &count, 4);
    bytes[52] = variant;
    // Only the first kRecFileRecordBytes bytes of a DICREC reach the file, so the fields stored
    // there have to come first in the struct and in file order.
    for (size_t i = 0; i < recs.size(); ++i)
        std::memcpy(bytes.data() + kRecFileHeaderBytes + i * kRecFileRecordBytes, &recs[i],
                    kRecFileRecordBytes);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Looks at the raw bytes, so a leftover pointer, counter or flag anywhere in the table makes it
// false. Clearing only the counts would not pass.
bool isEmpty(const WORKTABLE& wt) {
    const auto* b = reinterpret_cast<const uint8_t*>(&wt);
    for (size_t i = 0; i < sizeof wt; ++i)
        if (b[i]) return false;
    return true;
}

// Compares addresses, not contents, so records with equal values are told apart. Being filed twice
// in one group counts as two.
int groupCount(const WORKTABLE& wt, const DICREC* r) {
    int n = 0;
    for (int g = 0; g < 16; ++g)
        for (int i = 0; i < wt.ngroups[g]; ++i)
            n += wt.groups[g][i] == r;
    return n;
}

TEST(RecogDictionary, LoadsInBlocksAndFilesEachRecord) {
    TempDir dir;
    std::vector<DICREC> recs;
    for (int i = 0; i < 41; ++i)
        recs.push_back(record(0x82A0 + i, 10 + i));
    recs[5].spflag = 8;      // in no list
    recs[6].spflag = 1;      // small
    recs[7].spflag = 2 | 64; // wide, not in horizontal text
    recs[8].colpeak_hi = 19; // both values of every level: all sixteen groups
    // With both bounds on different sides of the level, each of the four properties gives two
    // choices, and 2 * 2 * 2 * 2 = 16. A pattern looks in a single group, so such a record has to
    // be present in all of them.
    recs[8].rowpeak_hi = 21;
    recs[8].crosssum_lo = 50, recs[8].crosssum_hi = 100;
    recs[8].crossdiff_lo = -3, recs[8].crossdiff_hi = 3;
    writeDict(dir.file("main.dic"), recs, 1, -1, 1);

    WORKTABLE wt{};
    // A missing user dictionary is no error: the call returns 0 and the table holds the 41 main
    // records. A missing main dictionary does fail, as the test of damaged files shows.
    ASSERT_EQ(rec_pro_start(dir.file("main.dic").c_str(), nullptr, dir.file("absent.dic").c_str(), &wt), 0);
    EXPECT_EQ(wt.nrecs, 41); // a full block of 40 and a block of 1
    EXPECT_EQ(wt.recs[40].code[1], uint8_t(0xA0 + 40));
    // Groups hold pointers into recs, so recs must not move once records are filed. Record 40 is
    // the first one after the block boundary.
    EXPECT_EQ(groupCount(wt, &wt.recs[40]), 1);
    EXPECT_EQ(wt.variant, 1);
    EXPECT_EQ(wt.bun1_width, 27);
    EXPECT_EQ(groupCount(wt, &wt.recs[5]), 0);
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < wt.nsplist[l]; ++i)
            EXPECT_NE(wt.splist[l][i], &wt.recs[5]);
    // The low bits of spflag choose the list: 1 goes to list 0 and 2 to list 1, while the added 64
    // does not change the list.
    ASSERT_EQ(wt.nsplist[0], 1);
    EXPECT_EQ(wt.splist[0][0], &wt.recs[6]);
    ASSERT_EQ(wt.nsplist[1], 1);
    EXPECT_EQ(wt.splist[1][0], &wt.recs[7]);
    EXPECT_EQ(groupCount(wt, &wt.recs[8]), 16);
    EXPECT_EQ(wt.recs[3].kindmask, kRecKindHiragana);
    // The norm is the sum of squares of the sixteen values: 10 * 10 up to 25 * 25 gives 5240.
    EXPECT_EQ(wt.recs[3].norm_peri, [] {
        int s = 0;
        for (int i = 0; i < 16; ++i)
            s += (10 + i) * (10 + i);
        return s;
    }());
    EXPECT_EQ(wt.recs[3].origin, 0);
    // The end call has to leave every byte zero, not just release the memory.
    rec_pro_end(nullptr, nullptr, &wt);
    EXPECT_TRUE(isEmpty(wt));
}

TEST(RecogDictionary, UserRecordsJoinTheirGroupsInKeyOrder) {
    TempDir dir;
    std::vector<DICREC> main, user;
    for (int i = 0; i < 20; ++i)
        main.push_back(record(0x82A0 + i, 10 + 2 * i));
    // Main keys are the even numbers 10 to 48. The user keys 15 and 11 come in falling order and
    // belong between 14 and 16 and between 10 and 12, so appending them would break the order.
    user.push_back(record(0x8340, 15));
    user.push_back(record(0x8341, 11));
    writeDict(dir.file("main.dic"), main);
    writeDict(dir.file("user.dic"), user);
    WORKTABLE wt{};
    ASSERT_EQ(rec_pro_start(dir.file("main.dic").c_str(), nullptr, dir.file("user.dic").c_str(), &wt), 0);
    ASSERT_EQ(wt.nrecs, 22);
    // User records follow the main ones in recs, and origin 1 marks them; main records have 0.
    EXPECT_EQ(wt.recs[20].origin, 1);
    // All records share the same bounds, so one group has to hold all 22.
    const int g = recog::groupOfPattern(wt.recs[0]);
    ASSERT_EQ(wt.ngroups[g], 22);
    for (int i = 1; i < wt.ngroups[g]; ++i)
        EXPECT_LE(wt.groups[g][i - 1]->key, wt.groups[g][i]->key);
    rec_pro_end(nullptr, nullptr, &wt);
}

TEST(RecogDictionary, DamagedFilesFailAndLeaveTheTableEmpty) {
    TempDir dir;
    // One more than a block of 40, so with a header count of 42 the first block reads in full and
    // the failure comes in the second, when records are already in the table.
    std::vector<DICREC> recs(41, record(0x82A0, 10));
    writeDict(dir.file("good.dic"), recs);
    writeDict(dir.file("zero.dic"), recs, 0);
    writeDict(dir.file("short.dic"), recs, 1, 42); // the header counts more records than the file holds
    struct Case {
        std::string main, user;
        int32_t rc;
    } cases[] = {
        {dir.file("absent.dic"), "", kRecNoMainDictionary},
        {dir.file("zero.dic"), "", kRecBadDictionary},
        {dir.file("good.dic"), dir.file("zero.dic"), kRecBadDictionary},
        {dir.file("short.dic"), "", kRecBadDictionary},
        {dir.file("good.dic"), dir.file("short.dic"), kRecBadDictionary},
    };
    // In the cases with good.dic the main dictionary is sound and the user file fails, so what was
    // loaded first has to be undone as well.
    for (const Case& c : cases) {
        WORKTABLE wt{};
        // A stale value shows that a failing call clears the table itself and does not rely on the
        // caller having zeroed it.
        wt.nrecs = 99; // cleared by the call
        EXPECT_EQ(rec_pro_start(c.main.c_str(), nullptr, c.user.empty() ? nullptr : c.user.c_str(), &wt),
                  c.rc)
            << c.main << " " << c.user;
        EXPECT_TRUE(isEmpty(wt)) << c.main << " " << c.user;
    }
}

TEST(RecogDictionary, LineChangeAdaptsTheStageOneWidth) {
    struct Case {
        int unanimous, width;
    } cases[] = {{21, 19}, {10, 34}, {15, 26}};
    // Of 30 normal characters, 21 unanimous ones (70 %) narrow the width from 27 to 19, 15 (half)
    // give 26, and 10 (a third) widen it to 34. The more often the reading is unanimous, the
    // narrower the search.
    for (const Case& c : cases) {
        WORKTABLE wt{};
        wt.bun1_width = 27;
        wt.n_normal = 30;
        wt.n_unanimous = c.unanimous;
        rec_strinf_set(0, 0, 99, 39, 0, &wt);
        EXPECT_EQ(wt.bun1_width, c.width) << c.unanimous;
        // Both counters start again after the change, so the next line is judged on its own
        // characters.
        EXPECT_EQ(wt.n_normal, 0);
        EXPECT_EQ(wt.n_unanimous, 0);
        // The size across the line counts both ends: rows 0 to 39 give 40, and columns 0 to 19 in
        // the call with flag 1 give 20.
        EXPECT_EQ(wt.refsize, 40);
    }
    WORKTABLE wt{};
    wt.bun1_width = 27;
    wt.n_normal = 29;
    wt.n_unanimous = 29;
    rec_strinf_set(0, 0, 19, 99, 1, &wt);
    EXPECT_EQ(wt.bun1_width, 27); // fewer than 30 characters: unchanged
    EXPECT_EQ(wt.refsize, 20);
}

TEST(RecogGroups, RecordBoundsAndPatternBits) {
    DICREC r = record(0x82A0, 10);
    int g[16];
    ASSERT_EQ(recog::groupsOfRecord(r, g), 1);
    EXPECT_EQ(g[0], 0);
    // Bounds wholly below zero move crossdiff to its other value, which is worth 1 in the group
    // number.
    r.crossdiff_lo = -10, r.crossdiff_hi = -4;
    ASSERT_EQ(recog::groupsOfRecord(r, g), 1);
    EXPECT_EQ(g[0], 1);
    r.colpeak_lo = 20, r.colpeak_hi = 21;
    r.crosssum_lo = 90, r.crosssum_hi = 99;
    // Groups 9 and 11 differ only in the bit worth 2: one property now spans its level and gives
    // both values, the other is settled and adds 8. The groups come in rising order.
    ASSERT_EQ(recog::groupsOfRecord(r, g), 2);
    EXPECT_EQ(g[0], 9);
    EXPECT_EQ(g[1], 11);
    DICREC p = record(0x82A0, 10);
    // Only the hi fields change while the lo fields keep the values of group 0, so the result 11 =
    // 8 + 2 + 1 shows that a pattern is placed by its hi values.
    p.colpeak_hi = 19, p.crosssum_hi = 103, p.crossdiff_hi = 0;
    EXPECT_EQ(recog::groupOfPattern(p), 11);
}

// A group of keys for stage 1.
struct Group {
    std::vector<DICREC> recs;
    std::vector<DICREC*> ptrs;
    // Keys are given in rising order, as in a loaded group; that makes the records of a key range
    // one contiguous run.
    explicit Group(const std::vector<int>& keys) {
        for (int k : keys) {
            recs.push_back(record(0x82A0, 0));
            recs.back().key = int16_t(k);
        }
        // Pointers are taken only after the last push_back, since a growing vector moves its
        // records.
        for (auto& r : recs)
            ptrs.push_back(&r);
    }
};

TEST(RecogStageOne, RangeWidensUntilItHoldsEnough) {
    DICREC p = record(0x82A0, 0);
    // 40 records: the range must hold more than 40 / 20 + 1 = 3.
    std::vector<int> keys;
    for (int i = 0; i < 40; ++i)
        keys.push_back(100 + 10 * i);
    Group g(keys);
    DICREC** first;
    int n;
    p.key = 200;
    // The result is a run inside the group's pointer array: first points to its first entry and n
    // is its length. Nothing is copied.
    recog::stage1Range(p, g.ptrs.data(), 40, 5, 0, &first, &n);
    // [195, 205] holds 1; widened by 4 each time until [175, 225] holds 200..220 plus 180 = 5.
    EXPECT_EQ(n, 5);
    EXPECT_EQ((*first)->key, 180);
    // Exactly three records in [190, 210]: widened once more, to [186, 214], still three, ... to [180, 220].
    recog::stage1Range(p, g.ptrs.data(), 40, 10, 0, &first, &n);
    // Three is not enough because the count has to exceed 3, not reach it. The next keys on both
    // sides, 180 and 220, come in together.
    EXPECT_EQ(n, 5);
    // Every key equal to the pattern's: the whole group.
    Group same(std::vector<int>(12, 200));
    recog::stage1Range(p, same.ptrs.data(), 12, 27, 0, &first, &n);
    EXPECT_EQ(n, 12);
    // A group wholly above the range widens until the range holds more than 3 / 20 + 1 = 1.
    Group high({900, 910, 920});
    recog::stage1Range(p, high.ptrs.data(), 3, 27, 0, &first, &n);
    // Steps of 4 bring the upper end from 227 to 903, which holds only 900, and then to 911, which
    // holds 910 as well and ends the widening.
    EXPECT_EQ(n, 2);
    // Route 3 takes a third less below and half as much again above.
    recog::stage1Range(p, g.ptrs.data(), 40, 27, 3, &first, &n);
    // From a width of 27 the lower side is 27 - 9 = 18 and the upper side 27 + 13 = 40, which
    // holds the keys 190 to 240.
    EXPECT_EQ((*first)->key, 190); // [182, 240]
    EXPECT_EQ(n, 6);
}

TEST(RecogFeatures, SegmentsShareTheirBoundaries) {
    int s[6], e[6];
    recog::segment(12, 6, s, e);
    // Each segment ends on the first position of the next one, so that position is counted in
    // both. The last end is held at 11, the last valid index of 12.
    const int want[6][2] = {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 11}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s[i], want[i][0]) << i;
        EXPECT_EQ(e[i], want[i][1]) << i;
    }
}

// A 1-bit image of rows of '#' and '.'.
struct Image {
    int width, height, stride;
    std::vector<uint8_t> bits;
    Image(int w, int h) : width(w), height(h), stride((w + 7) / 8), bits(size_t(stride) * size_t(h), 0) {}
    // The top bit is the leftmost pixel: x = 10 sets 0x20 in byte 1 of the row.
    void set(int x, int y) { bits[size_t(y) * size_t(stride) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7)); }
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y);
    }
};

TEST(RecogFeatures, EffectiveAreaIgnoresDust) {
    Image img(64, 64);
    int l, t, r, b;
    img.set(10, 10);
    // A black pixel counts only when it has a black neighbour, so a lone one leaves the region
    // empty and gives -1.
    EXPECT_EQ(yuko_ara(img.bits.data(), img.stride, 0, 0, 63, 63, &l, &t, &r, &b), -1);
    img.set(30, 40);
    img.set(50, 5);
    EXPECT_EQ(yuko_ara(img.bits.data(), img.stride, 0, 0, 63, 63, &l, &t, &r, &b), -1);
    img.fill(20, 22, 31, 24);
    // The three lone pixels all lie outside this block, so the bounds, which are inclusive, show
    // that they were ignored.
    ASSERT_EQ(yuko_ara(img.bits.data(), img.stride, 0, 0, 63, 63, &l, &t, &r, &b), 0);
    EXPECT_EQ(l, 20);
    EXPECT_EQ(t, 22);
    EXPECT_EQ(r, 31);
    EXPECT_EQ(b, 24);
    // A pixel whose neighbour lies outside the region does not count.
    EXPECT_EQ(yuko_ara(img.bits.data(), img.stride, 31, 0, 40, 63, &l, &t, &r, &b), 0);
    // Only pixel (31, 22) is in this one-row region. Its black neighbours at column 30 and row 23
    // are outside, so it is dust here, while the taller region above keeps three stacked pixels.
    EXPECT_EQ(yuko_ara(img.bits.data(), img.stride, 31, 22, 40, 22, &l, &t, &r, &b), -1);
}

TEST(RecogFeatures, MeshQuantisesDensity) {
    // A 100 × 100 box: each mesh cell is 25 × 25 = 625 pixels.
    Image img(100, 100);
    img.fill(0, 0, 24, 24);   // cell 0 entirely black
    img.fill(30, 0, 34, 1);   // cell 1: 10 pixels, 1.6 %
    img.fill(99, 99, 99, 99); // keeps the box at 100 × 100
    auto m = std::make_unique<RECMEASURE>();
    DICREC p{};
    recog::measurePattern(img.bits.data(), img.stride, RECBOX{0, 0, 99, 99}, 1, *m, p);
    // A full cell, 625 of 625 pixels, gives 21; ten pixels already give 1, and an empty cell gives
    // 0.
    EXPECT_EQ(p.mesh[0], 21);
    EXPECT_EQ(p.mesh[1], 1);
    EXPECT_EQ(p.mesh[2], 0);
    EXPECT_EQ(p.mesh[15], 0); // the lone corner pixel has no black neighbour
}

TEST(RecogFeatures, OutlineDirectionsFollowTheEdges) {
    // A solid bar: its top and bottom edges are flat, its sides straight.
    Image img(60, 60);
    img.fill(0, 20, 59, 39);
    auto m = std::make_unique<RECMEASURE>();
    DICREC p{};
    recog::measurePattern(img.bits.data(), img.stride, RECBOX{0, 0, 59, 59}, 1, *m, p);
    // The outline is made from the profiles that measurePattern left in the measure, so the order
    // of the two calls matters.
    recog::makeOutline(*m, p);
    int counts[4] = {};
    // The 100 values are 25 sets of four directions, so the index modulo 4 is the direction.
    for (int i = 0; i < 100; ++i)
        counts[i % 4] += p.otld1[i];
    EXPECT_GT(counts[0], 0); // the row profiles of the sides stay constant: vertical
    EXPECT_GT(counts[1], 0); // the column profiles of the top and bottom: horizontal
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts[3], 0);
    // Columns whose top edge steps down by 6 rows from column to column: only vertical counts.
    Image steps(60, 60);
    for (int k = 0; k < 8; ++k)
        steps.fill(k, 6 * k, k, 59);
    // The box is 8 columns by 60 rows; the top edge starts at row 0 in the first column and at row
    // 42 in the last.
    recog::measurePattern(steps.bits.data(), steps.stride, RECBOX{0, 0, 7, 59}, 1, *m, p);
    int top[4] = {};
    // The top profile alone: the first run starts of the columns.
    for (int i = 0; i + 1 < m->W; ++i)
        EXPECT_EQ(m->colStart[0][i + 1] - m->colStart[0][i], 6);
    recog::makeOutline(*m, p);
    for (int i = 0; i < 100; ++i)
        top[i % 4] += p.otld1[i];
    EXPECT_GT(top[0], 0);
}

// The recogniser over a dictionary of two shapes measured with its own features.
class RecogOneChar : public ::testing::Test {
protected:
    TempDir dir;
    WORKTABLE wt{};
    std::unique_ptr<RECMEASURE> meas = std::make_unique<RECMEASURE>();

    // Measures a drawn shape with the recogniser's own code, so dictionary and input features
    // agree by construction. meas is scratch space that each call overwrites; what the dictionary
    // needs is in the returned record.
    DICREC measured(const Image& img, int sjis, int spflag = 0) {
        DICREC r{};
        EXPECT_TRUE(recog::measureCharacter(img.bits.data(), img.stride, 0, 0, img.width - 1, img.height - 1,
                                            *meas, r));
        r.code[0] = uint8_t(sjis >> 8);
        r.code[1] = uint8_t(sjis & 0xFF);
        r.kind = int8_t(recog::kindOfCode(sjis));
        r.spflag = uint8_t(spflag);
        return r;
    }
    void load(std::vector<DICREC> recs) {
        // The file is written in rising key order. The sort is stable, so records with equal keys
        // keep the order in which they were given.
        std::stable_sort(recs.begin(), recs.end(),
                         [](const DICREC& a, const DICREC& b) { return a.rowcross_key < b.rowcross_key; });
        writeDict(dir.file("main.dic"), recs);
        ASSERT_EQ(rec_pro_start(dir.file("main.dic").c_str(), nullptr, nullptr, &wt), 0);
    }
    void TearDown() override { rec_pro_end(nullptr, nullptr, &wt); }
};

Image box(int w, int h, bool hollow) {
    Image img(w + 8, h + 8);
    img.fill(4, 4, 4 + w - 1, 4 + h - 1);
    if (hollow) {
        Image clear(w + 8, h + 8);
        // The walls are a quarter of each side: 48 by 48 leaves walls of 12 and a hole of 24 by
        // 24. The shape itself sits inside a white margin of 4 pixels.
        for (int y = 4 + h / 4; y < 4 + h - h / 4; ++y)
            for (int x = 4 + w / 4; x < 4 + w - w / 4; ++x)
                img.bits[size_t(y) * size_t(img.stride) + size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
    }
    return img;
}

Image cross(int w, int h) {
    Image img(w + 8, h + 8);
    // Both strokes are 5 pixels thick, two on either side of the middle.
    img.fill(4, 4 + h / 2 - 2, 4 + w - 1, 4 + h / 2 + 2);
    img.fill(4 + w / 2 - 2, 4, 4 + w / 2 + 2, 4 + h - 1);
    return img;
}

TEST_F(RecogOneChar, ReadsItsOwnShapesAndReportsTheLine) {
    const int kBox = 0x81A0, kPlus = 0x817B;
    load({measured(box(48, 48, true), kBox), measured(cross(48, 48), kPlus)});
    rec_strinf_set(0, 0, 200, 55, 0, &wt);
    uint16_t codes[10];
    int32_t n, status, cost;
    // The inputs differ in size and proportion from the 48 by 48 shapes in the dictionary, so a
    // hit needs features that bear a change of scale.
    for (auto [img, code] : {std::pair{box(44, 46, true), kBox}, std::pair{cross(46, 44), kPlus}}) {
        rec_pro_onechar(img.bits.data(), img.stride, 0, 0, img.width - 1, img.height - 1, codes, &n, &status,
                        &cost, kRecKindAll, 1, &wt);
        ASSERT_GE(n, 1);
        // Results come in the stored form of the code, while prev_code, which the next cost
        // calculation uses, keeps the plain value.
        EXPECT_EQ(codes[0], recog::storedOf(code));
        EXPECT_GE(status, 1);
        EXPECT_LE(status, 4);
        EXPECT_GT(cost, 0);
        EXPECT_EQ(wt.prev_code, code);
    }
    // A kind filter that lets no symbol through, and user records alone: the empty result.
    Image img = box(44, 46, true);
    for (auto [mask, user] :
         {std::pair{uint64_t(kRecKindKanji), 1}, std::pair{uint64_t(kRecKindSymbol), 0}}) {
        rec_pro_onechar(img.bits.data(), img.stride, 0, 0, img.width - 1, img.height - 1, codes, &n, &status,
                        &cost, mask, user, &wt);
        if (mask == kRecKindSymbol) {
            EXPECT_GE(n, 1); // main records pass without user records
            continue;
        }
        EXPECT_EQ(n, 0);
        // The empty result also has status 1, so the status cannot tell a reading from none; n has
        // to be checked.
        EXPECT_EQ(status, 1);
        EXPECT_EQ(cost, 0);
        EXPECT_EQ(codes[0], 0);
    }
}

TEST_F(RecogOneChar, DustAndOversizedRegionsGiveTheEmptyResult) {
    load({measured(box(48, 48, true), 0x81A0)});
    rec_strinf_set(0, 0, 500, 39, 0, &wt);
    Image dust(40, 40);
    dust.set(5, 5);
    dust.set(20, 30);
    dust.set(33, 12);
    // The outputs start with other values so that the test sees the call overwrite them. The
    // return value is 0 even when nothing was read.
    uint16_t codes[10] = {0x1234};
    int32_t n = 7, status = 0, cost = 5;
    EXPECT_EQ(rec_pro_onechar(dust.bits.data(), dust.stride, 0, 0, 39, 39, codes, &n, &status, &cost,
                              kRecKindAll, 1, &wt),
              0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cost, 0);
    EXPECT_EQ(codes[0], 0);
    // The bar is 420 columns wide in a line only 40 rows high.
    Image big(420, 60);
    big.fill(0, 10, 419, 50);
    rec_pro_onechar(big.bits.data(), big.stride, 0, 0, 419, 59, codes, &n, &status, &cost, kRecKindAll, 1,
                    &wt);
    EXPECT_EQ(n, 0);
}

TEST_F(RecogOneChar, SmallCharactersAreEnlargedAndTinyOnesAreSpecial) {
    Image small = box(10, 10, false);
    // The record carries spflag 1, which files it in the small list; the hollow box goes to the
    // groups.
    DICREC dot = measured(small, 0x8144, 1);
    load({measured(box(48, 48, true), 0x81A0), dot});
    rec_strinf_set(0, 0, 200, 39, 0, &wt); // refsize 40
    uint16_t codes[10];
    int32_t n, status, cost;
    // 30 × 30: 0.75 of the line, not small, but measured enlarged to 54 × 54.
    Image mid = box(30, 30, true);
    rec_pro_onechar(mid.bits.data(), mid.stride, 0, 0, mid.width - 1, mid.height - 1, codes, &n, &status,
                    &cost, kRecKindAll, 1, &wt);
    EXPECT_EQ(wt.pattern.spflag & 0x0F, 0);
    EXPECT_EQ(wt.featw, 54);
    EXPECT_EQ(wt.feath, 54);
    // charbox keeps the size on the page, 30, while featw and feath give the size after
    // enlargement, 54. Comparisons with the line need the first, features the second.
    EXPECT_EQ(wt.charbox.x1 - wt.charbox.x0 + 1, 30);
    // 10 × 10: a small special shape, read from the small list.
    rec_pro_onechar(small.bits.data(), small.stride, 0, 0, small.width - 1, small.height - 1, codes, &n,
                    &status, &cost, kRecKindAll, 1, &wt);
    // The low four bits of the pattern's spflag use the same values as a record's, which is how a
    // small pattern meets the small list. At 10 of 40 rows this one counts as small.
    EXPECT_EQ(wt.pattern.spflag & 0x0F, 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(codes[0], recog::storedOf(0x8144));
    EXPECT_EQ(status, 1);
    // 30 × 200 is enlarged too; its shape tests use the effective area (tall).
    Image tall = box(30, 200, false);
    rec_pro_onechar(tall.bits.data(), tall.stride, 0, 0, tall.width - 1, tall.height - 1, codes, &n, &status,
                    &cost, kRecKindAll, 1, &wt);
    EXPECT_EQ(wt.pattern.spflag & 0x0F, 4);
    EXPECT_EQ(wt.featw, 54);
}

// The final judgement and the cost over a hand-made output list.
class RecogJudge : public ::testing::Test {
protected:
    WORKTABLE wt{};
    RECMEASURE meas{};
    DICREC subst1{}, subst2{};
    DICREC* out[11] = {};
    // Eleven records are made up front and never added to, so the pointers in out stay valid.
    std::vector<DICREC> recs = std::vector<DICREC>(11);

    void SetUp() override {
        // The table is wired to members of the fixture and not loaded from a file, so there is
        // nothing to release at the end.
        wt.meas = &meas;
        wt.out = out;
        wt.subst1 = &subst1;
        wt.subst2 = &subst2;
        // No image was measured, so the outline is marked as already made.
        meas.otldDone = true;
    }
    // Replaces the candidate list, best first, with up to eleven codes. Entries beyond nout may
    // still point to earlier records.
    void list(std::initializer_list<int> codes) {
        int i = 0;
        for (int c : codes) {
            recs[size_t(i)] = record(c, 10);
            out[i] = &recs[size_t(i)];
            ++i;
        }
        wt.nout = i;
    }
    // Reads through out, so it sees the order that the judgement left behind.
    int code(int i) const { return recog::sjisOf(*out[i]); }
};

TEST_F(RecogJudge, CaseOfALetterFollowsItsPlaceInTheLine) {
    wt.linebox = {0, 0, 400, 39};
    wt.status = 2;
    struct Case {
        RECBOX ch;
        int first, second;
    } cases[] = {
        {{10, 18, 30, 37}, 0x8283, 0x8262}, // 20 of 40 rows: small, lower case first
        {{10, 4, 30, 37}, 0x8262, 0x8283},  // 34 of 40: full size
    };
    for (const Case& c : cases) {
        // The list is rebuilt for each case because the judgement changes it. Ｏ is gone
        // afterwards: the other case of Ｃ takes a place and the count stays at two.
        list({0x8262, 0x826E}); // Ｃ, Ｏ
        wt.charbox = c.ch;
        EXPECT_EQ(recog::lastJug(&wt), 1);
        ASSERT_EQ(wt.nout, 2);
        EXPECT_EQ(code(0), c.first);
        EXPECT_EQ(code(1), c.second);
    }
    // More than two: the rest move down one place and the last drops out.
    list({0x8262, 0x826E, 0x8250, 0x8257});
    wt.charbox = cases[0].ch;
    // Ｃ, Ｏ, １, ８ becomes ｃ, Ｃ, Ｏ, １: the new candidate takes the top and ８ falls off the end.
    EXPECT_EQ(recog::lastJug(&wt), 1);
    EXPECT_EQ(code(0), 0x8283);
    EXPECT_EQ(code(1), 0x8262);
    EXPECT_EQ(code(2), 0x826E);
    EXPECT_EQ(code(3), 0x8250);
}

TEST_F(RecogJudge, LossOnTopTakesArrowAsSecond) {
    wt.status = 2;
    wt.linebox = {0, 0, 400, 39};
    wt.charbox = {0, 2, 36, 38};
    list({0x8EB8, 0x88EA, 0x93FA}); // 失 一 日
    EXPECT_EQ(recog::lastJug(&wt), 1);
    EXPECT_EQ(code(0), 0x8EB8);
    EXPECT_EQ(code(1), 0x96EE); // 矢
    EXPECT_EQ(code(2), 0x88EA);
    // Here both characters are already in the list, and 失 stays second.
    list({0x96EE, 0x8EB8});
    EXPECT_EQ(recog::lastJug(&wt), 1);
    EXPECT_EQ(code(1), 0x8EB8);
    // At status 1 the rule is not reached.
    wt.status = 1;
    list({0x8EB8, 0x88EA});
    // Zero is returned and the second candidate stays as it was.
    EXPECT_EQ(recog::lastJug(&wt), 0);
    EXPECT_EQ(code(1), 0x88EA);
}

TEST_F(RecogJudge, CostFactorsAndProportions) {
    wt.linebox = {0, 0, 400, 59};
    list({0x93FA}); // 日, a kanji
    // The pattern equals the record: m = 30000 − 30000 = 0 for every feature, so work with a
    // pattern that differs.
    wt.pattern = *out[0];
    for (int i = 0; i < 16; ++i)
        wt.pattern.cross[i] = uint8_t(20 - i);
    wt.pattern.norm_cross = 0;
    for (int i = 0; i < 16; ++i)
        wt.pattern.norm_cross += (20 - i) * (20 - i);
    // With the norms of the other two features at zero, the expected cost rests on the cross
    // feature alone.
    wt.pattern.norm_peri = out[0]->norm_peri = 0;
    wt.pattern.norm_mesh = out[0]->norm_mesh = 0;
    out[0]->norm_cross = 0;
    for (int i = 0; i < 16; ++i)
        out[0]->norm_cross += out[0]->cross[i] * out[0]->cross[i];
    const int32_t sim =
        recog::similarity16(wt.pattern.cross, wt.pattern.norm_cross, out[0]->cross, out[0]->norm_cross);
    // Square at status 1 and 2: the general factors.
    wt.charbox = {0, 10, 39, 49};
    wt.status = 1;
    // The cost is the distance from a full match times a factor for the status, cut to an integer.
    // The expression repeats the float arithmetic so that the rounding agrees.
    EXPECT_EQ(recog::costOf(&wt), int32_t(float(30000 - sim) * 0.6f));
    wt.status = 2;
    const int32_t square = recog::costOf(&wt);
    EXPECT_EQ(square, int32_t(float(30000 - sim) * 0.5f));
    // 1.7 times as wide as high: 900 × 1.7 more.
    wt.charbox = {0, 10, 67, 49};
    // Columns 0 to 67 by 40 rows give 68 / 40 = 1.7 and so 1530 more. The tolerance of 1 covers
    // the cut to an integer.
    EXPECT_NEAR(recog::costOf(&wt) - square, 900 * 1.7, 1.0);
    // Kana at status 1: 0.5, and ノ before ハ at a low status makes it cheaper.
    list({0x836E});
    out[0]->norm_peri = out[0]->norm_mesh = 0;
    out[0]->norm_cross = recs[0].norm_cross;
    wt.charbox = {0, 10, 39, 49};
    wt.status = 1;
    // Taken while prev_code is still zero, so it is the plain cost that the next comparison scales
    // by 0.4.
    const int32_t kana = recog::costOf(&wt);
    wt.prev_code = 0x836D;
    wt.prev_status = 2;
    EXPECT_EQ(recog::costOf(&wt), int32_t(float(kana) * 0.4f));
    wt.nout = 0;
    // Without candidates the cost is 0, the same as in the empty result.
    EXPECT_EQ(recog::costOf(&wt), 0);
}

} // namespace
