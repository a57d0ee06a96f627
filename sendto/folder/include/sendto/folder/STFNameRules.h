#pragma once

// The folder window's rules for document names, history lists and network-folder addresses, shared
// by name editing, save validation and the save engine.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv::sendto::folder {

// Results of the name check.
enum NameCheck : int {
    kNameOK = 0,
    kNameTooLong = 0x10004, // registered mode: longer than kMaxRegisteredNameLength
    kNameEmpty = 0x10005,
    kNameCannotBeUsed = 0x10006, // begins with ".", or holds "/" or ":"
};

inline constexpr int kMaxRegisteredNameLength = 64;
inline constexpr int kHistoryLength = 10;

// The text before its first line break.
QString firstLine(const QString& text);

// Checks a document name as the user typed it; in registered mode only its first line counts.
NameCheck checkFileName(const QString& name, bool registered);

// Puts `value` at the front of the list under `key` of `settings`: an equal entry moves to the
// front, otherwise the tenth entry of a full list goes.
void addObjectByArrayKey(QVariantMap* settings, const QString& value, const QString& key);

// The names typed for edited contents go to the front of "STFFlieNameHistory": a title that differs
// from the exported one only in letter case, or equals a suggested title (Title1..Title3), ignoring
// case, is not recorded. `edited` and `exported` are the contents dictionaries, `editedKeys` the
// edited content keys in order.
void setFileNameHistory(QVariantMap* settings, const QVariantMap& edited, const QVariantMap& exported,
                        const QStringList& editedKeys);

// Whether a typed file-server address may be connected to: trimmed and lower-cased it must begin
// with "smb://" and name a host.
bool isAcceptedServerAddress(const QString& address);

// The kind of volume that holds a folder: 0 local, 2 a file server (SMB), 3 a WebDAV disk; -1 when
// the folder cannot be reached. Mounts of the kernel and of the desktop's virtual file system count.
enum SaveFolderKind : int { kFolderUnknown = -1, kFolderLocal = 0, kFolderFileServer = 2, kFolderWebDav = 3 };
int pathCheck(const QString& folder);

} // namespace qv::sendto::folder
