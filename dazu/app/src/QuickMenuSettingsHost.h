#pragma once

// The home application's host of the quick menu's customisation bundle: the bundle is loaded from
// beside the program's libraries, and its window opened over a window of the home application,
// which stays disabled while the customisation window is open. The bundle's instance lives until
// the next opening or the end of the program.

class QWidget;

namespace qv::dazu::app {

class QuickMenuSettingsHost {
public:
    static QuickMenuSettingsHost& shared();
    ~QuickMenuSettingsHost();

    // Opens the customisation window over `caller`: 0, -1 when the bundle or its principal class
    // cannot be loaded, otherwise the bundle's failure code.
    int openOver(QWidget* caller);
    // Whether the customisation window (or a window it opened) is open.
    bool isOpen() const;
    // Brings the open customisation window to the front.
    void bringToFront();

private:
    QuickMenuSettingsHost() = default;
    void* handle_ = nullptr;
    void* instance_ = nullptr; // the bundle's NewCustomBundle
};

} // namespace qv::dazu::app
