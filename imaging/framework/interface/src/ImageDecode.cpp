// The framework's image decoder library (libQvSvcImgDecode.so), loaded by the framework on its first
// decode: OpenCV's reader behind one C entry.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstddef>
#include <cstdint>

extern "C" __attribute__((visibility("default"))) bool QvSvcImgDecode(const uint8_t* data, size_t length,
                                                                      int flags, cv::Mat* out) {
    if (out == nullptr) return false;
    out->release();
    if (data == nullptr || length == 0 || length > size_t(INT32_MAX)) return false;
    try {
        *out = cv::imdecode(cv::Mat(1, int(length), CV_8UC1, const_cast<uint8_t*>(data)), flags);
    } catch (const cv::Exception&) {
        out->release();
    }
    return !out->empty();
}
