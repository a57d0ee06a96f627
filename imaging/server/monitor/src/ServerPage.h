#pragma once

// A page of the server's lists: an image page object (modes 0, 1, 6, 7) or an OCR page object
// (modes 2, 3, 5). The same object sits in the processed list and in one worker's list.

#include "qvh/PageObjects.h"

#include <atomic>
#include <memory>
#include <variant>

namespace qvh {

using ImagePage = std::shared_ptr<QvhImagePageObject>;
using OCRPage = std::shared_ptr<QvhOCRPageObject>;
using PageRef = std::variant<ImagePage, OCRPage>;

// The state is read and set by several threads outside the list locks.
inline std::atomic_ref<int32_t> pageState(const PageRef& p) {
    return std::visit([](const auto& page) { return std::atomic_ref<int32_t>(page->nOCRState); }, p);
}
inline int32_t& pageRetries(const PageRef& p) {
    return std::visit([](const auto& page) -> int32_t& { return page->nRetryCounts; }, p);
}
inline int32_t& pageError(const PageRef& p) {
    return std::visit([](const auto& page) -> int32_t& { return page->nProcErr; }, p);
}
inline int32_t pageFileIndex(const PageRef& p) {
    return std::visit([](const auto& page) { return page->nFileIndex; }, p);
}
inline QByteArray pageData(const PageRef& p) {
    return std::visit([](const auto& page) { return page->encodeData(); }, p);
}
inline bool samePage(const PageRef& a, const PageRef& b) {
    return std::visit(
        [](const auto& x, const auto& y) { return static_cast<const void*>(x.get()) == y.get(); }, a, b);
}

} // namespace qvh
