/*
 * Checks typed file names and server addresses, sorts a save folder into local, file server or
 * WebDAV, and keeps the history of file names. The functions hold no state: histories live in the
 * settings map the caller passes in. Both history functions end in the same newest-first list
 * update.
 */
#include "sendto/folder/STFNameRules.h"

#include "qv/volumes/Volumes.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <algorithm>

namespace qv::sendto::folder {

QString firstLine(const QString& text) {
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)) {
            end = i;
            break;
        }
    }
    return text.left(end);
}

NameCheck checkFileName(const QString& typed, bool registered) {
    const QString name = registered ? firstLine(typed) : typed;
    // The length is tested on the first line only, in UTF-16 units. Unregistered names keep their
    // line breaks and have no length limit here.
    if (registered && name.size() > kMaxRegisteredNameLength) return kNameTooLong;
    if (name.isEmpty()) return kNameEmpty;
    if (name.startsWith(u'.') || name.contains(u'/') || name.contains(u':')) return kNameCannotBeUsed;
    return kNameOK;
}

void addObjectByArrayKey(QVariantMap* settings, const QString& value, const QString& key) {
    if (!settings || key.isEmpty()) return;
    QVariantList list = settings->value(key).toList();
    // A repeated value moves to the front and the length stays the same; only a new value in a
    // full list pushes out the oldest.
    const qsizetype at = list.indexOf(QVariant(value));
    if (at >= 0)
        list.removeAt(at);
    else if (list.size() >= kHistoryLength)
        list.removeLast();
    list.prepend(value);
    settings->insert(key, list);
}

// Records a title only if it differs, ignoring case, from the exported one and from its three
// suggestions. With Title "Scan" and Title2 "Invoice", "invoice" is skipped and "Receipt" is
// added.
void setFileNameHistory(QVariantMap* settings, const QVariantMap& edited, const QVariantMap& exported,
                        const QStringList& editedKeys) {
    for (const QString& key : editedKeys) {
        const QVariantMap now = edited.value(key).toMap();
        const QVariantMap before = exported.value(key).toMap();
        const QString title = now.value(QStringLiteral("Title")).toString();
        if (title.compare(before.value(QStringLiteral("Title")).toString(), Qt::CaseInsensitive) == 0)
            continue;
        bool suggested = false;
        for (int i = 1; i <= 3 && !suggested; ++i) {
            const QString candidate = before.value(QStringLiteral("Title%1").arg(i)).toString();
            suggested = !candidate.isEmpty() && candidate.compare(title, Qt::CaseInsensitive) == 0;
        }
        if (!suggested) addObjectByArrayKey(settings, title, QStringLiteral("STFFlieNameHistory"));
    }
}

bool isAcceptedServerAddress(const QString& address) {
    const QString checked = address.trimmed().toLower();
    static const QString scheme = QStringLiteral("smb://");
    return checked.startsWith(scheme) && checked.size() > scheme.size();
}

int pathCheck(const QString& folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) return kFolderUnknown;
    const std::string path = QFile::encodeName(info.absoluteFilePath()).toStdString();
    const auto mount = volumes::mountOf(path);
    if (!mount) return kFolderUnknown;
    const std::string& type = mount->fsType;
    if (type == "cifs" || type == "smb3" || type == "smbfs") return kFolderFileServer;
    if (type == "davfs" || type == "fuse.davfs" || type == "fuse.davfs2") return kFolderWebDav;
    if (type.rfind("fuse.gvfsd-fuse", 0) == 0) {
        // The desktop's mounts are folders named by their backend below the mount point.
        const std::string below = path.substr(std::min(path.size(), mount->mountPoint.size() + 1));
        if (below.rfind("smb-share:", 0) == 0) return kFolderFileServer;
        if (below.rfind("dav:", 0) == 0 || below.rfind("davs:", 0) == 0) return kFolderWebDav;
    }
    return kFolderLocal;
}

} // namespace qv::sendto::folder
