#pragma once

// The viewer's JPEG data at the level of its marker segments, without decoding the picture: header
// facts (size, depth, resolution, comment), a segment by its code, the recorded height, the split of
// a two-picture scan, decoding into an image record, compression, and saving with the creator text
// as the comment segment. Beside them the image record utilities.
//
// Every function returns a 16-bit status: 0, or -50 (a wrong parameter or unusable data), -108 (no
// memory), -4960 (an allocation or the primitive library failed), -37 (no free file name), -43 (no
// such file), or a file-system error. Walks never read past the length they are given.

#include <qv/pixel/ImageRecords.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace qv::pageviewer {

inline constexpr const char* QVPM_KEY_OUTPUT_OPTIONS_CREATOR = "QVPM_KEY_OUTPUT_OPTIONS_CREATOR";

// A description handle of the viewer's own; dispose with disposeDescriptionHandle.
ImageDescriptionExHandle newDescriptionHandle();
void disposeDescriptionHandle(ImageDescriptionExHandle handle);

// The primitive library the program loads at start (from the installation's library folder). While
// none is loaded, decoding goes through the system decoder and compression fails.
bool loadPrimitiveLibrary(const QString& path);
void unloadPrimitiveLibrary();
bool primitiveLibraryLoaded();

// Segment handlers: the position is at the segment's length field.
OSErr QTJPEG_HandleSOFMarker(uint8_t* data, uint32_t length, uint32_t* position,
                             ImageDescriptionExHandle desc, bool skip, bool halveWidth);
OSErr QTJPEG_HandleAPPOMarker(uint8_t marker, const uint8_t* data, uint32_t length, uint32_t* position,
                              ImageDescriptionExHandle desc, bool* thumbnail);
OSErr QTJPEG_HandleCommentMarker(const uint8_t* data, uint32_t length, uint32_t* position,
                                 QByteArray* comment);

// Walks the header into the description (resolutions in 16.16 fixed point); on success `length` holds
// the offset after the scan header. `comment`, when given, receives the last comment before the scan.
OSErr QTJPEG_ReadJPEGHeader(uint8_t* data, uint32_t* length, ImageDescriptionExHandle desc, bool halveWidth,
                            QByteArray* comment);
OSErr QTJPEG_FindJPEGMarker(uint8_t marker, const uint8_t* data, uint32_t length, uint32_t* offset,
                            uint32_t* segmentLength);
OSErr QTJPEG_ChangeHeight(uint8_t* data, uint32_t length, int32_t height);
// Splits a JPEG whose scan holds two half-width pictures: `data` becomes the left one, `second` the
// right one, `desc` a new description of the half width.
OSErr QTJPEG_SplitJPEG(QByteArray* data, QByteArray* second, ImageDescriptionExHandle* desc);

// Decoding into a new image record and a new description: through the primitive library its
// records (8 grey, 24 colour); otherwise 40 grey or 32 colour, the first byte of a pixel unused.
OSErr QTJPEG_ReadJPEG(const uint8_t* data, uint32_t size, ImageDescriptionExHandle* desc, QVIMG** image);
OSErr QTJPEG_ReadSplitedJPEG(const uint8_t* data, uint32_t size, ImageDescriptionExHandle desc,
                             QVIMG** image);
OSErr QTJPEG_ReadJPEGForSubImage(const uint8_t* data, uint32_t size, ImageDescriptionExHandle* desc,
                                 QVIMG** image, int32_t bandHeight, int32_t bandTop);
OSErr QTJPEG_CompressJPEG(QVIMG* image, ImageDescriptionExHandle desc, int32_t compression, QByteArray* jpeg);

// Writes the data to `path` with the creator of the options as its comment segment; an existing
// file gives the first free "<name>000.jpg" ... "<name>254.jpg" beside it, handed back in `path`.
// The file is written under a temporary name and renamed into place when complete. On failure the
// data are cleared and no file is left.
OSErr QTJPEG_SaveImgFile(QByteArray* data, uint32_t length, int32_t imageType, QString* path,
                         const QVariantMap& options);

// Image records.
OSErr CreateNewQVIMGPtr(QVIMG** image, const QVRect& rect, int32_t depth);
void DisposeQVIMG(QVIMG* image);
// A new record of the image's samples: 8 grey, or 32 with an unused byte first; null when memory
// runs out.
QVIMG* CreateQVIMGFromImage(const QImage& image, bool grey);
// An image of the record: over its pixels for 1, 8 and 40 grey, a copy for 24 and 32 colour; null
// otherwise.
QImage CreateImageFromQVIMG(const QVIMG* image);
OSErr ConvertARGB2RGB(QVIMG* image);
OSErr ConvertBmpFromARGB2RGB(const QVIMG* source, QVIMG* destination);
OSErr ConvertRGB2ARGB(QVIMG* image);
OSErr ConvertRGB2BGR(QVIMG* image);
// 0 when a file exists at the path, -43 otherwise.
OSErr ConvAvailCFURL2FSSpec(const QString& path);
// A length-prefixed copy (at most 255 bytes).
QByteArray ConvertCToPascalString(const char* text);

} // namespace qv::pageviewer
