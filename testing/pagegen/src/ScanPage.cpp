/*
 * Turns a seed into a synthetic scan whose text and geometry are known. A layout is drawn first,
 * an upright A4 page is set from it, and that page is then turned, laid on a scanner bed, lit,
 * blurred and made noisy, while the corners of its text lines go through the same turn. The result
 * is stored as a JPEG with a JSON of the truth beside it. The stages share no random state: each
 * seeds its own generator from the layout's seed, so within a stage the order of the draws is part
 * of the result, and a draw put in or moved changes what is drawn after it.
 */
#include "qv/pagegen/ScanPage.h"

#include "Catalogue.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

namespace qv::pagegen {

namespace {

// uprightPage multiplies these by the resolution and cuts to whole pixels, which gives about 2481
// by 3507 pixels at 300 dpi.
constexpr double kA4WidthInch = 8.27, kA4HeightInch = 11.69;
// uprightPage chooses between the two by the page's script when the layout asks for serifs. The
// paths are absolute, so both fonts have to be installed there.
constexpr const char* kSerifLatinFont = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";
constexpr const char* kSerifCjkFont = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";

// Used when no catalogue is installed: a few plain sentences of our own.
const char* const kEnglishFallback[] = {
    "The scanner feeds each sheet past the sensor and hands over both sides.",
    "Please return the signed copy of this letter before the end of the month.",
    "The meeting notes list every open question and who will answer it.",
    "Every page of the document is kept in the order in which it was read.",
    "The total amount is due within thirty days of the date of the invoice.",
};

// Accepts ASCII prose alone: letters, spaces, commas, hyphens, apostrophes and one closing full
// stop. "Open the file now." passes with 18 bytes and four words; a digit, colon or quotation mark
// rejects the sentence. The size is tested first, so that s[0] and back() are not reached on an
// empty string.
bool plainSentence(const std::string& s) {
    if (s.size() < 16 || s.size() > 160 || !std::isupper(static_cast<unsigned char>(s[0])) || s.back() != '.')
        return false;
    int words = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ' ') {
            // Words are counted by their spaces, so a double space would count a word that is not
            // there.
            if (i + 1 < s.size() && s[i + 1] == ' ') return false;
            ++words;
        } else if (!std::isalpha(static_cast<unsigned char>(c)) && c != ',' && c != '.' && c != '\'' &&
                   c != '-') {
            return false;
        }
    }
    // A full stop inside is an abbreviation or a file name, not a sentence end.
    return words >= 4 && s.find('.') == s.size() - 1;
}

// The English lines of a page: consecutive sentences from one the seed picks, wrapped at `maxChars`.
std::vector<std::string> englishLines(std::mt19937& rng, int count, int maxChars) {
    // The list has at least the fallback sentences in it, so size() - 1 below cannot wrap round.
    const auto& sentences = installedEnglishSentences();
    size_t at = std::uniform_int_distribution<size_t>(0, sentences.size() - 1)(rng);
    // Each line is wrapped at 75 to 100 % of maxChars, which gives the ragged right edge of
    // ordinary text.
    std::uniform_real_distribution<double> fill(0.75, 1.0);
    std::vector<std::string> lines;
    std::istringstream words;
    std::string pending;
    // Hands out the words one by one across sentence ends, going back to the first sentence after
    // the last. clear() is needed because str() leaves the end-of-stream state set, and the next
    // read would fail at once.
    auto nextWord = [&]() {
        std::string w;
        while (!(words >> w)) {
            words.clear();
            words.str(sentences[at]);
            at = (at + 1) % sentences.size();
        }
        return w;
    };
    while (static_cast<int>(lines.size()) < count) {
        // The floor of 12 matters for short near-blank lines: maxChars 14 at a fill of 0.75 would
        // give 10.
        const int limit = std::max(12, static_cast<int>(maxChars * fill(rng)));
        // The first word goes in without a length check, so a word longer than the limit still
        // makes a line and the loop moves on.
        std::string line = pending.empty() ? nextWord() : pending;
        pending.clear();
        while (true) {
            const std::string w = nextWord();
            // The word that does not fit opens the next line, so the text runs on without gaps.
            // The one left over after the last line is dropped.
            if (static_cast<int>(line.size() + 1 + w.size()) > limit) {
                pending = w;
                break;
            }
            line += ' ';
            line += w;
        }
        lines.push_back(line);
    }
    return lines;
}

