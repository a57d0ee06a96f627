/*
 * Turns the dictionary received from the quick menu into two entries of the quick menu's settings
 * file. updateNewQMSetPlist drives the work: it reads the whole file, replaces the last-connected
 * entry, extends the launch history when the choice qualifies, and writes the map back with its
 * other keys kept. The history takes its type and bundle from the freshly built last-connected
 * entry, not from the raw dictionary, so lastConnectAppInfo has to run first. Values of an
 * unexpected type are replaced by an empty string or 0, not reported.
 */
#include "Connection/QMSettings.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

namespace qv::reg {

namespace {

QString textOr(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Hands a number back as the variant it came in, so its numeric type is not changed on the way to
// the plist.
QVariant numberOr(const QVariantMap& m, const char* key, const QVariant& fallback) {
    const QVariant v = m.value(QLatin1String(key));
    return plist::variantIsNumber(v) ? v : fallback;
}

} // namespace

QString quickMenuSettingsPath() {
    return QString::fromStdString(qv::paths::preferencesDir()) + u'/' + QLatin1String(qv::kSuitePrefix) +
           QStringLiteral(".NEWQMSetting.plist");
}

QVariantMap lastConnectAppInfo(const QVariantMap& q) {
    QVariantMap out;
    const QVariant command = q.value(QStringLiteral("Application Command"));
    const bool commandIsNumber = plist::variantIsNumber(command);
    out.insert("Application Command", commandIsNumber ? command : QVariant(QString()));
    const QVariant isv = q.value(QStringLiteral("ISVInfo"));
    if (isv.typeId() == QMetaType::QVariantMap) {
        out.insert("Application Location", QString());
        out.insert("Application Name", textOr(isv.toMap(), "DisplayServiceName"));
    } else {
        const QVariant location = q.value(QStringLiteral("Application Location"));
        const QVariant name = q.value(QStringLiteral("Application Name"));
        // Location and name count as a pair: if either is not a string, both are stored empty.
        const bool both = location.typeId() == QMetaType::QString && name.typeId() == QMetaType::QString;
        out.insert("Application Location", both ? location.toString() : QString());
        out.insert("Application Name", both ? name.toString() : QString());
    }
    const QVariant type = numberOr(q, "Application Type", 0);
    out.insert("Application Type", type);
    // For type 4 the command number, as text, takes the place of the bundle: command 12 gives
    // "12". Without a numeric command the key is left out.
    if (plist::variantAsInteger(type) == 4) {
        if (commandIsNumber)
            out.insert("Application Bundle", QString::number(plist::variantAsInteger(command).value_or(0)));
    } else {
        out.insert("Application Bundle", textOr(q, "Application Bundle"));
    }
    out.insert("Application Plist Location", textOr(q, "Application Plist Location"));
    out.insert("Support Format", numberOr(q, "Support Format", 0));
    out.insert("Application Description", textOr(q, "Application Description"));
    out.insert("Application GroupIndex", numberOr(q, "Application GroupIndex", 0));
    return out;
}

// Content type 3 selects "Receipt"; 0, 5 or a negative number selects "Auto". Entries that are not
// strings are dropped. A bundle already in the list is appended again, so the list follows the
// order of launches.
QVariantMap updateAppLaunchInfo(QVariantMap appLaunchInfo, int64_t contentType, const QString& bundleID) {
    static const char* const kinds[] = {"Auto", "Document", "Card", "Receipt", "Photo"};
    const QString key = QLatin1String(contentType >= 1 && contentType <= 4 ? kinds[contentType] : kinds[0]);
    QVariantList history;
    const QVariant old = appLaunchInfo.value(key);
    if (old.typeId() == QMetaType::QVariantList || old.typeId() == QMetaType::QStringList)
        for (const QVariant& e : old.toList())
            if (e.typeId() == QMetaType::QString) history << e;
    // Makes room before appending: 15 entries become 14, then 15 again with the new one last.
    if (history.size() >= 15) history.removeFirst();
    history << bundleID;
    appLaunchInfo.insert(key, history);
    return appLaunchInfo;
}

void updateNewQMSetPlist(const QVariantMap& q) {
    const QString path = quickMenuSettingsPath();
    if (!QFileInfo::exists(path)) return;
    QVariantMap settings = plist::readPlist(path).toMap();
    const QVariantMap last = lastConnectAppInfo(q);
    settings.insert("LastConnect App Info", last);
    const QVariant isv = q.value(QStringLiteral("ISVInfo"));
    const QVariantMap isvInfo = isv.toMap();
    // A choice without service information qualifies. With it, both fields must be integers,
    // bAccountLess 0 and bCountForCreateProfile 1, so a missing field keeps the choice out of the
    // history.
    const bool remembered = isv.typeId() != QMetaType::QVariantMap ||
                            (plist::variantIsInteger(isvInfo.value("bAccountLess")) &&
                             plist::variantAsInteger(isvInfo.value("bAccountLess")) == 0 &&
                             plist::variantIsInteger(isvInfo.value("bCountForCreateProfile")) &&
                             plist::variantAsInteger(isvInfo.value("bCountForCreateProfile")) == 1);
    const int64_t type = plist::variantAsInteger(last.value("Application Type")).value_or(0);
    const QVariant appPath = q.value(QStringLiteral("ExtAppPath"));
    const QVariant mode = q.value(QStringLiteral("ScanMode"));
    // ScanMode 4 skips the file check; in the other modes ExtAppPath has to exist on disk.
    if (remembered && type != 6 && appPath.typeId() == QMetaType::QString && plist::variantIsNumber(mode) &&
        (plist::variantAsInteger(mode) == 4 || QFileInfo::exists(appPath.toString()))) {
        const int64_t kind = plist::variantAsInteger(q.value(QStringLiteral("DocType"))).value_or(0);
        settings.insert("App Launch Info",
                        updateAppLaunchInfo(settings.value("App Launch Info").toMap(), kind,
                                            last.value("Application Bundle").toString()));
    }
    plist::writePlist(path, settings, plist::Format::Xml);
}

} // namespace qv::reg
