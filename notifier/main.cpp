// Notifier: makes the recorder's phone calls and sends its e-mails.

#include "common/program_help.h"
#include "notifier/notifier_app.h"

namespace {

// The keys named in the usage text are those LoadSmtpOptions reads, so the two have to change
// together. The name field also goes to UnknownArgument.
constexpr dvr::ProgramHelp kHelp{
    .name = "Notifier",
    .usage =
        "usage: Notifier\n"
        "\n"
        "Takes the recorder's phone and e-mail jobs and works them off: calls the\n"
        "numbers of a phone job and plays its voice file once answered (through\n"
        "the simulated line when line/simline.ini is in the system folder), and\n"
        "sends a mail job over SMTP, with STARTTLS when the server offers it\n"
        "(section [Notifier] of windows/halvane.dat: SMTPPort, SMTPReplyTimeout,\n"
        "SMTPPlainAuth, SMTPVerifyTls, SMTPTrustFile). The recorder starts it.\n"
        "One copy runs per system folder; Ctrl+C or SIGTERM stops it. A line on\n"
        "standard error says what became of each call and mail.\n",
    .exitCodes = "0 stopped, 1 another copy runs or it could not start, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  // The first argument decides and the loop never reaches a second: a help argument prints the
  // text, anything else is reported as unknown. The application object is created only when there
  // are no arguments.
  for (int i = 1; i < argc; ++i) {
    if (dvr::IsHelpArgument(argv[i])) return dvr::PrintHelp(kHelp);
    return dvr::UnknownArgument(kHelp.name, argv[i]);
  }
  return notifier::CNotifierApp().Run(argc, argv);
}
