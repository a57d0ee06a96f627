/*
 * Narrows the choices that a display object's controls offer, so that options ruled out by other
 * settings disappear. Choices sit in a control's content as a list of UIInfo, and the steps either
 * replace that list or remove entries from it in place. The steps run from application and scan
 * options, through each document type's colour, format and OCR choices, to the destination and the
 * AI dependent lists. Several steps work on lists that earlier ones replaced, so their order
 * matters.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Lookups.h"

namespace qv::profiles {

namespace {

// Does nothing when the content holds something other than a UIInfo list. Only the list shrinks:
// the control's value stays, even if its own entry is removed.
void keepIf(const ControlPtr& c, const std::function<bool(qint64)>& keep) {
    auto* list = std::get_if<QList<UIInfo>>(&c->content);
    if (!list) return;
    list->removeIf([&](const UIInfo& i) { return !keep(i.value); });
}
// Values that are not in the list are ignored, so dropping the same value twice is harmless.
void drop(const ControlPtr& c, std::initializer_list<qint64> values) {
    QList<qint64> gone(values);
    keepIf(c, [&](qint64 v) { return !gone.contains(v); });
}
// Leaves an empty list if the value was not among the choices.
void keepOnly(const ControlPtr& c, qint64 value) {
    keepIf(c, [value](qint64 v) { return v == value; });
}
// Both parts count: a control that can still be saved is not fixed, even when its value matches.
bool fixedAt(const ControlPtr& c, qint64 value) {
    return !c->canSave && c->value == value;
}

} // namespace

void NSProfileMethods::updateDisplayObjectControlsContent(QVDisplayObject& o, qint64 dt, bool app402,
                                                          const QVProfile& profileInfo) {
    // Looked up before the list is reduced below, so the SupportFormat rules still see the chosen
    // application if its entry is removed.
    QSharedPointer<QVDisplayAppObject> current;
    if (const auto* apps = std::get_if<DisplayAppList>(&o.ApplicationID->content))
        current = find(*apps, QString::number(o.ApplicationID->value));

    if (isEscanMode(o)) {
        o.CSPageSizeCode->content = uiInfos<QVCSPageSizeCode>(20, {18, 19, 20});
        if (auto* apps = std::get_if<DisplayAppList>(&o.ApplicationID->content)) {
            apps->removeIf([](const auto& a) { return !a->beScanModeSupport; });
            if (!app402)
                apps->removeIf([](const auto& a) { return a->ApplicationCommand == ApplicationCommand_QBO; });
        }
    }

    // The first matching branch wins. With ContinueScan fixed at 2, choices 0 to 4 shrink to 2, 3,
    // 4 while DocumentUnite is open, to 3 alone if that is fixed at 1, and to 4 alone if fixed at
    // 0.
    if (dt == 51) {
        const ControlPtr& cs = o.ContinueScan;
        const ControlPtr& unite = o.DocumentUnite;
        if (fixedAt(cs, 2) && unite->canSave)
            keepIf(cs, [](qint64 v) { return v > 1; });
        else if (fixedAt(cs, 2) && fixedAt(unite, 1))
            keepOnly(cs, 3);
        else if (fixedAt(cs, 2) && fixedAt(unite, 0))
            keepOnly(cs, 4);
        else if (cs->canSave && fixedAt(unite, 1))
            drop(cs, {4});
        else if (cs->canSave && fixedAt(unite, 0))
            drop(cs, {3});
        // Applied on top of whichever branch ran above.
        if (!o.PageSizeCode->canSave && o.PageSizeCode->value != 0) drop(cs, {3});
    }

    if (dt == 40) {
        if (o.PaperType->value == 1) {
            // The order given is the order of the list, not a numeric one. The custom entry goes
            // last, where updateForCustomPagesizeChange looks for it.
            QList<UIInfo> sizes = uiInfos<QVPageSizeCode>(64, {0, 10, 11, 1, 2, 3, 12, 4, 5, 6, 7, 8, 13, 9});
            if (const auto custom = getUIInfoOfCustomPagesize(dt, o)) sizes.append(*custom);
            o.PageSizeCode->content = sizes;
        } else {
            o.PageSizeCode->content = uiInfos<QVPageSizeCode>(64, {0, 10});
        }
        // A size fixed at, say, 3 is missing from the short list of 0 and 10, so only paper type 1
        // remains possible.
        if (o.PaperType->canSave && !o.PageSizeCode->canSave && o.PageSizeCode->value != 0 &&
            o.PageSizeCode->value != 10)
            o.PaperType->content = uiInfos<QVPaperType>(46, {1});
    }

    const bool office = isOnlyOfficeFileFormatSupportAppChk(o.ApplicationID->value);
    for (const auto& detail : o.DocDetails) {
        QVDisplayModeDetail& d = *detail;
        const qint64 type = d.DocType->value;
        // Replaces whole lists, so it must come before the drops below, which then act on the new
        // entries.
        if (d.EScanMode->value == 1) {
            d.Resolutions->content = uiInfos<QVResolutions>(29, {2, 3});
            d.ColorMode->content = uiInfos<QVColorMode>(26, {2, 4});
            d.QTbl->content = uiInfos<QVCompressQtbl>(24, {1, 2, 3});
        }
        if (!office) drop(d.FileFormat, {7, 8, 9});
        // Format 2 and colour mode 3 exclude each other: whichever is fixed removes the other from
        // the list.
        if (fixedAt(d.FileFormat, 2)) drop(d.ColorMode, {3});
        if (d.FileFormat->canSave && fixedAt(d.ColorMode, 3)) drop(d.FileFormat, {2});
        if (current) {
            if (current->SupportFormat == 1) drop(d.FileFormat, {2});
            if (current->SupportFormat == 2) drop(d.FileFormat, {1});
        }
        if ((type == 1 || type == 2 || type == 3) && fixedAt(d.PDFSearchable, 1)) drop(d.PaperLagOcr, {9999});
        if (type != 4 && fixedAt(d.FileNamingMethod, 0)) drop(d.PaperLagOcr, {9999});
        d.TypFNDateFormatUI->value = getDateFormatForUI(d.TypFNUseTime->value, d.TypFNDateFormat->value);

        const ControlPtr& format = d.FileFormat;
        const ControlPtr& split = d.FileSplit;
        // Formats 5 and 6 go with the split setting: split fixed at 0 rules out 6, split fixed at
        // 1 rules out 5.
        if (fixedAt(format, 1) && split->canSave)
            drop(format, {2});
        else if (fixedAt(format, 1) && fixedAt(split, 0))
            keepOnly(format, 5);
        else if (fixedAt(format, 1) && fixedAt(split, 1))
            keepOnly(format, 6);
        else if (format->canSave && fixedAt(split, 0))
            drop(format, {6});
        else if (format->canSave && fixedAt(split, 1))
            drop(format, {5});

        if (format->value == 2 && split->canSave) {
            // Whether the application would fix the split of this type were the format PDF.
            const qint64 kind = rawValue(distinguishProfileType(profileInfo));
            // The trial merge works on a copy rebuilt from the dictionary, so the caller's profile
            // keeps its format.
            QVProfile copy = QVProfile().load(profileInfo.toDict());
            for (QVConfig& c : copy.Configs)
                if (c.DocType == type) {
                    c.FileFormat = 1;
                    break;
                }
            const auto app = find(getDisplayAppObjects(), QString::number(profileInfo.ApplicationID));
            // Each continue from here on skips the rest of the loop body for this document type,
            // so a rule added after this block would be skipped too.
            if (!app || (app->ApplicationType != 2 && app->ApplicationType != 3) || kind == 2 || kind == 3)
                continue;
            const auto settings = getExtAppSettingByBundleID(app->ApplicationBundle);
            if (!settings) continue;
            const auto merged = m_env.mergeAppProfile(copy.toDict(), *settings, dt, getDeviceIsAE(),
                                                      !eScanModeSupportCheck(dt));
            if (!merged) continue;
            const QVariant used = merged->value(QStringLiteral("UsedKeys"));
            const QVariant data = merged->value(QStringLiteral("ProfileData"));
            if (used.typeId() != QMetaType::QVariantMap || data.typeId() != QMetaType::QVariantMap) continue;
            const QVariant configKeys = used.toMap().value(QStringLiteral("ConfigKeys"));
            if (configKeys.typeId() != QMetaType::QVariantMap) continue;
            const QVariant keys = configKeys.toMap().value(QString::number(type));
            const QVProfile fixed = QVProfile().load(data.toMap());
            std::optional<QVConfig> config;
            for (const QVConfig& c : fixed.Configs)
                if (c.DocType == type) {
                    config = c;
                    break;
                }
            // The merged split value counts only if the merge lists File Split among the used keys
            // of this document type.
            if (!keys.isValid() || !config || !keys.toStringList().contains(QStringLiteral("File Split")))
                continue;
            if (config->FileSplit == 1) drop(format, {5});
            if (config->FileSplit == 0) drop(format, {6});
        }
    }

    // Fixed at 0 removes destination 0; fixed at another value removes destination 4.
    if (!o.NotRegisterToDazu->canSave) drop(o.DestinationUI, {o.NotRegisterToDazu->value == 0 ? 0 : 4});

    // Leaves early, so a rule that must hold without the AI control belongs above this line.
    if (!isShowAIControl()) return;
    const bool ai = o.UseAISettings->value != 0;
    for (const auto& detail : o.DocDetails) {
        QVDisplayModeDetail& d = *detail;
        if (d.DocType->value == 4) continue;
        // The resolution list is set again here, so the eScan case has to be repeated or it would
        // get the full list back. Otherwise AI settings only take away resolution 4.
        if (d.EScanMode->value == 1)
            d.Resolutions->content = uiInfos<QVResolutions>(29, {2, 3});
        else
            d.Resolutions->content =
                ai ? uiInfos<QVResolutions>(29, {5, 1, 2, 3}) : uiInfos<QVResolutions>(29, {5, 1, 2, 3, 4});
        if (!ai)
            d.PaperLagOcr->content = setUIInfoOfLagOcrListByDocType(d.DocType->value, uiInfoOfAllOcrLags());
    }
}

} // namespace qv::profiles
