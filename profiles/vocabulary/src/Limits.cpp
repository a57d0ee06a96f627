/*
 * Asks statvfs how much space a volume has left for unprivileged users, with nullopt when the call
 * fails.
 */
#include "qv/profiles/Limits.h"

#include <sys/statvfs.h>

namespace qv::profiles {

std::optional<std::uint64_t> volumeFreeBytes(const QString& path) {
    struct statvfs info {};
    const QByteArray native = path.toLocal8Bit();
    if (::statvfs(native.constData(), &info) != 0) return std::nullopt;
    // f_bavail counts units of f_frsize bytes; both are widened first so the product is computed
    // in 64 bits.
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

} // namespace qv::profiles
