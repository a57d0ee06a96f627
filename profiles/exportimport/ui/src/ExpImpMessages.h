#pragma once

// The pages' way to the profile message presenter, by group and raw value, so that the pages need not
// see the presenter's code types.

#include <QVariantList>

#include <functional>

class QWidget;

namespace qv::profiles::exportimport::messages {

enum class Group { Setting, UI, Manager, CloudCommunication };

// Shows the code's message as a sheet of `window`, warning style; `done` gets the answer. A raw
// value the group does not know shows nothing. `onHelp` answers the message's help button.
void show(QWidget* window, Group group, qint64 raw, const QVariantList& arguments = {},
          std::function<void(int)> done = {}, QWidget* linkView = nullptr, std::function<void()> onHelp = {});
void showVersion(QWidget* window);
// The plain alert that the cloud could not be reached.
void showCommunicationFailure(QWidget* window);

} // namespace qv::profiles::exportimport::messages
