// The orders of the tree extraction. One reference order with the differences of the text-block and
// layout-analysis orders chosen by a small table of passes.
#include "regions/ryouiki/TreeExtract.h"

#include "api/SegmentGlobals.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/Linking.h"
#include "regions/ryouiki/Segment4Text.h"

namespace {

// Selects the variants of the passes that run makes. The three text-block orders share the _tb
// link passes; TextBlockLines also hands the caller's direction to the neighbour step, and
// TextBlockChars makes its characters with the plain base2moji, as Page and Layout do.
enum class Order { Page, TextBlock, TextBlockLines, TextBlockChars, Layout };

// Handed up as a plain status; the cast to uint32_t in tree_extract3 turns -1 into 0xFFFFFFFF.
constexpr int kSharedLine = -1;

// Settings and borrowed set pointers of one extraction. The helpers change the sets in place, so
// each step sees what the one before it left.
struct Passes {
    Order order;
    int16_t resolution;
    // Read only in the TextBlockLines order; the other entry points fill in 2, which forces
    // nothing.
    uint8_t direction;
    Elemset* bases;
    Elemset* characters;
    Elemset* lines;
    Elemset* blocks;
    Elemset* separators;

    bool textBlock() const {
        return order == Order::TextBlock || order == Order::TextBlockLines || order == Order::TextBlockChars;
    }
    bool layout() const { return order == Order::Layout; }
    int resolveDpi() const { return textBlock() ? resolution : 0; }
};

int checkContactOf(const Passes& p, Elemset* s, unsigned* error) {
    return p.layout() ? check_contact3(s, error) : check_contact(s, error);
}

// While the set reports a contact, resolve it and recompute the rectangles. withLinkAreas refreshes
// the link areas before every check.
int contactCleanup(const Passes& p, Elemset* s, bool withLinkAreas = false) {
    // There is no round limit: the loop leaves when a check finds nothing, when it reports an
    // error, or when the resolver returns non-zero.
    for (;;) {
        if (withLinkAreas) LinkAreaElemset(nullptr, s);
        unsigned error = 0;
        const int found = checkContactOf(p, s, &error);
        if (error) return int(error);
        if (!found) return 0;
        if (const int rc = p.layout() ? resolve_contact3(s) : resolve_contact(s)) return rc;
        AreaElemset(s);
    }
}

// Runs the assume step, then the resolve step. Resolving can alter the lines, so their rectangles
// are recomputed and their contacts cleaned up again.
int betweenContact(const Passes& p) {
    const int assumed = p.layout() ? assume_between_contact3(p.characters, p.lines)
                                   : assume_between_contact(p.characters, p.lines);
    if (assumed) return 1;
    if (const int rc = resolve_between_contact(p.characters, p.lines)) return rc;
    AreaElemset(p.lines);
    return contactCleanup(p, p.lines);
}

void linePreparation(const Passes& p) {
    AreaElemset(p.lines);
    FeatureElemset(p.characters);
    FeatureElemset(p.lines);
    LinkAreaElemset(nullptr, p.lines);
}

void blockPreparation(const Passes& p) {
    AreaElemset(p.lines);
    AreaElemset(p.blocks);
    FeatureElemset(p.characters);
    FeatureElemset(p.lines);
    FeatureElemset(p.blocks);
}

// Takes features before rectangles, the reverse of linePreparation, and leaves the link areas
// alone; callers that need those refresh them separately.
void refreshLines(const Passes& p) {
    FeatureElemset(p.characters);
    FeatureElemset(p.lines);
    AreaElemset(p.lines);
}

// The checks after a line pass: features, contacts, between-contact step and upper integration.
int lineChecks(const Passes& p) {
    refreshLines(p);
    if (const int rc = contactCleanup(p, p.lines)) return rc;
    if (const int rc = betweenContact(p)) return rc;
    return integrate_by_upper(p.characters, p.lines);
}

// One round of linking characters to lines; *extended receives the extension count.
int mojiRound(const Passes& p, int (*link)(Elemset*, Elemset*), int* extended) {
    linePreparation(p);
    if (link(p.characters, p.lines)) return 1;
    unsigned error = 0;
    *extended = extend_moji2gyou(p.characters, p.lines, &error);
    if (error) return int(error);
    return lineChecks(p);
}

int gyouRound(const Passes& p, int (*link)(Elemset*), int* extended) {
    linePreparation(p);
    if (link(p.lines)) return 1;
    unsigned error = 0;
    *extended = extend_same_gyou(p.lines, &error);
    if (error) return int(error);
    return lineChecks(p);
}

// Line growth: characters onto lines, then lines onto lines, while either extends.
int growLines(const Passes& p) {
    // Both counts come from the same trip: s = 3 and u = 0 starts another, as longer lines may now
    // take or join more, while s = u = 0 ends the loop. Both rounds with their checks run at least
    // once unless a status stops them.
    int s = 0, u = 0;
    do {
        if (const int rc = mojiRound(p, p.textBlock() ? link_moji2gyou_tb : link_moji2gyou, &s)) return rc;
        if (const int rc = gyouRound(p, p.textBlock() ? link_same_gyou_tb : link_same_gyou, &u)) return rc;
    } while (s + u != 0);
    return 0;
}

// Builds the first lines: characters are linked to each other, assumed into lines by their
// neighbours, then resolved, with the line data refreshed after each of the last two steps.
int firstCharacterPass(const Passes& p) {
    FeatureElemset(p.characters);
    if (p.textBlock() ? link_same_moji_tb(p.characters) : link_same_moji(p.characters)) return 1;
    const int assumed = p.order == Order::TextBlockLines
                            ? assume_by_neighbor_line_mode(p.characters, p.lines, p.direction)
                            : assume_by_neighbor(p.characters, p.lines);
    if (assumed) return 1;
    refreshLines(p);
    if (const int rc = resolve_by_neighbor(p.characters, p.lines, p.resolveDpi())) return rc;
    refreshLines(p);
    if (p.layout()) LinkAreaElemset(nullptr, p.lines);
    if (const int rc = contactCleanup(p, p.lines)) return rc;
    if (const int rc = betweenContact(p)) return rc;
    return integrate_by_upper(p.characters, p.lines);
}

// Repeats the first pass on lines that have already grown, with resolve_by_neighbor3 in place of
// resolve_by_neighbor and fresh link areas at the start.
int secondCharacterPass(const Passes& p) {
    LinkAreaElemset(nullptr, p.lines);
    FeatureElemset(p.characters);
    if (p.textBlock() ? link_same_moji_tb(p.characters) : link_same_moji(p.characters)) return 1;
    const int assumed = p.order == Order::TextBlockLines
                            ? assume_by_neighbor_line_mode(p.characters, p.lines, p.direction)
                            : assume_by_neighbor(p.characters, p.lines);
    if (assumed) return 1;
    refreshLines(p);
    if (const int rc = resolve_by_neighbor3(p.characters, p.lines, p.resolveDpi())) return rc;
    refreshLines(p);
    if (p.layout()) LinkAreaElemset(nullptr, p.lines);
    if (const int rc = contactCleanup(p, p.lines)) return rc;
    if (p.textBlock()) {
        if (const int rc = betweenContact(p)) return rc;
        return integrate_by_upper(p.characters, p.lines);
    }
    // The steps of betweenContact are spelled out here because moji2gyou runs after the rectangles
    // are recomputed and before the contact cleanup, so that the cleanup also sees its result.
    const int assumedBetween = p.layout() ? assume_between_contact3(p.characters, p.lines)
                                          : assume_between_contact(p.characters, p.lines);
    if (assumedBetween) return 1;
    if (const int rc = resolve_between_contact(p.characters, p.lines)) return rc;
    AreaElemset(p.lines);
    if (moji2gyou(p.characters, p.lines)) return 1;
    if (const int rc = contactCleanup(p, p.lines)) return rc;
    return integrate_by_upper(p.characters, p.lines);
}

void setLineDirections(Elemset* lines, uint16_t dir) {
    for (uint16_t i = 0; i < lines->count; ++i)
        lines->items[i]->dir = dir;
}

bool anyFreeCharacter(const Elemset* characters) {
    for (uint16_t i = 0; i < characters->count; ++i)
        if (characters->items[i]->state == ELEM_FREE) return true;
    return false;
}

// The text-block stage in place of the character maker and the second growth loop.
int textBlockStage(const Passes& p) {
    // Characters are taken onto lines until a round extends nothing, and only then do lines join
    // lines; growLines alternates the two instead.
    int s = 0, u = 0;
    do {
        if (const int rc = mojiRound(p, link_moji2gyou_tb, &s)) return rc;
    } while (s != 0);
    if (moji2gyou_tb(p.characters, p.lines, 0)) return 1;
    do {
        if (const int rc = gyouRound(p, link_same_gyou_tb, &u)) return rc;
    } while (u != 0);
    // Directions are set only when characters are still free after both loops, so the direction
    // override below applies only then too.
    if (anyFreeCharacter(p.characters)) {
        if (moji2gyou_tb(p.characters, p.lines, 1)) return 1;
        unsigned error = 0;
        if (link_same_gyou_orient_tb(p.lines)) return 1;
        // t has to be counted while the lines still have their own directions, since the next step
        // overwrites dir in all of them; v is the count with each line set to 2.
        const int t = check_same_gyou_tb(p.lines, &error);
        if (error) return int(error);
        setLineDirections(p.lines, 2);
        if (link_same_gyou_orient_tb(p.lines)) return 1;
        const int v = check_same_gyou_tb(p.lines, &error);
        if (error) return int(error);
        // With t = 5 and v = 3 the test is 3 + 1 < 5 and gives 2; with t = 4 and v = 3 it fails
        // and gives 1. So 2 needs a lead of two chains once v reaches 2.
        uint16_t dir = ryouiki::lineDirectionFromChains(t, v);
        // The caller's code is one less than the dir value: 0 becomes 1 and 1 becomes 2. Any other
        // direction keeps the computed one.
        if (p.order == Order::TextBlockLines && p.direction == 0) dir = 1;
        if (p.order == Order::TextBlockLines && p.direction == 1) dir = 2;
        setLineDirections(p.lines, dir);
    }
    do {
        if (const int rc = gyouRound(p, link_same_gyou_tb2, &u)) return rc;
    } while (u != 0);
    do {
        if (const int rc = mojiRound(p, link_moji2gyou_orient_tb, &s)) return rc;
        if (const int rc = gyouRound(p, link_same_gyou_orient_tb, &u)) return rc;
    } while (s + u != 0);
    return 0;
}

// Asks whether two blocks hold a line with the same rectangle. check_same_childlen answers 0 for
// that, hence the comparison, and the && keeps its nested walk out of the other orders.
int sharedLines(const Passes& p) {
    return p.layout() && check_same_childlen(p.blocks) == 0 ? kSharedLine : 0;
}

enum class BlockLink { Same, Same2, Small, Small2, Near };

void linkBlocks(const Passes& p, BlockLink how) {
    Elemset* b = p.blocks;
    const bool tb = p.textBlock();
    switch (how) {
    case BlockLink::Same:
        tb ? (void)link_same_dan_tb(b) : (void)link_same_dan(b);
        break;
    case BlockLink::Same2:
        tb ? link_same_dan2_tb(b) : (void)link_same_dan2(b);
        break;
    case BlockLink::Small2:
        tb ? link_small_dan2_tb(b) : link_small_dan2(b);
        break;
    case BlockLink::Near:
        tb ? (void)link_near_dan_tb(b) : (void)link_near_dan(b);
        break;
    case BlockLink::Small:
        if (!tb) {
            link_small_dan(b);
            break;
        }
        // The text-block orders join no small blocks here.
        for (uint16_t i = 0; i < b->count; ++i)
            b->items[i]->link_h = b->items[i]->link_v = nullptr;
        break;
    }
}

// One block loop; withDivision selects the frame that cuts blocks at the separators. *last is the
// block count the fall is judged against, and receives the count at the loop's end.
// checked runs the shared-line check of the layout order at its points.
int blockLoop(const Passes& p, BlockLink how, bool withDivision, bool checked, uint16_t* last) {
    // Run between the steps of a round, so the loop stops soon after a step has left one line in
    // two blocks.
    const auto check = [&] { return checked ? sharedLines(p) : 0; };
    for (;;) {
        blockPreparation(p);
        if (const int rc = check()) return rc;
        LinkAreaElemset(nullptr, p.blocks);
        linkBlocks(p, how);
        unsigned error = 0;
        const int e = extend_same_dan(p.blocks, &error);
        if (error) return int(error);
        blockPreparation(p);
        if (const int rc = check()) return rc;
        const bool refreshB2 = p.layout() && !withDivision;
        if (const int rc = contactCleanup(p, p.blocks, refreshB2)) return rc;
        if (const int rc = check()) return rc;
        if (withDivision) {
            // Cutting changes the blocks, so rectangles and link areas are renewed and the
            // contacts cleaned up a second time.
            if (divide_by_contact(nullptr, p.blocks, p.separators)) return 1;
            AreaElemset(p.blocks);
            LinkAreaElemset(nullptr, p.blocks);
            if (const int rc = check()) return rc;
            if (const int rc = contactCleanup(p, p.blocks)) return rc;
            if (const int rc = check()) return rc;
        }
        if (const int rc = integrate_by_upper(p.lines, p.blocks)) return rc;
        if (const int rc = integrate_by_upper(p.characters, p.lines)) return rc;
        LinkAreaElemset(nullptr, p.lines);
        LinkAreaElemset(nullptr, p.blocks);
        // Joining alone does not earn another round; the count must also fall. From *last = 12, a
        // round that leaves 9 goes on, and a next one that leaves 9 again stops, so blocks joined
        // and cut in turn cannot keep the loop alive.
        const bool fell = p.blocks->count < *last;
        *last = p.blocks->count;
        if (e == 0 || !fell) return 0;
    }
}

// The common course of the orders: characters from bases, first pass, growth, second pass, then
// the text-block stage or a second growth, and at last the blocks. It returns at the first
// non-zero status.
int run(Passes& p) {
    // Bases made from recognised characters are characters already: one character per base.
    const int made = p.textBlock() && p.order != Order::TextBlockChars
                         ? base2moji_tb(p.bases, p.characters, p.resolution)
                         : base2moji(p.bases, p.characters);
    // Bases that did not become characters would be lost from the tree: report it.
    if (made) return 1;
    ZeroElemset(p.lines);
    ZeroElemset(p.blocks);
    if (const int rc = firstCharacterPass(p)) return rc;
    if (const int rc = growLines(p)) return rc;
    if (const int rc = secondCharacterPass(p)) return rc;
    if (p.textBlock()) {
        if (const int rc = textBlockStage(p)) return rc;
    } else if (const int rc = growLines(p)) {
        return rc;
    }
    LinkAreaElemset(nullptr, p.lines);
    if (gyou2dan(p.lines, p.blocks, p.resolution)) return 1;
    if (const int rc = sharedLines(p)) return rc;
    // One count runs through all five loops: each starts against the count the one before it ended
    // with, and the first against what gyou2dan made.
    uint16_t last = p.blocks->count;
    const bool flag = extract_text_flag != 0;
    struct Loop {
        BlockLink how;
        bool division;
        bool checked;
    };
    // With the flag off the kinds run Same, Small, Same2, Small2, Near; with it on, Same, Small2,
    // Same, Small2, Near. The first and third loops cut at the separators, and the first alone of
    // them checks for shared lines, in the layout order.
    const Loop loops[] = {{BlockLink::Same, true, p.layout()},
                          {flag ? BlockLink::Small2 : BlockLink::Small, false, false},
                          {flag ? BlockLink::Same : BlockLink::Same2, true, false},
                          {BlockLink::Small2, false, false},
                          {BlockLink::Near, false, false}};
    for (const Loop& l : loops)
        if (const int rc = blockLoop(p, l.how, l.division, l.checked, &last)) return rc;
    sort_dan(p.blocks);
    return 0;
}

} // namespace

