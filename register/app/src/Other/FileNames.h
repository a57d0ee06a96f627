#pragma once

// Name rules, folder relations, the probes of what the file system accepts, and the engine's
// temporary locations.

#include "EngineTypes.h"

#include <QString>

#include <optional>

namespace qv::reg {

// Not empty, no "/" or ":", no leading ".".
bool checkFileNameValid(const QString& fileName);
// The file-name rule, and no backslash.
bool checkFolderNameValid(const QString& folderName);
// The folder-name rule, and none of ? * " < > |.
bool checkFileNameValidForDataConvert(const QString& fileName);

FolderRelationShip getFolderRelationShip(const QString& oldPath, const QString& newPath);
// Whether the path lies strictly inside the user's home folder.
bool isUserChildFolder(const QString& path);
// Whether the volume holding the folder tells "A" and "a" apart.
bool checkIsSystemCaseSensitive(const QString& folderPath);
bool isStringSupportedInFileSystem(const QString& text, const QString& inPath);
bool hasUnSupportedStringInFileSystem(const QString& text);
// Each character the file system refuses as a name of its own becomes "_".
QString replaceUnSupportedStringInFileSystem(const QString& text);
// Whether the content's raw folder holds the overhead scanner's book data "1.dat".
bool isOspreyBookDataPath(const QString& contentId);

// Whether the item is a package (a folder shown as one file). Linux file systems have no package
// flag, so every item answers false.
bool IsPackageAtPath(const QString& strFilePath);

// The engine's shared class methods: temporary locations, titles and scan settings.
class Common {
public:
    // <runtime>/QuvindraDazu/Temp/NNN: the first number at which nothing exists; nothing is made.
    static QString getTempFolder();
    static QString getOfficeSettingTempPath();

    // The scan settings' "Get Title" of the kind's group; 1 when missing.
    static int64_t getTitleExtractMode(const QString& settingPath, int64_t contentType);
    // Titles above 64 UTF-16 units are cut to 64 without splitting a character.
    static QString trimContentTitle(const QString& title);
    // Cut to at most `length` UTF-16 units, never inside a character outside the basic plane.
    static QString trimString(const QString& string, qsizetype length);
    // The title without "/" and ":" and without leading "."; absent without a title.
    static std::optional<QString> getTitle(const std::optional<QString>& title);
    // The date pattern of scan dates in titles and file names for the kind's "Scan Date Format";
    // "yyyyMMdd" when the settings name none. canWithHMS has no effect.
    static std::optional<QString> getDateFormat(const QString& settingPath, int64_t contentType,
                                                bool canWithHMS);
};

} // namespace qv::reg
