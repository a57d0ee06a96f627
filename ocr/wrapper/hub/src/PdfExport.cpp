// PDF export: every page of a PDF is rendered, read with the languages of wrpSetLanguageforPDFExport
// and written as a Word, Excel or PowerPoint document (Office Open XML) or as a searchable PDF (the page
// image under its recognised text) beside the input or at the export path, under a temporary name
// first.
#include "Internal.h"
#include "OfficeDocument.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/plist/Plist.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <turbojpeg.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace ocrhub {

namespace {

// Pages are rendered at this resolution, and the same figure goes to the recogniser, the page
// layout and the PDF maker. Pixel boxes turn into physical sizes only because these agree.
constexpr int kRenderDpi = 300;
// The floor for free space in the target folder. It is checked before the work begins, and again
// after a failed PDF save to tell a full disk from other write errors.
constexpr unsigned long long kMinFreeBytes = 100000000ULL;
// Compared with the length of the decoded wide string, so it counts characters and not UTF-8
// bytes.
constexpr size_t kMaxNameCharacters = 255;

// The values are the caller's type argument. They index kExtensions and are cast straight to
// DocFormat, so the order must stay in step with both; kDocx and kPdf also serve as the bounds of
// the parameter check.
enum ExportType { kDocx = 0, kXlsx = 1, kPptx = 2, kPdf = 3 };
constexpr const char* kExtensions[] = {"docx", "xlsx", "pptx", "pdf"};

// The last export's document and error text, kept for the two queries that follow it on the thread.
thread_local std::wstring t_exportPath;
// Being thread local, the text is found only by a query on the thread that ran the export; another
// thread sees its own string.
thread_local std::wstring t_exportError;

// Decodes by the lead byte alone, which gives the number of continuation bytes. One code point
// goes into one wchar_t, so this relies on a wchar_t wide enough for code points above 0xFFFF.
std::wstring Utf8ToWide(const std::string& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A byte from 0x80 to 0xBF cannot start a character and yields -1. For example 0x41 gives
        // 0, 0xC3 gives 1, 0xE2 gives 2 and 0xF0 gives 3.
        const int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        // The sum adds 1 to the limit for a single byte, so the last ASCII character passes. A
        // sequence cut off by the end of the string, such as a lone 0xC3 as the last byte, becomes
        // one U+FFFD, and decoding resumes at the next byte.
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0)) {
            out += wchar_t(0xFFFD);
            ++i;
            continue;
        }
        // The shifted mask strips the length bits of the lead byte: 0x1F, 0x0F and 0x07 for one,
        // two and three continuation bytes. For C3 A9 this gives 3, and then 3 * 64 + 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? c : (c & (0x3Fu >> extra));
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3Fu);
        out += wchar_t(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// Keeps the message for wrpGetErrorMessageForPDFExport, logs it and hands the code back, so a
// caller can fail in a single return statement.
int32_t Fail(int32_t code, const std::string& message) {
    t_exportError = Utf8ToWide(message);
    ErrorLog("wrpGetPDFExport", code, message.c_str());
    return code;
}

// Yields a folder that can be passed to statvfs and joined with a name: "a.pdf" gives ".",
// "/a.pdf" gives "/" and "/x/a.pdf" gives "/x".
std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

std::string FileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path without the extension of its file name.
std::string Stem(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot in a folder name and a dot that begins the file name do not start an extension, so
    // "/a.b/scan" and "/x/.scan" come back whole. Without a slash, npos + 1 wraps to 0, and the
    // last test then covers a bare ".scan" as well.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path;
    return path.substr(0, dot);
}

// Defined through Stem so that the two parts always join up to the path again. The dot is
// included, and a path without an extension gives an empty string.
std::string Extension(const std::string& path) {
    const std::string stem = Stem(path);
    return stem.size() < path.size() ? path.substr(stem.size()) : std::string();
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Local time as digits, dots and one space. It holds no slash or colon, so it can stand inside a
// file name.
std::string CallTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// An existing path gets the time of the call before its extension.
std::string Unique(const std::string& path, std::time_t when) {
    // Only a check at this moment: the name may be taken while the pages are read, which is why
    // Export moves the finished file with RENAME_NOREPLACE and has a second name ready.
    if (!Exists(path)) return path;
    return Stem(path) + " (" + CallTime(when) + ")" + Extension(path);
}

// Counts the blocks open to unprivileged users. A failing statvfs gives 0, which looks like a full
// disk, so Export probes the folder itself first to report an unreachable one differently.
unsigned long long FreeBytes(const std::string& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) return 0;
    return (unsigned long long)fs.f_bavail * fs.f_frsize;
}

// A searchable PDF being written; finished (and so closed) at most once.
struct PdfWriter {
    QvPDFContextRef handle = nullptr;
    int finish() {
        // Makes a second call harmless: Export finishes the file to learn the save result, and the
        // guard and the destructor may both call again later.
        if (handle == nullptr) return 0;
        char* kept = nullptr;
        const int rc = QvSvcPDFSavePDFWithQuartzStatus(&handle, &kept);
        // Cleared whatever the result, so a failed save is not tried again on the way out.
        handle = nullptr;
        // A copy kept under another name is not wanted: the export fails as a whole.
        if (kept != nullptr) {
            ::unlink(kept);
            QvSvcPDFFreeData(kept);
        }
        return rc;
    }
    ~PdfWriter() { finish(); }
};

// The defaults here, together with those of DocOptions, apply when the settings file cannot be
// read or is not a dictionary; that does not fail the export.
struct Options {
    DocOptions doc;
    bool keepImages = true;
    // An index for JpegQuality, not a JPEG quality itself: a lower index means a better picture.
    int32_t pictureQuality = 1;
};

// Reads the plist key by key, so a missing key or one without an integer value falls back on its
// own and leaves the others in force.
Options ReadOptions(const char* settingsPath, int32_t type) {
    Options o;
    auto plist = settingsPath ? qv::plist::readFile(settingsPath) : std::nullopt;
    if (!plist || !plist->isDict()) return o;
    auto flag = [&](const char* key, bool fallback) {
        const qv::plist::Value* v = plist->find(key);
        const auto i = v ? v->asInteger() : std::nullopt;
        return i ? *i != 0 : fallback;
    };
    auto number = [&](const char* key, int32_t fallback) {
        const qv::plist::Value* v = plist->find(key);
        const auto i = v ? v->asInteger() : std::nullopt;
        return i ? int32_t(*i) : fallback;
    };
    o.doc.wordKeepLines = flag("WordKeepLines", false);
    o.doc.wordRemoveSoftHyphens = flag("WordRemoveSoftHyphens", false);
    o.doc.wordKeepTextColor = flag("WordKeepTextColor", true);
    o.doc.wordHighlightErrors = flag("WordHighlightErrorsWithBackgroundColor", false);
    o.doc.excelTablesOnly = flag("ExcelTablesOnly", false);
    o.doc.excelConvertStringsToNumbers = flag("ExcelConvertStringsToNumbers", false);
    o.doc.powerPointKeepLines = flag("PowerPointKeepLines", false);
    o.doc.powerPointWrapText = flag("PowerPointWrapText", false);
    // The picture settings have separate keys for PowerPoint. The other types read the Word keys,
    // so a searchable PDF takes its JPEG quality from WordPictureQuality.
    if (type == kPptx) {
        o.keepImages = flag("PowerPointKeepImages", true);
        o.pictureQuality = number("PowerPointPictureQuality", 1);
    } else {
        o.keepImages = flag("WordKeepImages", true);
        o.pictureQuality = number("WordPictureQuality", 1);
    }
    return o;
}

// Index 0 or below gives 92, 1 gives 80, and 2 or above gives 60, so any number in the settings
// leads to a valid quality.
int JpegQuality(int32_t index) {
    return index <= 0 ? 92 : index == 1 ? 80 : 60;
}

// Asks the caller's progress function; while it answers 1 (paused) it asks again every second. True
// when the export is to end (answer 2).
bool Cancelled(int32_t (*progress)(int32_t, int32_t), int32_t current, int32_t total) {
    if (progress == nullptr) return false;
    for (;;) {
        const int32_t answer = progress(current, total);
        if (answer == 2) return true;
        // Answers other than 1 and 2 mean go on, so a callback that returns 0 lets the export run.
        if (answer != 1) return false;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Splits a recognised line into runs of words set apart by more than one and a half line heights.
std::vector<DocCell> Cells(const _OcrLineResults& line) {
    std::vector<DocCell> cells;
    // Box edges are inclusive, hence the + 1. The floor of 1 keeps the gap limit positive for a
    // degenerate box.
    const int32_t height = std::max(line.rect.bottom - line.rect.top + 1, 1);
    const _OcrCharResults* previous = nullptr;
    for (int32_t i = 0; line.arrayCharResults != nullptr && i < line.charCount; ++i) {
        const _OcrCharResults& c = line.arrayCharResults[i];
        if (c.inText == 0 || c.code == 0) continue;
        const bool space = c.code == ' ' || c.code == 0x3000 || c.code == '\t';
        if (space) {
            // Runs of spaces collapse to one, and spaces before the first character are dropped.
            // The pointer to the previous character stays on the last visible one, so the gap
            // below is measured across the spaces.
            if (!cells.empty() && !cells.back().text.empty() && cells.back().text.back() != ' ')
                cells.back().text += ' ';
            continue;
        }
        if (cells.empty() || (previous && c.rect.left - previous->rect.right > height * 3 / 2)) {
            if (!cells.empty() && !cells.back().text.empty() && cells.back().text.back() == ' ')
                cells.back().text.pop_back();
            cells.push_back({{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}, {}});
        }
        DocCell& cell = cells.back();
        const wchar_t one[2] = {wchar_t(c.code), 0};
        cell.text += WideToUtf8Text(one);
        // The box grows with each character, because characters of one line differ in height and
        // may overlap.
        cell.rect.left = std::min(cell.rect.left, c.rect.left);
        cell.rect.top = std::min(cell.rect.top, c.rect.top);
        cell.rect.right = std::max(cell.rect.right, c.rect.right);
        cell.rect.bottom = std::max(cell.rect.bottom, c.rect.bottom);
        previous = &c;
    }
    if (!cells.empty() && !cells.back().text.empty() && cells.back().text.back() == ' ')
        cells.back().text.pop_back();
    // A line without character boxes is one cell.
    if (cells.empty() && line.text != nullptr && line.text[0] != 0)
        cells.push_back(
            {{line.rect.left, line.rect.top, line.rect.right, line.rect.bottom}, WideToUtf8Text(line.text)});
    return cells;
}

// Characters the engine gave less confidence than this are uncertain.
constexpr int32_t kUncertainBelow = 60;

// The words of a recognised line, split at spaces, each uncertain when one of its characters is.
std::vector<DocWord> Words(const _OcrLineResults& line) {
    // Wide gaps do not matter here, unlike in Cells; only a space, an ideographic space or a tab
    // ends a word. A word is created when its first visible character arrives, so repeated spaces
    // give no empty entries.
    std::vector<DocWord> words;
    bool open = false;
    for (int32_t i = 0; line.arrayCharResults != nullptr && i < line.charCount; ++i) {
        const _OcrCharResults& c = line.arrayCharResults[i];
        if (c.inText == 0 || c.code == 0) continue;
        if (c.code == ' ' || c.code == 0x3000 || c.code == '\t') {
            open = false;
            continue;
        }
        if (!open) words.emplace_back();
        open = true;
        const wchar_t one[2] = {wchar_t(c.code), 0};
        words.back().text += WideToUtf8Text(one);
        // One doubtful character marks the word for good: confidences of 95, 59 and 90 make it
        // uncertain, while 95, 60 and 90 do not.
        words.back().uncertain = words.back().uncertain || c.confidence < kUncertainBelow;
    }
    return words;
}

// The ink's colour of a line: the mean of the pixels inside its box that are darker than the paper;
// -1 without a colour picture or ink.
int32_t InkColor(const std::vector<uint8_t>& argb, int32_t stride, int32_t width, int32_t height,
                 const DocRect& r) {
    if (argb.empty()) return -1;
    uint64_t red = 0, green = 0, blue = 0, n = 0;
    // The box comes from the recogniser, so it is clipped to the picture before pixels are read. A
    // box wholly outside leaves the loops without a turn, and the result is -1.
    for (int32_t y = std::max(r.top, 0); y <= std::min(r.bottom, height - 1); ++y)
        for (int32_t x = std::max(r.left, 0); x <= std::min(r.right, width - 1); ++x) {
            // Native-endian ARGB: blue, green, red, alpha in memory.
            const uint8_t* p = argb.data() + size_t(y) * size_t(stride) + size_t(x) * 4;
            // The weights add up to 1000, so the brightness lies between 0 and 255, and 128 is a
            // fixed limit whatever the paper's shade. Text lighter than that counts as no ink and
            // gives -1.
            if ((p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000 >= 128) continue;
            red += p[2], green += p[1], blue += p[0], ++n;
        }
    if (n == 0) return -1;
    // Packed as 0xRRGGBB, so a colour is never negative and cannot be mistaken for -1. A mean of
    // red 200, green 16 and blue 0 gives 0xC81000.
    return int32_t(((red / n) << 16) | ((green / n) << 8) | (blue / n));
}

// The page's pictures: regions of ink at least half an inch each way that no recognised line covers,
// found on a grid of 16-pixel cells, cut out of the colour picture as JPEGs, top first.
std::vector<DocPicture> Pictures(const DocPage& page, const std::vector<uint8_t>& argb, int32_t stride,
                                 int quality) {
    // Works in three passes: mark the cells near recognised lines, mark the remaining cells that
    // hold ink, then join neighbouring ink cells into boxes. The page must already hold its
    // blocks, or its text would be taken for pictures.
    std::vector<DocPicture> pictures;
    const int32_t w = page.widthPx, h = page.heightPx;
    if (argb.empty() || w <= 0 || h <= 0) return pictures;
    constexpr int32_t kCell = 16;
    // Rounded up so that a partial cell at the right or bottom edge is counted: a width of 2481
    // pixels gives 156 cells, the last one a single pixel wide. Pixel loops over a cell are
    // therefore clipped to the page.
    const int32_t gw = (w + kCell - 1) / kCell, gh = (h + kCell - 1) / kCell;
    std::vector<uint8_t> text(size_t(gw) * size_t(gh), 0), ink(text.size(), 0);
    for (const DocBlock& b : page.blocks)
        for (const DocLine& l : b.lines)
            for (int32_t gy = std::max((l.rect.top - 8) / kCell, 0);
                 gy <= std::min((l.rect.bottom + 8) / kCell, gh - 1); ++gy)
                for (int32_t gx = std::max((l.rect.left - 8) / kCell, 0);
                     gx <= std::min((l.rect.right + 8) / kCell, gw - 1); ++gx)
                    text[size_t(gy) * size_t(gw) + size_t(gx)] = 1;
    for (int32_t gy = 0; gy < gh; ++gy)
        for (int32_t gx = 0; gx < gw; ++gx) {
            if (text[size_t(gy) * size_t(gw) + size_t(gx)]) continue;
            int dark = 0;
            for (int32_t y = gy * kCell; y < std::min((gy + 1) * kCell, h); ++y)
                for (int32_t x = gx * kCell; x < std::min((gx + 1) * kCell, w); ++x) {
                    const uint8_t* p = argb.data() + size_t(y) * size_t(stride) + size_t(x) * 4;
                    // The limit of 200 is looser than the one in InkColor, so that pale parts of a
                    // picture count as ink too.
                    if ((p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000 < 200) ++dark;
                }
            // At least 16 dark pixels are needed, one sixteenth of a full cell, which keeps
            // isolated specks from joining regions together.
            ink[size_t(gy) * size_t(gw) + size_t(gx)] = dark >= kCell;
        }
    // Half an inch in pixels, 150 at 300 dpi. As boxes grow in steps of 16 pixels, a region away
    // from the page edge needs 10 cells, or 160 pixels, each way.
    const int32_t minimum = page.dpi / 2;
    std::vector<int32_t> stack;
    for (int32_t start = 0; start < gw * gh; ++start) {
        if (!ink[size_t(start)]) continue;
        DocRect box{w, h, -1, -1};
        // A cell is cleared as soon as it is put on the stack, here and in the neighbour loop.
        // Each cell is thus stacked at most once, the fill ends, and the outer loop does not start
        // a second region from it.
        ink[size_t(start)] = 0;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int32_t c = stack.back();
            stack.pop_back();
            const int32_t cx = c % gw, cy = c / gw;
            box.left = std::min(box.left, cx * kCell);
            box.top = std::min(box.top, cy * kCell);
            // The box keeps inclusive edges, hence the - 1, and is clipped where the last cell
            // reaches past the page.
            box.right = std::max(box.right, std::min((cx + 1) * kCell, w) - 1);
            box.bottom = std::max(box.bottom, std::min((cy + 1) * kCell, h) - 1);
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = cx + dx, ny = cy + dy;
                    // Neighbours include the diagonals. The column needs its own test: without it,
                    // the index of column -1 would land on the last cell of the row above.
                    if (nx < 0 || ny < 0 || nx >= gw || ny >= gh) continue;
                    const size_t n = size_t(ny) * size_t(gw) + size_t(nx);
                    if (ink[n]) ink[n] = 0, stack.push_back(int32_t(n));
                }
        }
        if (box.right - box.left + 1 < minimum || box.bottom - box.top + 1 < minimum) continue;
        // Without a compressor the search stops, and the pictures found so far are still returned.
        // A region that fails to compress is left out without failing the page.
        tjhandle tj = tjInitCompress();
        if (tj == nullptr) break;
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        // The compressor reads straight from the page: it starts at the box's top left pixel and
        // steps by the full page stride, so the region need not be copied first. The cut is the
        // whole bounding box, including any text cells that lie inside it.
        const uint8_t* origin = argb.data() + size_t(box.top) * size_t(stride) + size_t(box.left) * 4;
        if (tjCompress2(tj, origin, box.right - box.left + 1, stride, box.bottom - box.top + 1, TJPF_BGRX,
                        &jpeg, &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT) == 0)
            pictures.push_back({box, std::string(reinterpret_cast<const char*>(jpeg), size)});
        // The compressor allocated this buffer, so it is released with tjFree, after its bytes
        // were copied into the string.
        tjFree(jpeg);
        tjDestroy(tj);
    }
    // Stable, so pictures with the same top edge keep the order in which the grid scan met them.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const DocPicture& a, const DocPicture& b) { return a.rect.top < b.rect.top; });
    return pictures;
}

// Copies what the document needs out of the engine's results, so these can be released before the
// document is written. Without a colour picture each line's colour is -1.
DocPage PageOf(const _OcrPageResults& results, int32_t width, int32_t height, int32_t dpi,
               const std::vector<uint8_t>& argb = {}, int32_t stride = 0) {
    DocPage page;
    page.widthPx = width;
    page.heightPx = height;
    page.dpi = dpi;
    for (uint32_t b = 0; results.arrayBlockResults != nullptr && b < results.blockCount; ++b) {
        const _OcrBlockResults& block = results.arrayBlockResults[b];
        DocBlock out;
        out.rect = {block.rect.left, block.rect.top, block.rect.right, block.rect.bottom};
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            const _OcrLineResults& line = block.arrayLineResults[l];
            // Lines without text are dropped, and a block left with no lines is dropped below, so
            // the writer gets no empty blocks.
            if (line.text == nullptr || line.text[0] == 0) continue;
            DocLine d;
            d.rect = {line.rect.left, line.rect.top, line.rect.right, line.rect.bottom};
            d.text = WideToUtf8Text(line.text);
            // Twentieths of a point to half points; without a size the line height gives one.
            d.halfPoints =
                line.fontsize > 0
                    ? (line.fontsize + 5) / 10
                    : int32_t((line.rect.bottom - line.rect.top + 1) * 144 / std::max(dpi, 1) * 3 / 4);
            d.halfPoints = std::clamp(d.halfPoints, 8, 144);
            d.cells = Cells(line);
            d.words = Words(line);
            d.color = InkColor(argb, stride, width, height, d.rect);
            out.lines.push_back(std::move(d));
        }
        if (!out.lines.empty()) page.blocks.push_back(std::move(out));
    }
    return page;
}

// One page in up to three forms: grey for the recogniser, a JPEG for the document, and raw colour
// for ink colours and cut-out pictures. The last two are filled only on request.
struct Rendered {
    std::vector<uint8_t> grey; // rows 4-byte aligned
    int32_t width = 0, height = 0, row = 0;
    std::string jpeg;
    std::vector<uint8_t> argb; // the colour picture when asked for
    int32_t stride = 0;
};

// Renders once and derives each form from that one image, so their pixel positions agree and boxes
// found in the grey picture fit the colour one.
bool Render(poppler::page& page, bool keepImage, int quality, Rendered* out, bool keepColour = false) {
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image image = renderer.render_page(&page, kRenderDpi, kRenderDpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) return false;
    out->width = image.width();
    out->height = image.height();
    // Rounds the row up to a multiple of 4: a width of 2481 gives 2484. The three spare bytes keep
    // the white that the buffer is filled with next.
    out->row = (out->width + 3) / 4 * 4;
    out->grey.assign(size_t(out->row) * size_t(out->height), 255);
    const int stride = image.bytes_per_row();
    const auto* data = reinterpret_cast<const uint8_t*>(image.const_data());
    if (keepColour) {
        // A copy is needed because the rendered image, which owns these bytes, ends with this
        // function.
        out->argb.assign(data, data + size_t(stride) * size_t(out->height));
        out->stride = stride;
    }
    for (int y = 0; y < out->height; ++y) {
        const uint8_t* src = data + size_t(y) * size_t(stride);
        uint8_t* dst = out->grey.data() + size_t(y) * size_t(out->row);
        // Native-endian ARGB: blue, green, red, alpha in memory.
        for (int x = 0; x < out->width; ++x, src += 4)
            dst[x] = uint8_t((src[2] * 299 + src[1] * 587 + src[0] * 114 + 500) / 1000);
    }
    if (keepImage) {
        tjhandle tj = tjInitCompress();
        if (tj == nullptr) return false;
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        const int rc = tjCompress2(tj, data, out->width, stride, out->height, TJPF_BGRX, &jpeg, &size,
                                   TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
        // The JPEG bytes are copied before they are freed, and the error is returned only after
        // the clean-up, so both outcomes release the buffer and the handle.
        if (rc == 0) out->jpeg.assign(reinterpret_cast<const char*>(jpeg), size);
        tjFree(jpeg);
        tjDestroy(tj);
        if (rc != 0) return false;
    }
    return true;
}

int32_t Export(const wchar_t* input, const wchar_t* password, const wchar_t* exportPath, int32_t overwrite,
               int32_t type, const wchar_t* settingsPath, int32_t (*progress)(int32_t, int32_t)) {
    // Taken once at the start, so a name made unique before the work and one made unique after it
    // carry the same time, however long the pages take.
    const std::time_t callTime = std::time(nullptr);
    if (input == nullptr || input[0] == 0 || settingsPath == nullptr || type < kDocx || type > kPdf)
        return Fail(WRP_ERR_OUTSIDE_ENGINE, "Param Error");
    const std::wstring inputW(input);
    const std::wstring exportW = exportPath ? std::wstring(exportPath) : std::wstring();
    for (const std::wstring* name : {&inputW, &exportW})
        if (name->find_first_of(L"*\\?") != std::wstring::npos)
            return Fail(WRP_ERR_OUTSIDE_ENGINE, "The file name contains a character that is not allowed.");
    const std::string source = WideToUtf8Text(input);
    std::string target;
    if (!exportW.empty())
        target = WideToUtf8Text(exportPath);
    else
        target = Stem(source) + (type == kPdf ? "_OCR." : ".") + kExtensions[type];
    // The overwrite flag counts only together with an explicit export path. A name derived from
    // the input does not replace an existing file, whatever the flag says.
    if (overwrite == 0 || exportW.empty()) target = Unique(target, callTime);
    if (Utf8ToWide(FileName(target)).size() > kMaxNameCharacters)
        return Fail(WRP_ERR_EXPORT_NAME, "The output file name is too long.");
    // Tested apart from the free space, because FreeBytes turns a failure into 0 and a missing
    // folder would then be reported as a full disk.
    struct statvfs fs {};
    if (::statvfs(Folder(target).c_str(), &fs) != 0)
        return Fail(WRP_ERR_OUTSIDE_ENGINE, "The output folder cannot be reached.");
    if (FreeBytes(Folder(target)) < kMinFreeBytes)
        return Fail(WRP_ERR_EXPORT_DISK, "There is not enough free disk space for the document.");

    const std::string pw = password ? WideToUtf8Text(password) : std::string();
    // The same text is offered as owner and as user password, so the caller need not know which
    // kind it holds. A missing password becomes an empty one.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(source, pw, pw));
    if (!doc) return Fail(WRP_ERR_OUTSIDE_ENGINE, "The PDF cannot be opened.");
    if (doc->is_locked()) return Fail(WRP_ERR_OUTSIDE_ENGINE, "The PDF is protected by a password.");
    const int total = doc->pages();
    if (total <= 0) return Fail(WRP_ERR_OUTSIDE_ENGINE, "The PDF has no pages.");
    const Options options = ReadOptions(WideToUtf8Text(settingsPath).c_str(), type);
    PDFExportLog(WideToUtf8Text(settingsPath).c_str());

    // A hidden name beside the target: a reader never sees half a file.
    std::string temp = Folder(target) + "/." + FileName(target) + ".XXXXXX";
    {
        // Fills in the X characters of temp itself, so from here on temp names the real file. It
        // lies in the target's folder, which lets the final rename stay within one file system.
        const int fd = ::mkstemp(temp.data());
        if (fd < 0)
            return errno == ENOSPC || errno == EDQUOT
                       ? Fail(WRP_ERR_EXPORT_DISK, "The disk is full.")
                       : Fail(WRP_ERR_OUTSIDE_ENGINE, "The document cannot be created.");
        ::fchmod(fd, 0644);
        ::close(fd);
    }
    // A searchable PDF is written page by page by the PDF maker, which takes a name nobody holds.
    PdfWriter pdf;
    // mkstemp has served to find a free name here; the file is removed again before the PDF maker
    // creates its own under that name.
    if (type == kPdf) {
        ::unlink(temp.c_str());
        if (QvSvcPDFCreateEmptyFileWithQuartz(temp.c_str(), &pdf.handle) != 0)
            return Fail(WRP_ERR_OUTSIDE_ENGINE, "The document cannot be created.");
    }
    // Cleans up on each return below until keep is set. It is declared after pdf and so destroyed
    // first, and it finishes the PDF before unlinking, since saving afterwards could bring the
    // file back.
    struct TempGuard {
        const std::string& path;
        PdfWriter& pdf;
        bool keep = false;
        ~TempGuard() {
            if (keep) return;
            pdf.finish();
            ::unlink(path.c_str());
        }
    } guard{temp, pdf};

    std::vector<DocPage> pages;
    for (int i = 0; i < total; ++i) {
        // Asked before each page with numbers from 1, and once more after the last page: three
        // pages give 1, 2, 3 and 3 of 3. A pause holds the export here, between pages.
        if (Cancelled(progress, i + 1, total))
            return Fail(WRP_ERR_EXPORT_CANCELLED, "The export was cancelled.");
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        Rendered r;
        // The page picture is part of a searchable PDF whatever the settings say; in a
        // presentation it follows the setting. A Word file uses cut-out pictures instead and so
        // asks for the colour data.
        const bool keepImage = type == kPdf || (type == kPptx && options.keepImages);
        const bool keepColour = type == kDocx && (options.doc.wordKeepTextColor || options.keepImages);
        if (!page || !Render(*page, keepImage, JpegQuality(options.pictureQuality), &r, keepColour))
            return Fail(WRP_ERR_OUTSIDE_ENGINE, "A page of the PDF cannot be rendered.");
        // Describes the grey buffer without copying it, so r must outlive the read. The end
        // coordinates are inclusive, hence the - 1.
        _KELVAIMG image{};
        image.pData = r.grey.data();
        image.nDepth = 8;
        image.nWidth = r.width;
        image.nHeight = r.height;
        image.nLineBytes = r.row;
        image.nImageSize = int32_t(r.grey.size());
        image.nXReso = image.nYReso = kRenderDpi;
        image.nEndX = r.width - 1;
        image.nEndY = r.height - 1;
        _OcrPageResults results{};
        const int32_t rc = wrpGetAllText(&image, 0, &results, nullptr);
        // Kept apart from the other engine errors so the caller gets the memory code. The results
        // are released by hand on each return after the read, as no guard owns them.
        if (rc == WRP_ERR_MEMORY) {
            wrpDelResLayout(&results);
            return Fail(WRP_ERR_MEMORY, "There is not enough memory to read the page.");
        }
        if (rc != WRP_OK) {
            wrpDelResLayout(&results);
            return Fail(WRP_ERR_OUTSIDE_ENGINE, "The page could not be read.");
        }
        if (type == kPdf) {
            // The page keeps its size in points; the text lies invisible over its picture.
            const poppler::rectf box = page->page_rect(poppler::media_box);
            const bool turned = page->orientation() == poppler::page::landscape ||
                                page->orientation() == poppler::page::seascape;
            // The media box describes the page before rotation, while the picture is already
            // turned. A box of 595 by 842 points on a landscape page therefore becomes 842 by 595.
            const double w = turned ? box.height() : box.width();
            const double h = turned ? box.width() : box.height();
            // If the box has no size, the size comes from the pixels: 2480 pixels at 300 dpi are
            // 2480 * 72 / 300 = 595.2 points.
            const QvRect rect{0, 0, w > 0 ? w : r.width * 72.0 / kRenderDpi,
                              h > 0 ? h : r.height * 72.0 / kRenderDpi};
            QvImageRef picture = QvImageCreateWithJPEGData(r.jpeg.data(), r.jpeg.size());
            const int added = picture
                                  ? QvSvcPDFAddImageWithQuartz(pdf.handle, picture, &results,
                                                               results.language, kRenderDpi, kRenderDpi, rect)
                                  : -1;
            // The results and the picture are released before the outcome is tested, so the
            // failing return leaves neither behind.
            if (picture) QvImageRelease(picture);
            wrpDelResLayout(&results);
            if (added != 0) return Fail(WRP_ERR_OUTSIDE_ENGINE, "A page cannot be added to the document.");
            // Searchable pages are already with the PDF maker, so nothing is kept for them; the
            // Office formats collect their pages until the end.
            continue;
        }
        // A named empty vector lets the choice below bind to a reference. With a temporary in its
        // place, the whole colour picture would be copied for the call.
        static const std::vector<uint8_t> kNoColour;
        DocPage p = PageOf(results, r.width, r.height, kRenderDpi,
                           options.doc.wordKeepTextColor ? r.argb : kNoColour, r.stride);
        // Must follow PageOf, because the search leaves out the lines stored in p.
        if (type == kDocx && options.keepImages)
            p.pictures = Pictures(p, r.argb, r.stride, JpegQuality(options.pictureQuality));
        r.argb = {};
        wrpDelResLayout(&results);
        p.jpeg = std::move(r.jpeg);
        pages.push_back(std::move(p));
    }
    if (Cancelled(progress, total, total)) return Fail(WRP_ERR_EXPORT_CANCELLED, "The export was cancelled.");

    std::string error;
    bool full = false;
    if (type == kPdf) {
        // The file has to be closed before it is moved into place, and its save result is known
        // only here. Leaving this to the destructor would lose the error.
        if (const int saved = pdf.finish(); saved != 0) {
            // The PDF maker reports a write error without its cause, so the free space is measured
            // again to decide whether the disk is to blame.
            full = saved == QVPDF_ERR_WRITE && FreeBytes(Folder(target)) < kMinFreeBytes;
            return Fail(full ? WRP_ERR_EXPORT_DISK : WRP_ERR_OUTSIDE_ENGINE,
                        "The document cannot be written.");
        }
    } else if (!WriteOfficeDocument(temp, DocFormat(type), pages, options.doc, &error, &full)) {
        return Fail(full ? WRP_ERR_EXPORT_DISK : WRP_ERR_OUTSIDE_ENGINE, error);
    }
    int moved;
    if (overwrite != 0 && !exportW.empty()) {
        // Replaces an existing target in one step, so a reader finds either the old document or
        // the complete new one.
        moved = ::rename(temp.c_str(), target.c_str());
    } else {
        // Another writer may have taken the name meanwhile: the time of the call makes it unique.
        moved = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EEXIST) {
            // If Unique already added the time, a second one is appended here. There is one retry;
            // if that name is taken too, the export fails with the system's message.
            target = Stem(target) + " (" + CallTime(callTime) + ")" + Extension(target);
            moved = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        }
    }
    if (moved != 0) {
        return Fail(WRP_ERR_OUTSIDE_ENGINE,
                    "The document cannot be put in place: " + std::string(std::strerror(errno)));
    }
    // Set only after the move succeeded; the earlier returns leave it false, so the guard removes
    // the temporary file. The path is published after this, which leaves it empty for a failed
    // export.
    guard.keep = true;
    t_exportPath = Utf8ToWide(target);
    return WRP_OK;
}

} // namespace

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

// The last three parameters are unnamed and have no effect. Path and error text are cleared before
// the work starts, so the two queries below do not return values from an earlier export on this
// thread.
WRP_EXPORT int32_t wrpGetPDFExport(const wchar_t* input, const wchar_t* password, const wchar_t* exportPath,
                                   int32_t overwrite, int32_t type, const wchar_t* settingsPath,
                                   int32_t (*progress)(int32_t, int32_t), int32_t, int32_t, int32_t) {
    CallScope scope;
    TraceLog("wrpGetPDFExport", 0);
    initErrorSpecify();
    t_exportPath.clear();
    t_exportError.clear();
    int32_t rc;
    try {
        rc = Export(input, password, exportPath, overwrite, type, settingsPath, progress);
    } catch (const std::bad_alloc&) {
        // An allocation failure inside Export unwinds through its guard, which removes the
        // temporary file, and then becomes an ordinary error code for the C caller.
        rc = Fail(WRP_ERR_MEMORY, "Memory Alloc Error");
    }
    TraceLog("wrpGetPDFExport", 1);
    return rc;
}

// The pointer belongs to this thread's string and holds until the next export on the thread
// changes it, so a caller that needs it longer must copy it. It is an empty string, not null, when
// no document was written.
WRP_EXPORT const wchar_t* wrpGetPDFExportFilePath(void) {
    return t_exportPath.c_str();
}

// Follows the same lifetime as the path above, and is empty after a successful export.
WRP_EXPORT const wchar_t* wrpGetErrorMessageForPDFExport(void) {
    return t_exportError.c_str();
}

} // extern "C"
