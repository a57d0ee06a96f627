#pragma once

// A profile saved with a folder destination makes that folder a user folder of the main window's
// folder list: the profile windows' form asks the sidebar for it.
void installProfileUserFolders();
