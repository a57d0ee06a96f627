// User dictionary operations.
#include "m7alocrl/ozne/UserDict.h"

#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"
#include "m7alocrl/ozne/Profile.h"

#include "glyphread/Memory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace glyphread::morph {

// Set by qzl_load_dictionary to the number of system dictionaries, so it is the first id after
// them.
extern int usrdict_id;

namespace {

// Ties a user part-of-speech number to the 4 data bytes stored with a word; pos2data goes from
// number to bytes, data2pos back.
struct PosRecord {
    int number;
    unsigned char data[4];
};

// The numbers have gaps (6 is followed by 11, 20 by 31), so a number is found by scanning and is
// not an index. Words already in a dictionary carry these bytes: after a row is changed, data2pos
// may no longer know them and the listings then refuse them.
constexpr PosRecord kPos[] = {
    {1, {1, 1, 81, 57}},     {2, {4, 9, 89, 68}},     {3, {1, 3, 83, 74}},     {4, {1, 1, 85, 58}},
    {5, {14, 21, 101, 1}},   {6, {12, 19, 99, 10}},   {11, {15, 63, 65, 127}}, {12, {16, 63, 66, 109}},
    {13, {16, 63, 67, 179}}, {14, {16, 63, 68, 197}}, {15, {16, 63, 69, 152}}, {16, {16, 63, 70, 100}},
    {17, {16, 63, 71, 143}}, {18, {16, 63, 72, 170}}, {19, {16, 63, 73, 206}}, {20, {16, 22, 102, 96}},
    {31, {64, 64, 0, 94}},   {32, {17, 24, 104, 12}}, {33, {33, 37, 0, 55}}};

const unsigned char* u(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}

// One hit of a user-dictionary look-up: the key and the record.
struct Hit {
    // Points at the memory the look-up gave the hook; it is not copied, and its end is known only
    // from key_length.
    const unsigned char* key;
    int key_length;
    const unsigned char* data;
    int data_length;
};

// The trie calls this for a match, and the returned pointer comes back as the value of a ZL entry,
// which hits() collects. keyEnd is one past the last key byte, so the length is a plain pointer
// difference.
void* hitHook(const unsigned char* keyStart, const void* keyEnd, const void* record, int length) {
    auto* h = static_cast<Hit*>(memalloc(sizeof(Hit)));
    if (!h) return nullptr;
    h->key = keyStart;
    h->key_length = int(static_cast<const unsigned char*>(keyEnd) - keyStart);
    h->data = static_cast<const unsigned char*>(record);
    h->data_length = length;
    return h;
}

// One path through the lattice that spells a stored word: its edges from first to last, with their
// summed character count and cost.
struct LatticeHit {
    DNODE* edges[64];
    int edge_count;
    int char_count;
    int32_t cost;
    const unsigned char* data;
    int data_length;
    bool too_long;
};

// Unlike in hitHook, keyEnd is not a byte pointer here but the last LuceTrailEntry of the matched
// path, so this hook fits only the lattice look-ups luce_getli and luce_getdi.
void* latticeHook(const unsigned char*, const void* keyEnd, const void* record, int length) {
    auto* h = static_cast<LatticeHit*>(memalloc(sizeof(LatticeHit)));
    if (!h) return nullptr;
    std::memset(h, 0, sizeof(LatticeHit));
    std::vector<DNODE*> chain;
    // The trail links run backwards. Edges A, B, C are collected as C, B, A, and the index size -
    // 1 - i below (3 - 1 - 0 = 2) takes A first again.
    for (const auto* e = static_cast<const LuceTrailEntry*>(keyEnd); e; e = e->from)
        chain.push_back(e->edge);
    h->too_long = chain.size() > 64;
    int bytes = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        DNODE* d = chain[chain.size() - 1 - i];
        // Edges past the 64th are not stored, but they still count in the sums, and too_long marks
        // the hit.
        if (i < 64) h->edges[i] = d;
        h->char_count += luce_dn_get_codelen(d);
        h->cost += luce_dn_get_cost(d);
        bytes += 2 * luce_dn_get_codelen(d);
    }
    h->edge_count = int(chain.size() > 64 ? 64 : chain.size());
    // Each character code counts as two bytes: 32 characters make 64 and pass, 33 make 66 and are
    // too long. latticeWords refuses such a hit before it writes into the 68-byte word and the 64
    // appid slots.
    h->too_long = h->too_long || bytes > 64;
    h->data = static_cast<const unsigned char*>(record);
    h->data_length = length;
    return h;
}

