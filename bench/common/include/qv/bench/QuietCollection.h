#pragma once

// The environment of a home-window collection view in a benchmark: not part of a window's state, so
// no data sync, no folder, no search and no database update under way.

#include "dazu/contentlist/QVHCollectionViewCtl.h"

namespace qv::bench {

inline qv::dazu::QVHCollectionViewCtl::Environment quietCollectionEnvironment() {
    qv::dazu::QVHCollectionViewCtl::Environment e = qv::dazu::QVHCollectionViewCtl::defaultEnvironment();
    e.isDataSync = [] { return false; };
    e.folderType = [] { return qv::dazu::FolderType{}; };
    e.isAIDBUpdating = [] { return false; };
    e.isKeywordSearching = [] { return false; };
    return e;
}

} // namespace qv::bench
