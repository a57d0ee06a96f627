#pragma once

// The profile pages' edit list of the scanner's Wi-Fi profiles: an edit list in the current order
// without the profiles the user removed, a kept list as read (exchanges change both, so an undo keeps
// the new order), the order-changed flag and the selected row. flush_EditList2Array turns the edit
// list into the inherited profile array that is written to the scanner. Also the small record of a
// Wi-Fi setting (QueltWLANSettingInfo).

#include "wifitool/QueltUSBLists.h"

#include <QMutex>

#include <optional>

class QueltProfileInfo : public QueltUSBProfile {
public:
    QueltProfileInfo() = default;
    QueltProfileInfo(const QueltUSBProfile& profile, uint64_t profNo, bool isConnect)
        : QueltUSBProfile(profile), m_profNo(profNo), m_connect(isConnect) {}

    static QueltProfileInfo QueltProfileInfoWithUSBProfile(const QueltUSBProfile& p, uint64_t no,
                                                           bool connect) {
        return QueltProfileInfo(p, no, connect);
    }
    static QueltProfileInfo profileWithProfile(const QueltProfileInfo& p) { return p; }

    uint64_t the_ProfNo() const { return m_profNo; }
    bool the_ConnectFlag() const { return m_connect; }

private:
    uint64_t m_profNo = 0;
    bool m_connect = false;
};

class QueltProfileInfoList : public QueltUSBProfileList {
public:
    QueltProfileInfoList() = default;
    QueltProfileInfoList(const QueltUSBProfileList& list, int64_t connectProfNo);
    static QueltProfileInfoList QueltProfileInfoListWithUSBProfileList(const QueltUSBProfileList& list,
                                                                       int64_t connectProfNo) {
        return QueltProfileInfoList(list, connectProfNo);
    }

    void createListWithUSBProfileList(const QueltUSBProfileList& list, int64_t connectProfNo);
    int64_t getConnectProfNo() const;
    uint64_t the_Count() const { return the_EditProfiles ? uint64_t(the_EditProfiles->size()) : 0; }
    // Null when the index is not below the_Count.
    const QueltProfileInfo* profileAtIndex(uint64_t index) const;
    void removeProfileAtIndex(uint64_t index);
    void exchangeProfileAtIndex(uint64_t a, uint64_t b);
    void reCreateListWithUSBProfileLsit(const QueltUSBProfileList& list);
    void flush_EditList2Array();
    void flush_Original2EditList();

    bool the_IsPriorityChange() const { return m_priorityChange; }
    void setThe_IsPriorityChange(bool on) { m_priorityChange = on; }
    int64_t the_SelectedRow() const { return m_selectedRow; }
    void setThe_SelectedRow(int64_t row) { m_selectedRow = row; }

    std::optional<QList<QueltProfileInfo>> the_EditProfiles;
    std::optional<QList<QueltProfileInfo>> the_OriginalProfiles;

private:
    bool m_priorityChange = false;
    int64_t m_selectedRow = -1;
};

// A Wi-Fi setting; each field may be read and written from any thread.
class QueltWLANSettingInfo {
public:
    QString theSetting_Ssid() const { return get(m_ssid); }
    void setTheSetting_Ssid(const QString& v) { set(m_ssid, v); }
    QString theSetting_Sec() const { return get(m_sec); }
    void setTheSetting_Sec(const QString& v) { set(m_sec, v); }
    QString theSetting_Enc() const { return get(m_enc); }
    void setTheSetting_Enc(const QString& v) { set(m_enc, v); }

private:
    QString get(const QString& f) const {
        QMutexLocker lock(&m_mutex);
        return f;
    }
    void set(QString& f, const QString& v) {
        QMutexLocker lock(&m_mutex);
        f = v;
    }
    mutable QMutex m_mutex;
    QString m_ssid, m_sec, m_enc;
};
