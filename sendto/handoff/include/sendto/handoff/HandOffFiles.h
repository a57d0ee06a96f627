#pragma once

// The hand-off helper's files: the target's settings file and window-state file in the user's
// preferences folder, and the working folder of a run, which the intake of the export-result list
// fills with copies of the scanned files and a rewritten copy of the list.
//
// Everything runs on the main thread; the process-wide values below are written by the start-up and
// the intake only.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv::sendto::handoff {

// The process-wide values of a run.
extern QString g_dragAppName;        // the target name ("OneNote")
extern QString g_dragAppTitleName;   // the title of the helper's windows and alerts
extern QString g_oldPlistPath;       // the export-result list given on the command line
extern bool g_AppCanTerminate;       // the termination gate
extern QStringList g_oldResourceArr; // every FilePath of the list, in list order
extern QString g_oldFoldPath;        // the folder of the last file entry read
extern QString g_dragTempPath, g_dragScanPath, g_dragEditPath; // the run folder and its two folders
extern QString g_newplistPath;                                 // the rewritten copy of the list
// The originals the intake accepted (existing regular files under the accepted folders, copied or
// office documents): the only files the helper ever deletes.
extern QStringList g_acceptedOriginals;

// Keys of the settings file.
inline constexpr const char kSettingsGroup[] = "Quvindra Settings";
inline constexpr const char kDeleteScanFiles[] = "Delete ScanFiles";
inline constexpr const char kLaunchURL[] = "launchURL";

QString getPrefsPath();
// The window-state file of a target: the suite prefix followed by ".HandOff<name>.plist".
QString getDragSettingFileName(const QString& appName);
// The settings file of one of the five targets; empty for another name or without a preferences
// folder.
QString getAppSettingPathWithAppName(const QString& appName);
bool isFileExist(const QString& path);
// Loads the settings file into `dictionary` (left untouched when the path, the place or the file is
// missing; an empty map when the file is no dictionary). True only when it has "Quvindra
// Settings"/"Delete ScanFiles".
bool loadPlist(const QString& path, QVariantMap* dictionary);
// Gives the group "Delete ScanFiles" = true unless it has a value; other keys stay.
bool resetPlistData(QVariantMap* dictionary);
// The working-folder root of a target.
QString getTempFolderPath(const QString& appName);

// The folders whose files an export-result list may name: the list's own folder (the scan's
// hand-over) and the suite's settings and work folders, where the document store keeps its files.
QStringList acceptedFoldersFor(const QString& plistPath);
// An existing regular file (not a symbolic link) whose real path lies inside one of the folders.
bool isAcceptedFile(const QString& path, const QStringList& folders);

// The intake: a new run folder, copies of the list's files, the rewritten list; the paths under
// scanFiles that the rewritten list names.
QStringList getPlistInfo(const QString& plistPath);
// Every FilePath of the list, in list order, without copying anything.
QStringList getPlistArr(const QString& plistPath);

// Writes a dictionary as an XML property list through a temporary file and a rename.
bool writePlistAtomically(const QString& path, const QVariantMap& dictionary);

// Removes exactly the listed files: each must be an accepted original; never a folder, never
// through a symbolic link. Every file is tried; the paths that could not be removed are returned.
QStringList deleteScannedFiles(const QStringList& paths);

} // namespace qv::sendto::handoff
