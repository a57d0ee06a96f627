// The book-correction command with the real image-check host (the home application's copy) in
// place of the stand-in editor, loading the stand-in bundle under the book-correction bundle's name.

#include "PageEditorTestSupport.h"

using namespace editortest;
using Ctl = QVHFileListCommonCtl;

namespace {

class BookCorrectionHost : public EditorTest {};

TEST_F(BookCorrectionHost, TheHostGetsTheContentsRawListsAndTheResultsFolder) {
    qv::launch::Registry::shared().setProgram({QString::fromLatin1(QVIMGCONFIRMFORDAZUMAIN_BUNDLEID),
                                               QStringLiteral(QV_IMGCONFIRM_DAZU_PATH),
                                               {},
                                               QString()});
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("host"));
    const QString bundleRecord = dir + "/bundle.txt";
    qputenv("QV_LIBRARY_DIR", QV_TEST_BUNDLE_DIR);
    qputenv("QV_TEST_BUNDLE_RECORD", bundleRecord.toLocal8Bit());
    qputenv("QV_TEST_BUNDLE_MODE", "close"); // the bundle ends its work at once
    qunsetenv("QV_LAUNCH_REGISTRY");

    const QVariantMap content = withWorkData(record(1, false));
    const auto raw = QVHSendInfoEditing::rawDataFolder(content.value("contentId").toString());
    ASSERT_TRUE(raw);
    // The scan's book plists beside the one the fixture wrote, and a file that is no list.
    writeFile(*raw + "/2.plist", "<plist version=\"1.0\"><dict/></plist>");
    writeFile(*raw + "/1.raw", "raw");

    Ctl::curveMend({content}, nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }));
    QFile f(bundleRecord);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList calls = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.at(0), "InitWithInfoFiles " + *raw + "/1.plist|" + *raw + "/2.plist");
    EXPECT_EQ(calls.at(1), "LoadNib");
    EXPECT_TRUE(calls.at(2).startsWith("setSaveFloderPath " + QVHSendInfoEditing::editorWorkRoot() + "/"))
        << calls.at(2).toStdString();
    EXPECT_TRUE(calls.contains("setLaunchFlg 2"));
    EXPECT_TRUE(calls.contains("setOCRLangId 2 0 0"));
    EXPECT_TRUE(calls.contains("MainWindowBecomeFirstResponds"));
    EXPECT_TRUE(alerts->keys().isEmpty()) << alerts->keys().join(", ").toStdString();
}

} // namespace
