// The outside OCR runtime of the wrapper, over Tesseract 5: page and zone recognition into the
// runtime's output records, and their release; business cards read field by field from the page's
// lines, and receipts and printed dates likewise. Document conversion is answered as not supported.
#include "CardRules.h"
#include "ReceiptRules.h"
#include "ocrhub/OutsideRuntime.h"
#include "qv/TestSwitches.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#define OPQV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum : int32_t {
    kOk = 0,
    kNoData = 1, // no recognition data for a language
    kBadImage = 2,
    kNotSupported = 3,
    kNotStarted = 4,
    kFailed = 5,
};

constexpr size_t kMaxLineChars = 256;

// Guards the data path, the started flag, the idle engines and the counts below; a recognition holds
// it only to take an engine and to hand it back, so that recognitions on several threads run side by
// side.
std::mutex g_lock;
std::string g_dataPath;
bool g_started = false;
// The idle engines of each language set: an engine serves one recognition at a time, so a set read on
// two threads at once has two. Made on first use and kept.
// Never destroyed: an engine ended at the process's exit may find the library's own caches gone.
auto& g_idle = *new std::multimap<std::string, std::unique_ptr<tesseract::TessBaseAPI>>;
// The engines of each set that exist or are being made, and of those the ones being made ahead of
// the pages that will read with them (OPQV_PrepareEngines); an engine that comes ready is told.
auto& g_engines = *new std::map<std::string, int>;
auto& g_making = *new std::map<std::string, int>;
auto& g_engineReady = *new std::condition_variable;
// The idle layout engines of each set (Engine::takeForLayout), kept as the reading ones are.
auto& g_layoutIdle = *new std::multimap<std::string, std::unique_ptr<tesseract::TessBaseAPI>>;

// The engine's images are taken with every page of their memory written. The image library leaves
// a new image's memory as it comes and first reads the last word of every row: in fresh memory that
// maps each page to the shared page of zeros, which is then replaced at the row's write, and every
// replacement interrupts all the processors the program's other threads run on (the engine's and
// the other side's) to forget the old mapping. A page written first is mapped once, as it is written.
void* writtenImageData(size_t bytes) {
    static const size_t pageBytes = size_t(::sysconf(_SC_PAGESIZE));
    auto* data = static_cast<volatile unsigned char*>(std::malloc(bytes));
    if (data != nullptr && bytes > 0) {
        for (size_t at = 0; at < bytes; at += pageBytes)
            data[at] = 0;
        data[bytes - 1] = 0; // the last page, where the block does not start on a page
    }
    return const_cast<unsigned char*>(data);
}
const bool g_imagesWritten = [] {
    setPixMemoryManager(writtenImageData, std::free);
    return true;
}();

OPQV_Status Status(int32_t code, const wchar_t* message) {
    return OPQV_Status{code, 0, message};
}

// The runtime's language codes, as the wrapper hands them over, and the recognition data of each.
const char* DataName(int32_t code) {
    switch (code) {
    case 0:
        return "eng";
    case 1:
        return "deu";
    case 2:
        return "fra";
    case 13:
        return "ita";
    case 10:
        return "spa";
    case 36:
        return "rus";
    case 45:
        return "por";
    case 119:
        return "jpn";
    case 120:
        return "chi_sim";
    case 121:
        return "chi_tra";
    case 122:
        return "kor";
    default:
        return nullptr;
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FindDataPath() {
    if (const char* p = std::getenv("TESSDATA_PREFIX"); p != nullptr && *p != '\0') return p;
    for (const char* p : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                          "/usr/share/tessdata"})
        if (FileExists(std::string(p) + "/eng.traineddata")) return p;
    return {};
}

// The data for columns set top to bottom, where a script has them: a page of the language may be set
// either way, and the layout analysis hands each block to the data of its direction.
const char* VerticalDataName(const std::string& name) {
    if (name == "jpn") return "jpn_vert";
    if (name == "chi_sim") return "chi_sim_vert";
    if (name == "chi_tra") return "chi_tra_vert";
    if (name == "kor") return "kor_vert";
    return nullptr;
}

// "eng+deu" for the codes, or empty when one has no data; with `columns`, the data for columns of each
// language that has them too.
std::string LanguageSet(const std::string& dataPath, const int32_t* codes, int32_t count, bool columns) {
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (int32_t i = 0; codes != nullptr && i < count; ++i) {
        const char* name = DataName(codes[i]);
        if (name == nullptr || !FileExists(dataPath + "/" + name + ".traineddata")) return {};
        add(name);
    }
    // The vertical data after every horizontal one, so that the first language stays the page's own.
    for (size_t i = 0, n = columns ? names.size() : 0; i < n; ++i)
        if (const char* vertical = VerticalDataName(names[i]);
            vertical != nullptr && FileExists(dataPath + "/" + vertical + ".traineddata"))
            add(vertical);
    std::string set;
    for (const std::string& name : names)
        set += (set.empty() ? "" : "+") + name;
    return set.empty() ? std::string("eng") : set;
}

// Recognitions run side by side only while they read with the same recognition data: Tesseract keeps
// some of its settings process-wide, and an engine of other data reading at the same moment changes
// a page's text (a letter's case, say). A recognition of other data waits until those running end.
class DataGate {
public:
    explicit DataGate(const std::string& languages) {
        std::unique_lock<std::mutex> l(lock_);
        free_.wait(l, [&] { return running_ == 0 || languages_ == languages; });
        languages_ = languages;
        ++running_;
    }
    DataGate(const DataGate&) = delete;
    DataGate& operator=(const DataGate&) = delete;
    ~DataGate() {
        std::lock_guard<std::mutex> g(lock_);
        if (--running_ == 0) free_.notify_all();
    }

private:
    static inline std::mutex lock_;
    static inline std::condition_variable free_;
    static inline std::string languages_;
    static inline int running_ = 0;
};

// An engine of one language set, taken from the idle ones or made, and handed back when it goes.
class Engine {
public:
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() { release(); }

    // Takes an engine of `languages` in place of the one held; false when none can be made. An
    // engine of the set being made ahead is waited for rather than made again.
    bool take(const std::string& languages, const std::string& dataPath) {
        release();
        {
            std::unique_lock<std::mutex> l(g_lock);
            for (;;) {
                if (auto it = g_idle.find(languages); it != g_idle.end()) {
                    api_ = std::move(it->second);
                    g_idle.erase(it);
                    break;
                }
                if (auto m = g_making.find(languages); m == g_making.end() || m->second == 0) {
                    ++g_engines[languages];
                    break;
                }
                g_engineReady.wait(l);
            }
        }
        if (!api_) {
            // Loading the recognition data takes a while: never under the lock.
            api_ = Make(languages, dataPath);
            if (!api_) {
                std::lock_guard<std::mutex> g(g_lock);
                --g_engines[languages];
                return false;
            }
        }
        languages_ = languages;
        return true;
    }

    // Takes an engine of `languages` that lays pages out and reads nothing, in place of the one
    // held; false when none can be made. It is made with the data's settings alone (the engine's
    // own setting for an engine used for layout analysis only), in a few milliseconds where a
    // reading engine loads its data for about as long as a page's layout takes, and it lays a page
    // out as a reading engine of the set does.
    bool takeForLayout(const std::string& languages, const std::string& dataPath) {
        release();
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (auto it = g_layoutIdle.find(languages); it != g_layoutIdle.end()) {
                api_ = std::move(it->second);
                g_layoutIdle.erase(it);
            }
        }
        if (!api_) api_ = Make(languages, dataPath, true);
        if (!api_) return false;
        languages_ = languages;
        layout_ = true;
        return true;
    }

    // A new engine of the set, one for layout alone with `forLayout`; none when its data does not
    // load.
    static std::unique_ptr<tesseract::TessBaseAPI> Make(const std::string& languages,
                                                        const std::string& dataPath, bool forLayout = false) {
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        const std::vector<std::string> names{"tessedit_init_config_only"}, values{"1"};
        if (api->Init(dataPath.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                      forLayout ? &names : nullptr, forLayout ? &values : nullptr, false) != 0)
            return nullptr;
        api->SetPageSegMode(tesseract::PSM_AUTO);
        api->SetVariable("preserve_interword_spaces", "0");
        if (forLayout) return api;
        // Tests count the engines a run makes: with $QV_OPQV_ENGINE_MARK_DIR set, each one made leaves
        // a file of its own in that folder.
        if (const std::string dir = qv::testswitches::testSwitchOr(qv::testswitches::kOpqvEngineMarkDir);
            !dir.empty()) {
            std::string name = dir + "/engine-XXXXXX";
            if (const int fd = ::mkstemp(name.data()); fd >= 0) ::close(fd);
        }
        return api;
    }
    tesseract::TessBaseAPI* operator->() const { return api_.get(); }
    tesseract::TessBaseAPI* get() const { return api_.get(); }

private:
    void release() {
        if (!api_) return;
        api_->Clear();
        {
            std::lock_guard<std::mutex> g(g_lock);
            (layout_ ? g_layoutIdle : g_idle).emplace(languages_, std::move(api_));
        }
        if (!layout_) g_engineReady.notify_all();
        layout_ = false;
    }

    std::unique_ptr<tesseract::TessBaseAPI> api_;
    std::string languages_;
    bool layout_ = false;
};

