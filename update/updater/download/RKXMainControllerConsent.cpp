// The licence agreement step's controller side: its start, the download of each agreement into the
// temporary folder, the web agreement's address from the country information, the pages the
// windows ask for, and the privacy policy's page.

#include "RKXConnectController.h"
#include "RKXConnectHttpsController.h"
#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "update/common/RKXCommon.h"

#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Leads the user through the licence agreements of the updates, as a downloaded text or as a web
// page whose address depends on the country. For a web agreement, getLicenseDocumentURL fetches
// the country information, countryInfoFinished checks it and calls the stored continuation,
// setCountryFlags derives the flags, and only then can eulaUrlFor build the address. Results
// travel through shared members such as _downloadCountryInfoResult, _dicUserInfo and
// _localFilePath, so the order of these calls matters. A failed agreement or country download
// shows an alert and ends the application, whereas a privacy policy problem just leaves its
// address unset.
const QString kTitle = QStringLiteral("ALERT_TITLE");
const QString kOk = QStringLiteral("ALERT_OK_BUTTON");

// QUrl accepts relative text as valid, so "licence.txt" passes isValid but fails here for lack of
// a scheme; a local file address with no host fails too.
bool isAddress(const QUrl& url) {
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

} // namespace

// Starts at most one agreement: the first update in the list that has one, after which the
// function returns. A non-null apiResultKey wins over a license text. The tests are for null, not
// empty, so an empty but non-null license still goes to downloadConsent and fails there.
void RKXMainController::showConsentWnd(const RKXUpdateList& items) {
    if (setUpdateDetailToConsentWnds) setUpdateDetailToConsentWnds(items);
    for (const auto& item : items) {
        if (!item->isUpdate) continue;
        if (!item->apiResultKey.isNull()) {
            if (showBlankConsentHtmlWnd) showBlankConsentHtmlWnd();
            // The answer can arrive after the controller has gone, so the callback checks this
            // token before it touches any member. The item is captured by value as a shared
            // pointer and stays alive until then.
            const std::weak_ptr<int> alive = lifetime_;
            getLicenseDocumentURL([this, alive, item](bool ok) {
                if (alive.expired()) return;
                // getDownloadCountryInfo has already shown the alert for this failure, so ending
                // the application is all that remains.
                if (!ok) {
                    terminateApp();
                    return;
                }
                // The flags have to be set first, because eulaUrlFor reads them to build the
                // address.
                setCountryFlags();
                downloadConsentHtml(eulaUrlFor(*item));
            });
            return;
        }
        if (!item->license.isNull()) {
            if (showBlankConsentWnd) showBlankConsentWnd();
            downloadConsent(item->license);
            return;
        }
    }
}

// Returning normally means only that the transfer started or that a failure was already handled;
// the text itself arrives later.
void RKXMainController::downloadConsent(const QString& address) {
    _numDownloadType = 1;
    auto fail = [&](const QString& message) {
        RKX_ULOG(RKX_LOG_ERROR, message);
        showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        terminateApp();
    };
    const QUrl url(address);
    if (!isAddress(url)) {
        fail(QStringLiteral("Error:RKXMainController::downloadConsent: The URL format is error."));
        return;
    }
    // The same connection object also carries packages, so the package mode is switched off before
    // a text document is requested.
    _RKXConnectController->setIsDownloadInstaller(false);
    // The connection names the file from the address's last component alone, next free name.
    _localFilePath = _RKXConnectController->createLocalSavePathWithSuffix(url);
    if (_RKXConnectController->beginDownload(url, _localFilePath) != 0)
        fail(QStringLiteral("Error:RKXMainController::downloadConsent: Failed to download consent."));
}

