// crtctriet: builds a trie index file from a word list sorted by key. It runs as a command-line
// tool inside the library: the user dictionary calls it with an argument vector, and the build's
// dictionary generator runs it as a program.
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/ctrie/TrieMessages.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <getopt.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace glyphread::morph {

// What the build read: lines, accepted keys and the bytes of keys and records.
struct MPTable {
    int lines = 0;
    int accepted = 0;
    int64_t keyBytes = 0;
    int64_t dataBytes = 0;
};

void free_mptable(MPTable* tree) {
    delete tree;
}

using namespace trie_detail;

namespace {

struct Options {
    const char* output = nullptr;
    const char* input = nullptr;
    int indexType = 4;
    int keyType = 0; // -c
    bool keyTypeGiven = false;
    unsigned begin = 0, end = 0;
    bool beginGiven = false, endGiven = false;
    char codes = 'f';
    bool onMemory = false;
    int binary = 0; // 0 text, else w
    int dataLength = 0;
    int countField = 1;
    int allocUnit = kAllocUnit;
    int resetUnit = 1000;
    bool resetGiven = false;
    int buildSkip = 1, buildBase = 50, buildResetSkip = 10;
    int storeSkip = 40, storeBase = 1000, storeResetSkip = 1000;
    unsigned cacheHash = 149, cacheUnit = 20;
    bool prohibit = false, compact = false, quiet = false, noWrite = false;
    std::string myVersion;
};

bool parseTriple(const char* s, int* a, int* b, int* c) {
    char tail = 0;
    if (std::sscanf(s, "%d:%d:%d%c", a, b, c, &tail) != 3) return false;
    return *a >= 0 && *b >= 0 && *c >= 0 && *a < *b && *b >= *c;
}

void usage() {
    trieMessage("usage: crtctriet [-i index] [-d data] [-M d|c] [-c 0|1|2] [-B hex] [-E hex] [-C f|k]\n"
                "       [-p m|d] [-t | -b 1|2] [-s length] [-f 1|2] [-a unit] [-x unit] [-F a:b:c]\n"
                "       [-A 40:1000:40] [-G hash:unit] [-N] [-S] [-m text] [-q] [-h] [-v]\n");
}

struct Record {
    std::string key;
    std::string data;
};

void initHeader(TrieInfo& ti, const Options& o) {
    std::memset(&ti, 0, sizeof(ti));
    ti.index_type = uint32_t(o.indexType);
    ti.max_used_tail = 1;
    ti.unit_count = 1000;
    ti.reset_xcheck_start_count_unit = o.resetUnit;
    ti.skip_num = 40;
    ti.base_num = 1000;
    ti.reset_least_skip_flag = 1;
    ti.reset_skip_unit = 1000;
    ti.trie_model = 1;
    ti.xcheck_model = 1;
    ti.reserved0 = 1;
    std::snprintf(ti.version, sizeof(ti.version), "%s", kMajorVersion);
    std::snprintf(ti.minor_version, sizeof(ti.minor_version), "%s", kMinorVersion);
    std::snprintf(ti.rcs_version, sizeof(ti.rcs_version), "%s", "trie_info 496");
    const time_t now = std::time(nullptr);
    ti.date = uint32_t(now);
    if (!o.myVersion.empty()) {
        std::snprintf(ti.my_version, sizeof(ti.my_version), "%s", o.myVersion.c_str());
    } else {
        char when[32];
        struct tm tmv {};
        localtime_r(&now, &tmv);
        std::strftime(when, sizeof(when), "%a %b %e %H:%M:%S %Y\n", &tmv);
        std::snprintf(ti.my_version, sizeof(ti.my_version), "@(#)%s", when);
    }
    ti.alloc_unit = o.allocUnit;
    ti.key_character_type = int16_t(o.keyType == 2 ? 2 : 1);
    ti.data_position = int16_t(o.onMemory ? 1 : 2);
    ti.data_type = int16_t(o.binary ? 1 : 2);
    ti.data_number_field_size = int16_t(o.countField);
    ti.max_data_number = int16_t(o.countField == 2 ? -1 : 255);
    ti.binary_data_field = int16_t(o.binary ? o.binary : 1);
    ti.data_length = int16_t(o.dataLength);
    ti.key_data_sep = 9;
    ti.data_sep = 9;
    ti.conv_table_count = int32_t(o.end - o.begin + 2);
    ti.conv_table_type = int16_t(o.codes == 'k' ? 3 : 2);
    ti.begin_of_character = uint16_t(o.begin);
    ti.end_of_character = uint16_t(o.end);
    ti.cache_unit = o.cacheUnit;
    ti.cache_hash_size = o.cacheHash;
    ti.cput_type = 2;
    ti.format_flags = 4;
    ti.integer_version = kIntegerVersion;
    ti.trie_info_size = sizeof(TrieInfo);
    ti.tp_size = 50408;
}

// Characters a key may hold in a range, for the frequency order.
bool available(unsigned c, const Options& o) {
    if (o.keyType == 2) {
        if (c >= 0xA1A1 && c <= 0xF4A4) return (c <= 0xA8C0) || (c >= 0xB0A0 && c <= 0xCFD3) || (c >= 0xD0A1);
        return true;
    }
    if (o.end <= 0x7F) return c < 0x80 && std::isprint(int(c));
    return (c < 0x80 && std::isprint(int(c))) || (c >= 0xA1 && c <= 0xFE);
}

std::vector<uint16_t> indexCodes(const Options& o, const std::vector<Record>& records) {
    const size_t n = size_t(o.end - o.begin + 1);
    std::vector<uint16_t> table(n + 1, 0);
    if (o.codes == 'k') {
        for (size_t i = 0; i <= n; ++i)
            table[i] = uint16_t(i + 1);
        return table;
    }
    // Entry 0 is the end of key; 1 + (c - begin) the character c.
    std::vector<int64_t> freq(n + 1, 0);
    for (const Record& r : records) {
        ++freq[0];
        const auto* p = reinterpret_cast<const unsigned char*>(r.key.c_str());
        while (*p) {
            unsigned c = *p++;
            if (o.keyType == 2) {
                c = (c << 8) | *p;
                if (*p) ++p;
            }
            ++freq[1 + c - o.begin];
        }
    }
    for (size_t i = 1; i <= n; ++i)
        if (available(unsigned(o.begin + i - 1), o)) ++freq[i];
    std::vector<size_t> order(n + 1);
    for (size_t i = 0; i <= n; ++i)
        order[i] = i;
    // The end of key sorts as code 0, below every character.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return freq[a] > freq[b]; });
    for (size_t i = 0; i <= n; ++i)
        table[order[i]] = uint16_t(i + 1);
    return table;
}

bool readText(FILE* in, const Options& o, std::vector<Record>& out, MPTable& tree, bool& formatError) {
    char line[4096];
    long offset = std::ftell(in);
    std::string prev;
    while (std::fgets(line, sizeof(line), in)) {
        ++tree.lines;
        const long lineStart = offset;
        offset = std::ftell(in);
        char* tab = std::strchr(line, '\t');
        if (!tab) {
            trieMessage("Warning no key data seperator **%s", line);
            formatError = true;
            return false;
        }
        std::string key(line, size_t(tab - line));
        int32_t dataOffset = int32_t(lineStart + (tab - line) + 1);
        std::string data(reinterpret_cast<const char*>(&dataOffset), 4);
        if (!prev.empty() && key < prev) {
            trieMessage("Abnormal key order at %d %s %s skip\n", tree.lines, prev.c_str(), key.c_str());
            continue;
        }
        out.push_back({key, data});
        prev = key;
        if (!o.quiet && tree.lines % 1000 == 0) trieMessage("%05d data pass\r", tree.lines);
    }
    return true;
}

bool readBinary(FILE* in, const Options& o, std::vector<Record>& out, MPTable& tree, bool& formatError) {
    const int w = o.binary;
    std::string prev;
    for (;;) {
        unsigned char lenBytes[2];
        const long start = std::ftell(in);
        size_t got = std::fread(lenBytes, 1, size_t(w), in);
        if (got == 0) return true;
        ++tree.lines;
        int total = w == 2 ? (lenBytes[0] | (lenBytes[1] << 8)) : lenBytes[0];
        std::vector<unsigned char> body(size_t(std::max(total - w, 0)));
        if (got != size_t(w) || total < 2 * w + 1 ||
            std::fread(body.data(), 1, body.size(), in) != body.size()) {
            trieMessage("fread() error\n");
            formatError = true;
            return false;
        }
        const int k = body[0];
        if (1 + k + w > int(body.size())) {
            trieMessage("fread() error\n");
            formatError = true;
            return false;
        }
        const unsigned char* dl = body.data() + 1 + k;
        int d = w == 2 ? (dl[0] | (dl[1] << 8)) : dl[0];
        if (1 + k + w + d != int(body.size())) {
            trieMessage("fread() error\n");
            formatError = true;
            return false;
        }
        std::string key(reinterpret_cast<const char*>(body.data() + 1), size_t(k));
        key.resize(std::strlen(key.c_str()));
        std::string data = o.onMemory ? std::string(reinterpret_cast<const char*>(dl + w), size_t(d))
                                      : std::string(reinterpret_cast<const char*>(&start), 4);
        if (!prev.empty() && key < prev) {
            trieMessage("Abnormal key order at %d %s %s skip\n", tree.lines, prev.c_str(), key.c_str());
            continue;
        }
        out.push_back({key, data});
        prev = key;
        if (!o.quiet && tree.lines % 1000 == 0) trieMessage("%05d data pass\r", tree.lines);
    }
}

int deriveDataLength(FILE* in, int w) {
    unsigned char head[2 + 1 + 255 + 2];
    long start = std::ftell(in);
    size_t got = std::fread(head, 1, sizeof(head), in);
    if (std::fseek(in, start, SEEK_SET) != 0) {
        trieMessage("fseek() error in get_data_field_length()\n"
                    "input may be pipe\n");
        return 0;
    }
    if (got < size_t(w) + 1) return 0;
    int k = head[w];
    if (got < size_t(w + 1 + k + w)) return 0;
    const unsigned char* dl = head + w + 1 + k;
    return w == 2 ? (dl[0] | (dl[1] << 8)) : dl[0];
}

struct Files {
    FILE* in = nullptr;
    bool ownIn = false;
    ~Files() {
        if (ownIn && in) std::fclose(in);
    }
};

int build(TP** result, MPTable** treeOut, int argc, char** argv) {
    Options o;
    Files files;
    optind = 0;
    opterr = 0;
    int ch;
    while ((ch = getopt(argc, argv, "i:d:c:p:s:m:f:C:a:x:b:H:B:E:M:F:A:G:Q:R:JnqNShtvlVHDeP")) != -1) {
        switch (ch) {
        case 'i':
            o.output = optarg;
            break;
        case 'd':
            o.input = optarg;
            files.in = std::fopen(optarg, "rb");
            if (!files.in) {
                trieMessage("cannot open %s[data file]\n", optarg);
                return 0;
            }
            files.ownIn = true;
            break;
        case 'M': {
            char t = char(std::tolower(optarg[0]));
            if (t == 'd')
                o.indexType = 4;
            else if (t == 'c')
                o.indexType = 8;
            else if (t == 'i') {
                trieMessage("no DAG file was given\n");
                return 0;
            } else {
                trieMessage("unknown trie type %s\n", optarg);
                return 0;
            }
            o.myVersion = optarg;
            break;
        }
        case 'c':
            if (optarg[0] < '0' || optarg[0] > '2') {
                trieMessage("unknown optargument for option -c  %s\n", optarg);
                usage();
                return 0;
            }
            o.keyType = optarg[0] - '0';
            o.keyTypeGiven = true;
            break;
        case 'B':
            o.begin = unsigned(std::strtoul(optarg, nullptr, 16));
            o.beginGiven = true;
            break;
        case 'E':
            o.end = unsigned(std::strtoul(optarg, nullptr, 16));
            o.endGiven = true;
            break;
        case 'C':
            if (optarg[0] == 'f' || optarg[0] == 'k')
                o.codes = optarg[0];
            else {
                trieMessage("this option is unavaliable for this compilation\n");
                return 0;
            }
            break;
        case 'p':
            if (optarg[0] == 'm')
                o.onMemory = true;
            else if (optarg[0] == 'd')
                o.onMemory = false;
            else {
                usage();
                return 0;
            }
            break;
        case 't':
            o.binary = 0;
            break;
        case 'b':
            if (optarg[0] == '1' || optarg[0] == '2')
                o.binary = optarg[0] - '0';
            else {
                trieMessage("unknown binary data type %s\n", optarg);
                return 0;
            }
            break;
        case 's':
            o.dataLength = std::atoi(optarg);
            break;
        case 'f':
            if (optarg[0] == '1' || optarg[0] == '2')
                o.countField = optarg[0] - '0';
            else
                usage();
            break;
        case 'a':
            o.allocUnit = std::atoi(optarg);
            if (o.allocUnit < 5120) {
                trieMessage("allocation unit size must be greater than %d\n", 5120);
                return 0;
            }
            break;
        case 'x':
            o.resetUnit = std::atoi(optarg);
            o.resetGiven = true;
            break;
        case 'F': {
            if (!parseTriple(optarg, &o.buildSkip, &o.buildBase, &o.buildResetSkip)) {
                trieMessage("format error or specify error of skip_num:base_num:skip_unit input=%s\n",
                            optarg);
                return 0;
            }
            break;
        }
        case 'A':
            if (!parseTriple(optarg, &o.storeSkip, &o.storeBase, &o.storeResetSkip)) {
                trieMessage("format error or specify error of skip_num:base_num:skip_unit input=%s\n",
                            optarg);
                return 0;
            }
            break;
        case 'G': {
            int a = -1, b = -1;
            char tail = 0;
            if (std::sscanf(optarg, "%d:%d%c", &a, &b, &tail) != 2 || a < 0 || b < 0) {
                trieMessage("format error or specify error of skip_num:base_num:skip_unit input=%s\n",
                            optarg);
                return 0;
            }
            o.cacheHash = unsigned(a);
            o.cacheUnit = unsigned(b);
            break;
        }
        case 'N':
            o.prohibit = true;
            break;
        case 'S':
            o.compact = true;
            break;
        case 'm':
            o.myVersion = std::string(optarg).substr(0, 79);
            break;
        case 'q':
            o.quiet = true;
            break;
        case 'e':
            o.noWrite = true;
            break;
        case 'n':
        case 'l':
        case 'D':
            break;
        case 'h':
            usage();
            return 1;
        case 'v':
        case 'V':
            trieMessage("%s\nmajor   %s\nminior  %s\nint     %d\n", argv[0], kMajorVersion, kMinorVersion,
                        1146883);
            return 0;
        case 'J':
        case 'H':
        case 'Q':
        case 'R':
        case 'P':
            trieMessage("this option is unavaliable for this compilation\n");
            return 0;
        default:
            return 1;
        }
    }

    if (!o.beginGiven) o.begin = o.keyType == 2 ? 0x8100 : 0x20;
    if (!o.endGiven) o.end = o.keyType == 2 ? 0xFCFF : (o.keyType == 0 ? 0x7F : 0xFF);
    if (o.beginGiven || o.endGiven) {
        if (!o.begin || !o.end) {
            trieMessage("begin_code and end_code must not be 0x0\n");
            return 0;
        }
        if (o.begin >= o.end) {
            trieMessage("begin_code(%x) must be smaller than end_code(%x)\n", o.begin, o.end);
            return 0;
        }
        if (o.keyType == 2 && o.end > 0xFFFF) {
            trieMessage("max code range over begin_code(%x) end_code(%x)\n", o.begin, o.end);
            return 0;
        }
        if (o.keyType == 2 && o.end - o.begin > 0xFFFD) {
            trieMessage(
                "Max size over of code conversion table begin_code(%x) end_code(%x), table size=%d table "
                "size max = %d\n",
                o.begin, o.end, int(o.end - o.begin + 2), 0xFFFF);
            return 0;
        }
        if (o.keyType != 2 && o.end > 255) {
            trieMessage("max code range over begin_code(%x) end_code(%x)\n", o.begin, o.end);
            return 0;
        }
    }
    if (!o.binary && o.onMemory) {
        trieMessage("you cannot use -t and -p m option at once\n");
        return 0;
    }
    if (o.indexType == 8 && o.keyType == 2) {
        trieMessage("Compressed Trie with check label is only supported\n"
                    "for one byte character\n");
        return 0;
    }
    if (!files.in) files.in = stdin;
    if (!o.onMemory)
        o.dataLength = 4;
    else if (!o.dataLength) {
        o.dataLength = deriveDataLength(files.in, o.binary);
        if (!o.dataLength) {
            trieMessage("get_data_field_length() error\n");
            return 0;
        }
    }
    if (o.dataLength > kAdrWorkSize) {
        trieMessage("too large data on memory(%d) max=%d\n", o.dataLength, kAdrWorkSize);
        return 0;
    }
    if (!o.output && isatty(STDOUT_FILENO)) {
        trieMessage("output to terminal\n");
        return 0;
    }
    if (!o.resetGiven) o.resetUnit = 1000;

    auto* tree = new MPTable;
    *treeOut = tree;
    if (!o.quiet) trieMessage("create mptree\n");
    std::vector<Record> read;
    bool formatError = false;
    bool ok = o.binary ? readBinary(files.in, o, read, *tree, formatError)
                       : readText(files.in, o, read, *tree, formatError);
    if (!ok) {
        trieMessage("data_format error\n");
        return 0;
    }
    std::vector<Record> records;
    records.reserve(read.size());
    int line = 0;
    for (Record& r : read) {
        ++line;
        if (r.key.empty()) continue;
        if (r.key.size() > 255) continue;
        const auto* k = reinterpret_cast<const unsigned char*>(r.key.c_str());
        if (int bad = _is_key_type_ok(k, o.begin, o.end, o.keyType == 2 ? 2 : 1)) {
            trieMessage("Unpermissible character at line %d %x %s\n", line, unsigned(bad), r.key.c_str());
            continue;
        }
        if (int(r.data.size()) != o.dataLength) {
            trieMessage("Abnormal data set at line %d key %s size %d\n", line, r.key.c_str(),
                        int(r.data.size()));
            continue;
        }
        tree->keyBytes += int64_t(r.key.size());
        tree->dataBytes += int64_t(r.data.size());
        records.push_back(std::move(r));
    }
    tree->accepted = int(records.size());
    if (!o.quiet) {
        trieMessage("create mptree done\n");
        trieMessage("create char->index code convert table\n");
    }
    std::vector<uint16_t> codes = indexCodes(o, records);
    if (!o.quiet) trieMessage("create char->index code convert table done\n");

    TP* tp = newHandle();
    if (!tp) {
        trieMessage("malloc() error for TP\n"
                    "init_tp() error\n");
        return 0;
    }
    TrieInfo& ti = tp->trie_info;
    initHeader(ti, o);
    const int entries = ti.conv_table_count;
    ti.zero_check_init =
        o.keyType == 2 ? (o.codes == 'k' ? int(o.end - o.begin + 6) : 5) : int(o.end - o.begin + 3);
    int64_t cells =
        int64_t(o.allocUnit) + (tree->keyBytes + int64_t(records.size())) * 10 / 7 + (o.end - o.begin) + 5;
    if (cells < entries) cells = entries + 4;
    int64_t tailCap =
        tree->dataBytes + tree->keyBytes + o.allocUnit + int64_t(o.countField) * int64_t(records.size());
    if (o.indexType == 8 && cells > kSmallModelMax) {
        trieMessage("too large index size for SMALL_MODEL\n");
        freeHandle(tp);
        return 0;
    }
    if (o.indexType == 8 && tailCap > kSmallModelMax) {
        trieMessage("too large tail size for SMALL_MODEL\n");
        freeHandle(tp);
        return 0;
    }
    ti.max_index_array = int32_t(cells);
    ti.max_tail_length = int32_t(tailCap);
    tp->index_code_table = static_cast<uint16_t*>(GR_MALLOC(size_t(entries) * 2));
    tp->tail = static_cast<unsigned char*>(GR_CALLOC(size_t(tailCap) + 1, 1));
    if (o.indexType == 8) {
        tp->trie = static_cast<int32_t*>(GR_CALLOC(size_t(cells), 4));
        tp->flags = static_cast<uint8_t*>(GR_CALLOC(size_t(cells), 1));
    } else {
        tp->base_check = static_cast<BaseCheck*>(GR_CALLOC(size_t(cells), 8));
    }
    if (!tp->index_code_table || !tp->tail ||
        (o.indexType == 8 ? (!tp->trie || !tp->flags) : !tp->base_check)) {
        trieMessage(o.indexType == 8 ? "malloc() error for TRIE\n" : "malloc() error for base\n");
        freeHandle(tp);
        return 0;
    }
    std::memcpy(tp->index_code_table, codes.data(), size_t(entries) * 2);
    tp->cells_loaded = int32_t(cells);
    tp->tail_loaded = int32_t(tailCap);
    if (o.indexType == 8) {
        tp->trie[0] = entries + 1;
        tp->trie[1] = 256;
        tp->flags[1] = 1;
    } else {
        tp->base_check[1] = {1, entries + 1};
    }
    ti.max_used_index = entries + 1;
    ti.file_mode = kModeMemory;
    if (o.indexType == 8) {
        ti.skip_num = uint16_t(o.buildSkip);
        ti.base_num = uint16_t(o.buildBase);
        ti.reset_skip_unit = uint16_t(o.buildResetSkip);
    }
    tp->undo = new std::vector<CellChange>();
    tp->tail_dirty = new std::vector<std::pair<int32_t, int32_t>>();
    tp->builder = true;
    buildCodeChars(tp);

    if (!o.quiet)
        trieMessage(o.indexType == 8 ? "convert MPTree -> compressed trie with check label\n"
                                     : "convert MPTree -> Double array\n");
    int count = 0;
    for (const Record& r : records) {
        const auto* k = reinterpret_cast<const unsigned char*>(r.key.c_str());
        const auto* d = reinterpret_cast<const unsigned char*>(r.data.data());
        if (!putd(tp, k, d)) {
            if (errno == 0x8002) {
                trieMessage("too many record for one key %d\n"
                            "max %d over\n",
                            count, int(ti.max_data_number));
            }
            trieMessage(o.indexType == 8 ? "error in mp2single_new()\n" : "error in mp2double_new()\n");
            freeHandle(tp);
            return 0;
        }
        if (!o.quiet && ++count % 1000 == 0) trieMessage("%d data pass\r", count);
    }
    if (!o.quiet)
        trieMessage(o.indexType == 8 ? "convert MPTree -> compressed trie with check label done\n"
                                     : "convert MPTree -> Double array done\n");
    tp->builder = false;
    tp->undo->clear();
    tp->tail_dirty->clear();
    ti.realloc_prohibit_flag = o.prohibit ? 1 : 0;
    ti.skip_num = uint16_t(o.storeSkip);
    ti.base_num = uint16_t(o.storeBase);
    ti.reset_skip_unit = uint16_t(o.storeResetSkip);
    if (o.indexType == 8) ti.reset_xcheck_start_count_unit = o.storeBase;

    if (!o.noWrite) {
        bool written = false;
        if (o.output) {
            // The index appears under its name only when it is whole.
            std::string tmpl = std::string(o.output) + ".XXXXXX";
            int fd = mkstemp(tmpl.data());
            if (fd < 0) {
                trieMessage("cannot open %s[index output file]\n", o.output);
                freeHandle(tp);
                return 0;
            }
            fchmod(fd, 0644);
            FILE* out = fdopen(fd, "wb");
            written = out && _write_trie_index(out, tp, o.compact ? 1 : 0);
            if (out) {
                if (std::fclose(out) != 0) written = false;
            } else {
                ::close(fd);
            }
            if (!written || std::rename(tmpl.c_str(), o.output) != 0) {
                unlink(tmpl.c_str());
                written = false;
            }
        } else {
            written = _write_trie_index(stdout, tp, o.compact ? 1 : 0);
        }
        if (!written) {
            freeHandle(tp);
            return 0;
        }
    }
    trieMessage("Total record %d(%d)\n", tree->lines, tree->accepted);
    trieMessage("creating index done\n");
    ti.realloc_flag = 0;
    ti.file_mode = kModeMemory;
    *result = tp;
    return 1;
}

} // namespace

int crtctriet(TP** result, MPTable** tree, int argc, char** argv) {
    TP* tp = nullptr;
    MPTable* t = nullptr;
    int rc = build(&tp, &t, argc, argv);
    if (result)
        *result = tp;
    else
        freeHandle(tp);
    if (tree)
        *tree = t;
    else
        delete t;
    return rc;
}

} // namespace glyphread::morph
