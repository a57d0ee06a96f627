#pragma once

// What tells the builds of the framework apart: where each keeps the edited copies of a send, below
// the per-user work folder's "TemporaryItems".
namespace qv::preview {
extern const char* const kTempFolderParent; // "QueltDirSaveLauncher", ...
extern const char* const kTempFolderName;   // "STFFiles", ...
// The older build (QVViewer): plain files only, passwords for protected PDFs, turns of plain files.
extern const bool kOlderBuild;
// The drag build (QVViewForDrag): its callers name the folder the edited copies go below; it has
// none of its own.
extern const bool kCallerFolderBuild;
} // namespace qv::preview