// Only chooses a name and stores it in _localFilePath; the folder is created here, the file is
// not.
void RKXMainController::createLocalSavePathForHtmllicense(const QString& address) {
    QString name = QUrl(address).fileName();
    // Only the last component names the file: no folder of the address reaches the path.
    name.replace(u'/', u'_');
    // An address ending in "/" has no last component, and "." or ".." would name a folder, so
    // these get a fixed name.
    if (name.isEmpty() || name == u"." || name == u"..") name = QStringLiteral("license.html");
    const QString folder = RKXUpdaterPaths::temporaryFolder();
    QDir().mkpath(folder);
    // The folder is joined to the name with no separator, so it must already end in "/".
    QString candidate = folder + name;
    if (QFileInfo::exists(candidate)) {
        // The counter goes before the last extension: if eula.html exists, eula_1.html is tried,
        // then eula_2.html. A name whose only dot comes first, such as .html, counts as having no
        // extension and becomes .html_1.
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString base = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        for (int k = 1; QFileInfo::exists(candidate); ++k)
            candidate = folder + base + u'_' + QString::number(k) + extension;
    }
    _localFilePath = candidate;
}

void RKXMainController::downloadConsentHtml(const QString& address) {
    auto fail = [&](const QString& message) {
        RKX_ULOG(RKX_LOG_ERROR, message);
        showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        terminateApp();
    };
    // Checked before the path is made, since an empty address would otherwise be given the
    // fallback file name.
    if (address.isEmpty()) {
        fail(QStringLiteral(
            "Error:RKXMainController::downloadConsentHtml: The licenseURL is nil or length = 0."));
        return;
    }
    createLocalSavePathForHtmllicense(address);
    _numDownloadType = 8;
    const QUrl url(address);
    if (!isAddress(url)) {
        fail(QStringLiteral("Error:RKXMainController::downloadConsentHtml: The URL format is error."));
        return;
    }
    if (_RKXConnectHttpsController->beginDownloadForUpdateXML(url, _localFilePath) != 0)
        fail(
            QStringLiteral("Error:RKXMainController::downloadConsentHtml: Failed to download html consent."));
}

// Meaningful only once getDownloadCountryInfo has stored the base address and setCountryFlags has
// set both flags.
QString RKXMainController::eulaUrlFor(const RKXUpdateDetail& item) const {
    return RKXCommon::getEulaUrlPath(_eulaBaseUrl, item.bundleID, _bCountryCodeSupportCould, item.version,
                                     _bZavarUruvSupportCould);
}

void RKXMainController::showConsentHtmlWndOrConsentWndAgain(const QVariantMap& request) {
    const RKXUpdateList group = request.value(QStringLiteral("ConsentGroup")).value<RKXUpdateList>();
    const int index = request.value(QStringLiteral("ConsentIndex")).toInt();
    // A request without its keys gives index 0 and an empty group, so it is refused here as well.
    if (index < 0 || index >= int(group.size())) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::showConsentHtmlWndOrConsentWndAgain: numindex is error."));
        return;
    }
    const std::shared_ptr<RKXUpdateDetail> item = group[size_t(index)];
    if (item->apiResultKey.isNull()) {
        if (showBlankConsentWnd) showBlankConsentWnd();
        if (showConsentPage) showConsentPage(false, index);
        return;
    }
    if (showBlankConsentHtmlWnd) showBlankConsentHtmlWnd();
    // The address is written into the shared item, so every holder of that item sees it before the
    // page is shown.
    auto show = [this, item, index] {
        item->license = eulaUrlFor(*item);
        if (showConsentPage) showConsentPage(true, index);
    };
    // Country information that is already held is used again, along with the flags already set,
    // and the page is shown without a new download.
    if (_dicUserInfo) {
        show();
        return;
    }
    const std::weak_ptr<int> alive = lifetime_;
    getLicenseDocumentURL([this, alive, show](bool ok) {
        if (alive.expired()) return;
        if (!ok) {
            terminateApp();
            return;
        }
        setCountryFlags();
        show();
    });
}

// ---- the country information ----------------------------------------------------------------------

