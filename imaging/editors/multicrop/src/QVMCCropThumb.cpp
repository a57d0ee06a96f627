/*
 * Draws the strip of numbered thumbnails and turns clicks and keys into moves between crop areas.
 * layoutCells derives the cells from the sheets' plists; painting and hit testing both use it, so
 * what is drawn and what is clicked agree. A move goes through doChangeAtPage or gotoNextCrop,
 * which update the plist's current index and tell the main window controller. The plist objects
 * are held as plain pointers and not deleted here, so they must outlive their use by the strip.
 * The sheet list and current page have to be set before the strip can show or move anything.
 */
#include "QVMCCropThumb.h"

#include "QVMCMainWindowController.h"
#include "QVMCStrings.h"

#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace qv::multicrop {

namespace {

// The pitch is the cell height plus a gap of 5 between cells.
constexpr int kCellHeight = 220, kCellPitch = 225;

// The -1 that getCropStatusAtIndex gives for a bad index would pass as in use, so ask only about
// indices inside the list.
bool inUse(int32_t status) {
    return status != kCropDeleted && status != kCropPending;
}

} // namespace

QVMCCropThumb::QVMCCropThumb(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cropThumb"));
    // The arrow keys reach the strip only while it has the focus; this policy lets it take the
    // focus by Tab as well as by click.
    setFocusPolicy(Qt::StrongFocus);
}

// Cell 3 starts at y = 2 * 225 = 450. The width follows the strip, with a margin of 12 on each
// side.
QRect QVMCCropThumb::rectForPage(int n) const {
    if (_arrPlistHandleres.empty()) return {};
    return QRect(12, (n - 1) * kCellPitch, width() - 24, kCellHeight);
}

// Makes the strip as wide as the viewport and tall enough for the used areas of all sheets, but no
// shorter than the viewport: 4 areas need 900, so a viewport 600 high scrolls.
void QVMCCropThumb::calcScrollViewSize() {
    int total = 0;
    for (QVMCCropPlist* h : _arrPlistHandleres) {
        h->updateUsedCropCount();
        total += h->_nUsedCropCount;
    }
    // A widget inside a QScrollArea is a child of its viewport, so the scroll area is the
    // grandparent. Without one, the strip's own size is the minimum.
    auto* scroll = parentWidget() ? qobject_cast<QScrollArea*>(parentWidget()->parentWidget()) : nullptr;
    const QSize content = scroll ? scroll->viewport()->size() : size();
    const QSize wanted(content.width(), std::max(content.height(), kCellPitch * total));
    // paintEvent calls this, and a resize brings on another paint, so the size is set only when it
    // differs.
    if (size() != wanted) resize(wanted);
}

// Small pictures are enlarged too: 800 x 400 and 80 x 40 both become 160 x 80. An empty size, as
// from an unreadable picture, returns early and so never reaches the division.
QSize QVMCCropThumb::previewSize(QSize s) {
    if (s.isEmpty()) return {};
    const float k = 160.0f / float(std::max(s.width(), s.height()));
    return QSize(int(std::lround(s.width() * k)), int(std::lround(s.height() * k)));
}

int QVMCCropThumb::usedBefore(int sheet) const {
    int n = 0;
    for (int i = 0; i < sheet && i < int(_arrPlistHandleres.size()); ++i) {
        _arrPlistHandleres[size_t(i)]->updateUsedCropCount();
        n += _arrPlistHandleres[size_t(i)]->_nUsedCropCount;
    }
    return n;
}

std::vector<QVMCCropThumb::Cell> QVMCCropThumb::layoutCells(const QRect& visible) const {
    std::vector<Cell> cells;
    int total = 0;
    // The total is needed before the first cell is placed, because it decides whether cells out of
    // view may be left out.
    for (QVMCCropPlist* h : _arrPlistHandleres)
        for (int c = 0; c < h->getCropInfo().size(); ++c)
            total += inUse(h->getCropStatusAtIndex(c)) ? 1 : 0;
    int n = 0;
    for (size_t s = 0; s < _arrPlistHandleres.size(); ++s) {
        QVMCCropPlist* h = _arrPlistHandleres[s];
        const QVariantList list = h->getCropInfo();
        for (int c = 0; c < list.size(); ++c) {
            const QVariantMap item = list.at(c).toMap();
            if (!inUse(h->getCropStatusAtIndex(c))) continue;
            // Counted before the visibility test, so a cell keeps its number when those above it
            // are skipped.
            ++n;
            const QRect r = rectForPage(n);
            // Up to 10 areas, all cells are returned whatever is visible. With 11 and the top 600
            // pixels showing, only cells 1 to 3 remain, as the fourth starts at 675. Skipping here
            // also avoids opening the previews of hidden cells.
            if (total > 10 && !visible.intersects(r)) continue;
            const QString preview = item.value(QStringLiteral("Preview Image Path")).toString();
            const QSize shown = preview.isEmpty() ? QSize() : previewSize(QImageReader(preview).size());
            // Each sheet has its own current area, so the highlight also needs the sheet to be the
            // current page.
            cells.push_back({n, int(s), c, r, shown,
                             c == h->_nCurrentCropIndex && int(s) == _nCurrentPage && _bSelectEnable});
        }
    }
    return cells;
}

