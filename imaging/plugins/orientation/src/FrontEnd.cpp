// The page decision of the orientation front end: the page's lines of both directions are found,
// scored by the text detector, cut out, weighed and ordered, and the best of them read by the
// networks; a second pass reads the inverted page when the first was not convincing, and both passes
// are voted into one direction, confidence and language class.
#include "FrontEnd.h"

#include "LineScore.h"
#include "PagePrep.h"
#include "PageVote.h"
#include "ZarnLog.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace zarn {

namespace {

constexpr const char* kName = "DetectOrientation3::auto_orientation_Helvo_v2";

// Row pointers into a packed image.
std::vector<uint8_t*> RowsOf(uint8_t* image, int width, int height) {
    // The pointers alias the image, so writes through them change it, and they are valid only as
    // long as it is. A negative height gives an empty list.
    std::vector<uint8_t*> rows(size_t(std::max(height, 0)));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = image + size_t(y) * size_t(width);
    return rows;
}

// Everything one pass owns; released when it ends.
struct PassWork {
    std::vector<uint8_t> rawCopy;
    std::vector<int32_t> areas, labels, marks;
    std::vector<rect> boxes;
    std::vector<int32_t*> labelRows;
    CC_IMG img{};
    CC* cc = nullptr;
    int ccCount = 0;
    TEXTLINE* found[2] = {nullptr, nullptr};
    int foundCount[2] = {0, 0};
    TEXTLINE* verified[2] = {nullptr, nullptr};
    int verifiedCount[2] = {0, 0};
    // These pointers are not released by the destructor; only the found and verified arrays and
    // the line images are.
    std::vector<TEXTLINE*> chosen[2];
    int chosenCount[2] = {0, 0};
    std::vector<TEXT_IMAGE> images[2];

