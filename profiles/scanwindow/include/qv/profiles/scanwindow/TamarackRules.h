#pragma once

// The rules of the Tamarack family's quick-settings area that need no window: what each pop-up
// offers and selects for a profile (one set for all document types or one per document-type tab),
// how a changed setting is written into the profile with the settings it drags along, which changes
// need the user's confirmation first, what an accepted confirmation forces, and the window's size.
//
// The display object handed in is never changed: a pop-up gets a filtered copy of its control, and a
// changed setting comes back in a new display object beside a copy of the old one.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/ManagementCodes.h"

#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

namespace qv::profiles::scanwindow {

// Control identifiers of the area's controls.
inline constexpr qint64 kTamarackContinueScan = 16;
inline constexpr qint64 kTamarackColorMode = 26;
inline constexpr qint64 kTamarackFileFormat = 27;
inline constexpr qint64 kTamarackResolutions = 29;
inline constexpr qint64 kTamarackButtonDefination = 53;
inline constexpr qint64 kTamarackLongPageSizeScan = 96;
// The identifiers the controls carry, for the six controls above.
QString tamarackControlName(qint64 control);

// One pop-up's fill: the entries to offer (a copy of the control, narrowed) and the value to select.
struct PopupFill {
    ControlPtr control;
    qint64 selected = 0;
    // The list has one entry: the pop-up is greyed after filling.
    bool disableAfter = false;
    // The feed pop-up: filled with the Tamarack feed entries and `selected` (else from the control).
    bool feedWithValue = false;
};

// How the one-page entry of the format pop-up is named.
enum class OnePageTitle { unchanged, pageToPiece, pieceToPage };

// What a refresh puts into the area's five pop-ups; a pop-up without fill keeps what it shows.
struct TamarackPopups {
    std::optional<PopupFill> feed, quality, side, colour, format;
    OnePageTitle onePage = OnePageTitle::unchanged;
};

// The service a cloud profile sends to, by the profile's destination kind: the display object's cloud
// configuration for a service, the detail's for the maker's cloud; "none" for every other kind and
// for a configuration without a service name.
QString tamarackServiceName(const QVDisplayObject& data, const QVDisplayModeDetail& detail);
// The naming of the one-page entry for a service and the number of format entries; `onePageTitled`
// tells whether one of two entries carries the one-page title.
OnePageTitle onePageTitleFor(const QString& service, qsizetype entries, bool onePageTitled);

// The application the display object sends to: its application list's first entry whose command is
// the ApplicationID value; nothing when the list is not an application list or has no such entry.
QSharedPointer<QVDisplayAppObject> tamarackApplication(const QVDisplayObject& data);

// The feed pop-up for the manual-feed rule: manual feed to a destination in `destinations` selects
// 3 or 4 by DocumentUnite (nothing for another DocumentUnite), to a network folder 4; anything else
// shows the ContinueScan control's own value.
std::optional<PopupFill> feedFill(const QVDisplayObject& data, const QSet<qint64>& destinations);

// The switch on: the pop-ups of the document type of the tab `tabIdentifier` (its decimal number).
// A tab that is not a number, a missing detail or application change nothing.
TamarackPopups switchOnValues(const QVDisplayObject& data, const QString& tabIdentifier);

// The switch off: the combined value of each setting over the four document types, stored with its
// offered entries in `autoData` (the area's own record), and the pop-ups to fill. Without a display
// object the default details stand in. `bDoSwitch`: the call follows a switch change.
TamarackPopups switchOffValues(const QVDisplayObject* data, QVDetailTamarackScan& autoData, bool bDoSwitch);

// A fixed document type: its detail's pop-ups (office formats only for documents, the application's
// formats, single or split PDF for a folder, the one-page naming at a service or the maker's cloud)
// and the feed. A missing detail or application fills nothing.
TamarackPopups fixedTypeValues(const QVDisplayObject& data);

// The long-page check box: on or off, and whether it may be changed (`fallback` when the fixed
// type's detail is missing).
struct LongPageBox {
    bool checked = false;
    bool enabled = false;
};
LongPageBox longPageBox(const QVDisplayObject& data, bool fallback);

// Whether the quick settings may be changed: a display object, a usable scanner (not 3 to 6), a
// destination that is not a service, the maker's cloud or a network folder, and the user's profile.
bool tamarackEditable(const QVDisplayObject* data, qint64 devState, bool usersOwn);

// ---- applying a changed setting ----

// The notice the scan window shows about a setting that another one forced to change.
enum class TamarackNotice {
    none = 0,
    jpegToPdf = 1,
    bwToGray = 2,
    jpegToSplitPdf = 3,
    longPageOff = 4,
    veryHighToHigh = 5,
    officeFormat = 6
};

// What the area hands to the scan window after a change.
struct TamarackChange {
    QSharedPointer<QVDisplayObject> data;    // with the change
    QSharedPointer<QVDisplayObject> oldData; // as it was before
    QSharedPointer<QVDetailTamarackScan> autoData;
    TamarackNotice notice = TamarackNotice::none;
    qint64 control = 0;
    qint64 value = 0;
};

// What the change reads of the area beside the display object.
struct TamarackChangeContext {
    qint64 nSwitch = 0;
    // The identifier of the selected tab in tab mode.
    std::optional<QString> selectedTab;
    // The profile sends to an outside extension application, whose long-page value the area keeps.
    bool extensionApp = false;
    qint64 currentLongpage = -1;
    // The stored profile's LongPageSizeScan.
    qint64 storedLongPage = 0;
};

// Applies control `control` = `value`. Nothing is handed on (no result) for a mixed entry, which
// changes only `autoData`, for an unchanged format or resolution where the rules say so, and for a
// number that is no control identifier (logged).
std::optional<TamarackChange> applyTamarackChange(const QVDisplayObject& data, QVDetailTamarackScan& autoData,
                                                  const TamarackChangeContext& context, qint64 control,
                                                  qint64 value);

// ---- confirmations ----

// The message that tells the user about `notice` before the change is stored, when the area shows
// one document type or the tabs: the single or split PDF that JPEG gave way to, the grey that black
// and white gave way to, long page or very high resolution turned off, an office format. None for
// no notice.
std::optional<QVSettingErrorCode> tamarackNoticeMessage(TamarackNotice notice);

// The confirmation a change needs before it is stored, as the setting message to show: single PDF
// offered or not (black and white against JPEG), the colour mode or its mixed form (JPEG against
// black and white), very high resolution against long page, long page against very high resolution.
// None when the change may be stored; a check without message may switch long-page scanning in
// `newData`.
std::optional<QVSettingErrorCode> tamarackConflict(qint64 control, const QVDetailTamarackScan& detail,
                                                   qint64 value, QVDisplayObject& newData,
                                                   const QVDisplayObject& oldData);

// An accepted confirmation `message`: the conflicting setting forced in the accepted record, the
// area's record and every document type of `newData`.
void acceptTamarackConflict(QVSettingErrorCode message, QVDetailTamarackScan& accepted,
                            QVDetailTamarackScan& areaData, QVDisplayObject& newData);
// The control an answer to `message` concerns (26, 27, 29 or 96; 0 for another message).
qint64 tamarackConflictControl(QVSettingErrorCode message);

// ---- window size ----

struct ScanWindowFrames {
    QRectF window, content, footer, main, scanner, area, scrollBar, profileList;
};
// The window's frame and its bands (bottom-left origin) for a scanner of `deviceType`: 422 high for
// other scanners; for the Tamarack family 555 + 22 with a fixed document type, else 580 + 22 or, with
// the switch on, 610 + 22. The top edge stays put; the window never goes below `screenBottom`.
ScanWindowFrames scanWindowFrames(qint64 deviceType, qint64 nDocType, qint64 nSwitch, const QRectF& frame,
                                  double screenBottom);

} // namespace qv::profiles::scanwindow
