#pragma once
// The highest serial of a title in a folder, kept from one content to the next so that a
// scan of many contents into one folder reads the folder's names once instead of once per content.
//
//   if (auto sn = SerialMemo::find(folder, title)) ...  // else read the folder and the store
//   SerialMemo::keep(folder, title, highestPlaced);     // once the content's files are in place
//
// A kept serial holds only while the folder's own entry is unchanged since keep() looked at it
// (device, inode, modification and change times, size, link count): any name added, removed or
// renamed in the folder by anyone drops it. Callers still check that the names they plan are free.

#include <QString>

#include <cstdint>
#include <optional>

namespace qv::reg {

class SerialMemo {
public:
    // The serial kept for the title in the folder, when the folder has not changed since.
    static std::optional<int64_t> find(const QString& folder, const QString& title);
    // Keeps the highest serial of the title now in the folder (the folder as it is now).
    static void keep(const QString& folder, const QString& title, int64_t highest);
    static void forget(const QString& folder);
};

} // namespace qv::reg
