// The pop-up fillers, image sizes and view operations, offscreen.

#include "qv/profiles/PopupFillers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>

#include "qv/testing/TestEnv.h"

using namespace qv::profiles;

namespace {

// Runs the functions that fill pop-up menus, size images and act on views against real Qt widgets,
// and compares the resulting rows, colours and sizes. QApplication is made once, on the first call
// of app(), and is not deleted; the fixture calls it before a test touches a widget. The fixture
// also points the shared image folder at a temporary folder and resets it afterwards, so tests
// write the icons they need with put(). Menu contents are read back through rows(), which turns a
// combo box into short texts that can be compared as a list.
QApplication& app() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // be static.
    static int argc = 1;
    static char arg0[] = "qvprofiles_display_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

UIInfo entry(qint64 value, const char* title, const char* icon = nullptr, const char* desc = nullptr) {
    UIInfo info(0, value);
    // A null title leaves the record without one, which is how a test asks for an entry that must
    // give no row.
    if (title) info.title = QString(title);
    if (icon) info.icon = QString(icon);
    if (desc) info.desc = QString(desc);
    return info;
}

QVariant content(const UIInfoList& list) {
    return QVariant::fromValue(list);
}

// "item:<tag>" or "-" for each row.
QStringList rows(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) {
        const bool separator = box.itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator";
        out << (separator ? QString("-") : QString("item:%1").arg(itemTag(&box, i)));
    }
    return out;
}

QColor iconColor(const QComboBox& box, int row) {
    return box.itemIcon(row).pixmap(QSize(4, 4)).toImage().pixelColor(1, 1);
}

class Fillers : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        m_folder = QString::fromStdString(qv::testing::makeTempDir("images"));
        setNamedImageFolder(m_folder);
    }
    void TearDown() override { setNamedImageFolder({}); }
    void put(const QString& name, QColor color, QSize size = QSize(4, 4)) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(m_folder + '/' + name + ".png"));
    }
    QString m_folder;
};

} // namespace

TEST_F(Fillers, ContentOtherThanDisplayRecordsLeavesTheMenu) {
    QComboBox box;
    box.addItem("kept", 1);
    // A value that is not a record list leaves the menu alone, whereas the empty list below is
    // valid content and clears it.
    addItemsByContent(&box, QVariantMap{{"a", 1}});
    EXPECT_EQ(box.count(), 1);
    addItemsByContent(&box, content({}));
    EXPECT_EQ(box.count(), 0);
    addItemsByContent(&box, content({entry(3, "Three"), entry(4, nullptr), entry(5, "Five")}));
    EXPECT_EQ(rows(box), (QStringList{"item:3", "item:5"}));
    EXPECT_EQ(box.itemText(1), "Five");
}

TEST_F(Fillers, LanguageSeparators) {
    QComboBox box;
    const QVariant languages = content({entry(5, "Auto"), entry(6, "English"), entry(9999, "None")});
    // With true the entry 9999 gets a separator in front; with false only the one after the first
    // entry stays.
    addItemsByLanguageContent(&box, languages, true);
    EXPECT_EQ(rows(box), (QStringList{"item:5", "-", "item:6", "-", "item:9999"}));
    addItemsByLanguageContent(&box, languages, false);
    EXPECT_EQ(rows(box), (QStringList{"item:5", "-", "item:6", "item:9999"}));
    addItemsByLanguageContentForNewFileFormat(
        &box, content({entry(99, "Auto"), entry(6, "English"), entry(9999, "None")}));
    EXPECT_EQ(rows(box), (QStringList{"item:6"}));
    addItemsByLanguageContentForNP(&box, content({entry(0, "No"), entry(6, "English")}));
    EXPECT_EQ(rows(box), (QStringList{"item:6"}));
    EXPECT_FALSE(box.itemIcon(0).isNull()); // an empty 16x16 image in place of an icon
}

TEST_F(Fillers, TamarackManualIconWithThreeEntries) {
    put("manual_s", Qt::red);
    put("manualnone_s", Qt::blue);
    QComboBox box;
    const UIInfo manual = entry(2, "Manual", "manual");
    // Three entries switch the icon from manual_s to manualnone_s; with a fourth the plain one
    // returns, hence blue first and red after.
    addTamarackItemsByContent(&box, content({manual, entry(0, "Normal"), entry(1, "Keep")}));
    EXPECT_EQ(iconColor(box, 0), QColor(Qt::blue));
    addTamarackItemsByContent(&box, content({manual, entry(0, "Normal"), entry(1, "Keep"), entry(3, "On")}));
    EXPECT_EQ(iconColor(box, 0), QColor(Qt::red));

    // The entry without a description gives no row here, and the other joins title and description
    // with a line break.
    addFeedItemsByContent(&box, content({entry(0, "Normal", nullptr, "One sheet"), entry(1, "Keep")}));
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0), "Normal\nOne sheet");
}

TEST_F(Fillers, ImageSizesAndApplications) {
    put("dpi_s", Qt::red, QSize(32, 32));
    EXPECT_EQ(imageIcon("dpi").size(), QSize(32, 32));
    // A zero size counts as none given, so the image keeps its stored 32x32.
    EXPECT_EQ(imageIcon("dpi", QSize(0, 0)).size(), QSize(32, 32));
    EXPECT_EQ(imageIcon("dpi", QSize(20, 20)).size(), QSize(20, 20));
    EXPECT_TRUE(imageIcon("missing", QSize(20, 20)).isNull());
    put("side_s_tamarack", Qt::green);
    EXPECT_EQ(imageIconForTamarack("side").pixelColor(0, 0), QColor(Qt::green));

    QComboBox box;
    box.addItem("first", 0);
    auto mail = QSharedPointer<QVDisplayAppObject>::create();
    mail->ApplicationName = "Mail";
    mail->ApplicationCommand = 200;
    mail->ApplicationIcon = m_folder + "/dpi_s.png";
    // Unlike the content fillers, this one appends: the row already there must stay first.
    addItemsForApp(&box, {mail});
    EXPECT_EQ(rows(box), (QStringList{"item:0", "item:200"}));
    EXPECT_EQ(box.itemIcon(1).availableSizes().value(0), QSize(20, 20));

    const QImage rotated = rotateImage(imageIcon("dpi"), 90);
    EXPECT_EQ(rotated.size(), QSize(32, 32));
}

TEST_F(Fillers, ViewsAndFields) {
    QGroupBox box;
    auto* content = new QWidget(&box);
    new QLabel("a", content);
    new QLabel("b", content);
    // Empties the inner content widget but keeps the widget itself, so the group box still has one
    // direct child.
    removeSubviews(&box);
    EXPECT_EQ(box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_TRUE(content->findChildren<QWidget*>().isEmpty());

    QWidget window;
    auto* label = new QLabel("x", &window);
    EXPECT_TRUE(isViewModaled(label)); // not in a shown window
    EXPECT_TRUE(isViewModaled(nullptr));

    QLineEdit field;
    field.setText("abc");
    setStrValue(&field, std::nullopt);
    EXPECT_EQ(field.text(), "");
    QSignalSpy committed(&field, &QLineEdit::editingFinished);
    commit(&field);
    EXPECT_EQ(committed.size(), 1);

    int shown = 0;
    OtherLanguagesActions actions{[] { return false; }, [&] { ++shown; },
                                  [&](QWidget*, qint64 code) { shown += int(code); }};
    addOtherLanguagesAction(&field, actions);
    // The total shows which callbacks ran: the second adds 1 and the third adds the code it is
    // given.
    EXPECT_EQ(shown, 273);
}
