// Form-demo settings and the cell hand-over.
#include "colour/recognize/FormDemo.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t gRunningMode = 0;

namespace {

// Text without leading digits reads as 0, and anything after the number is ignored.
int32_t readInt(const char* value) {
    return int32_t(std::strtol(value, nullptr, 10));
}

// Comparing just the prefix lets a key match with trailing blanks, as in "niblack_k = 0.2".
bool startsWith(const char* key, const char* prefix) {
    return std::strncmp(key, prefix, std::strlen(prefix)) == 0;
}

void setText(char* field, const char* value) {
    const size_t n = std::strlen(value);
    // The field keeps its former value in this case. The limit leaves room for the terminator
    // copied below.
    if (n > FORM_DEMO_MAX_TEXT) return; // refused: a longer value would not fit the result paths
    std::memcpy(field, value, n + 1);
}

// Splits one line in place into key and value and stores the value in the matching field.
// Comments, lines without "=", empty values and unknown keys change nothing. "=th1=25" sets th1 to
// 25, since leading "=" signs are skipped.
void applyLine(FORM_DEMO_SETTINGS* s, char* line) {
    if (line[0] == '#') return;
    char* key = line;
    while (*key == '=')
        ++key;
    // The first "=" after the key splits the line, so a value may itself contain "=".
    char* eq = std::strchr(key, '=');
    if (!eq) return;
    *eq = '\0';
    char* value = eq + 1;
    value[std::strcspn(value, "\r\n")] = '\0';
    if (!*key || !*value) return;
    struct Window {
        const char* key;
        int32_t* field;
    } windows[] = {{"th1", &s->th1}, {"th2", &s->th2}, {"cx1", &s->cx1},
                   {"cx2", &s->cx2}, {"cy1", &s->cy1}, {"cy2", &s->cy2}};
    for (const Window& w : windows)
        if (std::strncmp(key, w.key, 3) == 0) {
            *w.field = readInt(value);
            return;
        }
    if (std::strcmp(key, "stamp_red") == 0) return;
    FORM_DEMO_OPTIONS& o = s->options;
    if (startsWith(key, "niblack_area"))
        o.niblack_area = readInt(value);
    else if (startsWith(key, "niblack_k"))
        o.niblack_k = std::strtof(value, nullptr);
    else if (startsWith(key, "ext_char_likelyhood_th"))
        o.ext_char_likelyhood_th = readInt(value);
    else if (startsWith(key, "rm_line_likelyhood_th"))
        o.rm_line_likelyhood_th = readInt(value);
    else if (startsWith(key, "edge_th_for_line_extract"))
        o.edge_th_for_line_extract = readInt(value);
    else if (startsWith(key, "smoothing_filter"))
        o.smoothing_filter = readInt(value);
    else if (startsWith(key, "output_folder"))
        setText(s->output_folder, value);
    else if (startsWith(key, "output_name"))
        setText(s->output_name, value);
}

} // namespace

