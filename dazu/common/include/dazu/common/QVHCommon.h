#pragma once

// Class helpers shared by the home application's windows and controllers: files written by the
// suite's scanning software, names split into their parts, the language class of a text, dark mode,
// the older driver product's settings, operating-system facts from command-line tools, Wi-Fi names
// and the process ids of the suite's helper programs. No helper throws or shows anything; a failure
// gives the neutral answer (false, none, -1, 2 or "Unknown").

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace poppler {
class document;
}

namespace qv::dazu {

// A PDF file opened with the PDF reader; null when it cannot be read. The reader's global tables are
// made once for the process and kept: left to itself, the reader makes them again (about a millisecond)
// for every document it opens while no other is open.
std::unique_ptr<poppler::document> openPdfDocument(const std::string& path);

// The process's real group is the guest group.
bool isGuestUser();

class QVHCommon {
public:
    static bool isJpgCreatedByQuvindra(const QString& path);
    // `handler` gives the password of an encrypted document (none or empty: not recognised).
    static bool isPdfCreatedByQuvindra(const QString& path,
                                       const std::function<std::optional<QString>()>& handler = {});
    // {"firstName", "familyName", "middleName"} as the text's language orders them; none for no text.
    static std::optional<QVariantMap> separateName(const QString& name);
    // The same with "first_Name_Kana", "family_Name_Kana", "middle_Name_Kana".
    static std::optional<QVariantMap> separateNameKana(const QString& name);
    // 0 East Asian (a UTF-16 unit above U+3000), 1 other.
    static int languageTypeOfaString(const QString& text);
    static bool isDarkMode();
    // The text a localised comparison orders by: case folded, each run of digits widened to one
    // length so that numbers compare by value (A9 before A10) whatever the collation in force.
    static QString standardSortText(const QString& text);
    // Names as a user's list orders them: by the collation in force, case ignored, numbers by value.
    static int localizedStandardCompare(const QString& a, const QString& b);

    // Asks the older driver product to open its settings: 0 done, 1 refused, 2 not started in time.
    static int openManagerSetting();
    // 0 accepted, otherwise the send status or -1.
    static int sendEventToOpenManagerSetting(pid_t pid);

    // The tool's standard output, newlines trimmed at both ends; none without the tool.
    static std::optional<QString> getOsInfoByCommand(const QString& tool, const QStringList& arguments);
    static QString getSystemVersion();
    static QString getSystemProductVersion();

    // Index 0 scan daemon, 1 setup wizard, 2 data converter, 3 Wi-Fi setup tool, 4 firmware update
    // tool; -1 when it does not run or the index is outside.
    static pid_t runningAppPid(int index);

    static std::optional<QString> getSsidByCommand();
    static std::optional<QString> getCurrentWifiDevice();
    static std::optional<QString> getCurrentSSID(const QString& device);

    // Where the tools are looked for (tests point them at scripts of their own).
    struct Tools {
        QString airport = QStringLiteral(
            "/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/airport");
        QString networksetup = QStringLiteral("/usr/sbin/networksetup");
        QString osRelease = QStringLiteral("/etc/os-release");
        QString uname = QStringLiteral("/usr/bin/uname");
    };
    static Tools& tools();
    // Pause between the checks of a starting driver product (0.5 s).
    static int& managerLaunchPollMs();
};

// ---- usage-statistics records of content changes ----
// Rows go to the shared statistics object (QVInfoGatherForDazuChange), events through
// QVProfileCommon::sendProfileDatalog; both are kept only while the user allows gathering.

// The statistics number of a store document type: document 1, card 2, receipt `receipt`, photo 4,
// anything else 0.
int statisticsDocType(const QVariant& storeDocType, int receipt = 3);
// One content-change row per file; nothing without "Action" in dictInfo.
void changeContentLog(const QVariantList& files, const QVariantMap& dictInfo);
// One content-change row per old file, then (queued on the GUI thread) the usage events.
void changeContentLogForDocTypeChange(const QVariantList& oldFiles, const QVariantList& newFiles,
                                      qint64 dstDocType, const QVariantMap& oldFilesRawInfo,
                                      const QVariantMap& scanSettingInfo);
// One image-change row per file; nothing unless dictInfo holds "Action", "ImageID" and "MetaType".
void changeImageLog(const QVariantList& files, const QVariantMap& dictInfo);
// One "Func_ChangeContent_End" event per file.
void sendChangeContentDataLog(const QVariantList& files, const QVariantMap& dictInfo, qint64 dstDocType,
                              const QVariantMap& scanSettingInfo = {});

} // namespace qv::dazu
