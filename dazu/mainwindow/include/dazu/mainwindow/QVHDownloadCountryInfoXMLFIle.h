#pragma once

// Fetches the country information file from the maker's web server into the user's cache folder,
// once per run of the application: the start of the application removes the copy of the last run,
// and the first terms-of-use command of the run fetches a new one, which later commands reuse.
// Only a complete, successful reply is kept; the transfer runs asynchronously with a time-out.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qv::dazu {

// The setting (standard user defaults) with the web server's address, and its default.
inline constexpr char kCountryInfoHostSetting[] = "countryInfoHost";
inline constexpr char kCountryInfoHostDefault[] = "https://www.quelt.example";
inline constexpr char kCountryInfoPath[] = "/imaging/downloads/xml/mgr/CountryInfo.xml";
// The alert of a failed transfer.
inline constexpr char kCountryInfoNetworkErrorKey[] = "IDS_ERR_Cloud_CommonNetwork_196609";

class QVHDownloadCountryInfoXMLFIle : public QObject {
    Q_OBJECT
public:
    static constexpr char QueltEULACountryInfoFileName[] = "QueltEULACountryInfo.xml";
    static constexpr double TIMEOUT_TIME = 60.0;
    // The largest reply kept.
    static constexpr qint64 kMaxFileSize = 1 << 20;

    struct Hooks {
        // The time-out of a transfer that makes no progress, in milliseconds (default: 60 s).
        int transferTimeoutMs = int(TIMEOUT_TIME * 1000);
        // The alert of a failure (default: the alert presenter, one OK button).
        std::function<void(const QString& key)> showAlert;
    };
    static Hooks& hooks();
    static void resetHooks();

    explicit QVHDownloadCountryInfoXMLFIle(QObject* parent = nullptr);
    ~QVHDownloadCountryInfoXMLFIle() override;

    // The download address: the server of the setting with the file's path.
    static QUrl countryInfoURL();
    // The folder of the cached copy (in the suite's cache folder, 0700), made when missing; none
    // when it cannot be made or is not a folder of the user's own.
    static std::optional<QString> cacheFolder();

    // The path of the cached file, fetched first when none is cached; none when the folder cannot
    // be made, the transfer failed (then _isError is set and the failure shown) or another fetch
    // runs. Waits for the end of the transfer, serving events meanwhile.
    std::optional<QString> downLoadXMLFile();
    // The same without waiting: `done` gets the path, or none; a failure's alert follows it.
    void downLoadXMLFileAsync(std::function<void(std::optional<QString>)> done);
    // Marks the start-up instance (it shows no alert) and removes the cached file of an earlier run.
    void downLoadXMLFileForStart();
    // Whether a fetch runs in this process.
    static bool isDownloading();

    bool _isError = false;

private:
    void finish(const QString& failure);
    void onReadyRead();
    void showFailure();

    std::optional<QString> _downLoadPath;
    bool _bFinished = false;
    std::optional<QString> _strDownloadXMLFilePath;
    bool _isDownLoadFromDazuStart = false;
    QNetworkAccessManager* session_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QByteArray received_;
    bool tooLarge_ = false;
    std::function<void(std::optional<QString>)> done_;
    bool alertAfterWait_ = false;
    bool alertPending_ = false;
};

} // namespace qv::dazu
