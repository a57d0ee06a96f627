#pragma once

// The send record of one hand-over from the home application to a viewer or editor, and the
// application records that name the two programs. Both travel as one keyed archive.

#include "QVHExchangeData/QVHContentInfo.h"

#include <functional>

class QVHAppInfo;
class QVHSendInfo;
using QVHAppInfoRef = std::shared_ptr<QVHAppInfo>;
using QVHSendInfoRef = std::shared_ptr<QVHSendInfo>;

class QVH_EXPORT QVHAppInfo {
public:
    static constexpr const char* kBundleIdentifier = "BundleIdentifier";
    static constexpr const char* kBundleURL = "BundleURL";
    static constexpr const char* kArchiveType = "QVHAppInfo";

    QVHAppInfo(std::optional<QString> bundleIdentifier, QUrl bundleURL);
    virtual ~QVHAppInfo();

    // The location is the one the running process knows for the identifier, absent when none.
    static QVHAppInfoRef withBundleIdentifier(const QString& bundleIdentifier);
    // The identifier is read from the program found at the location, absent when none is there.
    static QVHAppInfoRef withBundleURL(const QUrl& bundleURL);

    virtual const std::optional<QString>& bundleIdentifier() const { return bundleIdentifier_; }
    virtual void setBundleIdentifier(std::optional<QString> value) { bundleIdentifier_ = std::move(value); }
    virtual const QUrl& bundleURL() const { return bundleURL_; }
    virtual void setBundleURL(QUrl value) { bundleURL_ = std::move(value); }

    virtual QVariantMap encodeWithCoder() const;
    // Never refused: values of another kind stay absent.
    static QVHAppInfoRef initWithCoder(QVHKeyedUnarchiver& coder, const QVariantMap& archived);
    QByteArray archivedData() const;

    bool operator==(const QVHAppInfo& other) const;

    // Which programs the running process knows. The default knows only the running program itself
    // (its executable and the identifier set with setMainBundleIdentifier); the launch layer
    // installs its registry here.
    struct BundleResolver {
        std::function<QUrl(const QString& identifier)> urlForIdentifier;
        std::function<std::optional<QString>(const QUrl& url)> identifierForURL;
    };
    static void setBundleResolver(BundleResolver resolver);
    static void setMainBundleIdentifier(std::optional<QString> identifier);
    static std::optional<QString> mainBundleIdentifier();
    static QUrl mainBundleURL();

private:
    std::optional<QString> bundleIdentifier_;
    QUrl bundleURL_;
};

class QVH_EXPORT QVHSendInfo {
public:
    static constexpr const char* Name_ResultsFolder = "Results";
    static constexpr const char* kFrom = "From";
    static constexpr const char* kTo = "To";
    static constexpr const char* kSendInfoID = "SendInfoID";
    static constexpr const char* kContents = "Contents";
    static constexpr const char* kTempSaveFolder = "TempSaveFolder";
    static constexpr const char* kTempResultsFolder = "TempResultsFolder";
    static constexpr const char* kArchiveType = "QVHSendInfo";
    // Descriptor type of the archive in the open-documents event: 'tdta'.
    static constexpr quint32 typeAEExchangeData = 0x74647461;

    // The temporary save folder is stored as a folder URL of the given path; without a results
    // folder it gets tempSaveFolder/"Results".
    QVHSendInfo(QVHAppInfoRef from, QVHAppInfoRef to, QString sendInfoID,
                std::vector<QVHContentInfoRef> contents, const QUrl& tempSaveFolder,
                const QUrl& tempResultsFolder = QUrl());
    virtual ~QVHSendInfo();

    static QVHSendInfoRef make(QVHAppInfoRef from, QVHAppInfoRef to, QString sendInfoID,
                               std::vector<QVHContentInfoRef> contents, const QUrl& tempSaveFolder,
                               const QUrl& tempResultsFolder = QUrl());

    virtual const QVHAppInfoRef& from() const { return from_; }
    virtual void setFrom(QVHAppInfoRef value) { from_ = std::move(value); }
    virtual const QVHAppInfoRef& to() const { return to_; }
    virtual void setTo(QVHAppInfoRef value) { to_ = std::move(value); }
    virtual const QString& sendInfoID() const { return sendInfoID_; }
    virtual void setSendInfoID(QString value) { sendInfoID_ = std::move(value); }
    virtual const std::vector<QVHContentInfoRef>& contents() const { return contents_; }
    virtual void setContents(std::vector<QVHContentInfoRef> value) { contents_ = std::move(value); }
    virtual const QUrl& tempSaveFolder() const { return tempSaveFolder_; }
    // Also moves the results folder to the new folder's "Results".
    virtual void setTempSaveFolder(QUrl value);
    virtual const QUrl& tempResultsFolder() const { return tempResultsFolder_; }
    virtual void setTempResultsFolder(QUrl value) { tempResultsFolder_ = std::move(value); }
    virtual QUrl tempResultContentURL() const;

    // A new unique string on every call.
    static QString defaultSendInfoID();
    // The running program; made once, settable.
    static QVHAppInfoRef defaultFrom();
    static void setDefaultFrom(QVHAppInfoRef from);

    // Points every content's temporary save folder at this record's.
    void updateContentInfo();

    virtual QVariantMap encodeWithCoder() const;
    // Null when a required value is missing or of another kind.
    static QVHSendInfoRef initWithCoder(QVHKeyedUnarchiver& coder, const QVariantMap& archived);
    QByteArray archivedData() const;
    // Null for bytes that are no send-record archive, or that name a type outside the framework's.
    static QVHSendInfoRef unarchive(const QByteArray& data);

    // The receiver's result record from tempResultContentURL. Null when it cannot be read, or when
    // one of its files lies neither inside the temporary save folder nor is one of the handed-out
    // files (symbolic links are followed before the test).
    QVHContentInfoRef readResultContent() const;
    bool isAcceptableResultFile(const QUrl& fileURL) const;

private:
    QVHAppInfoRef from_;
    QVHAppInfoRef to_;
    QString sendInfoID_;
    std::vector<QVHContentInfoRef> contents_;
    QUrl tempSaveFolder_;
    QUrl tempResultsFolder_;
};
