// The PDF password window offscreen: the password rules, the checks of OK, and the password handed
// to the image-processing server sealed (never in clear).

#include "DaemonControls.h"
#include "QVEScanMessageWndController.h"
#include "QVOCRProcess.h"
#include "QVPDFPasswordWndController.h"

#include "Alerts.h"
#include "qv/defaults/StoredPassword.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/Archive.h"

#include <QApplication>
#include <QCheckBox>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {
QApplication& app() {
    static int argc = 1;
    static char name[] = "pdfpassword";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

QString sentPassword(const QVariantMap& message) {
    const auto info = qv::plist::unarchiveRecord(message.value("smpd").toByteArray(),
                                                 {QLatin1String(kServerDictionaryArchiveType)});
    return info ? info->value("PASSWORD").toString() : QStringLiteral("<no archive>");
}
} // namespace

TEST(PDFPasswordWindow, PasswordRules) {
    struct Case {
        const char* text;
        int cursor;
        bool valid;
    } cases[] = {{"", 0, true},
                 {"abc def~!", 9, true},
                 {"0123456789abcdef", 16, true},
                 {"0123456789abcdefg", 17, false},
                 {"abc", 4, false},
                 {"ab\tc", 4, false}};
    for (const Case& c : cases)
        EXPECT_EQ(pdfPasswordEditValid(QString::fromLatin1(c.text), c.cursor), c.valid) << c.text;
    EXPECT_FALSE(pdfPasswordEditValid(QStringLiteral("pässword"), 8)) << "printable ASCII only";
}

TEST(PDFPasswordWindow, OkChecksBothFieldsAndSendsTheSealedPassword) {
    app();
    qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());
    QVMonitorWndController::setTextSource([](const QString&) { return QString(); }); // keys show themselves
    QStringList alerts;
    qv::resident::setAlertPresenter([&](const qv::resident::AlertRequest& r) {
        alerts << r.title;
        return 0;
    });
    std::vector<std::pair<int, QVariantMap>> sent;
    QStringList given;
    QVPDFPasswordWndController w([&](int row, const QVariantMap& m) { sent.emplace_back(row, m); },
                                 [&](const QString& p) { given << p; });
    ASSERT_EQ(w.openWindow(), 0);
    w.okAction();
    w.passwordInput()->setText("se cret");
    w.confirmInput()->setText("se crat");
    w.okAction();
    EXPECT_EQ(alerts, (QStringList{"errNoPassword", "errSamePassword"}));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(w.isVisible());
    w.confirmInput()->setText("se cret");
    w.okAction();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, kRowPdfPassword);
    EXPECT_EQ(sent[0].second.value("EventID").toString(), "smps");
    const QString sealed = sentPassword(sent[0].second);
    EXPECT_FALSE(sealed.contains("se cret")) << "never in clear";
    EXPECT_EQ(qv::openStoredPassword(sealed, QString()).value_or("<none>"), "se cret");
    EXPECT_EQ(given, QStringList{"se cret"});

    ASSERT_EQ(w.openWindow(), 0);
    EXPECT_TRUE(w.passwordInput()->text().isEmpty());
    w.close(); // the close box cancels
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sentPassword(sent[1].second), "");
    EXPECT_EQ(given.last(), "");
    qv::resident::setAlertPresenter(nullptr);
    qv::keychain::setDefaultStore(nullptr);
    QVMonitorWndController::setTextSource(nullptr);
}

TEST(EScanMessageWindow, TheBoxStoresAtOnceAndClosingRunsTheCallback) {
    app();
    struct Settings : DaemonWindowSettings {
        bool show = true;
        QStringList calls;
        bool showEScanMessage() const override { return show; }
        void setShowEScanMessage(bool on) override {
            show = on;
            calls << QStringLiteral("store %1").arg(on);
        }
        void windowTypeChanged(int t) override { calls << QStringLiteral("type %1").arg(t); }
    } settings;
    QVEScanMessageWndController w(&settings);
    int done = 0;
    ASSERT_EQ(w.openWindow([&] { ++done; }), 0);
    EXPECT_TRUE(w.checkBox()->isChecked());
    w.checkBox()->click();
    EXPECT_FALSE(settings.show);
    w.close();
    w.okAction();
    EXPECT_EQ(done, 1) << "the callback runs once";
    EXPECT_EQ(settings.calls, (QStringList{"type 14", "store 0", "type 0"}));
}
