#pragma once
// Frees a large container on a pool thread, so that a reload of an index list never waits for the
// data it replaces.

#include <QThreadPool>

#include <memory>
#include <type_traits>

namespace qv::dazu {

template <class T> void disposeOffGuiThread(T&& value) {
    if (value.empty()) return;
    auto bin = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([bin = std::move(bin)]() mutable { bin.reset(); });
}

} // namespace qv::dazu
