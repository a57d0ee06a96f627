/*
 * Swallows the space key, accepted so that no parent handles it; QTableView handles others.
 */
#include "qv/profiles/QVTableView.h"

#include <QKeyEvent>

namespace qv::profiles {

void QVTableView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace qv::profiles
