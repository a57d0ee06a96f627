/*
 * Collects Japanese phrases from compiled gettext catalogues (.mo files), as text to fill pages
 * with. The catalogues of a folder are listed in sorted order, the strings of each are read from
 * its binary tables, and every message is cut into runs of Japanese characters, of which the long
 * enough ones are kept once. When nothing is found, a built-in list of sentences takes their
 * place, so callers get at least some text. The order of files, messages and runs decides the
 * order of the phrases, so a change to any filter here can shift the phrases that follow.
 */
#include "qv/pagegen/PageGen.h"

#include "Catalogue.h"
#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace qv::pagegen {

namespace {

// Used when no Japanese message catalogue is installed: plain sentences in common characters.
const char* const kFallback[] = {
    "今日は朝から雨が降っていたので、駅まで歩いて行きました。",
    "会議の資料は来週の月曜日までに全員に送ってください。",
    "この書類には名前と住所と電話番号を書く欄があります。",
    "新しい計画について、先月の数字を見ながら話し合いました。",
    "時間があれば、図書館で本を借りてから家に帰ります。",
    "請求書の金額は三十日以内にお支払いください。",
    "紙が一枚ずつ送られて、表と裏が順番に読み取られます。",
    "私たちは小さな町の古い店で昼ご飯を食べました。",
    "明日の天気は晴れのち曇りで、夜は少し寒くなるそうです。",
    "質問がある方は、受付の窓口までお気軽にどうぞ。",
};

// Hiragana, katakana, the long vowel mark (0x30FC), the common block of Chinese characters, and
// the Japanese comma and full stop. All else ends a run in appendPhrases, including the middle dot
// (0x30FB), the repetition mark 々 (0x3005), Latin letters, digits and brackets.
bool isJapanese(uint32_t cp) {
    return (cp >= 0x3041 && cp <= 0x3096) || (cp >= 0x30A1 && cp <= 0x30FA) || cp == 0x30FC ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || cp == 0x3001 || cp == 0x3002;
}

// Narrower than isJapanese: the long vowel mark is left out, so it does not count as proof of kana
// in a run.
bool isKana(uint32_t cp) {
    return (cp >= 0x3041 && cp <= 0x3096) || (cp >= 0x30A1 && cp <= 0x30FA);
}

// Copies the bytes because a table in the file need not be aligned for a uint32_t. It does not
// check the range: the caller must know that at + 4 is within data.
uint32_t readU32(const std::string& data, size_t at, bool swap) {
    uint32_t v = 0;
    std::memcpy(&v, data.data() + at, 4);
    return swap ? __builtin_bswap32(v) : v;
}

} // namespace

// The system's catalogues the pages are made from: those the suite's set-up had installed when the
// pages' texts were fixed. A catalogue that a later package brings (a browser's toolkit, for one) is
// not read, so that the generated pages, and the tests built on them, stay the same.
static const std::set<std::string>& systemCatalogues() {
    // Built on the first call and shared afterwards. Names are compared whole and with their case,
    // ending included. Adding or removing one changes the phrases taken from the system folder,
    // and with them the generated pages.
    static const std::set<std::string> names = {"Linux-PAM.mo",
                                                "PackageKit.mo",
                                                "adduser.mo",
                                                "appstream.mo",
                                                "apt.mo",
                                                "at-spi2-core.mo",
                                                "avahi.mo",
                                                "bash.mo",
                                                "bfd.mo",
                                                "binutils.mo",
                                                "coreutils.mo",
                                                "diffutils.mo",
                                                "dpkg.mo",
                                                "elfutils.mo",
                                                "findutils.mo",
                                                "gas.mo",
                                                "gdk-pixbuf.mo",
                                                "gettext-runtime.mo",
                                                "gettext-tools.mo",
                                                "glib20.mo",
                                                "gnucobol.mo",
                                                "gnupg2.mo",
                                                "gold.mo",
                                                "gprof.mo",
                                                "grep.mo",
                                                "gsettings-desktop-schemas.mo",
                                                "gst-plugins-base-1.0.mo",
                                                "gstreamer-1.0.mo",
                                                "gtk20-properties.mo",
                                                "gtk20.mo",
                                                "initdb-15.mo",
                                                "iso_15924.mo",
                                                "iso_3166-1.mo",
                                                "iso_3166-2.mo",
                                                "iso_3166-3.mo",
                                                "iso_3166.mo",
                                                "iso_3166_2.mo",
                                                "iso_4217.mo",
                                                "iso_639-2.mo",
                                                "iso_639-3.mo",
                                                "iso_639.mo",
                                                "iso_639_3.mo",
                                                "ld.mo",
                                                "libapt-pkg6.0.mo",
                                                "libc.mo",
                                                "libexif-12.mo",
                                                "libgphoto2_port-12.mo",
                                                "libidn2.mo",
                                                "libpq5-15.mo",
                                                "libsecret.mo",
                                                "make.mo",
                                                "man-db-gnulib.mo",
                                                "man-db.mo",
                                                "net-tools.mo",
                                                "pg_amcheck-15.mo",
                                                "pg_archivecleanup-15.mo",
                                                "pg_basebackup-15.mo",
                                                "pg_checksums-15.mo",
                                                "pg_config-15.mo",
                                                "pg_controldata-15.mo",
                                                "pg_ctl-15.mo",
                                                "pg_dump-15.mo",
                                                "pg_resetwal-15.mo",
                                                "pg_rewind-15.mo",
                                                "pg_test_fsync-15.mo",
                                                "pg_test_timing-15.mo",
                                                "pg_upgrade-15.mo",
                                                "pg_verifybackup-15.mo",
                                                "pg_waldump-15.mo",
                                                "pgscripts-15.mo",
                                                "plpgsql-15.mo",
                                                "postgres-15.mo",
                                                "psmisc.mo",
                                                "psql-15.mo",
                                                "python-apt.mo",
                                                "sed.mo",
                                                "shadow.mo",
                                                "shared-mime-info.mo",
                                                "software-properties.mo",
                                                "systemd.mo",
                                                "tar.mo",
                                                "wget-gnulib.mo",
                                                "wget.mo",
                                                "xdg-user-dirs.mo",
                                                "xkeyboard-config.mo"};
    return names;
}

