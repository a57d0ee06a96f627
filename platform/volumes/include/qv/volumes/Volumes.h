#pragma once

// Volumes and mounts for any path. A folder that exists is not a mounted volume here: a user or
// network volume is a mount point below /media (/media/<user>/<name> for the signed-in user,
// /media/<name> otherwise), /run/media/<user>/<name>, /mnt/<name>, or a folder the suite recorded,
// and it is mounted when /proc/self/mountinfo lists it. A path below such a volume that is not
// mounted now is cut off: its file is out of reach, not gone.
//
// Nothing here writes to the file system; every check is a stat or an access check.

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#define QV_VOLUMES_EXPORT __attribute__((visibility("default")))

namespace qv::volumes {

struct Mount {
    std::string mountPoint; // unescaped
    std::string fsType;
    std::string source;
    bool operator==(const Mount&) const = default;
};

// The mounts of a mountinfo text; lines that do not parse are skipped.
QV_VOLUMES_EXPORT std::vector<Mount> parseMountInfo(const std::string& text);
// The text of /proc/self/mountinfo (replaceable in tests; a child process under test reads the
// file named by the environment variable QV_MOUNTINFO_FILE instead, when it is set).
QV_VOLUMES_EXPORT std::function<std::string()>& mountInfoReader();
QV_VOLUMES_EXPORT std::vector<Mount> currentMounts();

// SMB, NFS, WebDAV, SSH and the desktop's virtual file system count as network.
QV_VOLUMES_EXPORT bool isNetworkFsType(const std::string& fsType);
// While one lives on a thread, the mount lookups of that thread use the table as it was at their
// first one, rather than asking the kernel again at each: a pass over many paths reads it once.
class QV_VOLUMES_EXPORT MountTablePass {
public:
    MountTablePass();
    ~MountTablePass();
    MountTablePass(const MountTablePass&) = delete;
    MountTablePass& operator=(const MountTablePass&) = delete;
};

// The mount that holds `path` (the longest mount point that is a whole-component prefix).
QV_VOLUMES_EXPORT std::optional<Mount> mountOf(const std::string& path);
QV_VOLUMES_EXPORT bool isOnNetworkVolume(const std::string& path);

// Folders the suite recorded as volume roots (a network share it mounted itself, say).
QV_VOLUMES_EXPORT void recordVolumeRoot(const std::string& root);
QV_VOLUMES_EXPORT void clearRecordedVolumeRoots();
// The signed-in user's name for /media/<user> and /run/media/<user> (replaceable in tests).
QV_VOLUMES_EXPORT std::function<std::string()>& userNameProvider();

// The user or network volume root `path` lies below; none for any other path.
QV_VOLUMES_EXPORT std::optional<std::string> volumeRootOf(const std::string& path);
QV_VOLUMES_EXPORT bool isMounted(const std::string& mountPoint);
// `path` lies below a volume root that is not mounted now.
QV_VOLUMES_EXPORT bool isVolumeCut(const std::string& path);

// The mount points of the mounted user volumes on USB drives: their device's udev record says
// ID_BUS=usb.
QV_VOLUMES_EXPORT std::vector<std::string> usbVolumeRoots();
// The udev record ("E:KEY=VALUE" lines) of a mounted device path such as /dev/sdb1, empty when there
// is none (replaceable in tests).
QV_VOLUMES_EXPORT std::function<std::string(const std::string& devicePath)>& udevRecordReader();

// The effective user may open `path` with `mode` (R_OK, W_OK, X_OK, F_OK): faccessat with
// AT_EACCESS by default, bounded like itemExists on a network volume; tests replace it (they run
// as root).
QV_VOLUMES_EXPORT std::function<bool(const std::string& path, int mode)>& accessCheck();
// The path has an item that answers stat. On a network volume the stat runs on a worker thread and
// counts as failed when it has not answered within probeTimeoutMs(), since a dead server can hold a
// stat for minutes; while such a probe of a mount still hangs, further probes of that mount fail at
// once rather than pile up.
QV_VOLUMES_EXPORT bool itemExists(const std::string& path);
// The item's status from one statx (`mask` asks the fields; type, attributes and their mask always
// come), bounded like itemExists on a network volume; none when there is no item or no answer in time.
QV_VOLUMES_EXPORT std::optional<struct statx> itemStatus(const std::string& path,
                                                         unsigned int mask = STATX_TYPE);
QV_VOLUMES_EXPORT int probeTimeoutMs();
QV_VOLUMES_EXPORT void setProbeTimeoutMs(int ms);
// The stat behind itemExists (replaceable in tests).
QV_VOLUMES_EXPORT std::function<bool(const std::string& path)>& statProbe();

} // namespace qv::volumes
