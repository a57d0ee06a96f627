#include "ConnectorInfo.h"

#include "ConfigKeys.h"

namespace qv::resident::connection {

namespace {

constexpr char kDefaultAccountColour[] = "#0099CC";
constexpr uint32_t kDefaultTriggerPort = 53220;

std::optional<int> inRange(const QVariant& v, int lo, int hi) {
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!v.isValid() || !ok || n < lo || n > hi) return std::nullopt;
    return n;
}

} // namespace

QVariantMap connectorInfoOf(const ConnectorFacts& f) {
    const bool account = !f.accountId.isEmpty();
    QVariantMap id;
    if (!f.userId.isEmpty()) id.insert(QStringLiteral("local_id"), f.userId.toUpper());
    if (account) id.insert(QStringLiteral("account_id"), f.accountId.toUpper());

    const std::optional<int> accountColour = inRange(f.accountColor, 1, 8);
    const std::optional<int> userColour = inRange(f.userColor, 1, 8);
    const std::optional<int> icon = inRange(f.userIcon, 1, 999);
    QVariantMap local;
    if (userColour) local.insert(QStringLiteral("color_code"), qv::config::convertColor(*userColour));
    if (icon) local.insert(QStringLiteral("icon_id"), *icon);
    const QVariantMap accountIcon{
        {QStringLiteral("color_code"), account && accountColour ? qv::config::convertColor(*accountColour)
                                                                : QString::fromLatin1(kDefaultAccountColour)},
        {QStringLiteral("icon_id"), account && icon ? *icon : 1}};

    QVariantMap address{
        {QStringLiteral("mac_address"), QString(f.macAddress).replace(QLatin1Char('-'), QLatin1Char(':'))}};
    if (f.interface == 2) {
        address.insert(QStringLiteral("ipv4_address"), f.lanAddress);
        address.insert(QStringLiteral("notification_port"),
                       QString::number(f.triggerPort.value_or(kDefaultTriggerPort)));
    }
    QVariantMap info{{QStringLiteral("version"), 1},
                     {QStringLiteral("connector_id"), id},
                     {QStringLiteral("icon_info"), QVariantMap{{QStringLiteral("account"), accountIcon},
                                                               {QStringLiteral("local"), local}}},
                     {QStringLiteral("interface"), f.interface},
                     {QStringLiteral("application_type"), 1},
                     {QStringLiteral("function_type"), 1},
                     {QStringLiteral("application_type_option"), QStringLiteral("test_application")},
                     {QStringLiteral("address_info"), address}};
    if (account && f.accountName.isValid() && !f.accountName.isNull())
        info.insert(QStringLiteral("connector_name"), f.accountName);
    if (f.deviceName.isValid() && !f.deviceName.isNull())
        info.insert(QStringLiteral("device_name"), f.deviceName);
    return {{QStringLiteral("connector_info"), info}};
}

QVariantMap connectorIdOf(const QVariantMap& connectorInfo) {
    return connectorInfo.value(QStringLiteral("connector_info"))
        .toMap()
        .value(QStringLiteral("connector_id"))
        .toMap();
}

} // namespace qv::resident::connection
