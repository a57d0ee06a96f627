#pragma once

// The document password of a finished PDF: its encryption with the user's password.

#include <QString>

namespace qvh {

// Rewrites the PDF at `path` encrypted with AES-256: it opens with `password` only, and its owner
// password is random, so nobody gets owner rights without knowing it. The protected file is written
// beside the document (mode 0600) and renamed over it. False, with the file left as it was, when the
// password is empty, the file cannot be read or is encrypted already, or the protected copy cannot be
// written.
bool QvSvcPDFSetPDFPassword(const QString& path, const QString& password);

} // namespace qvh