    ~PassWork() {
        // Runs on each early return of RunPass as well, so the counts must match the arrays at any
        // moment. It also frees the first pass's memory before the second pass starts.
        delete[] cc;
        for (int s = 0; s < 2; ++s) {
            release_textlines(&found[s], foundCount[s]);
            release_textlines(&verified[s], verifiedCount[s]);
            for (TEXT_IMAGE& t : images[s])
                ReleaseTextImage(t);
        }
    }
};

// One pass over the prepared page; its results go to `slot` and the shared histogram.
int32_t RunPass(int pass, const STRONGCLASSIFIER* detector, CnnEngine* const nets[4], uint8_t* Q, int W,
                int H, uint8_t* G, uint8_t* B, int w, int h, int rate, AD_OUTPUT* out, PassResult& slot,
                int32_t histogram[kCategoryCount]) {
    PassWork p;
    const size_t cells = size_t(w) * size_t(h);
    const size_t entries = size_t(MaxLabels(w, h)) + 1;
    try {
        // The bilevel page is handed on as writable from here, so its untouched state is saved
        // first; line extraction takes both.
        p.rawCopy.assign(B, B + cells);
        p.areas.assign(entries, 0);
        p.marks.assign(entries, 0);
        p.boxes.assign(entries, rect{});
        p.labels.assign(cells, 0);
        p.labelRows.resize(size_t(h));
    } catch (const std::bad_alloc&) {
        ZarnLog(kLogError, "%s bad memory allocation", kName);
        return kFrontEndNoMemory;
    }
    for (int y = 0; y < h; ++y)
        p.labelRows[size_t(y)] = p.labels.data() + size_t(y) * size_t(w);
    // The structure only borrows the vectors' storage, so none of them may be resized while it is
    // in use.
    p.img = CC_IMG{p.areas.data(), p.boxes.data(), p.labels.data(), p.marks.data(), 0, w, h};
    if (!labeling_and_get_bound(B, &p.img)) return kFrontEndNoMemory;
    if (int rc = adjust_noise_size(B, w, h, 0, rate, &p.img, 0, &p.cc, &p.ccCount)) return rc;

    int verdict = -1;
    if (int rc = cc2textline(p.cc, p.ccCount, &p.found[0], &p.foundCount[0], &p.found[1], &p.foundCount[1],
                             p.labelRows.data(), B, w, h, rate, &verdict, 0, 0, 0))
        return rc;
    out->v[kAdVerdict] = verdict;
    std::vector<uint8_t*> bRows = RowsOf(B, w, h), rawRows = RowsOf(p.rawCopy.data(), w, h),
                          gRows = RowsOf(G, w, h), qRows = RowsOf(Q, W, H);
    for (int s = 0; s < 2; ++s) {
        const int n = p.foundCount[s];
        // Allocates at least one entry, so the pointer is valid even when no line was found. Each
        // entry is zeroed and initialised before verification fills it.
        p.verified[s] = new (std::nothrow) TEXTLINE[size_t(std::max(n, 1))];
        if (p.verified[s] == nullptr) return kFrontEndNoMemory;
        for (int i = 0; i < std::max(n, 1); ++i) {
            std::memset(&p.verified[s][i], 0, sizeof(TEXTLINE));
            init_textline(&p.verified[s][i]);
        }
        int kept = n;
        textline_verification(bRows.data(), w, h, p.found[s], n, p.verified[s], &kept, s);
        p.verifiedCount[s] = kept;
        // Verified lines replace the found ones, which are released early; the count is reset so
        // that it agrees with the released array when the destructor runs.
        release_textlines(&p.found[s], p.foundCount[s]);
        p.foundCount[s] = 0;
    }

    // The lines to read. The multi-line and over-segmentation tests of the selection look at the
    // bilevel working page, so they are bounded by its size.
    for (int s = 0; s < 2; ++s)
        p.chosen[s].assign(size_t(std::max(p.verifiedCount[s], 1)), nullptr);
    // The first pass also gives the selection its connected components; the second works from the
    // images and lines alone.
    if (pass == 1)
        textline_selection_v3(0, w, h, G, B, w, h, p.img, rate, p.verified[0], p.verifiedCount[0],
                              p.verified[1], p.verifiedCount[1], verdict, p.chosen[0].data(),
                              &p.chosenCount[0], p.chosen[1].data(), &p.chosenCount[1]);
    else
        textline_selection_v2(0, w, h, G, B, w, h, rate, p.verified[0], p.verifiedCount[0], p.verified[1],
                              p.verifiedCount[1], verdict, p.chosen[0].data(), &p.chosenCount[0],
                              p.chosen[1].data(), &p.chosenCount[1]);

    // The detector is optional. It scores the selected lines on the full-size page, and the line's
    // texture values later decide whether it is read and with what weight.
    if (detector != nullptr)
        for (int s = 0; s < 2; ++s)
            TextureAnalysis(*detector, Q, W, H, p.chosen[s].data(), p.chosenCount[s], rate, s);

    // Line images.
    const int selected = p.chosenCount[0] + p.chosenCount[1];
    int counted[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        try {
            p.images[s].assign(size_t(p.chosenCount[s]), TEXT_IMAGE{});
        } catch (const std::bad_alloc&) {
            return kFrontEndNoMemory;
        }
        for (int i = 0; i < p.chosenCount[s]; ++i) {
            TEXTLINE& line = *p.chosen[s][size_t(i)];
            TEXT_IMAGE& image = p.images[s][size_t(i)];
            if (pass == 1) {
                const int32_t r = original_text_line_extraction_Helvo_nline_v1(
                    nullptr, qRows.data(), Q, nullptr, W, H, bRows.data(), rawRows.data(), gRows.data(), w, h,
                    rate, line, &image, selected, nullptr, nullptr, i);
                // Results 1 to 3 are tallied in three consecutive output slots; other results only
                // show up in the total.
                if (r >= 1 && r <= 3) ++out->v[kAdFirstResult1 + r - 1];
                ++out->v[kAdFirstExtractions];
            } else {
                original_text_line_extraction(nullptr, qRows.data(), Q, W, H, bRows.data(), rawRows.data(),
                                              gRows.data(), w, h, rate, line, &image, nullptr, nullptr, i);
                ++out->v[kAdSecondExtractions];
                if (line.textureHits >= 1 && image.similarity != 0) barcode_removal(&image);
            }
            // A similarity of 0 marks a line image as not to be read, and the loops below skip it.
            // Lines without a texture hit are ruled out here.
            if (line.textureHits < 1) image.similarity = 0;
        }
        // A line image holding more than one line is not read.
        for (TEXT_IMAGE& image : p.images[s]) {
            if (image.similarity == 0 || image.image == nullptr) continue;
            std::vector<uint8_t*> rows = RowsOf(image.image, image.width, image.height);
            if (is_multi_line_v2(rows.data(), image.width, image.height,
                                 tagRECT{0, 0, image.width - 1, image.height - 1}))
                image.similarity = 0;
            else
                ++counted[s];
        }
    }

    // Merge, the leading set first.
    const int lead = verdict == 0 ? 0 : 1;
    std::vector<TEXTLINE> lines;
    std::vector<TEXT_IMAGE*> images;
    std::vector<float> weights;
    for (int s : {lead, 1 - lead})
        for (int i = 0; i < p.chosenCount[s]; ++i) {
            TEXT_IMAGE& image = p.images[s][size_t(i)];
            if (image.similarity == 0) continue;
            // Lines are copied, while images are kept as pointers into p.images, which must not
            // grow after this. Both lists and the weights share one index.
            lines.push_back(*p.chosen[s][size_t(i)]);
            lines.back().vertical = s;
            images.push_back(&image);
        }
    // An image with a similarity but no pixels was skipped by the count above and yet merged here,
    // so the totals differ. Stopping now keeps a null image away from the calls below.
    if (int(lines.size()) != counted[0] + counted[1]) {
        ZarnLog(kLogError, "%s horizontal plus vertical text lines number not equal total text lines number",
                kName);
        return kFrontEndMergeMismatch;
    }
    for (size_t i = 0; i < images.size(); ++i) {
        TEXT_IMAGE& image = *images[i];
        const TEXTLINE& line = lines[i];
        // Replaces the similarity with a size score, which is then multiplied by the texture
        // values. Hits count up to 9, so that very long lines do not dominate: 12 hits, score 0.5,
        // value 2 and size score 0.8 give 9 * 0.5 * 2 * 0.8 = 7.2.
        likelyhood_size(image.image, image.width, image.height, float(image.scale), &image.similarity);
        image.similarity =
            std::min(line.textureHits, 9.0f) * line.textureScore * line.textureValue * image.similarity;
        weights.push_back(image.similarity);
    }

    std::vector<int32_t> order;
    const int32_t leading = lead == 0 ? counted[0] : counted[1];
    // Fills order with indices into the merged lists, given how many of them belong to the leading
    // set. If nothing remains to be read, the slot keeps its initial values and the pass still
    // succeeds.
    const int32_t count = OrderForReading(weights, leading, counted[0], counted[1], pass == 1, order);
    if (count > 0) {
        std::vector<TEXTLINE> orderedLines;
        std::vector<TEXT_IMAGE*> orderedImages;
        // Lines and images are rearranged together, because the networks receive them as parallel
        // arrays.
        for (int32_t i : order) {
            orderedLines.push_back(lines[size_t(i)]);
            orderedImages.push_back(images[size_t(i)]);
        }
        float total = 0;
        uint64_t clock = 0;
        const int32_t rc = orient_identify_cnn(
            nets[0], nets[1], nets[2], nets[3], Q, W, H, orderedLines.data(), orderedImages.data(), count,
            rate, nullptr, nullptr, total, slot.direction, clock, 8, slot.effectiveLines, slot.ambiguous,
            slot.classConfidence, slot.complexUsed, histogram);
        if (rc != 0) return rc;
        // The pass's confidence is the vote its direction won.
        slot.confidence =
            slot.direction >= 0 && slot.direction < 5 ? slot.classConfidence[slot.direction] : 0;
    }
    return 0;
}

} // namespace

