/*
 * Turns a device type, signal level, certificate code or user colour into the names, texts and
 * pictures the wizard shows. Device lookups go through one constant table, and its picture names
 * gain a black variant for two models in certain regions. Picture names carry no folder or
 * extension; wizardImage adds both, reads the file and falls back to the profile pictures. The
 * tint functions build on wizardImage and add the user's colour. wizardPictureNames uses the same
 * table and helpers as the lookups, so its list follows their naming. The image folder is the one
 * piece of changeable state here, and it affects the next load.
 */
#include "qv/wizard/WizardTypes.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/UserColors.h"
#include "qv/strings/LocalizedString.h"

#include <QLocale>

namespace qv::wizard {

namespace {

// Strings for one model. An empty closed or opened means there is no such picture, and an empty
// tutorial means the model has no video code; readers test for the empty string, so a null pointer
// must not be put here.
struct DeviceRow {
    DeviceType type;
    const char* name;
    const char* closed;
    const char* opened;
    const char* tutorial;
};
// The Device_None row has to stay first, because rowOf returns kDevices[0] for a type it can't
// find. Finchi shares its two pictures with Finch, so those names occur twice in the table.
constexpr DeviceRow kDevices[] = {
    {DeviceType::Device_None, "", "", "", ""},
    {DeviceType::Device_FALCON, "Falcon", "Falcon-Close", "Falcon-Open", "FLC"},
    {DeviceType::Device_RAVEN, "Raven", "Raven_Close", "Raven_Open", "RVN"},
    {DeviceType::Device_ROBIN, "Robin", "Robin-Close", "Robin-Open", "RBN"},
    {DeviceType::Device_Heroni, "Heroni", "Heroni_Close", "Heroni_Open", "HRN"},
    {DeviceType::Device_Finch, "Finch", "Finch_Close", "Finch_Open", ""},
    {DeviceType::Device_Finchi, "Finchi", "Finch_Close", "Finch_Open", ""},
    {DeviceType::Device_Osprey, "Osprey", "", "Osprey", "OSP"},
    {DeviceType::Device_CONDOR, "Condor", "Condor-Close", "Condor-Open", "CND"},
    {DeviceType::Device_KESTREL, "Kestrel", "Kestrel-Close", "Kestrel-Open", "KST"},
    {DeviceType::Device_PLOVER, "Plover", "Plover-Close", "Plover-Open", "PLV"},
    {DeviceType::Device_HARRIER, "Harrier", "Harrier-Close", "Harrier-Open", "HRR"},
    {DeviceType::Device_MERLIN, "Merlin", "Merlin-Close", "Merlin-Open", "MRL"},
};

// Linear search where the first match wins. It doesn't report failure: an unlisted type gets the
// row of empty strings, so callers end up with an empty name instead of an error. The reference
// points into constant static storage and stays valid.
const DeviceRow& rowOf(DeviceType type) {
    for (const DeviceRow& r : kDevices)
        if (r.type == type) return r;
    return kDevices[0];
}

// Used both to choose a picture and to list the picture names, so a model added here needs its
// "_b" files for the closed and opened pictures.
bool hasBlackVariant(DeviceType type) {
    return type == DeviceType::Device_KESTREL || type == DeviceType::Device_MERLIN;
}

// Adds "_b" when the model has a black variant and the current region uses it: "Kestrel-Close"
// becomes "Kestrel-Close_b" there and stays unchanged elsewhere. Callers rule out an empty name
// first, since the suffix would otherwise turn it into "_b".
QString picture(DeviceType type, const char* name) {
    QString out = QString::fromLatin1(name);
    if (hasBlackVariant(type) && QVCIIsBlackKestrelRegion()) out += QStringLiteral("_b");
    return out;
}

// Created on first use and returned by reference, so setWizardImageFolder can assign to it. Empty
// means that no override is set.
QString& overrideFolder() {
    static QString folder;
    return folder;
}

QString sizeSuffix(qv::profiles::ProfileIconSuffix suffix) {
    return rawString(suffix);
}

} // namespace

// Two devices are equal only if all the fields compared here match, so the same serial number with
// a new IpAddress or PingInfo counts as a different device. A field added to QVDevice has no
// effect on equality until it is added here.
bool operator==(const QVDevice& a, const QVDevice& b) {
    return a.DeviceSerialNo == b.DeviceSerialNo && a.ConnectType == b.ConnectType &&
           a.DeviceName == b.DeviceName && a.MacAddress == b.MacAddress && a.IpAddress == b.IpAddress &&
           a.FirmVersion == b.FirmVersion && a.QuvindraConnectionMethod == b.QuvindraConnectionMethod &&
           a.WifiDisableMode == b.WifiDisableMode && a.PingInfo == b.PingInfo && a.isAreaFHK == b.isAreaFHK &&
           a.startupMode == b.startupMode && a.IsSkipFirmUpdate == b.IsSkipFirmUpdate &&
           a.AEDevice == b.AEDevice && a.SearchType == b.SearchType && a.ShowMessage == b.ShowMessage &&
           a.IsSync == b.IsSync && a.TamarackCount == b.TamarackCount &&
           a.IsShowModeView == b.IsShowModeView && a.ModelColor == b.ModelColor &&
           a.CreateDefaultProfile == b.CreateDefaultProfile;
}

// QLocale() is the application's default locale, read again at each call, so a changed default
// takes effect without a restart.
bool QVCIIsBlackKestrelRegion() {
    return qv::profiles::isBlackKestrelRegion(QLocale());
}

bool QVCIIsAukletSupportRegion() {
    return true;
}

// Two models leave the table: Robin takes the combined name while the region check holds, and
// Finch depends on the country. Device_Finchi isn't redirected and gives its own row's name; None
// and unlisted types give an empty string.
QString getDeviceName(DeviceType type) {
    if (type == DeviceType::Device_ROBIN && QVCIIsAukletSupportRegion())
        return QStringLiteral("Auklet/Robin");
    if (type == DeviceType::Device_Finch) {
        const QLocale locale;
        // A locale without a country can't decide between the two names, so this case is logged
        // and settled as "Finch" before the country code is compared.
        if (locale.territory() == QLocale::AnyTerritory) {
            QVLOG_ERROR("not exist countryCode info");
            return QStringLiteral("Finch");
        }
        // With ja_JP the result is "Finch"; with en_US it is "Finchi". The country counts here,
        // not the language, so en_JP also gives "Finch".
        return QLocale::territoryToCode(locale.territory()) == QLatin1String("JP") ? QStringLiteral("Finch")
                                                                                   : QStringLiteral("Finchi");
    }
    return QString::fromLatin1(rowOf(type).name);
}

// Osprey has no closed picture, so its icon is a null string, while getDeviceOpen still returns
// "Osprey" for it.
QString getDeviceIcon(DeviceType type) {
    const char* name = rowOf(type).closed;
    return *name ? picture(type, name) : QString();
}

QString getDeviceOpen(DeviceType type) {
    const char* name = rowOf(type).opened;
    return *name ? picture(type, name) : QString();
}

// Empty for Finch, Finchi, None and unlisted types.
QString getVedioTutorialDeviceName(DeviceType type) {
    return QString::fromLatin1(rowOf(type).tutorial);
}

// File numbering is one above the raw value: a level with raw value 0 gives "ico_signal-1".
QString rssiIconName(RssiSignal level) {
    return QStringLiteral("ico_signal-%1").arg(rawValue(level) + 1);
}

QImage rssiIconImage(RssiSignal level) {
    return wizardImage(rssiIconName(level));
}

// nullopt means that the code isn't a case of the enum. That lets certificateResultText tell an
// unknown code from one that has its own text.
std::optional<QString> certificateResultKey(qint64 code) {
    const auto result = fromRaw<QVCertRegisterErrorCode>(code);
    if (!result) return std::nullopt;
    return QString::fromLatin1(qv::profiles::title(*result));
}

// A known code gives its localized text without the number. Any other code goes into the
// placeholder of the common error text, so the user can still quote it.
QString certificateResultText(qint64 code) {
    if (const auto key = certificateResultKey(code)) return qv::strings::localizedString(*key);
    return qv::strings::localizedString("IDS_MSG_ERROR_COMMON").arg(code);
}

// nullopt means there is nothing to draw: no name was given, or a picture to be tinted wasn't
// found. The name "user" is handled before any file is read and ignores the suffix.
std::optional<QImage> tintImage(UserColor color, const std::optional<QString>& name, bool isSelect,
                                qv::profiles::ProfileIconSuffix suffix) {
    if (!name) return std::nullopt;
    if (*name == QLatin1String("user")) return qv::profiles::imageForUser(color);
    const QImage image = wizardImage(*name + sizeSuffix(suffix));
    // This picture keeps its own colours. The return comes before the null test, so if the picture
    // can't be loaded the caller gets a filled optional holding a null image.
    if (*name == QLatin1String(qv::profiles::QBOIconName)) return image;
    if (image.isNull()) return std::nullopt;
    // The selection flag is passed on inverted: a selected item asks for color(color, false).
    return qv::profiles::tintedImage(image, qv::profiles::color(color, !isSelect));
}

// Same steps as tintImage with the Tamarack colours. The selection argument is unnamed and
// ignored, so selected and unselected items look alike.
std::optional<QImage> tintImageTamarack(UserColor color, const std::optional<QString>& name, bool,
                                        qv::profiles::ProfileIconSuffix suffix) {
    if (!name) return std::nullopt;
    if (*name == QLatin1String("user")) return qv::profiles::imageForUserTamarack(color);
    const QImage image = wizardImage(*name + sizeSuffix(suffix));
    if (*name == QLatin1String(qv::profiles::QBOIconName)) return image;
    if (image.isNull()) return std::nullopt;
    return qv::profiles::tintedImage(image, qv::profiles::colorTamarack(color, false));
}

// Names without their language ending; wizardPictureNames appends "_en", "_ja" and so on. The list
// is built once and shared by reference.
const QStringList& panelPictureBases() {
    static const QStringList bases{"01_Usb_setting_1",     "01_Usb_setting_2",     "01_Usb_setting_3",
                                   "01_Usb_setting_4",     "02_Usb_success",       "03_type_1",
                                   "04_wifi_Setting_5",    "04_wifi_Setting_6",    "04_wifi_Setting_7",
                                   "05_wifiOff_Setting_1", "05_wifiOff_Setting_2", "05_wifiOff_Setting_3",
                                   "05_wifiOff_Setting_4", "06_wifi_Succuss_2"};
    return bases;
}

// Lists black variants whatever the current region is, so the result doesn't depend on the
// machine's locale.
QStringList wizardPictureNames() {
    QStringList names;
    for (const DeviceRow& r : kDevices)
        for (const char* name : {r.closed, r.opened}) {
            if (!*name) continue;
            names << QString::fromLatin1(name);
            if (hasBlackVariant(r.type)) names << QString::fromLatin1(name) + QStringLiteral("_b");
        }
    // Goes through rssiIconName so that the listed names keep the numbering used when loading.
    for (const auto& c : qv::profiles::enumCases<RssiSignal>())
        names << rssiIconName(c.value);
    // The pages' pictures: connecting and opening each model, the connected and completion pages.
    names << QStringList{"img_howto_usb_Falcon",
                         "img_howto_usb_Kestrel_b",
                         "img_howto_usb_Plover",
                         "Img_howto_usb_Harrier",
                         "Img_howto_usb_Merlin",
                         "img_howto_connect",
                         "img_howto_connect_Condor",
                         "img_howto_connect_Kestrel",
                         "img_howto_connect_Kestrel_b",
                         "Img_howto_connect",
                         "Img_howto_connect_Merlin",
                         "Img_howto_connect_MerlinBK",
                         "img_howto_connect_00",
                         "img_howto_connect_01",
                         "img_howto_connect_02",
                         "img_howto_connect_03",
                         "img_howto_connect_04",
                         "img_success_usb",
                         "img_success_usb_Kestrel",
                         "img_success_usb_Kestrel_b",
                         "img_connect_usb_Plover",
                         "Img_Harrier_ConnectionCompleted",
                         "Img_Merlin_ConnectionCompleted",
                         "Img_MerlinBK_ConnectionCompleted",
                         "img_success_acpoint",
                         "img_success_acpoint_Plover",
                         "img_success_direct",
                         "Img_Harrier_Connected_Wifi_AP",
                         "img_success_status_mac",
                         "img_success_status_mac_d",
                         "img_success_status_mac_arabic",
                         "img_success_status_mac_d_arabic",
                         "sepbystep_1",
                         "sepbystep_2",
                         "sepbystep_3",
                         "red_caution",
                         "scanner_import",
                         "scanner_import_arabic",
                         "usbIcon",
                         "wifiIcon"};
    // The touch-panel steps in each picture language, and the access-point pages' pictures.
    for (const QString& base : panelPictureBases())
        for (const char* language :
             {"en", "fr", "pt", "ru", "ko", "ja", "de", "it", "es", "zh", "zt", "nl", "pl", "ar"})
            names << base + u'_' + QString::fromLatin1(language);
    names << QStringList{"05_wifiOff_2",      "05_wifiOff_2_arb",     "03_type_nowifi",
                         "03_type_wifi",      "03_type_nowifi_arb",   "03_type_wifi_arb",
                         "img_howto_Wifi_PC", "Img_howto_accesspoint"};
    // These codes differ from the touch-panel ones above, for example "jp" for "ja" and "ge" for
    // "de", and "zh" stands at another position. The two lists can't be merged.
    for (const char* language :
         {"eng", "fr", "pt", "ru", "ko", "jp", "ge", "it", "sp", "ch", "zh", "du", "po", "ar"})
        names << QStringLiteral("Setup_") + QString::fromLatin1(language);
    for (const char* base : {"img_lets_try", "img_lets_try_new", "img_lets_try_new_re", "img_lets_try_Raven",
                             "img_lets_try_Robin", "img_lets_try_Heron", "img_lets_try_Finch",
                             "img_lets_try_Osprey", "img_lets_try_Kestrel", "img_lets_try_Kestrel_b",
                             "img_lets_try_Plover_mac", "Img_lets_try_ReceiptEdition"})
        names << QString::fromLatin1(base) << QString::fromLatin1(base) + QStringLiteral("_arabic");
    names << QStringList{"Img_lets_try_Harrierwh", "img_lets_try_Merlinwh", "Img_lets_try_Merlinwh_arabic",
                         "img_lets_try_Merlinbk", "Img_lets_try_Merlinbk_arabic"};
    // The picture buttons' states.
    names << QStringList{"movie_nomal", "movie_over", "movie_down", "right", "right_h",
                         "left",        "left_h",     "dot",        "dot_h", "anm_load"};
    // Finch and Finchi both added "Finch_Close" and "Finch_Open". The comparison is
    // case-sensitive, so "img_howto_connect" and "Img_howto_connect" both remain.
    names.removeDuplicates();
    return names;
}

// A non-empty override wins; setting an empty folder brings back the resource directory.
QString wizardImageFolder() {
    if (!overrideFolder().isEmpty()) return overrideFolder();
    return QString::fromStdString(qv::paths::resourceDir("QVDazuWizard")) + QStringLiteral("/images");
}

void setWizardImageFolder(const QString& folder) {
    overrideFolder() = folder;
}

// A name with a slash is refused, which keeps the lookup inside the image folder. Failure shows as
// a null image, so callers test isNull(). The file is read again at each call.
QImage wizardImage(const QString& name) {
    if (name.isEmpty() || name.contains(u'/')) return {};
    QImage image(wizardImageFolder() + u'/' + name + QStringLiteral(".png"));
    // The profile icons are the profile windows' own pictures.
    if (image.isNull()) image = qv::profiles::namedImage(name);
    return image;
}

} // namespace qv::wizard
