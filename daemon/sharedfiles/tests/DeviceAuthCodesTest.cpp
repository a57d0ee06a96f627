// The device authentication codes: two programs storing codes at once lose none, the file is the
// owner's only, a removal touches only its own code, and a file that holds no dictionary is kept
// aside rather than overwritten.
#include "DeviceAuthCodes.h"

#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

using namespace qv::config;

namespace {

class DeviceAuthCodes : public ::testing::Test {
protected:
    void SetUp() override {
        path = QVCommonFunc::deviceAuthCodePlistPath();
        ASSERT_FALSE(path.isEmpty());
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
    }
    QString path;
};

TEST_F(DeviceAuthCodes, ConcurrentWritersLoseNoCodeAndTheFileIsTheOwnersOnly) {
    constexpr int kCodes = 30;
    auto writer = [](const char* prefix) {
        for (int i = 0; i < kCodes; ++i)
            ASSERT_TRUE(QVCommonFunc::setDeviceAuthCodeBySerialNo(QString("%1%2").arg(prefix).arg(i),
                                                                  QString("code-%1").arg(i)));
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    const QVariantMap codes = QVCommonFunc::readDeviceAuthCodePlist();
    EXPECT_EQ(codes.size(), 2 * kCodes);
    EXPECT_EQ(QVCommonFunc::getDeviceAuthCodeBySerialNo("B17"), "code-17");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A whole write replaces the list and keeps the file the owner's.
    ASSERT_EQ(QVCommonFunc::writeDeviceAuthCodePlist({{"SN1", "one"}, {"SN2", "two"}}), kCommonFuncSuccess);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QVCommonFunc::deleteDeviceAuthCodeBySerialNo("SN1"), kCommonFuncSuccess);
    EXPECT_EQ(QVCommonFunc::readDeviceAuthCodePlist(), (QVariantMap{{"SN2", "two"}}));
    EXPECT_TRUE(QVCommonFunc::getDeviceAuthCodeBySerialNo(QString()).isEmpty());
    EXPECT_FALSE(QVCommonFunc::setDeviceAuthCodeBySerialNo(QString(), "code"));
}

TEST_F(DeviceAuthCodes, AFileWithoutADictionaryIsKeptAside) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a list");
    f.close();
    EXPECT_TRUE(QVCommonFunc::readDeviceAuthCodePlist().isEmpty());
    ASSERT_TRUE(QVCommonFunc::setDeviceAuthCodeBySerialNo("SN3", "three"));
    EXPECT_EQ(QVCommonFunc::readDeviceAuthCodePlist(), (QVariantMap{{"SN3", "three"}}));
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({"DeviceAuthCode.plist.corrupt-*"}).size(), 1);
}

} // namespace
