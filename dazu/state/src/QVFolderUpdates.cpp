// The folder tree following the changes the registration engine reports: scanned data, registers,
// moves and removals. Every reply is checked whole before the first change, so that a verb applies
// all of it or nothing; the nodes a verb takes out of the tree leave the appearance lists.
#include "FolderTreeInternal.h"
#include "FolderVerbs.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderReducer.h"

namespace qv::dazu::folderverbs {

using redux::ActionStatus;
using namespace foldertree;
namespace Key = QVSidebarItemKey;

namespace {

// Pruning comes after the assignment because it works from the new tree. The new stamp is what
// makes the tree follower take another copy.
void finish(QVFoldersModel& m, const SidebarNodeList& working) {
    m.foldersModel = working;
    QVFolderReducer::pruneAppearances(m.foldersModel);
    m.updateDate = systemUptime();
}

// Move one folder: a record whose index path changed leaves its places and shows under its
// parent's loaded appearances; its children are copied when it moved into `destination` itself
// and shared when it moved with an ancestor.
void moveOne(const QVariantMap& record, const QString& destination, SidebarNodeList& working) {
    const auto id = stringAt(record, Key::objectID);
    if (!id) return;
    const SidebarNode item = manager().dicFolderMap.value(*id);
    if (!item) return;
    const auto newPath = stringAt(record, Key::fullPath);
    const auto oldPath = stringAt(item, Key::fullPath);
    if (!newPath || !oldPath) return;
    // With the path unchanged the folder stays where it is, and the record is merely applied to
    // it.
    if (*newPath == *oldPath) {
        QVFolderReducer::custructFolder(record, false);
        return;
    }
    const auto parent = stringAt(record, Key::parentObjID);
    // If X moves into D together with its child Y, X's parent is D and its children are copied;
    // Y's parent is X, so Y's are shared. A record without a parent compares as not equal to the
    // destination.
    relocate(record, *id, item, parent, parent == destination, working);
}

} // namespace

// Applies the folder changes found in scan entries. Entries without a change map are passed over,
// while one unreadable triple leaves the slice as it was.
QVFoldersModel updateScannedData(QVFoldersModel m, const Action& action) {
    if (!dynamic_cast<const redux::BaseAction*>(&action)) return m;
    const auto entries = asListOfMaps(action.payload());
    if (!entries || entries->isEmpty()) return m;
    std::vector<Triple> triples;
    for (const QVariant& e : *entries)
        if (const auto changes = asStringMap(e.toMap().value(key(FolderKey::folderChanges)))) {
            const auto t = readTriple(QVFolderActionCreator::resultFoldersWantToChange(*changes), false);
            if (!t || movesBelowItself(t->updated)) return m;
            triples.push_back(*t);
        }
    // This copies the top-level list, not the nodes behind it. Changes to nodes show at once in
    // the old slice too, so returning m could not undo them, which is why all refusals come before
    // this point.
    SidebarNodeList working = m.foldersModel;
    for (const Triple& t : triples) {
        attachInserted(t.inserted);
        reattachUpdated(t.updated, working);
    }
    finish(m, working);
    return m;
}

// Applies a fulfilled list of change triples. Within a triple, inserted folders come first so that
// an updated one can be placed under a new parent, and deletions come last. The triples run in
// payload order, each building on the working list left by the one before.
QVFoldersModel updateFolder(QVFoldersModel m, const Action& action) {
    if (!isFulfilled(action)) return m;
    const QVariant payload = action.payload();
    if (payload.typeId() != QMetaType::QVariantList || payload.toList().isEmpty()) return m;
    std::vector<Triple> triples;
    for (const QVariant& t : payload.toList()) {
        const auto triple = readTriple(t, true);
        if (!triple || movesBelowItself(triple->updated)) return m;
        triples.push_back(*triple);
    }
    SidebarNodeList working = m.foldersModel;
    for (const Triple& t : triples) {
        attachInserted(t.inserted);
        reattachUpdated(t.updated, working);
        detachDeleted(t.deleted, working, true);
    }
    finish(m, working);
    return m;
}

// Expects [destination, triple], reading the deleted set at position 1 of the triple and the
// updated set at position 2. Both lists must be present, though they may be empty.
QVFoldersModel move(QVFoldersModel m, const Action& action) {
    if (progressStep(action, m.isShowProgress, m.progressInfo)) return m;
    if (!isFulfilled(action)) return m;
    const QVariant payload = action.payload();
    if (payload.typeId() != QMetaType::QVariantList || payload.toList().size() < 2) return m;
    const auto destination = stringOf(payload.toList()[0]);
    const QVariant t = payload.toList()[1];
    if (!destination || t.typeId() != QMetaType::QVariantList || t.toList().size() < 3) return m;
    const auto deletedSet = asStringMap(t.toList()[1]);
    const auto updatedSet = asStringMap(t.toList()[2]);
    if (!deletedSet || !updatedSet) return m;
    const auto deleted = asListOfMaps(deletedSet->value(key(ChangeKey::Deleted)));
    const auto updated = asListOfMaps(updatedSet->value(key(ChangeKey::Updated)));
    if (!deleted || !updated || movesBelowItself(*updated)) return m;

    SidebarNodeList working = m.foldersModel;
    for (const QVariant& r : *updated)
        moveOne(r.toMap(), *destination, working);
    // Deletions follow the moves. The parent to detach from is taken from the manager's node, not
    // from the reply's record, and an id the manager doesn't know is skipped.
    for (const QVariant& r : *deleted) {
        const auto id = stringAt(r.toMap(), Key::objectID);
        if (!id) continue;
        const SidebarNode item = manager().dicFolderMap.value(*id);
        const auto parent = item ? stringAt(item, Key::parentObjID) : std::nullopt;
        if (parent) detachFromParent(*id, *parent);
    }
    finish(m, working);
    m.isShowProgress = false;
    return m;
}

// Takes the deleted folders out of the tree once the removal is fulfilled. A payload without
// readable deleted records leaves both the tree and its stamp unchanged.
QVFoldersModel remove(QVFoldersModel m, const Action& action) {
    if (progressStep(action, m.isShowProgress, m.progressInfo)) return m;
    if (!isFulfilled(action)) return m;
    const auto deleted = deletedRecords(action.payload());
    if (!deleted) return m;
    SidebarNodeList working = m.foldersModel;
    detachDeleted(*deleted, working, false);
    finish(m, working);
    m.isShowProgress = false;
    return m;
}

} // namespace qv::dazu::folderverbs
