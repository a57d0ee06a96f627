// This computer's registration, the certificates and the scanner's own access point, run as the frame
// runs them against the Wi-Fi settings persona on the simulated USB bus.
#include "ComTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace comtest;

class AccessPointSubmitTest : public ComFixture {
protected:
    void SetUp() override {
        ComFixture::SetUp();
        m_custom = std::make_shared<QueltCustomBase>();
        QueltAppContext::setTheTempCustomBase(m_custom);
    }
    WifiSettingsPersona& plugAt(const char* name, const char* version) {
        WifiSettingsPersona& p = plug(name);
        p.functionalVersion = version;
        QueltUSBFunctionalVL vl;
        vl.theFunctionalVL = QString::fromLatin1(version);
        QueltGlobal::shared().theUSBFunctionalVL.set(vl);
        QueltAppContext::setTheConnectStatus(1);
        return p;
    }
    QueltCom::Status run(const std::function<QueltCom::Status()>& op) {
        QueltCom::Status st;
        runAsTheFrameDoes([&] { st = op(); });
        return st;
    }
    static QString messageOf(const QueltCom::Status& st) {
        return st->theMessage() ? st->theMessage()->theTargetMsg1 : QString();
    }
    int calls(const char* title) const { return logLines().filter(title).filter("CALL USB FUNCTION").size(); }
    QString file(const char* name, qint64 size) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }

    std::shared_ptr<QueltCustomBase> m_custom;
    QTemporaryDir m_dir;
};

