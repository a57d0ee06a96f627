// The network built from a model description, the normalisers and the batch classifier.
#include "Cnn.h"

#include <algorithm>

namespace cnn {

namespace {

template <typename Params, typename LayerKind>
Layer* Make(const OptionsParser& parser, int module, Net& net) {
    Params params;
    params.SetParams(parser, module);
    return new LayerKind(params, net);
}

} // namespace

Net::Net(const OptionsParser& parser) {
    try {
        for (int m = 1; m < parser.ModuleCount(); ++m) {
            layers.push_back(nullptr);
            layers.back() = GetLayer(parser, m);
        }
    } catch (...) {
        Release();
        throw;
    }
}

Net::~Net() {
    Release();
}

void Net::Release() {
    for (auto* layer : layers)
        delete layer;
    layers.clear();
    for (auto& [name, matrix] : matrices)
        delete matrix;
    matrices.clear();
}

Layer* Net::GetLayer(const OptionsParser& parser, int module) {
    const auto type = parser.GetOption<std::string>(module, "type");
    if (type == "data") return Make<DataLayerParams, DataLayer>(parser, module, *this);
    if (type == "conv") return Make<ConvLayerParams, ConvLayer>(parser, module, *this);
    if (type == "pool") return Make<PoolLayerParams, PoolLayer>(parser, module, *this);
    if (type == "fc") return Make<FullConnLayerParams, FullConnLayer>(parser, module, *this);
    if (type == "neuron") return Make<NeuronLayerParams, NeuronLayer>(parser, module, *this);
    if (type == "softmax") return Make<LayerParams, SoftmaxLayer>(parser, module, *this);
    if (type == "concat") return Make<LayerParams, ConcatLayer>(parser, module, *this);
    if (type == "rotate") return Make<LayerParams, RotateLayer>(parser, module, *this);
    if (type == "batch_norm") return Make<BatchNormLayerParams, BatchNormLayer>(parser, module, *this);
    return nullptr;
}

void Net::Reshape() {
    for (size_t i = 1; i < layers.size(); ++i)
        if (layers[i]) layers[i]->Reshape();
}

void Net::Forward() {
    ForwardTo(static_cast<int>(layers.size()) - 1);
}

void Net::ForwardTo(int last) {
    last = std::min(last, static_cast<int>(layers.size()) - 1);
    for (int i = 1; i <= last; ++i)
        if (layers[static_cast<size_t>(i)]) layers[static_cast<size_t>(i)]->Forward();
}

// ---- Normalisers ----

namespace {

// The planar layout of an interleaved image, each value passed through `f`.
template <typename T, typename F>
void PlanarCopy(const T* image, int step, float* destination, int channels, int height, int width, F f) {
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            for (int k = 0; k < channels; ++k)
                destination[(static_cast<size_t>(k) * height + i) * width + j] =
                    f(image[static_cast<size_t>(i) * step + static_cast<size_t>(j) * channels + k]);
}

} // namespace

void Normalizer::Normalize(const uint8_t* image, int step, float* destination, int channels, int height,
                           int width) const {
    PlanarCopy(image, step, destination, channels, height, width, [](uint8_t v) { return float(v); });
}

void Normalizer::Normalize(const float* image, int step, float* destination, int channels, int height,
                           int width) const {
    PlanarCopy(image, step, destination, channels, height, width, [](float v) { return v; });
}

void LinearNormalizer::Normalize(const uint8_t* image, int step, float* destination, int channels, int height,
                                 int width) const {
    PlanarCopy(image, step, destination, channels, height, width,
               [this](uint8_t v) { return float(v) * scale_ + offset_; });
}

void MeanSubNormalizer::Normalize(const uint8_t* image, int step, float* destination, int channels,
                                  int height, int width) const {
    const double pixels = static_cast<double>(height) * width;
    for (int k = 0; k < channels; ++k) {
        double sum = 0;
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j)
                sum += image[static_cast<size_t>(i) * step + static_cast<size_t>(j) * channels + k];
        const double mean = pixels > 0 ? sum / pixels : 0.0;
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j)
                destination[(static_cast<size_t>(k) * height + i) * width + j] = static_cast<float>(
                    image[static_cast<size_t>(i) * step + static_cast<size_t>(j) * channels + k] - mean);
    }
}

// ---- Classifier ----

std::mutex& ClassifierMutex() {
    static std::mutex mutex;
    return mutex;
}

Classifier::Classifier(const OptionsParser& parser) {
    Init(parser);
}

Classifier::Classifier(const std::string& description, const std::string& weightDir) {
    parser_.Parse(description, weightDir);
    Init(parser_);
}

Classifier::~Classifier() = default;

void Classifier::Init(const OptionsParser& parser) {
    net_ = std::make_unique<Net>(parser);
    if (net_->layers.empty() || !net_->layers.front() || net_->layers.front()->tops().empty())
        throw kCnnBadModel;
    const CnnMatrix& in = *net_->layers.front()->tops().front();
    channels_ = in.channels;
    height_ = in.height;
    width_ = in.width;
    // The last layer gives the scores.
    if (!net_->layers.back() || net_->layers.back()->tops().empty()) throw kCnnBadModel;
}

CnnMatrix& Classifier::input() {
    return *net_->layers.front()->tops().front();
}

void Classifier::SetBatchNumber(int n) {
    CnnMatrix& in = input();
    if (in.num == n) return;
    in.resize(n, channels_, height_, width_);
    net_->Reshape();
}

std::vector<Ranked> Classifier::Classify(const std::vector<FloatImage>& images) {
    std::lock_guard<std::mutex> lock(ClassifierMutex());
    for (const auto& image : images)
        if (!image.data || image.rows != height_ || image.cols != width_ || image.channels != channels_ ||
            image.step < image.cols * image.channels)
            throw kCnnBadModel;
    SetBatchNumber(static_cast<int>(images.size()));
    const Normalizer fallback;
    const Normalizer& normalizer = normalizer_ ? *normalizer_ : fallback;
    const size_t block = static_cast<size_t>(channels_) * height_ * width_;
    for (size_t i = 0; i < images.size(); ++i)
        normalizer.Normalize(images[i].data, images[i].step, input().data + i * block, channels_, height_,
                             width_);
    return ClassifyPrefilled();
}

Ranked Classifier::Classify(const FloatImage& image) {
    auto lists = Classify(std::vector<FloatImage>{image});
    return lists.front();
}

std::vector<Ranked> Classifier::ClassifyPrefilled() {
    for (auto* layer : net_->layers)
        if (layer) layer->Forward();
    const CnnMatrix& out = *net_->layers.back()->tops().front();
    const size_t classes = static_cast<size_t>(out.channels) * out.height * out.width;
    results_.assign(static_cast<size_t>(out.num), {});
    for (int i = 0; i < out.num; ++i) {
        auto& list = results_[static_cast<size_t>(i)];
        for (size_t j = 0; j < classes; ++j)
            list.emplace_back(static_cast<int>(j), out.data[i * classes + j]);
        std::stable_sort(list.begin(), list.end(), PairComparator{});
    }
    return results_;
}

} // namespace cnn
