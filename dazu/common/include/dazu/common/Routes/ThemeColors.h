#pragma once

// The theme colours of the home application's self-drawn views: DarkMode* for the dark appearance,
// NormalMode*, LightMode* and Light* for the light one. Each is made once, on first use (safely when
// several threads read it first at once), and lives for the whole run; the two search-list colours
// are the very objects of the colours they name.

#include <QColor>

#include <span>

namespace qv::dazu {

// The colours in declaration order: an RGB colour (components over 255, alpha 1), a system colour,
// or the same object as another colour.
#define QV_THEME_COLOR_TABLE(X_RGB, X_SYS, X_ALIAS)                                                          \
    X_RGB(DarkModeSubBgColor, 50, 52, 54)                                                                    \
    X_RGB(DarkModeContentsBgColor, 30, 32, 34)                                                               \
    X_RGB(DarkModeLineColor, 102, 102, 102)                                                                  \
    X_RGB(NormalModeLineColor, 212, 212, 212)                                                                \
    X_RGB(DarkModeSectionBgColor, 46, 48, 51)                                                                \
    X_RGB(DarkModeSectiontxtColor, 241, 241, 241)                                                            \
    X_RGB(DarkModeItemTxtTitleColor, 241, 241, 241)                                                          \
    X_RGB(DarkModeItemTxtContentsColor, 166, 166, 167)                                                       \
    X_RGB(DarkModeItemTxtOcrProcessColor, 166, 166, 167)                                                     \
    X_RGB(DarkModeMetaNameTxtColor, 241, 241, 241)                                                           \
    X_RGB(DarkModeMetaTitleTxtColor, 241, 241, 241)                                                          \
    X_RGB(NormalModeMetaNameTxtColor, 72, 76, 88)                                                            \
    X_RGB(NormalModeMetaTitleTxtColor, 104, 110, 124)                                                        \
    X_RGB(DarkModeMetaDetailGrayBgColor, 60, 56, 55)                                                         \
    X_RGB(NormalModeMetaDetailGrayBgColor, 241, 241, 241)                                                    \
    X_RGB(DarkModeSelectedColor, 0, 96, 128)                                                                 \
    X_SYS(DarkModeFocusColor, darkGrayColor)                                                                 \
    X_SYS(DarkModeBtnFocusColor, lightGrayColor)                                                             \
    X_SYS(DarkModeDropColor, grayColor)                                                                      \
    X_RGB(DarkModeScanBtnShadowColor, 85, 85, 85)                                                            \
    X_RGB(DarkModeFootTxtColor, 166, 166, 167)                                                               \
    X_RGB(DarkModeNoticeTBBtnColor, 225, 225, 225)                                                           \
    X_RGB(DarkModeNoticeTBtnFocusColor, 115, 187, 217)                                                       \
    X_RGB(DarkModeNoticeConBtnColor, 0, 153, 204)                                                            \
    X_SYS(DarkModeNoticeTitleTxtColor, whiteColor)                                                           \
    X_RGB(DarkModeNoticeDetailTxtColor, 238, 238, 238)                                                       \
    X_SYS(DarkModeAddTagListTxtColor, whiteColor)                                                            \
    X_SYS(DrakModeAddTagBtnMoColor, darkGrayColor)                                                           \
    X_SYS(DrakModeAddTagBtnClickColor, lightGrayColor)                                                       \
    X_RGB(DarkModeCloudMetaInfoTitleColor, 0, 153, 204)                                                      \
    X_RGB(DarkModeBtnTextColor, 232, 232, 232)                                                               \
    X_RGB(DarkModeBtnBgColor, 0, 153, 204)                                                                   \
    X_RGB(DarkModeBtnMouseOverColor, 115, 187, 217)                                                          \
    X_RGB(DarkModeBtnMouseDownColor, 0, 134, 179)                                                            \
    X_SYS(DarkModeMetaDisableTxtColor, grayColor)                                                            \
    X_RGB(DarkModeTitleMouseOverColor, 115, 187, 217)                                                        \
    X_RGB(DarkModeTitleBgColor, 56, 56, 56)                                                                  \
    X_RGB(DarkModeMetaComboxFocusColor, 115, 187, 217)                                                       \
    X_ALIAS(DarkModeSearchSuggestListBgColor, DarkModeSubBgColor)                                            \
    X_ALIAS(DarkModeSearchSuggestListSelColor, DarkModeFocusColor)                                           \
    X_RGB(DarkModeSearchSuggestListDelBtnTextColor, 0, 153, 204)                                             \
    X_RGB(DarkModeSearchMenuItemTypeTextColor, 225, 225, 225)                                                \
    X_RGB(DarkModeSearchMenuItemTypeBgColor, 45, 45, 45)                                                     \
    X_RGB(DarkModeSearchFiledBorderColor, 66, 66, 66)                                                        \
    X_RGB(DarkModeSearchFiledBgColor, 105, 105, 105)                                                         \
    X_RGB(DarkModeSearchFiledplaceholderStringColor, 144, 144, 144)                                          \
    X_SYS(LightModeSearchFiledplaceholderStringColor, disabledControlTextColor)                              \
    X_RGB(DarkModeRecgBgColor, 48, 50, 52)                                                                   \
    X_RGB(DarkModeRecgBorderColor, 53, 53, 53)                                                               \
    X_RGB(DarkModeDisRecgBgColor, 80, 80, 80)                                                                \
    X_RGB(LightBtnTextColor, 0, 0, 0)                                                                        \
    X_RGB(LightBtnHoverColor, 229, 229, 229)                                                                 \
    X_RGB(LightBtnMouseDownColor, 140, 140, 140)                                                             \
    X_RGB(LightBtnBackgroundColor, 204, 204, 204)                                                            \
    X_RGB(LightBtnDisabledColor, 230, 230, 230)                                                              \
    X_RGB(LightBtnDisabledTextColor, 153, 153, 153)                                                          \
    X_RGB(DarkBtnTextColor, 232, 232, 232)                                                                   \
    X_SYS(DarkBtnHoverColor, controlColor)                                                                   \
    X_SYS(DarkBtnMouseDownColor, controlHighlightColor)                                                      \
    X_SYS(DarkBtnBackgroundColor, controlColor)                                                              \
    X_RGB(DarkBtnDisabledColor, 82, 82, 82)                                                                  \
    X_RGB(DarkBtnDisabledTextColor, 124, 124, 124)                                                           \
    X_RGB(LightInExBtnTextColor, 255, 255, 255)                                                              \
    X_RGB(LightInExBtnDisabledColor, 230, 230, 230)                                                          \
    X_RGB(LightInExBtnDisabledTextColor, 153, 153, 153)                                                      \
    X_RGB(DarkInExBtnTextColor, 232, 232, 232)                                                               \
    X_RGB(DarkInExBtnDisabledColor, 82, 82, 82)                                                              \
    X_RGB(DarkInExBtnDisabledTextColor, 124, 124, 124)                                                       \
    X_RGB(noAccountColor, 128, 128, 128)                                                                     \
    X_RGB(syncBtnMouseDownColor, 136, 192, 226)

#define QV_THEME_COLOR_DECLARE(name, ...) const QColor& name();
QV_THEME_COLOR_TABLE(QV_THEME_COLOR_DECLARE, QV_THEME_COLOR_DECLARE, QV_THEME_COLOR_DECLARE)
#undef QV_THEME_COLOR_DECLARE

struct ThemeColorEntry {
    const char* name;
    const QColor& (*color)();
    bool stored; // made from components over 255 (not a system colour)
};
// Every colour by name, in declaration order.
std::span<const ThemeColorEntry> themeColorTable();

} // namespace qv::dazu
