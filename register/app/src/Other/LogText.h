#pragma once

// The text of a bus message for the engine's log lines, with passwords, tokens and other secrets
// masked wherever they sit in the message.

#include <QString>
#include <QVariant>

namespace qv::reg {

inline constexpr char kMaskedValue[] = "********";

// True for a key whose value must not reach a log.
bool isSecretKey(const QString& key);
QString describeForLog(const QVariant& value);

} // namespace qv::reg
