/*
 * Two small pieces of message boxes: a view that lets the user choose between two radio buttons,
 * and a checkbox whose state goes straight to the stored defaults. The choice view builds its
 * labels and buttons, colours them for light or dark mode and fixes its own size from the text
 * widths; a click then updates `selTag` and posts it as a notification. The checkbox view tells
 * nobody but the defaults store.
 */
#include "qv/profiles/edit/AINotices.h"

#include "qv/profiles/FixedNames.h"
#include "qv/profiles/LocalizedString.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/Appearance.h"
#include "qv/defaults/Defaults.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>

namespace qv::profiles {

namespace {

QFont systemFont(int points) {
    QFont f;
    f.setPointSize(points);
    return f;
}

// Wrapping is on because `lineHeight` may give the label two lines.
QLabel* label(QWidget* parent, const char* key, int points) {
    auto* l = new QLabel(localizedString(QString::fromLatin1(key)), parent);
    l->setFont(systemFont(points));
    l->setWordWrap(true);
    return l;
}

// The height of a text at `width`: one line when it fits, else two.
int lineHeight(QLabel* l, int width) {
    // 20 points a line: at width 440 a text 440 wide gets 20, one 441 wide gets 40.
    return QFontMetrics(l->font()).horizontalAdvance(l->text()) <= width ? 20 : 40;
}

// Changes one role in a copy of the widget's palette, so its other colours stay.
void setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

} // namespace

QVPDFCanUseAIView::QVPDFCanUseAIView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVPDFCanUseAIView"));
    pdfCanUseAITitle = label(this, "IDS_Title_PDFCANUSEAI", 13);
    radioOneClick = new QRadioButton(localizedString(QStringLiteral("IDS_TITLE_ONECLICKTEXTOCR")), this);
    radioOneClick->setFont(systemFont(13));
    // Both radio buttons have the same parent, so Qt keeps them exclusive: checking one clears the
    // other.
    radioOneClick->setChecked(true);
    descOneClick = label(this, "IDS_TITLE_ONECLICKTEXTOCR_DESC", 12);
    radioNotChange = new QRadioButton(localizedString(QStringLiteral("IDS_TITLE_NOTCHANGE")), this);
    radioNotChange->setFont(systemFont(13));
    msgSecond = label(this, "IDS_MSG_UPDATEDATA_FOR_AICHANGE_SECOND", 13);
    const bool rtl = qv::appkit::isArabicOC();
    for (QRadioButton* r : {radioOneClick, radioNotChange}) {
        r->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // `clicked` comes from clicks and not from `setChecked`, so the preselection above posts
        // no notification.
        connect(r, &QRadioButton::clicked, this, [this] { radioClickAction(); });
    }
    applyColours();
    updateLayout();
}

void QVPDFCanUseAIView::applyColours() {
    const bool dark = qv::appkit::isDarkModeOC();
    setTextColour(descOneClick, dark ? QColor(163, 163, 163) : QColor(102, 102, 102));
    const QColor main = dark ? QColor(232, 232, 232) : QColor(Qt::black);
    setTextColour(pdfCanUseAITitle, main);
    setTextColour(msgSecond, main);
}

// Colours are fixed values written into the labels' palettes and would not follow a switch of the
// theme by themselves.
void QVPDFCanUseAIView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

void QVPDFCanUseAIView::updateLayout() {
    // Built from the bottom up in points above the bottom edge, then turned into widget rows.
    struct Row {
        QWidget* view;
        int x, bottom, width, height;
    };
    QList<Row> rows;
    int top = 5;
    // Stacks a row `gap` above the previous one and moves `top` to its upper edge. With one-line
    // texts `msgSecond` spans 5 to 25, and `radioNotChange` then starts at 25 + MinDistance.
    const auto add = [&](QWidget* v, int x, int gap, int width, int height) {
        const int bottom = top + gap;
        rows << Row{v, x, bottom, width, height};
        top = bottom + height;
    };
    add(msgSecond, 5, 0, 440, lineHeight(msgSecond, 440));
    add(radioNotChange, 15, MinDistance, 430, 25);
    add(descOneClick, 25, MinDistance, 420, lineHeight(descOneClick, 420));
    add(radioOneClick, 15, 4, 430, 25);
    add(pdfCanUseAITitle, 5, MinDistance, 440, lineHeight(pdfCanUseAITitle, 440));
    const int height = top + 5;
    setFixedSize(kWidth, height);
    const bool rtl = qv::appkit::isArabicOC();
    for (const Row& r : rows) {
        const int x = rtl ? kWidth - r.x - r.width : r.x;
        // Turns the distance from the bottom into Qt's y from the top: in a view 200 high, a row
        // with bottom 5 and height 20 lands at y 175.
        r.view->setGeometry(x, height - r.bottom - r.height, r.width, r.height);
    }
}

// Posts 1 for `radioNotChange` and 2 for `radioOneClick`, also when the button clicked was checked
// already.
void QVPDFCanUseAIView::radioClickAction() {
    if (radioNotChange->isChecked())
        selTag = 1;
    else if (radioOneClick->isChecked())
        selTag = 2;
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("clickMsgRadioAction"), nullptr,
                                                 {{QStringLiteral("state"), selTag}});
}

QVHCheckArabicTextView::QVHCheckArabicTextView(QWidget* parent)
    : QWidget(parent), check_(new QCheckBox(localizedString(QStringLiteral("IDS_MSG_SHOWMESSAGE")), this)) {
    setObjectName(QStringLiteral("QVHCheckArabicTextView"));
    // The size must be settled first, as the checkbox's natural width goes into its frame and into
    // the fixed size of this view.
    check_->adjustSize();
    check_->setGeometry(3, 5, check_->width(), 20);
    check_->setChecked(false);
    // Connected after the initial state is set, so building the view writes nothing to the
    // defaults.
    connect(check_, &QCheckBox::toggled, this, [this] { changeShowMessageState(); });
    setFixedSize(check_->width() + 10, 35);
}

void QVHCheckArabicTextView::changeShowMessageState() {
    qv::Defaults::standard()->setValue(QLatin1String(PROFILE_KEY_BSHOWARABICMSGAGAIN),
                                       qint64(check_->isChecked() ? 1 : 0));
}

} // namespace qv::profiles
