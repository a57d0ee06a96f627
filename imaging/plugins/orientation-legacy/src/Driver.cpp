/*
 * Finds the direction of one page by running a fixed chain of steps and weighing their results.
 * RunDetection holds the decisions and sees the work only through PageSteps, while PageRun does
 * the work and owns the page buffers. Prepare must come first, then FindLines before Read for the
 * page as given; Invert must precede the same pair for the inverted page. The two passes keep
 * separate PassWork records but share the reduced, binary and working images, which Invert changes
 * in place. Candidate lines of both passes stay alive to the end, because Alignment falls back on
 * them when neither pass leaves a usable line.
 */
#include "Driver.h"

#include "Alignment.h"
#include "LangVote.h"
#include "LineImage.h"
#include "LineSelect.h"
#include "PagePrep.h"
#include "Recognise.h"
#include "TextLines.h"
#include "Texture.h"
#include "TryLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace tryzarn {

namespace {

constexpr const char* kName = "auto_orientation_Helvo_v2";

// Class adjustment: the last classes of a five- or seven-class model are directional variants.
int32_t ClassAdjustment(int32_t classes) {
    // Taken from the class count this gives the first directional class: 5 - 2 and 7 - 4 both give
    // 3. With another count the threshold is the count itself.
    return classes == 5 ? 2 : classes == 7 ? 4 : 0;
}

void Take(const PassReading& pass, AD_OUTPUT& out) {
    // A negative score means the pass has no reading, so the direction becomes -1 and the score
    // kNoScore. The margin is passed on in both cases.
    if (pass.bestScore < 0) {
        out.direction = -1;
        out.best_score = kNoScore;
    } else {
        out.direction = pass.direction;
        out.best_score = pass.bestScore;
    }
    out.best_margin = pass.bestMargin;
}

// Everything one pass owns: the labelling, the components, the candidate lines of both directions
// (kept for the alignment vote), the verified and selected lines with their images, and the merged list.
struct PassWork {
    std::vector<int32_t> areas, labels, marks, labelCopy;
    std::vector<zarn::rect> boxes;
    std::vector<int32_t*> labelRows;
    // Holds bare pointers into areas, boxes, labels and marks, so none of those vectors may be
    // resized while it is in use.
    zarn::CC_IMG img{};
    zarn::CC* cc = nullptr;
    int32_t ccCount = 0;
    // In these pairs index 0 is for horizontal lines and index 1 for vertical ones.
    zarn::TEXTLINE* found[2] = {nullptr, nullptr};
    int32_t foundCount[2] = {0, 0};
    zarn::TEXTLINE* verified[2] = {nullptr, nullptr};
    int32_t verifiedCount[2] = {0, 0};
    std::vector<zarn::TEXTLINE*> chosen[2];
    int32_t chosenCount[2] = {0, 0};
    std::vector<zarn::TEXT_IMAGE> images[2];
    std::vector<zarn::TEXTLINE> merged;
    // Points into the elements of images, which must not grow or shrink once lines have been
    // merged.
    std::vector<zarn::TEXT_IMAGE*> mergedImages;

