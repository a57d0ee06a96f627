// The engine loader as its callers load it: a copy of the library in a folder of its own, with its
// settings, the dictionary set and the engine beside it (the real engine, behind a stand-in for the
// page recognition it does not have yet).
#include "ShimEngine.h"
#include "ocrloader/OcrLoader.h"

#include "qv/pagegen/FormPage.h"
#include "qv/pagegen/PageGen.h"
#include "qv/testing/TestEnv.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Real links the engine (a process that has it open already opens it once); RealCopy copies it, so that
// the engine's own folder is the test's.
enum class EngineKind { Shim, Real, RealCopy, None };

// Puts the key and its value on separate lines, each followed by the line end: the pair A, b gives
// A, CR LF, b, CR LF. A test passes another line end to make a profile that the loader cannot
// match.
std::string Profile(const std::vector<std::pair<std::string, std::string>>& pairs, const char* end = "\r\n") {
    std::string s;
    for (const auto& [k, v] : pairs)
        s += k + end + v + end;
    return s;
}

// The start-up tests expect 8 named paths and one bigram call from this list, so adding or
// dropping a pair can change those numbers. The Korean tests write the same pairs under the Korean
// profile's name.
const std::vector<std::pair<std::string, std::string>> kJapanese = {
    {"DICNAME_EVEC_FILE", "evec.bin"},     {"DICNAME_DIST_FILE", "dist.bin"},
    {"DICNAME_DIC_FILE0", "basic.dic"},    {"DICNAME_KANRI_FILE0", "basic.kanri"},
    {"DICNAME_DIC_FILE1", "user1.dic"},    {"DICNAME_KANRI_FILE1", "user1.kanri"},
    {"DICNAME_DIC_FILE2", "user2.dic"},    {"DICNAME_KANRI_FILE2", "user2.kanri"},
    {"DICNAME_BIGRAM_FILE", "bigram.bpr"}, {"DICNAME_MQDF_FILE", "mqdf.bin"},
};

