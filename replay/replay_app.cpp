/*
 * Runs the whole playback session inside InitInstance: splash up, window built and started, splash
 * gone, then the dialog's own event loop. The dialog lives on that function's stack and is
 * published through an atomic pointer, which OnTerminate reads to end the loop. A failed start
 * skips the loop and leaves 1 for ExitInstance to return.
 */
#include "replay/replay_app.h"

#include <cstdio>

#include "common/shell/headless.h"
#include "platform/win/paths.h"
#include "replay/engine_adapter.h"
#include "skinctl/splash_screen_ex.h"

namespace replay {

namespace {

constexpr int kSplashStyle = 0x0F;  // fade in, fade out, shadow, centred

skinctl::CSplashScreenEx* ShowSplash(const std::filesystem::path& folder) {
  auto* splash = new skinctl::CSplashScreenEx();
  splash->Create(nullptr, "Ładowanie.", 0, kSplashStyle);
  const std::filesystem::path picture = folder / "splash.bmp";
  // The picture is optional: without the file the splash is still shown, with its text set as
  // usual.
  if (std::filesystem::exists(picture)) splash->SetBitmapFile(picture.string());
  splash->SetTextFont("DejaVu Sans", 100, 0);
  splash->SetTextRect(QRect(QPoint(20, 34), QPoint(240, 56)));
  splash->SetTextColor(0xFFFFFF);
  splash->SetTextFormat(37);
  splash->Show();
  return splash;
}

}  // namespace

CReplayApp::CReplayApp(ReplayOptions options)
    : CShellApp({.name = "Replay", .singleInstance = true, .bringForwardTitle = kWindowTitle,
                 .alreadyRunningText = {}}),
      options_(std::move(options)) {}

bool CReplayApp::InitInstance() {
  skinctl::CSplashScreenEx* splash = ShowSplash(options_.programFolder);
  CReplayDlg dialog(std::make_unique<CEngineAdapter>(), options_);
  dialog_ = &dialog;
  const bool started = dialog.StartUp();
  splash->Destroy();
  if (!started) {
    exitCode_ = 1;
    std::fprintf(stderr, "Replay: stopped; no login with the search right\n");
  } else {
    std::fprintf(stderr, "Replay: up%s: %s, %d channels, user %s, system folder %s\n",
                 shell::IsHeadless() ? ", running headless" : "",
                 dialog.engine().IsOpen() ? "recordings open" : "no recordings", dialog.channelCount(),
                 dialog.rights().name.empty() ? "none" : dialog.rights().name.c_str(), win::SystemRoot().c_str());
    dialog.exec();
    std::fprintf(stderr, "Replay: stopped\n");
  }
  // Cleared while the dialog still exists, so an OnTerminate that comes later finds null and not a
  // destroyed window.
  dialog_ = nullptr;
  return false;
}

void CReplayApp::OnTerminate() {
  // Loaded once, so the test and the call use the same pointer; reject() makes exec() return.
  if (CReplayDlg* dialog = dialog_.load()) dialog->reject();
}

}  // namespace replay
