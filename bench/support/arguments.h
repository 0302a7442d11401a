#pragma once
// The benchmarks' command-line numbers: a value that is not one is said so,
// never taken as 0 or as the nearest allowed value.

namespace bench {

// The whole number `text` gives for `what`, from `least` to `most`. Anything
// else writes "PROGRAM: WHAT takes a whole number from LEAST to MOST, not
// TEXT" to the error output and ends the program with status 2.
int CountArgument(const char* program, const char* what, const char* text, int least, int most);

// The same for a number of seconds that may have a fraction, above 0 and up
// to `most`.
double SecondsArgument(const char* program, const char* what, const char* text, double most);

}  // namespace bench
