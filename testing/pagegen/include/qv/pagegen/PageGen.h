#pragma once

// Test page generator: renders pages of text with FreeType over Debian's DejaVu and Noto fonts, turned
// by a known angle, and hands each page out with its truth (angle, writing direction, script, the
// corners of every text line). Cyrillic, Korean, Arabic (right to left) and Thai lines are shaped with
// HarfBuzz. Plain C++, no Qt; used by tests and benchmarks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

enum class Script { Latin, Cjk, Cyrillic, Korean, Arabic, Thai };

// "latin", "cjk", "cyrillic", "korean", "arabic", "thai".
const char* scriptName(Script script);
std::optional<Script> scriptFromName(const std::string& name);
// Whether lines of the script can be set in columns (Arabic and Thai are set in rows only).
bool canSetVertically(Script script);

// What the lines of a Cjk page say: running Japanese text from the Japanese message catalogues the
// installed packages ship (a few sentences of our own when there are none), or random Han characters
// from the whole unified block, many of them rare or Chinese only, or running Chinese text in
// simplified characters from sentences of our own.
enum class CjkText { Japanese, RandomHan, Chinese };

// Where the Japanese message catalogues are installed.
inline constexpr const char* kJapaneseCatalogues = "/usr/share/locale/ja/LC_MESSAGES";

struct PageLayout {
    int dpi = 150;
    int widthPx = 1240; // A4 at 150 dpi
    int heightPx = 1754;
    // Turn of the whole page in degrees, clockwise as seen on screen (y grows downward): a positive
    // angle makes horizontal text lines descend to the right.
    double angleDeg = 0.0;
    Script script = Script::Latin;
    // Columns read top to bottom, right to left (Latin, Cjk, Cyrillic and Korean only). Arabic lines
    // run right to left and are set flush right.
    bool vertical = false;
    CjkText cjkText = CjkText::Japanese;
    double fontPt = 11.0;
    double lineSpacing = 1.6; // line pitch in font sizes
    double marginInch = 0.8;
    uint32_t seed = 1;
    int lineCount = 0; // 0: as many as fit
    // Empty: the default font of the script.
    std::string fontFile;
    // The lines to set, in place of the generated ones (empty: generated).
    std::vector<std::string> givenLines;
    // Vertical columns shaped with HarfBuzz (vertical glyph forms, the font's vertical metrics) in
    // place of upright glyphs stacked one em apart.
    bool shapeVertical = false;
    // Characters drawn broken apart, as a worn print or a bad scan leaves them: per given line the
    // index of its character whose glyph is cut at `breakShare` of its width and set as two pieces
    // `breakGapPx` apart (-1 or no entry: none). The rest of the line moves right by the gap. Rows
    // set upright from their characters only (not shaped rows, not columns).
    std::vector<int> brokenChars;
    int breakGapPx = 0;
    double breakShare = 0.5;
};

struct LineTruth {
    std::string text; // UTF-8
    // Corners of the line's box on the turned page: top-left, top-right, bottom-right, bottom-left
    // of the upright box.
    std::array<std::array<double, 2>, 4> corners{};
};

struct Page {
    int width = 0, height = 0, dpi = 0;
    double angleDeg = 0.0;
    Script script = Script::Latin;
    bool vertical = false;
    std::string fontFile;
    std::vector<uint8_t> grey; // width x height bytes, 0 = ink, 255 = paper
    std::vector<LineTruth> lines;

    // 1-bit rows, leftmost pixel in the most significant bit, 1 = ink (grey below the threshold);
    // rows of 4 x ceil(width / 32) bytes.
    std::vector<uint8_t> bits(int* rowbytes, int threshold = 128) const;
    // The truth as a JSON object.
    std::string truthJson() const;
};

std::string defaultFont(Script script);

// The page's pixels turned clockwise by `quarters` quarter turns (width and height exchanged for an odd
// count); its line truth stays that of the page as rendered.
Page turnedPixels(const Page& page, int quarters);

// The phrases of running Japanese text in the catalogues (*.mo) of `catalogueFolder`, in the order of
// the files' names: each run of at least six Japanese characters, kana among them, once. Our own
// sentences when the folder holds none.
std::vector<std::string> japanesePhrases(const std::string& catalogueFolder);
// japanesePhrases(kJapaneseCatalogues), read once.
const std::vector<std::string>& installedJapanesePhrases();

// The page sheared as italics are: row y moves right by (height - 1 - y) tan(degrees), so that the
// tops of the strokes lean right for a positive angle; the page grows by that much on the right and
// the truth's corners move with the rows.
Page shearedPage(const Page& page, double degrees);

// Printed grounds under text: a tint (a regular screen of small dots), hatching (thin diagonal
// lines) and halftone (clustered dots of a mid grey).
enum class Ground { Tint, Hatching, Halftone };
// The page's 1-bit rows (as Page::bits) with the ground printed over the rectangle x0..x1, y0..y1
// (inclusive): dark text on the ground, or, inverted, light text cut out of a dark ground (the ground's
// pattern then shows as light specks). The truth of the text is the page's.
std::vector<uint8_t> groundedBits(const Page& page, Ground ground, bool inverted, int x0, int y0, int x1,
                                  int y1, int* rowbytes);

