#pragma once

// The usage-statistics side the home application hands its records to: statistics rows appended to
// one CSV file per kind of change, and usage events for the usage-log intake. Both are kept only
// while the user allows information gathering. The intake itself is not part of this program: events
// go to the sink the application installs (none by default, so they are dropped).

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {

class QVInfoGatherForDazuChange {
public:
    virtual ~QVInfoGatherForDazuChange();

    // The shared object; none until one is installed (the application installs a CSV writer).
    static std::shared_ptr<QVInfoGatherForDazuChange> shareInstance();
    static void setShareInstance(std::shared_ptr<QVInfoGatherForDazuChange> instance);

    virtual void writeGatherInfo(const std::optional<QVariantMap>& row) = 0;
    virtual void sendDataDogLog(const QVariantMap& event) = 0;
    // The cloud account name, none without one.
    virtual std::optional<QString> getAccountName() const = 0;

    // The SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal digits; "" stays "".
    static QString hmacSha256Encrypt(const QString& text);
};

// Statistics rows in "Info_<change>_Mac___<version>.csv" under <application support>/Quelt/Quvindra/Info.
class QVInfoGatherCSVWriter : public QVInfoGatherForDazuChange {
public:
    struct Config {
        QString folder; // default: <application support>/Quelt/Quvindra/Info
        QString appName = QStringLiteral("Quvindra Zove");
        QString appVersion; // default: the application's version
        // Whether the user allows information gathering (default: no).
        std::function<bool()> isAllowed;
        // Where usage events go once allowed (default: nowhere).
        std::function<void(const QVariantMap&)> eventSink;
        std::function<std::optional<QString>()> accountName;
        std::function<QDateTime()> now;
    };
    QVInfoGatherCSVWriter();
    explicit QVInfoGatherCSVWriter(Config config);

    void writeGatherInfo(const std::optional<QVariantMap>& row) override;
    void sendDataDogLog(const QVariantMap& event) override;
    std::optional<QString> getAccountName() const override;

    // The file a row of the change type and version goes to; none for another change type.
    std::optional<QString> filePath(qint64 changeType, const QString& version) const;
    static constexpr qint64 kMaxFileSize = 0x1FF830;

private:
    Config config_;
};

// What the profile side adds to a usage event: the event name, the hashed serial number of the first
// scanner and the hashed account name.
class QVProfileCommon {
public:
    static void sendProfileDatalog(const QString& eventName, const QVariantMap& currentDict);
    // The first scanner's serial number (default: the first of the home settings' "Devices").
    static std::function<std::optional<QString>()>& firstScannerSerial();
};

} // namespace qv::dazu
