// The certificate window in process: the CA kind sends type 2 with an empty password, each kind keeps
// its own path, only a readable regular file is sent, the daemon's codes give their messages, and the
// password leaves the window with the request.

#include "QVCertificateEntryWindowController.h"
#include "qv/wizard/controls/QVWaitingController.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

// Plays the daemon's side of the certificate window in one process: a test fills in the window,
// calls doOk, reads the request back from the client and feeds an answer to the client's receive.
// SetUp builds a new alert recorder, client and window for each test. The recorder keeps the
// messages shown and also decides which button answers them. Widgets need a QApplication, so SetUp
// calls app() before it builds the window.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    // QApplication keeps referring to argc and argv for as long as it lives, so both are static
    // and not locals of this call.
    static int argc = 1;
    static char name[] = "qvwizard_cert_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // The platform plugin is picked while QApplication is constructed, so the variable has to
        // be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

class CertificateWindow : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // A borrowed pointer: the presenter owns the recorder after the move, so alerts must not
        // be used once TearDown has set another presenter.
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        w = std::make_unique<QVCertificateEntryWindowController>(*client);
        w->deviceSerialNo = "SIMN000031";
        w->show();
    }
    void TearDown() override {
        // The window goes first, while the client it was given by reference and the alert
        // presenter still exist.
        w.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    QString file(const char* name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("certificate");
        return path;
    }
    // Call this only after the request it answers: the session number is taken from the client's
    // latest request. The second pass over the events handles what the first one leaves queued.
    void reply(QVariantMap answer) {
        answer.insert("SESSIONID", client->lastSessionID());
        client->receive(answer);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVCertificateEntryWindowController> w;
};

} // namespace

TEST_F(CertificateWindow, TheCaKindSendsTypeTwoWithAnEmptyPassword) {
    // The window starts with the client kind, so this path belongs to that kind and has to come
    // back when it is selected again below.
    w->chosen(file("client.p12"));
    w->txtPsw->setText("p12-secret");
    w->checkboxCA->click();
    EXPECT_TRUE(w->txtPsw->isHidden());
    EXPECT_TRUE(w->txtFile->text().isEmpty()) << "the CA kind has its own path";
    const QString ca = file("ca.pem");
    w->chosen(ca);
    w->doOk();
    QVariantMap sent = client->lastRequest();
    EXPECT_EQ(sent.value("ACTION").toString(), "ACTION_DEVICE_CERT_REGISTER");
    EXPECT_EQ(sent.value("type").toLongLong(), 2);
    EXPECT_EQ(sent.value("Password").toString(), "");
    EXPECT_EQ(sent.value("Path").toString(), ca);
    EXPECT_EQ(sent.value("DeviceSerialNo").toString(), "SIMN000031");
    EXPECT_TRUE(w->waiting->m_bSheetShowing) << "the waiting sheet while the daemon registers it";
    EXPECT_TRUE(w->waiting->isVisible());

    reply({{"ERROR_CODE", 0}});
    EXPECT_FALSE(w->waiting->m_bSheetShowing);
    w->checkboxClient->click();
    EXPECT_TRUE(w->txtFile->text().endsWith("client.p12"));
    w->txtPsw->setText("p12-secret");
    w->doOk();
    sent = client->lastRequest();
    EXPECT_EQ(sent.value("type").toLongLong(), 1);
    EXPECT_EQ(sent.value("Password").toString(), "p12-secret");
    // Checked before any answer comes in, so it is the sending that empties the field and not the
    // daemon's reply.
    EXPECT_TRUE(w->txtPsw->text().isEmpty()) << "the password leaves with the request";
}

TEST_F(CertificateWindow, OnlyAReadableRegularFileIsSent) {
    for (const QString& path : {dir.filePath("absent.pem"), dir.path(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        // Puts a known request in last place. If doOk sent anything, it would replace this one and
        // the check on ACTION would fail.
        client->XPCGetIsConnect({}, {});
        // Clears the path kept for the client kind, so the text set in the field is the only path
        // in play.
        w->fileForClient.clear();
        w->txtFile->setText(path);
        w->doOk();
        QCoreApplication::processEvents();
        EXPECT_EQ(client->lastRequest().value("ACTION").toString(), "ACTION_DEVICE_IS_CONNECT")
            << "nothing sent";
        // An empty path asks the user to choose a file; a folder gets the same message as a file
        // that is absent.
        EXPECT_EQ(
            alerts->alerts().back().informative,
            text(path.isEmpty() ? "IDS_MSG_CERTIFICATE_FILE_CHOOSE" : "IDS_MSG_CERTIFICATE_FILE_NOT_EXIST"));
    }
}

TEST_F(CertificateWindow, TheDaemonsCodesGiveTheirMessages) {
    struct Case {
        QVariant code;
        const char* key;
    };
    // An invalid QVariant stands for an answer without ERROR_CODE, which reads as success. Codes
    // 20 and 21 share one message.
    const Case cases[] = {
        {0, "IDS_MSG_CERTIFICATE_SUCCESS"},
        {-1, "IDS_MSG_CERTIFICATE_FILE_NOT_EXIST"},
        {-2, "IDS_MSG_CERTIFICATE_FILE"},
        {-3, "IDS_MSG_CERTIFICATE_FILE_OVERSIZE"},
        {20, "IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND"},
        {21, "IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND"},
        {32, "IDS_MSG_CERTIFICATE_PASSWORD"},
        {QVariant(), "IDS_MSG_CERTIFICATE_SUCCESS"},
    };
    const QString path = file("client.pfx");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        // With answer 1 the window stays open even after a success, so the loop can go on using
        // it.
        alerts->setAnswer(1);
        w->chosen(path);
        w->doOk();
        QVariantMap answer;
        if (k.code.isValid()) answer.insert("ERROR_CODE", k.code);
        reply(answer);
        EXPECT_EQ(alerts->alerts().back().informative, text(k.key));
        EXPECT_TRUE(w->isVisible()) << "the window stays until the message's button";
    }
    // Code 5 has no message of its own: the common text is shown with the number put in. The path
    // chosen in the loop is still set, so doOk can send again.
    w->doOk();
    reply({{"ERROR_CODE", 5}});
    EXPECT_EQ(alerts->alerts().back().informative, text("IDS_MSG_ERROR_COMMON").arg(5));
    alerts->setAnswer(0);
    w->doOk();
    reply({{"ERROR_CODE", 0}});
    EXPECT_FALSE(w->isVisible()) << "success closes the window on the message's button";
}
