/*
 * Shows which package is downloading and, in a second window, which one is installing.
 * setDownloadInfo stores the groups and rewinds the counters, and initView must follow it to build
 * the rows and totals. Then updateDownloadStatus reports progress inside the current group, and
 * updateDownloadInfo finishes it and moves on; both take the overall percentage from
 * _numDownloadedSize, the bytes of finished groups, against _numTotalSize. Cancel and the close
 * box post a notification and leave the window open; it closes itself after the last group.
 */
#include "RKXDownloadWndController.h"

#include "RKXGlobalData.h"
#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace {

QString text(const char* key) {
    return RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QString::fromLatin1(key));
}

// A format of the table with its "%@" markers filled in order by `values` (arguments, never formats).
QString filled(const char* key, const QStringList& values) {
    QString out = text(key);
    qsizetype from = 0;
    for (const QString& v : values) {
        const qsizetype at = out.indexOf(QLatin1String("%@"), from);
        if (at < 0) break;
        out.replace(at, 2, v);
        // Searching resumes behind the inserted value, so a marker inside a title is not filled.
        // "%@ of %@" with "a%@" and "b" goes to "a%@ of %@", the search restarts at 3, and the
        // result is "a%@ of b".
        from = at + v.size();
    }
    return out;
}

// Caps the size shown to the user; percentages use the uncapped _numTotalSize.
constexpr qint64 kMaxShownSize = 99999900000LL;

} // namespace

RKXDownloadWndController::RKXDownloadWndController(QWidget* parent)
    : QWidget(parent), _tableDownloadInfo(new QListWidget(this)), _progressIndicator(new QProgressBar(this)),
      _txtDownloadStatus(new QLabel(this)), _btnCancel(new QPushButton(text("ALERT_CANCEL_BUTTON"), this)) {
    setObjectName(QStringLiteral("RKXDownloadWnd"));
    setWindowTitle(text("ALERT_TITLE"));
    _tableDownloadInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    _progressIndicator->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_tableDownloadInfo);
    layout->addWidget(_txtDownloadStatus);
    layout->addWidget(_progressIndicator);
    layout->addWidget(_btnCancel, 0, Qt::AlignRight);
    resize(480, 300);
    connect(_btnCancel, &QPushButton::clicked, this, &RKXDownloadWndController::doCancel);
}

// The groups are shared with the caller, so the status that setRow writes is visible there too.
void RKXDownloadWndController::setDownloadInfo(const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups) {
    _downloadInfo = groups;
    _numDownloadIndex = 0;
    _numDownloadedSize = 0;
}

// A row number is also an index into _downloadInfo, but the bounds check looks at the list widget.
// The two agree once initView has run for the current groups.
void RKXDownloadWndController::setRow(int row, const char* statusKey, bool current) {
    if (row < 0 || row >= _tableDownloadInfo->count()) return;
    RKXDownloadInfo& group = *_downloadInfo[size_t(row)];
    group.status = filled(statusKey, {group.title});
    QListWidgetItem* item = _tableDownloadInfo->item(row);
    item->setText(group.status);
    QFont font = item->font();
    font.setBold(current);
    item->setFont(font);
}

void RKXDownloadWndController::setSummary(qint64 percent) {
    const bool arabic = RKXGlobalData::localLanguage() == u"ar";
    auto number = [&](qint64 n) {
        return arabic ? RKXCommon::getArNumberString(int(n)) : QString::number(n);
    };
    // Markers are filled by position, so a translated format must keep the order count, size,
    // percentage.
    _txtDownloadStatus->setText(
        filled("DOWNLOAD_STATUS", {number(_numDownloadCount), _strTotalSize, number(percent)}));
}

void RKXDownloadWndController::initView() {
    _numDownloadCount = 0;
    _numTotalSize = 0;
    qint64 shown = 0;
    _tableDownloadInfo->clear();
    for (const auto& group : _downloadInfo) {
        // A group with two or more entries counts each of them, any other group counts as one:
        // groups with 0, 1 and 3 entries give 1 + 1 + 3 = 5.
        _numDownloadCount += group->moreThanOneArrary.size() >= 2 ? int(group->moreThanOneArrary.size()) : 1;
        _numTotalSize += group->numActualSize;
        // Clamped after every addition, so the running sum stays at or below the cap however many
        // groups follow.
        shown = std::min(kMaxShownSize, shown + group->numSize);
        _tableDownloadInfo->addItem(filled("DOWNLOAD", {group->title}));
    }
    _strTotalSize = RKXGlobalData::localLanguage() == u"ar"
                        ? RKXCommon::getMBFileSizeForAr(shown, 0, kMaxShownSize)
                        : RKXCommon::getMBFileSize(shown, 0, kMaxShownSize);
    setRow(0, "DOWNLOADING", true);
    _tableDownloadInfo->setCurrentRow(0);
    setSummary(0);
    _progressIndicator->setValue(0);
}

