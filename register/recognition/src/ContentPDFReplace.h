#pragma once

// The searchable PDF that recognition made, put in place of a content's PDF file (and of its
// result file, when the content has one); on any failure the old files are back.

#include "register/files/Errors.h"

#include <QString>

#include <utility>

namespace qv::reg {

// The content file's path after the replacement (empty unless it was replaced) and the outcome: OK
// and nothing changed when the new PDF does not exist, ActErr_InvalidFile for a content that is no
// PDF, ActErr_DBCoreDataError when its store record cannot be brought up to date.
std::pair<QString, ActionErr> replaceContentPDFFile(const QString& contentID, const QString& newPDFFilePath);

// For a process that ends with its workers still running: waits until a replacement under way has
// put its files back in order (the new file in place and its backup gone, or the old file back) and
// keeps any later one from starting, so that the end never leaves a content's file half replaced
// or its backup beside it.
void holdContentPDFReplacements();

} // namespace qv::reg
