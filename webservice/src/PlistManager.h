#pragma once

// The scan settings handed to the scan daemon for a web page's scan, and the reader of the result
// file the daemon opens the service with.

#include "Records.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qv::websdk {

class PlistManager {
public:
    static QVariantMap defaultPlistData();
    static std::optional<qint64> getScanningDefaultValue(const QString& key);
    static qint64 getLegalScanningSideValue(std::optional<qint64> value);
    static qint64 getLegalContinueScanValue(std::optional<qint64> value);
    static qint64 getLegalSearchableLangValue(std::optional<qint64> value);
    // The settings file's full path (its folder made sure to exist); throws SdkError.
    static QString getPlistExportFullPath();
    static QV_SDK_RETURN_VALUE writeContentToPlist(const QString& sessionId, const ScanProperty& property);
    // The scanned files' paths of a result file; throws SdkError PlistLoadFailed.
    static QStringList getScanFileInfo(const QString& filepath);
};

} // namespace qv::websdk
