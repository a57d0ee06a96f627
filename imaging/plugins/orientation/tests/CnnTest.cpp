// The network engine: description parsing, every layer against a double-precision reference, the
// classifier's batches, and the models the engine refuses.
#include "Cnn.h"
#include "TestSupport.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

using cnn::OptionsParser;

// A model folder made by the test: a description and its weight files.
class ModelFolder {
public:
    // The object owns its directory, and the destructor deletes it with everything in it, so the
    // paths it hands out are good only while it lives.
    ModelFolder() : dir_(qv::paths::makeTempDir(qv::paths::cacheHome(), "cnn")) {}
    ~ModelFolder() { std::filesystem::remove_all(dir_); }

    const std::string& dir() const { return dir_; }
    std::string description() const { return dir_ + "/model.txt"; }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // parser opens it. A second call replaces the earlier description.
    void WriteDescription(const std::string& text) const { std::ofstream(description()) << text; }
    // A weight file with `values` after its 4-byte header.
    void WriteWeights(const std::string& name, const std::vector<float>& values) const {
        std::ofstream out(dir_ + "/" + name, std::ios::binary);
        const uint32_t header = 0;
        out.write(reinterpret_cast<const char*>(&header), 4);
        out.write(reinterpret_cast<const char*>(values.data()),
                  static_cast<std::streamsize>(values.size() * 4));
    }
    // Returns the same floats that went into the file, so the reference can compute with the
    // engine's weights. The generator is shared by all calls, rng() included: adding or moving a
    // call changes the values drawn after it.
    std::vector<float> Random(const std::string& name, size_t n, float lo = -0.5f, float hi = 0.5f) {
        std::uniform_real_distribution<float> d(lo, hi);
        std::vector<float> v(n);
        for (auto& x : v)
            x = d(rng_);
        WriteWeights(name, v);
        return v;
    }
    std::mt19937& rng() { return rng_; }

private:
    std::string dir_;
    std::mt19937 rng_{7};
};

// Turns an int thrown by f into a return value, with 0 for no throw. Exceptions of other types
// pass through and fail the test.
int Code(const std::function<void()>& f) {
    try {
        f();
    } catch (int code) {
        return code;
    }
    return 0;
}