// The longest word of a line, without its punctuation.
std::string longestWord(const std::string& line) {
    // The first of several equally long words wins, and a line without letters gives "Notes", so
    // the caller gets some text to draw.
    std::istringstream words(line);
    std::string best, w;
    while (words >> w) {
        // Marks inside a word go as well: "read-only" becomes "readonly".
        w.erase(std::remove_if(w.begin(), w.end(),
                               [](char c) { return !std::isalpha(static_cast<unsigned char>(c)); }),
                w.end());
        if (w.size() > best.size()) best = w;
    }
    return best.empty() ? "Notes" : best;
}

// Six to twelve characters of a Japanese phrase the seed picks.
std::string shortJapaneseLine(std::mt19937& rng) {
    const auto& phrases = installedJapanesePhrases();
    if (phrases.empty()) return "確認してください";
    // Cutting is done on code points, since a cut at a byte count could split a UTF-8 sequence.
    const std::vector<uint32_t> cps =
        decodeUtf8(phrases[std::uniform_int_distribution<size_t>(0, phrases.size() - 1)(rng)]);
    // A phrase shorter than the drawn length is taken whole, so the line can have fewer than six
    // characters.
    const size_t n = std::min(cps.size(), size_t(std::uniform_int_distribution<int>(6, 12)(rng)));
    std::string out;
    for (size_t i = 0; i < n; ++i)
        appendUtf8(out, cps[i]);
    return out;
}

