// The plug-in's forward-only network engine: the model description parser and its parameter records,
// the named 4-dimensional blobs, the nine layer kinds, the network that builds them from a description
// and the batch classifier over it.
//
// Errors leave as integer exceptions: kCnnNoFile when a description or weight file cannot be opened,
// kCnnBadModel when the description or a weight file is not a model the engine can run (a short weight
// file, a stride or count of 0, an input blob no earlier layer writes, concat inputs of different sizes,
// a missing required option).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cnn {

constexpr int kCnnNoFile = 55;
constexpr int kCnnBadModel = 53;

// ---- Model description ----

class OptionsParser {
public:
    OptionsParser();

    // Throws kCnnNoFile when `path` cannot be opened.
    void Parse(const std::string& path, const std::string& weightDir);
    void Parse(const std::vector<std::string>& lines);
    void Clear();
    void Print() const {}

    bool IsModuleExisted(const std::string& module) const;
    bool IsOptionExisted(const std::string& option) const;
    bool IsOptionExisted(const std::string& module, const std::string& option) const;
    bool IsOptionExisted(int module, const std::string& option) const;

    // A missing module or option throws kCnnBadModel.
    template <typename T> T GetOption(const std::string& option) const {
        return Convert<T>(Value(kGlobal, option));
    }
    template <typename T> T GetOption(const std::string& module, const std::string& option) const {
        return Convert<T>(Value(module, option));
    }
    template <typename T> T GetOption(int module, const std::string& option) const {
        return Convert<T>(Value(ModuleName(module), option));
    }
    std::vector<std::string> GetVectorOption(const std::string& module, const std::string& option) const;

    int ModuleCount() const { return static_cast<int>(order_.size()); }
    const std::string& ModuleName(int position) const;
    // A file-name option as a path under the description's weight folder.
    std::string FilePath(int module, const std::string& option) const;

    static constexpr const char* kGlobal = "global";

private:
    const std::string& Value(const std::string& module, const std::string& option) const;
    template <typename T> static T Convert(const std::string& value);

    std::map<std::string, std::unique_ptr<std::map<std::string, std::string>>> modules_;
    std::vector<std::string> order_;
};

template <> inline std::string OptionsParser::Convert<std::string>(const std::string& value) {
    return value;
}
template <> int OptionsParser::Convert<int>(const std::string& value);
template <> float OptionsParser::Convert<float>(const std::string& value);

struct LayerParams {
    std::string name, type;
    std::vector<std::string> inputs, outputs;
    virtual ~LayerParams() = default;
    void SetParams(const OptionsParser& parser, int module);
};

struct WeightParams {
    std::string weights, biases;
    void SetParams(const OptionsParser& parser, int module);
};

struct WindowParams {
    int32_t windowHeight = 0, windowWidth = 0, heightStride = 0, widthStride = 0;
    void SetParams(const OptionsParser& parser, int module);
};

struct PaddingParams {
    int32_t paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    void SetParams(const OptionsParser& parser, int module);
};

struct DataLayerParams : LayerParams {
    int32_t channels = 0, height = 0, width = 0;
    void SetParams(const OptionsParser& parser, int module);
};

struct ConvLayerParams : LayerParams, WeightParams, WindowParams, PaddingParams {
    int32_t filters = 0;
    void SetParams(const OptionsParser& parser, int module);
};

struct PoolLayerParams : LayerParams, WindowParams, PaddingParams {
    std::string poolType;
    void SetParams(const OptionsParser& parser, int module);
};

struct FullConnLayerParams : LayerParams, WeightParams {
    int32_t filters = 0;
    void SetParams(const OptionsParser& parser, int module);
};

struct NeuronLayerParams : LayerParams {
    std::string neuronType;
    void SetParams(const OptionsParser& parser, int module);
};

struct BatchNormLayerParams : LayerParams {
    std::string means, variances, nums;
    float epsilon = 1e-5f;
    void SetParams(const OptionsParser& parser, int module);
};

// ---- Blobs and kernels ----