TEST(CnnParser, OptionsFollowTheDescriptionRules) {
    OptionsParser p;
    // Options before the first header belong to module 0, so conv1 is module 1 and bn is module 2,
    // which gives the count of 3 below.
    p.Parse({"weightDir=/w dir", "[conv1]", " windowSize = 3", "windowStride=1", "weights=conv 1.bin",
             "type=conv\r", "# comment", "note=a#b", "inputs=a;b", "outputs=", "more=a;b;", "paddingStart=1",
             "paddingEnd=2", "n1=7abc", "n2=abc", "flag", "[bn]", "type=batch_norm", "means=m.bin"});
    EXPECT_EQ(p.ModuleCount(), 3);
    EXPECT_EQ(p.ModuleName(1), "conv1");
    cnn::WindowParams w;
    // The single windowSize and windowStride fill both directions.
    w.SetParams(p, 1);
    EXPECT_EQ(w.windowHeight, 3);
    EXPECT_EQ(w.windowWidth, 3);
    EXPECT_EQ(w.heightStride, 1);
    EXPECT_EQ(w.widthStride, 1);
    cnn::PaddingParams pad;
    // paddingStart goes to the left and top, paddingEnd to the right and bottom.
    pad.SetParams(p, 1);
    EXPECT_EQ(pad.paddingLeft, 1);
    EXPECT_EQ(pad.paddingTop, 1);
    EXPECT_EQ(pad.paddingRight, 2);
    EXPECT_EQ(pad.paddingBottom, 2);
    // The space inside "conv 1.bin" is dropped, while the one in the weight folder "/w dir" stays.
    EXPECT_EQ(p.FilePath(1, "weights"), "/w dir/conv1.bin");
    // A carriage return stays part of the value, so a description with CR LF line ends would not
    // give the plain word "conv".
    EXPECT_EQ(p.GetOption<std::string>(1, "type"), "conv\r");
    // A line that starts with # gives no option, not even under its name without the space; a #
    // inside a value, as in "a#b", is kept.
    EXPECT_FALSE(p.IsOptionExisted(1, "#comment"));
    EXPECT_EQ(p.GetOption<std::string>("conv1", "note"), "a#b");
    EXPECT_EQ(p.GetVectorOption("conv1", "inputs"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(p.GetVectorOption("conv1", "outputs").empty());
    // A trailing separator adds an empty last entry, whereas an empty value gives an empty list
    // and not a list of one.
    EXPECT_EQ(p.GetVectorOption("conv1", "more"), (std::vector<std::string>{"a", "b", ""}));
    // Reading a number stops at the first character that does not fit: "7abc" gives 7 and "abc"
    // gives 0, without a throw.
    EXPECT_EQ(p.GetOption<int>(1, "n1"), 7);
    EXPECT_EQ(p.GetOption<int>(1, "n2"), 0);
    // A line without an equals sign is stored with its own text as the value.
    EXPECT_EQ(p.GetOption<std::string>(1, "flag"), "flag");
    cnn::BatchNormLayerParams bn;
    bn.SetParams(p, 2);
    // The [bn] section sets no epsilon, so this is the default.
    EXPECT_EQ(bn.epsilon, 1e-5f);
    EXPECT_EQ(bn.means, "/w dir/m.bin");
    // Reading what is not there fails cleanly.
    EXPECT_EQ(Code([&] { p.GetOption<std::string>(1, "absent"); }), cnn::kCnnBadModel);
    EXPECT_EQ(Code([&] { p.GetOption<std::string>(9, "type"); }), cnn::kCnnBadModel);
    // Asking whether an option exists answers false for a bad index, where reading it would throw.
    EXPECT_FALSE(p.IsOptionExisted(-1, "type"));
}

TEST(CnnParser, GlobalWeightFolderOverridesAndModulesRestart) {
    ModelFolder m;
    // The repeated [a] gets a slot of its own, so the global section and both of them make 3
    // modules. A lookup by name then no longer finds k, which only the first one had.
    m.WriteDescription("weightDir=/elsewhere\nvotes=3\n[a]\ntype=x\nk=1\n[a]\ntype=y\n");
    OptionsParser p;
    // The folder passed here gives way to the weightDir in the description.
    p.Parse(m.description(), "/given");
    EXPECT_EQ(p.GetOption<std::string>("weightDir"), "/elsewhere");
    EXPECT_EQ(p.GetOption<int>("votes"), 3);
    EXPECT_EQ(p.ModuleCount(), 3);
    EXPECT_FALSE(p.IsOptionExisted("a", "k"));
    EXPECT_EQ(p.GetOption<std::string>(2, "type"), "y");
    p.Clear();
    // The global section remains after clearing, so the count never drops to 0 here.
    EXPECT_EQ(p.ModuleCount(), 1);
    EXPECT_EQ(Code([&] { p.Parse(m.dir() + "/none.txt", m.dir()); }), cnn::kCnnNoFile);
}

// ---- Double-precision reference of every layer ----

struct Blob {
    // Values lie in the order image, channel, row, column. With 6 channels of 3 x 4, at(1, 0, 0,
    // 0) is v[72], the first value of the second image. ExpectNear walks the engine's data by the
    // same flat index, so the two layouts must agree.
    int n = 0, c = 0, h = 0, w = 0;
    std::vector<double> v;
    double& at(int i, int k, int y, int x) { return v[((static_cast<size_t>(i) * c + k) * h + y) * w + x]; }
    double at(int i, int k, int y, int x) const {
        return v[((static_cast<size_t>(i) * c + k) * h + y) * w + x];
    }
    static Blob Make(int n, int c, int h, int w) {
        return {n, c, h, w, std::vector<double>(size_t(n) * c * h * w)};
    }
};

// Computes each output directly from the definition, without flipping the kernel. Weights are
// ordered by filter, input channel, row and column, and positions in the padding add nothing.
Blob RefConv(const Blob& in, const std::vector<float>& wt, const std::vector<float>& b, int f, int kh, int kw,
             int sh, int sw, int pl, int pr, int pt, int pb) {
    // Integer division rounds down: conv2 turns 5 x 6 into (5 + 0 + 1 - 3) / 2 + 1 = 2 rows and (6
    // + 1 + 1 - 3) / 2 + 1 = 3 columns.
    const int oh = (in.h + pt + pb - kh) / sh + 1, ow = (in.w + pl + pr - kw) / sw + 1;
    Blob out = Blob::Make(in.n, f, oh, ow);
    for (int i = 0; i < in.n; ++i)
        for (int o = 0; o < f; ++o)
            for (int y = 0; y < oh; ++y)
                for (int x = 0; x < ow; ++x) {
                    double s = b[size_t(o)];
                    for (int k = 0; k < in.c; ++k)
                        for (int dy = 0; dy < kh; ++dy)
                            for (int dx = 0; dx < kw; ++dx) {
                                const int iy = y * sh - pt + dy, ix = x * sw - pl + dx;
                                if (iy >= 0 && iy < in.h && ix >= 0 && ix < in.w)
                                    s += double(wt[((size_t(o) * in.c + k) * kh + dy) * kw + dx]) *
                                         in.at(i, k, iy, ix);
                            }
                    out.at(i, o, y, x) = s;
                }
    return out;
}

Blob RefPool(const Blob& in, bool max, int k, int s, int pad) {
    // Pooling rounds up where convolution rounds down. 9 rows with window 2 and stride 2 give
    // ceil(4.5) = 5, and the last window then holds only one row.
    const int oh = int(std::ceil(double(in.h + 2 * pad - k) / s + 1)),
              ow = int(std::ceil(double(in.w + 2 * pad - k) / s + 1));
    Blob out = Blob::Make(in.n, in.c, oh, ow);
    for (int i = 0; i < in.n; ++i)
        for (int c = 0; c < in.c; ++c)
            for (int y = 0; y < oh; ++y)
                for (int x = 0; x < ow; ++x) {
                    // The maximum starts near the lowest float, not at 0, so that a window of
                    // negative values gives its own maximum.
                    double acc = max ? -3.4028235e38 : 0;
                    int count = 0;
                    for (int yy = y * s - pad; yy < y * s - pad + k; ++yy)
                        for (int xx = x * s - pad; xx < x * s - pad + k; ++xx)
                            if (yy >= 0 && yy < in.h && xx >= 0 && xx < in.w) {
                                acc = max ? std::max(acc, in.at(i, c, yy, xx)) : acc + in.at(i, c, yy, xx);
                                ++count;
                            }
                    // The average divides by the pixels inside the plane, not by the window area;
                    // a window wholly in the padding gives 0.
                    out.at(i, c, y, x) = max ? acc : (count ? acc / count : 0);
                }
    return out;
}

void ExpectNear(const cnn::CnnMatrix& got, const Blob& want, const char* what) {
    // The sizes come first because the loop below reads got.data by the reference's length. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(got.num, want.n) << what;
    ASSERT_EQ(got.channels, want.c) << what;
    ASSERT_EQ(got.height, want.h) << what;
    ASSERT_EQ(got.width, want.w) << what;
    double worst = 0;
    for (size_t i = 0; i < want.v.size(); ++i)
        worst = std::max(worst, std::abs(double(got.data[i]) - want.v[i]));
    EXPECT_LT(worst, 1e-5) << what;
}

// Every layer kind in one network with a branch, in place neurons and a concat, on a batch of two.
// The products go through the primitive library, as in the plug-in.
class CnnReference : public zarntest::BoundLibraries {
protected:
    void SetUp() override {
        // Counts are filters x input channels x window height x window width and must match the
        // description below: 4 x 2 x 3 x 3 = 72.
        c1w = m.Random("c1.bin", 4 * 2 * 3 * 3);
        c1b = m.Random("c1b.bin", 4);
        means = m.Random("mean.bin", 4, -0.2f, 0.2f);
        // Variances are drawn above zero because their square root is a divisor.
        vars = m.Random("var.bin", 4, 0.5f, 2.0f);
        // Stored means and variances are both divided by this number; a value other than 1 makes a
        // left-out division show up.
        m.WriteWeights("num.bin", {2.0f});
        c2w = m.Random("c2.bin", 3 * 4 * 3 * 3);
        c2b = m.Random("c2b.bin", 3);
        // fc input: concat of two 3-channel 3x4 planes = 72 values.
        fw = m.Random("f.bin", 5 * 72, -0.2f, 0.2f);
        fb = m.Random("fb.bin", 5);
        // Planes shrink from 9 x 11 to 5 x 6 after pool1 and 2 x 3 after conv2, then grow to 3 x 4
        // after ave. Blob s feeds both the rotation and the concat, so nothing may overwrite it in
        // between. A change to any size here also changes the 72 inputs of fc.
        m.WriteDescription(R"(votes=1
[input]
type=data
outputs=data
channels=2
height=9
width=11
[conv1]
type=conv
inputs=data
outputs=c1
weights=c1.bin
biases=c1b.bin
windowSize=3
windowStride=1
padding=1
filters=4
[bn]
type=batch_norm
inputs=c1
outputs=bn
means=mean.bin
variances=var.bin
nums=num.bin
[relu]
type=neuron
inputs=bn
outputs=bn
neuronType=RELU
[pool1]
type=pool
inputs=bn
outputs=p1
windowSize=2
windowStride=2
poolType=MAX
[conv2]
type=conv
inputs=p1
outputs=c2
weights=c2.bin
biases=c2b.bin
windowHeight=3
windowWidth=3
heightStride=2
widthStride=2
paddingLeft=1
paddingRight=1
paddingTop=0
paddingBottom=1
filters=3
[ave]
type=pool
inputs=c2
outputs=a
windowSize=2
windowStride=1
padding=1
poolType=AVE
[sig]
type=neuron
inputs=a
outputs=s
neuronType=SIGMOID
[turn]
type=rotate
inputs=s
outputs=r
[join]
type=concat
inputs=s;r
outputs=j
[fc]
type=fc
inputs=j
outputs=f
weights=f.bin
biases=fb.bin
filters=5
[prob]
type=softmax
inputs=f
outputs=prob
)");
    }

    ModelFolder m;
    std::vector<float> c1w, c1b, means, vars, c2w, c2b, fw, fb;
};

TEST_F(CnnReference, EveryLayerMatchesTheReference) {
    ASSERT_NE(zarn::primitives().OPCV_cblas_sgemm, nullptr);
    cnn::Classifier classifier(m.description(), m.dir());
    EXPECT_EQ(classifier.inputChannels(), 2);
    EXPECT_EQ(classifier.inputHeight(), 9);
    EXPECT_EQ(classifier.inputWidth(), 11);

    // Two interleaved 2-channel images.
    std::uniform_real_distribution<float> d(-1, 1);
    // The images keep raw pointers into these buffers, so they must stay alive and unmoved until
    // the last Classify call.
    std::vector<std::vector<float>> pixels(2, std::vector<float>(9 * 11 * 2));
    std::vector<cnn::FloatImage> images;
    Blob in = Blob::Make(2, 2, 9, 11);
    for (int i = 0; i < 2; ++i) {
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 11; ++x)
                for (int k = 0; k < 2; ++k) {
                    const float v = d(m.rng());
                    // The engine's input holds the channels of a pixel side by side, while the
                    // reference keeps a whole plane per channel; the same value goes to both
                    // places.
                    pixels[size_t(i)][(size_t(y) * 11 + x) * 2 + k] = v;
                    in.at(i, k, y, x) = v;
                }
        // The last number is the row length in floats: 11 pixels x 2 channels = 22.
        images.push_back({pixels[size_t(i)].data(), 9, 11, 2, 22});
    }
    // The network's matrices keep the results of this batch, and the checks below must read them
    // before the next Classify overwrites them.
    const auto lists = classifier.Classify(images);

    Blob c1 = RefConv(in, c1w, c1b, 4, 3, 3, 1, 1, 1, 1, 1, 1);
    Blob bn = c1;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            for (int y = 0; y < c1.h; ++y)
                for (int x = 0; x < c1.w; ++x) {
                    // The mean and the variance are halved by the stored number 2, and epsilon is
                    // added after that division, inside the root.
                    const double v = (c1.at(i, k, y, x) - means[size_t(k)] / 2.0) /
                                     std::sqrt(vars[size_t(k)] / 2.0 + 1e-5);
                    // The neuron writes back into blob bn, so the engine's normalised values are
                    // gone by the time of the check; the reference has to apply the RELU as well.
                    bn.at(i, k, y, x) = v < 0 ? 0 : v;
                }
    Blob p1 = RefPool(bn, true, 2, 2, 0);
    Blob c2 = RefConv(p1, c2w, c2b, 3, 3, 3, 2, 2, 1, 1, 0, 1);
    Blob a = RefPool(c2, false, 2, 1, 1);
    Blob s = a;
    for (auto& v : s.v)
        v = 1 / (std::exp(-v) + 1);
    // The copy only supplies the shape. Each plane is then turned by 180 degrees, so row y, column
    // x comes from the mirrored row and column.
    Blob r = s;
    for (int i = 0; i < s.n; ++i)
        for (int k = 0; k < s.c; ++k)
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x)
                    r.at(i, k, y, x) = s.at(i, k, s.h - 1 - y, s.w - 1 - x);
    Blob j = Blob::Make(2, 6, s.h, s.w);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 6; ++k)
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x)
                    j.at(i, k, y, x) = k < 3 ? s.at(i, k, y, x) : r.at(i, k - 3, y, x);
    // The size of f.bin is fixed in SetUp, so the planes must still give 6 x 3 x 4 = 72 values.
    ASSERT_EQ(j.c * j.h * j.w, 72);
    Blob f = Blob::Make(2, 5, 1, 1), prob = Blob::Make(2, 5, 1, 1);
    for (int i = 0; i < 2; ++i) {
        double sum = 0, top = -1e300;
        for (int o = 0; o < 5; ++o) {
            double acc = fb[size_t(o)];
            for (size_t t = 0; t < 72; ++t)
                acc += double(fw[size_t(o) * 72 + t]) * j.v[size_t(i) * 72 + t];
            f.at(i, o, 0, 0) = acc;
            // The largest value is subtracted before the exponential, which keeps every term at 1
            // or below. The common factor cancels in the quotient, so the probabilities do not
            // change.
            top = std::max(top, acc);
        }
        for (int o = 0; o < 5; ++o)
            sum += std::exp(f.at(i, o, 0, 0) - top);
        for (int o = 0; o < 5; ++o)
            prob.at(i, o, 0, 0) = std::exp(f.at(i, o, 0, 0) - top) / sum;
    }

    // A reference to the network's own map, keyed by output name, so the checks further down see
    // the state after the later Classify calls.
    auto& blobs = classifier.net().matrices;
    ExpectNear(*blobs.at("c1"), c1, "conv");
    ExpectNear(*blobs.at("bn"), bn, "batch norm and relu in place");
    ExpectNear(*blobs.at("p1"), p1, "max pool");
    ExpectNear(*blobs.at("c2"), c2, "strided padded conv");
    ExpectNear(*blobs.at("a"), a, "average pool");
    ExpectNear(*blobs.at("s"), s, "sigmoid");
    ExpectNear(*blobs.at("r"), r, "rotate");
    ExpectNear(*blobs.at("j"), j, "concat");
    ExpectNear(*blobs.at("f"), f, "fc");
    ExpectNear(*blobs.at("prob"), prob, "softmax");

    ASSERT_EQ(lists.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(lists[size_t(i)].size(), 5u);
        // Each list holds pairs of class and probability, highest probability first. The position
        // is therefore not the class number, which has to be taken from the pair.
        for (size_t k = 1; k < 5; ++k)
            EXPECT_GE(lists[size_t(i)][k - 1].second, lists[size_t(i)][k].second);
        EXPECT_NEAR(lists[size_t(i)][0].second, prob.at(i, lists[size_t(i)][0].first, 0, 0), 1e-6);
    }

    // A batch of one reshapes the network and gives the first image's list; the same size again does not.
    const auto one = classifier.Classify(images[0]);
    EXPECT_EQ(classifier.input().num, 1);
    EXPECT_EQ(blobs.at("prob")->num, 1);
    EXPECT_EQ(one.front().first, lists[0].front().first);
    EXPECT_NEAR(one.front().second, lists[0].front().second, 1e-6);
    // An unchanged address after another batch of one shows that the matrix was not allocated
    // again.
    const float* before = blobs.at("c1")->data;
    classifier.Classify(images[1]);
    EXPECT_EQ(blobs.at("c1")->data, before);
}