// The image as 8-bit grey rows (0 ink), whatever its depth and colour order; false when the record
// does not describe its pixels.
bool ToGrey(const _KELVAIMG* image, std::vector<uint8_t>& grey) {
    if (image == nullptr || image->pData == nullptr || image->nWidth <= 0 || image->nHeight <= 0)
        return false;
    const int64_t rowNeed = image->nDepth == 1    ? (int64_t(image->nWidth) + 7) / 8
                            : image->nDepth == 8  ? image->nWidth
                            : image->nDepth == 24 ? int64_t(image->nWidth) * 3
                                                  : -1;
    if (rowNeed < 0 || image->nLineBytes < rowNeed ||
        int64_t(image->nLineBytes) * image->nHeight > int64_t(image->nImageSize))
        return false;
    const int w = image->nWidth, h = image->nHeight;
    grey.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = image->pData + size_t(y) * image->nLineBytes;
        uint8_t* out = grey.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            if (image->nDepth == 1) {
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
            } else if (image->nDepth == 8) {
                out[x] = row[x];
            } else {
                const uint8_t* p = row + size_t(x) * 3;
                const int r = image->bBGR ? p[2] : p[0], b = image->bBGR ? p[0] : p[2];
                out[x] = uint8_t((r * 299 + p[1] * 587 + b * 114) / 1000);
            }
        }
    }
    return true;
}

struct Area {
    int left, top, width, height;
};

// The valid area of the record, or the whole image when it gives none inside it.
Area ValidArea(const _KELVAIMG* image) {
    const int l = image->nStartX, t = image->nStartY, r = image->nEndX, b = image->nEndY;
    if (l >= 0 && t >= 0 && r >= l && b >= t && r < image->nWidth && b < image->nHeight)
        return {l, t, r - l + 1, b - t + 1};
    return {0, 0, image->nWidth, image->nHeight};
}

