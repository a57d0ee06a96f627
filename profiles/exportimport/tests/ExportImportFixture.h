#pragma once

// Export and import over fake answers: the windows' state (common settings with their application
// lists, the profiles), the OCR language module, the merge of application settings, the clock and
// the preferences. The home, work and application-settings folders are the test program's own.

#include "qv/profiles/exportimport/ProfileExportImport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <memory>
#include <set>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qv::profiles::exportimport::testing {

// A profile id as the suite makes them.
QString newID();
// A profile with one configuration per document type 1 to 4.
QVProfile profileNamed(const QString& name, qint64 docType = 1);

// Output and exit status of a tool run without a shell.
struct ToolRun {
    int status = -1;
    QByteArray out;
};
ToolRun runTool(const QString& program, const QStringList& arguments, const QString& workingDir = {});

// One entry of an archive a test writes with libzip: name bytes as given, data stored uncompressed.
struct RawEntry {
    QByteArray name;
    QByteArray data;
    bool symlink = false;
};
void writeRawArchive(const QString& path, const QList<RawEntry>& entries);

// Log lines at error level since the sink was installed.
QStringList errorLines();
void clearLogLines();

class ExportImportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    NSProfileMethods& engine();
    ProfileExportImport& methods();
    // The state's "ProfileCommon" slice as the environment gives it.
    QVariantMap stateSlice() const;

    QString home() const { return QDir::homePath(); }
    QString workBase() const { return home() + QStringLiteral("/work"); }
    QString settingsRoot();
    // Files below the home folder, outside the work folder, as relative paths.
    QStringList filesOutsideWork() const;
    QStringList workEntries() const {
        return QDir(workBase()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Fake answers, read when the objects are made.
    QVComSetting common;
    QList<QVProfile> stateProfiles;
    bool haveState = true;
    QVariantMap extSettings; // bundle id -> settings
    std::set<int> languages{1, 2, 10, 12};
    bool showAI = true;
    QString region = QStringLiteral("US");
    QString firmware = QStringLiteral("0R10");
    QVariant profileVersion;
    std::optional<QString> syncFolder;
    std::optional<QVariantMap> cloudInfo;
    bool actionPicker = false;
    QStringList knownPrograms;
    // Applications the desktop lists, by location.
    QStringList installedApps{QStringLiteral("/opt/ext"), QStringLiteral("/opt/custom")};
    // The merge: the profile as given with "Merged" = device type, unless unset.
    std::function<std::optional<QVariantMap>(const QVariantMap&, const QVariantMap&, qint64, qint64, bool)>
        merge;
    std::function<std::optional<QVariantMap>(const QVariantMap&, const QVariantMap&, const QString&, qint64)>
        createDefault;
    std::function<qint64()> dateRegion = [] { return qint64(0); };

private:
    std::unique_ptr<NSProfileMethods> m_engine;
    std::unique_ptr<ProfileExportImport> m_methods;
};

} // namespace qv::profiles::exportimport::testing
