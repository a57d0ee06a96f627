#pragma once

// The notice about updating the scanner's firmware, built in code: an orange banner with a white
// heading, a warning icon with a bold title, a message whose key sentence is red, a link to the
// firmware news, a red check box and the buttons Update and Cancel. It is shown as a sheet on the
// main window; Update ends the sheet with 1 (refused while a scan runs), Cancel with 0.
//
// The frames are worked out bottom-up (y-up, in a view 560 wide) by firmUpdateLayout() and flipped
// when the controls are placed; in a right-to-left interface every control is mirrored once.

#include "qv/appkit/Appearance.h"

#include <QDialog>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QTextDocument;
class QTextEdit;

namespace qv::dazu {

class QVColorButton;
class QVLinkTextForMessage;

inline constexpr char FirmUpdate_Main[] = "IDS_LABEL_FirmUpdate_Main";
inline constexpr char FirmUpdate_Main_Title[] = "IDS_LABEL_FirmUpdate_Main_Title";
inline constexpr char FirmUpdate_Main_Message[] = "IDS_LABEL_FirmUpdate_Main_Message";
inline constexpr char FirmUpdate_Main_BoldMessage[] = "IDS_LABEL_FirmUpdate_Main_BoldMessage";
inline constexpr char FirmUpdate_Main_Check[] = "IDS_LABEL_FirmUpdate_Main_Check";
inline constexpr char FirmUpdate_Main_Detial[] = "IDS_LABEL_FirmUpdate_Main_Detial";
inline constexpr char FirmUpdate_MainBtn_Update[] = "IDS_LABEL_FirmUpdate_MainBtn_Update";
inline constexpr char FirmUpdate_MainBtn_Cancel[] = "IDS_LABEL_FirmUpdate_MainBtn_Cancel";
inline constexpr char FirmUpdate_Main_Message_DeviceInUse[] = "IDS_FirmUpdate_Main_Message_DeviceInUse";
inline constexpr char FirmUpdate_Main_Message_DeviceNotConnect[] =
    "IDS_FirmUpdate_Main_Message_DeviceNotConnect";
inline constexpr int FirmUpdate_MainBtn_LinkTag = 10;

// The notice's frames, y-up in a view `width` wide; the banner label is in banner coordinates and
// the name label in strip coordinates.
struct FirmUpdateLayout {
    qreal width = 560, height = 350;
    QRectF cancel, update, checkbox, link, message, icon, title, banner, bannerLabel, strip, stripLabel;
};
// `language` is the locale's language code; `linkWidth` and `nameWidth` what the link and the
// window name need.
FirmUpdateLayout firmUpdateLayout(const QString& language, qreal linkWidth, qreal nameWidth);

class RedBorderedAlertController : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit RedBorderedAlertController(QWidget* parent = nullptr);

    // The sheet that shows the notice on the main window.
    QPointer<QDialog> window;
    QCheckBox* checkbox = nullptr;
    QTextEdit* messageLabel = nullptr;
    QWidget* mainView = nullptr;
    QVColorButton* cancelButton() const { return cancel_; }
    QVColorButton* updateButton() const { return update_; }
    QLabel* bannerLabel() const { return bannerLabel_; }
    QVLinkTextForMessage* link() const { return link_; }
    // A click on the link (the firmware news page of the user's region).
    std::function<void()> openFirmwareNews;
    // Whether a scan runs; the scan daemon's status by default.
    static std::function<bool()>& scanningStatus();
    const FirmUpdateLayout& layout() const { return layout_; }

    // The message with the first occurrence of `boldString` in red, line spacing 4.
    static void createAttributedMessage(QTextDocument* document, const QString& message,
                                        const QString& boldString);
    void doThemeChange() override;
    void okButtonClicked();
    void cancelButtonClicked();
    void checkboxClicked() {}

private:
    void setupUI();
    void place(QWidget* w, const QRectF& yUp, qreal containerHeight);
    void endSheet(int code);
    QVColorButton* cancel_ = nullptr;
    QVColorButton* update_ = nullptr;
    QLabel* bannerLabel_ = nullptr;
    QVLinkTextForMessage* link_ = nullptr;
    FirmUpdateLayout layout_;
};

} // namespace qv::dazu
