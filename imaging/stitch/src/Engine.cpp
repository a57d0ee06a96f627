/*
 * Keeps the tuning values, debug log and page list of the sheet-joining engine. One table ties
 * each property's key, member and default together, and the code that resets, sets and dumps
 * properties walks it. Registering a page works out its size in millimetres, finds its left and
 * right paper edges, optionally extracts pairing features, and appends it to a list whose index
 * becomes the page's id. Trimming and deleting later find the page by that id. Text entries and
 * logged images draw their numbers from one shared counter. Failures inside the try blocks end in
 * the error object's Unify.
 */
#include "Engine.h"

#include "Error64.h"
#include "Platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <variant>

namespace sheetjoin {

namespace {

using IntMember = int32_t SHEETJOIN::*;
using RealMember = double SHEETJOIN::*;
using TextMember = std::string SHEETJOIN::*;

// The variant holds a pointer to a member, not a value, so one constant table serves every
// SHEETJOIN object, and the alternative stored decides how a value is parsed and printed. A double
// holds any int32_t default exactly; text rows ignore the default and reset to an empty string.
struct PropertyRow {
    const char* key;
    std::variant<IntMember, RealMember, TextMember> member;
    double defaultValue;
    const char* label; // the dump's label; null: not dumped
};

// The stringised name serves as key and label: SJ_INT(DCT_SIZE, 16) gives the key "DCT_SIZE", the
// default 16 and the label "DCT_SIZE ", whose trailing space separates name and value in the dump.
#define SJ_INT(key, def)                                                                                     \
    { #key, &SHEETJOIN::key, def, #key " " }
// Expands exactly like SJ_INT; the variant alternative comes from the member's declared type, not
// from the macro chosen.
#define SJ_REAL(key, def)                                                                                    \
    { #key, &SHEETJOIN::key, def, #key " " }

// Every property with its default, in the order of the dump.
const PropertyRow kProperties[] = {
    SJ_INT(MODE_CONCAT, 0),
    SJ_REAL(WIDTH_CONCAT_PAPER_MAX, 450.0),
    SJ_REAL(WIDTH_CONCAT_PAPER_MIN, 340.0),
    SJ_REAL(HEIGHT_CONCAT_PAPER_MAX, 320.0),
    SJ_REAL(HEIGHT_CONCAT_PAPER_MIN, 230.0),
    SJ_REAL(THRESHOLD_PAIRING_PAPER_HEIGHT_DIFFERENTIAL_RATIO_MAX, 0.02),
    SJ_REAL(THRESHOLD_PAIRING_DCT_MATCHING_SCORE, -0.25),
    SJ_REAL(THRESHOLD_PAIRING_ACCEPTABLE_RATIO_OF_GAP_NUMBER, 0.27),
    SJ_INT(THRESHOLD_PAIRING_MIN_SCAN_LINE_PAIR_TO_CONCATENATE, 1),
    SJ_REAL(THRESHOLD_PAIRING_MIN_SATURATION_TO_USE_HUE, 0.1),
    SJ_REAL(THRESHOLD_PAIRING_MIN_VALUE_TO_USE_HUE, 0.15),
    SJ_INT(THRESHOLD_PAIRING_SIMILAR_COLOR_DIST_EDIT_DISTANCE, 3),
    SJ_REAL(THRESHOLD_PAIRING_ACCEPTABLE_RATIO_BLOCK_COLOR_MATCHING1, 0.26),
    SJ_REAL(THRESHOLD_PAIRING_ACCEPTABLE_RATIO_BLOCK_COLOR_MATCHING2, 0.6),
    SJ_REAL(THRESHOLD_PAIRING_RATIO_OF_EDGE_RANGE_TO_MAKE_SCORE, 0.5),
    SJ_REAL(WIDTH_TO_CHECK_EXISTENCE_OF_PRINT_ELEMENT, 5.0),
    SJ_REAL(GAP_LENGTH_TO_IGNORE, 2.5),
    SJ_INT(HEIGHT_SMALL_IMAGE, 2048),
    SJ_INT(DCT_SIZE, 16),
    SJ_INT(PAPER_SHADOW_MARGIN_FOR_DCT, 1),
    SJ_REAL(THRE_DCT_WB_PIXEL_RATIO_FOR_VALID_BLOCK, 0.1),
    SJ_INT(DCT_BLOCK_STEP, 8),
    SJ_REAL(WEIGHT_FREQUENCY_ANALYSIS_DCT, 10.0),
    SJ_REAL(THRE_MAX_SATURATION_TO_JUDGE_WHITE_BLOCK, 0.05),
    SJ_REAL(THRE_MIN_VALUE_TO_JUDGE_WHITE_BLOCK, 0.95),
    SJ_INT(NIBLACK_DELTAG_WINDOW_SIZE, 7),
    SJ_REAL(NIBLACK_DELTAG_PARAMETER, -0.1),
    SJ_INT(NIBLACK_DELTAG_HEIKIN_NOUDOSA, 6),
    SJ_INT(NIBLACK_DELTAG_HEIKIN_EDGE_TSUYOSA, 6),
    SJ_INT(NIBLACK_DELTAG_EDGE_SUU, 4),
    SJ_INT(DEBUG_FLAG, 0),
    {"DEBUG_FILE_PREFIX", &SHEETJOIN::DEBUG_FILE_PREFIX, 0, "DEBUG_FILE_PREFIX "},
    SJ_INT(DELTA_WIDTH_MARGINE_TO_IGNORE_EDGE_WHEN_NO_EDGE_DETECTION, 0),
    SJ_REAL(THRE_SIGMA_SIDE_WITH_SOME_DRAWINGS, 0.006),
    SJ_INT(MAXLENGTH_OF_HORIZONTAL_LONG_STROKE, 20),
    SJ_INT(MINLENGTH_OF_HORIZONTAL_LONG_STROKE, 3),
    SJ_INT(MAXLENGTH_OF_HORIZONTAL_LONG_BACKGROUND, 20),
    SJ_INT(MINLENGTH_OF_HORIZONTAL_LONG_BACKGROUND, 3),
    SJ_INT(LENGTH_OF_TRACE_HORIZONTAL_LONG_BACKGROUND, 40),
    SJ_INT(WEIGHT_OF_STROKE_COMPARED_TO_BACKROUND, 8),
    SJ_INT(WEIGHT_OF_SPACE_LINE_COMPARED_TO_BACKROUND, 8),
    SJ_INT(MARGIN_TOP_BOTTOM_TO_IGNORE, 8),
    SJ_REAL(THRE_RECORD_LONG_STROKE_AND_BACKGROUND_OF_DIFF_RATE, 0.5),
    SJ_INT(LONGLINE_OFFSET_TO_START_TRACE, 7),
    SJ_INT(LENGTH_TO_SEARCH_LOCAL_MAX, 3),
    SJ_INT(MAX_LENGTH_TO_TRACE_PATTERN_EDGE, 48),
    SJ_INT(MIN_LENGTH_AS_RELIABLE_ORIENTATION, 8),
    SJ_REAL(ADDITIONAL_STD_RATIO_FOR_THRE_OF_EDGE_STRENGTH, 0.7),
    {"CHECK_MERGE_PAIR", &SHEETJOIN::CHECK_MERGE_PAIR, 15, "CHECK_MARGE_PAIR "},
    SJ_INT(MERGE_LEVEL, 0),
    SJ_INT(MODE_CONCAT_JUDGEMENT_ONLY, 0),
    {"CROP_CHECK_FRONTPOS", &SHEETJOIN::CROP_CHECK_FRONTPOS, 0, nullptr},
};

#undef SJ_INT
#undef SJ_REAL

// The width is a minimum: shorter text is padded with spaces on the left and longer text is not
// cut, so 7 with width 3 becomes two spaces and a 7.
template <typename T> std::string streamed(const T& value, int width) {
    std::ostringstream out;
    out.width(width);
    out << value;
    return out.str();
}

} // namespace

std::string ToString(int64_t value, int width) {
    return streamed(value, width);
}
std::string ToString(int32_t value, int width) {
    return streamed(value, width);
}
std::string ToString(double value, int width) {
    return streamed(value, width);
}
std::string ToString(const std::string& value, int width) {
    return streamed(value, width);
}

SHEETJOIN::SHEETJOIN() {
    // The numeric properties have no initialisers in the class, so this must run before anything
    // reads them. During construction the virtual call resolves to this class's own version.
    SetDefaultProperty();
    count = 0;
}

// Resets properties only: registered pages, the log counter and the static ERROR64 flags keep
// their state. A new property needs a row in the table, otherwise it gets no default here and
// SetProperty rejects its key.
void SHEETJOIN::SetDefaultProperty() {
    for (const PropertyRow& row : kProperties) {
        // The chain covers the variant's three alternatives. A fourth type would fall through to
        // std::get, which throws on a mismatch, so it needs its own branch here, in SetProperty
        // and in SetPropertyLog.
        if (auto* m = std::get_if<IntMember>(&row.member))
            this->*(*m) = static_cast<int32_t>(row.defaultValue);
        else if (auto* r = std::get_if<RealMember>(&row.member))
            this->*(*r) = row.defaultValue;
        else
            this->*(std::get<TextMember>(row.member)) = std::string();
    }
}

void SHEETJOIN::SetProperty(const char* key, const char* value) {
    SJ_ERROR("SetProperty", 0x0101);
    try {
        error.CheckNull(key);
        error.CheckNull(value);
        // These switches are static members of ERROR64, not properties of this object, so setting
        // one through any handle changes it for all of them. Only the exact text "true" turns a
        // switch on; "1" or "TRUE" turns it off.
        if (std::strcmp(key, "FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE") == 0 ||
            std::strcmp(key, "FLAG_CREATE_CONSOLE_FOR_GUI_APPLICATION") == 0) {
            ERROR64::SetFlag(key, std::strcmp(value, "true") == 0);
            return;
        }
        const PropertyRow* row = nullptr;
        for (const PropertyRow& r : kProperties)
            if (std::strcmp(r.key, key) == 0) row = &r;
        // Throws for an unknown key, so row is not null from here on.
        error.Throw(row == nullptr, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_UNKNOWN_KEY));
        // strtol and strtod read a leading number and stop at the first character that does not
        // fit: "12px" stores 12 and "abc" stores 0, neither raising an error.
        if (auto* m = std::get_if<IntMember>(&row->member))
            this->*(*m) = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        else if (auto* r = std::get_if<RealMember>(&row->member))
            this->*(*r) = std::strtod(value, nullptr);
        else
            this->*(std::get<TextMember>(row->member)) = value;
    } catch (...) {
        error.Unify();
    }
}

// The dump needs the 1 bit of DEBUG_FLAG, while LogText also writes when only the 2 bit is set.
// With DEBUG_FLAG at 2 the log has ordinary entries but no property list.
void SHEETJOIN::SetPropertyLog() {
    if ((DEBUG_FLAG & 1) == 0) return;
    for (const PropertyRow& row : kProperties) {
        // Labels can differ from keys: CHECK_MERGE_PAIR is dumped as CHECK_MARGE_PAIR, so search a
        // log for the label.
        if (row.label == nullptr) continue;
        std::string text = row.label;
        if (auto* m = std::get_if<IntMember>(&row.member))
            text += ToString(this->*(*m));
        else if (auto* r = std::get_if<RealMember>(&row.member))
            text += ToString(this->*(*r));
        else
            text += this->*(std::get<TextMember>(row.member));
        LogText(text);
    }
}

// An empty result signals refusal; LogText and LogImage both turn it into STATUS_FILE_OPEN_FAILED.
std::string SHEETJOIN::DebugPath(const std::string& suffix) const {
    // The prefix names files in the logs folder, never a path elsewhere.
    if (!IsPlainFilePrefix(DEBUG_FILE_PREFIX)) return {};
    return DebugFilePath(DEBUG_FILE_PREFIX + suffix);
}

void SHEETJOIN::LogText(const std::string& text, const std::string& name) {
    if (!TextLogOn()) return;
    SJ_ERROR("LogText", 0x0102);
    FILE* file = nullptr;
    try {
        // Built before the counter moves, so a named file and its header agree: at count 7 the
        // name "edges" gives the suffix _7_edges.txt and the header 00007. Unnamed entries are all
        // appended to one _dt.txt.
        const std::string path =
            DebugPath(name.empty() ? "_dt.txt" : "_" + ToString(count) + "_" + name + ".txt");
        file = path.empty() ? nullptr : std::fopen(path.c_str(), "a+");
        error.Throw(file == nullptr, ERROR64::STATUS_FILE_OPEN_FAILED, 0);
        const int header = std::fprintf(file, "----- %05d -----\n", count);
        // Advanced before the result is checked, so a failed header still uses up its number.
        ++count;
        error.Throw(header < 0, ERROR64::STATUS_FILE_WRITE_FAILED, 0);
        error.Throw(std::fprintf(file, "%s\n\n", text.c_str()) < 0, ERROR64::STATUS_FILE_WRITE_FAILED, 0);
    } catch (...) {
        error.Unify();
    }
    // Unify does not rethrow, so success and failure both arrive here and an opened file is closed
    // either way.
    if (file != nullptr) std::fclose(file);
}

// The title is taken by value because it doubles as the output buffer. The list {5, 9} appends
// "5(0)," and "9(1)," on separate lines, the value first and its index in parentheses.
void SHEETJOIN::LogText(std::string title, const std::vector<int32_t>& list, const std::string& name) {
    // The other overload tests this again; returning early avoids building a long string, such as
    // one entry per image row, when logging is off.
    if (!TextLogOn()) return;
    // The cast picks the int64_t overload; a bare size_t would be ambiguous between the numeric
    // ones.
    for (size_t i = 0; i < list.size(); ++i)
        title += ToString(list[i]) + "(" + ToString(static_cast<int64_t>(i)) + "),\n";
    LogText(title, name);
}

void SHEETJOIN::LogImage(const FYBMP& image, const std::string& name) {
    if ((DEBUG_FLAG & 2) == 0) return;
    SJ_ERROR("LogImage", 0x0103);
    try {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", count);
        // The number is used up before the path is checked, so a refused image leaves a gap in the
        // sequence. At count 3 the name "strip" gives the suffix _03_strip.bmp.
        ++count;
        const std::string path =
            DebugPath("_" + std::string(number) + (name.empty() ? "" : "_" + name) + ".bmp");
        error.Throw(path.empty(), ERROR64::STATUS_FILE_OPEN_FAILED, 0);
        image.WriteBmpFile(path.c_str());
    } catch (...) {
        error.Unify();
    }
}

// --- pages ---------------------------------------------------------------------------------------

void PAPEREDGEINFO::ContractForLREdge(std::vector<int32_t>* out, int newWidth, int newHeight,
                                      const std::vector<int32_t>& edge, int oldWidth) {
    // The output is cleared before edge is read, so the two must be different vectors. An empty
    // edge leaves every row at 0, and a newHeight of zero or less gives an empty list.
    out->assign(static_cast<size_t>(std::max(newHeight, 0)), 0);
    std::vector<int32_t> counter(out->size(), 0);
    const size_t n = edge.size();
    if (n > 0 && newHeight > 0) {
        // A single source row or column has no spacing: it maps onto the first row and scales by 1.
        const double step = n > 1 ? static_cast<double>(newHeight - 1) / static_cast<double>(n - 1) : 0.0;
        // Scaling runs between last indexes, not sizes, so the last column maps onto the last
        // column: from width 201 to 101 the factor is 100/200 = 0.5 and column 200 becomes 100.
        const double scale =
            oldWidth > 1 ? static_cast<double>(newWidth - 1) / static_cast<double>(oldWidth - 1) : 1.0;
        for (size_t i = 0; i < n; ++i) {
            // Rounds to the nearest target row. Shrinking five rows to three gives a step of 0.5
            // and sends sources 0 to 4 to rows 0, 1, 1, 2, 2; the sums are averaged below.
            int64_t t = static_cast<int64_t>(static_cast<double>(i) * step + 0.5);
            t = std::clamp<int64_t>(t, 0, newHeight - 1);
            (*out)[t] += static_cast<int32_t>(scale * edge[i] + 0.5);
            ++counter[t];
        }
    }
    for (size_t t = 0; t < out->size(); ++t)
        if (counter[t] != 0) (*out)[t] /= counter[t];
    // Stretching leaves rows that no source reached. Three rows stretched to five give a step of 2
    // and fill rows 0, 2 and 4, so rows 1 and 3 take the mean of their neighbours. The end rows
    // are left out because they have only one neighbour.
    if (newHeight > 2)
        for (int t = 1; t <= newHeight - 2; ++t)
            if (counter[t] == 0) (*out)[t] = ((*out)[t + 1] + (*out)[t - 1]) / 2;
}

void SHEETJOIN::RegisterImage(int* idImage, const FYBMP* image, int dpi, bool withoutPairingFeatures) {
    SJ_ERROR("RegisterImage", 0x0201);
    try {
        SetPropertyLog();
        LogText(error.NumStr());
        error.CheckNull(idImage);
        error.CheckNull(image);
        *idImage = -1;
        // The page is built locally and appended only after edge detection and feature extraction,
        // so an exception on the way leaves the list unchanged and the caller's id at -1.
        EACHPAGE page;
        page.depth = image->Depth();
        LogText("IMAGE_DEPTH " + ToString(page.depth));
        page.dpi = dpi;
        // Pixels to millimetres at 25.4 mm per inch: 2480 pixels at 300 dpi are about 210 mm.
        page.widthMm = image->width * 25.4 / dpi;
        page.heightMm = image->height * 25.4 / dpi;
        LogText("IMAGE_DPI " + ToString(dpi));
        LogText("IMAGE_WIDTH " + ToString(image->width));
        LogText("IMAGE_HEIGHT " + ToString(image->height));
        page.heightSmallImage = HEIGHT_SMALL_IMAGE;
        LogText("heightSmallImage " + ToString(page.heightSmallImage));
        DetectPaperEdge(&page.paperEdge, image);
        if (!withoutPairingFeatures) {
            LogText("ExtractImageFeatureForPairing Check");
            ExtractImageFeatureForPairing(&page, *image);
        }
        // Taken before push_back, when the list size is still the index the new page will get.
        const int id = static_cast<int>(vEachpage.size());
        page.idImage = id;
        vEachpage.push_back(page);
        *idImage = id;
        LogText("idImage " + ToString(id));
        if ((DEBUG_FLAG & 2) != 0) {
            // The debug copies stay aligned with the page list: pages registered before the bit was
            // switched on get empty copies.
            while (vImageRegistered.size() + 1 < vEachpage.size())
                vImageRegistered.emplace_back();
            vImageRegistered.push_back(*image);
        }
    } catch (...) {
        error.Unify();
    }
}

// Stores one left and one right column per image row; the top and bottom lists are not touched.
// Detection runs only for 24-bit images, and bit 16 wins when 32 is set too.
void SHEETJOIN::DetectPaperEdge(PAPEREDGEINFO* out, const FYBMP* image) {
    SJ_ERROR("DetectPaperEdge", 0x0202);
    try {
        const bool colour = image->Depth() == 24;
        if (colour && (DEBUG_FLAG & 16) != 0) {
            trimming.DetectLeftRightPaperEdge(&out->vEdgeLeft, &out->vEdgeRight, *image, 1);
            LogText("DetectPaperEdge:Raven Mode");
        } else if (colour && (DEBUG_FLAG & 32) != 0) {
            trimming.DetectLeftRightPaperEdge(&out->vEdgeLeft, &out->vEdgeRight, *image, 0);
            LogText("DetectPaperEdge:Egret Mode");
        } else {
            // Without detection both edges are straight lines, d columns in from the sides. At
            // width 1000 and d = 5 they are 5 and 994, the right one being the last column kept.
            const int d = DELTA_WIDTH_MARGINE_TO_IGNORE_EDGE_WHEN_NO_EDGE_DETECTION;
            out->vEdgeLeft.assign(static_cast<size_t>(std::max(image->height, 0)), d);
            out->vEdgeRight.assign(static_cast<size_t>(std::max(image->height, 0)), image->width - 1 - d);
            LogText("DetectPaperEdge:No Edge Detect Mode");
        }
        LogText("vEdgeLeft ", out->vEdgeLeft);
        LogText("vEdgeRight ", out->vEdgeRight);
    } catch (...) {
        error.Unify();
    }
}

// Empties the slot but leaves it in the list, because ids are indexes and erasing would shift the
// id of every later page. Slots are not reused, since RegisterImage only appends.
void SHEETJOIN::DeleteRegisteredImage(int idImage) {
    SJ_ERROR("DeleteRegisteredImage", 0x0203);
    try {
        error.Throw(idImage < 0 || idImage >= static_cast<int>(vEachpage.size()),
                    ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
        EACHPAGE& page = vEachpage[static_cast<size_t>(idImage)];
        page.idImage = -1;
        page.depth = page.dpi = page.heightSmallImage = 0;
        page.widthMm = page.heightMm = 0;
        page.paperEdge.Clear();
        page.imageFeature.Clear();
    } catch (...) {
        error.Unify();
    }
}

void SHEETJOIN::TrimPaperArea(FYBMP24* out, const FYBMP24& in, int idImage) {
    SJ_ERROR("TrimPaperArea", 0x0204);
    try {
        error.Throw(idImage < 0 || idImage >= static_cast<int>(vEachpage.size()),
                    ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
        const EACHPAGE& page = vEachpage[static_cast<size_t>(idImage)];
        // A deleted slot holds -1, which no index in range can equal, so it is rejected here.
        error.Throw(page.idImage != idImage, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_EMPTY_SLOT));
        error.Throw(page.paperEdge.vEdgeLeft.empty() || page.paperEdge.vEdgeRight.empty(),
                    ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_EMPTY_SLOT));
        // Sorting works on copies because the page's lists are ordered by row. The median shrugs
        // off stray rows: left edges 4, 4 and 90 give 4, where a mean would give about 33.
        std::vector<int32_t> left = page.paperEdge.vEdgeLeft, right = page.paperEdge.vEdgeRight;
        std::sort(left.begin(), left.end());
        std::sort(right.begin(), right.end());
        const int a = left[left.size() / 2], b = right[right.size() / 2];
        // The cut must lie inside the image handed in, which must have the page's geometry.
        error.Throw(a < 0 || b < a || b >= in.width, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER));
        // Column b is inclusive, hence the + 1: a = 10 and b = 989 keep 980 columns.
        in.CopyRect(out, FYRECT{a, 0, b - a + 1, in.height});
    } catch (...) {
        error.Unify();
    }
}

} // namespace sheetjoin
