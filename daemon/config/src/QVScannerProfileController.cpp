/*
 * Turns the daemon's profiles into the JSON records that a scanner's panel keeps, and moves them
 * through the exchange function. A save reads the panel's list, builds a record from each given
 * profile, appends the held records of other computers, and sends the joined list through one
 * normalising pass. The held list takes the same pass before the two are compared, so a write
 * follows only when they differ in content. Reading, writing and selecting each make one exchange
 * and keep nothing between calls; the store is asked only whether a user id belongs to this
 * computer.
 */
#include "QVScannerProfileController.h"

#include "ConfigKeys.h"
#include "QVMonitorConfigController.h"
#include "TextTruncation.h"

#include "QVLog/QVLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace qv::config {

namespace {

// Counted in UTF-16 units. The cut never splits a character, so a description can end up shorter
// than 48: a two-unit emoji at units 47 and 48 is dropped whole, leaving 47.
constexpr int kDescriptionLimit = 48;
// Record kinds ("prof_type") that are cloud-service profiles.
constexpr int kCloudRecord1 = 1, kCloudRecord2 = 2;

// A fresh random id on each call, so a profile without a stored id gets a different record id
// every time it is converted.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Tells "no number" apart from a real 0, which toLongLong alone cannot do. Text that reads as a
// number passes too: "3" gives 3, while "abc" and an invalid variant give none.
std::optional<qint64> integer(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!v.isValid() || !ok) return std::nullopt;
    return n;
}

// A missing value and an empty string both take the fallback; text made only of spaces is kept.
QString textOr(const QVariant& v, const QString& fallback) {
    const QString t = v.toString();
    return t.isEmpty() ? fallback : t;
}

// One daemon value through a table; none outside it.
QVariant through(const QVariant& v, std::initializer_list<std::pair<int, const char*>> table) {
    // The invalid variant returned for a missing or unlisted number is the signal the callers test
    // with isValid to keep their own default.
    const auto n = integer(v);
    if (!n) return {};
    for (const auto& [value, text] : table)
        if (*n == value) return QString::fromLatin1(text);
    return {};
}

// The scan settings of one document type of the profile ("Configs" entry).
QVariantMap scanInfoOf(const QVariantMap& config) {
    // The defaults go in first and the config then overwrites single entries, so even an empty
    // config yields a complete entry. scannerRecordOf relies on that for a profile without
    // configs.
    QVariantMap info{
        {QStringLiteral("doc_type"), QStringLiteral("unclassified")},
        {QStringLiteral("color_mode"), QStringLiteral("auto")},
        {QStringLiteral("color_mode_select"),
         QStringList{QStringLiteral("auto"), QStringLiteral("color"), QStringLiteral("gray"),
                     QStringLiteral("monochrome")}},
        {QStringLiteral("paper_handling"), QStringLiteral("single")},
        {QStringLiteral("paper_handling_select"),
         QStringList{QStringLiteral("both"), QStringLiteral("single")}},
        {QStringLiteral("resolution"), QStringLiteral("auto")},
        {QStringLiteral("resolution_select"),
         QStringList{QStringLiteral("auto"), QStringLiteral("normal"), QStringLiteral("fine"),
                     QStringLiteral("superfine"), QStringLiteral("excellent")}},
        {QStringLiteral("blank_page"), false},
        {QStringLiteral("service_name"), QString()},
    };
    // An invalid value leaves the default standing: an unlisted 9 under fkey(3) keeps color_mode
    // at "auto", while 4 turns it into "gray".
    auto set = [&](const char* key, const QVariant& v) {
        if (v.isValid()) info.insert(QLatin1String(key), v);
    };
    set("doc_type",
        through(config.value(fkey(4)),
                {{1, "document"}, {2, "card"}, {3, "receipt"}, {4, "photo"}, {5, "unclassified"}}));
    set("color_mode",
        through(config.value(fkey(3)), {{1, "auto"}, {2, "color"}, {3, "monochrome"}, {4, "gray"}}));
    set("paper_handling", through(config.value(fkey(2)), {{1, "both"}, {2, "single"}}));
    set("resolution", through(config.value(fkey(17)),
                              {{1, "normal"}, {2, "fine"}, {3, "superfine"}, {4, "excellent"}, {5, "auto"}}));
    // The key's presence is tested because 0 is a real setting here; any other number counts as
    // true.
    if (config.contains(fkey(18)))
        info.insert(QStringLiteral("blank_page"), config.value(fkey(18)).toInt() != 0);
    return info;
}

