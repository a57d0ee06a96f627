#pragma once

// Alerts with help: two-button confirmations from string keys, and alerts whose Help button leads to
// a help topic or a web page, shown as sheets with one response per button. The support-inquiry
// alert's "move" button opens the support-contact page of the user's region and leaves the alert
// open. Message texts are string-table keys formatted with arguments; button titles are used as
// given.
//
// A helper is made with create() and lives as long as an alert it shows or is attached to.

#include "qv/appkit/AppKit.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qv::dazu {

// The platform's button responses.
inline constexpr int NSAlertFirstButtonReturn = 1000;
inline constexpr int NSAlertSecondButtonReturn = 1001;
inline constexpr int NSAlertThirdButtonReturn = 1002;

// The alert styles, in the presenter's order.
enum class AlertStyle { warning = 0, informational = 1, critical = 2 };

// Help topics the help pages open by topic id.
inline constexpr char kTopicSyncDataAcqFail[] = "tb_sync_data_acq_fail";
inline constexpr char kTopicContentsFileNotFound[] = "tb_contents_file_not_found";

// The setting (standard user defaults) with the support-contact page for countries other than Japan
// and the United States, and its default.
inline constexpr char kInquiryURLNotJPUSSetting[] = "inquiryURLNotJPUS";
inline constexpr char kInquiryURLNotJPUSDefault[] = "https://www.quelt.example/global/support/contact/";

// A two-button confirmation, not shown: informational, the message the localised `infoTextKey`
// formatted with `arguments`, the buttons the localised keys. The leading text has no effect.
qv::appkit::Alert confirmAlert(const std::optional<QString>& with, const QString& firstButtonKey,
                               const QString& sencondButtonKey, const QString& infoTextKey,
                               const QStringList& arguments = {});

class AlertofHelp : public std::enable_shared_from_this<AlertofHelp> {
public:
    static std::shared_ptr<AlertofHelp> create();

    // Builds alert() with two buttons; a second title equal to the localised "IDS_BTN_MOVE" opens
    // the support-contact page instead of ending the alert. Not shown.
    void helpAlert(const std::optional<QString>& with, const QString& firstButtonKey,
                   const QString& sencondButtonKey, const QString& infoTextKey, bool isShowHelp,
                   QWidget* accessoryView, const QString& country, AlertStyle alertStyle,
                   const QString& topic, const QStringList& arguments = {});
    // Builds alert() with one button. Not shown.
    void helpAlertJPOrUS(const std::optional<QString>& with, const QString& firstButtonKey,
                         const QString& infoTextKey, bool isShowHelp, QWidget* accessoryView,
                         const QString& country, AlertStyle alertStyle, const QString& topic,
                         const QStringList& arguments = {});
    // Builds alert() and shows it: as a sheet on `window`, application-modal without one; the callback
    // gets the response on both paths.
    void helpAlertForSync(QWidget* window, const QString& infoTextKey, const QString& firstButtonKey,
                          const std::optional<QString>& secondButtonKey,
                          const std::optional<QString>& thirdButtonKey, bool isShowHelp,
                          std::function<void(int)> callback, QWidget* accessoryView, AlertStyle alertStyle,
                          const std::optional<QString>& topic, const QStringList& arguments = {});

    // Shows alert() as a sheet on `window`: the first button runs firstResponse, the second
    // secondResponse, any other nothing.
    void show(QWidget* window, std::function<void()> firstResponse, std::function<void()> secondResponse);
    void showJPOrUS(QWidget* window, std::function<void()> firstResponse);

    // Gives any alert this helper's Help button, for `topic`; the alert keeps the helper alive.
    void attachHelp(qv::appkit::Alert& alert, const QString& topic);
    // The Help button: a named topic opens through the help pages, anything else as a web address
    // (nothing when it is none). Always handled.
    bool alertShowHelp();
    // The "move" button: the support-contact page of the country's region.
    void moveBtnAction();
    // The address the "move" button opens for `countryCode`.
    static QString inquiryAddress(const QString& countryCode);

    const qv::appkit::Alert& alert() const { return alert_; }
    const QString& topic() const { return topic_; }
    const QString& countryCode() const { return countryCode_; }

private:
    AlertofHelp() = default;
    void build(AlertStyle style, bool isShowHelp, QWidget* accessoryView, const QString& infoTextKey,
               const QStringList& arguments);
    void present(QWidget* window, std::function<void(int)> done);

    qv::appkit::Alert alert_{};
    QString topic_;
    QString countryCode_;
};

// The application delegate's shared help alert.
std::shared_ptr<AlertofHelp> applicationHelpAlert();

} // namespace qv::dazu
