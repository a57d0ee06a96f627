#pragma once

// The wizard's web help: a topic, the scanner model, the interface language, an anchor and the
// marker of the link the user clicked become the address of a page of the online manual or of the
// troubleshooting centre ("tb_" topics), opened through the help opener. The two sites are the help
// settings; an address is only built on an https site. The language helpers the addresses use live
// here too.

#include "qv/wizard/WizardTypes.h"

#include <QString>

#include <functional>
#include <optional>

namespace qv::wizard {

// The wizard's help topics (the strings the sites know) and the markers of its help links.
#define QV_WIZARD_HELP_TOPICS(X)                                                                             \
    X(TOP, "top")                                                                                            \
    X(SCREEN_MAIN, "ope_screen_main")                                                                        \
    X(SCREEN_SCAN, "ope_screen_scan")                                                                        \
    X(SCREEN_PROFILE_ADD, "ope_screen_profile_add")                                                          \
    X(SCREEN_PROFILE_EDIT, "ope_screen_profile_edit")                                                        \
    X(SCREEN_ADVANCED_SETTING, "ope_screen_advanced_setting")                                                \
    X(SCREEN_PAPERFEED, "ope_screen_paperfeed")                                                              \
    X(SETTING_QVHOMEFOLDER_CHANGE, "ope_setting_qvhomefolder_cange")                                         \
    X(SETTING_OCR, "ope_setting_ocr")                                                                        \
    X(WILL_CONNECT_QUVINDRA_NOT_FOUND, "tb_wifi_not_qv_app")                                                 \
    X(POWER_IS_OFF, "tb_power_not_on")                                                                       \
    X(FIRM_UP_FAILED, "tb_connect_firm_update_fail")                                                         \
    X(OPEN_LCD_WINDOW, "ope_lcd_window")                                                                     \
    X(WIFI_CONNECT_FAILED, "tb_wifi_pc")                                                                     \
    X(USB_CONNECT_FAILED, "tb_connect_usb")                                                                  \
    X(QUVINDRA_IP_ADDRESS_CHECK, "wf_info_ip")                                                               \
    X(QUVINDRA_IP_HAWTHORN_ADDRESS_CHECK, "wf_wifitool_ip")                                                  \
    X(OPEN_DAZU_ICON_MENU, "ope_basic_icon_menu")                                                            \
    X(WIFI_DIRECT_CONNECT, "wf_connect_pc_direct")                                                           \
    X(CONNECT_QUVINDRA_TO_ACCESS_POINT, "wf_connect_qv_ap")                                                  \
    X(CONNECT_TOWIRELESSS_ACCESS_POINT, "wf_connect_qv_ap_app")                                              \
    X(CONNECT_SCANNER_NAME_HOWTO, "tb_connect_name_howto")                                                   \
    X(account_authentication, "tb_account_authentication")                                                   \
    X(BLUE_WIFI_SET_FAILED, "tb_wifi_bluetooth_pc")                                                          \
    X(RED_TOGGLE_DISPLAY_PROFILE, "ope_profile_change_user")                                                 \
    X(INQUIRE_ABOUT_THE_FAULT, "tb_support_qvhome")                                                          \
    X(TB_CONNECT_CANNOT, "tb_connect_cannot")

#define QV_WIZARD_HELP_TOPIC_CASE(name, text) name,
enum class Topic { QV_WIZARD_HELP_TOPICS(QV_WIZARD_HELP_TOPIC_CASE) };
#undef QV_WIZARD_HELP_TOPIC_CASE
QString rawValue(Topic topic);

enum class ClickOriginID {
    TB_WIFI_PC_101,
    TB_WIFI_PC_121,
    TB_CONNECT_USB_102,
    TB_CONNECT_USB_124,
    TB_WIFI_NOT_QV_103,
    WF_IPADDRESS_104,
};
QString rawValue(ClickOriginID origin);

class QVHelp {
public:
    // deviceType: a DeviceType raw value, -1 for no scanner; helpType 0 is the web help (any other
    // opens nothing); bOSType adds the system marker; id an anchor within the page; clickOrigin a
    // ClickOriginID raw value. Empty and invalid addresses open nothing.
    static void openURLInBrowser(qint64 deviceType, const QString& topicId, qint64 helpType, bool bOSType,
                                 const QString& id, const QString& clickOrigin);
    // The address the call above opens; empty when it opens nothing.
    static QString urlText(qint64 deviceType, const QString& topicId, qint64 helpType, bool bOSType,
                           const QString& id, const QString& clickOrigin);
    // The value of the system marker ("os=mac" on the sites).
    static constexpr char kOSMarker[] = "mac";
};

// The help page the help button of a confirmation message opens, for the scanner being set up.
void openHelpForTopic(helpIconButtonTopic topic, qint64 deviceType);

// The interface language of a localisation name: "en", "fr", "pt", "ru", "ko", "ja" by prefix, then
// "de", "it", "es", "zh-Hans", "zh-Hant", "nl", "pl", "ar" whole (ignoring case); English otherwise.
Languages languageForLocalization(const QString& localization);
// The language of the wizard's texts: that of its first preferred localisation (the string table in
// use unless a source is set; tests set one, empty restores the table's).
Languages getLocalLanguage();
void setPreferredLocalizationSource(std::function<QString()> source);
// The user's first preferred language, or none.
std::optional<QString> getCurrentLanguage();

} // namespace qv::wizard
