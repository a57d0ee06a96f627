/*
 * Builds message boxes with an optional Help button, shows them and turns the pressed button into
 * a response number. A helper holds one alert with its topic and country code. The helpAlert calls
 * fill these in and show() or showJPOrUS() then presents the alert, while helpAlertForSync() does
 * both in one call. The topic and country code are read when a button is pressed, so the latest
 * values set on the helper count.
 */
#include "dazu/common/AlertofHelp.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/defaults/Defaults.h"

#include <QUrl>

namespace qv::dazu {

namespace {

QString localized(const QString& key) {
    return routesLocalizer()(key);
}

// An address the browser can open: valid, with a scheme and a host.
void openAddress(const QString& text) {
    // Strict mode rejects a malformed address instead of repairing it. The host test also drops
    // forms such as "mailto:", which have a scheme but no host; nothing is opened then.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) helpEnvironment().openUrl(url);
}

qv::appkit::Alert newAlert(AlertStyle style) {
    qv::appkit::Alert alert{};
    alert.title = localized(QStringLiteral("IDS_Default_Window_Name"));
    alert.style = int(style);
    // Button indices are zero-based, so this is the first button.
    alert.defaultButton = 0;
    return alert;
}

} // namespace

// Both button arguments are localization keys here and are looked up below; the helper's own
// methods put theirs on the buttons as given, so those callers pass finished titles. The first
// argument is ignored.
qv::appkit::Alert confirmAlert(const std::optional<QString>&, const QString& firstButtonKey,
                               const QString& sencondButtonKey, const QString& infoTextKey,
                               const QStringList& arguments) {
    qv::appkit::Alert alert = newAlert(AlertStyle::informational);
    alert.key = infoTextKey;
    alert.message = formatWithArguments(localized(infoTextKey), arguments);
    alert.buttons = {localized(firstButtonKey), localized(sencondButtonKey)};
    return alert;
}

// present() and attachHelp() call shared_from_this(), which needs a shared_ptr owner; this
// supplies it.
std::shared_ptr<AlertofHelp> AlertofHelp::create() {
    return std::shared_ptr<AlertofHelp>(new AlertofHelp);
}

void AlertofHelp::build(AlertStyle style, bool isShowHelp, QWidget* accessoryView, const QString& infoTextKey,
                        const QStringList& arguments) {
    // Starts from a fresh alert, dropping the buttons and button actions of an earlier use.
    // Callers must therefore set theirs after build().
    alert_ = newAlert(style);
    alert_.key = infoTextKey;
    alert_.message = formatWithArguments(localized(infoTextKey), arguments);
    alert_.accessory = accessoryView;
    alert_.showsHelp = isShowHelp;
    // The built alert does not keep its own helper alive: showing it does.
    std::weak_ptr<AlertofHelp> self = weak_from_this();
    alert_.onHelp = [self] {
        if (auto helper = self.lock()) helper->alertShowHelp();
    };
}

void AlertofHelp::helpAlert(const std::optional<QString>&, const QString& firstButtonKey,
                            const QString& sencondButtonKey, const QString& infoTextKey, bool isShowHelp,
                            QWidget* accessoryView, const QString& country, AlertStyle alertStyle,
                            const QString& topic, const QStringList& arguments) {
    topic_ = topic;
    build(alertStyle, isShowHelp, accessoryView, infoTextKey, arguments);
    countryCode_ = country;
    alert_.buttons = {firstButtonKey, sencondButtonKey};
    // The argument is a title, so it is compared with the localized Move text, not with the key.
    if (sencondButtonKey == localized(QStringLiteral("IDS_BTN_MOVE"))) {
        std::weak_ptr<AlertofHelp> self = weak_from_this();
        // 1 is the zero-based index of the second button. The weak pointer avoids a cycle, since
        // the helper owns this alert.
        alert_.keepOpen.insert(1, [self] {
            if (auto helper = self.lock()) helper->moveBtnAction();
        });
    }
}

void AlertofHelp::helpAlertJPOrUS(const std::optional<QString>&, const QString& firstButtonKey,
                                  const QString& infoTextKey, bool isShowHelp, QWidget* accessoryView,
                                  const QString& country, AlertStyle alertStyle, const QString& topic,
                                  const QStringList& arguments) {
    topic_ = topic;
    build(alertStyle, isShowHelp, accessoryView, infoTextKey, arguments);
    countryCode_ = country;
    alert_.buttons = {firstButtonKey};
}

void AlertofHelp::helpAlertForSync(QWidget* window, const QString& infoTextKey, const QString& firstButtonKey,
                                   const std::optional<QString>& secondButtonKey,
                                   const std::optional<QString>& thirdButtonKey, bool isShowHelp,
                                   std::function<void(int)> callback, QWidget* accessoryView,
                                   AlertStyle alertStyle, const std::optional<QString>& topic,
                                   const QStringList& arguments) {
    // Without a topic the helper keeps the one it had; the country code is not touched here.
    if (topic) topic_ = *topic;
    build(alertStyle, isShowHelp, accessoryView, infoTextKey, arguments);
    alert_.buttons = {firstButtonKey};
    // Responses follow the buttons present: with no second title, the third sits at index 1 and
    // answers as the second button.
    if (secondButtonKey) alert_.buttons << *secondButtonKey;
    if (thirdButtonKey) alert_.buttons << *thirdButtonKey;
    present(window, [callback = std::move(callback)](int response) {
        if (callback) callback(response);
    });
}

void AlertofHelp::present(QWidget* window, std::function<void(int)> done) {
    // The shown alert holds its helper until it is answered.
    auto self = shared_from_this();
    auto answer = [self, done = std::move(done)](int index) {
        // Negative indices pass through unchanged, as they name no button. Index 1 becomes
        // NSAlertFirstButtonReturn + 1, the second button's response.
        if (done) done(index < 0 ? index : NSAlertFirstButtonReturn + index);
    };
    if (window)
        qv::appkit::AlertPresenter::current().showSheet(window, alert_, std::move(answer));
    else
        qv::appkit::AlertPresenter::current().showApplicationModal(nullptr, alert_, std::move(answer));
}

// Any response other than the first two buttons, including a negative one, runs neither callback.
void AlertofHelp::show(QWidget* window, std::function<void()> firstResponse,
                       std::function<void()> secondResponse) {
    present(window, [firstResponse = std::move(firstResponse),
                     secondResponse = std::move(secondResponse)](int response) {
        if (response == NSAlertFirstButtonReturn && firstResponse) firstResponse();
        if (response == NSAlertSecondButtonReturn && secondResponse) secondResponse();
    });
}

void AlertofHelp::showJPOrUS(QWidget* window, std::function<void()> firstResponse) {
    present(window, [firstResponse = std::move(firstResponse)](int response) {
        if (response == NSAlertFirstButtonReturn && firstResponse) firstResponse();
    });
}

void AlertofHelp::attachHelp(qv::appkit::Alert& alert, const QString& topic) {
    topic_ = topic;
    alert.showsHelp = true;
    // A strong pointer is fine here because the alert belongs to the caller. With the helper's own
    // alert_ it would form a cycle and keep the helper alive.
    alert.onHelp = [self = shared_from_this()] { self->alertShowHelp(); };
}

// Two topics are identifiers handed to openURLInBrowser(); any other topic is itself taken as the
// address. The result is true even when openAddress() opened nothing.
bool AlertofHelp::alertShowHelp() {
    if (topic_ == QLatin1String(kTopicSyncDataAcqFail) || topic_ == QLatin1String(kTopicContentsFileNotFound))
        openURLInBrowser(-1, topic_, 0, false, QString());
    else
        openAddress(topic_);
    return true;
}

// A non-empty setting replaces the built-in base address. The country picks the fragment: "GB"
// gives the base plus "#europe", "KR" the base plus "#asia", and "US", an empty code or lower-case
// "gb" the base alone.
QString AlertofHelp::inquiryAddress(const QString& countryCode) {
    QString base = qv::Defaults::standard()->stringValue(QLatin1String(kInquiryURLNotJPUSSetting));
    if (base.isEmpty()) base = QLatin1String(kInquiryURLNotJPUSDefault);
    static const QStringList europe = {QStringLiteral("GB"), QStringLiteral("DE"), QStringLiteral("IT"),
                                       QStringLiteral("ES")};
    static const QStringList asia = {QStringLiteral("TW"), QStringLiteral("CN"), QStringLiteral("KR")};
    if (europe.contains(countryCode)) return base + QStringLiteral("#europe");
    if (asia.contains(countryCode)) return base + QStringLiteral("#asia");
    return base;
}

void AlertofHelp::moveBtnAction() {
    openAddress(inquiryAddress(countryCode_));
}

// Created on the first call and kept until the program ends. All callers share its topic, so a
// later attachHelp() also changes what Help opens in alerts attached earlier.
std::shared_ptr<AlertofHelp> applicationHelpAlert() {
    static const std::shared_ptr<AlertofHelp> helper = AlertofHelp::create();
    return helper;
}

} // namespace qv::dazu
