/*
 * Makes the scan window's decisions as free functions that return a result and leave applying it
 * to the caller. One group does the arithmetic of the tile strip, including its mirrored form for
 * right-to-left layouts. Another picks the profiles to list for a scanner, the one to select and
 * whether the mode should switch, based on groups of DeviceType values and the user data passed
 * in. The rest compares profile counts with the limits and maps tab segments to setting values,
 * where paired functions must change together.
 */
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include "QVLog/QVLog.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::profiles::scanwindow {

namespace {
// Width of one tile. Tile k spans W*k to W*(k+1) from the left; right to left it spans W*(n-k-1)
// to W*(n-k), so with n = 10 tile 2 lies between 7W and 8W.
constexpr double W = ScanViewScrollWidth;
constexpr qint64 kRaven = 16, kRobin = 32, kPlover = 50, kHarrier = 51, kMerlin = 52;

bool singleMode(const QVDevice& d) {
    return d.DeviceMode == 2 || d.DeviceMode == 3;
}
bool mine(const CurrentUser& user, const QVProfile& p) {
    return user.createdByUser && user.createdByUser(p.UserID, p.Destination);
}
bool listedID(const QList<QVProfile>& list, const QString& id) {
    return std::any_of(list.begin(), list.end(), [&](const QVProfile& p) { return p.ProfileID == id; });
}
} // namespace

bool isModeSwitchModel(qint64 t) {
    return t == kRaven || t == kRobin || t == kPlover;
}
bool isTamarack(qint64 t) {
    return t == kHarrier || t == kMerlin;
}

bool tellsScannerOfSavedProfile(qint64 destination) {
    return destination == 0 || destination == 4;
}

double navigateBack(double x, int tiles) {
    if (x >= 0) return x;
    return std::min(0.0, x + W * tiles);
}

// The lowest x is where the strip's end meets the container's end. A container of 4W and a strip
// of 6W give -2W, so from -W a step of four tiles stops at -2W. A strip shorter than the container
// gives a positive limit, and x = 0 stays put.
double navigateForward(double x, double containerWidth, double stripWidth, int tiles) {
    const double lowest = containerWidth - stripWidth;
    if (lowest >= x) return x;
    return std::max(lowest, x - W * tiles);
}

int pageStep(const PageEvent& e) {
    if (e.kind == PageEvent::scrollWheel) {
        double delta = 0;
        if (e.subtype == 1)
            delta = e.deltaX;
        else if (e.subtype == 0)
            delta = e.deltaY;
        return delta > 0 ? -1 : delta < 0 ? 1 : 0;
    }
    if (e.kind == PageEvent::keyDown)
        return e.key == PageEvent::leftArrow ? -1 : e.key == PageEvent::rightArrow ? 1 : 0;
    return 0;
}

// Left to right, the result is the shift that brings tile k wholly between minX and maxX: with 0
// to 4W visible and k = 5 it is 4W - 6W = -2W.
double scrollSelectShift(double minX, double maxX, int k, int n, bool rtl) {
    if (!rtl) {
        if (maxX < W * (k + 1)) return maxX - W * (k + 1);
        if (minX > W * k) return minX - W * k;
        return 0;
    }
    if ((minX <= 0 && minX > kRightToLeftAnchor - W * (k + 1)) || (minX > 0 && minX > W * (n - k - 1)))
        return minX - W * (n - k - 1);
    if (maxX >= W * (n - k)) return 0;
    // The first six tiles bring the strip's right end, W*n, to the visible edge instead of just
    // their own: n = 10, k = 2 and maxX = 5W give -5W, where the last line would give -3W.
    if (k < 6) return maxX - W * n;
    return maxX - W * (n - k);
}

// Unlike scrollSelectShift() this also uncovers a neighbour: f is 1 when tile k has one on both
// sides. Left to right, with k = 3 flush against maxX = 4W, the shift is 4W - 5W = -W, which
// brings tile 4 in. A tile wholly out of view gives 0.
double checkScrollSelectShift(double minX, double maxX, int k, int n, bool rtl) {
    const int f = (k > 0 && k < n - 1) ? 1 : 0;
    if (!rtl) {
        if ((maxX < W * (k + 1) && maxX > W * k) || (maxX == W * (k + 1) && f == 1))
            return maxX - W * (k + 1 + f);
        if (minX > W * k && minX < W * (k + 1)) return minX - W * (k - f);
        if (minX == W * k && f == 1) return minX - W * (k - 1);
        return 0;
    }
    const double left = W * (n - k - 1), right = W * (n - k), g = W * f;
    if ((minX > left && minX < right) || (minX == left && f == 1)) return g + minX - left;
    if ((maxX > left && maxX < right) || (maxX == right && f == 1)) return maxX - right - g;
    return 0;
}

PageState pageState(double x, double containerWidth, double stripWidth, int n, bool rtl,
                    std::optional<int> selected) {
    PageState s;
    if (n > 4) {
        s.preHiddenValue = x >= 0;
        s.nextHiddenValue = rtl ? x <= containerWidth - W * n : containerWidth - stripWidth >= x;
    }
    s.pageCount = containerWidth / W;
    s.count = n;
    s.start = std::fabs(x) / W;
    // No selection is reported as 0, the same value as the first tile.
    s.current = selected.value_or(0);
    return s;
}