// A null hit is what hitHook returns when memory runs out. The length test comes before data2pos,
// which may read 4 bytes, and the key limit of 64 is what lets fill add a terminating zero inside
// the 68-byte word.
bool validHit(const Hit* h) {
    return h && h->data_length == 4 && data2pos(h->data) && h->key_length <= 64 && h->key_length >= 0;
}

// Call only with a hit that validHit accepted, because nothing is checked again here.
void fill(USR_WORD* w, const Hit* h) {
    std::memset(w, 0, sizeof(USR_WORD));
    std::memcpy(w->word, h->key, size_t(h->key_length));
    w->word[h->key_length] = 0;
    w->length = h->key_length;
    w->value = data2pos(h->data);
}

// The hits of one look-up, in stored order; null on an empty result.
std::vector<const Hit*> hits(TP* tp, ZL* list) {
    std::vector<const Hit*> out;
    for (ZL* z = list; z; z = z->next)
        out.push_back(static_cast<const Hit*>(z->value));
    (void)tp;
    return out;
}

std::vector<const Hit*> exact(TP* tp, const char* word) {
    // Hits come from memalloc, so pointers kept from an earlier look-up must not be used after
    // this call.
    memfreeall();
    // The hook stays set in tp after the look-up. Each look-up therefore installs its own, since
    // hits() casts the values to Hit while latticeWords casts them to LatticeHit.
    tp->user_def_func = hitHook;
    // The index type selects the family of trie calls: type 8 uses the "l" functions, other types
    // the "d" ones. prefixed, latticeWords and dict_register_word branch the same way.
    ZL* list = tp->trie_info.index_type == 8 ? getl(tp, u(word), 4) : getd(tp, u(word), 4);
    std::vector<const Hit*> h = hits(tp, list);
    // The look-up gives the last record first.
    return std::vector<const Hit*>(h.rbegin(), h.rend());
}

// Keeps the order in which the trie lists the hits, whereas exact reverses it.
std::vector<const Hit*> prefixed(TP* tp, const char* prefix) {
    memfreeall();
    tp->user_def_func = hitHook;
    ZL* list = tp->trie_info.index_type == 8 ? getlp(tp, u(prefix), 4) : getdp(tp, u(prefix), 4);
    return hits(tp, list);
}

// A file beside `path` with a unique name, open for writing; empty on failure.
std::string besideTemp(const std::string& path, const char* what, int* fd) {
    // mkstemp replaces the six X in place, so "user" with "bin" becomes "user.bin" plus six
    // characters. Staying in the directory of the path lets dict_redd rename the result over the
    // index without crossing file systems.
    std::string name = path + "." + what + "XXXXXX";
    *fd = mkstemp(name.data());
    return *fd < 0 ? std::string() : name;
}

// Reads a dump's records; 0, 43 or 44 (the counting variant does not check key lengths).
int readDump(FILE* f, std::vector<USR_WORD>* out, int* count, bool counting) {
    for (;;) {
        const int n = std::fgetc(f);
        // The end of the file is a success only here, between records; inside a record it gives
        // 43.
        if (n == EOF) return 0;
        if (n < 3) return 43;
        // n is at most 255, so the n - 1 bytes read always fit.
        unsigned char rec[256];
        if (std::fread(rec, 1, size_t(n - 1), f) != size_t(n - 1)) return 43;
        const int keyLen = rec[0];
        // Makes sure the data length byte at 1 + keyLen was really read before it is used. For n =
        // 10 the largest key length accepted here is 7.
        if (keyLen + 2 > n - 1) return 44;
        const int dataLen = rec[1 + keyLen];
        if (keyLen + dataLen + 3 != n) return 44;
        const unsigned char* data = rec + 2 + keyLen;
        if (dataLen != 4 || !data2pos(data) || (!counting && keyLen > 64)) return 44;
        ++*count;
        if (out) {
            // Zeroed, so the word is terminated without a separate step; the 64-byte key limit
            // leaves room for that zero.
            USR_WORD w{};
            std::memcpy(w.word, rec + 1, size_t(keyLen));
            w.length = keyLen;
            w.value = data2pos(data);
            out->push_back(w);
        }
    }
}

