// The encrypted-PDF notice before the preview, over PDFs that qpdf encrypts in three versions.
#include "dazu/contentlist/QVHPswPdfNotice.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// A catalog, a page tree and one blank page, with a trailer but neither xref nor startxref. qpdf
// rebuilds the table by scanning for the objects and still writes its output.
const QByteArray kPdf =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

// qpdf answers 3 for a file it had to repair on the way (the fixture has no cross-reference table).
bool qpdf(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("qpdf"), args);
    // waitForFinished is also false when the program could not be started, so on a machine without
    // qpdf the first call in SetUp fails, not the checks in the tests.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit) return false;
    return p.exitCode() == 0 || p.exitCode() == 3;
}

// The stubbed context reads sidebarType and defaults at the time of the call, so a test changes a
// member and the next call sees it without a new context being set.
class PswPdfNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile f(path("plain.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kPdf);
        f.close();
        // In the file names e means encrypted, u unencrypted, and the digits are the PDF version.
        // 256-bit keys make qpdf write 1.7 and 128-bit AES 1.6, while the 40-bit file can keep the
        // 1.4 of its header.
        ASSERT_TRUE(qpdf({"--encrypt", "u", "o", "256", "--", path("plain.pdf"), path("e17.pdf")}));
        ASSERT_TRUE(
            qpdf({"--encrypt", "u", "o", "128", "--use-aes=y", "--", path("plain.pdf"), path("e16.pdf")}));
        ASSERT_TRUE(qpdf(
            {"--allow-weak-crypto", "--encrypt", "u", "o", "40", "--", path("plain.pdf"), path("e14.pdf")}));
        ASSERT_TRUE(qpdf({"--force-version=1.7", path("plain.pdf"), path("u17.pdf")}));

        CommandContext c;
        c.sidebarSelectedItem = [this] { return QVariant(QVariantMap{{"SelectedItemType", sidebarType}}); };
        c.isDataSync = [] { return false; };
        c.mainWindow = [this] { return &window; };
        c.windowShowsSheet = [](QObject*) { return false; };
        c.userDefault = [this](const QString& key) { return defaults.value(key); };
        c.setUserDefault = [this](const QString& key, const QVariant& v) { defaults.insert(key, v); };
        // Nothing is drawn: the message key is noted and the answer callback kept, so the test
        // plays the user by calling confirm itself.
        c.showPswPdfNotice = [this](const QString& key, std::function<void(bool)> confirmed) {
            shown << key;
            confirm = std::move(confirmed);
        };
        setCommandContext(std::move(c));
    }
    // The context's lambdas capture this, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { setCommandContext({}); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QVariantMap pdf(const char* name) const { return {{"fileType", 1}, {"fullPath", path(name)}}; }

    QTemporaryDir dir;
    QObject window;
    int sidebarType = 1;
    QVariantMap defaults;
    QStringList shown;
    std::function<void(bool)> confirm;
};

TEST_F(PswPdfNoticeTest, OnlyEncryptedVersion17PdfsAreNamed) {
    struct Case {
        const char* file;
        bool expected;
    };
    const Case cases[] = {{"e17.pdf", true},
                          {"e16.pdf", false},
                          {"e14.pdf", false},
                          {"u17.pdf", false},
                          {"missing.pdf", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isEncryptedPdf17(path(c.file)), c.expected) << c.file;

    int responses = 0;
    EXPECT_FALSE(QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf({pdf("e16.pdf"), pdf("u17.pdf")}, {}));
    // The path still leads to the encrypted 1.7 file, so the file type alone keeps the notice
    // away.
    QVariantMap jpeg = pdf("e17.pdf");
    jpeg.insert("fileType", 2);
    EXPECT_FALSE(QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf({jpeg}, {}));
    ASSERT_TRUE(QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf({pdf("plain.pdf"), pdf("e17.pdf")},
                                                                    [&] { ++responses; }));
    EXPECT_EQ(shown, QStringList{kPswPdfForPreviewMessage});
    // The argument decides whether the key that silences the notice is stored. The response runs
    // with false as well as with true.
    confirm(false);
    EXPECT_EQ(responses, 1);
    EXPECT_FALSE(defaults.contains(kNotShowMsgForPswPdfOpenKey));

    sidebarType = 12;
    EXPECT_FALSE(QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf({pdf("e17.pdf")}, {})) << "in the trash";
    sidebarType = 1;
    ASSERT_TRUE(QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf({pdf("e17.pdf")}, [&] { ++responses; }));
    confirm(true);
    EXPECT_EQ(responses, 2);
    EXPECT_EQ(defaults.value(kNotShowMsgForPswPdfOpenKey), QVariant(true));
    EXPECT_FALSE(QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf({pdf("e17.pdf")}, {})) << "ticked off";
}

TEST_F(PswPdfNoticeTest, LargeSelectionsAreNotProbed) {
    QVariantList many;
    for (int i = 0; i < kMaxProbedPdfs; ++i)
        many << pdf("plain.pdf");
    many << pdf("e17.pdf");
    EXPECT_FALSE(QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf(many, {}));
    many.removeFirst();
    EXPECT_TRUE(QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf(many, {}));
}

} // namespace
