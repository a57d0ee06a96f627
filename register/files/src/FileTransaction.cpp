#include "register/files/FileTransaction.h"

#include "register/files/FileHandler.h"

#include "qv/fs/Fs.h"

#include <QVAssert/Assert.h>
#include <QVLog/QVLog.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <set>

namespace qv::reg {
namespace {

using Step = FileTransaction::Step;

std::string local(const QString& p) {
    return p.toStdString();
}

QByteArray encodePlan(const std::vector<Step>& steps) {
    QJsonArray list;
    for (const auto& s : steps) {
        QJsonObject o;
        o["kind"] = s.kind == Step::Kind::Move   ? "move"
                    : s.kind == Step::Kind::Copy ? "copy"
                    : s.kind == Step::Kind::Link ? "link"
                                                 : "remove";
        o["src"] = s.src;
        o["dst"] = s.dst;
        o["dev"] = QString::number(s.dev);
        o["ino"] = QString::number(s.ino);
        list.append(o);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

std::vector<Step> decodePlan(const QByteArray& plan, bool* ok) {
    std::vector<Step> steps;
    QJsonParseError e;
    auto doc = QJsonDocument::fromJson(plan, &e);
    *ok = e.error == QJsonParseError::NoError && doc.isArray();
    for (const auto& v : doc.array()) {
        const auto o = v.toObject();
        Step s;
        const auto kind = o["kind"].toString();
        s.kind = kind == "move"   ? Step::Kind::Move
                 : kind == "copy" ? Step::Kind::Copy
                 : kind == "link" ? Step::Kind::Link
                                  : Step::Kind::Remove;
        s.src = o["src"].toString();
        s.dst = o["dst"].toString();
        s.dev = o["dev"].toString().toLongLong();
        s.ino = o["ino"].toString().toLongLong();
        steps.push_back(s);
    }
    return steps;
}

// A staged copy is a hidden file beside its destination, ".qvstage-<row>-<n>": no folder is made or
// removed per change.
std::string stagedName(const Step& s, qint64 row, size_t index) {
    return fs::parentOf(local(s.dst)) + "/.qvstage-" + std::to_string(row) + "-" + std::to_string(index);
}

// Rows written by earlier versions staged into a folder, ".qvstage-<row>/<n>"; recovery still finds
// those files and clears the folder.
std::string legacyStagingFolder(const Step& s, qint64 row) {
    return fs::parentOf(local(s.dst)) + "/.qvstage-" + std::to_string(row);
}
std::string legacyStagedName(const Step& s, qint64 row, size_t index) {
    return legacyStagingFolder(s, row) + "/" + std::to_string(index);
}

// The staged file of a step as recovery finds it: the current name, else an earlier version's.
std::string existingStagedName(const Step& s, qint64 row, size_t index) {
    std::string staged = stagedName(s, row, index);
    if (!fs::exists(staged))
        if (std::string legacy = legacyStagedName(s, row, index); fs::exists(legacy)) return legacy;
    return staged;
}

// Removes what is left of earlier versions' staging folders of the row.
fs::Error removeLegacyFolders(const std::vector<Step>& steps, qint64 row) {
    std::set<std::string> folders;
    for (const Step& s : steps)
        if (s.kind != Step::Kind::Remove) folders.insert(legacyStagingFolder(s, row));
    for (const auto& f : folders)
        if (fs::exists(f))
            if (fs::Error e = fs::removeDir(f)) return e;
    return {};
}

bool isPlannedSource(const Step& s, const struct stat& st) {
    return static_cast<qint64>(st.st_dev) == s.dev && static_cast<qint64>(st.st_ino) == s.ino;
}

// Whether `dst` is the operation's own new name: the source linked, or the staged file linked.
bool ownsDestination(const Step& s, const std::string& staged) {
    auto d = fs::statItem(local(s.dst));
    if (!d) return false;
    if (auto st = fs::statItem(staged); st && fs::sameFile(*d, *st)) return true;
    if (s.kind == Step::Kind::Move || s.kind == Step::Kind::Link) return isPlannedSource(s, *d);
    return false;
}

// Undoes the new names of a row that did not commit.
fs::Error rollBack(const std::vector<Step>& steps, qint64 row) {
    fs::Error first;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.kind == Step::Kind::Remove) continue;
        const std::string staged = existingStagedName(s, row, i);
        if (ownsDestination(s, staged))
            if (fs::Error e = fs::removeFile(local(s.dst)); e && !first) first = e;
        if (fs::exists(staged))
            if (fs::Error e = fs::removeFile(staged); e && !first) first = e;
    }
    if (fs::Error e = removeLegacyFolders(steps, row); e && !first) first = e;
    return first;
}

// Finishes a committed row: every new name in place, the old names gone, staging cleared.
fs::Error rollForward(const std::vector<Step>& steps, qint64 row) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.kind == Step::Kind::Remove) {
            auto st = fs::statItem(local(s.src));
            if (st && isPlannedSource(s, *st))
                if (fs::Error e = fs::removeTree(local(s.src))) return e;
            continue;
        }
        const std::string staged = existingStagedName(s, row, i);
        if (!fs::exists(local(s.dst)) && fs::exists(staged))
            if (fs::Error e = fs::link(staged, local(s.dst))) return e;
        // The source goes only while the destination is provably its own new name.
        if (s.kind == Step::Kind::Move && ownsDestination(s, staged)) {
            auto st = fs::statItem(local(s.src));
            if (st && isPlannedSource(s, *st))
                if (fs::Error e = fs::removeFile(local(s.src))) return e;
        }
        if (fs::exists(staged))
            if (fs::Error e = fs::removeFile(staged)) return e;
    }
    return removeLegacyFolders(steps, row);
}

} // namespace

