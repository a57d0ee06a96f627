/*
 * Works out the layout, icons, text keys and option lists for a scan button with its surrounding
 * setting buttons, and for the panel that changes one of those settings. These are free functions
 * that keep no state between calls; saveScanAreaDetail is the one that changes its caller's data,
 * writing a picked value into the display object. Settings are addressed by a numeric control id,
 * which is range checked before it is mapped to a button, a title or a stored field. Frames use a
 * y axis that grows upwards, so a larger y is nearer the top edge.
 */
#include "qv/profiles/scanwindow/ScanAreaRules.h"

#include "qv/profiles/Lookups.h"
#include "qv/profiles/TextCuts.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include "QVLog/QVLog.h"

#include <algorithm>

namespace qv::profiles::scanwindow {

namespace {

constexpr double kBtnSize = 54, kBtnMargin = 8, kBtnTopMargin = 12, kScanWidth = 410, kScanHeight = 143,
                 kScanSideMargin = 110, kScanBottomMargin = 27;
constexpr qint64 kFalcon = 17, kPlover = 50;

// Checks the range only, with both 0 and 126 accepted. An id that passes may still have no button
// or title, so callers need their own default case.
bool isControlID(qint64 raw) {
    return raw >= 0 && raw <= 126;
}

// Gives null both for a null control and for one whose content holds something other than an
// option list. The pointer refers into the control's own content, so it must not outlive the
// control or a change of that content.
const QList<UIInfo>* optionsOf(const ControlPtr& c) {
    return c ? std::get_if<QList<UIInfo>>(&c->content) : nullptr;
}

QList<UIInfo> shownOptions(const QList<UIInfo>& options) {
    QList<UIInfo> out;
    for (const UIInfo& o : options)
        if (!o.isHiddenForScanSetting) out << o;
    return out;
}

} // namespace

// The version is compared as text, character by character, after trimming and upper-casing, so
// "0v00 " matches and "0V01" does not. An empty version sorts before "0V00" and therefore counts
// as stacked.
bool stackedLeftColumn(qint64 deviceType, const QString& firmwareVersion) {
    return deviceType == kFalcon && firmwareVersion.trimmed().toUpper() <= QLatin1String("0V00");
}

ScanAreaFrames scanAreaFrames(qint64 deviceType, const QString& firmwareVersion, double width,
                              double height) {
    (void)width;
    ScanAreaFrames f;
    f.scan = QRectF(kScanSideMargin, kScanBottomMargin, kScanWidth, kScanHeight);
    // Centres a button in the side margin: (110 - 54) / 2 = 28 on the left, and 110 + 410 + 28 =
    // 548 on the right.
    const double left = (kScanSideMargin - kBtnSize) / 2;
    const double right = kScanSideMargin + kScanWidth + (kScanSideMargin - kBtnSize) / 2;
    const double upper = height / 2 + kBtnTopMargin;
    // The lower row sits 82 below the upper one (8 + 54 + 20). For a height of 200, upper is 112
    // and lower is 30.
    const double lower = upper - kBtnMargin - kBtnSize - 20;
    const auto at = [](double x, double y) { return QRectF(x, y, kBtnSize, kBtnSize); };
    if (stackedLeftColumn(deviceType, firmwareVersion)) {
        // Three buttons are stacked downwards in steps of 62. For a height of 200 their y values
        // are 134, 72 and 10, and continueScan lines up with the middle one on the other side.
        const double top = height - kBtnTopMargin - kBtnSize;
        f.colorMode = at(left, top);
        f.defination = at(left, top - kBtnSize - kBtnMargin);
        f.resolutions = at(left, top - 2 * kBtnSize - 2 * kBtnMargin);
        f.continueScan = at(right, f.defination.y());
    } else {
        f.colorMode = at(left, upper);
        f.defination = at(right, upper);
        f.resolutions = at(left, lower);
        f.continueScan = at(right, lower);
    }
    // Fixed whatever the height; it straddles the top right corner of the scan frame, which lies
    // at (520, 170).
    f.alert = QRectF(487, 137, 46, 46);
    return f;
}

// Flips a frame horizontally inside the given width. With a width of 630, a 54 wide frame at x 28
// moves to 630 - 28 - 54 = 548; applying it twice restores the original.
QRectF mirrored(const QRectF& frame, double width) {
    return QRectF(width - frame.x() - frame.width(), frame.y(), frame.width(), frame.height());
}

// An id out of range is logged as an error, while a valid id without a button gives nullopt
// silently.
std::optional<ScanSettingButton> scanSettingButtonForControl(qint64 control) {
    if (!isControlID(control)) {
        QV_LOG_ERROR("ScanView : GetScanSettingButtonByID Error!");
        return std::nullopt;
    }
    switch (control) {
    case kScanAreaContinueScan:
    case kScanAreaContinueScanForReturnPath:
        return ScanSettingButton::continueScan;
    case kScanAreaColorMode:
        return ScanSettingButton::colorMode;
    case kScanAreaResolutions:
        return ScanSettingButton::resolutions;
    case kScanAreaButtonDefination:
        return ScanSettingButton::defination;
    default:
        return std::nullopt;
    }
}

// Gathers one setting across several details: values holds each distinct current value in
// first-seen order, and options holds the visible entries that the details have in common.
AutoButtonValues autoButtonValues(const DisplayModeDetails& details, const QString& controlName) {
    AutoButtonValues out;
    for (const auto& d : details) {
        const ControlPtr c = d ? d->control(controlName) : ControlPtr();
        if (c && !out.values.contains(c->value)) out.values << c->value;
    }
    // The first detail seeds the common options, so when it is missing or has no list the options
    // stay empty, though the values gathered above are still returned.
    if (details.isEmpty() || !details.first()) return out;
    const QList<UIInfo>* first = optionsOf(details.first()->control(controlName));
    if (!first) return out;
    QList<UIInfo> common = shownOptions(*first);
    for (const auto& d : details) {
        const QList<UIInfo>* options = d ? optionsOf(d->control(controlName)) : nullptr;
        // A detail without an option list is passed over and does not narrow the result.
        // Otherwise, A, B, C followed by B, C, D leaves B, C in the first detail's order.
        if (!options) continue;
        const QList<UIInfo> offered = shownOptions(*options);
        common.removeIf([&](const UIInfo& o) { return !offered.contains(o); });
    }
    out.options = common;
    return out;
}

QList<qint64> autoFileFormatValues(const DisplayModeDetails& details) {
    return autoButtonValues(details, QStringLiteral("FileFormat")).values;
}

// A missing or zero document type means automatic, and nAutoDocType takes its place.
qint64 shownDocType(const QVDisplayObject& data, qint64 nAutoDocType) {
    const qint64 type = data.DocType ? data.DocType->value : 0;
    return type != 0 ? type : nAutoDocType;
}

QSharedPointer<QVDisplayModeDetail> detailOfDocType(const QVDisplayObject& data, qint64 docType) {
    return findDetail(data.DocDetails, QString::number(docType));
}

// Picks the icon for a setting button. Automatic mode uses fixed names for three controls and
// leaves the image empty for the continue-scan ones; otherwise the icon comes from the option
// matching the current value.
std::optional<ScanSettingLook> scanSettingLook(const ControlPtr& control, const ControlPtr& imageData,
                                               bool isAuto) {
    const QList<qint64> shown{kScanAreaContinueScan, kScanAreaColorMode, kScanAreaResolutions,
                              kScanAreaButtonDefination, kScanAreaContinueScanForReturnPath};
    const QList<UIInfo>* options = optionsOf(control);
    if (!control || !shown.contains(control->identifier) || !options) {
        QV_LOG_ERROR("ScanView : SetImage Error!");
        return std::nullopt;
    }
    ScanSettingLook look;
    if (isAuto) {
        switch (control->identifier) {
        case kScanAreaColorMode:
            look.image = QStringLiteral("color_automatic");
            break;
        case kScanAreaResolutions:
            look.image = QStringLiteral("dpi_automatic");
            break;
        case kScanAreaButtonDefination:
            look.image = QStringLiteral("side_automatic");
            break;
        default:
            break;
        }
        return look;
    }
    look.orange = control->identifier == kScanAreaContinueScan && control->value == 2;
    // The return path control takes both its value and its icon from imageData. If that is null or
    // has no option list, the image stays empty.
    const ControlPtr source = control->identifier == kScanAreaContinueScanForReturnPath ? imageData : control;
    if (const QList<UIInfo>* list = optionsOf(source)) {
        const auto it = std::find_if(list->begin(), list->end(),
                                     [&](const UIInfo& o) { return o.value == source->value; });
        if (it != list->end() && it->icon && !it->icon->isEmpty()) look.image = *it->icon;
    }
    return look;
}

// Falls back to the normal image when the inactive variant does not exist or no lookup function
// was supplied.
QString inactiveImage(const QString& image, const std::function<bool(const QString&)>& exists) {
    const QString inactive = image + QStringLiteral("_inactive");
    return exists && exists(inactive) ? inactive : image;
}

// Stores a picked value in every detail or just in the one for the shown document type. The
// returned flag depends on control, device and document type, not on whether a field was written;
// nullopt means the id was out of range.
std::optional<bool> saveScanAreaDetail(QVDisplayObject& data, qint64 deviceType, qint64 nAutoDocType,
                                       qint64 control, qint64 value, bool allTypes) {
    if (!isControlID(control)) {
        QV_LOG_ERROR("ScanView : SaveDetail Error!");
        return std::nullopt;
    }
    const qint64 index = shownDocType(data, nAutoDocType);
    // Writes through shared pointers, so other holders of the same control see the change. Ids
    // other than these three leave the detail untouched.
    const auto setOn = [&](const QSharedPointer<QVDisplayModeDetail>& d) {
        ControlPtr c;
        if (control == kScanAreaButtonDefination) c = d->ButtonDefination;
        if (control == kScanAreaResolutions) c = d->Resolutions;
        if (control == kScanAreaColorMode) c = d->ColorMode;
        if (c) c->value = value;
    };
    if (allTypes) {
        for (const auto& d : data.DocDetails)
            if (d) setOn(d);
    } else {
        const auto it = std::find_if(data.DocDetails.begin(), data.DocDetails.end(), [&](const auto& d) {
            return d && d->DocType && d->DocType->value == index;
        });
        if (it != data.DocDetails.end()) {
            // Continue-scan values belong to the display object rather than to a detail, yet they
            // are written only once a matching detail is found.
            if (control == kScanAreaContinueScan && data.ContinueScan) data.ContinueScan->value = value;
            if (control == kScanAreaContinueScanForReturnPath && data.ContinueScanForReturnPath)
                data.ContinueScanForReturnPath->value = value;
            setOn(*it);
        }
    }
    // Tested before allTypes, so for this device a continue-scan change returns false in both
    // modes.
    if (deviceType == kPlover &&
        (control == kScanAreaContinueScan || control == kScanAreaContinueScanForReturnPath))
        return false;
    if (allTypes) return true;
    // With an automatic document type, only kScanAreaContinueScan still gives true here.
    return (data.DocType && data.DocType->value != 0) || control == kScanAreaContinueScan;
}

// Line breaks are removed first, so they do not count towards the limit. A text of 48 units is
// kept whole; from 49 on it is cut at 48 and given an ellipsis, with the helper keeping characters
// intact.
QString scanButtonExplanation(const QString& explanation) {
    QString text = explanation;
    text.remove(QLatin1Char('\n'));
    if (text.size() >= 49) text = substringToIndexEnsureCharacterIntegrity(text, 48) + QStringLiteral("...");
    return text;
}

// An empty key, meaning no tooltip text, is returned for these devices and for state 6, whether or
// not the button is enabled.
QString scanButtonToolTipKey(qint64 deviceType, qint64 devState, bool enabled) {
    if (isTamarack(deviceType) || devState == 6) return {};
    return enabled ? QStringLiteral("IDS_SCANVIEW_TOOLTIP_SCAN")
                   : QStringLiteral("IDS_SCANVIEW_TOOLTIP_SCAN_DISABLE");
}

// ---- the scan setting panel

std::optional<QString> scanSettingTitleKey(qint64 control) {
    // Callers can tell two cases apart: nullopt for an id out of range, and an empty string for a
    // valid id without a title.
    if (!isControlID(control)) {
        QV_LOG_ERROR("ScanView : ViewForControlId Error!");
        return std::nullopt;
    }
    switch (control) {
    case kScanAreaColorMode:
        return QStringLiteral("IDS_SCANVIEW_TITLE_COLOR");
    case kScanAreaButtonDefination:
        return QStringLiteral("IDS_SCANVIEW_TITLE_SCANSIDE");
    case kScanAreaResolutions:
        return QStringLiteral("IDS_SCANVIEW_TITLE_QUALITY");
    case kScanAreaContinueScan:
    case kScanAreaContinueScanForReturnPath:
        return QStringLiteral("IDS_SCANVIEW_TITLE_SCANMODE");
    default:
        return QString();
    }
}

// Keeps the entry order and drops hidden entries, plus the colour mode entry with value 3 when
// jpeg is set.
QList<UIInfo> scanSettingOptions(qint64 control, const QList<UIInfo>& entries, bool jpeg) {
    QList<UIInfo> out;
    for (const UIInfo& e : entries)
        if (!e.isHiddenForScanSetting && !(control == kScanAreaColorMode && jpeg && e.value == 3)) out << e;
    return out;
}

// Returns n frames in option order for the handled controls and an empty list for other ids.
// Right-to-left layout swaps columns but leaves the full-width continue-scan rows alone.
QList<QRectF> scanSettingOptionFrames(qint64 control, int n, double width, double height, bool rtl,
                                      qint64 deviceType) {
    QList<QRectF> out;
    const double W = width, H = height;
    const auto column = [&](int i) { return (i % 2 == 1) != rtl ? 323.0 : 15.0; };
    (void)H;
    switch (control) {
    case kScanAreaColorMode:
        for (int i = 0; i < n; ++i) {
            // Integer division puts two options on each row: 0 and 1 at y 96, 2 and 3 below at y
            // 15. A single option, or the third of three, is centred.
            const double y = 15 + (1 - i / 2) * 81;
            const bool centred = n == 1 || (n == 3 && i == 2);
            const bool right = (i == 1 || i == 3) != rtl;
            out << QRectF(centred ? (W - 292) / 2 : right ? 323 : 15, y, 292, 65);
        }
        break;
    case kScanAreaButtonDefination:
        for (int i = 0; i < n; ++i)
            out << QRectF(n == 1 ? (W - 292) / 2 : column(i), 95, 292, 65);
        break;
    case kScanAreaResolutions: {
        const QList<double> top = rtl ? QList<double>{425, 220, 15} : QList<double>{15, 220, 425};
        const QList<double> bottom2 = rtl ? QList<double>{323, 117} : QList<double>{117, 323};
        const double centre = (W - 190) / 2;
        for (int i = 0; i < n; ++i) {
            if (n > 5) {
                out << QRectF(rtl ? 425 : 15, 96, 190, 65);
            } else if (n == 1) {
                out << QRectF(centre, 96, 190, 65);
            } else if (n == 2) {
                out << QRectF(bottom2[i], 96, 190, 65);
            } else if (i < 3) {
                out << QRectF(top[i], 96, 190, 65);
            } else if (n == 4) {
                out << QRectF(centre, 15, 190, 65);
            } else {
                // Only n of 5 gets here, so i - 3 is 0 or 1 and stays inside bottom2.
                out << QRectF(bottom2[i - 3], 15, 190, 65);
            }
        }
        break;
    }
    case kScanAreaContinueScan:
    case kScanAreaContinueScanForReturnPath: {
        // Rows are placed from the top down, 75 high with gaps of 15. For a height of 300 the
        // first two are at y 210 and 120, or 165 and 75 with the drop.
        const double drop = deviceType == kPlover ? 45 : 0;
        for (int i = 0; i < n; ++i)
            out << QRectF(15, H - drop - 90 * (i + 1), 600, 75);
        break;
    }
    default:
        break;
    }
    return out;
}

// Maps styles 1 and 2 to segments 0 and 1, or to 1 and 0 in right-to-left layout. Other styles are
// not clamped and give an index outside that pair.
int segmentForHawthornStyle(qint64 style, bool rtl) {
    return rtl ? int(2 - style) : int(style - 1);
}

} // namespace qv::profiles::scanwindow