    PassWork() = default;
    // Copying is barred because two records would release the same lines and images.
    PassWork(const PassWork&) = delete;
    PassWork& operator=(const PassWork&) = delete;
    ~PassWork() {
        ReleaseReading();
        for (int s = 0; s < 2; ++s)
            zarn::release_textlines(&found[s], foundCount[s]);
    }
    // Everything but the candidate lines.
    void ReleaseReading() {
        // Runs from Invert for the first pass and again from the destructor, so pointers and
        // counts are reset to let a second call find nothing left. The labelling vectors keep
        // their storage until the record goes.
        delete[] cc;
        cc = nullptr;
        for (int s = 0; s < 2; ++s) {
            zarn::release_textlines(&verified[s], verifiedCount[s]);
            verifiedCount[s] = chosenCount[s] = 0;
            chosen[s].clear();
            for (zarn::TEXT_IMAGE& t : images[s])
                ReleaseLineImage(t);
            images[s].clear();
        }
        merged.clear();
        mergedImages.clear();
    }
};

std::vector<uint8_t*> RowsOf(uint8_t* image, int32_t width, int32_t height) {
    // A negative height gives an empty table. The rows point into the image, which must outlive
    // them.
    std::vector<uint8_t*> rows(size_t(std::max(height, 0)));
    for (int32_t y = 0; y < height; ++y)
        rows[size_t(y)] = image + size_t(y) * size_t(width);
    return rows;
}

// The steps on one page: the page reduced and binarised (and smoothed when its background is
// textured), its text lines found, cut out, weighed and voted over for their script, the best of them
// read, and the inverted page treated the same way when that leaves the direction open.
class PageRun final : public PageSteps {
public:
    PageRun(const EngineSet& engines, uint8_t* page, int32_t width, int32_t height, int32_t rowBytes,
            int32_t resolution)
        : engines_(engines), page_(page), width_(width), height_(height), rowBytes_(rowBytes),
          resolution_(resolution) {}
    ~PageRun() override {
        // The buffers are released with free, so those handed back by texture_background_detection
        // must come from malloc. Null pointers are harmless here, which covers a Prepare that
        // stopped early.
        std::free(reduced_);
        std::free(binary_);
        std::free(working_);
    }
    PageRun(const PageRun&) = delete;
    PageRun& operator=(const PageRun&) = delete;

