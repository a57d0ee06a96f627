// Firmware file names: version and locale, form, the file's bytes, the choice of the file to write
// and the tool's time-out settings.

#include "qv/firmware/FirmFiles.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qv::firmware;

// The version is the four characters before the locale or the extension, put in upper case. The
// returned code exists only when the form suits the model (.mot for Osprey, .bin for the others
// here) and the second character is a letter.
TEST(FirmFiles, VersionOfAName) {
    const struct {
        const char* path;
        int type;
        // The four ASCII characters of the version, the first in the highest byte: "0M00" is 30 4D
        // 30 30, so 0x304D3030.
        uint32_t code;
        const char* version; // nullptr: untouched
    } cases[] = {
        {"/x/Plover_0M00_JP.bin", kDevPlover, 0x304D3030, "0M00"},
        {"/x/plover_0m00_ww.BIN", kDevPlover, 0x304D3030, "0M00"},
        {"Harrier_0V00_WW.bin", kDevHarrier, 0x30563030, "0V00"}, // no "/" is fine here
        {"/x/A_0M.BIN", kDevRaven, kNoFileVersion, nullptr},      // 8 characters
        {"/x/AB_0M.BIN", kDevRaven, kNoFileVersion, nullptr},     // too short to hold a version
        {"/x/Osprey_0A00_JP.mot", kDevOsprey, 0x30413030, "0A00"},
        {"/x/Osprey_0A00_JP.bin", kDevOsprey, kNoFileVersion, nullptr}, // wrong form for the model
        {"/x/Raven_0A00_JP.mot", kDevRaven, kNoFileVersion, nullptr},
        {"/x/Raven_0100_JP.bin", kDevRaven, kNoFileVersion, "0100"}, // no letter second
    };
    for (const auto& c : cases) {
        // Preset so that a call which leaves the string alone can be told from one that fills it.
        QString version = QStringLiteral("untouched");
        // The string alone does not tell success: "0100" is written out although the code is
        // kNoFileVersion, so a caller has to test the returned code.
        EXPECT_EQ(getFileVersion(QString::fromLatin1(c.path), c.type, &version), c.code) << c.path;
        EXPECT_EQ(version, QString::fromLatin1(c.version ? c.version : "untouched")) << c.path;
    }
}

// JP is the fallback for a name with no locale, an unknown one such as US, or no extension at all.
// WW is recognised in either case of letters.
TEST(FirmFiles, LocaleAndForm) {
    const struct {
        const char* path;
        const char* locale;
    } locales[] = {{"/x/Plover_0M00_JP.bin", "JP"}, {"/x/Plover_0M00_WW.BIN", "WW"},
                   {"/x/Plover_0M00.bin", "JP"},    {"/x/Plover_0M00_ww.bin", "WW"},
                   {"/x/Plover_0M00_US.bin", "JP"}, {"Plover", "JP"}};
    for (const auto& c : locales)
        EXPECT_EQ(getLocaleFromFileName(QString::fromLatin1(c.path)), QString::fromLatin1(c.locale))
            << c.path;

    // Unlike the version lookup, the form check needs a "/" in the path and at least one character
    // before the extension. Letter case does not matter.
    const struct {
        const char* path;
        bool known;
        int form;
    } forms[] = {{"/x/a.bin", true, kFormBinary}, {"/x/a.MOT", true, kFormSRecord},
                 {"/x/a.BiN", true, kFormBinary}, {"Plover_0M00_JP.bin", false, -7},
                 {"/x/.bin", false, -7},          {"/x/a.zip", false, -7}};
    for (const auto& c : forms) {
        // A value unlike those expected for the known forms shows that a refused path leaves the
        // output as it was.
        int form = -7;
        EXPECT_EQ(checkFileType(QString::fromLatin1(c.path), &form), c.known) << c.path;
        EXPECT_EQ(form, c.form) << c.path;
    }
}

