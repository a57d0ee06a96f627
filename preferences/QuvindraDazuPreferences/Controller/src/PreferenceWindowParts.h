#pragma once

// What the preference pages and their windows share: the window whose close button does what its
// Cancel or Close button does, the store slice every page and window listens to, the scanner shown
// in it and the dispatch of a window's action.

#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace qv::preferences {

// The window's close button and Escape run `onClose`, which the window's own button runs too; the
// window stays until its controller closes it.
class PreferenceDialog : public QDialog {
public:
    using QDialog::QDialog;
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (onClose) onClose();
    }
    void reject() override {
        if (onClose) onClose();
    }
};

// The preferences' common slice of the store's old and new states (none of a state that is not a
// dictionary).
inline std::pair<QVariant, QVariant> preferenceCommonSlices(const QVariant& oldState,
                                                            const QVariant& newState) {
    const auto slice = [](const QVariant& s) {
        return s.typeId() == QMetaType::QVariantMap ? s.toMap().value(QLatin1String(kPreferenceCommonKey))
                                                    : QVariant();
    };
    return {slice(oldState), slice(newState)};
}

// The scanner whose details the common slice holds; none while it holds no well-formed record.
inline std::optional<qv::profiles::QVDeviceInfo> deviceDetailIn(const QVariant& slice) {
    const QVariant v = slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_DEVICEINFO));
    if (v.userType() != qMetaTypeId<qv::profiles::QVDeviceInfo>()) return std::nullopt;
    return v.value<qv::profiles::QVDeviceInfo>();
}

// Dispatches a window's action to the shared store; a reducer's failure is logged under `operation`.
inline void dispatchPreferenceAction(const qv::redux::ActionPtr& action, const char* operation) {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(action);
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s: %s", operation, e.what());
    }
}

} // namespace qv::preferences