TEST(CnnKernels, ShapesAndSmallCases) {
    // Pooling a 5x5 plane with window 2 stride 2 gives 3x3; the last windows hold one row or column.
    std::vector<float> plane(25);
    // Each value is row x 5 + column, so an expected result names the pixel it came from.
    for (int i = 0; i < 25; ++i)
        plane[size_t(i)] = float(i);
    std::vector<float> out(9);
    cnn::MaxPooling(plane.data(), out.data(), 5, 5, 3, 3, 0, 0, 2, 2, 2, 2);
    EXPECT_EQ(out[8], 24.0f);
    // The top right window holds only column 4 of rows 0 and 1, the values 4 and 9.
    EXPECT_EQ(out[2], 9.0f);
    // A corner window half outside divides by the inside count.
    std::vector<float> ave(1);
    cnn::AveragePooling(plane.data(), ave.data(), 5, 5, 1, 1, 1, 1, 2, 2, 1, 1);
    EXPECT_EQ(ave[0], 0.0f);
    // The case before gives 0 whatever the divisor is. Here the one inside pixel is 6, so dividing
    // by the whole window of 4 would give 1.5 and be noticed.
    cnn::AveragePooling(plane.data() + 6, ave.data(), 2, 5, 1, 1, 1, 1, 2, 2, 1, 1);
    EXPECT_EQ(ave[0], 6.0f);

    std::vector<float> square{1, 2, 3, 4};
    // The caller owns the returned array and releases it with delete[].
    std::unique_ptr<float[]> t(cnn::Transposition(square.data(), 2, 2));
    EXPECT_EQ(t[1], 3.0f);
    // A 1 x 4 input gives no array, so the result has to be checked before use.
    EXPECT_EQ(cnn::Transposition(square.data(), 1, 4), nullptr);

    // The outputs start at 1 to show that the product is added to what is there: the second row of
    // p x q is 11, 16 and becomes 12, 17. The 0 in p gives the zero-skipping variant something to
    // skip.
    std::vector<float> p{1, 0, 2, 3}, q{1, 2, 3, 4}, r(4, 1.0f), r2(4, 1.0f);
    cnn::MulMatByMat(p.data(), q.data(), r.data(), 2, 2, 2);
    cnn::MulMatByMatSkipZero(p.data(), q.data(), r2.data(), 2, 2, 2);
    EXPECT_EQ(r, (std::vector<float>{2, 3, 12, 17}));
    EXPECT_EQ(r2, r);
    std::vector<float> rt(4, 0.0f), rt2(4, 0.0f);
    // Here p is multiplied by q with rows and columns exchanged: the last value is 2 x 3 + 3 x 4 =
    // 18.
    cnn::MulMatByMatTrans(p.data(), q.data(), rt.data(), 2, 2, 2);
    cnn::MulMatByMatTransSkipZero(p.data(), q.data(), rt2.data(), 2, 2, 2);
    EXPECT_EQ(rt, (std::vector<float>{1, 3, 8, 18}));
    EXPECT_EQ(rt2, rt);
}