std::u32string Utf8ToUtf32(const char* s) {
    std::u32string out;
    for (size_t i = 0; s != nullptr && s[i] != 0;) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n && s[i + k] != 0; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += cp;
        i += size_t(n);
        while (n > 1 && s[i] != 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return out;
}

struct LineBuild {
    _OcrRect rect{};
    std::vector<_COCRChar> chars;
    std::wstring text;
};

struct ZoneBuild {
    _OcrRect rect{};
    std::vector<LineBuild> lines;
};

_COCRChar MakeChar(wchar_t code, int l, int t, int r, int b, int baseline, int fontSize, float confidence) {
    _COCRChar c{};
    c.candidates[0] = code;
    c.x = l;
    c.y = t;
    c.width = std::max(0, r - l);
    c.height = std::max(0, b - t);
    c.baseline = baseline;
    c.fontSize = fontSize;
    c.confidence = std::clamp(int32_t(confidence + 0.5f), 0, 100);
    c.kind = 0;
    return c;
}

// The characters of a word from `from` on, laid evenly over the word's box along its longer side:
// the engine's own character boxes are in the turned line's frame for text set in columns.
void SpreadOverWord(LineBuild& line, size_t from, const _OcrRect& word) {
    const size_t n = line.chars.size() - from;
    if (n == 0) return;
    const int w = word.right - word.left, h = word.bottom - word.top;
    for (size_t i = 0; i < n; ++i) {
        _COCRChar& c = line.chars[from + i];
        if (h > w) {
            c.x = word.left;
            c.width = w;
            c.y = word.top + int(int64_t(h) * int64_t(i) / int64_t(n));
            c.height = word.top + int(int64_t(h) * int64_t(i + 1) / int64_t(n)) - c.y;
        } else {
            c.x = word.left + int(int64_t(w) * int64_t(i) / int64_t(n));
            c.width = word.left + int(int64_t(w) * int64_t(i + 1) / int64_t(n)) - c.x;
            c.y = word.top;
            c.height = h;
        }
    }
}

// Walks the recognised page: blocks become zones, text lines lines, symbols characters, with a space
// character between words. Coordinates are moved by (dx, dy).
std::vector<ZoneBuild> Collect(tesseract::TessBaseAPI* api, int dx, int dy, int dpi) {
    std::vector<ZoneBuild> zones;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (!it) return zones;
    using tesseract::RIL_BLOCK;
    using tesseract::RIL_SYMBOL;
    using tesseract::RIL_TEXTLINE;
    using tesseract::RIL_WORD;
    // The word being read: where its characters start in its line, its box, and whether every
    // character box the engine gave lies inside it.
    LineBuild* wordLine = nullptr;
    size_t wordStart = 0;
    _OcrRect wordBox{};
    bool wordBoxed = false, charsInside = true;
    auto endWord = [&] {
        if (wordLine != nullptr && wordBoxed && !charsInside) SpreadOverWord(*wordLine, wordStart, wordBox);
        wordLine = nullptr;
    };
    do {
        if (it->IsAtBeginningOf(RIL_BLOCK)) {
            endWord();
            zones.emplace_back();
            int l, t, r, b;
            if (it->BoundingBox(RIL_BLOCK, &l, &t, &r, &b))
                zones.back().rect = {l + dx, t + dy, r + dx, b + dy};
        }
        if (zones.empty()) zones.emplace_back();
        if (it->IsAtBeginningOf(RIL_TEXTLINE)) {
            endWord();
            LineBuild line;
            int l, t, r, b;
            if (it->BoundingBox(RIL_TEXTLINE, &l, &t, &r, &b)) line.rect = {l + dx, t + dy, r + dx, b + dy};
            zones.back().lines.push_back(line);
        }
        if (zones.back().lines.empty()) zones.back().lines.emplace_back();
        LineBuild& line = zones.back().lines.back();
        const int lineHeight = line.rect.bottom - line.rect.top;
        const int fontSize = dpi > 0 ? (lineHeight * 1440 + dpi / 2) / dpi : 0;
        int x1, y1, x2, y2;
        const int baseline =
            it->Baseline(RIL_TEXTLINE, &x1, &y1, &x2, &y2) ? std::max(y1, y2) + dy : line.rect.bottom;
        if (it->IsAtBeginningOf(RIL_WORD)) {
            endWord();
            int l, t, r, b;
            const bool boxed = it->BoundingBox(RIL_WORD, &l, &t, &r, &b);
            if (boxed && !line.chars.empty()) {
                const _COCRChar& prev = line.chars.back();
                const int left = prev.x + prev.width;
                line.chars.push_back(MakeChar(L' ', left, line.rect.top, std::max(left, l + dx),
                                              line.rect.bottom, baseline, fontSize,
                                              it->Confidence(RIL_WORD)));
                line.text += L' ';
            }
            wordLine = &line;
            wordStart = line.chars.size();
            wordBox = boxed ? _OcrRect{l + dx, t + dy, r + dx, b + dy} : _OcrRect{};
            wordBoxed = boxed && r > l && b > t;
            charsInside = true;
        }
        std::unique_ptr<char[]> utf8(it->GetUTF8Text(RIL_SYMBOL));
        const std::u32string symbol = Utf8ToUtf32(utf8.get());
        int l = 0, t = 0, r = 0, b = 0;
        const bool boxed = it->BoundingBox(RIL_SYMBOL, &l, &t, &r, &b);
        constexpr int kSlack = 2;
        if (!boxed || r <= l || b <= t || l + dx < wordBox.left - kSlack || r + dx > wordBox.right + kSlack ||
            t + dy < wordBox.top - kSlack || b + dy > wordBox.bottom + kSlack)
            charsInside = false;
        const float confidence = it->Confidence(RIL_SYMBOL);
        for (char32_t cp : symbol) {
            line.chars.push_back(
                MakeChar(wchar_t(cp), l + dx, t + dy, r + dx, b + dy, baseline, fontSize, confidence));
            line.text += wchar_t(cp);
        }
    } while (it->Next(RIL_SYMBOL));
    endWord();
    // Lines hold at most 256 characters: a longer one goes on in a line of its own.
    for (ZoneBuild& z : zones) {
        std::vector<LineBuild> split;
        for (LineBuild& line : z.lines) {
            // Down a column, the characters' size is the column's width, not its length.
            const int w = line.rect.right - line.rect.left, h = line.rect.bottom - line.rect.top;
            if (h >= 2 * w && line.chars.size() >= 3 && dpi > 0)
                for (_COCRChar& c : line.chars)
                    c.fontSize = (w * 1440 + dpi / 2) / dpi;
            for (size_t from = 0; from < line.chars.size() || (from == 0 && line.chars.empty());
                 from += kMaxLineChars) {
                LineBuild part;
                const size_t to = std::min(line.chars.size(), from + kMaxLineChars);
                part.chars.assign(line.chars.begin() + long(from), line.chars.begin() + long(to));
                part.text = line.text.substr(from, to - from);
                part.rect = line.rect;
                if (!part.chars.empty()) {
                    // A part of a line reaches from its first character to its last, down a column.
                    const bool column = line.rect.bottom - line.rect.top > line.rect.right - line.rect.left;
                    if (column) {
                        part.rect.top = part.chars.front().y;
                        part.rect.bottom = part.chars.back().y + part.chars.back().height;
                    } else {
                        part.rect.left = part.chars.front().x;
                        part.rect.right = part.chars.back().x + part.chars.back().width;
                    }
                }
                split.push_back(std::move(part));
                if (line.chars.empty()) break;
            }
        }
        z.lines = std::move(split);
    }
    return zones;
}

template <typename T> T* CopyArray(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    auto* out = static_cast<T*>(std::calloc(v.size(), sizeof(T)));
    if (out != nullptr) std::memcpy(out, v.data(), v.size() * sizeof(T));
    return out;
}

wchar_t* CopyText(const std::wstring& s) {
    auto* out = static_cast<wchar_t*>(std::calloc(s.size() + 1, sizeof(wchar_t)));
    if (out != nullptr) std::wmemcpy(out, s.data(), s.size());
    return out;
}

bool Fill(const std::vector<ZoneBuild>& zones, _COCROutput* output) {
    *output = _COCROutput{};
    output->pageOrientation = 1;
    std::wstring full;
    output->zones =
        static_cast<_COCRZone*>(std::calloc(std::max<size_t>(zones.size(), 1), sizeof(_COCRZone)));
    if (output->zones == nullptr) return false;
    output->zoneCount = int32_t(zones.size());
    for (size_t z = 0; z < zones.size(); ++z) {
        _COCRZone& zone = output->zones[z];
        zone.orientation = 1;
        zone.rect = zones[z].rect;
        zone.lines = static_cast<_COCRLine*>(
            std::calloc(std::max<size_t>(zones[z].lines.size(), 1), sizeof(_COCRLine)));
        if (zone.lines == nullptr) return false;
        zone.lineCount = int32_t(zones[z].lines.size());
        for (size_t i = 0; i < zones[z].lines.size(); ++i) {
            const LineBuild& in = zones[z].lines[i];
            _COCRLine& line = zone.lines[i];
            line.rect = in.rect;
            line.chars = CopyArray(in.chars);
            line.charCount = line.chars != nullptr ? int32_t(in.chars.size()) : 0;
            line.text = CopyText(in.text);
            if ((line.chars == nullptr && !in.chars.empty()) || line.text == nullptr) return false;
            full += in.text;
            full += L'\n';
        }
    }
    output->fullText = CopyText(full);
    return output->fullText != nullptr;
}

void FreeOutput(_COCROutput* output) {
    if (output == nullptr) return;
    for (int32_t z = 0; output->zones != nullptr && z < output->zoneCount; ++z) {
        _COCRZone& zone = output->zones[z];
        for (int32_t i = 0; zone.lines != nullptr && i < zone.lineCount; ++i) {
            std::free(zone.lines[i].chars);
            std::free(zone.lines[i].text);
        }
        std::free(zone.lines);
    }
    std::free(output->zones);
    std::free(output->fullText);
    *output = _COCROutput{};
}

// A piece of a page's text: up to kPieceLines consecutive lines of one text block, read on its own.
// The pieces follow from the page's layout alone, never from the processors free, so that a page
// reads the same on one engine as on several.
struct Piece {
    size_t block;      // the block's place in the page's order
    _OcrRect blockBox; // the block's box in the image
    Area area;         // the lines' area, widened to the block and to the gaps round it
};
constexpr size_t kPieceLines = 4;

std::vector<Piece> Pieces(tesseract::PageIterator* layout, const Area& page, int dpi) {
    std::vector<Piece> pieces;
    if (layout == nullptr) return pieces;
    using tesseract::RIL_BLOCK;
    using tesseract::RIL_TEXTLINE;
    size_t block = 0;
    layout->Begin();
    for (bool more = true; more;) {
        // At a block's start: its kind and box, then its lines up to the next block's start.
        const bool text = PTIsTextType(layout->BlockType());
        int bl = 0, bt = 0, br = 0, bb = 0;
        const bool boxed = layout->BoundingBox(RIL_BLOCK, &bl, &bt, &br, &bb) && br > bl && bb > bt;
        std::vector<std::pair<int, int>> lines; // top, bottom
        do {
            int l, t, r, b;
            if (text && boxed && layout->BoundingBox(RIL_TEXTLINE, &l, &t, &r, &b) && b > t)
                lines.emplace_back(std::max(t, bt), std::min(b, bb));
            more = layout->Next(RIL_TEXTLINE);
        } while (more && !layout->IsAtBeginningOf(RIL_BLOCK));
        if (lines.empty()) continue;
        // A block whose lines do not follow each other downwards (columns, say) is read whole.
        bool downwards = true;
        for (size_t i = 1; i < lines.size() && downwards; ++i)
            downwards = lines[i].first >= lines[i - 1].second;
        const size_t step = downwards ? kPieceLines : lines.size();
        // A block's box can miss the tips of its letters (an ascender, a slanted line's end): its
        // pieces reach a margin beyond it, and into the whole gap to their neighbouring lines.
        const int margin = std::max(4, dpi / 12);
        const int left = std::max(bl - margin, page.left),
                  right = std::min(br + margin, page.left + page.width);
        for (size_t from = 0; from < lines.size(); from += step) {
            const size_t to = std::min(lines.size(), from + step);
            const int top = from == 0 ? bt - margin : std::min(lines[from - 1].second + 1, lines[from].first);
            const int bottom =
                to == lines.size() ? bb + margin : std::max(lines[to].first - 1, lines[to - 1].second);
            const int y0 = std::max(top, page.top), y1 = std::min(bottom, page.top + page.height);
            if (right > left && y1 > y0)
                pieces.push_back({block, {bl, bt, br, bb}, {left, y0, right - left, y1 - y0}});
        }
        ++block;
    }
    return pieces;
}

// The processors this process may run on.
int Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return 1;
}

