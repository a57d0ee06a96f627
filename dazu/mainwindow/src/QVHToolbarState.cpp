/*
 * Works out the whole state of the toolbar from a map of stored settings, some live inputs and the
 * previous state, and returns it as a new value. toolbarState goes through the buttons group by
 * group; where a setting gives no answer, several enabled flags and tags keep their previous
 * value. Pictures are chosen by composing a name from a glyph and a look and searching a fixed
 * table of names. The SearchWidth functions stand apart: they are plain arithmetic on the width of
 * the search area. The only lasting data is the name lookup, built once.
 */
#include "dazu/mainwindow/QVHToolbarState.h"

#include "qv/plist/QtPlist.h"

#include <QHash>

namespace qv::dazu {

namespace K = ToolbarKey;

namespace {

// The position of a name is the integer value of its QVHToolbarImageName, because rawValue and
// toolbarImageNameFromRaw cast between the two. A new name has to go in at the same place here as
// in the enum.
const char* const kImageNames[kToolbarImageNameCount] = {
    "btn_scan",
    "btn_toolbar_ThisPC",
    "btn_toolbar_QuvindraCloud",
    "btn_drag_searchView",
    "btn_toolbar_star_on",
    "btn_toolbar_star_off",
    "btn_sort_ascending",
    "btn_sort_descending",
    "btn_sort_disable",
    "btn_sort_arrow",
    "btn_view_summary",
    "btn_view_data",
    "btn_view_thumbnail",
    "btn_contentsview",
    "btn_notice",
    "btn_contentsview_d",
    "btn_notice_d",
    "btn_search_d",
    "btn_sort_ascending_d",
    "btn_sort_descending_d",
    "btn_toolbar_star_off_d",
    "btn_toolbar_star_on_d",
    "btn_view_data_d_selected",
    "btn_view_data_d",
    "btn_view_summary_d_selected",
    "btn_view_summary_d",
    "btn_view_thumbnail_d_selected",
    "btn_view_thumbnail_d",
    "toolbar_btn_QuvindraCloud_d_selected",
    "toolbar_btn_QuvindraCloud_d",
    "toolbar_btn_ThisPC_d_selected",
    "toolbar_btn_ThisPC_d",
    "btn_view_summary_arabic",
    "btn_view_summary_d_arabic",
    "btn_view_summary_d_selected_arabic",
    "btn_contentsview_arabic",
    "btn_contentsview_d_arabic",
    "btn_refresh",
    "btn_refresh_d",
    "btn_refresh_disable",
    "btn_toolbar_cloudSync",
    "btn_toolbar_cloudSync_d",
    "btn_toolbar_cloudSync_d_Click",
};

// The name parts of each picture: its light name, its dark name, the part of its selected form
// and its disabled name (none: the picture has no disabled form).
struct GlyphParts {
    const char* light;
    const char* dark;
    // An ending rather than a whole name: toolbarImage appends it to the light or dark name. Empty
    // text means there is no selected form.
    const char* selected;
    const char* disabled;
};
// Dark names are spelled out because they do not always follow from the light ones: thisPC and
// cloud swap the word order. Each light and each disabled name must be in kImageNames, since
// toolbarImage dereferences their lookup unchecked.
GlyphParts partsOf(ToolbarGlyph g) {
    switch (g) {
    case ToolbarGlyph::scan:
        return {"btn_scan", "btn_scan", "", nullptr};
    case ToolbarGlyph::thisPC:
        return {"btn_toolbar_ThisPC", "toolbar_btn_ThisPC_d", "_selected", nullptr};
    case ToolbarGlyph::cloud:
        return {"btn_toolbar_QuvindraCloud", "toolbar_btn_QuvindraCloud_d", "_selected", nullptr};
    case ToolbarGlyph::cloudSync:
        return {"btn_toolbar_cloudSync", "btn_toolbar_cloudSync_d", "_Click", nullptr};
    case ToolbarGlyph::dragSearch:
        return {"btn_drag_searchView", "btn_drag_searchView", "", nullptr};
    case ToolbarGlyph::starOn:
        return {"btn_toolbar_star_on", "btn_toolbar_star_on_d", "", nullptr};
    case ToolbarGlyph::starOff:
        return {"btn_toolbar_star_off", "btn_toolbar_star_off_d", "", nullptr};
    case ToolbarGlyph::sortAscending:
        return {"btn_sort_ascending", "btn_sort_ascending_d", "", "btn_sort_disable"};
    case ToolbarGlyph::sortDescending:
        return {"btn_sort_descending", "btn_sort_descending_d", "", "btn_sort_disable"};
    case ToolbarGlyph::sortArrow:
        return {"btn_sort_arrow", "btn_sort_arrow", "", nullptr};
    case ToolbarGlyph::viewSummary:
        return {"btn_view_summary", "btn_view_summary_d", "_selected", nullptr};
    case ToolbarGlyph::viewData:
        return {"btn_view_data", "btn_view_data_d", "_selected", nullptr};
    case ToolbarGlyph::viewThumbnail:
        return {"btn_view_thumbnail", "btn_view_thumbnail_d", "_selected", nullptr};
    case ToolbarGlyph::contentsView:
        return {"btn_contentsview", "btn_contentsview_d", "", nullptr};
    case ToolbarGlyph::notice:
        return {"btn_notice", "btn_notice_d", "", nullptr};
    case ToolbarGlyph::refresh:
        return {"btn_refresh", "btn_refresh_d", "", "btn_refresh_disable"};
    case ToolbarGlyph::search:
        return {"btn_search_d", "btn_search_d", "", nullptr};
    }
    // Reached only by a value outside the cases above, which then gets the scan picture.
    return {"btn_scan", "btn_scan", "", nullptr};
}

// The type must be exactly bool. A stored 1 or "true" counts as no value, just like a missing key,
// so callers can tell "not set" from false.
std::optional<bool> boolOf(const QVariantMap& d, const char* key) {
    const QVariant v = d.value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

std::optional<qint64> intOf(const QVariantMap& d, const char* key) {
    const QVariant v = d.value(QLatin1String(key));
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

// With fades false a disabled button keeps alpha 1, for buttons that show the disabled state in
// another way or not at all.
void setEnabled(ToolbarButtonState& b, bool on, bool fades = true) {
    b.enabled = on;
    b.alpha = on || !fades ? 1 : 0.35;
}

} // namespace

// A value outside the table yields a null string instead of reading past the array.
QString rawValue(QVHToolbarImageName name) {
    const int i = int(name);
    return i >= 0 && i < kToolbarImageNameCount ? QString::fromLatin1(kImageNames[i]) : QString();
}

std::optional<QVHToolbarImageName> toolbarImageNameFromRaw(const QString& raw) {
    // Built on the first call and only read afterwards.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        for (int i = 0; i < kToolbarImageNameCount; ++i)
            h.insert(QString::fromLatin1(kImageNames[i]), i);
        return h;
    }();
    const auto it = byName.constFind(raw);
    if (it == byName.constEnd()) return std::nullopt;
    return QVHToolbarImageName(*it);
}

// Tries the most specific name first. For a dark, selected, arabic viewThumbnail,
// "btn_view_thumbnail_d_selected_arabic" is not in the table, so "btn_view_thumbnail_d_selected"
// is used. Light names have no selected entries, so a light selected picture ends up as the arabic
// or plain light one.
QVHToolbarImageName toolbarImage(ToolbarGlyph glyph, ToolbarLook look) {
    const GlyphParts p = partsOf(glyph);
    // A disabled picture overrides dark, selected and arabic. Glyphs without one ignore the
    // disabled flag and go on as usual.
    if (look.disabled && p.disabled) return *toolbarImageNameFromRaw(QString::fromLatin1(p.disabled));
    const QString base = QString::fromLatin1(look.dark ? p.dark : p.light);
    const QString selected = look.selected ? QString::fromLatin1(p.selected) : QString();
    const QString arabic = look.arabic ? QStringLiteral("_arabic") : QString();
    // The parts the vocabulary lacks for this picture are dropped, the mirrored one first.
    for (const QString& name : {base + selected + arabic, base + selected, base + arabic, base})
        if (const auto found = toolbarImageNameFromRaw(name)) return *found;
    return *toolbarImageNameFromRaw(QString::fromLatin1(p.light));
}

// Cloud wins when both flags are true. toolbarState then still applies its data-sync rules,
// because it reads that flag separately.
ToolbarMode toolbarMode(const QVariantMap& d) {
    if (boolOf(d, K::isQcloud).value_or(false)) return ToolbarMode::cloud;
    if (boolOf(d, K::isDataSync).value_or(false)) return ToolbarMode::dataSync;
    return ToolbarMode::home;
}

// Any string that is not one of the three compared keys, even an empty one, gives 2, the tag
// sortKeyForSortMenuTag turns into draftDateKey. Only a value that is not a string gives no tag.
std::optional<int> sortMenuTagForSortKey(const QVariant& sortKey) {
    if (sortKey.typeId() != QMetaType::QString) return std::nullopt;
    const QString key = sortKey.toString();
    if (key == QLatin1String(K::modifiedDateKey)) return 1;
    if (key == QLatin1String(K::titleKey)) return 3;
    if (key == QLatin1String(K::scanDateKeyPath)) return 0;
    return 2;
}

std::optional<QString> sortKeyForSortMenuTag(int tag) {
    switch (tag) {
    case 0:
        return QString::fromLatin1(K::scanDateKeyPath);
    case 1:
        return QString::fromLatin1(K::modifiedDateKey);
    case 2:
        return QString::fromLatin1(K::draftDateKey);
    case 3:
        return QString::fromLatin1(K::titleKey);
    default:
        return std::nullopt;
    }
}

// Adds 10 to the title and keeps the result within 140 to 280: a title of 100 gives 140, 200 gives
// 210 and 300 gives 280.
double scanButtonWidth(double titleWidth) {
    const double w = titleWidth + 10;
    if (140 > w) return 140;
    if (280 < w) return 280;
    return w;
}

ToolbarState toolbarState(const ToolbarInputs& in, const ToolbarState& previous) {
    using B = ToolbarButton;
    const QVariantMap& d = in.defaults;
    // Starting from a copy is what lets undecided fields survive, so the result depends on the
    // state passed in as well as on the settings.
    ToolbarState s = previous;
    const ToolbarMode mode = toolbarMode(d);
    const bool cloud = mode == ToolbarMode::cloud;
    // The data-sync rules ask the flag alone, as the mode questions of the state layer do.
    const bool sync = boolOf(d, K::isDataSync).value_or(false);
    auto look = [&](bool selected = false, bool disabled = false) {
        return ToolbarLook{in.dark, selected, in.arabic, disabled};
    };

    // Scan.
    {
        ToolbarButtonState& b = s[B::scan];
        // An installed manager keeps the button enabled even during a scan. The tooltip below
        // reads b.enabled, so this has to come first.
        setEnabled(b, in.managerInstalled || !in.scanning, false);
        b.tooltip = QLatin1String(in.managerInstalled ? SCANBTN_TOOLTIP_NEWENABLED
                                  : b.enabled         ? SCANBTN_TOOLTIP_ENABLED
                                                      : SCANBTN_TOOLTIP_DISABLED);
        b.image = std::nullopt;
    }

    // The mode switch.
    s[B::home].selected = mode == ToolbarMode::home;
    s[B::cloud].selected = cloud;
    s[B::cloudSync].selected = mode == ToolbarMode::dataSync;
    // The looks read the selected flags back, so those must be set before the pictures.
    s[B::home].image = toolbarImage(ToolbarGlyph::thisPC, look(s[B::home].selected));
    s[B::cloud].image = toolbarImage(ToolbarGlyph::cloud, look(s[B::cloud].selected));
    s[B::cloudSync].image = toolbarImage(ToolbarGlyph::cloudSync, look(s[B::cloudSync].selected));
    s[B::home].tooltip = QLatin1String(HOMEBTN_TOOLTIP);
    s[B::cloud].tooltip = QLatin1String(CLOUDBTN_TOOLTIP);
    s[B::cloudSync].tooltip = QLatin1String(DATASYNCBTN_TOOLTIP);

    // Search area.
    s[B::search].hidden = cloud;
    s[B::search].tooltip = QLatin1String(SEARCHVIEW_DRAGBTN_TOOLTIP);

    // Favourites.
    {
        ToolbarButtonState& b = s[B::collect];
        const auto enabled = boolOf(d, K::collectBtnIsEnabled);
        // Without the setting the button keeps its earlier enabled state; forbidden is applied
        // afterwards so that it always wins.
        if (enabled) setEnabled(b, *enabled);
        if (in.forbidden) setEnabled(b, false);
        // Uses the stored flag, not b.enabled, so forbidden fades the button but does not change
        // which star is shown.
        const bool on = enabled.value_or(false) && boolOf(d, K::isDisplayFavoriteFiles).value_or(false);
        b.image = toolbarImage(on ? ToolbarGlyph::starOn : ToolbarGlyph::starOff, look());
        b.hidden = cloud || mode == ToolbarMode::dataSync;
        b.tooltip = QLatin1String(COLLECTBTN_TOOLTIP);
    }

    // Sorting.
    {
        // Stays empty when no rule decides, for example for a sort mode of 4 or a missing tag in
        // data sync. The previous enabled state of the sort button then applies to both sort
        // buttons.
        std::optional<bool> on;
        if (in.forbidden) {
            on = false;
        } else if (sync) {
            const auto t = intOf(d, K::dataSyncCurrentViewModeTag);
            // An empty optional equals no number, so a missing tag passes both tests without
            // setting anything.
            if (t == 0 || t == 2) on = true;
            if (t == 1) on = false;
        } else if (const auto m = intOf(d, K::currentSortModeKey)) {
            if (*m >= 1 && *m <= 3) on = false;
            if (*m == 0) {
                const auto v = intOf(d, K::currentViewModeTag);
                // In sort mode 0 a missing view tag disables sorting, as does tag 1.
                on = v.has_value() && *v != 1;
            }
        }
        const bool enabled = on.value_or(previous[B::sort].enabled);
        setEnabled(s[B::sort], enabled);
        setEnabled(s[B::sortMenu], enabled);
        const bool ascending = boolOf(d, sync ? K::dataSyncAscendingTag : K::ascendingTag).value_or(false);
        // The disabled picture is the same for both directions, so the direction is visible only
        // while sorting is enabled.
        s[B::sort].image = toolbarImage(
            ascending ? ToolbarGlyph::sortAscending : ToolbarGlyph::sortDescending, look(false, !enabled));
        s[B::sortMenu].image = toolbarImage(ToolbarGlyph::sortArrow, look());
        s[B::sort].hidden = s[B::sortMenu].hidden = cloud;
        s[B::sort].tooltip = QLatin1String(SORTBTN_TOOLTIP);
        s[B::sortMenu].tooltip = QLatin1String(SORTMENUBTN_TOOLTIP);
        if (sync) {
            // Data sync stores the menu tag itself, while the other modes store a key string that
            // has to be translated. Either way, a missing value keeps the previous tag.
            if (const auto t = intOf(d, K::dataSyncSortKey)) s.sortMenuItemTag = int(*t);
        } else if (const auto t = sortMenuTagForSortKey(d.value(QLatin1String(K::SortKey)))) {
            s.sortMenuItemTag = *t;
        }
    }

    // View modes.
    {
        // Tags 0 to 2 name the selected view and 3 means that no view can be chosen. An index
        // above 3 leaves the tag empty, so enabled and selected flags stay as they were.
        std::optional<qint64> tag;
        if (sync) {
            tag = intOf(d, K::dataSyncCurrentViewModeTag).value_or(0);
        } else if (const auto index = intOf(d, K::currentIndexListModeTagKey)) {
            if (*index < 3) tag = 3;
            if (*index == 3) tag = intOf(d, K::currentViewModeTag).value_or(0);
        }
        const B views[3] = {B::summary, B::data, B::thumbnail};
        if (tag && *tag >= 0 && *tag <= 2) {
            for (int i = 0; i < 3; ++i) {
                setEnabled(s[views[i]], true);
                s[views[i]].selected = i == *tag;
            }
            s.viewModeShown = int(*tag);
        } else if (tag == 3) {
            for (B v : views) {
                s[v].selected = false;
                setEnabled(s[v], false);
            }
            s.viewModeShown = 3;
        } else if (tag) {
            // Another tag, such as 5, enables the buttons but keeps the previous selection and
            // viewModeShown.
            for (B v : views)
                setEnabled(s[v], true);
        }
        for (B v : views)
            s[v].hidden = cloud;
        // Light pictures never show the mode; dark ones do, but not the data view in data sync.
        std::optional<int> shown;
        if (in.dark)
            if (const auto v = intOf(d, sync ? K::dataSyncCurrentViewModeTag : K::currentViewModeTag)) {
                // Outside data sync an unknown tag such as 7 counts as 0; in data sync only 0 and
                // 2 give a value.
                if (*v == 2)
                    shown = 2;
                else if (*v == 1 && !sync)
                    shown = 1;
                else if (!sync || *v == 0)
                    shown = 0;
            }
        // The dark look depends on shown, not on in.dark alone: without a usable tag these three
        // buttons get their light pictures.
        const ToolbarLook plain{shown.has_value(), false, in.arabic, false};
        auto viewLook = [&](int mine) {
            ToolbarLook l = plain;
            // An empty shown equals no index, so nothing is selected then.
            l.selected = shown == mine;
            return l;
        };
        s[B::summary].image = toolbarImage(ToolbarGlyph::viewSummary, viewLook(0));
        s[B::data].image = toolbarImage(ToolbarGlyph::viewData, viewLook(1));
        s[B::thumbnail].image = toolbarImage(ToolbarGlyph::viewThumbnail, viewLook(2));
        s[B::summary].tooltip = QLatin1String(SUMMARYBTN_TOOLTIP);
        s[B::data].tooltip = QLatin1String(DATABTN_TOOLTIP);
        s[B::thumbnail].tooltip = QLatin1String(THUMBNAIL_TOOLTIP);
    }

    // The metadata panel's button.
    s[B::panel].image = toolbarImage(ToolbarGlyph::contentsView, look());
    s[B::panel].tooltip = QLatin1String(CONTENTVIEW_TOOLTIP);

    // Refresh: disabled by its picture, never faded.
    {
        ToolbarButtonState& b = s[B::refresh];
        // A missing setting keeps the previous enabled state, and the picture below follows
        // whichever state results.
        if (const auto on = boolOf(d, K::refreshBtnIsEnabled)) setEnabled(b, *on, false);
        b.image = toolbarImage(ToolbarGlyph::refresh, look(false, !b.enabled));
        b.hidden = cloud;
        b.tooltip = QLatin1String(sync ? DATASYNC_REFRESHBTN_TOOLTIP : REFRESHBTN_TOOLTIP);
    }

    // Notices.
    {
        ToolbarButtonState& b = s[B::notice];
        setEnabled(b, in.notices > 0);
        b.tooltip = QLatin1String(in.notices > 0 ? NOTICEBTN_TOOLTIP_ENABLED : NOTICEBTN_TOOLTIP_DISABLED);
        b.image = toolbarImage(ToolbarGlyph::notice, look());
        s.newNotices = in.unreadNotices;
        s.allNotices = in.notices;
    }
    return s;
}

namespace SearchWidth {

// Without a stored width the default is used with code 2. Otherwise the width is returned
// unchanged and only the code varies: the minimum gives 1, a width within 317 of n gives 0, and
// arabic swaps these two.
Result restore(std::optional<double> stored, double x, double n, bool arabic) {
    if (!stored) return {x + searchViewDefaultWidth, 2};
    const double S = *stored;
    // An exact comparison, matching a width saved as this same sum. It comes before the upper
    // test, so the minimum wins if both hold.
    if (S == x + searchViewMinWidth) return {S, arabic ? 0 : 1};
    if (S + 317 >= n) return {S, arabic ? 1 : 0};
    return {S, 2};
}

// Limits only the upper side: in a toolbar of 1000, a constant of 700 becomes 639 and 600 stays.
double clamp(double constant, double toolbarWidth) {
    return constant + 361 > toolbarWidth ? toolbarWidth - 361 : constant;
}

// Applies a step d to the width k and returns the new width with a code, or nothing when the step
// has no effect to report. Normally a negative d narrows; in the arabic layout outside cloud the
// signs are reversed.
std::optional<Result> resize(Toolbar toolbar, double k, double w, double x, double d, bool arabic,
                             double arabicMin) {
    if (d == 0) return std::nullopt;
    const double m = searchViewMinWidth;
    // Never returns less than x + m. With x + m at 200 and k at 300, a d of -50 gives 250 and -150
    // gives 200, both with code 2. Code 1 appears only if k was already at or below the minimum.
    auto narrowToMinimum = [&]() -> Result {
        if (x + m >= k) return {x + m, 1};
        if (x + m > k + d) return {x + m, 2};
        return {k + d, 2};
    };
    if (toolbar == Toolbar::cloud) {
        if (d < 0) return narrowToMinimum();
        // Widening must leave a room of 52. With w 1000 and k 680 the room is 65, so a d of 20 is
        // cut to 13, giving 693 and code 0. At 693 the room is exactly 52 and the width stays.
        const double room = w - k - 255;
        if (room > 52 + d) return Result{k + d, 2};
        if (room > 52) return Result{k + room - 52, 0};
        if (room == 52) return Result{k, 0};
        return std::nullopt;
    }
    // The same limit as in cloud, but with 309 reserved instead of 255.
    const double F = w - k - 309;
    if (!arabic) {
        if (d < 0) return narrowToMinimum();
        if (F < 52) return std::nullopt;
        if (F == 52) return Result{k, 0};
        if (F <= 52 + d) return Result{k + F - 52, 0};
        return Result{k + d, 2};
    }
    const double L = arabicMin;
    // Narrowing here stops at arabicMin, and x plays no part. With L at 200, k 250 and d 60, 190
    // would be too small, so 200 is returned with code 0.
    if (d > 0) {
        if (L > k) return Result{L, 1};
        if (L > k - d) return Result{L, 0};
        return Result{k - d, 2};
    }
    if (F < 52) return std::nullopt;
    if (F == 52) return Result{k, 1};
    // d is negative here, so 52 - d is 52 plus the step length. With w 1000, k 620 and d -30, F is
    // 71, which is within 82, so the width grows by 19 to 639.
    if (F <= 52 - d) return Result{k + F - 52, 1};
    return Result{k - d, 2};
}

} // namespace SearchWidth

} // namespace qv::dazu
