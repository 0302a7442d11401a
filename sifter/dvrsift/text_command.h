#pragma once
// dvrsift text: the text search from the command line.

namespace dvrsift {

// argv[2..]: the options after "text". Gives the exit code.
int TextSearchCommand(int argc, char** argv);

}  // namespace dvrsift
