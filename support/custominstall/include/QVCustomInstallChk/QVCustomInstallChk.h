#pragma once

// The custom-install library's look-ups of applications and of the drag-to helpers' targets.
// Everything runs on the caller's thread; the drag-to settings are read at every call.

#include <QString>
#include <QVariantMap>

#define QV_CUSTOMINSTALL_EXPORT __attribute__((visibility("default")))

// Drag-to target identifiers.
enum QVDragToTarget : int {
    kDragToTeams = 407,
    kDragToSlack = 408,
    kDragToAnyApp = 409,
    kDragToOneNote = 410,
    kDragToSharePointOnline = 411,
    kDragToNotion = 412,
};

// Kinds of a drag-to target's location.
enum QVDragToKind : int {
    kDragToApplication = 0,
    kDragToWeb = 1,
};

// The path of the application the bundle identifier names (a program of the launch registry, else
// a desktop entry of that name); empty when there is none or it lies in the trash.
QV_CUSTOMINSTALL_EXPORT QString getApplicationPath(const QString& bundleId);
// The installed application of a drag-to target (Teams, Slack, OneNote); empty for the others.
QV_CUSTOMINSTALL_EXPORT QString getClientAppPath(int identifier);
// The user's drag-to settings file and its content (empty when absent or not a dictionary).
QV_CUSTOMINSTALL_EXPORT QString dragSettingPath();
QV_CUSTOMINSTALL_EXPORT QVariantMap getDragSetting();
// Whether the drag-to target can be reached. `kind` and `location` receive where (a location the
// settings and fallbacks do not give stays as the caller set it); `customFlag` is set to 1 only
// when the user's settings chose the target. Any output may be null.
QV_CUSTOMINSTALL_EXPORT bool isAppExist(int identifier, int* kind, QString* location, int* customFlag);
// The address the SharePoint Online target opens when its settings name none.
QV_CUSTOMINSTALL_EXPORT QString sharePointStartPage();

// The customised installation's options (InstallOptions.cpp), read from the machine-wide
// "Customize" and "Config" folders of the suite (Setting.plist, ProfileOption.plist,
// QVNetworkAccessSetting.plist, QueltQvFirmwareUpdate.plist). `initCustomInstallInfo` reads them
// once at a program's start: 0 read, 1 no Setting.plist, 2 a Setting.plist that cannot be read
// (which counts as a customised installation); without the cloud-account views it also turns cloud
// mode off. Until it has run, every getter answers its default.
QV_CUSTOMINSTALL_EXPORT int initCustomInstallInfo();
// The text shown after the version number (at most 24 characters; empty by default).
QV_CUSTOMINSTALL_EXPORT QString QVCIVersionSupplement();
// 1: the set-up wizard connects without asking (0 by default).
QV_CUSTOMINSTALL_EXPORT int QVCISilentConnect();
// Whether the cloud-account views are hidden.
QV_CUSTOMINSTALL_EXPORT bool QVCIAccountNoView();
// The installation's default settings (set once a Setting.plist is present) and template (none).
QV_CUSTOMINSTALL_EXPORT QString QVCIDefaultSettingPath();
QV_CUSTOMINSTALL_EXPORT QString QVCITemplatePath();
// The profile options: the reset of a scanner's profile-save mode (0, 1, 2) and whether profiles
// are managed by the installation (0, 1).
QV_CUSTOMINSTALL_EXPORT int QVCIProfileReset();
QV_CUSTOMINSTALL_EXPORT int QVCIProfileManagedType();
// Whether the maker's service may be told the scanner's serial number, and asked for firmware
// information: 1 (the default) or 0.
QV_CUSTOMINSTALL_EXPORT int QVCISerialNumberType();
QV_CUSTOMINSTALL_EXPORT int QVCIFWUpateType();
// Where the default-profile maker writes its settings and the applications' settings.
QV_CUSTOMINSTALL_EXPORT QString QVCIMakerDefaultSettingPath();
QV_CUSTOMINSTALL_EXPORT QString QVCIAppSettingsFolderPath();
// "VersionSupplement", "SilentConnect", "QVAccountNoView", "Modify", "DefaultSetting", "Template".
QV_CUSTOMINSTALL_EXPORT QVariantMap QVCIAllInfo();
// The installation's forced firmware update for a hardware type (17 is kept as 48; empty: none),
// and its "FirmVer" (empty: none).
QV_CUSTOMINSTALL_EXPORT QVariantMap QVCIForceFirmUpdateInfo(int hardwareType);
QV_CUSTOMINSTALL_EXPORT QString QVCIForceFirmVersion(int hardwareType);
// The regions where the black Kestrel is sold (by the locale's country), and those of the Auklet
// (everywhere).
QV_CUSTOMINSTALL_EXPORT bool QVCIIsBlackKestrelRegion();
QV_CUSTOMINSTALL_EXPORT bool QVCIIsAukletSupportRegion();
