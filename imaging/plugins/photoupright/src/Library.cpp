// The library's process-wide objects and their exported factories.
#include <qv/photoupright/PhotoUpright.h>

#include <atomic>

namespace {

// Created while the library is loaded, before any factory can be called.
std::atomic<CPhotoCorrection*> g_corrector{new CPhotoCorrection};

} // namespace

extern "C" {

CPhotoCorrection* GetCPhotoCorrection(void) {
    return g_corrector.load();
}

void ReleaseDetector_photo(void) {
    delete g_corrector.exchange(nullptr);
}
}