void RKXMainController::getLicenseDocumentURL(std::function<void(bool)> then) {
    // Stored before the fetch begins, because a fetch that cannot start calls it before this
    // function returns. There is one slot, so a second request made before the answer replaces the
    // first continuation.
    countryInfoDone_ = std::move(then);
    _downloadCountryInfoResult = 0;
    _bdownloadCountryInfoFinished = false;
    _bGetDownloadCountryInfoOver = false;
    downloadCountryInfo();
    // A fetch that could not start has ended already; otherwise the connection's answer ends it.
    if (_bdownloadCountryInfoFinished) countryInfoFinished();
}

// Reports through members instead of a return value: result 1 for no address, 2 for a malformed
// one, 3 for a transfer that did not start. When the transfer does start, the finished flag stays
// false and the caller waits.
void RKXMainController::downloadCountryInfo() {
    _numDownloadType = 9;
    if (_countryInfoDownloadUrl.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::downloadCountryInfo: Getting URL failed."));
        _downloadCountryInfoResult = 1;
        _bdownloadCountryInfoFinished = true;
        return;
    }
    createLocalSavePath(_countryInfoDownloadUrl);
    const QUrl url(_countryInfoDownloadUrl);
    if (!isAddress(url)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::downloadCountryInfo: The URL format is error."));
        _downloadCountryInfoResult = 2;
        _bdownloadCountryInfoFinished = true;
        return;
    }
    if (_RKXConnectHttpsController->beginDownloadForUpdateXML(url, _localFilePath) != 0) {
        _downloadCountryInfoResult = 3;
        _bdownloadCountryInfoFinished = true;
    }
}

void RKXMainController::countryInfoFinished() {
    _bdownloadCountryInfoFinished = true;
    // Taken out of the member before it is called, so a continuation that requests the information
    // again can store a new one without it being wiped afterwards. The explicit null is needed
    // because a moved-from std::function has no guaranteed state.
    std::function<void(bool)> then = std::move(countryInfoDone_);
    countryInfoDone_ = nullptr;
    // Runs before the continuation, which relies on the base address and country list stored here.
    const bool ok = getDownloadCountryInfo();
    if (then) then(ok);
}

// Turns the numeric result into a log text and an alert, and message doubles as the failure mark.
// Result 5, for instance, selects MSG_ERR_PROXYFAILED, shows it and returns false, on which the
// callbacks end the application.
bool RKXMainController::getDownloadCountryInfo() {
    _bGetDownloadCountryInfoSuc = true;
    const char* log = nullptr;
    const char* message = nullptr;
    switch (_downloadCountryInfoResult) {
    case 1:
    case 2:
        log = "Failed to get countryInfo url or url format is not right.";
        message = "MSG_ERR_GETUPDATEURLFAILED";
        break;
    case 3:
        log = "Failed to download country info.Download countryInfo parameter is error.";
        message = "MSG_ERR_DOWNLOADFAILED";
        break;
    case 4:
        log = "Failed to download country info.Web connet is err.";
        message = "MSG_ERR_CONNECTFAILED";
        break;
    case 5:
        log = "Failed to download country info.proxy err.";
        message = "MSG_ERR_PROXYFAILED";
        break;
    case 6:
        log = "Failed to download country info.download file failed.";
        message = "MSG_ERR_DOWNLOADFAILED";
        break;
    default:
        // Result 0 lands here: the download raised no error, so what remains is whether it
        // produced usable information.
        if (!_dicUserInfo) {
            log = "Failed to analyze update XML file.info is empty.";
            message = "MSG_ERR_ANALYZEDOWNLOADINFOFAILED";
        } else if (!_dicUserInfo->eulaUrl || _dicUserInfo->eulaUrl->isEmpty()) {
            log = "Failed to analyze update XML file.base url is empty.";
            message = "MSG_ERR_ANALYZEDOWNLOADINFOFAILED";
        } else {
            // Both values are replaced only after all checks pass, so a failed attempt keeps those
            // from an earlier success.
            _eulaBaseUrl = *_dicUserInfo->eulaUrl;
            _arrCountryInfo = _dicUserInfo->countries;
        }
        break;
    }
    if (message) {
        _bGetDownloadCountryInfoSuc = false;
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getDownloadCountryInfo: ") + QLatin1String(log));
        showAlert(kTitle, kOk, QString::fromLatin1(message));
    }
    _bGetDownloadCountryInfoOver = true;
    return _bGetDownloadCountryInfoSuc;
}

