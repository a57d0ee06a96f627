// The network engine's blobs, weight files, kernels and the nine layer kinds.
#include "Binding.h"
#include "Cnn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace cnn {

namespace {

// Largest blob the engine allocates; larger shapes come only from a broken description.
constexpr size_t kMaxElements = size_t{1} << 24;

void Require(bool ok) {
    if (!ok) throw kCnnBadModel;
}

// Strides above zero keep the output-size divisions in the Reshape methods from dividing by zero.
// With each side at most 4096, window height times width stays within 16777216, which fits an int.
void RequireWindow(const WindowParams& w, const PaddingParams& p) {
    Require(w.windowHeight > 0 && w.windowWidth > 0 && w.heightStride > 0 && w.widthStride > 0);
    Require(p.paddingLeft >= 0 && p.paddingRight >= 0 && p.paddingTop >= 0 && p.paddingBottom >= 0);
    Require(w.windowHeight <= 4096 && w.windowWidth <= 4096 && p.paddingLeft <= 4096 &&
            p.paddingRight <= 4096 && p.paddingTop <= 4096 && p.paddingBottom <= 4096);
}

} // namespace

// Checks the limit after each factor, so the product cannot wrap around before it is compared. A
// shape with the same element count keeps the array and its values: 1x8x2x2 to 1x32x1x1 only
// changes the four sizes. A newly allocated array is uninitialised, and pointers to the old one
// become invalid.
void CnnMatrix::resize(int32_t n, int32_t c, int32_t h, int32_t w) {
    Require(n >= 0 && c >= 0 && h >= 0 && w >= 0);
    size_t wanted = static_cast<size_t>(n) * static_cast<size_t>(c);
    Require(wanted <= kMaxElements);
    wanted *= static_cast<size_t>(h);
    Require(wanted <= kMaxElements);
    wanted *= static_cast<size_t>(w);
    Require(wanted <= kMaxElements);
    if (wanted != count() || (wanted != 0 && data == nullptr)) {
        delete[] data;
        // Cleared before the allocation: if new throws, the destructor would otherwise delete the
        // old array a second time.
        data = nullptr;
        if (wanted != 0) data = new float[wanted];
    }
    num = n;
    channels = c;
    height = h;
    width = w;
}

void LoadParameters(const std::string& path, float* destination, size_t n) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw kCnnNoFile;
    // The first 4 bytes must be present, but their content is not looked at: 10 values need a file
    // of at least 4 + 40 = 44 bytes. Bytes after the last value are ignored.
    char header[4];
    in.read(header, 4);
    Require(in.gcount() == 4);
    const auto bytes = static_cast<std::streamsize>(n * sizeof(float));
    in.read(reinterpret_cast<char*>(destination), bytes);
    Require(in.gcount() == bytes);
}

// Lays out each window position as one column, so that convolution becomes a matrix product. The
// caller provides room for channels * windowHeight * windowWidth rows of oh * ow values. For one
// 3x3 plane holding 0 to 8, a 2x2 window, stride 1 and no padding, the rows are 0 1 3 4, 1 2 4 5,
// 3 4 6 7 and 4 5 7 8; the first column, 0 1 3 4, is the top-left window.
void ImageToCol(const float* image, float* columns, int channels, int height, int width, int paddingLeft,
                int paddingRight, int paddingTop, int paddingBottom, int windowHeight, int windowWidth,
                int heightStride, int widthStride) {
    const int oh = (height + paddingTop + paddingBottom - windowHeight) / heightStride + 1;
    const int ow = (width + paddingLeft + paddingRight - windowWidth) / widthStride + 1;
    float* out = columns;
    for (int c = 0; c < channels; ++c) {
        const float* plane = image + static_cast<size_t>(c) * height * width;
        for (int ky = 0; ky < windowHeight; ++ky)
            for (int kx = 0; kx < windowWidth; ++kx)
                for (int y = 0; y < oh; ++y) {
                    // With paddingTop 1, window row 0 at output row 0 gives iy = -1, which lies in
                    // the padding and yields 0.
                    const int iy = ky - paddingTop + y * heightStride;
                    for (int x = 0; x < ow; ++x) {
                        const int ix = kx - paddingLeft + x * widthStride;
                        *out++ = (iy >= 0 && iy < height && ix >= 0 && ix < width)
                                     ? plane[static_cast<size_t>(iy) * width + ix]
                                     : 0.0f;
                    }
                }
    }
}

