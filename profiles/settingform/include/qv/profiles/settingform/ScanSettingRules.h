#pragma once

// The decisions of the settings form's scan-setting area that need no widget: the orientation kept
// across a change of scan side, the file format the rules get for a folder profile's single or split
// PDF, the feed choices with their long-page rules, which items the feed pop-up takes, and where the
// feed row stands under the tab view. Each works on the display object or detail it is given, in place.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Profile.h"

#include <QRectF>
#include <QSizeF>

namespace qv::profiles::settingform {

// The orientations remembered while a profile scans one side: the one chosen for both sides and the
// one it became.
struct RotationMemory {
    qint64 singleRotationValue = 0;
    qint64 doubleRotationValue = 0;
};
// A new scan side: to one side a duplex orientation becomes its one-sided case and the duplex one is
// remembered; back to both sides the remembered one returns while the orientation was not changed.
void rotationSelect(qint64 buttonDefinationValue, QVDisplayModeDetail& detail, RotationMemory& memory);

// The file format handed to the rules: a folder profile (`kind` 0) stores single PDF (5) as PDF
// without split and split PDF (6) as PDF with split; every other kind gets the chosen format.
qint64 fileFormatForRules(qint64 kind, qint64 chosen, QVDisplayModeDetail& detail);

// Before a resolution change is spread: the Harrier and Merlin scanners switch long-page scanning on
// when manual feed leaves very high resolution, unless Auto keeps very high in some configuration.
void presetLongPageForResolution(QVDisplayObject& displayObject, qint64 newResolution, qint64 deviceType);

// The feed pop-up's choice `tag`; false when it is the feed already held (nothing to send).
bool applyFeedChoice(QVDisplayObject& displayObject, qint64 tag, qint64 deviceType,
                     const QVProfile& selectProfile);

// How the feed pop-up is filled.
enum class FeedFill {
    Standard,     // from the model's content
    TamarackItem, // the Tamarack list with `item` selected
    None          // left as it is
};
struct FeedFillChoice {
    FeedFill fill = FeedFill::Standard;
    bool tamarack = false;
    qint64 item = 0;
};
FeedFillChoice feedFill(const QVDisplayObject& displayObject, qint64 deviceType);

// The service a document type's scan settings send to: the profile's own for a service profile, the
// type's for a cloud profile; "none" for any other destination or an empty name.
QString tabServiceName(const QVDisplayObject& displayObject, const QVDisplayModeDetail& detail);
// Whether the one-page file-format item takes its per-unit title for `service` with a format list of
// `entries` items (3, or 2 with the one-page item).
bool onePageReadsPerUnit(const QString& service, qsizetype entries);

// The height of the tab view in the scan-setting area by destination kind, scanner and tab on show.
double scanSettingTabViewHeight(qint64 destinationKind, qint64 deviceType, qint64 nAutoDocType);

// The feed row under the tab view, in the area's coordinates with y down (the layout rules' y-up
// offsets below the tab's lower edge become offsets below `tabBottom`). Sizes stay; only origins move.
struct FeedRowInput {
    qint64 deviceType = 0;
    bool arabic = false;
    bool returnPathShown = false;
    double areaWidth = 0, tabBottom = 0;
    // The option buttons as the area places them left to right.
    QRectF btnOption, btnOptionForHawthorn;
    QSizeF labelFeed, popFeed, labelUTurn, labelReturnPath, popFeedForHawthorn;
};
struct FeedRow {
    QRectF labelFeed, popFeed, btnOption, labelUTurn, labelReturnPath, popFeedForHawthorn,
        btnOptionForHawthorn;
};
FeedRow feedRow(const FeedRowInput& in);

} // namespace qv::profiles::settingform
