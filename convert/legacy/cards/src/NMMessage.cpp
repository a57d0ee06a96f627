#include "convert/legacy/cards/NMMessage.h"

#include "convert/legacy/cards/NMCommon.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <optional>
#include <semaphore>
#include <thread>

namespace qv::convert::cards {

namespace {

const QString kTitle = QStringLiteral("Nomiro");

enum class Variant { Box, SheetOrBox, AlertSheet };

QString fill(QString format, const QStringList& arguments) {
    for (const QString& a : arguments)
        format = format.arg(a);
    return format;
}

QString buttonTitle(const char* key) {
    return NMgetLocalString(QString::fromLatin1(key)).value_or(QString::fromLatin1(key));
}

// The title of a button that is the same in every variant and place; nothing for the others.
std::optional<QString> fixedTitle(int code) {
    switch (code) {
    case NMButtonOK:
        return buttonTitle("IDS_BUTTON_MSG_OK");
    case NMButtonCancel:
        return buttonTitle("IDS_BUTTON_MSG_CANCEL");
    case NMButtonYes:
        return buttonTitle("IDS_BUTTON_MSG_YES");
    case NMButtonNo:
        return buttonTitle("IDS_BUTTON_MSG_NO");
    default:
        return std::nullopt;
    }
}

// The default button's title of each variant, by code.
QString defaultTitle(int code, Variant variant) {
    if (const auto fixed = fixedTitle(code)) return *fixed;
    switch (code) {
    case NMButtonRetry:
        return buttonTitle(variant == Variant::AlertSheet ? "IDS_BUTTON_MSG_OK" : "IDS_BUTTON_MSG_RETRY");
    case NMButtonRead:
        return buttonTitle(variant == Variant::Box ? "IDS_BUTTON_MSG_READ" : "IDS_BUTTON_MSG_OK");
    case NMButtonContinue:
        return buttonTitle(variant == Variant::Box ? "IDS_BUTTON_MSG_CONTINUE" : "IDS_BUTTON_MSG_OK");
    default:
        return buttonTitle("IDS_BUTTON_MSG_OK");
    }
}

QString alternateTitle(int code, Variant variant) {
    if (const auto fixed = fixedTitle(code)) return *fixed;
    switch (code) {
    case NMButtonRetry:
        return buttonTitle(variant == Variant::AlertSheet ? "IDS_BUTTON_MSG_CANCEL" : "IDS_BUTTON_MSG_RETRY");
    default:
        return buttonTitle("IDS_BUTTON_MSG_CANCEL");
    }
}

qv::appkit::Alert makeAlert(const QString& key, const QString& text, QStringList buttons, int style) {
    qv::appkit::Alert alert;
    alert.key = key;
    alert.title = kTitle;
    alert.message = text;
    alert.buttons = std::move(buttons);
    alert.style = style;
    return alert;
}

// The sheet of a visible window run until it ends: the pressed button's index.
int runSheet(QWidget* window, const qv::appkit::Alert& alert) {
    int pressed = -1;
    bool ended = false;
    QEventLoop loop;
    qv::appkit::AlertPresenter::current().showSheet(window, alert, [&](int button) {
        pressed = button;
        ended = true;
        loop.quit();
    });
    if (!ended) loop.exec();
    return pressed;
}

// The box's result of a button index: the first 1, the second 0, the third -1.
int boxResult(int index) {
    return index == 0 ? 1 : index == 1 ? 0 : -1;
}

QString errorKey(int errorId) {
    return QString::asprintf("IDS_MSG_ERR_%04d", errorId);
}

bool showsSheet(QWidget* window) {
    return window && window->isVisible();
}

} // namespace

QString NMMessage::errorText(int errorId, const QStringList& arguments) {
    const QString undefined = QString::asprintf("Undefined Err:%4d", errorId);
    if (errorId < 1 || errorId > 999) return undefined;
    const auto text = NMgetLocalString(errorKey(errorId));
    if (!text) return QStringLiteral("No Resource");
    if (text->isEmpty()) return undefined;
    return fill(*text, arguments);
}

int NMMessage::ShowNMErrorMessage(int errorId, const QStringList& arguments) {
    const auto alert = makeAlert(errorKey(errorId), errorText(errorId, arguments),
                                 {defaultTitle(NMButtonOK, Variant::Box)}, 2);
    qv::appkit::AlertPresenter::current().runModal(alert);
    return 1;
}

int NMMessage::ShowNMErrorMessageBySheet(QWidget* window, int errorId, const QStringList& arguments) {
    if (!showsSheet(window)) return ShowNMErrorMessage(errorId, arguments);
    const auto alert = makeAlert(errorKey(errorId), errorText(errorId, arguments),
                                 {defaultTitle(NMButtonOK, Variant::SheetOrBox)}, 2);
    return boxResult(runSheet(window, alert));
}

void NMMessage::ShowNMErrorMessageAlertSheet(QWidget* window, std::function<void(int)> didEnd, int errorId,
                                             const QStringList& arguments) {
    const auto alert = makeAlert(errorKey(errorId), errorText(errorId, arguments),
                                 {defaultTitle(NMButtonOK, Variant::AlertSheet)}, 2);
    qv::appkit::AlertPresenter::current().showSheet(window, alert, [didEnd](int button) {
        if (didEnd) didEnd(boxResult(button));
    });
}

int NMMessage::ShowNMInfoMessage(const QString& key, int defaultButton, int alternateButton,
                                 const QString& otherButton, const QStringList& arguments) {
    const auto text = NMgetLocalString(key);
    if (!text || text->isEmpty()) return ShowNMErrorMessage(14);
    QStringList buttons{defaultTitle(defaultButton, Variant::Box),
                        alternateTitle(alternateButton, Variant::Box)};
    if (!otherButton.isEmpty()) buttons << otherButton;
    return boxResult(
        qv::appkit::AlertPresenter::current().runModal(makeAlert(key, fill(*text, arguments), buttons, 1)));
}

int NMMessage::ShowNMInfoMessageBySheet(QWidget* window, const QString& key, int defaultButton,
                                        int alternateButton, const QString& otherButton,
                                        const QStringList& arguments) {
    if (!showsSheet(window))
        return ShowNMInfoMessage(key, defaultButton, alternateButton, otherButton, arguments);
    const auto text = NMgetLocalString(key);
    if (!text || text->isEmpty()) return ShowNMErrorMessageBySheet(window, 14);
    const auto alert = makeAlert(key, fill(*text, arguments),
                                 {defaultTitle(defaultButton, Variant::SheetOrBox),
                                  alternateTitle(alternateButton, Variant::SheetOrBox)},
                                 1);
    return boxResult(runSheet(window, alert));
}

int NMMessage::ShowNMInfoMessageAlertSheet(QWidget* window, std::function<void(int)> didEnd,
                                           const QString& key, int defaultButton, int alternateButton,
                                           const QString& /*otherButton*/, const QStringList& arguments) {
    const auto text = NMgetLocalString(key);
    if (!text || text->isEmpty()) {
        ShowNMErrorMessage(14);
        return -50;
    }
    const auto alert = makeAlert(key, fill(*text, arguments),
                                 {defaultTitle(defaultButton, Variant::AlertSheet),
                                  alternateTitle(alternateButton, Variant::AlertSheet)},
                                 1);
    qv::appkit::AlertPresenter::current().showSheet(window, alert, [didEnd](int button) {
        if (didEnd) didEnd(boxResult(button));
    });
    return 0;
}

int NMMessage::alertDidEnd(int returnCode) {
    if (returnCode == 1000) return 1;
    if (returnCode == 1001) return 0;
    return returnCode;
}

bool NMChecker::isBlank(const QString& text) {
    const QSet<QChar>& blank = blankAndNewLineCharacters();
    for (const QChar c : text)
        if (!blank.contains(c)) return false;
    return true;
}

bool NMChecker::isPathExists(const QString& path, int kind) {
    if (kind < 0 || kind > 2 || isBlank(path)) return false;
    const QFileInfo info(path);
    if (!info.exists()) return false;
    if (kind == 1) return !info.isDir();
    if (kind == 2) return info.isDir();
    return true;
}

bool NMChecker::isNomiroVersionAbove(const std::optional<QString>& version) {
    if (!version) return false;
    const QVariant own = bundleSettings().value(QStringLiteral("NM CFBundleShortVersionString"));
    if (own.typeId() != QMetaType::QString) return true;
    const QStringList given = version->split('.'), bundle = own.toString().split('.');
    if (given.size() != 3 || bundle.size() != 3) return true;
    for (int i = 0; i < 3; ++i)
        if (given[i].toInt() < bundle[i].toInt()) return false;
    return true;
}

bool NMChecker::isValidPathLength(const QString& path, int limit) {
    if (isBlank(path)) return true;
    return QFile::encodeName(path).size() <= limit;
}

bool NMChecker::isMacOSXVersionAbove(int encodedVersion) {
    return NMgetSystemVersion() >= encodedVersion;
}

bool NMChecker::makeDirectoryIfNotExists(const QString& path) {
    if (isBlank(path)) return false;
    if (QFileInfo(path).isDir()) return true;
    QString prefix = path.startsWith('/') ? QStringLiteral("/") : QString();
    for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
        prefix += part;
        if (!QFileInfo(prefix).isDir() && !QDir().mkdir(prefix)) return false;
        prefix += '/';
    }
    return true;
}