namespace {

// Hands reduce each window of one plane clipped to the input, as half-open ranges, so padding
// shifts windows but adds no values. A range can be empty and reduce must cope with it: height 3,
// window 1, stride 3 rounds up to 2 output rows in PoolLayer, and the second has y0 = y1 = 3.
template <typename Reduce>
void Pool(const float* input, float* output, int inHeight, int inWidth, int outHeight, int outWidth,
          int paddingLeft, int paddingTop, int windowHeight, int windowWidth, int heightStride,
          int widthStride, Reduce reduce) {
    for (int i = 0; i < outHeight; ++i) {
        const int y0 = std::max(i * heightStride - paddingTop, 0);
        const int y1 = std::min(i * heightStride - paddingTop + windowHeight, inHeight);
        for (int j = 0; j < outWidth; ++j) {
            const int x0 = std::max(j * widthStride - paddingLeft, 0);
            const int x1 = std::min(j * widthStride - paddingLeft + windowWidth, inWidth);
            output[static_cast<size_t>(i) * outWidth + j] = reduce(input, y0, y1, x0, x1);
        }
    }
}

} // namespace

void MaxPooling(const float* input, float* output, int inHeight, int inWidth, int outHeight, int outWidth,
                int paddingLeft, int paddingTop, int windowHeight, int windowWidth, int heightStride,
                int widthStride) {
    Pool(input, output, inHeight, inWidth, outHeight, outWidth, paddingLeft, paddingTop, windowHeight,
         windowWidth, heightStride, widthStride, [inWidth](const float* in, int y0, int y1, int x0, int x1) {
             // Starts at the lowest finite float, so windows of negative values work; an empty
             // window returns this value.
             float m = -3.4028235e38f;
             for (int y = y0; y < y1; ++y)
                 for (int x = x0; x < x1; ++x)
                     m = std::max(m, in[static_cast<size_t>(y) * inWidth + x]);
             return m;
         });
}

void AveragePooling(const float* input, float* output, int inHeight, int inWidth, int outHeight, int outWidth,
                    int paddingLeft, int paddingTop, int windowHeight, int windowWidth, int heightStride,
                    int widthStride) {
    Pool(input, output, inHeight, inWidth, outHeight, outWidth, paddingLeft, paddingTop, windowHeight,
         windowWidth, heightStride, widthStride, [inWidth](const float* in, int y0, int y1, int x0, int x1) {
             float s = 0;
             for (int y = y0; y < y1; ++y)
                 for (int x = x0; x < x1; ++x)
                     s += in[static_cast<size_t>(y) * inWidth + x];
             // Divides by the pixels really covered, not by the window area: with padding 1, a 2x2
             // window at the top-left corner covers 1 pixel and divides by 1. An empty window
             // gives 0.
             const int n = (y1 - y0) * (x1 - x0);
             return n > 0 ? s / static_cast<float>(n) : 0.0f;
         });
}

void Sgemm(int order, int transA, int transB, int m, int n, int k, float alpha, const float* a, int lda,
           const float* b, int ldb, float beta, float* c, int ldc) {
    // The slot is null before BindLibraries has found the name and after UnbindLibraries, so each
    // call picks its path anew. The loop below ignores order and treats a transposition code other
    // than 112 as not transposed.
    if (auto* product = zarn::primitives().OPCV_cblas_sgemm) {
        product(order, transA, transB, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
        return;
    }
    // Row-major product of our own while the primitive library is not bound.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            float s = 0;
            for (int p = 0; p < k; ++p) {
                const float av =
                    transA == 112 ? a[static_cast<size_t>(p) * lda + i] : a[static_cast<size_t>(i) * lda + p];
                const float bv =
                    transB == 112 ? b[static_cast<size_t>(j) * ldb + p] : b[static_cast<size_t>(p) * ldb + j];
                s += av * bv;
            }
            float& r = c[static_cast<size_t>(i) * ldc + j];
            r = alpha * s + beta * r;
        }
}

// Adds p (m x k) times q (k x n) onto r, so the caller must set r beforehand, to zero for the
// plain product. The loop order walks rows of q and r sequentially.
void MulMatByMat(const float* p, const float* q, float* r, int m, int k, int n) {
    for (int i = 0; i < m; ++i)
        for (int t = 0; t < k; ++t) {
            const float v = p[static_cast<size_t>(i) * k + t];
            for (int j = 0; j < n; ++j)
                r[static_cast<size_t>(i) * n + j] += v * q[static_cast<size_t>(t) * n + j];
        }
}

