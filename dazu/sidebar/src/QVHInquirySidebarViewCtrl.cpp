/*
 * Runs the help sidebar: a thin line above an outline with one group of three help entries.
 * Loading builds the tree, passes it to the outline, restores the stored expansion state and then
 * colours the line for the current theme. Later theme changes recolour the line through
 * doThemeChange.
 */
#include "dazu/sidebar/QVHInquirySidebarViewCtrl.h"

#include "SidebarReads.h"

#include "dazu/common/Routes/ThemeColors.h"

#include "qv/defaults/Defaults.h"

#include <QFrame>
#include <QResizeEvent>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
using sidebarreads::key;

constexpr int kLineHeight = 1;

} // namespace

QVHInquirySidebarViewCtrl::QVHInquirySidebarViewCtrl(Environment environment, QWidget* parent)
    : FixedSidebarViewCtl(std::move(environment), new QVHInquirySidebarView, parent) {
    setObjectName(QLatin1String(nibName));
    view_->setObjectName(QStringLiteral("sidebarView"));
    _textLine = new QFrame(this);
    _textLine->setObjectName(QStringLiteral("_textLine"));
    _textLine->setAutoFillBackground(true);
    _textLine->setGeometry(0, 0, width(), kLineHeight);
    view_->setGeometry(0, kLineHeight, width(), std::max(0, height() - kLineHeight));
}

QVHInquirySidebarViewCtrl::~QVHInquirySidebarViewCtrl() = default;

QVHInquirySidebarView* QVHInquirySidebarViewCtrl::sidebarView() const {
    // The cast holds because the constructor gives the base class a QVHInquirySidebarView.
    return static_cast<QVHInquirySidebarView*>(view_);
}

// The pane sets the scroll view's height; its width follows the strip's.
void QVHInquirySidebarViewCtrl::resizeEvent(QResizeEvent* event) {
    FixedSidebarViewCtl::resizeEvent(event);
    _textLine->setGeometry(0, 0, width(), kLineHeight);
    view_->setGeometry(view_->x(), view_->y(), width() - view_->x(), view_->height());
}

void QVHInquirySidebarViewCtrl::viewDidLoad() {
    FixedSidebarViewCtl::viewDidLoad();
    auto entry = [this](const char* nameKey, K kind) {
        return makeItem(localized(QLatin1String(nameKey)), {}, kind, true, true, false);
    };
    const SidebarNodeList entries{entry("IDS_MainMenu_Help_QuvindraDazuHelp", K::inquiryDazuHelp),
                                  entry("IDS_MainMenu_Help_NormalQuestions", K::inquiryFAQ),
                                  entry("IDS_MainMenu_Help_AskUseMethod", K::inquiryHowToUse)};
    // The group is the sole root added here, and expandHelpManualItem relies on it being the first
    // one.
    vm.sidebarTree << makeItem(localized(QStringLiteral("IDS_Sidebar_Inquiry_Item_Title")), {}, K::inquiry,
                               true, true, false, entries);
    reloadData();
    const QVariant stored = Defaults::standard()->value(key(InquirySidebarKey::IsInquirySidebarExpanded));
    // Only a stored false leaves the group collapsed; a missing value or one of another type
    // expands it. This follows reloadData, so the outline already has the row to expand.
    if (stored.typeId() != QMetaType::Bool || stored.toBool()) expandHelpManualItem();
    appkit::addObserverForThemeChange(this);
    // Called once by hand because the line has no theme colour until the first change arrives.
    doThemeChange();
}

void QVHInquirySidebarViewCtrl::expandHelpManualItem() {
    // The check keeps first() from being called on an empty list.
    if (!vm.sidebarTree.isEmpty()) expandItem(vm.sidebarTree.first());
}

int QVHInquirySidebarViewCtrl::heightOfRowByItem(const SidebarNode&) const {
    return 22;
}

QColor QVHInquirySidebarViewCtrl::separatorColor(bool dark) {
    return dark ? DarkModeLineColor() : QColor(212, 212, 212);
}

void QVHInquirySidebarViewCtrl::doThemeChange() {
    QPalette palette = _textLine->palette();
    palette.setColor(QPalette::Window, separatorColor(appkit::isDarkModeOC()));
    _textLine->setPalette(palette);
}

} // namespace qv::dazu
