/*
 * Builds the objects under test over fake answers and provides the tools the tests share: captured
 * error lines, sample profiles, tool runs and hand-made zip archives. The engine and the
 * export/import object are created at first use and kept until the test ends, the second on top of
 * the first. Their environments hold callbacks that read the fixture's members when called, so a
 * test can change an answer between two calls without rebuilding anything. SetUp fills the default
 * answers, and TearDown releases the objects in reverse order.
 */
#include "ExportImportFixture.h"

#include "QVLog/QVLog.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QUuid>

#include <sys/stat.h>
#include <zip.h>

namespace qv::profiles::exportimport::testing {

namespace {
// Guards g_errors, which the log sink writes and the two functions below read and clear.
QMutex g_logMutex;
QStringList g_errors;
void sink(int level, const char* text) {
    // Lines of other levels are dropped, so a test sees errors alone.
    if (level != QVLOG_LEVEL_ERROR) return;
    QMutexLocker lock(&g_logMutex);
    g_errors.append(QString::fromUtf8(text));
}
} // namespace

QStringList errorLines() {
    // The copy for the caller is made while the lock is still held.
    QMutexLocker lock(&g_logMutex);
    return g_errors;
}
void clearLogLines() {
    QMutexLocker lock(&g_logMutex);
    g_errors.clear();
}

QString newID() {
    // A UUID without braces has 36 characters; taking out its 4 hyphens leaves 32 hexadecimal
    // digits, in upper case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-').toUpper();
}

QVProfile profileNamed(const QString& name, qint64 docType) {
    QVProfile p;
    p.ProfileID = newID();
    p.SettingName = name;
    p.ProfileIcon = QStringLiteral("001");
    p.DocType = docType;
    // Fills the list in order, so the configuration for document type t is at index t - 1, which
    // the tests rely on.
    for (qint64 t = 1; t <= 4; ++t) {
        QVConfig c;
        c.DocType = t;
        p.Configs.append(c);
    }
    p.SaveFolder = QDir::homePath() + QStringLiteral("/Documents");
    return p;
}

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& workingDir) {
    QProcess process;
    if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    ToolRun run;
    // Waits without a time limit. A program that cannot be started returns the initial values,
    // status -1 and no output.
    if (!process.waitForStarted(-1)) return run;
    // Ends the tool's standard input, so one that reads from it gets end of file and does not wait
    // forever.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    run.out = process.readAllStandardOutput();
    // A crash is reported as -1, the same as a failed start; standard error is not part of the
    // output.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Must return void because ASSERT macros return from the function they stand in. A failure ends
// the writing here but not the calling test.
void writeRawArchive(const QString& path, const QList<RawEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const RawEntry& e : entries) {
        // The archive owns a copy of the data (an empty entry needs none).
        char* copy = nullptr;
        if (!e.data.isEmpty()) {
            // Allocated with malloc because libzip releases the buffer with free when the last
            // argument of zip_source_buffer is 1. The data is read as late as zip_close, so it has
            // to stay alive until then.
            copy = static_cast<char*>(malloc(size_t(e.data.size())));
            memcpy(copy, e.data.constData(), size_t(e.data.size()));
        }
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(e.data.size()), copy ? 1 : 0);
        // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry, so the archive keeps
        // one entry for it.
        const zip_int64_t index =
            zip_file_add(archive, e.name.constData(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << e.name.constData();
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // A trailing slash in the name makes the entry a directory. For a symbolic link the
        // entry's data is the path it points to.
        const mode_t mode =
            e.symlink ? (S_IFLNK | 0777) : (e.name.endsWith('/') ? (S_IFDIR | 0755) : (S_IFREG | 0644));
        // Unix modes sit in the upper 16 bits of the external attributes: a regular file with 0644
        // is 0x81A4 and becomes 0x81A40000.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(mode) << 16);
    }
    // The file is written at this point, so errors in the data show up here and not when the
    // entries are added.
    ASSERT_EQ(zip_close(archive), 0);
}

void ExportImportTest::SetUp() {
    // The sink is installed before the clearing, so the list starts empty for this test.
    qv::log::setLogSink(&sink, true);
    clearLogLines();
    common.UserID = QStringLiteral("me");
    common.UserName = QStringLiteral("Ann");
    common.UserColor = 3;
    // Differs from UserColor so that a test can tell which of the two was used.
    common.AccountColor = 5;
    common.Folder.RootFolder = home() + QStringLiteral("/Root");
    // The result is wrapped under "ProfileData", and the device type goes into the explanation,
    // where a test can see that the merge ran and for which scanner.
    merge = [](const QVariantMap& profile, const QVariantMap&, qint64 deviceType, qint64, bool) {
        QVariantMap out = profile;
        out.insert(QStringLiteral("Explanation"), QStringLiteral("merged for %1").arg(deviceType));
        return std::optional<QVariantMap>(QVariantMap{{QStringLiteral("ProfileData"), out}});
    };
}

void ExportImportTest::TearDown() {
    qv::log::setLogSink(nullptr);
    // Released before the engine it was built on.
    m_methods.reset();
    m_engine.reset();
}

QString ExportImportTest::settingsRoot() {
    // Goes through methods(), so asking for the folder also creates both objects.
    return methods().env().appSettingsRoot();
}

QVariantMap ExportImportTest::stateSlice() const {
    QVariantList profiles;
    for (const QVProfile& p : stateProfiles)
        profiles.append(p.toDict());
    return {{QStringLiteral("Common"), common.toDict()}, {QStringLiteral("Profiles"), profiles}};
}

NSProfileMethods& ExportImportTest::engine() {
    if (!m_engine) {
        // Starts from the default environment; answers not replaced below keep their default
        // behaviour.
        rules::ProfileEnvironment env = rules::defaultEnvironment();
        // Clearing haveState makes the common settings unavailable, for the engine here and for
        // the export/import object in methods().
        env.commonData = [this] { return haveState ? std::optional<QVComSetting>(common) : std::nullopt; };
        env.extAppSettings = [this] { return extSettings; };
        env.isShowAIControl = [this] { return showAI; };
        env.regionCode = [this] { return region; };
        env.deviceFirmwareVersion = [this] { return firmware; };
        env.languageInfoWithID = [this](int id) -> std::optional<QVariantMap> {
            if (!languages.count(id)) return std::nullopt;
            return QVariantMap{{QStringLiteral("ID"), id}};
        };
        env.applicationAt = [this](const QString& location) -> std::optional<InstalledApplication> {
            if (!installedApps.contains(location)) return std::nullopt;
            return InstalledApplication{QFileInfo(location).fileName(), QString()};
        };
        env.syncFolder = [this](qint64) { return syncFolder; };
        // The test for an empty function lets a test simulate a failing merge by setting merge to
        // nullptr.
        env.mergeAppProfile = [this](const QVariantMap& p, const QVariantMap& s, qint64 t, qint64 ae,
                                     bool en) { return merge ? merge(p, s, t, ae, en) : std::nullopt; };
        env.dateFormatRegionCode = [this] { return dateRegion(); };
        env.localString = [](const QString& key) { return key; };
        env.homeDir = [] { return QDir::homePath(); };
        m_engine = std::make_unique<NSProfileMethods>(env);
    }
    return *m_engine;
}

ProfileExportImport& ExportImportTest::methods() {
    if (!m_methods) {
        ExportImportEnvironment env;
        env.commonState = [this] {
            return haveState ? std::optional<QVariantMap>(stateSlice()) : std::nullopt;
        };
        env.profileVersionSetting = [this] { return profileVersion; };
        env.dazuVersion = [] { return QStringLiteral("5.2.0"); };
        // A fixed clock keeps results that depend on the time the same in each run.
        env.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        env.workBase = [this] { return workBase(); };
        env.cloudInfo = [this] { return cloudInfo; };
        env.programKnown = [this](const QString& location) { return knownPrograms.contains(location); };
        env.actionPickerPresent = [this] { return actionPicker; };
        env.createDefaultProfile = [this](const QVariantMap& p, const QVariantMap& s, const QString& l,
                                          qint64 t) {
            return createDefault ? createDefault(p, s, l, t) : std::nullopt;
        };
        // Calling engine() here creates the engine first if no test has asked for it yet.
        m_methods = std::make_unique<ProfileExportImport>(engine(), env);
    }
    return *m_methods;
}

QStringList ExportImportTest::filesOutsideWork() const {
    QStringList out;
    // Hidden and system entries are included, so stray dot files and broken links show up as well.
    const QDir root(home());
    QDirIterator it(home(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        // Paths are relative to the home folder, so this drops the work folder and what lies below
        // it.
        if (!relative.startsWith(QStringLiteral("work"))) out.append(relative);
    }
    // The iterator gives no fixed order; sorting lets tests compare whole lists.
    out.sort();
    return out;
}

} // namespace qv::profiles::exportimport::testing
