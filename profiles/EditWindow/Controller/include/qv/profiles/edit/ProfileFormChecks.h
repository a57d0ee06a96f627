#pragma once

// The checks the edit window's Save and the add window's Add make of the form alike. Each shows its
// own message on `window` and puts the focus where the user fixes the setting; false stops the
// command.

#include "qv/profiles/Device.h"
#include "qv/profiles/DisplayObject.h"

#include <QString>

#include <functional>

class QWidget;

namespace qv::profiles {

namespace settingform {
class QVProfileContentController;
}

namespace form_checks {

// The hand-off applications, whose target may be out of reach (409, any application dropped on, is
// always there).
bool isHandOffApplication(qint64 applicationID);
// A hand-off application's target must be reachable, or its cloud client there. `configured` is set
// when the hand-off settings chose the target.
bool handOffTargetReachable(QWidget* window, const QVDisplayObject& d, bool adding, int* configured);
// The cloud-storage applications (300 to 303, 306) need their client and its sync folder; the sync
// folder's message, once closed, opens the folder setting; the missing client's message carries
// `linkView`'s view when there is one.
bool cloudStorageReady(QWidget* window, const QString& templateName, const QVDisplayObject& d,
                       settingform::QVProfileContentController& form,
                       const std::function<QWidget*()>& linkView = {});
// The predefined applications (52, 53, 57, 59) must be installed.
bool predefinedAppInstalled(QWidget* window, const QVDisplayObject& d, bool adding);
// A service destination needs its service, for the maker's cloud service per document type: the tab
// of the first type without one is shown.
bool serviceChosen(QWidget* window, settingform::QVProfileContentController& form);
// The mail service needs the user's mail address.
bool mailAddressKnown(QWidget* window, const QVDisplayObject& d);
// Application 411 saves once its settings were shown: `configured` from the hand-off settings, else
// the "ShowSetting" its settings domain holds.
bool sharePointSettingsReady(bool configured, const QVariant& showSetting);
QString sharePointSettingsDomain();
bool sharePointReady(int configured);
// Whether the Arabic-text notice comes before a save on this scanner: a Condor whose firmware is not
// later than "0H00", the interface Arabic, and the notice not turned off.
bool needsArabicNotice(bool arabic, qint64 deviceType, const QString& firmwareVersion, bool turnedOff);
// Runs `go` at once, or on the first button of the Arabic-text notice when it is due before a save
// for `scanner`: a Condor whose firmware is not later than "0H00" in the Arabic interface, unless the
// notice's check box turned it off ("bShowArabicMsgAgain" 1).
void afterArabicNotice(QWidget* window, const QVDevice& scanner, std::function<void()> go);
// The selected scanner went (disconnected, or taken by another computer): the notice of
// "QVDeviceStateChange" (`userInfo`) is told once per opening (`shown`) of a visible window, for a
// Falcon, Condor or Harrier and a profile that does not go to a network folder.
void tellDisconnectOnce(QWidget* window, const QVariantMap& userInfo, qint64 destination, qint64 deviceType,
                        bool& shown);
// The short title of a document type, as messages and default names show it.
QString docTypeTitle(qint64 type);

} // namespace form_checks
} // namespace qv::profiles
