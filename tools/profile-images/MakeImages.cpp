// Draws every named image the profile vocabulary refers to as a simple PNG: a rounded tile with the
// name's initials, in the sizes the windows ask for. Profile icons are drawn as white shapes on
// transparent ground, so that tinting shows the user's colour, each with its own number (the size
// in its file name is no part of it), so that the icons of a choice differ.
//
// qvprofiles_makeimages <output folder>

#include "qv/profiles/Identifiers.h"
#include "qv/profiles/Vocabulary.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>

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
