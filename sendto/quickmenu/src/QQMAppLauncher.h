#pragma once

// Turns the choice of an entry into the hand-over to the registration engine: checks that the
// entry can take the scanned files, builds the launch dictionary from the scan result and the
// entry, and posts it as "QMDoExtApp".

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class QQMQVInfo;

namespace qv::quickmenu {

class QQMFiles;

extern QString g_urlResultFile;
extern int g_isUseAI;

class QQMAppLauncher {
public:
    void setFileURLs(QQMFiles* files) { qmFiles = files; }

    // 0 after a hand-over, else a message code (shown here, see showErrMsg) or 18/19/-1/33.
    int doButtonAction(const QVariantMap& entry);
    // The checks alone.
    int checkAppWithAppNumber(const QVariantMap& entry);
    int callAppWithAppNumber(const QVariantMap& entry);

    // 0, 1 (a PDF-only application and JPEG files of the kind) or 2 (JPEG-only and PDF files).
    static int isFormatSupport(int kind, int format, int hasJpg, int hasPdf);
    // The kinds present in the scan, by name, joined by "、"; empty when none.
    static QString docTypeString();
    static bool isRegisterToDazu(const QQMQVInfo& info);

    // The launch dictionary, or empty when it cannot be built.
    QVariantMap AppDictionary(const QVariantMap& scanResult, const QVariantMap& entry);
    // 0 posted, or 10.
    int LauchApplicationConnect(const QString& scanResultPath, const QVariantMap& entry);

private:
    int checks(const QVariantMap& entry, const QQMQVInfo& info);
    // The scan result's "FILES" and "SDKScanSettingsPath" must name files below the accepted
    // folders; false when one does not.
    bool startPathsAccepted(const QVariantMap& scanResult) const;

    QQMFiles* qmFiles = nullptr;
};

// The entry's description, or null.
QSharedPointer<QQMQVInfo> entryInfo(const QVariantMap& entry);

} // namespace qv::quickmenu