TEST(FirmFiles, LoadsTheWholeFile) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("load"));
    QFile f(dir + QStringLiteral("/img.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Longer than 65536 bytes, so a length cut to 16 bits would return only 4464 bytes and fail
    // the comparison.
    const QByteArray bytes(70000, '\xA5');
    f.write(bytes);
    // Closing flushes what QFile may still hold in its buffer, so the load below sees the complete
    // file.
    f.close();
    const auto loaded = loadSourceFileData(f.fileName());
    // Stops the test here on failure, because the next check dereferences the result.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, bytes);
    EXPECT_FALSE(loadSourceFileData(dir + QStringLiteral("/missing.bin")));
    EXPECT_FALSE(loadSourceFileData(dir)); // a folder
}

namespace {

// `bundled` ends with a slash and `downloads` does not, so expected paths are joined differently
// for the two. `helper` is the path of a file, not a folder.
struct Places {
    QString bundled, downloads, helper;
};

// The helper's file is created in both cases, the shipped files only when `shipped` is set. The
// download folder stays empty, so a download answer is a path that is formed without the file
// being there yet.
Places makePlaces(bool shipped) {
    const QString root = QString::fromStdString(qv::testing::makeTempDir("files"));
    Places p{root + QStringLiteral("/BundledFrim/"), root + QStringLiteral("/DownloadFirm"),
             root + QStringLiteral("/helper/Harrier_0W00.bin")};
    // mkpath also creates missing parent folders, and the files below can only be opened once
    // their folders exist.
    QDir().mkpath(p.bundled);
    QDir().mkpath(p.downloads);
    QDir().mkpath(root + QStringLiteral("/helper"));
    QStringList files = {p.helper};
    if (shipped)
        for (const char* name : {"Harrier_0V00.bin", "Plover_0M00_JP.bin", "Robin-1_BF00.bin"})
            files << p.bundled + QLatin1String(name);
    // One byte is enough, since the tests that use these folders compare names and not contents.
    for (const QString& path : files) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    return p;
}

} // namespace

// Each row is one set of inputs and the source that must win. Modes 1 and 2 take the start file's
// path and mode 3 a shipped file. With mode 0 a matching shipped file comes before the helper's
// file, and the download folder is what remains.
TEST(FirmFiles, ChoosesTheFileToWrite) {
    const Places with = makePlaces(true);
    // Needs a folder of its own: if it shared the root of `with`, the shipped files would be found
    // here too.
    const Places without = makePlaces(false);
    const QString server = QStringLiteral("https://firm.example.test/files/%1");
    enum Where { Start, Shipped, Helper, Download, None };
    const struct {
        const char* name;
        int type;
        int mode;
        const char* firmVer;
        // 0 is USB and 1 the network, as the row names tell.
        int connect;
        // Matters for Plover 0M00 on the network: with the flag on the file is downloaded, with it
        // off the shipped one is used, as on USB.
        bool wifiFlag;
        bool shipped;
        // 2 means that the helper has finished. With 1 its path is ignored, and Falcon ignores it
        // even with 2.
        int helperStatus;
        Where where;
        const char* file; // of the shipped or download folder
    } cases[] = {
        {"mode 1 takes the start file's path", kDevRaven, 1, "0A00", 0, true, true, 0, Start, nullptr},
        {"mode 2 as well", kDevFalcon, 2, "0A00", 1, true, true, 2, Start, nullptr},
        {"mode 3 Plover", kDevPlover, 3, "0A00", 1, true, true, 0, Shipped, "Plover_0M00_JP.bin"},
        {"mode 3 Robin", kDevRobin, 3, "0A00", 1, true, false, 0, Shipped, "Robin-1_BF00.bin"},
        {"mode 3 Harrier", kDevHarrier, 3, "0A00", 0, true, true, 0, Shipped, "Harrier_0V00.bin"},
        {"mode 3 Raven has none", kDevRaven, 3, "0A00", 0, true, true, 0, None, nullptr},
        {"Plover 0M00 on USB", kDevPlover, 0, "0M00", 0, true, true, 0, Shipped, "Plover_0M00_JP.bin"},
        {"Plover 0M00, network flag off", kDevPlover, 0, "0M00", 1, false, true, 0, Shipped,
         "Plover_0M00_JP.bin"},
        {"Plover 0M00 on the network downloads", kDevPlover, 0, "0M00", 1, true, true, 0, Download,
         "Plover_0M00_JP.bin"},
        {"Plover 0M00 not shipped", kDevPlover, 0, "0M00", 0, true, false, 0, Download, "Plover_0M00_JP.bin"},
        {"Plover, another version", kDevPlover, 0, "0M01", 0, true, true, 0, Download, "Plover_0M01_JP.bin"},
        {"Robin BF00 on USB", kDevRobin, 0, "BF00", 0, true, true, 0, Shipped, "Robin-1_BF00.bin"},
        {"Harrier 0V00 on the network", kDevHarrier, 0, "0V00", 1, true, true, 2, Shipped,
         "Harrier_0V00.bin"},
        {"Harrier from the helper", kDevHarrier, 0, "0W00", 1, true, true, 2, Helper, nullptr},
        {"Merlin from the helper", kDevMerlin, 0, "0W00", 1, true, true, 2, Helper, nullptr},
        {"helper not finished", kDevHarrier, 0, "0W00", 1, true, true, 1, Download, "Harrier_0W00.bin"},
        {"Falcon ignores the helper", kDevFalcon, 0, "0W00", 1, true, true, 2, Download, "Falcon_0W00.bin"},
    };
    for (const auto& c : cases) {
        const Places& p = c.shipped ? with : without;
        QString name = c.file ? QString::fromLatin1(c.file)
                              : QStringLiteral("Model_%1.bin").arg(QLatin1String(c.firmVer));
        // A name that differs from the helper's Harrier_0W00.bin, so an answer wrongly built from
        // FirmPath cannot match by chance.
        if (c.where == Start || c.where == Helper || c.where == None)
            name = QStringLiteral("Falcon_0W00.bin");
        if (c.where == Download) name = QString::fromLatin1(c.file);
        UpdateFileInputs in;
        in.deviceType = c.type;
        // The download name comes from the last part of FirmPath: a path ending in
        // Plover_0M01_JP.bin gives that name inside the download folder.
        in.startFile = {{QStringLiteral("UpdateMode"), c.mode},
                        {QStringLiteral("FirmVer"), QString::fromLatin1(c.firmVer)},
                        {QStringLiteral("FirmPath"), server.arg(name)},
                        {QStringLiteral("DeviceConnectType"), c.connect}};
        in.helperEntry = {{QStringLiteral("downLoadStatus"), c.helperStatus},
                          {QStringLiteral("downLoadPath"), p.helper}};
        in.wifiFlag = c.wifiFlag;
        in.bundledFolder = p.bundled;
        in.downloadFolder = p.downloads;
        QString expected;
        switch (c.where) {
        case Start:
            expected = server.arg(name);
            break;
        case Shipped:
            expected = p.bundled + QLatin1String(c.file);
            break;
        case Helper:
            expected = p.helper;
            break;
        case Download:
            expected = p.downloads + QLatin1Char('/') + name;
            break;
        // The expected name stays empty, which is how "no file" is reported.
        case None:
            break;
        }
        EXPECT_EQ(getUpdateFileName(in), expected) << c.name;
        // The signature lies next to the firmware and differs only in its extension:
        // Harrier_0V00.bin goes with Harrier_0V00.sign. An empty name stays empty, so without a
        // firmware file there is no signature name either.
        QString sign = expected;
        sign.replace(QStringLiteral(".bin"), QStringLiteral(".sign"));
        EXPECT_EQ(getUpdateSignFileName(in), sign) << c.name;
    }

    // No shipped folder: no shipped file is formed; no download folder: no file at all.
    UpdateFileInputs in;
    in.deviceType = kDevPlover;
    in.startFile = {{QStringLiteral("UpdateMode"), 3}};
    EXPECT_EQ(getUpdateFileName(in), QString());
    // The map is replaced as a whole, so the UpdateMode of 3 set above no longer applies.
    in.startFile = {{QStringLiteral("FirmVer"), QStringLiteral("0M00")},
                    {QStringLiteral("FirmPath"), server.arg(QStringLiteral("Plover_0M00_JP.bin"))}};
    EXPECT_EQ(getUpdateFileName(in), QString());
    EXPECT_EQ(getUpdateSignFileName(in), QString());
}

// The defaults are 1200 for the update and 60 for the download, and each setting is read from its
// own key.
TEST(FirmFiles, TimeOutSettings) {
    EXPECT_EQ(getTimeOutValue({}), 1200);
    EXPECT_EQ(getTimeOutValueForDownload({}), 60);
    const QVariantMap info = {{QStringLiteral("TimeOut"), 300}, {QStringLiteral("DownloadTimeOut"), 15}};
    EXPECT_EQ(getTimeOutValue(info), 300);
    EXPECT_EQ(getTimeOutValueForDownload(info), 15);
    // Text that is not a number and a value of 0 both count as not set, so the defaults return.
    const QVariantMap odd = {{QStringLiteral("TimeOut"), QStringLiteral("soon")},
                             {QStringLiteral("DownloadTimeOut"), 0}};
    EXPECT_EQ(getTimeOutValue(odd), 1200);
    EXPECT_EQ(getTimeOutValueForDownload(odd), 60);
}

// Names match whatever their letter case, and 0 means that no model was found. Osprey is not found
// by name, although kDevOsprey is used for its files above.
TEST(FirmFiles, ModelNames) {
    EXPECT_EQ(getDeviceTypeWithProductName(QStringLiteral("plover")), kDevPlover);
    EXPECT_EQ(getDeviceTypeWithProductName(QStringLiteral("ROBIN-1")), kDevRobin);
    EXPECT_EQ(getDeviceTypeWithProductName(QStringLiteral("Osprey")), 0);
}
