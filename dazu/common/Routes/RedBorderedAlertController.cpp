#include "dazu/common/Routes/RedBorderedAlertController.h"

#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/common/UI/QVLinkedTextField.h"
#include "dazu/state/MainWindowServices.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/LocalizedString.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace qv::dazu {

namespace {

const QColor kLinkBlue(0, 153, 204);
const QColor kBanner(231, 142, 0);

QString text(const char* key) {
    return qv::profiles::localizedString(key);
}

QFont systemFont(int size, bool bold = false) {
    QFont font = QApplication::font();
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

QColor background() {
    return qv::appkit::isDarkModeOC() ? DarkModeSubBgColor() : QColor(Qt::white);
}

QString languageCode() {
    return QLocale().name().section(QLatin1Char('_'), 0, 0);
}

} // namespace

FirmUpdateLayout firmUpdateLayout(const QString& language, qreal linkWidth, qreal nameWidth) {
    FirmUpdateLayout l;
    const bool polish = language.startsWith(QLatin1String("pl"));
    const bool french = language.startsWith(QLatin1String("fr"));
    l.height = polish ? 370 : 350;
    l.cancel = QRectF(415, 18, 120, 30);
    const qreal updateWidth = french ? 140 : 120;
    l.update = QRectF(l.cancel.x() - updateWidth - 20, 18, updateWidth, 30);
    l.checkbox = QRectF(20, l.cancel.bottom() + 15, 520, 20);
    const qreal w = std::ceil(linkWidth);
    l.link = QRectF(530 - w, std::ceil(l.checkbox.bottom()), w, 24);
    l.message = QRectF(20, l.link.bottom(), 520, polish ? 160 : 140);
    l.icon = QRectF(20, l.message.bottom() + 10, 24, 24);
    l.title = QRectF(l.icon.right() + 5, l.message.bottom() + 5, 520, 24);
    l.banner = QRectF(0, l.title.bottom() + 10, l.width, 40);
    l.bannerLabel = QRectF(15, 8, 520, 24);
    l.strip = QRectF(0, l.banner.bottom(), l.width, 24);
    l.stripLabel = QRectF((l.strip.width() - nameWidth) * 0.5, 4, nameWidth, 16);
    return l;
}

std::function<bool()>& RedBorderedAlertController::scanningStatus() {
    static std::function<bool()> status = [] { return isScanningStatus(); };
    return status;
}

RedBorderedAlertController::RedBorderedAlertController(QWidget* parent) : QWidget(parent) {
    setLayoutDirection(Qt::LeftToRight); // the controls are mirrored by hand
    setupUI();
    qv::appkit::addObserverForThemeChange(this);
}

void RedBorderedAlertController::place(QWidget* w, const QRectF& yUp, qreal containerHeight) {
    w->setGeometry(flipY(yUp, containerHeight).toRect());
}

void RedBorderedAlertController::createAttributedMessage(QTextDocument* document, const QString& message,
                                                         const QString& boldString) {
    document->setPlainText(message);
    QTextCursor cursor(document);
    const qsizetype at = boldString.isEmpty() ? -1 : message.indexOf(boldString);
    if (at >= 0) {
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + boldString.size()), QTextCursor::KeepAnchor);
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        red.setFont(systemFont(13));
        cursor.mergeCharFormat(red);
    }
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(spacing);
}

