#pragma once

// The decisions of the folder destination pane and its tag popover that need no widget: what the
// save-folder field shows, the application menu's add item, the application row's placement, the tag
// limits, the folder choices, the receipt rule of AE scanners, the settings button, and the order of
// the tags offered for picking.

#include "qv/profiles/Applications.h"
#include "qv/profiles/DisplayObject.h"

#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::profiles::settingform {

inline constexpr int kMaxTags = 10;
inline constexpr int kMaxTagLength = 32;
inline constexpr qint64 kControlDestination = 5, kControlLabels = 9;
inline constexpr int kPopoverVisibleRows = 8;

// Bundle identifiers the pane compares. The outside OCR suite's vendor prefix and the searchable-PDF
// application's name are this build's own.
namespace bundles {
inline constexpr char kOcrSuite[] = "com.ocrsuite.OCRSuite for Quvindra";
inline constexpr char kSearchablePDF[] = "jp.co.quelt.ScanToSearchablePDF";
} // namespace bundles
// The OCR suite or the searchable-PDF application: choosing one resets the save settings.
bool isSettingsResetBundle(const QString& bundle);
// The office-conversion programs (the suite's three bridges and ours) or a command in 207-299.
bool isOfficeConversion(const QString& bundle, qint64 command);

// The save-folder field's text: "" when absent; the path; for "" the unselected text unless the
// application does not register to the home application.
QString savePathText(const std::optional<QString>& path, bool notRegister, const QString& unselected);
// A Document profile saved as Word, Excel or PowerPoint: its application menu has no add item.
bool isOfficeFormatProfile(const QVDisplayObject& displayObject);

// The y-up origins of the application row's caption, text, pop-up and settings button.
struct AppRowOrigins {
    double label, text, popup, button;
};
AppRowOrigins appRowOrigins(bool dataSyncHidden);

// A new tag: refused when, trimmed, it equals a current token; else only below ten tokens.
bool tagMayBeAdded(const QString& token, const QStringList& current);
// Typed input into the tag field holding `tokenCount` tokens whose current string is `current`
// (a token counts one unit): none at ten tokens; else cut so at most 32 plain units remain.
std::optional<QString> tagInput(const QString& input, const QString& current, qsizetype tokenCount);

// A local save folder chosen in the folder dialog.
enum class LocalFolder { Same, TooLong, NoAccess, Accept };
// `access(path, mode)` answers with the platform's access check (W_OK, R_OK, F_OK in that order).
LocalFolder checkLocalFolder(const QString& path, const QString& savePath,
                             const std::function<bool(const QString&, int)>& access);

// A network folder chosen in the folder dialog; `converted` is its network address.
enum class NetworkFolder { LocalFail, AccessFail, NetworkFail, Same, Accept };
NetworkFolder checkNetworkFolder(const QString& path, const QString& converted, const QString& current,
                                 const std::function<bool(const QString&)>& readable);

// The receipt rule of AE scanners before another application is taken.
struct AEReceiptFacts {
    std::optional<QVariantMap> merge; // the merged settings of the application, when there are some
    bool officeConversion = false;    // the chosen entry converts to an office format
    qint64 docType = 0;               // the display object's document type
    bool docTypeCanSave = true;
    std::optional<qint64> storedDocType; // the stored (edit) or template's (add) profile's type
};
// True when the choice is held back with the AE document-type warning.
bool aeReceiptHoldsBack(const AEReceiptFacts& facts);

// The settings button: an entry with settings; the quick menu's always; else a settings bundle
// with its entry, or a settings program, that exists.
bool appSettingEnabled(const QVDisplayAppObject* current, const std::optional<QVariantMap>& settings,
                       const std::function<bool(const QString&)>& fileExists);

// The tags the popover offers: the registration engine's labels by use count, then by name in the
// file browser's order, the profiles' own labels (count 0) among them; none of the current tokens.
// Without a usable reply (`reply` none, a bad error code or list) the profiles' labels in plain order.
QStringList popoverTags(const std::optional<QVariantMap>& reply, const QStringList& local,
                        const QStringList& tokens);
// The completions for `stem`: the profiles' labels containing it, then the engine's, plain order.
QStringList tagCompletions(const std::optional<QVariantMap>& reply, const QStringList& local,
                           const QStringList& tokens, const QString& stem);
// The profiles' labels not among the tokens, plain order.
QStringList localTags(const QStringList& profileLabels, const QStringList& tokens);
// The popover's list height for `rows` rows of `rowHeight` (spacing included): at most eight rows.
double popoverListHeight(qsizetype rows, double rowHeight);

} // namespace qv::profiles::settingform
