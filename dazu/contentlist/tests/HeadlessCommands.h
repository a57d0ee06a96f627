#pragma once

// The command context of a test without the home window: commands find no main window, no modal
// window and no scan under way, and the standard folders are nowhere. The context before is back
// when the holder goes.

#include "dazu/contentlist/QVHSelectionChecks.h"

#include <array>
#include <utility>

namespace qv::dazu {

class HeadlessCommands {
public:
    // `adjust` changes the headless context further before it is set.
    template <typename Adjust> explicit HeadlessCommands(Adjust adjust) : saved_(commandContext()) {
        CommandContext c = saved_;
        c.mainWindow = [] { return nullptr; };
        c.hasModalWindow = [] { return false; };
        c.isScanning = [] { return false; };
        c.standardFolders = [] {
            return std::array<QStringList, 3>{QStringList{"/nowhere/Documents"},
                                              QStringList{"/nowhere/Desktop"},
                                              QStringList{"/nowhere/Downloads"}};
        };
        adjust(c);
        setCommandContext(std::move(c));
    }
    HeadlessCommands() : HeadlessCommands([](CommandContext&) {}) {}
    ~HeadlessCommands() { setCommandContext(saved_); }
    HeadlessCommands(const HeadlessCommands&) = delete;
    HeadlessCommands& operator=(const HeadlessCommands&) = delete;

private:
    CommandContext saved_;
};

} // namespace qv::dazu
