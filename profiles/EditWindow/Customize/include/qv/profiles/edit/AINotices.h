#pragma once

// Two views that profile messages carry below their text: the notice that a profile's PDF files can
// be recognised with AI, with the choice between switching to the one-click text recognition and
// leaving the profile as it is (each click posts "clickMsgRadioAction" with {"state": 2 or 1}), and
// the check box under the add window's Arabic-text message, which stores "bShowArabicMsgAgain".

#include <QWidget>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace qv::profiles {

class QVPDFCanUseAIView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 450;
    static constexpr int MinDistance = 8;
    explicit QVPDFCanUseAIView(QWidget* parent = nullptr);

    QLabel* pdfCanUseAITitle = nullptr;
    QRadioButton* radioOneClick = nullptr;
    QLabel* descOneClick = nullptr;
    QRadioButton* radioNotChange = nullptr;
    QLabel* msgSecond = nullptr;
    // 2: switch to the one-click text recognition; 1: leave the profile unchanged.
    int selTag = 2;

    void radioClickAction();
    // Lays the views out from the bottom up; two lines for a text wider than its place.
    void updateLayout();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
};

class QVHCheckArabicTextView : public QWidget {
    Q_OBJECT
public:
    explicit QVHCheckArabicTextView(QWidget* parent = nullptr);
    QCheckBox* checkBox() const { return check_; }
    // Stores 1 (on) or 0 (off) under "bShowArabicMsgAgain" of the standard user defaults.
    void changeShowMessageState();

private:
    QCheckBox* check_;
};

} // namespace qv::profiles
