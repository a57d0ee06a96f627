#include "sendto/handoff/HandOffTypes.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/strings/LocalizedString.h"

namespace qv::sendto::handoff {

namespace {

const HandOffIdentity kIdentities[] = {
    {"HandOffOneNote", "OneNote", "OneNote", HandOffAppBundle::oneNote},
    {"HandOffTeams", "Microsoft Teams", "MicrosoftTeams", HandOffAppBundle::teams},
    {"HandOffSharePointOnline", "SharePoint Online", "SharePointOnline", HandOffAppBundle::sharePointOnline},
    {"HandOffNotion", "Notion", "Notion", HandOffAppBundle::notion},
    {"HandOffApp", "App", "App", HandOffAppBundle::anyApplication},
};

} // namespace

std::optional<QVDragFilesType> dragFilesTypeFromRaw(int raw) {
    if (raw < 0 || raw > 7) return std::nullopt;
    return QVDragFilesType(raw);
}

std::optional<HandOffAppBundle> handOffAppBundleFromRaw(int raw) {
    switch (raw) {
    case 407:
    case 409:
    case 410:
    case 411:
    case 412:
        return HandOffAppBundle(raw);
    default:
        return std::nullopt;
    }
}

const HandOffIdentity* identityForProgram(const QString& program) {
    for (const HandOffIdentity& i : kIdentities)
        if (program == QLatin1String(i.program)) return &i;
    return nullptr;
}

const HandOffIdentity* identityForAppName(const QString& appName) {
    for (const HandOffIdentity& i : kIdentities)
        if (appName == QLatin1String(i.appName)) return &i;
    return nullptr;
}

const HandOffIdentity* identities(int* count) {
    if (count) *count = int(std::size(kIdentities));
    return kIdentities;
}

QString bundleIdentifierOf(const HandOffIdentity& identity) {
    return QString::fromLatin1(kSuitePrefix) + u'.' + QLatin1String(identity.program);
}

QString getLocalString(const QString& key) {
    return strings::localizedString(key);
}

QString titleOf(const HandOffIdentity& identity) {
    if (identity.bundle == HandOffAppBundle::anyApplication)
        return getLocalString(QStringLiteral("HandOffAPPIDS_NAME"));
    return getLocalString(QStringLiteral("HandOff/IDS_TITLE"))
        .arg(getLocalString(QStringLiteral("HandOff/") + QLatin1String(identity.appName)));
}

} // namespace qv::sendto::handoff