// Tests against the whole strip, not just the visible part. A point in a gap or side margin
// belongs to no cell.
std::pair<int, int> QVMCCropThumb::cellAt(QPoint p) const {
    for (const Cell& c : layoutCells(rect()))
        if (c.rect.contains(p)) return {c.sheet, c.crop};
    return {-1, -1};
}

void QVMCCropThumb::paintEvent(QPaintEvent* event) {
    if (_arrPlistHandleres.empty()) return;
    QPainter p(this);
    const bool dark = isDark(this);
    p.fillRect(event->rect(), dark ? QColor(43, 43, 43) : QColor(229, 229, 229));
    // The strip is resized before the visible part is worked out and the cells are placed, since
    // both depend on its size.
    calcScrollViewSize();
    QRect visible = rect();
    if (auto* scroll = parentWidget() ? qobject_cast<QScrollArea*>(parentWidget()->parentWidget()) : nullptr)
        visible = QRect(QPoint(0, scroll->verticalScrollBar()->value()), scroll->viewport()->size());
    _drawn = layoutCells(visible);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Cell& c : _drawn) {
        if (c.selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(c.rect).adjusted(6, 6, -6, -6), 5, 5);
            p.fillPath(path, dark ? QColor(0, 88, 208) : QColor(222, 238, 255));
            p.strokePath(path, QPen(dark ? QColor(0, 122, 255) : QColor(178, 212, 246), 2));
        }
        const QVariantMap item = _arrPlistHandleres[size_t(c.sheet)]->getCropInfo().value(c.crop).toMap();
        const QString preview = item.value(QStringLiteral("Preview Image Path")).toString();
        QImage image;
        if (!preview.isEmpty() && !c.imageSize.isEmpty()) {
            QImageReader reader(preview);
            // Lets the reader deliver the picture at its shown size, so the full-size image need
            // not be kept.
            reader.setScaledSize(c.imageSize);
            image = reader.read();
        }
        // Centres the picture in a band 160 high that starts 10 below the cell's top. A 160 x 80
        // preview in the cell at 450 is drawn at y = 450 + 10 + 40 = 500.
        const QRect imageRect((width() - c.imageSize.width()) / 2,
                              c.rect.top() + 10 + (160 - c.imageSize.height()) / 2, c.imageSize.width(),
                              c.imageSize.height());
        if (!image.isNull()) {
            // The shadow goes first so that the picture covers all but its offset edge.
            p.fillRect(imageRect.translated(1, 3), QColor(0, 0, 0, 60));
            p.drawImage(imageRect, image);
        }
        p.setPen(dark ? Qt::white : Qt::black);
        p.drawText(QRect(c.rect.left(), c.rect.bottom() - 30, c.rect.width(), 25), Qt::AlignCenter,
                   localNumber(c.number));
    }
}

// An index outside the sheet list also answers 2, so callers must check the range themselves
// before using it.
int QVMCCropThumb::checkChangeAtPage(int sheet, int crop) const {
    if (sheet != _nCurrentPage) return 2;
    if (sheet < 0 || sheet >= int(_arrPlistHandleres.size())) return 2;
    return crop != _arrPlistHandleres[size_t(sheet)]->_nCurrentCropIndex ? 1 : 0;
}

