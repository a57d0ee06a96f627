#pragma once

// The mail window's page edits: turns of JPEG pages (one page per file, page n being file n, the
// turns kept by decimal page number as the page information's RotateInfo), files removed from the
// list, and the write-back at send time: edited copies saved to a temporary folder, each scanned
// file moved aside to a backup name before its edited copy takes its place, every change rolled back
// when the hand-off fails and the backups removed at close.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qv::sendto::mail {

class STMPageEdits {
public:
    explicit STMPageEdits(const QStringList& files);

    // Turns page `index` + 1 by 90 or 270 degrees; false when its file cannot be read.
    bool rotate(int index, int degrees);
    int rotation(int index) const;
    // Removes file `index` from the list: the turns of later pages move down by one.
    void removeFile(int index);
    // A file changed on disk since its record was made loses its turn (and gets the new date).
    void refresh(int index);
    const QStringList& files() const { return files_; }
    const QMap<int, int>& rotateInfo() const { return rotateInfo_; }
    bool hasEdits() const;

    // The edited files saved into a new folder below `parent` (each turned JPEG re-encoded); the
    // folder, or empty when nothing was edited or the save failed.
    QString saveFileToTemporary(const QString& parent);
    // `files` with each file that has a copy in `folder` replaced by that copy.
    static QStringList changeSTMFilesList(const QStringList& files, const QString& folder);

    // 0, 1 (a move or copy failed) or 2 (no folder): the scanned files that left the list are moved
    // aside, then every edited file is replaced by its copy, its original moved aside first.
    int saveFilesAfterEdit(const QStringList& originals, const QString& folder);
    // Puts every file moved aside back in its place.
    void callBackTempFile();
    // Removes the backups (the write-back is final); false when one stays.
    bool deleteTempFile();
    void deleteTempFolder();

    // The backup name of a file in its own folder.
    static QString backupPath(const QString& path);

private:
    QStringList files_;
    QList<QDateTime> dates_;
    QMap<int, int> rotateInfo_;      // page number (from 1) -> degrees
    QMap<QString, QString> backups_; // backup -> scanned file
    QString tempFolder_;
};

} // namespace qv::sendto::mail