// The pages being read in pieces at this moment in the process: they share its processors.
std::atomic<int> g_pagesReading{0};

// Engines for a page beyond the caller's own. A page has half the processors, less when more than
// two pages are read at once: the sides of a sheet are read side by side, and the second side's
// recognition starts a moment after the first's, which would otherwise have taken them all (an
// engine made is its data loaded, a good part of a page's reading). QV_OPQV_PIECE_ENGINES, a test
// hook, sets the engines a page is read on.
int HelperEngines(int pagesReading) {
    int engines = std::max(1, Processors() / std::max(2, pagesReading));
    if (const int hook =
            std::atoi(qv::testswitches::testSwitchOr(qv::testswitches::kOpqvPieceEngines).c_str());
        hook > 0)
        engines = hook;
    return engines - 1;
}

// The helpers that read a page's pieces beside the caller: each takes an engine of the page's data as
// soon as it starts, so that the data loads while the caller lays the page out, then reads the pieces
// it takes in turn. Every piece is read on one engine, whichever, so the text does not depend on how
// many engines read.
class PieceCrew {
public:
    PieceCrew(const std::string& set, const std::string& dataPath) {
        const int helpers = HelperEngines(++g_pagesReading);
        for (int i = 0; i < helpers; ++i)
            threads_.emplace_back([this, set, dataPath] {
                // The engine's own parallel loops stay on this thread, as on the caller's.
                omp_set_max_active_levels(0);
                Engine engine;
                const bool taken = engine.take(set, dataPath);
                std::unique_lock<std::mutex> l(lock_);
                work_.wait(l, [&] { return pieces_ != nullptr || dismissed_; });
                if (dismissed_) return;
                l.unlock();
                if (!taken) {
                    failed_ = true;
                    return;
                }
                readOn(engine);
            });
    }
    PieceCrew(const PieceCrew&) = delete;
    PieceCrew& operator=(const PieceCrew&) = delete;
    ~PieceCrew() {
        {
            std::lock_guard<std::mutex> g(lock_);
            dismissed_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        --g_pagesReading;
    }

    // Reads `pieces` of the page with the helpers and the caller's engine `own` (set up for the page
    // already) into `found`, a piece's zones at its place. False when a piece cannot be read.
    bool read(const std::vector<Piece>& pieces, const std::vector<uint8_t>& grey, const _KELVAIMG& image,
              int dpi, Engine& own, std::vector<std::vector<ZoneBuild>>& found) {
        found.assign(pieces.size(), {});
        grey_ = &grey;
        image_ = &image;
        dpi_ = dpi;
        found_ = &found;
        {
            std::lock_guard<std::mutex> g(lock_);
            pieces_ = &pieces;
        }
        work_.notify_all();
        readOn(own);
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        return !failed_;
    }

private:
    void readOn(Engine& engine) {
        const std::vector<Piece>& pieces = *pieces_;
        engine->SetImage(grey_->data(), image_->nWidth, image_->nHeight, 1, image_->nWidth);
        engine->SetSourceResolution(image_->nXReso > 0 ? image_->nXReso : 300);
        engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        for (size_t i = next_++; i < pieces.size() && !failed_; i = next_++) {
            const Area& a = pieces[i].area;
            engine->SetRectangle(a.left, a.top, a.width, a.height);
            if (engine->Recognize(nullptr) != 0) {
                failed_ = true;
                break;
            }
            (*found_)[i] = Collect(engine.get(), 0, 0, dpi_);
        }
        engine->SetPageSegMode(tesseract::PSM_AUTO);
    }

    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable work_;
    const std::vector<Piece>* pieces_ = nullptr; // set once, under the lock
    bool dismissed_ = false;
    const std::vector<uint8_t>* grey_ = nullptr;
    const _KELVAIMG* image_ = nullptr;
    int dpi_ = 300;
    std::vector<std::vector<ZoneBuild>>* found_ = nullptr;
    std::atomic<size_t> next_{0};
    std::atomic<bool> failed_{false};
};

// The threads that make engines ahead of the pages: each makes one engine of its set under the set's
// data gate (the data's settings are loaded as a recognition loads them) and leaves it idle. They are
// joined when the library goes, before the data they read and the locks they take do.
class EngineMakers {
public:
    static EngineMakers& shared() {
        static EngineMakers makers;
        return makers;
    }
    EngineMakers(const EngineMakers&) = delete;
    EngineMakers& operator=(const EngineMakers&) = delete;
    ~EngineMakers() {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> g(lock_);
            threads.swap(threads_);
        }
        for (std::thread& t : threads)
            t.join();
    }