TEST_F(AccessPointSubmitTest, ThisComputerIsRegisteredOnlyWithBothPartsOfItsHostId) {
    plugAt("Quvindra Robin", "02.01");
    QueltAppContext::setThePCHostID(QStringLiteral("0123456789ABCDEF"), QStringLiteral("short"));
    auto st = run([&] { return m_com.com_ReplaceHostID(nullptr); });
    EXPECT_EQ(st->theResultCode(), 255);
    EXPECT_TRUE(st->theMessage());
    EXPECT_EQ(calls("scn_WifiConnectPC_Register:"), 0);
    EXPECT_EQ(logLines().filter("no PCHostID or no PCHostID_Add ").size(), 1);

    QueltAppContext::setThePCHostID(QStringLiteral("0123456789ABCDEF"), QStringLiteral("fedcba9876543210"));
    st = run([&] { return m_com.com_ReplaceHostID(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0) << messageOf(st).toStdString();
    EXPECT_EQ(calls("scn_WifiConnectPC_Register:"), 1);
    EXPECT_EQ(calls("scn_WifiConnectPC_Info"), 1) << "the registrations are read back";
}

TEST_F(AccessPointSubmitTest, RoomForOneMoreCertificateByKindAndModel) {
    struct Case {
        const char* device;
        int64_t kind;
        int count;
        bool allowed;
    } const cases[] = {
        {"Quvindra Robin", 2, 9, true},  {"Quvindra Robin", 2, 10, false}, {"Quvindra Robin", 0, 4, true},
        {"Quvindra Robin", 0, 5, false}, {"Quvindra Plover", 0, 1, false}, {"Quvindra Plover", 0, 0, true},
        {"Quvindra Robin", 1, 10, true},
    };
    const char* plugged = nullptr;
    for (const Case& c : cases) {
        if (!plugged || std::strcmp(plugged, c.device) != 0) {
            TearDown();
            SetUp();
            plugAt(c.device, "02.01");
            plugged = c.device;
        }
        QueltAppContext::setTheCertKind(c.kind);
        QueltUSBCACertList ca;
        QueltUSBCLCertList cl;
        for (int i = 0; i < c.count; ++i) {
            ca.theCACertList.append(QueltUSBCert());
            cl.theCLCertList.append(QueltUSBCert());
        }
        ca.theTotalCnt = cl.theTotalCnt = c.count;
        QueltGlobal::shared().theUSBCACertList.set(ca);
        QueltGlobal::shared().theUSBCLCertList.set(cl);
        const auto st = run([&] { return m_com.com_CanRegistereCertFile(nullptr); });
        const std::string what =
            std::string(c.device) + " kind " + std::to_string(c.kind) + " count " + std::to_string(c.count);
        if (c.allowed) {
            EXPECT_EQ(st->theResultCode(), 0) << what;
            EXPECT_FALSE(st->theMessage()) << what;
        } else {
            EXPECT_EQ(st->theResultCode(), 1) << what;
            ASSERT_TRUE(st->theMessage()) << what;
            EXPECT_EQ(st->theMessage()->theTargetMsg1, "00001-100");
            EXPECT_EQ(st->theMessage()->theTargetAlertStyle, QueltMessage::kWarning);
        }
    }
}

TEST_F(AccessPointSubmitTest, ACertificateFileIsCheckedBeforeItIsSent) {
    plugAt("Quvindra Robin", "02.01");
    QueltAppContext::setTheCertKind(0);
    QueltAppContext::setTheCertPassword(QStringLiteral("cert-pass-77"));
    struct Case {
        QString path;
        const char* message;
    } const cases[] = {
        {QString(), "00001-090"},
        {QStringLiteral("client.txt"), "00001-091"},
        {m_dir.filePath("missing.p12"), "00001-088"},
        {file("big.p12", 1024 * 1024 + 1), "00001-092"},
        {file("empty.pfx", 0), "00001-092"},
    };
    for (const Case& c : cases) {
        QueltAppContext::setTheCertFilePath(c.path);
        const auto st = run([&] { return m_com.com_RegisterCertFile(nullptr); });
        EXPECT_EQ(st->theResultCode(), 0) << c.message;
        EXPECT_EQ(messageOf(st), c.message);
    }
    EXPECT_EQ(calls("scn_CertificationFile_Upload"), 0);

    // The scanner refuses the registration (33): the list is read again, then 33 is reported.
    m_persona->resultWords[0x100C] = 33;
    QueltAppContext::setTheCertFilePath(file("client.p12", 1024 * 1024));
    const auto st = run([&] { return m_com.com_RegisterCertFile(nullptr); });
    EXPECT_EQ(st->theResultCode(), 33);
    EXPECT_TRUE(st->theMessage());
    EXPECT_EQ(calls("scn_Certificate_List"), 1);
    EXPECT_TRUE(logLines().filter("cert-pass-77").isEmpty()) << "the password is never logged";
}

TEST_F(AccessPointSubmitTest, TheAccessPointSettingsAndTheirGuard) {
    plugAt("Quvindra Robin", "02.01");
    // Cipher NONE: no key is sent, whatever the field holds.
    m_custom->theText1 = QStringLiteral("QV-Direct");
    m_custom->theText3 = QStringLiteral("OPEN");
    m_custom->theText4 = QStringLiteral("left-over");
    m_custom->theText5 = QStringLiteral("NONE");
    m_custom->theNSInt3 = 11;
    auto st = run([&] { return m_com.com_WLAN_Manual_SoftAP_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0) << messageOf(st).toStdString();
    const QStringList sent = logLines().filter("scn_Ap_Wifi_Setting").filter("Ssid=");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains("Ssid=QV-Direct SeqType=OPEN EncType=NONE SecKey= Stealth=0 Channel=11"));

    // A second access-point setting in the same visit: -2 over USB too.
    st = run([&] { return m_com.com_WLAN_Manual_SoftAP_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), -2);
    EXPECT_FALSE(st->theMessage());
    // The address setting guards only over the network: it goes on, once its entries pass.
    m_custom->theText1 = QStringLiteral("192.168.100.001");
    m_custom->theText2 = QStringLiteral("255.255.255.0");
    m_custom->theText3 = QStringLiteral("241");
    m_custom->theText4 = QStringLiteral("192.168.100.10");
    m_custom->theText5 = QStringLiteral("192.168.100.20");
    st = run([&] { return m_com.com_IpAddr_SoftAP_Submit(nullptr); });
    EXPECT_EQ(messageOf(st), "00001-103");
    m_custom->theText3 = QStringLiteral("240");
    m_custom->theText5 = QStringLiteral("192.168.100.9");
    st = run([&] { return m_com.com_IpAddr_SoftAP_Submit(nullptr); });
    EXPECT_EQ(messageOf(st), "00001-104");
    m_custom->theText5 = QStringLiteral("192.168.101.20");
    st = run([&] { return m_com.com_IpAddr_SoftAP_Submit(nullptr); });
    EXPECT_EQ(messageOf(st), "00001-104");
    m_custom->theText5 = QStringLiteral("192.168.100.20");
    st = run([&] { return m_com.com_IpAddr_SoftAP_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0) << messageOf(st).toStdString();
    EXPECT_FALSE(st->theMessage());
    EXPECT_EQ(calls("scn_AP_IP_Setting"), 1);
}

TEST_F(AccessPointSubmitTest, WpsAtTheAccessPointChecksThePinAndTheAccessPoint) {
    plugAt("Quvindra Robin", "02.01");
    QueltAppContext::setTheWpsTimeout_s(5);
    for (const char* bad : {"", "12345", "123456789", "12a45678", "1234ab678"}) {
        m_custom->theText1 = QString::fromLatin1(bad);
        const auto st = run([&] { return m_com.com_WLAN_AP_WPSPin_Submit(nullptr); });
        EXPECT_EQ(messageOf(st), "00001-105") << bad;
    }
    m_custom->theText1 = QStringLiteral("1234-5670");
    auto st = run([&] { return m_com.com_WLAN_AP_WPSPin_Submit(nullptr); });
    EXPECT_EQ(m_custom->theText2, "12345670");
    EXPECT_EQ(st->theResultCode(), 0) << messageOf(st).toStdString();

    // A hidden access point takes no WPS.
    QueltUSBApSettingInfo ap;
    ap.theStealth = 1;
    QueltGlobal::shared().theUSBApSettingInfo.set(ap);
    QueltAppContext::setTheIsNetFirstCom(false);
    st = run([&] { return m_com.com_WLAN_AP_WPSPush_Submit(nullptr); });
    EXPECT_EQ(messageOf(st), "00001-114");
}

} // namespace
