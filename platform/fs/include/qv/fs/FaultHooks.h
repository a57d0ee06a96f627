#pragma once
// Test hooks over the changes of qv/fs/Fs.h. Every change counts once, before it is made; a plan
// can make the n-th change (1-based) fail with an errno, kill the process with SIGKILL or stop it
// with SIGSTOP (the test changes what it likes while the process stands, then sends SIGCONT). An
// entry may count only the changes of one kind, by the name the change gives ("link", "journal
// commit").
//
// The plan is set in process with setPlan() or, for a child process, with the environment variable
// QV_FS_FAULT read at the first change:
//   QV_FS_FAULT=kill@5        SIGKILL before the 5th change
//   QV_FS_FAULT=errno:28@5    the 5th change fails with ENOSPC (and only that one)
//   QV_FS_FAULT=errno:28@5+   the 5th change and every one after it fail with ENOSPC (a full disk)
//   QV_FS_FAULT=errno:18@2,kill@7   several entries, comma-separated
//   QV_FS_FAULT=stop@2/journal commit   SIGSTOP before the 2nd change named "journal commit"
//   QV_FS_FAULT=count         nothing fails; changes are counted
//   QV_FS_FAULT=errno:5@1+/look:b.pdf   every look at an item named "b.pdf" fails with EIO
// Looks (the item lookups and folder listings of qv/fs/Fs.h) are not changes and never count as
// one; only an entry named "look:<name>" takes part, counting the looks at items of that last
// component.
// Code outside platform/fs that makes changes of its own (the file journal's commits) announces
// them with beforeChange() so that they take part in the count.

#include <cstdint>

#define QV_FS_EXPORT __attribute__((visibility("default")))

namespace qv::fs::faults {

enum class Action { None, Fail, Kill, Stop };

struct Plan {
    Action action = Action::None;
    uint64_t at = 0; // 1-based change number
    int errnoValue = 0;
    bool onward = false;        // a failure: also every later change
    const char* what = nullptr; // counts only the changes of this name (at most 31 bytes); null: all
};

QV_FS_EXPORT void setPlan(const Plan& plan); // also resets the count
QV_FS_EXPORT void reset();                   // no plan, count 0
QV_FS_EXPORT uint64_t changeCount();

// Counts one change; returns the errno the plan gives this change (0: go ahead). A kill does not
// return; a stop returns once the process is continued.
QV_FS_EXPORT int beforeChange(const char* what);

// Passes one look at `path`; returns the errno the plan gives it (0: go ahead).
QV_FS_EXPORT int beforeLook(const char* path);

} // namespace qv::fs::faults