bool pageButtonHidden(bool isHiddenValue, bool shouldHiddenButton, bool isFocused) {
    return isHiddenValue || (shouldHiddenButton && !isFocused);
}

double stripOriginAfterShrink(int count, bool rtl) {
    if (rtl && count <= SCAN_MAX_PAGE_PROFILECOUNT) return kRightToLeftAnchor - W * count;
    return 0;
}

// Destination decides which ID counts and how it is compared. For 0, 1 and 4 the match with
// commonUserID is case-sensitive. For 2 the account ID loses its dashes first, so AB-12 matches
// ab12, while the default branch keeps them and needs ab-12. A missing ID never matches.
bool belongsToCurrentUser(const QVProfile& p, const CurrentUser& user) {
    switch (p.Destination) {
    case 0:
    case 1:
    case 4:
        return user.commonUserID && p.UserID == *user.commonUserID;
    case 2:
        if (!user.accountID) return false;
        return p.UserID.compare(QString(*user.accountID).remove(u'-'), Qt::CaseInsensitive) == 0;
    default:
        return (user.accountID && p.UserID.compare(*user.accountID, Qt::CaseInsensitive) == 0) ||
               (user.commonUserID && p.UserID.compare(*user.commonUserID, Qt::CaseInsensitive) == 0);
    }
}

QList<QVProfile> profilesOnState(const QList<QVProfile>& all, const std::optional<QVDevice>& scanner,
                                 ScanMode mode, bool flag, const CurrentUser& user) {
    if (!scanner || !isModeSwitchModel(scanner->DeviceType)) return all;
    // With flag set the kinds are those of the given mode, with flag clear those of the other one:
    // cloud and false give 0 and 1.
    const bool cloudKinds = (mode == ScanMode::cloud) == flag;
    const std::array<qint64, 2> kinds =
        cloudKinds ? std::array<qint64, 2>{2, 3} : std::array<qint64, 2>{0, 1};
    QList<QVProfile> out;
    for (qint64 kind : kinds)
        for (const QVProfile& p : all)
            if (p.Destination == kind && belongsToCurrentUser(p, user)) out << p;
    return out;
}

DisplayResult displayProfiles(const DisplayInput& in, const CurrentUser& user) {
    DisplayResult r;
    const auto& scanner = in.scanner;
    if (scanner && isModeSwitchModel(scanner->DeviceType)) {
        bool local = in.mode == ScanMode::local;
        // A profile just added overrides the window's mode: its Destination picks the side to
        // list, so one with Destination 0 added in cloud mode lists the local side.
        if (in.addedProfileID && listedID(in.all, *in.addedProfileID)) {
            r.selectProfileID = in.addedProfileID;
            const auto added = std::find_if(in.all.begin(), in.all.end(), [&](const QVProfile& p) {
                return p.ProfileID == *in.addedProfileID;
            });
            local = added->Destination < 2;
        }
        for (const QVProfile& p : in.all) {
            const bool keep = local ? (p.Destination == 0 || p.Destination == 1)
                                    : ((p.Destination == 2 || p.Destination == 3) && mine(user, p));
            if (keep) r.profiles << p;
        }
        // The scanner's current profile is selected if it is listed, even when another was just
        // added. Otherwise the first owned profile, or failing that the first of the list, is
        // taken and marked as forced.
        if (!r.profiles.isEmpty()) {
            if (listedID(r.profiles, scanner->CurrentProfileID)) {
                r.selectProfileID = scanner->CurrentProfileID;
                return r;
            }
            const auto owned = std::find_if(r.profiles.begin(), r.profiles.end(),
                                            [&](const QVProfile& p) { return mine(user, p); });
            r.selectProfileID = (owned != r.profiles.end() ? *owned : r.profiles.first()).ProfileID;
            r.forced = true;
            r.clickLocalMode = in.mode == ScanMode::cloud && r.profiles.first().Destination < 2;
            return r;
        }
        // An empty cloud side falls back to the whole list and asks for local mode; an empty local
        // side returns an empty list.
        if (!local && in.haveState) {
            r.profiles = in.all;
            r.clickLocalMode = true;
        }
        return r;
    }
    if (!in.haveState) {
        r.listChanged = false;
        if (scanner && scanner->DeviceType == kHarrier && in.selectProfileID &&
            scanner->CurrentProfileID != *in.selectProfileID && listedID(in.all, *in.selectProfileID))
            r.doSelectProfileID = in.selectProfileID;
        return r;
    }
    const bool single = scanner && singleMode(*scanner);
    const bool harrier = scanner && scanner->DeviceType == kHarrier;
    // Past this return scanner is set, since both flags require one; the loop below dereferences
    // it without a check.
    if (!single && !harrier) {
        r.profiles = in.all;
        return r;
    }
    for (const QVProfile& p : in.all) {
        if (!mine(user, p)) continue;
        QVProfile shown = p;
        if (isTamarack(scanner->DeviceType) && scanner->AEDevice == 0 &&
            shown.ProfileIcon == QLatin1String("093"))
            shown.ProfileIcon = QStringLiteral("001");
        r.profiles << shown;
    }
    const auto stateScanner =
        std::find_if(in.stateDevices.begin(), in.stateDevices.end(),
                     [&](const QVDevice& d) { return d.DeviceSerialNo == in.stateSelectDeviceID; });
    if (stateScanner == in.stateDevices.end() || r.profiles.isEmpty()) return r;
    // Outside single mode a current profile missing from the shown list is enough to select the
    // first one. In single mode it must also be known in in.all, so an unknown current profile
    // changes nothing.
    if (!single) {
        if (!listedID(r.profiles, stateScanner->CurrentProfileID))
            r.doSelectProfileID = r.profiles.first().ProfileID;
    } else if (listedID(in.all, stateScanner->CurrentProfileID) &&
               !listedID(r.profiles, stateScanner->CurrentProfileID)) {
        r.doSelectProfileID = r.profiles.first().ProfileID;
    }
    return r;
}

