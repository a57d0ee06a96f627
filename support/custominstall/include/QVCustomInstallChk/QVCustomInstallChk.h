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

// Firmware updates (FirmwareUpdateSettings.cpp). The "FWUpdate" number of the machine-wide
// network-access settings ("QVNetworkAccessSetting.plist"): 1 (also when the file or the entry is
// absent) lets the suite ask the maker's service for firmware information, 0 does not.
QV_CUSTOMINSTALL_EXPORT int QVCIFWUpateType();
// The installation's forced firmware-update entry for a hardware type (empty: none), and its
// "FirmVer" (empty: none).
QV_CUSTOMINSTALL_EXPORT QVariantMap QVCIForceFirmUpdateInfo(int hardwareType);
QV_CUSTOMINSTALL_EXPORT QString QVCIForceFirmVersion(int hardwareType);