// Lists the whole dictionary by dumping it to a temporary file and reading that back. The first
// error decides the code: later failures to close (40) or unlink (45) are reported only if all
// went well before.
int allWords(TP* tp, USR_WORD* out, int* count, bool counting) {
    int fd = -1;
    const std::string dump = besideTemp(tp->index_fname, "bin", &fd);
    if (dump.empty()) return 38;
    FILE* f = fdopen(fd, "w+b");
    if (!f) {
        ::close(fd);
        // fdopen did not take over the descriptor, so both it and the file have to be cleaned up
        // here.
        unlink(dump.c_str());
        return 38;
    }
    errno = 0;
    // The flush brings out write errors before the dump is read back through the same stream.
    int rc = backupt(f, tp) && std::fflush(f) == 0 ? 0 : 39;
    std::vector<USR_WORD> words;
    int n = 0;
    if (!rc) {
        if (std::fseek(f, 0, SEEK_SET) != 0)
            rc = 43;
        else
            rc = readDump(f, out ? &words : nullptr, &n, counting);
    }
    if (std::fclose(f) != 0 && !rc) rc = 40;
    if (unlink(dump.c_str()) != 0 && !rc) rc = 45;
    // Words are collected first and copied out only after complete success, so an error leaves out
    // and count as they were. The caller must provide room for all words, which
    // dict_get_allwordnum counts.
    if (!rc) {
        if (count) *count = n;
        if (out)
            for (size_t i = 0; i < words.size(); ++i)
                out[i] = words[i];
    }
    return rc;
}

// Finds the stored words that lattice paths spell from the given node. On success the array
// belongs to the caller and is released with GR_FREE; no match gives 0 with a null array and a
// zero count.
int latticeWords(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count, bool strict) {
    *out = nullptr;
    *count = 0;
    if (!lattice || !lattice->node_count) return 0;
    // The strict test below compares topo values, so a lattice without an order is linearized
    // first.
    if (!lattice->order && luce_linearize(lattice)) return 1;
    memfreeall();
    tp->user_def_func = latticeHook;
    ZL* list =
        tp->trie_info.index_type == 8 ? luce_getli(tp, lattice, node, 4) : luce_getdi(tp, lattice, node, 4);
    std::vector<const LatticeHit*> found;
    for (ZL* z = list; z; z = z->next)
        found.push_back(static_cast<const LatticeHit*>(z->value));
    std::vector<const LatticeHit*> chosen;
    const int length = luce_length(lattice);
    // Walks backwards for the same reason as exact: the look-up lists the last record first.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const LatticeHit* h = *it;
        if (!h) continue;
        // Strict keeps only paths whose last edge ends at the lattice's full length, so words that
        // stop earlier are dropped.
        if (strict && (h->edge_count == 0 || h->edges[h->edge_count - 1]->target->topo != length)) continue;
        chosen.push_back(h);
    }
    if (chosen.empty()) return 0;
    auto* words = static_cast<USR_WORD*>(GR_CALLOC(chosen.size(), sizeof(USR_WORD)));
    if (!words) return 48;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const LatticeHit* h = chosen[i];
        // One chosen hit that is too long fails the whole call; the words already written are
        // given up with the array.
        if (h->too_long) {
            GR_FREE(words);
            return 48;
        }
        USR_WORD& w = words[i];
        unsigned char* p = reinterpret_cast<unsigned char*>(w.word);
        for (int e = 0; e < h->edge_count; ++e) {
            p = sprint_dnode(p, h->edges[e]);
            w.appid[e] = h->edges[e]->appid;
        }
        *p = 0;
        w.length = int32_t(p - reinterpret_cast<unsigned char*>(w.word));
        // Here value holds the summed edge cost, not a part-of-speech number as in the other
        // listings.
        w.value = h->cost;
        w.edge_count = uint16_t(h->edge_count);
        // A hit without edges starts and ends at the node the search began from.
        w.start_node = h->edge_count ? h->edges[0]->source : uint16_t(node);
        w.end_node = h->edge_count ? h->edges[h->edge_count - 1]->target->index : uint16_t(node);
    }
    *out = words;
    *count = int(chosen.size());
    return 0;
}

} // namespace

