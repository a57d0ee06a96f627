#pragma once

// Bundle identifiers of the suite's programs that the home application launches, watches or looks
// for.

namespace qv::dazu {

inline constexpr char QVHRESIDENT_BUNDLEID[] = "jp.co.quelt.QvhResident";
inline constexpr char QVHREGISTER_BUNDLEID[] = "jp.co.quelt.QvhRegister";
inline constexpr char QVMENUBAR_BUNDLEID[] = "jp.co.quelt.QVMenuBar";
inline constexpr char QVHQCLOUDWATCH_BUNDLEID[] = "jp.co.quelt.QvhQCloudWatch";
inline constexpr char QVHOMEWIZARD_BUNDLEID[] = "jp.co.quelt.Quvindra.QVDazuWizard";
inline constexpr char QVHCONVERTER_BUNDLEID[] = "jp.co.quelt.Quvindra.QvhConverter";
inline constexpr char QUELTQVWIFITOOL_BUNDLEID[] = "jp.co.quelt.Quvindra.QueltQvWifiTool";
inline constexpr char QUELTQVFIRMWAREUPDATE_BUNDLEID[] = "jp.co.quelt.Quvindra.QueltQvFirmwareUpdate";
// The online updater and its schedule settings program (the Help menu's update entries).
inline constexpr char RKXUPDATER_BUNDLEID[] = "jp.co.quelt.Quvindra.RKXUpdater";
inline constexpr char RKXSETTING_BUNDLEID[] = "jp.co.quelt.Quvindra.RKXSetting";
// The page editors the content lists hand pages to.
inline constexpr char QVVIEWER_BUNDLEID[] = "jp.co.quelt.Quvindra.Viewer";
inline constexpr char QVHJPEGCOLLECTIONEDITOR_BUNDLEID[] = "jp.co.quelt.Quvindra.QVHJpegCollectionEditor";
inline constexpr char ARCHIVEBROWSER_BUNDLEID[] = "jp.co.quelt.Quvindra.ArchiveBrowser";
inline constexpr char QVIMGCONFIRMFORDAZUMAIN_BUNDLEID[] = "jp.co.quelt.Quvindra.QVImgConfirmForDazuMain";
// The older driver product of the line; it does not exist on this platform, so the registry names
// it only when a test plays it.
inline constexpr char QVMANAGER_BUNDLEID[] = "jp.co.quelt.Quvindra.R10U10";

} // namespace qv::dazu