extern "C" {

// Applies lines in file order over whatever settings already holds, so a repeated key takes its
// last usable value.
int readFormDemoSettings(FORM_DEMO_SETTINGS* settings) {
    FILE* file = std::fopen(FORM_DEMO_FILE_NAME, "r");
    if (!file) return 0;
    // Fits the longest accepted setting: "output_folder=" with 255 characters, a line end and the
    // terminator needs 271 bytes.
    char line[300];
    while (std::fgets(line, sizeof line, file))
        applyLine(settings, line);
    std::fclose(file);
    return 1;
}

// Works on a local settings record preloaded with the caller's values, so keys missing from the
// file return unchanged. Folder and name are read into that record and dropped.
int readFormDemoParam(FORM_DEMO_OPTIONS* options, int32_t* th1, int32_t* th2, int32_t* cx1, int32_t* cx2,
                      int32_t* cy1, int32_t* cy2) {
    FORM_DEMO_SETTINGS s;
    std::memset(&s, 0, sizeof s);
    s.options = *options;
    s.th1 = *th1;
    s.th2 = *th2;
    s.cx1 = *cx1;
    s.cx2 = *cx2;
    s.cy1 = *cy1;
    s.cy2 = *cy2;
    // The outputs are written after a successful read, so a failure leaves every caller value
    // alone.
    if (!readFormDemoSettings(&s)) return 0;
    *options = s.options;
    *th1 = s.th1;
    *th2 = s.th2;
    *cx1 = s.cx1;
    *cx2 = s.cx2;
    *cy1 = s.cy1;
    *cy2 = s.cy2;
    return 1;
}

int setFrImage(FR_IMAGE* image, const BITMAPINFO* bitmap, const VUMOOCR_AREA* area, int32_t value) {
    // Cleared first, so dib is null on the failure returns and freeFrImage can still be called.
    std::memset(image, 0, sizeof(*image));
    const int64_t size = GetBITMAPINFOSize(bitmap);
    if (size <= 0) return 0;
    image->dib = static_cast<BITMAPINFO*>(GR_MALLOC(size_t(size)));
    if (!image->dib) return 0;
    std::memcpy(image->dib, bitmap, size_t(size));
    image->value = value;
    image->left = area->left;
    image->top = area->top;
    image->right = area->right;
    image->bottom = area->bottom;
    image->kind = 2;
    return 1;
}

// Clearing the pointer makes a second call on the same record harmless.
void freeFrImage(FR_IMAGE* image) {
    if (!image) return;
    GR_FREE(image->dib);
    image->dib = nullptr;
}

// Offers a cell to the extractor if its table passes the size and position window in the settings
// file. The cell's rectangle goes in as one region inside output, which the caller owns on success
// and which is emptied again on failure.
int ExtractTextPattern_forFormDemo(const BITMAPINFO* cellBitmap, const tagCellColor* cell, int32_t resolution,
                                   int enable, FR_ESTIMATED_OUTPUT* output) {
    if (!enable || !cell || !output) return 0;
    FORM_DEMO_OPTIONS options;
    std::memset(&options, 0, sizeof options);
    output->count = 0;
    output->regions = nullptr;
    // Limits absent from the file stay 0, and a missing upper limit then admits a centre at 0
    // alone.
    int32_t th1 = 0, th2 = 0, cx1 = 0, cx2 = 0, cy1 = 0, cy2 = 0;
    if (!readFormDemoParam(&options, &th1, &th2, &cx1, &cx2, &cy1, &cy2)) return 0;
    const tagDomainColor* table = cell->owner;
    if (!table) return 0;
    const VUMOOCR_AREA& t = table->area;
    // The window tests the owning table, not the cell. A table from column 100 to 500 has width
    // 400 and centre 300, so it needs th2 <= 400 and cx1 <= 300 <= cx2; th1 is the least height.
    const int32_t height = int32_t(t.bottom) - t.top, width = int32_t(t.right) - t.left;
    const int32_t cx = t.left + width / 2, cy = t.top + height / 2;
    if (height < th1 || width < th2 || cx < cx1 || cx > cx2 || cy < cy1 || cy > cy2) return 0;
    FR_IMAGE image;
    if (!setFrImage(&image, cellBitmap, &cell->area, resolution)) return 0;
    const VUMOOCR_AREA& a = cell->area;
    // Three separate allocations match what FormRecog_FreeEstimatedOutput releases one by one.
    auto** regions = static_cast<FR_REGION**>(GR_CALLOC(1, sizeof(FR_REGION*)));
    auto* region = static_cast<FR_REGION*>(GR_CALLOC(1, sizeof(FR_REGION)));
    auto* quad = static_cast<FR_QUAD*>(GR_CALLOC(1, sizeof(FR_QUAD)));
    // The pieces are not linked yet, so each is freed by itself.
    if (!regions || !region || !quad) {
        GR_FREE(regions);
        GR_FREE(region);
        GR_FREE(quad);
        freeFrImage(&image);
        return 0;
    }
    const int32_t corners[8] = {a.right, a.top, a.left, a.top, a.right, a.bottom, a.left, a.bottom};
    std::memcpy(quad->xy, corners, sizeof corners);
    region->quad = quad;
    regions[0] = region;
    // From here output owns the region, and failure goes through FormRecog_FreeEstimatedOutput.
    output->count = 1;
    output->regions = regions;
    const int result = FormRecog_ExtractTextPattern(&image, 0, &options, output);
    // The bitmap copy serves the call alone, so it goes before the answer is examined.
    freeFrImage(&image);
    if (result != 0) {
        FormRecog_FreeEstimatedOutput(output);
        return 0;
    }
    return 1;
}

int32_t FormRecog_ExtractTextPattern(const void*, int32_t, const void*, void*) {
    return FR_NOT_SUPPORTED;
}

void FormRecog_FreeEstimatedOutput(FR_ESTIMATED_OUTPUT* output) {
    if (!output) return;
    // Frees from the inside out: quad, region, then the array. Null regions are tolerated, and the
    // reset at the end lets the call be repeated.
    for (int32_t k = 0; output->regions && k < output->count; ++k) {
        if (output->regions[k]) GR_FREE(output->regions[k]->quad);
        GR_FREE(output->regions[k]);
    }
    GR_FREE(output->regions);
    output->count = 0;
    output->regions = nullptr;
}

int FormRecog_ExtractStamp(const FR_IMAGE*, int32_t, float, int32_t, int32_t, int32_t, int32_t,
                           FR_STAMP_RESULT*) {
    return FR_NOT_SUPPORTED;
}
}
