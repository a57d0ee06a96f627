/*
 * Binds device records to dictionary keys, supplies the permitted values for some of their
 * numbers, and defines when two devices count as equal. Loading and writing keep keys that no
 * field claims, but the Ip entry is dropped on output. The table in allowed() serves both
 * checkValueMap and checkValue, so the two can't disagree.
 */
#include "qv/profiles/Device.h"

namespace qv::profiles {

#define QV_FIELD(R, name) field<&R::name>(#name)

const QVDevice::FieldTable& QVDevice::fields() {
    using R = QVDevice;
    static const FieldTable t{
        QV_FIELD(R, DeviceSerialNo),
        QV_FIELD(R, DeviceType),
        QV_FIELD(R, DeviceName),
        QV_FIELD(R, CreateDate),
        QV_FIELD(R, FirmwareVersion),
        QV_FIELD(R, PowerOff),
        QV_FIELD(R, PowerOffTime),
        QV_FIELD(R, BatteryPowerOffTime),
        QV_FIELD(R, Profiles),
        field<&R::CurrentProfileID>("CurrentProfileID", "Current Profile ID"),
        QV_FIELD(R, MacAddress),
        QV_FIELD(R, LastConnectMode),
        QV_FIELD(R, Ip),
        QV_FIELD(R, WifiDisableMode),
        QV_FIELD(R, DeviceMode),
        QV_FIELD(R, StartMode),
        QV_FIELD(R, FirmCategory),
        QV_FIELD(R, AEDevice),
        QV_FIELD(R, SelectUserForTamarack),
        QV_FIELD(R, OtherProfilesCount),
        QV_FIELD(R, NPSupportSearchPDF),
        QV_FIELD(R, ModelColor),
        QV_FIELD(R, SupportLongPage),
    };
    return t;
}

const QVSelectDevice::FieldTable& QVSelectDevice::fields() {
    using R = QVSelectDevice;
    static const FieldTable t{QV_FIELD(R, DeviceSerialNo), QV_FIELD(R, State)};
    return t;
}

#undef QV_FIELD

namespace {

// Permitted numbers for one setting. They are listed one by one because sets such as 0, 1, 3, 5,
// 10, 15, 60 have gaps that a range would let through.
struct AllowedValues {
    const char* name;
    QList<qint64> values;
    qint64 fallback;
};

const QList<AllowedValues>& allowed() {
    // The fallback must be one of the listed values, as it is in each row, or a replaced value
    // would fail the next check.
    static const QList<AllowedValues> table{
        {"PowerOff", {0, 1}, 1},
        {"PowerOffTime", {0, 60, 120, 240, 480, 20}, 240},
        {"BatteryPowerOffTime", {0, 1, 3, 5, 10, 15, 60}, 5},
        {"FirmCategory", {0, 1}, 0},
    };
    return table;
}

} // namespace

const QVariantMap& QVDevice::checkValueMap() {
    static const QVariantMap map = [] {
        QVariantMap m;
        for (const AllowedValues& a : allowed()) {
            QVariantList values;
            // Keeps the table's order, so PowerOffTime ends with 20 after 480; users of the list
            // shouldn't expect it sorted.
            for (qint64 v : a.values)
                values.append(QVariant::fromValue(v));
            m.insert(QString::fromLatin1(a.name),
                     QVariantMap{{"values", values}, {"default", QVariant::fromValue(a.fallback)}});
        }
        return m;
    }();
    return map;
}

std::optional<qint64> QVDevice::checkValue(const QString& name, qint64 value) {
    // PowerOffTime 30 isn't listed and gives 240, while 20 gives nullopt. Names without a row give
    // nullopt too.
    for (const AllowedValues& a : allowed())
        if (name == QLatin1String(a.name))
            return a.values.contains(value) ? std::nullopt : std::optional(a.fallback);
    return std::nullopt;
}

QVDevice QVDevice::load(const QVariantMap& dict) const {
    static const std::map<QString, MemberLoader> members{{"Profiles", memberListLoader(QVProfileSimple())}};
    QVDevice copy = loadWithMembers(*this, dict, members);
    // Keys from an earlier load are replaced, not added to.
    copy.unknownKeys = keysOutsideFields<QVDevice>(dict);
    return copy;
}

QVariantMap QVDevice::toDict() const {
    QVariantMap d = writtenOver(unknownKeys, _toDict());
    // Removed after the merge, so no Ip entry from either source remains.
    d.remove(QStringLiteral("Ip"));
    return d;
}

bool operator==(const QVDevice& a, const QVDevice& b) {
    for (const Field<QVDevice>& f : QVDevice::fields()) {
        const QLatin1String name(f.name);
        // A device that only changed its address or its WifiDisableMode still compares equal, so
        // this operator can't detect such changes.
        if (name == QLatin1String("Ip") || name == QLatin1String("WifiDisableMode")) continue;
        if (f.dictValue(a) != f.dictValue(b)) return false;
    }
    return true;
}

} // namespace qv::profiles
