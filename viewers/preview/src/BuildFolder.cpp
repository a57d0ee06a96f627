/*
 * Turns preprocessor definitions of the build into constants: the two folder names must be
 * defined, the two switches default to false.
 */
#include "BuildFolder.h"

namespace qv::preview {
const char* const kTempFolderParent = QV_PREVIEW_TEMP_PARENT;
const char* const kTempFolderName = QV_PREVIEW_TEMP_NAME;
#ifdef QV_PREVIEW_OLDER_BUILD
const bool kOlderBuild = true;
#else
const bool kOlderBuild = false;
#endif
#ifdef QV_PREVIEW_CALLER_FOLDER
const bool kCallerFolderBuild = true;
#else
const bool kCallerFolderBuild = false;
#endif
} // namespace qv::preview