FileTransaction::FileTransaction(FileJournal& journal, QString operation)
    : journal_(journal), operation_(std::move(operation)) {}

void FileTransaction::setCloseDeferred(bool deferred) {
    closeDeferred_ = deferred;
}

void FileTransaction::setBatched(bool batched) {
    batched_ = batched;
}

void FileTransaction::move(const QString& src, const QString& dst) {
    steps_.push_back({Step::Kind::Move, src, dst});
}
void FileTransaction::copy(const QString& src, const QString& dst) {
    steps_.push_back({Step::Kind::Copy, src, dst});
}
void FileTransaction::remove(const QString& path) {
    steps_.push_back({Step::Kind::Remove, path, {}});
}
void FileTransaction::link(const QString& src, const QString& dst) {
    steps_.push_back({Step::Kind::Link, src, dst});
}

ActionErr FileTransaction::run(const std::function<void(db::TransactionContext&)>& storeChange) {
    QV_ASSERT(!journal_.stack().operationQueue().isCurrent(),
              "a journalled change runs store transactions of its own and cannot run inside one");
    for (auto& s : steps_) {
        fs::Error e;
        auto st = fs::statItem(local(s.src), &e);
        if (!st) return FileHandler::getActionErr(FileError::posix(e.code, s.src));
        s.dev = static_cast<qint64>(st->st_dev);
        s.ino = static_cast<qint64>(st->st_ino);
        if (s.kind != Step::Kind::Remove && fs::exists(local(s.dst))) return ActErr_SameNameFileExist;
    }
    int err = 0;
    auto row = journal_.begin(operation_, encodePlan(steps_), &err, !batched_);
    if (!row) return FileHandler::getActionErr(FileError::posix(err));

    auto undo = [&](const fs::Error& cause, ActionErr result) {
        QV_LOG_ERROR(operation_, "failed:", cause.message(), "- undoing");
        if (fs::Error e = rollBack(steps_, *row)) {
            QV_LOG_ERROR(operation_, "undo left for recovery:", e.message());
            return result;
        }
        journal_.close(*row);
        return result;
    };

    // New names, nothing old touched: links first, then the copies at once, each to the disk before
    // the commit, then their new names.
    std::vector<std::pair<std::string, std::string>> copies; // source, staged name
    std::vector<size_t> copied;                              // their steps
    for (size_t i = 0; i < steps_.size(); ++i) {
        const Step& s = steps_[i];
        if (s.kind == Step::Kind::Remove) continue;
        if (s.kind == Step::Kind::Move || s.kind == Step::Kind::Link) {
            fs::Error e = fs::link(local(s.src), local(s.dst));
            if (e.code == EXDEV)
                QV_LOG_WARN(operation_, "link across volumes, copying:", s.src);
            else if (e.code == EEXIST)
                return undo(e, ActErr_SameNameFileExist);
            else if (e)
                return undo(e, FileHandler::getActionErr(FileError::posix(e.code, s.dst)));
            else
                continue;
        }
        copies.emplace_back(local(s.src), stagedName(s, *row, i));
        copied.push_back(i);
    }
    if (fs::Error c = fs::copyFilesSynced(copies)) {
        // The failed copy's destination names the error: a staged name means nothing to a user.
        QString dst = QString::fromStdString(c.path);
        for (size_t k = copies.size(); k-- > 0;)
            if (copies[k].first == c.path || copies[k].second == c.path) dst = steps_[copied[k]].dst;
        return undo(c, FileHandler::getActionErr(FileError::posix(c.code, dst)));
    }
    for (size_t k = 0; k < copies.size(); ++k) {
        const Step& s = steps_[copied[k]];
        if (fs::Error l = fs::link(copies[k].second, local(s.dst)))
            return undo(l, l.code == EEXIST ? ActErr_SameNameFileExist
                                            : FileHandler::getActionErr(FileError::posix(l.code, s.dst)));
    }

    // Once committed the change is made. What is left is clearing old names, which runs only after
    // the commit reached the file; a failure there leaves the row for recovery after one more attempt.
    bool committed = false;
    fs::Error e;
    auto finish = [&] {
        committed = true;
        e = rollForward(steps_, *row);
        if (e) {
            QV_LOG_WARN(operation_, "finishing after commit:", e.message(), "- retrying");
            e = rollForward(steps_, *row);
        }
    };
    if (!journal_.commit(*row, storeChange, finish, &err) && !committed) {
        fs::Error cause{err, "store"};
        return undo(cause, err == ENOSPC ? ActErr_OutOfDisk : ActErr_DBCoreDataError);
    }
    if (!e && (closeDeferred_ || batched_)) {
        journal_.closeLater(*row);
    } else if (e || (!journal_.close(*row) && !journal_.close(*row))) {
        QV_LOG_ERROR(operation_, "committed; its clean-up is left to the next start");
    }
    return ActErr_OK;
}

int recoverFileJournal(FileJournal& journal) {
    const auto rows = journal.pending();
    if (!rows) return -1;
    int done = 0;
    for (const auto& r : *rows) {
        bool ok = false;
        const auto steps = decodePlan(r.plan, &ok);
        if (!ok) {
            QV_LOG_ERROR("file journal row", r.id, "has an unreadable plan; it is kept");
            continue;
        }
        const bool forward = r.state == FileJournal::State::Committed;
        fs::Error e = forward ? rollForward(steps, r.id) : rollBack(steps, r.id);
        if (e) {
            QV_LOG_ERROR("file journal row", r.id, r.operation, forward ? "forward" : "back", e.message());
            continue;
        }
        if (journal.close(r.id)) ++done;
        QV_LOG_NOTICE("file journal row", r.id, r.operation, forward ? "finished" : "rolled back");
    }
    return done;
}

} // namespace qv::reg
