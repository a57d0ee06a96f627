// The office settings bundle loaded with dlopen by this test as its host: the window shows the stored
// settings (a language that is not installed and an unknown picture quality mended), OK writes every
// key, Cancel and the close box write nothing, the close report lands in the settings file, and Help
// opens the window's page of the help site.
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

class WordSettingsBundle : public ::testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen(QV_WORD_SETTINGS_BUNDLE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        entry_ = reinterpret_cast<int (*)(void**)>(dlsym(handle_, "runSTWordConfig"));
        ASSERT_NE(entry_, nullptr);
        const QString libs = QString::fromStdString(qv::testing::makeTempDir("settings-libs"));
        QFile::link(QV_FAKE_HANDLER, libs + "/libQvSvcOCRHandler.so");
        packages_ = libs + "/packages.plist";
        // French and German are installed; English is not.
        qv::plist::writePlist(
            packages_,
            QVariantMap{{"Languages",
                         QVariantList{QVariantMap{{"ID", 11}, {"Name", "Deutsch"}, {"bMarkerOCR", 0}},
                                      QVariantMap{{"ID", 12}, {"Name", "Français"}, {"bMarkerOCR", 0}}}}},
            qv::plist::Format::Xml);
        qputenv("QV_LIBRARY_DIR", libs.toUtf8());
        qputenv("QV_FAKE_OCR_PACKAGES", packages_.toUtf8());
        settingsFile_ =
            QString::fromStdString(qv::paths::preferencesDir()) + "/jp.co.quelt.WordBridgeSetting.plist";
        QFile::remove(settingsFile_);
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        alerts_ = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    void TearDown() override {
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qunsetenv("QV_LIBRARY_DIR");
        qunsetenv("QV_FAKE_OCR_PACKAGES");
    }
    QWidget* open() {
        void* controller = nullptr;
        EXPECT_EQ(entry_(&controller), 0);
        return static_cast<QWidget*>(controller);
    }
    static QVariantMap complete(const QVariantMap& changes) {
        QVariantMap s{{"WordRenameBeforeSave", 1},
                      {"WordOpenDocument", 0},
                      {"WordDeleteScanFile", 1},
                      {"WordOcrLanguage", 11},
                      {"WordKeepLines", 1},
                      {"WordKeepTextColor", 0},
                      {"WordHighlightErrorsWithBackgroundColor", 1},
                      {"WordKeepImages", 1},
                      {"WordPictureQuality", 0}};
        s.insert(changes);
        return s;
    }
    void store(int launchMode, const QVariantMap& settings) {
        QDir().mkpath(QString::fromStdString(qv::paths::preferencesDir()));
        ASSERT_TRUE(qv::plist::writePlist(
            settingsFile_, QVariantMap{{"LaunchMode", launchMode}, {"Quvindra Settings", settings}},
            qv::plist::Format::Xml));
    }
    QVariantMap stored() const { return qv::plist::readPlist(settingsFile_).toMap(); }

    void* handle_ = nullptr;
    int (*entry_)(void**) = nullptr;
    QString packages_, settingsFile_;
    qv::appkit::RecordingAlertPresenter* alerts_ = nullptr;
};

} // namespace

// Italian is stored but not installed, the picture quality is 7: the package message, the first
// installed language of the menu order (French) and the middle quality; OK stores them with every key
// and the quick menu's launch mode gets its return code 1.
TEST_F(WordSettingsBundle, MendsTheStoredValuesAndOkWritesEveryKey) {
    store(2, complete({{"WordOcrLanguage", 13}, {"WordPictureQuality", 7}}));
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    auto* language = window->findChild<QComboBox*>("popOcrLanguage");
    auto* quality = window->findChild<QComboBox*>("popImageQuality");
    ASSERT_TRUE(language && quality);
    EXPECT_EQ(language->count(), 2);
    EXPECT_EQ(language->currentData().toInt(), 12);
    EXPECT_EQ(quality->currentIndex(), 1);
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    EXPECT_EQ(alerts_->alerts().first().key, "STO_OCR_languagePackageError");
    EXPECT_TRUE(window->findChild<QCheckBox*>("btnRenameBeforeSave")->isChecked());
    EXPECT_FALSE(window->findChild<QCheckBox*>("btnOpenDocument")->isChecked());
    window->findChild<QPushButton*>("btnOk")->click();
    const QVariantMap file = stored();
    const QVariantMap s = file.value("Quvindra Settings").toMap();
    EXPECT_EQ(s.size(), 9);
    EXPECT_EQ(s.value("WordOcrLanguage").toInt(), 12);
    EXPECT_EQ(s.value("WordPictureQuality").toInt(), 1);
    EXPECT_EQ(s.value("WordRenameBeforeSave").toInt(), 1);
    EXPECT_EQ(s.value("WordOpenDocument").toInt(), 0);
    EXPECT_EQ(file.value("LaunchMode").toInt(), 2);
    EXPECT_EQ(file.value("ReturnCode").toInt(), 1);
    delete window;
}

// Without a settings file the defaults are shown; OK writes them all with launch mode 4.
TEST_F(WordSettingsBundle, WithoutAFileOkWritesTheDefaults) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->findChild<QCheckBox*>("btnOpenDocument")->isChecked());
    window->findChild<QPushButton*>("btnOk")->click();
    const QVariantMap file = stored();
    EXPECT_EQ(file.value("LaunchMode").toInt(), 4);
    EXPECT_EQ(file.value("Quvindra Settings").toMap().size(), 9);
    EXPECT_EQ(file.value("Quvindra Settings").toMap().value("WordOpenDocument").toInt(), 1);
    EXPECT_FALSE(file.contains("ReturnCode"));
    delete window;
}

// Cancel and the close box leave the settings as they were; launch mode 2 takes the return code 2.
TEST_F(WordSettingsBundle, CancelAndTheCloseBoxWriteNothing) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        store(2, complete({}));
        QWidget* window = open();
        ASSERT_NE(window, nullptr);
        window->findChild<QCheckBox*>("btnRenameBeforeSave")->setChecked(false);
        if (closeBox)
            window->close();
        else
            window->findChild<QPushButton*>("btnCancel")->click();
        const QVariantMap file = stored();
        EXPECT_EQ(file.value("Quvindra Settings").toMap(), complete({}));
        EXPECT_EQ(file.value("ReturnCode").toInt(), 2);
        delete window;
    }
}

// Launch mode 5 (settings of a profile): the note shows and the delete setting is hidden.
TEST_F(WordSettingsBundle, ProfileSettingsHideTheDeleteSetting) {
    store(5, complete({}));
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->findChild<QLabel*>("textSpecifySetting")->isVisible());
    EXPECT_FALSE(window->findChild<QCheckBox*>("btnDeleteScanFile")->isVisible());
    delete window;
}

namespace {
// Takes the addresses the desktop would open.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    QStringList pages;
public slots:
    void open(const QUrl& url) { pages << url.toString(); }
};
} // namespace

// Help opens the window's page of the help site in the program's help language.
TEST_F(WordSettingsBundle, HelpOpensTheSettingsPageOfTheHelpSite) {
    OpenedPages opened;
    QDesktopServices::setUrlHandler("https", &opened, "open");
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    window->findChild<QPushButton*>("btnHelp")->click();
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(opened.pages,
              QStringList{qv::strings::localizedString("HelpManualHost") +
                          "/imaging/downloads/manual/quvindra_help/en/pc/topic/ope_screen_word.html"});
    EXPECT_FALSE(QFile::exists(settingsFile_)); // nothing written
    delete window;
}

#include "OfficeSettingsTest.moc"
