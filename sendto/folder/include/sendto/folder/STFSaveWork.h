#pragma once

// The folder window's side of a save: the per-file edit records, the checks made before saving, the
// result dictionary handed to the registration engine, and the backups that let a failed save put
// every exported file back. Every disk change goes through qv/fs: a file about to be replaced or
// removed is first hard-linked to its backup name, a new copy is written under a staging name and
// renamed into place without replacing.

#include <QDateTime>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::sendto::folder {

// Whether names that differ only in letter case name different files in `folder`: a probe file with
// a random name is made there (O_EXCL) and removed again. Tests may set a stand-in (empty: the probe).
std::function<bool(const QString& folder)>& caseSensitivityProbe();
bool folderIsCaseSensitive(const QString& folder);

// Whether the folder takes new files: a probe file with a random name made with O_EXCL and removed
// on every path. Tests (which run as root) may set a stand-in (empty: the probe).
std::function<bool(const QString& folder)>& writeProbe();
bool folderTakesNewFiles(const QString& folder);

// The first duplicate target name ("Title.ext") among the documents, compared without regard to case
// unless the save folder exists and is case-sensitive; empty when there is none.
QString isFileNameSameExist(const QVariantMap& contents, const QString& saveFolder);
// The names ("Title.ext") that would overwrite a file in the save folder, in content order.
QStringList getExistFileNameInSaveFolder(const QVariantMap& contents, const QString& saveFolder);
// The first of each content's first FileCount paths that is missing or not an accepted exported
// file; empty when all are there.
QString firstMissingFile(const QVariantMap& contents, const QStringList& acceptedFolders);
// Writes `source` to `target` with an EXIF segment holding `date` as the original and digitized
// date (after the JFIF segment, in place of an EXIF segment there), or with no EXIF segment when
// `date` is invalid. False when the source is no JPEG or the target cannot be written.
bool writeJpegPhotoDate(const QString& source, const QString& target, const QDateTime& date);

// The window frame a send-to window keeps in its defaults `domain` ("isSetDefaultMainWindowFrame",
// "mainWindowFrameKey"): the stored frame when it is in use and at least `minimum`, else none (the
// window then takes its minimum size, centred).
std::optional<QRect> storedWindowFrame(const QString& domain, const QSize& minimum);
// Stores `frame` unless it equals the screen's full frame; a frame below the minimum, larger than
// the visible frame or out of it on the left, bottom or right is stored as "use the default".
void storeWindowFrame(const QString& domain, const QRect& frame, const QSize& minimum,
                      const QRect& screenFull, const QRect& screenVisible);

// The creator text of re-saved files, from the export result's INFO; empty without a scanner name.
QString editFileCreator(const QVariantMap& exportResult);

class STFSaveWork {
public:
    // Folders below which the export's files must lie (the export result's own folder, the store's).
    void setAcceptedFolders(const QStringList& folders) { acceptedFolders_ = folders; }
    const QStringList& acceptedFolders() const { return acceptedFolders_; }

    // One edit-record dictionary for an exported content, appended in content order.
    void initFilesEditInfo(const QVariantMap& content);
    QVariantList& filesEditInfo() { return arrFilesEditInfo_; }

    // Builds the result dictionary and puts the edited copies of `copiesFolder` in place of the
    // exported files: 0, -1 (no folder, or an exported content without ContentID) or -2 (a file could
    // not be set aside or replaced).
    int SaveDirSaveLauncherResult(const QString& copiesFolder, const QVariantMap& contents,
                                  const QVariantMap& oldContents, const QString& saveFolder,
                                  bool notRegistered, int saveFolderDisplay);
    QVariantMap GetDirSaveLauncherResult() const { return result_; }
    void dropResult() { result_.clear(); }

    // Writes the edited copy of every file whose record carries page edits ("FileEditedInfo": the
    // turns of "RotateInfo", the removed PDF pages of "ArrDeletePages") into `folder` under the
    // file's own name. False at the first file that is not an accepted exported file or cannot be
    // written.
    bool writeEditedCopies(const QString& folder);

    // Removes every backup: false at the first that cannot be removed.
    bool deleteTempFile();
    // Puts every backup that still exists back over its exported path; staging files go too.
    void callBackTempFile();
    void clearBackups() { backups_.clear(); }
    const QMap<QString, QString>& backups() const { return backups_; }

    const QStringList& deletedPaths() const { return arrDeleteFilePath_; }

private:
    bool setAside(const QString& path, const QString& backup);

    QStringList acceptedFolders_;
    QVariantList arrFilesEditInfo_;
    QMap<QString, QString> backups_; // backup path -> exported path
    QStringList staged_;
    QStringList arrDeleteFilePath_;
    QVariantMap result_;
};

} // namespace qv::sendto::folder
