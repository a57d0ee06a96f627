// Control models copied onto offscreen widgets, the file-name checks and the write-back of a changed
// scan setting.

#include "qv/profiles/ControlSetting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

using namespace qv::profiles;

namespace {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// static. The object is created at the first call and then shared by later ones.
QApplication& app() {
    static int argc = 1;
    static char arg0[] = "qvprofiles_controlsetting_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

ControlModel textModel(const std::optional<QString>& text, bool enabled = true) {
    ControlModel m;
    m.strValue = text;
    m.isEnable = enabled;
    return m;
}

} // namespace

TEST(ControlSetting, FileNameChecks) {
    // Code 19 stands for text of nothing but white space, 18 for a leading dot or a forbidden
    // character, 0 for accepted. A disabled model passes even with "/bad", and so does a missing
    // text. In " .ok" the dot is not the first character, so it passes.
    const struct {
        std::optional<QString> text;
        bool enabled;
        qint64 code;
    } rows[] = {
        {QString("/bad"), false, 0},         {std::nullopt, true, 0},
        {QString("   "), true, 19},          {QString("\t"), true, 19},
        {QString(".hidden"), true, 18},      {QString("a/b"), true, 18},
        {QString("a:b"), true, 18},          {QString(" .ok"), true, 0},
        {QString("Scan 1"), true, 0},        {QString("a\nb"), true, 18},
        {QString(QChar(0)) + "x", true, 18},
    };
    for (const auto& r : rows)
        EXPECT_EQ(QVControlSetting::isCharValid(textModel(r.text, r.enabled)), r.code)
            << r.text.value_or("<none>").toStdString();

    // This check is stricter: letters, "Ä" among them, digits, "_" and "-" pass, while a space, a
    // dot or another sign gives 73. The empty name gives 19.
    const struct {
        QString name;
        qint64 code;
    } np[] = {{"Scan_01-a", 0}, {"a b", 73},
              {"a.b", 73},      {QString::fromUtf8("Ärger"), 0},
              {"", 19},         {"a" + QString(QChar(127)), 73},
              {"a~", 73},       {"a@", 73}};
    for (const auto& n : np)
        EXPECT_EQ(QVControlSetting::isCharValidForNP(textModel({}), n.name), n.code) << n.name.toStdString();
    // A disabled model accepts the name that gave 73 above.
    EXPECT_EQ(QVControlSetting::isCharValidForNP(textModel({}, false), "a b"), 0);
    EXPECT_EQ(FileNameTitle_AllowCharacter().size(), 6);
}

TEST(ControlSetting, PopButtonsCheckBoxesAndRadios) {
    app();
    ControlModel colour;
    colour.identifier = rawValue(QVControlID::kColorMode);
    colour.value = 2;
    colour.content = QList<UIInfo>{UIInfo(26, 1, QString("Auto")), UIInfo(26, 2, QString("Color"))};
    QComboBox box;
    // An item already in the box shows whether a call rebuilds the list or leaves it alone.
    box.addItem("kept", 9);
    // With the first flag false the box is hidden and disabled and keeps its old item, but it
    // still receives its object name and the tag 26 from the entries.
    QVControlSetting::setPopButton(&box, colour, false, false);
    EXPECT_EQ(box.count(), 1);
    EXPECT_TRUE(box.isHidden());
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(box.objectName(), "kColorMode");
    EXPECT_EQ(widgetTag(&box), 26);
    // Now the two entries replace the old item, and value 2 selects the second one, "Color".
    QVControlSetting::setPopButton(&box, colour, true, false);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentText(), "Color");
    EXPECT_TRUE(box.isEnabled());
    QVControlSetting::setPopButtonScan(&box, colour, false, false);
    EXPECT_FALSE(box.isEnabled());

    ControlModel flag;
    flag.value = 1;
    flag.isEnable = false;
    QCheckBox check;
    QVControlSetting::setCheckButton(&check, flag, false);
    EXPECT_FALSE(check.isChecked()); // disabled, savable and not shown: off
    // The same disabled model shows its value once the last argument is true.
    QVControlSetting::setCheckButton(&check, flag, true);
    EXPECT_TRUE(check.isChecked());
    flag.isEnable = true;
    // The value is still 1 and the model enabled, so the missing canSave alone turns the box off.
    flag.canSave = false;
    QVControlSetting::setCheckButtonForCloud(&check, flag);
    EXPECT_FALSE(check.isChecked());

    QRadioButton radio;
    // The tag equals the model's value of 1, so the button ends up checked although it is hidden.
    radio.setProperty("tag", 1);
    QVControlSetting::setRadioButton(&radio, flag, true);
    EXPECT_TRUE(radio.isHidden());
    EXPECT_TRUE(radio.isChecked());
}

TEST(ControlSetting, CurrentControlAndFileNameTitle) {
    QVDisplayModeDetail detail;
    detail.ColorMode->value = 1;
    // An unknown number comes back as kApplicationID, and its value 5 goes nowhere.
    EXPECT_EQ(QVControlSetting::getCurrentControlID(999, 5, detail), QVControlID::kApplicationID);
    EXPECT_EQ(QVControlSetting::getCurrentControlID(rawValue(QVControlID::kColorMode), 3, detail),
              QVControlID::kColorMode);
    // The colour mode is recognised, yet the 3 passed with it is not stored; the resolution below
    // does store its 4.
    EXPECT_EQ(detail.ColorMode->value, 1);
    EXPECT_EQ(QVControlSetting::getCurrentControlID(rawValue(QVControlID::kResolutions), 4, detail),
              QVControlID::kResolutions);
    EXPECT_EQ(detail.Resolutions->value, 4);
    EXPECT_EQ(QVControlSetting::getCurrentControlID(rawValue(QVControlID::kMulticrop), 1, detail),
              QVControlID::kMulticrop);
    EXPECT_EQ(QVControlSetting::dictionaryObject().size(), 23u);

    // Destination 0 takes the first title when nothing is registered and the other one when it is.
    // Destination 4 takes the first title with the flag still at 0, so there the destination alone
    // decides.
    QVDisplayObject form;
    form.Destination->value = 0;
    form.NotRegisterToDazu->value = 1;
    EXPECT_EQ(QVControlSetting::getFileNameTitle(form), localizedString("IDS_TITLE_FILENAME"));
    form.NotRegisterToDazu->value = 0;
    EXPECT_EQ(QVControlSetting::getFileNameTitle(form), localizedString("IDS_TITLE_FILE_NAME"));
    form.Destination->value = 4;
    EXPECT_EQ(QVControlSetting::getFileNameTitle(form), localizedString("IDS_TITLE_FILENAME"));
}