void NMRunOnMainAndWait(std::function<void()> work) {
    if (qv::isMainThread()) {
        work();
        return;
    }
    // Released when the work has run, or when the main queue drops it.
    auto done = std::make_shared<std::binary_semaphore>(0);
    struct Release {
        std::shared_ptr<std::binary_semaphore> done;
        ~Release() { done->release(); }
    };
    // Made in place: a temporary Release would signal as it is destroyed.
    std::shared_ptr<Release> release(new Release{done});
    if (!qv::mainQueueAsync([work = std::move(work), release]() mutable {
            work();
            release.reset();
        }))
        return;
    release.reset();
    done->acquire();
}

NMProgressWindowController* NMProgressWindowController::sharedController() {
    if (!qv::isMainThread()) {
        NMProgressWindowController* found = nullptr;
        NMRunOnMainAndWait([&found] { found = sharedController(); });
        return found;
    }
    static QPointer<NMProgressWindowController> shared;
    if (!shared) shared = new NMProgressWindowController;
    return shared;
}

bool NMProgressWindowController::isArabicLanguage() {
    const QStringList languages = QLocale().uiLanguages();
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("ar"));
}

NMProgressWindowController::NMProgressWindowController() {
    setObjectName(QStringLiteral("NMProgressWindow"));
    setWindowTitle(kTitle);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    _tfdProgressMessage = new QLabel(this);
    _tfdProgressMessage->setObjectName(QStringLiteral("_tfdProgressMessage"));
    _pgiProgressBar = new QProgressBar(this);
    _pgiProgressBar->setObjectName(QStringLiteral("_pgiProgressBar"));
    _pgiProgressBar->setTextVisible(false);
    _tfdProgressHint = new QLabel(this);
    _tfdProgressHint->setObjectName(QStringLiteral("_tfdProgressHint"));
    _btnCancel = new QPushButton(buttonTitle("IDS_BUTTON_MSG_CANCEL"), this);
    _btnCancel->setObjectName(QStringLiteral("_btnCancel"));
    layout->addWidget(_tfdProgressMessage);
    layout->addWidget(_pgiProgressBar);
    auto* row = new QHBoxLayout;
    row->addWidget(_tfdProgressHint);
    row->addStretch();
    row->addWidget(_btnCancel);
    layout->addLayout(row);
    connect(_btnCancel, &QPushButton::clicked, this, [this] { doCancelOperation(); });
    initWindowStatus();
}

