#pragma once

// This computer's connector record, as the Harrier family keeps its users: the local and account
// ids, the icons and colours the scanner shows, the computer's name and addresses. It is built from
// the configuration on every call.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace qv::resident::connection {

struct ConnectorFacts {
    int interface = 1; // 1 USB, 2 network
    QString userId;    // the configuration's "UserID"
    QString accountId; // the cloud account's id
    QVariant accountColor, userColor, userIcon, accountName;
    QVariant deviceName; // the computer's name in the host information
    QString macAddress;  // the computer's, with ":" between the bytes
    // Network only: the computer's LAN address and the scanner's trigger port (53220 when unread).
    QString lanAddress;
    std::optional<uint32_t> triggerPort;
};

// {"connector_info": {...}}.
QVariantMap connectorInfoOf(const ConnectorFacts& facts);
// "connector_info" → "connector_id" of such a dictionary.
QVariantMap connectorIdOf(const QVariantMap& connectorInfo);

} // namespace qv::resident::connection
