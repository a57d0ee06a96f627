// The setting commands against the Wi-Fi settings persona: records sent, builder failures that send
// nothing, the Tamarack documents and their replies, WPS sensing and certificate uploads.
#include "UsbTestSupport.h"

#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <qv/scannersim/WifiSettingsPersona.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace usbtest;
using namespace wifitool;
using qv::scannersim::WifiSettingsPersona;
using qvpcwifi::getLE32;

namespace {

// Beyond the return codes, these tests look at what reached the scanner: binary records collected
// by the persona for the Robin, JSON documents collected by the panel for the Harrier.
class SettingCommandsTest : public UsbFixture {
protected:
    // Must run once before any command, and before m_scanners[0] or m_panel is used, since both
    // are filled here.
    WifiSettingsPersona& open(const char* name) {
        m_panel = plugPanel(name);
        m_persona = std::make_unique<WifiSettingsPersona>(name);
        m_persona->install(*m_panel);
        const QString wizard = QString::fromLatin1(name);
        QueltAppContext::setUsbDeviceNameSource([wizard] { return wizard; });
        EXPECT_TRUE(begin());
        return *m_persona;
    }
    // Parses the whole last message as one JSON document. A message with file bytes after its
    // document does not parse and gives an empty object, so the certificate upload test looks at
    // the chunks instead.
    const QJsonObject lastDocument() const {
        const std::vector<uint8_t>& m = m_panel->lastAppMessage();
        return QJsonDocument::fromJson(
                   QByteArray(reinterpret_cast<const char*>(m.data()), qsizetype(m.size())))
            .object();
    }
    // Creates a file of the given size, zero included, filled with one letter. The QFile closes on
    // return, which flushes the data before a command opens the path.
    QString file(const QString& name, qint64 size) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'c'));
        return path;
    }
    std::shared_ptr<qv::scannersim::TouchPanelSim> m_panel;
    std::unique_ptr<WifiSettingsPersona> m_persona;
    // Removes the directory and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(SettingCommandsTest, WifiSettingWithoutSsidSendsNothing) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    // Taken after open(), whose own traffic would otherwise count. An equal number afterwards
    // shows that the refused setting sent no command at all.
    const size_t cdbs = m_scanners[0]->cdbs().size();
    // 4097 is 0x1001, returned before anything is sent.
    EXPECT_EQ(QueltUSBSetting::SetWifiSetting(5, "", "WPA2", "AES", "key"), 4097);
    EXPECT_EQ(m_scanners[0]->cdbs().size(), cdbs);
    ASSERT_EQ(QueltUSBSetting::SetWifiSetting(5, "Home", "WPA2", "AES", "home-key"), 0);
    ASSERT_EQ(p.settingRecords.size(), 1u);
    const std::vector<uint8_t>& r = p.settingRecords[0];
    ASSERT_GE(r.size(), kWifiBaseSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data())), "Home");
    // The key field starts at byte 52 and holds the scrambled key, so it is compared with the
    // persona's own scrambling. Both strings are read up to their terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 52)), p.scramble("home-key"));
    // The result word for opcode 0x1006 is passed back to the caller unchanged.
    p.resultWords[0x1006] = 0x1003;
    EXPECT_EQ(QueltUSBSetting::SetWifiSetting(5, "Home", "WPA2", "AES", "home-key"), 0x1003);
    // One trace line for each of the two exchanges, none for the setting that was not sent.
    const QStringList traced = logLines().filter("\tSetWifiSetting\tsendSize=");
    ASSERT_EQ(traced.size(), 2) << logLines().join('\n').toStdString();
    // The refused exchange is traced as well, so the accepted one is first in the list.
    EXPECT_TRUE(traced[0].endsWith(" ret=0")) << traced[0].toStdString();
    EXPECT_FALSE(logLines().join('\n').contains("home-key"));
}

TEST_F(SettingCommandsTest, TamarackSecurityLowFlag) {
    WifiSettingsPersona& p = open("Quvindra Harrier");
    // A result code of 4608 still counts as success: the command gives 0 and records the warning
    // in QueltAppContext instead.
    p.postReplies[10] = "{\"result_code\":4608}";
    EXPECT_EQ(QueltUSBSetting::SetWifiSetting(30, "Home", "WPA", "TKIP", "home-key"), 0);
    EXPECT_TRUE(QueltAppContext::theIsAPSecurityLow());
    const QJsonObject doc = lastDocument();
    EXPECT_EQ(doc["mode"].toString(), "apply");
    const QJsonObject entry = doc["parameters"]["network"]["wlan"]["profile"][0].toObject();
    EXPECT_EQ(entry["ssid"].toString(), "Home");
    EXPECT_EQ(entry["personal"]["security_key"].toString(), "home-key");
    EXPECT_TRUE(doc["parameters"]["connector_id"].isObject());
    // The flag is global state, so a later setting answered with 0 has to clear it, or the warning
    // would stick.
    p.postReplies[10] = "{\"result_code\":0}";
    EXPECT_EQ(QueltUSBSetting::SetWifiSetting(30, "Home", "WPA2", "AES", "home-key"), 0);
    EXPECT_FALSE(QueltAppContext::theIsAPSecurityLow());
    EXPECT_EQ(logLines().filter("\tSetWifiSetting\tcode=10 bodySize=").size(), 2);
    EXPECT_FALSE(logLines().join('\n').contains("home-key"));
}

