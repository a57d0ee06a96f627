#pragma once

// The errors of the converter's receiver: each carries an action error code, the line that
// explains it and the place that raised it. The executor turns any error an item's conversion
// raised back into the code it answers the converter with.

#include "EngineTypes.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace qv::reg {

struct QVHCError : std::exception {
    ActionErr code;
    QString message;
    QByteArray text;
    QVHCError(ActionErr c, QString m) : code(c), message(std::move(m)), text(message.toUtf8()) {}
    const char* what() const noexcept override { return text.constData(); }
    // The action error of any error an item's conversion raised.
    static ActionErr getActionErr(const std::exception& error);
};

} // namespace qv::reg