void NMProgressWindowController::initWindowStatus() {
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    _tfdProgressHint->setText(QString());
    _pgiProgressBar->setRange(0, 100);
    _pgiProgressBar->setValue(0);
    _tfdProgressMessage->setText(QString());
    _btnCancel->setEnabled(false);
    _btnCancel->setToolTip(
        NMgetLocalString(QStringLiteral("IDS_TOOLTIP_CancelOperationButton")).value_or(QString()));
    _btnCancel->setFocus();
}

bool NMProgressWindowController::startModalIndicatorForWindow(QWidget* parent,
                                                              std::function<void()> operation,
                                                              std::function<void(bool)> didCancel) {
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    initWindowStatus();
    m_didCancel = std::move(didCancel);
    m_isConfirmCancelOperation = false;
    const bool sheet = parent && parent->isVisible();
    setParent(sheet ? parent : nullptr, Qt::Dialog);
    setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    std::thread worker(std::move(operation));
    exec();
    worker.join();
    close();
    m_didCancel = nullptr;
    m_isConfirmCancelOperation = false;
    return true;
}

bool NMProgressWindowController::endModalIndicator() {
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    done(QDialog::Rejected);
    return false;
}

void NMProgressWindowController::startIndicator(const QVariantMap& info) {
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    _tfdProgressHint->setText(QString());
    const QVariant message = info.value(kNMProgressMessage);
    _tfdProgressMessage->setText(message.typeId() == QMetaType::QString ? message.toString() : QString());
    const QVariant determinate = info.value(kNMProgressIndicatorIsDeterminate);
    if (determinate.typeId() == QMetaType::Bool && determinate.toBool()) {
        _pgiProgressBar->setRange(0, 100);
        _pgiProgressBar->setValue(0);
    } else {
        _pgiProgressBar->setRange(0, 0); // indeterminate and animated
    }
    _btnCancel->setEnabled(true);
}

