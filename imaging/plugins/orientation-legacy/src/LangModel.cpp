/*
 * Turns the bytes of a model file into a LangModel and back again. Parsing walks the buffer once
 * through a cursor: configuration and header counts first, then the optional mean and projection,
 * then the arrays of the classifier that the type field selects. Float counts are tested against
 * the bytes left before memory is reserved, and a last check ties the lengths to each other, so
 * classification can index the arrays by the stored counts. The writer emits the same fields in
 * the same order, so a change to one side needs the matching change on the other.
 */
#include "LangModel.h"

#include "LangIdentify.h"
#include "TryLog.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace tryzarn {

namespace {

constexpr const char* kName = "LangInit";

// Little-endian 32-bit fields read in order; a read past the end fails the whole model.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    // Once false it stays false, so a caller may read several fields in a row and test it once
    // afterwards.
    bool ok = true;

    int32_t Int() {
        int32_t v = 0;
        // `at` never passes the end of the buffer, so this unsigned subtraction cannot wrap. A
        // failed read leaves `at` where it was and yields 0.
        if (bytes.size() - at < 4) {
            ok = false;
            return 0;
        }
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    }
    // `count` floats, refused before allocating when they do not fit the rest of the file.
    bool Floats(int64_t count, std::vector<float>& out) {
        // Dividing the bytes left, rather than multiplying `count` by 4, keeps a huge count from
        // overflowing: with 10 bytes left at most 2 floats are accepted.
        if (!ok || count < 0 || uint64_t(count) > (bytes.size() - at) / 4) return ok = false;
        out.resize(size_t(count));
        std::memcpy(out.data(), bytes.data() + at, size_t(count) * 4);
        at += size_t(count) * 4;
        return true;
    }
};

void PutInt(std::vector<uint8_t>& b, int32_t v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}

void PutFloats(std::vector<uint8_t>& b, const std::vector<float>& values) {
    const auto* raw = reinterpret_cast<const uint8_t*>(values.data());
    b.insert(b.end(), raw, raw + values.size() * 4);
}

// The lengths agree: the family fits the feature vector, the projection reads within it, and the
// classifier reads within its input.
bool Consistent(const LangModel& m) {
    constexpr int32_t kMaxFeatures = 1 << 20;
    const int64_t family = FeatureFamilyLength(m.featType);
    // The family may write fewer values than the vector holds, never more; the cap of 1048576
    // bounds the vector itself.
    if (family < 0 || m.featType[2] > kMaxFeatures || family > m.featType[2]) return false;
    // With a family of 100 values and a vector of 120, D must lie between 100 and 120: no written
    // value is dropped and no read passes the end.
    if (m.P > 0 && (m.D < family || m.D > m.featType[2])) return false;
    // The classifier's input is the projected vector when P is above 0. With P equal to 0 the
    // projection is still stored in the file, but the length is that of the raw features.
    const int64_t input = m.P > 0 ? m.K : m.featType[2];
    switch (m.type) {
    case kMultiLayer:
        return m.layerSizes.front() <= input;
    default:
        return m.N <= input;
    }
}

std::unique_ptr<LangModel> Parse(const std::vector<uint8_t>& bytes) {
    auto model = std::make_unique<LangModel>();
    Reader in{bytes};
    for (int32_t& v : model->featType)
        v = in.Int();
    model->D = in.Int();
    model->N = in.Int();
    model->type = in.Int();
    model->NC = in.Int();
    model->P = in.Int();
    if (!in.ok || model->NC <= 0 || model->featType[2] <= 0) return nullptr;
    if (model->P >= 0) {
        model->K = in.Int();
        if (!in.ok || model->D <= 0 || model->K <= 0) return nullptr;
        if (!in.Floats(model->D, model->mean) || !in.Floats(int64_t(model->K) * model->D, model->projection))
            return nullptr;
    }
    switch (model->type) {
    case kMultiLayer: {
        const int32_t L = in.Int();
        // Each layer size takes 4 bytes, so an L beyond the bytes left is refused before the
        // resize below.
        if (!in.ok || L < 2 || int64_t(L) > int64_t(bytes.size() - in.at) / 4) return nullptr;
        model->layerSizes.resize(size_t(L));
        for (int32_t& size : model->layerSizes) {
            size = in.Int();
            // This also catches a truncated list, because a failed read returns 0.
            if (size <= 0) return nullptr;
        }
        // The last layer gives one output per class, so its size has to equal NC.
        if (model->layerSizes.back() != model->NC) return nullptr;
        model->layers.resize(size_t(L - 1));
        for (int32_t i = 1; i < L; ++i) {
            // Sizes 10, 4, 3 give layers of 4 * 11 = 44 and 3 * 5 = 15 floats. Widening to 64 bits
            // first keeps the product from overflowing.
            const int64_t count = int64_t(model->layerSizes[i]) * (int64_t(model->layerSizes[i - 1]) + 1);
            if (!in.Floats(count, model->layers[size_t(i - 1)])) return nullptr;
        }
        break;
    }
    case kSingleLayer:
        if (model->N <= 0 || !in.Floats(int64_t(model->NC) * (int64_t(model->N) + 1), model->weights))
            return nullptr;
        break;
    case kTemplateClassifier:
        model->templatesPerClass = in.Int();
        if (!in.ok || model->N <= 0 || model->templatesPerClass <= 0 ||
            !in.Floats(int64_t(model->NC) * model->templatesPerClass * model->N, model->templates))
            return nullptr;
        break;
    default:
        return nullptr; // no classifier to tell a class with
    }
    if (!in.ok || !Consistent(*model)) return nullptr;
    return model;
}

} // namespace

std::unique_ptr<LangModel> ParseLangModel(const std::vector<uint8_t>& bytes) {
    try {
        return Parse(bytes);
    } catch (const std::bad_alloc&) {
        // Running out of memory gives the same null as a malformed model, so callers have one
        // failure to handle.
        return nullptr;
    }
}

std::unique_ptr<LangModel> LangInit(const std::string& folder) {
    const std::string path = folder + "/" + kLangModelFile;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        TryLog(kLogError, "%s Can't find model file(%s)", kName, path.c_str());
        return nullptr;
    }
    std::unique_ptr<LangModel> model;
    try {
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        model = ParseLangModel(bytes);
    } catch (const std::bad_alloc&) {
    }
    if (model == nullptr) TryLog(kLogError, "%s damaged model file(%s)", kName, path.c_str());
    return model;
}

// Vectors are written at their actual size with no check against the counts, so the caller must
// keep the two in step for the result to parse.
std::vector<uint8_t> SerializeLangModel(const LangModel& m) {
    std::vector<uint8_t> b;
    for (int32_t v : m.featType)
        PutInt(b, v);
    for (int32_t v : {m.D, m.N, m.type, m.NC, m.P})
        PutInt(b, v);
    // The same test as in Parse: P equal to 0 still writes K, the mean and the projection, and a
    // negative P writes none of them.
    if (m.P >= 0) {
        PutInt(b, m.K);
        PutFloats(b, m.mean);
        PutFloats(b, m.projection);
    }
    if (m.type == kMultiLayer) {
        PutInt(b, int32_t(m.layerSizes.size()));
        for (int32_t v : m.layerSizes)
            PutInt(b, v);
        for (const auto& layer : m.layers)
            PutFloats(b, layer);
    } else if (m.type == kSingleLayer) {
        PutFloats(b, m.weights);
    } else if (m.type == kTemplateClassifier) {
        PutInt(b, m.templatesPerClass);
        PutFloats(b, m.templates);
    }
    return b;
}

} // namespace tryzarn