// The result points into the constant table and must not be freed.
const unsigned char* pos2data(int number) {
    for (const PosRecord& p : kPos)
        if (p.number == number) return p.data;
    return nullptr;
}

int data2pos(const unsigned char* data) {
    for (const PosRecord& p : kPos) {
        bool same = true;
        for (int i = 0; i < 4 && same; ++i) {
            if (p.data[i] != data[i]) same = false;
            // A zero byte in the table's record ends the comparison, as in strncmp. For number 31
            // the third byte is 0, so the fourth is not compared.
            if (p.data[i] == 0) break;
        }
        if (same) return p.number;
    }
    return 0;
}

// Returns 33 for an unknown number. The trie calls report success as nonzero, the reverse of the
// codes here.
int dict_register_word(TP* tp, const char* word, int number) {
    const unsigned char* data = pos2data(number);
    if (!data) return 33;
    // Cleared so that an old errno cannot be taken for the one that turns 34 into 35.
    errno = 0;
    const int ok = tp->trie_info.index_type == 8 ? putl(tp, u(word), data) : putd(tp, u(word), data);
    if (ok) return 0;
    return errno == 0x3003 ? 35 : 34;
}

// The word and the data bytes together name the record, so the same word under another part of
// speech is not the one asked for.
int dict_remove_word(TP* tp, const char* word, int number) {
    const unsigned char* data = pos2data(number);
    if (!data) return 33;
    errno = 0;
    if (delt(tp, u(word), data)) return 0;
    return errno == 0x4000 ? 37 : 36;
}

// out needs room for every hit, as counted by dict_get_wordnum. The first invalid hit stops the
// copy with 48, and entries before it are already filled.
int dict_get_words(TP* tp, const char* word, USR_WORD* out) {
    std::vector<const Hit*> h = exact(tp, word);
    for (size_t i = 0; i < h.size(); ++i) {
        if (!validHit(h[i])) return 48;
        fill(&out[i], h[i]);
    }
    return 0;
}

int dict_get_wordnum(TP* tp, const char* word, int* count) {
    *count = int(exact(tp, word).size());
    return 0;
}

// Goes on past invalid hits and closes the gaps: valid, invalid, valid fills out[0] and out[1] and
// still returns 48.
int dict_get_prefixed_words(TP* tp, const char* prefix, USR_WORD* out) {
    std::vector<const Hit*> h = prefixed(tp, prefix);
    bool bad = false;
    size_t at = 0;
    for (const Hit* x : h) {
        if (!validHit(x)) {
            bad = true;
            continue;
        }
        fill(&out[at++], x);
    }
    return bad ? 48 : 0;
}

int dict_get_prefixed_wordnum(TP* tp, const char* prefix, int* count) {
    *count = int(prefixed(tp, prefix).size());
    return 0;
}

int dict_get_allwords(TP* tp, USR_WORD* out) {
    return allWords(tp, out, nullptr, false);
}

int dict_get_allwordnum(TP* tp, int* count) {
    *count = 0;
    return allWords(tp, nullptr, count, true);
}

int dict_get_words_lattice(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count) {
    return latticeWords(tp, lattice, node, out, count, false);
}

int dict_get_words_lattice_strict(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count) {
    return latticeWords(tp, lattice, node, out, count, true);
}

int dict_backupt(TP* tp, const char* file) {
    FILE* f = std::fopen(file, "wb");
    if (!f) return 38;
    errno = 0;
    const bool ok = backupt(f, tp) == 1;
    // Closing writes out what is still buffered, so a failure here (40) means the backup may be
    // incomplete even though backupt succeeded.
    if (std::fclose(f) != 0) return ok ? 40 : 39;
    return ok ? 0 : 39;
}