void NMProgressWindowController::stopIndicator(const QVariantMap& info) {
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    const QVariant message = info.value(kNMProgressMessage);
    _tfdProgressMessage->setText(message.typeId() == QMetaType::QString ? message.toString() : QString());
    if (_pgiProgressBar->maximum() == 0) _pgiProgressBar->setRange(0, 100);
    _btnCancel->setEnabled(false);
}

void NMProgressWindowController::refreshProgress(const QVariantMap& info) {
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    auto count = [&](const char* key) -> double {
        const QVariant v = info.value(key);
        const int id = v.typeId();
        const bool number = id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
                            id == QMetaType::ULongLong || id == QMetaType::Double;
        return number && v.toDouble() >= 0 ? v.toDouble() : 0.0;
    };
    const double max = count(kNMProgressMaxCount), done = count(kNMProgressFinishedCount);
    const double fraction = max > 0 ? done / max : 0.0;
    const double percent = max > 0 ? 100.0 * fraction : 0.0;
    const unsigned p = unsigned(percent);
    if (isArabicLanguage()) {
        const QString formatted = QLocale().toString(fraction * 100.0, 'f', 0) + QLocale().percent();
        _tfdProgressHint->setText(formatted.isEmpty() ? QString::asprintf("%u%%", p) : formatted);
    } else {
        const auto format = NMgetLocalString(QStringLiteral("IDS_MSG_ProgressHint"));
        _tfdProgressHint->setText(format ? format->arg(p) : QString::asprintf("%u%%", p));
    }
    if (_pgiProgressBar->maximum() == 0) _pgiProgressBar->setRange(0, 100);
    _pgiProgressBar->setValue(int(percent));
    const QVariant message = info.value(kNMProgressMessage);
    _tfdProgressMessage->setText(message.typeId() == QMetaType::QString ? message.toString() : QString());
}

void NMProgressWindowController::doCancelOperation() {
    _btnCancel->setEnabled(false);
    m_isConfirmCancelOperation = true;
}

void NMProgressWindowController::checkIsNeedToConfirmCancelOperation() {
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (!m_isConfirmCancelOperation) return;
    m_isConfirmCancelOperation = false;
    const int answer = NMMessage::ShowNMInfoMessage(QStringLiteral("IDS_MSG_ConfirmCancelOperation"),
                                                    NMButtonYes, NMButtonNo, {});
    bool stop = false;
    if (answer == 1) {
        m_isUserCancel = true;
        stop = true;
    } else {
        _btnCancel->setEnabled(true);
        _btnCancel->setFocus();
    }
    if (m_didCancel) m_didCancel(stop);
}

void NMProgressWindowController::setCancelOperationEnable(bool enable) {
    _btnCancel->setVisible(enable);
}

} // namespace qv::convert::cards
