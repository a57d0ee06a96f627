// The controller's right-to-left and text helpers.
#include "wifitool/QueltApp.h"

#include <QLocale>
#include <QWidget>

bool QueltApp::isArabicLanguage() {
    return QLocale().uiLanguages().value(0).startsWith(QLatin1String("ar"));
}

QString QueltApp::changeStringNumberForArabic(const QString& text) {
    if (text.isEmpty() || !isArabicLanguage()) return text;
    const QLocale locale;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            out += locale.toString(c.unicode() - u'0');
        else
            out += c;
    }
    return out;
}

QString QueltApp::changeIntNumberForArabic(int64_t number) {
    if (!isArabicLanguage()) return QString::number(number);
    // The locale's digits without grouping, as a formatter without style writes them.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(number));
}

QString QueltApp::switchArabicToLocal(const QString& text) {
    if (text.isEmpty() || !isArabicLanguage()) return text;
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
    return out;
}

QRect QueltApp::moveControlPosXForArabic(QWidget* control, const QRect& parentFrame) {
    if (!control) return {};
    QRect frame = control->geometry();
    frame.moveLeft(parentFrame.width() - frame.x() - frame.width());
    control->setGeometry(frame);
    return frame;
}

bool QueltApp::isAllowString(const QString& text, const QString& allowedChars) {
    // A leading blank is skipped by the scan and so never part of an allowed text.
    if (text.isEmpty() || text.front().isSpace()) return false;
    for (const QChar c : text)
        if (!allowedChars.contains(c)) return false;
    return true;
}

bool QueltApp::isHexString(const QString& text) {
    return isAllowString(text, QStringLiteral("0123456789ABCDEFabcdef"));
}