// Needs the country list from getDownloadCountryInfo. The code is also kept in _strCountryCode,
// which getPrivacyPolicyURL uses later to pick a page.
void RKXMainController::setCountryFlags() {
    const QString code = currentCountryCode ? currentCountryCode() : RKXCommon::countryCodeByQCloudInfo();
    _bCountryCodeSupportCould = RKXCommon::isCloudSupportCountryCode(code, _arrCountryInfo);
    _bZavarUruvSupportCould = RKXCommon::isZavarUruvSupportCountryCode(code, _arrCountryInfo);
    _strCountryCode = code;
    if (setCountryCodeSupportCouldToConsentWnds)
        setCountryCodeSupportCouldToConsentWnds(_bCountryCodeSupportCould);
}

// ---- the privacy policy ---------------------------------------------------------------------------

void RKXMainController::anaPrivacyPolicyXml() {
    const QString path = !_privacyPolicyDocumentPath.isEmpty()
                             ? _privacyPolicyDocumentPath
                             : QString::fromStdString(qv::paths::resourceDir("RKXUpdater")) +
                                   QStringLiteral("/PrivacyPolicyURL.xml");
    // A missing document leaves any list loaded earlier untouched, whereas one that cannot be
    // parsed or is empty clears it further down.
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::anaPrivacyPolicyXml: PrivacyPolicyURL.xml does not exist."));
        return;
    }
    RKXPrivacyPolicyXMLParser parser;
    std::optional<RKXPrivacyPolicyList> list = parser.parseXMLFileAtPath(path);
    if (list && !list->empty()) {
        _arrPrivacyPolicyInfo = std::move(list);
    } else {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::anaPrivacyPolicyXml: Failed to analyze XML file."));
        _arrPrivacyPolicyInfo.reset();
    }
}

// Joins a page path, chosen by country and language, to the base address carried by the home
// package's update entry. It needs the list from anaPrivacyPolicyXml; if any part is missing it
// returns and the stored address stays as it was.
void RKXMainController::getPrivacyPolicyURL() {
    if (!_arrPrivacyPolicyInfo) return;
    const QString page = RKXPrivacyPolicyXMLParser::pagePath(*_arrPrivacyPolicyInfo, _strCountryCode,
                                                             RKXCommon::getLocalLanguageForURL());
    if (page.isEmpty()) return;
    QString base;
    // The first matching entry decides, even if its address is empty; later entries are not tried.
    for (const auto& item : _updateDetail)
        if (item->bundleID == RKXHomeBundleID()) {
            base = item->privacyUrl;
            break;
        }
    if (base.isEmpty()) return;
    QString path = page;
    // Leading slashes go so that exactly one separates the parts: a base ending in docs or docs/
    // with the page /ja/policy.html gives docs/ja/policy.html both times.
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    const QString address = base.endsWith(u'/') ? base + path : base + u'/' + path;
    const QUrl url(address);
    // The policy opens in the browser: only a web address is taken.
    if (isAddress(url) && (url.scheme() == u"https" || url.scheme() == u"http")) _uPrivacyPolicyInfoURL = url;
}

void RKXMainController::showPrivacyPolicyWnd(const QVariantMap& request) {
    // Worked out on first use and then kept; while it is still empty, each showing tries again.
    // The window opens even without an address, so its handler has to accept an empty one.
    if (_uPrivacyPolicyInfoURL.isEmpty()) getPrivacyPolicyURL();
    if (showPrivacyPolicyWindow)
        showPrivacyPolicyWindow(_uPrivacyPolicyInfoURL, request.value(QStringLiteral("ConsentIndex")).toInt(),
                                request.value(QStringLiteral("ConsentGroup")).value<RKXUpdateList>(),
                                request.value(QStringLiteral("AllUpdateDetail")).value<RKXUpdateList>());
}