// What the panel's result of a write means to the daemon.
int writeResult(uint32_t rc) {
    switch (rc) {
    case 0:
        return kScannerProfileDone;
    case 257:
        return kScannerProfileError257;
    case 258:
        return kScannerProfileError258;
    case 259:
        return kScannerProfileError259;
    case 261:
        return kScannerProfileError261;
    case 262:
        return kScannerProfileError262;
    case 263:
        return kScannerProfileError263;
    case 264:
        return kScannerProfileError264;
    // Codes without a case of their own, 260 among them, share one result. The number is lost to
    // the caller at this point, so it is logged here.
    default:
        QVLOG_WARN("Update Profile to scanner failed, ErrorCode: %ld", long(rc));
        return kScannerProfileRefused;
    }
}

// Gives an empty string for a record that has no id or is not a map.
QString idOf(const QVariant& record) {
    return record.toMap().value(QStringLiteral("prof_id")).toString();
}

} // namespace

QVariantMap QVScannerProfileController::readProfileFromScannerWithMode(uint32_t mode) {
    if (!exchange) return {};
    QByteArray reply;
    const uint32_t rc = exchange(mode, {}, &reply);
    // A zero code with no bytes is a failure as well, and the log line then shows 0.
    if (rc != 0 || reply.isEmpty()) {
        QVLOG_WARN("readProfileFromScanner failed, error code: %ld", long(rc));
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    // Valid JSON with an array at its top is also turned away, because the answer is read by key.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        QVLOG_WARN("Get profile from JSON data failure, Error: %s", qUtf8Printable(error.errorString()));
        return {};
    }
    QVariantMap answer = document.object().toVariantMap();
    QVariantList records = answer.value(QStringLiteral("profiles")).toList();
    // A record without "disp_order" counts as 0 and sorts to the front; the stable sort keeps
    // records with equal positions in the order the panel sent them.
    std::stable_sort(records.begin(), records.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("disp_order")).toInt() <
               b.toMap().value(QStringLiteral("disp_order")).toInt();
    });
    // The sort worked on a copy, so the list has to be put back. An answer without "profiles"
    // gains an empty list here.
    answer.insert(QStringLiteral("profiles"), records);
    return answer;
}

// Each field has a fallback, so an empty profile still gives a full record. "disp_order" and
// "use_default" are absent until assignSpecialValuesToProfiles adds them, as they depend on the
// place in the list and on the classification set here.
QVariantMap QVScannerProfileController::scannerRecordOf(const QVariantMap& profile) const {
    QVariantMap r;
    r.insert(QStringLiteral("user_id"), textOr(profile.value(pkey(kPcUserID)), newId()));
    r.insert(QStringLiteral("user_name"),
             textOr(profile.value(pkey(kPcUserName)), QStringLiteral("Default UserName")));
    r.insert(QStringLiteral("host_address"), QString());
    r.insert(QStringLiteral("prof_id"), textOr(profile.value(pkey(kPcProfileID)), newId()));
    r.insert(QStringLiteral("prof_name"),
             textOr(profile.value(pkey(kPcSettingName)), QStringLiteral("New Profile")));
    r.insert(QStringLiteral("prof_desc"),
             substringToIndexEnsureCharacterIntegrity(profile.value(pkey(kPcExplanation)).toString(),
                                                      kDescriptionLimit));
    // Only 1 to 8 pass; a missing colour or a 9 becomes 1.
    const auto color = integer(profile.value(pkey(kPcUserColor)));
    r.insert(QStringLiteral("color_id"), color && *color >= 1 && *color <= 8 ? *color : 1);
    // Only missing or empty text falls back to 1; unlike the colour, the number has no range
    // check, so "12" stays 12.
    const QString icon = profile.value(pkey(kPcProfileIcon)).toString();
    r.insert(QStringLiteral("icon_id"), icon.isEmpty() ? 1 : icon.toInt());
    // 1 to 5 pass unchanged, and missing, 0 or anything else becomes 6. The value later decides
    // "use_default": 3 stays 3 and gives true, 9 becomes 6 and gives false.
    const auto docType = integer(profile.value(pkey(kPcDocType)));
    r.insert(QStringLiteral("classification_type"),
             !docType || *docType == 0 ? 6 : (*docType >= 1 && *docType <= 5 ? *docType : 6));
    r.insert(QStringLiteral("isQuvindraCloud"), profile.value(pkey(kPcVIAqCloud)).toInt() != 0);
    // The number selects a word, and a missing or unlisted one such as 7 ends as "normal".
    const QVariant feed =
        through(profile.value(pkey(kPcContinueScan)), {{0, "normal"}, {1, "continuous"}, {2, "manual"}});
    r.insert(QStringLiteral("feed"), feed.isValid() ? feed : QStringLiteral("normal"));
    r.insert(QStringLiteral("feed_select"),
             QStringList{QStringLiteral("normal"), QStringLiteral("continuous"), QStringLiteral("manual")});
    r.insert(QStringLiteral("prof_revision"),
             profile.value(str(key::kQCloudCommon)).toMap().value(QStringLiteral("ProfileRevision"), 0));
    // The two numberings cross: destination 2 gives type 2, but 3 gives type 1 and 4 gives type 3.
    // An empty optional equals none of them, so a profile without a destination stays at 0.
    const auto destination = integer(profile.value(pkey(kPcDestination)));
    int type = 0;
    if (destination == 2)
        type = 2;
    else if (destination == 3)
        type = 1;
    else if (destination == 4)
        type = 3;
    r.insert(QStringLiteral("prof_type"), type);
    r.insert(QStringLiteral("sdk_prof"), 0);
    r.insert(QStringLiteral("scan_limit"), 0);
    r.insert(QStringLiteral("operate_limit"), 0);
    // One entry per config, in the profile's order. A profile with none still gets a single entry
    // of defaults, so the list is never empty.
    QVariantList scanInfo;
    for (const QVariant& config : profile.value(str(key::kConfigs)).toList())
        scanInfo << scanInfoOf(config.toMap());
    if (scanInfo.isEmpty()) scanInfo << scanInfoOf({});
    r.insert(QStringLiteral("scan_info"), scanInfo);
    return r;
}

