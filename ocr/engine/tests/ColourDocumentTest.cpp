// The colour document tree: image records, release of layouts and working trees, domains from runs.
#include "api/ThreadData.h"
#include "colour/recognize/ColourUtil.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives a zeroed record without running a constructor, so it suits plain records whose null
// pointers and zero counts mean empty. The memory comes from GR_CALLOC and must go back through
// GR_FREE or a release function of the library.
template <typename T> T* make() {
    return static_cast<T*>(GR_CALLOC(1, sizeof(T)));
}

// Copies the pointers, not the records, into an array of exactly the given size. The caller sets
// the matching count by hand; a count larger than the list would make the release run past the
// array.
template <typename T> T** list(std::initializer_list<T*> items) {
    auto** out = static_cast<T**>(GR_CALLOC(items.size(), sizeof(T*)));
    size_t k = 0;
    for (T* item : items)
        out[k++] = item;
    return out;
}

// Pixels and area list are separate allocations, so an image has two blocks to release besides its
// own record. Row size and row count stay 0.
VUMOOCR_IMAGE* imageWithPixels() {
    auto* image = make<VUMOOCR_IMAGE>();
    image->bits = static_cast<uint8_t*>(GR_MALLOC(16));
    image->outAreas = static_cast<VUMOOCR_AREA*>(GR_CALLOC(2, sizeof(VUMOOCR_AREA)));
    image->outAreaCount = 2;
    return image;
}

// Every kind of record once, with characters the tree does not hold listed in the layout as well;
// LeakSanitizer and AddressSanitizer report anything released twice or not at all.
TEST(ColourDocument, LayoutReleaseFreesEveryRecordOnce) {
    auto* layout = make<VUMOOCR_LAYOUT_STRUCTURE>();
    auto* root = make<tagCellColor>();
    auto* text = make<tagDomainColor>();
    auto* table = make<tagDomainColor>();
    auto* nested = make<tagCellColor>();
    auto* inner = make<tagDomainColor>();
    // The three tree characters are reached through domains and again through the layout's list;
    // the two loose ones are reached through the layout's list alone.
    tagCharColor* treeChars[3] = {make<tagCharColor>(), make<tagCharColor>(), make<tagCharColor>()};
    tagCharColor* loose[2] = {make<tagCharColor>(), make<tagCharColor>()};
    auto* row = make<tagRowColor>();
    auto* line = make<tagRuledLineColor>();
    auto* corner = make<tagCornerColor>();

    root->domains = list({text, table});
    root->domainCount = 2;
    root->excluded = static_cast<VUMOOCR_AREA*>(GR_CALLOC(1, sizeof(VUMOOCR_AREA)));
    root->tag = static_cast<CellTagInfo*>(GR_MALLOC(8));
    text->owner = root;
    text->chars = list({treeChars[0], treeChars[1]});
    text->charCount = 2;
    // The row has an array of its own but names the same two characters as text->chars: both
    // arrays have to be released, the characters once.
    row->chars = list({treeChars[0], treeChars[1]});
    row->charCount = 2;
    text->rows = list({row});
    text->rowCount = 1;
    text->textImage = imageWithPixels();
    table->owner = root;
    table->kind = 1;
    table->cells = list({nested});
    table->cellCount = 1;
    // Line and corner refer to each other, line->corners to the corner and corner->lines to the
    // line, so a release that followed both links and freed what it found would free each twice.
    line->cells = list({nested});
    line->cellCount = 1;
    line->corners = list({corner});
    line->cornerCount = 1;
    table->lines = list({line});
    table->lineCount = 1;
    corner->cells = list({nested});
    corner->cellCount = 1;
    corner->lines = list({line});
    corner->lineCount = 1;
    table->corners = list({corner});
    table->cornerCount = 1;
    // The same line stands a second time in the table, through another array.
    table->touchLines = list({line});
    table->touchLineCount = 1;
    nested->owner = table;
    nested->domains = list({inner});
    nested->domainCount = 1;
    inner->owner = nested;
    // This character sits deepest: root, table, nested cell, inner domain. It is released only if
    // the walk goes down into the cells of a table.
    inner->chars = list({treeChars[2]});
    inner->charCount = 1;

    layout->root = root;
    // From here on the layout's flat lists repeat records that the tree already holds, each list
    // in an array of its own.
    layout->domains = list({text, table, inner});
    layout->domainCount = 3;
    layout->cells = list({root, nested});
    layout->cellCount = 2;
    layout->lines = list({line});
    layout->lineCount = 1;
    layout->corners = list({corner});
    layout->cornerCount = 1;
    layout->rows = list({row});
    layout->rowCount = 1;
    // Loose characters are mixed in between tree characters, so the two kinds cannot be told apart
    // by their place in the list.
    layout->chars = list({treeChars[0], loose[0], treeChars[1], treeChars[2], loose[1]});
    layout->charCount = 5;
    layout->image = imageWithPixels();
    layout->lineImage = imageWithPixels();
    layout->textImage = imageWithPixels();
    layout->textImageParam = static_cast<TEXTIMG_PARA*>(GR_MALLOC(16));
    layout->colors = list({make<RGBHSI>(), make<RGBHSI>()});
    layout->colorCount = 2;
    layout->bitmap = GR_MALLOC(64);

    auto* logical = make<VUMOOCR_LOGICAL_STRUCTURE>();
    auto* input = make<InputArea>();
    auto* preprint = make<PreprintArea>();
    auto* group = make<VUMOOCR_LOGICAL_GROUP>();
    // The group names the same input and preprint records that the logical structure lists below,
    // and first is another pointer to the same group.
    group->labels = list({input});
    group->labelCount = 1;
    group->values = list({preprint});
    group->valueCount = 1;
    logical->inputs = list({input});
    logical->inputCount = 1;
    logical->preprints = list({preprint});
    logical->preprintCount = 1;
    logical->groups = list({group});
    logical->groupCount = 1;
    logical->first = group;

    // Afterwards the pointers above are dangling, which is why no check follows. The second call
    // shows that null is accepted for both arguments.
    ocr_free_document_structure(layout, logical);
    ocr_free_document_structure(nullptr, nullptr);
}

