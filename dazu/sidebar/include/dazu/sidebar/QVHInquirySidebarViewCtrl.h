#pragma once
// The help and support entries at the foot of the sidebar pane: one group with the application's
// help, the frequent questions and the how-to question. The group opens unless the user left it
// closed ("IsInquirySidebarExpanded" false, written by the pane); a click on a selected entry opens
// its page (the outline's own click). The tree never changes after it is built.
//
// The sidebar pane places the widget itself, sizes scrollSidebarView() (the outline, which scrolls
// its rows) and follows the opens and closes of sidebarView() as the outline's notifications.
// GUI thread only.

#include "dazu/sidebar/FixedSidebarViewCtl.h"

class QFrame;

namespace qv::dazu {

namespace InquirySidebarKey {
inline constexpr char IsInquirySidebarExpanded[] = "IsInquirySidebarExpanded";
} // namespace InquirySidebarKey

class QVHInquirySidebarViewCtrl : public FixedSidebarViewCtl {
    Q_OBJECT
public:
    explicit QVHInquirySidebarViewCtrl(Environment environment = {}, QWidget* parent = nullptr);
    ~QVHInquirySidebarViewCtrl() override;

    static constexpr char nibName[] = "QVHInquirySidebarView";

    QVHInquirySidebarView* sidebarView() const;
    // The outline is its own scroll view.
    QWidget* scrollSidebarView() const { return view_; }
    // The one-line separator above the entries.
    QFrame* textLine() const { return _textLine; }

    void expandHelpManualItem();
    int heightOfRowByItem(const SidebarNode& item) const override;
    void doThemeChange() override;
    // The separator's colour in the light and the dark appearance.
    static QColor separatorColor(bool dark);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* _textLine = nullptr;
};

} // namespace qv::dazu