// Same sum as MulMatByMat, but a zero in p saves a whole pass over n columns. For finite values in
// q the result is equal.
void MulMatByMatSkipZero(const float* p, const float* q, float* r, int m, int k, int n) {
    for (int i = 0; i < m; ++i)
        for (int t = 0; t < k; ++t) {
            const float v = p[static_cast<size_t>(i) * k + t];
            if (v == 0) continue;
            for (int j = 0; j < n; ++j)
                r[static_cast<size_t>(i) * n + j] += v * q[static_cast<size_t>(t) * n + j];
        }
}

// Here q is stored as n rows of k values, already transposed, so each element added onto r is the
// dot product of a row of p and a row of q.
void MulMatByMatTrans(const float* p, const float* q, float* r, int m, int k, int n) {
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            float s = 0;
            for (int t = 0; t < k; ++t)
                s += p[static_cast<size_t>(i) * k + t] * q[static_cast<size_t>(j) * k + t];
            r[static_cast<size_t>(i) * n + j] += s;
        }
}

// The zero test is on q here, and it saves one multiplication and addition, not a whole row as in
// MulMatByMatSkipZero.
void MulMatByMatTransSkipZero(const float* p, const float* q, float* r, int m, int k, int n) {
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            float s = 0;
            for (int t = 0; t < k; ++t) {
                const float v = q[static_cast<size_t>(j) * k + t];
                if (v != 0) s += p[static_cast<size_t>(i) * k + t] * v;
            }
            r[static_cast<size_t>(i) * n + j] += s;
        }
}

// Zero rows return an empty array, not null, which the caller must free as well.
float* Transposition(const float* source, int rows, int columns) {
    if (rows != columns || rows < 0) return nullptr;
    auto* out = new float[static_cast<size_t>(rows) * columns];
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            out[static_cast<size_t>(j) * rows + i] = source[static_cast<size_t>(i) * columns + j];
    return out;
}

// ---- Layers ----

Layer::Layer(const LayerParams& params, Net& net)
    : name_(params.name), type_(params.type), inputs_(params.inputs), outputs_(params.outputs) {
    Require(!outputs_.empty() && (type_ == "data" || !inputs_.empty()));
    // Inputs are resolved before outputs are created, so an input that no earlier layer registered
    // fails even if this layer names it as output too. Layers must therefore be constructed in
    // data-flow order.
    for (const auto& in : inputs_) {
        auto it = net.matrices.find(in);
        Require(it != net.matrices.end());
        bottoms_.push_back(it->second);
    }
    for (const auto& out : outputs_) {
        // An output name already in the map reuses that blob, which is how a layer runs in place.
        // The map keeps the pointer and the layer merely borrows it, so the blob must outlive the
        // layer's use of it.
        auto& slot = net.matrices[out];
        if (!slot) slot = new CnnMatrix;
        tops_.push_back(slot);
    }
}

CnnMatrix& Layer::Bottom() const {
    Require(!bottoms_.empty());
    return *bottoms_.front();
}

CnnMatrix& Layer::Top() const {
    Require(!tops_.empty());
    return *tops_.front();
}

void Layer::ShapeLikeInput() {
    const CnnMatrix& in = Bottom();
    for (auto* top : tops_)
        if (top != &in) top->resize(in.num, in.channels, in.height, in.width);
}

DataLayer::DataLayer(const DataLayerParams& params, Net& net)
    : Layer(params, net), channels_(params.channels), height_(params.height), width_(params.width) {
    Require(channels_ > 0 && height_ > 0 && width_ > 0);
    // Starts with a batch of 1. Reshape and Forward of this layer do nothing, so a larger batch
    // and the values must be set on the blob directly.
    Top().resize(1, channels_, height_, width_);
}