void QVMCCropThumb::doChangeAtPage(int sheet, int crop) {
    if (!_mainWindowController || sheet < 0 || sheet >= int(_arrPlistHandleres.size())) return;
    const int change = checkChangeAtPage(sheet, crop);
    QVMCCropPlist* h = _arrPlistHandleres[size_t(sheet)];
    if (change == 2) {
        // The edit on the shown sheet is committed before another sheet is shown.
        _mainWindowController->doImageCrop(QPointF(0, 0), false, false);
        // The clicked index is in the plist before selectPaper runs, so the sheet is switched with
        // its new current area already set.
        h->_nCurrentCropIndex = crop;
        h->setPlistConfig(crop, QStringLiteral("Selected Crop Image Index"));
        _mainWindowController->selectPaper(sheet);
    } else if (change == 1) {
        // The count is taken before and after the crop is applied; the strip scrolls to the area
        // only if the number of used areas stayed the same.
        h->updateUsedCropCount();
        const int used = h->_nUsedCropCount;
        _mainWindowController->doImageCrop(QPointF(0, 0), false, false);
        // Needs the old index as its second argument, so it must come before the assignment below.
        _mainWindowController->selectCropAreaAtThumbView(crop, h->_nCurrentCropIndex, true);
        h->_nCurrentCropIndex = crop;
        update();
        h->updateUsedCropCount();
        if (used == h->_nUsedCropCount) gotoNextCrop(0);
    } else {
        // Already the current area: only scroll to it. gotoNextCrop refreshes the buttons itself,
        // hence the early return.
        gotoNextCrop(0);
        return;
    }
    updateCropBtnStatus();
}

// Next and previous move the selection; any other value, such as 0, just scrolls to the current
// area and refreshes.
void QVMCCropThumb::gotoNextCrop(int how) {
    if (_nCurrentPage < 0 || _nCurrentPage >= int(_arrPlistHandleres.size()) || !_mainWindowController)
        return;
    QVMCCropPlist* h = _arrPlistHandleres[size_t(_nCurrentPage)];
    if (how == kSelectNext || how == kSelectPrevious) {
        // On success selectNextCrop has already moved the index. Otherwise the neighbouring sheet
        // is tried, entered at its first used area going forward or its last going back; if that
        // sheet has none, the search ends there.
        if (h->selectNextCrop(how) < 0) {
            const int other = how == kSelectNext ? _nCurrentPage + 1 : _nCurrentPage - 1;
            if (other >= 0 && other < int(_arrPlistHandleres.size())) {
                QVMCCropPlist* o = _arrPlistHandleres[size_t(other)];
                if (o->selectNextCrop(how == kSelectNext ? kSelectFirst : kSelectLast) >= 0) {
                    o->setPlistConfig(o->_nCurrentCropIndex, QStringLiteral("Selected Crop Image Index"));
                    _mainWindowController->selectPaper(other);
                }
            }
        }
        updateCropBtnStatus();
        // The page is read again because switching the paper may have changed it.
        QVMCCropPlist* now = _arrPlistHandleres[size_t(_nCurrentPage)];
        _mainWindowController->selectCropAreaAtThumbView(now->_nCurrentCropIndex, -1, false);
        update();
        return;
    }
    // The cell number is the used areas of earlier sheets, plus those in front on this sheet, plus
    // one: 5 before and 2 in front give cell 8.
    const int n = usedBefore(_nCurrentPage) + 1 + h->getFrontUsedCropCount();
    if (auto* scroll = parentWidget() ? qobject_cast<QScrollArea*>(parentWidget()->parentWidget()) : nullptr)
        scroll->ensureVisible(0, rectForPage(n).center().y(), 0, kCellHeight / 2);
    update();
    updateCropBtnStatus();
}

void QVMCCropThumb::updateCropBtnStatus() {
    if (_nCurrentPage < 0 || _nCurrentPage >= int(_arrPlistHandleres.size())) return;
    QVMCCropPlist* h = _arrPlistHandleres[size_t(_nCurrentPage)];
    const int i = h->_nCurrentCropIndex;
    if (i < 0 || i >= h->getCropInfo().size()) return;
    // A pending area has to be settled first, so both buttons are off while it is current.
    // Otherwise each is on only if a used area lies on its side within the same sheet.
    const bool pending = h->getCropStatusAtIndex(i) == kCropPending;
    if (_btnUpCrop) _btnUpCrop->setEnabled(!pending && h->filterCropIndex(i - 1, false) >= 0);
    if (_btnDownCrop) _btnDownCrop->setEnabled(!pending && h->filterCropIndex(i + 1, true) >= 0);
}

