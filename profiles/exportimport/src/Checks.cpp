// Making a profile fit for a target scanner before it is added there.

#include "qv/profiles/exportimport/ProfileExportImport.h"

#include "qv/profiles/Lookups.h"
#include "qv/profiles/TextCuts.h"

#include "QVLog/QVLog.h"

#include <QFileInfo>
#include <QLocale>
#include <QUuid>
#include <QVersionNumber>

namespace qv::profiles::exportimport {

namespace {

// An archive's version is lower than `threshold` (numeric order: "3.10.0" is not below "3.4.0").
bool versionBelow(const std::optional<QString>& version, const char* threshold) {
    // A missing or empty version counts as not below, so steps meant for old archives are skipped.
    // Text without leading digits parses to an empty number and does count as below, as does "3.4"
    // against "3.4.0", because fewer segments sort first.
    if (!version || version->isEmpty()) return false;
    return QVersionNumber::fromString(version->trimmed()) <
           QVersionNumber::fromString(QLatin1String(threshold));
}

// The configuration in force for document types 1 to 4.
QVConfig* configInForce(QVProfile& profile) {
    // DocType counts from 1 and the list from 0, so type 3 gives Configs[2]. Type 0 or a list that
    // is too short gives null, which callers must test; the pointer goes into profile.Configs and
    // holds only until that list is changed.
    const qint64 index = profile.DocType - 1;
    if (profile.DocType < 1 || index >= profile.Configs.size()) return nullptr;
    return &profile.Configs[index];
}

// Callers must pass 1001 to 1016: the table has 16 entries and no range check of its own. For
// example, 1004 reads map[3] and gives 2.
qint64 receiptLanguage(qint64 id) {
    static const qint64 map[] = {10, 10, 12, 2, 12, 11, 13, 16, 10, 4, 14, 3, 10, 10, 1, 15};
    return map[id - 1001];
}

QString newProfileID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-').toUpper();
}

QString regionCode(const NSProfileMethods& engine) {
    if (engine.environment().regionCode) return engine.environment().regionCode();
    return QLocale::territoryToCode(QLocale().territory());
}

// Rule E of the long-page check.
void longPageRuleE(QVProfile& profile) {
    if (const QVConfig* config = configInForce(profile);
        config && config->Resolutions != 4 && profile.ContinueScan == 2)
        profile.LongPageSizeScan = 1;
}
// Rule R: by the receipt configuration.
void longPageRuleR(QVProfile& profile) {
    if (profile.Configs.size() < 3) return;
    // Unlike rule E, which can only raise the value to 1, this writes in both cases and so
    // overwrites what the profile held.
    profile.LongPageSizeScan = profile.Configs[2].Resolutions == 4 ? 0 : 1;
}

} // namespace

// Collects the names already used by the current user, cloud profiles against those of destination
// 2 or 3 and others by UserID, then tries numbered suffixes until one is free. It always adds a
// suffix, so call it only once a clash is known. For a local profile without common state the set
// stays empty and "_(1)" wins.
QString ProfileExportImport::updateProfileName(const QList<QVProfile>& existing,
                                               const QVProfile& profile) const {
    const bool cloud =
        NSProfileMethods::distinguishProfileType(profile) == QVDestination::Destination_Service;
    const auto common = stateCommon();
    QSet<QString> taken;
    for (const QVProfile& p : existing) {
        if (cloud) {
            if ((p.Destination == 2 || p.Destination == 3) && isMine(p.UserID, p.Destination, common))
                taken.insert(p.SettingName);
        } else if (common && p.UserID == common->UserID) {
            taken.insert(p.SettingName);
        }
    }
    const QString base = profile.SettingName;
    for (int counter = 1;; ++counter) {
        const QString suffix = QString::asprintf("_(%d)", counter);
        QString candidate = base + suffix;
        // The limit of 32 includes the whole suffix: a 30-character name with "_(1)" would be 34,
        // so the base is cut to 28, and with "_(10)" to 27. Keeping the number uncut makes the
        // candidates differ, which ends the loop.
        if (candidate.size() > 32)
            candidate = substringToIndexEnsureCharacterIntegrity(base, int(32 - suffix.size())) + suffix;
        if (!taken.contains(candidate)) return candidate;
    }
}

QString ProfileExportImport::saveFolderCheckAndRest(const QVProfile& profile, bool& isSyncFolder) const {
    // A folder that can be used is kept, with "~" standing for this user's home folder.
    const QString expanded = expandTilde(profile.SaveFolder);
    const QFileInfo folder(expanded);
    if (!profile.SaveFolder.isEmpty() && folder.isDir() && folder.isReadable() && folder.isWritable())
        return expanded;
    const qint64 app = profile.ApplicationID;
    // These applications use their sync folder if the engine knows one; otherwise they fall
    // through to the root folder. The flag is only ever set to true here, so the caller must clear
    // it before each profile.
    if (app == 300 || app == 302 || app == 303 || app == 306)
        if (const auto sync = m_engine.getSyncFolderPath(app)) {
            isSyncFolder = true;
            return *sync;
        }
    const auto common = m_engine.getCommonData();
    const QString root = common && !common->Folder.RootFolder.isEmpty()
                             ? common->Folder.RootFolder
                             : QStringLiteral("~/Documents/Quvindra Zove folder");
    return expandTilde(root);
}

