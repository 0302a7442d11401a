#pragma once
// Message boxes as real dialogs (QMessageBox) in a desktop session. Headless,
// or called from a thread other than the user-interface thread, the box
// stays the logged line of win::MessageBox.

namespace shell {

// Installs the dialog presenter for win::MessageBox (CShellApp does this).
void InstallMessageBoxPresenter();

}  // namespace shell