// The list of names applies only when folder is spelled exactly like kJapaneseCatalogues; in
// another folder each .mo file is taken. Subfolders are not entered.
std::vector<std::filesystem::path> catalogueFiles(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    const bool system = folder == kJapaneseCatalogues;
    std::error_code ec;
    // With the error code, a missing or unreadable folder gives an empty list instead of an
    // exception, and an error on the way ends the walk but keeps the files found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".mo" &&
            (!system || systemCatalogues().count(it->path().filename().string()) != 0))
            files.push_back(it->path());
    // A directory walk has no fixed order, and japanesePhrases keeps a repeated phrase at its
    // first place, so the order matters.
    std::sort(files.begin(), files.end()); // the same texts in the same order on every run
    return files;
}

// The translations (or the original texts) of one compiled message catalogue (empty when the file is
// not one).
std::vector<std::string> catalogueTexts(const std::filesystem::path& file, bool originals) {
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header fields read below lie within the first 28 bytes. A file that could not be opened
    // has no data and also ends here.
    if (data.size() < 28) return {};
    const uint32_t magic = readU32(data, 0, false);
    // The magic number is read in this machine's byte order. If it comes out reversed, the file
    // was written in the other order, and all later numbers need their bytes swapped.
    const bool swap = magic == 0xde120495u;
    if (!swap && magic != 0x950412deu) return {};
    // Byte 8 holds the number of strings, byte 12 the offset of the table of originals and byte 16
    // that of the translations. Each table entry is a length followed by an offset, 8 bytes
    // together.
    const uint32_t count = readU32(data, 8, swap), table = readU32(data, originals ? 12 : 16, swap);
    // Dividing the room left, instead of multiplying count, avoids overflow, and the first test
    // keeps the subtraction from wrapping. With 1000 bytes and a table at 900, at most 12 entries
    // pass. This check is what allows the unchecked reads in the loop.
    if (table > data.size() || count > (data.size() - table) / 8) return {};
    std::vector<std::string> out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = readU32(data, table + 8 * size_t(i), swap);
        const uint32_t offset = readU32(data, table + 8 * size_t(i) + 4, swap);
        // An entry that points outside the file is skipped alone; the others are still used.
        if (offset > data.size() || length > data.size() - offset) continue;
        // Plural forms are separated by NUL bytes; each is a text of its own.
        const std::string all = data.substr(offset, length);
        for (size_t start = 0; start <= all.size();) {
            // Without a further NUL, find gives npos, which min turns into the end of the text.
            // For "a", NUL, "b" the ends are 1 and 3, then start becomes 4 and the loop stops.
            // Empty pieces are not added.
            const size_t end = std::min(all.find('\0', start), all.size());
            if (end > start) out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    return out;
}

namespace {

// The runs of Japanese characters in a message that read as a phrase: at least six characters, kana
// among them (so that runs of Chinese-only text stay out).
void appendPhrases(const std::string& message, std::vector<std::string>& out, std::set<std::string>& seen) {
    std::string run;
    // Counted in characters, since run.size() would give bytes, three for each of these characters
    // in UTF-8.
    int length = 0;
    bool kana = false;
    auto flush = [&] {
        // The insert comes last in the condition, so that only runs that pass the other tests
        // enter seen. It fails for a phrase already taken, from this message or an earlier one.
        if (length >= 6 && kana && seen.insert(run).second) out.push_back(run);
        run.clear();
        length = 0;
        kana = false;
    };
    for (uint32_t cp : decodeUtf8(message)) {
        // A comma, full stop or long vowel mark may stand inside or at the end of a run but not
        // open it. From "、ファイルを開く" the comma is dropped and the seven characters after it are
        // kept; "PCを開く" leaves only three, too few.
        if (!isJapanese(cp) || (length == 0 && (cp == 0x3001 || cp == 0x3002 || cp == 0x30FC))) {
            flush();
            continue;
        }
        appendUtf8(run, cp);
        ++length;
        kana = kana || isKana(cp);
    }
    // A run that reaches the end of the message has no other character after it to close it.
    flush();
}

} // namespace

std::vector<std::string> japanesePhrases(const std::string& catalogueFolder) {
    std::vector<std::string> phrases;
    // One set for all the files, so a phrase found in several catalogues is kept only from the
    // first.
    std::set<std::string> seen;
    for (const auto& file : catalogueFiles(catalogueFolder))
        for (const std::string& message : catalogueTexts(file, false))
            appendPhrases(message, phrases, seen);
    // Also reached when the folder does not exist or its catalogues hold no fitting run. These
    // sentences do not pass through appendPhrases.
    if (phrases.empty()) phrases.assign(std::begin(kFallback), std::end(kFallback));
    return phrases;
}

// The catalogues are read once, on the first call; later changes to the folder are not seen by the
// running program. The reference stays valid until the program ends.
const std::vector<std::string>& installedJapanesePhrases() {
    static const std::vector<std::string> phrases = japanesePhrases(kJapaneseCatalogues);
    return phrases;
}

} // namespace qv::pagegen
