/*
 * Decides whether cloud commands may run on the selected documents, judging by fields of their
 * records. The validators pass a test to everyStatus, which feeds it the status and record of the
 * items that have a usable status and stops at the first refusal. Items without one are skipped,
 * so the validators themselves refuse an empty selection. The mail checks look at the service name
 * and error code instead, and the country code comes from the account locale. No state is kept
 * here; service types and the locale are read from commandContext() at the time of the call.
 */
#include "dazu/contentlist/QVHCloudChecks.h"

#include "dazu/state/Models.h"

namespace qv::dazu {

namespace {

QVariantMap recordAt(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

// A negative status counts as none, the same as a missing one or an item that is not a map.
std::optional<qint64> statusOf(const QVariant& item) {
    const auto status = asInteger(recordAt(item).value(QStringLiteral("status")));
    if (!status || *status < 0) return std::nullopt;
    return status;
}

// Keeps "not there or not a string" apart from "there but empty"; validateBeforeQCloudPDFSearch
// depends on that difference.
std::optional<QString> stringOf(const QVariantMap& record, const char* key) {
    const QVariant v = record.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// Every document with a status passes `test`.
bool everyStatus(const QVariantList& docs, const std::function<bool(qint64, const QVariantMap&)>& test) {
    for (const QVariant& item : docs)
        if (const auto status = statusOf(item); status && !test(*status, recordAt(item))) return false;
    return true;
}

bool isMailDocument(const QVariantMap& doc) {
    // An empty optional never equals a string, so a document without a service name is not a mail
    // document.
    return stringOf(doc, "release_external_service") == QLatin1String(CloudCheckText::kMailServiceName);
}

bool hasMailAddressError(const QVariantMap& doc) {
    if (!isMailDocument(doc)) return false;
    const auto code = stringOf(doc, "errorCode");
    if (!code) return false;
    for (const char* err : CloudCheckText::kMailAddressErrors)
        if (*code == QLatin1String(err)) return true;
    return false;
}

// The type of the outside service named `name`; none when the list or the service is not there.
std::optional<qint64> serviceType(const QString& name) {
    const QVariant slice = commandContext().cloudExternalServices();
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant services = slice.toMap().value(QStringLiteral("external_services"));
    if (services.typeId() != QMetaType::QVariantList) return std::nullopt;
    for (const QVariant& service : services.toList()) {
        const QVariantMap record = recordAt(service);
        // The first service of that name decides, even when its type is not an integer and the
        // result is therefore none.
        if (stringOf(record, "name") == name)
            return asInteger(record.value(QStringLiteral("external_service_type")));
    }
    return std::nullopt;
}

} // namespace

bool QVHFileListCommonCtl::validateBeforeQCloudSaveDataToService(const QVariantList& arrSelectedFiles) {
    if (arrSelectedFiles.isEmpty()) return false;
    return everyStatus(arrSelectedFiles, [](qint64 status, const QVariantMap& doc) {
        const auto name = stringOf(doc, "release_external_service");
        // An unknown service has no type, and none is not equal to 0, so it is refused. The status
        // is compared first, which spares the service lookup for documents that fail anyway.
        return name && status == 9 && serviceType(*name) == 0;
    });
}

bool QVHFileListCommonCtl::validateBeforeQCloudReSaveDataToService(const QVariantList& arrSelectedFiles) {
    if (arrSelectedFiles.isEmpty()) return false;
    return everyStatus(arrSelectedFiles, [](qint64 status, const QVariantMap& doc) {
        return status == 4 && !hasMailAddressError(doc);
    });
}

bool QVHFileListCommonCtl::validateBeforeQCloudReName(const QVariantList& arrSelectedFiles) {
    return arrSelectedFiles.size() == 1 &&
           everyStatus(arrSelectedFiles, [](qint64 s, auto&) { return s == 1; });
}

bool QVHFileListCommonCtl::validateBeforeQCloudTypeChange(const QVariantList& arrSelectedFiles) {
    return arrSelectedFiles.size() == 1 &&
           everyStatus(arrSelectedFiles, [](qint64 s, auto&) { return s == 1 || s == 4; });
}

bool QVHFileListCommonCtl::validateBeforeQCloudSaveFileToFolder(const QVariantList& arrSelectedFiles) {
    return !arrSelectedFiles.isEmpty() &&
           everyStatus(arrSelectedFiles, [](qint64 s, auto&) { return s == 1 || s == 4; });
}

bool QVHFileListCommonCtl::validateBeforeQCloudPDFSearch(const QVariantList& arrSelectedFiles) {
    return !arrSelectedFiles.isEmpty() && everyStatus(arrSelectedFiles, [](qint64 s, const QVariantMap& doc) {
        const auto pdf = stringOf(doc, "pdf_file_id");
        // A missing PDF id passes, while an id that is there but empty fails.
        return s == 1 && (!pdf || !pdf->isEmpty());
    });
}

bool QVHFileListCommonCtl::isContainEmailSerViceFile(const QVariantList& arrSelectFiles) {
    for (const QVariant& item : arrSelectFiles)
        if (isMailDocument(recordAt(item))) return true;
    return false;
}

bool QVHFileListCommonCtl::isContainEmailAddressErrFile(const QVariantList& arrSelectFiles) {
    for (const QVariant& item : arrSelectFiles)
        if (hasMailAddressError(recordAt(item))) return true;
    return false;
}

QString QVHFileListCommonCtl::getCountryCode() {
    const QString locale = commandContext().cloudAccountLocale().trimmed();
    // Takes what follows the last underscore: "ja_JP" gives "JP", and "JP" alone stays "JP". An
    // empty locale or one ending in an underscore gives nothing, and the system territory is used.
    const QString last = locale.section(QLatin1Char('_'), -1);
    return last.isEmpty() ? commandContext().systemTerritory() : last;
}

} // namespace qv::dazu
