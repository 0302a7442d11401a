// MovieShow: the player a clip package carries; plays the video file given.
#include <QApplication>
#include <filesystem>
#include <string>

#include "common/program_help.h"
#include "movieshow/movie_window.h"

namespace {

constexpr dvr::ProgramHelp kHelp = {
    "MovieShow",
    "usage: MovieShow VIDEO\n"
    "\n"
    "Plays the video file VIDEO (an exported clip) in a window titled with its\n"
    "file name; the camera and site names of \"mp4info.txt\" beside it stand above\n"
    "the picture. It works on no system folder.\n",
    "0 closed, 1 the video cannot be played, 2 bad usage"};

}  // namespace

int main(int argc, char** argv) {
  std::string video;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (dvr::IsHelpArgument(a)) return dvr::PrintHelp(kHelp);
    // A lone "-" is refused too, so a file whose name begins with a dash has to be given with its
    // folder, as in "./-clip.mp4".
    if (!a.empty() && a[0] == '-') return dvr::UnknownArgument("MovieShow", a);
    if (!video.empty()) return dvr::UsageError("MovieShow", "name one video file");
    video = a;
  }
  // An empty argument leaves video empty and so ends here as well.
  if (video.empty()) return dvr::UsageError("MovieShow", "name the video file");
  // Made only after the arguments are checked, so that the help text and the usage errors need no
  // display.
  QApplication app(argc, argv);
  movieshow::MovieWindow window{std::filesystem::path(video)};
  window.show();
  if (!window.opened()) return 1;
  return app.exec();
}
