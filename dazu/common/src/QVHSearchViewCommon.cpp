/*
 * Keeps the search history in one property list file, read whole and written whole. Callers that
 * change it often go through the writer class, which holds the newest map and saves it once its
 * timer runs out. Destroying the writer saves whatever is still waiting.
 */
#include "dazu/common/QVHSearchViewCommon.h"

#include "dazu/common/CLCommon.h"

#include "QVDispatch/Assert.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv::dazu {

QString getSearchHistoryFolderPath() {
    return getQuvindraDazuFolderPath() + QStringLiteral("/SearchHistory");
}

QString getSearchHistoryFilePath() {
    return getSearchHistoryFolderPath() + QStringLiteral("/history.plist");
}

namespace {
QVariantMap defaultHistory() {
    QVariantMap history;
    // Each kind gets an empty list here; a map read from the file is returned as it is, without
    // filling in kinds it lacks.
    for (const char* kind : kSearchHistoryKinds)
        history.insert(QLatin1String(kind), QVariantList());
    return history;
}
} // namespace

QVariantMap getSearchHistoryFromLocalFile() {
    // The history is read by its own name: another property list in the folder never stands in for it.
    QFile file(getSearchHistoryFilePath());
    if (!file.open(QIODevice::ReadOnly)) return defaultHistory();
    const QVariant root = qv::plist::fromPlistData(file.readAll());
    if (root.typeId() != QMetaType::QVariantMap) return defaultHistory();
    return root.toMap();
}

void upDateSearchHistoryToLocalFile(const QVariantMap& dic) {
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(dic, qv::plist::Format::Xml, &ok);
    if (!ok) return;
    const QString folder = getSearchHistoryFolderPath();
    // mkdir() makes the last level only, so the parent folder has to exist.
    if (!QFileInfo(folder).isDir()) QDir().mkdir(folder);
    // The old file is replaced only at commit(), so a failed write leaves it whole.
    QSaveFile file(getSearchHistoryFilePath());
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(data);
    file.commit();
}

QVHSearchHistoryWriter::QVHSearchHistoryWriter(int delayMs) {
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { flush(); });
}

QVHSearchHistoryWriter::~QVHSearchHistoryWriter() {
    flush();
}

void QVHSearchHistoryWriter::schedule(const QVariantMap& dic) {
    QV_ASSERT_GUI_THREAD();
    pending_ = dic;
    // Starting again restarts the delay: several calls within it lead to one write, of the last
    // map.
    timer_.start();
}

void QVHSearchHistoryWriter::flush() {
    timer_.stop();
    if (!pending_) return;
    const QVariantMap dic = std::move(*pending_);
    // A moved-from optional still counts as filled, so it is emptied by hand; otherwise the next
    // flush would write again.
    pending_.reset();
    upDateSearchHistoryToLocalFile(dic);
}

} // namespace qv::dazu
