/*
 * Works out what the Tamarack scan area shows for a profile and what a choice made there does to
 * it. The popups are filled by switchOnValues for one document type's tab, by fixedTypeValues for
 * a profile bound to one type, and by switchOffValues for four types at once, with "mixed"
 * entries. applyTamarackChange edits a copy of the profile and reports the settings it dragged
 * along; tamarackConflict and acceptTamarackConflict ask first and then change the profile passed
 * in. PDF is stored as format 1 with split 0 or 1, but offered as entries 5 and 6.
 */
#include "qv/profiles/scanwindow/TamarackRules.h"

#include "qv/profiles/FileCodes.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PaperCodes.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/ScanCodes.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include "QVLog/QVLog.h"

#include <algorithm>
#include <array>

namespace qv::profiles::scanwindow {

namespace {

// A missing control reads as 0 and cannot be told from a stored 0; a profile without a DocType
// thus counts as document type 0.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
// A missing control does not count as fixed.
bool fixed(const ControlPtr& c) {
    return c && !c->canSave;
}
void set(const ControlPtr& c, qint64 v) {
    if (c) c->value = v;
}
// Null when there is no control or its content is not a list. The pointer leads into the control,
// so it must not be used after the content is replaced.
const QList<UIInfo>* entries(const ControlPtr& c) {
    return c ? std::get_if<QList<UIInfo>>(&c->content) : nullptr;
}

// A copy of the control whose entries are those of `source` that `keep` accepts, in their order.
template <class Keep> ControlPtr narrowed(const ControlPtr& control, const QList<UIInfo>& source, Keep keep) {
    // A missing control becomes a new one, so the result is never null and the control passed in
    // keeps its entries.
    ControlPtr out = control ? control->copy() : ControlPtr::create();
    QList<UIInfo> list;
    for (const UIInfo& u : source)
        if (keep(u.value)) list.append(u);
    out->content = list;
    return out;
}
// A copy of the control without the entries of `values` (the content as it is when not a list).
ControlPtr without(const ControlPtr& control, std::initializer_list<qint64> values) {
    const QList<UIInfo>* list = entries(control);
    if (!list) return control ? control->copy() : ControlPtr::create();
    return narrowed(control, *list,
                    [&](qint64 v) { return std::find(values.begin(), values.end(), v) == values.end(); });
}
// The reverse of `without`: the named entries stay, in the control's order and not in that of
// `values`.
ControlPtr keepOnly(const ControlPtr& control, std::initializer_list<qint64> values) {
    const QList<UIInfo>* list = entries(control);
    if (!list) return control ? control->copy() : ControlPtr::create();
    return narrowed(control, *list,
                    [&](qint64 v) { return std::find(values.begin(), values.end(), v) != values.end(); });
}

// The fill shares the control it is given, so callers that must not expose the profile's own
// control pass a copy.
PopupFill fillFrom(const ControlPtr& control) {
    PopupFill f;
    f.control = control;
    f.selected = val(control);
    return f;
}
// For a popup whose selected entry differs from the stored value: a PDF stored as 1 is shown as
// entry 5 or 6.
PopupFill fillWith(const ControlPtr& control, qint64 value) {
    PopupFill f = fillFrom(control);
    f.selected = value;
    return f;
}

// Null when the type has no detail. Among duplicates the first one counts, both for showing a
// single type and for changing it.
QSharedPointer<QVDisplayModeDetail> firstDetail(const QVDisplayObject& data, qint64 docType) {
    for (const auto& d : data.DocDetails)
        if (d && val(d->DocType) == docType) return d;
    return {};
}
// Among duplicates the last one counts; switchOffValues picks its four details this way.
QSharedPointer<QVDisplayModeDetail> lastDetail(const QVDisplayObject& data, qint64 docType) {
    QSharedPointer<QVDisplayModeDetail> out;
    for (const auto& d : data.DocDetails)
        if (d && val(d->DocType) == docType) out = d;
    return out;
}

// The details must not be null, which switchOffValues ensures. Missing controls count as 0, so the
// values 1, 1, 3 and a missing one make three distinct values.
template <class Get>
qsizetype distinctCount(const std::array<QSharedPointer<QVDisplayModeDetail>, 4>& ds, Get get) {
    QSet<qint64> s;
    for (const auto& d : ds)
        s.insert(val(get(*d)));
    return s.size();
}
// The distinct values of the fixed controls, in the details' order.
template <class Get>
QList<qint64> fixedValues(const std::array<QSharedPointer<QVDisplayModeDetail>, 4>& ds, Get get) {
    QList<qint64> out;
    for (const auto& d : ds)
        if (fixed(get(*d)) && !out.contains(val(get(*d)))) out.append(val(get(*d)));
    return out;
}
template <class Get> bool anyFixed(const std::array<QSharedPointer<QVDisplayModeDetail>, 4>& ds, Get get) {
    return std::any_of(ds.begin(), ds.end(), [&](const auto& d) { return fixed(get(*d)); });
}
template <class Get>
bool anyFixedWith(const std::array<QSharedPointer<QVDisplayModeDetail>, 4>& ds, Get get, qint64 value) {
    return std::any_of(ds.begin(), ds.end(),
                       [&](const auto& d) { return fixed(get(*d)) && val(get(*d)) == value; });
}

QList<UIInfo> colourEntries(std::initializer_list<QVColorMode> cases) {
    QList<UIInfo> out;
    for (QVColorMode c : cases)
        out.append(toUIInfo(c));
    return out;
}

// Sets the record's control to `value` with the entries of `full` that `keep` accepts.
template <class Keep> void storeNarrowed(const ControlPtr& control, const QList<UIInfo>& full, Keep keep) {
    // The content alone changes; the value stays even if its entry is dropped. Each call starts
    // from `full`, so a later narrowing replaces an earlier one instead of adding to it.
    QList<UIInfo> list;
    for (const UIInfo& u : full)
        if (keep(u.value)) list.append(u);
    control->content = list;
}
auto only(std::initializer_list<qint64> values) {
    // Copied into a list of its own, since the values of an initializer_list do not live as long
    // as the returned test.
    QList<qint64> keep(values);
    return [keep](qint64 v) { return keep.contains(v); };
}
auto allBut(qint64 value) {
    return [value](qint64 v) { return v != value; };
}

// Narrows a control whose details may be fixed to what the fixed ones allow next to "mixed": with one
// value among the details, that value unless the switch forces "mixed" alone; with several, the one
// fixed value, or "mixed" alone when several are fixed.
template <class Get>
void narrowToFixed(const ControlPtr& control, const QList<UIInfo>& full,
                   const std::array<QSharedPointer<QVDisplayModeDetail>, 4>& ds, Get get, qint64 mixed,
                   bool oneValue, bool doSwitch) {
    // The caller must have set the control's value by now, as it is one of the entries kept here.
    if (oneValue) {
        if (anyFixed(ds, get))
            storeNarrowed(control, full, doSwitch ? only({mixed}) : only({mixed, control->value}));
        return;
    }
    // With "mixed" 6 and one detail fixed at 3, the entries left are 6 and 3. With details fixed
    // at 2 and 3 no single value suits both, so 6 stays alone.
    const QList<qint64> fixedOnes = fixedValues(ds, get);
    if (fixedOnes.size() == 1)
        storeNarrowed(control, full, only({mixed, fixedOnes[0]}));
    else if (fixedOnes.size() >= 2)
        storeNarrowed(control, full, only({mixed}));
}

PopupFill recordFill(const ControlPtr& control) {
    // A copy, so that the popup holds its own control while the area's record goes on changing.
    PopupFill f = fillFrom(control->copy());
    const QList<UIInfo>* list = entries(control);
    // With a single entry there is nothing to choose, so the popup is greyed once it is filled.
    f.disableAfter = list && list->size() == 1;
    return f;
}

} // namespace

QString tamarackControlName(qint64 control) {
    switch (control) {
    case kTamarackContinueScan:
        return QStringLiteral("kContinueScan");
    case kTamarackColorMode:
        return QStringLiteral("kColorMode");
    case kTamarackFileFormat:
        return QStringLiteral("kFileFormat");
    case kTamarackResolutions:
        return QStringLiteral("kResolutions");
    case kTamarackButtonDefination:
        return QStringLiteral("kButtonDefination");
    case kTamarackLongPageSizeScan:
        return QStringLiteral("kLongPageSizeScan");
    default:
        return {};
    }
}

QString tamarackServiceName(const QVDisplayObject& data, const QVDisplayModeDetail& detail) {
    // The service is kept in the profile for one kind of destination and in the document type's
    // detail for the other. Other kinds have none and get the name "none", which onePageTitleFor
    // leaves alone.
    const auto kind = NSProfileMethods::distinguishProfileType(data);
    const QVCloudConfigObject* config = kind == QVDestination::Destination_Service ? data.QCloudConfig.data()
                                        : kind == QVDestination::Destination_QVCloud
                                            ? detail.QCloudConfig.data()
                                            : nullptr;
    if (!config || !config->ExternalService || !config->ExternalService->strValue)
        return QStringLiteral("none");
    return *config->ExternalService->strValue;
}

OnePageTitle onePageTitleFor(const QString& service, qsizetype entryCount, bool onePageTitled) {
    // Retitling applies to three entries, or to two when one of them already has the one-page
    // title.
    if (entryCount != 3 && !(entryCount == 2 && onePageTitled)) return OnePageTitle::unchanged;
    static const QStringList perPiece{"GoogleDrive", "Dropbox", "OneDrive", "Evernote", "Box"};
    static const QStringList perPieceInTwo{"freee", QStringLiteral("MFクラウド"), "Neat"};
    if (service == QLatin1String("none")) return OnePageTitle::unchanged;
    if (perPiece.contains(service)) return OnePageTitle::pageToPiece;
    // The order of the tests matters: a service in perPieceInTwo gets pieceToPage with three
    // entries and pageToPiece with two.
    if (entryCount == 3) return OnePageTitle::pieceToPage;
    return perPieceInTwo.contains(service) ? OnePageTitle::pageToPiece : OnePageTitle::pieceToPage;
}

namespace {
OnePageTitle onePageTitle(const QVDisplayObject& data, const QVDisplayModeDetail& detail,
                          const ControlPtr& format) {
    const QList<UIInfo>* list = entries(format);
    if (!list) return OnePageTitle::unchanged;
    const QString onePage = localString(QStringLiteral("IDS_FORMAT_1PAGE"));
    // Looks at the first two entries at most; the min keeps a shorter list within its bounds.
    const bool titled = std::any_of(list->begin(), list->begin() + std::min<qsizetype>(2, list->size()),
                                    [&](const UIInfo& u) { return u.title == onePage; });
    // The same condition as in onePageTitleFor, tested here first so that the service name is
    // worked out only when it counts.
    if (list->size() != 3 && !(list->size() == 2 && titled)) return OnePageTitle::unchanged;
    return onePageTitleFor(tamarackServiceName(data, detail), list->size(), titled);
}
} // namespace

// The application list is the content of the ApplicationID control, and its value is the command
// of the chosen one. Null when there is no list or no match, which callers take as "no
// application".
QSharedPointer<QVDisplayAppObject> tamarackApplication(const QVDisplayObject& data) {
    if (!data.ApplicationID) return {};
    const auto* apps = std::get_if<DisplayAppList>(&data.ApplicationID->content);
    if (!apps) return {};
    for (const auto& a : *apps)
        if (a && a->ApplicationCommand == data.ApplicationID->value) return a;
    return {};
}

// Turns the stored feed mode into a popup entry. Manual feed is stored as 2 with the joining kept
// apart in DocumentUnite, while the popup has an entry for each case; setFeed does the reverse.
std::optional<PopupFill> feedFill(const QVDisplayObject& data, const QSet<qint64>& destinations) {
    const qint64 cs = val(data.ContinueScan), dest = val(data.Destination), unite = val(data.DocumentUnite);
    if (cs == 2 && destinations.contains(dest)) {
        // Manual feed with any other joining value has no entry, so the popup gets no fill.
        if (unite != 0 && unite != 1) return std::nullopt;
        // Stored 2 with joining 1 selects entry 3, and with joining 0 entry 4.
        PopupFill f = fillWith(data.ContinueScan ? data.ContinueScan->copy() : ControlPtr::create(),
                               unite == 1 ? 3 : 4);
        f.feedWithValue = true;
        return f;
    }
    // For destination 4 manual feed is shown as the entry without joining, whatever DocumentUnite
    // holds.
    if (cs == 2 && dest == 4) {
        PopupFill f = fillWith(data.ContinueScan ? data.ContinueScan->copy() : ControlPtr::create(), 4);
        f.feedWithValue = true;
        return f;
    }
    return fillFrom(data.ContinueScan ? data.ContinueScan->copy() : ControlPtr::create());
}

// Fills the popups for the tab of one document type. A tab key that is no number, a type without a
// detail or an unknown application gives an empty result, in which no popup has a fill.
TamarackPopups switchOnValues(const QVDisplayObject& data, const QString& tabIdentifier) {
    TamarackPopups out;
    const auto n = numericKey(tabIdentifier);
    if (!n) return out;
    const auto detail = firstDetail(data, *n);
    if (!detail) return out;
    const auto app = tamarackApplication(data);
    if (!app) return out;

    // Formats 7 to 9 are taken out of the tab's list; fixedTypeValues keeps them for document type
    // 1.
    ControlPtr format = without(detail->FileFormat, {7, 8, 9});
    ControlPtr colour = detail->ColorMode ? detail->ColorMode->copy() : ControlPtr::create();
    const qint64 dest = val(data.Destination);
    bool ownValue = false;
    // SupportFormat 2 leaves JPEG as the sole format. Black and white, value 3, goes with it,
    // because the two exclude each other as in setDetailFormat.
    if (app->SupportFormat == 2) {
        colour = without(colour, {3});
        format = keepOnly(format, {2});
        out.format = fillFrom(format);
    } else {
        if (app->SupportFormat == 1) format = without(format, {2});
        // Here a stored PDF is shown as single or split: format 1 with split 1 selects entry 6.
        // With any other split the format popup gets no fill.
        if (dest == 0 && val(format) == 1) {
            const qint64 split = val(detail->FileSplit);
            if (split == 0 || split == 1) out.format = fillWith(format, split == 0 ? 5 : 6);
        } else {
            out.format = fillFrom(format);
            ownValue = true;
        }
        // Reached with ownValue when the format is shown by its stored value; only then can its
        // entries need the other one-page title.
        if (ownValue && app->SupportFormat != 1 && dest == 3)
            out.onePage = onePageTitle(data, *detail, format);
    }
    out.colour = fillFrom(colour);
    out.side = fillFrom(detail->ButtonDefination ? detail->ButtonDefination->copy() : ControlPtr::create());
    out.quality = fillFrom(detail->Resolutions ? detail->Resolutions->copy() : ControlPtr::create());
    out.feed = feedFill(data, {0, 3});
    return out;
}

// Fills the popups for a profile whose DocType names the one detail in use. Like switchOnValues,
// it returns an empty result without a detail or an application.
TamarackPopups fixedTypeValues(const QVDisplayObject& data) {
    TamarackPopups out;
    const auto detail = firstDetail(data, val(data.DocType));
    const auto app = tamarackApplication(data);
    if (!detail || !app) return out;
    ControlPtr format = val(detail->DocType) != 1
                            ? without(detail->FileFormat, {7, 8, 9})
                            : (detail->FileFormat ? detail->FileFormat->copy() : ControlPtr::create());
    const qint64 dest = val(data.Destination);
    // True means that the PDF case has been dealt with, even if the split was neither 0 nor 1 and
    // no fill was made; the caller must not then fill in the plain value. It reads `format` by
    // reference and so sees the entries as narrowed before the call.
    const auto pdfSplit = [&]() -> bool {
        if (dest != 0 || val(format) != 1) return false;
        const qint64 split = val(detail->FileSplit);
        if (split == 0 || split == 1) out.format = fillWith(format, split == 0 ? 5 : 6);
        return true;
    };
    if (app->SupportFormat == 2) {
        format = keepOnly(format, {2});
        out.format = fillFrom(format);
    } else if (app->SupportFormat == 1) {
        format = without(format, {2});
        if (!pdfSplit()) out.format = fillFrom(format);
    } else if (!pdfSplit()) {
        out.format = fillFrom(format);
        if (dest == 2 || dest == 3) out.onePage = onePageTitle(data, *detail, format);
    }
    out.colour = fillFrom(detail->ColorMode ? detail->ColorMode->copy() : ControlPtr::create());
    out.side = fillFrom(detail->ButtonDefination ? detail->ButtonDefination->copy() : ControlPtr::create());
    out.quality = fillFrom(detail->Resolutions ? detail->Resolutions->copy() : ControlPtr::create());
    out.feed = feedFill(data, {0, 2, 3});
    return out;
}

// Decides whether the long-page box is ticked and whether it can be changed. `fallback` is used
// when the profile's document type has no detail.
LongPageBox longPageBox(const QVDisplayObject& data, bool fallback) {
    LongPageBox box;
    box.checked = val(data.LongPageSizeScan) == 1;
    const bool canSave = data.LongPageSizeScan && data.LongPageSizeScan->canSave;
    const bool manual = val(data.ContinueScan) == 2;
    // Manual feed implies long-page scanning, so the box is shown ticked and greyed whatever is
    // stored. Otherwise the control's own canSave decides.
    const auto manualOrCanSave = [&] {
        if (manual) {
            box.checked = true;
            box.enabled = false;
        } else {
            box.enabled = canSave;
        }
    };
    const qint64 docType = val(data.DocType);
    if (docType != 0) {
        const auto detail = firstDetail(data, docType);
        if (!detail) {
            box.enabled = fallback;
        } else if (val(detail->Resolutions) == 4) {
            // Ticking the box lowers the very high resolution, see applyTamarackChange, so the
            // resolution has to be changeable as well. The value 4 also proves that the control
            // exists.
            box.enabled = detail->Resolutions->canSave && canSave;
        } else {
            manualOrCanSave();
        }
        return box;
    }
    // Document type 0 covers all details. One detail with a very high resolution that is fixed is
    // enough to grey the box, since ticking would have to lower that one too.
    bool veryHigh = false, locked = false;
    for (const auto& d : data.DocDetails) {
        if (!d || val(d->Resolutions) != 4) continue;
        veryHigh = true;
        locked = locked || !d->Resolutions->canSave;
    }
    if (veryHigh)
        box.enabled = !locked && canSave;
    else
        manualOrCanSave();
    return box;
}

bool tamarackEditable(const QVDisplayObject* data, qint64 devState, bool usersOwn) {
    // No editing without a profile or in device states 3 to 6, both ends included.
    if (!data || (devState >= 3 && devState <= 6)) return false;
    const qint64 dest = val(data->Destination);
    // Profiles with these destinations are not editable here, even when they are the user's own.
    if (dest == 2 || dest == 3 || dest == 4) return false;
    return usersOwn;
}

// Fills the popups for all document types together. The record `a` is changed in place: its four
// controls must exist and get a new value and new entries, and the fills returned are copies of
// them. bDoSwitch forces the values to "mixed".
TamarackPopups switchOffValues(const QVDisplayObject* data, QVDetailTamarackScan& a, bool bDoSwitch) {
    TamarackPopups out;
    std::array<QSharedPointer<QVDisplayModeDetail>, 4> ds;
    bool vozav = false;
    for (int i = 0; i < 4; ++i) {
        // Index i holds document type i + 1. A type without a detail gets an empty one, so the
        // passes below can use all four without null checks.
        ds[i] = data ? lastDetail(*data, i + 1) : QSharedPointer<QVDisplayModeDetail>();
        if (ds[i])
            vozav = vozav || val(ds[i]->EScanMode) == 1;
        else
            ds[i] = QSharedPointer<QVDisplayModeDetail>::create();
    }
    const QVDisplayModeDetail& doc = *ds[0];
    const auto app = data ? tamarackApplication(*data) : QSharedPointer<QVDisplayAppObject>();
    // Without an application the value is -1, which matches neither of the two format rules.
    const qint64 support = app ? app->SupportFormat : -1;
    const auto colourOf = [](const QVDisplayModeDetail& d) { return d.ColorMode; };
    const auto formatOf = [](const QVDisplayModeDetail& d) { return d.FileFormat; };
    const auto splitOf = [](const QVDisplayModeDetail& d) { return d.FileSplit; };
    const auto sideOf = [](const QVDisplayModeDetail& d) { return d.ButtonDefination; };
    const auto qualityOf = [](const QVDisplayModeDetail& d) { return d.Resolutions; };

    if (data) out.feed = feedFill(*data, {0, 2, 3});

    // Colour mode.
    QList<qint64> fixedColours;
    {
        const qsizetype k = distinctCount(ds, colourOf);
        // Different values or a forced switch give "mixed", 5. If the details agree, a record
        // already at "mixed" stays there, and otherwise it follows the first document type.
        if (k >= 2 || bDoSwitch)
            a.ColorMode->value = 5;
        else if (a.ColorMode->value != 5)
            a.ColorMode->value = val(doc.ColorMode);
        QList<UIInfo> full = colourEntries({QVColorMode::ColorMode_Mixed});
        if (vozav) {
            full += colourEntries({QVColorMode::ColorMode_FullColor, QVColorMode::ColorMode_Gray});
        } else {
            full += colourEntries(
                {QVColorMode::ColorMode_Auto, QVColorMode::ColorMode_FullColor, QVColorMode::ColorMode_Gray});
            // Splits count only where the format is fixed along with them. One detail fixed to
            // single PDF and another to split PDF make two values.
            QSet<qint64> fixedSplits;
            for (const auto& d : ds)
                if (fixed(d->FileFormat) && fixed(d->FileSplit)) fixedSplits.insert(val(d->FileSplit));
            // Black and white needs PDF, so it is not offered when a JPEG format is fixed, nor
            // when the fixed PDFs disagree on the split.
            if (!anyFixedWith(ds, formatOf, 2) && fixedSplits.size() < 2)
                full += colourEntries({QVColorMode::ColorMode_WB});
        }
        a.ColorMode->content = full;
        if (k == 1) {
            if (support == 2) storeNarrowed(a.ColorMode, full, allBut(3));
            if (anyFixed(ds, colourOf)) {
                // The list is narrowed from `full` again, so this replaces the narrowing just
                // above. With a colour fixed at 4, the entries left are 5 and 4, or 5 alone when
                // the switch is forced.
                if (bDoSwitch)
                    storeNarrowed(a.ColorMode, full, only({5}));
                else
                    storeNarrowed(a.ColorMode, full, only({5, a.ColorMode->value}));
            }
        } else {
            // Kept beyond this block: the file format below looks for a fixed black and white in
            // it.
            fixedColours = fixedValues(ds, colourOf);
            if (fixedColours.size() == 1) {
                // Black and white fixed in one detail and JPEG in another cannot be set for all
                // types, so only "mixed" is left.
                if (fixedColours[0] == 3 && anyFixedWith(ds, formatOf, 2))
                    storeNarrowed(a.ColorMode, full, only({5}));
                else
                    storeNarrowed(a.ColorMode, full, only({5, fixedColours[0]}));
            } else if (fixedColours.size() >= 2) {
                storeNarrowed(a.ColorMode, full, only({5}));
            }
            if (support == 2) storeNarrowed(a.ColorMode, full, allBut(3));
        }
        out.colour = recordFill(a.ColorMode);
    }

    // File format.
    {
        // Collects the different pairs of format and split. JPEG ignores the split, so (2, 0) and
        // (2, 1) count as one, while the PDF pairs (1, 0) and (1, 1) count as two.
        QList<std::pair<qint64, qint64>> combos{{val(doc.FileFormat), val(doc.FileSplit)}};
        for (int i = 1; i < 4; ++i) {
            const qint64 f = val(ds[i]->FileFormat), s = val(ds[i]->FileSplit);
            const bool covered = std::any_of(combos.begin(), combos.end(), [&](const auto& p) {
                return (p.first == 2 && f == 2) || (p.first == 1 && f == 1 && p.second == s);
            });
            if (!covered) combos.append({f, s});
        }
        const auto entry = [](QVFileFormat f) { return toUIInfo(f); };
        const QList<qint64> fixedFormats = fixedValues(ds, formatOf);
        if (combos.size() == 1) {
            QList<UIInfo> full{entry(QVFileFormat::FileFormat_Mixed)};
            // A fixed split rules out the opposite PDF entry: split 1 removes single PDF, and
            // split 0 removes split PDF on the next line.
            if (!anyFixedWith(ds, splitOf, 1)) full.append(entry(QVFileFormat::FileFormat_SinglePDF));
            if (!anyFixedWith(ds, splitOf, 0)) full.append(entry(QVFileFormat::FileFormat_SplitPDF));
            // JPEG is impossible next to a fixed black and white or a fixed PDF format.
            if (!anyFixedWith(ds, colourOf, 3) && !anyFixedWith(ds, formatOf, 1))
                full.append(entry(QVFileFormat::FileFormat_JPEG));
            a.FileFormat->content = full;
            // A reference into the record: the assignments below change the area's data, and the
            // narrowing further down reads the new value.
            qint64& v = a.FileFormat->value;
            // The record takes the popup's numbering: a first type with format 1 and split 1 gives
            // 6. A value of 4 chosen earlier stays until another is chosen.
            if (bDoSwitch)
                v = 4;
            else if (v != 4) {
                if (val(doc.FileFormat) != 1)
                    v = val(doc.FileFormat);
                else if (val(doc.FileSplit) == 0)
                    v = 5;
                else if (val(doc.FileSplit) == 1)
                    v = 6;
            }
            if (app) {
                if (support == 1)
                    storeNarrowed(a.FileFormat, full, allBut(2));
                else if (support == 2)
                    storeNarrowed(a.FileFormat, full, only({4, 2}));
                out.format = recordFill(a.FileFormat);
            }
            if (fixedFormats.size() == 1) {
                // A fixed PDF format pins the entry only when the same detail fixes its split too.
                // With the split free, both PDF entries remain.
                const bool bothFixed = std::any_of(ds.begin(), ds.end(), [](const auto& d) {
                    return fixed(d->FileFormat) && fixed(d->FileSplit);
                });
                if (fixedFormats[0] == 2) {
                    // The fill made above is taken again, because it holds a copy of the entries
                    // from before this narrowing.
                    storeNarrowed(a.FileFormat, full, bDoSwitch ? only({4}) : only({4, 2}));
                    out.format = recordFill(a.FileFormat);
                } else if (fixedFormats[0] == 1 && bothFixed) {
                    storeNarrowed(a.FileFormat, full, bDoSwitch ? only({4}) : only({4, v}));
                    out.format = recordFill(a.FileFormat);
                }
            }
            const QList<UIInfo>* list = entries(a.FileFormat);
            if (list && list->size() == 1) {
                if (!out.format) out.format = PopupFill{}; // no refill: only greyed
                out.format->disableAfter = true;
            }
        } else {
            QList<UIInfo> full{entry(QVFileFormat::FileFormat_Mixed),
                               entry(QVFileFormat::FileFormat_SinglePDF),
                               entry(QVFileFormat::FileFormat_SplitPDF)};
            // Several combinations keep both PDF entries at first; the fixed formats and splits
            // narrow them below.
            if (!anyFixedWith(ds, colourOf, 3)) full.append(entry(QVFileFormat::FileFormat_JPEG));
            a.FileFormat->content = full;
            // The details differ, so "mixed" is the value even without a forced switch.
            a.FileFormat->value = 4;
            const QList<qint64> fixedSplits = fixedValues(ds, splitOf);
            // g counts the distinct fixed formats and s the distinct fixed splits, and the
            // branches below go through their combinations. For example, PDF fixed in one detail
            // and split 0 fixed in one leave "mixed" and single PDF.
            const qsizetype g = fixedFormats.size(), s = fixedSplits.size();
            if (g == 1 && fixedFormats[0] == 2) {
                // A fixed JPEG leaves itself and "mixed", unless a fixed black and white rules
                // JPEG out. The colour pass must have run before this.
                storeNarrowed(a.FileFormat, full, fixedColours.contains(3) ? only({4}) : only({4, 2}));
            } else if (g == 1 && fixedFormats[0] == 1) {
                if (s == 1 && fixedSplits[0] == 0)
                    storeNarrowed(a.FileFormat, full, only({4, 5}));
                else if (s == 1 && fixedSplits[0] == 1)
                    storeNarrowed(a.FileFormat, full, only({4, 6}));
                else if (s >= 2)
                    storeNarrowed(a.FileFormat, full, only({4}));
                else if (s == 0)
                    storeNarrowed(a.FileFormat, full, allBut(2));
            } else if (g >= 2) {
                storeNarrowed(a.FileFormat, full, only({4}));
            } else if (g == 0) {
                // With no fixed format, one fixed split just removes the PDF entry that
                // contradicts it: split 0 drops entry 6. Two fixed splits remove both and leave
                // "mixed" and JPEG.
                if (s == 1 && fixedSplits[0] == 0)
                    storeNarrowed(a.FileFormat, full, allBut(6));
                else if (s == 1 && fixedSplits[0] == 1)
                    storeNarrowed(a.FileFormat, full, allBut(5));
                else if (s >= 2)
                    storeNarrowed(a.FileFormat, full, only({4, 2}));
            }
            if (app) {
                if (support == 1)
                    storeNarrowed(a.FileFormat, full, allBut(2));
                else if (support == 2)
                    storeNarrowed(a.FileFormat, full, only({2}));
            }
            out.format = recordFill(a.FileFormat);
        }
    }

    // Scanning side.
    {
        const QList<UIInfo> full{toUIInfo(QVButtonDefination::ButtonDefination_Mixed),
                                 toUIInfo(QVButtonDefination::ButtonDefination_Duplex),
                                 toUIInfo(QVButtonDefination::ButtonDefination_Simplex)};
        a.ButtonDefination->content = full;
        qint64& v = a.ButtonDefination->value;
        const bool oneSide = distinctCount(ds, sideOf) == 1;
        // The same rule as for the colour, with 3 as "mixed".
        if (!oneSide || bDoSwitch)
            v = 3;
        else if (v != 3)
            v = val(doc.ButtonDefination);
        // Comes after the value is settled, since narrowToFixed may keep the entry of that value.
        narrowToFixed(a.ButtonDefination, full, ds, sideOf, 3, oneSide, bDoSwitch);
        out.side = recordFill(a.ButtonDefination);
    }

    // Image quality.
    {
        const qsizetype k = distinctCount(ds, qualityOf);
        qint64& v = a.Resolutions->value;
        if (k < 2 && !bDoSwitch) {
            // A record at "mixed" stays there while the details agree; any other value follows the
            // first document type.
            if (v != 6) v = val(doc.Resolutions);
        } else {
            v = 6;
        }
        const auto entry = [](QVResolutions r) { return toUIInfo(r); };
        QList<UIInfo> full{entry(QVResolutions::Resolutions_Mixed)};
        if (vozav) {
            full += {entry(QVResolutions::Resolutions_Normal), entry(QVResolutions::Resolutions_High)};
        } else {
            full += {entry(QVResolutions::Resolutions_Auto), entry(QVResolutions::Resolutions_Low),
                     entry(QVResolutions::Resolutions_Normal), entry(QVResolutions::Resolutions_High)};
            // The very high resolution is offered only when UseAISettings is 0 or missing.
            if (data && val(data->UseAISettings) == 0)
                full.append(entry(QVResolutions::Resolutions_VeryHigh));
        }
        a.Resolutions->content = full;
        // Resolutions fixed at 3 in one detail and free in the others leave 6 and 3, whether or
        // not the details agree, unless the switch is forced.
        narrowToFixed(a.Resolutions, full, ds, qualityOf, 6, k == 1, bDoSwitch);
        out.quality = recordFill(a.Resolutions);
    }
    return out;
}

// ---- applying a change ----

namespace {

// Null details are skipped, so the tests can take a reference.
bool anyDetail(const QVDisplayObject& d, const std::function<bool(const QVDisplayModeDetail&)>& test) {
    return std::any_of(d.DocDetails.begin(), d.DocDetails.end(),
                       [&](const auto& x) { return x && test(*x); });
}
void eachDetail(QVDisplayObject& d, const std::function<void(QVDisplayModeDetail&)>& change) {
    for (const auto& x : d.DocDetails)
        if (x) change(*x);
}

// Colour mode of one detail: black and white drags a JPEG format to PDF.
TamarackNotice setDetailColour(QVDisplayModeDetail& detail, qint64 value) {
    set(detail.ColorMode, value);
    // Black and white and JPEG exclude each other, and the colour just chosen wins. The split is
    // left as it was and picks the notice: JPEG with split 1 becomes a split PDF and reports
    // jpegToSplitPdf.
    if (value != 3 || val(detail.FileFormat) != 2) return TamarackNotice::none;
    const qint64 split = val(detail.FileSplit);
    set(detail.FileFormat, 1);
    return split == 0   ? TamarackNotice::jpegToPdf
           : split == 1 ? TamarackNotice::jpegToSplitPdf
                        : TamarackNotice::none;
}
// Format of one detail: single and split PDF are PDF with the split; JPEG drags black and white to grey.
TamarackNotice setDetailFormat(QVDisplayModeDetail& detail, qint64 value) {
    set(detail.FileFormat, value);
    // Entry 6 is stored as format 1 with split 1, and entry 5 as format 1 with split 0. The colour
    // needs no care, as PDF takes black and white.
    if (value == 6 || value == 5) {
        set(detail.FileFormat, 1);
        set(detail.FileSplit, value == 6 ? 1 : 0);
        return TamarackNotice::none;
    }
    // The opposite of setDetailColour: here the format was chosen last, so the colour gives way
    // and 3 becomes 4.
    if (value == 2 && val(detail.ColorMode) == 3) {
        set(detail.ColorMode, 4);
        return TamarackNotice::bwToGray;
    }
    return TamarackNotice::none;
}
// The feed mode: the manual entries set manual feed with or without joining; long-page scanning
// follows the very high resolution and comes back from memory when manual feed ends.
void setFeed(QVDisplayObject& d, qint64 value, bool veryHigh, qint64 remembered) {
    // Read before the new value is set, to notice that manual feed is being left.
    const qint64 old = val(d.ContinueScan);
    set(d.ContinueScan, value);
    // Entry 3 is stored as manual feed 2 with joining 1, and long-page scanning goes on unless a
    // very high resolution forbids it. Leaving manual feed puts the remembered long-page value
    // back; a change between two other modes leaves it alone.
    if (value == 3 || value == 4) {
        set(d.ContinueScan, 2);
        set(d.DocumentUnite, value == 3 ? 1 : 0);
        set(d.LongPageSizeScan, veryHigh ? 0 : 1);
    } else if (veryHigh) {
        set(d.LongPageSizeScan, 0);
    } else if (old == 2) {
        set(d.LongPageSizeScan, remembered);
    }
}

} // namespace

// Applies one choice to a copy of the profile and leaves `data` as it is. The result carries the
// old and the new profile, the area's record and a notice on what else was changed. No value means
// that there is nothing to save: a bad control number, a "mixed" entry or, for some controls, a
// value already set.
std::optional<TamarackChange> applyTamarackChange(const QVDisplayObject& data, QVDetailTamarackScan& autoData,
                                                  const TamarackChangeContext& ctx, qint64 control,
                                                  qint64 value) {
    if (control < 0 || control > 126) {
        QV_LOG_ERROR("ScanView : SaveDetail Error!");
        return std::nullopt;
    }
    // Mixed entries stay in the area's record: each document type keeps its own value.
    const std::pair<qint64, qint64> pair{control, value};
    // The comma sets the record and then returns no change, so the profile is neither copied nor
    // altered.
    if (pair == std::pair<qint64, qint64>{26, 5}) return autoData.ColorMode->value = 5, std::nullopt;
    if (pair == std::pair<qint64, qint64>{27, 4}) return autoData.FileFormat->value = 4, std::nullopt;
    if (pair == std::pair<qint64, qint64>{29, 6}) return autoData.Resolutions->value = 6, std::nullopt;
    if (pair == std::pair<qint64, qint64>{53, 3}) return autoData.ButtonDefination->value = 3, std::nullopt;

    TamarackChange out;
    // A copy of its own, so the old state stays intact while `d` below is edited.
    out.oldData = data.copy();
    out.data = data.copy();
    out.control = control;
    out.value = value;
    QVDisplayObject& d = *out.data;
    TamarackNotice notice = TamarackNotice::none;

    // When the extension app runs with a fixed long-page control, the current value replaces the
    // stored one before the feed or the resolution is changed, as both rules below read it.
    if (ctx.extensionApp && d.LongPageSizeScan && !d.LongPageSizeScan->canSave &&
        (control == 29 || control == 16))
        set(d.LongPageSizeScan, ctx.currentLongpage);
    const qint64 remembered = ctx.extensionApp ? ctx.currentLongpage : ctx.storedLongPage;
    // Looks at the details at the moment of the call, so it includes changes made to them before.
    const auto veryHighAnywhere = [&] {
        return anyDetail(d, [](const auto& x) { return val(x.Resolutions) == 4; });
    };

    const qint64 docType = val(d.DocType);
    // A profile bound to one document type changes that detail alone, and the area's record is
    // copied without a change.
    if (docType != 0) {
        if (const auto detail = firstDetail(d, docType)) {
            QVDisplayModeDetail& x = *detail;
            switch (control) {
            case 16:
                setFeed(d, value, val(x.Resolutions) == 4, remembered);
                break;
            case 26:
                notice = setDetailColour(x, value);
                break;
            case 27:
                // The stored format is compared, so choosing the same JPEG again ends here.
                // Entries 5 and 6 differ from the stored 1 and go on to set the split.
                if (val(x.FileFormat) == value) return std::nullopt;
                notice = setDetailFormat(x, value);
                // The office notice is given only if no other adjustment has already set one.
                if (notice == TamarackNotice::none && value >= 7 && value <= 9)
                    notice = TamarackNotice::officeFormat;
                break;
            case 29:
                if (val(x.Resolutions) == value) return std::nullopt;
                set(x.Resolutions, value);
                // Very high resolution and long pages exclude each other. Choosing 4 turns long
                // pages off, with a notice if they were on or implied by manual feed; choosing a
                // lower one under manual feed turns them on again.
                if (value == 4) {
                    if (val(d.LongPageSizeScan) == 1 || val(d.ContinueScan) == 2) {
                        set(d.LongPageSizeScan, 0);
                        notice = TamarackNotice::longPageOff;
                    }
                } else if (val(d.ContinueScan) == 2) {
                    set(d.LongPageSizeScan, 1);
                }
                break;
            case 53:
                set(x.ButtonDefination, value);
                break;
            case 96:
                set(d.LongPageSizeScan, value);
                // The long-page choice wins over the resolution here, which drops from 4 to 3.
                if (value == 1 && val(x.Resolutions) == 4) {
                    set(x.Resolutions, 3);
                    notice = TamarackNotice::veryHighToHigh;
                }
                break;
            default:
                break;
            }
        }
        out.notice = notice;
        out.autoData = autoData.copy();
        return out;
    }

    const bool tabs = ctx.nSwitch != 0;
    // Without tabs the choice holds for all document types, so it goes into the record and into
    // each detail.
    if (!tabs) {
        switch (control) {
        case 26:
            autoData.ColorMode->value = value;
            eachDetail(d, [&](auto& x) { set(x.ColorMode, value); });
            break;
        case 29:
            autoData.Resolutions->value = value;
            eachDetail(d, [&](auto& x) { set(x.Resolutions, value); });
            break;
        case 53:
            autoData.ButtonDefination->value = value;
            eachDetail(d, [&](auto& x) { set(x.ButtonDefination, value); });
            break;
        case 27:
            // The record gets the stored form, 1, for both PDF entries. switchOffValues makes 5 or
            // 6 of it again from the split of the first document type.
            autoData.FileFormat->value = (value == 5 || value == 6) ? 1 : value;
            eachDetail(d, [&](auto& x) {
                set(x.FileFormat, value);
                if (value == 5 || value == 6) {
                    set(x.FileFormat, 1);
                    set(x.FileSplit, value == 6 ? 1 : 0);
                }
            });
            break;
        // Feed and long pages belong to the whole profile and are handled after this branch.
        default:
            break;
        }
    } else {
        // Without a usable tab key or a detail for it, no detail is changed.
        const auto n = ctx.selectedTab ? numericKey(*ctx.selectedTab) : std::nullopt;
        const auto detail = n ? firstDetail(d, *n) : QSharedPointer<QVDisplayModeDetail>();
        if (detail) {
            QVDisplayModeDetail& x = *detail;
            switch (control) {
            case 26:
                notice = setDetailColour(x, value);
                break;
            case 27:
                notice = setDetailFormat(x, value);
                break;
            case 29: {
                if (val(x.Resolutions) == value) return std::nullopt;
                set(x.Resolutions, value);
                // Counts the document types at very high resolution after the change, as long
                // pages are one setting for all of them.
                qsizetype count = 0;
                eachDetail(d, [&](auto& y) { count += val(y.Resolutions) == 4; });
                // With another type at 4, long pages go off without a notice. If this type is the
                // first to reach 4, the notice is due when they were on. If none is left at 4,
                // manual feed turns them on again.
                if (count > 1 || (count == 1 && value != 4)) {
                    set(d.LongPageSizeScan, 0);
                } else if (count == 1) {
                    // Tested before the setting is cleared on the next line, or a long-page value
                    // of 1 would no longer be seen.
                    if (val(d.ContinueScan) == 2 || val(d.LongPageSizeScan) == 1)
                        notice = TamarackNotice::longPageOff;
                    set(d.LongPageSizeScan, 0);
                } else if (val(d.ContinueScan) == 2) {
                    set(d.LongPageSizeScan, 1);
                }
                break;
            }
            case 53:
                set(x.ButtonDefination, value);
                break;
            default:
                break;
            }
        }
    }
    // The feed and the long pages are set after the details in either branch, since they apply to
    // the profile and not to one tab.
    if (control == 96) {
        set(d.LongPageSizeScan, value);
        if (tabs && veryHighAnywhere()) {
            notice = TamarackNotice::veryHighToHigh;
            eachDetail(d, [](auto& x) {
                if (val(x.Resolutions) == 4) set(x.Resolutions, 3);
            });
        }
    } else if (control == 16) {
        // One detail at very high resolution is enough to keep long pages off.
        setFeed(d, value, veryHighAnywhere(), remembered);
    }
    out.notice = notice;
    out.autoData = autoData.copy();
    return out;
}

// ---- confirmations ----

std::optional<QVSettingErrorCode> tamarackNoticeMessage(TamarackNotice notice) {
    switch (notice) {
    case TamarackNotice::jpegToPdf:
        return QVSettingErrorCode::unsupportFileFormatSingle;
    case TamarackNotice::bwToGray:
        return QVSettingErrorCode::unsupportColorMode;
    case TamarackNotice::jpegToSplitPdf:
        return QVSettingErrorCode::unsupportFileFormatSpilt;
    case TamarackNotice::longPageOff:
        return QVSettingErrorCode::errExcellentResolutionsAndLongPageSizeScanON;
    case TamarackNotice::veryHighToHigh:
        return QVSettingErrorCode::errLongPageSizeScanONAndExcellentResolutions;
    case TamarackNotice::officeFormat:
        return QVSettingErrorCode::documentOfficeFileFormatChange;
    case TamarackNotice::none:
        break;
    }
    return std::nullopt;
}

// Tells whether a choice clashes with the other settings and which question to ask. No value means
// that it can stand. Only the resolution case changes `newData`, where the long-page setting
// follows without a question.
std::optional<QVSettingErrorCode> tamarackConflict(qint64 control, const QVDetailTamarackScan& detail,
                                                   qint64 value, QVDisplayObject& newData,
                                                   const QVDisplayObject& oldData) {
    const auto anyNew = [&](auto test) { return anyDetail(newData, test); };
    if (control == 26 && value == 3) {
        // The clash is with JPEG, in the area's record or in a single document type; the latter
        // matters when the record says "mixed".
        if (val(detail.FileFormat) != 2 && !anyNew([](const auto& x) { return val(x.FileFormat) == 2; }))
            return std::nullopt;
        const QList<UIInfo>* list = entries(detail.FileFormat);
        if (!list) return std::nullopt;
        // The message follows the entries on offer: with single PDF, 5, in the list it is the
        // single one, otherwise the split one.
        const bool single =
            std::any_of(list->begin(), list->end(), [](const UIInfo& u) { return u.value == 5; });
        return single ? QVSettingErrorCode::unsupportFileFormatSingle
                      : QVSettingErrorCode::unsupportFileFormatSpilt;
    }
    if (control == 27 && value == 2) {
        if (val(detail.ColorMode) == 3) return QVSettingErrorCode::unsupportColorMode;
        // A "mixed" record hides the colours of the types, so each is checked; the message then
        // differs from the plain black-and-white case.
        if (val(detail.ColorMode) == 5 && anyNew([](const auto& x) { return val(x.ColorMode) == 3; }))
            return QVSettingErrorCode::unsupportColorModeMixed;
        return std::nullopt;
    }
    if (control == 29) {
        const bool manual = val(newData.ContinueScan) == 2;
        if (value == 4 && (val(newData.LongPageSizeScan) == 1 || manual)) {
            // The profile already had a very high resolution before this choice, so long pages are
            // turned off without asking again.
            if (anyDetail(oldData, [](const auto& x) { return val(x.Resolutions) == 4; })) {
                set(newData.LongPageSizeScan, 0);
                return std::nullopt;
            }
            return QVSettingErrorCode::errExcellentResolutionsAndLongPageSizeScanON;
        }
        // Manual feed brings long pages back as soon as a lower resolution is chosen.
        if (value != 4 && manual) set(newData.LongPageSizeScan, 1);
        return std::nullopt;
    }
    if (control == 96 && value == 1 && anyNew([](const auto& x) { return val(x.Resolutions) == 4; }))
        return QVSettingErrorCode::errLongPageSizeScanONAndExcellentResolutions;
    return std::nullopt;
}

// Carries out what the question proposed, in both records and in the profile, so that the popups
// and the data agree.
void acceptTamarackConflict(QVSettingErrorCode message, QVDetailTamarackScan& accepted,
                            QVDetailTamarackScan& areaData, QVDisplayObject& newData) {
    switch (message) {
    case QVSettingErrorCode::unsupportFileFormatSingle:
    case QVSettingErrorCode::unsupportFileFormatSpilt: {
        set(accepted.FileFormat, 1);
        set(areaData.FileFormat, 1);
        const qint64 format = val(accepted.FileFormat),
                     split = message == QVSettingErrorCode::unsupportFileFormatSingle ? 0 : 1;
        // Each detail gets the PDF format and the split, including those that were not JPEG
        // before.
        eachDetail(newData, [&](auto& x) {
            set(x.FileFormat, format);
            set(x.FileSplit, split);
        });
        break;
    }
    case QVSettingErrorCode::unsupportColorMode:
    case QVSettingErrorCode::unsupportColorModeMixed: {
        set(accepted.ColorMode, 4);
        set(areaData.ColorMode, 4);
        const qint64 colour = val(accepted.ColorMode);
        // Grey goes into each detail, so the types that had another colour change as well.
        eachDetail(newData, [&](auto& x) { set(x.ColorMode, colour); });
        break;
    }
    // Long pages are a setting of the profile, so there is nothing to change in the two records.
    case QVSettingErrorCode::errExcellentResolutionsAndLongPageSizeScanON:
        set(newData.LongPageSizeScan, 0);
        break;
    case QVSettingErrorCode::errLongPageSizeScanONAndExcellentResolutions: {
        set(accepted.Resolutions, 3);
        set(areaData.Resolutions, 3);
        const qint64 quality = val(accepted.Resolutions);
        // The resolution drops to 3 in each detail, not just in those that were at 4.
        eachDetail(newData, [&](auto& x) { set(x.Resolutions, quality); });
        break;
    }
    default:
        break;
    }
}

// Gives the control whose change raised the question, not the one that gives way: a question about
// the PDF format comes from the colour popup.
qint64 tamarackConflictControl(QVSettingErrorCode message) {
    switch (message) {
    case QVSettingErrorCode::unsupportFileFormatSingle:
    case QVSettingErrorCode::unsupportFileFormatSpilt:
        return kTamarackColorMode;
    case QVSettingErrorCode::unsupportColorMode:
    case QVSettingErrorCode::unsupportColorModeMixed:
        return kTamarackFileFormat;
    case QVSettingErrorCode::errExcellentResolutionsAndLongPageSizeScanON:
        return kTamarackResolutions;
    case QVSettingErrorCode::errLongPageSizeScanONAndExcellentResolutions:
        return kTamarackLongPageSizeScan;
    // Zero stands for a message that belongs to none of these controls.
    default:
        return 0;
    }
}

// ---- window size ----

ScanWindowFrames scanWindowFrames(qint64 deviceType, qint64 nDocType, qint64 nSwitch, const QRectF& frame,
                                  double screenBottom) {
    ScanWindowFrames f;
    const double w = frame.width();
    const bool tamarack = isTamarack(deviceType);
    // The height of the content: 400 without the Tamarack area, 555 for a profile with one
    // document type, 610 with the tabs switched on and 580 with them off.
    const double k = !tamarack ? 400 : nDocType != 0 ? 555 : nSwitch == 1 ? 610 : 580;
    const double height = k + 22;
    double y = frame.y();
    // The y axis points up, so the bottom edge moves to keep the top edge in place. A window at y
    // 300 with height 422 that grows to 577 moves to 145, with its top still at 722. The bottom is
    // not allowed below the screen's, and in that case the top moves up instead.
    if (frame.height() != height) y = std::max(y + frame.height() - height, screenBottom);
    f.window = QRectF(frame.x(), y, w, height);
    f.content = QRectF(0, 0, w, k);
    f.footer = QRectF(0, 0, w, 20);
    if (!tamarack) {
        // The parts must add up: the footer's 20, the main part's 330 and the scanner's 50 make
        // the 400 of the content, and the area's 200 with the list's 130 make the main part.
        f.profileList = QRectF(0, 200, w, 130);
        f.scrollBar = QRectF(0, 189, w, 11);
        f.area = QRectF(0, 0, w, 200);
        f.main = QRectF(0, 20, w, 330);
        f.scanner = QRectF(0, 350, w, 50);
    } else {
        // The same sums with a variable height: for 580 the main part is 510, made of an area of
        // 380 and the list of 130. The scroll bar's 11 points end where the list begins.
        f.main = QRectF(0, 20, w, k - 70);
        f.scanner = QRectF(0, k - 50, w, 50);
        f.area = QRectF(0, 0, w, k - 200);
        f.scrollBar = QRectF(0, k - 211, w, 11);
        f.profileList = QRectF(0, k - 200, w, 130);
    }
    return f;
}

} // namespace qv::profiles::scanwindow
