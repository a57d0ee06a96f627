/*
 * Holds the rules behind the scan settings: how one choice changes others, which entries the feed
 * list offers, and where the feed controls stand. The functions keep no state between calls; they
 * work on the display object, detail or memory passed in, and some change it. applyFeedChoice and
 * feedFill belong together, since one stores a feed choice as ContinueScan plus DocumentUnite and
 * the other turns that pair back into a list entry.
 */
#include "qv/profiles/settingform/ScanSettingRules.h"

#include "qv/profiles/settingform/SettingFormRules.h"

#include <initializer_list>

namespace qv::profiles::settingform {

namespace {

constexpr qint64 Falcon = 17, Kestrel = 18, Condor = 19, Heroni = 23, Plover = 50, Harrier = 51, Merlin = 52;
constexpr qint64 kManualFeed = 2, kVeryHigh = 4;

// A missing control reads as 0, so the rules below cannot tell it from a control whose value is 0;
// a missing Destination, for example, follows the branch for destination 0.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}

bool among(qint64 device, std::initializer_list<qint64> list) {
    for (qint64 d : list)
        if (d == device) return true;
    return false;
}

// Writing to a missing control is silently skipped, so callers need no test of their own.
void set(const ControlPtr& c, qint64 value) {
    if (c) c->value = value;
}

bool anyVeryHigh(const QVDisplayObject& d) {
    for (const auto& detail : d.DocDetails)
        if (detail && val(detail->Resolutions) == kVeryHigh) return true;
    return false;
}

// The long-page value when the resolution that counts is very high: 0; else `otherwise`. Without a
// configuration for a fixed type nothing changes.
void longPageByResolution(QVDisplayObject& d, qint64 otherwise) {
    // Type 0 stands for no fixed type here, so one detail at very high resolution is enough to
    // force 0; for another type its own detail alone decides.
    const qint64 type = val(d.DocType);
    if (type == 0) {
        set(d.LongPageSizeScan, anyVeryHigh(d) ? 0 : otherwise);
        return;
    }
    if (const auto detail = detailOfType(d, type))
        set(d.LongPageSizeScan, val(detail->Resolutions) == kVeryHigh ? 0 : otherwise);
}

} // namespace

// Swaps the rotation when the side changes and remembers the old value for the way back. With
// value 2, side 2 stores 2 as double and 5 as single and sets 5; another side then finds 5 and
// restores 2. A value the user changed in between is kept. Call it on a real change of side: a
// second call with side 2 would overwrite the remembered 2 with 5.
void rotationSelect(qint64 side, QVDisplayModeDetail& detail, RotationMemory& memory) {
    if (!detail.MukiHosei) return;
    const qint64 m = detail.MukiHosei->value;
    if (side == 2) {
        memory.doubleRotationValue = m;
        qint64 single = -1;
        if (m == 2 || m == 5)
            single = 5;
        else if (m == 3 || m == 6)
            single = 3;
        else if (m == 4 || m == 7)
            single = 7;
        // Values outside 2 to 7 have no counterpart, so they stay and the remembered single value
        // is not touched.
        if (single >= 0) {
            memory.singleRotationValue = single;
            detail.MukiHosei->value = single;
        }
        return;
    }
    if (m == memory.singleRotationValue) detail.MukiHosei->value = memory.doubleRotationValue;
}

// For kind 0 the choices 5 and 6 are both format 1 and differ in FileSplit: 5 sets it to 0 and 6
// sets it to 1. Any other combination is returned unchanged and leaves FileSplit alone.
qint64 fileFormatForRules(qint64 kind, qint64 chosen, QVDisplayModeDetail& detail) {
    if (kind != 0 || (chosen != 5 && chosen != 6)) return chosen;
    set(detail.FileSplit, chosen == 6 ? 1 : 0);
    return 1;
}

// Sets the long-page value to 1 when v is below or above very high and the feed is manual. With
// DocType 0 the stored resolutions of all details count as well, so a single one still at 4
// prevents the change.
void presetLongPageForResolution(QVDisplayObject& d, qint64 v, qint64 deviceType) {
    if (deviceType != Harrier && deviceType != Merlin) return;
    if (val(d.DocType) == 0 && anyVeryHigh(d)) return;
    if (v != kVeryHigh && val(d.ContinueScan) == kManualFeed) set(d.LongPageSizeScan, 1);
}

// Returns false when there is no feed control or the value is already t, so the caller can tell
// that nothing changed. On a Harrier, t may be a list entry (3 or 4) rather than a stored value:
// for destination 0, entry 3 becomes ContinueScan 2 with DocumentUnite 1, and entry 4 becomes 2
// with 0.
bool applyFeedChoice(QVDisplayObject& d, qint64 t, qint64 deviceType, const QVProfile& selectProfile) {
    if (!d.ContinueScan || d.ContinueScan->value == t) return false;
    const qint64 destination = val(d.Destination);
    if (deviceType == Harrier) {
        // Read before the assignments below, because fromManual needs the value that was in force
        // until now.
        const qint64 old = d.ContinueScan->value;
        const bool joinable = destination == 0 || destination == 2 || destination == 3;
        if (joinable && (t == 3 || t == 4)) {
            d.ContinueScan->value = kManualFeed;
            set(d.DocumentUnite, t == 3 ? 1 : 0);
        } else if (!joinable && t == 4) {
            d.ContinueScan->value = kManualFeed;
        } else {
            d.ContinueScan->value = t;
        }
        const bool toManual = t == 3 || t == 4;
        const bool fromManual = old == kManualFeed && (t == 0 || t == 1);
        // Entering manual feed turns long pages on and leaving it restores the value of
        // selectProfile. For destination 0 a very high resolution overrides both and gives 0.
        if (destination == 0) {
            if (toManual) {
                if (d.LongPageSizeScan && !d.LongPageSizeScan->canSave) d.LongPageSizeScan->canSave = true;
                longPageByResolution(d, 1);
            } else if (fromManual) {
                longPageByResolution(d, selectProfile.LongPageSizeScan);
            }
        } else if (toManual) {
            set(d.LongPageSizeScan, 1);
        } else if (fromManual) {
            set(d.LongPageSizeScan, selectProfile.LongPageSizeScan);
        }
        return true;
    }
    // On other devices, manual feed with a page size code other than 0 does not go with
    // DocumentUnite 1 for destinations 2 and 3, so that is cleared before the feed is stored.
    if ((destination == 2 || destination == 3) && t == kManualFeed && val(d.DocumentUnite) == 1 &&
        val(d.PageSizeCode) != 0)
        set(d.DocumentUnite, 0);
    d.ContinueScan->value = t;
    return true;
}

// For a Harrier in manual feed the last number is the entry that applyFeedChoice would have taken:
// DocumentUnite 1 gives 3 and 0 gives 4. A missing DocumentUnite reads as 0 and so also gives 4.
FeedFillChoice feedFill(const QVDisplayObject& d, qint64 deviceType) {
    if (deviceType == Merlin) return {FeedFill::Standard, true, 0};
    if (deviceType != Harrier) return {FeedFill::Standard, false, 0};
    const qint64 destination = val(d.Destination);
    const bool manual = val(d.ContinueScan) == kManualFeed;
    if (destination == 0 || destination == 2 || destination == 3) {
        if (!manual) return {FeedFill::Standard, true, 0};
        const qint64 unite = val(d.DocumentUnite);
        if (unite == 1) return {FeedFill::TamarackItem, true, 3};
        if (unite == 0) return {FeedFill::TamarackItem, true, 4};
        return {FeedFill::None, true, 0};
    }
    if (destination == 4)
        return manual ? FeedFillChoice{FeedFill::TamarackItem, true, 4}
                      : FeedFillChoice{FeedFill::Standard, true, 0};
    return {FeedFill::None, true, 0};
}

// Destination 2 uses the configuration of the whole profile and destination 3 that of the given
// detail. No configuration, no service or an empty name all end as "none", so callers never get an
// empty string.
QString tabServiceName(const QVDisplayObject& d, const QVDisplayModeDetail& detail) {
    const qint64 destination = val(d.Destination);
    const QVCloudConfigObject* config = destination == 2   ? d.QCloudConfig.get()
                                        : destination == 3 ? detail.QCloudConfig.get()
                                                           : nullptr;
    const QString name =
        config && config->ExternalService ? config->ExternalService->strValue.value_or(QString()) : QString();
    return name.isEmpty() ? QStringLiteral("none") : name;
}

// Names are compared exactly, including case. The first list holds for any number of entries, the
// second just for two: "Neat" gives true with 2 entries and false with 3.
bool onePageReadsPerUnit(const QString& service, qsizetype entries) {
    static const QStringList perUnitAlways = {QStringLiteral("GoogleDrive"), QStringLiteral("Dropbox"),
                                              QStringLiteral("OneDrive"), QStringLiteral("Evernote"),
                                              QStringLiteral("Box")};
    static const QStringList perUnitWithTwo = {QStringLiteral("freee"), QStringLiteral("MFクラウド"),
                                               QStringLiteral("Neat")};
    return perUnitAlways.contains(service) || (entries == 2 && perUnitWithTwo.contains(service));
}

// The extra 20 units apply to nAutoDocType 4 on certain devices, and the default kind accepts more
// of them. A Kestrel with type 4 gets 265 for kind 2 but 285 for the default kind.
double scanSettingTabViewHeight(qint64 kind, qint64 device, qint64 nAutoDocType) {
    const bool photo = nAutoDocType == 4;
    const bool ruleA = photo && among(device, {Falcon, Condor, Harrier});
    const bool ruleB = photo && among(device, {Falcon, Kestrel, Condor, Heroni, Harrier, Merlin});
    switch (kind) {
    case 2:
        return ruleA ? 285 : 265;
    case 3:
        return ruleA ? 340 : 320;
    default:
        return ruleB ? 285 : 265;
    }
}

// Computes rectangles with y growing downwards. The option button keeps its given x, mirrored for
// Arabic, and the others are placed against it: with the button at 400, a list 150 wide starts at
// 248 and a label 60 wide at 187.
FeedRow feedRow(const FeedRowInput& in) {
    FeedRow out;
    auto at = [](double x, double y, const QSizeF& s) { return QRectF(QPointF(x, y), s); };
    // Reflects a rectangle within the area and keeps its width: in an area of 500, one at 400 with
    // width 80 moves to 20.
    auto mirror = [&](QRectF& r) { r.moveLeft(in.areaWidth - r.x() - r.width()); };
    out.btnOption = in.btnOption;
    if (in.arabic) mirror(out.btnOption);
    if (in.deviceType != Plover) {
        // Each control's top stands 10, 9 and 8 below the tab; right-aligned against the option button.
        out.btnOption.moveTop(in.tabBottom + 8);
        if (!in.arabic) {
            out.popFeed = at(out.btnOption.left() - 2 - in.popFeed.width(), in.tabBottom + 9, in.popFeed);
            out.labelFeed =
                at(out.popFeed.left() - 1 - in.labelFeed.width(), in.tabBottom + 10, in.labelFeed);
        } else {
            out.popFeed = at(out.btnOption.right() + 2, in.tabBottom + 9, in.popFeed);
            out.labelFeed = at(out.popFeed.right() + 3, in.tabBottom + 10, in.labelFeed);
        }
        // The U-turn text is hidden; the return-path row still counts from where it would stand.
        out.labelUTurn = at(149 - in.labelUTurn.width(), out.labelFeed.bottom() + 7, in.labelUTurn);
    } else {
        // On a Plover the label has a line of its own and the list stands below it at 150, with
        // the U-turn text ending at 149.
        out.labelFeed = at(0, in.tabBottom + 8, in.labelFeed);
        out.labelUTurn = at(149 - in.labelUTurn.width(), out.labelFeed.bottom() + 7, in.labelUTurn);
        out.popFeed = at(150, out.labelFeed.bottom() + 3, in.popFeed);
        out.btnOption.moveTop(out.labelFeed.bottom() + 3);
        // The option button is left out of this list because it was mirrored at the start; a
        // second reflection would move it back.
        if (in.arabic)
            for (QRectF* r : {&out.labelFeed, &out.labelUTurn, &out.popFeed})
                mirror(*r);
    }
    // Without a return path these three rectangles keep their default, empty value. Otherwise each
    // stands below its counterpart in the feed row, so that row has to be placed first.
    if (in.returnPathShown) {
        out.labelReturnPath =
            at(149 - in.labelReturnPath.width(), out.labelUTurn.bottom() + 11, in.labelReturnPath);
        out.popFeedForHawthorn = at(150, out.popFeed.bottom() + 3, in.popFeedForHawthorn);
        out.btnOptionForHawthorn = in.btnOptionForHawthorn;
        if (in.arabic) mirror(out.btnOptionForHawthorn);
        out.btnOptionForHawthorn.moveTop(out.btnOption.bottom() + 3);
        if (in.arabic)
            for (QRectF* r : {&out.labelReturnPath, &out.popFeedForHawthorn})
                mirror(*r);
    }
    return out;
}

} // namespace qv::profiles::settingform