// Used on freshly built records and on records read from the panel, so it must cope with fields
// that scannerRecordOf always sets but another computer's record may lack.
QVariantList QVScannerProfileController::assignSpecialValuesToProfiles(const QVariantList& records) const {
    // These names are removed from the "scan_info" entries only. The "feed" and "feed_select" that
    // scannerRecordOf puts on the record itself stay, while the "blank_page" that scanInfoOf adds
    // is among those taken out.
    static const char* const kLocalScanKeys[] = {"feed",
                                                 "feed_select",
                                                 "file_format_select",
                                                 "blank_page",
                                                 "rotate",
                                                 "compress",
                                                 "paper_size",
                                                 "scan_mode",
                                                 "reduce_bleed_through",
                                                 "file_name_rule",
                                                 "file_format",
                                                 "pdf_file_split",
                                                 "pdf_file_split_select",
                                                 "manual_combine",
                                                 "manual_combine_select",
                                                 "paper_protection",
                                                 "reduce_vertical_line",
                                                 "carrier_sheet",
                                                 "carrier_sheet_unite_size",
                                                 "carrier_sheet_crop_size"};
    QVariantList out;
    for (qsizetype n = 0; n < records.size(); ++n) {
        QVariantMap r = records.at(n).toMap();
        const bool local = m_store.isLocalHostWithUserID(r.value(QStringLiteral("user_id")).toString());
        // Positions start at 1 and follow the list order, replacing whatever position the record
        // carried.
        r.insert(QStringLiteral("disp_order"), qlonglong(n + 1));
        const int classification = r.value(QStringLiteral("classification_type")).toInt();
        // A missing classification reads as 0 and gives false, the same as 6.
        r.insert(QStringLiteral("use_default"), classification != 0 && classification != 6);
        if (!r.contains(QStringLiteral("prof_revision"))) r.insert(QStringLiteral("prof_revision"), 0);
        if (!r.contains(QStringLiteral("prof_type"))) r.insert(QStringLiteral("prof_type"), 0);
        const int type = r.value(QStringLiteral("prof_type")).toInt();
        // Needs the type default set just above: a record without a type counts as 0 and so loses
        // its cloud details.
        if (type != kCloudRecord1 && type != kCloudRecord2) r.remove(QStringLiteral("qcloud_info"));
        for (const char* k : {"color_code", "destination", "temporary_scan_info"})
            r.remove(QLatin1String(k));
        // This computer's ordinary and cloud profiles leave the per-scan choices to the computer.
        if (local && type != 3) {
            // A local record of type 3 skips this block and keeps both its full scan entries and
            // "network_folder_info"; so do records of other computers, whatever their type.
            QVariantList scanInfo = r.value(QStringLiteral("scan_info")).toList();
            for (QVariant& entry : scanInfo) {
                QVariantMap e = entry.toMap();
                for (const char* k : kLocalScanKeys)
                    e.remove(QLatin1String(k));
                // e and scanInfo are copies, so the stripped map goes back into the list and the
                // list back into the record; without either step the removal would be lost.
                entry = e;
            }
            r.insert(QStringLiteral("scan_info"), scanInfo);
            r.remove(QStringLiteral("network_folder_info"));
        }
        out << r;
    }
    return out;
}

