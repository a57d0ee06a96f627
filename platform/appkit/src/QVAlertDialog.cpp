/*
 * Builds the alert window from an Alert and turns clicks and keys into one button index. Clicks,
 * Return and Escape meet in press(), which either runs a keep-open action or stores the index and
 * closes the dialog. The index is kept apart from the dialog result, so closing without a button
 * can be told from pressing the first one.
 */
#include "qv/appkit/QVAlertDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::appkit {

namespace {

// Style 1 is information and 2 critical; any other value shows the warning icon.
QStyle::StandardPixmap iconOf(int style) {
    return style == 1   ? QStyle::SP_MessageBoxInformation
           : style == 2 ? QStyle::SP_MessageBoxCritical
                        : QStyle::SP_MessageBoxWarning;
}

} // namespace

QVAlertDialog::QVAlertDialog(const Alert& alert, QWidget* parent) : QDialog(parent), alert_(alert) {
    setObjectName(QStringLiteral("QVAlertDialog"));
    setWindowTitle(alert.title);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(16);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(style()->standardIcon(iconOf(alert.style), nullptr, this).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    outer->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    outer->addLayout(column, 1);

    message_ = new QLabel(alert.message, this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    QFont bold = message_->font();
    bold.setBold(true);
    message_->setFont(bold);
    message_->setMinimumWidth(300);
    column->addWidget(message_);

    // An empty secondary text shows no blank line.
    informative_ = new QLabel(alert.informative, this);
    informative_->setObjectName(QStringLiteral("informative"));
    informative_->setTextFormat(Qt::PlainText);
    informative_->setWordWrap(true);
    informative_->setVisible(!alert.informative.isEmpty());
    column->addWidget(informative_);

    if (alert.accessory) {
        if (alert.linkAccessory) {
            for (QLabel* text : {message_, informative_}) {
                if (text->text().isEmpty()) text->setTextInteractionFlags(Qt::NoTextInteraction);
                QMargins m = text->contentsMargins();
                m.setLeft(m.left() + 3);
                text->setContentsMargins(m);
            }
        }
        // Adding it to the layout makes this dialog its parent, which the destructor has to undo.
        column->addWidget(alert.accessory);
        alert.accessory->show();
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (alert.hasHelp()) {
        help_ = new QPushButton(QStringLiteral("?"), this);
        help_->setObjectName(QStringLiteral("help"));
        // In a dialog, push buttons are auto-default unless told otherwise: the focused one would
        // become the default and take Return.
        help_->setAutoDefault(false);
        help_->setFixedSize(26, 26);
        connect(help_, &QPushButton::clicked, this, [this] {
            if (alert_.onHelp) alert_.onHelp();
        });
        row->addWidget(help_);
    }
    row->addStretch(1);
    // An alert without buttons gets a single OK with index 0.
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    for (int i = 0; i < titles.size(); ++i) {
        auto* b = new QPushButton(titles[i], this);
        b->setObjectName(QStringLiteral("button%1").arg(i));
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        connect(b, &QPushButton::clicked, this, [this, i] { press(i); });
        b->setEnabled(!alert.disabledButtons.contains(i));
        buttons_.append(b);
    }
    // The first button is rightmost.
    for (qsizetype i = buttons_.size() - 1; i >= 0; --i)
        row->addWidget(buttons_[i]);
    column->addSpacing(8);
    column->addLayout(row);

    if (alert.accessory && alert.linkAccessory) {
        // Keyboard focus: the links in their own order, then the buttons from the first one.
        QList<QWidget*> chain;
        // Only children that accept Tab focus join the chain; each one is then linked to its
        // successor.
        for (QWidget* w : alert.accessory->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus) chain << w;
        for (QPushButton* b : buttons_)
            chain << b;
        if (help_) chain << help_;
        for (qsizetype i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
    if (alert.accessory || alert.hasHelp()) {
        layout()->activate();
        adjustSize();
    }

    // An index out of range gives null, and the alert then has no default button.
    if (QPushButton* def = button(alert.defaultButton)) {
        def->setDefault(true);
        def->setFocus();
    }
}

QVAlertDialog::~QVAlertDialog() {
    // The accessory belongs to whoever gave it.
    if (alert_.accessory && alert_.accessory->parent() == this) {
        alert_.accessory->hide();
        alert_.accessory->setParent(nullptr);
    }
}

QPushButton* QVAlertDialog::button(int index) const {
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

QWidget* QVAlertDialog::accessory() const {
    return alert_.accessory;
}

void QVAlertDialog::press(int index) {
    // A button without a keep-open action yields an empty function here and falls through to
    // closing.
    if (auto action = alert_.keepOpen.value(index)) return action();
    // Set before done(), because done() emits finished() and its handlers read pressedButton().
    pressed_ = index;
    done(index);
}

void QVAlertDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        int index = alert_.escapeButton;
        // Without an explicit Escape button the one titled "Cancel" is looked up; if several
        // match, the last wins.
        if (index < 0)
            for (int i = 0; i < buttons_.size(); ++i)
                if (buttons_[i]->text() == QLatin1String("Cancel")) index = i;
        // Accepted even when no button matches, so that QDialog does not reject the alert on its
        // own.
        event->accept();
        if (button(index)) press(index);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (button(alert_.defaultButton)) press(alert_.defaultButton);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qv::appkit