struct CnnMatrix {
    int32_t num = 0, channels = 0, height = 0, width = 0;
    float* data = nullptr;

    CnnMatrix() = default;
    CnnMatrix(const CnnMatrix&) = delete;
    CnnMatrix& operator=(const CnnMatrix&) = delete;
    ~CnnMatrix() { delete[] data; }

    size_t count() const {
        return static_cast<size_t>(num) * static_cast<size_t>(channels) * static_cast<size_t>(height) *
               static_cast<size_t>(width);
    }
    // Keeps the array when the element count stays; throws kCnnBadModel for a negative size.
    void resize(int32_t n, int32_t c, int32_t h, int32_t w);
};

// Throws kCnnNoFile when the file does not open, kCnnBadModel when it holds fewer than `n` values.
void LoadParameters(const std::string& path, float* destination, size_t n);

void ImageToCol(const float* image, float* columns, int channels, int height, int width, int paddingLeft,
                int paddingRight, int paddingTop, int paddingBottom, int windowHeight, int windowWidth,
                int heightStride, int widthStride);
void MaxPooling(const float* input, float* output, int inHeight, int inWidth, int outHeight, int outWidth,
                int paddingLeft, int paddingTop, int windowHeight, int windowWidth, int heightStride,
                int widthStride);
void AveragePooling(const float* input, float* output, int inHeight, int inWidth, int outHeight, int outWidth,
                    int paddingLeft, int paddingTop, int windowHeight, int windowWidth, int heightStride,
                    int widthStride);

// Row-major single-precision product C = alpha·op(A)·op(B) + beta·C through the primitive library,
// with the CBLAS codes (row-major 101, no transposition 111, transposition 112).
void Sgemm(int order, int transA, int transB, int m, int n, int k, float alpha, const float* a, int lda,
           const float* b, int ldb, float beta, float* c, int ldc);

void MulMatByMat(const float* p, const float* q, float* r, int m, int k, int n);
void MulMatByMatSkipZero(const float* p, const float* q, float* r, int m, int k, int n);
void MulMatByMatTrans(const float* p, const float* q, float* r, int m, int k, int n);
void MulMatByMatTransSkipZero(const float* p, const float* q, float* r, int m, int k, int n);
// A new array (array delete) with the transposed square matrix; null when rows != columns.
float* Transposition(const float* source, int rows, int columns);

// ---- Layers and network ----

class Net;

class Layer {
public:
    Layer(const LayerParams& params, Net& net);
    virtual ~Layer() = default;
    virtual void Reshape() = 0;
    virtual void Forward() = 0;

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    const std::vector<CnnMatrix*>& tops() const { return tops_; }
    const std::vector<CnnMatrix*>& bottoms() const { return bottoms_; }

protected:
    // The first input blob; throws kCnnBadModel when the layer has none.
    CnnMatrix& Bottom() const;
    CnnMatrix& Top() const;
    // Sizes every output that is not also the input like the first input.
    void ShapeLikeInput();

    std::string name_, type_;
    std::vector<std::string> inputs_, outputs_;
    std::vector<CnnMatrix*> bottoms_, tops_;
};

class DataLayer : public Layer {
public:
    DataLayer(const DataLayerParams& params, Net& net);
    void Reshape() override {}
    void Forward() override {}

private:
    int32_t channels_, height_, width_;
};

class ConvLayer : public Layer {
public:
    ConvLayer(const ConvLayerParams& params, Net& net);
    ~ConvLayer() override;
    void Reshape() override;
    void Forward() override;

private:
    WindowParams window_;
    PaddingParams padding_;
    int32_t filters_, inChannels_;
    CnnMatrix weights_, biases_, columns_;
};

class PoolLayer : public Layer {
public:
    PoolLayer(const PoolLayerParams& params, Net& net);
    void Reshape() override;
    void Forward() override;

private:
    WindowParams window_;
    PaddingParams padding_;
    std::string poolType_;
};

class FullConnLayer : public Layer {
public:
    FullConnLayer(const FullConnLayerParams& params, Net& net);
    void Reshape() override;
    void Forward() override;

private:
    int32_t filters_;
    size_t inputSize_;
    CnnMatrix weights_, biases_;
};