void RedBorderedAlertController::setupUI() {
    const QString name = text("IDS_Default_Window_Name");
    const QFont font13 = systemFont(13);
    const qreal linkWidth = QFontMetricsF(font13).horizontalAdvance(text(FirmUpdate_Main_Detial)) + 4;
    const qreal nameWidth = QFontMetricsF(systemFont(13, true)).horizontalAdvance(name) + 4;
    layout_ = firmUpdateLayout(languageCode(), linkWidth, nameWidth);
    const qreal H = layout_.height;
    resize(int(layout_.width), int(H));
    setAutoFillBackground(true);

    cancel_ = new QVColorButton(this);
    cancel_->makeCancelButton();
    cancel_->setText(text(FirmUpdate_MainBtn_Cancel));
    cancel_->setFont(font13);
    cancel_->btnAction = [this](QVBaseButton*) { cancelButtonClicked(); };
    place(cancel_, layout_.cancel, H);

    update_ = new QVColorButton(this);
    update_->setText(text(FirmUpdate_MainBtn_Update));
    update_->setFont(font13);
    update_->setCanHover(true);
    update_->setBordered(false);
    update_->setTextColor(Qt::white);
    update_->setBackgroundColor(kLinkBlue);
    update_->hoverColor = QColor(97, 165, 216);
    update_->mouseDownColor = QColor(170, 227, 242);
    update_->setCornerRadius(4);
    update_->style = QVButtonStyle::okButton;
    update_->doThemeChange();
    update_->btnAction = [this](QVBaseButton*) { okButtonClicked(); };
    auto* returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(returnKey, &QShortcut::activated, this, [this] { okButtonClicked(); });
    place(update_, layout_.update, H);

    checkbox = new QCheckBox(text(FirmUpdate_Main_Check), this);
    QPalette red = checkbox->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    red.setColor(QPalette::ButtonText, Qt::red);
    checkbox->setPalette(red);
    checkbox->setChecked(true);
    connect(checkbox, &QCheckBox::clicked, this, [this] { checkboxClicked(); });
    place(checkbox, layout_.checkbox, H);

    link_ = new QVLinkTextForMessage(this);
    link_->setProperty("tag", FirmUpdate_MainBtn_LinkTag);
    link_->setFont(font13);
    link_->setText(text(FirmUpdate_Main_Detial));
    link_->theOriginalTextColor = kLinkBlue;
    link_->theDarkOriginalTextColor = kLinkBlue;
    link_->linkLightModeColor = kLinkBlue;
    link_->linkDarkModeColor = kLinkBlue;
    link_->doThemeChange();
    link_->action = [this](QVLinkedTextField*) {
        if (openFirmwareNews) openFirmwareNews();
    };
    place(link_, layout_.link, H);

    messageLabel = new QTextEdit(this);
    messageLabel->setReadOnly(true);
    messageLabel->setFrameShape(QFrame::NoFrame);
    messageLabel->setFont(font13);
    messageLabel->document()->setDefaultFont(font13);
    createAttributedMessage(messageLabel->document(), text(FirmUpdate_Main_Message),
                            text(FirmUpdate_Main_BoldMessage));
    place(messageLabel, layout_.message, H);

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(QVColorImageButton::imageNamed()(QStringLiteral("ico_warn"))));
    icon->setScaledContents(true);
    place(icon, layout_.icon, H);

    auto* title = new QLabel(text(FirmUpdate_Main_Title), this);
    title->setFont(systemFont(16, true));
    place(title, layout_.title, H);

    mainView = new QWidget(this);
    mainView->setAutoFillBackground(true);
    QPalette orange = mainView->palette();
    orange.setColor(QPalette::Window, kBanner);
    mainView->setPalette(orange);
    place(mainView, layout_.banner, H);
    bannerLabel_ = new QLabel(text(FirmUpdate_Main), mainView);
    bannerLabel_->setFont(systemFont(20, true));
    QPalette white = bannerLabel_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    bannerLabel_->setPalette(white);
    place(bannerLabel_, layout_.bannerLabel, layout_.banner.height());

    auto* strip = new QWidget(this);
    place(strip, layout_.strip, H);
    auto* nameLabel = new QLabel(name, strip);
    nameLabel->setFont(systemFont(13, true));
    nameLabel->setAlignment(Qt::AlignCenter);
    place(nameLabel, layout_.stripLabel, layout_.strip.height());

    if (qv::appkit::isArabicOC()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            mirror(child, this);
            setIsMirrored(child, true);
        }
        for (QWidget* child : mainView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            mirror(child, mainView);
            setIsMirrored(child, true);
        }
    }
    doThemeChange();
}

void RedBorderedAlertController::doThemeChange() {
    const QColor color = background();
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    QPalette m = messageLabel->palette();
    m.setColor(QPalette::Base, color);
    messageLabel->setPalette(m);
}

void RedBorderedAlertController::endSheet(int code) {
    if (!window) return;
    if (contentMainWindow())
        window->done(code);
    else
        window->close();
}

void RedBorderedAlertController::okButtonClicked() {
    if (scanningStatus() && scanningStatus()()) {
        qv::appkit::Alert alert;
        alert.key = QString::fromLatin1(FirmUpdate_Main_Message_DeviceInUse);
        alert.message = text(FirmUpdate_Main_Message_DeviceInUse);
        alert.buttons = {qv::profiles::localizedString("IDS_OK")};
        qv::appkit::AlertPresenter::current().showSheet(window ? static_cast<QWidget*>(window.data()) : this,
                                                        alert, [](int) {});
        return;
    }
    endSheet(1);
}

void RedBorderedAlertController::cancelButtonClicked() {
    endSheet(0);
}

} // namespace qv::dazu
