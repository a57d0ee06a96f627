#pragma once
// The reducer of the "Folders" slice: the sidebar's folder tree built from the registration
// engine's folder records, kept in the slice (top level) and in the folder tables of
// QVFolderDataManager (info items and appearances).

#include "dazu/state/QVFolder.h"
#include "dazu/state/QVFolderActionTypes.h"

#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/Store.h"

#include <optional>

namespace qv::dazu {

struct QVFolderReducer {
    // Keyed `name`, "Folders" when empty.
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name = QString());
    // Runs under the manager lock: the scanned-data action for every slice, else the routing.
    static std::optional<redux::StateDict> handleAction(const std::optional<redux::StateDict>& state,
                                                        const redux::Action& action);
    // Adds a fresh slice under "Folders" to a root that has none.
    static std::optional<redux::StateDict> initialState(const std::optional<redux::StateDict>& state,
                                                        const redux::Action& action);

    // ---- tree building (call with the manager lock held) ----

    // Builds or refreshes the info item of a folder record (and of its "subFolders" records) and
    // returns a new node for it, registered as a further appearance of the folder. Without
    // `isNewAdd` it only refreshes: no node, but the alias names of a shown top-level folder.
    // None for a record with a missing or mistyped value, one in the trash, or one that would
    // make a folder its own ancestor.
    static SidebarNode custructFolder(const QVariantMap& dicFolder, bool isNewAdd);
    // New nodes for a list of nodes and their subtrees, each registered as a further appearance;
    // nodes of folders without appearances are left out with their subtrees.
    static SidebarNodeList newCopySidebarItems(const SidebarNodeList& by);
    // Sibling order: names in the file-name order; stable.
    static void sortByName(SidebarNodeList& nodes);
    // Puts a node after the siblings whose names do not come after its own.
    static void insertByName(SidebarNodeList& nodes, const SidebarNode& node);
    // Top-level order of the initial load: "sortIndex" ascending; stable.
    static void sortBySortIndex(SidebarNodeList& nodes);
    // Drops from the appearance lists every node that the top level no longer reaches, numbers the
    // rest by position again, and removes lists left empty.
    static void pruneAppearances(const SidebarNodeList& topLevel);

    // Records nested deeper than this are not built.
    static constexpr int kMaxFolderDepth = 512;
};

} // namespace qv::dazu