void RKXDownloadWndController::updateDownloadStatus(const QVariantMap& progress) {
    _progressIndicator->setValue(int(progress.value(QStringLiteral("progressBarPrecent")).toDouble()));
    const qint64 downloaded = progress.value(QStringLiteral("downloadedLength")).toLongLong();
    // Multiplying before dividing keeps the integer division from dropping the fraction too early.
    // With groups of 300 and 100 bytes, the first done and 50 bytes of the second in, this is (50
    // + 300) * 100 / 400 = 87. A zero total shows 0.
    setSummary(_numTotalSize > 0 ? (downloaded + _numDownloadedSize) * 100 / _numTotalSize : 0);
}

void RKXDownloadWndController::updateDownloadInfo() {
    // A further call after the last group does nothing.
    if (_numDownloadIndex >= int(_downloadInfo.size())) return;
    setRow(_numDownloadIndex, "DOWNLOAD_FINISH", false);
    // Adds the group's declared size, not the last reported length, so after the last group the
    // sum equals _numTotalSize and the summary reads 100. It must run before the index moves on.
    _numDownloadedSize += _downloadInfo[size_t(_numDownloadIndex)]->numActualSize;
    _progressIndicator->setValue(100);
    setSummary(_numTotalSize > 0 ? _numDownloadedSize * 100 / _numTotalSize : 0);
    ++_numDownloadIndex;
    if (_numDownloadIndex < int(_downloadInfo.size())) {
        setRow(_numDownloadIndex, "DOWNLOADING", true);
        _tableDownloadInfo->setCurrentRow(_numDownloadIndex);
        _tableDownloadInfo->scrollToItem(_tableDownloadInfo->item(_numDownloadIndex));
    } else {
        // Set before close(), or closeEvent would refuse and post a cancel instead.
        closing_ = true;
        close();
    }
}

void RKXDownloadWndController::doCancel() {
    std::lock_guard lock(RKXGlobalData::messageLock());
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("downloadCancel"));
}

void RKXDownloadWndController::closeEvent(QCloseEvent* event) {
    if (closing_) {
        // The permission covers one close; if the window is shown again, its close box asks as
        // before.
        closing_ = false;
        event->accept();
        return;
    }
    event->ignore();
    doCancel();
}

QStringList RKXDownloadWndController::rowTexts() const {
    QStringList rows;
    for (int i = 0; i < _tableDownloadInfo->count(); ++i)
        rows << _tableDownloadInfo->item(i)->text();
    return rows;
}

QString RKXDownloadWndController::summaryText() const {
    return _txtDownloadStatus->text();
}

int RKXDownloadWndController::barValue() const {
    return _progressIndicator->value();
}

RKXInstallingWndController::RKXInstallingWndController(QWidget* parent)
    : QWidget(parent), _txtInstallStatus(new QLabel(this)), _progressIndicator(new QProgressBar(this)) {
    setObjectName(QStringLiteral("RKXInstallingWnd"));
    setWindowTitle(text("ALERT_TITLE"));
    // Minimum and maximum both 0 make QProgressBar show a busy indicator instead of a percentage.
    _progressIndicator->setRange(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_txtInstallStatus);
    layout->addWidget(_progressIndicator);
    resize(420, 110);
}

void RKXInstallingWndController::setInstallInfo(const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups) {
    _installInfo = groups;
    _numInstallIndex = 0;
}

void RKXInstallingWndController::initView() {
    updateInstallStatus(_numInstallIndex);
}

void RKXInstallingWndController::updateInstallStatus(int index) {
    // An index outside the list leaves the previous text and index as they were.
    if (index < 0 || index >= int(_installInfo.size())) return;
    _numInstallIndex = index;
    _txtInstallStatus->setText(filled("INSTALL_STATUS", {_installInfo[size_t(index)]->title}));
}

QString RKXInstallingWndController::statusText() const {
    return _txtInstallStatus->text();
}

void RKXInstallingWndController::closeEvent(QCloseEvent* event) {
    // The state is read when the close arrives, so the installing flag must be cleared before the
    // window can be closed.
    if (RKXGlobalData::isInstalling())
        event->ignore();
    else
        event->accept();
}
