#pragma once

// A firmware file of the raw-line scanners: a header, the image (whose first four bytes are the
// revision the new firmware reports in the simulator) and the file's checksum, off by `checksumOff`,
// cut or padded to `length`.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::device::devtest {

inline std::vector<uint8_t> firmwareFile(const std::string& revision, int checksumOff = 0,
                                         size_t length = 65793) {
    std::vector<uint8_t> f(65793);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = uint8_t(i * 7 + 3);
    std::copy(revision.begin(), revision.end(), f.begin() + 256);
    unsigned sum = 0;
    for (size_t i = 0; i < 65792; ++i)
        sum += f[i];
    f[65792] = uint8_t(sum + checksumOff);
    f.resize(length, 0);
    return f;
}

} // namespace qv::device::devtest
