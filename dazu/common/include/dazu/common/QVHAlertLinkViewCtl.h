#pragma once

// The accessory of the file- and folder-access error alerts: one line of link text that opens the
// help topic on folder access. One shared view for the whole run; every alert that uses it shows the
// same view again, and its text is set anew before each use.

#include <QLabel>

namespace qv::dazu {

// The link line; a click opens the topic of its tag (1: folder access; 10: the maker's firmware
// news page), other tags nothing.
class alertLinkInfoText : public QLabel {
public:
    explicit alertLinkInfoText(QWidget* parent = nullptr);
    int tag = 1;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class QVHAlertLinkViewCtl {
public:
    static QVHAlertLinkViewCtl& shared();
    QWidget* view() const { return view_; }
    alertLinkInfoText* linkText() const { return text_; }
    // Sets the link text to the localised "IDS_Access_Check_Link_Message", underlined in #0099CC.
    void updateViewCTL();

private:
    QVHAlertLinkViewCtl();
    QWidget* view_ = nullptr;
    alertLinkInfoText* text_ = nullptr;
};

inline constexpr char kTopicInternalFolderAccess[] = "tb_internal_folder_access";

} // namespace qv::dazu
