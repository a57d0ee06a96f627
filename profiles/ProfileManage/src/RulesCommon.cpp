/*
 * Completes a ProfileEnvironment with default functions and provides small helpers shared by the
 * profile rules. The environment is a set of replaceable functions, and those the caller has
 * already set are kept. The helpers read choice lists from controls, find details by document
 * type, derive the destination text and tell which applications take no PDF password.
 */
#include "RulesCommon.h"

#include "qv/profiles/Lookups.h"

namespace qv::profiles::rules {

// The device functions keep a plain pointer to engine, so engine must outlive every use of them.
void fillEnvironment(ProfileEnvironment& env, const NSProfileMethods& engine) {
    const ProfileEnvironment d = defaultEnvironment();
    const NSProfileMethods* e = &engine;
    // The scanner being switched on first, else the windows' selected scanner.
    const auto device = [e]() -> std::optional<QVDevice> {
        if (e->selDeviceForDevOn) return e->selDeviceForDevOn;
        const auto answers = stateAnswers();
        return answers->selectedDevice ? answers->selectedDevice() : std::nullopt;
    };
    if (!env.deviceIsAE)
        env.deviceIsAE = [device] {
            // Three results: 1 for an AE device, 0 for another device and -1 for none, so callers
            // should compare with 1 and not test for non-zero.
            const auto dev = device();
            return dev ? qint64(dev->AEDevice == 1 ? 1 : 0) : qint64(-1);
        };
    if (!env.supportLongPage)
        env.supportLongPage = [device] { return device() ? device()->SupportLongPage : qint64(0); };
    if (!env.npSupportSearchPDF)
        env.npSupportSearchPDF = [device] { return device() ? device()->NPSupportSearchPDF : qint64(0); };
    if (!env.deviceFirmwareVersion)
        env.deviceFirmwareVersion = [device] { return device() ? device()->FirmwareVersion : QString(); };
// Takes the default only where the field is still empty. A new environment function needs its own
// line below, or it stays unset when the caller does not supply it.
#define QV_FILL(name)                                                                                        \
    if (!env.name) env.name = d.name
    QV_FILL(localLanguage);
    QV_FILL(dateFormatRegionCode);
    QV_FILL(isBlackKestrelRegion);
    QV_FILL(isShowAIControl);
    QV_FILL(commonData);
    QV_FILL(extAppSettings);
    QV_FILL(preferredLanguages);
    QV_FILL(regionCode);
    QV_FILL(formatNumber);
    QV_FILL(languageInfoWithID);
    QV_FILL(ocrLanguages);
    QV_FILL(applicationAt);
    QV_FILL(quickMenuLocation);
    QV_FILL(cloudAppName);
    QV_FILL(syncFolder);
    QV_FILL(mergeAppProfile);
    QV_FILL(checkRegion);
    QV_FILL(accountNoView);
    QV_FILL(isDefaultSP);
    QV_FILL(cloudOCRLanguages);
    QV_FILL(templateGroups);
    QV_FILL(ocrModuleLoaded);
    QV_FILL(ocrBasePackageCheck);
    QV_FILL(isAppInstalled);
    QV_FILL(cloudCardOCRLanguages);
    QV_FILL(cloudReceiptOCRLanguages);
    QV_FILL(defaultLagOCRForCloud);
    QV_FILL(defaultSearchPDFLagOCRForCloud);
    QV_FILL(cloudCountryCode);
    QV_FILL(dateFormatRegionForCountry);
    QV_FILL(cloudProfileSteps);
    QV_FILL(displayModeDetail2ConfigForCloud);
    QV_FILL(localString);
    QV_FILL(sealSecret);
    QV_FILL(openPDFPassword);
    QV_FILL(openCredential);
    QV_FILL(homeDir);
#undef QV_FILL
}

QSharedPointer<QVDisplayModeDetail> detailOf(const QVDisplayObject& displayObject, qint64 docType) {
    return findDetail(displayObject.DocDetails, QString::number(docType));
}

// Only a leading tilde that stands alone or before a slash is replaced. With home /home/u, ~/Scans
// becomes /home/u/Scans, while ~other/Scans stays as it is.
QString expandTilde(const QString& path, const QString& home) {
    if (path == QLatin1String("~")) return home;
    if (path.startsWith(QLatin1String("~/"))) return home + path.mid(1);
    return path;
}

void setDestinationText(QVDisplayObject& o, const QString& home) {
    switch (o.Destination->value) {
    case 0:
        // Without a folder text the previous destination text is kept.
        if (o.SaveFolder->strValue) o.Destination->strValue = expandTilde(*o.SaveFolder->strValue, home);
        break;
    case 1:
        if (o.SharedFolder->strValue) o.Destination->strValue = expandTilde(*o.SharedFolder->strValue, home);
        break;
    case 4:
        // Writes to DestinationUI instead of Destination, and leaves a tilde unexpanded.
        o.DestinationUI->strValue = o.SaveFolder->strValue;
        break;
    default:
        o.Destination->strValue = o.Service->strValue;
        break;
    }
}

// Matches by command or by bundle; updatePDFPasswordByApp then disables the password controls.
bool takesNoPDFPassword(const QVDisplayAppObject& app) {
    if (app.ApplicationCommand == ApplicationCommand_QM || app.ApplicationCommand == ApplicationCommand_NewQM)
        return true;
    using B = QVApplicationBundle;
    for (B b : {B::AppBundle_PrintSendLauncher, B::AppBundle_Word, B::AppBundle_Excel,
                B::AppBundle_PowerPoint, B::AppBundle_SearchablePDF, B::AppBundle_NWord, B::AppBundle_NExcel,
                B::AppBundle_NPowerPoint, B::AppBundle_NSearchablePDF})
        if (app.ApplicationBundle == rawString(b)) return true;
    return false;
}

// The pointer leads into the control's own content, so it must not be used after that content is
// replaced. Null means the content is no UIInfo list.
const QList<UIInfo>* uiInfoList(const ControlModel& control) {
    return std::get_if<QList<UIInfo>>(&control.content);
}

// No value means the control has no list at all, while an empty list means that no choices are
// left.
std::optional<QList<qint64>> choiceValues(const ControlModel& control) {
    const QList<UIInfo>* list = uiInfoList(control);
    if (!list) return std::nullopt;
    QList<qint64> out;
    for (const UIInfo& info : *list)
        out.append(info.value);
    return out;
}

// A missing key or a value of another type gives an empty list.
QList<UIInfo> itemList(const QVariantMap& items, const QString& key) {
    return items.value(key).value<QList<UIInfo>>();
}

} // namespace qv::profiles::rules