void QVMCCropThumb::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const auto [sheet, crop] = cellAt(event->position().toPoint());
    if (sheet < 0) return;
    if (event->button() == Qt::RightButton || (event->modifiers() & Qt::ControlModifier)) {
        if (!appkit::SheetRegistry::shared().sheets(window()).isEmpty()) return;
        // Moving to another area this way cancels the running action first, whereas a plain click
        // goes straight to doChangeAtPage, which applies the crop.
        if (checkChangeAtPage(sheet, crop) != 0 && _mainWindowController)
            _mainWindowController->cancelAction();
        doChangeAtPage(sheet, crop);
        return;
    }
    doChangeAtPage(sheet, crop);
}

// Titles and actions are parallel lists, so each title needs its action at the same position. An
// area being edited gets only the cancel entry; in the other cases the titles are still empty and
// the full menu is built.
void QVMCCropThumb::rightClickAt(int sheet, int crop, QPoint global) {
    _lastMenu.clear();
    if (!_mainWindowController || !appkit::SheetRegistry::shared().sheets(window()).isEmpty()) return;
    QStringList titles;
    QList<std::function<void()>> actions;
    if (checkChangeAtPage(sheet, crop) != 0) {
        _mainWindowController->cancelAction();
        doChangeAtPage(sheet, crop);
    } else if (_mainWindowController->checkNowCropIsUpdating()) {
        titles << mcText("CANCEL_CANCELMENU");
        actions << [c = _mainWindowController] {
            if (c) c->cancelAction();
        };
    }
    if (titles.isEmpty()) {
        // The menu runs its own event loop, during which the window can go away; the QPointer then
        // reads as null and the action does nothing.
        QPointer<QVMCMainWindowController> c = _mainWindowController;
        titles << mcText("LEFT90DEGEREEROTATE_RIGHTMENU") << mcText("RIGHT90DEGEREEROTATE_RIGHTMENU");
        actions << [c] {
            if (c) c->left90BtnClick();
        } << [c] {
            if (c) c->right90BtnClick();
        };
        if (_btnUpCrop && _btnUpCrop->isEnabled()) {
            titles << mcText("UPCROP_RIGHTMENU");
            actions << [c] {
                if (c) c->upCropBtnClick(true);
            };
        }
        if (_btnDownCrop && _btnDownCrop->isEnabled()) {
            titles << mcText("DOWNCROP_RIGHTMENU");
            actions << [c] {
                if (c) c->downCropBtnClick(true);
            };
        }
        QVMCCropPlist* h = _arrPlistHandleres[size_t(_nCurrentPage)];
        h->updateUsedCropCount();
        // Deletion is offered only while another used area remains on the sheet.
        if (!_bOpenDetailed && h->_nUsedCropCount > 1) {
            titles << mcText("DELETE_RIGHTMENU");
            actions << [c] {
                if (c) c->deleteBtnClick();
            };
        }
    }
    // Recorded before the early return, so the titles can be read even when no menu is shown.
    _lastMenu = titles;
    if (!isVisible() || qv::testswitches::testSwitch(qv::testswitches::kMultiCropNoMenus).has_value()) return;
    QMenu menu(this);
    for (int i = 0; i < titles.size(); ++i) {
        const std::function<void()> action = actions.value(i);
        menu.addAction(titles.at(i), this, [action] {
            if (action) action();
        });
    }
    menu.exec(global);
}

void QVMCCropThumb::keyPressEvent(QKeyEvent* event) {
    if (!appkit::SheetRegistry::shared().sheets(window()).isEmpty()) return;
    const int key = event->key();
    if (key == Qt::Key_Down || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Left) {
        if (_mainWindowController && !_mainWindowController->checkNowCropIsUpdating())
            gotoNextCrop(key == Qt::Key_Down || key == Qt::Key_Right ? kSelectNext : kSelectPrevious);
        // Returning without the base class leaves the event accepted, so the arrow key does not
        // also scroll the parent, even when the move was refused.
        return;
    }
    QWidget::keyPressEvent(event);
}

void QVMCCropThumb::keyReleaseEvent(QKeyEvent* event) {
    if (_nCurrentPage >= 0 && _nCurrentPage < int(_arrPlistHandleres.size())) {
        QVMCCropPlist* h = _arrPlistHandleres[size_t(_nCurrentPage)];
        // Releasing any key brings the current area back into view, except for a pending one,
        // where only the buttons are switched off.
        if (h->getCropStatusAtIndex(h->_nCurrentCropIndex) == kCropPending) {
            if (_btnUpCrop) _btnUpCrop->setEnabled(false);
            if (_btnDownCrop) _btnDownCrop->setEnabled(false);
        } else if (h->_nCurrentCropIndex >= 0) {
            gotoNextCrop(0);
        }
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace qv::multicrop