TEST(CnnNetwork, LayerIndexZeroIsNeverRun) {
    OptionsParser p;
    // The three sections give three layer slots. The unknown type leaves a null one in the middle,
    // which a pass over the layers has to step over to reach the neuron.
    p.Parse({"weightDir=", "[d]", "type=data", "outputs=x", "channels=1", "height=1", "width=2", "[odd]",
             "type=unknown", "[n]", "type=neuron", "inputs=x", "outputs=y", "neuronType=RELU"});
    cnn::Net net(p);
    ASSERT_EQ(net.layers.size(), 3u);
    EXPECT_EQ(net.layers[1], nullptr);
    auto* x = net.matrices.at("x");
    // The input is written straight into the matrix, and the result 0, 2 shows that the run used
    // these values.
    x->data[0] = -1;
    x->data[1] = 2;
    net.ForwardTo(0);
    net.Forward();
    EXPECT_EQ(net.matrices.at("y")->data[0], 0.0f);
    EXPECT_EQ(net.matrices.at("y")->data[1], 2.0f);
    // A parser that has read nothing gives a network without layers, on which Reshape and Forward
    // must still be callable.
    OptionsParser empty;
    cnn::Net none(empty);
    EXPECT_TRUE(none.layers.empty());
    none.Reshape();
    none.Forward();
}