// Rows of Japanese phrases with a Latin word of the English sentences between each two, each row as
// long as `maxEms` em, Latin letters taken as a little over half an em.
std::vector<std::string> japaneseLatinLines(std::mt19937& rng, int count, double maxEms) {
    const auto& phrases = installedJapanesePhrases();
    const auto& sentences = installedEnglishSentences();
    std::vector<std::string> words;
    // The limit of 400 is tested between sentences, so the last one read may take the list a
    // little past it.
    for (size_t i = 0; i < sentences.size() && words.size() < 400; ++i) {
        std::istringstream in(sentences[i]);
        for (std::string w; in >> w;) {
            w.erase(std::remove_if(w.begin(), w.end(),
                                   [](char c) { return !std::isalpha(static_cast<unsigned char>(c)); }),
                    w.end());
            if (w.size() >= 3 && w.size() <= 10) words.push_back(w);
        }
    }
    // Keeps the list from being empty, since pickWord's upper bound would wrap round at size() -
    // 1.
    if (words.empty()) words = {"Scanner", "PDF", "Wireless", "Folder", "Profile"};
    size_t phrase = phrases.empty() ? 0 : std::uniform_int_distribution<size_t>(0, phrases.size() - 1)(rng);
    std::uniform_int_distribution<size_t> pickWord(0, words.size() - 1);
    std::uniform_real_distribution<double> fill(0.75, 1.0);
    std::vector<uint32_t> pending; // the rest of a phrase cut at a row's end
    std::vector<std::string> lines;
    // Phrases and Latin words alternate until the row is full. With a limit of 12 em, a phrase of
    // 7 characters and a 5-letter word of 3 em leave room for 2 characters of the next phrase; its
    // rest opens the following row. maxEms has to be well above 1, since a row without room for a
    // single character is not counted.
    while (static_cast<int>(lines.size()) < count) {
        const double limit = maxEms * fill(rng);
        std::string line;
        double ems = 0;
        bool latinNext = false;
        while (true) {
            if (latinNext) {
                const std::string& w = words[pickWord(rng)];
                const double width = double(w.size()) * 0.6;
                // A word that does not fit ends the row and is dropped, not carried over; the next
                // row begins with Japanese again.
                if (ems + width > limit) break;
                line += w;
                ems += width;
                latinNext = false;
                continue;
            }
            // A remainder from the row before is used up first; a new phrase is fetched when none
            // is left.
            if (pending.empty()) {
                pending =
                    phrases.empty() ? decodeUtf8("設定を確認してください") : decodeUtf8(phrases[phrase]);
                phrase = phrases.empty() ? 0 : (phrase + 1) % phrases.size();
            }
            while (!pending.empty() && ems + 1 <= limit) {
                appendUtf8(line, pending.front());
                pending.erase(pending.begin());
                ems += 1;
            }
            // Characters left over mean that the row is full. Otherwise the phrase went in whole
            // and a Latin word follows.
            if (!pending.empty()) break;
            latinNext = true;
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The page's Japanese text in two blocks: two pages of half the room each, drawn side by side (rows)
// or one above the other (columns), with their lines in reading order.
std::optional<Page> twoBlocks(const PageLayout& whole, std::string* error) {
    Page out;
    out.width = whole.widthPx;
    out.height = whole.heightPx;
    out.dpi = whole.dpi;
    out.script = whole.script;
    out.vertical = whole.vertical;
    // Starts white, so the odd pixel lost in halving stays paper: a width of 2481 gives two halves
    // of 1240 and one white column at the right.
    out.grey.assign(size_t(out.width) * out.height, 255);
    for (int b = 0; b < 2; ++b) {
        PageLayout part = whole;
        // Gives each half a seed of its own, without which both would be set from the same one.
        // The margin is copied unchanged and so applies within each half.
        part.seed = whole.seed * 31u + uint32_t(b) + 1;
        int dx = 0, dy = 0;
        // Columns are split into an upper and a lower half, rows into a left and a right one.
        // Block 0 is the upper or left one and its lines are appended first.
        if (whole.vertical) {
            part.heightPx = whole.heightPx / 2;
            dy = b * part.heightPx;
        } else {
            part.widthPx = whole.widthPx / 2;
            dx = b * part.widthPx;
        }
        auto page = render(part, error);
        if (!page) return std::nullopt;
        for (int y = 0; y < page->height; ++y)
            std::copy_n(page->grey.begin() + ptrdiff_t(y) * page->width, page->width,
                        out.grey.begin() + ptrdiff_t(y + dy) * out.width + dx);
        // The corners are relative to the half, so they get the same offset as its pixels. The
        // line is a copy, which is why it may be changed and moved from.
        for (LineTruth line : page->lines) {
            for (auto& c : line.corners)
                c = {c[0] + dx, c[1] + dy};
            out.lines.push_back(std::move(line));
        }
        out.fontFile = page->fontFile;
    }
    return out;
}

// Rotates v about the origin by a radians. With y running downwards a positive angle turns
// clockwise on the scan: 90 degrees takes {1, 0} to {0, 1}, from right to down.
std::array<double, 2> turned(double a, std::array<double, 2> v) {
    const double c = std::cos(a), s = std::sin(a);
    return {c * v[0] - s * v[1], s * v[0] + c * v[1]};
}

// Blurs in two passes, along the rows and then along the columns, which gives the same result as a
// square kernel for far less work. The kernel reaches three sigma to each side: sigma 1.2 gives r
// = 4 and 9 weights. Pixels beyond the border repeat the border pixel, so the edges do not darken.
void gaussianBlur(std::vector<uint8_t>& img, int w, int h, double sigma) {
    if (sigma <= 0.05) return;
    const int r = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
    std::vector<double> k(2 * r + 1);
    double sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += k[i + r] = std::exp(-i * i / (2 * sigma * sigma));
    // The weights must add up to 1, or flat areas would change their level.
    for (double& v : k)
        v /= sum;
    // The values between the passes stay doubles, so that rounding happens once, at the end.
    std::vector<double> tmp(img.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double acc = 0;
            for (int i = -r; i <= r; ++i)
                acc += k[i + r] * img[size_t(y) * w + std::clamp(x + i, 0, w - 1)];
            tmp[size_t(y) * w + x] = acc;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double acc = 0;
            for (int i = -r; i <= r; ++i)
                acc += k[i + r] * tmp[size_t(std::clamp(y + i, 0, h - 1)) * w + x];
            img[size_t(y) * w + x] = static_cast<uint8_t>(std::clamp(std::lround(acc), 0L, 255L));
        }
}

// The page in colour: its ink a dark blue, and a marker's band across the paper's first tenth under
// the text; the grey levels stay those of the grey page.
void inColour(ScanPage& page, std::mt19937& rng) {
    // The generator picks one of the three inks and one of the three bands, independently of each
    // other. The choice colours rgb alone; page.grey is left as it is.
    static constexpr std::array<std::array<double, 3>, 3> kInks{{{30, 45, 140}, {150, 25, 30}, {20, 90, 40}}};
    static constexpr std::array<std::array<double, 3>, 3> kBands{
        {{255, 236, 130}, {180, 230, 255}, {255, 200, 215}}};
    const auto& ink = kInks[std::uniform_int_distribution<size_t>(0, kInks.size() - 1)(rng)];
    const auto& band = kBands[std::uniform_int_distribution<size_t>(0, kBands.size() - 1)(rng)];
    // The band in paper coordinates: across the whole width, from 6 % to 16 % of the height.
    const auto& c = page.corners; // upper left, upper right, lower right, lower left
    // Interpolates between the corners, u across and v down the paper; k is 0 for x and 1 for y.
    auto at = [&](double u, double v, int k) {
        const double top = c[0][k] + (c[1][k] - c[0][k]) * u, bottom = c[3][k] + (c[2][k] - c[3][k]) * u;
        return top + (bottom - top) * v;
    };
    // The paper's upper and left edges as vectors. A pixel's offset from the upper left corner is
    // u times the first plus v times the second, and det solves that pair of equations. The band
    // therefore follows the paper through turn and skew.
    const double ux = c[1][0] - c[0][0], uy = c[1][1] - c[0][1], vx = c[3][0] - c[0][0],
                 vy = c[3][1] - c[0][1];
    const double det = ux * vy - uy * vx;
    // A filled rgb is what marks a page as coloured: writeScan and truthJson test it, not the
    // layout's flag.
    page.rgb.resize(page.grey.size() * 3);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const size_t i = size_t(y) * page.width + x;
            const double t = page.grey[i] / 255.0;
            // Paper coordinates of the pixel (0..1 across and down the paper).
            const double dx = x + 0.5 - at(0, 0, 0), dy = y + 0.5 - at(0, 0, 1);
            // Paper without area would give det 0; -1 then puts the pixel outside the band instead
            // of dividing by zero.
            const double u = det != 0 ? (dx * vy - dy * vx) / det : -1,
                         v = det != 0 ? (ux * dy - uy * dx) / det : -1;
            const bool inBand = u >= 0 && u <= 1 && v >= 0.06 && v <= 0.16;
            for (int k = 0; k < 3; ++k) {
                const double paper = inBand ? band[size_t(k)] : 255.0;
                // Grey is the mix of ink and paper: 0 gives the ink, 255 the paper. For an ink
                // value of 30 on white paper, grey 51 gives t = 0.2 and 30 + 225 * 0.2 = 75. The
                // bed goes through the same mix, so its dark grey takes on the ink's tint.
                const double value = (ink[size_t(k)] + (paper - ink[size_t(k)]) * t);
                page.rgb[i * 3 + size_t(k)] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
        }
}

} // namespace

// The names are written to the JSON and read back by scanKindFromName, so a changed name changes
// both. The empty string at the end is for a value that is no enumerator.
const char* scanKindName(ScanKind kind) {
    switch (kind) {
    case ScanKind::English:
        return "english";
    case ScanKind::JapaneseHorizontal:
        return "japanese-horizontal";
    case ScanKind::JapaneseVertical:
        return "japanese-vertical";
    case ScanKind::Blank:
        return "blank";
    case ScanKind::NearBlank:
        return "near-blank";
    case ScanKind::Chinese:
        return "chinese";
    case ScanKind::Korean:
        return "korean";
    case ScanKind::JapaneseLatin:
        return "japanese-latin";
    }
    return "";
}

// Compares with the names above, case included. A kind is found only if kScanKinds lists it.
std::optional<ScanKind> scanKindFromName(const std::string& name) {
    for (ScanKind k : kScanKinds)
        if (name == scanKindName(k)) return k;
    return std::nullopt;
}

// Repeats after eight pages, with the blank page fourth and the near-blank one eighth: page 10
// gives 10 % 8 = 2, Japanese in columns. Chinese, Korean and mixed Japanese and Latin pages do not
// come up in this cycle.
ScanKind scanKindOfPage(int n) {
    static constexpr ScanKind kCycle[] = {
        ScanKind::English, ScanKind::JapaneseHorizontal, ScanKind::JapaneseVertical, ScanKind::Blank,
        ScanKind::English, ScanKind::JapaneseHorizontal, ScanKind::JapaneseVertical, ScanKind::NearBlank};
    return kCycle[static_cast<size_t>(n) % std::size(kCycle)];
}

// The kind goes into the generator's seed, so pages of different kinds with one seed do not share
// their geometry. New draws belong after the present ones, or existing seeds give other pages.
ScanLayout scanLayout(ScanKind kind, uint32_t seed) {
    ScanLayout l;
    l.kind = kind;
    l.seed = seed;
    std::mt19937 rng(seed * 2654435761u + static_cast<uint32_t>(kind));
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto integer = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    l.turn = 90 * integer(0, 3);
    l.skewDeg = std::round(uniform(-5.0, 5.0) * 100) / 100; // exact to the hundredth of a degree
    l.bedLeftMm = uniform(3, 20);
    l.bedTopMm = uniform(3, 20);
    l.bedRightMm = uniform(3, 20);
    l.bedBottomMm = uniform(3, 20);
    l.bedGrey = integer(15, 60);
    l.paperGrey = integer(232, 252);
    l.lightFalloff = uniform(0.0, 0.25);
    l.lightAngleDeg = uniform(0.0, 360.0);
    l.blurSigma = uniform(0.3, 1.2);
    l.noiseSigma = uniform(1.5, 5.0);
    l.jpegQuality = integer(70, 90);
    // Drawn last, so that the values common to the kinds do not depend on them.
    if (kind == ScanKind::Blank) {
        l.showThrough = integer(0, 1) == 1;
        l.dust = integer(0, 12);
    }
    return l;
}

// Sets the flat page as it would be printed, before any bed, turn or light. Everything but the
// resolution, the kind, the seed and the choices of font, heading, text form and blocks is ignored
// here. A blank page is white and carries no lines.
std::optional<Page> uprightPage(const ScanLayout& l, std::string* error) {
    const int W = static_cast<int>(kA4WidthInch * l.dpi), H = static_cast<int>(kA4HeightInch * l.dpi);
    if (l.kind == ScanKind::Blank) {
        Page page;
        page.width = W;
        page.height = H;
        page.dpi = l.dpi;
        page.grey.assign(size_t(W) * H, 255);
        return page;
    }
    std::mt19937 rng(l.seed * 40503u + 17);
    PageLayout p;
    p.dpi = l.dpi;
    p.widthPx = W;
    p.heightPx = H;
    p.seed = l.seed;
    p.fontPt = std::uniform_int_distribution<int>(10, 13)(rng);
    // The size is drawn above even when the layout fixes one, so that the margin and the text that
    // follow get the same random numbers either way.
    if (l.fontPt > 0) p.fontPt = l.fontPt;
    p.marginInch = std::uniform_real_distribution<double>(0.7, 1.1)(rng);
    const int along = W - 2 * static_cast<int>(p.marginInch * l.dpi);
    // Takes 0.56 em as the width of a character. At 12 pt and 300 dpi an em is 50 pixels and a
    // character 28, so a margin of 1 inch leaves about 1880 pixels, or 67 characters.
    const int maxChars = static_cast<int>(along / (p.fontPt * l.dpi / 72.0 * 0.56));
    switch (l.kind) {
    case ScanKind::English:
        p.givenLines = englishLines(rng, 60, maxChars);
        // Drawn after the body text, so a page has the same body lines with and without the
        // heading.
        if (l.numberedHeading)
            p.givenLines.insert(p.givenLines.begin(),
                                "Section " + std::to_string(std::uniform_int_distribution<int>(1, 9)(rng)) +
                                    "." + std::to_string(std::uniform_int_distribution<int>(1, 9)(rng)));
        break;
    case ScanKind::JapaneseHorizontal:
        p.script = Script::Cjk;
        break;
    case ScanKind::JapaneseVertical:
        p.script = Script::Cjk;
        p.vertical = true;
        p.shapeVertical = true;
        break;
    case ScanKind::Chinese:
        p.script = Script::Cjk;
        p.cjkText = CjkText::Chinese;
        break;
    case ScanKind::Korean:
        p.script = Script::Korean;
        break;
    case ScanKind::JapaneseLatin:
        p.script = Script::Cjk;
        // Here the room is counted in em of 1.05 times the font size: 12 pt at 300 dpi with a
        // margin of 1 inch gives about 35.8.
        p.givenLines = japaneseLatinLines(rng, 60, along / (p.fontPt * l.dpi / 72.0 * 1.05));
        break;
    case ScanKind::NearBlank: {
        // One short line somewhere on the page.
        p.lineCount = 1;
        p.givenLines = englishLines(rng, 1, std::uniform_int_distribution<int>(14, 30)(rng));
        // Replaces the margin drawn above by one from a wider range, so that the line does not sit
        // in the same place on each page. The English line is drawn for the other forms too, which
        // keeps the margin of a seed the same in all three.
        p.marginInch = std::uniform_real_distribution<double>(1.0, 3.0)(rng);
        if (l.nearBlank == NearBlankText::Word) {
            p.givenLines = {longestWord(p.givenLines.front())};
        } else if (l.nearBlank == NearBlankText::JapaneseLine) {
            p.script = Script::Cjk;
            p.givenLines = {shortJapaneseLine(rng)};
        }
        break;
    }
    // Blank pages have returned above; the case completes the switch.
    case ScanKind::Blank:
        break;
    }
    // Has to follow the switch, which settles the script.
    if (l.serif) p.fontFile = p.script == Script::Latin ? kSerifLatinFont : kSerifCjkFont;
    // Two blocks apply to these two kinds alone; the others ignore the setting.
    if (l.blocks == 2 && (l.kind == ScanKind::JapaneseHorizontal || l.kind == ScanKind::JapaneseVertical))
        return twoBlocks(p, error);
    return render(p, error);
}

std::optional<ScanPage> renderScan(const ScanLayout& l, std::string* error) {
    auto fail = [&](const std::string& m) -> std::optional<ScanPage> {
        if (error) *error = m;
        return std::nullopt;
    };
    // The skew test is written with a negation so that NaN, which fails each comparison, is
    // refused as well.
    if (l.dpi < 50 || l.dpi > 1200 || l.turn % 90 != 0 || !(std::abs(l.skewDeg) <= 45))
        return fail("unusable resolution, turn or skew");
    auto upright = uprightPage(l, error);
    if (!upright) return std::nullopt;
    const int W = upright->width, H = upright->height;
    std::vector<uint8_t> paper = upright->grey;
    std::mt19937 rng(l.seed * 69069u + 1);

    // What shows on the paper beyond its text: another page's text through it, mirrored, and dust.
    if (l.showThrough) {
        // The copy keeps the resolution, so the back has the same size as the front and can be
        // read with the same W and H. The shifted seed gives it a text of its own.
        ScanLayout other = l;
        other.kind = l.seed % 2 ? ScanKind::English : ScanKind::JapaneseHorizontal;
        other.seed = l.seed + 7919;
        const auto back = uprightPage(other, error);
        if (!back) return std::nullopt;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Reads the back from right to left. Full ink shows through at 7 %: 255 * 7 / 100
                // = 17, so white paper drops to 238. The minimum below keeps whatever is already
                // darker.
                const int ink = 255 - back->grey[size_t(y) * W + (W - 1 - x)];
                uint8_t& v = paper[size_t(y) * W + x];
                v = static_cast<uint8_t>(std::min<int>(v, 255 - ink * 7 / 100));
            }
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int d = 0; d < l.dust; ++d) {
        // A speck has a radius of 0.8 to 3 pixels, whatever the resolution, and its centre may lie
        // near the edge, hence the bounds test in the loop.
        const double cx = unit(rng) * W, cy = unit(rng) * H, r = 0.8 + unit(rng) * 2.2;
        const int grey = static_cast<int>(60 + unit(rng) * 120);
        for (int y = int(cy - r); y <= int(cy + r); ++y)
            for (int x = int(cx - r); x <= int(cx + r); ++x)
                if (x >= 0 && y >= 0 && x < W && y < H && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    paper[size_t(y) * W + x] = std::min<uint8_t>(paper[size_t(y) * W + x], uint8_t(grey));
    }

    ScanPage out;
    out.layout = l;
    out.dpi = l.dpi;
    out.blank = l.kind == ScanKind::Blank;
    out.vertical = l.kind == ScanKind::JapaneseVertical;
    // Chinese is told by the kind and before the scripts, because its pages use Script::Cjk too
    // and would otherwise be marked "ja".
    out.language = out.blank                           ? ""
                   : l.kind == ScanKind::Chinese       ? "zh"
                   : upright->script == Script::Korean ? "ko"
                   : upright->script == Script::Cjk    ? "ja"
                                                       : "en";
    out.font = out.blank ? "" : upright->fontFile;
    for (size_t i = 0; i < upright->lines.size(); ++i)
        out.text += (i ? "\n" : "") + upright->lines[i].text;

    // The paper turned by the quarter turn and the skew in one step, laid on the bed.
    const double a = (l.turn + l.skewDeg) * M_PI / 180.0;
    // The box that encloses the turned paper: at a quarter turn without skew bw is H and bh is W.
    // The bed's margins are added around it.
    const double bw = std::abs(W * std::cos(a)) + std::abs(H * std::sin(a));
    const double bh = std::abs(W * std::sin(a)) + std::abs(H * std::cos(a));
    const double mm = l.dpi / 25.4;
    out.width = static_cast<int>(std::ceil(bw + (l.bedLeftMm + l.bedRightMm) * mm));
    out.height = static_cast<int>(std::ceil(bh + (l.bedTopMm + l.bedBottomMm) * mm));
    const std::array<double, 2> centre{l.bedLeftMm * mm + bw / 2, l.bedTopMm * mm + bh / 2};
    const std::array<double, 2> paperCentre{W / 2.0, H / 2.0};
    // Maps a point of the upright paper to the scan: a rotation about the paper's centre, which
    // lands on centre.
    auto toScan = [&](std::array<double, 2> q) {
        const auto r = turned(a, {q[0] - paperCentre[0], q[1] - paperCentre[1]});
        return std::array<double, 2>{r[0] + centre[0], r[1] + centre[1]};
    };
    // The order belongs to the paper, not to the scan: the first corner is the paper's own upper
    // left, which lies at the upper right of the scan after a turn of 90 degrees. inColour relies
    // on this order.
    out.corners = {toScan({0, 0}), toScan({double(W), 0}), toScan({double(W), double(H)}),
                   toScan({0, double(H)})};
    for (LineTruth line : upright->lines) {
        // The half pixel moves a pixel index to the pixel's centre, the scale on which the loop
        // below samples.
        for (auto& p : line.corners)
            p = toScan({p[0] + 0.5, p[1] + 0.5});
        out.lines.push_back(std::move(line));
    }

    std::uniform_int_distribution<int> bedNoise(-6, 6);
    // The inverse rotation: the loop goes over the scan's pixels and looks up each one on the
    // paper. Going from paper to scan would leave holes between the rounded positions.
    const double c = std::cos(-a), s = std::sin(-a);
    const double lightX = std::cos(l.lightAngleDeg * M_PI / 180),
                 lightY = std::sin(l.lightAngleDeg * M_PI / 180);
    // The length of the scan along the light's direction, which brings t below into 0 to 1. With
    // an angle of 0 it is the width, and a falloff of 0.25 leaves about 75 % of the light at the
    // right edge.
    const double reach = std::abs(out.width * lightX) + std::abs(out.height * lightY);
    out.grey.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double px = x + 0.5 - centre[0], py = y + 0.5 - centre[1];
            const double qx = c * px - s * py + paperCentre[0], qy = s * px + c * py + paperCentre[1];
            double v;
            if (qx >= 0 && qy >= 0 && qx < W && qy < H) {
                const double u = std::clamp(qx - 0.5, 0.0, W - 1.0), w = std::clamp(qy - 0.5, 0.0, H - 1.0);
                // Held at W - 2 and H - 2 so that the neighbour at + 1 exists; on the last pixel
                // fx or fy is then 1 and takes that neighbour alone.
                const int x0 = std::min(static_cast<int>(u), W - 2),
                          y0 = std::min(static_cast<int>(w), H - 2);
                const double fx = u - x0, fy = w - y0;
                auto at = [&](int xx, int yy) { return double(paper[size_t(yy) * W + xx]); };
                const double g = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                                 fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
                // White becomes the paper's grey while black stays 0.
                v = g * l.paperGrey / 255.0;
            } else {
                v = l.bedGrey + bedNoise(rng);
            }
            // The lamp's light falls off across the glass.
            const double t = ((x - out.width / 2.0) * lightX + (y - out.height / 2.0) * lightY) / reach + 0.5;
            v *= 1.0 - l.lightFalloff * std::clamp(t, 0.0, 1.0);
            out.grey[size_t(y) * out.width + x] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    // The blur comes before the noise, since it would otherwise smooth the noise away.
    gaussianBlur(out.grey, out.width, out.height, l.blurSigma);
    // The distribution needs a sigma above zero; scanLayout draws 1.5 to 5.
    std::normal_distribution<double> noise(0.0, l.noiseSigma);
    for (uint8_t& v : out.grey)
        v = static_cast<uint8_t>(std::clamp(std::lround(v + noise(rng)), 0L, 255L));
    // Comes last because it colours the finished grey levels, and so its draws leave the grey page
    // the same with or without colour.
    if (l.colour) inColour(out, rng);
    return out;
}

std::string ScanPage::truthJson() const {
    std::ostringstream o;
    // The stream's default of six digits would cut a corner at 2480.1234 to 2480.12.
    o.precision(10);
    o << "{\n  \"kind\": \"" << scanKindName(layout.kind) << "\",\n  \"seed\": " << layout.seed
      << ",\n  \"width\": " << width << ",\n  \"height\": " << height << ",\n  \"dpi\": " << dpi
      << ",\n  \"language\": \"" << language << "\",\n  \"direction\": \""
      << (vertical ? "vertical" : "horizontal") << "\",\n  \"turn\": " << layout.turn
      << ",\n  \"skew\": " << layout.skewDeg << ",\n  \"blank\": " << (blank ? "true" : "false")
      << ",\n  \"jpegQuality\": " << layout.jpegQuality
      << ",\n  \"colour\": " << (rgb.empty() ? "false" : "true") << ",\n  \"font\": \"" << jsonEscape(font)
      << "\", \"fontPt\": " << layout.fontPt << ",\n  \"corners\": [";
    for (int k = 0; k < 4; ++k)
        o << (k ? ", " : "") << "[" << corners[k][0] << ", " << corners[k][1] << "]";
    o << "],\n  \"text\": \"" << jsonEscape(text) << "\",\n  \"lines\": [";
    for (size_t i = 0; i < lines.size(); ++i) {
        o << (i ? ",\n" : "\n") << "    {\"text\": \"" << jsonEscape(lines[i].text) << "\", \"corners\": [";
        for (int k = 0; k < 4; ++k)
            o << (k ? ", " : "") << "[" << lines[i].corners[k][0] << ", " << lines[i].corners[k][1] << "]";
        o << "]}";
    }
    // Without lines the bracket closes on the same line, giving an empty array for a blank page.
    o << (lines.empty() ? "]\n}\n" : "\n  ]\n}\n");
    return o.str();
}

// The stem is a path without its extension. The side kind counts for pages without rgb only; a
// coloured page is written as a colour JPEG whatever it says. The image is written first, so a
// failure at the JSON leaves the JPEG in place.
bool writeScan(const ScanPage& scan, const std::string& stem, std::string* error) {
    Page page;
    page.width = scan.width;
    page.height = scan.height;
    page.dpi = scan.dpi;
    page.grey = scan.grey;
    const bool written =
        scan.rgb.empty() ? writeJpeg(page, stem + ".jpg", scan.layout.jpegQuality, error, scan.layout.side)
                         : writeColourJpeg(page, scan.rgb, stem + ".jpg", scan.layout.jpegQuality, error);
    if (!written) return false;
    std::ofstream json(stem + ".json", std::ios::binary);
    json << scan.truthJson();
    // Closing flushes the buffer, so that the test below also catches an error in the last write.
    json.close();
    if (!json) {
        if (error) *error = "cannot write " + stem + ".json";
        return false;
    }
    return true;
}

// Gathers distinct sentences in the order in which they are first met. englishLines starts at an
// index into this list, so other catalogues give other text for the same seed.
std::vector<std::string> englishSentences(const std::string& catalogueFolder) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& file : catalogueFiles(catalogueFolder))
        for (const std::string& message : catalogueTexts(file, true)) {
            // A message may hold several sentences.
            for (size_t start = 0; start < message.size();) {
                // Cuts after the full stop and skips the space: in "Open the file. Close it now."
                // the stop is at 13, end becomes 14 and the next start 15. Without a further ". "
                // the rest of the message is taken and the loop ends.
                size_t end = message.find(". ", start);
                end = end == std::string::npos ? message.size() : end + 1;
                const std::string sentence = message.substr(start, end - start);
                if (plainSentence(sentence) && seen.insert(sentence).second) out.push_back(sentence);
                start = end + (end < message.size() ? 1 : 0);
            }
        }
    // englishLines needs at least one sentence to pick from.
    if (out.empty()) out.assign(std::begin(kEnglishFallback), std::end(kEnglishFallback));
    return out;
}

// Read at the first call and kept for the rest of the run, so the reference stays valid and
// catalogues installed later are not noticed.
const std::vector<std::string>& installedEnglishSentences() {
    static const std::vector<std::string> sentences = englishSentences(kJapaneseCatalogues);
    return sentences;
}

} // namespace qv::pagegen