// Only the Harrier adds OtherProfilesCount: 60 shown and 45 others against the 100 that the log
// line names make an excess of 5. A count exactly at the limit is no excess, although
// addButtonLimit() already acts there.
ProfileExcess profileExcess(const QVDevice& scanner, qsizetype count) {
    ProfileExcess e;
    const bool single = singleMode(scanner);
    if (scanner.DeviceType == kMerlin)
        e.excess = count - SCAN_MAX_PROFILECOUNTTAMARACK;
    else if (scanner.DeviceType == kHarrier)
        e.excess = count + scanner.OtherProfilesCount - SCAN_MAX_PROFILECOUNTTAMARACK;
    else
        e.excess = count - SCAN_MAX_PROFILECOUNT;
    if (e.excess <= 0) return ProfileExcess{};
    if (isTamarack(scanner.DeviceType)) {
        e.messageKey = QStringLiteral("IDS_MSG_INVALID_CLOUD_PROFILE_COUNT_HARRIER");
        if (single) e.logLine = QStringLiteral("Current Device's Profiles > 100!");
    } else if (scanner.DeviceType == kPlover || single) {
        e.messageKey = QStringLiteral("IDS_MSG_INVALID_CLOUD_PROFILE_COUNT");
        e.logLine = QStringLiteral("ScanView SingleMode: Current Device's Profiles > 30!");
    } else {
        e.messageKey = QStringLiteral("IDS_MSG_INVALID_PROFILECOUNT");
    }
    return e;
}

// Below the limits, and during the tutorial, the default result is returned. For the Harrier the
// shared total opens the branch, but only its own count disables the button; a full total with
// fewer own profiles sets enabled.
AddButtonLimit addButtonLimit(const QVDevice& scanner, qsizetype count, bool tutorialOn) {
    AddButtonLimit l;
    if (tutorialOn) return l;
    const qint64 type = scanner.DeviceType;
    const auto disable = [&](const char* key, const char* log) {
        l.kind = AddButtonLimit::disabled;
        l.tooltipKey = QString::fromLatin1(key);
        l.logLine = QString::fromLatin1(log);
    };
    if (count >= SCAN_MAX_PROFILECOUNT && !isTamarack(type)) {
        if (type != kPlover && !singleMode(scanner))
            disable("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_MAX", "ScanView : Current Device's Profiles >= 30!");
        else
            l.kind = AddButtonLimit::enabled;
    } else if (type == kHarrier && count + scanner.OtherProfilesCount >= SCAN_MAX_PROFILECOUNTTAMARACK) {
        if (count >= SCAN_MAX_PROFILECOUNTTAMARACK)
            disable("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_MAX_HARRIER",
                    "ScanView : Current Device's Profiles >= 100!");
        else
            l.kind = AddButtonLimit::enabled;
    } else if (type == kMerlin && count >= SCAN_MAX_PROFILECOUNTTAMARACK) {
        disable("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_MAX_HARRIER",
                "ScanView : Current Device's Profiles >= 100!");
    }
    return l;
}

bool mergeIndicatorAllowed(const QVDevice& scanner, qsizetype count) {
    if (isTamarack(scanner.DeviceType))
        return scanner.OtherProfilesCount + count <= SCAN_MAX_PROFILECOUNTTAMARACK;
    return count <= SCAN_MAX_PROFILECOUNT;
}

bool showsAIMark(qint64 useAISettings, const QString& iconName, qint64 docType) {
    return useAISettings == 1 && iconName != QLatin1String("094") && docType != 4;
}

// Right to left mirrors the four tabs: segment 0 is type 4 and segment 3 is type 1.
// segmentForDocType() is the inverse; type 0 has no tab and comes out as -1, or as 4 right to
// left.
qint64 docTypeForSegment(int segment, bool rtl) {
    return rtl ? 4 - segment : segment + 1;
}
int segmentForDocType(qint64 docType, bool rtl) {
    return int(rtl ? 4 - docType : docType - 1);
}
qint64 hawthornStyleForSegment(int segment, bool rtl) {
    return rtl ? 2 - segment : segment + 1;
}

} // namespace qv::profiles::scanwindow
