#pragma once

// Checks of the disk files behind a content record before a command uses them: whether they exist
// and open, whether they can be changed in place, whether a PDF is password-protected, whether the
// content kept its raw scanner pages, and the password the scanner software stored for a scanned
// PDF. Nothing here changes anything on disk or shows anything.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qv::dazu {

// The file of a content or page record: its "fullPath", else the target of its "bookmarkPath"
// bookmark; none when neither gives a path.
std::optional<QString> contentFilePath(const QVariantMap& data);

// 1 when the content's managed folder holds an entry ending in ".raw", else 0.
int isHasRawData(const QVariantMap& content);
// Some PDF content of the selection is encrypted.
bool checkFileHasPsw(const QVariantList& arrSelFiles);
// The content's file (or every page file of a collection) exists and opens for reading.
bool isContentFileExisted(const QVariantMap& aFileItem);
// The file reads, neither it nor its folder is locked (immutable), and its folder is writable.
bool checkFileAccess(const QString& filePath);
bool isContentFileAccess(const QVariantMap& aFileItem);
bool isPdfFileHasPsw(const QString& strImagePath);

// The stored password of a scanned PDF, or "".
QString getScanPDFFilePsw(const QVariantMap& contentInfo);
QString getScanPDFFilePsw(const std::optional<QString>& scanSettingPath, qint64 curDoctype,
                          const QString& contentId);
// "ScanResultInfo/<id[0..2]>/<id>/ScanResultInfo.plist" of the store's content folder; none for a
// refused id, a missing file or one that is no dictionary.
std::optional<QVariantMap> getScanResultInfo(const QString& contentID);
QString scanResultInfoPath(const QString& contentID);

} // namespace qv::dazu
