/*
 * Lists, in order, the names of the controls that keyboard focus visits in the add or edit window.
 * keyLoopNames begins with the window's list, appends the panes that suit the destination,
 * document type and device, and closes with the help, cancel and save or add buttons. The helpers
 * append to the same list, so the order of the calls is the focus order.
 */
#include "qv/profiles/settingform/FocusLoop.h"

#include "qv/profiles/settingform/SettingFormRules.h"

namespace qv::profiles::settingform {

namespace {
constexpr qint64 Falcon = 17, Kestrel = 18, Condor = 19, Heroni = 23, Plover = 50, Harrier = 51, Merlin = 52;

void scanSettings(QStringList& out, const KeyLoopInput& in) {
    // Only nAutoDocType picks the set of scan controls; docType is not consulted, whatever the
    // destination. Type 4 gets correction boxes in place of colour, quality, file format and title
    // path.
    if (in.nAutoDocType == 4) {
        out << "chkAutoHosei"
            << "chkRedEyeHosei"
            << "chkFadingHosei"
            << "popScanSide";
        const qint64 d = in.deviceType;
        if (d == Falcon || d == Kestrel || d == Condor || d == Heroni || d == Harrier || d == Merlin)
            out << "tab.btnHelp";
        out << "popRotation";
    } else {
        out << "popColor"
            << "popScanSide"
            << "popQuality"
            << "popRotation"
            << "popFileFormat"
            << "btnFormatOption"
            << "txtTitlePath";
    }
    out << "btnAdvanced"
        << "popFeed"
        << "btnOption";
    // Plover's two extra controls follow the common feed controls rather than replacing them.
    if (in.deviceType == Plover)
        out << "popFeedForHawthorn"
            << "btnOptionForHawthorn";
}

void docTypeAndAI(QStringList& out, const KeyLoopInput& in) {
    out << "btnProfileIcon"
        << "txtProfileName"
        << "explanationView"
        << "popDocType";
    if (in.aiShown)
        out << "uesAISwitch"
            << "btnHelp";
}
} // namespace

QStringList keyLoopNames(const KeyLoopInput& in) {
    const QString list = in.editWindow ? QStringLiteral("proView") : QStringLiteral("outlineView");
    const QString last = in.editWindow ? QStringLiteral("btnSave") : QStringLiteral("btnAdd");
    QStringList out{list};
    // When not full, the add window gives just outlineView, window.btnHelp, btnCancel, btnAdd.
    if (in.full) {
        docTypeAndAI(out, in);
        if (in.destination == 3) {
            if (in.docType == 0) {
                // With document type 0 and no segment selected the list stops at "|", and the
                // closing window buttons are left out. For an edit window without AI that gives
                // proView, btnProfileIcon, txtProfileName, explanationView, popDocType, "|".
                if (!in.segmentSelected) {
                    out << "|";
                    return out;
                }
                out << "tabView.currentTabButton";
            }
            // Prefixes such as "tab.", "folder." and "window." keep apart controls that share a
            // name, for instance the three help buttons.
            out << "tab.btnServiceChange"
                << "tab.btnFolderSetting";
            scanSettings(out, in);
            out << "saveScanDataAfterCheck"
                << "saveScanDataOnlyImage";
        } else {
            if (in.docType == 0) {
                // The same early end as for destination 3, though the tab control goes by another
                // name here.
                if (!in.segmentSelected) {
                    out << "|";
                    return out;
                }
                out << "tabView.selectedSegment";
            }
            scanSettings(out, in);
            out << "popDestination";
            // The mail service takes btnMailSetting in the place where other services have their
            // folder button.
            if (in.destination == 2) {
                out << "btnServiceChange"
                    << (in.externalService == QLatin1String(kMailService) ? "btnMailSetting"
                                                                          : "internet.btnFolderSetting")
                    << "saveScanDataAfterCheck"
                    << "saveScanDataOnlyImage";
            } else if (in.destination == 4) {
                out << "txtFilePathForNP"
                    << "folder.btnFolderSetting";
            } else {
                // Value 1 drops only the tag controls; the path, its folder button and the
                // application controls stay.
                if (in.notRegisterToDazu != 1)
                    out << "tokenLabels"
                        << "btnTagAdd";
                out << "txtFilePath"
                    << "folder.btnFolderSetting";
                if (in.dataSyncShown) out << "chkDataSync";
                out << "popApplications"
                    << "btnAppSetting";
            }
        }
    }
    out << "window.btnHelp"
        << "btnCancel" << last;
    return out;
}

} // namespace qv::profiles::settingform
