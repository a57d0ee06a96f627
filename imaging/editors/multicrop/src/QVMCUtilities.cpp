/*
 * Holds two lookup tables, by device type and by resolution mode, and a reader that loads a whole
 * file into memory. The functions share no state and can be called in any order.
 */
#include "QVMCUtilities.h"

#include <QFile>

namespace qv::multicrop {

// Returns string literals, so the caller must not free them. Numbers without a case of their own,
// such as 16, get the default text.
const char* GetCommentWithHardWareType(int32_t deviceType) {
    switch (deviceType) {
    case 0:
        return "Quvindra Manager #PetrelX2M";
    case 1:
        return "Quvindra Manager #PetrelX3M";
    case 2:
        return "Quvindra Manager #PetrelXM";
    case 10:
    case 12:
        return "Quvindra Manager #ThrushM";
    case 11:
    case 13:
        return "Quvindra Manager #PipitM";
    case 14:
        return "Quvindra Manager #EgretM";
    case 15:
        return "Quvindra Manager #EgretMi";
    case 20:
    case 21:
        return "Quvindra Manager #WrenM";
    case 22:
        return "Quvindra Manager #Heron";
    case 23:
        return "Quvindra Manager #Heroni";
    case 30:
        return "Quvindra Manager #Finch";
    default:
        return "Quvindra Manager #Osprey";
    }
}

// The device check comes first and overrides the mode: mode 4 gives 600, but 300 on device type
// 40.
int32_t getMinRes(int32_t resolutionMode, int32_t deviceType) {
    if (deviceType == 40) return 300;
    switch (resolutionMode) {
    case 1:
        return 150;
    case 2:
        return 200;
    case 3:
        return 300;
    case 4:
        return 600;
    default:
        return 300;
    }
}

int32_t ReadScanTempFile(const QString& path, std::unique_ptr<uint8_t[]>* buffer, size_t* size) {
    if (path.isEmpty() || !buffer || !size) return 0;
    // Dropped before the file is opened, so a buffer from an earlier call cannot pass for the
    // result of a failed one.
    buffer->reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const qint64 length = file.size();
    if (length < 0 || (*size != 0 && size_t(length) != *size)) return 0;
    // The extra byte is zero, because make_unique clears the array, and lies outside the reported
    // size. It also gives an empty file a non-null buffer, which tells it apart from a failure.
    auto data = std::make_unique<uint8_t[]>(size_t(length) + 1);
    // Size and buffer are handed over only after a complete read, so a short read leaves the
    // caller's size untouched.
    if (file.read(reinterpret_cast<char*>(data.get()), length) != length) return 0;
    *size = size_t(length);
    *buffer = std::move(data);
    return 0;
}

} // namespace qv::multicrop
