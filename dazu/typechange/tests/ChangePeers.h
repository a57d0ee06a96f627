#pragma once

// What a whole change talks to in tests: the client's connection to the private bus, the
// image-processing server the change launches, played by the scripted bus peer (it records what it
// receives, answers the finish message with the end reports given and leaves), and a PDF as the
// suite's scanning software writes it (its creator names the suite).

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/typechange/QVHContentTypeChangeImagePro.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qv::dazu::testing {

inline const QByteArray kSuitePdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                    "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                                    "4 0 obj<</Creator(Quvindra Zove)>>endobj\n"
                                    "trailer<</Root 1 0 R/Info 4 0 R/Size 5>>\n%%EOF\n";

// Connects the client and makes the image step check its server often.
inline void connectForChange() {
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    ProcessController::setCheckIntervalMsForTest(50);
}

// Registers the server's program for the next launches; its record file goes to `record`, its files
// are named after `tag` in the home folder. Extra script rules come before the answer.
inline void registerImageServer(const QVariantList& endInfos, const QStringList& rules, const QString& tag,
                                const QString& record) {
    QVariantList messages;
    for (const QVariant& e : endInfos)
        messages << QVariantMap{{"EventClass", "smec"},
                                {"EventID", "spsf"},
                                {"spck", QVariantMap{{"QVBUSPEER_ARCHIVE", "NSDictionary"}, {"DICT", e}}}};
    const QString replies = QDir::home().filePath(QString("replies-%1.plist").arg(tag));
    qv::plist::writePlist(replies, messages, qv::plist::Format::Xml);
    QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_IMGPROCESS_DAZU), "--alias",
                     "QVXPC_PROCESS_DAZU=" + qv::testing::selfProcessName()};
    if (!record.isEmpty()) args << "--record" << record;
    for (const QString& r : rules)
        args << "--on" << r;
    args << "--on"
         << "*[EventID=smei] sendfile QVXPC_PROCESS_DAZU " + replies << "--on"
         << "*[EventID=smei] exit";
    qv::launch::Registry::shared().setProgram(
        {kImageProcessBundleId, qv::testing::busPeerAs("QvhImgMonitor"), args, QString()});
}

} // namespace qv::dazu::testing
