#pragma once

// Thumbnails of page files.

#include "QVHExchangeData/QVHExchangeDataError.h"

#include <QImage>
#include <QUrl>

class QVH_EXPORT ImageHelper {
public:
    // The file's content within a square of `preferredSize`; when that cannot be drawn, the icon
    // of the file's type; a null image when neither can be had.
    static QImage makeThumbnail(const QUrl& url, int preferredSize);
    // Icon mode off: the content (images through QImageReader, PDF files through their first page).
    // Icon mode on: the icon of the file's type from the XDG icon themes.
    static QImage _makeThumbnail(const QUrl& url, int preferredSize, bool isIconMode);
    // Decoder only: the image scaled so that its larger side is at most `preferredSize`.
    static QImage _makeThumbnailUsingCG(const QUrl& url, int preferredSize);
};
