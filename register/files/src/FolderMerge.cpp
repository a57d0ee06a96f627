/*
 * Plans how a folder is merged into a destination parent without moving anything: the result is a
 * list of records giving source, destination and new name. Two entry points, one for content the
 * store knows and one for plain disk content, pass through planBeforeMerge, which either answers
 * outright or supplies the folder to merge into. Sub-folders recurse into the same planners, and
 * two variants serve a destination that the store holds but the disk does not. The names already
 * given out travel along, because planned items are not on disk yet; the order of steps thus
 * decides which item gets which name.
 */
#include "register/files/FolderMerge.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/fs/Fs.h"

#include <QDir>
#include <QFile>

namespace qv::reg {

namespace {

// The fs layer takes paths as bytes, so the name goes through QFile's file-system encoding first.
std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Trailing slashes go first, so "/a/b//" gives "b" and not an empty name. The root "/" keeps its
// one slash and gives an empty name; a path without a slash is returned whole.
QString lastOf(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p.mid(p.lastIndexOf(u'/') + 1);
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The form in which names are compared and noted as taken. Lists built with one value of the flag
// must be searched with the same value, or "Reports" and "reports" would be told apart on a volume
// that treats them as one.
QString folded(const QString& name, bool isCaseSensitive) {
    return isCaseSensitive ? name : name.toLower();
}

bool isDsStore(const QString& name) {
    return name == QLatin1String(".DS_Store");
}

MergeReturnDataPtr record(const QString& src, const QString& desFolder, const QString& desName, bool isFolder,
                          bool isRegistered) {
    auto r = std::make_shared<MergeReturnData>();
    r->srcFullPath = src;
    r->desFolder = desFolder;
    r->desName = desName;
    r->desFullPath = joined(desFolder, desName);
    r->isFolder = isFolder;
    // An exact comparison, even on a volume that does not tell case: a source "reports" recorded
    // as "Reports" counts as renamed.
    r->isNameChanged = desName != lastOf(src);
    r->isRegistered = isRegistered;
    return r;
}

// What lies at the name in the folder: not there, a folder, a file (links are items of their own),
// or there but unreadable.
enum class Item { None, Folder, File, Unreadable };

Item itemAt(const QString& path) {
    fs::Error e;
    const auto st = fs::statItem(local(path), &e);
    // A missing item and a failed stat are kept apart, since a free name can be used while an
    // unreadable one must not be planned over.
    if (!st) return e.kind() == fs::ErrorKind::NotExist ? Item::None : Item::Unreadable;
    return S_ISDIR(st->st_mode) ? Item::Folder : Item::File;
}

// The name the destination folder has on disk: the source's own name, or on a volume that does
// not tell case the first entry of the parent that folds to it.
QString resolvedOnDisk(const QString& desParent, const QString& name, bool isCaseSensitive) {
    if (isCaseSensitive) return name;
    // Without a match the source's own name comes back, so a caller cannot tell from the result
    // whether something is there and has to ask itemAt.
    const QString wanted = name.toLower();
    for (const QString& entry : FileUtility::getContentsOfDir(desParent))
        if (entry.toLower() == wanted) return entry;
    return name;
}

// The same among the store's items of the parent.
QString resolvedInStore(const QString& desParent, const QString& name, bool isCaseSensitive) {
    if (isCaseSensitive) return name;
    const QString wanted = name.toLower();
    // Reading the store can throw, so the callers resolve the name inside their own try block.
    for (const QString& path : FileUtility::storeViewOf(desParent).subItemPathArr)
        if (lastOf(path).toLower() == wanted) return lastOf(path);
    return name;
}

void appendAll(MergeList& to, const std::optional<MergeList>& from) {
    if (from) to << *from;
}

// A folder planned as a whole by a sub-plan takes its name among the names given.
void noteWholeFolder(const std::optional<MergeList>& plan, const QString& folder, QStringList& names,
                     bool isCaseSensitive) {
    // A plan whose first record has the folder itself as source moves that folder as one item.
    // When the folder was merged instead, the first record is something inside it, and no new name
    // is used up at this level.
    if (plan && !plan->isEmpty() && plan->front()->srcFullPath == folder)
        names << folded(plan->front()->desName, isCaseSensitive);
}

// Steps shared by both entry points up to the merge: nothing there, a file there, or unreadable.
std::optional<MergePlan> planWithoutMerge(const QString& src, const QString& desParent, bool isCaseSensitive,
                                          const std::optional<QStringList>& srcNewNames, bool isRegistered) {
    const QString name = lastOf(src);
    // The volume's own rule: where it does not tell case, "reports" is the "Reports" that is there.
    const Item there = itemAt(joined(desParent, resolvedOnDisk(desParent, name, isCaseSensitive)));
    // A real folder of that name is the one case that needs a merge; the empty optional hands it
    // back to planBeforeMerge.
    if (there == Item::Folder) return std::nullopt;
    // An unreadable destination item counts as success with nothing to do, so the source stays
    // where it is.
    if (there == Item::Unreadable) return MergePlan{ActErr_OK, MergeList{}};
    const QString newName = FileUtility::getNewFileName(src, desParent, isCaseSensitive, srcNewNames);
    // An empty new name while the disk has nothing there is taken as a folder that the store alone
    // holds. The source is then merged into that folder by the variants that do not look for it on
    // disk.
    if (there == Item::None && newName.isEmpty()) {
        if (isRegistered) {
            MergePlan p =
                FolderMerge::getAllMergeFolderResultWithNoActualFolder(src, desParent, isCaseSensitive);
            // The partial list that came with the failure is replaced by an empty one, so that no
            // half plan leaves here beside an error code.
            if (p.actionResult != ActErr_OK) {
                QVLOG_ERROR("目標下に同名のフォルダが実際に存在しない場合、連番失敗");
                return MergePlan{p.actionResult, MergeList{}};
            }
            return p;
        }
        MergePlan p = FolderMerge::getMergeFolderResultWithNoActualFolder(src, desParent, isCaseSensitive);
        if (p.actionResult != ActErr_OK) return MergePlan{p.actionResult, MergeList{}};
        return p;
    }
    // The source moves as one item, so its content needs no records of its own.
    auto r = record(src, desParent, newName, true, isRegistered);
    // Beside a file of the same name the move is marked as a rename whatever the comparison in
    // record() said.
    if (there == Item::File) r->isNameChanged = true;
    return MergePlan{ActErr_OK, MergeList{r}};
}

// The start both entry points share: a folder that would merge into itself plans nothing and one
// that needs no merge has planWithoutMerge's plan; otherwise `desFolder` becomes the folder to merge
// into and nullopt is returned. `what` names the entry point in the log.
std::optional<MergePlan> planBeforeMerge(const char* what, const QString& src, const QString& desParent,
                                         bool isCaseSensitive, const std::optional<QStringList>& srcNewNames,
                                         bool isRegistered, QString& desFolder) {
    QVLOG_INFO("FileHandler %s start.", what);
    const QString name = lastOf(src);
    // Cleaning both paths lets "/a/b/" and "/a/./b" compare equal. The list is absent here, not
    // empty as for an unreadable destination, though both report ActErr_OK.
    if (QDir::cleanPath(joined(desParent, name)) == QDir::cleanPath(src))
        return MergePlan{ActErr_OK, std::nullopt};
    if (auto plan = planWithoutMerge(src, desParent, isCaseSensitive, srcNewNames, isRegistered)) {
        if (plan->actionResult == ActErr_OK) QVLOG_INFO("FileHandler %s end.", what);
        return plan;
    }
    // The name as it stands on disk is used, so records point at "Reports" and not at a "reports"
    // that merely reaches the same folder.
    desFolder = joined(desParent, resolvedOnDisk(desParent, name, isCaseSensitive));
    return std::nullopt;
}

// Whether a merge plans the entry at `path`: not the folder-view settings file, nor an entry that
// has gone or cannot be read; its kind into `kind`.
bool planned(const QString& path, Item& kind) {
    // The name is tested before the disk is touched. In that case `kind` is left unset, so callers
    // must look at the return value before they read it.
    if (isDsStore(lastOf(path))) {
        QVLOG_DEBUG("%s 濾過", qUtf8Printable(path));
        return false;
    }
    kind = itemAt(path);
    return kind != Item::None && kind != Item::Unreadable;
}

// An unregistered sub-folder merged by a plan of its own, whose folder planned whole takes its name
// among `names`. The plan's failure code, else ActErr_OK.
ActionErr planUnregisteredFolder(const QString& item, const QString& desFolder, bool isCaseSensitive,
                                 MergeList& plan, QStringList& names) {
    // The names taken so far go down as well: if the folder turns out to be planned whole, its new
    // name must not collide with a sibling planned earlier. On failure neither `plan` nor `names`
    // has changed.
    MergePlan sub = FolderMerge::getMergeFolderResult(item, desFolder, isCaseSensitive, names);
    if (sub.actionResult != ActErr_OK) return sub.actionResult;
    appendAll(plan, sub.mergeReturnData);
    noteWholeFolder(sub.mergeReturnData, item, names, isCaseSensitive);
    return ActErr_OK;
}

// An unregistered file under `desName`, which it takes among `names`.
void planUnregisteredFile(const QString& item, const QString& desFolder, const QString& desName,
                          bool isCaseSensitive, MergeList& plan, QStringList& names) {
    // Record and noted name belong together. Without the second line the next file of the same
    // name would be offered the same free name, as this one is not on disk yet.
    plan << record(item, desFolder, desName, false, false);
    names << folded(desName, isCaseSensitive);
}

// The names of the store's items of a folder, folded as the volume compares them.
QStringList foldedNames(const QStringList& paths, bool isCaseSensitive) {
    // The order of `paths` is kept, so a position found in the result is also the position in
    // `paths`; getMergeFolderResultWithNoActualFolder depends on that.
    QStringList out;
    for (const QString& p : paths)
        out << folded(lastOf(p), isCaseSensitive);
    return out;
}

// One sub-folder of a merge: merged into the folder of its name there, planned whole under a free
// name (beside a file of its name too), or merged into a folder only the store holds. The planner's
// failure code, else ActErr_OK.
ActionErr planSubFolder(const QString& item, const QString& desFolder, bool isCaseSensitive,
                        bool isRegistered, MergeList& plan, QStringList& names) {
    const Item there = itemAt(joined(desFolder, resolvedOnDisk(desFolder, lastOf(item), isCaseSensitive)));
    // An unreadable item at the destination skips this sub-folder alone; the rest of the merge
    // goes on.
    if (there == Item::Unreadable) return ActErr_OK;
    // Records are taken over before the code is returned, so after a failure `plan` also holds
    // what the sub-plan had reached.
    const auto take = [&](const MergePlan& sub) {
        appendAll(plan, sub.mergeReturnData);
        return sub.actionResult;
    };
    // The names taken at this level are not passed on: the sub-folder merges into a folder that is
    // already there, uses no new name here, and the merge inside starts a list of its own.
    if (there == Item::Folder)
        return take(isRegistered ? FolderMerge::getAllMergeFolderResult(item, desFolder, isCaseSensitive, {})
                                 : FolderMerge::getMergeFolderResult(item, desFolder, isCaseSensitive, {}));
    const QString n = FileUtility::getNewFileName(item, desFolder, isCaseSensitive, names);
    // The same test as in planWithoutMerge: nothing on disk and no new name offered means a folder
    // held by the store, to be merged into by name.
    if (there == Item::None && n.isEmpty())
        return take(
            isRegistered
                ? FolderMerge::getAllMergeFolderResultWithNoActualFolder(item, desFolder, isCaseSensitive)
                : FolderMerge::getMergeFolderResultWithNoActualFolder(item, desFolder, isCaseSensitive));
    auto r = record(item, desFolder, n, true, isRegistered);
    if (there == Item::File) r->isNameChanged = true;
    plan << r;
    // Later sub-folders are named against this one through the list, since the disk does not show
    // it yet.
    names << folded(n, isCaseSensitive);
    return ActErr_OK;
}

} // namespace

// Plans in three passes that share one list of names: items the store does not know, then
// registered files renumbered by title, then registered sub-folders. Changing the order of the
// passes changes which items keep their names and which numbers are given.
MergePlan FolderMerge::getAllMergeFolderResult(const QString& src, const QString& desParent,
                                               bool isCaseSensitive,
                                               const std::optional<QStringList>& srcNewNames) {
    QString desFolder;
    if (auto done = planBeforeMerge("getAllMergeFolderResult", src, desParent, isCaseSensitive, srcNewNames,
                                    true, desFolder))
        return *done;
    RegisteredFolderItems view;
    try {
        view = FileUtility::storeViewOf(src);
    } catch (const FileError& e) {
        // Errors of the store's view are turned into codes here, so reading it throws nothing
        // further up.
        QVLOG_ERROR("%s", qUtf8Printable(e.description()));
        return {FileHandler::getActionErr(e), std::nullopt};
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        return {ActErr_DBCoreDataError, std::nullopt};
    }
    // With nothing of the source in the store there are no titles to number by, so the disk-only
    // planner takes the whole job. It runs planBeforeMerge again from the start.
    if (view.titleAndFilePathsDic.isEmpty() && view.subItemPathArr.isEmpty())
        return getMergeFolderResult(src, desParent, isCaseSensitive, srcNewNames);
    QStringList names;
    // A working copy: the file pass strikes out the paths it has planned, and what remains is
    // handed to the folder pass.
    QStringList subItems = view.subItemPathArr;
    const QStringList unregistered = FileUtility::getUnRegFilePathsInFolder(src, view.subItemPathArr);
    MergeList plan;
    MergePlan a = getUnRegFileAndFolderMoveData(unregistered, desFolder, names, isCaseSensitive);
    // A failed pass drops the list entirely, whereas getMergeFolderResult returns what it had so
    // far beside the code. Callers should therefore test actionResult before using the records.
    if (a.actionResult != ActErr_OK) return {a.actionResult, std::nullopt};
    appendAll(plan, a.mergeReturnData);
    MergePlan b = getRegFileMoveData(view.titleAndFilePathsDic, desFolder, subItems, names, isCaseSensitive);
    if (b.actionResult != ActErr_OK) return {b.actionResult, std::nullopt};
    appendAll(plan, b.mergeReturnData);
    // This has to follow the file pass, which has by now removed its files from `subItems`; run
    // earlier, it would treat those files as folders.
    MergePlan c = getRegFolderMoveData(subItems, desFolder, names, isCaseSensitive);
    if (c.actionResult != ActErr_OK) return {c.actionResult, std::nullopt};
    appendAll(plan, c.mergeReturnData);
    QVLOG_INFO("FileHandler getAllMergeFolderResult end.");
    return {ActErr_OK, plan};
}

// Works from the directory listing alone. Files get a free name one at a time and sub-folders go
// through planSubFolder as unregistered, which leads back here for a folder found on both sides.
MergePlan FolderMerge::getMergeFolderResult(const QString& src, const QString& desParent,
                                            bool isCaseSensitive,
                                            const std::optional<QStringList>& srcNewNames) {
    QString desFolder;
    if (auto done = planBeforeMerge("getMergeFolderResult", src, desParent, isCaseSensitive, srcNewNames,
                                    false, desFolder))
        return *done;
    // Starts empty for this destination folder: `srcNewNames` concerns names in the parent and has
    // done its work in planBeforeMerge.
    QStringList names;
    MergeList plan;
    for (const QString& entry : FileUtility::getContentsOfDir(src)) {
        const QString item = joined(src, entry);
        Item kind;
        if (!planned(item, kind)) continue;
        if (kind == Item::File) {
            planUnregisteredFile(item, desFolder,
                                 FileUtility::getNewFileName(item, desFolder, isCaseSensitive, names),
                                 isCaseSensitive, plan, names);
            continue;
        }
        if (const ActionErr e = planSubFolder(item, desFolder, isCaseSensitive, false, plan, names);
            e != ActErr_OK)
            return {e, plan};
    }
    QVLOG_INFO("FileHandler getMergeFolderResult end.");
    return {ActErr_OK, plan};
}

// `names` belongs to the caller and grows with the names given here, which is how the later passes
// of getAllMergeFolderResult learn of them.
MergePlan FolderMerge::getUnRegFileAndFolderMoveData(const QStringList& paths, const QString& desFolder,
                                                     QStringList& names, bool isCaseSensitive) {
    MergeList plan;
    for (const QString& path : paths) {
        Item kind;
        if (!planned(path, kind)) continue;
        if (kind == Item::Folder) {
            // Unlike planSubFolder this enters through getMergeFolderResult, which itself decides
            // between moving the folder whole and merging it.
            if (const ActionErr e = planUnregisteredFolder(path, desFolder, isCaseSensitive, plan, names);
                e != ActErr_OK)
                return {e, plan};
            continue;
        }
        planUnregisteredFile(path, desFolder,
                             FileUtility::getNewFileName(path, desFolder, isCaseSensitive, names),
                             isCaseSensitive, plan, names);
    }
    return {ActErr_OK, plan};
}

// Renumbers registered files title by title, continuing after the highest number in use at the
// destination. Both `regPaths` and `names` are changed for the caller: the first loses the files
// planned here, the second gains their new names.
MergePlan FolderMerge::getRegFileMoveData(const QHash<QString, QStringList>& byTitle,
                                          const QString& desFolder, QStringList& regPaths, QStringList& names,
                                          bool isCaseSensitive) {
    MergeList plan;
    for (auto it = byTitle.begin(); it != byTitle.end(); ++it) {
        if (it.key().isEmpty() || it.value().isEmpty()) continue;
        // Asked once for a title, with the names already planned, so numbers given out earlier in
        // this merge count as used although the disk does not show them.
        const auto sn = FileUtility::getMaxSNUnderDesFolder(it.key(), desFolder, isCaseSensitive, names);
        if (!sn) {
            QVLOG_ERROR("目標フォルダ読み取り失敗、連番情報を獲得失敗");
            return {ActErr_FolderAccessError, MergeList{}};
        }
        // -1 is the lowest result accepted and makes the first file number 0; below that the
        // result is an error.
        if (*sn < -1) {
            QVLOG_ERROR("連番情報異常");
            return {ActErr_FileNameSuccessionFail, MergeList{}};
        }
        for (qsizetype i = 0; i < it.value().size(); ++i) {
            const QString& path = it.value()[i];
            // The numbers run on without gaps. With a highest number of 3 and two files, i = 0
            // gives 3 + 0 + 1 = 4 and i = 1 gives 5.
            const QString n =
                FileUtility::getNewFileNameWithTitle(lastOf(path), it.key(), int32_t(*sn + i + 1));
            plan << record(path, desFolder, n, false, true);
            names << folded(n, isCaseSensitive);
            regPaths.removeOne(path);
        }
    }
    return {ActErr_OK, plan};
}

// Expects `folders` to hold what the file pass left over. A failure ends the pass and returns the
// records planned up to then.
MergePlan FolderMerge::getRegFolderMoveData(const QStringList& folders, const QString& desFolder,
                                            QStringList& names, bool isCaseSensitive) {
    MergeList plan;
    for (const QString& path : folders) {
        if (const ActionErr e = planSubFolder(path, desFolder, isCaseSensitive, true, plan, names);
            e != ActErr_OK)
            return {e, plan};
    }
    return {ActErr_OK, plan};
}

// For a registered source whose destination folder exists in the store alone. The names to avoid
// come from the store's items and not from a directory listing; otherwise the passes run in the
// same order as in getAllMergeFolderResult.
MergePlan FolderMerge::getAllMergeFolderResultWithNoActualFolder(const QString& src, const QString& desParent,
                                                                 bool isCaseSensitive) {
    MergeList plan;
    QString desFolder;
    RegisteredFolderItems desView, srcView;
    try {
        // All three lines read the store and share one handler: if one fails, nothing has been
        // planned yet and the list goes back empty.
        desFolder = joined(desParent, resolvedInStore(desParent, lastOf(src), isCaseSensitive));
        desView = FileUtility::storeViewOf(desFolder);
        srcView = FileUtility::storeViewOf(src);
    } catch (...) {
        QVLOG_ERROR("DBCore Error");
        return {ActErr_DBCoreDataError, MergeList{}};
    }
    // Fixed for the whole run, while `names` grows: the first holds what the store has at the
    // destination, the second what this plan adds.
    const QStringList storeNames = foldedNames(desView.subItemPathArr, isCaseSensitive);
    QStringList names;
    for (const QString& item : FileUtility::getUnRegFilePathsInFolder(src, srcView.subItemPathArr)) {
        const QString entry = lastOf(item);
        Item kind;
        if (!planned(item, kind)) continue;
        if (kind == Item::Folder) {
            if (const ActionErr e = planUnregisteredFolder(item, desFolder, isCaseSensitive, plan, names);
                e != ActErr_OK)
                return {e, plan};
            continue;
        }
        // The name is passed twice, as it is and folded: one to build the new name from, the other
        // to compare with the two folded lists.
        planUnregisteredFile(item, desFolder,
                             FileUtility::getNewFileNameWithNoActualFolder(
                                 entry, folded(entry, isCaseSensitive), storeNames, names),
                             isCaseSensitive, plan, names);
    }
    QStringList subItems = srcView.subItemPathArr;
    for (auto it = srcView.titleAndFilePathsDic.begin(); it != srcView.titleAndFilePathsDic.end(); ++it) {
        if (it.key().isEmpty() || it.value().isEmpty()) continue;
        // This variant returns a plain number where the one for real folders returns an optional,
        // so the range check below is the sole error test.
        const int64_t sn = FileUtility::getMaxSNUnderDesFolderWithNoActualFolder(it.key(), desFolder,
                                                                                 isCaseSensitive, names);
        if (sn < -1) {
            QVLOG_ERROR("連番情報異常");
            return {ActErr_FileNameSuccessionFail, plan};
        }
        for (qsizetype i = 0; i < it.value().size(); ++i) {
            const QString& path = it.value()[i];
            const QString n =
                FileUtility::getNewFileNameWithTitle(lastOf(path), it.key(), int32_t(sn + i + 1));
            plan << record(path, desFolder, n, false, true);
            names << folded(n, isCaseSensitive);
            subItems.removeOne(path);
        }
    }
    // What is left are the sub-folders. Each goes through the full entry point with the names
    // taken so far, because its own counterpart may be on disk, in the store or nowhere.
    for (const QString& folder : subItems) {
        MergePlan sub = getAllMergeFolderResult(folder, desFolder, isCaseSensitive, names);
        if (sub.actionResult != ActErr_OK) {
            QVLOG_ERROR("連番異常");
            return {sub.actionResult, plan};
        }
        appendAll(plan, sub.mergeReturnData);
        // A sub-folder that was planned whole has taken a name at this level, which the next one
        // must avoid.
        noteWholeFolder(sub.mergeReturnData, folder, names, isCaseSensitive);
    }
    return {ActErr_OK, plan};
}

// The same situation for a source read from disk alone: every record made here is unregistered. It
// calls itself for sub-folders that match a folder in the store, going one level deeper in source
// and destination alike.
MergePlan FolderMerge::getMergeFolderResultWithNoActualFolder(const QString& src, const QString& desParent,
                                                              bool isCaseSensitive) {
    MergeList plan;
    QString desFolder;
    RegisteredFolderItems desView;
    try {
        desFolder = joined(desParent, resolvedInStore(desParent, lastOf(src), isCaseSensitive));
        desView = FileUtility::storeViewOf(desFolder);
    } catch (...) {
        QVLOG_ERROR("DBCore Error");
        return {ActErr_DBCoreDataError, MergeList{}};
    }
    const QStringList storeNames = foldedNames(desView.subItemPathArr, isCaseSensitive);
    QStringList names;
    for (const QString& entry : FileUtility::getContentsOfDir(src)) {
        const QString item = joined(src, entry);
        // The kind is found first, and the settings file is left out below only when it is a file;
        // a folder of that name is planned like other folders.
        const Item kind = itemAt(item);
        if (kind == Item::None || kind == Item::Unreadable) continue;
        if (kind == Item::Folder) {
            // The position in `storeNames` is used to fetch the full path from `subItemPathArr`,
            // since both lists have the same order.
            if (const qsizetype at = storeNames.indexOf(folded(entry, isCaseSensitive)); at >= 0) {
                bool inStore = false;
                try {
                    inStore = FileUtility::isFolderInStore(desView.subItemPathArr.at(at));
                } catch (...) {
                    QVLOG_ERROR("DBCore Error");
                    return {ActErr_DBCoreDataError, plan};
                }
                // A store item of this name that is not a folder cannot be merged into, so control
                // falls through and the folder is given a free name instead.
                if (inStore) {
                    MergePlan sub = getMergeFolderResultWithNoActualFolder(item, desFolder, isCaseSensitive);
                    if (sub.actionResult != ActErr_OK) return {sub.actionResult, plan};
                    appendAll(plan, sub.mergeReturnData);
                    // No name is noted: the folder joins one that `storeNames` already lists.
                    continue;
                }
            }
        } else if (isDsStore(entry)) {
            QVLOG_DEBUG("%s 濾過", qUtf8Printable(item));
            continue;
        }
        // Files and folders share this step, so a file and a folder of one name in the same plan
        // are kept apart as well.
        const QString n = FileUtility::getNewFileNameWithNoActualFolder(entry, folded(entry, isCaseSensitive),
                                                                        storeNames, names);
        plan << record(item, desFolder, n, kind == Item::Folder, false);
        names << folded(n, isCaseSensitive);
    }
    return {ActErr_OK, plan};
}

// Reports the first obstacle found: folders are checked before files, and for a file accessibility
// comes before the lock and the lock before the busy test.
ActionErr FolderMerge::getFolderAccess(const QString& folderPath, bool isRootChange) {
    const auto [folders, files] = FileUtility::getFolderAndFileList(folderPath);
    // With `isRootChange` set, a path is passed over when a component after a slash begins with a
    // dot, at whatever depth: "/root/.cache/x" is skipped because of its parent.
    const auto hidden = [&](const QString& p) { return isRootChange && p.contains(QStringLiteral("/.")); };
    for (const QString& f : folders) {
        if (hidden(f)) continue;
        // A folder must pass both modes of the access check, while a file is asked for the first
        // mode alone.
        if (!FileHandler::isAccessible(f, false) || !FileHandler::isAccessible(f, true))
            return ActErr_FolderAccessError;
    }
    for (const QString& f : files) {
        if (hidden(f)) continue;
        if (!FileHandler::isAccessible(f, false)) return ActErr_FolderAccessError;
        try {
            if (FileUtility::isPathLocked(f)) return ActErr_FolderAccessError;
        } catch (const FileError&) {
            // Not being able to learn the lock state is reported as a different code from being
            // locked.
            return ActErr_IoUnknownError;
        }
        if (FileUtility::isBusyFile(f)) return ActErr_FolderAccessError;
    }
    return ActErr_OK;
}

} // namespace qv::reg
