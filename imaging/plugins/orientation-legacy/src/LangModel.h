// The script model: the feature configuration, the optional projection and one classifier, read from
// "lang_model.dat" in the dictionary folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tryzarn {

enum LangClassifier : int32_t { kTemplateClassifier = 0, kSingleLayer = 1, kMultiLayer = 2 };

struct LangModel {
    int32_t featType[18] = {};
    int32_t D = 0;                       // projection input length
    int32_t N = 0;                       // classifier input length
    int32_t type = 0;                    // LangClassifier
    int32_t NC = 0;                      // classes
    int32_t P = -1;                      // projection flag: above 0 the features are projected
    int32_t K = 0;                       // projected length (P >= 0)
    std::vector<float> mean, projection; // D, K x D (P >= 0)
    int32_t templatesPerClass = 0;       // template classifier: NC x T templates of N floats
    std::vector<float> templates;
    std::vector<float> weights;             // single layer: NC rows of N + 1
    std::vector<int32_t> layerSizes;        // multi-layer: L sizes
    std::vector<std::vector<float>> layers; // layer i (1 .. L - 1): size[i] rows of size[i - 1] + 1

    bool operator==(const LangModel&) const = default;
};

inline constexpr const char* kLangModelFile = "lang_model.dat";

// The model of "<folder>/lang_model.dat"; null (logged) when the file is missing, truncated, or holds
// a count that is not positive or does not fit the file.
std::unique_ptr<LangModel> LangInit(const std::string& folder);
std::unique_ptr<LangModel> ParseLangModel(const std::vector<uint8_t>& bytes);
// The file's bytes for a model (the generator's and the tests' writer).
std::vector<uint8_t> SerializeLangModel(const LangModel& model);

} // namespace tryzarn
