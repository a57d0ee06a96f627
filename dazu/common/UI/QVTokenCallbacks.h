#pragma once

// Consent and completion answers of a token field's delegate may come on any thread, more than once,
// or after the field is gone: this wraps the code that applies an answer so that it runs on the GUI
// thread, once, and only while its context object lives.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

namespace qv::dazu::detail {

template <class T> std::function<void(T)> onGuiThreadOnce(QObject* context, std::function<void(T)> apply) {
    auto called = std::make_shared<std::atomic_bool>(false);
    QPointer<QObject> guard(context);
    return [called, guard, apply = std::move(apply)](T value) {
        if (called->exchange(true)) return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [guard, apply, value = std::move(value)] {
                if (guard) apply(value);
            },
            Qt::QueuedConnection);
    };
}

} // namespace qv::dazu::detail
