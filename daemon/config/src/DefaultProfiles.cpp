// Ready-made profiles for a device type: read from the maker, custom-install or bundled file,
// filled with every missing value and filtered by region and AE state.

#include "QVMonitorConfigController.h"

#include "DaemonBundle.h"
#include "TextTruncation.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <unistd.h>

namespace qv::config {

namespace {

constexpr char kBundleDefaultSetting[] = "DefaultSetting.plist";
constexpr int kSettingNameLimit = 32;
constexpr int kExplanationLimit = 1000;
constexpr int kLabelCount = 10;
// First length that is refused: a folder path of 180 UTF-16 units is kept, one of 181 is not.
constexpr int kSaveFolderLimit = 181;
constexpr char kAccountingProfileName[] = "QuickBooks Online";

bool tamarackPair(int t) {
    return t == 51 || t == 52;
}

// Entries that are not dictionaries are dropped, and a value that does not convert to a list gives
// an empty result, so callers need to test only for emptiness.
QVariantList profilesOf(const QVariant& value) {
    QVariantList out;
    for (const QVariant& p : value.toList())
        if (p.typeId() == QMetaType::QVariantMap) out.append(p);
    return out;
}

// A profile without a readable template ID gets -1, which matches none of the IDs tested below.
qint64 templateOf(const QVariantMap& p) {
    return storedInteger(p.value(pkey(kPcTemplateID))).value_or(-1);
}

// Expands a lone "~" or a leading "~/" only: "~/Scans" becomes the home path plus "/Scans", while
// "~other/Scans" is returned unchanged.
QString expandHome(const QString& path) {
    if (path == QLatin1String("~")) return QDir::homePath();
    if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

// Tries the maker file, then the custom file, then the bundled one, and stops at the first that
// yields a profile. With onlyBundle the first two are skipped. The device filter runs after that
// choice, so when it removes everything the result is empty and no further file is tried.
QVariantList QVMonitorConfigController::getDefaultProfilesFromFile(int deviceType, bool* byProfileMaker,
                                                                   bool onlyBundle) const {
    QVariantList profiles;
    if (byProfileMaker) *byProfileMaker = false;
    if (!onlyBundle) {
        const QString maker = m_env.makerDefaultSettingPath();
        if (!maker.isEmpty()) {
            // The maker file is a dictionary holding the list under a key; the other two files
            // have the list at their root.
            profiles =
                profilesOf(qv::plist::readPlist(maker).toMap().value(QString::fromLatin1(key::kProfiles)));
            // Set before the device filter, so it can be true even when the returned list is
            // empty.
            if (byProfileMaker) *byProfileMaker = !profiles.isEmpty();
        }
        const QString custom = m_env.customDefaultSettingPath();
        if (profiles.isEmpty() && !custom.isEmpty()) profiles = profilesOf(qv::plist::readPlist(custom));
    }
    const bool readAny = !profiles.isEmpty();
    if (profiles.isEmpty())
        profiles = profilesOf(qv::plist::readPlist(daemonResourcePath(str(kBundleDefaultSetting))));
    if (!readAny && profiles.isEmpty()) QVLOG_WARN("read DefaultSetting.plist failed.");
    // Walks backwards so that removeAt does not shift the entries still to be visited.
    for (qsizetype i = profiles.size() - 1; i >= 0; --i) {
        const QVariant support = profiles.at(i).toMap().value(QString::fromLatin1(key::kSupportDevice));
        // A profile without a device list is offered to every device, while an empty list matches
        // none. With [51, 52], a device of type 40 loses the profile.
        if (support.typeId() != QMetaType::QVariantList) continue;
        bool offered = false;
        for (const QVariant& t : support.toList())
            offered = offered || storedInteger(t) == deviceType;
        if (!offered) profiles.removeAt(i);
    }
    return profiles;
}

QVariantList QVMonitorConfigController::getDefaultProfiles(int deviceType, bool* byProfileMaker,
                                                           bool onlyBundle) {
    // A local flag, because the fill below needs the answer even when the caller passes no
    // pointer.
    bool maker = false;
    QVariantList profiles = getDefaultProfilesFromFile(deviceType, &maker, onlyBundle);
    if (byProfileMaker) *byProfileMaker = maker;
    if (profiles.isEmpty()) return profiles;
    setValidateUserColor();
    for (QVariant& p : profiles)
        p = fillDefaultProfile(p.toMap(), deviceType, maker);
    return profiles;
}

// Replaces a dictionary of texts by language with the single text for the local language, or else
// the English one. With neither, the key is removed, so later steps treat it as missing. A value
// that is not a dictionary is left as it is.
void QVMonitorConfigController::setKeyValueByLocalLanguage(QVariantMap& profile, const QString& k) {
    if (profile.isEmpty() || k.isEmpty()) {
        QVLOG_WARN("dictProfile or keyName is nil.");
        return;
    }
    const auto it = profile.find(k);
    if (it == profile.end() || it->typeId() != QMetaType::QVariantMap) return;
    // A separate copy, so the entry can be overwritten while the texts are still being looked up.
    const QVariantMap byLanguage = it->toMap();
    const QString language = getLocalLanguageForDefaultSetting();
    if (byLanguage.contains(language))
        *it = byLanguage.value(language);
    else if (byLanguage.contains(QStringLiteral("English")))
        *it = byLanguage.value(QStringLiteral("English"));
    else
        profile.erase(it);
}

// Builds a complete profile in stages: localized texts, limits for maker profiles (m), each
// config's keys, then the profile's common keys. Later stages read values that earlier ones
// changed, so the order matters. The source is not modified, and an empty source gives an empty
// map.
QVariantMap QVMonitorConfigController::fillDefaultProfile(const QVariantMap& source, int t, bool m) {
    if (source.isEmpty()) return {};
    QVariantMap p = source;
    p.remove(QString::fromLatin1(key::kSupportDevice));
    const qint64 n = storedInteger(source.value(pkey(kPcNotRegisterToDazu))).value_or(0);
    const bool ae = m_env.isAEDevice() || m_env.isAETamarackDevice();
    // Has to precede the maker block, which reads the name and explanation as strings and the
    // labels as a list; a dictionary of languages would convert to nothing there.
    for (int index : {kPcSettingName, kPcExplanation, kPcLabels})
        setKeyValueByLocalLanguage(p, pkey(index));

    if (m) {
        const QString name = p.value(pkey(kPcSettingName)).toString();
        // "New Profile" is used only when the key is absent; a name that is present but empty goes
        // through the truncation instead.
        p.insert(pkey(kPcSettingName),
                 name.isEmpty() && !p.contains(pkey(kPcSettingName))
                     ? QStringLiteral("New Profile")
                     : substringToIndexEnsureCharacterIntegrity(name, kSettingNameLimit));
        if (p.contains(pkey(kPcExplanation)))
            p.insert(pkey(kPcExplanation), substringToIndexEnsureCharacterIntegrity(
                                               p.value(pkey(kPcExplanation)).toString(), kExplanationLimit));
        if (p.contains(pkey(kPcLabels))) {
            QVariantList labels;
            for (const QVariant& l : p.value(pkey(kPcLabels)).toList().mid(0, kLabelCount))
                labels << substringToIndexEnsureCharacterIntegrity(l.toString(), kSettingNameLimit);
            p.insert(pkey(kPcLabels), labels);
        }
        // Without AE, applications 401 and 402 fall back to 0 and icons 93 and 94 to "001". The
        // icon is compared both as a number and as zero-padded text.
        if (!ae) {
            const auto app = storedInteger(p.value(pkey(kPcApplicationID)));
            if (app == 401 || app == 402) p.insert(pkey(kPcApplicationID), 0);
            const auto icon = storedInteger(p.value(pkey(kPcProfileIcon)));
            if (icon == 93 || icon == 94 || p.value(pkey(kPcProfileIcon)) == QLatin1String("093") ||
                p.value(pkey(kPcProfileIcon)) == QLatin1String("094"))
                p.insert(pkey(kPcProfileIcon), QStringLiteral("001"));
            if (!tamarackPair(t)) p.insert(pkey(kPcLongPageSizeScan), 0);
        }
        // Done before app is read below, so a maker profile with 9999 also meets the test for
        // 10000 in the button case.
        if (storedInteger(p.value(pkey(kPcApplicationID))) == 9999) p.insert(pkey(kPcApplicationID), 10000);
        // For types 51 and 52, long page scanning is switched off when the profile passes the
        // excellent resolution check.
        if (tamarackPair(t) && storedInteger(p.value(pkey(kPcLongPageSizeScan))) == 1 &&
            isResolutionBeExcellent(p))
            p.insert(pkey(kPcLongPageSizeScan), 0);
    }

    const qint64 destination = storedInteger(p.value(pkey(kPcDestination))).value_or(0);
    const qint64 app = storedInteger(p.value(pkey(kPcApplicationID))).value_or(0);
    QVariantList configs = mapsOf(p);
    for (QVariant& c : configs) {
        QVariantMap config = c.toMap();
        const int d = int(storedInteger(config.value(fkey(kPfDocType))).value_or(0));
        // Settled before the key loop, because the scan mode is an input to each default looked up
        // for this config.
        if (!config.contains(fkey(kPfEScanMode))) config.insert(fkey(kPfEScanMode), 0);
        const bool e = storedInteger(config.value(fkey(kPfEScanMode))) == 1;
        auto def = [&](int index) { return getProfileDefaultValue(index, d, e); };
        // Keeps a value that is already present, and leaves the key absent when there is no valid
        // default for it.
        auto ifMissing = [&](int index) {
            if (!config.contains(fkey(index))) {
                const QVariant v = def(index);
                if (v.isValid()) config.insert(fkey(index), v);
            }
        };
        // Keys are handled in index order, so a case that reads another key sees its filled value
        // only if that key has a lower index.
        for (int index = 0; index < kProfileKeyCount; ++index) {
            const QString k = fkey(index);
            switch (index) {
            case kPfButtonDefination:
                // Types 30 to 40 and those above 169 get 2 whatever the file says. Types 51 and 52
                // get 1 for photos sent to application 10000; otherwise a present value stays.
                if ((t >= 30 && t <= 40) || t > 169)
                    config.insert(k, 2);
                else if (tamarackPair(t) && app == 10000 && d == kDocPhoto)
                    config.insert(k, 1);
                else
                    ifMissing(index);
                break;
            case kPfFileNameHead: {
                if (!m) {
                    config.insert(k, def(index));
                    break;
                }
                // The file name head must be a dictionary with the local language. Unlike the
                // profile name, it has no English fallback: a plain string or a missing language
                // gives the default.
                const QVariantMap head = config.value(k).toMap();
                const QString language = getLocalLanguageForDefaultSetting();
                if (config.value(k).typeId() != QMetaType::QVariantMap || !head.contains(language)) {
                    config.insert(k, def(index));
                    break;
                }
                QString text = head.value(language).toString();
                // When n is 1, the index digits are deducted from 251: 6 digits in use leave 245,
                // and with the digits setting off 4 are assumed, leaving 247. qMax keeps the limit
                // from going negative. Otherwise the limit is 64.
                if (n == 1) {
                    const bool useDigits =
                        storedInteger(config.value(fkey(kPfUseFileIndexDigits))).value_or(0) != 0;
                    const qint64 digits =
                        useDigits ? storedInteger(config.value(fkey(kPfFileIndexDigits))).value_or(4) : 4;
                    text = substringDToIndexEnsureCharacterIntegrity(text, qMax<qint64>(0, 251 - digits));
                } else {
                    text = substringToIndexEnsureCharacterIntegrity(text, 64);
                }
                config.insert(k, text);
                break;
            }
            case kPfSkipBlankPage:
                if (t == 40)
                    config.insert(k, 0);
                else
                    ifMissing(index);
                break;
            case kPfTypFNUseItem:
                if (m && d == kDocReceipt && !ae) {
                    const QVariantMap receipt =
                        config.value(k).toMap().value(QStringLiteral("Receipt")).toMap();
                    // One of these items switched on replaces the whole value with the default,
                    // not just its Receipt part. The break leaves only the inner loop.
                    for (const char* item : {"RefNO", "Terms", "DueDate"})
                        if (storedInteger(receipt.value(str(item))).value_or(0) != 0) {
                            config.insert(k, def(index));
                            break;
                        }
                }
                break;
            case kPfTypFNDateFormat:
                config.insert(k, def(index));
                break;
            case kPfUseFileIndexDigits:
                if (config.contains(k)) break;
                // Applies only when the key is absent: a maker profile with n at 1 and naming
                // method 2 gets 0, others get the default.
                if (m && n == 1 && storedInteger(config.value(fkey(kPfFileNamingMethod))) == 2)
                    config.insert(k, 0);
                else
                    ifMissing(index);
                break;
            case kPfTypFNCustomFormat:
                // For cards and receipts an empty format counts as missing; other document types
                // keep an empty string that is present.
                if ((d == kDocCard || d == kDocReceipt) && config.value(k).toString().isEmpty())
                    config.insert(k, def(index));
                if (m && d == kDocReceipt && !ae) {
                    const QString format = config.value(k).toString();
                    // Plain case-sensitive substring tests, so one of these names anywhere in a
                    // maker's receipt format resets the entire format when AE is off.
                    if (format.contains(QLatin1String("RefNO")) || format.contains(QLatin1String("Terms")) ||
                        format.contains(QLatin1String("DueDate")))
                        config.insert(k, def(index));
                }
                ifMissing(index);
                break;
            case kPfPaperLagOcr:
                // Replaces even a language given in the file, unless the destination is the cloud.
                if (destination != kDestCloud)
                    config.insert(k, getDefaultOCRLanguage(d));
                else
                    ifMissing(index);
                break;
            case kPfAutoHosei:
            case kPfRedEyeHosei:
            case kPfFadingHosei:
                ifMissing(index);
                // For these five types, profiles that are not from the maker file have the three
                // corrections forced to 0, overriding both the file and the default just filled
                // in.
                if (!m && (t == 16 || t == 23 || t == 30 || t == 31 || t == 40)) config.insert(k, 0);
                break;
            case kPfTextOCRMethod:
                ifMissing(index);
                // Runs after the default is filled, so a default of 1 is turned into 3 as well as
                // one from the file. The AI setting must be present and 0; an absent one changes
                // nothing.
                if (m && p.contains(pkey(kPcUseAISettings)) &&
                    storedInteger(p.value(pkey(kPcUseAISettings))) == 0 &&
                    storedInteger(config.value(k)) == 1)
                    config.insert(k, 3);
                break;
            case kPfDocModeValue:
                if (!tamarackPair(t))
                    config.insert(k, 1);
                else
                    ifMissing(index);
                break;
            default:
                ifMissing(index);
                break;
            }
        }
        // c refers to the list element, so this stores the filled copy back into configs.
        c = config;
    }
    // A profile that came without the configs key does not gain one here.
    if (p.contains(QString::fromLatin1(key::kConfigs))) p.insert(QString::fromLatin1(key::kConfigs), configs);

    // Evaluated once the filled configs are back in the profile, then passed to each common
    // default below.
    const bool e = isProfileCommonEScan(p);
    const qint64 templateId = templateOf(p);
    for (int index = 0; index < kProfileCommonKeyCount; ++index) {
        const QString k = pkey(index);
        const auto ifMissing = [&] {
            if (p.contains(k)) return;
            const QVariant v = getProfileCommonDefaultValue(index, t, e);
            if (v.isValid()) p.insert(k, v);
        };
        switch (index) {
        case kPcDocType:
            // Outside maker profiles, types from 40 up except 50 to 52 get 1 for these templates.
            // Type 45 with template 36 is forced to 1, while type 51 keeps its own value.
            if (!m && t >= 40 && !(t >= 50 && t <= 52) &&
                (templateId == 1 || templateId == 36 || templateId == 47))
                p.insert(k, 1);
            else
                ifMissing();
            break;
        case kPcSaveFolder: {
            const QString root = getFolderValueForKey(0).toString();
            if (m) {
                const QString folder = expandHome(p.value(k).toString());
                // Measured after "~" is expanded, so the home path counts towards the limit. A
                // maker folder that is too long, empty, not a directory, or not both readable and
                // writable is replaced by the root folder.
                if (folder.size() >= kSaveFolderLimit) {
                    QVLOG_WARN("[Save Folder]'s length is larger than 180.");
                    p.insert(k, root);
                } else if (folder.isEmpty() || !QFileInfo(folder).isDir() ||
                           ::access(QFile::encodeName(folder).constData(), R_OK | W_OK) != 0) {
                    QVLOG_WARN("save folder[%s] is not readable or writable.", qPrintable(folder));
                    p.insert(k, root);
                } else {
                    p.insert(k, folder);
                }
            } else if (templateId == 2 || templateId == 36 || templateId == 44 || templateId == 46 ||
                       templateId == 47) {
                p.insert(k, QDir::homePath() + QStringLiteral("/Documents"));
            } else if (templateId == 12) {
                p.insert(k, QDir::homePath() + QStringLiteral("/Pictures"));
            } else {
                p.insert(k, root);
            }
            break;
        }
        case kPcMixedPaperSizeScanWithMultifeed:
            // A present value survives in maker profiles and for types other than 50 and 23. For a
            // bundled profile on type 50, the default replaces it.
            if (!(p.contains(k) && (m || (t != 50 && t != 23))))
                p.insert(k, getProfileCommonDefaultValue(index, t, e));
            break;
        case kPcProfileID:
            // A fresh ID on each fill, so filling the same source twice gives two distinct
            // profiles.
            p.insert(k, generateUUID());
            break;
        case kPcUserName:
        case kPcUserID:
        case kPcUserColor: {
            // The user fields take the default even over a value in the file; the file's value
            // stays only when the default is invalid.
            const QVariant v = getProfileCommonDefaultValue(index, t, e);
            if (v.isValid()) p.insert(k, v);
            break;
        }
        default:
            ifMissing();
            break;
        }
    }
    return p;
}

// Drops cloud profiles when the cloud is unavailable, template 3 in the US region and template 12
// outside it. Works on a copy, from the end so that removals do not disturb the remaining indexes.
QVariantList QVMonitorConfigController::getDefaultProfilesByRegion(const QVariantList& profiles) const {
    const bool cloud = m_env.cloudAvailable();
    const bool americas = isUSRegion();
    QVariantList out = profiles;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        const QVariantMap p = out.at(i).toMap();
        const qint64 templateId = templateOf(p);
        if ((storedInteger(p.value(pkey(kPcDestination))) == kDestCloud && !cloud) ||
            (americas && templateId == 3) || (!americas && templateId == 12))
            out.removeAt(i);
    }
    return out;
}

// Splits the list in two: an AE device gets just templates 43, 44 and 46, another device gets
// everything else, including profiles without a template ID.
QVariantList QVMonitorConfigController::getDefaultProfilesByAE(const QVariantList& profiles) const {
    const bool ae = m_env.isAEDevice();
    QVariantList out;
    for (const QVariant& p : profiles) {
        const qint64 templateId = templateOf(p.toMap());
        const bool aeProfile = templateId == 43 || templateId == 44 || templateId == 46;
        if (aeProfile == ae) out.append(p);
    }
    return out;
}

QVariantList QVMonitorConfigController::getDefaultProfilesByAEForTamarack(const QVariantList& profiles,
                                                                          const QString& serial) const {
    // With a connected device type of 0, the AE state is the value stored for this serial;
    // otherwise the environment answers and the serial is not used.
    const bool ae = m_env.connectedDeviceType() == 0
                        ? storedInteger(getDeviceValueForKey(kDevAEDevice, serial)) == 1
                        : m_env.isAETamarackDevice();
    QVariantList out;
    for (const QVariant& item : profiles) {
        QVariantMap p = item.toMap();
        const qint64 templateId = templateOf(p);
        // Template 47 passes with and without AE, while 43 passes in neither case.
        if (!ae) {
            if (templateId != 43 && templateId != 44 && templateId != 46) out.append(p);
            continue;
        }
        if (templateId != 44 && templateId != 46 && templateId != 47) continue;
        // p is a copy, so the new name appears in the result but not in the caller's list.
        if (templateId == 44) p.insert(pkey(kPcSettingName), str(kAccountingProfileName));
        out.append(p);
    }
    return out;
}

// Reads the bundled file directly, passing over the maker and custom files and the supported
// device filter. The first profile with template 1 is filled as a non-maker profile; without one
// the list is empty.
QVariantList QVMonitorConfigController::getDefaultProfilesForExtApp(int deviceType) {
    const QVariantList profiles =
        profilesOf(qv::plist::readPlist(daemonResourcePath(str(kBundleDefaultSetting))));
    if (profiles.isEmpty()) return {};
    setValidateUserColor();
    for (const QVariant& p : profiles)
        if (templateOf(p.toMap()) == 1) return {fillDefaultProfile(p.toMap(), deviceType, false)};
    return QVariantList();
}

// The first profile with the cloud destination wins, and an empty map means there is none.
QVariantMap QVMonitorConfigController::getDefaultProfileForSP(const QVariantList& profiles) {
    for (const QVariant& p : profiles)
        if (storedInteger(p.toMap().value(getProfileCommonKeyString(kPcDestination))) == kDestCloud)
            return p.toMap();
    return {};
}

} // namespace qv::config
