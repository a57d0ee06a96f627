// Character-bigram models: loading a model file into memory and answering pair probabilities.
#include "Bigram.h"

#include "qv/Paths.h"
#include "qv/plist/Plist.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// loadBigram reads bit 0 to decide whether codes are converted, so the mode must be set before a
// file is loaded.
uint32_t gCharSet = 1;
// -1 means that no language is loaded, which makes the next setBigramLanguage call do a full load.
int32_t g_iLoadedBigramLanguage = -1;
std::string g_szBigramDicPath;

namespace {

BIGRAM_DIC* g_forward = nullptr;
BIGRAM_DIC* g_inverse = nullptr;

// The header is 8 + 8 bytes of text, a 2-byte count at offset 16 and two 8-byte numbers. A
// first-character record is code 2 + log 8 + pair count 2, and a pair record is code 2 + log 8.
constexpr size_t kHeaderSize = 34;
constexpr size_t kFirstRecordSize = 12;
constexpr size_t kPairRecordSize = 10;

// Built from single bytes, so neither the host's byte order nor the alignment of p matters: 34 12
// gives 0x1234.
uint16_t readU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Shifts in an unsigned value from the top byte down; eight bytes of FF become -1.
int64_t readI64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// Reads exactly size bytes or tells why not: 0, or the loader's read-error code.
int32_t readRecord(FILE* f, unsigned char* buffer, size_t size) {
    return std::fread(buffer, 1, size, f) == size ? 0 : kBigramReadError;
}

// Both pointers are reset, so a repeated call deletes null, which does nothing, and lookups answer
// -1.0.
void freeModels() {
    freeBigram(g_forward);
    freeBigram(g_inverse);
    g_forward = nullptr;
    g_inverse = nullptr;
}

// The larger code sorts first, as the comparisons order the tables.
template <typename Entry> bool codeBefore(const Entry& left, const Entry& right) {
    return left.code > right.code;
}

// The binary search relies on the descending order made by codeBefore. In {9, 7, 4} a search for 5
// stops at 4, which differs, and gives null. The returned pointer goes into the table and lasts
// only as long as the model.
template <typename Entry> const Entry* findCode(const std::vector<Entry>& table, uint16_t code) {
    auto it = std::lower_bound(table.begin(), table.end(), code,
                               [](const Entry& e, uint16_t c) { return e.code > c; });
    return it != table.end() && it->code == code ? &*it : nullptr;
}

// A string of the "Common" dictionary of a settings file, cut to the length the library keeps.
std::string commonSetting(const std::string& file, const char* key) {
    // A file that cannot be read, a value of the wrong type and a missing key all give an empty
    // string, which getModulePath takes as "not set".
    const auto root = qv::plist::readFile(file);
    if (!root || !root->isDict()) return {};
    const qv::plist::Value* common = root->find("Common");
    if (common == nullptr || !common->isDict()) return {};
    const qv::plist::Value* value = common->find(key);
    const std::string* text = value != nullptr ? value->asString() : nullptr;
    if (text == nullptr) return {};
    return text->substr(0, std::min(text->size(), kBigramLongestPath));
}

} // namespace

// Undoes the file's scaling: 0 gives 1.0, and -230259 gives about 0.1.
double calcFreq(int64_t scaledLog) {
    return std::exp(static_cast<double>(scaledLog) / 100000.0);
}

uint16_t jis2sjis(uint16_t code) {
    const unsigned row = code >> 8;
    const unsigned cell = code & 0xFF;
    // Two JIS rows share one lead byte, and from row 0x5F on the lead jumps from 0x9F to 0xE0. Odd
    // rows take the lower trail bytes, stepping over 0x7F, and even rows start at 0x9F. So 0x2121
    // becomes 0x8140 and 0x3021 becomes 0x889F.
    const unsigned lead = ((row + 1) >> 1) + (row >= 0x5F ? 0xB0 : 0x70);
    unsigned trail;
    if ((row & 1) == 0)
        trail = cell + 0x7E;
    else
        trail = cell + (cell < 0x60 ? 0x1F : 0x20);
    return static_cast<uint16_t>(((lead & 0xFF) << 8) | (trail & 0xFF));
}

int compareMonogramByCode(const void* left, const void* right) {
    const auto* l = static_cast<const MONOGRAM_ENTRY*>(left);
    const auto* r = static_cast<const MONOGRAM_ENTRY*>(right);
    return l->code > r->code ? -1 : l->code < r->code ? 1 : 0;
}

int compareUnigramByCode(const void* left, const void* right) {
    const auto* l = static_cast<const UNIGRAM_ENTRY*>(left);
    const auto* r = static_cast<const UNIGRAM_ENTRY*>(right);
    return l->code > r->code ? -1 : l->code < r->code ? 1 : 0;
}

void freeBigram(BIGRAM_DIC* model) {
    delete model;
}