    // Makes `count` engines of the set, each on a thread of its own; the caller has counted them in
    // g_engines and g_making.
    void make(const std::string& set, const std::string& dataPath, int count) {
        std::lock_guard<std::mutex> g(lock_);
        // Threads that have ended are joined as new ones start.
        for (auto it = threads_.begin(); it != threads_.end();)
            if (ended_.count(it->get_id()) != 0) {
                ended_.erase(it->get_id());
                it->join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, set, dataPath] {
                std::unique_ptr<tesseract::TessBaseAPI> api;
                {
                    const DataGate gate(set);
                    api = Engine::Make(set, dataPath);
                }
                {
                    std::lock_guard<std::mutex> g(g_lock);
                    --g_making[set];
                    if (api)
                        g_idle.emplace(set, std::move(api));
                    else
                        --g_engines[set];
                }
                g_engineReady.notify_all();
                std::lock_guard<std::mutex> g(lock_);
                ended_.insert(std::this_thread::get_id());
            });
    }

private:
    EngineMakers() = default;
    std::mutex lock_;
    std::vector<std::thread> threads_;
    std::set<std::thread::id> ended_;
};

// The pieces' lines in zones, a text block each, in the layout's order.
std::vector<ZoneBuild> BlockZones(const std::vector<Piece>& pieces,
                                  std::vector<std::vector<ZoneBuild>>& found) {
    std::vector<ZoneBuild> zones;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i == 0 || pieces[i].block != pieces[i - 1].block) {
            zones.emplace_back();
            zones.back().rect = pieces[i].blockBox;
        }
        for (ZoneBuild& z : found[i])
            for (LineBuild& l : z.lines)
                zones.back().lines.push_back(std::move(l));
    }
    return zones;
}

// Hands the caller a copy of the image beside the recognised text.
OPQV_Status CopyImage(const _KELVAIMG* image, _COCROutput* output, _KELVAIMG* outputImage) {
    *outputImage = *image;
    outputImage->pData = static_cast<uint8_t*>(std::malloc(size_t(image->nImageSize)));
    if (outputImage->pData == nullptr) {
        FreeOutput(output);
        *outputImage = _KELVAIMG{};
        return Status(kFailed, L"out of memory");
    }
    std::memcpy(outputImage->pData, image->pData, size_t(image->nImageSize));
    return Status(kOk, nullptr);
}

