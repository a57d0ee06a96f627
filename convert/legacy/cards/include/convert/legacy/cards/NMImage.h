#pragma once

// The card product's image file functions that its store upgrade uses: the kind of a PDF (a card
// made by the product, a scanner-made image PDF, or another), page and image counts, the import of
// a scanned PDF into a card's face and back files, and the turn of a page. Files are read with
// qpdf and written with the suite's PDF maker; a file is never changed unless the change is whole.

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVariantMap>

namespace qv::convert::cards {

// The kinds CheckPDF gives.
enum NMPdfKind : int {
    NMPdfNoPath = -50,
    NMPdfMissing = 0,
    NMPdfOther = 1,       // not a scanner or card PDF, or unreadable, locked, encrypted, no metadata
    NMPdfCardProduct = 2, // creator exactly "Nomiro", or a page without any image
    NMPdfImage = 3,       // every page has an image; "PAGE_COUNT" holds the pages
};

// The creator these functions write.
inline constexpr char kNMCreator[] = "Quvindra Nomiro";

int CheckPDF(const QString& path);
// The kind, with "PAGE_COUNT" set in *info for an image PDF.
int checkPdfFile2(const QString& path, QVariantMap* info);
// Whether the file is an image PDF of exactly `pages` pages.
bool isImagePdf(const QString& path, int pages);
// The number of pages; 0 when the file cannot be read.
int GetPDFPageCount(const QString& path);

// Copies a scanned PDF into the card's image files in <folder>/Images: one page becomes
// <cardID>_N1.pdf, more pages give <cardID>_N1.pdf (page 1) and <cardID>_N2.pdf (page 2); the card's
// face and back attributes are set. Input types 2, 3 and 5 replace an existing creator with
// "Quvindra Nomiro"; a missing creator is always set. 0; -1001 missing argument; -1002 short of
// disk; -4004 Images cannot be made; -4005 the source cannot be read; -4006 a file cannot be written
// (files this call began are removed again).
int importCardImageFile(QVariantMap* card, const QString& cardID, const QString& source,
                        const QString& folder, int inputType);

// Adds 90, 180 or 270 degrees (else -50) to the turn of page `index`, or of every page for -1: 0;
// -38 the file cannot be read; -1 the index is not below the page count; -20 it cannot be written.
int RotatePDFPage(const QString& path, int index, int degrees);

// The operators of page `pageIndex` (from 0) as texts, in stream order: mode 1 records "cm", "Do",
// "q" and "Q" ("%f %f %f %f %f %f cm", "<name> Do", "q", "Q"), any other mode also the colour
// operators ("%f %f %f rg", "%f g", ...). An operator whose operands cannot all be read adds
// nothing. False for missing arguments or a page that cannot be read.
bool parsePageContents(const QString& path, int pageIndex, int mode, QStringList* list);
// The pixel sizes of the page's XObjects that carry an integer Width and Height, by name.
QMap<QString, QSize> pageXObjectSizes(const QString& path, int pageIndex);
// Reads a recorded "cm" or "Do" text back.
bool parseOP_cm(const QString& text, QTransform* matrix);
bool parseOP_Do(const QString& text, QString* name);
// The resolution of the page's images from the recorded list (mode 1) and their pixel sizes: each
// output the largest over the images drawn. 0; 1 missing arguments; 2 an image drawn that the
// page does not have.
int AcquirePageDpiByXObject(const QMap<QString, QSize>* xobjects, const QStringList* list, int* dpiX,
                            int* dpiY);

// The page turn a card page's content stream draws its image with: the six numbers after the
// first "q" (from "/Perceptual" when the stream has it, else from its 10th byte) read as a matrix;
// 0, 90, 180 or 270 in *degrees (0 for a stream under 20 bytes or any other matrix).
void GetRotateDegreeFromStreamData(const QByteArray& data, int* degrees);

} // namespace qv::convert::cards
