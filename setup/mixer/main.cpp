// MixerWizard: assigns the sound card's mixer lines to the audio roles.

#include <string_view>

#include "common/program_help.h"
#include "platform/win/private_files.h"
#include "setup/mixer/mixer_wizard_app.h"

namespace {

// The exit codes are text only: they have to be kept in step with what main returns.
constexpr dvr::ProgramHelp kHelp{
    .name = "MixerWizard",
    .usage =
        "usage: MixerWizard\n"
        "\n"
        "A three-step wizard: choose a sound device, pick the mixer line that serves\n"
        "each of seven audio roles (listening to its volume and mute while choosing),\n"
        "and save the choice in windows/AudioCtrl.ini. The mixers are those of the\n"
        "DVR_AUDIO back-end: the ALSA sound cards, or for \"null\" and \"wav:\" the\n"
        "simulated mixers described by mixers.ini in the system folder.\n",
    .exitCodes = "0 saved, 1 left without saving, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  // Both paths return, so only the first argument is looked at and any argument keeps the wizard
  // from starting. An unknown word followed by a help argument is reported as unknown.
  for (int i = 1; i < argc; ++i) {
    if (dvr::IsHelpArgument(argv[i])) return dvr::PrintHelp(kHelp);
    return dvr::UnknownArgument("MixerWizard", argv[i]);
  }
  // Run's result becomes the exit code of the process.
  return setup::mixer::CMixerWizardApp().Run(argc, argv);
}
