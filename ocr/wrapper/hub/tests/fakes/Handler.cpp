// A language-package handler for the wrapper's tests: it reports $QV_FAKE_LANGUAGE_COUNT languages.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int QvSvcOCRHandler_languageCount() {
    const char* n = std::getenv("QV_FAKE_LANGUAGE_COUNT");
    return n != nullptr ? std::atoi(n) : 3;
}
