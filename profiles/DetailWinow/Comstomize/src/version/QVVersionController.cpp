/*
 * Builds two windows with version information: one shows the application's version line, the
 * updater, a web page and the open-source notice, the other lists the OCR packages found. Both ask
 * for facts about the installation through the functions in a VersionEnvironment, which
 * defaultVersionEnvironment fills with real lookups and a caller may replace. A window is created
 * at the first call of window(), which then runs windowDidLoad() to fill it. In the version window
 * texts and sizes come before setPosition(), because the layout is computed from them. The
 * sub-version window can also run modally, in a loop that cancelAction() ends.
 */
#include "qv/profiles/QVVersionController.h"

#include "BuildInformation.h"

#include "qv/profiles/FixedNames.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/PaneGeometry.h"
#include "qv/profiles/main/QVProfileMessage.h"

#include "QVLog/QVLog.h"
#include "dazu/common/Routes/NumberHelpers.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/appkit/Appearance.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qv::profiles {

namespace {

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

// The first existing file `relative` below the machine's data folders; empty when there is none.
QString inDataFolders(const QString& relative) {
    // The order of the folders decides: a file in an earlier one hides the same file in a later
    // one.
    for (const std::string& d : qv::paths::dataDirs()) {
        const QString path = QDir(QString::fromStdString(d)).filePath(relative);
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

// The path is relative and ends in a slash, so a file name can be appended and the result handed
// to inDataFolders.
QString softwareFolder() {
    return QString::fromLatin1(qv::kMakerFolderName) + QStringLiteral("/Quvindra/Software/");
}

// The application's picture: the installed "icn_version", else a drawn mark.
QPixmap versionPicture() {
    QPixmap p(56, 56);
    // A new pixmap has undefined content; filling it keeps the corners outside the rounded square
    // transparent.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(51, 136, 204));
    painter.drawRoundedRect(QRectF(2, 2, 52, 52), 12, 12);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(16, 12, 24, 32));
    painter.setBrush(QColor(51, 136, 204));
    // Four text lines at y 17, 23, 29 and 35, all inside the white sheet that spans 12 to 44.
    for (int i = 0; i < 4; ++i)
        painter.drawRect(QRectF(20, 17 + 6 * i, 16, 2));
    return p;
}

// Rounding up keeps a fractional width from clipping the last letter. The height is at least 17,
// so an empty label still has a row's height.
QSize fit(const QWidget* w) {
    const QSizeF s = fittingSize(w);
    return {int(std::ceil(s.width())), std::max(17, int(std::ceil(s.height())))};
}

} // namespace

VersionEnvironment defaultVersionEnvironment() {
    VersionEnvironment e;
    e.bundleInfo = [](const char* key) -> std::optional<QString> {
        const char* value = qstrcmp(key, "CFBundleName") == 0                 ? build::kBundleName
                            : qstrcmp(key, "CFBundleShortVersionString") == 0 ? build::kShortVersion
                            : qstrcmp(key, "CFBundleVersion") == 0            ? build::kBundleVersion
                            : qstrcmp(key, "NSHumanReadableCopyright") == 0   ? build::kCopyright
                                                                              : "";
        if (!*value) return std::nullopt;
        return QString::fromUtf8(value);
    };
    // The custom installation's options set no supplement here.
    e.versionSupplement = [] { return QString(); };
    e.firstPreferredLanguage = [] { return qv::appkit::firstPreferredLanguage(); };
    e.onlineUpdaterExecutable = [] {
        const auto program =
            qv::launch::Registry::shared().program(QLatin1String(QVProfileMessage::kOnlineUpdaterBundleID));
        // The updater counts as present when it is registered and its file can be executed;
        // otherwise the path is empty.
        return program && QFileInfo(program->executable).isExecutable() ? program->executable : QString();
    };
    e.onlineUpdaterVersionFile = [] {
        return inDataFolders(softwareFolder() + onlineUpdateVersionPlistName());
    };
    e.libraryFolder = [] {
        // A folder set by the test switch wins over the lib folder next to the application's own.
        if (const std::optional<std::string> dir = qv::testswitches::libraryDir())
            return QFile::decodeName(dir->c_str());
        return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib"));
    };
    e.licenseDocument = [] {
        return inDataFolders(QString::fromLatin1(qv::kMakerFolderName) +
                             QStringLiteral("/Quvindra/License/OSS_Copyright.pdf"));
    };
    e.open = [](const QString& address) {
        // One function serves both kinds of address: an absolute path opens as a file in its
        // default application, and anything else, such as a web address, goes to openurl.
        if (QFileInfo(address).isAbsolute()) {
            std::string error;
            if (!qv::workspace::openWithDefaultApplications({address.toStdString()}, &error))
                QV_LOG_ERROR(QStringLiteral("the open-source notice did not open: %1")
                                 .arg(QString::fromStdString(error)));
            return;
        }
        qv::dazu::openurl(address);
    };
    return e;
}

// ---- the version window ----

QVVersionController::QVVersionController(VersionEnvironment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {}

// The observer is removed before the window goes, so no theme change arrives for a window being
// deleted. The window has no parent widget, so the controller has to delete it; its labels and
// button go with it as children.
QVVersionController::~QVVersionController() {
    qv::appkit::removeObserverForThemeChange(this);
    delete window_;
}

QWidget* QVVersionController::window() {
    if (!window_) {
        window_ = new QWidget(nullptr, Qt::Window);
        window_->setObjectName(QStringLiteral("QVVersionController"));
        // A starting size; setPosition computes the final width at the end of windowDidLoad.
        window_->setFixedSize(int(kMinWindowWidth), kWindowHeight);
        windowDidLoad();
    }
    return window_;
}

void QVVersionController::showWindow() {
    QWidget* w = window();
    w->show();
    // show() does not bring a window forward that is already open behind others, hence raise and
    // activate.
    w->raise();
    w->activateWindow();
}

// The order matters: create the widgets, set their texts, size them to the texts, then run
// setPosition, which reads those sizes. A text changed later needs a new size and another
// setPosition call.
void QVVersionController::windowDidLoad() {
    QWidget* w = window_;
    // Sets the first colours here, since the observer for later changes is added at the end.
    doThemeChange();
    const auto label = [w](const char* name) {
        auto* l = new QLabel(w);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    imgDazuIcon = label("imgDazuIcon");
    imgDazuIcon->setPixmap(versionPicture());
    // The layout counts y upward from the bottom while Qt counts down from the top, so height and
    // offset are subtracted. For a window 270 high this gives 270 - 205 - 56 = 9.
    imgDazuIcon->setGeometry(19, kWindowHeight - 205 - 56, 56, 56);
    w->setWindowTitle(text("IDS_TITLE_ABOUTWINDOW"));
    labelDazuVersion = label("labelDazuVersion");
    labelOnlineVersion = label("labelOnlineVersion");
    labelLisenceInfo = label("labelLisenceInfo");
    labelLisenceInfo->setText(text("IDS_TITLE_LICENSEINFO"));
    labelLisenceInfo->setWordWrap(true);
    labelLisenceInfo->setAlignment((isArabicY() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom);
    labelDazuPage = label("labelDazuPage");
    labelDazuPage->setText(text("IDS_TITLE_HOMEPAGE"));
    btnDazuPage = label("btnDazuPage");
    btnDazuPage->setCursor(Qt::PointingHandCursor);
    labelInquiryWindow = label("labelInquiryWindow");
    labelInquiryWindow->setText(text("IDS_TITLE_INQUIRYWINDOW"));
    labelInquiryWindowInfo = label("labelInquiryWindowInfo");
    labelInquiryWindowInfo->setText(text("IDS_TITLE_INQUIRYINFO"));
    labelCopyRight = label("labelCopyRight");
    labelCopyRight->setAlignment(Qt::AlignCenter);
    btnLicense = new QPushButton(text("IDS_TITLE_LICENSEAGREEMENT"), w);
    btnLicense->setObjectName(QStringLiteral("btnLicense"));
    btnLicense->resize(120, 25);
    boxLine = new QFrame(w);
    boxLine->setObjectName(QStringLiteral("boxLine"));
    boxLine->setFrameShape(QFrame::HLine);
    boxLine->setFrameShadow(QFrame::Sunken);
    // The places the window starts from, before the layout moves them.
    labelDazuVersion->move(100, 0);
    // The zero widths are placeholders: setPosition computes the widths and takes the heights 90
    // and 2 from here.
    labelLisenceInfo->setGeometry(19, 0, 0, 90);
    boxLine->setGeometry(19, 0, 0, 2);

    const auto name = env_.bundleInfo("CFBundleName"),
               shortVersion = env_.bundleInfo("CFBundleShortVersionString"),
               copyright = env_.bundleInfo("NSHumanReadableCopyright"),
               version = env_.bundleInfo("CFBundleVersion");
    if (name && shortVersion && copyright && version) {
        // An empty supplement leaves a space at the end, which trimmed() removes: "Zove 2.1.0
        // (2100)".
        labelDazuVersion->setText(QStringLiteral("%1 %2 (%3) %4")
                                      .arg(*name, *shortVersion, *version, env_.versionSupplement())
                                      .trimmed());
        labelCopyRight->setText(*copyright);
    }
    const QString page = QString::fromLatin1(isOSJP() ? build::kHomePageJapan : build::kInquiryPage);
    btnDazuPage->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(page.toHtmlEscaped()));
    btnDazuPage->setTextFormat(Qt::RichText);
    // The plain address is kept beside the markup, because dazuPageAction needs it without tags or
    // escapes.
    btnDazuPage->setProperty("address", page);
    connect(btnDazuPage, &QLabel::linkActivated, this, [this] { dazuPageAction(); });
    for (QLabel* l : {labelDazuVersion, labelDazuPage, labelInquiryWindow, labelInquiryWindowInfo})
        l->resize(fit(l));
    // The width comes from the plain address, not from the markup around it, with 4 pixels to
    // spare.
    btnDazuPage->resize(QFontMetrics(btnDazuPage->font()).horizontalAdvance(page) + 4, 17);
    // The check also writes the label's text, so it has to run before the label is sized.
    labelOnlineVersion->setHidden(!checkOnlineUpdateExsist());
    labelOnlineVersion->resize(fit(labelOnlineVersion));
    // A title that does not fit widens the button to the left.
    const int wanted = fit(btnLicense).width();
    // The button starts 120 wide, so titles above 115 widen it. A wanted width of 130 makes it 150
    // wide and moves x back by 30, which keeps the right edge where it was.
    if (wanted > btnLicense->width() - 5) {
        const int right = btnLicense->x() + btnLicense->width();
        btnLicense->setGeometry(right - (wanted + 20), btnLicense->y(), wanted + 20, btnLicense->height());
    }
    connect(btnLicense, &QPushButton::clicked, this, [this] { licenseAction(); });
    const bool jp = isOSJP();
    // The inquiry row is shown for Japanese alone; hidden labels still take part in the layout.
    labelInquiryWindow->setVisible(jp);
    labelInquiryWindowInfo->setVisible(jp);
    setPosition();
    qv::appkit::addObserverForThemeChange(this);
    loaded_ = true;
}

// Recomputes the window's width and every child's place from the current label sizes.
void QVVersionController::setPosition() {
    QWidget* w = window_;
    if (!w) {
        QV_LOG_ERROR(QStringLiteral("view is nil."));
        return;
    }
    const double needed = labelDazuVersion->x() + labelDazuVersion->width() + 5 + btnLicense->width() + 20;
    // The width can grow but not shrink, so a shorter version line later keeps the wider window.
    // If this line sets the width, the gap before the button is 5 + 20 - 19 = 6 pixels.
    maxWndWidth_ = std::max(maxWndWidth_, needed);
    const double width = maxWndWidth_;
    w->setFixedSize(int(std::ceil(width)), kWindowHeight);
    PaneGeometry g(w);
    g.adoptChildren();
    // Origins count y upward from the window's bottom edge, so a larger y is higher up.
    g.setOrigin(labelDazuVersion, g.x(labelDazuVersion), pointY);
    // Shares its x with the version line and sits 27 below it.
    g.setOrigin(labelOnlineVersion, g.x(labelDazuVersion), pointY - 27);
    g.setOrigin(btnLicense, width - g.width(btnLicense) - 19, pointY - 7);
    g.setOrigin(imgDazuIcon, g.x(imgDazuIcon), 205);
    g.setFrame(labelLisenceInfo, QRectF(19, 107, width - 19 - 21, g.height(labelLisenceInfo)));
    g.setFrame(boxLine, QRectF(19, 108, width - 19 - 24, g.height(boxLine)));
    g.setOrigin(labelDazuPage, 19, 72);
    // The address starts after the left margin of 19, the caption's width and a gap of 8, so a
    // longer translation pushes it right.
    g.setOrigin(btnDazuPage, g.width(labelDazuPage) + 19 + 8, 72);
    g.setOrigin(labelInquiryWindow, 19, 42);
    g.setOrigin(labelInquiryWindowInfo, g.width(labelInquiryWindow) + 19 + 8, 42);
    g.setFrame(labelCopyRight, QRectF(0, 12, width, 20));
    // For Arabic the layout is mirrored: the picture, 19 from the left edge, ends 19 before the
    // right edge.
    g.apply(isArabicY());
}

// Serves both the first load and later theme changes. Dark mode takes the application's window
// colour, light mode plain white.
void QVVersionController::doThemeChange() {
    if (!window_) return;
    QPalette p = window_->palette();
    p.setColor(QPalette::Window, qv::appkit::isDarkModeOC() ? QApplication::palette().color(QPalette::Window)
                                                            : QColor(Qt::white));
    window_->setPalette(p);
    window_->setAutoFillBackground(true);
}

void QVVersionController::dazuPageAction() {
    // Calling an empty std::function throws, so an environment without this entry makes the click
    // do nothing.
    if (env_.open) env_.open(btnDazuPage->property("address").toString());
}

void QVVersionController::licenseAction() {
    // The installed notice opens where it is, read-only; nothing is copied anywhere.
    const QString path = env_.licenseDocument ? env_.licenseDocument() : QString();
    // An environment without the function and a notice that is not installed both arrive as an
    // empty path, which is logged and opens nothing.
    if (path.isEmpty()) {
        QV_LOG_ERROR(QStringLiteral("the open-source notice is not installed"));
        return;
    }
    if (env_.open) env_.open(path);
}

// Answers whether the updater line is shown and fills its text on the way. Both the program and
// its version file must exist; the text joins the program's base name and the version, as in
// "RKXUpdater 3.4.1".
bool QVVersionController::checkOnlineUpdateExsist() {
    const QString updater = env_.onlineUpdaterExecutable ? env_.onlineUpdaterExecutable() : QString();
    if (updater.isEmpty() || !QFileInfo::exists(updater)) return false;
    const QString versionFile = env_.onlineUpdaterVersionFile ? env_.onlineUpdaterVersionFile() : QString();
    if (versionFile.isEmpty() || !QFileInfo::exists(versionFile)) return false;
    const QVariant info = qv::plist::readPlist(versionFile);
    const QVariant version = info.toMap().value(QStringLiteral("Version"));
    // Without a string under "Version" the label's text is left untouched, and the result is still
    // true.
    if (version.typeId() == QMetaType::QString)
        labelOnlineVersion->setText(
            QStringLiteral("%1 %2").arg(QFileInfo(updater).completeBaseName(), version.toString()));
    return true;
}

// The prefix matches "ja" as well as "ja-JP"; without a language function the answer is false.
bool QVVersionController::isOSJP() const {
    return env_.firstPreferredLanguage && env_.firstPreferredLanguage().startsWith(QLatin1String("ja"));
}

// ---- the sub-version window ----

QVSubVersionController::QVSubVersionController(VersionEnvironment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {}

QVSubVersionController::~QVSubVersionController() {
    // Ends a running modal loop, so that exec() in runModal can return.
    if (loop_) loop_->quit();
    delete window_;
}

QWidget* QVSubVersionController::window() {
    if (!window_) {
        window_ = new QWidget(nullptr, Qt::Dialog);
        window_->setObjectName(QStringLiteral("QVSubVersionController"));
        window_->setFixedSize(360, 180);
        // The filter turns the window's close button into cancelAction.
        window_->installEventFilter(this);
        windowDidLoad();
    }
    return window_;
}

void QVSubVersionController::windowDidLoad() {
    QPalette p = window_->palette();
    p.setColor(QPalette::Window, Qt::white);
    window_->setPalette(p);
    window_->setAutoFillBackground(true);
    window_->setWindowTitle(text("IDS_TITLE_ABOUTSUBWIN"));
    txtVersionShow = new QLabel(window_);
    txtVersionShow->setObjectName(QStringLiteral("txtVersionShow"));
    txtVersionShow->setGeometry(20, 20, 320, 140);
    txtVersionShow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtVersionShow->setText(QString());
    const QString plugins =
        env_.libraryFolder ? env_.libraryFolder() + QStringLiteral("/PlugIns/") : QString();
    // Counting upward puts the lines in package order, whatever order the folder holds them in.
    // Gaps are skipped.
    for (int n = 1; n <= 6; ++n) {
        const QString path = plugins + QStringLiteral("OCRPackage00%1.bundle").arg(n);
        if (!plugins.isEmpty() && QFileInfo::exists(path)) getLanguagePlist(n, path);
    }
}

void QVSubVersionController::getLanguagePlist(int count, const QString& path) {
    // Keeps count - 1 inside the six entries of the name table.
    if (count < 1 || count > 6) return;
    const QVariant info = qv::plist::readPlist(path + QStringLiteral("/Contents/Info.plist"));
    const QVariant version = info.toMap().value(QStringLiteral("CFBundleShortVersionString"));
    // A plist that cannot be read or has no version string adds no line.
    if (version.typeId() != QMetaType::QString) return;
    static const char* const names[] = {"IDS_TITLE_OCR_PACKAGE1", "IDS_TITLE_OCR_PACKAGE2",
                                        "IDS_TITLE_OCR_PACKAGE3", "IDS_TITLE_OCR_PACKAGE4",
                                        "IDS_TITLE_OCR_PACKAGE5", "IDS_TITLE_OCR_PACKAGE6"};
    const QString name = text(names[count - 1]);
    // Appends to what earlier packages wrote, which is why windowDidLoad clears the text first.
    txtVersionShow->setText(txtVersionShow->text() + name + u' ' + version.toString() + u'\n');
}

void QVSubVersionController::runModal() {
    QWidget* w = window();
    // A call made while the loop is running shows the window again and returns, without nesting a
    // second loop.
    if (loop_) return;
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    loop_ = &loop;
    // Blocks until cancelAction or the destructor quits the loop. Keep members out of the code
    // after this line, since the controller may be gone by then.
    loop.exec();
}

void QVSubVersionController::cancelAction() {
    // The window is hidden, not deleted, so its content is still there when it is shown again.
    if (window_) window_->hide();
    if (loop_) loop_->quit();
}

// Ignoring the close event and returning true keeps QWidget from closing the window itself;
// cancelAction hides it and ends the loop, without which runModal would stay blocked.
bool QVSubVersionController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close) {
        event->ignore();
        cancelAction();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::profiles
