/*
 * Defines the numbers and key texts of profile management as scoped enumerations, each followed at
 * once by a traits specialization whose constexpr table lists its cases. Enumerations with a
 * qint64 base carry fixed numbers and specialize QVEnumTraits with rows of the enumerator alone;
 * those without a base pair each enumerator with a text in QVStringEnumTraits. Nothing runs here
 * and no state is kept: the header is compile-time data, so an enumerator and its row have to be
 * added or removed together. Numbers are local to their enumeration, and the same number or case
 * name can return in another one with a different meaning.
 */
#pragma once

// Profile management states, error codes and the keys of exported and imported profiles.
// Each enumeration lists its cases once, in declaration order, in its descriptor table.

#include "qv/profiles/QVEnumBase.h"

namespace qv::profiles {

// The codes run without a gap from 1 to 54, so a code is its row index in the table plus one:
// errImportProfileIO is 24 and sits at index 23. There is no case for 0, which leaves a
// value-initialized QVSettingErrorCode{} outside the list, and no case that stands for success.
enum class QVSettingErrorCode : qint64 {
    unsupportFileFormat = 1,
    unsupportColorMode = 2,
    invalidApp = 3,
    invalidAppForDestinationType = 4,
    invalidAppForUnsupportFileFormat = 5,
    invalidAppForUnsupportDocType = 6,
    invalidAppByColorModeChange = 7,
    invalidAppByFileFormatChange = 8,
    englishPackageNotExist = 9,
    basePackageError = 10,
    languagePackageError = 11,
    baseAndLanguagePackageError = 12,
    invalidPaperLagOcrForFileNamingMethodChange = 13,
    invalidFileNamingMethodForPaperLagOcrChange = 14,
    inappropriatePaperLagOcr = 15,
    unsupportDoctype = 16,
    invalidPaperLagOcrForPDFSearchable = 17,
    invalidPDFSearchableForPaperLagOcr = 18,
    invalidFileNamingMethodAndPDFSearchable = 19,
    upperSDKAppError = 20,
    invalidBackUpFile = 21,
    errUppVersionBackUpFile = 22,
    unMatchedBackUpFileForDevice = 23,
    errImportProfileIO = 24,
    errExportProfileIO = 25,
    // QVUIErrorCode has a case of the same name with the value 39. The scoped types keep the two
    // apart, but once cast to qint64 they no longer match, so a bare number has to travel with the
    // knowledge of its enumeration.
    expFolderNotExist = 26,
    docTypeChangeWarning = 27,
    slowPerformanceForExcellentResolutions = 28,
    slowPerformanceForPDFSearchableONandRegisterToDazu = 29,
    slowPerformanceForPDFSearchableONandNotRegisterToDazu = 30,
    slowPerformanceForFileNamingMethodAuto = 31,
    settingsChanged = 32,
    invalidfileNameHead = 33,
    invalidDigitsFileNameHead = 34,
    invalidFileNameHeadSettingView = 35,
    slowPerformanceForPDFSearchableONandNotRegisterToDazuBusinessCard = 36,
    docTypeChangeWarningAE = 37,
    unsupportFileFormatSingle = 38,
    unsupportFileFormatSpilt = 39,
    unsupportFeedAndSize = 40,
    unsupportFeedAndSizeOtherToAuto = 41,
    unsupportColorModeMixed = 42,
    errExcellentResolutionsAndLongPageSizeScanON = 43,
    errLongPageSizeScanONAndExcellentResolutions = 44,
    docTypeOfficeFileFormatChange = 45,
    documentOfficeFileFormatChange = 46,
    deviceUseAIWarning = 47,
    updateDataForAIChange = 48,
    updateDataForAIChangejpg = 49,
    updateDataForAIOffChange = 50,
    // This case and the next repeat the names of 29 and 30 with New at the end, but they are codes
    // of their own. A switch that handles only 29 and 30 does not catch 51 and 52.
    slowPerformanceForPDFSearchableONandRegisterToDazuNew = 51,
    slowPerformanceForPDFSearchableONandNotRegisterToDazuNew = 52,
    errCPSPQuvindraAION = 53,
    errCPSPServiceChangeForAI = 54,
};
// A full specialization has to be declared before the first use that would instantiate
// QVEnumTraits for this type. Standing right behind the enumeration, it is visible wherever the
// complete list of enumerators is. The same holds for the other tables below.
template <> struct QVEnumTraits<QVSettingErrorCode> {
    // A row names the enumerator and takes its number from the enumeration, so renumbering a case
    // needs no edit here, while adding, removing or renaming one does. The array length is deduced
    // from the rows, so a forgotten row just gives a shorter array. As a constexpr static member
    // the array is implicitly inline in C++17, and including the header in several sources gives
    // no duplicate definitions.
    static constexpr QVEnumCase<QVSettingErrorCode> cases[] = {
        {QVSettingErrorCode::unsupportFileFormat},
        {QVSettingErrorCode::unsupportColorMode},
        {QVSettingErrorCode::invalidApp},
        {QVSettingErrorCode::invalidAppForDestinationType},
        {QVSettingErrorCode::invalidAppForUnsupportFileFormat},
        {QVSettingErrorCode::invalidAppForUnsupportDocType},
        {QVSettingErrorCode::invalidAppByColorModeChange},
        {QVSettingErrorCode::invalidAppByFileFormatChange},
        {QVSettingErrorCode::englishPackageNotExist},
        {QVSettingErrorCode::basePackageError},
        {QVSettingErrorCode::languagePackageError},
        {QVSettingErrorCode::baseAndLanguagePackageError},
        {QVSettingErrorCode::invalidPaperLagOcrForFileNamingMethodChange},
        {QVSettingErrorCode::invalidFileNamingMethodForPaperLagOcrChange},
        {QVSettingErrorCode::inappropriatePaperLagOcr},
        {QVSettingErrorCode::unsupportDoctype},
        {QVSettingErrorCode::invalidPaperLagOcrForPDFSearchable},
        {QVSettingErrorCode::invalidPDFSearchableForPaperLagOcr},
        {QVSettingErrorCode::invalidFileNamingMethodAndPDFSearchable},
        {QVSettingErrorCode::upperSDKAppError},
        {QVSettingErrorCode::invalidBackUpFile},
        {QVSettingErrorCode::errUppVersionBackUpFile},
        {QVSettingErrorCode::unMatchedBackUpFileForDevice},
        {QVSettingErrorCode::errImportProfileIO},
        {QVSettingErrorCode::errExportProfileIO},
        {QVSettingErrorCode::expFolderNotExist},
        {QVSettingErrorCode::docTypeChangeWarning},
        {QVSettingErrorCode::slowPerformanceForExcellentResolutions},
        {QVSettingErrorCode::slowPerformanceForPDFSearchableONandRegisterToDazu},
        {QVSettingErrorCode::slowPerformanceForPDFSearchableONandNotRegisterToDazu},
        {QVSettingErrorCode::slowPerformanceForFileNamingMethodAuto},
        {QVSettingErrorCode::settingsChanged},
        {QVSettingErrorCode::invalidfileNameHead},
        {QVSettingErrorCode::invalidDigitsFileNameHead},
        {QVSettingErrorCode::invalidFileNameHeadSettingView},
        {QVSettingErrorCode::slowPerformanceForPDFSearchableONandNotRegisterToDazuBusinessCard},
        {QVSettingErrorCode::docTypeChangeWarningAE},
        {QVSettingErrorCode::unsupportFileFormatSingle},
        {QVSettingErrorCode::unsupportFileFormatSpilt},
        {QVSettingErrorCode::unsupportFeedAndSize},
        {QVSettingErrorCode::unsupportFeedAndSizeOtherToAuto},
        {QVSettingErrorCode::unsupportColorModeMixed},
        {QVSettingErrorCode::errExcellentResolutionsAndLongPageSizeScanON},
        {QVSettingErrorCode::errLongPageSizeScanONAndExcellentResolutions},
        {QVSettingErrorCode::docTypeOfficeFileFormatChange},
        {QVSettingErrorCode::documentOfficeFileFormatChange},
        {QVSettingErrorCode::deviceUseAIWarning},
        {QVSettingErrorCode::updateDataForAIChange},
        {QVSettingErrorCode::updateDataForAIChangejpg},
        {QVSettingErrorCode::updateDataForAIOffChange},
        {QVSettingErrorCode::slowPerformanceForPDFSearchableONandRegisterToDazuNew},
        {QVSettingErrorCode::slowPerformanceForPDFSearchableONandNotRegisterToDazuNew},
        {QVSettingErrorCode::errCPSPQuvindraAION},
        {QVSettingErrorCode::errCPSPServiceChangeForAI},
    };
};

// The codes run from 0 to 95, then go on at 99 and 100, so 96, 97 and 98 belong to no case.
// Because the base type is fixed, static_cast<QVUIErrorCode>(97) is valid and gives a value that
// no enumerator names. A range check from 0 to 100 would let these three through; a number from
// outside has to be compared with the listed cases.
enum class QVUIErrorCode : qint64 {
    // Zero is an ordinary case here, unlike QVManagerErrorCode and UIErrorCode, where it is noErr.
    // A test such as code != 0 would lose typeCancel, and a value-initialized QVUIErrorCode{} is
    // equal to it.
    typeCancel = 0,
    typeDelete = 1,
    typeSameName = 2,
    typeEditDestroy = 3,
    typeEscan = 4,
    typeAddDestroy = 5,
    typeNameEmpty = 6,
    typeTitleItemEmpty = 7,
    typeCustomSize = 8,
    typeBleedThrough = 9,
    typeHighQuality = 10,
    pageSizeChange = 11,
    destinationChange = 12,
    destinationEmpty = 13,
    invalidProfileCount = 14,
    invalidDeviceCount = 15,
    invalidPathLength = 16,
    invalidFolderAccess = 17,
    invalidLimitChar = 18,
    invalidLimitEmpty = 19,
    invalidEScanMode = 20,
    // Some cases have a twin ending in HARRIER further down: 21 and 87 here, 50 and 81 for
    // invalidCloudProfileCount, 70 and 91 for scannerWifiConnectErrForNTP, 71 and 79 for
    // importNPWarning. The distances are 66, 31, 21 and 8, so the twin cannot be reached by adding
    // an offset and has to be named.
    invalidOutOfCount = 21,
    deviceInUseSyncErrForAdd = 22,
    deviceInUseSyncErrForEdit = 23,
    deviceInUseSyncErrForEdit2 = 24,
    serviceNameEmpty = 25,
    serviceNameEmptyForSP = 26,
    notProfileSetting = 27,
    failedScannerConnection = 28,
    unsetOtherDocTypeService = 29,
    typeNormalScan = 30,
    typeEScanForCloud = 31,
    // Success and failure are mixed in this enumeration: profileImpSuccess is 32, profileImpFailed
    // 33, profileExpSuccess 34 and profileImpSuccessModify 35. Neither the type nor a number range
    // tells whether an operation worked, so a caller has to look at the case itself.
    profileImpSuccess = 32,
    profileImpFailed = 33,
    profileExpSuccess = 34,
    profileImpSuccessModify = 35,
    impOutofProfile = 36,
    expNoSupport = 37,
    expFolderNoAccess = 38,
    expFolderNotExist = 39,
    impFileNoAccess = 40,
    impFileNotExist = 41,
    diskFullError = 42,
    deviceNotConnect = 43,
    cloudAppNotInstall = 44,
    cloudAppSyncFolderEmpty = 45,
    predefineAppNotInstall = 46,
    scannerToPcConnect = 47,
    scannerNotFind = 48,
    scannerToPcInUse = 49,
    invalidCloudProfileCount = 50,
    editAddWindowSingleModeProfileCount = 51,
    checkDeleteProfileWindowLPOneMessage = 52,
    checkDeleteProfileWindowDeleteMessage = 53,
    checkDeleteProfileWindowDeleteErrMessage = 54,
    mailPathEmptyMessage = 55,
    firmwareVersionMailCheck = 56,
    scan2MailShouldFirmup = 57,
    mailAddressCheckMessage = 58,
    switch2CloudModeError = 59,
    firmVersionArabicCHeckMessage = 60,
    passwordIsNull = 61,
    passwordIsNotSame = 62,
    destinationForFreeeEmpty = 63,
    destinationForFreeeEmptySP = 64,
    saveFolderForNPLocalFail = 65,
    saveFolderForNPNetworkFail = 66,
    scannerOccupyFailForNTP = 67,
    scannerSetFailForNTP = 68,
    scannerNotConnectForNTP = 69,
    scannerWifiConnectErrForNTP = 70,
    importNPWarning = 71,
    importNPFirmUpdate = 72,
    invalidLimitCharForNP = 73,
    invalidLimitCharUserNameAndDomain = 74,
    invalidLimitCharServerHostAndFolderPath = 75,
    deviceWifiModeDRForAddEditWnd = 76,
    // QVManagerErrorCode uses this name for 0x1024, which is 4132. Going from one type to the
    // other needs a mapping by case: 4132 names nothing here, and 77 names nothing there.
    folderPathAccessErrForNP = 77,
    typeTitleItemOnlyOne = 78,
    importNPWarningHARRIER = 79,
    scannerProfileLimit = 80,
    invalidCloudProfileCountHARRIER = 81,
    scannerToPcConnectTamarack = 82,
    deviceAdmitFailed = 83,
    deviceAdmitCancelOrTimeOut = 84,
    deviceAdmitInUse = 85,
    acrobatReaderAppNotInstall = 86,
    invalidOutOfCountHARRIER = 87,
    npNeedFirmUpdateAlert = 88,
    npCannotUseAlert = 89,
    qcloudProfileServiceReset = 90,
    scannerWifiConnectErrForNTPHARRIER = 91,
    profileAppNotExist = 92,
    deviceNoProfileErr = 93,
    deviceNoProfileNotSyncErr = 94,
    deviceInUseForFirmUpdate = 95,
    // The written 99 makes the jump after 95. Without it the compiler would count on from the case
    // before and give this one 96, and a number kept or sent as 99 would no longer match.
    scanWndAIAlertBtnCanNotUseAI = 99,
    selectDocumentModeChange = 100,
};
// Row index and code agree only up to 95. After the gap, code 99 is at index 96 and code 100 at
// index 97, the last of the 98 rows, so using a code as an index would read past the end.
template <> struct QVEnumTraits<QVUIErrorCode> {
    static constexpr QVEnumCase<QVUIErrorCode> cases[] = {
        {QVUIErrorCode::typeCancel},
        {QVUIErrorCode::typeDelete},
        {QVUIErrorCode::typeSameName},
        {QVUIErrorCode::typeEditDestroy},
        {QVUIErrorCode::typeEscan},
        {QVUIErrorCode::typeAddDestroy},
        {QVUIErrorCode::typeNameEmpty},
        {QVUIErrorCode::typeTitleItemEmpty},
        {QVUIErrorCode::typeCustomSize},
        {QVUIErrorCode::typeBleedThrough},
        {QVUIErrorCode::typeHighQuality},
        {QVUIErrorCode::pageSizeChange},
        {QVUIErrorCode::destinationChange},
        {QVUIErrorCode::destinationEmpty},
        {QVUIErrorCode::invalidProfileCount},
        {QVUIErrorCode::invalidDeviceCount},
        {QVUIErrorCode::invalidPathLength},
        {QVUIErrorCode::invalidFolderAccess},
        {QVUIErrorCode::invalidLimitChar},
        {QVUIErrorCode::invalidLimitEmpty},
        {QVUIErrorCode::invalidEScanMode},
        {QVUIErrorCode::invalidOutOfCount},
        {QVUIErrorCode::deviceInUseSyncErrForAdd},
        {QVUIErrorCode::deviceInUseSyncErrForEdit},
        {QVUIErrorCode::deviceInUseSyncErrForEdit2},
        {QVUIErrorCode::serviceNameEmpty},
        {QVUIErrorCode::serviceNameEmptyForSP},
        {QVUIErrorCode::notProfileSetting},
        {QVUIErrorCode::failedScannerConnection},
        {QVUIErrorCode::unsetOtherDocTypeService},
        {QVUIErrorCode::typeNormalScan},
        {QVUIErrorCode::typeEScanForCloud},
        {QVUIErrorCode::profileImpSuccess},
        {QVUIErrorCode::profileImpFailed},
        {QVUIErrorCode::profileExpSuccess},
        {QVUIErrorCode::profileImpSuccessModify},
        {QVUIErrorCode::impOutofProfile},
        {QVUIErrorCode::expNoSupport},
        {QVUIErrorCode::expFolderNoAccess},
        {QVUIErrorCode::expFolderNotExist},
        {QVUIErrorCode::impFileNoAccess},
        {QVUIErrorCode::impFileNotExist},
        {QVUIErrorCode::diskFullError},
        {QVUIErrorCode::deviceNotConnect},
        {QVUIErrorCode::cloudAppNotInstall},
        {QVUIErrorCode::cloudAppSyncFolderEmpty},
        {QVUIErrorCode::predefineAppNotInstall},
        {QVUIErrorCode::scannerToPcConnect},
        {QVUIErrorCode::scannerNotFind},
        {QVUIErrorCode::scannerToPcInUse},
        {QVUIErrorCode::invalidCloudProfileCount},
        {QVUIErrorCode::editAddWindowSingleModeProfileCount},
        {QVUIErrorCode::checkDeleteProfileWindowLPOneMessage},
        {QVUIErrorCode::checkDeleteProfileWindowDeleteMessage},
        {QVUIErrorCode::checkDeleteProfileWindowDeleteErrMessage},
        {QVUIErrorCode::mailPathEmptyMessage},
        {QVUIErrorCode::firmwareVersionMailCheck},
        {QVUIErrorCode::scan2MailShouldFirmup},
        {QVUIErrorCode::mailAddressCheckMessage},
        {QVUIErrorCode::switch2CloudModeError},
        {QVUIErrorCode::firmVersionArabicCHeckMessage},
        {QVUIErrorCode::passwordIsNull},
        {QVUIErrorCode::passwordIsNotSame},
        {QVUIErrorCode::destinationForFreeeEmpty},
        {QVUIErrorCode::destinationForFreeeEmptySP},
        {QVUIErrorCode::saveFolderForNPLocalFail},
        {QVUIErrorCode::saveFolderForNPNetworkFail},
        {QVUIErrorCode::scannerOccupyFailForNTP},
        {QVUIErrorCode::scannerSetFailForNTP},
        {QVUIErrorCode::scannerNotConnectForNTP},
        {QVUIErrorCode::scannerWifiConnectErrForNTP},
        {QVUIErrorCode::importNPWarning},
        {QVUIErrorCode::importNPFirmUpdate},
        {QVUIErrorCode::invalidLimitCharForNP},
        {QVUIErrorCode::invalidLimitCharUserNameAndDomain},
        {QVUIErrorCode::invalidLimitCharServerHostAndFolderPath},
        {QVUIErrorCode::deviceWifiModeDRForAddEditWnd},
        {QVUIErrorCode::folderPathAccessErrForNP},
        {QVUIErrorCode::typeTitleItemOnlyOne},
        {QVUIErrorCode::importNPWarningHARRIER},
        {QVUIErrorCode::scannerProfileLimit},
        {QVUIErrorCode::invalidCloudProfileCountHARRIER},
        {QVUIErrorCode::scannerToPcConnectTamarack},
        {QVUIErrorCode::deviceAdmitFailed},
        {QVUIErrorCode::deviceAdmitCancelOrTimeOut},
        {QVUIErrorCode::deviceAdmitInUse},
        {QVUIErrorCode::acrobatReaderAppNotInstall},
        {QVUIErrorCode::invalidOutOfCountHARRIER},
        {QVUIErrorCode::npNeedFirmUpdateAlert},
        {QVUIErrorCode::npCannotUseAlert},
        {QVUIErrorCode::qcloudProfileServiceReset},
        {QVUIErrorCode::scannerWifiConnectErrForNTPHARRIER},
        {QVUIErrorCode::profileAppNotExist},
        {QVUIErrorCode::deviceNoProfileErr},
        {QVUIErrorCode::deviceNoProfileNotSyncErr},
        {QVUIErrorCode::deviceInUseForFirmUpdate},
        {QVUIErrorCode::scanWndAIAlertBtnCanNotUseAI},
        {QVUIErrorCode::selectDocumentModeChange},
    };
};

// The numbering has two gaps: userErr8 (65) is followed by 76 and 77, and then 82 to 107 run
// without a break. So 66 to 75 and 78 to 81 name nothing, and the 94 cases are spread over 108
// numbers. Zero is basicFolderSame, a case like the others, not a success code.
enum class QVEnvErrorCode : qint64 {
    basicFolderSame = 0,
    basicFolderNotExist = 1,
    basicFolderWriteable = 2,
    // QVUIErrorCode has an invalidPathLength too, with the value 16. A cast in place of a mapping
    // would turn this 3 into typeEditDestroy there.
    invalidPathLength = 3,
    basicMoveDataSubFolder = 4,
    assignedFolder = 5,
    invalidFolder = 6,
    basicMoveDataInfo = 7,
    basicMoveDataInfoSubFolder = 8,
    basicMoveDataInfoNoAccess = 9,
    folderChangingMessage = 10,
    folderChangingError = 11,
    folderChangingError_NOTMOVE = 12,
    folderChangingError_NOTMOVE_NOAccess = 13,
    rawDataSaveOFF = 14,
    rawDataDel = 15,
    rawDataDelErr = 16,
    onlineError = 17,
    scanAdd = 18,
    scanDel = 19,
    scanOffDel = 20,
    scanDelNOBRACKEN = 21,
    certRegisterFileEmpty = 22,
    rollerReset = 23,
    rollerResetHERONI = 24,
    updateFirm = 25,
    updateFirmDRC = 26,
    updateFirmWifi = 27,
    updateFirmNetwork = 28,
    updateFirmErr = 29,
    cannotFirmUpdate = 30,
    assyReset = 31,
    customEmptyMessage = 32,
    appDelMessage = 33,
    appWithProfileDelMessage = 34,
    appLocationEmpty = 35,
    appNameEmpty = 36,
    appSupportFormatEmpty = 37,
    appWithProfileChange = 38,
    signIn = 39,
    IPAddressOutOfRange = 40,
    IPAddressDesignError1 = 41,
    IPAddressDesignError2 = 42,
    CertRegisterError = 43,
    innerError = 44,
    signInError = 45,
    isCanada = 46,
    invalidAccount = 47,
    colorChange = 48,
    signAgain = 49,
    unRegister = 50,
    unRegisterForSN = 51,
    signOut = 52,
    signInConfigErr = 53,
    signInDeviceOff = 54,
    signInNoDevice = 55,
    signInLocal = 56,
    signInOldAccount = 57,
    // From userErr1 to userErr8 the code is 57 plus the digit in the name, so userErr3 is 60. The
    // rule ends there: userErr13 is 76, not 70, and userErr12OldAccount is 82, above userErr13.
    // Take the enumerator and do not compute a code from the number in a name.
    userErr1 = 58,
    userErr2 = 59,
    userErr3 = 60,
    userErr4 = 61,
    userErr5 = 62,
    userErr6 = 63,
    userErr7 = 64,
    userErr8 = 65,
    userErr13 = 76,
    userURLErr = 77,
    // The second gap ends here. From this case on the numbers are consecutive again, so a new code
    // at the end of the list would be 108, one above sameTax.
    userErr12OldAccount = 82,
    userErrTimeOut = 83,
    changeDeviceNotConnect = 84,
    changeDeviceForManager = 85,
    deviceNotSupport = 86,
    deviceGetNone = 87,
    deviceGetNoneForSign = 88,
    managerNotRun = 89,
    cloudSaveErr = 90,
    sameUserName = 91,
    updateFirmDRCNOLCD = 92,
    selectDeviceOFF = 93,
    mfaOFF = 94,
    mfaInvalid = 95,
    userLocked = 96,
    mfaLocked = 97,
    autoStartupOff = 98,
    socialExist = 99,
    socialFailed = 100,
    serviceRemove = 101,
    dataSyncRefreshTokenInvalid = 102,
    dataSyncStorageChange = 103,
    dataSyncReleaseFolderErr = 104,
    deviceNotConnectForFirmUpdate = 105,
    signoutForAI = 106,
    sameTax = 107,
};
// Index and code agree up to 65; userErr13, with code 76, is already at index 66, and sameTax,
// with code 107, at index 93. The rows do rise in value from start to end, which is not so for the
// tables of QVCertRegisterErrorCode and QVManagerErrorCode, so code shared by the tables cannot
// count on sorted rows.
template <> struct QVEnumTraits<QVEnvErrorCode> {
    static constexpr QVEnumCase<QVEnvErrorCode> cases[] = {
        {QVEnvErrorCode::basicFolderSame},
        {QVEnvErrorCode::basicFolderNotExist},
        {QVEnvErrorCode::basicFolderWriteable},
        {QVEnvErrorCode::invalidPathLength},
        {QVEnvErrorCode::basicMoveDataSubFolder},
        {QVEnvErrorCode::assignedFolder},
        {QVEnvErrorCode::invalidFolder},
        {QVEnvErrorCode::basicMoveDataInfo},
        {QVEnvErrorCode::basicMoveDataInfoSubFolder},
        {QVEnvErrorCode::basicMoveDataInfoNoAccess},
        {QVEnvErrorCode::folderChangingMessage},
        {QVEnvErrorCode::folderChangingError},
        {QVEnvErrorCode::folderChangingError_NOTMOVE},
        {QVEnvErrorCode::folderChangingError_NOTMOVE_NOAccess},
        {QVEnvErrorCode::rawDataSaveOFF},
        {QVEnvErrorCode::rawDataDel},
        {QVEnvErrorCode::rawDataDelErr},
        {QVEnvErrorCode::onlineError},
        {QVEnvErrorCode::scanAdd},
        {QVEnvErrorCode::scanDel},
        {QVEnvErrorCode::scanOffDel},
        {QVEnvErrorCode::scanDelNOBRACKEN},
        {QVEnvErrorCode::certRegisterFileEmpty},
        {QVEnvErrorCode::rollerReset},
        {QVEnvErrorCode::rollerResetHERONI},
        {QVEnvErrorCode::updateFirm},
        {QVEnvErrorCode::updateFirmDRC},
        {QVEnvErrorCode::updateFirmWifi},
        {QVEnvErrorCode::updateFirmNetwork},
        {QVEnvErrorCode::updateFirmErr},
        {QVEnvErrorCode::cannotFirmUpdate},
        {QVEnvErrorCode::assyReset},
        {QVEnvErrorCode::customEmptyMessage},
        {QVEnvErrorCode::appDelMessage},
        {QVEnvErrorCode::appWithProfileDelMessage},
        {QVEnvErrorCode::appLocationEmpty},
        {QVEnvErrorCode::appNameEmpty},
        {QVEnvErrorCode::appSupportFormatEmpty},
        {QVEnvErrorCode::appWithProfileChange},
        {QVEnvErrorCode::signIn},
        {QVEnvErrorCode::IPAddressOutOfRange},
        {QVEnvErrorCode::IPAddressDesignError1},
        {QVEnvErrorCode::IPAddressDesignError2},
        {QVEnvErrorCode::CertRegisterError},
        {QVEnvErrorCode::innerError},
        {QVEnvErrorCode::signInError},
        {QVEnvErrorCode::isCanada},
        {QVEnvErrorCode::invalidAccount},
        {QVEnvErrorCode::colorChange},
        {QVEnvErrorCode::signAgain},
        {QVEnvErrorCode::unRegister},
        {QVEnvErrorCode::unRegisterForSN},
        {QVEnvErrorCode::signOut},
        {QVEnvErrorCode::signInConfigErr},
        {QVEnvErrorCode::signInDeviceOff},
        {QVEnvErrorCode::signInNoDevice},
        {QVEnvErrorCode::signInLocal},
        {QVEnvErrorCode::signInOldAccount},
        {QVEnvErrorCode::userErr1},
        {QVEnvErrorCode::userErr2},
        {QVEnvErrorCode::userErr3},
        {QVEnvErrorCode::userErr4},
        {QVEnvErrorCode::userErr5},
        {QVEnvErrorCode::userErr6},
        {QVEnvErrorCode::userErr7},
        {QVEnvErrorCode::userErr8},
        {QVEnvErrorCode::userErr13},
        {QVEnvErrorCode::userURLErr},
        {QVEnvErrorCode::userErr12OldAccount},
        {QVEnvErrorCode::userErrTimeOut},
        {QVEnvErrorCode::changeDeviceNotConnect},
        {QVEnvErrorCode::changeDeviceForManager},
        {QVEnvErrorCode::deviceNotSupport},
        {QVEnvErrorCode::deviceGetNone},
        {QVEnvErrorCode::deviceGetNoneForSign},
        {QVEnvErrorCode::managerNotRun},
        {QVEnvErrorCode::cloudSaveErr},
        {QVEnvErrorCode::sameUserName},
        {QVEnvErrorCode::updateFirmDRCNOLCD},
        {QVEnvErrorCode::selectDeviceOFF},
        {QVEnvErrorCode::mfaOFF},
        {QVEnvErrorCode::mfaInvalid},
        {QVEnvErrorCode::userLocked},
        {QVEnvErrorCode::mfaLocked},
        {QVEnvErrorCode::autoStartupOff},
        {QVEnvErrorCode::socialExist},
        {QVEnvErrorCode::socialFailed},
        {QVEnvErrorCode::serviceRemove},
        {QVEnvErrorCode::dataSyncRefreshTokenInvalid},
        {QVEnvErrorCode::dataSyncStorageChange},
        {QVEnvErrorCode::dataSyncReleaseFolderErr},
        {QVEnvErrorCode::deviceNotConnectForFirmUpdate},
        {QVEnvErrorCode::signoutForAI},
        {QVEnvErrorCode::sameTax},
    };
};

// Only 0 stands for success, and the other codes lie on both sides of it: -1 to -3 below, 20, 21
// and 32 above. A test for a negative value would take 20, 21 and 32 for success, so compare with
// QV_OK. The base type has to stay signed to hold the negative codes.
enum class QVCertRegisterErrorCode : qint64 {
    QV_OK = 0,
    QV_CERT_FILE_NOT_EXISTS = -1,
    QV_CERT_FILE_TYPE_NOT_ALLOWED = -2,
    QV_CERT_FILE_SIZE_OUT_OF_RANG = -3,
    // The written value is needed: counting on from -3 would give -2, which is already
    // QV_CERT_FILE_TYPE_NOT_ALLOWED. The language accepts two enumerators with one value, so such
    // a clash would first show where both appear as labels of one switch.
    QUELT_USB_ERR_SCANNER_CONECT = 20,
    QUELT_USB_ERR_NO_QUVINDRA = 21,
    APP_SCT_RET_RGST_AUTH_PW_FAIL = 32,
};
// The rows stand as 0, -1, -2, -3, 20, 21, 32, which is the order of declaration and not of value.
// The position of a row says nothing about its code.
template <> struct QVEnumTraits<QVCertRegisterErrorCode> {
    static constexpr QVEnumCase<QVCertRegisterErrorCode> cases[] = {
        {QVCertRegisterErrorCode::QV_OK},
        {QVCertRegisterErrorCode::QV_CERT_FILE_NOT_EXISTS},
        {QVCertRegisterErrorCode::QV_CERT_FILE_TYPE_NOT_ALLOWED},
        {QVCertRegisterErrorCode::QV_CERT_FILE_SIZE_OUT_OF_RANG},
        {QVCertRegisterErrorCode::QUELT_USB_ERR_SCANNER_CONECT},
        {QVCertRegisterErrorCode::QUELT_USB_ERR_NO_QUVINDRA},
        {QVCertRegisterErrorCode::APP_SCT_RET_RGST_AUTH_PW_FAIL},
    };
};

// Written in hexadecimal, the codes use no digit above 9: 25 is 0x19 and the next code, 32, is
// 0x20; 41 is 0x29 and the next, 48, is 0x30. The jumps that look odd in decimal are thus single
// steps in that notation. A new code at 26, which is 0x1A, would break the pattern.
enum class QVManagerErrorCode : qint64 {
    noErr = 0,
    configReadErr = 1,
    noDeviceErr = 2,
    configSaveErr = 3,
    disconnectDeviceErr = 4,
    connectDeviceErr = 5,
    scanFromProfileErr = 6,
    deviceIsScanningErr = 7,
    deviceConnectUsbErr = 8,
    deviceInUseSyncErr = 16,
    receptionPortChangeErr = 17,
    deviceOccupied = 18,
    profileSync = 19,
    deleteScannerReserveErr = 20,
    deleteScannerSyncErr = 21,
    resetScannerNotConnect = 22,
    resetScannerOCCUPIED = 23,
    resetScannerFailed = 24,
    smErrDazuVersionLow = 25,
    smErrIconNotsupport = 32,
    // Six of the ForNP codes are the code of the plain case plus 0x1000: configSaveErr is 3 and
    // this one 0x1003, deviceInUseSyncErr is 16 and its partner 0x1010, profileSync is 19 and its
    // partner 0x1013, and the same holds for 25, 41 and 48. For these, code & 0xFFF gives back the
    // plain case. A change to one number of a pair has to be made to the other as well.
    configSaveErrForNP = 0x1003,
    deviceInUseSyncErrForNP = 0x1010,
    profileSyncForNP = 0x1013,
    smErrDazuVersionLowForNP = 0x1019,
    // From here to 0x1026 the codes have no plain partner. Taking off 0x1000 leaves 33 to 38,
    // which this enumeration does not name, so code that strips the offset has to treat these six
    // apart.
    folderPathErrForNP = 0x1021,
    authErrForNP = 0x1022,
    saveErrForNP = 0x1023,
    folderPathAccessErrForNP = 0x1024,
    networkErrForNP = 0x1025,
    saveFolderHostErrForNP = 0x1026,
    // The declaration returns to small numbers here, so the list is not sorted: 0x1026 (4134) is
    // followed by 39. NP inside the name does not follow the ForNP scheme, as this code has no
    // 0x1000 added.
    smErrNPIconNotsupport = 39,
    tamarackProfileCountOver = 40,
    smErrAIIconNotsupportHarrier = 41,
    smErrAIIconNotsupportNotHarrier = 48,
    smErrAIIconNotsupportHarrierForNP = 0x1029,
    smErrAIIconNotsupportNotHarrierForNP = 0x1030,
};
// The rows keep the mixed order of the declaration, with codes above 4096 between 32 and 39 and
// again at the end. A search that stops at the first larger value, or a binary search, would miss
// smErrNPIconNotsupport; the whole table has to be walked.
template <> struct QVEnumTraits<QVManagerErrorCode> {
    static constexpr QVEnumCase<QVManagerErrorCode> cases[] = {
        {QVManagerErrorCode::noErr},
        {QVManagerErrorCode::configReadErr},
        {QVManagerErrorCode::noDeviceErr},
        {QVManagerErrorCode::configSaveErr},
        {QVManagerErrorCode::disconnectDeviceErr},
        {QVManagerErrorCode::connectDeviceErr},
        {QVManagerErrorCode::scanFromProfileErr},
        {QVManagerErrorCode::deviceIsScanningErr},
        {QVManagerErrorCode::deviceConnectUsbErr},
        {QVManagerErrorCode::deviceInUseSyncErr},
        {QVManagerErrorCode::receptionPortChangeErr},
        {QVManagerErrorCode::deviceOccupied},
        {QVManagerErrorCode::profileSync},
        {QVManagerErrorCode::deleteScannerReserveErr},
        {QVManagerErrorCode::deleteScannerSyncErr},
        {QVManagerErrorCode::resetScannerNotConnect},
        {QVManagerErrorCode::resetScannerOCCUPIED},
        {QVManagerErrorCode::resetScannerFailed},
        {QVManagerErrorCode::smErrDazuVersionLow},
        {QVManagerErrorCode::smErrIconNotsupport},
        {QVManagerErrorCode::configSaveErrForNP},
        {QVManagerErrorCode::deviceInUseSyncErrForNP},
        {QVManagerErrorCode::profileSyncForNP},
        {QVManagerErrorCode::smErrDazuVersionLowForNP},
        {QVManagerErrorCode::folderPathErrForNP},
        {QVManagerErrorCode::authErrForNP},
        {QVManagerErrorCode::saveErrForNP},
        {QVManagerErrorCode::folderPathAccessErrForNP},
        {QVManagerErrorCode::networkErrForNP},
        {QVManagerErrorCode::saveFolderHostErrForNP},
        {QVManagerErrorCode::smErrNPIconNotsupport},
        {QVManagerErrorCode::tamarackProfileCountOver},
        {QVManagerErrorCode::smErrAIIconNotsupportHarrier},
        {QVManagerErrorCode::smErrAIIconNotsupportNotHarrier},
        {QVManagerErrorCode::smErrAIIconNotsupportHarrierForNP},
        {QVManagerErrorCode::smErrAIIconNotsupportNotHarrierForNP},
    };
};

// The numbering starts at 2 and runs without a gap to 26, so a row index is the code minus two:
// networkErr is 11 and sits at index 9. With no case for 0 or 1, the enumeration cannot express
// success, and a value-initialized variable holds none of its cases.
enum class QVCloudCommunicationErrorCode : qint64 {
    notAgreementOfTerms = 2,
    notAgreementFromProfileWnd = 3,
    // The cases for WiFi and proxy come in pairs, where the one ending in Bracken is the plain
    // code plus one: 4 and 5, then 6 and 7. The cases after them are not paired in this way.
    unsetWiFi = 4,
    unsetWiFiBracken = 5,
    unsetProxy = 6,
    unsetProxyBracken = 7,
    retryProxtSetting = 8,
    unsetAccountInfo = 9,
    retryAccountSetting = 10,
    networkErr = 11,
    unsynchronized = 12,
    disconnect = 13,
    notCloudMode = 14,
    noDeviceEntry = 15,
    alreadyDeleted = 16,
    changeService = 17,
    requireFirmUpdate = 18,
    cloudProfileNotExist = 19,
    // QVEnvErrorCode has the same name with the value 30, and its 20 is scanOffDel. The two codes
    // have to be translated by case.
    cannotFirmUpdate = 20,
    networkCpFailed = 21,
    networkFailed = 22,
    qvAccountNotSignin = 23,
    postCPTimeOut = 24,
    socialSignIn = 25,
    socialSignInFailed = 26,
};
template <> struct QVEnumTraits<QVCloudCommunicationErrorCode> {
    static constexpr QVEnumCase<QVCloudCommunicationErrorCode> cases[] = {
        {QVCloudCommunicationErrorCode::notAgreementOfTerms},
        {QVCloudCommunicationErrorCode::notAgreementFromProfileWnd},
        {QVCloudCommunicationErrorCode::unsetWiFi},
        {QVCloudCommunicationErrorCode::unsetWiFiBracken},
        {QVCloudCommunicationErrorCode::unsetProxy},
        {QVCloudCommunicationErrorCode::unsetProxyBracken},
        {QVCloudCommunicationErrorCode::retryProxtSetting},
        {QVCloudCommunicationErrorCode::unsetAccountInfo},
        {QVCloudCommunicationErrorCode::retryAccountSetting},
        {QVCloudCommunicationErrorCode::networkErr},
        {QVCloudCommunicationErrorCode::unsynchronized},
        {QVCloudCommunicationErrorCode::disconnect},
        {QVCloudCommunicationErrorCode::notCloudMode},
        {QVCloudCommunicationErrorCode::noDeviceEntry},
        {QVCloudCommunicationErrorCode::alreadyDeleted},
        {QVCloudCommunicationErrorCode::changeService},
        {QVCloudCommunicationErrorCode::requireFirmUpdate},
        {QVCloudCommunicationErrorCode::cloudProfileNotExist},
        {QVCloudCommunicationErrorCode::cannotFirmUpdate},
        {QVCloudCommunicationErrorCode::networkCpFailed},
        {QVCloudCommunicationErrorCode::networkFailed},
        {QVCloudCommunicationErrorCode::qvAccountNotSignin},
        {QVCloudCommunicationErrorCode::postCPTimeOut},
        {QVCloudCommunicationErrorCode::socialSignIn},
        {QVCloudCommunicationErrorCode::socialSignInFailed},
    };
};

// A different type from QVUIErrorCode despite the similar name: 0 is noErr here and typeCancel
// there. The two error codes are negative, -12 and -13, and -1 to -11 name nothing. A check for
// values above zero would find no error at all, so compare with noErr.
enum class UIErrorCode : qint64 {
    noErr = 0,
    invalidCustomPagesize = -12,
    errCustomPagesizeInfoForDevice = -13,
};
template <> struct QVEnumTraits<UIErrorCode> {
    static constexpr QVEnumCase<UIErrorCode> cases[] = {
        {UIErrorCode::noErr},
        {UIErrorCode::invalidCustomPagesize},
        {UIErrorCode::errCustomPagesizeInfoForDevice},
    };
};

// The sign is part of the code: 2 is NotAgreement and -2 is PlistError, so taking the absolute
// value would merge them. The value 1 is not used. NotAgreement has the same number as
// QVCloudCommunicationErrorCode::notAgreementOfTerms and as Agreement in QVCloudSettingStage and
// CloudSettingState, while the two negative codes have no equal in those three.
enum class QVAccountCheckError : qint64 {
    NoError = 0,
    NotAgreement = 2,
    NetworkError = -1,
    PlistError = -2,
};
template <> struct QVEnumTraits<QVAccountCheckError> {
    static constexpr QVEnumCase<QVAccountCheckError> cases[] = {
        {QVAccountCheckError::NoError},
        {QVAccountCheckError::NotAgreement},
        {QVAccountCheckError::NetworkError},
        {QVAccountCheckError::PlistError},
    };
};

// The two errors are kept apart, so reducing the result to a bool would lose which one occurred.
// The full-disk case is 2 here and 42 as QVUIErrorCode::diskFullError; a cast would give
// typeSameName, which is 2 there, so a message code has to be picked by case.
enum class QVDiskSizeCheckError : qint64 {
    DiskSizeCheck_NoError = 0,
    DiskSizeCheck_IOError = 1,
    DiskSizeCheck_DiskFullError = 2,
};
template <> struct QVEnumTraits<QVDiskSizeCheckError> {
    static constexpr QVEnumCase<QVDiskSizeCheckError> cases[] = {
        {QVDiskSizeCheckError::DiskSizeCheck_NoError},
        {QVDiskSizeCheckError::DiskSizeCheck_IOError},
        {QVDiskSizeCheckError::DiskSizeCheck_DiskFullError},
    };
};

// The values are plain numbers and not flags: releasehold is 3, which is also scan | release, so a
// bit test would misread it. There is no case for 0, and a value-initialized cloudError{} is none
// of the four.
enum class cloudError : qint64 {
    scan = 1,
    release = 2,
    releasehold = 3,
    releasewait = 4,
};
template <> struct QVEnumTraits<cloudError> {
    static constexpr QVEnumCase<cloudError> cases[] = {
        {cloudError::scan},
        {cloudError::release},
        {cloudError::releasehold},
        {cloudError::releasewait},
    };
};

// A nonzero result is not yet a failure, because 1 is CompletedWithChanges; the failed cases begin
// at 2. Code that asks only whether the result is 0 treats a completed change as failed. Failed2
// to Failed6 carry their number in the name, so a value that moves has to take its name along.
enum class DocTypeChangeErrorCode : qint64 {
    Completed = 0,
    CompletedWithChanges = 1,
    Failed2 = 2,
    Failed3 = 3,
    Failed4 = 4,
    Failed5 = 5,
    Failed6 = 6,
};
template <> struct QVEnumTraits<DocTypeChangeErrorCode> {
    static constexpr QVEnumCase<DocTypeChangeErrorCode> cases[] = {
        {DocTypeChangeErrorCode::Completed}, {DocTypeChangeErrorCode::CompletedWithChanges},
        {DocTypeChangeErrorCode::Failed2},   {DocTypeChangeErrorCode::Failed3},
        {DocTypeChangeErrorCode::Failed4},   {DocTypeChangeErrorCode::Failed5},
        {DocTypeChangeErrorCode::Failed6},
    };
};

// Without initializers the enumerators are simply 0, 1 and 2 in the order written. Reordering them
// changes these numbers but no text, since each row names its enumerator; what outlasts such an
// edit is the text.
enum class QVSocialLoginType { Microsoft, Apple, Google };
// String rows hold two entries, the enumerator and its text, and belong to QVStringEnumTraits, a
// different template from the one of the numbered enumerations. The texts here are in lower case
// throughout, so a comparison that respects case needs the other side in the same form.
template <> struct QVStringEnumTraits<QVSocialLoginType> {
    static constexpr QVStringEnumCase<QVSocialLoginType> cases[] = {
        {QVSocialLoginType::Microsoft, "microsoft.com"},
        {QVSocialLoginType::Apple, "apple.com"},
        {QVSocialLoginType::Google, "google.com"},
    };
};

// The numbers inside the texts are 201, 301 and 302, while the enumerators count 0, 1, 2. A topic
// text therefore cannot be computed from the enumerator and has to be taken from its row.
enum class TopicFromViewURL { ScanViewTopic, PreferenceOldScannerViewTopic, PreferenceIPSettingViewTopic };
template <> struct QVStringEnumTraits<TopicFromViewURL> {
    static constexpr QVStringEnumCase<TopicFromViewURL> cases[] = {
        {TopicFromViewURL::ScanViewTopic, "QVDazu201"},
        {TopicFromViewURL::PreferenceOldScannerViewTopic, "QVDazu301"},
        {TopicFromViewURL::PreferenceIPSettingViewTopic, "QVDazu302"},
    };
};

// In this table each key text is equal to the enumerator's name, but that is no rule of the
// header, as the next enumeration shows. The text is a literal and does not follow when an
// enumerator is renamed. It should stay as it is then, because an export file written with the
// former key would no longer match.
enum class QVKey_ExportInfo {
    ExportFileVersion,
    DazuVersion,
    ProfileVersion,
    ExportTime,
    DeviceType,
    Common,
    AEDevice
};
template <> struct QVStringEnumTraits<QVKey_ExportInfo> {
    static constexpr QVStringEnumCase<QVKey_ExportInfo> cases[] = {
        {QVKey_ExportInfo::ExportFileVersion, "ExportFileVersion"},
        {QVKey_ExportInfo::DazuVersion, "DazuVersion"},
        {QVKey_ExportInfo::ProfileVersion, "ProfileVersion"},
        {QVKey_ExportInfo::ExportTime, "ExportTime"},
        {QVKey_ExportInfo::DeviceType, "DeviceType"},
        {QVKey_ExportInfo::Common, "Common"},
        {QVKey_ExportInfo::AEDevice, "AEDevice"},
    };
};

// The key texts contain spaces and cannot be derived from the names: CustomAppList has
// "Application List", without Custom, and CloudServiceAppList keeps its first part as one word in
// "CloudService App List". A key rebuilt from the name would find nothing.
enum class QVKey_ExportInfo_Common { CustomAppList, ExtensionAppList, CloudServiceAppList, PredefineAppList };
template <> struct QVStringEnumTraits<QVKey_ExportInfo_Common> {
    static constexpr QVStringEnumCase<QVKey_ExportInfo_Common> cases[] = {
        {QVKey_ExportInfo_Common::CustomAppList, "Application List"},
        {QVKey_ExportInfo_Common::ExtensionAppList, "Extension App List"},
        {QVKey_ExportInfo_Common::CloudServiceAppList, "CloudService App List"},
        {QVKey_ExportInfo_Common::PredefineAppList, "Predefine App List"},
    };
};

// Profiles and Applications get Info added in their key texts, while FolderPath is used as it
// stands, so a lookup for "Profiles" matches no row.
enum class QVKey_IMPORTFILEINFO { Profiles, Applications, FolderPath };
template <> struct QVStringEnumTraits<QVKey_IMPORTFILEINFO> {
    static constexpr QVStringEnumCase<QVKey_IMPORTFILEINFO> cases[] = {
        {QVKey_IMPORTFILEINFO::Profiles, "ProfilesInfo"},
        {QVKey_IMPORTFILEINFO::Applications, "ApplicationsInfo"},
        {QVKey_IMPORTFILEINFO::FolderPath, "FolderPath"},
    };
};

// These texts start with a small letter, unlike the import file keys above, and AllProfiles is
// just "profiles". Both "modifiedProfiles" and "addedProfiles" end in Profiles with a capital P,
// so even a search for part of a text depends on case.
enum class QVKey_IMPORTRESULT { AllProfiles, ModifiedProfiles, AddedProfiles };
template <> struct QVStringEnumTraits<QVKey_IMPORTRESULT> {
    static constexpr QVStringEnumCase<QVKey_IMPORTRESULT> cases[] = {
        {QVKey_IMPORTRESULT::AllProfiles, "profiles"},
        {QVKey_IMPORTRESULT::ModifiedProfiles, "modifiedProfiles"},
        {QVKey_IMPORTRESULT::AddedProfiles, "addedProfiles"},
    };
};

// Here the key text again repeats the enumerator's name in each row, so NewValue is looked up as
// "NewValue". ModifyType is the name of a field; the numbered kinds of change are in
// QVProfileModifyType further down.
enum class QVModifiedProfileInfo { SettingName, ProfileIcon, ModifyType, NewValue };
template <> struct QVStringEnumTraits<QVModifiedProfileInfo> {
    static constexpr QVStringEnumCase<QVModifiedProfileInfo> cases[] = {
        {QVModifiedProfileInfo::SettingName, "SettingName"},
        {QVModifiedProfileInfo::ProfileIcon, "ProfileIcon"},
        {QVModifiedProfileInfo::ModifyType, "ModifyType"},
        {QVModifiedProfileInfo::NewValue, "NewValue"},
    };
};

// Two ways of writing stand side by side: "ProfileID" and "AppSettingsFolder" are one word,
// "Application ID" and "Application Bundle" have a space. The text "ApplicationID" matches no row,
// although the enumerator is spelled that way.
enum class QVSDKProfileInfo { ProfileID, ApplicationID, AppSettingsFolder, ApplicationBundle };
template <> struct QVStringEnumTraits<QVSDKProfileInfo> {
    static constexpr QVStringEnumCase<QVSDKProfileInfo> cases[] = {
        {QVSDKProfileInfo::ProfileID, "ProfileID"},
        {QVSDKProfileInfo::ApplicationID, "Application ID"},
        {QVSDKProfileInfo::AppSettingsFolder, "AppSettingsFolder"},
        {QVSDKProfileInfo::ApplicationBundle, "Application Bundle"},
    };
};

// Zero is Local, so a field that was only value-initialized reads as a local profile; there is no
// case for an unknown type. Original lies between the other two, so a test such as type != Local
// takes in both Original and Cloud.
enum class QVProfileType : qint64 {
    Local = 0,
    Original = 1,
    Cloud = 2,
};
template <> struct QVEnumTraits<QVProfileType> {
    static constexpr QVEnumCase<QVProfileType> cases[] = {
        {QVProfileType::Local},
        {QVProfileType::Original},
        {QVProfileType::Cloud},
    };
};

// The numbers agree with false and true, so a bool converts without a table. CloudSettingState has
// a Synchronized as well, but its value is 8, and the two must not be compared as plain numbers.
enum class QVProfileSync : qint64 {
    Unsynchronized = 0,
    Synchronized = 1,
};
template <> struct QVEnumTraits<QVProfileSync> {
    static constexpr QVEnumCase<QVProfileSync> cases[] = {
        {QVProfileSync::Unsynchronized},
        {QVProfileSync::Synchronized},
    };
};

// The names from 1 to 9 read as from and to, and cover the nine pairings of CP, LP and NP,
// including those with equal ends at 1, 4 and 9. The numbers follow no formula: CPtoLP is 2 and
// its reverse 3, while CPtoNP is 5 and LPtoNP 7. A pairing has to be chosen by name, and a fourth
// kind would bring seven more.
enum class QVUpdateProfileType : qint64 {
    SP = 0,
    CPtoCP = 1,
    CPtoLP = 2,
    LPtoCP = 3,
    LPtoLP = 4,
    CPtoNP = 5,
    NPtoCP = 6,
    LPtoNP = 7,
    NPtoLP = 8,
    NPtoNP = 9,
};
template <> struct QVEnumTraits<QVUpdateProfileType> {
    static constexpr QVEnumCase<QVUpdateProfileType> cases[] = {
        {QVUpdateProfileType::SP},     {QVUpdateProfileType::CPtoCP}, {QVUpdateProfileType::CPtoLP},
        {QVUpdateProfileType::LPtoCP}, {QVUpdateProfileType::LPtoLP}, {QVUpdateProfileType::CPtoNP},
        {QVUpdateProfileType::NPtoCP}, {QVUpdateProfileType::LPtoNP}, {QVUpdateProfileType::NPtoLP},
        {QVUpdateProfileType::NPtoNP},
    };
};

// There is no case for a profile in which both things changed: 1 | 2 is 3, which names nothing.
// With one value per change, two changes take two values. Zero is not a case either, so it cannot
// be read as a kind of change.
enum class QVProfileModifyType : qint64 {
    SaveFolderChanged = 1,
    ApplicationIDChanged = 2,
};
template <> struct QVEnumTraits<QVProfileModifyType> {
    static constexpr QVEnumCase<QVProfileModifyType> cases[] = {
        {QVProfileModifyType::SaveFolderChanged},
        {QVProfileModifyType::ApplicationIDChanged},
    };
};

// Zero is addProfile, so a variable that was value-initialized and never set looks like a request
// to add. The enumeration has no neutral case to start from.
enum class ProfileOperateType : qint64 {
    addProfile = 0,
    deleteProfile = 1,
    editProfile = 2,
    copyProfile = 3,
};
template <> struct QVEnumTraits<ProfileOperateType> {
    static constexpr QVEnumCase<ProfileOperateType> cases[] = {
        {ProfileOperateType::addProfile},
        {ProfileOperateType::deleteProfile},
        {ProfileOperateType::editProfile},
        {ProfileOperateType::copyProfile},
    };
};

// The old setting is 0 and the new one 1, so the value also serves as an index into a pair stored
// as old, then new.
enum class ProfileSettingStatus : qint64 {
    oldProfileSetting = 0,
    newProfileSetting = 1,
};
template <> struct QVEnumTraits<ProfileSettingStatus> {
    static constexpr QVEnumCase<ProfileSettingStatus> cases[] = {
        {ProfileSettingStatus::oldProfileSetting},
        {ProfileSettingStatus::newProfileSetting},
    };
};

// Counts from 1, unlike ProfileSettingStatus just above. A bool cast to this type goes wrong for
// false, since 0 is neither of the two cases.
enum class getSettingInfoType : qint64 {
    changeName = 1,
    changeType = 2,
};
template <> struct QVEnumTraits<getSettingInfoType> {
    static constexpr QVEnumCase<getSettingInfoType> cases[] = {
        {getSettingInfoType::changeName},
        {getSettingInfoType::changeType},
    };
};

// Only two windows are provided for, and 0 already means ScanWindow, so a caller that sets nothing
// counts as that window. A third place would need its own enumerator and row.
enum class DelProfileCheckWin : qint64 {
    ScanWindow = 0,
    EditWindow = 1,
};
template <> struct QVEnumTraits<DelProfileCheckWin> {
    static constexpr QVEnumCase<DelProfileCheckWin> cases[] = {
        {DelProfileCheckWin::ScanWindow},
        {DelProfileCheckWin::EditWindow},
    };
};

// Default is -1, so a value-initialized variable, being 0, reads as Success and not as Default;
// the starting state has to be assigned. Default is nonzero like Fail, so a plain nonzero test
// would count it as a failure. Compare with the case that is meant.
enum class DelProfileErrorState : qint64 {
    Default = -1,
    Success = 0,
    Fail = 1,
};
template <> struct QVEnumTraits<DelProfileErrorState> {
    static constexpr QVEnumCase<DelProfileErrorState> cases[] = {
        {DelProfileErrorState::Default},
        {DelProfileErrorState::Success},
        {DelProfileErrorState::Fail},
    };
};

// The fourteen texts share one pattern: ##QVReduxKit-DetailWindow-, the enumerator's name, then
// ##. A new case fits in only if its text is built the same way. ActionChange is also the ending
// of OspreyActionChange, and DigitsChange that of UseFileNameDigitsChange, so compare the whole
// text and not just its tail.
enum class DetailProfileActionTypes {
    ActionChange,
    EScanChange,
    SheetWndOpen,
    SheetWndClose,
    DoctypeChange,
    OspreyActionChange,
    ColorModeChange,
    ErrorChange,
    TypFNCustomFormatChange,
    TypFNUseItemChange,
    LanguageError,
    ReceiptValueChange,
    DigitsChange,
    UseFileNameDigitsChange
};
template <> struct QVStringEnumTraits<DetailProfileActionTypes> {
    static constexpr QVStringEnumCase<DetailProfileActionTypes> cases[] = {
        {DetailProfileActionTypes::ActionChange, "##QVReduxKit-DetailWindow-ActionChange##"},
        {DetailProfileActionTypes::EScanChange, "##QVReduxKit-DetailWindow-EScanChange##"},
        {DetailProfileActionTypes::SheetWndOpen, "##QVReduxKit-DetailWindow-SheetWndOpen##"},
        {DetailProfileActionTypes::SheetWndClose, "##QVReduxKit-DetailWindow-SheetWndClose##"},
        {DetailProfileActionTypes::DoctypeChange, "##QVReduxKit-DetailWindow-DoctypeChange##"},
        {DetailProfileActionTypes::OspreyActionChange, "##QVReduxKit-DetailWindow-OspreyActionChange##"},
        {DetailProfileActionTypes::ColorModeChange, "##QVReduxKit-DetailWindow-ColorModeChange##"},
        {DetailProfileActionTypes::ErrorChange, "##QVReduxKit-DetailWindow-ErrorChange##"},
        {DetailProfileActionTypes::TypFNCustomFormatChange,
         "##QVReduxKit-DetailWindow-TypFNCustomFormatChange##"},
        {DetailProfileActionTypes::TypFNUseItemChange, "##QVReduxKit-DetailWindow-TypFNUseItemChange##"},
        {DetailProfileActionTypes::LanguageError, "##QVReduxKit-DetailWindow-LanguageError##"},
        {DetailProfileActionTypes::ReceiptValueChange, "##QVReduxKit-DetailWindow-ReceiptValueChange##"},
        {DetailProfileActionTypes::DigitsChange, "##QVReduxKit-DetailWindow-DigitsChange##"},
        {DetailProfileActionTypes::UseFileNameDigitsChange,
         "##QVReduxKit-DetailWindow-UseFileNameDigitsChange##"},
    };
};

// The value 1 is missing between Complete and Agreement, so index and number part after the first
// row: AccountSetting is 5 and sits at index 4. These are plain numbers for one stage at a time; 3
// is WiFiSetting, not a mix of other stages.
enum class QVCloudSettingStage : qint64 {
    Complete = 0,
    Agreement = 2,
    WiFiSetting = 3,
    ProxySetting = 4,
    AccountSetting = 5,
};
template <> struct QVEnumTraits<QVCloudSettingStage> {
    static constexpr QVEnumCase<QVCloudSettingStage> cases[] = {
        {QVCloudSettingStage::Complete},       {QVCloudSettingStage::Agreement},
        {QVCloudSettingStage::WiFiSetting},    {QVCloudSettingStage::ProxySetting},
        {QVCloudSettingStage::AccountSetting},
    };
};

// Each value is a single bit, from 2 up to 512, so several states fit into one qint64: Agreement
// and WiFiSetting together give 2 + 16 = 18. Bit 1 is not used. A scoped enumeration has no
// built-in | operator, so the values have to be cast first or given an operator. A new state needs
// the next free power of two, 1024, and not the next number.
enum class CloudSettingState : qint64 {
    Agreement = 2,
    ProfileSetting = 4,
    // Several names recur in QVCloudSettingStage with other numbers: WiFiSetting is 16 here and 3
    // there, ProxySetting 32 and 4, AccountSetting 64 and 5. Only Agreement is 2 in both. A stage
    // cast to a state can even hit a wrong case, as 4 is ProfileSetting here.
    Synchronized = 8,
    WiFiSetting = 16,
    ProxySetting = 32,
    AccountSetting = 64,
    ScannerEntry = 128,
    FirmUpdate = 256,
    NoProfile = 512,
};
// The table has rows for the single bits only. A combined value such as 18 equals none of them, so
// a mask has to be tested against each row with & and not looked up as a whole.
template <> struct QVEnumTraits<CloudSettingState> {
    static constexpr QVEnumCase<CloudSettingState> cases[] = {
        {CloudSettingState::Agreement},    {CloudSettingState::ProfileSetting},
        {CloudSettingState::Synchronized}, {CloudSettingState::WiFiSetting},
        {CloudSettingState::ProxySetting}, {CloudSettingState::AccountSetting},
        {CloudSettingState::ScannerEntry}, {CloudSettingState::FirmUpdate},
        {CloudSettingState::NoProfile},
    };
};

// The 17 values run from 0 to 16 without a gap, so here the number is also the row index. Zero is
// preferenceWindow, which a value-initialized variable therefore shows.
enum class PreferenceState : qint64 {
    preferenceWindow = 0,
    customCurrencyWindow = 1,
    addOrRemoveAppWindow = 2,
    setAddOrRemoveAppWindow = 3,
    scannerDetailWindow = 4,
    autoPowerOffWindow = 5,
    consumeWindow = 6,
    folderChangingWindow = 7,
    certificateEntryWindow = 8,
    IPAddressWindow = 9,
    deviceSelectionWindow = 10,
    delRawDataWindow = 11,
    mfaWindow = 12,
    // The empty state is 13, neither zero nor the last value, as three windows follow it. Code
    // that needs to start without a window has to assign none explicitly, and a range test below
    // or above it does not separate windows from no window.
    none = 13,
    networkTimeSetWindow = 14,
    dataSyncAccountLoginWindow = 15,
    scanCheckAgainWindow = 16,
};
template <> struct QVEnumTraits<PreferenceState> {
    static constexpr QVEnumCase<PreferenceState> cases[] = {
        {PreferenceState::preferenceWindow},
        {PreferenceState::customCurrencyWindow},
        {PreferenceState::addOrRemoveAppWindow},
        {PreferenceState::setAddOrRemoveAppWindow},
        {PreferenceState::scannerDetailWindow},
        {PreferenceState::autoPowerOffWindow},
        {PreferenceState::consumeWindow},
        {PreferenceState::folderChangingWindow},
        {PreferenceState::certificateEntryWindow},
        {PreferenceState::IPAddressWindow},
        {PreferenceState::deviceSelectionWindow},
        {PreferenceState::delRawDataWindow},
        {PreferenceState::mfaWindow},
        {PreferenceState::none},
        {PreferenceState::networkTimeSetWindow},
        {PreferenceState::dataSyncAccountLoginWindow},
        {PreferenceState::scanCheckAgainWindow},
    };
};

// Off is 0 and on is 1, so the number has the sense of an ordinary bool. A field that was never
// set reads as off.
enum class QVAutoDataSync : qint64 {
    AutoDataSync_OFF = 0,
    AutoDataSync_ON = 1,
};
template <> struct QVEnumTraits<QVAutoDataSync> {
    static constexpr QVEnumCase<QVAutoDataSync> cases[] = {
        {QVAutoDataSync::AutoDataSync_OFF},
        {QVAutoDataSync::AutoDataSync_ON},
    };
};

// The numbers rise from no sync through syncing to synced, so a nonzero value does not yet mean
// that the work is done; only 2 does. A bool would merge the last two.
enum class SyncDataType : qint64 {
    Sync_HasNoSync = 0,
    Sync_HasSyncing = 1,
    Sync_HasSynced = 2,
};
template <> struct QVEnumTraits<SyncDataType> {
    static constexpr QVEnumCase<SyncDataType> cases[] = {
        {SyncDataType::Sync_HasNoSync},
        {SyncDataType::Sync_HasSyncing},
        {SyncDataType::Sync_HasSynced},
    };
};

// Zero is preferenceMain, so a caller that does not set its origin is taken for that one. The list
// has no case for an unknown origin.
enum class SyncFromVC : qint64 {
    preferenceMain = 0,
    scannerVc = 1,
    accountVc = 2,
    registerVc = 3,
};
template <> struct QVEnumTraits<SyncFromVC> {
    static constexpr QVEnumCase<SyncFromVC> cases[] = {
        {SyncFromVC::preferenceMain},
        {SyncFromVC::scannerVc},
        {SyncFromVC::accountVc},
        {SyncFromVC::registerVc},
    };
};

// The unknown type is -1, which keeps 0 free for a real case. A value-initialized variable is
// therefore saveSyncFileToLocal and not unknown, and removeSyncFile and unknown are both nonzero;
// set and compare the case by name.
enum class QVHProgressWndTypeForDataSync : qint64 {
    unknown = -1,
    saveSyncFileToLocal = 0,
    removeSyncFile = 1,
};
template <> struct QVEnumTraits<QVHProgressWndTypeForDataSync> {
    static constexpr QVEnumCase<QVHProgressWndTypeForDataSync> cases[] = {
        {QVHProgressWndTypeForDataSync::unknown},
        {QVHProgressWndTypeForDataSync::saveSyncFileToLocal},
        {QVHProgressWndTypeForDataSync::removeSyncFile},
    };
};

// Both request cases are nonzero, so a bool test tells whether authorization is requested but not
// whether it is for an edit. The narrower case, RequestAuthForEdit, has the lower number, so code
// == 1 does not mean a request in general.
enum class QVIsRequestAuth : qint64 {
    NotRequestAuth = 0,
    RequestAuthForEdit = 1,
    RequestAuth = 2,
};
template <> struct QVEnumTraits<QVIsRequestAuth> {
    static constexpr QVEnumCase<QVIsRequestAuth> cases[] = {
        {QVIsRequestAuth::NotRequestAuth},
        {QVIsRequestAuth::RequestAuthForEdit},
        {QVIsRequestAuth::RequestAuth},
    };
};

// The number counts no attempts: it only tells a retry from a first try, and adding one to IsRetry
// gives 2, which is not a case.
enum class QVIsRetry : qint64 {
    NotRetry = 0,
    IsRetry = 1,
};
template <> struct QVEnumTraits<QVIsRetry> {
    static constexpr QVEnumCase<QVIsRetry> cases[] = {
        {QVIsRetry::NotRetry},
        {QVIsRetry::IsRetry},
    };
};

// The sense is the reverse of a usual flag: 0 means that the message is shown again and 1 that it
// is not. A value read as a bool named show would do the opposite, while a setting that is absent
// and read as 0 keeps the message.
enum class ChkShowArabicMsgAgain : qint64 {
    ShowMsgAgain = 0,
    NoShowMsgAgain = 1,
};
template <> struct QVEnumTraits<ChkShowArabicMsgAgain> {
    static constexpr QVEnumCase<ChkShowArabicMsgAgain> cases[] = {
        {ChkShowArabicMsgAgain::ShowMsgAgain},
        {ChkShowArabicMsgAgain::NoShowMsgAgain},
    };
};

// Has the same enumerators and numbers as ChkShowArabicMsgAgain but is a type of its own, so the
// compiler refuses to mix the two choices. That protection ends once the values are cast to
// qint64.
enum class ChkShowMsgAgainForDocMode : qint64 {
    ShowMsgAgain = 0,
    NoShowMsgAgain = 1,
};
template <> struct QVEnumTraits<ChkShowMsgAgainForDocMode> {
    static constexpr QVEnumCase<ChkShowMsgAgainForDocMode> cases[] = {
        {ChkShowMsgAgainForDocMode::ShowMsgAgain},
        {ChkShowMsgAgainForDocMode::NoShowMsgAgain},
    };
};

// Error is 2, so testing for a nonzero value would treat a failed check like ShowURL. Three
// outcomes need three branches.
enum class ChkUsePolicyVersion : qint64 {
    NoShowURL = 0,
    ShowURL = 1,
    Error = 2,
};
template <> struct QVEnumTraits<ChkUsePolicyVersion> {
    static constexpr QVEnumCase<ChkUsePolicyVersion> cases[] = {
        {ChkUsePolicyVersion::NoShowURL},
        {ChkUsePolicyVersion::ShowURL},
        {ChkUsePolicyVersion::Error},
    };
};

// Here 1 means that the message is shown, the opposite of the two enumerations for showing a
// message again, where 1 keeps it away. Do not convert between them by number.
enum class QVShowNoProfileAEMessage : qint64 {
    ShowNoProfileAEMessage_OFF = 0,
    ShowNoProfileAEMessage_ON = 1,
};
template <> struct QVEnumTraits<QVShowNoProfileAEMessage> {
    static constexpr QVEnumCase<QVShowNoProfileAEMessage> cases[] = {
        {QVShowNoProfileAEMessage::ShowNoProfileAEMessage_OFF},
        {QVShowNoProfileAEMessage::ShowNoProfileAEMessage_ON},
    };
};

// The enumerators have no written numbers and follow their position, so inserting one in the
// middle shifts those after it. The texts in the table are not affected, which makes them the
// better choice for anything that is stored.
enum class SearchType {
    keyword,
    title,
    date,
    label,
    companyName,
    personName,
    vendorName,
    document,
    card,
    receipt,
    photo,
    receipt_Receipt,
    receipt_Invoice
};
// The first eleven texts are the names with a capital first letter, so companyName is
// "CompanyName". The two receipt_ texts begin with a small r, so capitalizing the name does not
// give them. "Receipt" is a separate row for the plain receipt case, and a search by beginning
// that ignores case would match all three.
template <> struct QVStringEnumTraits<SearchType> {
    static constexpr QVStringEnumCase<SearchType> cases[] = {
        {SearchType::keyword, "Keyword"},
        {SearchType::title, "Title"},
        {SearchType::date, "Date"},
        {SearchType::label, "Label"},
        {SearchType::companyName, "CompanyName"},
        {SearchType::personName, "PersonName"},
        {SearchType::vendorName, "VendorName"},
        {SearchType::document, "Document"},
        {SearchType::card, "Card"},
        {SearchType::receipt, "Receipt"},
        {SearchType::photo, "Photo"},
        {SearchType::receipt_Receipt, "receipt_receipt"},
        {SearchType::receipt_Invoice, "receipt_Invoice"},
    };
};

// The numbers start at 1, so 0 is no document type. SearchType has similar cases in another order,
// where document, card, receipt and photo follow each other, while here photo comes second. No
// fixed offset leads from one to the other: document would need 6 and photo 8.
enum class DocType : qint64 {
    document = 1,
    photo = 2,
    bussinessCard = 3,
    receipt = 4,
};
// The index is the type's number minus one, so receipt, which is 4, is in the last row at index 3.
// Using the number itself as an index would give the next type, and for receipt it would leave the
// array.
template <> struct QVEnumTraits<DocType> {
    static constexpr QVEnumCase<DocType> cases[] = {
        {DocType::document},
        {DocType::photo},
        {DocType::bussinessCard},
        {DocType::receipt},
    };
};

} // namespace qv::profiles
