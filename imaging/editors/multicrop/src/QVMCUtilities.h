#pragma once

// The multi-crop editor's small shared functions: the comment of cut files, reading a scanned sheet
// file and the resolution of a resolution mode.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv::multicrop {

// The product and model written as the JPEG comment and the PDF creator of cut files.
const char* GetCommentWithHardWareType(int32_t deviceType);

// Dots per inch of a resolution mode (1..4: 150, 200, 300, 600; else 300; device type 40 always 300).
int32_t getMinRes(int32_t resolutionMode, int32_t deviceType);

// Reads a whole file. With `*size` non-zero on entry the file must be exactly that long; with 0 it
// receives the length. The buffer stays empty on any failure; the result is always 0, so the
// decoding step that follows reports it.
int32_t ReadScanTempFile(const QString& path, std::unique_ptr<uint8_t[]>* buffer, size_t* size);

} // namespace qv::multicrop
