#pragma once

// The check box under the warning shown before password-protected PDFs are previewed ("do not show
// again"), and the plain list cell that layouts name.

#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace qv::dazu {

inline constexpr char kNotShowMsgForPswPdfOpen[] = "NotShowMsgForPswPdfOpen";

class QVHOpenPswPdfFileViewCtl : public QObject {
    Q_OBJECT
public:
    static QVHOpenPswPdfFileViewCtl& shared();
    QWidget* view() const { return view_; }
    QCheckBox* checkNextShowMsg = nullptr;
    // After the warning's first button: with the box on, the warning is not shown again.
    void afterFirstButton();

private:
    QVHOpenPswPdfFileViewCtl();
    QPointer<QWidget> view_;
};

// The home application's notice before a password-protected PDF is previewed: the message under a
// critical icon, the shared view's check box under it and one OK button, as a sheet on the main
// window. `confirmed` runs after OK with the box's state; any other ending runs nothing. The shared
// view is lent to the notice and taken back when it ends.
void showPswPdfNoticeWithSharedView(const QString& messageKey,
                                    std::function<void(bool dontShowAgain)> confirmed);

// The standard list cell under the name layouts use.
class QVHListTextFieldCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
};

} // namespace qv::dazu