extern "C" {

int tree_extract(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks, Elemset* separators,
                 int16_t resolution) {
    Passes p{Order::Page, resolution, 2, bases, characters, lines, blocks, separators};
    return run(p);
}

int tree_extract2(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks, Elemset* separators,
                  int16_t resolution) {
    Passes p{Order::TextBlock, resolution, 2, bases, characters, lines, blocks, separators};
    return run(p);
}

int tree_extract2_emf(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                      Elemset* exclusions) {
    // Without an image the passes get no resolution.
    Passes p{Order::TextBlockChars, 0, 2, bases, characters, lines, blocks, exclusions};
    return run(p);
}

int tree_extract2_line_mode(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                            Elemset* separators, int16_t resolution, uint8_t direction) {
    Passes p{Order::TextBlockLines, resolution, direction, bases, characters, lines, blocks, separators};
    return run(p);
}

uint32_t tree_extract3(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                       Elemset* separators, int16_t resolution) {
    Passes p{Order::Layout, resolution, 2, bases, characters, lines, blocks, separators};
    const int rc = run(p);
    // Merging needs a complete tree: a non-zero status of run, 0xFFFFFFFF included, returns before
    // MergeDan4.
    if (rc) return uint32_t(rc);
    return uint32_t(MergeDan4(blocks, separators));
}

// Compares children by rectangle, not by pointer, so two records with equal corners count as the
// same. Children of one element are not compared with each other, and a set with fewer than two
// elements gives 1.
int check_same_childlen(const Elemset* set) {
    for (uint16_t i = 0; i < set->count; ++i)
        for (uint16_t j = 0; j < set->count; ++j) {
            if (i == j) continue;
            const Elemset& a = set->items[i]->child;
            const Elemset& b = set->items[j]->child;
            for (uint16_t x = 0; x < a.count; ++x)
                for (uint16_t y = 0; y < b.count; ++y) {
                    const Element* u = a.items[x];
                    const Element* v = b.items[y];
                    if (u->xs == v->xs && u->ys == v->ys && u->xe == v->xe && u->ye == v->ye) return 0;
                }
        }
    return 1;
}

} // extern "C"
