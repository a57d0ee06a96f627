#pragma once

// Operations on a finished PDF: its encryption with the user's password, and the removal of pages.

#include <QString>

#include <cstdint>
#include <vector>

namespace qvh {

// Rewrites the PDF at `path` encrypted with AES-256: it opens with `password` only, and its owner
// password is random, so nobody gets owner rights without knowing it. The protected file is written
// beside the document (mode 0600) and renamed over it. False, with the file left as it was, when the
// password is empty, the file cannot be read or is encrypted already, or the protected copy cannot be
// written.
bool QvSvcPDFSetPDFPassword(const QString& path, const QString& password);

// Removes the pages (0-based numbers) from the PDF file, the highest first, and gives *totalPages the
// remaining page count; numbers at or beyond the page count are ignored, and a file that cannot be read
// keeps all its pages. The list is emptied unless it was empty or there is no file.
void deletePagesFromPDF(const QString& pdfPath, std::vector<int>* pagesToDelete, uint64_t* totalPages);

} // namespace qvh
