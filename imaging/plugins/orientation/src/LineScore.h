// The line scorers over the four networks: each cuts its line out of the page, binarises it, tests it
// and classifies one, two, three or six windows of it.
#pragma once

#include "CnnOrient.h"
#include "Identify.h"

namespace zarn {

class CnnLineScorer : public LineScorer {
public:
    CnnLineScorer(CnnEngine* grey, CnnEngine* greyRotate, CnnEngine* binary, CnnEngine* binaryRotate,
                  const uint8_t* page, int32_t width, int32_t height, int32_t scale)
        : grey_(grey), greyRotate_(greyRotate), binary_(binary), binaryRotate_(binaryRotate), page_(page),
          width_(width), height_(height), scale_(scale) {}

    int Score(ScorerKind kind, const TEXTLINE& line, const TEXT_IMAGE& image, int32_t thick,
              LineScore& score) override;
    int32_t CheckHeight(const TEXTLINE* lines, int32_t count, int32_t scale) override;

private:
    CnnEngine *grey_, *greyRotate_, *binary_, *binaryRotate_;
    const uint8_t* page_;
    int32_t width_, height_, scale_;
};

// The line's rectangle on the page: one working pixel of margin across the text direction.
tagRECT LinePageRect(const TEXTLINE& line, int32_t scale, int32_t pageWidth, int32_t pageHeight);
int32_t checkHeight(const TEXTLINE* lines, int32_t count, int32_t scale);

} // namespace zarn

namespace zarn {

// The page direction from its cut-out lines over the four networks (see IdentifyDirection).
int32_t orient_identify_cnn(CnnEngine* greyModel, CnnEngine* greyRotateModel, CnnEngine* binaryModel,
                            CnnEngine* binaryRotateModel, const uint8_t* page, int32_t width, int32_t height,
                            const TEXTLINE* lines, TEXT_IMAGE* const* lineImages, int32_t lineCount,
                            int32_t scale, const char*, const char*, float&, int32_t& direction,
                            uint64_t& startClock, int32_t maxLines, int32_t& effectiveLines,
                            int32_t& ambiguous, float confidence[5], int32_t& complexUsed,
                            int32_t languageScore[kCategoryCount]);

} // namespace zarn
