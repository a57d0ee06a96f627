#pragma once
// Bookmarks: a small binary property list naming a file by its path, its device, its inode and its
// file system's id, so that it can be found again after a rename within its folder or after the
// volume is mounted anew (the device number changes; the file system id and the inode stay).
//
// Resolution, in order: the recorded path when it holds the recorded inode on the recorded file
// system; an entry of the recorded folder with that inode (a rename within the folder); the recorded
// path when something exists there (the file was replaced under its name). Otherwise, and for data
// that is not a bookmark, no path.

#include <optional>
#include <string>

#define QV_BOOKMARK_EXPORT __attribute__((visibility("default")))

namespace qv::bookmark {

// The bookmark data of an existing item (a symbolic link is taken itself); nothing when it cannot be read.
QV_BOOKMARK_EXPORT std::optional<std::string> create(const std::string& path);
QV_BOOKMARK_EXPORT std::optional<std::string> resolve(const std::string& data);
// Reads a bookmark file and resolves it.
QV_BOOKMARK_EXPORT std::optional<std::string> resolveFile(const std::string& bookmarkFilePath);

} // namespace qv::bookmark
