#include "dazu/common/UI/QVTokenField.h"

#include "QVTokenCallbacks.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVTokenAttachment.h"
#include "dazu/common/UI/QVTokenTextView.h"
#include "qv/appkit/Appearance.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QtMath>

namespace qv::dazu {

namespace {

using M = QVTokenFieldDelegate::Method;

// The platform's system grey, which the border and the placeholder are drawn in (highlighted).
const QColor kSystemGray(142, 142, 147);

bool isTitleSpace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

// ---- cell ------------------------------------------------------------------------------------

QVTokenTextView* QVTokenFieldCell::fieldEditor(QWidget* view) {
    if (!tokenTextView_) {
        auto* editor = new QVTokenTextView(view);
        editor->isFieldEditor = true;
        editor->controlView = view;
        tokenTextView_ = editor;
    }
    return tokenTextView_;
}

QRect QVTokenFieldCell::drawingRect(const QRect& bounds) const {
    QRect r = bounds.adjusted(1, 1, -1, -1);
    if (qv::appkit::isArabicOC()) r.adjust(-4, 0, 0, 0);
    return r;
}

void QVTokenFieldCell::draw(QPainter& painter, const QRect& frame, bool valueEmpty,
                            const QPalette& palette) const {
    painter.fillRect(frame, palette.color(QPalette::Base));
    if (valueEmpty) drawPlaceHolderString(painter, QRect(0, 0, frame.width(), frame.height()));
    painter.save();
    painter.setPen(QPen(highlighted(kSystemGray, 0.5), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

void QVTokenFieldCell::drawPlaceHolderString(QPainter& painter, const QRect& rect) const {
    if (placeholderString.isEmpty()) return;
    const bool rtl = qv::appkit::isArabicOC();
    const QFont font = tokenTextView_ ? tokenTextView_->font() : painter.font();
    const qreal line = QFontMetricsF(font).height();
    // 4 points in from the leading edge (-4 in right-to-left layout), the line 3 points above the bottom.
    const QRectF text(rtl ? -4 : 4, rect.height() - 3 - line, rect.width(), line);
    painter.save();
    painter.setFont(font);
    painter.setPen(highlighted(kSystemGray, 0.3));
    painter.drawText(text, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                     placeholderString);
    painter.restore();
}

// ---- field -----------------------------------------------------------------------------------

QVTokenField::QVTokenField(QWidget* parent) : QWidget(parent) {
    // The field shows its value through its editor, so the editor is made with the field.
    QVTokenTextView* editor = cell_.fieldEditor(this);
    setFocusProxy(editor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MouseTracking);
    editor->setGeometry(cell_.drawingRect(rect()));
    connect(editor->document(), &QTextDocument::contentsChanged, this, [this] { update(); });
    watchWindow();
}

QVTokenField::~QVTokenField() {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

QSize QVTokenField::sizeHint() const {
    // A chip is a line high and 2 more; the editor's margins and the border add 8.
    return {200, qCeil(QFontMetricsF(font()).height()) + 2 + 8};
}

QStringList QVTokenField::arrToken() const {
    const QVTokenString value = attributedStringValue();
    return tokenArrayFromAttrString(&value);
}

void QVTokenField::setPlaceholderString(const QString& placeholder) {
    cell_.placeholderString = placeholder;
    update();
}

QVTokenString QVTokenField::attributedStringValue() const {
    return textView() ? textView()->tokenContent() : QVTokenString();
}

void QVTokenField::setAttributedStringValue(const QVTokenString& value) {
    if (textView()) textView()->setTokenContent(value);
    update();
}

QString QVTokenField::cleanTitle(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isTitleSpace(text[from]))
        ++from;
    while (to > from && isTitleSpace(text[to - 1]))
        --to;
    QString title;
    title.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c.unicode() == QVAttachmentCharacter || c.category() == QChar::Other_Control) continue;
        title.append(c);
    }
    if (std::all_of(title.begin(), title.end(), isTitleSpace)) return {};
    return title;
}

QVTokenString QVTokenField::tokenString(const QString& text) {
    const QString title = cleanTitle(text);
    if (title.isEmpty()) return {};
    auto attachment = std::make_shared<QVTokenAttachment>(title, cell_.fieldEditor(this));
    QVTokenFieldAttachmentCell* cell = attachment->attachmentCell();
    if (QVTokenFieldDelegate* d = delegate()) {
        if (d->respondsTo(M::colorForToken)) {
            const QColor c = d->colorForToken(this, title);
            if (c.isValid()) attachment->color = cell->color = c;
        }
        if (d->respondsTo(M::colorForTokenSelect)) {
            const QColor c = d->colorForTokenSelect(this, title);
            if (c.isValid()) attachment->selectColor = cell->selectColor = c;
        }
        if (d->respondsTo(M::styleForToken)) attachment->style = cell->style = d->styleForToken(this, title);
    }
    return QVTokenString::ofToken(std::move(attachment));
}

std::optional<bool> QVTokenField::shouldAddToken(const QString& text, qsizetype index,
                                                 QVTokenFlagCallback callback) {
    if (cleanTitle(text).isEmpty()) return false;
    const QStringList current = arrToken();
    QVTokenFieldDelegate* d = delegate();
    if (!d) return true;
    if (d->respondsTo(M::shouldAddTokenCallback)) {
        d->shouldAddTokenCallback(this, text, index, current,
                                  detail::onGuiThreadOnce<bool>(this, [callback](bool allowed) {
                                      if (callback) callback(allowed);
                                  }));
        return std::nullopt;
    }
    if (d->respondsTo(M::shouldAddToken)) return d->shouldAddToken(this, text, index, current);
    return true;
}

std::optional<QStringList> QVTokenField::shouldAddTokens(const QStringList& tokens,
                                                         QVTokenListCallback callback) {
    QVTokenFieldDelegate* d = delegate();
    if (!d) return tokens;
    if (d->respondsTo(M::shouldAddTokensCallback)) {
        d->shouldAddTokensCallback(
            this, tokens, detail::onGuiThreadOnce<QStringList>(this, [callback](QStringList accepted) {
                if (callback) callback(accepted);
            }));
        return std::nullopt;
    }
    if (d->respondsTo(M::shouldAddTokens)) return d->shouldAddTokens(this, tokens);
    return tokens;
}

void QVTokenField::putTokens(const QStringList& accepted) {
    QVTokenString value;
    for (const QString& title : accepted)
        value.append(tokenString(title));
    setAttributedStringValue(value);
}

void QVTokenField::setTokenArray(const QStringList& tokens) {
    const std::optional<QStringList> accepted =
        shouldAddTokens(tokens, [this](const QStringList& later) { putTokens(later); });
    if (accepted) putTokens(*accepted);
}

void QVTokenField::appendAllowed(const QString& text) {
    QVTokenFieldDelegate* d = delegate();
    if (d && d->respondsTo(M::willChangeTokens)) d->willChangeTokens(this, arrToken());
    QVTokenString copy = attributedStringValue();
    copy.append(tokenString(text));
    setAttributedStringValue(copy);
    if (d && d->respondsTo(M::didChangeTokens)) d->didChangeTokens(this, arrToken());
}

std::optional<bool> QVTokenField::insertToken(const QString& text, QVTokenFlagCallback callback) {
    auto apply = [this, text, callback](bool allowed) {
        if (allowed) appendAllowed(text);
        if (callback) callback(allowed);
    };
    const std::optional<bool> decision = shouldAddToken(text, -1, apply);
    if (decision) apply(*decision);
    return decision;
}

std::optional<QStringList> QVTokenField::completionsForSubstring(const QString& stem,
                                                                 QVTokenListCallback callback) {
    QVTokenFieldDelegate* d = delegate();
    if (!d) return QStringList();
    if (d->respondsTo(M::completionsForSubstringCallback)) {
        d->completionsForSubstringCallback(
            this, stem, detail::onGuiThreadOnce<QStringList>(this, [callback](QStringList list) {
                if (callback) callback(list);
            }));
        return std::nullopt;
    }
    if (d->respondsTo(M::completionsForSubstring)) return d->completionsForSubstring(this, stem);
    return QStringList();
}

void QVTokenField::didChangeTokens(QVTokenTextView*, const QStringList& titles) {
    if (QVTokenFieldDelegate* d = delegate(); d && d->respondsTo(M::willChangeTokens))
        d->willChangeTokens(this, titles);
    setTokenArray(titles);
    if (QVTokenFieldDelegate* d = delegate(); d && d->respondsTo(M::didChangeTokens))
        d->didChangeTokens(this, titles);
}

QVariant QVTokenField::validateInput(const QVariant& input, const std::optional<QString>& currentString) {
    if (input.typeId() != QMetaType::QString) return input;
    QVTokenFieldDelegate* d = delegate();
    if (!d || !d->respondsTo(M::currentString)) return input;
    const std::optional<QString> answer =
        d->currentString(this, input.toString(), currentString.value_or(QString()));
    return answer ? QVariant(*answer) : input;
}

bool QVTokenField::isEditing() const {
    QVTokenTextView* editor = textView();
    return editor && window()->focusWidget() == editor;
}

bool QVTokenField::commitEditing() {
    commit();
    return true;
}

void QVTokenField::commit() {
    if (isEditing()) textView()->commitTokens();
}

void QVTokenField::discardEditing() {
    if (isEditing()) textView()->abandonInput();
}

void QVTokenField::setAttchmentEnable(bool enabled) {
    const QVTokenString value = attributedStringValue();
    for (const QVTokenString::Unit& u : value.units())
        if (u.attachment) u.attachment->attachmentCell()->setEnabled(enabled);
    if (textView()) textView()->viewport()->update();
}

void QVTokenField::mouseMoved(QPointF windowPoint) {
    // The pointer is followed only in the active window.
    if (!window()->isActiveWindow()) return;
    QVTokenTextView* editor = textView();
    if (!editor) return;
    editor->recordTokenFrames();
    const QVTokenString value = attributedStringValue();
    bool changed = false;
    for (const QVTokenString::Unit& u : value.units()) {
        if (!u.attachment) continue;
        QVTokenFieldAttachmentCell* cell = u.attachment->attachmentCell();
        const bool hover = cell->checkMouseHover(windowPoint);
        changed |= hover != cell->isHover;
        cell->isHover = hover;
    }
    if (changed) editor->viewport()->update();
}

void QVTokenField::mouseExited() {
    const QVTokenString value = attributedStringValue();
    for (const QVTokenString::Unit& u : value.units())
        if (u.attachment) u.attachment->attachmentCell()->isHover = false;
    update();
    if (textView()) textView()->viewport()->update();
}

void QVTokenField::watchWindow() {
    QWidget* w = window();
    if (w == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    if (w && w != this) w->installEventFilter(this);
}

bool QVTokenField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_) {
        if (event->type() == QEvent::WindowActivate) setAttchmentEnable(true);
        if (event->type() == QEvent::WindowDeactivate) setAttchmentEnable(false);
    }
    return QWidget::eventFilter(watched, event);
}

bool QVTokenField::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        watchWindow();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // A field that is a window of its own.
        if (window() == this) setAttchmentEnable(event->type() == QEvent::WindowActivate);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void QVTokenField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    cell_.draw(painter, rect(), attributedStringValue().isEmpty(), palette());
}

void QVTokenField::resizeEvent(QResizeEvent* event) {
    if (textView()) textView()->setGeometry(cell_.drawingRect(rect()));
    QWidget::resizeEvent(event);
}

} // namespace qv::dazu
