#pragma once

#include "QVReduxKit/Listener.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace qv::dazu {

// A store selector that picks one entry of the state's top-level dictionary from the old and the new
// state (an invalid value where the state is not a dictionary or lacks the entry).
inline redux::AnonymousListener::Selector topLevelEntry(QString key) {
    return [key = std::move(key)](const QVariant& oldState,
                                  const QVariant& newState) -> std::optional<std::pair<QVariant, QVariant>> {
        const auto entry = [&key](const QVariant& root) {
            return root.typeId() == QMetaType::QVariantMap ? root.toMap().value(key) : QVariant();
        };
        return std::pair{entry(oldState), entry(newState)};
    };
}

} // namespace qv::dazu