TEST_F(SettingCommandsTest, TamarackDiagnosisAndDocuments) {
    // The loop pairs result codes with return codes: 2 gives 13, 1 gives 14, and 9 stands for a
    // code without its own case and gives 15. A reply with no result_code counts as success. That
    // last reply stays in place for the commands after the loop.
    WifiSettingsPersona& p = open("Quvindra Harrier");
    const struct {
        const char* reply;
        int64_t code;
    } cases[] = {{"{\"result_code\":2}", 13},
                 {"{\"result_code\":1}", 14},
                 {"{\"result_code\":9}", 15},
                 {"{\"other\":1}", 0}};
    for (const auto& c : cases) {
        p.postReplies[10] = c.reply;
        EXPECT_EQ(QueltUSBSetting::WifiDiagnostic(30), c.code) << c.reply;
    }
    EXPECT_EQ(lastDocument()["mode"].toString(), "diagnose");
    EXPECT_EQ(QueltUSBSetting::SetWifiSetting_8021X(30, "Corp", "WPA2-E", "AES", "PEAP", "MSCHAPV2", "user",
                                                    "pw", QString(), QString(), QString(), 1),
              0);
    // The document uses its own spelling, so MSCHAPV2 becomes MS-CHAPv2. The anonymous identity
    // was passed as a null string and its member is left out, not sent empty.
    const QJsonObject entry = lastDocument()["parameters"]["network"]["wlan"]["profile"][0].toObject();
    EXPECT_EQ(entry["eap"]["phase2auth"].toString(), "MS-CHAPv2");
    EXPECT_EQ(entry["enterprise"]["certificate_validation"].toString(), "disable");
    EXPECT_FALSE(entry["enterprise"].toObject().contains("anonymous_id"));
    EXPECT_EQ(QueltUSBSetting::DeleteCertificateFile(30, 1, "x.cer"), 0);
    // toString() gives an empty string for a missing member too, so this holds whether the target
    // is empty or absent.
    EXPECT_EQ(lastDocument()["parameters"]["target"].toString(), "");
    EXPECT_EQ(QueltUSBSetting::DeleteCertificateFile(30, 2, "x.cer"), 0);
    EXPECT_EQ(lastDocument()["parameters"]["target"].toString(), "ca_certificate");
}

TEST_F(SettingCommandsTest, PlainWpsSense) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    // Push and PIN sensing use different opcodes, 0x1004 and 0x1005, which is why the result word
    // and the scripted status below are set separately.
    p.resultWords[0x1004] = 0x1101;
    ASSERT_EQ(QueltUSBSetting::StartWPSPush(), 0);
    EXPECT_EQ(QueltUSBSetting::SenceWPSPush(), 0x1101);
    ASSERT_EQ(QueltUSBSetting::StartWPSPin("12345670"), 0);
    // The length of the PIN is at byte 32 of the request, 8 for "12345670".
    EXPECT_EQ(getLE32(m_panel->setupRequests().back().data() + 32), 8u);
    m_panel->scriptSetupStatuses(0x1005, {1});
    EXPECT_EQ(QueltUSBSetting::SenceWPSPin(), 3);
    // A reply echoing another opcode.
    ASSERT_EQ(QueltUSBSetting::SetWifiSetting(5, "Home", "WPA2", "AES", QString()), 0);
    // A request for 0x1006 is built and sent by hand without reading its reply. The push sense
    // that follows gets that opcode back instead of its own and gives 97.
    std::vector<uint8_t> send(kSendNoOpeSize);
    QueltUSBSetting::setSEND_NOOPE_ST(send.data(), 0x1006, 0, 0);
    ASSERT_TRUE(QueltUSBSetting::sendDiagnostic(send.data(), uint32_t(send.size())));
    EXPECT_EQ(QueltUSBSetting::SenceWPSPush(), 97);
}

