// Calls into the photo library through the objects of its factories.
#include "PhotoLibrary.h"

#include "Internal.h"

namespace qvfw {
namespace {

// Looks up factory functions by their slot in the shared photoEntries table, calls one to get a
// library object, and forwards the request to it. The values are table indexes and must match the
// binding order.
enum PhotoEntry { kGetDetector = 0, kGetCorrector = 2, kGetDateAnalyser = 4 };

// An empty slot and a factory that returns null look the same to callers.
template <typename T> T* FromFactory(PhotoEntry entry) {
    using Factory = T* (*)();
    auto factory = reinterpret_cast<Factory>(state().photoEntries[entry]);
    return factory != nullptr ? factory() : nullptr;
}

} // namespace

// Without a detector, the outputs are left untouched.
bool PhotoDetectOrientation(KELVAIMG* view, int32_t* orientation, std::vector<BoundingBox>& faces,
                            int32_t* code) {
    PhotoUpright* detector = FromFactory<PhotoUpright>(kGetDetector);
    if (detector == nullptr) return false;
    ORIENTATION_WITH_FACE_DETECTION result{-1};
    ResultBoundingBox best{};
    *code = detector->DetectOrientation(view, &result, false, faces, &best, false);
    *orientation = result.orientation;
    return true;
}

int32_t PhotoCorrect(KELVAIMG* view, bool automatic, bool fading, bool redEye, int32_t orientation,
                     std::string* notes, std::vector<BoundingBox>* faces) {
    CPhotoCorrection* corrector = FromFactory<CPhotoCorrection>(kGetCorrector);
    if (corrector == nullptr) return -1;
    return corrector->CorrectPhoto(view, automatic, fading, redEye, orientation, false, notes, faces);
}

// Tests only the slot; the factory is not called.
bool PhotoDateAnalyserPresent() {
    return state().photoEntries[kGetDateAnalyser] != nullptr;
}

} // namespace qvfw
