// The Windows-named support functions and the bit access of the older build.
#include "glyphreadlegacy/PlatformSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

TEST(LegacyPlatform, BitScanForward) {
    const struct {
        uint32_t mask;
        uint8_t found;
        uint32_t index;
    } cases[] = {{0x80000000u, 1, 31}, {1u, 1, 0}, {0x00010100u, 1, 8}, {0x00F00000u, 1, 20}, {0u, 0, 1234}};
    for (const auto& c : cases) {
        uint32_t index = 1234;
        EXPECT_EQ(_BitScanForward(&index, c.mask), c.found) << std::hex << c.mask;
        EXPECT_EQ(index, c.index) << std::hex << c.mask;
    }
}

TEST(LegacyPlatform, ItoaWritesAtMostSevenCharacters) {
    const std::pair<int32_t, const char*> cases[] = {
        {-1234567, "-123456"}, {0, "0"}, {42, "42"}, {1234567, "1234567"}, {123456789, "1234567"},
        {INT32_MIN, "-214748"}};
    for (const auto& [value, text] : cases) {
        char buffer[9];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(itoa(value, buffer, 16), buffer);
        EXPECT_STREQ(buffer, text) << value;
        EXPECT_EQ(buffer[8], 'x') << value;
    }
    EXPECT_EQ(itoa(5, nullptr, 10), nullptr);
}

TEST(LegacyPlatform, ModulePathIsTheFolderOfTheFileThatHoldsIt) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&getModulePath), &info), 0);
    std::string expected = info.dli_fname;
    expected.erase(expected.rfind('/') + 1);
    char path[4096];
    ASSERT_EQ(getModulePath("ignored", path, sizeof path), 0);
    EXPECT_EQ(path, expected);
    EXPECT_EQ(path[std::strlen(path) - 1], '/');
    // A buffer one byte short of the folder and its zero is refused and left alone.
    std::vector<char> tight(expected.size(), 'x');
    EXPECT_EQ(getModulePath(nullptr, tight.data(), tight.size()), -1);
    EXPECT_EQ(tight.back(), 'x');
    std::vector<char> exact(expected.size() + 1);
    EXPECT_EQ(getModulePath(nullptr, exact.data(), exact.size()), 0);
}

TEST(LegacyPlatform, RectanglesAndBits) {
    const RECTLNG a{-5, 10, 20, 30}, b{0, -(int64_t{1} << 40), 40, 25};
    RECTLNG u{};
    EXPECT_EQ(UnionRectLng(&u, &a, &b), 1);
    EXPECT_EQ(u.left, -5);
    EXPECT_EQ(u.top, -(int64_t{1} << 40));
    EXPECT_EQ(u.right, 40);
    EXPECT_EQ(u.bottom, 30);

    uint8_t bits[2 * 3] = {};
    EXPECT_EQ(bit_on(bits, 0, 1, 3), 1);
    EXPECT_EQ(bit_on(bits, 17, 1, 3), 1);
    EXPECT_EQ(bits[3], 0x80);
    EXPECT_EQ(bits[5], 0x40);
    EXPECT_EQ(bit_check(bits, 17, 1, 3), 1);
    EXPECT_EQ(bit_check(bits, 16, 1, 3), 0);
    EXPECT_EQ(bit_off(bits, 17, 1, 3), 1);
    EXPECT_EQ(bit_check(bits, 17, 1, 3), 0);
    EXPECT_EQ(bits[3], 0x80);
}

namespace {

struct Keyed {
    int key;
    int id;
};

int byKey(const void* a, const void* b) {
    const int x = static_cast<const Keyed*>(a)->key, y = static_cast<const Keyed*>(b)->key;
    return (x > y) - (x < y);
}

std::vector<int> ids(const std::vector<Keyed>& v) {
    std::vector<int> r;
    for (const auto& k : v)
        r.push_back(k.id);
    return r;
}

} // namespace

TEST(LegacyPlatform, QsortWinOrdersEqualKeysAsItsStepsDo) {
    // Selection (8 or fewer): each round swaps the first of the maxima with the partition's end.
    std::vector<Keyed> small = {{1, 0}, {1, 1}, {1, 2}, {1, 3}};
    qsort_win(small.data(), small.size(), sizeof(Keyed), byKey);
    EXPECT_EQ(ids(small), (std::vector<int>{1, 2, 3, 0}));

    // Partition (more than 8): with every key equal the cursors cross without a swap.
    std::vector<Keyed> equal;
    for (int i = 0; i < 9; ++i)
        equal.push_back({5, i});
    qsort_win(equal.data(), equal.size(), sizeof(Keyed), byKey);
    EXPECT_EQ(ids(equal), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // Two keys in turn: the median of three, the swaps around it, then selection in each half.
    std::vector<Keyed> alternating;
    for (int i = 0; i < 10; ++i)
        alternating.push_back({i % 2 ? 1 : 2, i});
    qsort_win(alternating.data(), alternating.size(), sizeof(Keyed), byKey);
    EXPECT_EQ(ids(alternating), (std::vector<int>{5, 1, 7, 3, 9, 6, 2, 8, 0, 4}));

    // Larger inputs come out sorted, keys with duplicates included.
    std::vector<Keyed> many;
    uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        many.push_back({static_cast<int>((seed >> 16) % 97), i});
    }
    qsort_win(many.data(), many.size(), sizeof(Keyed), byKey);
    for (size_t i = 1; i < many.size(); ++i)
        ASSERT_LE(many[i - 1].key, many[i].key) << i;

    // Nothing happens without elements, base, size or comparison.
    std::vector<Keyed> two = {{2, 0}, {1, 1}};
    qsort_win(two.data(), 1, sizeof(Keyed), byKey);
    qsort_win(two.data(), 2, 0, byKey);
    qsort_win(two.data(), 2, sizeof(Keyed), nullptr);
    qsort_win(nullptr, 2, sizeof(Keyed), byKey);
    EXPECT_EQ(ids(two), (std::vector<int>{0, 1}));
}
