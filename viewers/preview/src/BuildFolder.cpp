#include "BuildFolder.h"

namespace qv::preview {
const char* const kTempFolderParent = QV_PREVIEW_TEMP_PARENT;
const char* const kTempFolderName = QV_PREVIEW_TEMP_NAME;
} // namespace qv::preview
