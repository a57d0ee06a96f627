#pragma once
// Shared pieces of the notice tests: the application object, the folders of the private home,
// input notices in either property-list format, and waiting for the shared store.

#include "dazu/mainwindow/QVHNoticeActionCreator.h"
#include "dazu/mainwindow/QVHNoticeFile.h"

#include "QVReduxKit/SharedStore.h"
#include "dazu/common/CLCommon.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace notice_test {

inline QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumainwindow_notice_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
inline QApplication* const kApp = app();

inline QString inputFolder() {
    return qv::dazu::getQuvindraDazuFolderPath() + QStringLiteral("/Notice");
}
inline QString noticeFolder() {
    return qv::dazu::getNoticeFolderPath();
}
inline QString ocrFolder() {
    return qv::dazu::getOcrErrorFolderPath();
}

// Removes the three folders (and a file or link standing in their place).
inline void clearFolders() {
    for (const QString& folder : {inputFolder(), noticeFolder(), ocrFolder()}) {
        const QFileInfo info(folder);
        if (info.isSymLink() || info.isFile())
            QFile::remove(folder);
        else
            QDir(folder).removeRecursively();
    }
}

inline QString writeInput(const QString& name, const QVariant& content,
                          qv::plist::Format format = qv::plist::Format::Xml) {
    QDir().mkpath(inputFolder());
    const QString path = inputFolder() + u'/' + name;
    EXPECT_TRUE(qv::plist::writePlist(path, content, format)) << path.toStdString();
    return path;
}

inline void writeRaw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The notice files' base names.
inline QStringList noticeNames() {
    QStringList names;
    for (const QString& name : entries(noticeFolder()))
        if (name.endsWith(QLatin1String(".not"))) names << name.chopped(4);
    return names;
}

inline QStringList typesOf(const qv::dazu::QVHNoticeFileList& notices) {
    QStringList types;
    for (const auto& n : notices)
        types << n->type();
    return types;
}

// A notice file written as the application writes it, with a chosen time.
inline qv::dazu::QVHNoticeFilePtr writtenNotice(qv::dazu::QVHNoticeType type, const QDateTime& time,
                                                const QVariantMap& info = {}) {
    auto notice = qv::dazu::makeNoticeFile(type, info);
    notice->setCreateTime(time);
    QDir().mkpath(noticeFolder());
    EXPECT_TRUE(qv::dazu::writeDataToPath(*notice->filePath(), notice->asDictionary()));
    return notice;
}

inline QDateTime at(int seconds) {
    return QDateTime(QDate(2026, 5, 1), QTime(8, 0), QTimeZone::utc()).addSecs(seconds);
}

inline qv::redux::StorePtr<qv::redux::StateDict> store() {
    return qv::redux::QVStore::shared();
}

// Installs the slice once under "Notices".
inline void installSlice() {
    static const bool installed =
        store()->appendReducers({qv::dazu::QVHNoticeReducer::reducer(QStringLiteral("Notices"))});
    ASSERT_TRUE(installed);
}

// Waits until the store has reduced everything dispatched so far and the GUI thread has run what
// was queued for it.
inline void settle() {
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        kApp, [done] { *done = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return *done; }, 20000));
}

inline qv::dazu::QVHNoticeFileList slice() {
    const auto state = store()->currentState();
    return state ? qv::dazu::noticesOf(state->value(QStringLiteral("Notices")))
                 : qv::dazu::QVHNoticeFileList();
}

inline void dispatch(const qv::redux::ActionPtr& action) {
    ASSERT_TRUE(action);
    store()->dispatch(action);
    settle();
}

// Empties the slice (the store lives as long as the program).
inline void resetSlice() {
    installSlice();
    dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        qv::dazu::rawValue(qv::dazu::QVHNoticeActionType::LoadInitState), QStringLiteral("Notices"),
        QVariant::fromValue(qv::dazu::QVHNoticeFileList())));
}

// What plistutil makes of a file, as XML text.
inline QString plistutilXml(const QString& path) {
    qv::testing::ChildProcess p;
    if (!p.start(QStringLiteral("/usr/bin/plistutil"),
                 {QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("xml")}))
        return {};
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.takeOutput());
}

} // namespace notice_test