// The page's 1-bit rows (as Page::bits) with its first line boxed as a confidentiality mark: a frame
// of `thickness` pixels drawn `margin` pixels around the line's ink, or, inverted, the framed box filled
// black with the text white. box receives the frame's outer rectangle (x0, y0, x1, y1).
std::vector<uint8_t> boxedMarkBits(const Page& page, bool inverted, int margin, int thickness, int* rowbytes,
                                   std::array<int, 4>* box);

// nullopt with a message when the font cannot be loaded or the page settings are unusable.
std::optional<Page> render(const PageLayout& layout, std::string* error = nullptr);

// Writes page.pgm (grey) and page.json (truth) under `stem` ("dir/name" -> dir/name.pgm, .json).
bool writePage(const Page& page, const std::string& stem, std::string* error = nullptr);

// How a scanner hands a side over: three colour channels, one grey channel, or black and white (every
// pixel ink or paper) in one grey channel.
enum class SideKind { Rgb, Grey, BlackWhite };

// "rgb", "grey", "bw".
std::optional<SideKind> sideKindFromName(const std::string& name);

// Writes the page as a baseline colour JPEG at `path`, its resolution in the JFIF header, as a
// scanner hands a side over. Quality 1..100.
bool writeJpeg(const Page& page, const std::string& path, int quality = 90, std::string* error = nullptr);
// The same as a JPEG of the kind.
bool writeJpeg(const Page& page, const std::string& path, int quality, std::string* error, SideKind kind);
// A colour JPEG of the page's size and resolution from width x height x 3 samples (R, G, B).
bool writeColourJpeg(const Page& page, const std::vector<uint8_t>& rgb, const std::string& path, int quality,
                     std::string* error = nullptr);

// One side of a carrier sheet holding `content`: 216 mm wide and 45 mm longer than the content, with
// the sheet's printed header across its leading 25 mm (a band of 4 mm bars, a black line from 20 to
// 24 mm and, 6 to 11 mm from one end, a short vertical line down to it) and the content from 28 mm
// down, 3 mm in. A sheet's front has the vertical line at the left, its back at the right. The content's
// truth is moved with it.
Page carrierSide(const Page& content, bool lineAtRight);

// An empty side: paper with faint noise and no text.
Page blankPage(int widthPx, int heightPx, int dpi, uint32_t seed);

// The page as a scanner sees it: on its darker backing, `marginPx` of it on every side; the truth's
// corners move with the page.
Page onBacking(const Page& page, int marginPx, int backingGrey = 70, uint32_t seed = 1);

// ---- Handwriting-like scribbles ----

// A row of marks, each one random walk drawn with a round pen, uneven in size, height and spacing as
// handwritten notes are.
struct ScribbleLayout {
    int dpi = 300;
    int count = 8;
    int markHeightPx = 60; // typical height of a mark
    uint32_t seed = 1;
};

struct Scribbles {
    Page page; // the row on white paper
    // Inclusive ink box of each mark (left, top, right, bottom), in row order.
    std::vector<std::array<int, 4>> boxes;
};

// nullopt with a message when the settings are unusable.
std::optional<Scribbles> renderScribbles(const ScribbleLayout& layout, std::string* error = nullptr);

// ---- A sheet on a scanner's backing ----

// Sheet sizes in millimetres (width × height as fed).
struct SheetSize {
    double widthMm, heightMm;
};
inline constexpr SheetSize kA4{210.0, 297.0};
inline constexpr SheetSize kA5{148.0, 210.0};
inline constexpr SheetSize kCard{85.6, 54.0};
inline constexpr SheetSize kReceipt{80.0, 400.0};

struct SheetLayout {
    int dpi = 300;
    SheetSize size = kA4;
    // Turn of the sheet about its centre in degrees, clockwise as seen on screen.
    double angleDeg = 0.0;
    double marginMm = 12.0; // backing beyond the turned sheet on every side
    int backingGrey = 110;
    int backingNoise = 8; // peak-to-peak noise of the backing
    int sheetGrey = 245;
    int streaks = 0; // vertical streaks of dark grey over the whole height
    // Shadow the sheet casts on the backing along its leading and trailing edges (0: none).
    double shadowMm = 0.0;
    int shadowGrey = 40;
    uint32_t seed = 1;
};

struct Sheet {
    int width = 0, height = 0, dpi = 0;
    double angleDeg = 0.0;
    std::vector<uint8_t> grey; // width x height bytes
    // Corners of the sheet (x, row), in the order upper left, lower left, lower right, upper right of
    // the upright sheet.
    std::array<std::array<double, 2>, 4> corners{};
    std::vector<int> streakColumns;
};

// nullopt with a message when the settings are unusable.
std::optional<Sheet> renderSheet(const SheetLayout& layout, std::string* error = nullptr);

// The sheet as a feeder hands it over: its margin is moved so that the leading edge crosses the column
// sensorXmm at the row sensorYmm, keeping at least 1.5 mm of backing above the sheet. A sheet that
// does not reach the column keeps the layout's margin.
std::optional<Sheet> renderFedSheet(SheetLayout layout, double sensorXmm, double sensorYmm,
                                    std::string* error = nullptr);

} // namespace qv::pagegen
