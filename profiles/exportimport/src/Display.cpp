// The current profile as it will be scanned, and profile templates from application templates.

#include "qv/profiles/exportimport/ProfileExportImport.h"

#include "qv/profiles/Vocabulary.h"

#include "QVLog/QVLog.h"

#include <QFileInfo>

namespace qv::profiles::exportimport {

// Combines profiles with settings that belong to an application: once for the profile about to be
// scanned, once to build a template. Both paths work on copies, pass a dictionary to a callback
// and load the answer into a fresh profile. They differ on failure: the display path falls back to
// the stored profile, while the template path returns nothing. The template's names and
// descriptions are filled in last, from the same application settings.
QVProfile ProfileExportImport::getcurrentProDisplayObject(const QVProfile& profile,
                                                          const QVDevice& selDevice) const {
    QSharedPointer<QVDisplayAppObject> app;
    // The first object with a matching command wins, and null entries are skipped. Without a match
    // app stays null, and the stored profile is returned below.
    for (const auto& a : m_engine.getDisplayAppObjects())
        if (a && a->ApplicationCommand == profile.ApplicationID) {
            app = a;
            break;
        }
    // Only application types 2 and 3 are merged, and not when the destination is 2 or 3.
    if (!app || (app->ApplicationType != 2 && app->ApplicationType != 3) || profile.Destination == 2 ||
        profile.Destination == 3)
        return profile;
    const auto& merge = m_engine.environment().mergeAppProfile;
    const auto settings = m_engine.getExtAppSettingByBundleID(app->ApplicationBundle);
    if (!merge || !settings) return profile; // shown as stored rather than as a blank profile
    // The flag is the inverse of the check: a device that fails eScanModeSupportCheck is merged
    // with english set to true.
    const bool english = !m_engine.eScanModeSupportCheck(selDevice.DeviceType);
    const auto answer =
        merge(profile.toDict(), *settings, selDevice.DeviceType, m_engine.getDeviceIsAE(), english);
    // Without this test a missing ProfileData would become an empty map, and loading that would
    // hide the stored values.
    if (!answer || answer->value(QStringLiteral("ProfileData")).typeId() != QMetaType::QVariantMap) {
        QVLOG_WARN("the application settings could not be merged into profile %s",
                   qPrintable(profile.ProfileID));
        return profile;
    }
    return QVProfile().load(answer->value(QStringLiteral("ProfileData")).toMap());
}

// Overwrites all six text fields even when Launch or Languages is missing, so earlier texts in
// templateInfo do not survive. defaultName then holds an empty string rather than no value, which
// is why the caller tests for both.
void ProfileExportImport::updateTemplateInfoFromTemplateScanning(QVTemplate& templateInfo,
                                                                 const QVariantMap& extAppSetting) {
    QString name, description;
    const QVariant launch = extAppSetting.value(QStringLiteral("Launch"));
    if (launch.typeId() == QMetaType::QVariantMap) {
        const QVariantMap l = launch.toMap();
        if (l.value(QStringLiteral("ProfileName")).typeId() == QMetaType::QString)
            name = l.value(QStringLiteral("ProfileName")).toString();
        if (l.value(QStringLiteral("ProfileDescription")).typeId() == QMetaType::QString)
            description = l.value(QStringLiteral("ProfileDescription")).toString();
    }
    QVariantMap names, descriptions;
    const QVariant languages = extAppSetting.value(QStringLiteral("Languages"));
    if (languages.typeId() == QMetaType::QVariantMap) {
        const QVariantMap all = languages.toMap();
        // Turns the map by language into one map per text. An "en" entry with only a ProfileName
        // adds "en" to names and nothing to descriptions; an entry that is not a map is skipped.
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (it.value().typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap entry = it.value().toMap();
            if (entry.contains(QStringLiteral("ProfileName")))
                names.insert(it.key(), entry.value(QStringLiteral("ProfileName")));
            if (entry.contains(QStringLiteral("ProfileDescription")))
                descriptions.insert(it.key(), entry.value(QStringLiteral("ProfileDescription")));
        }
    }
    templateInfo.defaultName = name;
    templateInfo.defaultExplanation = description;
    templateInfo.defaultShortDescription = description;
    templateInfo.TemplateName = names;
    templateInfo.Explanation = descriptions;
    templateInfo.ShortDescription = descriptions;
}

// Adjusts a copy of the template's profile to T and to its destination kind, lets
// createDefaultProfile merge in the application settings, and wraps the answer in a new template.
// Of defTemplate only the profile and, as a fallback, the icon are used.
std::optional<QVTemplate>
ProfileExportImport::createTemplateWithExtAppTemplate(qint64 T, const QVTemplate& defTemplate, qint64 appID,
                                                      const QString& appLocation,
                                                      const QVariantMap& extAppSetting) const {
    QVTemplate result;
    QVProfile working = defTemplate.Profile;
    // The template's own path acts only as a flag: if it is set, the configured root folder
    // replaces it, and if it is empty it stays empty.
    if (!working.SaveFolder.isEmpty()) {
        const auto common = m_engine.getCommonData();
        const QString root = common && !common->Folder.RootFolder.isEmpty()
                                 ? common->Folder.RootFolder
                                 : QStringLiteral("~/Documents/Quvindra Zove folder");
        working.SaveFolder = expandTilde(root);
    }
    const auto in = [T](std::initializer_list<qint64> list) {
        return std::find(list.begin(), list.end(), T) != list.end();
    };
    // For other values of T these three corrections are switched off, but only in configurations
    // with DocType 4.
    if (!in({17, 18, 19, 32, 50, 51, 52}))
        for (QVConfig& c : working.Configs)
            if (c.DocType == 4) c.AutoHosei = c.RedEyeHosei = c.FadingHosei = 0;

    const QVDestination kind = NSProfileMethods::distinguishProfileType(working);
    const auto& env = m_engine.environment();
    if (kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud) {
        // Both callbacks are optional, and a missing one leaves the template's value in place.
        for (QVConfig& c : working.Configs) {
            if (env.defaultSearchPDFLagOCRForCloud)
                c.PDFLagOcr = env.defaultSearchPDFLagOCRForCloud(c.DocType);
            if (env.defaultLagOCRForCloud) c.PaperLagOcr = env.defaultLagOCRForCloud(c.DocType);
        }
    } else {
        m_engine.setDefaultLagOcrForTemplateProfile(working);
        if (T == 30 || T == 31 || T == 32)
            for (QVConfig& c : working.Configs)
                if (c.DocType == 2) c.ButtonDefination = 2;
        const QVariant info = extAppSetting.value(QStringLiteral("Info"));
        const QVariant ifVersion = info.toMap().value(QStringLiteral("IFVersion"));
        // Only real integer types count. A text such as "19" would convert with toLongLong, yet it
        // is refused here.
        const bool integer =
            ifVersion.typeId() == QMetaType::Int || ifVersion.typeId() == QMetaType::LongLong ||
            ifVersion.typeId() == QMetaType::UInt || ifVersion.typeId() == QMetaType::ULongLong;
        if (info.typeId() == QMetaType::QVariantMap && integer && ifVersion.toLongLong() > 18) {
            const qint64 region = env.dateFormatRegionCode ? env.dateFormatRegionCode() : 0;
            // Region 2 gives 6, region 1 gives 3, and other regions or a missing callback give 0.
            // The result is written to each configuration, so 0 replaces the template's format
            // too. An IFVersion of 18 or less never gets here.
            const qint64 format = region == 2 ? 6 : region == 1 ? 3 : 0;
            for (QVConfig& c : working.Configs)
                c.TypFNDateFormat = format;
        }
    }

    const QString language = extAppLanguageCode(m_engine.getLocalLanguage());
    const auto made = m_env.createDefaultProfile(working.toDict(), extAppSetting, language, T);
    if (!made) return std::nullopt; // no template rather than a blank one

    QVProfile profile = QVProfile().load(*made);
    // Only the last suffix is dropped, so "Foo.Bar.app" gives "Foo.Bar".
    const QString fileName = QFileInfo(appLocation).completeBaseName();
    if (profile.SettingName.trimmed().isEmpty()) profile.SettingName = fileName;
    if (profile.ProfileIcon.isEmpty())
        profile.ProfileIcon = NSProfileMethods::getTemplateIcon(defTemplate.Icon);
    result.Icon = profile.ProfileIcon;
    // Must follow the load above, which replaces the whole profile with the callback's answer.
    profile.ApplicationID = appID;
    result.Profile = profile;
    result.TemplateID = 100;
    updateTemplateInfoFromTemplateScanning(result, extAppSetting);
    // Has to come after the call above, which sets defaultName from Launch and may leave it blank.
    if (!result.defaultName || result.defaultName->trimmed().isEmpty()) result.defaultName = fileName;
    return result;
}

} // namespace qv::profiles::exportimport
