#pragma once

// The rules of the profile export and import window that need no window: its fixed names and codes,
// how a scanner is titled, which rows a target can take, the profile limits, the network-folder
// firmware rule, the free-space rule, the change log written after an import and the message an
// import result gets.

#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

namespace qv::profiles::exportimport {

// View ids; a chooser choice opens the view of the same number.
inline constexpr int PROFILE_IMPEXPVIEW_ID = 0;
inline constexpr int PROFILE_IMPFROMFILEVIEW_ID = 1;
inline constexpr int PROFILE_EXPVIEW_ID = 2;
inline constexpr int PROFILE_IMPFROMDEVICEVIEW_ID = 3;
inline constexpr int PROFILE_SELECTNONE = 0;
inline constexpr int PROFILE_IMPFROMFILE = 1;
inline constexpr int PROFILE_EXP = 2;
inline constexpr int PROFILE_IMPFROMDEVICE = 3;
inline constexpr int PROFILE_EXPIMPFROMFILE = 4;
inline constexpr int PROFILE_SUPPORT = 0;
inline constexpr int PROFILE_NOSUPPORT_CLOUD = 1;
inline constexpr int PROFILE_NOSUPPORT_SDKAPP = 2;
inline constexpr char PROFILE_IMPFROMFILEVIEW[] = "profileImpFromFile";
inline constexpr char PROFILE_IMPFROMDEVICEVIEW[] = "profileImpFromDevice";
inline constexpr char PROFILE_EXPVIEW[] = "profileExp";
inline constexpr char PROFILE_ALLOWEDFILETYPES[] = "qvmp";
inline constexpr char PROFILE_IMPEXP_OUTFILE[] = "ProfileSettingModify";
inline constexpr char PROFILE_KEY_EXPSAVEFILE[] = "exportProfileFolderPath";
inline constexpr char PROFILE_KEY_IMPSAVEFILE[] = "importProfileFolderPath";
inline constexpr char PROFILE_KEY_IMPEXPBTNSTATE[] = "impExpProfileBtnRadioState";
// The in-process notice of an import's end, {"Error Code": number}.
inline constexpr char kImportProfileResult[] = "QVImportProfileResult";

// The cloud service's answers to posted profiles.
enum class QVProfiesReturnCode { success, invaliedKey, alreadyExist, unauthenticatedSelected };
std::optional<QVProfiesReturnCode> returnCodeFromString(const QString& raw);
QString rawValue(QVProfiesReturnCode code);

// Device types the window tells apart.
namespace model {
inline constexpr qint64 Raven = 16, Falcon = 17, Kestrel = 18, Condor = 19, Robin = 32, Plover = 50,
                        Harrier = 51, Merlin = 52;
}
// The Falcon series (Falcon, Condor, Harrier).
bool isFalconSeries(qint64 deviceType);

// A scanner as the pages name it: its name alone for the single-unit models, else name-serial.
QString scannerTitle(const QVDevice& device);

// Whether a row of `destination` can be chosen: the Falcon series, when importing from another
// scanner, takes service profiles but not cloud ones; everything else takes neither.
bool isUnsupportedDestination(qint64 destination, bool importFromFalconSeries);

// A firmware code as the comparisons take it: four upper-case characters, else nothing.
std::optional<QString> normalisedFirmware(const QString& firmware);
// The target takes network-folder profiles with its firmware. Models without the rule always do.
bool firmwareSupportsNetworkFolder(qint64 deviceType, qint64 AEDevice, const QString& firmware);

// The target runs the maker's mail service with its firmware (Falcon from 0Z00, Condor from 0E00;
// models without the rule always do).
inline constexpr char kMailServiceName[] = "Quvindra Mail";
bool firmwareSupportsMailService(qint64 deviceType, const QString& firmware);

// The profile limit: how many profiles of `checked` fit beside `own` (and, on a Harrier,
// `other`), and the room left to show.
int profileBound(qint64 deviceType);
bool fitsProfileLimit(qint64 deviceType, qint64 checked, qint64 own, qint64 other);
qint64 profileRoomLeft(qint64 deviceType, qint64 own, qint64 other);

// The free-space rule: 0 enough, 1 the volume cannot be asked, 2 less than 10 MiB free.
using FreeBytesQuery = std::function<std::optional<std::uint64_t>(const QString& path)>;
int diskSizeCheck(const QString& path, const FreeBytesQuery& query = {});

// The change log: one line "No.<n>,<name>,<text>" per changed profile, joined by LF.
QString changeLogLine(const QVariantMap& record, int position);
QString changeLogText(const QList<QVariantMap>& records);
QString changeLogName(const QDateTime& now);
// Writes the log as a new file (never over an existing one or a link) in `folder`, by default the
// per-user runtime folder; its path, or empty when it could not be written.
QString writeChangeLog(const QList<QVariantMap>& records, const QDateTime& now, const QString& folder = {});

// What the pages show for an import's result code.
enum class ImportResultMessage { SuccessWithChanges, Success, ManagerError, VersionTooLow, Nothing, Failed };
ImportResultMessage importResultMessage(qint64 code, bool profilesChanged);

// A message text with its arguments put in for its placeholders.
QString formatText(const QString& text, const QVariantList& arguments);

// The help ids of the pages ("" for the export page, whose base help has none).
QString pageHelpId(const QString& pageIdentifier);

} // namespace qv::profiles::exportimport
