// Merging PDF files with libqpdf, in process (pdf_merge.cc).
#ifndef KLV_RUNNER_PDF_MERGE_H
#define KLV_RUNNER_PDF_MERGE_H

#include <filesystem>
#include <string>
#include <vector>

namespace runner {

// Writes the pages of `inputs`, in list order, into one PDF `output`
// through the checked file stream (host/output.h: every write, the flush
// to the device, the close and the size checked; a temporary file beside
// `output` renamed over it only when whole), then reads `output` back
// strictly as a PDF and compares its pages with the sum of its parts'. True,
// or false with *why naming the file and the cause ("no space left on the
// device of FILE"); `output` is then untouched, or gone when the read-back
// refused it.
bool mergePdf(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
              std::string* why);

}  // namespace runner

#endif  // KLV_RUNNER_PDF_MERGE_H