    int32_t Classes() const override { return engines_.lang != nullptr ? engines_.lang->NC : 0; }
    int32_t Prepare() override {
        working_ = static_cast<uint8_t*>(std::malloc(size_t(width_) * size_t(height_)));
        if (working_ == nullptr) return kNoMemory;
        int8_t textured = 0;
        if (const int32_t status =
                texture_background_detection(page_, working_, width_, height_, resolution_, rowBytes_,
                                             &textured, &factor_, &reduced_, &binary_);
            status != 0)
            return status;
        // Whole division drops a remainder: a width of 1001 with factor 2 gives 500 columns. Later
        // steps use these sizes for both the reduced and the binary image.
        wr_ = width_ / factor_;
        hr_ = height_ / factor_;
        // The page as later steps read it, in rows of W bytes: a smoothed page already is.
        if (textured != 0 || rowBytes_ == width_) {
            flat_ = page_;
        } else {
            flatCopy_.resize(size_t(width_) * size_t(height_));
            for (int32_t y = 0; y < height_; ++y)
                std::memcpy(flatCopy_.data() + size_t(y) * size_t(width_),
                            page_ + size_t(y) * size_t(rowBytes_), size_t(width_));
            flat_ = flatCopy_.data();
        }
        return 0;
    }
    PassLines FindLines(bool negative) override;
    int32_t Invert() override {
        // The first pass's lines and images go before the second pass allocates its own. Its
        // PassReading holds plain values, so RunDetection can still compare it afterwards.
        pass_[0].ReleaseReading();
        const size_t reduced = size_t(wr_) * size_t(hr_), page = size_t(width_) * size_t(height_);
        // Flipping the bits of a byte gives 255 minus its value, so 30 becomes 225. The flat page
        // is left alone: Read and the texture check see the page as given in both passes.
        for (size_t i = 0; i < reduced; ++i)
            reduced_[i] = uint8_t(~reduced_[i]);
        for (size_t i = 0; i < page; ++i)
            working_[i] = uint8_t(~working_[i]);
        // The binary image is rebuilt from the inverted grey one, because the first pass has
        // already marked noise in it.
        if (zarn::AdaptiveSauvola_parallel(wr_, hr_, reduced_, binary_, 15, 0.1, 64) != 0) return kNoMemory;
        return 0;
    }
    PassReading Read(bool negative, const PassLines& lines) override {
        PassWork& p = pass_[negative ? 1 : 0];
        PassReading reading;
        // Starts from the number of weighted lines, and the recogniser gets its address to lower
        // it. RunDetection compares these counts, not those from FindLines.
        reading.usable = lines.usable;
        int32_t count = -1;
        textline_direction_OCR_v3(flat_, width_, height_, p.merged.data(), factor_, p.mergedImages.data(),
                                  int32_t(p.merged.size()), &reading.usable, lines.language, engines_.ocr,
                                  engines_.ocr, &reading.direction, &reading.bestScore, &reading.bestMargin,
                                  &reading.recognised, &count, nullptr);
        return reading;
    }
    int32_t Alignment(int32_t* direction) override {
        PassWork &a = pass_[0], &b = pass_[1];
        // The candidate lists survive ReleaseReading for this call. A pass that did not run adds
        // null lists with counts of 0.
        return direction_layout_final(a.found[0], a.foundCount[0], a.found[1], a.foundCount[1], b.found[0],
                                      b.foundCount[0], b.found[1], b.foundCount[1], direction);
    }

private:
    const EngineSet& engines_;
    uint8_t* page_;
    int32_t width_, height_, rowBytes_, resolution_;
    int32_t factor_ = 1, wr_ = 0, hr_ = 0;
    uint8_t* working_ = nullptr;
    uint8_t* reduced_ = nullptr;
    uint8_t* binary_ = nullptr;
    const uint8_t* flat_ = nullptr;
    std::vector<uint8_t> flatCopy_;
    PassWork pass_[2];
};

PassLines PageRun::FindLines(bool negative) {
    PassLines out;
    PassWork& p = pass_[negative ? 1 : 0];
    const int32_t w = wr_, h = hr_;
    const size_t cells = size_t(w) * size_t(h), entries = size_t(zarn::MaxLabels(w, h)) + 1;
    auto fail = [&out](int32_t status) {
        out.status = status;
        return out;
    };
    // The binary page before noise marking, for the similarity tests of the line images.
    std::vector<uint8_t> copy(binary_, binary_ + cells);
    p.areas.assign(entries, 0);
    p.marks.assign(entries, 0);
    p.boxes.assign(entries, zarn::rect{});
    p.labels.assign(cells, 0);
    // Set only after the vectors have their final size, since assigning to them may move their
    // storage.
    p.img = zarn::CC_IMG{p.areas.data(), p.boxes.data(), p.labels.data(), p.marks.data(), 0, w, h};
    zarn::labeling_and_get_bound(binary_, &p.img);
    if (zarn::noise_cc_removal_v1(binary_, w, h, &p.img, 0) != 0) return fail(kNoiseFailed);
    // Copied after noise removal, so line finding sees the reduced set of components. Whatever it
    // writes through the row pointers leaves the labels in p.img as they were for the selection
    // step.
    p.labelCopy = p.labels;
    p.labelRows.resize(size_t(h));
    for (int32_t y = 0; y < h; ++y)
        p.labelRows[size_t(y)] = p.labelCopy.data() + size_t(y) * size_t(w);
    p.cc = zarn::BuildComponents(p.img, &p.ccCount);
    if (p.cc == nullptr) return fail(kNoMemory);

    int32_t dominant = -1;
    if (const int32_t status = cc2textline(p.cc, p.ccCount, &p.found[0], &p.foundCount[0], &p.found[1],
                                           &p.foundCount[1], p.labelRows.data(), w, h, &dominant);
        status != 0)
        return fail(status);
    std::vector<uint8_t*> binaryRows = RowsOf(binary_, w, h), copyRows = RowsOf(copy.data(), w, h),
                          greyRows = RowsOf(reduced_, w, h), pageRows = RowsOf(working_, width_, height_);
    for (int s = 0; s < 2; ++s) {
        const int32_t n = p.foundCount[s];
        // At least one element is allocated and initialised, so the pointer is valid even when no
        // line was found in this direction.
        p.verified[s] = new zarn::TEXTLINE[size_t(std::max(n, 1))]();
        for (int32_t i = 0; i < std::max(n, 1); ++i)
            zarn::init_textline(&p.verified[s][i]);
        int32_t kept = 0;
        zarn::textline_verification(binaryRows.data(), w, h, p.found[s], n, p.verified[s], &kept, s);
        p.verifiedCount[s] = kept;
        // Sized for the largest possible selection and at least one entry. Loops must run to
        // chosenCount, as the entries after it are null.
        p.chosen[s].assign(size_t(std::max(kept, 1)), nullptr);
    }
    if (negative)
        textline_selection_v2(width_, height_, reduced_, binary_, w, h, factor_, p.verified[0],
                              p.verifiedCount[0], p.verified[1], p.verifiedCount[1], dominant,
                              p.chosen[0].data(), &p.chosenCount[0], p.chosen[1].data(), &p.chosenCount[1]);
    else
        textline_selection_v3(width_, height_, reduced_, binary_, w, h, p.img, factor_, p.verified[0],
                              p.verifiedCount[0], p.verified[1], p.verifiedCount[1], dominant,
                              p.chosen[0].data(), &p.chosenCount[0], p.chosen[1].data(), &p.chosenCount[1]);
    out.selected = p.chosenCount[0] + p.chosenCount[1];
    out.dominant = dominant;

    // The detector's verdict on each line reads the page as given, also in the inverted pass.
    if (engines_.td != nullptr)
        for (int s = 0; s < 2; ++s)
            tryzarn::TextureAnalysis(*engines_.td, flat_, width_, height_, p.chosen[s].data(),
                                     p.chosenCount[s], factor_, s);

    int32_t kept[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        p.images[s].assign(size_t(p.chosenCount[s]), zarn::TEXT_IMAGE{});
        for (int32_t i = 0; i < p.chosenCount[s]; ++i) {
            const zarn::TEXTLINE& line = *p.chosen[s][size_t(i)];
            zarn::TEXT_IMAGE& image = p.images[s][size_t(i)];
            if (negative) {
                original_text_line_extraction(pageRows.data(), width_, height_, binaryRows.data(),
                                              copyRows.data(), greyRows.data(), w, h, factor_, line, &image);
            } else {
                const int32_t method = original_text_line_extraction_Helvo_nline_v1(
                    pageRows.data(), width_, height_, binaryRows.data(), copyRows.data(), greyRows.data(), w,
                    h, factor_, line, &image, p.chosenCount[s]);
                // Methods 1 to 3 are counted in slots 0 to 2, and other return values are left
                // out.
                if (method >= 1 && method <= 3) ++out.methods[method - 1];
            }
            // From here on a similarity of 0 marks a line as dropped, and the merge below passes
            // over it.
            if (line.textureHits == 0) image.similarity = 0;
        }
        // A line image holding more than one line is not read.
        for (zarn::TEXT_IMAGE& image : p.images[s]) {
            if (image.similarity == 0 || image.image == nullptr) continue;
            std::vector<uint8_t*> rows = RowsOf(image.image, image.width, image.height);
            // The rectangle's right and bottom are inclusive, hence the minus one.
            if (zarn::is_multi_line_v2(rows.data(), image.width, image.height,
                                       zarn::tagRECT{0, 0, image.width - 1, image.height - 1}))
                image.similarity = 0;
            else
                ++kept[s];
        }
    }

    // The dominant direction is merged first. An undecided page (-1) is treated like one in
    // columns, so vertical lines lead.
    const int lead = dominant == 0 ? 0 : 1;
    int32_t groups[2] = {0, 0};
    for (int g = 0; g < 2; ++g) {
        const int s = g == 0 ? lead : 1 - lead;
        for (int32_t i = 0; i < p.chosenCount[s]; ++i) {
            zarn::TEXT_IMAGE& image = p.images[s][size_t(i)];
            if (image.similarity == 0) continue;
            // The line is copied, so sorting the merged list does not disturb the chosen one.
            p.merged.push_back(*p.chosen[s][size_t(i)]);
            p.merged.back().vertical = s;
            p.mergedImages.push_back(&image);
            ++groups[g];
        }
    }
    // The counts differ when a line has a similarity but no image: the check above skips it
    // uncounted, while the merge takes it. Only the positive pass ends on this.
    if (!negative && int32_t(p.merged.size()) != kept[0] + kept[1]) {
        TryLog(kLogError, "%s horizontal plus vertical text lines number not equal total text lines number",
               kName);
        return fail(kLineMismatch);
    }
    for (size_t i = 0; i < p.merged.size(); ++i) {
        zarn::TEXT_IMAGE& image = *p.mergedImages[i];
        const zarn::TEXTLINE& line = p.merged[i];
        if (image.similarity == 0) continue;
        zarn::likelyhood_size(image.image, image.width, image.height, float(image.scale), &image.similarity);
        // The size likelihood is scaled by the texture results, with hits capped at 9, so 12 hits
        // weigh no more than 9.
        image.similarity *= line.textureScore * line.textureValue * std::min(line.textureHits, 9.0f);
    }
    // Each direction's lines, heaviest first; equal weights keep their order.
    size_t from = 0;
    for (int g = 0; g < 2; ++g) {
        const size_t to = from + size_t(groups[g]);
        // Sorting stays within a group, so the leading direction remains in front even when the
        // other has heavier lines: 2, 5 | 9 becomes 5, 2 | 9. Both lists are swapped together to
        // keep each line beside its image.
        for (size_t i = from; i < to; ++i)
            for (size_t j = i + 1; j < to; ++j)
                if (p.mergedImages[j]->similarity > p.mergedImages[i]->similarity) {
                    std::swap(p.merged[i], p.merged[j]);
                    std::swap(p.mergedImages[i], p.mergedImages[j]);
                }
        from = to;
    }
    // Built after the sort so that weight i belongs to merged line i.
    std::vector<float> weights;
    for (const zarn::TEXT_IMAGE* image : p.mergedImages) {
        weights.push_back(image->similarity);
        if (image->similarity > 0) ++out.usable;
    }

    const int32_t classes = Classes();
    // The extra element keeps the arrays non-empty when no line was merged.
    std::vector<int32_t> languages(p.merged.size() + 1, -1), orientations(p.merged.size() + 1, 0);
    LanguageIdentification(engines_.lang.get(), working_, width_, height_, p.merged.data(), weights.data(),
                           int32_t(p.merged.size()), factor_, ClassAdjustment(classes), &out.language,
                           &out.hint, &out.group, languages.data(), orientations.data());
    return out;
}

} // namespace