// Recognises the rectangles of `image` (the whole valid area when none are given), one zone each when
// `zonePerRect`, into `output`; `outputImage` receives a copy of the image.
OPQV_Status Recognise(const _KELVAIMG* image, const int32_t* languages, int32_t languageCount,
                      const _OcrRect* rects, int32_t rectCount, _COCROutput* output, _KELVAIMG* outputImage) {
    std::string dataPath;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_started) return Status(kNotStarted, L"engine not initialised");
        dataPath = g_dataPath;
    }
    if (output == nullptr || outputImage == nullptr) return Status(kBadImage, L"no output record");
    std::vector<uint8_t> grey;
    if (!ToGrey(image, grey)) return Status(kBadImage, L"unusable image record");
    const std::string both = LanguageSet(dataPath, languages, languageCount, true);
    const std::string rows = LanguageSet(dataPath, languages, languageCount, false);
    if (both.empty()) return Status(kNoData, L"no recognition data for the language");
    // The engine's parallel loops run on the recognising thread alone: they took twice the processor
    // time for a few per cent of the wall time, and the image server already keeps a thread of its
    // own for each side it reads, a worker per page, so the loops' threads could only oversubscribe
    // the processors. The setting is the calling thread's own and is given back on return.
    struct SerialLoops {
        const int levels = omp_get_max_active_levels();
        SerialLoops() { omp_set_max_active_levels(0); }
        ~SerialLoops() { omp_set_max_active_levels(levels); }
    } serialLoops;
    // The data for rows names the gate: a page read with the column data as well is read with the data
    // of the same language.
    const DataGate gate(rows.empty() ? both : rows);
    Engine api;
    auto start = [&](const std::string& set) {
        if (!api.take(set, dataPath)) return false;
        api->SetImage(grey.data(), image->nWidth, image->nHeight, 1, image->nWidth);
        api->SetSourceResolution(image->nXReso > 0 ? image->nXReso : 300);
        return true;
    };
    std::vector<Area> areas;
    if (rects == nullptr || rectCount <= 0) {
        areas.push_back(ValidArea(image));
    } else {
        for (int32_t i = 0; i < rectCount; ++i) {
            const _OcrRect& r = rects[i];
            if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top ||
                r.right > image->nWidth || r.bottom > image->nHeight)
                return Status(kBadImage, L"zone outside the image");
            areas.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
        }
    }
    const bool givenZones = rects != nullptr && rectCount > 0;
    // A whole page is read in pieces by helpers beside this thread (below). They are called before
    // this thread's own engine is taken, so that the data of all of them loads at once: the first
    // page of a process would otherwise wait for its own engine's data and then for the helpers'.
    // Most pages are read with the row data; a page that turns out to need other data dismisses
    // them, and the engines they made wait for the next page.
    std::optional<PieceCrew> crew;
    if (!givenZones && areas.size() == 1) crew.emplace(rows, dataPath);
    // A whole page of data without columns is laid out before its reading engine is taken, on a
    // layout engine, while the reading engines' data still loads; its pieces are read as those of
    // the reading engine's own layout would be. QV_OPQV_LAYOUT_ENGINE=0, a test hook, lays the page
    // out on its reading engine.
    const int dpi = image->nYReso > 0 ? image->nYReso : 300;
    std::optional<std::vector<Piece>> laidOutAhead;
    if (crew && rows == both && qv::testswitches::testSwitch(qv::testswitches::kOpqvLayoutEngine) != "0") {
        Engine layouter;
        if (layouter.takeForLayout(rows, dataPath)) {
            const Area& a = areas.front();
            layouter->SetImage(grey.data(), image->nWidth, image->nHeight, 1, image->nWidth);
            layouter->SetSourceResolution(image->nXReso > 0 ? image->nXReso : 300);
            layouter->SetRectangle(a.left, a.top, a.width, a.height);
            std::unique_ptr<tesseract::PageIterator> layout(layouter->AnalyseLayout());
            laidOutAhead = Pieces(layout.get(), a, dpi);
        }
    }
    const bool onRows = start(rows);
    if (!onRows) crew.reset();
    if (!onRows && !start(both)) return Status(kNoData, L"recognition data could not be loaded");
    // A language with data for columns is laid out with its data for rows first (the layout is the
    // main language's either way). Without a block set in columns the page is read with the row data
    // alone, which reads rows as well as both do in about half the time, since the data for columns
    // would read again every word the row data is unsure of; a page with columns is read with both.
    bool laidOut = false, withColumns = false;
    if (onRows && rows != both) {
        bool columns = false;
        for (const Area& a : areas) {
            api->SetRectangle(a.left, a.top, a.width, a.height);
            std::unique_ptr<tesseract::PageIterator> layout(api->AnalyseLayout());
            for (bool more = layout != nullptr; more && !columns; more = layout->Next(tesseract::RIL_BLOCK)) {
                tesseract::Orientation orientation;
                tesseract::WritingDirection direction;
                tesseract::TextlineOrder order;
                float deskew = 0;
                layout->Orientation(&orientation, &direction, &order, &deskew);
                columns = direction == tesseract::WRITING_DIRECTION_TOP_TO_BOTTOM;
            }
            if (columns) break;
        }
        withColumns = columns;
        if (columns) {
            crew.reset();
            if (!start(both)) return Status(kNoData, L"recognition data could not be loaded");
        } else {
            // The one area's layout is kept for its recognition.
            laidOut = areas.size() == 1;
        }
    }
    std::vector<ZoneBuild> zones;
    // A whole page read with one set of data is laid out once and its text blocks are read in pieces
    // of a few lines, on as many engines as there are processors free.
    if (!givenZones && areas.size() == 1 && !withColumns) {
        const Area& a = areas.front();
        if (!crew) crew.emplace(onRows ? rows : both, dataPath);
        std::vector<Piece> pieces;
        if (laidOutAhead) {
            pieces = std::move(*laidOutAhead);
        } else {
            if (!laidOut) api->SetRectangle(a.left, a.top, a.width, a.height);
            std::unique_ptr<tesseract::PageIterator> layout(api->AnalyseLayout());
            pieces = Pieces(layout.get(), a, dpi);
        }
        // A page of one piece (a word, a line, a short note) is read whole, as it always was.
        if (pieces.size() > 1) {
            std::vector<std::vector<ZoneBuild>> found;
            if (!crew->read(pieces, grey, *image, dpi, api, found))
                return Status(kFailed, L"recognition failed");
            zones = BlockZones(pieces, found);
            if (!Fill(zones, output)) {
                FreeOutput(output);
                return Status(kFailed, L"out of memory");
            }
            return CopyImage(image, output, outputImage);
        }
        // No text block, or one piece: the page is read whole, as it comes.
        api->SetRectangle(a.left, a.top, a.width, a.height);
    }
    crew.reset();
    std::vector<uint8_t> framed;
    for (const Area& a : areas) {
        int dx = 0, dy = 0;
        if (givenZones) {
            // A zone is read on a copy framed in white: a zone cut tight round its ink, as a field the
            // user marked is narrowed to, loses the edges of its outer letters (a Q's tail, a g's loop)
            // to the engine's own border handling.
            const int margin = std::max(10, dpi / 20);
            const int w = a.width + 2 * margin, h = a.height + 2 * margin;
            framed.assign(size_t(w) * size_t(h), 255);
            for (int y = 0; y < a.height; ++y)
                std::memcpy(framed.data() + size_t(y + margin) * size_t(w) + size_t(margin),
                            grey.data() + size_t(a.top + y) * size_t(image->nWidth) + size_t(a.left),
                            size_t(a.width));
            api->SetImage(framed.data(), w, h, 1, w);
            api->SetSourceResolution(image->nXReso > 0 ? image->nXReso : 300);
            dx = a.left - margin;
            dy = a.top - margin;
        } else if (!laidOut) {
            api->SetRectangle(a.left, a.top, a.width, a.height);
        }
        if (api->Recognize(nullptr) != 0) return Status(kFailed, L"recognition failed");
        auto found = Collect(api.get(), dx, dy, dpi);
        if (givenZones) {
            ZoneBuild one;
            one.rect = {a.left, a.top, a.left + a.width, a.top + a.height};
            for (ZoneBuild& z : found)
                for (LineBuild& l : z.lines)
                    one.lines.push_back(std::move(l));
            zones.push_back(std::move(one));
        } else {
            for (ZoneBuild& z : found)
                zones.push_back(std::move(z));
        }
    }
    if (!Fill(zones, output)) {
        FreeOutput(output);
        return Status(kFailed, L"out of memory");
    }
    return CopyImage(image, output, outputImage);
}

