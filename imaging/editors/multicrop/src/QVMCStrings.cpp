#include "QVMCStrings.h"

#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPalette>
#include <QWidget>

namespace qv::multicrop {

QString mcText(const char* key) {
    static const QHash<QString, QString> texts = {
        {"DELETE_INFORMATION", "Delete the selected crop area?"},
        {"YES_BUTTON", "Delete"},
        {"NO_BUTTON", "Cancel"},
        {"CANCEL_CANCELMENU", "Cancel the Change"},
        {"DETAILED_RIGHTMENU", "Show in Detail"},
        {"ALLCROP_RIGHTMENU", "Show All Areas"},
        {"HALFLFTROTATE_RIGHTMENU", "Turn Left by Half a Degree"},
        {"HALFRIGHTROTATE_RIGHTMENU", "Turn Right by Half a Degree"},
        {"UODO_RIGHTMENU", "Undo"},
        {"LEFT90DEGEREEROTATE_RIGHTMENU", "Rotate Left"},
        {"RIGHT90DEGEREEROTATE_RIGHTMENU", "Rotate Right"},
        {"UPCROP_RIGHTMENU", "Move Earlier"},
        {"DOWNCROP_RIGHTMENU", "Move Later"},
        {"DELETE_RIGHTMENU", "Delete"},
        {"MAX_CROP_NUM", "A sheet can hold at most 20 crop areas."},
        {"ERR_MSG_BUTTON", "OK"},
        {"ERR_MSG", "The page cannot be shown because its image or its crop information is missing."},
        {"TOOLTIPS_STRING", "The area was fitted to the document inside it."},
        {"SCROLLER_TOOLTIPS", "Page %1 of %2"},
        {"THUMB_TOOLTIPS", "Area %1 on page %2"},
        {"PAGEDESC", "Check the areas cut out of each page. Drag an area to move it, drag its handles to "
                     "resize or turn it, and drag on empty paper to add an area."},
        {"PROGRESS_INFO", "Saving the cut images..."},
        {"DEL_FINGER_MSG", "Remove fingers next"},
        {"DEL_FINGER_TOOLTIPS", "After saving, go on to remove fingers from the pages."},
        {"BUTTON_NEXT_TITLE", "Next"},
        {"BUTTON_SAVE_TITLE", "Save"},
        {"DELETE_TOOLTIP", "Delete"},
        {"UODO_TOOLTIP", "Undo"},
        {"DIPSLAY_TOOLTIPS", "Display"},
        {"ALL_DETAIL_TOOLTIP", "Show all areas of the page or one area in detail"},
        {"HALFLFTROTATE_TOOLTIP", "Turn the area left by half a degree"},
        {"HALFRIGHTROTATE_TOOLTIP", "Turn the area right by half a degree"},
        {"ZOOMOUT_TOOLTIP", "Zoom out"},
        {"ZOOMIN_TOOLTIP", "Zoom in"},
        {"STARTPAGE_TOOLTIP", "First page"},
        {"FRONTPAGE_TOOLTIP", "Previous page"},
        {"NEXTPAGE_TOOLTIP", "Next page"},
        {"FINALPAGE_TOOLTIP", "Last page"},
        {"LEFT90DEGEREEROTATE_TOOLTIP", "Rotate the area left"},
        {"RIGHT90DEGEREEROTATE_TOOLTIP", "Rotate the area right"},
        {"UPCROP_TOOLTIP", "Move the area earlier"},
        {"DOWNCROP_TOOLTIP", "Move the area later"},
        {"HAND_TOOLTIP", "Pan the view"},
        {"NOTHAND_TOOLTIP", "Select and edit the area"},
        {"ALL_MODE_TITLE", "All Areas"},
        {"DETAIL_MODE_TITLE", "Detail"},
        {"QVCROP_HELP", "multicrop.html"},
    };
    return texts.value(QString::fromLatin1(key));
}

bool isArabicInterface() {
    const QStringList languages = QLocale().uiLanguages();
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("ar"));
}

QString arabicToIndia(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9') c = QChar(0x0660 + (c.unicode() - u'0'));
    return out;
}

QString indiaToArabic(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
    return out;
}

QString localNumber(qint64 value) {
    const QString plain = QString::number(value);
    return isArabicInterface() ? arabicToIndia(plain) : plain;
}

bool isDark(const QWidget* widget) {
    const QPalette palette = widget ? widget->palette() : QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace qv::multicrop
