/*
 * Sets, clears and reads the connection data in the shared module state, and derives language,
 * country and date format codes from local settings. Setting a server domain wipes the session and
 * then starts a request, so tokens have to be set after it. In the setters 0 means stored, 1 a
 * missing or unusable value and 4 a domain without an http or https scheme;
 * setServerDomainWithID() otherwise returns the code of the started request.
 */
#include "QCInternal.h"
#include "QCResources.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QLocale>

using namespace qc;

unsigned setServerDomainWithID(int64_t queueID, const QString& domain, const QString& locale,
                               int64_t postType, int64_t mode) {
    // The session is cleared before the arguments are checked, so a call that ends with 1 or 4 has
    // dropped the tokens and region URLs as well.
    updateState([](QCModuleState& s) {
        s.f_accessToken.clear();
        s.f_refresh_token.clear();
        s.f_region_authorization_url.clear();
        s.f_region_qcloud_url.clear();
        s.f_QC_Main_Domain.clear();
    });
    if (domain.isEmpty() || locale.isEmpty()) return 1;
    if (!domain.startsWith(QLatin1String("http://")) && !domain.startsWith(QLatin1String("https://")))
        return 4;
    QString sent = locale;
    const qsizetype posix = sent.indexOf(QLatin1String("_POSIX"));
    // Only a trailing "_POSIX" is cut: "en_US_POSIX" is sent as "en_US".
    if (sent.endsWith(QLatin1String("_POSIX"))) sent.truncate(posix);
    // The locale may not contain characters that separate form fields, path segments or a query.
    if (!isPlainFieldValue(sent) || sent.contains(QLatin1Char('/')) || sent.contains(QLatin1Char('?')))
        return 1;
    auto request = std::make_shared<QCAccountJson>(QVariantMap{{QStringLiteral("domain"), domain},
                                                               {QStringLiteral("locale"), sent},
                                                               {QStringLiteral("mode"), qlonglong(mode)}});
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = QCRestFuncType_SetServerDomain;
    request->serialID = queueID;
    request->postType = postType;
    return request->connectToQCloud();
}

unsigned setServerDomain(const QString& domain, const QString& locale) {
    return setServerDomainWithID(0, domain, locale, 0, 0);
}

// The two URLs are stored in either case, but the tokens only as a pair. If one is empty, the
// earlier tokens remain and the result is 1. The unnamed queue ID has no effect.
unsigned setTokenWithID(int64_t, const QString& accessToken, const QString& refreshToken,
                        const QString& apiURL, const QString& authURL) {
    const bool complete = !accessToken.isEmpty() && !refreshToken.isEmpty();
    updateState([&](QCModuleState& s) {
        s.f_region_qcloud_url = apiURL;
        s.f_region_authorization_url = authURL;
        if (complete) {
            s.f_accessToken = accessToken;
            s.f_refresh_token = refreshToken;
        }
    });
    if (complete) return 0;
    QCLog(__func__, QStringLiteral("QCRestFrmwk, setToken, access token / refresh token is nil"));
    return 1;
}

unsigned setToken(const QString& accessToken, const QString& refreshToken, const QString& apiURL,
                  const QString& authURL) {
    return setTokenWithID(0, accessToken, refreshToken, apiURL, authURL);
}

// Both values change in one update, so basicAuthorization() cannot pair an old ID with a new
// secret. A refused call keeps the earlier pair.
unsigned setClientCredentialsWithID(int64_t, const QString& clientID, const QString& clientSecret) {
    if (clientID.isEmpty() || clientSecret.isEmpty()) return 1;
    updateState([&](QCModuleState& s) {
        s.f_client_id = clientID;
        s.f_client_secret = clientSecret;
    });
    return 0;
}

unsigned setClientCredentials(const QString& clientID, const QString& clientSecret) {
    return setClientCredentialsWithID(0, clientID, clientSecret);
}

void clearConnectInfo() {
    updateState([](QCModuleState& s) {
        // These two URLs are copied out first because the reset below wipes them. The client
        // credentials are not kept, so they must be set again before the next Basic header.
        const QString localeURL = s.f_region_locale_qcloud_url, regionURL = s.f_region_url;
        s = QCModuleState();
        s.f_region_locale_qcloud_url = localeURL;
        s.f_region_url = regionURL;
    });
}

QString getNotifyUrl() {
    return state().f_region_notify_url;
}

QString GetLangCode() {
    const QStringList languages = QLocale().uiLanguages();
    if (languages.isEmpty()) return QString("");
    // Keeps the language part of a tag: "ja-JP" gives "ja".
    return languages.first().left(2);
}

QString getCloudCountryInfo() {
    const QString path = QString::fromStdString(qv::paths::preferencesDir()) + QLatin1Char('/') +
                         QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuQCloudInfo.plist");
    const QVariant country = qv::plist::readPlist(path).toMap().value(QStringLiteral("CountryInfo"));
    // "JP" stands in when the entry is missing or not text. An empty text is returned as it is.
    return country.typeId() == QMetaType::QString ? country.toString() : QStringLiteral("JP");
}

// The result is a code in text form. "US" or "us" gives "5" and "EU" gives "8"; other countries,
// including the "JP" fallback, give "2".
QString getDefaultFileNameDateFormat() {
    const QString country = getCloudCountryInfo();
    if (country.compare(QLatin1String("US"), Qt::CaseInsensitive) == 0) return QStringLiteral("5");
    if (country.compare(QLatin1String("EU"), Qt::CaseInsensitive) == 0) return QStringLiteral("8");
    return QStringLiteral("2");
}
