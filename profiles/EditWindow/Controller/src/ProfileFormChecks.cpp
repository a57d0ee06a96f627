/*
 * Decides whether a profile form may go on, and tells the user why not. The yes-or-no checks that
 * take a window share one pattern: a profile they do not concern passes at once, while one that
 * breaks a rule gets an alert and the answer false. Rules about applications come from
 * NSProfileMethods, where error code 0 means no objection. The SharePoint and Arabic decisions are
 * split into a plain test on passed values and a function that fetches those values. Work that
 * depends on an alert's answer is passed along as a callback.
 */
#include "qv/profiles/edit/ProfileFormChecks.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/edit/AINotices.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/QVProfileContentController.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "dazu/common/UI/QVBorderTabView.h"
#include "qv/defaults/Defaults.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace qv::profiles::form_checks {

namespace {

// The sync folder number is also compared with the code the rules return, so it has to keep
// matching theirs.
constexpr qint64 kUIServiceNameEmpty = 25, kUIServiceNameEmptyForSP = 26, kUIMailAddressCheck = 58,
                 kUICloudAppSyncFolderEmpty = 45, kUIArabicNotice = 60;
constexpr char kQuvindraMail[] = "Quvindra Mail";

// An absent control counts as 0, which is none of the application ids tested below.
qint64 valueOf(const ControlPtr& c) {
    return c ? c->value : 0;
}

QString strOf(const ControlPtr& c) {
    return c && c->strValue ? *c->strValue : QString();
}

// The rule's error code doubles as the alert number, and its texts become the alert's arguments in
// the same order.
void showRulesError(QWidget* window, const UIError& e, settingform::AlertReply callback = {}) {
    QVariantList arguments;
    for (const QString& a : e.errInfo)
        arguments << a;
    settingform::showUIErrorAlert(window, e.errCode, arguments, std::move(callback));
}

void focus(QWidget* control) {
    if (control) control->setFocus(Qt::OtherFocusReason);
}

} // namespace

bool isHandOffApplication(qint64 applicationID) {
    return applicationID == 407 || applicationID == 408 || applicationID == 410 || applicationID == 411 ||
           applicationID == 412;
}

// configured may be null; otherwise it is set to 0 first, so an application that is not looked up
// reports 0. For example, 409 is no hand-off application and passes at once, while 410 is looked
// up.
bool handOffTargetReachable(QWidget* window, const QVDisplayObject& d, bool adding, int* configured) {
    if (configured) *configured = 0;
    const qint64 app = valueOf(d.ApplicationID);
    if (!isHandOffApplication(app)) return true;
    int kind = 0;
    QString location;
    // An application that is found settles the matter; the rules are asked only when it is not.
    // The kind and location are not used here.
    if (isAppExist(int(app), &kind, &location, configured)) return true;
    const UIError e = NSProfileMethods::shared().addOrSaveProfileChkForCloudClientApp(d, adding);
    if (e.errCode == 0) return true;
    showRulesError(window, e);
    return false;
}

// Concerns applications 300 to 303 and 306; 304 and 305 pass without a check. A failure leads to
// one of three alerts: one that goes on to the folder setting, one with a link view, or a plain
// one.
bool cloudStorageReady(QWidget* window, const QString& templateName, const QVDisplayObject& d,
                       settingform::QVProfileContentController& form,
                       const std::function<QWidget*()>& linkView) {
    const qint64 app = valueOf(d.ApplicationID);
    if (!((app >= 300 && app <= 303) || app == 306)) return true;
    const UIError e = NSProfileMethods::shared().addProfileChkForCloudAppTemplate(templateName, d);
    if (e.errCode == 0) return true;
    if (e.errCode == kUICloudAppSyncFolderEmpty) {
        // The form may be gone when the alert is answered; the guarded pointer is then null and
        // nothing is clicked. The answer itself is not looked at, so the folder setting opens
        // whichever button was used.
        const QPointer<settingform::QVProfileContentController> pane(&form);
        showRulesError(window, e, [pane](int) {
            if (pane && pane->folderPane && pane->folderPane->btnFolderSetting)
                pane->folderPane->btnFolderSetting->click();
        });
        return false;
    }
    // The view is created only when an error needs it. An empty function or a null view falls
    // through to the plain alert.
    if (QWidget* link = linkView ? linkView() : nullptr) {
        QVariantList arguments;
        for (const QString& a : e.errInfo)
            arguments << a;
        settingform::showUIErrorAlertWithLinkView(
            window, e.errCode, link, [link](int) { link->deleteLater(); }, arguments);
        return false;
    }
    showRulesError(window, e);
    return false;
}

bool predefinedAppInstalled(QWidget* window, const QVDisplayObject& d, bool adding) {
    const qint64 app = valueOf(d.ApplicationID);
    if (app != 52 && app != 53 && app != 57 && app != 59) return true;
    const UIError e = NSProfileMethods::shared().addOrSaveProfileChkForPredefineApp(d, adding);
    if (e.errCode == 0) return true;
    showRulesError(window, e);
    return false;
}

