#pragma once

// The print list's kind, and JPEG files turned into one-page PDF files (PDF files copied beside them)
// in a temporary folder of the run, with the free-space test and the whole-file reader.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace qv::sendto::print {

// 0 unknown, 1 JPEG, 2 PDF: of one path by its extension, of a list by the first telling path.
int getFileType(const QString& path);
int getFileTypeWithFiles(const QStringList& paths);

// The free bytes of the volume that holds a path; tests replace it.
using FreeSpaceProbe = std::function<bool(const QString& path, uint64_t* freeBytes)>;
void setFreeSpaceProbe(FreeSpaceProbe probe); // empty: the volume's own answer
bool isEnoughFreeSizeWithFile(const QString& file, const QString& volume);

// The pixel size and resolution (dpi, 72 when the file states none) of a JPEG file's header.
struct JpegInfo {
    int width = 0;
    int height = 0;
    int hRes = 72;
    int vRes = 72;
};
bool readJpegInfo(const QByteArray& bytes, JpegInfo* info);

// 0, -1 (no JPEG), -2 (a step failed), -4 (no image information), -13 (not enough free space).
int convertSingleJPG(const QString& jpeg, const QString& pdf);

// Converts `originals` into `printFiles` in a new folder of the run below `parent`: 0, -14 (not
// writable), or the first failure (the failed target is then the only entry when none was made).
int convertJPG2PDF(const QStringList& originals, const QString& parent, QStringList* printFiles);

// Removes the folder of the first path: false when it stays.
bool deleteTempFileFromJPG(const QStringList& paths);

// The folder the runs' temporary folders go into.
QString printTempParent();

} // namespace qv::sendto::print

// Reads a whole file (JPEG or PDF by its first bytes) into a buffer freed with free(): 0, -50 for a
// missing argument, -4960 for a size that does not match, a file that is neither or is too large, or
// the errno of a failed open or read (negated). *size 0 on entry reads the whole file.
extern "C" __attribute__((visibility("default"))) int16_t ReadScanTempFile(const char* path, void** buffer,
                                                                           uint32_t* size);
