#pragma once

// The send-to (extension) applications that profiles may hand scanned files to, each with a stable
// command id: fixed ids for the suite's own and the known outside tools, 207-299 for the rest.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace qv::config {

inline constexpr int kFirstFreeExtAppCommand = 207;
inline constexpr int kLastFreeExtAppCommand = 299;

class QVApplicationProfileController {
public:
    // The list as the store keeps it ("Extension App List") and its index ("Extern App Index").
    void setExtAppListData(const QVariantList& list);
    QVariantList extAppListData() const { return m_list; }
    int extAppIndex() const { return m_index; }
    void setExtAppIndex(int index) { m_index = index; }
    int validExtAppCount() const { return m_validCount; }
    void setValidExtAppCount(int count) { m_validCount = count; }

    QVariantMap getExtAppWithBundleID(const QString& bundleId) const;
    QVariantMap getExtAppWithApplicationID(int command) const;
    void removeExtAppWithBundleID(const QString& bundleId);
    // The fixed id of a known bundle, else the entry's own, else the next free one.
    int getExtAppValidCommandByBundleID(const QString& bundleId) const;
    // The first free id after `current` (207 after 206 or 299); 207 once all 93 are taken.
    int getNextExtAppCommand(int current) const;
    // A value of 206 or less never lowers an index above 206.
    void setExtAppIndexData(int index);
    // Gives the record its command and puts it at the end of the valid part of the list.
    void addExtAppToExtAppList(const QVariantMap& record);

private:
    QVariantList m_list;
    int m_index = 0;
    int m_validCount = 0;
};

} // namespace qv::config
