// Readings of Japanese company names: the longest listed pieces, one segment at a time.
#include "JpCom.h"

#include "Kana.h"
#include "qv/Paths.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Builds the reading of a Japanese company name by cutting the name into the longest pieces listed
// in an SQLite table. The exported search creates the shared instance on first use, lets
// searchCompanyYomi collect the reading through one executeSQLite lookup per candidate piece, then
// widens the result and hands out a calloc copy. Names are UTF-16 while the table is queried in
// UTF-8, so utf8 and utf16 convert on the way in and out. The instance, its connection and its
// single prepared statement are shared, so calls must not overlap.
std::unique_ptr<NMJpComYomi> g_ComYomi;

// Counted in UTF-16 units before trimming, so leading blanks use up part of it.
constexpr size_t kLongestName = 128;

bool isWhite(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u3000' || c == u'\u0085' ||
           c == u'\u2028' || c == u'\u000B' || c == u'\u000C' || c == u'\u00A0';
}

std::u16string trimmed(std::u16string text, bool (*drop)(char16_t)) {
    size_t first = 0, last = text.size();
    while (first < last && drop(text[first]))
        ++first;
    while (last > first && drop(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A surrogate pair is joined first, because UTF-8 encodes the whole code point: D842 DFB7
        // becomes 0x20BB7 and takes four bytes. An unpaired half falls through to the three-byte
        // form.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string utf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length n, and 0x7F >> n keeps its payload bits, for
        // example 0x0F for n = 3. A stray continuation byte counts as a single unit, and a
        // sequence cut off by the end of the text uses the bytes it has.
        const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        uint32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + k < text.size(); ++k)
            c = (c << 6) | (text[i + k] & 0x3F);
        i += n;
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

} // namespace

NMJpComYomi::NMJpComYomi() {
    loadDBYomi();
}

NMJpComYomi::~NMJpComYomi() {
    sqlite3_finalize(_lookup);
    if (_dbYomi != nullptr) sqlite3_close(_dbYomi);
}

void NMJpComYomi::loadDBYomi() {
    // A connection already open is replaced, with its prepared lookup.
    sqlite3_finalize(_lookup);
    _lookup = nullptr;
    // SQLite refuses to close a connection that still has a live statement, so the lookup has to
    // be finalized first.
    if (_dbYomi != nullptr) sqlite3_close(_dbYomi);
    _dbYomi = nullptr;
    std::string folder = qv::paths::resourceDir("NMlibJpCom");
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::string path = folder + "/yomi_sys.dic";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "NMlibJpCom.dylib: dic file not exist.\n");
        return;
    }
    if (sqlite3_open_v2(path.c_str(), &_dbYomi, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open normally still yields a handle that has to be closed. The null stored
        // afterwards is what later calls test for.
        sqlite3_close(_dbYomi);
        _dbYomi = nullptr;
        std::fprintf(stderr, "NMlibJpCom.dylib: dic file open failed.\n");
    }
}

bool NMJpComYomi::executeSQLite(const std::u16string& piece, std::u16string& reading) {
    if (_dbYomi == nullptr) return false;
    // Prepared at the first lookup; after a failure the pointer stays null, so the next call tries
    // again.
    if (_lookup == nullptr && sqlite3_prepare_v2(_dbYomi, "SELECT yomi FROM comNames WHERE moji = ?", -1,
                                                 &_lookup, nullptr) != SQLITE_OK) {
        _lookup = nullptr;
        return false;
    }
    const std::string key = utf8(piece);
    sqlite3_bind_text(_lookup, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(_lookup) == SQLITE_ROW) {
        // The column text belongs to the statement and dies with the reset below, so it is
        // converted here. A NULL column counts as found, with an empty reading.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_lookup, 0));
        reading = utf16(text != nullptr ? text : "");
        found = true;
    }
    sqlite3_reset(_lookup);
    sqlite3_clear_bindings(_lookup);
    return found;
}

int NMJpComYomi::searchCompanyYomi(const std::u16string& name, std::u16string& reading) {
    if (name.empty()) return -50;
    if (_dbYomi == nullptr) return -1;
    std::u16string text = name.substr(0, kLongestName);
    text = trimmed(text, isWhite);
    text = trimmed(text, [](char16_t c) { return c == u'\uFF0A'; });
    // The second blank trim removes blanks that stood between the asterisks and the name.
    text = trimmed(text, isWhite);
    reading.clear();
    // Each round removes at least one unit, since the first one is either copied, found or ends
    // the search with -2; this keeps the loop finite.
    while (!text.empty()) {
        std::u16string key, segment;
        size_t covered = 0;
        // A miss after the first unit does not stop the scan, because a longer piece may still be
        // listed. If only the prefixes of 1 and 4 units are listed, the scan passes the misses at
        // 2 and 3 and covers 4.
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c <= 0x00FE || c == u'\u3000') {
                // Such a character is copied only when it directly follows the covered part.
                // Otherwise the units in between start the next round and it is met again later.
                if (i == covered) {
                    segment.push_back(c == u'\u3000' ? u' ' : c);
                    covered = i + 1;
                }
                break;
            }
            key.push_back(c);
            std::u16string piece;
            if (executeSQLite(key, piece)) {
                segment = piece;
                covered = key.size();
            } else if (i == 0) {
                reading.clear();
                return -2;
            }
        }
        reading += segment;
        text.erase(0, covered);
    }
    return 0;
}

extern "C" {

int initLibrary() {
    g_ComYomi.reset();
    // A database that cannot be opened does not fail this call; searches then return -1.
    g_ComYomi.reset(new (std::nothrow) NMJpComYomi);
    return g_ComYomi ? 0 : -41;
}

int freeLibrary() {
    g_ComYomi.reset();
    return 0;
}

int convertDBC2SBC(const char16_t* in, char16_t* out) {
    return widenKatakana(in, out, 256);
}

int cname_search_cname2cyomi(const char16_t* name, char16_t** reading) {
    if (name == nullptr || reading == nullptr) return -50;
    if (!g_ComYomi)
        if (const int rc = initLibrary(); rc != 0) return rc;
    std::u16string result;
    const int rc = g_ComYomi->searchCompanyYomi(name, result);
    // A name of blanks alone gives 0 here and leaves the caller's pointer unset.
    if (rc != 0 || result.empty()) return rc;
    std::u16string in = result.substr(0, 256);
    // One unit more than the 256 converted, all zero, so the result stays terminated.
    std::unique_ptr<char16_t[]> out(new (std::nothrow) char16_t[257]());
    if (!out) return -108;
    convertDBC2SBC(in.c_str(), out.get());
    size_t n = 0;
    while (n < 256 && out[n] != 0)
        ++n;
    auto* copy = static_cast<char16_t*>(std::calloc(n + 1, sizeof(char16_t)));
    if (copy == nullptr) return -108;
    std::memcpy(copy, out.get(), n * sizeof(char16_t));
    *reading = copy;
    return 0;
}

} // extern "C"
