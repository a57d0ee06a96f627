/*
 * Turns a text key into the wording shown to the user, and a number into the digits that go with
 * it. mcText asks isArabicInterface on each call, tries the Arabic table first and then the
 * English one, so a gap in the Arabic texts shows English instead of nothing. localNumber makes
 * the same choice for digits and uses arabicToIndia for the conversion. Both tables are local
 * statics, built at their first lookup and constant from then on. The dark-appearance test stands
 * apart from all this and reads only a palette.
 */
#include "QVMCStrings.h"

#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPalette>
#include <QWidget>

namespace qv::multicrop {

namespace {

// The Arabic interface's texts; a key missing here falls back to the English text.
const QHash<QString, QString>& arabicTexts() {
    // QVCROP_HELP has no entry here, so the Arabic interface also gets the page name from the
    // English table. The %1 and %2 marks must keep the same meaning in both tables: in
    // THUMB_TOOLTIPS, %1 is the area and %2 the page.
    static const QHash<QString, QString> texts = {
        {"DELETE_INFORMATION", "هل تريد حذف منطقة القص المحددة؟"},
        {"YES_BUTTON", "حذف"},
        {"NO_BUTTON", "إلغاء"},
        {"CANCEL_CANCELMENU", "إلغاء التغيير"},
        {"DETAILED_RIGHTMENU", "عرض بالتفصيل"},
        {"ALLCROP_RIGHTMENU", "عرض كل المناطق"},
        {"HALFLFTROTATE_RIGHTMENU", "تدوير لليسار بمقدار نصف درجة"},
        {"HALFRIGHTROTATE_RIGHTMENU", "تدوير لليمين بمقدار نصف درجة"},
        {"UODO_RIGHTMENU", "تراجع"},
        {"LEFT90DEGEREEROTATE_RIGHTMENU", "تدوير لليسار"},
        {"RIGHT90DEGEREEROTATE_RIGHTMENU", "تدوير لليمين"},
        {"UPCROP_RIGHTMENU", "نقل إلى الأمام"},
        {"DOWNCROP_RIGHTMENU", "نقل إلى الخلف"},
        {"DELETE_RIGHTMENU", "حذف"},
        {"MAX_CROP_NUM", "يمكن أن تحتوي الصفحة على ٢٠ منطقة قص على الأكثر."},
        {"ERR_MSG_BUTTON", "موافق"},
        {"ERR_MSG", "لا يمكن عرض الصفحة لأن صورتها أو معلومات القص الخاصة بها مفقودة."},
        {"TOOLTIPS_STRING", "تمت ملاءمة المنطقة مع المستند الموجود داخلها."},
        {"SCROLLER_TOOLTIPS", "الصفحة %1 من %2"},
        {"THUMB_TOOLTIPS", "المنطقة %1 في الصفحة %2"},
        {"PAGEDESC", "تحقق من المناطق المقصوصة من كل صفحة. اسحب منطقة لنقلها، واسحب مقابضها لتغيير حجمها "
                     "أو تدويرها، واسحب على الورق الفارغ لإضافة منطقة."},
        {"PROGRESS_INFO", "جارٍ حفظ الصور المقصوصة..."},
        {"DEL_FINGER_MSG", "إزالة الأصابع بعد ذلك"},
        {"DEL_FINGER_TOOLTIPS", "بعد الحفظ، تابع لإزالة الأصابع من الصفحات."},
        {"BUTTON_NEXT_TITLE", "التالي"},
        {"BUTTON_SAVE_TITLE", "حفظ"},
        {"DELETE_TOOLTIP", "حذف"},
        {"UODO_TOOLTIP", "تراجع"},
        {"DIPSLAY_TOOLTIPS", "عرض"},
        {"ALL_DETAIL_TOOLTIP", "عرض كل مناطق الصفحة أو منطقة واحدة بالتفصيل"},
        {"HALFLFTROTATE_TOOLTIP", "تدوير المنطقة لليسار بمقدار نصف درجة"},
        {"HALFRIGHTROTATE_TOOLTIP", "تدوير المنطقة لليمين بمقدار نصف درجة"},
        {"ZOOMOUT_TOOLTIP", "تصغير"},
        {"ZOOMIN_TOOLTIP", "تكبير"},
        {"STARTPAGE_TOOLTIP", "الصفحة الأولى"},
        {"FRONTPAGE_TOOLTIP", "الصفحة السابقة"},
        {"NEXTPAGE_TOOLTIP", "الصفحة التالية"},
        {"FINALPAGE_TOOLTIP", "الصفحة الأخيرة"},
        {"LEFT90DEGEREEROTATE_TOOLTIP", "تدوير المنطقة لليسار"},
        {"RIGHT90DEGEREEROTATE_TOOLTIP", "تدوير المنطقة لليمين"},
        {"UPCROP_TOOLTIP", "نقل المنطقة إلى الأمام"},
        {"DOWNCROP_TOOLTIP", "نقل المنطقة إلى الخلف"},
        {"HAND_TOOLTIP", "تحريك العرض"},
        {"NOTHAND_TOOLTIP", "تحديد المنطقة وتحريرها"},
        {"ALL_MODE_TITLE", "كل المناطق"},
        {"DETAIL_MODE_TITLE", "تفاصيل"},
        {"HELP_TOOLTIP", "تعليمات"},
        {"HELP_MISSING", "تعذر فتح صفحة التعليمات."},
    };
    return texts;
}

} // namespace

// Keys are compared exactly, so odd spellings such as UODO_TOOLTIP have to be used as they stand
// by callers and in both tables.
QString mcText(const char* key) {
    if (isArabicInterface())
        if (const auto it = arabicTexts().constFind(QString::fromLatin1(key)); it != arabicTexts().cend())
            return it.value();
    // This table is the last resort and must hold every key: one added only to the Arabic table
    // would give an empty text in the other languages. The 20 in MAX_CROP_NUM is typed into both
    // texts, so a new limit means editing both.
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
        {"HELP_TOOLTIP", "Help"},
        {"HELP_MISSING", "The help page could not be opened."},
    };
    return texts.value(QString::fromLatin1(key));
}

// The languages are read from the default locale at each call, so a later change of that locale
// takes effect at the next text or number. Only the first, preferred language counts: "ar-EG"
// before "en" is Arabic, "en" before "ar" is not. An empty list counts as not Arabic.
bool isArabicInterface() {
    const QStringList languages = QLocale().uiLanguages();
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("ar"));
}

// Adds the digit's distance from '0' to U+0660, the Arabic-Indic zero: '7' becomes U+0667. Signs,
// letters and separators stay as they are, and the work is done on a copy, so the caller's text
// does not change.
QString arabicToIndia(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9') c = QChar(0x0660 + (c.unicode() - u'0'));
    return out;
}

// The reverse of arabicToIndia, for U+0660 to U+0669 only. The Persian digits, from U+06F0, are
// outside the range and pass through unchanged.
QString indiaToArabic(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
    return out;
}

// QString::number writes plain Western digits without group separators, whatever the locale, which
// is the form arabicToIndia expects. For -15 the minus sign stays and only the 1 and the 5 are
// replaced.
QString localNumber(qint64 value) {
    const QString plain = QString::number(value);
    return isArabicInterface() ? arabicToIndia(plain) : plain;
}

// Judges by the window background, not by a system setting: lightness runs from 0 to 255, so a
// background of (30, 30, 30) is dark and a mid grey of 128 is already light. Without a widget the
// application's palette decides.
bool isDark(const QWidget* widget) {
    const QPalette palette = widget ? widget->palette() : QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace qv::multicrop
