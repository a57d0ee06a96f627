#pragma once

// The choice lists of the preference pages' pop-up menus (sleep and power-off times, the battery
// start mode, the network-time method, the receipt currency), the currency codes, the conversion
// applications offered as send-to targets, and the identifiers of the preferences window's controls.

#include "qv/profiles/Applications.h"
#include "qv/profiles/QVEnumBase.h"

#include <QList>
#include <QString>

#include <optional>

namespace qv::preferences {

enum class QVPreferenceID : qint64 {
    QVPBasicBtnChange = 0,
    QVPBasicCheckShowDazuAfterScan = 1,
    QVPBasicNoticeResult = 2,
    QVPFolderChangeTxtFolder = 3,
    QVPFolderChangeBtnChoose = 4,
    QVPFolderChangeCheckMoveData = 5,
    QVPFolderChangeBtnCancel = 6,
    QVPFolderChangeBtnChange = 7,
    QVPFolderChangingBtnCancel = 8,
    QVPScannerDeviceList = 9,
    QVPScannerBtnAdd = 10,
    QVPScannerBtnDel = 11,
    QVPScannerBtnDetail = 12,
    QVPScannerBtnUpdate = 13,
    QVPScannerBtnWifiSet = 14,
    QVPScannerBtnRepair = 15,
    QVPScannerBtnConsume = 16,
    QVPScannerBtnAutoPower = 17,
    QVPScannerBtnCertificateEntry = 18,
    QVPScannerTxtReception = 19,
    QVPScannerBtnInitial = 20,
    QVPScannerDelMsgBtnCancel = 21,
    QVPScannerDelMsgBtnOk = 22,
    QVPScannerDetailBtnOk = 23,
    QVPScannerConsumeBtnClose = 24,
    QVPAutoPowerPopBtnUSB = 25,
    QVPAutoPowerPopBtnBattery = 26,
    QVPAutoPowerBtnCancel = 27,
    QVPAutoPowerBtnOk = 28,
    QVPOCRPopBtnDocument = 29,
    QVPOCRPopBtnCard = 30,
    QVPOCRPopBtnReceipt = 31,
    QVPOCRPopBtnCurrency = 32,
    QVPOCRBtnCustom = 33,
    QVPOCRCustomTxtCurrency = 34,
    QVPOCRCustomBtnCancel = 35,
    QVPOCRCustomBtnOk = 36,
    QVPApplicationList = 37,
    QVPApplicationBtnSet = 38,
    QVPApplicationBtnAddOrRemove = 39,
    QVPAddOrRemoveAppList = 40,
    QVPAddOrRemoveBtnAdd = 41,
    QVPAddOrRemoveBtnDel = 42,
    QVPAddOrRemoveBtnChange = 43,
    QVPAddOrRemoveBtnOk = 44,
    QVPAddOrRemoveBtnCancel = 45,
    QVPAppSetTxtApplocation = 46,
    QVPAppSetTxtAppName = 47,
    QVPAppSetTxtAppDes = 48,
    QVPAppSetBtnChoose = 49,
    QVPAppSetRadioDoc = 50,
    QVPAppSetRadioCard = 51,
    QVPAppSetCheckPdf = 52,
    QVPAppSetCheckJpg = 53,
    QVPAppSetRadioVCard = 54,
    QVPAppSetRadioXML = 55,
    QVPAppSetBtnTestPdf = 56,
    QVPAppSetBtnTestJpg = 57,
    QVPAppSetBtnTest = 58,
    QVPAppSetBtnCancel = 59,
    QVPAppSetBtnOk = 60,
    QVPShowMessageBtnCancel = 61,
    QVPShowMessageBtnOk = 62,
    QVPShowMessageBtnIsShow = 63,
    QVPCerClient = 64,
    QVPCerCA = 65,
    QVPDSWScannerDeviceList = 66,
    QVPDSWScrollView = 67,
    QVPDSWCustomBtnScannerAdd = 68,
    QVPDSWCustomBtnSelect = 69,
    QVPDSWCustomBtnCancel = 70,
    QVPScannerBtnNetworkTimeSet = 71,
    QVPGetNTPMethod = 72,
};
std::optional<QVPreferenceID> preferenceID(qint64 raw);

// The result codes after which a save of the common settings counts as done.
inline constexpr qint64 successCodes[] = {0, 16, 19};

QList<qv::profiles::UIInfo> getAutoPowerList();
// The Tamarack family: twenty minutes first, no "off".
QList<qv::profiles::UIInfo> getAutoPowerListTamarackL();
QList<qv::profiles::UIInfo> getBatteryOffTimerList();
QList<qv::profiles::UIInfo> getLaunchModeList();
QList<qv::profiles::UIInfo> getNTPWNDMethod();
// Automatic and the thirteen currencies, without the separate and the custom entries.
QList<qv::profiles::UIInfo> getCurrencyList();
// The currency case of a short code ("" automatic, "CUS" custom); 0 for any other text.
qint64 getTag(const QString& title);
// The number with the current locale's group separators.
QString setCurrencyGroupSeparatorForDisplay(qint64 num);

// Whether the applications hold the outside OCR suite's four applications (duplicates count).
bool checkOcrSuiteIsValid(const QList<qv::profiles::QVDisplayAppObject>& displayAppListAll);
// The conversion applications to show: the outside suite's Word, Excel and PowerPoint converters,
// then the suite's own, each once, in that order.
QList<qv::profiles::QVExtApplication>
getShowExtensionApp(const QList<qv::profiles::QVExtApplication>& extensionApplist);

} // namespace qv::preferences