// Opens the index read-only just for the dump. Any dict_backupt failure comes back as 39, and it
// takes precedence over a failed close (42).
int dict_backup(const char* index, const char* data, const char* file) {
    TP* tp = opent(index, data, "r");
    if (!tp) return 41;
    const int rc = dict_backupt(tp, file);
    if (closet(tp) != 1 && !rc) return 42;
    return rc ? 39 : 0;
}

int dict_crtid(const char* dataFile, const char* index) {
    // crtctriet takes its settings like a command line. The strings live in this array because
    // argv needs writable pointers that stay valid through the call.
    std::string args[] = {"trcrtid", "-a", "10000", "-p", "m",  "-b",     "1",  "-s", "4",
                          "-c",      "1",  "-M",    "c",  "-d", dataFile, "-i", index};
    char* argv[18];
    for (int i = 0; i < 17; ++i)
        argv[i] = args[i].data();
    argv[17] = nullptr;
    TP* tp = nullptr;
    MPTable* tree = nullptr;
    const int ok = crtctriet(&tp, &tree, 17, argv);
    closet(tp);
    free_mptable(tree);
    return ok == 1 ? 0 : 46;
}

// Rebuilds the index from its own dump: back up, create a new index, rename it over the old one.
// Until the rename the old index is not replaced, and each error path removes the temporary files
// made so far.
int dict_redd(const char* index) {
    const std::string path = index;
    int fd = -1;
    const std::string dump = besideTemp(path, "bin", &fd);
    if (dump.empty()) return 38;
    ::close(fd);
    int rc = dict_backup(index, nullptr, dump.c_str());
    if (rc) {
        unlink(dump.c_str());
        return rc;
    }
    const std::string fresh = besideTemp(path, "new", &fd);
    if (fresh.empty()) {
        unlink(dump.c_str());
        return 46;
    }
    ::close(fd);
    if (dict_crtid(dump.c_str(), fresh.c_str())) {
        unlink(dump.c_str());
        unlink(fresh.c_str());
        return 46;
    }
    if (unlink(dump.c_str()) != 0) {
        unlink(fresh.c_str());
        return 45;
    }
    // The new index replaces the old one in one step, so a kill leaves one of them whole.
    if (std::rename(fresh.c_str(), index) != 0) {
        unlink(fresh.c_str());
        return 47;
    }
    return 0;
}

// With 2 system dictionaries and 1 user dictionary, usrdict_id is 2 and the count 3, so handle 2
// is returned; without a user dictionary 2 < 2 fails and the result is 32.
int qzldict_get_usrdict(TP** out) {
    *out = usrdict_id < dict_count() ? dict_handle(usrdict_id) : nullptr;
    return *out ? 0 : 32;
}

int qzldict_register_word(TP* tp, const char* word, int number) {
    return dict_register_word(tp, word, number);
}
int qzldict_remove_word(TP* tp, const char* word, int number) {
    return dict_remove_word(tp, word, number);
}
int qzldict_get_words(TP* tp, const char* word, USR_WORD* out) {
    return dict_get_words(tp, word, out);
}
int qzldict_get_wordnum(TP* tp, const char* word, int* count) {
    return dict_get_wordnum(tp, word, count);
}
int qzldict_get_prefixed_words(TP* tp, const char* prefix, USR_WORD* out) {
    return dict_get_prefixed_words(tp, prefix, out);
}
int qzldict_get_prefixed_wordnum(TP* tp, const char* prefix, int* count) {
    return dict_get_prefixed_wordnum(tp, prefix, count);
}
int qzldict_get_allwords(TP* tp, USR_WORD* out) {
    return dict_get_allwords(tp, out);
}
int qzldict_get_allwordnum(TP* tp, int* count) {
    return dict_get_allwordnum(tp, count);
}
int qzldict_get_words_lattice(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count) {
    return dict_get_words_lattice(tp, lattice, node, out, count);
}
int qzldict_get_words_lattice_strict(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count) {
    return dict_get_words_lattice_strict(tp, lattice, node, out, count);
}
int qzldict_crtid_empty(const char* index) {
    // The empty word list is the null device.
    return dict_crtid("/dev/null", index);
}
int qzldict_redd(const char* index) {
    return dict_redd(index);
}

} // namespace glyphread::morph
