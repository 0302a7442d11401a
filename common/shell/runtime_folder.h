#pragma once
// Qt keeps its runtime files in $XDG_RUNTIME_DIR and warns when it is not
// set (a service, a cron job, a login without a session). Then the folder
// <system folder>/run/xdg-runtime, private to its owner, takes its place.

namespace shell {

// Before the Qt application is made.
void ChooseRuntimeFolderWhenUnset();

}  // namespace shell
