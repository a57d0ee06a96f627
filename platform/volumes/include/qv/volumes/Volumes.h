#pragma once

// Volumes and mounts. The mount that holds a path is the longest mount point of the process's
// mount table (/proc/self/mountinfo) above the path's canonical form; the suite gives one answer
// to "is this on the network" for every caller.

#include <QString>

#define QV_VOLUMES_EXPORT __attribute__((visibility("default")))

namespace qv::volumes {

// The file-system type of the mount that holds `path` ("ext4", "nfs4", "fuse.sshfs"); empty for a
// path that does not exist or a table that cannot be read.
QV_VOLUMES_EXPORT QString fileSystemType(const QString& path);
// The mount point of that mount; empty likewise.
QV_VOLUMES_EXPORT QString mountPoint(const QString& path);
// cifs, smb3, smbfs, nfs, nfs4, davfs, fuse.sshfs and gvfs mounts are reached over the network.
QV_VOLUMES_EXPORT bool isNetworkFileSystemType(const QString& type);
// The path lies on a network volume; a missing path is local.
QV_VOLUMES_EXPORT bool isNetworkVolume(const QString& path);

// Reads the mount table from another file (tests); empty restores the process's own.
QV_VOLUMES_EXPORT void setMountInfoPath(const QString& path);

} // namespace qv::volumes
