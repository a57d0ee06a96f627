// Draws every named image the profile vocabulary refers to as a simple PNG: a rounded tile with the
// name's initials, in the sizes the windows ask for; the scan window's menu commands as line symbols.
// Profile icons are drawn as white shapes on transparent ground, so that tinting shows the user's colour,
// each with its own number (the size in its file name is no part of it), so that the icons of a choice
// differ.
//
// qvprofiles_makeimages <output folder>

#include "qv/profiles/Identifiers.h"
#include "qv/profiles/Vocabulary.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <cmath>
#include <functional>
#include <map>

#include <cstdio>

using namespace qv::profiles;

namespace {

QSet<QString> g_names;

template <class E> void iconsOf() {
    for (const auto& c : enumCases<E>())
        if (c.icon) g_names.insert(QString::fromLatin1(c.icon));
}
template <class E> void stringsOf() {
    for (const auto& c : QVStringEnumTraits<E>::cases)
        g_names.insert(QString::fromLatin1(c.raw));
}

// The initials of a name's parts, at most two.
QString initialsOf(const QString& name) {
    QString initials;
    for (const QString& part :
         QString(name).replace('-', '_').replace(' ', '_').split('_', Qt::SkipEmptyParts))
        if (initials.size() < 2) initials += part.front().toUpper();
    return initials;
}

bool draw(const QString& folder, const QString& name, int size, bool shape,
          const QString& label = QString()) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A colour of its own per name, so that neighbouring icons differ.
    const QColor tile = shape ? QColor(Qt::white) : QColor::fromHsv(int(qHash(name) % 360), 140, 200);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    const qreal m = size * 0.08;
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size * 0.18, size * 0.18);
    const QString initials = label.isEmpty() ? initialsOf(name) : label;
    p.setCompositionMode(shape ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver);
    p.setPen(shape ? Qt::transparent : QColor(Qt::white));
    QFont font;
    font.setPixelSize(std::max(6, size / 3));
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, initials);
    p.end();
    return image.save(folder + '/' + name + ".png");
}

// The scan window's menu commands as line symbols in the window's dark grey, drawn on a 32-point
// square whatever the image's size.
using Symbol = std::function<void(QPainter&)>;

const std::map<QString, Symbol>& menuSymbols() {
    static const std::map<QString, Symbol> symbols{
        // Three dots: more commands.
        {QStringLiteral("menu_More"),
         [](QPainter& p) {
             p.setBrush(p.pen().color());
             p.setPen(Qt::NoPen);
             for (int i = 0; i < 3; ++i)
                 p.drawEllipse(QPointF(8 + 8 * i, 16), 2.6, 2.6);
         }},
        // A profile card with a plus: a new profile.
        {QStringLiteral("menu_ProfileNew"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(5, 7, 17, 20), 2.5, 2.5);
             p.drawLine(QPointF(9, 13), QPointF(18, 13));
             p.drawLine(QPointF(9, 18), QPointF(15, 18));
             p.drawLine(QPointF(24, 17), QPointF(24, 27));
             p.drawLine(QPointF(19, 22), QPointF(29, 22));
         }},
        // A pencil: edit the profile.
        {QStringLiteral("menu_EditProfile"),
         [](QPainter& p) {
             QPainterPath pencil;
             pencil.moveTo(7, 25);
             pencil.lineTo(8.5, 19.5);
             pencil.lineTo(21, 7);
             pencil.lineTo(25, 11);
             pencil.lineTo(12.5, 23.5);
             pencil.closeSubpath();
             p.drawPath(pencil);
             p.drawLine(QPointF(18, 10), QPointF(22, 14));
             p.drawLine(QPointF(6, 27), QPointF(26, 27));
         }},
        // A house: the home window.
        {QStringLiteral("menu_OpenQVH"),
         [](QPainter& p) {
             QPainterPath roof;
             roof.moveTo(5, 16);
             roof.lineTo(16, 6);
             roof.lineTo(27, 16);
             p.drawPath(roof);
             p.drawPolyline(
                 QPolygonF({QPointF(8.5, 13.5), QPointF(8.5, 26), QPointF(23.5, 26), QPointF(23.5, 13.5)}));
             p.drawRect(QRectF(13.5, 19, 5, 7));
         }},
        // An arrow out of a tray: export and import.
        {QStringLiteral("menu_Export"),
         [](QPainter& p) {
             p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(6, 26), QPointF(26, 26), QPointF(26, 17)}));
             p.drawLine(QPointF(16, 5), QPointF(16, 20));
             p.drawPolyline(QPolygonF({QPointF(11, 10), QPointF(16, 5), QPointF(21, 10)}));
         }},
        // A gear: the preferences.
        {QStringLiteral("menu_Setting"),
         [](QPainter& p) {
             const QPointF c(16, 16);
             QPainterPath gear;
             const int teeth = 8;
             for (int i = 0; i < teeth * 4; ++i) {
                 const double a = (i - 0.5) * M_PI / (teeth * 2);
                 const double r = (i % 4 == 0 || i % 4 == 1) ? 11.0 : 8.5;
                 const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                 if (i == 0)
                     gear.moveTo(pt);
                 else
                     gear.lineTo(pt);
             }
             gear.closeSubpath();
             p.drawPath(gear);
             p.drawEllipse(c, 3.5, 3.5);
         }},
        // A question mark in a circle: the manual.
        {QStringLiteral("menu_Help"), [](QPainter& p) {
             p.drawEllipse(QPointF(16, 16), 11, 11);
             QPainterPath mark;
             mark.moveTo(12.2, 13);
             mark.cubicTo(12.2, 8.5, 19.8, 8.5, 19.8, 13);
             mark.cubicTo(19.8, 16, 16, 16, 16, 19.5);
             p.drawPath(mark);
             p.setBrush(p.pen().color());
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(16, 23), 1.5, 1.5);
         }}};
    return symbols;
}

