#pragma once
// Where a printed still goes when no person can pick a printer.

#include <filesystem>

class QPrinter;

namespace sifter {

// When the machine has no printer or the program runs unseen (offscreen),
// the printer is set to write `pdf` instead, and the result is true; else
// the printer is left for a print dialog and the result is false.
bool UsePdfWhenNoPrinter(QPrinter& printer, const std::filesystem::path& pdf);

}  // namespace sifter
