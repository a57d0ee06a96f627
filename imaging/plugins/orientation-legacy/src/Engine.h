// The detector's engine set: the older OCR engine, the text detector and the script model, all read
// from one dictionary folder.
#pragma once

#include "LangModel.h"
#include "M7Wrapper.h"

#include "TextDetect.h" // STRONGCLASSIFIER

#include <memory>
#include <string>

namespace tryzarn {

struct EngineSet {
    ENGINEOBJ* ocr = nullptr;
    std::unique_ptr<zarn::STRONGCLASSIFIER> td;
    std::unique_ptr<LangModel> lang;
    EngineSet() = default;
    EngineSet(const EngineSet&) = delete;
    EngineSet& operator=(const EngineSet&) = delete;
    ~EngineSet();
};

// The recognition engine of `folder` with its dictionary file names; null when a path does not fit.
ENGINEOBJ* dic_init(const std::string& folder);
uint32_t dic_release(ENGINEOBJ* engine);

// The three parts of `folder`, in the order text detector, recognition engine, script model; null when
// the record cannot be had or a part is missing or damaged (what was made is released).
std::unique_ptr<EngineSet> init_engine(const std::string& folder);
// Releases the script model, then the recognition engine, then the text detector and the record.
void release_engine(std::unique_ptr<EngineSet>& set);

} // namespace tryzarn
