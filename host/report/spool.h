// Printing a finished PDF: through the print spooler (libcups), or into a
// folder printer for tests and sites without a spooler.
#ifndef HOST_REPORT_SPOOL_H
#define HOST_REPORT_SPOOL_H

#include <cstdint>
#include <string>

#include "host/status.h"

namespace host::report {

// Sends the PDF `pdf` as one job titled `title` with `copies` and
// `collate` to the printer the setting KLV_PRINTER names, or to the
// spooler's default printer. KLV_PRINTER=dir:FOLDER copies the file into
// FOLDER as one PDF named after the job, its copies and its collation. 0;
// HOST_IO_ERROR with *why (no spooler, no printer, a refused job, a folder
// that cannot be written).
Status spoolPdf(const std::string& pdf, const std::string& title, int32_t copies, bool collate,
                std::string* why);

}  // namespace host::report

#endif  // HOST_REPORT_SPOOL_H
