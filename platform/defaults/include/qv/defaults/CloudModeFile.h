#pragma once

// The suite's cloud-mode file: whether scanning runs in local mode (0) or cloud mode (1) under
// "qCloudMode", and whether the selected scanner is ready for cloud mode (1) under "qCloudReady".
// Every program of the suite reads and writes it through this class: one defaults domain
// (<suite prefix>.QuvindraCloudMode in the preferences folder), so each change is one locked
// read-modify-write that keeps the other key and any other entry. A writer waits at most two
// seconds for another program's write, then fails; a program that dies holds no lock.

#include "qv/defaults/Defaults.h"

#include <QString>

#include <optional>

#define QV_CLOUDMODE_EXPORT __attribute__((visibility("default")))

namespace qv {

class QV_CLOUDMODE_EXPORT CloudModeFile {
public:
    static constexpr int kLockTimeoutMs = 2000;
    static QString domainName();

    CloudModeFile();

    QString filePath() const;
    bool exists() const;
    // Creates the file unless it holds the keys already: "qCloudMode" = `mode` and, with
    // `withReady`, "qCloudReady" = 0. A key another program wrote first keeps its value.
    bool create(qint64 mode, bool withReady = true);

    // The stored integers; nullopt when the file lacks the key or holds another type.
    std::optional<qint64> mode() const;
    std::optional<qint64> ready() const;

    // Writes one key, creating a missing file in local mode first.
    bool setMode(qint64 mode);
    bool setReady(bool ready);
    // Cloud mode (exactly 1) becomes local mode, with "qCloudReady" 0 when `resetReady`; any other
    // stored mode is left as it is. Checked and written in one locked step.
    bool resetToLocalIfCloud(bool resetReady);

    QString lastError() const { return m_defaults.lastError(); }

private:
    std::optional<qint64> integer(const QString& key) const;
    Defaults m_defaults;
};

} // namespace qv
