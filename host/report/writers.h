// The writers of a printed run: one per format, each over the one document
// model (document.h), each writing the whole file into one byte stream
// (output.h) that checks every write. 0; HOST_IO_ERROR when the stream
// fails (*why is the stream's failure, naming the file and the cause) or
// the format's library refuses the document (*why says so). What the
// stream took before a failure is no file: the caller writes into a
// temporary file and keeps it only when the writer answered 0
// (writeFileWhole).
#ifndef HOST_REPORT_WRITERS_H
#define HOST_REPORT_WRITERS_H

#include <string>

#include "document.h"
#include "host/output.h"
#include "host/status.h"

namespace host::report {

// PDF through cairo and pango: real text, fonts embedded as subsets, pages
// broken where the lines ask and where the page is full, the page header
// and the column headings on every page, "Page n of N" and the audit line
// in the footer, a chart page after a section when the layout draws one.
Status writePdf(const Document& doc, ByteSink* out, std::string* why);

// RTF written directly: the page in twips, one table row per line with
// cell edges at the generator's positions, the heading rows repeated on
// every page, non-ASCII characters escaped, a chart page's chart as a PNG
// picture.
Status writeRtf(const Document& doc, ByteSink* out, std::string* why);

// XLS: BIFF8 records in the "Workbook" stream of an OLE2 file, put
// together by libgsf in memory and then written into `out`; the sheets
// print on the run's paper, one page wide, and a chart page's chart is a
// PNG picture (the RTF's) on its sheet. `dataOnly` writes one heading row
// and one row per printed line, without the page header and the
// formatting, and the chart's picture under the lines.
Status writeXls(const Document& doc, bool dataOnly, ByteSink* out, std::string* why);

// XLSX through libxlsxwriter: one worksheet per section, a chart page's
// chart a chart of the workbook over the sheet's cells. The library
// writes its own file: it writes into an anonymous file in memory, whose
// bytes, once the library closed them without error and they end in the
// archive's closing record, go into `out`.
Status writeXlsx(const Document& doc, ByteSink* out, std::string* why);

// `utf8` as RTF text: \ { } escaped, control characters and non-ASCII
// characters as \'hh or \uN? (beyond U+FFFF a surrogate pair).
std::string rtfEscape(const std::string& utf8);

// True when an installed font answers the family `family` by that name.
bool fontInstalled(const std::string& family);

}  // namespace host::report

#endif  // HOST_REPORT_WRITERS_H