bool drawSymbol(const QString& folder, const QString& name, int size, const Symbol& symbol) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(80, 80, 80), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    symbol(p);
    p.end();
    return image.save(folder + '/' + name + ".png");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvprofiles_makeimages <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) return 1;

    iconsOf<QVColorMode>();
    iconsOf<QVResolutions>();
    iconsOf<QVMukiHoseiForDuplex>();
    iconsOf<QVMukiHoseiForSimplex>();
    iconsOf<QVBookDivideType>();
    iconsOf<QVContinueScanMode>();
    iconsOf<QVContinueScanForReturnPathMode>();
    iconsOf<QVButtonDefination>();
    iconsOf<QVFileFormat>();
    iconsOf<QVOCRLagValues>();
    iconsOf<QVOCRLagsForReceipt>();
    iconsOf<QVDestination>();
    iconsOf<QVDestinationUI>();
    stringsOf<QVImageName>();
    stringsOf<QVPImageName>();
    for (const auto& c : enumCases<QVDocType>())
        g_names.insert(QString::fromLatin1(imageIconForSegment(c.value)));
    for (const auto& c : enumCases<QVDeviceType>()) {
        g_names.insert(getDeviceIconNameForPre(c.value));
        g_names.insert("icn_" + getScannerType(c.value) + "_b_s");
    }
    g_names.insert(QStringLiteral("manualnone"));
    // The scan window's top band: its setting buttons, its menu and the two halves of the mode switch.
    for (const char* name :
         {"menu_More", "menu_ProfileNew", "menu_EditProfile", "menu_OpenQVH", "menu_Export", "menu_Setting",
          "menu_Help", "btn_toolbar_ThisPC", "btn_toolbar_QuvindraCloud", "toolbar_btn_ThisPC_d",
          "toolbar_btn_ThisPC_d_selected", "toolbar_btn_QuvindraCloud_d",
          "toolbar_btn_QuvindraCloud_d_selected"})
        g_names.insert(QString::fromLatin1(name));
    g_names.insert(QStringLiteral("icn_qvc_scan_unSel"));

    int failures = 0;
    for (const QString& name : g_names) {
        const auto symbol = menuSymbols().find(name);
        if (symbol != menuSymbols().end()) {
            failures += !drawSymbol(folder, name, 32, symbol->second);
            failures += !drawSymbol(folder, name + "_s", 32, symbol->second);
            continue;
        }
        failures += !draw(folder, name, 32, false);
        failures += !draw(folder, name + "_s", 32, false);
    }
    // Profile icons, 001 to 097, in their three sizes; the cloud mark without a size.
    const int sizes[] = {64, 32, 20};
    const char* suffixes[] = {"_L", "_m", "_s"};
    for (int n = 1; n <= 97; ++n)
        for (int s = 0; s < 3; ++s)
            failures += !draw(folder, QString("%1%2").arg(n, 3, 10, QChar('0')).arg(suffixes[s]), sizes[s],
                              true, QString::number(n));
    failures += !draw(folder, QStringLiteral("icn_qvc_scan"), 20, true);
    failures += !draw(folder, QStringLiteral("user"), 32, true);
    if (failures) std::fprintf(stderr, "qvprofiles_makeimages: %d images not written\n", failures);
    return failures ? 1 : 0;
}