// Only destination types 2 and 3 need a service. After the alert, the focus moves to the button
// for changing the service.
bool serviceChosen(QWidget* window, settingform::QVProfileContentController& form) {
    const settingform::ServiceNameCheck service = form.serviceNameCheck();
    if (service.isSelectedService || (service.destinationType != 2 && service.destinationType != 3))
        return true;
    // The list must not be empty, since the smallest element is read from it. Type 3 with an empty
    // list gets the same plain alert as type 2.
    if (service.destinationType == 3 && !service.unselectionDocType.isEmpty()) {
        const qint64 smallest =
            *std::min_element(service.unselectionDocType.begin(), service.unselectionDocType.end());
        // With 5 as the smallest, no lower document type lacks a service and the plain alert will
        // do. For types 2 and 4 the alert names both, and the tab at index 1 is selected, as tabs
        // count from 0.
        if (smallest == 5) {
            settingform::showUIErrorAlert(window, kUIServiceNameEmpty, {}, {});
        } else {
            QStringList titles;
            for (const qint64 t : service.unselectionDocType)
                titles << docTypeTitle(t);
            settingform::showUIErrorAlert(
                window, kUIServiceNameEmptyForSP,
                {titles.join(localizedString(QStringLiteral("IDS_DELIMITER_MSG_UNSELECTION_SP")))}, {});
        }
        if (form.tabView) form.tabView->selectTabViewItemAt(int(smallest - 1));
    } else {
        settingform::showUIErrorAlert(window, kUIServiceNameEmpty, {}, {});
    }
    focus(form.internetPane ? form.internetPane->btnServiceChange : nullptr);
    return false;
}

bool mailAddressKnown(QWidget* window, const QVDisplayObject& d) {
    if (!d.QCloudConfig || strOf(d.QCloudConfig->ExternalService) != QLatin1String(kQuvindraMail))
        return true;
    // Both values are needed to pass. An absent flag reads as 0 and an absent profile ID as empty,
    // so either one leads to the alert.
    if (valueOf(d.EmailAddressIsEmpty) != 0 && !strOf(d.ProfileID).isEmpty()) return true;
    settingform::showUIErrorAlert(window, kUIMailAddressCheck, {}, {});
    return false;
}

// Without a configured application, the stored value must be an integer other than 1: 0 passes,
// while 1, a text or a missing value does not. The type is tested first because a missing value
// converts to 0 and would otherwise pass.
bool sharePointSettingsReady(bool configured, const QVariant& showSetting) {
    if (configured) return true;
    const bool integer =
        showSetting.typeId() == QMetaType::Int || showSetting.typeId() == QMetaType::LongLong ||
        showSetting.typeId() == QMetaType::UInt || showSetting.typeId() == QMetaType::ULongLong;
    return integer && showSetting.toLongLong() != 1;
}

QString sharePointSettingsDomain() {
    return QLatin1String(qv::kSuitePrefix) + QStringLiteral(".HandOffSharePointOnlineSetting");
}

// Only 1 counts as configured. The 0 that handOffTargetReachable() starts with makes the stored
// setting decide.
bool sharePointReady(int configured) {
    const QVariant shown = qv::Defaults(sharePointSettingsDomain()).value(QStringLiteral("ShowSetting"));
    return sharePointSettingsReady(configured == 1, shown);
}

// The limit itself is included: 0G99 and 0H00 need the notice, 0H01 does not. An empty version
// sorts before the limit and so needs it too.
bool needsArabicNotice(bool arabic, qint64 deviceType, const QString& firmwareVersion, bool turnedOff) {
    // Plain comparison by character code, as the firmware names its versions.
    return arabic && deviceType == 19 && QString::compare(firmwareVersion, QLatin1String("0H00")) <= 0 &&
           !turnedOff;
}

// Runs go at once when no notice is needed, otherwise only after the first button; another answer
// drops it. A missing default reads as 0, so the notice is not turned off.
void afterArabicNotice(QWidget* window, const QVDevice& scanner, std::function<void()> go) {
    const bool turnedOff =
        qv::Defaults::standard()->value(QStringLiteral("bShowArabicMsgAgain")).toLongLong() == 1;
    if (!needsArabicNotice(NSProfileMethods::shared().isArabicOC(), scanner.DeviceType,
                           scanner.FirmwareVersion, turnedOff)) {
        go();
        return;
    }
    auto* check = new QVHCheckArabicTextView(window);
    settingform::showUIErrorAlertWithLinkView(window, kUIArabicNotice, check, [check, go](int answer) {
        check->deleteLater();
        if (answer == settingform::kFirstButton) go();
    });
}

// Leaves out destination 4, the one for which NPStateController shows its cover. The caller keeps
// the shown flag, and it is set only when the alert really appears, so a hidden window does not
// use it up.
void tellDisconnectOnce(QWidget* window, const QVariantMap& userInfo, qint64 destination, qint64 deviceType,
                        bool& shown) {
    const QVariant selected = userInfo.value(QStringLiteral("SelectDevice"));
    if (selected.typeId() != QMetaType::QVariantMap) return;
    const QVariant stateValue = selected.toMap().value(QStringLiteral("State"));
    // A state that cannot be converted counts as 3, which raises no alert because only 4 and 6 do.
    const qint64 state = stateValue.canConvert<qint64>() ? stateValue.toLongLong() : 3;
    if (destination != 4 && (state == 4 || state == 6) && window && window->isVisible() && !shown &&
        (deviceType == 17 || deviceType == 19 || deviceType == 51)) {
        // Set before the alert, so that another notification arriving while it is up does not
        // bring a second one.
        shown = true;
        settingform::showPlainAlert(window, "IDS_MSG_DEVICEDISCONNECT");
    }
}

QString docTypeTitle(qint64 type) {
    // The range is tested before the cast, so that no number outside 0 to 5 reaches title() as a
    // document type.
    if (type < 0 || type > 5) return {};
    return localizedString(QString::fromLatin1(title(static_cast<QVDocType>(type), true)));
}

} // namespace qv::profiles::form_checks
