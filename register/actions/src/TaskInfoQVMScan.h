#pragma once

// A content handed over by the older scan manager ("MANAGERSCAN"): the request record with its one
// action record, the keywords of the recognition results attached to its pages gathered into one
// text. The page records are those of the scan daemon's scans.

#include "TaskInfoScan.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace qv::reg {

// Splits a keyword text into its keywords: blanks, semicolons, control characters (and commas
// when allowed) separate them; "..." and [...] enclose one, a doubled mark standing for itself.
// None only when the text cannot be walked.
std::optional<QStringList> parseToArray(const QString& text, bool bAllowComma);
// The first `characters` user-perceived characters of a text (a character of several code points
// counts once).
QString substringTo(const QString& text, int characters);

class ActionInfo_QVMSCAN {
public:
    ActionInfo_QVMSCAN();
    int64_t _contentType = 0;
    int64_t _scanFormat = 0;
    QString _markOCR;
    int64_t _dpi = 0;
    std::optional<QString> _workingPath;
    std::optional<int64_t> _isLastContent;
    int64_t _sendContentCount = 0;
    std::optional<QString> _profileSetting;
    std::optional<int64_t> _ospreyMode;
    std::optional<ScanDataList> _scanData;
    QString _contentID;
};
using ActionInfoQVMScanPtr = std::shared_ptr<ActionInfo_QVMSCAN>;

class TaskInfo_QVMSCAN {
public:
    explicit TaskInfo_QVMSCAN(const QVariantMap& data);
    int64_t _contentType = 0;
    int64_t _scanFormat = 0;
    QString _markOCR;
    int64_t _dpi = 0;
    std::optional<QString> _workingPath;
    std::optional<int64_t> _isLastContent;
    int64_t _sendContentCount = 0;
    std::optional<QString> _profileSetting;
    std::optional<int64_t> _ospreyMode;
    ScanDataList _scanDataArray;
    std::vector<ActionInfoQVMScanPtr> _actionInfoList;
};

} // namespace qv::reg

Q_DECLARE_METATYPE(std::shared_ptr<qv::reg::TaskInfo_QVMSCAN>)
