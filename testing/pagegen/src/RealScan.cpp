// The shapes real scans carry beyond scanLayout's: faces and sizes, grey and colour sides, numbered
// headings and the forms of a near-blank page, each drawn from the seed after scanLayout's own choices.

#include "qv/pagegen/ScanPage.h"

#include <iterator>
#include <random>

namespace qv::pagegen {

ScanLayout realScanLayout(ScanKind kind, uint32_t seed) {
    ScanLayout l = scanLayout(kind, seed);
    std::mt19937 rng(seed * 1103515245u + 12345u + static_cast<uint32_t>(kind));
    auto integer = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    l.serif = integer(0, 1) == 1;
    l.fontPt = kind == ScanKind::JapaneseVertical ? integer(10, 11) : integer(9, 12);
    // Two in five English pages in colour; of the other pages, one in three handed over grey.
    const int hand = integer(0, 14);
    if (kind == ScanKind::English && hand < 6)
        l.colour = true;
    else if (hand % 3 == 0)
        l.side = SideKind::Grey;
    l.numberedHeading = kind == ScanKind::English && integer(0, 1) == 1;
    if (kind == ScanKind::NearBlank) l.nearBlank = static_cast<NearBlankText>(integer(0, 2));
    return l;
}

ScanLayout textSetLayout(int n, uint32_t seed) {
    constexpr int kinds = int(std::size(kTextSetKinds));
    const ScanKind kind = kTextSetKinds[size_t(n % kinds)];
    ScanLayout l = scanLayout(kind, seed);
    l.turn = 90 * (n / kinds % 4);
    l.side = SideKind::Grey;
    std::mt19937 rng(seed * 22695477u + 1u + static_cast<uint32_t>(kind));
    auto integer = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    // Faces and sizes in turn with the pages of the kind, so that each turn meets several of them.
    const int nth = n / kinds;
    l.serif = nth / 4 % 2 == 1;
    l.fontPt = kind == ScanKind::JapaneseVertical ? 10 + nth % 2 : 9 + (nth + nth / 4) % 4;
    if (kind == ScanKind::JapaneseHorizontal || kind == ScanKind::JapaneseVertical) l.blocks = integer(1, 2);
    return l;
}

} // namespace qv::pagegen