ConvLayer::ConvLayer(const ConvLayerParams& params, Net& net)
    : Layer(params, net), window_(params), padding_(params), filters_(params.filters) {
    RequireWindow(window_, padding_);
    // The channel count is fixed here because it decides how many weights are read; Reshape later
    // rejects another count.
    inChannels_ = Bottom().channels;
    Require(filters_ > 0 && inChannels_ > 0);
    // In place is refused: Forward fills the output with biases before it reads the input.
    Require(!tops_.empty() && tops_.front() != bottoms_.front());
    weights_.resize(filters_, inChannels_, window_.windowHeight, window_.windowWidth);
    biases_.resize(1, 1, 1, filters_);
    LoadParameters(params.weights, weights_.data, weights_.count());
    LoadParameters(params.biases, biases_.data, biases_.count());
    // Sizes the output during construction, because the constructors of later layers read its
    // shape to size their own weights.
    Reshape();
}

ConvLayer::~ConvLayer() = default;

void ConvLayer::Reshape() {
    const CnnMatrix& in = Bottom();
    Require(in.channels == inChannels_);
    // Integer division drops a leftover strip at the edge: height 6, window 3, stride 2 gives 3 /
    // 2 + 1 = 2 rows.
    const int oh = (in.height + padding_.paddingTop + padding_.paddingBottom - window_.windowHeight) /
                       window_.heightStride +
                   1;
    const int ow = (in.width + padding_.paddingLeft + padding_.paddingRight - window_.windowWidth) /
                       window_.widthStride +
                   1;
    // Testing oh and ow alone is not enough, since division truncates toward zero: height 2,
    // window 3, stride 2 gives -1 / 2 + 1 = 1. The direct comparisons catch such a window.
    Require(oh > 0 && ow > 0 &&
            in.height + padding_.paddingTop + padding_.paddingBottom >= window_.windowHeight &&
            in.width + padding_.paddingLeft + padding_.paddingRight >= window_.windowWidth);
    Top().resize(in.num, filters_, oh, ow);
    Require(static_cast<size_t>(window_.windowHeight) * window_.windowWidth * inChannels_ <= kMaxElements);
    columns_.resize(1, 1, window_.windowHeight * window_.windowWidth * inChannels_, oh * ow);
}

void ConvLayer::Forward() {
    const CnnMatrix& in = Bottom();
    CnnMatrix& out = Top();
    const int n = out.height * out.width;
    const int k = window_.windowHeight * window_.windowWidth * inChannels_;
    const size_t inBlock = static_cast<size_t>(in.channels) * in.height * in.width;
    const size_t outBlock = static_cast<size_t>(filters_) * n;
    for (int img = 0; img < in.num; ++img) {
        float* o = out.data + img * outBlock;
        // The output starts as the bias of each filter, and Sgemm with beta 1 adds the product
        // onto it.
        for (int f = 0; f < filters_; ++f)
            std::fill(o + static_cast<size_t>(f) * n, o + static_cast<size_t>(f + 1) * n, biases_.data[f]);
        ImageToCol(in.data + img * inBlock, columns_.data, in.channels, in.height, in.width,
                   padding_.paddingLeft, padding_.paddingRight, padding_.paddingTop, padding_.paddingBottom,
                   window_.windowHeight, window_.windowWidth, window_.heightStride, window_.widthStride);
        // Multiplies weights (filters x k) by columns (k x n) into this image's output (filters x
        // n). For 8 filters, a 3x3 window, 1 input channel and a 10x10 output this is 8x9 times
        // 9x100.
        Sgemm(101, 111, 111, filters_, n, k, 1.0f, weights_.data, k, columns_.data, n, 1.0f, o, n);
    }
}

PoolLayer::PoolLayer(const PoolLayerParams& params, Net& net)
    : Layer(params, net), window_(params), padding_(params), poolType_(params.poolType) {
    RequireWindow(window_, padding_);
    Require(!tops_.empty() && tops_.front() != bottoms_.front());
    Reshape();
}

void PoolLayer::Reshape() {
    const CnnMatrix& in = Bottom();
    const int spanH = in.height + padding_.paddingTop + padding_.paddingBottom - window_.windowHeight;
    const int spanW = in.width + padding_.paddingLeft + padding_.paddingRight - window_.windowWidth;
    Require(spanH >= 0 && spanW >= 0);
    // Rounds up, unlike ConvLayer: height 5, window 2, stride 2 gives 3 / 2 + 1 = 2.5, so 3 rows.
    // The third window starts at row 4 and Pool clips it to one row.
    const int oh = static_cast<int>(std::ceil(static_cast<float>(spanH) / window_.heightStride + 1));
    const int ow = static_cast<int>(std::ceil(static_cast<float>(spanW) / window_.widthStride + 1));
    Top().resize(in.num, in.channels, oh, ow);
}