// Descriptions the engine refuses with the model code, and a missing weight file with the file code.
TEST(CnnNetwork, BrokenModelsAreRefused) {
    const std::string data = "[in]\ntype=data\noutputs=d\nchannels=1\nheight=6\nwidth=6\n";
    // Stride and filters are left for each case to append. Two 3 x 3 filters on one channel need
    // 18 weights, so 17 is one short, and 9 x 9 filters need 2 x 81 = 162.
    const std::string conv =
        "[c]\ntype=conv\ninputs=d\noutputs=c\nweights=w.bin\nbiases=b.bin\nwindowSize=3\n";
    struct Case {
        const char* what;
        std::string text;
        int weights; // values in w.bin
        int code;
    } cases[] = {
        {"valid", data + conv + "windowStride=1\nfilters=2\n", 18, 0},
        {"short weight file", data + conv + "windowStride=1\nfilters=2\n", 17, cnn::kCnnBadModel},
        {"stride 0", data + conv + "windowStride=0\nfilters=2\n", 18, cnn::kCnnBadModel},
        {"no stride", data + conv + "filters=2\n", 18, cnn::kCnnBadModel},
        {"zero filters", data + conv + "windowStride=1\nfilters=0\n", 18, cnn::kCnnBadModel},
        {"zero channels", "[in]\ntype=data\noutputs=d\nchannels=0\nheight=6\nwidth=6\n", 0,
         cnn::kCnnBadModel},
        {"window larger than input", data + conv + "windowSize=9\nwindowStride=1\nfilters=2\n", 162,
         cnn::kCnnBadModel},
        {"unknown blob", data + "[n]\ntype=neuron\ninputs=nothing\noutputs=n\nneuronType=RELU\n", 0,
         cnn::kCnnBadModel},
        {"concat mismatch",
         data + "[p]\ntype=pool\ninputs=d\noutputs=p\nwindowSize=2\nwindowStride=2\npoolType=MAX\n"
                "[j]\ntype=concat\ninputs=d;p\noutputs=j\n",
         0, cnn::kCnnBadModel},
        {"missing filters", data + conv + "windowStride=1\n", 18, cnn::kCnnBadModel},
        {"missing bias file",
         data + "[c]\ntype=conv\ninputs=d\noutputs=c\nweights=w.bin\nbiases=none.bin\n"
                "windowSize=3\nwindowStride=1\nfilters=2\n",
         18, cnn::kCnnNoFile},
        {"no layers", "votes=1\n", 0, cnn::kCnnBadModel},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps the files of one from helping the next.
        ModelFolder m;
        m.WriteDescription(c.text);
        m.Random("w.bin", size_t(c.weights));
        m.Random("b.bin", 2);
        // Only the construction runs, so a refusal has to come before any image is classified.
        EXPECT_EQ(Code([&] { cnn::Classifier classifier(m.description(), m.dir()); }), c.code) << c.what;
    }
}

