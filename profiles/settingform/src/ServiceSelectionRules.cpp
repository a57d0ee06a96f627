/*
 * Decides which external services can be offered for a profile and what happens when one is
 * picked. serviceSelection filters the list by profile kind, selectionStep turns the chosen entry
 * into the next action, and aiMessageBeforeApplying tells whether a message about AI support is
 * needed. mailCapable answers from device type and firmware, and defaultFolderRule looks up folder
 * flags by service name. The functions hold no state and change none of their arguments.
 */
#include "qv/profiles/settingform/ServiceSelectionRules.h"

#include "qv/profiles/settingform/SettingFormRules.h"

#include "qv/profiles/DeviceCodes.h"

namespace qv::profiles::settingform {

bool mailCapable(qint64 deviceType, const QString& firmwareVersion) {
    // Trimming and upper-casing let versions compare as plain text. "0e10 " becomes "0E10", which
    // passes for Condor but sorts before "0Z00" and fails for Falcon.
    const QString v = firmwareVersion.trimmed().toUpper();
    if (deviceType == qint64(QVDeviceType::Harrier)) return true;
    if (deviceType == qint64(QVDeviceType::Falcon)) return QString::compare(v, QLatin1String("0Z00")) >= 0;
    if (deviceType == qint64(QVDeviceType::Condor)) return QString::compare(v, QLatin1String("0E00")) >= 0;
    return false;
}

ServiceSelection serviceSelection(qint64 kind, const QList<ExternalService>& list, qint64 docType,
                                  qint64 nAutoDocType, bool mailList) {
    ServiceSelection out;
    // The mask has one bit per document type: type 3 gives 1 << 2 = 4, and a type out of range
    // gives 0.
    if (kind == 2)
        out.mask = docType >= 1 && docType <= 4 ? qint64(1) << (docType - 1) : 0;
    else if (kind == 3)
        out.mask = nAutoDocType >= 1 && nAutoDocType <= 5 ? qint64(1) << (nAutoDocType - 1) : 0;
    for (const ExternalService& s : list) {
        const bool kept = (kind == 2 && (s.availableProfileType == 0 || s.availableProfileType == 2)) ||
                          (kind == 3 && (s.availableProfileType == 0 || s.availableProfileType == 1));
        if (!kept) continue;
        if (!mailList && s.name == QLatin1String(kMailService)) continue;
        out.services << s;
    }
    return out;
}

SelectionStep selectionStep(const ExternalService& chosen, std::optional<qint64> eScanMode,
                            const QString& shownService) {
    // Mail is answered first, so neither the scan mode nor missing authorization can stop it.
    if (chosen.name == QLatin1String(kMailService)) return SelectionStep::Mail;
    if (eScanMode && *eScanMode == 1 && !chosen.isEDocService) return SelectionStep::RefuseNotEDoc;
    const bool sameMJS =
        chosen.authorized && chosen.name == shownService && chosen.name == QLatin1String("MJS");
    if (sameMJS) return SelectionStep::WarnSameAndAuthorise;
    if (chosen.authorized) return SelectionStep::Apply;
    return chosen.allowOnlyBrowsers ? SelectionStep::AuthoriseInBrowser : SelectionStep::AuthoriseInWindow;
}

bool aiMessageBeforeApplying(qint64 kind, bool useAI, qint64 docType, qint64 nAutoDocType,
                             const ExternalService& chosen, const QList<TypeService>& details,
                             const QList<ExternalService>& list) {
    if (!useAI) return false;
    if (kind == 2) return docType != 4 && !chosen.aiCapable();
    if (kind != 3) return false;
    if (docType == 5) return !chosen.aiCapable();
    struct Slot {
        QString name;
        ExternalService service;
    } types[3];
    for (const TypeService& d : details) {
        if (d.docType < 1 || d.docType > 3) continue;
        Slot& slot = types[d.docType - 1];
        // The type being edited takes the new choice, and the name in its details entry is
        // ignored.
        if (d.docType == nAutoDocType) {
            slot = {chosen.name, chosen};
            continue;
        }
        // A name that is neither "none" nor in the list leaves the slot name empty, which does not
        // count as "none".
        if (d.name == QLatin1String("none")) slot.name = QStringLiteral("none");
        for (const ExternalService& s : list)
            if (s.name == d.name) {
                slot = {s.name, s};
                break;
            }
    }
    bool allNone = true, oneCapable = false;
    for (const Slot& s : types) {
        allNone = allNone && s.name == QLatin1String("none");
        oneCapable = oneCapable || (s.name != QLatin1String("none") && s.service.aiCapable());
    }
    // Slots none, none and a service without AI give true; three times none, or one capable
    // service, gives false.
    return !allNone && !oneCapable;
}

std::optional<DefaultFolderRule> defaultFolderRule(const QString& serviceName) {
    const QString n = serviceName.toLower();
    if (n == QLatin1String("shoeboxed") || n == QLatin1String("quickbooks"))
        return DefaultFolderRule{true, true};
    if (n == QLatin1String("xero")) return DefaultFolderRule{false, true};
    if (n == QLatin1String("freee")) return DefaultFolderRule{false, false};
    return std::nullopt;
}

} // namespace qv::profiles::settingform
