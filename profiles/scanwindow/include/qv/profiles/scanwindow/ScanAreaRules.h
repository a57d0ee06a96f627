#pragma once

// The rules of the scan window's ordinary scan area (every family but the Tamarack one) that need
// no window: where its buttons sit, what each circular setting button shows, which options the
// setting panel may offer while the scanner picks the document type itself, how a value picked on
// the panel is written into the profile's display object, and what the Scan button says.
//
// Frames are given from the area's bottom-left corner, as the area's own drawing code thinks of
// them; the area turns them into widget geometry (and mirrors them in a right-to-left interface).

#include "qv/profiles/DisplayObject.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace qv::profiles::scanwindow {

inline constexpr qint64 kScanAreaContinueScan = 16;
inline constexpr qint64 kScanAreaColorMode = 26;
inline constexpr qint64 kScanAreaResolutions = 29;
inline constexpr qint64 kScanAreaButtonDefination = 53;
inline constexpr qint64 kScanAreaContinueScanForReturnPath = 84;

// The four circular setting buttons of the area.
enum class ScanSettingButton { colorMode, defination, resolutions, continueScan };

struct ScanAreaFrames {
    QRectF scan, colorMode, defination, resolutions, continueScan, alert;
};
// The early firmware of the Falcon model (type 17) up to "0V00", an empty code included, stacks
// three buttons in the left column. Codes compare trimmed and in upper case.
bool stackedLeftColumn(qint64 deviceType, const QString& firmwareVersion);
// The frames of the area's buttons in an area `width` x `height` (bottom-left origin, not mirrored).
ScanAreaFrames scanAreaFrames(qint64 deviceType, const QString& firmwareVersion, double width, double height);
// `frame` mirrored inside an area `width` wide.
QRectF mirrored(const QRectF& frame, double width);

// The button that shows control `control`: none for an identifier no control has (logged as
// "ScanView : GetScanSettingButtonByID Error!") and, without a log line, for any other control.
std::optional<ScanSettingButton> scanSettingButtonForControl(qint64 control);

// What a setting button shows while the scanner chooses the document type: the distinct values of
// its control over every document type (first appearance first) and the options every document type
// offers (options hidden on the scan setting panel left out, in the first document type's order).
struct AutoButtonValues {
    QList<qint64> values;
    QList<UIInfo> options;
};
AutoButtonValues autoButtonValues(const DisplayModeDetails& details, const QString& controlName);
// The distinct file formats over every document type.
QList<qint64> autoFileFormatValues(const DisplayModeDetails& details);

// The document type whose settings the area shows: the profile's own, or `nAutoDocType` while the
// scanner chooses.
qint64 shownDocType(const QVDisplayObject& data, qint64 nAutoDocType);
// The detail of document type `docType` (0 stands for the document entry, 1).
QSharedPointer<QVDisplayModeDetail> detailOfDocType(const QVDisplayObject& data, qint64 docType);

// The icon a setting button shows and its colours.
struct ScanSettingLook {
    // The image name; none: the button shows no icon.
    std::optional<QString> image;
    // Continuous scan on: the orange colours, else the blue ones.
    bool orange = false;
};
// `control` is the button's first control, `imageData` the control whose option gives the icon of
// the return-path continuous scan, `isAuto` the automatic mode. None (logged "ScanView : SetImage
// Error!") when the control is no setting control or offers no option list: the icon stays.
std::optional<ScanSettingLook> scanSettingLook(const ControlPtr& control, const ControlPtr& imageData,
                                               bool isAuto);
// A disabled button's image: the "_inactive" variant when `exists` knows it, else the image itself.
QString inactiveImage(const QString& image, const std::function<bool(const QString&)>& exists);

// A value picked on the panel for control `control`, written into `data` (for every document type
// when `allTypes`, else for the shown one, or into the profile itself for continuous scan). Whether
// the panel closes afterwards; none (logged "ScanView : SaveDetail Error!") for an identifier no
// control has.
std::optional<bool> saveScanAreaDetail(QVDisplayObject& data, qint64 deviceType, qint64 nAutoDocType,
                                       qint64 control, qint64 value, bool allTypes);

// The Scan button's explanation line: the profile's explanation without line feeds, cut to 48
// UTF-16 units at a character boundary followed by "..." when it has 49 or more.
QString scanButtonExplanation(const QString& explanation);
// The Scan button's tool tip key ("" for no tool tip): none for the Tamarack family and for a scanner
// in single state (6).
QString scanButtonToolTipKey(qint64 deviceType, qint64 devState, bool enabled);

// ---- the scan setting panel ----

// The panel's title key for control `control` ("" for a control the panel does not show); none,
// logged "ScanView : ViewForControlId Error!", for an identifier no control has.
std::optional<QString> scanSettingTitleKey(qint64 control);
// The options the panel offers for `control`: the entries not hidden on the panel, and for the
// colour mode with a JPEG file format no black and white (3).
QList<UIInfo> scanSettingOptions(qint64 control, const QList<UIInfo>& entries, bool jpeg);
// The frames of `n` option buttons of `control` in the panel's content view, `width` x `height`
// (bottom-left origin); in a right-to-left interface the columns change places. `deviceType` 50
// leaves room for the continuous-scan style's title.
QList<QRectF> scanSettingOptionFrames(qint64 control, int n, double width, double height, bool rtl,
                                      qint64 deviceType);
// The continuous-scan style's segment (0 from the left) of style `style` (1 U-turn, 2 return path).
int segmentForHawthornStyle(qint64 style, bool rtl);

} // namespace qv::profiles::scanwindow
