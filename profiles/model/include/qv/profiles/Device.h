#pragma once

// The scanners registered for the user and the selected one.

#include "qv/profiles/ComSetting.h"

#include <QDateTime>

namespace qv::profiles {

struct QVDevice : BaseStruct<QVDevice> {
    QString DeviceSerialNo;
    qint64 DeviceType = 0; // a QVDeviceType code, kept as it came
    QString DeviceName;
    QDateTime CreateDate = QDateTime::currentDateTimeUtc();
    QString FirmwareVersion;
    qint64 PowerOff = 1, PowerOffTime = 240, BatteryPowerOffTime = 5;
    QList<QVProfileSimple> Profiles;
    QString CurrentProfileID, MacAddress;
    qint64 LastConnectMode = 0;
    QString Ip; // never written
    qint64 WifiDisableMode = 0, DeviceMode = 0, StartMode = 0, FirmCategory = 0, AEDevice = 0,
           SelectUserForTamarack = 0, OtherProfilesCount = 0, NPSupportSearchPDF = 0;
    QString ModelColor = QStringLiteral("00");
    qint64 SupportLongPage = 0;

    static const FieldTable& fields();
    static const QVariantMap& checkValueMap();
    static std::optional<qint64> checkValue(const QString& name, qint64 value);
    QVDevice load(const QVariantMap& dict) const;
    // Without "Ip": the address never leaves the application in a device dictionary.
    QVariantMap toDict() const;
    // Keys of the last loaded dictionary that no field reads (the daemon's own device flags),
    // carried through a save.
    QVariantMap unknownKeys;
    // Every field but Ip and WifiDisableMode; the carried keys take no part.
    friend bool operator==(const QVDevice& a, const QVDevice& b);
};

struct QVSelectDevice : BaseStruct<QVSelectDevice> {
    QString DeviceSerialNo;
    qint64 State = 3;
    static const FieldTable& fields();
    static QVSelectDevice from(const QVariantMap& dict) { return QVSelectDevice().load(dict); }
    friend bool operator==(const QVSelectDevice&, const QVSelectDevice&) = default;
};

} // namespace qv::profiles
