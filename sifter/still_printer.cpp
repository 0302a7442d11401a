/*
 * Redirects a printer to a PDF file when the program runs headless or finds no printer, and
 * otherwise leaves it untouched.
 */
#include "sifter/still_printer.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "common/shell/headless.h"

namespace sifter {

bool UsePdfWhenNoPrinter(QPrinter& printer, const std::filesystem::path& pdf) {
  if (!shell::IsHeadless() && !QPrinterInfo::availablePrinters().isEmpty()) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  return true;
}

}  // namespace sifter