int32_t RunDetection(PageSteps& steps, AD_OUTPUT& out) {
    out = AD_OUTPUT{};
    // Clearing leaves 0, which is a valid class number, so the classes are set to -1 for a pass
    // that does not run.
    out.language_pos = out.language_neg = out.group_pos = out.group_neg = -1;
    const int32_t classes = steps.Classes();
    const int32_t directional = classes - ClassAdjustment(classes);
    if (const int32_t status = steps.Prepare(); status != 0) return status;

    const PassLines positive = steps.FindLines(false);
    if (positive.status != 0) return positive.status;
    out.dominant = positive.dominant;
    out.language_pos = positive.language;
    out.group_pos = positive.group;
    // One line is not enough to trust a directional class. With seven classes, class 5 and two
    // usable lines end the run here, and the score, margin and line counts stay 0.
    if (positive.language >= directional && positive.usable >= 2) {
        // The script settles the direction without reading.
        out.direction = positive.hint;
        return 0;
    }
    PassReading first;
    // Without usable lines Read is skipped and the direction stays -1, which forces the inverted
    // pass below.
    first.usable = positive.usable;
    if (positive.usable > 0) first = steps.Read(false, positive);
    int32_t recognised = first.recognised;

    PassLines negative;
    PassReading second;
    // Three lines read are enough whatever the margin, two need a margin of at least 0.05, and one
    // is never enough.
    const bool clear = recognised > 2 || (recognised == 2 && first.bestMargin >= 0.05f);
    if (!clear || first.direction == -1) {
        if (const int32_t status = steps.Invert(); status != 0) return status;
        negative = steps.FindLines(true);
        if (negative.status != 0) return negative.status;
        out.dominant = negative.dominant;
        out.language_neg = negative.language;
        out.group_neg = negative.group;
        if (negative.language >= directional && negative.usable >= 2) {
            out.direction = negative.hint;
            return 0;
        }
        second.usable = negative.usable;
        if (negative.usable > 0) {
            second = steps.Read(true, negative);
            // Replaces the first pass's count, so the later test for three lines concerns the
            // inverted reading.
            recognised = second.recognised;
        }
    }

    const int32_t l1 = first.usable, l2 = second.usable;
    // Counts may have dropped to 0 during reading, so this also covers pages whose lines were
    // found but could not be read.
    if (l1 == 0 && l2 == 0) {
        int32_t direction = -1;
        if (const int32_t status = steps.Alignment(&direction); status != 0) return status;
        out.direction = direction;
        out.best_score = kNoScore;
        out.best_margin = -1.0f;
    } else if (l1 == 0) {
        Take(second, out);
    } else if (l2 == 0) {
        Take(first, out);
    } else if (l1 > 3 * l2) {
        Take(first, out);
    } else if (out.language_pos > 2) {
        if (second.bestMargin >= 0.1f || recognised >= 3)
            Take(second, out);
        else
            out.direction = positive.hint;
    } else if (out.language_neg > 2) {
        if (first.bestMargin > 0.1f)
            Take(first, out);
        else
            out.direction = negative.hint;
    } else if (first.bestMargin > second.bestMargin) {
        Take(first, out);
    } else {
        Take(second, out); // equal margins: the inverted reading
    }
    // Reached only when no script class or failure ended the run earlier. Without an inverted pass
    // its line count is 0.
    out.lines_pos = positive.selected;
    out.lines_neg = negative.selected;
    out.method1_count = positive.methods[0];
    out.method2_count = positive.methods[1];
    out.method3_count = positive.methods[2];
    TryLog(kLogSummary, "%s direction=%d score=%d margin=%f lines=%d/%d", kName, out.direction,
           out.best_score, double(out.best_margin), out.lines_pos, out.lines_neg);
    return 0;
}