// The object is sent as given: positions and defaults must already be in its records. The answer
// bytes are not used, only the code, translated by writeResult.
int QVScannerProfileController::writeProfileToScanner(const QVariantMap& object) {
    if (object.isEmpty() || !exchange) return kScannerProfileNoData;
    const QByteArray bytes =
        QJsonDocument(QJsonObject::fromVariantMap(object)).toJson(QJsonDocument::Indented);
    if (bytes.isEmpty()) {
        QVLOG_WARN("Get profile JSON data failure, Error: the profiles cannot be encoded");
        return kScannerProfileEncodingFailed;
    }
    QByteArray reply;
    return writeResult(exchange(kScannerProfileWrite, bytes, &reply));
}

// The given list replaces everything this computer has on the panel. A profile missing from it
// disappears there, and an empty list leaves only the other computers' records.
int QVScannerProfileController::saveScannerProfilesWithoutDoReserve(const QVariantList& profiles) {
    if (!exchange) return kScannerProfileNoData;
    const QVariantList held =
        readProfileFromScannerWithMode(kScannerProfileReadAll).value(QStringLiteral("profiles")).toList();
    QVariantList records;
    QStringList ids;
    for (const QVariant& p : profiles) {
        records << scannerRecordOf(p.toMap());
        ids << idOf(records.constLast());
    }
    // The other computers' profiles stay on the panel after this computer's.
    for (const QVariant& record : held) {
        // A held record is dropped for either of two reasons: its id is among the records just
        // built, which replace it, or its user belongs to this computer, so that a profile no
        // longer in the list does not linger.
        const QVariantMap r = record.toMap();
        if (ids.contains(idOf(r)) ||
            m_store.isLocalHostWithUserID(r.value(QStringLiteral("user_id")).toString()))
            continue;
        records << r;
    }
    // Runs on the joined list so that positions continue across both parts: with two local records
    // and three others, the others become 3, 4 and 5.
    records = assignSpecialValuesToProfiles(records);
    // Compared as the scanner holds them: JSON, where a number is a number whatever its C++ type.
    const auto asJson = [](const QVariantList& list) {
        return QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact);
    };
    // The held list is normalised too, so differences the pass itself evens out cause no write:
    // held positions 2, 5, 9 become 1, 2, 3 on both sides. An empty held list skips the comparison
    // and goes on to the write.
    if (!held.isEmpty() && asJson(records) == asJson(assignSpecialValuesToProfiles(held)))
        return kScannerProfileDone;
    return writeProfileToScanner(
        {{QStringLiteral("version"), profileVersion()}, {QStringLiteral("profiles"), records}});
}

int QVScannerProfileController::notifyScannerWithSelectProfile(const QString& profileId) {
    if (profileId.isEmpty()) {
        QVLOG_WARN("strProfileID is nil.");
        return kScannerProfileNoData;
    }
    if (!exchange) return kScannerProfileNoData;
    // The version is a literal here, so a change to profileVersion() does not reach this message.
    const QJsonObject select{{"version", 1}, {"prof_id", profileId}, {"req_mode", 1}};
    QByteArray reply;
    if (const uint32_t rc =
            exchange(kScannerProfileSelect, QJsonDocument(select).toJson(QJsonDocument::Indented), &reply);
        rc != 0) {
        // The codes are not passed through writeResult: a 257 gives kScannerProfileRefused here,
        // not kScannerProfileError257, and only the log keeps the number.
        QVLOG_WARN("Update Profile to scanner failed, ErrorCode: %ld", long(rc));
        return kScannerProfileRefused;
    }
    return kScannerProfileDone;
}

// The table mirrors writeResult in reverse, so a new scanner error needs an entry in both.
// kScannerProfileError261, for example, yields a sentence naming error 261.
QString QVScannerProfileController::resultDescription(int result) {
    // The scanner's own error behind each of its results.
    static const std::pair<int, int> kScannerErrors[] = {
        {kScannerProfileError257, 257}, {kScannerProfileError258, 258}, {kScannerProfileError259, 259},
        {kScannerProfileError261, 261}, {kScannerProfileError262, 262}, {kScannerProfileError263, 263},
        {kScannerProfileError264, 264}};
    for (const auto& [code, error] : kScannerErrors)
        if (result == code)
            return QStringLiteral(
                       "The scanner refused the profiles (its error %1) and keeps the profiles it had.")
                .arg(error);
    switch (result) {
    case kScannerProfileDone:
        return QStringLiteral("The profiles are written to the scanner.");
    case kScannerProfileNoData:
        return QStringLiteral("There are no profiles to write, or the scanner cannot be reached.");
    case kScannerProfileNoSerial:
        return QStringLiteral("No scanner is connected to write the profiles to.");
    case kScannerProfileEncodingFailed:
        return QStringLiteral("The profiles could not be put into the scanner's form.");
    // Covers kScannerProfileRefused and kScannerProfileNoRecord as well as unknown numbers.
    default:
        return QStringLiteral("The scanner did not take the profiles and keeps the profiles it had.");
    }
}

} // namespace qv::config
