// The folder slice's user folders (folders on disk linked into the tree) and its user-data export
// and import.
#include "FolderTreeInternal.h"
#include "FolderVerbs.h"
#include "dazu/state/QVFolderReducer.h"

#include "QVDBManager/Constants.h"

namespace qv::dazu::folderverbs {

using redux::ActionStatus;
using namespace foldertree;
namespace Key = QVSidebarItemKey;

namespace {

// An action that carries no status gives no value, which compares unequal to every status, so the
// callers need no separate check for it.
std::optional<ActionStatus> statusValue(const Action& action) {
    const auto* s = statusOf(action);
    if (!s) return std::nullopt;
    return s->status();
}

// The parts of a creation reply that are used: the inserted records and the path of the folder on
// disk.
struct Creation {
    QVariantList inserted;
    QString path;
};

// [change triple, path] whose triple holds an inserted list.
std::optional<Creation> readCreation(const QVariant& payload) {
    if (payload.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList a = payload.toList();
    // The size is tested before a[0] and a[1] are read. Of the triple, the first element alone is
    // looked at, so the others may be missing.
    if (a.size() < 2 || a[0].typeId() != QMetaType::QVariantList) return std::nullopt;
    const auto path = stringOf(a[1]);
    const QVariantList triple = a[0].toList();
    if (!path || triple.isEmpty()) return std::nullopt;
    const auto insertedSet = asStringMap(triple[0]);
    if (!insertedSet) return std::nullopt;
    const auto inserted = asListOfMaps(insertedSet->value(key(ChangeKey::Inserted)));
    if (!inserted) return std::nullopt;
    return Creation{*inserted, *path};
}

// The new top-level node of a folder: flagged new, its children copied from the folder's first
// appearance when that one is another node with loaded children.
void appendTopLevel(SidebarNodeList& topLevel, const SidebarNode& node) {
    node->setValue(true, key(FolderKey::isNew));
    if (const auto id = stringAt(node, Key::objectID)) {
        const SidebarNodeList shown = appearances(*id);
        // The node may itself be the first appearance, and then there is nothing to copy. Copying
        // gives the new place child nodes of its own instead of sharing those of the other place.
        if (!shown.isEmpty() && shown.first() != node)
            if (const auto children = childrenOf(shown.first()))
                setChildren(node, QVFolderReducer::newCopySidebarItems(*children));
    }
    topLevel.append(node);
}

// The user folder at the path: the first inserted alias whose original folder lies there.
void addCreatedFolder(QVFoldersModel& m, const Creation& c) {
    // Records hold their location as a file URL, so the plain path is converted before comparing.
    const QString url = db::fileURLForPath(c.path, true);
    for (const QVariant& r : c.inserted) {
        const QVariantMap rec = r.toMap();
        const auto original = asStringMap(rec.value(key(FolderKey::originalFolder)));
        if (!original || stringAt(*original, Key::fullPath) != url) continue;
        if (const SidebarNode node = QVFolderReducer::custructFolder(rec, true))
            appendTopLevel(m.foldersModel, node);
        // The search ends at the first match, even when no node could be built from it: two
        // aliases of the same path give at most one new top-level folder.
        return;
    }
}

} // namespace

// Shows a newly linked folder at the top level. A rejected creation ends the progress display too,
// and still adds the folder if its payload describes one; without that, the tree and its stamp
// stay as they are.
QVFoldersModel createUserFolder(QVFoldersModel m, const Action& action) {
    if (progressStep(action, m.isShowProgress, m.progressInfo)) return m;
    const auto status = statusValue(action);
    if (status == ActionStatus::Fulfilled) {
        const auto c = readCreation(action.payload());
        if (!c) return m;
        addCreatedFolder(m, *c);
        m.isShowProgress = false;
        m.updateDate = systemUptime();
    } else if (status == ActionStatus::Rejected) {
        m.isShowProgress = false;
        if (const auto c = readCreation(action.payload())) {
            addCreatedFolder(m, *c);
            m.updateDate = systemUptime();
        }
    }
    return m;
}

// Does the same without touching the progress state, and treats fulfilled and rejected replies
// alike: what counts is whether the payload can be read as a creation.
QVFoldersModel createUserRootFolder(QVFoldersModel m, const Action& action) {
    const auto status = statusValue(action);
    if (status != ActionStatus::Fulfilled && status != ActionStatus::Rejected) return m;
    const auto c = readCreation(action.payload());
    if (!c) return m;
    addCreatedFolder(m, *c);
    m.updateDate = systemUptime();
    return m;
}

// Unlinks user folders: top-level nodes with a deleted id go, the folder is detached from its
// recorded parent, and the manager forgets the id.
QVFoldersModel removeUserFolder(QVFoldersModel m, const Action& action) {
    if (progressStep(action, m.isShowProgress, m.progressInfo)) return m;
    if (statusValue(action) != ActionStatus::Fulfilled) return m;
    const auto deleted = deletedRecords(action.payload());
    if (!deleted) return m;

    auto& mg = manager();
    SidebarNodeList working = m.foldersModel;
    for (const QVariant& r : *deleted) {
        const auto id = stringAt(r.toMap(), Key::objectID);
        if (!id) continue;
        // The loop walks this snapshot because working shrinks inside it.
        const SidebarNodeList start = working;
        for (const SidebarNode& node : start) {
            if (stringAt(node, Key::objectID) != *id) continue;
            // Compares the node itself, not its id, so one pass removes one appearance; others
            // with the same id get their own pass.
            working.removeIf([&](const SidebarNode& n) { return n == node; });
            const SidebarNode item = mg.dicFolderMap.value(*id);
            if (!item) continue;
            if (const auto parent = stringAt(item, Key::parentObjID)) detachFromParent(*id, *parent);
        }
        // Done after the loop, which still looks the folder up in dicFolderMap to find its parent.
        // Ids with no top-level node are forgotten here as well.
        mg.dicFolderMap.remove(*id);
        mg.dicRelativeFolderMap.remove(*id);
    }
    m.foldersModel = working;
    QVFolderReducer::pruneAppearances(m.foldersModel);
    m.isShowProgress = false;
    m.updateDate = systemUptime();
    return m;
}

// Records how an export ended. A canceled one gets QVH_UI_OtherError without its payload being
// read.
QVFoldersModel exportUserData(QVFoldersModel m, const Action& action) {
    if (progressStep(action, m.isShowProgressForImExport, m.progressInfo)) return m;
    const auto status = statusValue(action);
    if (status != ActionStatus::Fulfilled && status != ActionStatus::Rejected &&
        status != ActionStatus::Canceled)
        return m;
    // An outcome that does not say how the export ended counts as a failure, never a success.
    const auto code = status == ActionStatus::Canceled ? std::nullopt : asInteger(action.payload());
    m.exportErrCode = code.value_or(QVH_UI_OtherError);
    m.isShowProgressForImExport = false;
    m.updateDate = systemUptime();
    return m;
}

// Applies an import's folder changes and keeps its result values for display. The payload is read
// according to the status, then all triples are checked, and then the tree is changed.
QVFoldersModel importUserData(QVFoldersModel m, const Action& action) {
    if (progressStep(action, m.isShowProgressForImExport, m.progressInfo)) return m;
    const auto status = statusValue(action);
    if (status != ActionStatus::Fulfilled && status != ActionStatus::Rejected &&
        status != ActionStatus::Canceled)
        return m;

    // The outcome's triples and result values; absent when it does not fit.
    struct Outcome {
        QVariantList triples;
        bool isFullImport = true;
        QString resultPath;
        bool isFullDisk = false;
    };
    std::optional<Outcome> outcome;
    const QVariant payload = action.payload();
    if (payload.typeId() == QMetaType::QVariantList) {
        const QVariantList p = payload.toList();
        if (status == ActionStatus::Fulfilled) {
            // A fulfilled import brings [triples, full import, result path, full disk]; one value
            // of the wrong type discards the whole outcome.
            if (p.size() >= 4 && p[0].typeId() == QMetaType::QVariantList && boolOf(p[1]) && stringOf(p[2]) &&
                boolOf(p[3]))
                outcome = Outcome{p[0].toList(), p[1].toBool(), p[2].toString(), p[3].toBool()};
        } else if (status == ActionStatus::Rejected) {
            // A rejected import's payload is itself the list of triples. An empty list is accepted
            // and changes no folder.
            outcome = Outcome{p, true, QString(), false};
        }
    }
    // Every triple is checked before the first change: all of them are applied or none.
    std::vector<Triple> triples;
    if (outcome)
        for (const QVariant& t : outcome->triples) {
            auto triple = readTriple(t, false);
            if (!triple || movesBelowItself(triple->updated)) {
                // The reset destroys the list this loop walks, so the loop has to be left at once.
                // Triples gathered so far go unused, because the missing outcome returns below.
                outcome.reset();
                break;
            }
            triples.push_back(std::move(*triple));
        }
    // A canceled import also lands here, as no outcome is read for it.
    if (!outcome) {
        // The wizard is told that the import did not finish whole, and stops waiting.
        m.isFullImport = false;
        m.isShowProgressForImExport = false;
        m.updateDate = systemUptime();
        return m;
    }

    SidebarNodeList working = m.foldersModel;
    for (const Triple& t : triples) {
        // Parents go first so that a child finds its parent already in place. A record that names
        // no parent becomes a new top-level folder.
        for (const QVariantMap& record : parentsFirst(t.inserted)) {
            if (stringAt(record, Key::parentObjID)) {
                attachOne(record);
                continue;
            }
            if (const SidebarNode node = QVFolderReducer::custructFolder(record, true))
                appendTopLevel(working, node);
        }
        reattachUpdated(t.updated, working);
    }
    m.foldersModel = working;
    // With no triples the tree is the same as before, so there is nothing to prune.
    if (!triples.empty()) QVFolderReducer::pruneAppearances(m.foldersModel);
    m.isFullImport = outcome->isFullImport;
    m.importResultFilePath = outcome->resultPath;
    m.isImportFullDisk = outcome->isFullDisk;
    m.isShowProgressForImExport = false;
    m.updateDate = systemUptime();
    return m;
}

} // namespace qv::dazu::folderverbs
