/*
 * Keeps the custom page size limits per device type, checks entered sizes against them and writes
 * the text that stands for a custom size in the page size list. The limits are stored as text and
 * read into a CustomPagesizeInfo as numbers, which then serve for the defaults, the range texts
 * and the check. A changed size passes through that check before it is written back to the display
 * object and its list entry is renewed. Two further methods derive a profile's long page setting
 * and build a display object with preset choices where no template is used.
 */
#include "qv/profiles/ProfileMethods.h"

#include "qv/profiles/Limits.h"
#include "qv/profiles/Lookups.h"

#include <QLocale>

namespace qv::profiles {

namespace {

// The unit becomes part of each key, as in MinWidthMm or MinWidthInch.
// customPagesizeInfoCheckAndSet reads the values back by these exact names, so both places must
// change together.
QVariantMap limits(const char* dw, const char* dh, const char* minW, const char* maxW, const char* minH,
                   const char* maxH, bool inch) {
    const QString u = inch ? QStringLiteral("Inch") : QStringLiteral("Mm");
    return QVariantMap{{"DefaultWidth" + u, dw}, {"DefaultHeight" + u, dh}, {"MinWidth" + u, minW},
                       {"MaxWidth" + u, maxW},   {"MinHeight" + u, minH},   {"MaxHeight" + u, maxH}};
}

// The shortest text that reads back as the same number, with at least `decimals` fraction digits.
QString decimalText(double v, int decimals = 1) {
    // 210 becomes 210.0 and 8.5 becomes 8.5, or 8.50 when two decimals are asked for. Digits
    // beyond the minimum stay, so 8.27 is never cut.
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // Exponent forms, infinities and not-a-number are returned as they are, since a point and
    // zeros added at the end would spoil them.
    if (s.contains('e') || s.contains("inf") || s.contains("nan")) return s;
    const qsizetype dot = s.indexOf('.');
    const qsizetype have = dot < 0 ? 0 : s.size() - dot - 1;
    if (dot < 0) s += '.';
    for (qsizetype i = have; i < decimals; ++i)
        s += '0';
    return s;
}

// A missing key or text that is no number gives 0 without any error, so a misspelt key would show
// up only as a limit of 0.
double number(const QVariantMap& m, const QString& key) {
    return m.value(key).toString().toDouble();
}

} // namespace

// Built once, on the first call, and constant from then on. The first map of each pair holds
// millimetres, the second inches. A device type without an entry makes
// customPagesizeInfoCheckAndSet return an error code.
const std::map<qint64, std::pair<QVariantMap, QVariantMap>>& customPagesizeInfoMap() {
    static const std::map<qint64, std::pair<QVariantMap, QVariantMap>> table = [] {
        std::map<qint64, std::pair<QVariantMap, QVariantMap>> t;
        const auto gannet =
            std::pair{limits(DEFAULT_WIDTH_MM_Gannet, DEFAULT_HEIGHT_MM_Gannet, MIN_WIDTH_MM_Gannet,
                             MAX_WIDTH_MM_Gannet, MIN_HEIGHT_MM_Gannet, MAX_HEIGHT_MM_Gannet, false),
                      limits(DEFAULT_WIDTH_INCH_Gannet, DEFAULT_HEIGHT_INCH_Gannet, MIN_WIDTH_INCH_Gannet,
                             MAX_WIDTH_INCH_Gannet, MIN_HEIGHT_INCH_Gannet, MAX_HEIGHT_INCH_Gannet, true)};
        const auto simplex =
            std::pair{limits(DEFAULT_WIDTH_MM_SIMP, DEFAULT_HEIGHT_MM_SIMP, MIN_WIDTH_MM_SIMP,
                             MAX_WIDTH_MM_SIMP, MIN_HEIGHT_MM_SIMP, MAX_HEIGHT_MM_SIMP, false),
                      limits(DEFAULT_WIDTH_INCH_SIMP, DEFAULT_HEIGHT_INCH_SIMP, MIN_WIDTH_INCH_SIMP,
                             MAX_WIDTH_INCH_SIMP, MIN_HEIGHT_INCH_SIMP, MAX_HEIGHT_INCH_SIMP, true)};
        const auto duplex =
            std::pair{limits(DEFAULT_WIDTH_MM_DUP, DEFAULT_HEIGHT_MM_DUP, MIN_WIDTH_MM_DUP, MAX_WIDTH_MM_DUP,
                             MIN_HEIGHT_MM_DUP, MAX_HEIGHT_MM_DUP, false),
                      limits(DEFAULT_WIDTH_INCH_DUP, DEFAULT_HEIGHT_INCH_DUP, MIN_WIDTH_INCH_DUP,
                             MAX_WIDTH_INCH_DUP, MIN_HEIGHT_INCH_DUP, MAX_HEIGHT_INCH_DUP, true)};
        t[40] = gannet;
        for (qint64 d : {30, 31, 32})
            t[d] = simplex;
        for (qint64 d : {16, 17, 18, 19, 23, 50, 51, 52})
            t[d] = duplex;
        return t;
    }();
    return table;
}

// Gives no entry when the control's content holds no page size. The value 99 marks the entry as
// the custom one, and updateForCustomPagesizeChange finds the old entry by it.
std::optional<UIInfo>
NSProfileMethods::getUIInfoOfCustomPagesize(qint64, const QVDisplayObject& displayObject) const {
    const auto* size = std::get_if<QVPageSize>(&displayObject.CustomPagesize->content);
    if (!size) return std::nullopt;
    // The four texts are later filled in by a single arg call, so a percent sign inside a
    // translated name is not taken for a placeholder.
    const QString format =
        isArabicOC() ? QStringLiteral("%1 (%2 \u00d7 %3%4)") : QStringLiteral("%1 (%2 x %3%4)");
    // Here 0 means inches and any other unit counts as millimetres.
    const QString unit = localString(size->Unit != 0 ? QStringLiteral("IDS_PAGESIZEUNIT_MM")
                                                     : QStringLiteral("IDS_PAGESIZEUNIT_INCH"));
    return UIInfo(28, 99,
                  format.arg(localString(QStringLiteral("IDS_TITLE_CUSTOMPAGESIZENAME")),
                             decimalText(size->Width), decimalText(size->Height), unit));
}

// Leaves the profile as it is for device types other than 51 and 52.
void NSProfileMethods::updateLongPageSizeScanValue(QVProfile& profile, qint64 deviceType) const {
    if (deviceType != 51 && deviceType != 52) return;
    // Resolution 4 forces 0. Otherwise the result is 1 only if ContinueScan is 2: with
    // ContinueScan 2, resolution 3 gives 1 and resolution 4 gives 0.
    const auto fromResolution = [&](bool highest) { return highest ? 0 : profile.ContinueScan == 2 ? 1 : 0; };
    if (profile.DocType == 0) {
        // Document type 0 has no single configuration to look at, so one configuration at
        // resolution 4 is enough.
        const bool highest = std::any_of(profile.Configs.begin(), profile.Configs.end(),
                                         [](const QVConfig& c) { return c.Resolutions == 4; });
        profile.LongPageSizeScan = fromResolution(highest);
    } else if (profile.DocType == 3 && getDeviceIsAE() == 1) {
        // Tested before the lookup by position, so neither resolution nor ContinueScan plays a
        // part in this case.
        profile.LongPageSizeScan = 1;
    } else if (profile.DocType >= 1 && profile.DocType <= profile.Configs.size()) {
        // The configuration at the document type's position (the d-th, counting from 1), whatever its
        // own type; without one the profile keeps its value.
        profile.LongPageSizeScan = fromResolution(profile.Configs[profile.DocType - 1].Resolutions == 4);
    }
}

// Fills info with limits, range texts and a current size. Returns 0 on success, or an error code
// for an unknown device type, in which case info is left untouched, or for a size that had to be
// corrected.
qint64 NSProfileMethods::customPagesizeInfoCheckAndSet(qint64 deviceType, CustomPagesizeInfo& info,
                                                       const std::optional<QVPageSize>& customPagesize,
                                                       bool bdoCheck) const {
    const auto it = customPagesizeInfoMap().find(deviceType);
    if (it == customPagesizeInfoMap().end()) return rawValue(UIErrorCode::errCustomPagesizeInfoForDevice);
    // References into the static table, so nothing is copied and they stay valid.
    const QVariantMap& mm = it->second.first;
    const QVariantMap& in = it->second.second;
    info.DefaultWidthMm = number(mm, "DefaultWidthMm");
    info.DefaultHeightMm = number(mm, "DefaultHeightMm");
    info.MinWidthMm = number(mm, "MinWidthMm");
    info.MaxWidthMm = number(mm, "MaxWidthMm");
    info.MinHeightMm = number(mm, "MinHeightMm");
    info.MaxHeightMm = number(mm, "MaxHeightMm");
    info.DefaultWidthInch = number(in, "DefaultWidthInch");
    info.DefaultHeightInch = number(in, "DefaultHeightInch");
    info.MinWidthInch = number(in, "MinWidthInch");
    info.MaxWidthInch = number(in, "MaxWidthInch");
    info.MinHeightInch = number(in, "MinHeightInch");
    info.MaxHeightInch = number(in, "MaxHeightInch");
    const QString format = QStringLiteral("%1\uff1a%2 - %3%4(%5 - %6%7)");
    const QString mmName = localString(QStringLiteral("IDS_PAGESIZEUNIT_MM"));
    const QString inchName = localString(QStringLiteral("IDS_PAGESIZEUNIT_INCH"));
    // With limits of 50 and 216 mm the first range reads 50.0 - 216.0 followed by the unit name;
    // the same range in inches follows in brackets.
    info.WidthScope = format.arg(localString(QStringLiteral("IDS_TITLE_CUSTOMPAGESIZEWIDTH")),
                                 decimalText(info.MinWidthMm), decimalText(info.MaxWidthMm), mmName,
                                 decimalText(info.MinWidthInch), decimalText(info.MaxWidthInch), inchName);
    // The largest height in inches gets at least two decimals, so 14 shows as 14.00 where the
    // other limits would show 14.0.
    info.HeightScope =
        format.arg(localString(QStringLiteral("IDS_TITLE_CUSTOMPAGESIZEHEIGHT")),
                   decimalText(info.MinHeightMm), decimalText(info.MaxHeightMm), mmName,
                   decimalText(info.MinHeightInch), decimalText(info.MaxHeightInch, 2), inchName);
    // Without an entered size the defaults are taken in inches for English and in millimetres
    // otherwise. They are not checked, whatever bdoCheck says.
    if (!customPagesize) {
        const bool inch = getLocalLanguage() == Languages::LAN_EN;
        info.curCustomPagesize.Unit = inch ? 0 : 1;
        info.curCustomPagesize.Width = inch ? info.DefaultWidthInch : info.DefaultWidthMm;
        info.curCustomPagesize.Height = inch ? info.DefaultHeightInch : info.DefaultHeightMm;
        return 0;
    }
    // Works on a copy held in info, so corrections made by the check never reach the caller's own
    // size.
    info.curCustomPagesize = *customPagesize;
    if (bdoCheck) return isvalidCustomPagesizeCheck(info.curCustomPagesize, info);
    return 0;
}

// Corrects the size in place and reports it: after an error code, size already holds the defaults
// for whichever dimension was out of range. Width and height are judged separately, so a wrong
// width leaves a good height alone.
qint64 NSProfileMethods::isvalidCustomPagesizeCheck(QVPageSize& size, const CustomPagesizeInfo& info) const {
    // Must come first, because the unit selects the limits. Replacing an unknown unit does not by
    // itself count as an error.
    if (size.Unit != 0 && size.Unit != 1) size.Unit = getLocalLanguage() == Languages::LAN_EN ? 0 : 1;
    const bool inch = size.Unit == 0;
    bool replaced = false;
    // Both ends of a range are allowed. With limits of 2 and 8.5, a width of 8.5 passes and 9 is
    // replaced by the default width.
    const double minW = inch ? info.MinWidthInch : info.MinWidthMm,
                 maxW = inch ? info.MaxWidthInch : info.MaxWidthMm;
    const double minH = inch ? info.MinHeightInch : info.MinHeightMm,
                 maxH = inch ? info.MaxHeightInch : info.MaxHeightMm;
    // A width or height that is not a number is outside every range.
    if (!(size.Width >= minW && size.Width <= maxW)) {
        size.Width = inch ? info.DefaultWidthInch : info.DefaultWidthMm;
        replaced = true;
    }
    if (!(size.Height >= minH && size.Height <= maxH)) {
        size.Height = inch ? info.DefaultHeightInch : info.DefaultHeightMm;
        replaced = true;
    }
    return replaced ? rawValue(UIErrorCode::invalidCustomPagesize) : 0;
}

// Returns 0 both when the entry was renewed and when there was nothing to do, that is without an
// entered size or without a page size list.
qint64 NSProfileMethods::updateForCustomPagesizeChange(qint64 deviceType,
                                                       QVDisplayObject& displayObject) const {
    const auto* entered = std::get_if<QVPageSize>(&displayObject.CustomPagesize->content);
    if (!entered) return 0;
    CustomPagesizeInfo info;
    // On an error the display object stays unchanged: the corrected size exists only in the local
    // info and is dropped with it.
    if (const qint64 result = customPagesizeInfoCheckAndSet(deviceType, info, *entered, true); result != 0)
        return result;
    const QVPageSize size = info.curCustomPagesize;
    // Written back even after a passed check, since the check may have replaced an unknown unit
    // without reporting it.
    displayObject.CustomPagesize->content = size;
    auto* list = std::get_if<QList<UIInfo>>(&displayObject.PageSizeCode->content);
    if (!list) return 0;
    // The old custom entry is recognised only in last place. Entries added behind it would keep it
    // in the list, and the append below would then make a second one.
    if (!list->isEmpty() && list->last().value == 99) list->removeLast();
    QString width, height;
    if (size.Unit == 0 || size.Unit == 1) {
        width = m_env.formatNumber(size.Width, size.Unit == 0 ? 2 : 1);
        height = m_env.formatNumber(size.Height, size.Unit == 0 ? 2 : 1);
    }
    const QString unit = localString(size.Unit == 0 ? QStringLiteral("IDS_PAGESIZEUNIT_INCH")
                                                    : QStringLiteral("IDS_PAGESIZEUNIT_MM"));
    const QString name = localString(QStringLiteral("IDS_TITLE_CUSTOMPAGESIZENAME"));
    // The Arabic text takes its numbers from decimalText, the other one from the environment's
    // formatNumber, so the two can show different decimals.
    const QString title = isArabicOC()
                              ? QStringLiteral("%1 (%2 \u00d7 %3%4)")
                                    .arg(name, decimalText(size.Width), decimalText(size.Height), unit)
                              : QStringLiteral("%1 (%2 x %3%4)").arg(name, width, height, unit);
    list->append(UIInfo(28, 99, title));
    return 0;
}

// Each call builds a new object with a single detail, for document type 1. The controls listed in
// the two loops are switched off, so they show their preset value but cannot be operated.
QSharedPointer<QVDisplayObject>
NSProfileMethods::createDisplayObjectWithoutTemplate(qint64 deviceType) const {
    auto o = QSharedPointer<QVDisplayObject>::create();
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    const auto off = [](const ControlPtr& c) { c->isEnable = false; };

    o->DocType->content = uiInfos<QVDocType>(22, {1, 2, 3, 4});
    o->DocType->value = 1;
    QList<UIInfo> continueScan = uiInfos<QVContinueScanMode>(16, {0, 1, 2});
    // Index 1 is meant to be the entry for value 1, so this depends on the order of the list
    // requested above.
    if (deviceType == 51)
        continueScan[1].desc = localString(QStringLiteral("IDS_CONTINUE_KEEPONDESCTAMARACK"));
    o->ContinueScan->content = continueScan;
    o->ContinueScan->value = 0;
    o->ContinueScanForReturnPath->content = uiInfos<QVContinueScanForReturnPathMode>(84, {0, 1});
    o->ContinueScanForReturnPath->value = 1;
    // Shown for device type 50 only, the one type for which setControlsisHiddenByDeviceType does
    // not hide it.
    o->ContinueScanForReturnPath->isHidden = deviceType != 50;
    o->Destination->content = uiInfos<QVDestination>(5, {0, 2});
    o->Destination->value = 0;
    o->Destination->strValue = QString();
    // The list holds one entry, with id 0, so that the value 0 set below has an entry to match.
    o->ApplicationID->content = DisplayAppList{QSharedPointer<QVDisplayAppObject>::create(
        0, localString(QStringLiteral("IDS_APPLICATIONNONE")), QString(), 0, QString(), 6, 0, QString(),
        QString(), QString(), true, 10, false)};
    o->ApplicationID->value = 0;
    for (const ControlPtr& c : {o->ProfileIcon, o->SettingName, o->Explanation, o->Labels})
        c->strValue = QString();
    o->NotRegisterToDazu->value = 0;
    for (const ControlPtr& c :
         {o->DocType, o->ContinueScan, o->ContinueScanForReturnPath, o->Destination, o->ApplicationID,
          o->ProfileIcon, o->SettingName, o->Explanation, o->Labels, o->NotRegisterToDazu})
        off(c);
    o->UseAISettings->isHidden = !isShowAIControl();

    // Has to be set before the end of the method, where the hidden state of the three correction
    // controls is derived from it.
    d->DocType->value = o->DocType->value;
    d->ColorMode->content = uiInfos<QVColorMode>(26, {1, 2, 4, 3});
    d->ColorMode->value = 1;
    d->ButtonDefination->content = uiInfos<QVButtonDefination>(53, {1, 2});
    d->ButtonDefination->value = 1;
    d->MukiHosei->content = uiInfos<QVMukiHoseiForDuplex>(32, {0, 1, 5, 2, 3, 6, 7, 4});
    d->MukiHosei->value = 1;
    d->FileFormat->content = uiInfos<QVFileFormat>(27, {2, 1});
    d->FileFormat->value = 1;
    d->Resolutions->content = uiInfos<QVResolutions>(29, {5, 1, 2, 3, 4});
    d->Resolutions->value = 5;
    d->FileNameHead->strValue = QString();
    for (const ControlPtr& c :
         {d->ColorMode, d->ButtonDefination, d->MukiHosei, d->FileFormat, d->Resolutions, d->FileNameHead,
          d->AutoHosei, d->RedEyeHosei, d->FadingHosei})
        off(c);
    // These controls belong to document type 4. With the type 1 set above they come out hidden.
    for (const ControlPtr& c : {d->AutoHosei, d->RedEyeHosei, d->FadingHosei})
        c->isHidden = d->DocType->value != 4;
    o->DocDetails.append(d);
    return o;
}

} // namespace qv::profiles