void FreeCard(_CBusinessCard* card) {
    if (card == nullptr) return;
    for (_CBusinessCardField& field : card->entries)
        std::free(field.text);
    *card = _CBusinessCard{};
}

void FreeReceipt(_CReceipt* receipt) {
    if (receipt == nullptr) return;
    for (_CBusinessCardField& field : receipt->entries)
        std::free(field.text);
    *receipt = _CReceipt{};
}

// A receipt country's locale: its language code, its script, whether it writes dates day first, and
// the currency its receipts need not print.
struct ReceiptLocale {
    int32_t code;
    bool cjk;
    bool dayFirst;
    const wchar_t* currency = L"";
};

std::optional<ReceiptLocale> ReceiptLocaleOf(const wchar_t* locale) {
    if (locale == nullptr) return std::nullopt;
    static const struct {
        const wchar_t* name;
        ReceiptLocale locale;
    } kLocales[] = {{L"AUS", {0, false, true}},   {L"CANE", {0, false, false}},
                    {L"CANF", {2, false, false}}, {L"CHN", {120, true, true, L"CNY"}},
                    {L"FRA", {2, false, true}},   {L"DEU", {1, false, true}},
                    {L"ITA", {13, false, true}},  {L"JPN", {119, true, false, L"JPY"}},
                    {L"PTB", {45, false, true}},  {L"RUS", {36, false, true}},
                    {L"SIN", {0, false, true}},   {L"KOR", {122, true, false, L"KRW"}},
                    {L"ESP", {10, false, true}},  {L"TWN", {121, true, false, L"TWD"}},
                    {L"GBR", {0, false, true}},   {L"USA", {0, false, false}}};
    for (const auto& l : kLocales)
        if (std::wcsncmp(locale, l.name, 5) == 0) return l.locale;
    return std::nullopt;
}

// A card's recognition locale: its language code and whether it is written in a CJK script.
struct CardLocale {
    int32_t code;
    bool cjk;
};

std::optional<CardLocale> CardLocaleOf(const wchar_t* locale) {
    if (locale == nullptr) return std::nullopt;
    static const struct {
        const wchar_t* name;
        CardLocale locale;
    } kLocales[] = {{L"ENG", {0, false}},  {L"FRA", {2, false}},  {L"DEU", {1, false}},
                    {L"ITA", {13, false}}, {L"ESP", {10, false}}, {L"PRT", {45, false}},
                    {L"RUS", {36, false}}, {L"JPN", {119, true}}, {L"CHT", {121, true}},
                    {L"CHS", {120, true}}, {L"KOR", {122, true}}};
    for (const auto& l : kLocales)
        if (std::wcsncmp(locale, l.name, 4) == 0) return l.locale;
    return std::nullopt;
}

bool IsCjkChar(wchar_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFF5E);
}

// The page's lines in reading order. Between two CJK characters the engine sets a space at every
// word it makes out, which the text does not have: none is kept.
std::vector<opqv::CardLine> CardLinesOf(const _COCROutput& output, bool cjk) {
    std::vector<opqv::CardLine> lines;
    for (int32_t z = 0; output.zones != nullptr && z < output.zoneCount; ++z) {
        const _COCRZone& zone = output.zones[z];
        for (int32_t i = 0; zone.lines != nullptr && i < zone.lineCount; ++i) {
            const _COCRLine& line = zone.lines[i];
            opqv::CardLine out{{}, line.rect};
            for (int32_t c = 0; line.chars != nullptr && c < line.charCount; ++c) {
                const _COCRChar& ch = line.chars[c];
                const wchar_t code = ch.candidates[0];
                if (cjk && code == L' ' && c > 0 && c + 1 < line.charCount &&
                    IsCjkChar(line.chars[c - 1].candidates[0]) && IsCjkChar(line.chars[c + 1].candidates[0]))
                    continue;
                out.text += code;
            }
            if (line.chars == nullptr && line.text != nullptr) out.text = line.text;
            lines.push_back(std::move(out));
        }
    }
    return lines;
}

} // namespace

OPQV_EXPORT OPQV_Status OPQV_InitEngine(const char* /*runtimeFolder*/) {
    std::lock_guard<std::mutex> g(g_lock);
    g_dataPath = FindDataPath();
    if (g_dataPath.empty()) return Status(kNoData, L"no recognition data installed");
    g_started = true;
    return Status(kOk, nullptr);
}

// Makes ahead, on threads of their own, the engines that `pages` pages read at once with these
// languages will take, so that their data loads while the pages are still being prepared; engines the
// set has already, or has being made, count. The recognitions take them as they come ready. Not
// part of the runtime's required functions: a runtime without it reads the same.
OPQV_EXPORT OPQV_Status OPQV_PrepareEngines(const int32_t* languages, int32_t languageCount, int32_t pages) {
    std::string dataPath;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_started) return Status(kNotStarted, L"engine not initialised");
        dataPath = g_dataPath;
    }
    const std::string rows = LanguageSet(dataPath, languages, languageCount, false);
    if (rows.empty()) return Status(kNoData, L"no recognition data for the language");
    pages = std::clamp(pages, 1, 2);
    const int wanted = pages * (HelperEngines(pages) + 1);
    int missing = 0;
    {
        std::lock_guard<std::mutex> g(g_lock);
        int& engines = g_engines[rows];
        missing = std::max(0, wanted - engines);
        engines += missing;
        g_making[rows] += missing;
    }
    if (missing > 0) EngineMakers::shared().make(rows, dataPath, missing);
    return Status(kOk, nullptr);
}

OPQV_EXPORT OPQV_Status OPQV_RecognizePage(const _KELVAIMG* image, const int32_t* languages,
                                           int32_t languageCount, int32_t /*mode*/,
                                           const char* const* /*optionNames*/,
                                           const char* const* /*optionValues*/, int32_t /*optionCount*/,
                                           _COCROutput* output, _KELVAIMG* outputImage) {
    return Recognise(image, languages, languageCount, nullptr, 0, output, outputImage);
}

OPQV_EXPORT void OPQV_FreeOCROutput(_COCROutput* output) {
    FreeOutput(output);
}