TEST(ColourDocument, FreeBinaryImageOnEmptyRecordsAndNulls) {
    VUMOOCR_IMAGE a{}, b{};
    // Empty records and null pointers are both accepted, and the record reads as all zero
    // afterwards. Only the contents are released, so the heap record full still needs its own
    // GR_FREE.
    freeBinaryImage(&a, &b);
    freeBinaryImage(nullptr, nullptr);
    VUMOOCR_IMAGE zero{};
    EXPECT_EQ(0, std::memcmp(&a, &zero, sizeof a));
    VUMOOCR_IMAGE* full = imageWithPixels();
    freeBinaryImage(full, nullptr);
    EXPECT_EQ(0, std::memcmp(full, &zero, sizeof zero));
    GR_FREE(full);
}

// A 1-bit DIB 13 pixels wide and 2 rows high; palette entry 0 is black or white.
std::vector<uint8_t> twoColourDib(bool blackFirst) {
    // Header of 40 bytes, two palette entries of 4 bytes, two rows of 4 bytes: 56 in all. Thirteen
    // pixels need 2 bytes, and DIB rows are padded to a multiple of 4.
    std::vector<uint8_t> dib(40 + 8 + 2 * 4, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    h->biSize = 40;
    h->biWidth = 13;
    h->biHeight = 2;
    h->biPlanes = 1;
    h->biBitCount = 1;
    // The buffer starts at zero, so the palette entry not written here is black. The first stored
    // row begins at byte 48, the second at byte 52.
    uint8_t* white = &dib[40 + (blackFirst ? 4 : 0)];
    white[0] = white[1] = white[2] = 255;
    dib[48] = 0xA5;
    dib[49] = 0x30;
    dib[52] = 0xFF;
    dib[53] = 0xF8;
    return dib;
}

TEST(ColourDocument, BinaryImageFromBitmapHasSetBitsBlack) {
    VUMOOCR_AREA excluded[1] = {{2, 0, 4, 1}};
    VUMOOCR_BITMAP work{};
    work.resolution = 300;
    // Right and bottom are inclusive: 0 to 12 is 13 pixels and 0 to 1 is two rows, matching the
    // bitmap.
    work.area = {0, 0, 12, 1};
    work.areas = excluded;
    work.areaCount = 1;
    for (bool blackFirst : {false, true}) {
        auto dib = twoColourDib(blackFirst);
        VUMOOCR_IMAGE image{};
        ASSERT_EQ(1, copyToBinaryImage(&work, reinterpret_cast<BITMAPINFOHEADER*>(dib.data()), &image));
        EXPECT_EQ(300, image.resolution);
        EXPECT_EQ(4, image.rowBytes);
        EXPECT_EQ(2, image.rows);
        ASSERT_EQ(1, image.outAreaCount);
        EXPECT_EQ(4, image.outAreas[0].right);
        // With black as entry 0 a clear bit means black, so the bits are flipped: 0xA5 becomes
        // 0x5A, and 0x30 becomes 0xCF, of which the five bits for pixels 8 to 12 leave 0xC8. The
        // second row, all 13 pixels set, becomes 0.
        if (blackFirst) {
            // Inverted, and the bits past pixel 12 stay clear.
            const uint8_t want[8] = {0x5A, 0xC8, 0, 0, 0x00, 0x00, 0, 0};
            EXPECT_EQ(0, std::memcmp(want, image.bits, 8));
        } else {
            // With white as entry 0 set bits are black already, so the bytes pass unchanged and in
            // their stored row order.
            EXPECT_EQ(0, std::memcmp(dib.data() + 48, image.bits, 8));
        }
        freeBinaryImage(&image, nullptr);
    }
    // A null bitmap with a null image counts as success.
    EXPECT_EQ(1, copyToBinaryImage(&work, nullptr, nullptr));
}

// A block of the black-and-white analysis over the codes; record k came from colour character k.
struct Block {
    // domain.chars points into this vector, so the Block has to outlive every use of its domain
    // and must not be copied.
    std::vector<VUMOOCR_CHAR> run;
    VUMOOCR_DOMAIN4 domain{};
    explicit Block(std::vector<uint16_t> codes) : run(codes.size()) {
        for (size_t k = 0; k < run.size(); ++k) {
            run[k].cand[0].code = codes[k];
            // The distance field carries the index of the colour character the record came from;
            // the conversion uses it to find the colours.
            run[k].cand[0].distance = static_cast<uint16_t>(k);
            run[k].certainty = 40 + static_cast<int32_t>(k);
            run[k].rect = {static_cast<uint16_t>(10 * k), 5, static_cast<uint16_t>(10 * k + 8), 20};
            run[k].rect2 = {1, 1, 2, 2};
        }
        domain.area = {1, 2, 300, 40};
        domain.attribute1 = 2;
        // No count is set, so the run has to end with code 12. That code is not counted as a
        // character: {12} alone gives none.
        domain.chars = run.data();
    }
};

TEST(ColourDocument, TextDomainsFromBlocks) {
    tagCharColor source{};
    source.charColor.given_R = 200;
    source.backColor.given_B = 9;
    tagCharColor* sources[1] = {&source};
    // Code 10 closes a row, so the second case, which has none, yields no rows. In the third, rows
    // of 2 and 1 characters end at the two codes 10 before 0xFFFE, while the character count still
    // runs on to code 12 and reaches 7.
    struct Case {
        std::vector<uint16_t> codes;
        uint32_t chars, rows;
        std::vector<uint32_t> rowCounts;
    } cases[] = {
        {{12}, 0, 0, {}},
        {{0x3042, 32, 0x3044, 12}, 3, 0, {}},
        {{0x3042, 0x3044, 10, 0x3046, 10, 0xFFFE, 10, 12},
         7,
         2,
         {2, 1}}, // the scan for rows ends at the text end
    };
    for (const Case& c : cases) {
        Block block(c.codes);
        tagCellColor cell{};
        tagDomainColor* d = nullptr;
        ASSERT_EQ(0, set_textblock_to_domain_color(&block.domain, sources, 1, &cell, &d));
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(0, d->kind);
        EXPECT_EQ(&cell, d->owner);
        EXPECT_EQ(300, d->area.right);
        EXPECT_EQ(2, d->orientation);
        EXPECT_EQ(c.chars, d->charCount);
        ASSERT_EQ(c.rows, d->rowCount);
        for (uint32_t r = 0; r < d->rowCount; ++r)
            EXPECT_EQ(c.rowCounts[r], d->rows[r]->charCount);
        if (c.rows) {
            // The row's area spans its characters: record 0 starts at 0 and record 1 ends at 10 +
            // 8 = 18.
            EXPECT_EQ(0, d->rows[0]->area.left);
            EXPECT_EQ(18, d->rows[0]->area.right);
            EXPECT_EQ(d->rows[0], d->chars[1]->row);
            EXPECT_EQ(2, d->chars[1]->orientation);
        }
        if (c.chars) {
            EXPECT_EQ(1, d->chars[0]->real);
            // Certainty turns into attribute (40 + 0 for record 0), and rect2 turns into
            // recogArea.
            EXPECT_EQ(40, d->chars[0]->attribute);
            EXPECT_EQ(2, d->chars[0]->recogArea.right);
            // Record 0 came from the one colour character; record 2's source does not exist.
            EXPECT_EQ(200, d->chars[0]->charColor.given_R);
            EXPECT_EQ(9, d->chars[0]->backColor.given_B);
            EXPECT_EQ(1, d->chars[0]->charColor.color_set);
            // Record 2 carries index 2 but only one source was passed, so its colours stay unset.
            // Reading chars[2] is in range because the cases with characters have at least three.
            EXPECT_EQ(0, d->chars[2]->charColor.color_set);
            EXPECT_EQ(isRealCharCode(c.codes[1]) ? 1 : 0, d->chars[1]->real); // a space is no real character
        }
        free_domain_color_emf_color(d);
    }
    free_domain_color_emf_color(nullptr);
}

TEST(ColourDocument, DomainsFromBlocksLeaveNothingWhenMemoryRunsOut) {
    Block block({0x3042, 10, 0x3044, 10, 12});
    for (int64_t nth = 1; nth < 12; ++nth) {
        // Starts as a non-null marker, so a null pointer after a failure proves that the function
        // cleared it.
        tagDomainColor* d = reinterpret_cast<tagDomainColor*>(1);
        glyphread::memctl::failNthAllocation(nth);
        const int rc = set_textblock_to_domain_color(&block.domain, nullptr, 0, nullptr, &d);
        glyphread::memctl::failNthAllocation(0);
        // Success means that nth lies beyond the allocations the call makes, so there is a
        // finished domain to release. The hook is switched off before this point, so it cannot hit
        // later allocations.
        if (rc == 0) {
            free_domain_color_emf_color(d);
            continue;
        }
        EXPECT_EQ(nullptr, d) << nth;
    }
    // Appending to a cell: a failure anywhere leaves the cell without domains.
    Block second({0x3046, 12});
    const VUMOOCR_DOMAIN4 blocks[2] = {block.domain, second.domain};
    bool failed = false;
    for (int64_t nth = 1; nth < 20; ++nth) {
        auto* cell = make<tagCellColor>();
        // One domain is added before the hook is armed. Success with two more gives 1 + 2 = 3,
        // while a failure has to remove the earlier domain as well.
        ASSERT_EQ(0, add_domain4_to_cell_color(blocks, 1, nullptr, 0, cell));
        glyphread::memctl::failNthAllocation(nth);
        const int rc = add_domain4_to_cell_color(blocks, 2, nullptr, 0, cell);
        glyphread::memctl::failNthAllocation(0);
        if (rc == 0) {
            EXPECT_EQ(3u, cell->domainCount);
            EXPECT_EQ(cell, cell->domains[2]->owner);
        } else {
            failed = true;
            EXPECT_EQ(0u, cell->domainCount) << nth;
            EXPECT_EQ(nullptr, cell->domains) << nth;
        }
        // Releases the contents and leaves the record, so the heap cell needs GR_FREE too. It also
        // runs after a failure, on a cell already emptied.
        vumo_ocr_textblock_emf_color_free(cell);
        GR_FREE(cell);
    }
    // Without at least one failing call the checks in the else branch would never have run.
    EXPECT_TRUE(failed);
    tagCellColor empty{};
    EXPECT_EQ(0, add_domain4_to_cell_color(nullptr, 0, nullptr, 0, &empty));
    EXPECT_EQ(0u, empty.domainCount);
}

// Characters no cell took become text domains of the page cell with their measured colours; the
// spaces among them are marked as taken.
TEST(ColourDocument, CharactersNoCellTookBecomePageDomains) {
    // A static initialiser runs once per process, so repeating the test does not attach again. The
    // thread data checked below has to exist before the analysis is called.
    static const bool attached = [] {
        AttachProcess();
        return true;
    }();
    (void)attached;
    ASSERT_NE(nullptr, GetThreadSharedData());
    std::vector<tagCharColor> store(4);
    const uint16_t codes[4] = {0x82A0, 0x8140, 0x82A2, 0x82A4};
    std::vector<tagCharColor*> chars;
    for (int k = 0; k < 4; ++k) {
        store[k].code = codes[k];
        store[k].imageArea = {static_cast<uint16_t>(100 * k), 10, static_cast<uint16_t>(100 * k + 30), 40};
        // The red values 0, 10, 20 and 30 serve as labels that tell later which character a record
        // came from.
        store[k].charColor.given_R = static_cast<uint8_t>(10 * k);
        chars.push_back(&store[k]);
    }
    {
        // With all characters taken there is nothing left to place, and the page gets no domain.
        int32_t flags[4] = {1, 1, 1, 1};
        tagCellColor page{};
        EXPECT_EQ(0, checklist_emf_color(chars.data(), 4, flags, &page));
        EXPECT_EQ(0u, page.domainCount);
    }
    // Character 2 is already taken and character 1 is a space, whose flag changes from 0 to 1. Of
    // the labels, 20 and 10 therefore drop out, leaving 0 and 30.
    int32_t flags[4] = {0, 0, 1, 0};
    tagCellColor page{};
    ASSERT_EQ(0, checklist_emf_color(chars.data(), 4, flags, &page));
    EXPECT_EQ(1, flags[1]);
    ASSERT_EQ(2u, page.domainCount);
    std::vector<uint8_t> reds;
    for (uint32_t d = 0; d < page.domainCount; ++d) {
        const tagDomainColor* domain = page.domains[d];
        EXPECT_EQ(&page, domain->owner);
        for (uint32_t c = 0; c < domain->charCount; ++c)
            if (domain->chars[c]->real) {
                reds.push_back(domain->chars[c]->charColor.given_R);
                EXPECT_EQ(1, domain->chars[c]->charColor.color_set);
            }
    }
    EXPECT_EQ((std::vector<uint8_t>{0, 30}), reds);
    vumo_ocr_textblock_emf_color_free(&page);

    // One character repeated 60001 times is enough to exceed what one call accepts; it returns 14
    // and adds no domain.
    std::vector<tagCharColor*> many(60001, &store[0]);
    std::vector<int32_t> none(many.size(), 0);
    tagCellColor other{};
    EXPECT_EQ(14, checklist_emf_color(many.data(), uint32_t(many.size()), none.data(), &other));
    EXPECT_EQ(0u, other.domainCount);
}

// Whole text blocks keep the position of every character's colour character through the layout
// analysis, so each character gets its own measured colours.
TEST(ColourDocument, TextBlocksKeepEachCharactersColours) {
    static const bool attached = [] {
        AttachProcess();
        return true;
    }();
    (void)attached;
    const std::vector<std::string> lines = {"ABC DEFG HI", "JKLMN OP QR"};
    std::vector<tagCharColor> store;
    store.reserve(32);
    for (size_t l = 0; l < lines.size(); ++l) {
        // Characters are 19 wide at a pitch of 24, and a blank only advances x. C therefore ends
        // at 167 and D starts at 196, a gap of 29 against 5 within a word.
        int x = 100;
        for (char c : lines[l]) {
            if (c != ' ') {
                tagCharColor ch{};
                ch.code = static_cast<uint16_t>(c);
                ch.imageArea = {uint16_t(x), uint16_t(100 + 40 * l), uint16_t(x + 19),
                                uint16_t(123 + 40 * l)};
                // The colours act as labels: red repeats the code, and green holds the index in
                // store, taken before the character is appended.
                ch.charColor.given_R = static_cast<uint8_t>(c);
                ch.backColor.given_G = static_cast<uint8_t>(store.size());
                store.push_back(ch);
            }
            x += 24;
        }
    }
    // Pointers are taken only after store is complete, since a growing vector may move its
    // elements.
    std::vector<tagCharColor*> chars;
    for (auto& ch : store)
        chars.push_back(&ch);
    std::vector<int32_t> flags(chars.size(), 0);
    // A blank page of 100 bytes, or 800 pixels, per row. The vector owns the pixels, so
    // freeBinaryImage must not be called on this image.
    std::vector<uint8_t> bits(size_t(100) * 800, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 200;
    image.rowBytes = 100;
    image.rows = 800;
    image.bits = bits.data();
    image.area = {0, 0, 799, 799};
    tagCellColor cell{};
    ASSERT_EQ(
        0u, vumo_ocr_textblock_emf_color(chars.data(), int32_t(chars.size()), 4, flags.data(), &cell, image));
    ASSERT_GE(cell.domainCount, 1u);
    size_t real = 0;
    for (uint32_t d = 0; d < cell.domainCount; ++d)
        for (uint32_t c = 0; c < cell.domains[d]->charCount; ++c) {
            const tagCharColor* ch = cell.domains[d]->chars[c];
            // Records that are not real characters have no counterpart in store and are skipped.
            if (!ch->real) continue;
            ++real;
            EXPECT_EQ(ch->code, ch->charColor.given_R);
            ASSERT_LT(ch->backColor.given_G, store.size());
            // Green leads back to the source character. Comparing left edges catches colours
            // swapped between characters, and the range check before it keeps the index inside
            // store.
            EXPECT_EQ(store[ch->backColor.given_G].imageArea.left, ch->imageArea.left);
            EXPECT_EQ(1, ch->backColor.color_set);
        }
    // The totals have to agree, so a character lost or counted twice shows here.
    EXPECT_EQ(store.size(), real);
    vumo_ocr_textblock_emf_color_free(&cell);
}

TEST(ColourDocument, TextBlockImageFromCutOut) {
    auto dib = twoColourDib(false);
    VUMOOCR_IMAGE image{};
    // Given in page coordinates and moved by the origin (110, 210): right becomes 122 - 110 = 12,
    // bottom 211 - 210 = 1, and the excluded area's left edge 112 - 110 = 2.
    image.area = {110, 210, 122, 211};
    image.outAreas = static_cast<VUMOOCR_AREA*>(GR_CALLOC(1, sizeof(VUMOOCR_AREA)));
    image.outAreas[0] = {112, 210, 114, 211};
    image.outAreaCount = 1;
    ASSERT_EQ(
        1, setTextblockImageFromBITMAPINFO(&image, 110, 210, reinterpret_cast<BITMAPINFO*>(dib.data()), 600));
    EXPECT_EQ(0, image.area.left);
    EXPECT_EQ(12, image.area.right);
    EXPECT_EQ(1, image.area.bottom);
    EXPECT_EQ(2, image.outAreas[0].left);
    EXPECT_EQ(600, image.resolution);
    EXPECT_EQ(4, image.rowBytes);
    EXPECT_EQ(2, image.rows);
    // The bitmap is stored bottom row first; the image holds the top row first.
    EXPECT_EQ(0xFF, image.bits[0]);
    // The stored first row, bytes 48 onward, ends up as the second image row, which starts at byte
    // 4 with 4 bytes per row.
    EXPECT_EQ(0xA5, image.bits[4]);
    freeBinaryImage(&image, nullptr);

    auto colour = twoColourDib(false);
    // Only the header's depth changes. A depth of 8 bits is refused with 0, and no pixels are left
    // in the image.
    reinterpret_cast<BITMAPINFOHEADER*>(colour.data())->biBitCount = 8;
    VUMOOCR_IMAGE refused{};
    EXPECT_EQ(0, setTextblockImageFromBITMAPINFO(&refused, 0, 0, reinterpret_cast<BITMAPINFO*>(colour.data()),
                                                 300));
    EXPECT_EQ(nullptr, refused.bits);
}

TEST(ColourDocument, FreeDomainColorRemovesItFromItsCell) {
    auto* cell = make<tagCellColor>();
    tagDomainColor* d[3] = {make<tagDomainColor>(), make<tagDomainColor>(), make<tagDomainColor>()};
    cell->domains = list({d[0], d[1], d[2]});
    cell->domainCount = 3;
    // The call below gets only the domain, so owner is its way to the cell it must be removed
    // from.
    for (auto* domain : d)
        domain->owner = cell;
    freeDomainColor(d[2]); // the last: only the count drops
    ASSERT_EQ(2u, cell->domainCount);
    EXPECT_EQ(d[1], cell->domains[1]);
    // Removing the first closes the gap: d[1] moves to index 0.
    freeDomainColor(d[0]);
    ASSERT_EQ(1u, cell->domainCount);
    EXPECT_EQ(d[1], cell->domains[0]);
    // Releases the remaining domain and the cell record itself, so no GR_FREE follows.
    ocr_free_cell_color(cell, nullptr);
}

TEST(ColourDocument, BlackAndWhiteRecordsOfColourCharacters) {
    tagCharColor a{}, b{};
    a.code = 0x82A0;
    a.attribute = 7;
    a.imageArea = {1, 2, 3, 4};
    // Set to non-zero values so that the zero rect2 checked below shows this area is not carried
    // over.
    a.recogArea = {9, 9, 9, 9};
    b.code = 10;
    tagCharColor* chars[2] = {&a, &b};
    VUMOOCR_CHAR* out = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(0, create_char_bw_from_char_color(chars, 2, &out, &n));
    ASSERT_EQ(2u, n);
    EXPECT_EQ(0x82A0, out[0].cand[0].code);
    // The index of the colour character is stored as distance, the same link that the conversion
    // back to domains relies on.
    EXPECT_EQ(1, out[1].cand[0].distance);
    EXPECT_EQ(7, out[0].certainty);
    EXPECT_EQ(3, out[0].rect.right);
    EXPECT_EQ(0, out[0].rect2.left);
    GR_FREE(out);
    // out still holds the pointer just released and n is still 2, so the checks show that a failed
    // call resets both.
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(1, create_char_bw_from_char_color(chars, 2, &out, &n));
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0u, n);
}

} // namespace
