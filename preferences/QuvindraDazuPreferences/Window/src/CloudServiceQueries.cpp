/*
 * Two queries to the cloud service about outside services, each ending with a `done` callback that
 * carries no result. The mail query stores its finding in the cloud info property list; the other
 * reads the user's country from that list and sends a second request from the first one's answer.
 * A failure ends a query early but still calls `done`, so a caller learns that the query is over,
 * not that it succeeded.
 */
#include "qv/preferences/window/CloudServiceQueries.h"

#include "qv/profiles/settingform/CloudRequestService.h"

#include "QVLog/QVLog.h"
#include "dazu/common/Routes/DataSyncServices.h"

namespace qv::preferences {

namespace {

using qv::profiles::settingform::CloudReply;
using qv::profiles::settingform::QVCloudRequestService;

// An answer the queries use: issued, successful, with its dictionary.
bool usable(const CloudReply& r) {
    // All four conditions must hold. The dictionary itself is not looked at here, so each caller
    // still checks the type of the entry it reads.
    return r.issued && !r.timedOut && r.success && r.fileError == 0;
}

// Calling an empty std::function throws, so the test lets callers pass no callback.
void finish(const std::function<void()>& done) {
    if (done) done();
}

} // namespace

void checkEmailAvailable(std::function<void()> done) {
    QVCloudRequestService::shared().request(
        QString::fromLatin1(cloud_queries::kEmailServicesList),
        {{QStringLiteral("docType"), 0}, {QStringLiteral("bQM"), false}, {QStringLiteral("postType"), 1}},
        [done](const CloudReply& r) {
            // A failed request returns before the store below, so the availability saved earlier
            // stays as it was.
            if (!usable(r)) {
                QVLOG_ERROR("the mail service list could not be read");
                return finish(done);
            }
            const QVariant services = r.userInfo.value(QStringLiteral("external_services"));
            if (services.typeId() != QMetaType::QVariantList) return finish(done);
            // Stays false for an empty list or one without the mail service, and that false is
            // stored too.
            bool available = false;
            for (const QVariant& s : services.toList()) {
                // A malformed entry ahead of the match abandons the query without storing
                // anything; entries behind the match are not reached because of the break.
                if (s.typeId() != QMetaType::QVariantMap) return finish(done);
                const QVariant name = s.toMap().value(QStringLiteral("name"));
                if (name.typeId() == QMetaType::QString &&
                    name.toString() == QLatin1String("Quvindra Mail")) {
                    available = true;
                    break;
                }
            }
            const auto cloud = qv::dazu::cloudServices();
            if (!cloud || !cloud->setQCloudInfoPlist(QStringLiteral("QuvindraMailAvailable"), available))
                QVLOG_ERROR("Write file failed");
            finish(done);
        });
}

void getExternalServices(bool bQM, std::function<void()> done) {
    const auto cloud = qv::dazu::cloudServices();
    const auto locale = cloud ? cloud->getQCloudInfoPlist(QStringLiteral("UserLocale")) : std::nullopt;
    // "ja_JP" splits into "ja" and "JP", and the second part is the country. A missing or
    // non-string locale gives an empty list, and "ja" alone one part; both stop below before
    // anything is sent.
    const QStringList parts =
        locale && locale->typeId() == QMetaType::QString ? locale->toString().split(u'_') : QStringList{};
    if (parts.size() < 2) {
        QVLOG_INFO("Contryinfo is nil.");
        return finish(done);
    }
    const QString country = parts.at(1);
    QVCloudRequestService::shared().request(
        QString::fromLatin1(cloud_queries::kClassicServicesList),
        {{QStringLiteral("docType"), 0},
         {QStringLiteral("contryinfo"), country},
         {QStringLiteral("postType"), 1}},
        [bQM, country, done](const CloudReply& r) {
            const QVariant services = r.userInfo.value(QStringLiteral("external_services"));
            if (!usable(r) || services.typeId() != QMetaType::QVariantList) return finish(done);
            // The processing settings of those services; the cloud client's service cache that
            // takes the two together is not in this program yet.
            QVCloudRequestService::shared().request(
                QString::fromLatin1(cloud_queries::kClassicProcessingSetting),
                {{QStringLiteral("contryinfo"), country}, {QStringLiteral("postType"), 1}},
                [bQM, done](const CloudReply& settings) {
                    // The settings are only logged; `done` follows whether or not they were
                    // usable.
                    if (usable(settings) &&
                        settings.userInfo.value(QStringLiteral("external_service_list")).typeId() ==
                            QMetaType::QVariantList)
                        QVLOG_NOTICE("outside services and their settings received (bQM %d)", int(bQM));
                    finish(done);
                });
        });
}

} // namespace qv::preferences