// Changes the profile in place, and the order of steps matters: page size is settled before paper
// tilt reads PageSizeCode, and UseAISettings before the last pass over TextOCRMethod. Without
// common settings it returns early and the profile keeps everything, its old id included.
void ProfileExportImport::profileInfoCheckAndReset(const QVDevice& target, qint64 srcDeviceType, qint64 srcAE,
                                                   const QList<QVProfile>& existing, QVProfile& profile,
                                                   const std::optional<QVComSetting>& commonSetting,
                                                   bool& isSyncFolder,
                                                   const std::optional<QString>& dazuVersion) const {
    // 1. Common settings.
    const std::optional<QVComSetting> common = commonSetting ? commonSetting : stateCommon();
    if (!common) return;
    const qint64 t = target.DeviceType;

    // 2-3. Owner fields.
    if (NSProfileMethods::distinguishProfileType(profile) == QVDestination::Destination_Service) {
        const auto stateData = stateCommon();
        if ((target.DeviceMode == 2 || target.DeviceMode == 3) && stateData) {
            profile.UserName = stateData->UserName;
            profile.UserColor = t == 51 ? stateData->AccountColor : stateData->UserColor;
        } else if (const auto cloud = m_env.cloudInfo()) {
            const QVariant name = cloud->value(QStringLiteral("UserName"));
            const QVariant color = cloud->value(QStringLiteral("UserColor"));
            if (name.typeId() == QMetaType::QString && color.isValid() && color.canConvert<qint64>()) {
                profile.UserName = name.toString();
                profile.UserColor = color.toLongLong();
            }
        }
        if ((srcDeviceType == 17 || srcDeviceType == 19) && t == 51 && profile.ContinueScan == 2 &&
            profile.PageSizeCode == 0)
            profile.DocumentUnite = 1;
        if (target.AEDevice == 0 && profile.ProfileIcon == QLatin1String("093"))
            profile.ProfileIcon = QStringLiteral("001");
    } else {
        profile.UserID = common->UserID;
        profile.UserName = common->UserName;
        profile.UserColor = common->UserColor;
    }

    // 4. Name clash.
    const bool cloud =
        NSProfileMethods::distinguishProfileType(profile) == QVDestination::Destination_Service;
    const auto stateData = stateCommon();
    const bool clash = cloud ? nameExistForCloud(existing, profile.SettingName, std::nullopt,
                                                 [&](const QString& user, qint64 destination) {
                                                     return isMine(user, destination, stateData);
                                                 })
                             : nameExist(existing, profile.SettingName, std::nullopt, stateData);
    if (clash) profile.SettingName = updateProfileName(existing, profile);

    // 5-6. Id and save folder.
    profile.ProfileID = newProfileID();
    profile.SaveFolder = saveFolderCheckAndRest(profile, isSyncFolder);

    // 7. Custom page size.
    if (profile.CustomPagesize) {
        CustomPagesizeInfo info;
        const QVPageSize old = *profile.CustomPagesize;
        if (m_engine.customPagesizeInfoCheckAndSet(t, info, old, true) != 0) {
            const QString unit = m_engine.localString(old.Unit == 0 ? QStringLiteral("IDS_PAGESIZEUNIT_INCH")
                                                                    : QStringLiteral("IDS_PAGESIZEUNIT_MM"));
            QVLOG_WARN("CustomPagesize is changed! old width: %s old height: %s unit: %s",
                       qPrintable(QString::number(old.Width)), qPrintable(QString::number(old.Height)),
                       qPrintable(unit));
            profile.CustomPagesize.reset();
            // Code 99 goes with the removed custom size, so it falls back to 0. Paper tilt then
            // sees 0: for an archive older than 3.4.0 on device type 51, PaperTiltCorrection
            // becomes 1.
            if (profile.PageSizeCode == 99) profile.PageSizeCode = 0;
        }
    }

    // 8. Paper tilt.
    if (versionBelow(dazuVersion, "3.4.0") && (t == 51 || t == 52))
        profile.PaperTiltCorrection = profile.PageSizeCode == 0 ? 1 : 0;

    // 9. Long pages.
    if (t == 51) {
        if (target.AEDevice == 1 && profile.DocType == 3) {
            const bool old = versionBelow(dazuVersion, "3.5.0");
            const bool newSource =
                srcDeviceType == 51 || srcDeviceType == 52 || (srcDeviceType == 19 && srcAE == 1);
            // Rule R is skipped only for a newer source whose version is not below 3.5.0. Source
            // type 19 with srcAE 0 is no such source, so its value is recomputed. Rule E then
            // matters only when R was skipped, since R already gives 1 for Resolutions other than
            // 4.
            if (old || !newSource) longPageRuleR(profile);
            longPageRuleE(profile);
        } else if (profile.DocType != 0) {
            longPageRuleE(profile);
        } else {
            bool veryHigh = false;
            for (const QVConfig& c : profile.Configs)
                veryHigh = veryHigh || c.Resolutions == 4;
            if (!veryHigh && profile.ContinueScan == 2) profile.LongPageSizeScan = 1;
        }
    }

    // 10. AI settings.
    if (!m_engine.isShowAIControl() && profile.UseAISettings == 1) {
        profile.UseAISettings = 0;
        if (profile.DocType == 0) {
            for (qsizetype i = 0; i < std::min<qsizetype>(3, profile.Configs.size()); ++i)
                if (profile.Configs[i].TextOCRMethod == 2) profile.Configs[i].TextOCRMethod = 1;
        } else if (profile.DocType != 4) {
            if (QVConfig* c = configInForce(profile); c && c->TextOCRMethod == 2) c->TextOCRMethod = 1;
        }
    }
    // Must follow the block above, which may have just cleared the flag: a method of 2 then goes
    // to 1 there and to 3 here.
    if (profile.UseAISettings == 0)
        for (QVConfig& c : profile.Configs)
            if (c.TextOCRMethod == 1) c.TextOCRMethod = 3;

    // 11. Unit layout.
    if (versionBelow(dazuVersion, "4.0.0")) {
        profile.FixedPositionUnite = 0;
        profile.DocumentUnitePosition = 2;
    }

    // 12. OCR languages.
    if (!cloud) {
        for (QVConfig& c : profile.Configs) {
            const qint64 value = c.PaperLagOcr;
            if (value == 99 || value == 1000 || value == 9999) continue;
            qint64 id = value;
            // The mapped id serves the lookup only: a receipt code 1004 is looked up as 2 but
            // stays stored as 1004 when known.
            if (c.DocType == 3 && value >= 1001 && value <= 1016) id = receiptLanguage(value);
            // The range is tested before the cast, since a larger number would otherwise turn into
            // some other id, and the callback is tested before it is called. With no callback, a
            // looked-up language counts as unknown and is replaced.
            const bool known = id >= std::numeric_limits<int>::min() &&
                               id <= std::numeric_limits<int>::max() &&
                               m_engine.environment().languageInfoWithID &&
                               m_engine.environment().languageInfoWithID(int(id)).has_value();
            if (known) continue;
            QVLOG_WARN("PaperLagOcr And PDFLagOcr is changed! old value: %s",
                       qPrintable(QString::number(value)));
            // An unknown paper language resets both fields, so PDFLagOcr loses its own value too.
            c.PaperLagOcr = c.PDFLagOcr = m_engine.getDefaultLagOCR(c.DocType);
        }
    }
}

