/*
 * Loads a page's view on first use, styles the buttons and links registered in its lists, and
 * styles them again when the appearance changes. In an Arabic interface it also turns the page
 * round while setting it up. The lists must be filled before initView runs, or those controls stay
 * unstyled until the next theme change.
 */
#include "qv/wizard/controls/QVBaseViewController.h"

#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/ViewHelpers.h"

namespace qv::wizard {

namespace {

// Leaves out controls already destroyed, whose QPointer has become null.
template <class T> QList<T*> alive(const QList<QPointer<T>>& list) {
    QList<T*> out;
    for (const QPointer<T>& item : list)
        if (item) out << item.data();
    return out;
}

} // namespace

QVBaseViewController::QVBaseViewController(QObject* parent) : QObject(parent) {}

QVBaseViewController::~QVBaseViewController() {
    qv::appkit::removeObserverForThemeChange(this);
}

QWidget* QVBaseViewController::view() {
    if (!view_) {
        // Stored before viewDidLoad, because initView calls view() again and would otherwise load
        // the page over and over.
        view_.reset(loadView());
        viewDidLoad();
    }
    return view_.get();
}

QWidget* QVBaseViewController::loadView() {
    return new QWidget;
}

void QVBaseViewController::viewDidLoad() {
    initView();
}

void QVBaseViewController::restyle() {
    garyColorChange(alive(qvGaryButtons));
    blueColorChange(alive(qvBlueButtons));
    for (LinkedTextField* link : alive(qvLinkUrls)) {
        link->theOriginalTextColor = linkColor();
        link->theMouseEnteredColor = linkColor();
        link->theDarkOriginalTextColor = linkColor();
        link->linkLightModeColor = linkColor();
        link->linkDarkModeColor = linkColor();
        link->doThemeChange();
    }
    imageButtonChange(alive(qvImageButtons));
}

void QVBaseViewController::initView() {
    restyle();
    qv::appkit::addObserverForThemeChange(this);
    if (!qv::appkit::isArabicOC()) return;
    QWidget* page = view();
    // A page laid out by a layout is turned round by its layout: its subviews run from the right.
    if (page->layout()) {
        page->setLayoutDirection(Qt::RightToLeft);
        return;
    }
    for (QObject* child : page->children()) {
        auto* subview = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs are placed on the screen, not in the page, so they are
        // left alone.
        if (!subview || subview->isWindow() || isMirrored(subview)) continue;
        mirror(subview, page);
        // Marked, so that a second set-up of the page leaves it where it is.
        setIsMirrored(subview, true);
    }
}

void QVBaseViewController::updateViewStatus(int) {}

void QVBaseViewController::doThemeChange() {
    restyle();
    // Comes after restyle, so what the page sets for its status stands over the general colours.
    if (lastViewStatus) updateViewStatus(*lastViewStatus);
}

} // namespace qv::wizard