// Failures do not return early: they set answer, which stops further work, and control still
// reaches the release of the images and the vote. All result fields are therefore written in each
// case, and the caller has to check the return value.
int32_t auto_orientation_Helvo_v2(const STRONGCLASSIFIER* detector, CnnEngine* net1, CnnEngine* net2, void*,
                                  CnnEngine* net3, CnnEngine* net4, const uint8_t* grey, const uint8_t*,
                                  int32_t width, int32_t height, int32_t rowBytes, int32_t resolution,
                                  int32_t, AD_OUTPUT* out, const char*, const char*, int32_t) {
    CnnEngine* const nets[4] = {net1, net2, net3, net4};
    PassResult slots[2];
    int32_t histogram[kCategoryCount] = {};
    int32_t answer = 0;
    out->v[kAdFirstDirection] = out->v[kAdSecondDirection] = -1;
    std::vector<uint8_t> Q;
    uint8_t *G = nullptr, *B = nullptr;
    int rate = 0;
    try {
        Q.resize(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    } catch (const std::bad_alloc&) {
        ZarnLog(kLogError, "%s bad memory allocation", kName);
        answer = kFrontEndNoMemory;
    }
    bool textured = false;
    // Bad arguments and a failed preparation are reported with the same code as lack of memory. G
    // and B are allocated by the preparation and owned here afterwards.
    if (answer == 0 && (grey == nullptr || width <= 0 || height <= 0 ||
                        texture_background_detection(grey, Q.data(), width, height, resolution, rowBytes,
                                                     &textured, &rate, &G, &B, nullptr, nullptr) != 0))
        answer = kFrontEndNoMemory;
    // The working page is smaller by a whole factor, the remainder being dropped. A failed
    // preparation can leave rate at 0, and the test avoids dividing by it.
    const int w = rate > 0 ? width / rate : 0, h = rate > 0 ? height / rate : 0;
    int passes = 0;
    for (int pass = 1; answer == 0 && pass <= 2; ++pass) {
        if (pass == 2) {
            // The grey page and the full-size page are inverted in place, which is acceptable as
            // no pass follows. The bilevel page is computed anew from the inverted grey one
            // instead, since the first pass was free to change it.
            for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
                G[i] = uint8_t(255 - G[i]);
            for (uint8_t& v : Q)
                v = uint8_t(255 - v);
            if (int rc = AdaptiveSauvola_parallel(w, h, G, B, 15, 0.1, 64)) {
                answer = rc;
                break;
            }
        }
        ++passes;
        try {
            // Each pass writes its own slot, but the histogram is shared, so the language below is
            // chosen from whatever both passes put into it.
            answer = RunPass(pass, detector, nets, Q.data(), width, height, G, B, w, h, rate, out,
                             slots[pass - 1], histogram);
        } catch (const std::bad_alloc&) {
            ZarnLog(kLogError, "%s bad memory allocation", kName);
            answer = kFrontEndNoMemory;
        }
        // A second pass runs only after a first one that succeeded and whose result was not
        // convincing.
        if (answer != 0 || pass == 2 || !WantsSecondPass(slots[0])) break;
    }
    delete[] G;
    delete[] B;

    // Both slots always go into the vote; if the second pass did not run, its slot still holds its
    // initial values.
    const PageVerdict verdict = VotePasses(slots[0], slots[1]);
    out->v[kAdConfidence] = verdict.confidenceValue;
    out->v[kAdDirection] = verdict.direction;
    out->v[kAdFirstDirection] = slots[0].direction;
    // Reports -1 when no second pass was started, so that its untouched slot is not taken for an
    // answer.
    out->v[kAdSecondDirection] = passes >= 2 ? slots[1].direction : -1;
    out->v[kAdLanguage] = calc_mode_language(histogram, true);
    return answer;
}

int32_t auto_page_direction_detection_Helvo3(const STRONGCLASSIFIER* detector, CnnEngine* const nets[4],
                                             void*, const uint8_t* grey, const uint8_t* second, int32_t width,
                                             int32_t height, int32_t rowBytes, int32_t, float, int32_t*,
                                             int32_t* direction, int32_t* confidence, float*, uint64_t,
                                             const char* a, const char* b, int32_t c, int32_t* language) {
    // A wrapper that passes 0 as the resolution and copies three results out of the full output.
    // The three pointers must be valid, and they are written even when the return code reports a
    // failure.
    AD_OUTPUT out{};
    const int32_t rc = auto_orientation_Helvo_v2(detector, nets[0], nets[1], nullptr, nets[2], nets[3], grey,
                                                 second, width, height, rowBytes, 0, 8, &out, a, b, c);
    *direction = out.v[kAdDirection];
    *confidence = out.v[kAdConfidence];
    *language = out.v[kAdLanguage];
    return rc;
}

} // namespace zarn