// A shorter check than the one above: owner, name, long pages, per-configuration limits of the
// device and a new id. Save folder, page size and OCR languages are not touched.
void ProfileExportImport::profileInfoCheckAndResetForNP(
    const QVDevice& target, const QList<QVProfile>& existing, QVProfile& profile,
    const std::optional<QVComSetting>& commonSetting) const {
    const std::optional<QVComSetting> common = commonSetting ? commonSetting : stateCommon();
    if (!common) return;
    profile.UserID = common->UserID;
    profile.UserName = common->UserName;
    profile.UserColor = common->UserColor;

    const auto stateData = stateCommon();
    if (nameExist(existing, profile.SettingName, std::nullopt, stateData))
        profile.SettingName = updateProfileName(existing, profile);

    const qint64 t = target.DeviceType;
    if (t == 51) longPageRuleE(profile); // a profile without its configuration in force keeps its value
    const QString region = regionCode(m_engine);
    // Some fields set in this loop belong to the profile, so one matching configuration changes
    // them for all, and a profile without configurations keeps them.
    for (QVConfig& c : profile.Configs) {
        if (t == 19) {
            // Firmware codes such as "0R00" are compared after trimming and upper-casing.
            const QString firmware = m_engine.getDeviceFirmwareVersion().trimmed().toUpper();
            // This is a plain text comparison, character by character: "0A00" is below "0R00", and
            // so is an empty answer, which clears both settings.
            if (firmware < QLatin1String("0R00")) {
                c.EScanMode = 0;
                c.ReduceBleedThrough = 0;
            } else if (c.EScanMode == 1 && region != QLatin1String("JP")) {
                c.EScanMode = 0;
            }
            if ((c.ButtonDefination == 1 || c.ButtonDefination == 2) && c.MukiHosei == 1) c.MukiHosei = 0;
            if (profile.ReduceStraightLine == 1) profile.ReduceStraightLine = 0;
        } else if (t == 51 && c.EScanMode == 1) {
            // In region JP the mode stays on and two profile settings are adapted to it; elsewhere
            // the mode itself is turned off.
            if (region == QLatin1String("JP")) {
                profile.ReduceStraightLine = 0;
                profile.CSProcessMode = 2;
            } else {
                c.EScanMode = 0;
            }
        }
    }
    profile.ProfileID = newProfileID();
}

} // namespace qv::profiles::exportimport