// Returns a model the caller must release with freeBigram, or null with the reason in *error;
// error itself may be null. The local owners close the file and drop a half-built model on every
// early return.
BIGRAM_DIC* loadBigram(const char* path, int32_t* error) {
    int32_t ignored = 0;
    int32_t& err = error != nullptr ? *error : ignored;
    err = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> f(path != nullptr ? std::fopen(path, "rb") : nullptr, &std::fclose);
    if (!f) {
        err = kBigramCannotOpen;
        return nullptr;
    }
    // Every count is checked against what is left of the file before anything is allocated for it.
    struct stat st {};
    if (fstat(fileno(f.get()), &st) != 0) {
        err = kBigramReadError;
        return nullptr;
    }
    uint64_t left = static_cast<uint64_t>(st.st_size);

    unsigned char header[kHeaderSize];
    const size_t got = std::fread(header, 1, kHeaderSize, f.get());
    if (got != kHeaderSize) {
        // A file that is merely too short counts as a bad header; only a real I/O failure is a
        // read error.
        err = std::ferror(f.get()) ? kBigramReadError : kBigramBadHeader;
        return nullptr;
    }
    if (std::memcmp(header + 8, "bpr_ver", 7) != 0) {
        err = kBigramBadHeader;
        return nullptr;
    }
    // The minimum keeps the unsigned subtraction from wrapping if the reported size is smaller
    // than the bytes already read.
    left -= std::min<uint64_t>(left, kHeaderSize);

    const bool japanese = (gCharSet & 1) != 0;
    auto code = [japanese](uint16_t c) { return japanese ? jis2sjis(c) : c; };
    std::unique_ptr<BIGRAM_DIC> model(new (std::nothrow) BIGRAM_DIC{});
    if (!model) {
        err = kBigramOutOfMemory;
        return nullptr;
    }
    std::memcpy(model->header, header, sizeof(model->header));
    model->count = readU16(header + 16);
    // Only a lower bound, since the pairs come on top: 1000 first characters need at least 12000
    // bytes.
    if (left < uint64_t{model->count} * kFirstRecordSize) {
        err = kBigramReadError;
        return nullptr;
    }
    try {
        model->entries.resize(model->count);
        std::vector<unsigned char> pairs;
        for (MONOGRAM_ENTRY& entry : model->entries) {
            unsigned char record[kFirstRecordSize];
            if ((err = readRecord(f.get(), record, sizeof(record))) != 0) return nullptr;
            left -= kFirstRecordSize;
            entry.code = code(readU16(record));
            entry.probability = calcFreq(readI64(record + 2));
            entry.count = readU16(record + 10);
            const uint64_t bytes = uint64_t{entry.count} * kPairRecordSize;
            // left has shrunk with each read, so the pair count is held against what really
            // remains: 65535 pairs need 655350 bytes. A count of 0 passes, and the read of 0 bytes
            // below succeeds.
            if (left < bytes) {
                err = kBigramReadError;
                return nullptr;
            }
            pairs.resize(bytes);
            if ((err = readRecord(f.get(), pairs.data(), pairs.size())) != 0) return nullptr;
            left -= bytes;
            entry.pairs.resize(entry.count);
            for (size_t i = 0; i < entry.count; ++i) {
                const unsigned char* p = pairs.data() + i * kPairRecordSize;
                entry.pairs[i] = {code(readU16(p)), calcFreq(readI64(p + 2))};
            }
            // Sorted after the conversion, because lookups compare the converted codes.
            std::sort(entry.pairs.begin(), entry.pairs.end(), codeBefore<UNIGRAM_ENTRY>);
        }
    } catch (const std::bad_alloc&) {
        err = kBigramOutOfMemory;
        return nullptr;
    }
    std::sort(model->entries.begin(), model->entries.end(), codeBefore<MONOGRAM_ENTRY>);
    return model.release();
}

double getBigramProbabilityCore(uint32_t first, uint32_t second, const BIGRAM_DIC* model) {
    if (model == nullptr) return -1.0;
    // The cast drops the high bits, so 0x18140 is looked up as 0x8140. The second search runs only
    // in the pairs of the entry found here.
    const MONOGRAM_ENTRY* entry = findCode(model->entries, static_cast<uint16_t>(first));
    if (entry == nullptr) return 0.0;
    const UNIGRAM_ENTRY* pair = findCode(entry->pairs, static_cast<uint16_t>(second));
    return pair != nullptr ? pair->probability : 0.0;
}