// Random damage to a working description and its weight files: the engine either runs or refuses with
// one of its codes, never reading or writing outside its arrays (the sanitizer build checks that).
TEST_F(CnnReference, DamagedModelsFailCleanly) {
    // Starts from the working description that SetUp wrote.
    std::ifstream in(m.description());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::mt19937 rng(11);
    const char* noise[] = {"0", "-1", "3", "x", "", ";", "99999", "1;2", "data", "c1", "bn;bn"};
    std::vector<float> image(9 * 11 * 2, 0.5f);
    int ran = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        // Each round damages a fresh copy, so the damage does not add up over the rounds.
        std::vector<std::string> damaged = lines;
        // One to three edits: a value replaced, a line blanked, or another line copied over it. A
        // copied header can split a section or repeat its name.
        for (int k = 0; k < 1 + int(rng() % 3); ++k) {
            auto& line = damaged[rng() % damaged.size()];
            auto eq = line.find('=');
            switch (rng() % 3) {
            case 0:
                // A header has no equals sign and is left alone, so a round can end up with no
                // damage at all.
                if (eq != std::string::npos) line = line.substr(0, eq + 1) + noise[rng() % std::size(noise)];
                break;
            case 1:
                line.clear();
                break;
            default:
                line = damaged[rng() % damaged.size()];
            }
        }
        std::string text;
        for (auto& l : damaged)
            text += l + "\n";
        m.WriteDescription(text);
        // Every fifth round writes 0 to 119 weights where the undamaged layer needs 108. The other
        // rounds write the full count again, since the folder is shared by all of them.
        if (round % 5 == 0)
            m.Random("c2.bin", rng() % 120);
        else
            m.Random("c2.bin", 3 * 4 * 3 * 3);
        const int code = Code([&] {
            cnn::Classifier classifier(m.description(), m.dir());
            const int h = classifier.inputHeight(), w = classifier.inputWidth(),
                      c = classifier.inputChannels();
            // Damaged sizes may ask for more than the 198 floats held here, and then the test
            // itself would pass too short a buffer. Such a round ends without classifying and
            // counts as run.
            if (size_t(h) * w * c > image.size()) return;
            classifier.Classify(cnn::FloatImage{image.data(), h, w, c, w * c});
        });
        EXPECT_TRUE(code == 0 || code == cnn::kCnnBadModel || code == cnn::kCnnNoFile) << text;
        (code == 0 ? ran : refused)++;
    }
    // Only refusals are required; the count of rounds that ran is not checked.
    EXPECT_GT(refused, 0);
}

} // namespace

namespace {

TEST(CnnNormalizers, PlanarCopiesScaledOrCentred) {
    // Two pixels of two interleaved channels.
    const uint8_t image[4] = {0, 255, 255, 0};
    float out[4];
    // The 4 is the length of an image row, 2 pixels x 2 channels; the output holds the first
    // channel of both pixels, then the second.
    cnn::Normalizer().Normalize(image, 4, out, 2, 1, 2);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 255, 255, 0}));
    // Scale first, then offset: 255 x 0.5 - 1 = 126.5.
    cnn::LinearNormalizer(0.5f, -1.0f).Normalize(image, 4, out, 2, 1, 2);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{-1, 126.5f, 126.5f, -1}));
    // The mean, (0 + 255) / 2 = 127.5, is taken off each value.
    cnn::MeanSubNormalizer().Normalize(image, 4, out, 2, 1, 2);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{-127.5f, 127.5f, 127.5f, -127.5f}));
    cnn::CharNormalizer().Normalize(image, 4, out, 2, 1, 2);
    EXPECT_EQ(out[0], -127.5f);
}

} // namespace
