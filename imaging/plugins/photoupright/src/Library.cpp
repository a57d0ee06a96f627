// The library's process-wide objects and their exported factories.
#include <qv/photoupright/PhotoUpright.h>

#include <atomic>

namespace {

// Created while the library is loaded, before any factory can be called.
std::atomic<PhotoUpright*> g_detector{new PhotoUpright};
std::atomic<CPhotoCorrection*> g_corrector{new CPhotoCorrection};

} // namespace

extern "C" {

PhotoUpright* GetPhotoUpright(void) {
    return g_detector.load();
}

void ReleaseDetector(void) {
    delete g_detector.exchange(nullptr);
}

CPhotoCorrection* GetCPhotoCorrection(void) {
    return g_corrector.load();
}

void ReleaseDetector_photo(void) {
    delete g_corrector.exchange(nullptr);
}
}