// The mode decides which paths must be given and which must be null. These checks come before
// anything is freed, so a refused call leaves the loaded models as they were. Modes 2 and 4
// succeed without loading anything.
int32_t vumo_ocr_init_bigram2(const char* forward, const char* inverse, const char* reserved) {
    if (gCharSet & 1) {
        if (forward == nullptr) return kBigramPathMissing;
        if (inverse != nullptr || reserved != nullptr) return kBigramPathNotTaken;
    } else if (gCharSet & (2 | 4)) {
        if (forward != nullptr || inverse != nullptr || reserved != nullptr) return kBigramPathNotTaken;
        return 0;
    } else if (gCharSet & 8) {
        if (forward == nullptr || inverse == nullptr) return kBigramPathMissing;
        if (reserved != nullptr) return kBigramPathNotTaken;
    } else if ((gCharSet & 0x10) == 0) {
        return kBigramUnknownMode;
    }
    int32_t err = 0;
    // Only mode 0x10 can get here without a forward path, and then the forward model already
    // loaded stays.
    if ((gCharSet & 8) != 0 || forward != nullptr) {
        freeModels();
        g_forward = loadBigram(forward, &err);
        if (err != 0) {
            freeModels();
            return err;
        }
    }
    if (inverse != nullptr) {
        // After a forward load this is already null; it matters when mode 0x10 replaces the
        // inverse model alone.
        freeBigram(g_inverse);
        g_inverse = loadBigram(inverse, &err);
        if (err != 0) {
            // The forward model goes too, so a failed call never leaves half of a pair behind.
            freeModels();
            return err;
        }
    }
    return 0;
}

std::string bigramLibraryFolder() {
    std::string folder = qv::paths::resourceDir("KELVABIGRM");
    if (folder.empty()) return {};
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string getModulePath() {
    const std::string library = bigramLibraryFolder();
    // A folder that cannot be held keeps the previous one.
    if (library.empty() || library.size() > kBigramLongestPath) return g_szBigramDicPath;
    // The relative setting wins over the absolute one, and without either the library's own folder
    // is used. With library "/a/", a relative value "dic" gives "/a/dic/".
    const std::string settings = library + "RAVOda.plist";
    std::string folder;
    if (const std::string relative = commonSetting(settings, "TNOCREngineRelativePath"); !relative.empty())
        folder = library + relative;
    else if (std::string absolute = commonSetting(settings, "TNOCREnginePath"); !absolute.empty())
        folder = std::move(absolute);
    else
        folder = library;
    // folder cannot be empty here: each choice is either a non-empty setting or starts with the
    // non-empty library path.
    if (folder.back() != '/') folder.push_back('/');
    // The added slash counts towards the limit. A path that is too long is stored as empty, which
    // setBigramLanguage reports as -1.
    g_szBigramDicPath = folder.size() <= kBigramLongestPath ? folder : std::string();
    return g_szBigramDicPath;
}

// Reason 1 loads Korean and reason 0 frees the models. The result is true even if the load fails.
bool DllMain(void* /*module*/, uint32_t reason, void* /*reserved*/) {
    if (reason == 1)
        setBigramLanguage(2);
    else if (reason == 0)
        vumo_ocr_end_bigram2();
    return true;
}

extern "C" {

// Selecting the loaded language again returns at once without reading any file. An unknown
// language is refused before the mode or the models are touched, so the current ones keep
// answering.
int32_t setBigramLanguage(int32_t language) {
    if (language == g_iLoadedBigramLanguage) return 0;
    getModulePath();
    if (g_szBigramDicPath.empty()) return -1;
    std::string forward, inverse;
    uint32_t mode = 0;
    if (language == 2) {
        forward = g_szBigramDicPath + "DICKR/bigramkr.bpr";
        inverse = g_szBigramDicPath + "DICKR/invbigramkr.bpr";
        mode = 8;
    } else if (language == 1) {
        forward = g_szBigramDicPath + "DIC/bigram41.bpr";
        mode = 1;
    } else {
        return -1;
    }
    // The mode has to change before the load, as both the path checks and the code conversion
    // depend on it.
    gCharSet = mode;
    freeModels();
    // Cleared before the load and set only after success, so a failure from here on leaves no
    // language and the next call tries again.
    g_iLoadedBigramLanguage = -1;
    if (forward.size() > kBigramLongestPath || inverse.size() > kBigramLongestPath) return -1;
    // Japanese has no inverse file, and mode 1 refuses any non-null inverse path, so the empty
    // string is passed as null.
    if (vumo_ocr_init_bigram2(forward.c_str(), inverse.empty() ? nullptr : inverse.c_str(), nullptr) != 0)
        return -1;
    g_iLoadedBigramLanguage = language;
    return 0;
}

double getBigramProbability(uint32_t first, uint32_t second) {
    return getBigramProbabilityCore(first, second, g_forward);
}

// The arguments are passed on unswapped: `first` is the code searched in the outer table. With
// Japanese loaded there is no inverse model and the answer is -1.0.
double getInvBigramProbability(uint32_t first, uint32_t second) {
    return getBigramProbabilityCore(first, second, g_inverse);
}

int32_t vumo_ocr_end_bigram2() {
    freeModels();
    // Forgetting the language makes the next selection load again instead of answering with no model.
    g_iLoadedBigramLanguage = -1;
    return 0;
}

} // extern "C"
