#pragma once

// The web help: a help-topic id, the scanner model and the user-interface language become the
// address of a page of the online manual or of the troubleshooting help centre ("tb_" ids), which
// the system's handler for web addresses opens.
//
// The two sites and the operating-system parameter are settings of the home application (keys
// below); the older-manager flag, the language and the opener can be replaced for tests.

#include <QString>

#include <functional>
#include <optional>

namespace qv::profiles {

// Help-topic ids the windows use; a window may also pass an id of its own as text.
#define QV_HELP_TOPIC_CASES(X)                                                                               \
    X(TOP, "top")                                                                                            \
    X(SCREEN_MAIN, "ope_screen_main")                                                                        \
    X(SCREEN_SCAN, "ope_screen_scan")                                                                        \
    X(SCREEN_PROFILE_ADD, "ope_screen_profile_add")                                                          \
    X(SCREEN_PROFILE_EDIT, "ope_screen_profile_edit")                                                        \
    X(SCREEN_ADVANCED_SETTING, "ope_screen_advanced_setting")                                                \
    X(SCREEN_PAPERFEED, "ope_screen_paperfeed")                                                              \
    X(SETTING_QVHOMEFOLDER_CHANGE, "ope_setting_qvhomefolder_cange")                                         \
    X(SETTING_OCR, "ope_setting_ocr")                                                                        \
    X(SCREEN_PROFILE_ADD_QCLOUD, "ope_screen_profile_add_qcloud")                                            \
    X(SCREEN_PROFILE_EDIT_QCLOUD, "ope_screen_profile_edit_qcloud")                                          \
    X(SCAN_JAM_HOWTO, "tb_scan_jam_howto")                                                                   \
    X(MULTI_DETECT, "tb_multi_detect")                                                                       \
    X(CLOUD_FAILED_SAVE, "tb_cloud_failed_save")                                                             \
    X(CLOUD_MAIL_TO, "tb_cloud_mail_to")                                                                     \
    X(CLOUD_MAIL_SIZE, "tb_cloud_mail_size")                                                                 \
    X(REFER_CODE_QUVINDRAMAIL, "tb_refer_code_quvindramail")                                                 \
    X(CLOUD_CLEANING_REGULARLY, "ma_cleaning_regularly")                                                     \
    X(SCAN_SKEW, "tb_scan_skew")                                                                             \
    X(PROFILE_IMPORT_EXPORT, "ope_profile_import_export")                                                    \
    X(PROFILE_IMPORT_FROMFILE, "ope_profile_import_export_01_m")                                             \
    X(PROFILE_EXPORT, "ope_profile_import_export_02_m")                                                      \
    X(PROFILE_IMPORT_FROMDEVICE, "ope_profile_import_export_03_m")                                           \
    X(PROFILE_IMPORT_END, "ope_profile_import_export_04_m")                                                  \
    X(USERDATA_IMPORT_EXPORT, "ope_mgr_import_export")                                                       \
    X(USERDATA_IMPORT, "ope_mgr_import")                                                                     \
    X(USERDATA_EXPORT, "ope_mgr_export")                                                                     \
    X(wifi_pc, "tb_wifi_pc")                                                                                 \
    X(ip_pc, "wf_change_set_ip")                                                                             \
    X(ip_Plover_pc, "wf_wifitool_set_ip")                                                                    \
    X(connect_usb, "tb_connect_usb")                                                                         \
    X(cloudAppNotInstall_TalonSerials, "ope_cloud_save_via_computer")                                        \
    X(cloudAppNotInstall_PlumeSerials, "ope_cloud_save_imagedata")                                           \
    X(cloudAppNotInstall_SerialsNoTamarack, "ope_scan_cloud_appli")                                          \
    X(cloudAppNotInstall_SerialsTamarack, "ope_cloud_cooperate_difference")                                  \
    X(ip_wifi_pc, "wf_info_ip")                                                                              \
    X(device_connect_cannot, "tb_connect_cannot")                                                            \
    X(folder_access_hasnot, "tb_internal_folder_access")                                                     \
    X(ip_wifi_pc_PLOVER, "wf_wifitool_ip")                                                                   \
    X(account_authentication, "tb_account_authentication")                                                   \
    X(OPE_SETTING_QCLOUD, "ope_cloud_sign-in")                                                               \
    X(ServerConnect_Wnd_Domain, "tb_nwfolder_domain")                                                        \
    X(NWfolder_Not_support, "tb_nwfolder_not_supported")                                                     \
    X(NWfolder_filename_char, "tb_nwfolder_filename_char")                                                   \
    X(NWfolder_folder_char, "tb_nwfolder_folder_char")                                                       \
    X(NWfolder_username_char, "tb_nwfolder_username_char")                                                   \
    X(sync_data_acq_fail, "tb_sync_data_acq_fail")                                                           \
    X(ope_scan_set_photo, "ope_scan_set_photo")                                                              \
    X(ope_scan_set_photo_direct, "ope_scan_set_photo_direct")                                                \
    X(ope_screen_re_qbo, "ope_screen_re_qbo")                                                                \
    X(CLOUD_QUVINDRA_AI_FAILD, "tb_img_quvindra_ai_failed")                                                  \
    X(contents_filenotfound, "tb_contents_file_not_found")

#define QV_HELP_TOPIC_CASE(name, text) name,
enum class Topic { QV_HELP_TOPIC_CASES(QV_HELP_TOPIC_CASE) };
#undef QV_HELP_TOPIC_CASE

QString rawValue(Topic topic);
std::optional<Topic> topicFromRaw(const QString& text);

class QVHelp {
public:
    // Settings of the home application's domain: the maker's site and the troubleshooting site (the
    // hosts the main window's help pages use too), and the operating-system parameter.
    static constexpr char kManualBaseKey[] = "makerSiteURL";
    static constexpr char kTroubleshootingBaseKey[] = "troubleshootingSiteURL";
    static constexpr char kOSParameterKey[] = "HelpOSParameter";

    // deviceType: a QVDeviceType raw value, -1 when no scanner applies; helpType 0 is the online
    // help; bOSType adds the operating-system parameter; id an anchor, fromView where help was asked.
    static void openURLInBrowser(qint64 deviceType, const QString& topicId, qint64 helpType, bool bOSType,
                                 const QString& id, const QString& fromView);
    // scanner: the model's help name (may be empty); sect is appended as it is.
    static void openURLInBrowserByScanner(const QString& scanner, const QString& topicId, qint64 helpType,
                                          const QString& sect);

    // The addresses the two operations open; empty when they open nothing.
    static QString urlText(qint64 deviceType, const QString& topicId, qint64 helpType, bool bOSType,
                           const QString& id, const QString& fromView);
    static QString urlTextByScanner(const QString& scanner, const QString& topicId, qint64 helpType,
                                    const QString& sect);

    // The two sites' base addresses from the settings above: the manual's ("…/imaging/downloads/
    // manual/") and the troubleshooting centre's ("…/hc/"), each ending in "/".
    static QString manualBaseUrl();
    static QString troubleshootingBaseUrl();

    // Hands an address to the opener when it is a valid URL; nothing for an empty or invalid one.
    static void openAddress(const QString& url);

    struct Environment {
        // The older manager application of the scanner line is installed beside the suite.
        std::function<bool()> isNewManagerInstalled;
        // Hands a web address to the system; the default runs xdg-open with it as its argument.
        std::function<void(const QString& url)> open;
    };
    static void setEnvironment(Environment environment);
};

} // namespace qv::profiles
