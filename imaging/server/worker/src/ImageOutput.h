#pragma once

// The worker's result files: a JPEG file carrying the scanner's comment (and, for dated photos
// registered to the home application, an Exif block with the dates), or a one-page PDF. Both are
// new files of mode 0600 in the job's "ResultFiles" folder.

#include "qvh/ModelComment.h"
#include "qvh/ScanSettings.h"

#include <QByteArray>
#include <QString>

namespace qvh {

class QvhPageInfo;

// JPEG data with a comment segment (FF FE) after the start marker and any APP0 segment.
QByteArray insertJPEGComment(const QByteArray& jpeg, const QByteArray& comment);
// JPEG data with the 146-byte Exif block after its APP0 segment: a following APP1 "Exif" segment is
// replaced, nothing else. Empty when the data has no APP0 right after the start marker, or its APP1
// is not Exif.
QByteArray insertJPGMMExif(const QByteArray& jpeg, const QByteArray& captureDate,
                           const QByteArray& digitizeDate);

struct SaveContext {
    const ScanSettingPlist* settings = nullptr;
    QString startKind;
    QString workingFolder;
};

// A black-and-white page image: rows of `bytesPerRow` bytes, a set bit for white, the leftmost pixel in
// the high bit.
struct MonoRows {
    QByteArray bits;
    int bytesPerRow = 0;
    bool empty() const { return bits.isEmpty() || bytesPerRow <= 0; }
};

// Saves one side's output: file format 2 JPEG, anything else a one-page PDF. A PDF takes the 1-bit
// rows when there are some (coded in fax Group 4), else the JPEG data; a JPEG file needs the JPEG data.
// 0 with *outPath set, or 149 (disk full), 152 (no PDF could be made) or 0xF0000001.
int saveImage(const SaveContext& context, const QByteArray& jpeg, int width, int height, int hRes, int vRes,
              int fileFormat, const QvhPageInfo& pageInfo, QString* outPath, const MonoRows& mono = {});

} // namespace qvh