class NeuronLayer : public Layer {
public:
    NeuronLayer(const NeuronLayerParams& params, Net& net);
    void Reshape() override { ShapeLikeInput(); }
    void Forward() override;

private:
    std::string neuronType_;
};

class SoftmaxLayer : public Layer {
public:
    SoftmaxLayer(const LayerParams& params, Net& net);
    void Reshape() override { ShapeLikeInput(); }
    void Forward() override;
};

class ConcatLayer : public Layer {
public:
    ConcatLayer(const LayerParams& params, Net& net);
    void Reshape() override;
    void Forward() override;
};

class RotateLayer : public Layer {
public:
    RotateLayer(const LayerParams& params, Net& net);
    void Reshape() override { ShapeLikeInput(); }
    void Forward() override;
};

class BatchNormLayer : public Layer {
public:
    BatchNormLayer(const BatchNormLayerParams& params, Net& net);
    void Reshape() override { ShapeLikeInput(); }
    void Forward() override;

private:
    CnnMatrix means_, variances_, nums_;
    float epsilon_;
};

class Net {
public:
    explicit Net(const OptionsParser& parser);
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // The layer of one module, owned by the caller; null for an unknown kind.
    Layer* GetLayer(const OptionsParser& parser, int module);
    void Reshape();
    void Forward();
    void ForwardTo(int last);
    void PrintNetInfo() const {}

    std::vector<Layer*> layers;
    std::map<std::string, CnnMatrix*> matrices;

private:
    void Release();
};

// ---- Classifier ----

class Normalizer {
public:
    virtual ~Normalizer() = default;
    virtual void Normalize(const uint8_t* image, int step, float* destination, int channels, int height,
                           int width) const;
    virtual void Normalize(const float* image, int step, float* destination, int channels, int height,
                           int width) const;
};

class LinearNormalizer : public Normalizer {
public:
    LinearNormalizer(float scale, float offset) : scale_(scale), offset_(offset) {}
    void Normalize(const uint8_t* image, int step, float* destination, int channels, int height,
                   int width) const override;
    using Normalizer::Normalize;

private:
    float scale_, offset_;
};

class MeanSubNormalizer : public Normalizer {
public:
    void Normalize(const uint8_t* image, int step, float* destination, int channels, int height,
                   int width) const override;
    using Normalizer::Normalize;
};

class CharNormalizer : public Normalizer {
public:
    void Normalize(const uint8_t*, int, float*, int, int, int) const override {}
    using Normalizer::Normalize;
};

using Ranked = std::vector<std::pair<int, float>>;

struct PairComparator {
    bool operator()(const std::pair<int, float>& a, const std::pair<int, float>& b) const {
        return a.second > b.second;
    }
};

// One float image as the classifier reads it: rows of `step` floats, channels interleaved.
struct FloatImage {
    const float* data = nullptr;
    int rows = 0, cols = 0, channels = 0, step = 0;
};

class Classifier {
public:
    explicit Classifier(const OptionsParser& parser);
    Classifier(const std::string& description, const std::string& weightDir);
    ~Classifier();

    void Init(const OptionsParser& parser);
    // Throws kCnnBadModel when an image's sizes differ from the network's input.
    std::vector<Ranked> Classify(const std::vector<FloatImage>& images);
    Ranked Classify(const FloatImage& image);
    void SetBatchNumber(int n);
    std::vector<Ranked> ClassifyPrefilled();
    void PrintTimeConsumption(int) const {}

    int inputChannels() const { return channels_; }
    int inputHeight() const { return height_; }
    int inputWidth() const { return width_; }
    Net& net() { return *net_; }
    CnnMatrix& input();

private:
    OptionsParser parser_;
    std::unique_ptr<Net> net_;
    int channels_ = 0, height_ = 0, width_ = 0;
    const Normalizer* normalizer_ = nullptr;
    std::vector<Ranked> results_;
};

// The one lock every classification of the process runs under.
std::mutex& ClassifierMutex();

} // namespace cnn
