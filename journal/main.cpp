// Journal: the log viewer, the recorder's event log as skin files lay it out.

#include "common/program_help.h"
#include "journal/journal_app.h"
#include "platform/win/private_files.h"

namespace {

// The usage text and exit codes are handed to ReadDesktopArguments together with the command line.
// Keep the switches listed here in step with what ParseJournalArguments accepts.
constexpr dvr::ProgramHelp kHelp{
    .name = "Journal",
    .usage =
        "usage: Journal [/aACCESS] [/dFOLDER] [/fFILE] [--grab PNG]\n"
        "\n"
        "Shows the records of an event log in the window \"Chronicle\": a tree of\n"
        "groups and record types and a paged list, laid out by skin/DvrLog.ini (log\n"
        "mode) or skin/DvrEvent.ini (event mode); LogInfo.ini beside the program\n"
        "chooses the mode ([SEL_PROGRAM] SelInfo: 2 log mode, 0 event mode). The\n"
        "user logs in first; in log mode the recorder's log (LogFile of halvane.dat)\n"
        "is shown. A switch's value is the rest of its argument:\n"
        "  /aACCESS    shows the entries whose skin filter holds ACCESS (\"-u\" by\n"
        "              default); a view filter, the rights come from the login\n"
        "  /dFOLDER    with /f: the file FOLDER/FILE is shown instead\n"
        "  /fFILE\n"
        "  --grab PNG  saves a picture of the window once it is shown\n"
        "A double click on a record opens its first camera at its time in the\n"
        "event player (\"Clip Window\") or the playback program (\"DVR Replay\");\n"
        "in event mode it finds the record's site in the station's profiles and\n"
        "starts RemoteClip beside the program. F1 shows the About box.\n"
        "One line on standard error says when it is up.\n",
    .exitCodes = "0 ended, 1 another copy runs, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  // This runs before anything else in main, so the file mode is already set when the arguments are
  // read and the application starts.
  win::UsePrivateFileMode();
  dvr::DesktopArguments arguments;
  // A returned status ends the program at once with that value as its exit code; without one, the
  // arguments are ready to use.
  if (const auto status = dvr::ReadDesktopArguments(argc, argv, kHelp, arguments)) return *status;
  journal::JournalOptions options;
  options.grabFile = arguments.grabFile;
  // The grab file is taken from the shared desktop arguments, while the remaining switches are
  // parsed separately into the journal's own command.
  options.command = dvr::records::ParseJournalArguments(arguments.switches);
  // The application object is a temporary that lives until Run returns, and Run's result becomes
  // the exit code.
  return journal::CJournalApp(std::move(options)).Run(argc, argv);
}
