#pragma once

// Files the quick menu tidies after a choice or a close: its temporary scan folders, the scan-result
// plist and the settings file an entry's application answered in.

#include <QString>

namespace qv::quickmenu {

// The quick menu's own temporary folder ("TemporaryItems" below the process's temporary folder).
QString temporaryItemsFolder();
// The identifier of the earlier organizer program, whose closes keep the temporary folders (a
// setting of the quick menu's domain, "OrganizerBundleIdentifier").
QString organizerBundleIdentifier();

// Removes a folder and everything below it without following a link: a link is removed itself,
// never what it points to. True when nothing is left (also when nothing was there).
bool removeFolder(const QString& path);
// With mode 1 removes "ResultFiles", "IMFRFiles" and "CropInfo" of the temporary folder; with any
// other mode those and "CardModeFiles", unless the entry is the earlier organizer program's. A
// temporary folder that is a link is left alone; a link below it is removed as a link.
void deleteTempFiles(int mode, const QString& entryIdentifier);

// The "ReturnCode" an application wrote into its settings file, or -1.
int getExAppCloseMode(const QString& settingsPath);
// Takes "INFO" "AppSetting" out of the scan-result plist.
void removeSettingFromScanResult(const QString& scanResultPath);
// Deletes the scan-result plist: 0, or the error of the deletion (a missing file gives 0).
int deleteScanResultFiles(const QString& scanResultPath);

} // namespace qv::quickmenu