// One loaded copy of the loader with its folder.
class LoaderFolder {
public:
    // Builds the complete folder first and opens the loader last, so that nothing the loader looks
    // for is still missing when its code first runs. The settings are raw plist values by key, and
    // the log map fills the log's own section.
    explicit LoaderFolder(EngineKind engine, const std::map<std::string, std::string>& settings = {},
                          const std::map<std::string, std::string>& log = {}) {
        m_dir = qv::testing::makeTempDir("loader");
        // A copy rather than a link: the dynamic linker recognises a library by its file, so a
        // separate file gives this object its own set of the loader's globals, such as the
        // recogniser, the log and the dump counter.
        fs::copy_file(OCRLOADER_FILE, m_dir + "/libocrloader.so");
        // Whichever engine is chosen, it gets the one name the loader opens. With None the folder
        // simply has no such file.
        if (engine == EngineKind::Shim) fs::copy_file(OCRLOADER_SHIM_ENGINE, m_dir + "/libglyphread.so");
        if (engine == EngineKind::Real) fs::create_symlink(OCRLOADER_REAL_ENGINE, m_dir + "/libglyphread.so");
        if (engine == EngineKind::RealCopy) fs::copy_file(OCRLOADER_REAL_ENGINE, m_dir + "/libglyphread.so");
        fs::create_directory(dicDir());
        // The dictionaries are only linked, but profiles are left out. writeProfile opens its file
        // for writing, and through a link it would overwrite the profile of the shared set.
        for (const auto& e : fs::directory_iterator(OCRLOADER_DICTIONARY_DIR))
            if (e.path().extension() != ".prf")
                fs::create_symlink(e.path(), dicDir() + "/" + e.path().filename().string());
        writeProfile("Dicpath.prf", Profile(kJapanese));
        writeSettings(settings, log);
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test, and
        // RTLD_LOCAL keeps the loader's symbols from other libraries.
        m_handle = dlopen((m_dir + "/libocrloader.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_handle, nullptr) << dlerror();
    }
    ~LoaderFolder() {
        if (m_handle == nullptr) return;
        // Both calls run code of the library, so they must come before dlclose. Unloading is asked
        // for as well as the exit because in one plug-in mode the exit alone keeps the engine
        // started.
        fn<void (*)()>("ocrloader_UnLoadLibrary")();
        fn<int32_t (*)()>("ocrloader_ExitInstance")();
        dlclose(m_handle);
        if (m_held != nullptr) dlclose(m_held);
    }
    // Opens the engine stand-in before the loader does (the loader then finds the same one) and keeps
    // it open, so that its script can be set first and read after the loader closed it.
    ShimEngineScript* holdShim() {
        // Repeated calls reuse the first handle, which keeps the single dlclose in the destructor
        // in balance.
        if (m_held == nullptr) m_held = dlopen((m_dir + "/libglyphread.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_held, nullptr);
        return m_held != nullptr ? reinterpret_cast<ShimEngineScriptFn>(dlsym(m_held, "shimEngineScript"))()
                                 : nullptr;
    }

    std::string dir() const { return m_dir; }
    std::string dicDir() const { return m_dir + "/glyphread-dic"; }
    // Replaces the profile as a whole. The stream is a temporary, so the file is flushed and
    // closed at the end of the statement and the next init reads it complete.
    void writeProfile(const std::string& name, const std::string& text) const {
        std::ofstream(dicDir() + "/" + name, std::ios::binary) << text;
    }
    // Values are inserted without escaping and must be complete plist elements, as Int makes them.
    // The settings are written before the loader is opened; both maps may be empty.
    void writeSettings(const std::map<std::string, std::string>& settings,
                       const std::map<std::string, std::string>& log) const {
        std::ostringstream s;
        s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        // Pointers keep the two maps from being copied into the list. Both sections are written
        // even when they have no keys.
        for (const auto& [section, values] :
             {std::pair{"QUELTOCR_Setting", &settings}, std::pair{"LogKKK", &log}}) {
            s << "<key>" << section << "</key><dict>";
            for (const auto& [k, v] : *values)
                s << "<key>" << k << "</key>" << v;
            s << "</dict>";
        }
        s << "</dict></plist>\n";
        std::ofstream(m_dir + "/ocrloader.plist") << s.str();
    }

    // The caller names the function type, and nothing checks it against the library, so it must
    // match the entry's real signature. A missing entry is reported by name, but the null pointer
    // is still returned.
    template <typename Fn> Fn fn(const char* name) const {
        auto f = reinterpret_cast<Fn>(dlsym(m_handle, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    int32_t init(uint16_t language) const {
        return fn<int32_t (*)(uint16_t)>("ocrloader_InitInstance")(language);
    }
    int32_t exit() const { return fn<int32_t (*)()>("ocrloader_ExitInstance")(); }
    // The engine stand-in's script, once the loader has opened it.
    ShimEngineScript* shim() const {
        // RTLD_NOLOAD opens nothing: it answers null unless the engine is already in the process.
        // That lets a test prove that the loader never opened it.
        void* h = dlopen((m_dir + "/libglyphread.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h == nullptr) return nullptr;
        auto f = reinterpret_cast<ShimEngineScriptFn>(dlsym(h, "shimEngineScript"));
        // Gives back only the reference taken above. The script stays valid as long as the loader
        // or holdShim keeps the library open, so a test that reads it after a failed start needs
        // holdShim.
        dlclose(h);
        return f != nullptr ? f() : nullptr;
    }
    // A parameter set more than once answers its last value, and "(unset)" tells one that was
    // never set from one set to an empty text. The engine must be open, as the script is used
    // without a check.
    std::string param(const std::string& name) const {
        std::string value = "(unset)";
        for (const auto& [k, v] : shim()->params)
            if (k == name) value = v;
        return value;
    }

private:
    std::string m_dir;
    void* m_handle = nullptr;
    void* m_held = nullptr;
};

// Makes the plist element for a whole number, ready for writeSettings.
std::string Int(long long v) {
    return "<integer>" + std::to_string(v) + "</integer>";
}

// A device-independent bitmap: header, palette, rows bottom-up.
struct Dib {
    // One block in the packed layout that the entries take: 40 bytes of header, the palette, then
    // the rows.
    std::vector<uint8_t> bytes;
    // The default of 11811 pixels per metre is 300 dpi, since 11811 times 0.0254 is 299.999. One
    // test relies on the loader turning it back into 300.
    Dib(int32_t width, int32_t height, int depth, int32_t ppm = 11811) {
        // Rows are padded to whole 32-bit words: 40 pixels of 1 bit need (40 + 31) / 32 = 2 words,
        // or 8 bytes, and 200 pixels need 7 words, or 28 bytes.
        const size_t row = size_t((int64_t(width) * depth + 31) / 32) * 4;
        // A 1-bit image gets 8 bytes of palette, an 8-bit image 1024, and a 24-bit image none.
        const size_t palette = depth < 24 ? (size_t(1) << depth) * 4 : 0;
        bytes.assign(40 + palette + row * size_t(height), 0);
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
        h->biSize = 40;
        h->biWidth = width;
        h->biHeight = height;
        h->biPlanes = 1;
        h->biBitCount = WORD(depth);
        h->biSizeImage = uint32_t(row * size_t(height));
        h->biXPelsPerMeter = h->biYPelsPerMeter = ppm;
        if (depth == 8) {
            auto* p = reinterpret_cast<RGBQUAD*>(bytes.data() + 40);
            for (int i = 0; i < 256; ++i)
                p[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
            // Grey value 255 is white in the palette just made, so an 8-bit page starts blank.
            std::memset(bytes.data() + 40 + palette, 255, row * size_t(height));
        }
        if (depth == 1) {
            auto* p = reinterpret_cast<RGBQUAD*>(bytes.data() + 40);
            // Entry 0 becomes white and entry 1 stays black from the zero fill. A new 1-bit page
            // is therefore blank, and a set bit is ink.
            p[0] = {255, 255, 255, 0};
        }
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    // Finds the rows by counting back from the end by the image size in the header: for 40 by 30
    // at 1 bit, 288 - 240 = 48. A test may change other header fields, but must leave biSizeImage
    // alone while it still uses this.
    uint8_t* bits() {
        return bytes.data() + bytes.size() - reinterpret_cast<BITMAPINFOHEADER*>(bytes.data())->biSizeImage;
    }
};

using ExecRecognitionFn = int32_t (*)(const BITMAPINFO*, VUMOOCR_LAYOUT_STRUCTURE**);
using SlctAreaFn = int32_t (*)(const BITMAPINFO*, VUMOOCR_LAYOUT_STRUCTURE**, const VUMOOCR_AREA*);
using FreeFn = int32_t (*)(VUMOOCR_LAYOUT_STRUCTURE*);
using OneAreaFn = int32_t (*)(const BITMAPINFO*, VUMOOCR_LAYOUT_STRUCTURE**, const VUMOOCR_AREA*, int32_t,
                              VUMOOCR_PARAM);
using BinarizeFn = int32_t (*)(const BITMAPINFO*, BITMAPINFO**, const VUMOOCR_AREA*, int32_t);

// XDG_STATE_HOME must be set, since a string cannot be made from a null pointer. A folder that
// does not exist counts as no files, which is the normal state right after ClearLogs.
std::vector<std::string> LogFiles() {
    std::vector<std::string> names;
    const std::string logs = std::string(std::getenv("XDG_STATE_HOME"));
    if (!fs::exists(logs)) return names;
    for (const auto& e : fs::recursive_directory_iterator(logs))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    return names;
}

// Removes the whole state folder, so that files of an earlier loader are not taken for those of
// the current one. A folder that is already gone is no error.
void ClearLogs() {
    fs::remove_all(std::string(std::getenv("XDG_STATE_HOME")));
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the text.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers the first file of that name at any depth, or an empty path. The state folder itself must
// exist, otherwise the iterator throws.
fs::path FindLog(const std::string& name) {
    for (const auto& e : fs::recursive_directory_iterator(std::string(std::getenv("XDG_STATE_HOME"))))
        if (e.path().filename() == name) return e.path();
    return {};
}

} // namespace

// ---- Start-up -------------------------------------------------------------------------------------

TEST(LoaderStart, SecondStartKeepsTheFirstLanguageAndUnsupportedLanguagesMakeNoRecogniser) {
    LoaderFolder f(EngineKind::Shim);
    // The refusal must leave nothing behind, because the same loader is started with a supported
    // language further down.
    EXPECT_EQ(f.init(1033), 0x20006);
    // Nothing was made: the plug-in connection has no recogniser.
    using InitExt = int32_t (*)(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT*);
    const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT plugin{"x", "TNOCR"};
    EXPECT_EQ(f.fn<InitExt>("ocrloader_InitExtOcr")(&plugin), 0x2000E);
    EXPECT_EQ(f.shim(), nullptr) << "the engine was opened for an unsupported language";

    ASSERT_EQ(f.init(1041), 0);
    // The second start answers 0 although it asks for another language. The single start call and
    // the code page still being SHIFT_JIS show that the first recogniser was kept.
    EXPECT_EQ(f.init(1042), 0);
    EXPECT_EQ(f.shim()->startCalls, 1);
    EXPECT_EQ(f.shim()->codePage, "SHIFT_JIS");
    EXPECT_EQ(f.shim()->namedPaths, 8);
    EXPECT_EQ(f.shim()->bigramCalls, 1);
    EXPECT_FALSE(f.shim()->bigramInverse);
}

TEST(LoaderStart, EngineWithoutItsEntriesOrMissingIsNotStarted) {
    // No engine file is placed in the folder, so opening it has to fail.
    LoaderFolder f(EngineKind::None);
    EXPECT_EQ(f.init(1041), 0x2000E);
    // The failed recogniser is gone: the next start-up fails again instead of answering 0.
    EXPECT_EQ(f.init(1041), 0x2000E);
}

TEST(LoaderStart, TheEngineAsBuiltWithPageRecognitionIsStarted) {
    LoaderFolder f(EngineKind::Real);
    EXPECT_EQ(f.init(1041), 0);
}

TEST(LoaderStart, ProfileLinesEndInCarriageReturnAndLineFeed) {
    // LF-only lines lose the last character of every key: no key matches and the engine is started
    // with ten empty paths, its answer passed on.
    LoaderFolder f(EngineKind::Shim);
    // Taken before init, so that the counters can still be read if the loader closes the engine
    // after the failed start.
    ShimEngineScript* script = f.holdShim();
    // With the shorter line end, DICNAME_EVEC_FILE is read as DICNAME_EVEC_FIL, and so on for the
    // other keys.
    f.writeProfile("Dicpath.prf", Profile(kJapanese, "\n"));
    EXPECT_NE(f.init(1041), 0);
    EXPECT_EQ(script->startCalls, 1);
    EXPECT_EQ(script->namedPaths, 0);
    EXPECT_EQ(script->bigramCalls, 0);
}

TEST(LoaderStart, FailedStartUpInOutsidePluginModeLeavesNoRecogniser) {
    LoaderFolder f(EngineKind::Shim, {{"Use_ExtOcr", Int(2)}});
    // The script must outlive the failed start and the unloading below, as its start counter is
    // compared across all of them.
    ShimEngineScript* script = f.holdShim();
    f.writeProfile("Dicpath.prf", Profile(kJapanese, "\n"));
    EXPECT_NE(f.init(1041), 0);
    // Only the profile is mended; the loader stays the same. A recogniser left over from the
    // failure would answer 0 here without a second engine start, which the counter would show.
    f.writeProfile("Dicpath.prf", Profile(kJapanese));
    EXPECT_EQ(f.init(1041), 0);
    EXPECT_EQ(script->startCalls, 2) << "the second start-up did not start the engine";
    EXPECT_EQ(script->namedPaths, 8);
    // In this mode the end leaves the engine to the unloading.
    EXPECT_EQ(f.exit(), 0);
    // Answers 0 with the counter still at 2, so the engine was not started again after the exit.
    EXPECT_EQ(f.init(1041), 0);
    EXPECT_EQ(script->startCalls, 2);
    // Unloading does drop the engine: the next init raises the counter to 3.
    f.fn<void (*)()>("ocrloader_UnLoadLibrary")();
    EXPECT_EQ(f.init(1041), 0);
    EXPECT_EQ(script->startCalls, 3);
}

TEST(LoaderStart, BadProfilesAreRefusedBeforeTheEngineStarts) {
    // The language belongs to the case because the first one asks for 2052 while the folder holds
    // only the Japanese profile. In the second, 297 characters plus CR LF make 299, one more than
    // is read.
    const struct {
        const char* what;
        uint16_t language;
        std::string profile;
    } cases[] = {
        {"no profile for the language", 2052, Profile(kJapanese)},
        {"a line over 298 characters", 1041, Profile({{"DICNAME_EVEC_FILE", std::string(297, 'e')}})},
        {"a key without its value line", 1041, "DICNAME_EVEC_FILE\r\nevec.bin\r\nDICNAME_DIST_FILE\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderFolder f(EngineKind::Shim);
        f.writeProfile("Dicpath.prf", c.profile);
        EXPECT_EQ(f.init(c.language), 0x20004);
        // Asked twice, so that a refused start is seen to leave no recogniser that would answer 0
        // the second time.
        EXPECT_EQ(f.init(c.language), 0x20004);
        // The engine may or may not be open at this point. Either is accepted, as long as it was
        // not started.
        if (ShimEngineScript* s = f.shim()) {
            EXPECT_EQ(s->startCalls, 0);
        }
    }
    // A line of exactly 298 characters with its line end is read.
    LoaderFolder f(EngineKind::Shim);
    // 296 characters plus CR LF make exactly 298, one less than the refused line above. The usual
    // pairs come first so that the start succeeds.
    f.writeProfile("Dicpath.prf",
                   Profile(kJapanese) + Profile({{"DICNAME_PAT_USER1", std::string(296, 'p')}}));
    EXPECT_EQ(f.init(1041), 0);
}

TEST(LoaderStart, KoreanBigramNeedsBothFiles) {
    // The list already names a bigram file, so the first case shows that this file alone leads to
    // no bigram call at all.
    const struct {
        const char* what;
        bool inverse;
        int calls;
    } cases[] = {{"bigram only", false, 0}, {"bigram and inverse", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderFolder f(EngineKind::Shim);
        std::vector<std::pair<std::string, std::string>> korean = kJapanese;
        // The same file stands in for the inverse table; the test looks only at whether the call
        // is made and with which flag.
        if (c.inverse) korean.emplace_back("DICNAME_BIGRAM_INVERSE_FILE", "bigram.bpr");
        f.writeProfile("DicEUCKR.prf", Profile(korean));
        // The generated set is Japanese: the engine's start-up is scripted for this language. The
        // loader opens the same engine file, so it finds the script set.
        ShimEngineScript* script = f.holdShim();
        // Must be set before init, as the start happens inside it.
        script->fakeStart = true;
        EXPECT_EQ(f.init(1042), 0);
        EXPECT_EQ(script->codePage, "EUC_KR");
        EXPECT_EQ(script->bigramCalls, c.calls);
        EXPECT_EQ(script->bigramInverse, c.inverse);
    }
}

TEST(LoaderStart, SettingsReachTheEngine) {
    auto recognise = [](const LoaderFolder& f) {
        Dib page(40, 30, 1);
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        EXPECT_EQ(f.fn<ExecRecognitionFn>("ocrloader_ExecRecognition")(page.info(), &layout), 0);
        f.fn<FreeFn>("ocrloader_FreeRecogResult")(layout);
        return f.shim()->dictionaryType;
    };
    {
        // No settings at all: these values are the loader's defaults.
        LoaderFolder f(EngineKind::Shim);
        ASSERT_EQ(f.init(1041), 0);
        EXPECT_EQ(recognise(f), 0x9FFFFu);
        EXPECT_EQ(f.param("ChangeHalfFullByOrient"), "true");
        EXPECT_EQ(f.param("UseLayoutStructure2OnSegmentColorRecognition"), "true");
        EXPECT_EQ(f.param("BigCharTh"), "100");
        EXPECT_EQ(f.param("DivTouchDistanceTh"), "(unset)"); // the engine keeps its own
    }
    {
        // Each setting differs from its default, so a value that is not passed on shows up. The
        // ASCII mode alone moves the dictionary type from 0x9FFFF to 0xF147F.
        LoaderFolder f(EngineKind::Shim, {{"Mode_Ascii_Code", Int(2)},
                                          {"Th_GigChar", Int(80)},
                                          {"Use_Thread", Int(0)},
                                          {"DivTouchDistanceTh", Int(400)}});
        ASSERT_EQ(f.init(1041), 0);
        EXPECT_EQ(recognise(f), 0xF147Fu);
        EXPECT_EQ(f.param("ChangeHalfFullByOrient"), "false");
        EXPECT_EQ(f.param("BigCharTh"), "80");
        EXPECT_EQ(f.param("DivTouchDistanceTh"), "400");
        EXPECT_EQ(f.param("UseThread"), "false");
    }
    {
        // Korean keeps the engine's own distance.
        LoaderFolder f(EngineKind::Shim, {{"DivTouchDistanceTh", Int(400)}});
        // The Korean start reads this profile name; the Japanese pairs are enough here, as only a
        // parameter is looked at.
        f.writeProfile("DicEUCKR.prf", Profile(kJapanese));
        ASSERT_EQ(f.init(1042), 0);
        EXPECT_EQ(f.param("DivTouchDistanceTh"), "(unset)");
    }
    {
        // A dictionary type given as hexadecimal text wins over the ASCII mode, which would
        // otherwise give 0xF147F as above.
        LoaderFolder f(EngineKind::Shim,
                       {{"Mode_Ascii_Code", Int(2)}, {"DictType_SHIFTJIS", "<string>0x1234</string>"}});
        ASSERT_EQ(f.init(1041), 0);
        EXPECT_EQ(recognise(f), 0x1234u);
    }
}

TEST(LoaderStart, RegionPluginOffIsSetAndAnswersZero) {
    LoaderFolder f(EngineKind::Shim, {{"Use_ExtOcr", Int(0)}});
    ASSERT_EQ(f.init(1041), 0);
    using InitExt = int32_t (*)(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT*);
    const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT plugin{"libExtOCRTNOCR.so", "TNOCR"};
    // The plug-in file is not in the folder. The answer is 0 all the same, because with the
    // setting off the plug-in is not needed.
    EXPECT_EQ(f.fn<InitExt>("ocrloader_InitExtOcr")(&plugin), 0);
    EXPECT_EQ(f.param("RegionRecogByExtOcr"), "false");
    EXPECT_EQ(f.fn<int32_t (*)()>("ocrloader_EndExtOcr")(), 0);
}

// The loader's own plug-in mode: the real engine opens the plug-in the loader names from its own
// folder, and without the file answers its "not found"; a plug-in that does not start leaves the
// setting off, so that the engine reads every area itself.
TEST(LoaderStart, RegionPluginOfTheLoadersOwnIsOpenedBesideTheEngine) {
    using InitExt = int32_t (*)(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT*);
    const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT plugin{"libExtOCRTNOCR.so", "TNOCR"};
    for (const bool placed : {true, false}) {
        SCOPED_TRACE(placed ? "plug-in placed" : "no plug-in");
        // The engine has to be a real copy: it looks for the plug-in in its own folder, and
        // through a link that would be the build's folder instead of this one.
        LoaderFolder f(EngineKind::RealCopy, {{"Use_ExtOcr", Int(1)}});
        if (placed) fs::copy_file(OCRLOADER_REGION_PLUGIN, f.dir() + "/libExtOCRTNOCR.so");
        ASSERT_EQ(f.init(1041), 0);
        EXPECT_EQ(f.fn<InitExt>("ocrloader_InitExtOcr")(&plugin), placed ? 0 : 0x20019);
        // Ending answers 0 even in the round where the plug-in did not start, so a caller need not
        // remember how the start went.
        EXPECT_EQ(f.fn<int32_t (*)()>("ocrloader_EndExtOcr")(), 0);
    }
    // The stand-in engine hands the call to the real engine of the build, which looks beside itself:
    // the setting is on only when the plug-in starts there, and stays off when none does.
    const bool beside = fs::exists(fs::path(OCRLOADER_REAL_ENGINE).parent_path() / "libExtOCRTNOCR.so");
    LoaderFolder shim(EngineKind::Shim, {{"Use_ExtOcr", Int(1)}});
    ASSERT_EQ(shim.init(1041), 0);
    EXPECT_EQ(shim.fn<InitExt>("ocrloader_InitExtOcr")(&plugin) == 0, beside);
    EXPECT_EQ(shim.param("RegionRecogByExtOcr"), beside ? "true" : "false");
    EXPECT_EQ(shim.fn<int32_t (*)()>("ocrloader_EndExtOcr")(), 0);
}

// ---- Entries ----------------------------------------------------------------------------------------

TEST(LoaderEntries, SelectedAreaIsCutOutAndItsResultsMovedToThePage) {
    LoaderFolder f(EngineKind::Shim);
    ASSERT_EQ(f.init(1041), 0);
    // 64 pixels of 1 bit fill rows of exactly 8 bytes, which is the step used in the loop below.
    Dib page(64, 20, 1);
    // Every row: bits 13 to 20 hold 1011 0011, the rest is clear.
    for (int y = 0; y < 20; ++y) {
        uint8_t* row = page.bits() + size_t(y) * 8;
        // The pattern straddles two bytes. Its bits 0 and 2 land on pixels 13 and 15 and make byte
        // 1 equal 0x05; bits 3, 6 and 7 land on 16, 19 and 20 and make byte 2 equal 0x98. A cut
        // that works in whole bytes could not restore 0xB3.
        const uint8_t pattern = 0xB3;
        for (int i = 0; i < 8; ++i)
            if (pattern & (0x80 >> i)) row[(13 + i) / 8] |= uint8_t(0x80 >> ((13 + i) % 8));
    }
    auto slct = f.fn<SlctAreaFn>("ocrloader_ExecRecogSlctArea");
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    // Left and right are equal, so the area is refused although its height is fine.
    const VUMOOCR_AREA flat{13, 4, 13, 10};
    EXPECT_EQ(slct(page.info(), &layout, &flat), 0x20009);
    EXPECT_EQ(layout, nullptr);

    // Both edges belong to the area: 40 - 13 + 1 = 28 pixels wide and 10 - 4 + 1 = 7 high. A row
    // of 28 bits is padded to 4 bytes.
    const VUMOOCR_AREA area{13, 4, 40, 10};
    ASSERT_EQ(slct(page.info(), &layout, &area), 0);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(f.shim()->pageWidth, 28);
    EXPECT_EQ(f.shim()->pageHeight, 7);
    ASSERT_EQ(f.shim()->firstRow.size(), 4u);
    // Page pixel 13 has become the top bit of the first byte. All page rows are alike, so this
    // checks the shift to the left and not which row was taken.
    EXPECT_EQ(f.shim()->firstRow[0], 0xB3);
    EXPECT_EQ(f.shim()->firstRow[1], 0x00);
    const tagCharColor* c = layout->domains[0]->chars[0];
    EXPECT_EQ(c->imageArea.left, 2 + 13);
    EXPECT_EQ(c->imageArea.top, 3 + 4);
    EXPECT_EQ(c->recogArea.right, 9 + 13);
    EXPECT_EQ(layout->domains[0]->area.left, 1 + 13);
    EXPECT_EQ(f.fn<FreeFn>("ocrloader_FreeRecogResult")(layout), 0);
    // The moved layout still belongs to the engine, so its release has to arrive there.
    EXPECT_EQ(f.shim()->engineFrees, 1);
}

TEST(LoaderEntries, BitmapChecksOfTheEntries) {
    LoaderFolder f(EngineKind::Shim);
    ASSERT_EQ(f.init(1041), 0);
    auto binarize = f.fn<BinarizeFn>("ocrloader_ExecBinarize");
    auto oneArea = f.fn<OneAreaFn>("ocrloader_ExecRecogOneArea");
    const VUMOOCR_AREA area{10, 10, 60, 40};
    BITMAPINFO* out = nullptr;
    {
        // 7101 by 7101 is refused while 7100 by 10000 passes below, although that has more pixels.
        // The limit is thus not one on the pixel count.
        Dib big(7101, 7101, 8);
        EXPECT_EQ(binarize(big.info(), &out, &area, 0), 0x20008);
        EXPECT_EQ(out, nullptr);
    }
    {
        Dib tall(7100, 10000, 8);
        EXPECT_EQ(binarize(tall.info(), &out, &area, 0), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->bmiHeader.biBitCount, 1);
        // The area is 51 by 31 pixels with both edges counted; the result is two larger in each
        // direction. Code that reads it must take the size from the header, not from the area.
        EXPECT_EQ(out->bmiHeader.biWidth, 53);
        EXPECT_EQ(out->bmiHeader.biHeight, 33);
        // The bitmap was allocated on the loader's side and goes back through its own release
        // entry.
        EXPECT_EQ(f.fn<int32_t (*)(BITMAPINFO*)>("ocrloader_FreeBinarize")(out), 0);
    }
    VUMOOCR_PARAM param{};
    param.category = 0x9FFFF;
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    // Eight bits are accepted for binarising but refused here, as this entry wants a 1-bit image.
    Dib grey(100, 60, 8);
    EXPECT_EQ(oneArea(grey.info(), &layout, &area, 0, param), 0x20008);
    // A header whose rows do not fit its own image size is refused before a row is read.
    Dib lying(100, 60, 1);
    // Rows of 16 bytes times 6000 would need 96000 bytes, while the header still states 960. Only
    // the height is changed, so the block itself stays as small as it was.
    reinterpret_cast<BITMAPINFOHEADER*>(lying.bytes.data())->biHeight = 6000;
    EXPECT_EQ(oneArea(lying.info(), &layout, &area, 0, param), 0x20008);
    param.mode = 2;
    Dib mono(100, 60, 1);
    EXPECT_EQ(oneArea(mono.info(), &layout, &area, 0, param), 0x2000E);
    // After three refusals the caller's pointer is still null, so there is nothing to release.
    EXPECT_EQ(layout, nullptr);
}

TEST(LoaderEntries, OwnLayoutsAreFreedByTheLoaderAndEngineLayoutsByTheEngine) {
    LoaderFolder f(EngineKind::Shim);
    ASSERT_EQ(f.init(1041), 0);
    // Rows are 28 bytes, the step used below. The bar covers rows 30 to 49 counted from either end
    // of the 80, so the bottom-up order makes no difference, and it lies inside the area.
    Dib mono(200, 80, 1);
    // A black bar in the area, so that the engine reads something or nothing, either way a layout.
    for (int y = 30; y < 50; ++y)
        for (int x = 40; x < 160; ++x)
            mono.bits()[size_t(y) * 28 + x / 8] |= uint8_t(0x80 >> (x % 8));
    VUMOOCR_PARAM param{};
    param.category = 0x9FFFF;
    const VUMOOCR_AREA area{20, 20, 180, 60};
    VUMOOCR_LAYOUT_STRUCTURE* own = nullptr;
    ASSERT_EQ(f.fn<OneAreaFn>("ocrloader_ExecRecogOneArea")(mono.info(), &own, &area, 0, param), 0);
    ASSERT_NE(own, nullptr);
    // This mark on the root tells the loader's own layouts from the engine's. The release entry
    // takes both kinds, and the free counter shows where each one went.
    EXPECT_EQ(own->root->kind, OCRLOADER_OWN_LAYOUT);
    EXPECT_EQ(own->domainCount, 1u);
    EXPECT_EQ(own->domains[0]->charCount, own->charCount);
    EXPECT_EQ(f.fn<FreeFn>("ocrloader_FreeRecogResult")(own), 0);
    EXPECT_EQ(f.shim()->engineFrees, 0);

    VUMOOCR_LAYOUT_STRUCTURE* engine = nullptr;
    ASSERT_EQ(f.fn<ExecRecognitionFn>("ocrloader_ExecRecognition")(mono.info(), &engine), 0);
    // Comes from the default 11811 pixels per metre of the page.
    EXPECT_EQ(f.shim()->pageResolution, 300);
    EXPECT_EQ(f.fn<FreeFn>("ocrloader_FreeRecogResult")(engine), 0);
    EXPECT_EQ(f.shim()->engineFrees, 1);
    // A null layout is answered with an error code and does not reach the engine's counter.
    EXPECT_EQ(f.fn<FreeFn>("ocrloader_FreeRecogResult")(nullptr), 0x20002);
}

TEST(LoaderEntries, EntriesOfTwoThreadsDoNotOverlap) {
    LoaderFolder f(EngineKind::Shim);
    ASSERT_EQ(f.init(1041), 0);
    auto recognise = f.fn<ExecRecognitionFn>("ocrloader_ExecRecognition");
    auto release = f.fn<FreeFn>("ocrloader_FreeRecogResult");
    // Each thread has its own page and its own layouts; the loader and the engine behind it are
    // what they share.
    auto side = [&]() {
        Dib page(48, 32, 1);
        for (int i = 0; i < 25; ++i) {
            VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
            EXPECT_EQ(recognise(page.info(), &layout), 0);
            EXPECT_EQ(release(layout), 0);
        }
    };
    std::thread front(side), back(side);
    front.join();
    back.join();
    // Two threads of 25 rounds each. A lost or doubled call would show in one of the two counters.
    EXPECT_EQ(f.shim()->pageCalls, 50);
    EXPECT_EQ(f.shim()->engineFrees, 50);
}

// One rendered Japanese line at 300 dpi.
std::optional<qv::pagegen::Page> RenderLine(const std::string& text) {
    // At 300 dpi the margin of a quarter inch is 75 pixels and 14 points are about 58 pixels.
    // Tests rely on that margin for a blank corner and for room around the text.
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 1400;
    layout.heightPx = 600;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = 14;
    layout.marginInch = 0.25;
    layout.givenLines = {text};
    return qv::pagegen::render(layout);
}

// A rendered line's 1-bit page (1 = ink, rows top-down) and the box of its first glyph: the run of
// inked columns from the line's left, and the rows they ink.
struct FirstGlyph {
    std::vector<uint8_t> bits;
    int rowBytes = 0;
    VUMOOCR_AREA box{};
    // The result points into bits and owns nothing, so this object must outlive every use of the
    // image. Edges are inclusive, hence the width and height less one.
    VUMOOCR_IMAGE image(const qv::pagegen::Page& page) {
        VUMOOCR_IMAGE i{};
        i.resolution = 300;
        i.rowBytes = uint16_t(rowBytes);
        i.rows = uint16_t(page.height);
        i.bits = bits.data();
        i.area = VUMOOCR_AREA{0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
        return i;
    }
};

// Needs at least one line on the page, and ink in it. Corner 0 is taken as the line's top left and
// corner 2 as its bottom right.
FirstGlyph FirstGlyphOf(const qv::pagegen::Page& page) {
    FirstGlyph g;
    g.bits = page.bits(&g.rowBytes);
    const auto& c = page.lines[0].corners;
    const int left = int(c[0][0]), top = int(c[0][1]), right = int(c[2][0]), bottom = int(c[2][1]);
    auto inked = [&](int x, int y) {
        // The leftmost pixel of a byte is its top bit: x = 10 is tested in byte 1 with the mask
        // 0x20.
        return (g.bits[size_t(y) * size_t(g.rowBytes) + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
    };
    auto columnInked = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (inked(x, y)) return true;
        return false;
    };
    // Skips the blank columns before the text, which leaves x0 on the first column with ink.
    int x0 = left;
    while (x0 < right && !columnInked(x0))
        ++x0;
    int x1 = x0;
    // Stops before the first blank column. A character whose parts stand apart would be boxed by
    // its left part only, so the tests' lines need a first character without such a gap.
    while (x1 < right && columnInked(x1 + 1))
        ++x1;
    // The limits start crossed over, so that the first inked pixel sets both of them.
    int y0 = bottom, y1 = top;
    for (int y = top; y <= bottom; ++y)
        for (int x = x0; x <= x1; ++x)
            if (inked(x, y)) y0 = std::min(y0, y), y1 = std::max(y1, y);
    g.box = VUMOOCR_AREA{uint16_t(x0), uint16_t(y0), uint16_t(x1), uint16_t(y1)};
    return g;
}

TEST(LoaderEntries, OneCharacterAndABinarisedAreaOfARenderedLine) {
    const auto page = RenderLine("日本");
    ASSERT_TRUE(page.has_value());
    ASSERT_FALSE(page->lines.empty());
    LoaderFolder f(EngineKind::Shim);
    ASSERT_EQ(f.init(1041), 0);

    // The first character, in a binary image of the page.
    FirstGlyph glyph = FirstGlyphOf(*page);
    // Refers to the bits inside glyph, which therefore has to stay alive until the call below is
    // done.
    const VUMOOCR_IMAGE image = glyph.image(*page);
    const VUMOOCR_AREA first = glyph.box;
    VUMOOCR_PARAM param{};
    param.category = 0xFFFFF;
    tagCharColor ch{};
    using OneCharFn = int32_t (*)(const VUMOOCR_AREA*, tagCharColor*, VUMOOCR_IMAGE, VUMOOCR_PARAM);
    ASSERT_EQ(f.fn<OneCharFn>("ocrloader_ExecRecogOneChar")(&first, &ch, image, param), 0);
    // What the engine read is its own affair; the record carries its candidates and rectangles.
    EXPECT_NE(ch.code, 0);
    // The character's own rectangle comes back as it was passed in, while recogArea repeats the
    // area of the image, here the whole page.
    EXPECT_EQ(ch.imageArea.left, first.left);
    EXPECT_EQ(ch.imageArea.bottom, first.bottom);
    EXPECT_EQ(ch.recogArea.right, page->width - 1);
    // A character read by itself belongs to no domain, so there is no owner to point to.
    EXPECT_EQ(ch.owner, nullptr);

    // The line's area binarised from an 8-bit copy of the page: ink where the text is, none on white.
    Dib grey(page->width, page->height, 8);
    // The row length of the 8-bit bitmap, rounded up to 4 bytes: 1400 pixels stay 1400.
    const size_t row = size_t(page->width + 3) / 4 * 4;
    // The rendered page runs top-down and the bitmap bottom-up, so page row 0 is copied to the
    // last bitmap row.
    for (int y = 0; y < page->height; ++y)
        std::memcpy(grey.bits() + size_t(page->height - 1 - y) * row,
                    page->grey.data() + size_t(y) * size_t(page->width), size_t(page->width));
    auto binarize = f.fn<BinarizeFn>("ocrloader_ExecBinarize");
    // Counts the ink in the binarised area. The -1 for a missing result satisfies neither of the
    // expectations below, so a failure cannot pass for white paper.
    auto ink = [&](const VUMOOCR_AREA& area) {
        BITMAPINFO* out = nullptr;
        EXPECT_EQ(binarize(grey.info(), &out, &area, 0), 0);
        if (out == nullptr) return -1;
        // Skips the 40-byte header and the two palette entries of 4 bytes each.
        const auto* b = reinterpret_cast<const uint8_t*>(out) + 40 + 8;
        int n = 0;
        // Runs over whole rows with their padding, so the blank area gives 0 only if the padding
        // bits are clear too.
        for (uint32_t i = 0; i < out->bmiHeader.biSizeImage; ++i)
            n += __builtin_popcount(b[i]);
        f.fn<int32_t (*)(BITMAPINFO*)>("ocrloader_FreeBinarize")(out);
        return n;
    };
    const auto& c = page->lines[0].corners;
    EXPECT_GT(ink(VUMOOCR_AREA{uint16_t(c[0][0]), uint16_t(c[0][1]), uint16_t(c[2][0]), uint16_t(c[2][1])}),
              200);
    // Lies entirely within the 75-pixel margin, where nothing is printed.
    EXPECT_EQ(ink(VUMOOCR_AREA{10, 10, 60, 40}), 0);
}

// One character through the real engine: the image's area is the character's cell (its box with a
// margin), within which the engine measures the character; Shift_JIS codes come back.
TEST(LoaderEntries, OneCharacterOfARenderedLineIsReadByTheRealEngine) {
    LoaderFolder f(EngineKind::Real);
    ASSERT_EQ(f.init(1041), 0);
    // The code is that of the line's first character; the second is there so that the line has a
    // neighbour to be kept out of the box.
    const struct {
        const char* line;
        uint16_t code;
    } cases[] = {{"日本", 0x93FA}, {"あい", 0x82A0}, {"アイ", 0x8341}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto page = RenderLine(c.line);
        ASSERT_TRUE(page.has_value());
        ASSERT_FALSE(page->lines.empty());
        FirstGlyph glyph = FirstGlyphOf(*page);
        VUMOOCR_IMAGE image = glyph.image(*page);
        // The coordinates are unsigned, so the box must lie at least this far from the page's left
        // and top edges. The 75-pixel page margin provides for that.
        const int margin = 12;
        image.area = VUMOOCR_AREA{uint16_t(glyph.box.left - margin), uint16_t(glyph.box.top - margin),
                                  uint16_t(glyph.box.right + margin), uint16_t(glyph.box.bottom + margin)};
        VUMOOCR_PARAM param{};
        param.category = 0x0009FFFF;
        tagCharColor ch{};
        using OneCharFn = int32_t (*)(const VUMOOCR_AREA*, tagCharColor*, VUMOOCR_IMAGE, VUMOOCR_PARAM);
        ASSERT_EQ(f.fn<OneCharFn>("ocrloader_ExecRecogOneChar")(&glyph.box, &ch, image, param), 0);
        EXPECT_EQ(ch.code, c.code) << std::hex << ch.code;
    }
}

TEST(LoaderEntries, AColourAreaIsReadByTheEngine) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 1400;
    layout.heightPx = 600;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = 14;
    layout.marginInch = 0.25;
    layout.givenLines = {"日本語の文字を読みます"};
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page.has_value()) << error;
    ASSERT_FALSE(page->lines.empty());
    // Three equal bytes per pixel make a grey page in a colour format. Rows are packed without
    // padding, 1400 * 3 = 4200 bytes each, which is what nLineBytes states below.
    std::vector<uint8_t> rgb(size_t(page->width) * 3 * size_t(page->height));
    for (size_t i = 0; i < page->grey.size(); ++i)
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = page->grey[i];
    // The record only points at the pixels, so rgb has to stay alive through both rounds of the
    // loop.
    KELVAIMG img{};
    img.pData = rgb.data();
    img.nDepth = 24;
    img.nWidth = page->width;
    img.nHeight = page->height;
    img.nLineBytes = page->width * 3;
    img.nImageSize = int32_t(rgb.size());
    img.nXReso = img.nYReso = 300;
    img.nEndX = page->width - 1;
    img.nEndY = page->height - 1;
    const auto& c = page->lines[0].corners;
    // Widened by 12 pixels on each side, so that no stroke touches the edge of the area.
    VUMOOCR_AREA area{uint16_t(c[0][0] - 12), uint16_t(c[0][1] - 12), uint16_t(c[2][0] + 12),
                      uint16_t(c[2][1] + 12)};
    const std::vector<uint16_t> truth = qv::pagegen::cp932Codes(layout.givenLines[0]);
    using ColourFn = int32_t (*)(const KELVAIMG*, const VUMOOCR_AREA*, VUMOOCR_RESULT*);
    using FreeColourFn = int32_t (*)(VUMOOCR_RESULT*);
    // At 300 dpi the area is first brought to 200 dpi when the pixel library lies beside the loader,
    // and read as it is without it.
    for (bool resample : {false, true}) {
        SCOPED_TRACE(resample ? "resampled" : "as scanned");
        LoaderFolder f(EngineKind::Shim);
        // The path leads out of the dictionary folder to the loader's own. The link is made before
        // init, so that it is in place however early the loader looks for it.
        if (resample) fs::create_symlink(OCRLOADER_PIXEL_LIBRARY, f.dicDir() + "/../libpixelopencv.so");
        ASSERT_EQ(f.init(1041), 0);
        VUMOOCR_RESULT result{};
        ASSERT_EQ(f.fn<ColourFn>("ocrloader_ExecRecogOneAreaColor")(&img, &area, &result), 0);
        std::vector<uint16_t> read;
        // Only first candidates count, and only double-byte codes below 0xFFFD. That leaves out
        // separators, single-byte characters and the filler codes.
        for (uint16_t i = 0; i < result.charCount; ++i) {
            const VUMOOCR_CHAR& ch = result.chars[i];
            if (ch.cand[0].code >= 0x8140 && ch.cand[0].code != 0xFFFD && ch.cand[0].code < 0xFFFD)
                read.push_back(ch.cand[0].code);
            // Rectangles are relative to the area and inclusive, so the largest allowed value is
            // the area's width or height less one pixel.
            EXPECT_LE(ch.rect.right, area.right - area.left);
            EXPECT_LE(ch.rect.bottom, area.bottom - area.top);
        }
        size_t found = 0;
        // Asks only whether each expected code occurs somewhere; order and extra characters are
        // not judged.
        for (uint16_t code : truth)
            if (std::find(read.begin(), read.end(), code) != read.end()) ++found;
        // The line has 11 characters, so 8 must be found: 8 * 10 = 80 reaches 77, while 70 does
        // not.
        EXPECT_GE(found * 10, truth.size() * 7) << found << " of " << truth.size() << " characters read";
        EXPECT_EQ(f.fn<FreeColourFn>("ocrloader_FreeRecogOneAreaColor")(&result), 0);
        // The release clears the caller's pointer as well as freeing the characters.
        EXPECT_EQ(result.chars, nullptr);
    }
}

TEST(LoaderEntries, AColourAreaThatCannotBeReadIsAnErrorNotAnEmptySuccess) {
    LoaderFolder f(EngineKind::Shim);
    using ColourFn = int32_t (*)(const KELVAIMG*, const VUMOOCR_AREA*, VUMOOCR_RESULT*);
    auto colour = f.fn<ColourFn>("ocrloader_ExecRecogOneAreaColor");
    // White paper of 200 by 100 pixels: 600 bytes a row, 60000 in all.
    std::vector<uint8_t> rgb(size_t(200) * 3 * 100, 255);
    KELVAIMG img{};
    img.pData = rgb.data();
    img.nDepth = 24;
    img.nWidth = 200;
    img.nHeight = 100;
    img.nLineBytes = 600;
    img.nImageSize = int32_t(rgb.size());
    img.nXReso = img.nYReso = 200;
    const VUMOOCR_AREA inside{10, 10, 100, 50};
    VUMOOCR_RESULT result{};
    // Called before any init, on purpose: the entry must answer with an error when there is no
    // recogniser.
    EXPECT_EQ(colour(&img, &inside, &result), 0x2000E) << "no recogniser";
    ASSERT_EQ(f.init(1041), 0);
    // Starts at column 300 of a page 200 wide, so no part of it is on the page.
    const VUMOOCR_AREA beyond{300, 10, 400, 50};
    EXPECT_EQ(colour(&img, &beyond, &result), 0x20009);
    EXPECT_EQ(result.chars, nullptr);
    // Leaves 50 rows, numbers 0 to 49, while the record still states 100 and the area reaches row
    // 50.
    img.nImageSize = 600 * 50; // rows the record does not hold
    EXPECT_EQ(colour(&img, &inside, &result), 0x20008);
    img.nImageSize = int32_t(rgb.size());
    // The engine finds no text on white paper and says so; the loader passes its answer on.
    EXPECT_NE(colour(&img, &inside, &result), 0);
    // Whatever the engine answered, the result must not claim characters that the caller would
    // then read.
    EXPECT_EQ(result.charCount, 0);
    f.fn<int32_t (*)(VUMOOCR_RESULT*)>("ocrloader_FreeRecogOneAreaColor")(&result);
}

// ---- Log ----------------------------------------------------------------------------------------

TEST(LoaderLog, NothingIsWrittenWithoutALevel) {
    // Comes before the loader is made, so that anything it writes from its loading onwards would
    // be found.
    ClearLogs();
    // Dumps are asked for but no level is given. The level then counts as 0, which stops both the
    // log file and the dump.
    LoaderFolder f(EngineKind::Shim, {}, {{"LogDumpDIBMode", Int(2)}});
    ASSERT_EQ(f.init(1041), 0);
    Dib page(40, 30, 1);
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(f.fn<ExecRecognitionFn>("ocrloader_ExecRecognition")(page.info(), &layout), 0);
    f.fn<FreeFn>("ocrloader_FreeRecogResult")(layout);
    // The first name is read only when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(LogFiles().empty()) << LogFiles().front();
}

// Each Japanese page names in the log what read it besides the engine: the language module's
// dictionary and the region plug-in, or that neither was started.
TEST(LoaderLog, AJapanesePageNamesTheLanguageModuleAndTheRegionPlugin) {
    const struct {
        int useExtOcr;
        bool module;
        const char* line;
    } cases[] = {{1, true, "  language module: tovra.dic, region plug-in: libExtOCRTNOCR.so\n"},
                 {0, false, "  language module: none, region plug-in: off\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ClearLogs();
        LoaderFolder f(EngineKind::Shim, {{"Use_ExtOcr", Int(c.useExtOcr)}}, {{"LogLevel", Int(1)}});
        auto profile = kJapanese;
        // The language dictionary is named by the profile and the plug-in by the settings, so a
        // case has to set up both.
        if (c.module) profile.push_back({"DICNAME_LANG_DIC", "tovra.dic"});
        f.writeProfile("Dicpath.prf", Profile(profile));
        ASSERT_EQ(f.init(1041), 0);
        using InitExt = int32_t (*)(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT*);
        const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT plugin{"libExtOCRTNOCR.so", "TNOCR"};
        ASSERT_EQ(f.fn<InitExt>("ocrloader_InitExtOcr")(&plugin), 0);
        Dib page(40, 30, 1);
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        ASSERT_EQ(f.fn<ExecRecognitionFn>("ocrloader_ExecRecognition")(page.info(), &layout), 0);
        f.fn<FreeFn>("ocrloader_FreeRecogResult")(layout);
        // The log can be read while the loader is still loaded, because each line is written with
        // an open and a close of its own.
        const std::string log = ReadFile(FindLog("ocrloader.log"));
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
}

TEST(LoaderLog, DumpModesNameTheirFiles) {
    // Mode 1 is called twice to show that the second dump replaces the first. Mode 2 is called
    // once, since two calls could fall in different seconds and leave two files.
    const struct {
        int mode;
        int calls;
    } cases[] = {{1, 2}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ClearLogs();
        LoaderFolder f(EngineKind::Shim, {}, {{"LogLevel", Int(3)}, {"LogDumpDIBMode", Int(c.mode)}});
        ASSERT_EQ(f.init(1041), 0);
        Dib page(40, 30, 1);
        for (int i = 0; i < c.calls; ++i) {
            VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
            ASSERT_EQ(f.fn<ExecRecognitionFn>("ocrloader_ExecRecognition")(page.info(), &layout), 0);
            f.fn<FreeFn>("ocrloader_FreeRecogResult")(layout);
        }
        std::vector<std::string> dumps;
        // Searching backwards from position 0 finds the text only at the very start, so this is a
        // test for a prefix.
        for (const std::string& n : LogFiles())
            if (n.rfind("ocrloader_input", 0) == 0) dumps.push_back(n);
        ASSERT_EQ(dumps.size(), 1u);
        if (c.mode == 1) {
            EXPECT_EQ(dumps[0], "ocrloader_input.bmp");
        }
        if (c.mode == 2) {
            // The time of the dump is not known, so only the length of the name is compared.
            EXPECT_EQ(dumps[0].size(), std::string("ocrloader_input_20261230_010203.bmp").size()) << dumps[0];
        }
        const std::string bmp = ReadFile(FindLog(dumps[0]));
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        // File and bitmap headers, two palette entries, and 30 rows of 8 bytes for 40 pixels: 302
        // bytes.
        EXPECT_EQ(bmp.size(), 54u + 8 + 8 * 30);
        const std::string log = ReadFile(FindLog("ocrloader.log"));
        EXPECT_NE(log.find("Start Log : libocrloader.so"), std::string::npos);
        EXPECT_NE(log.find("in: ocrloader_ExecRecognition()"), std::string::npos);
        EXPECT_NE(log.find("out: ocrloader_InitInstance()"), std::string::npos);
    }
}

TEST(LoaderLog, ResultDumpWritesCodesOfTheCurrentLanguage) {
    // The page holds the code 0x82A0 in both cases. For 1041 it is written as its two bytes; for
    // 1042 it falls outside the double-byte range and becomes the mark for an unknown code.
    const struct {
        uint16_t language;
        std::string expected;
    } cases[] = {{1041, "\x82\xA0\n"}, {1042, "<UNKNOWN:82A0>\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ClearLogs();
        LoaderFolder f(EngineKind::Shim, {}, {{"LogLevel", Int(2)}});
        // Read only when the language is 1042; for 1041 it lies there without effect.
        f.writeProfile("DicEUCKR.prf", Profile(kJapanese));
        if (c.language == 1042) {
            // Set before init, because the Japanese dictionaries would not do for a real Korean
            // start.
            f.holdShim()->fakeStart = true;
            ASSERT_EQ(f.init(c.language), 0);
        } else {
            ASSERT_EQ(f.init(c.language), 0);
        }
        Dib page(40, 30, 1);
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        ASSERT_EQ(f.fn<ExecRecognitionFn>("ocrloader_ExecRecognition")(page.info(), &layout), 0);
        f.fn<FreeFn>("ocrloader_FreeRecogResult")(layout);
        // The number is 0 in both rounds because each LoaderFolder opens its own copy of the
        // library, with its own counter.
        const fs::path text = FindLog("OcrResultLog0.txt");
        ASSERT_FALSE(text.empty());
        const std::string dump = ReadFile(text);
        EXPECT_NE(dump.find("Kind=0\n  Area=(1,2)-(38,28)"), std::string::npos) << dump;
        EXPECT_NE(dump.find(c.expected + "\n<DOMAIN_TERM>"), std::string::npos) << dump;
        const std::string xas = ReadFile(FindLog("OcrResultLog0.xas"));
        EXPECT_NE(xas.find("<area left=\"1\" top=\"2\" right=\"38\" bottom=\"28\" attr=\"0\""),
                  std::string::npos)
            << xas;
        EXPECT_NE(xas.find("<char left=\"2\" top=\"3\" right=\"9\" bottom=\"12\""), std::string::npos) << xas;
    }
}
