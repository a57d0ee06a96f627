#pragma once

// The table view of the profile windows' lists: the space bar does nothing, every other key works
// as in any table.

#include <QTableView>

namespace qv::profiles {

class QVTableView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qv::profiles
