#pragma once

// The operation log of the profile windows: each addition, edit, copy or deletion becomes usage
// records (the statistics file of profile changes) and "Func_ChangeProfile_End" usage events. The
// records and events leave through a sink, which the home application connects to its information
// gathering (and its consent).

#include "qv/profiles/store/QVProfileCommon.h"

#include <QDateTime>

namespace qv::profiles {

class ProfileLogSink {
public:
    virtual ~ProfileLogSink() = default;
    // One usage record of the profile changes' statistics file.
    virtual void writeGatherInfo(const QVariantMap& record) = 0;
    // One usage event.
    virtual void sendProfileDatalog(const QString& eventName, const QVariantMap& event) = 0;
    // The event with the profile's per-document-type values added for the scanner type.
    virtual QVariantMap profileSettingsForEvent(const QVProfile& /*profile*/, const QVariantMap& event,
                                                qint64 /*deviceType*/) {
        return event;
    }
    // The "ProfileSetting_" entries of a deleted profile (old: a new default profile); nothing skips it.
    // By default the deleted profile's numbered settings for the scanner model.
    virtual std::optional<QVariantMap> profileSettingsForDelete(qint64 deviceType, const QVProfile& old,
                                                                const QVProfile& deleted);
};

namespace profile_log {

enum Operation : qint64 { opAdd = 0, opDelete = 1, opEdit = 2, opCopy = 3 };

// The model code events carry; -1 for an unlisted type.
qint64 getScannerModel(const QVDevice& selDevice);
// The model name records carry; nothing for an unlisted type.
std::optional<QString> deviceNameForLog(const QVDevice& selDevice);
// "yy/MM/dd HH:mm:ss" and "yyMMddHHmmss" in the C locale and the calendar year, local time.
QString operateDate(const QDateTime& date);
QString profileDate(const QDateTime& date);

// `newDict` with the per-document-type values of `profile` a usage event carries (searchable PDF,
// OCR mode, title and file format, text recognition); 99 under the keys of document types the
// profile does not use. A fixed document type pointing past the profile's configurations adds nothing.
QVariantMap getProfileSettingsDict(const QVProfile& profile, QVariantMap newDict, qint64 selDeviceType);

// Records and sends one operation. For a deletion `logProfiles` are the deleted profiles and `state`
// gives the selected scanner and the common settings; otherwise `logProfile` at `profileType` (0
// before, 1 after) with its settings `returnDict`. `isShowAIControl` answers whether AI settings show.
void showProfileLog(ProfileLogSink& sink, const StateTree& state, qint64 actionType, qint64 profileCount,
                    const QList<QVProfile>& logProfiles, const QVProfile& logProfile,
                    const QVariantMap& returnDict, qint64 profileType, const QDateTime& logDate,
                    const QString& logAppName, const QVDevice& selDevice, bool isShowAIControl);

// The two lines of an addition or an edit from `before` to `after` on `selDevice`: `before` at
// `countBefore` (profile type 0), `after` at `countAfter` (profile type 1), one time for both.
// Nothing is written when either profile's application is an SDK application, when the settings
// cannot be made ("oldDict or newDict is nil." is logged), or, with `skipEqual`, when the two
// profiles are equal. An addition's "before" line carries the new profile's id. True when written.
bool logProfileChange(ProfileLogSink& sink, const StateTree& state, qint64 actionType, qint64 countBefore,
                      qint64 countAfter, QVProfile before, const QVProfile& after, const QVDevice& selDevice,
                      bool skipEqual, bool isShowAIControl, const QDateTime& logDate);
// The one line of a copy (`count` the user's profiles before it); nothing for an SDK application.
bool logProfileCopy(ProfileLogSink& sink, const StateTree& state, qint64 count, const QVProfile& copy,
                    const QVDevice& selDevice, bool isShowAIControl, const QDateTime& logDate);

} // namespace profile_log

} // namespace qv::profiles