void PoolLayer::Forward() {
    const CnnMatrix& in = Bottom();
    CnnMatrix& out = Top();
    const bool max = poolType_ == "MAX";
    if (!max && poolType_ != "AVE") return;
    const size_t planes = static_cast<size_t>(in.num) * in.channels;
    for (size_t p = 0; p < planes; ++p) {
        const float* src = in.data + p * in.height * in.width;
        float* dst = out.data + p * out.height * out.width;
        (max ? MaxPooling : AveragePooling)(src, dst, in.height, in.width, out.height, out.width,
                                            padding_.paddingLeft, padding_.paddingTop, window_.windowHeight,
                                            window_.windowWidth, window_.heightStride, window_.widthStride);
    }
}

FullConnLayer::FullConnLayer(const FullConnLayerParams& params, Net& net)
    : Layer(params, net), filters_(params.filters) {
    const CnnMatrix& in = Bottom();
    // An input of 16x4x4 is flattened to 256 values, the width of each weight row. Reshape accepts
    // another batch size or arrangement, but not another total.
    inputSize_ = static_cast<size_t>(in.channels) * in.height * in.width;
    Require(filters_ > 0 && inputSize_ > 0 && inputSize_ <= kMaxElements);
    Require(!tops_.empty() && tops_.front() != bottoms_.front());
    weights_.resize(1, 1, filters_, static_cast<int32_t>(inputSize_));
    biases_.resize(1, 1, 1, filters_);
    LoadParameters(params.weights, weights_.data, weights_.count());
    LoadParameters(params.biases, biases_.data, biases_.count());
    Reshape();
}

void FullConnLayer::Reshape() {
    const CnnMatrix& in = Bottom();
    Require(static_cast<size_t>(in.channels) * in.height * in.width == inputSize_);
    Top().resize(in.num, filters_, 1, 1);
}

void FullConnLayer::Forward() {
    const CnnMatrix& in = Bottom();
    CnnMatrix& out = Top();
    for (int i = 0; i < in.num; ++i)
        std::memcpy(out.data + static_cast<size_t>(i) * filters_, biases_.data, sizeof(float) * filters_);
    if (in.num == 0) return;
    const int k = static_cast<int>(inputSize_);
    // The weights are stored as filters x k, one row per filter, so code 112 transposes them to
    // make the shapes fit: (num x k) times (k x filters). Beta 1 keeps the biases copied above.
    Sgemm(101, 111, 112, in.num, filters_, k, 1.0f, in.data, k, weights_.data, k, 1.0f, out.data, filters_);
}

NeuronLayer::NeuronLayer(const NeuronLayerParams& params, Net& net)
    : Layer(params, net), neuronType_(params.neuronType) {
    Reshape();
}

void NeuronLayer::Forward() {
    const CnnMatrix& in = Bottom();
    CnnMatrix& out = Top();
    const size_t n = in.count();
    // Each output depends on the same input element alone, so the layer may run in place. Any
    // other type name writes nothing.
    if (neuronType_ == "RELU") {
        for (size_t i = 0; i < n; ++i)
            out.data[i] = 0 > in.data[i] ? 0.0f : in.data[i];
    } else if (neuronType_ == "SIGMOID") {
        for (size_t i = 0; i < n; ++i)
            out.data[i] = 1.0f / (std::exp(-in.data[i]) + 1.0f);
    }
}

SoftmaxLayer::SoftmaxLayer(const LayerParams& params, Net& net) : Layer(params, net) {
    Reshape();
}

void SoftmaxLayer::Forward() {
    const CnnMatrix& in = Bottom();
    CnnMatrix& out = Top();
    const size_t block = static_cast<size_t>(in.channels) * in.height * in.width;
    if (block == 0) return;
    for (int img = 0; img < in.num; ++img) {
        const float* x = in.data + img * block;
        float* y = out.data + img * block;
        // Subtracting the maximum leaves the ratios unchanged but keeps the exponents of finite
        // scores at or below 0, so exp cannot overflow and the sum is at least 1. Scores 1000 and
        // 1001 become 0.368 and 1, then 0.269 and 0.731.
        float m = x[0];
        for (size_t i = 1; i < block; ++i)
            if (x[i] > m) m = x[i];
        float sum = 0;
        for (size_t i = 0; i < block; ++i) {
            y[i] = std::exp(x[i] - m);
            sum += y[i];
        }
        for (size_t i = 0; i < block; ++i)
            y[i] /= sum;
    }
}

