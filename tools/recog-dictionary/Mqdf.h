// MQDF eigenspace of the generated set: for each character code, the mean of its training renders'
// detail features and the leading eigenvectors and eigenvalues of their covariance, quantised into
// the engine's eigenspace file, with a default class (the pooled within-class covariance) last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::recogdic {

// The training renders of one class: the code the matcher's candidates carry and the 288-byte
// detail features.
struct MqdfClassSamples {
    uint16_t code = 0;
    std::vector<const uint8_t*> features;
};

struct MqdfSettings {
    int axes = 24;         // eigenvectors per class
    double minorScale = 1; // h as a multiple of the classes' mean minor eigenvalue
};

// What the file holds, for the generator's report.
struct MqdfLayout {
    int axes = 0;
    float h = 0;
    int32_t b = 0, s = 0;
    size_t classes = 0; // with the default class
    double largestEigenvalue = 0;
    size_t clampedEigenvalues = 0; // above the largest storable one
};

// Decomposes every class's covariance once (up to maxAxes leading axes); files with fewer axes or
// another h are then made from the same decomposition. Classes are worked on by up to jobs threads,
// each class by one, and nothing made depends on their number. Throws std::runtime_error when a
// decomposition fails.
class MqdfEigenspaceMaker {
public:
    MqdfEigenspaceMaker(const std::vector<MqdfClassSamples>& classes, int maxAxes, int jobs);
    ~MqdfEigenspaceMaker();
    MqdfEigenspaceMaker(const MqdfEigenspaceMaker&) = delete;
    MqdfEigenspaceMaker& operator=(const MqdfEigenspaceMaker&) = delete;

    // The eigenspace file's bytes: the classes in the order given, then the default class.
    std::string file(const MqdfSettings& settings, MqdfLayout& layout) const;

private:
    struct Classes;
    std::unique_ptr<Classes> classes_;
    int maxAxes_;
};

} // namespace qv::recogdic
