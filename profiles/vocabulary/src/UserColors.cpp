/*
 * Turns a user colour into concrete colours and tinted icons, and translates a few enum values and
 * Qt keys into names and key codes. One table gives each user colour its shades for the plain and
 * the Tamarack look. Both icon functions go through the same template, which picks the picture and
 * asks a small callback for the tint; the two looks differ in that callback and in the user
 * picture. Missing names or pictures normally surface as nullopt rather than as an empty image.
 */
#include "qv/profiles/UserColors.h"

#include "qv/profiles/PopupFillers.h"

#include <QPainter>

#include <functional>

namespace qv::profiles {

namespace {

// Plain integers let the colour table be a compile-time constant; a QColor is made when a value is
// asked for.
struct Rgb {
    int r, g, b;
    QColor color() const { return QColor(r, g, b); }
};

struct ColorRow {
    UserColor color;
    Rgb normal, tamarack, boundFirst, boundSecond;
};

// Rows are found by their colour value, not by position, but the first row doubles as the fallback
// in rowOf().
constexpr ColorRow kColors[] = {
    {UserColor::skyBlue, {45, 130, 220}, {0, 153, 204}, {44, 228, 240}, {0, 155, 204}},
    {UserColor::orange, {241, 73, 26}, {221, 0, 35}, {255, 148, 88}, {221, 0, 35}},
    {UserColor::yellowOrange, {251, 165, 48}, {231, 142, 0}, {255, 222, 50}, {231, 142, 0}},
    {UserColor::green, {49, 181, 55}, {50, 187, 59}, {194, 255, 95}, {50, 187, 59}},
    {UserColor::deepGreen, {0, 104, 43}, {29, 135, 102}, {54, 204, 123}, {29, 135, 102}},
    {UserColor::deepBlue, {40, 50, 146}, {17, 56, 180}, {62, 197, 254}, {17, 56, 180}},
    {UserColor::violet, {93, 39, 145}, {122, 0, 177}, {218, 16, 235}, {122, 0, 177}},
    {UserColor::mazenta, {212, 14, 108}, {233, 56, 158}, {255, 134, 250}, {233, 56, 158}},
    {UserColor::white, {255, 255, 255}, {255, 255, 255}, {37, 217, 234}, {0, 153, 204}},
};

// A value without a row falls back to the sky blue one, so callers can use the reference without a
// check.
const ColorRow& rowOf(UserColor c) {
    for (const ColorRow& r : kColors)
        if (r.color == c) return r;
    return kColors[0];
}

QString suffixOf(ProfileIconSuffix suffix) {
    return rawString(suffix);
}

// Paints a white disc and lays the tinted figure over it, so transparent parts of the figure show
// white inside the circle and stay clear outside it. A missing picture gives a null image.
QImage userPicture(const QColor& tint) {
    const QImage user = namedImage(QStringLiteral("user"));
    if (user.isNull()) return QImage();
    const QImage tinted = tintedImage(user, tint);
    QImage out(tinted.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is painted on it.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(out.rect());
    p.drawImage(out.rect(), tinted);
    // Painting must be finished before the image is handed out.
    p.end();
    return out;
}

// The special names come first: "user" goes to the callback whatever the suffix or selection, and
// the QBO icon is returned untinted in its own colours. Other names get the suffix and then the
// tint. A missing picture gives nullopt, except on the "user" path, where the result can hold a
// null image instead.
template <class Tint>
std::optional<QImage> tintWith(const std::optional<QString>& name, bool isSelect, ProfileIconSuffix suffix,
                               const std::function<QImage()>& user, Tint tint) {
    if (!name) return std::nullopt;
    if (*name == QLatin1String("user")) return user();
    if (*name == QLatin1String(QBOIconName)) {
        const QImage image = namedImage(*name + suffixOf(suffix));
        if (image.isNull()) return std::nullopt;
        return image;
    }
    QString imageName = *name + suffixOf(suffix);
    // This icon's file name takes no suffix, so the suffix argument has no effect on it.
    if (*name == QLatin1String("icn_qvc_scan")) imageName = *name;
    // No tint from the callback means the icon has a ready-made unselected picture: "icn_qvc_scan"
    // then loads "icn_qvc_scan_unSel" and is returned as drawn.
    const auto t = tint(*name, isSelect);
    if (!t) { // drawn as it is
        const QImage image = namedImage(*name + QStringLiteral("_unSel"));
        if (image.isNull()) return std::nullopt;
        return image;
    }
    const QImage image = namedImage(imageName);
    if (image.isNull()) return std::nullopt;
    return tintedImage(image, *t);
}

} // namespace

// The white flag overrides the user colour; tintImage() uses it to draw unselected icons in white.
QColor color(UserColor userColor, bool white) {
    if (white || userColor == UserColor::white) return QColor(Qt::white);
    return rowOf(userColor).normal.color();
}

QColor colorTamarack(UserColor userColor, bool white) {
    if (white || userColor == UserColor::white) return QColor(Qt::white);
    return rowOf(userColor).tamarack.color();
}

// Unlike colorTamarack(), this has no shortcut for white: the white row carries a coloured pair of
// its own, (37, 217, 234) and (0, 153, 204).
std::pair<QColor, QColor> colorTamarackBound(UserColor userColor) {
    const ColorRow& r = rowOf(userColor);
    return {r.boundFirst.color(), r.boundSecond.color()};
}

// The dark pair runs from black to a mid grey, the light pair from near white to a slightly darker
// grey.
std::pair<QColor, QColor> gradientColors(bool dark) {
    return dark ? std::pair{QColor(0, 0, 0), QColor(104, 104, 104)}
                : std::pair{QColor(252, 252, 252), QColor(231, 231, 231)};
}

QImage imageForUser(UserColor userColor) {
    return userPicture(color(userColor, false));
}
QImage imageForUserTamarack(UserColor userColor) {
    return userPicture(colorTamarack(userColor, false));
}

// An icon in the user colour marks a selected entry and a white one an unselected entry.
std::optional<QImage> tintImage(UserColor userColor, const std::optional<QString>& name, bool isSelect,
                                ProfileIconSuffix suffix) {
    return tintWith(
        name, isSelect, suffix, [userColor] { return imageForUser(userColor); },
        [userColor](const QString& n, bool selected) -> std::optional<QColor> {
            // The cloud scan mark: its own picture unselected, the user colour selected.
            if (n == QLatin1String("icn_qvc_scan")) {
                if (!selected) return std::nullopt;
                return color(userColor, false);
            }
            // The second argument is the white flag, hence the negation: selected gives the user
            // colour, unselected gives white.
            return color(userColor, !selected);
        });
}

// Selection has no influence on this look: the tint is the user's Tamarack colour either way, and
// since a tint is always supplied the "_unSel" picture is not used here.
std::optional<QImage> tintImageTamarack(UserColor userColor, const std::optional<QString>& name,
                                        bool isSelect, ProfileIconSuffix suffix) {
    return tintWith(
        name, isSelect, suffix, [userColor] { return imageForUserTamarack(userColor); },
        [userColor](const QString&, bool) -> std::optional<QColor> {
            return colorTamarack(userColor, false);
        });
}

const QStringList& PROFILEICON_VALUES() {
    // Built on the first call and kept for the life of the program, in the order of the enum's
    // case table, so the returned reference stays valid.
    static const QStringList values = [] {
        QStringList v;
        for (const auto& c : QVStringEnumTraits<QVProfileIcons>::cases)
            v << QString::fromLatin1(c.raw);
        return v;
    }();
    return values;
}

const QStringList& INVALID_PROFILEICON_VALUES() {
    static const QStringList values = [] {
        QStringList v;
        for (const auto& c : QVStringEnumTraits<QVInvalidProfileIcons>::cases)
            v << QString::fromLatin1(c.raw);
        return v;
    }();
    return values;
}

// The raw value is used as an index into the name table, so the names must stand in value order,
// starting at 0. A value outside the table gives an empty string instead of reading past its end.
QString UIIdentifier(QVControlID control) {
    const qint64 i = rawValue(control);
    const auto& names = QVEnumTraits<QVControlID>::names;
    if (i < 0 || i >= qint64(std::size(names))) return {};
    return QString::fromLatin1(names[i]);
}

// Maps a Qt key to its key code, or nullopt for a key without a row, such as Key_F1. The modifiers
// matter for Key_Enter alone; shifted symbols arrive from Qt as keys of their own, so Key_Plus
// does not match the Key_Equal row.
std::optional<EventKeyCode> eventKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    struct KeyRow {
        int qt;
        EventKeyCode code;
    };
    // The trailing underscore in return_ and delete_ is there because the bare words are C++
    // keywords. Key_Enter has no row, as its result depends on the modifiers.
    static constexpr KeyRow kKeys[] = {
        {Qt::Key_A, EventKeyCode::a},
        {Qt::Key_S, EventKeyCode::s},
        {Qt::Key_D, EventKeyCode::d},
        {Qt::Key_F, EventKeyCode::f},
        {Qt::Key_H, EventKeyCode::h},
        {Qt::Key_G, EventKeyCode::g},
        {Qt::Key_Z, EventKeyCode::z},
        {Qt::Key_X, EventKeyCode::x},
        {Qt::Key_C, EventKeyCode::c},
        {Qt::Key_V, EventKeyCode::v},
        {Qt::Key_B, EventKeyCode::b},
        {Qt::Key_Q, EventKeyCode::q},
        {Qt::Key_W, EventKeyCode::w},
        {Qt::Key_E, EventKeyCode::e},
        {Qt::Key_R, EventKeyCode::r},
        {Qt::Key_Y, EventKeyCode::y},
        {Qt::Key_T, EventKeyCode::t},
        {Qt::Key_1, EventKeyCode::one},
        {Qt::Key_2, EventKeyCode::two},
        {Qt::Key_3, EventKeyCode::three},
        {Qt::Key_4, EventKeyCode::four},
        {Qt::Key_6, EventKeyCode::six},
        {Qt::Key_5, EventKeyCode::five},
        {Qt::Key_Equal, EventKeyCode::equals},
        {Qt::Key_9, EventKeyCode::nine},
        {Qt::Key_7, EventKeyCode::seven},
        {Qt::Key_Minus, EventKeyCode::minus},
        {Qt::Key_8, EventKeyCode::eight},
        {Qt::Key_0, EventKeyCode::zero},
        {Qt::Key_BracketRight, EventKeyCode::rightbracket},
        {Qt::Key_O, EventKeyCode::o},
        {Qt::Key_U, EventKeyCode::u},
        {Qt::Key_BracketLeft, EventKeyCode::leftbracket},
        {Qt::Key_I, EventKeyCode::i},
        {Qt::Key_P, EventKeyCode::p},
        {Qt::Key_Return, EventKeyCode::return_},
        {Qt::Key_L, EventKeyCode::l},
        {Qt::Key_J, EventKeyCode::j},
        {Qt::Key_Apostrophe, EventKeyCode::apostrophe},
        {Qt::Key_K, EventKeyCode::k},
        {Qt::Key_Semicolon, EventKeyCode::semicolon},
        {Qt::Key_Slash, EventKeyCode::frontslash},
        {Qt::Key_Comma, EventKeyCode::comma},
        {Qt::Key_Backslash, EventKeyCode::backslash},
        {Qt::Key_N, EventKeyCode::n},
        {Qt::Key_M, EventKeyCode::m},
        {Qt::Key_Period, EventKeyCode::period},
        {Qt::Key_Tab, EventKeyCode::tab},
        {Qt::Key_Space, EventKeyCode::space},
        {Qt::Key_QuoteLeft, EventKeyCode::backapostrophe},
        {Qt::Key_Backspace, EventKeyCode::backspace},
        {Qt::Key_Escape, EventKeyCode::escape},
        {Qt::Key_Meta, EventKeyCode::command},
        {Qt::Key_Shift, EventKeyCode::shift},
        {Qt::Key_CapsLock, EventKeyCode::capslock},
        {Qt::Key_Alt, EventKeyCode::option},
        {Qt::Key_Control, EventKeyCode::control},
        {Qt::Key_Delete, EventKeyCode::delete_},
        {Qt::Key_Up, EventKeyCode::uparrow},
        {Qt::Key_Down, EventKeyCode::downarrow},
        {Qt::Key_Left, EventKeyCode::leftarrow},
        {Qt::Key_Right, EventKeyCode::rightarrow},
    };
    // The keypad's Enter is its own key; Return elsewhere.
    if (qtKey == Qt::Key_Enter)
        return modifiers & Qt::KeypadModifier ? EventKeyCode::enter : EventKeyCode::return_;
    // A linear search is enough for a table this small, so the rows need no particular order.
    for (const KeyRow& k : kKeys)
        if (k.qt == qtKey) return k.code;
    return std::nullopt;
}

} // namespace qv::profiles
