// Tiny network engines made by the tests.
#pragma once

#include "CnnOrient.h"

#include <qv/Paths.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zarntest {

using zarn::CnnEngine;

constexpr int kW = 8, kH = 4;

inline void WriteWeights(const std::string& path, const std::vector<float>& values) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t header = 0;
    out.write(reinterpret_cast<const char*>(&header), 4);
    out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * 4));
}

// Writes "<dir>/model/<file>", a network that ignores its input and answers the softmax of fixed
// logits, with its weights in "<dir>/model/weights".
inline void WriteEngine(const std::string& dir, const std::string& file, const std::vector<float>& logits,
                        size_t weightValues = 0) {
    std::filesystem::create_directories(dir + "/model/weights");
    const size_t classes = logits.size();
    WriteWeights(dir + "/model/weights/w_" + file,
                 std::vector<float>(weightValues ? weightValues : classes * kW * kH, 0.0f));
    WriteWeights(dir + "/model/weights/b_" + file, logits);
    std::ofstream(dir + "/model/" + file)
        << "votes=3\n[in]\ntype=data\noutputs=d\nchannels=1\nheight=" << kH << "\nwidth=" << kW
        << "\n[fc]\ntype=fc\ninputs=d\noutputs=f\n"
        << "weights=w_" << file << "\nbiases=b_" << file << "\nfilters=" << classes
        << "\n[prob]\ntype=softmax\ninputs=f\noutputs=p\n";
}

// An engine folder of such networks.
class EngineFolder {
public:
    EngineFolder() : dir_(qv::paths::makeTempDir(qv::paths::cacheHome(), "engine")) {}
    ~EngineFolder() { std::filesystem::remove_all(dir_); }

    CnnEngine* Make(const std::string& file, std::vector<float> logits, size_t weightValues = 0) {
        WriteEngine(dir_, file, logits, weightValues);
        return zarn::VESKCNN_Init(dir_.c_str(), ("%s/model/" + file).c_str());
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// Logits over 25 classes giving `p` to each label of `top` and the rest evenly to the others.
inline std::vector<float> Logits(std::vector<int> top, double p) {
    const double others = 25.0 - double(top.size());
    const double x = std::log(p * others / (1.0 - p * double(top.size())));
    std::vector<float> l(25, 0.0f);
    for (int t : top)
        l[size_t(t)] = float(x);
    return l;
}

struct Engines {
    CnnEngine* a = nullptr;
    CnnEngine* b = nullptr;
    ~Engines() {
        zarn::VESKCNN_Release(a);
        zarn::VESKCNN_Release(b);
    }
};

} // namespace zarntest
