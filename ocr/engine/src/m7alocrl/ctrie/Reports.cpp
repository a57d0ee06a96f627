// Debug dump and status reports of an open trie.
#include "m7alocrl/ctrie/Trie.h"

#include <vector>

namespace glyphread::morph {

using namespace trie_detail;

namespace {

// Writes three plain-text views of an open trie handle: the raw cells, fill statistics, and the
// header settings beside the built-in limits. Each report returns 0 for a null stream or handle
// and 1 otherwise, and leaves the handle unchanged. The two cell reports walk from cell 1 to
// dasize(), which is clamped to the cells held in memory, so they also work on a handle opened for
// reading that loaded just the used part. Both index types are covered: type 8 packs a cell into
// one word, type 4 keeps a base and check pair.
bool t8(const TP* tp) {
    return tp->trie_info.index_type == 8;
}

// Bytes outside 0x20 to 0x7E become a dot, so a newline or control byte in a label or tail cannot
// break up the listing.
char printable(int c) {
    return c >= 0x20 && c < 0x7F ? char(c) : '.';
}

} // namespace

// Type 8 gets cells alone and returns early; type 4 gets cells and then the tail bytes.
int _dump_compressed_trie(FILE* out, TP* tp) {
    if (!out || !tp) return 0;
    const int d = dasize(tp);
    if (t8(tp)) {
        for (int i = 1; i <= d; ++i) {
            // Bit 31 marks a leaf, bits 8 to 30 hold the base or tail position, and the low byte
            // is the label. A leaf's position is printed negated, as type 4 stores it: 0x80000541
            // gives label 'A' (41) and -5.
            uint32_t w = uint32_t(tp->trie[i]);
            int label = int(w & 0xFF);
            int base = (w & 0x80000000u) ? -int((w >> 8) & 0x7FFFFF) : int(w >> 8);
            // The flag array exists for type 8 in the "r+" and "wt" modes; in the others the CHECK
            // column prints 0.
            std::fprintf(out, "LABEL=%c(%x), TRIE[%d]=%d CHECK[%d]=%d\n", printable(label), label, i, base, i,
                         tp->flags ? tp->flags[i] : 0);
        }
        return 1;
    }
    for (int i = 1; i <= d; ++i)
        std::fprintf(out, "base[%d] = %d  check[%d] = %d\n", i, tp->base_check[i].base, i,
                     tp->base_check[i].check);
    // Position 0 is not a valid tail position, so the listing begins at 1. The second bound keeps
    // it inside the loaded tail.
    for (int i = 1; i < tp->trie_info.max_used_tail && i < tp->tail_loaded; ++i)
        std::fprintf(out, "tail[%d] = %x ('%c')\n", i, tp->tail[i], printable(tp->tail[i]));
    return 1;
}

int log_index_trie(FILE* out, TP* tp) {
    if (!out || !tp) return 0;
    const int d = dasize(tp);
    int nulls = 0, data = 0, chain = 0;
    std::vector<int> blocks;
    for (int i = 1; i <= d; ++i) {
        const int32_t v = t8(tp) ? tp->trie[i] : tp->base_check[i].base;
        // The leaf mark differs by type: the top bit for type 8, a negative base for type 4. Zero
        // is tested before it, so each cell falls into exactly one of the three counts.
        const bool leaf = t8(tp) ? (uint32_t(v) & 0x80000000u) != 0 : v < 0;
        if (v == 0)
            ++nulls;
        else if (leaf)
            ++data;
        else
            ++chain;
        // A type 4 cell is free when its check is 0, whatever its base. A cell with a parent but
        // base 0 therefore counts as a null cell above, yet not as free here.
        const bool free = t8(tp) ? v == 0 : tp->base_check[i].check == 0;
        // Free cells are counted per thousand indexes. Cell 999 falls in block 0 and cell 1000 in
        // block 1; block 0 covers at most 999 cells because the walk starts at 1.
        const size_t block = size_t(i / 1000);
        if (blocks.size() <= block) blocks.resize(block + 1, 0);
        if (free) ++blocks[block];
    }
    // Guards against division by zero for an empty trie, and cuts off the fraction: 1 of 3 gives
    // 33, so the shares may add up to less than 100.
    auto pct = [&](int n) { return d ? int(double(n) / double(d) * 100.0) : 0; };
    const char* label = t8(tp) ? "TRIE" : "BASE,CHECK";
    std::fprintf(out, t8(tp) ? "\nReport MP Compressed Trie with Check label status\n"
                             : "\nReport MP Double Array status\n");
    std::fprintf(out, "%s max        %06d\n", label, tp->trie_info.max_index_array);
    std::fprintf(out, "%s DASIZE     %06d\n", label, d);
    std::fprintf(out, "XCHECK INIT POINT     %06d\n", tp->trie_info.zero_check_init);
    std::fprintf(out, "%s NULL CELL  %06d(%03d%% to DASIZE)\n", label, nulls, pct(nulls));
    std::fprintf(out, "%s DATA CELL  %06d(%03d%% to DASIZE)\n", label, data, pct(data));
    std::fprintf(out, "%s CHAIN CELL %06d(%03d%% to DASIZE)\n", label, chain, pct(chain));
    std::fprintf(out, "%s USED CELL  %06d(%03d%% to DASIZE)\n", label, data + chain, pct(data + chain));
    std::fprintf(out, "TAIL       POS        %06d\n", tp->trie_info.max_used_tail);
    std::fprintf(out, "TAIL       max        %06d\n\n", tp->trie_info.max_tail_length);
    // The free counts are printed in block order, ten to a line.
    for (size_t b = 0; b < blocks.size(); ++b) {
        std::fprintf(out, "%04d  ", blocks[b]);
        if (b % 10 == 9) std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
    return 1;
}

int notify_index_status_trie(FILE* out, TP* tp) {
    if (!out || !tp) return 0;
    const TrieInfo& ti = tp->trie_info;
    // The label is padded to 37 characters so that the values line up; longer labels would push
    // their value to the right.
    auto line = [&](const char* label, long v) { std::fprintf(out, "%-37s%ld\n", label, v); };
    auto chr = [&](const char* label, int c) { std::fprintf(out, "%-37s%c(%x)\n", label, printable(c), c); };
    std::fprintf(out, "Notify Index Status of Compressed Trie\n\nindex setting\n");
    line("index type", ti.index_type);
    line("max number of index array", ti.max_index_array);
    line("max number of current used index", ti.max_used_index);
    line("max tail length", ti.max_tail_length);
    line("max used tail", ti.max_used_tail);
    line("zero check init for xcheck()", ti.zero_check_init);
    line("data count", ti.data_count);
    line("unit count", ti.unit_count);
    line("realloc prohibit flag", ti.realloc_prohibit_flag);
    line("realloc flag", ti.realloc_flag);
    line("reset xcheck start count unit", ti.reset_xcheck_start_count_unit);
    std::fprintf(out, "For CLCT Setting begin \n");
    line("skip num", ti.skip_num);
    line("base num", ti.base_num);
    line("reset least skip flag", ti.reset_least_skip_flag);
    line("reset skip unit", ti.reset_skip_unit);
    line("trie model", ti.trie_model);
    line("xcheck model", ti.xcheck_model);
    std::fprintf(out, "For CLCT Setting end \n");
    // The precisions match the header's array sizes (80 and 65), so a field filled without a
    // terminator is not read past its end.
    std::fprintf(out, "%-37s%.80s\n", "version", ti.version);
    std::fprintf(out, "%-37s%.65s\n", "minor version", ti.minor_version);
    std::fprintf(out, "%-37s%.80s\n", "rcs version", ti.rcs_version);
    std::fprintf(out, "%-37s%.80s\n", "my version", ti.my_version);
    line("date", long(ti.date));
    line("alloc unit", ti.alloc_unit);
    line("key character type", ti.key_character_type);
    line("data position", ti.data_position);
    line("data type", ti.data_type);
    line("data number field size", ti.data_number_field_size);
    line("max data number", ti.max_data_number);
    line("binary data field", ti.binary_data_field);
    line("data length", ti.data_length);
    chr("key data sep", ti.key_data_sep);
    chr("data sep", ti.data_sep);
    line("the number of element in conv table", ti.conv_table_count);
    line("the type of conv table", ti.conv_table_type);
    // opent() overwrites this field and the realloc flag after reading the header, so both
    // describe the open handle and not the file.
    line("file mode", ti.file_mode);
    line("mmap flag", ti.mmap_flag);
    line("cput type", ti.cput_type);
    line("lang type", ti.lang_type);
    chr("begin_of_character", ti.begin_of_character);
    chr("end_of_character", ti.end_of_character);
    // This part mixes constants with values from the header: the integer version, memory model and
    // the two sizes still come from the handle.
    std::fprintf(out, "\ncurrent setting\n");
    std::fprintf(out, "%-37s%s\n", "major version", kMajorVersion);
    std::fprintf(out, "%-37s%s\n", "minor version", kMinorVersion);
    line("INTEGER VERSION", ti.integer_version);
    line("MAX_DATA", kMaxData);
    line("MAX_FNAME", kMaxFname);
    line("ADRWORKSIZE", kAdrWorkSize);
    line("ALLOC_UNIT", kAllocUnit);
    line("UNIT_RESET", 1000);
    line("MAX_STACK", 4096);
    line("MAX_BC_STACK", 8192);
    line("MAX_SG_STACK", 513);
    line("Max cache element", 32);
    std::fprintf(out, "%-37s%s\n", "memory model", ti.trie_model == 1 ? "SMALL_MODEL" : "LARGE_MODEL");
    line("HYBRID DATA OFFSET AREA SIZE", 4);
    line("TRIE_INFO_SIZE", long(ti.trie_info_size));
    line("TPSIZE", long(ti.tp_size));
    return 1;
}

} // namespace glyphread::morph
