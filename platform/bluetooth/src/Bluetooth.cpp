/*
 * Asks BlueZ for its managed objects in one blocking D-Bus call and walks the nested reply for an
 * adapter's Powered property. A failed call or a reply of another shape gives nullopt, which
 * callers must keep apart from false, an adapter that is switched off.
 */
#include "qv/bluetooth/Bluetooth.h"

#include "qv/LogSink.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace qv::bluetooth {

std::optional<bool> adapterPowered() {
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.bluez"), QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        QV_PLATFORM_LOG_NOTICE("The Bluetooth daemon gave no adapter list: %s",
                               qUtf8Printable(reply.errorMessage()));
        return std::nullopt;
    }
    const QVariant first = reply.arguments().constFirst();
    if (!first.canConvert<QDBusArgument>()) return std::nullopt;
    const QDBusArgument objects = first.value<QDBusArgument>();
    // The walk below relies on this exact shape: object path, then interface name, then property
    // name to variant.
    if (objects.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return std::nullopt;
    std::optional<bool> powered;
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QString interface;
            QVariantMap properties;
            objects >> interface >> properties;
            objects.endMapEntry();
            const QVariant value = properties.value(QStringLiteral("Powered"));
            // The first adapter with a boolean Powered decides: true followed by false gives true.
            // The walk still goes on, so that every opened map and entry is closed in turn.
            if (!powered && interface == QLatin1String("org.bluez.Adapter1") &&
                value.typeId() == QMetaType::Bool)
                powered = value.toBool();
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    return powered;
}

} // namespace qv::bluetooth