TEST_F(SettingCommandsTest, TamarackWpsSenseBusyGives129) {
    open("Quvindra Harrier");
    ASSERT_EQ(QueltUSBSetting::StartWPSPush(), 0);
    EXPECT_EQ(lastDocument()["parameters"]["connect_mode"].toInt(), 0);
    // One busy reply is enough: the sense gives 129 to its caller.
    m_panel->setBusyReplies(1);
    EXPECT_EQ(QueltUSBSetting::SenceWPSPush(), 129);
}

TEST_F(SettingCommandsTest, CertificateSizesAndChunks) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    // Four unusable sources give the same 100: an empty file, one byte over the limit, a directory
    // and a missing file. The empty list of records afterwards shows they were refused before any
    // upload.
    EXPECT_EQ(QueltUSBSetting::UploadCertificateFile(5, file("empty.cer", 0), "ca.cer"), 100);
    EXPECT_EQ(QueltUSBSetting::UploadCertificateFile(5, file("big.cer", kCertificateFileLimit + 1), "ca.cer"),
              100);
    EXPECT_EQ(QueltUSBSetting::UploadCertificateFile(5, m_dir.path(), "ca.cer"), 100);
    EXPECT_EQ(QueltUSBSetting::UploadCertificateFile(5, m_dir.filePath("missing.cer"), "ca.cer"), 100);
    EXPECT_TRUE(p.settingRecords.empty());
    // 8001 bytes is one more than two full chunks, so the last record carries a single byte.
    ASSERT_EQ(QueltUSBSetting::UploadCertificateFile(5, file("ca.cer", 8001), "ca.cer"), 0);
    ASSERT_EQ(p.settingRecords.size(), 3u);
    const uint32_t offsets[] = {0, 4000, 8000}, sizes[] = {4000, 4000, 1};
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t>& r = p.settingRecords[size_t(i)];
        // Every record repeats the total size at byte 36, followed by its own offset at 40 and its
        // length at 44.
        EXPECT_EQ(getLE32(r.data() + 36), 8001u);
        EXPECT_EQ(getLE32(r.data() + 40), offsets[i]);
        EXPECT_EQ(getLE32(r.data() + 44), sizes[i]);
    }
    // Registering is a separate command here, run after the upload has put the file on the
    // scanner.
    EXPECT_EQ(QueltUSBSetting::RegisterCertificateFile(5, 2, "ca.cer", QString()), 0);
}

TEST_F(SettingCommandsTest, TamarackCertificateGoesAfterItsDocument) {
    open("Quvindra Harrier");
    // The document and the file travel as one message: the document is the first chunk, and the
    // file follows in pieces of at most 4056 bytes, so 5000 becomes 4056 + 944.
    const QString path = file("cl.p12", 5000);
    ASSERT_EQ(QueltUSBSetting::UploadAndRegisterCertificateFileForTamarack(30, path, "cl", 4, "p12-pass"), 0);
    const auto& chunks = m_panel->appPostChunks();
    ASSERT_EQ(chunks.size(), 3u);
    // The document's length is read from the first chunk, so the test does not depend on its exact
    // text. Offsets and totals count the document as well as the file.
    const uint32_t docLength = chunks[0].length;
    EXPECT_EQ(chunks[0].kind, 1);
    EXPECT_EQ(chunks[0].total, docLength + 5000);
    EXPECT_EQ(chunks[1].offset, docLength);
    EXPECT_EQ(chunks[1].length, 4056u);
    EXPECT_EQ(chunks[1].kind, 2);
    EXPECT_EQ(chunks[2].length, 944u);
    EXPECT_EQ(m_panel->lastAppMessage().size(), docLength + 5000);
}

TEST_F(SettingCommandsTest, ResetSwitchesTheModeBackWhenTheEraseFails) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    // The erase answers 5, yet the command still gives 0. What matters is that mode 0 follows mode
    // 1, so the scanner is not left in the changed mode.
    p.resultWords[0xF003] = 5;
    EXPECT_EQ(QueltUSBSetting::SettingInitialize(5), 0);
    EXPECT_EQ(p.operationModes, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(m_panel->setupRequests().size(), 4u); // reset, mode 1, erase, mode 0
    EXPECT_EQ(getLE32(m_panel->setupRequests()[0].data() + 20), 0x1008u);
    // Now the mode change itself is refused, and the command gives 1. The count of records below
    // covers both commands, since the persona is the same.
    p.resultWords[0xF001] = 16;
    EXPECT_EQ(QueltUSBSetting::DeleteQVCloudInfo(5), 1);
    EXPECT_EQ(p.settingRecords.size(), 2u) << "no erase after a failed mode change";
}

} // namespace