ConcatLayer::ConcatLayer(const LayerParams& params, Net& net) : Layer(params, net) {
    Require(!tops_.empty());
    // Reshape would resize a shared blob to the summed channel count and so destroy that input's
    // shape.
    for (auto* b : bottoms_)
        Require(b != tops_.front());
    Reshape();
}

void ConcatLayer::Reshape() {
    const CnnMatrix& first = Bottom();
    // Summed in 64 bits so that the comparison with INT32_MAX comes before the narrowing.
    int64_t channels = 0;
    for (auto* b : bottoms_) {
        Require(b->num == first.num && b->height == first.height && b->width == first.width);
        channels += b->channels;
    }
    Require(channels <= INT32_MAX);
    Top().resize(first.num, static_cast<int32_t>(channels), first.height, first.width);
}

void ConcatLayer::Forward() {
    CnnMatrix& out = Top();
    const size_t outBlock = static_cast<size_t>(out.channels) * out.height * out.width;
    for (int img = 0; img < out.num; ++img) {
        float* dst = out.data + img * outBlock;
        // Channels are the outermost dimension within an image, so joining them is plain appending
        // in input order: inputs of 3 and 5 channels become channels 0 to 2 and 3 to 7.
        for (auto* b : bottoms_) {
            const size_t block = static_cast<size_t>(b->channels) * b->height * b->width;
            std::memcpy(dst, b->data + img * block, sizeof(float) * block);
            dst += block;
        }
    }
}

RotateLayer::RotateLayer(const LayerParams& params, Net& net) : Layer(params, net) {
    // Forward writes from the front while reading from the back, so in place it would read values
    // already replaced.
    Require(!tops_.empty() && tops_.front() != bottoms_.front());
    ShapeLikeInput();
}

void RotateLayer::Forward() {
    const CnnMatrix& in = Bottom();
    CnnMatrix& out = Top();
    const size_t plane = static_cast<size_t>(in.height) * in.width;
    const size_t planes = static_cast<size_t>(in.num) * in.channels;
    for (size_t p = 0; p < planes; ++p) {
        const float* src = in.data + p * plane;
        float* dst = out.data + p * plane;
        // Reversing a row-major plane turns it by 180 degrees: a 2x2 plane 1 2 3 4 becomes 4 3 2
        // 1.
        for (size_t i = 0; i < plane; ++i)
            dst[i] = src[plane - 1 - i];
    }
}

BatchNormLayer::BatchNormLayer(const BatchNormLayerParams& params, Net& net)
    : Layer(params, net), epsilon_(params.epsilon) {
    const int ch = Bottom().channels;
    Require(ch > 0);
    means_.resize(1, ch, 1, 1);
    variances_.resize(1, ch, 1, 1);
    nums_.resize(1, 1, 1, 1);
    LoadParameters(params.means, means_.data, means_.count());
    LoadParameters(params.variances, variances_.data, variances_.count());
    LoadParameters(params.nums, nums_.data, 1);
    // Forward divides the stored means and variances by this value, so 0 is refused at load.
    Require(nums_.data[0] != 0);
    Reshape();
}

void BatchNormLayer::Forward() {
    const CnnMatrix& in = Bottom();
    CnnMatrix& out = Top();
    // Reshape copies the input's shape without comparing channels, so the count is checked here
    // before the per-channel arrays are indexed.
    Require(in.channels == means_.channels);
    const float s = nums_.data[0];
    const size_t plane = static_cast<size_t>(in.height) * in.width;
    for (int img = 0; img < in.num; ++img)
        for (int k = 0; k < in.channels; ++k) {
            // With stored mean 6, variance 8, s = 2 and a negligible epsilon, an input of 7 gives
            // (7 - 3) / 2 = 2. A positive epsilon keeps the divisor above 0 when a variance is 0.
            const float mean = means_.data[k] / s;
            const float scale = std::sqrt(variances_.data[k] / s + epsilon_);
            const size_t at = (static_cast<size_t>(img) * in.channels + k) * plane;
            for (size_t i = 0; i < plane; ++i)
                out.data[at + i] = (in.data[at + i] - mean) / scale;
        }
}

} // namespace cnn
