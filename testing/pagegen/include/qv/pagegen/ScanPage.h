#pragma once

// Pages as a scanner hands them over, with their exact truth: A4 at 300 dpi, English, Japanese
// (horizontal, or vertical columns right to left, in one or two blocks), Japanese with Latin words,
// Chinese or Korean text, blank and near-blank sides, turned by a quarter
// turn, skewed by an exact angle, laid off-centre on a dark bed, lit unevenly, blurred, noisy and
// stored as JPEG. Every choice follows from the seed, so a page is the same on every run.

#include "qv/pagegen/PageGen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

enum class ScanKind {
    English,
    JapaneseHorizontal,
    JapaneseVertical,
    Blank,
    NearBlank,
    Chinese,       // simplified Chinese in rows
    Korean,        // Korean in rows, words apart
    JapaneseLatin, // Japanese rows with Latin words among the phrases
};

// What a near-blank page holds: one short English line, one English word, or one short Japanese line.
enum class NearBlankText { Line, Word, JapaneseLine };

inline constexpr ScanKind kScanKinds[] = {ScanKind::English,          ScanKind::JapaneseHorizontal,
                                          ScanKind::JapaneseVertical, ScanKind::Blank,
                                          ScanKind::NearBlank,        ScanKind::Chinese,
                                          ScanKind::Korean,           ScanKind::JapaneseLatin};
// The kinds of the text set (textSetLayout), in the order its pages take them.
inline constexpr ScanKind kTextSetKinds[] = {ScanKind::English,          ScanKind::JapaneseHorizontal,
                                             ScanKind::JapaneseVertical, ScanKind::Chinese,
                                             ScanKind::Korean,           ScanKind::JapaneseLatin};

// "english", "japanese-horizontal", "japanese-vertical", "blank", "near-blank", "chinese", "korean",
// "japanese-latin".
const char* scanKindName(ScanKind kind);
std::optional<ScanKind> scanKindFromName(const std::string& name);
// The kind of the n-th page of a set: text kinds three times as often as each blank kind.
ScanKind scanKindOfPage(int n);

struct ScanLayout {
    ScanKind kind = ScanKind::English;
    uint32_t seed = 1;
    int dpi = 300;
    int turn = 0;         // quarter turns of the paper, clockwise, 0/90/180/270
    double skewDeg = 0.0; // further turn of the paper about its centre, clockwise, -5..+5
    // Dark bed beyond the turned paper's bounding box, in millimetres on each side.
    double bedLeftMm = 6, bedTopMm = 6, bedRightMm = 6, bedBottomMm = 6;
    int bedGrey = 40;
    int paperGrey = 248;        // tint of the paper
    double lightFalloff = 0.0;  // darkening of the paper towards one corner, 0..0.3
    double lightAngleDeg = 0.0; // direction the light falls off towards
    double blurSigma = 0.0;     // Gaussian blur, pixels
    double noiseSigma = 0.0;    // Gaussian noise, grey levels
    int jpegQuality = 90;
    SideKind side = SideKind::Rgb; // how the scanner hands the side over
    bool showThrough = false;      // another page's text faintly through the paper (blank sides)
    int dust = 0;                  // specks of dust on the paper (blank sides)
    // Shapes of real scans that scanLayout leaves as they are (realScanLayout chooses them):
    int fontPt = 0;      // 0: 10 to 13 pt as the seed picks
    bool serif = false;  // a serif face in place of the script's sans face
    bool colour = false; // ink and a marker band in colour, a colour JPEG
    NearBlankText nearBlank = NearBlankText::Line;
    bool numberedHeading = false; // an English page opens with a numbered heading ("Section 3.1")
    // Japanese text in two blocks: rows in two columns side by side (read left, then right), columns
    // in two blocks one above the other (read top, then bottom).
    int blocks = 1;
};

// The seeded choices for one page of a kind: turn, skew, bed, light, blur, noise, JPEG quality.
ScanLayout scanLayout(ScanKind kind, uint32_t seed);
// scanLayout's choices and what real scans carry besides, also from the seed: serif and sans faces at 9
// to 12 pt (vertical Japanese at 10 or 11 pt), grey sides, English pages in colour or opening with a
// numbered heading, near-blank pages of one word or one line (English or Japanese).
ScanLayout realScanLayout(ScanKind kind, uint32_t seed);
// Page n of the text set: the kinds of kTextSetKinds in turn, each kind in the four turns in turn,
// scanLayout's degradations, handed over as grey JPEG; serif and sans faces at 9 to 12 pt (vertical
// Japanese at 10 or 11 pt); Japanese pages in one or two blocks.
ScanLayout textSetLayout(int n, uint32_t seed);

struct ScanPage {
    ScanLayout layout;
    int width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> grey; // width x height bytes
    std::vector<uint8_t> rgb;  // width x height x 3 bytes (R, G, B) for a page in colour, else empty
    std::string text;          // the text on the paper, lines joined by newlines, in reading order
    std::string language;      // "en", "ja", "zh", "ko", "" for a blank side
    bool vertical = false;
    bool blank = false;
    std::string font; // the font file of the text
    // The paper's corners on the scan (x, row): upper left, upper right, lower right, lower left of the
    // upright paper.
    std::array<std::array<double, 2>, 4> corners{};
    std::vector<LineTruth> lines; // the lines' corners on the scan

    // The truth as a JSON object: kind, text, language, direction, turn, skew, blank flag, colour
    // flag, font, corners.
    std::string truthJson() const;
};

// The upright page before the scanner sees it (text on white paper, no tint), as the truth's lines.
std::optional<Page> uprightPage(const ScanLayout& layout, std::string* error = nullptr);

// nullopt with a message when the page cannot be rendered.
std::optional<ScanPage> renderScan(const ScanLayout& layout, std::string* error = nullptr);

// Writes stem.jpg at the layout's JPEG quality and side kind (a page in colour as a colour JPEG) and
// stem.json with the truth.
bool writeScan(const ScanPage& page, const std::string& stem, std::string* error = nullptr);

// English sentences from the original texts of the message catalogues under `catalogueFolder`
// (the packages' own English messages, under their free licences): whole sentences of four words or
// more, letters and plain punctuation only, once each, in the order of the files' names.
std::vector<std::string> englishSentences(const std::string& catalogueFolder);
const std::vector<std::string>& installedEnglishSentences();

} // namespace qv::pagegen
