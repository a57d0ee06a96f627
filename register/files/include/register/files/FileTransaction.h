#pragma once
// A set of file changes made together with a store change, surviving a kill at any step.
//
//   FileTransaction t(journal, "move contents");
//   t.move(a, a2); t.copy(b, b2); t.remove(c);
//   ActionErr r = t.run([&](qv::db::TransactionContext& tc) { ...objects changed through tc... });
//
// Order of work: the plan is journalled (its row committed in a store transaction of its own); then
// every new name is made without touching any old one (a move on one volume links the destination to
// the source; a copy, or a move to another volume, writes the file under a hidden staging name beside
// the destination, ".qvstage-<row>-<n>", and links it into place; no step ever replaces a name); then
// the store change and the journal row's commit in one store transaction; then, from that
// transaction's onCommit hook, the old names go (sources of moves, removed items) and staging is
// cleared; last the row is deleted. A failure before the commit undoes every step and returns the
// error's code; a failure after it leaves the row for recoverFileJournal(), which finishes the work.
// run() starts store transactions, so it is never called from inside one.
// Recovery looks only at the paths of the plan and acts only on names that are provably the
// operation's own (same inode as the source or the staged file), so it can run any number of times.

#include "register/files/Errors.h"
#include "register/files/FileJournal.h"

#include <QString>

#include <functional>
#include <vector>

namespace qv::reg {

class FileTransaction {
public:
    FileTransaction(FileJournal& journal, QString operation);

    void move(const QString& src, const QString& dst);
    void copy(const QString& src, const QString& dst);
    void remove(const QString& path); // a file or a folder tree; its symbolic links are not followed
    void link(const QString& src, const QString& dst); // a second name of the file; the source stays

    // Once done, the row is left to the journal's next row or flushClosed() instead of being deleted
    // in a store transaction of its own (FileJournal::closeLater): for one change of a batch whose
    // runner flushes the journal at the batch's end.
    void setCloseDeferred(bool deferred);
    // For a batch of new names (a scan's contents): the journal row is begun without waiting for the
    // disk and is closed later (as setCloseDeferred). The copies still reach the disk before the
    // commit, and the commit waits for the disk and takes the row with it, so what run() reports
    // stored is stored. A power cut between the two may leave the new names without a row (files
    // the store does not know, nothing of it lost); a killed engine loses nothing.
    void setBatched(bool batched);

    // Runs the plan; ActErr_OK once the store change is committed. The store change throws to fail.
    ActionErr run(const std::function<void(db::TransactionContext&)>& storeChange = {});

    struct Step {
        enum class Kind { Move, Copy, Remove, Link } kind = Kind::Move;
        QString src; // Move, Copy: the source; Remove: the item
        QString dst;
        qint64 dev = -1; // the source's device and inode when planned (-1: it had none)
        qint64 ino = -1;
    };

private:
    FileJournal& journal_;
    QString operation_;
    std::vector<Step> steps_;
    bool closeDeferred_ = false;
    bool batched_ = false;
};

// Rolls back every prepared row and finishes every committed one; returns the number of rows done,
// or -1 when the journal cannot be read. Rows whose steps fail again stay for the next start.
int recoverFileJournal(FileJournal& journal);

} // namespace qv::reg
