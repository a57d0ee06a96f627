// The table from a result code to the message, button and help the user sees.
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltCom.h"

#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

namespace {

class ResultMessages : public ::testing::Test {
protected:
    void SetUp() override { QueltAppContext::reset(); }
    void TearDown() override { QueltAppContext::reset(); }
    static void useScanner(const QString& name) {
        QueltAppContext::setUsbDeviceNameSource([name] { return name; });
    }
    struct Shown {
        QString message, button, help;
    };
    static Shown shown(int64_t code) {
        Shown s;
        QueltCom::setErrMsg(code, &s.message, &s.button, &s.help);
        return s;
    }
};

TEST_F(ResultMessages, KeysAndHelpByCodeAndModel) {
    struct Case {
        int64_t code;
        const char* scanner; // null: none chosen
        const char* message;
        const char* help; // null: no help topic
    } cases[] = {
        {-1, nullptr, "00001-137", "WST_MSG_E0327"},
        {1, nullptr, "00001-029", "WST_MSG_E0104"},
        {131, nullptr, "00001-029", "WST_MSG_E0104"},
        {7, "Quvindra Falcon", "05454-105", "WST_MSG_E0207"},
        {7, "Quvindra Raven", "00001-041", "WST_MSG_E0207"},
        {9, nullptr, "00001-017", "WST_MSG_E0100"},
        {8451, nullptr, "00001-040", "WST_MSG_E0204"},
        {97, nullptr, "00001-003", "WST_MSG_E0101"},
        {110, nullptr, "05461-001", nullptr},
        {134, nullptr, "00001-027", "WST_MSG_E0102"},
        {4100, nullptr, "00001-060", "WST_MSG_E0126"},
        {4357, nullptr, "00007-008", "WST_MSG_E0143"},
        {8193, "Quvindra Harrier", "05454-110-1", nullptr},
        {8193, "Quvindra Falcon", "05454-110", nullptr},
        {8448, "Quvindra Harrier", "05454-098", nullptr},
        {8448, nullptr, "05454-096", nullptr},
        {8452, nullptr, "00001-152", nullptr},
        {0x10002, nullptr, "00001-145", "WST_MSG_E0159"},
        {0x30005, nullptr, "00001-145", "WST_MSG_E0159"},
    };
    for (const Case& c : cases) {
        useScanner(c.scanner ? QString(c.scanner) : QString());
        const Shown s = shown(c.code);
        EXPECT_EQ(s.message, c.message) << c.code;
        EXPECT_EQ(s.button, "00002-001") << c.code;
        if (c.help)
            EXPECT_EQ(s.help, c.help) << c.code;
        else
            EXPECT_TRUE(s.help.isEmpty()) << c.code;
    }
}

TEST_F(ResultMessages, CodesShownInTheTextDecimalOrHexadecimal) {
    struct Case {
        int64_t code;
        const char* key;
        const char* shownCode;
        const char* help;
    } cases[] = {
        {91, "00001-101", "91", "WST_MSG_E0154"},          {0, "00001-101", "0", "WST_MSG_E0154"},
        {0x30006, "00001-101", "196614", "WST_MSG_E0154"}, {-7, "00001-101", "-7", "WST_MSG_E0154"},
        {100, "00001-011", "100", "WST_MSG_E0145"},        {255, "00001-011", "255", "WST_MSG_E0145"},
        {65537, "00001-011", "0x10001", "WST_MSG_E0145"},  {0x30007, "00001-011", "0x30007", "WST_MSG_E0145"},
    };
    for (const Case& c : cases) {
        const Shown s = shown(c.code);
        const QString text = qv::strings::localizedString(c.key);
        ASSERT_TRUE(text.contains("%1")) << c.key << " has no place for the code";
        EXPECT_EQ(s.message, text.arg(c.shownCode)) << c.code;
        EXPECT_TRUE(s.message.contains(QString("(error %1)").arg(c.shownCode))) << s.message.toStdString();
        EXPECT_EQ(s.button, "00002-001");
        EXPECT_EQ(s.help, c.help) << c.code;
    }
}

TEST_F(ResultMessages, DirectConnectionWordingReplacesOnlyItsThreeCodes) {
    struct Case {
        int64_t code;
        const char *message, *help;
    } cases[] = {
        {4352, "00001-123", "WST_MSG_E0156"},
        {4353, "00001-122", "WST_MSG_E0155"},
        {4355, "00001-124", "WST_MSG_E0157"},
    };
    for (const Case& c : cases) {
        Shown s = shown(c.code);
        QueltCom::setDCErrMsg(c.code, &s.message, &s.button, &s.help);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.button, "00002-001");
        EXPECT_EQ(s.help, c.help);
    }
    for (int64_t code : {4354, 9, 0}) {
        const Shown before = shown(code);
        Shown s = before;
        QueltCom::setDCErrMsg(code, &s.message, &s.button, &s.help);
        EXPECT_EQ(s.message, before.message) << code;
        EXPECT_EQ(s.help, before.help) << code;
    }
}

} // namespace
