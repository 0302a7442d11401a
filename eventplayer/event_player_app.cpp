/*
 * Runs the clip window as the whole life of the program: InitInstance builds it on the stack,
 * starts it up, logs its state and stays in its modal loop until it closes. Meanwhile dialog_
 * lends the window to OnTerminate, which closes it.
 */
#include "eventplayer/event_player_app.h"

#include <cstdio>

#include "common/shell/headless.h"
#include "platform/win/paths.h"

namespace eventplayer {

CEventPlayerApp::CEventPlayerApp(EventPlayerOptions options)
    : CShellApp({.name = "EventPlayer", .singleInstance = false, .bringForwardTitle = {},
                 .alreadyRunningText = {}}),
      options_(std::move(options)) {}

bool CEventPlayerApp::InitInstance() {
  CEventPlayerDlg dialog(options_);
  dialog_ = &dialog;
  // Failing to get the title is only logged; the window still opens and plays.
  if (!dialog.IsRegistered())
    std::fprintf(stderr,
                 "EventPlayer: no endpoint \"%s\": another copy holds it, and jumps of other "
                 "programs go to that one\n",
                 kWindowTitle);
  dialog.StartUp();
  const std::optional<std::string>& user = options_.command.user;
  std::fprintf(stderr, "EventPlayer: up%s: %s, %d channels, user %s, %zu cameras allowed, system folder %s\n",
               shell::IsHeadless() ? ", running headless" : "",
               dialog.IsOpen() ? "recordings open" : "no recordings", dialog.channelCount(),
               user ? user->c_str() : "none", dialog.rights().count(), win::SystemRoot().c_str());
  dialog.exec();
  std::fprintf(stderr, "EventPlayer: stopped\n");
  // Cleared while the dialog still exists, because the local object is destroyed on return.
  dialog_ = nullptr;
  return false;
}

void CEventPlayerApp::OnTerminate() {
  // One load serves both the test and the call; null means no window is running.
  if (CEventPlayerDlg* dialog = dialog_.load()) dialog->reject();
}

}  // namespace eventplayer
