#pragma once

// The converter's small rules on the earlier organizer's files and on texts. Nothing here changes
// the disk.

#include "TaskVocabulary.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::reg {

// The text without its leading characters (grapheme clusters) that hold any code point of `set`;
// empty when every character is trimmed.
QString leftTrimmingCharacters(const QString& text, const QString& set);

// The plain files directly in the folder, in name order, of the kind's extensions (compared
// exactly); no folders, links or hidden files. Empty when the folder cannot be listed.
QStringList getContentFilesOfDir(const QString& folder, QVHCfileExtension ext);
// The JPEG pages of a collection folder, by creation date and then by name; files named .jpg that
// hold another kind of picture are left out.
QStringList contentsOfJPGCollection(const QString& folder);
// Whether the document still has the size and the modification time (within a second) that the
// organizer recorded in <folder>/.organizer/<name>/info.plist.
bool isSameDateAtFileAndInfoPlist(const QString& documentPath);
// The region identifier whose name in one of the store's region tables is `regionName`, the first
// localisation that knows the name deciding; none for an empty name.
std::optional<QString> findRegionId(const std::optional<QString>& regionName);
// The keywords the desktop keeps for the file (its "user.xdg.tags" attribute, comma separated);
// none when it has none.
std::optional<QStringList> keywordsOf(const QString& path);

} // namespace qv::reg