int32_t auto_page_direction_detection_Helvo1(EngineSet* engines, uint8_t* page, const uint8_t*, int32_t width,
                                             int32_t height, int32_t rowBytes, int32_t resolution,
                                             int32_t* direction, int32_t* bestScore, float* bestMargin,
                                             uint32_t*, const char*, const char*, int32_t* horizontalClass,
                                             int32_t* verticalClass) {
    AD_OUTPUT out{};
    out.direction = -1;
    out.group_pos = out.group_neg = -1;
    int32_t status = -1;
    // When these arguments are refused no step runs, and the caller gets status -1 and direction
    // -1.
    if (engines != nullptr && page != nullptr && width >= 1 && height >= 1) {
        try {
            PageRun steps(*engines, page, width, height, rowBytes, resolution);
            status = RunDetection(steps, out);
        } catch (const std::bad_alloc&) {
            status = kNoMemory;
        }
    }
    // Each result pointer may be null when the caller does not need that value.
    if (direction != nullptr) *direction = out.direction;
    if (bestScore != nullptr) *bestScore = out.best_score;
    if (bestMargin != nullptr) *bestMargin = out.best_margin;
    // The two class outputs carry the script group of the page as given and of the inverted page,
    // in that order, not of horizontal and vertical lines.
    if (horizontalClass != nullptr) *horizontalClass = out.group_pos;
    if (verticalClass != nullptr) *verticalClass = out.group_neg;
    return status;
}

} // namespace tryzarn
