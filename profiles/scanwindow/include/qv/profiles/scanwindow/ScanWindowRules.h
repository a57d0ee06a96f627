#pragma once

// The scan window's constants and the rules that need no window: paging the profile strip, the page
// buttons and the position bar, which profiles the strip lists and how many are too many.

#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qv::profiles::scanwindow {

inline constexpr int SCAN_MAX_PAGE_PROFILECOUNT = 5;
inline constexpr int SCAN_MAX_PROFILECOUNT = 30;
inline constexpr int SCAN_MAX_PROFILECOUNTTAMARACK = 100;
inline constexpr int SCAN_MAX_DEVICECOUNT = 10;
inline constexpr int SCAN_MAX_USERINFOCOUNT = 48;
inline constexpr int SCAN_ADDDEVICE_TAG = 99;
inline constexpr int SCAN_DEVICELIST_SEPARATOR_TAG = 98;
inline constexpr double SCAN_DEVICELIST_ICONSIZE = 18.0;
inline constexpr double ScanViewScrollWidth = 110.0;
// The width of five tiles and the strip's margins: where a right-to-left strip is anchored.
inline constexpr double kRightToLeftAnchor = 630.0;

// Why the window is covered (bits of coverViewState).
enum class CoverState : qint64 { launchApp = 1, waiting = 2, scanning = 4, extApp = 8 };
// The main view the window shows.
enum class ScanViewID : qint64 {
    scan = 0,
    scanning,
    scanSetting,
    openEdit,
    openEditFromMenu,
    openAddFromMenu,
    openFromDeleteProfile,
    none
};
enum class QCCheckState : qint64 {
    ok = 0,
    agree = 2,
    profile = 3,
    connect = 4,
    wifi = 5,
    proxy = 6,
    account = 7,
    entryDevice = 8,
    synchro = 9,
    firmUpdate = 10,
    noProfile = 11
};

// Scanner families by device type.
bool isModeSwitchModel(qint64 deviceType); // Raven 16, Robin 32, Plover 50
bool isTamarack(qint64 deviceType);        // Harrier 51, Merlin 52
// Whether a saved profile of `destination` goes to the scanner as its current settings: folders and
// network folders only; the cloud kinds reach the scanner through the cloud.
bool tellsScannerOfSavedProfile(qint64 destination);

// ---- paging (x is the strip's origin in its container; 0 = first tile at the left edge) ----

// One page back or forward by `tiles`; the strip never leaves its ends.
double navigateBack(double x, int tiles);
double navigateForward(double x, double containerWidth, double stripWidth, int tiles);

// A wheel or key event reduced to what paging reads. Wheels report in angle deltas (subtype 0, the
// vertical delta counts), touchpads in pixel deltas (subtype 1, the horizontal delta counts).
struct PageEvent {
    enum Kind { other, scrollWheel, keyDown } kind = other;
    int subtype = 0;
    double deltaX = 0, deltaY = 0;
    enum Key { noKey, leftArrow, rightArrow } key = noKey;
};
// -1: one tile back, +1: one tile forward, 0: nothing.
int pageStep(const PageEvent& event);

// The shift that brings tile k of n into the visible part [minX, maxX] of the strip.
double scrollSelectShift(double minX, double maxX, int k, int n, bool rightToLeft);
// The shift that brings a partly visible tile k and one neighbour into view.
double checkScrollSelectShift(double minX, double maxX, int k, int n, bool rightToLeft);

struct PageState {
    bool preHiddenValue = true;
    bool nextHiddenValue = true;
    double pageCount = 0; // tiles that fit in the container
    int count = 0;
    double start = 0; // first visible tile
    int current = 0;  // the selected tile, 0 when none
};
PageState pageState(double x, double containerWidth, double stripWidth, int n, bool rightToLeft,
                    std::optional<int> selected);
// A page button shows when there is somewhere to go and the pointer is over the strip or the
// button has the keyboard focus.
bool pageButtonHidden(bool isHiddenValue, bool shouldHiddenButton, bool isFocused);
// The strip's origin after its list got shorter.
double stripOriginAfterShrink(int count, bool rightToLeft);

// ---- the listed profiles ----

enum class ScanMode { local, cloud };

// Who the current user is: the common settings' UserID and the cloud account, when known.
struct CurrentUser {
    std::optional<QString> commonUserID;
    std::optional<QString> accountID;
    // Whether the user made a profile (UserID, Destination), as the profile windows' state answers.
    std::function<bool(const QString&, qint64)> createdByUser;
};
bool belongsToCurrentUser(const QVProfile& profile, const CurrentUser& user);

// The profiles of one scan mode: the cloud kinds or the folder kinds of the current user.
QList<QVProfile> profilesOnState(const QList<QVProfile>& all, const std::optional<QVDevice>& scanner,
                                 ScanMode mode, bool flag, const CurrentUser& user);

// What the strip lists for a scanner, and what the window then selects.
struct DisplayInput {
    std::optional<QVDevice> scanner; // the selected scanner as the window lists it
    QList<QVProfile> all;            // the slice's profiles
    ScanMode mode = ScanMode::local;
    std::optional<QString> addedProfileID;
    std::optional<QString> selectProfileID;
    bool haveState = true;
    QList<QVDevice> stateDevices;
    QString stateSelectDeviceID;
};
struct DisplayResult {
    QList<QVProfile> profiles;
    std::optional<QString> selectProfileID; // set when the rebuild chose one
    bool forced = false;                    // the window chose it by itself
    bool clickLocalMode = false;            // the scanner area goes back to local mode
    std::optional<QString> doSelectProfileID;
    bool listChanged = true; // false: the strip keeps what it shows
};
DisplayResult displayProfiles(const DisplayInput& in, const CurrentUser& user);

// How many profiles a scanner has over its limit (0 when within) and the message it gets.
struct ProfileExcess {
    qint64 excess = 0;
    QString messageKey;
    QString logLine;
};
ProfileExcess profileExcess(const QVDevice& scanner, qsizetype profileCount);
// The add button at the selected scanner's profile limits (30, or 100 for the Tamarack family with
// the other computers' profiles counted for the Harrier): disabled with its tool-tip key, enabled,
// or left as the rest of the window has it. Nothing while the tutorial runs.
struct AddButtonLimit {
    enum Kind { untouched, enabled, disabled } kind = untouched;
    QString tooltipKey;
    QString logLine;
};
AddButtonLimit addButtonLimit(const QVDevice& scanner, qsizetype profileCount, bool tutorialOn);
// Whether the merge indicator may be shown for so many profiles.
bool mergeIndicatorAllowed(const QVDevice& scanner, qsizetype profileCount);

// The AI mark of a tile: the profile asks for the cloud's AI processing and is not a photo profile.
bool showsAIMark(qint64 useAISettings, const QString& iconName, qint64 docType);

// The document-type segment s of the quick settings as a document type, and back.
qint64 docTypeForSegment(int segment, bool rightToLeft);
int segmentForDocType(qint64 docType, bool rightToLeft);
// The paper-path segment s as a feed style (1 U-turn, 2 return path).
qint64 hawthornStyleForSegment(int segment, bool rightToLeft);

} // namespace qv::profiles::scanwindow
