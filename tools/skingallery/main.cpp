// skingallery: every skinned control built from the default skin in one
// window, its list holding the records of the system folder's event log.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "common/program_help.h"
#include "platform/facekit/facekit.h"
#include "platform/win/paths.h"
#include "tools/skingallery/gallery_window.h"
#include "tools/skingallery/log_rows.h"

namespace {

constexpr const char* kUsage =
    "usage: skingallery [--grab PNG] [FILE]\n"
    "\n"
    "Shows the skinned controls built from the default skin (skin/searchSkin.ini\n"
    "beside the program): a list of the records of an event log file, radios in\n"
    "two groups, a numeric spin edit, combos, an edit, a label and a button that\n"
    "shows the splash window. A click on a column header sorts by it.\n"
    "FILE is a Windows-style path (under the system folder $DVR_ROOT) or a native\n"
    "one; without it, the recorder's LogFile from halvane.dat.\n"
    "  --grab PNG  save a picture of the window and quit\n"
    "Exits 1 when the log or the skin cannot be read.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string grab, file;
  // The arguments are settled before QApplication exists, so help and usage errors need no
  // display. They are taken in order, and the first help request or error ends the program.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (args[i] == "--grab" && i + 1 < args.size()) {
      // The extra step of i consumes the PNG name, so it is not taken for FILE.
      grab = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      // A --grab that comes last also ends up here, because the branch above needs an argument
      // after it.
      return dvr::UsageError("skingallery", "unknown option '" + args[i] + "'");
    } else if (file.empty()) {
      file = args[i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  QApplication app(argc, argv);
  const auto log = file.empty() ? skingallery::SystemLogFile() : win::ToNativePath(file);
  const auto rows = skingallery::ReadLogRows(log);
  if (!rows) {
    std::cerr << "skingallery: cannot read " << log.string() << '\n';
    return 1;
  }
  const auto skin = win::ProgramFolder() / "skin" / "searchSkin.ini";
  skingallery::GalleryWindow window;
  // The order matters: Build runs only once LoadSkin has returned a positive count, as the
  // controls take their look from the loaded skin.
  if (facekit::LoadSkin(skin) <= 0 || !window.Build(*rows)) {
    std::cerr << "skingallery: cannot use the skin " << skin.string() << '\n';
    return 1;
  }
  window.show();
  if (!grab.empty()) {
    // The event loop has not started yet, so the pending show and layout events are handled here
    // before the picture is taken. This path returns without entering exec.
    QApplication::processEvents();
    if (!window.grab().save(QString::fromStdString(grab))) {
      std::cerr << "skingallery: cannot write " << grab << '\n';
      return 1;
    }
    return 0;
  }
  return app.exec();
}
