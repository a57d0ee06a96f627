/*
 * Turns the "open window" calls of the message link into a list that a test can read. The install
 * step creates the list, gives one reference to a new link owned by the controller and returns the
 * other to the test. Open calls append to it in the order they arrive, while launch, close and
 * update-button calls leave no trace.
 */
#pragma once

// A message-program link that keeps each message the daemon hands over, with the window it is for.

#include "CheckScanMessageLink.h"
#include "QVUIController.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <utility>
#include <vector>

namespace qv::resident::testing {

struct ShownMessage {
    QString window; // "device mode", "default profile", ...
    QVariantMap message;
};
using ShownMessages = std::shared_ptr<std::vector<ShownMessage>>;

class RecordingMessageLink : public QVCheckScanMessageLink {
public:
    explicit RecordingMessageLink(ShownMessages shown) : shown_(std::move(shown)) {}
    void launchCheckScanMessageApplication() override {}
    void closeCheckScanMessageWindow() override {}
    void openCheckScanMessageWithRecievedData(const QVariantMap* data) override { keep("check scan", data); }
    void openDuplicateUserNameWithRecievedData(const QVariantMap* data) override { keep("user name", data); }
    void openDeviceModeChangedWithRecievedData(const QVariantMap* data) override {
        keep("device mode", data);
    }
    void openAddProfileWithRecievedData(const QVariantMap* data) override { keep("add profile", data); }
    void openDefaultProfileMessageWithRecievedData(const QVariantMap* data) override {
        keep("default profile", data);
    }
    void openAddAIProfileWithRecievedData(const QVariantMap* data) override { keep("add AI profile", data); }
    void closeAddProfileWindow(bool) override {}
    void closeAddAIProfileWindow(bool) override {}
    void sendUpdateButtonToCheckScanMessage() override {}
    void sendUpdateAIButtonToCheckScanMessage() override {}

    // Gives `ui` a recording link; the messages it is handed.
    static ShownMessages install(QVUIController& ui) {
        // Shared ownership lets the test go on reading the list even after the controller has
        // dropped its link.
        auto shown = std::make_shared<std::vector<ShownMessage>>();
        ui.setCheckScanMessageLink(std::make_unique<RecordingMessageLink>(shown));
        return shown;
    }

private:
    void keep(const char* window, const QVariantMap* data) {
        // The map is copied, so the caller's data may change or go away after the call. A null
        // pointer is kept as an empty map, which means a test cannot tell null from an empty
        // message.
        shown_->push_back({QString::fromLatin1(window), data ? *data : QVariantMap()});
    }
    ShownMessages shown_;
};

} // namespace qv::resident::testing
