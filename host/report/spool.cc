// Printing a finished PDF (spool.h).
#include "spool.h"

#include <cups/cups.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace host::report {
namespace {

namespace fs = std::filesystem;

// The folder printer: FOLDER/job-<time>-<pid>-<n>-copies<N>-<collated|uncollated>.pdf,
// written under a temporary name and renamed.
Status FolderPrinter(const std::string& folder, const std::string& pdf, int32_t copies,
                     bool collate, std::string* why) {
  // Counts the jobs this process has sent to a folder printer, so that two jobs in the same second
  // from the same process still get different names.
  static int jobs = 0;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    *why = "the folder printer " + folder + " is no folder";
    return HOST_IO_ERROR;
  }
  const std::string name = "job-" + std::to_string(std::time(nullptr)) + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(++jobs) + "-copies" +
                           std::to_string(copies) + (collate ? "-collated" : "-uncollated") +
                           ".pdf";
  // The copy goes first to a hidden ".part" name in the same folder, and the rename then makes the
  // finished PDF appear under its job name only once it is whole.
  const fs::path target = fs::path(folder) / name,
                 partial = fs::path(folder) / ("." + name + ".part");
  fs::copy_file(pdf, partial, fs::copy_options::overwrite_existing, ec);
  // The rename happens only when the copy succeeded; after a failure of either step the partial
  // file is removed.
  if (!ec) fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    *why = "the folder printer " + folder + " cannot take the job: " + ec.message();
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace

Status spoolPdf(const std::string& pdf, const std::string& title, int32_t copies, bool collate,
                std::string* why) {
  const char* setting = std::getenv("KLV_PRINTER");
  std::string printer = setting != nullptr ? setting : "";
  // The prefix test: "dir:/tmp/out" sends the job to the folder "/tmp/out".
  if (printer.rfind("dir:", 0) == 0)
    return FolderPrinter(printer.substr(4), pdf, copies, collate, why);
  if (printer.empty()) {
    // With KLV_PRINTER unset or empty, the spooler's default destination is used.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) {
      *why = std::string("cannot print: the print spooler names no default printer (") +
             cupsLastErrorString() +
             "); set KLV_PRINTER to a printer, or to dir:FOLDER for a folder printer";
      return HOST_IO_ERROR;
    }
    // The name is copied before cupsFreeDests releases the destination that holds it.
    printer = dest->name;
    cupsFreeDests(1, dest);
  }
  cups_option_t* options = nullptr;
  int n = 0;
  // cupsAddOption returns the new option count; the list is freed after the print call whatever
  // its outcome.
  n = cupsAddOption("copies", std::to_string(copies).c_str(), n, &options);
  n = cupsAddOption(
      "multiple-document-handling",
      collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies", n,
      &options);
  const int job =
      cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), pdf.c_str(), title.c_str(), n, options);
  cupsFreeOptions(n, options);
  // cupsPrintFile2 answers the job id, 0 when the job was refused.
  if (job == 0) {
    *why = "cannot print on " + printer + ": " + cupsLastErrorString();
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace host::report