OPQV_EXPORT void OPQV_FreeImage(_KELVAIMG* image) {
    if (image == nullptr) return;
    std::free(image->pData);
    image->pData = nullptr;
}

OPQV_EXPORT OPQV_Status OPQV_ProcessZones(const _KELVAIMG* image, const int32_t* languages,
                                          int32_t languageCount, int32_t /*mode*/,
                                          const char* const* /*optionNames*/,
                                          const char* const* /*optionValues*/, int32_t /*optionCount*/,
                                          const _OcrRect* zones, int32_t zoneCount, _COCROutput* output,
                                          _KELVAIMG* outputImage) {
    if (zones == nullptr || zoneCount <= 0) return Status(kBadImage, L"no zone");
    return Recognise(image, languages, languageCount, zones, zoneCount, output, outputImage);
}

namespace {

// A field of a card or receipt record: a copy of the text and the rectangle, top first.
bool FillField(_CBusinessCardField& field, const opqv::CardValue& value) {
    field.text = CopyText(value.text);
    if (field.text == nullptr) return false;
    field.top = value.rect.top;
    field.left = value.rect.left;
    field.right = value.rect.right;
    field.bottom = value.rect.bottom;
    return true;
}

// Lines of a CJK card or receipt read as Latin letters and digits only (mail and web addresses,
// numbers) read again, each on its own, in English, which the CJK recognition data reads them poorly
// with.
void ReadLatinLinesAgain(const _KELVAIMG* image, std::vector<opqv::CardLine>& lines) {
    constexpr int kPad = 4;
    const int32_t english = 0;
    for (opqv::CardLine& line : lines) {
        size_t latin = 0, other = 0;
        for (wchar_t c : line.text)
            if (c != L' ') (c < 0x80 ? latin : other) += 1;
        if (latin < 4 || other > 0) continue;
        const _OcrRect r{std::max(0, line.rect.left - kPad), std::max(0, line.rect.top - kPad),
                         std::min(image->nWidth, line.rect.right + kPad),
                         std::min(image->nHeight, line.rect.bottom + kPad)};
        if (r.right <= r.left || r.bottom <= r.top) continue;
        _COCROutput output{};
        _KELVAIMG copy{};
        if (Recognise(image, &english, 1, &r, 1, &output, &copy).code != kOk) continue;
        std::wstring text;
        for (const opqv::CardLine& l : CardLinesOf(output, false)) {
            if (!text.empty() && !l.text.empty()) text += L' ';
            text += l.text;
        }
        FreeOutput(&output);
        std::free(copy.pData);
        if (!text.empty()) line.text = text;
    }
}

} // namespace

OPQV_EXPORT OPQV_Status OPQV_ProcessCard(const _KELVAIMG* image, const wchar_t* locale, _CBusinessCard* card,
                                         _KELVAIMG* outputImage) {
    if (card == nullptr || outputImage == nullptr) return Status(kBadImage, L"no card record");
    *card = _CBusinessCard{};
    const std::optional<CardLocale> language = CardLocaleOf(locale);
    if (!language) return Status(kNotSupported, L"the card's language is not supported");
    std::vector<int32_t> codes{language->code};
    _COCROutput output{};
    const OPQV_Status read =
        Recognise(image, codes.data(), int32_t(codes.size()), nullptr, 0, &output, outputImage);
    if (read.code != kOk) return read;
    std::vector<opqv::CardLine> lines = CardLinesOf(output, language->cjk);
    FreeOutput(&output);
    if (language->cjk) ReadLatinLinesAgain(image, lines);
    const opqv::CardValues values = opqv::ReadCardLines(lines, language->cjk);
    for (size_t entry = 0; entry < values.size(); ++entry) {
        if (!values[entry]) continue;
        if (!FillField(card->entries[entry], *values[entry])) {
            FreeCard(card);
            return Status(kFailed, L"out of memory");
        }
    }
    return Status(kOk, nullptr);
}

OPQV_EXPORT void OPQV_FreeCard(_CBusinessCard* card) {
    FreeCard(card);
}

OPQV_EXPORT OPQV_Status OPQV_ProcessReceipt(const _KELVAIMG* image, const wchar_t* locale, _CReceipt* receipt,
                                            _KELVAIMG* outputImage) {
    if (receipt == nullptr || outputImage == nullptr) return Status(kBadImage, L"no receipt record");
    *receipt = _CReceipt{};
    const std::optional<ReceiptLocale> country = ReceiptLocaleOf(locale);
    if (!country) return Status(kNotSupported, L"the receipt's country is not supported");
    _COCROutput output{};
    const OPQV_Status read = Recognise(image, &country->code, 1, nullptr, 0, &output, outputImage);
    if (read.code != kOk) return read;
    std::vector<opqv::CardLine> lines = CardLinesOf(output, country->cjk);
    FreeOutput(&output);
    if (country->cjk) ReadLatinLinesAgain(image, lines);
    const opqv::ReceiptValues values = opqv::ReadReceiptLines(lines, country->dayFirst, country->currency);
    for (size_t entry = 0; entry < values.size(); ++entry) {
        if (!values[entry]) continue;
        _CBusinessCardField& field = receipt->entries[entry];
        if (!FillField(field, *values[entry])) {
            FreeReceipt(receipt);
            return Status(kFailed, L"out of memory");
        }
    }
    return Status(kOk, nullptr);
}

OPQV_EXPORT void OPQV_FreeReceipt(_CReceipt* receipt) {
    FreeReceipt(receipt);
}

OPQV_EXPORT OPQV_Status OPQV_ConvertToDate(const wchar_t* text, const wchar_t* locale, wchar_t* year,
                                           wchar_t* month, wchar_t* day) {
    if (text == nullptr || year == nullptr || month == nullptr || day == nullptr)
        return Status(kBadImage, L"no date text or buffer");
    const std::optional<ReceiptLocale> country = ReceiptLocaleOf(locale);
    if (!country) return Status(kNotSupported, L"the country is not supported");
    const auto date = opqv::DateIn(text, country->dayFirst);
    if (!date) return Status(kFailed, L"the text holds no date");
    std::swprintf(year, kDateTextChars, L"%d", date->year);
    std::swprintf(month, kDateTextChars, L"%d", date->month);
    std::swprintf(day, kDateTextChars, L"%d", date->day);
    return Status(kOk, nullptr);
}

OPQV_EXPORT OPQV_Status OPQV_ConvertDocument(const char*, const char*, int32_t, const int32_t*, int32_t,
                                             int32_t) {
    return Status(kNotSupported, L"document conversion is not supported");
}
