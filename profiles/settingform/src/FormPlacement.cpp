/*
 * Computes heights and offsets for the form's sections from plain values, without touching a
 * widget or keeping state. In both functions a photo document (nAutoDocType 4) on a listed device
 * adds 20 to the scan tab, and the cloud cases use a shorter device list than the others.
 */
#include "qv/profiles/settingform/FormPlacement.h"

#include <initializer_list>

namespace qv::profiles::settingform {

namespace {
constexpr qint64 Falcon = 17, Kestrel = 18, Condor = 19, Heroni = 23, Plover = 50, Harrier = 51, Merlin = 52;

bool among(qint64 device, std::initializer_list<qint64> list) {
    for (qint64 d : list)
        if (d == device) return true;
    return false;
}
} // namespace

SectionHeights sectionHeights(const PlacementInput& in) {
    SectionHeights out;
    // Kind 4 is tested before aiOffered, so that flag has no effect there. Without an add or edit
    // window, contentHeight keeps its default.
    if (in.editOrAddWindow)
        out.contentHeight = in.destinationKind == 4 ? kContentHeightNP
                            : in.aiOffered          ? kContentHeightAI
                                                    : kContentHeightNoAI;
    const bool photo = in.nAutoDocType == 4;
    switch (in.destinationKind) {
    case 3:
        // Plover is tested first, so it gets 407 whatever the document type, while Harrier gets
        // 387 for a photo and 367 otherwise.
        out.scanTab = in.deviceType == Plover                                      ? 407
                      : (photo && among(in.deviceType, {Harrier, Condor, Falcon})) ? 387
                                                                                   : 367;
        out.destinationTab = kDestinationTabCloud;
        break;
    case 2: {
        out.scanTab = (photo && among(in.deviceType, {Harrier, Condor, Falcon})) ? 332 : 312;
        // Growth beyond one line of mail text is passed on to the tab, container and pane alike.
        // With 30 extra, the pane is 85 high and the service label sits at 62.
        const double e = in.mailLayout ? in.mailMessageHeight - kOneLineMail : 0;
        out.destinationTab = kDestinationTabCloud + e;
        out.internetContainer = 53 + e;
        out.internetPane = 55 + e;
        out.internetContainerY = in.cloudSettingMenuHeight - 5;
        out.labelServiceNameY = in.mailLayout ? out.internetPane - 23 : 32;
        break;
    }
    default:
        out.scanTab = in.deviceType == Plover ? 350
                      : (photo && among(in.deviceType, {Harrier, Merlin, Condor, Falcon, Kestrel, Heroni}))
                          ? 330
                          : 310;
        out.tagsHidden = in.notRegisterToDazu == 1 || in.destinationValue == 4;
        out.destinationTab = out.tagsHidden ? kDestinationTabNoTags : kDestinationTabTags;
        break;
    }
    return out;
}

ScanTabRows scanTabRows(const ScanTabInput& in) {
    ScanTabRows out;
    const bool photo = in.nAutoDocType == 4;
    if (in.cloud)
        out.tabHeight = (photo && among(in.deviceType, {Harrier, Condor, Falcon})) ? 340 : 320;
    else
        out.tabHeight =
            (photo && among(in.deviceType, {Harrier, Merlin, Condor, Falcon, Kestrel, Heroni})) ? 285 : 265;
    out.cloudSubviewHeight = in.cloud ? 58 : 0;
    // Text that fits exactly keeps the default height and gap.
    if (in.formatTextFittedWidth > in.formatTextRoom) {
        out.formatTextHeight = 40;
        out.formatTextGap = 6;
    }
    out.hintTwoLines = in.hintFittedWidth > in.hintRoom;
    out.hintHeight = out.hintTwoLines ? 26 : 13;
    return out;
}

} // namespace qv::profiles::settingform
