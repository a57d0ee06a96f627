#pragma once

// Sets the home application's main window up in the program: the window the main controller makes,
// the delegate's cover calls going to it, and what the window asks of the delegate; with it, the
// notices' creators and the support inquiry sheet.

namespace qv::dazu::app {
class AppDelegate;
}

namespace qv::dazu {

// When the application delegate is made, before its launch steps.
void installMainWindow(app::AppDelegate& delegate);
// Part of installMainWindow: the page editors cover the main window through its disable reasons.
void installPageEditorCover();
// Part of installMainWindow: the application's slices go into the shared store with their reducers.
void installMainSlices();

} // namespace qv::dazu
