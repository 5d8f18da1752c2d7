// Merging PDF files with libqpdf, in process: the pages of each input, in
// list order, go into one new document written under a temporary name and
// renamed over the output.
#include <unistd.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#include "runner.h"

namespace runner {

bool mergePdf(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
              std::string* why) {
  namespace fs = std::filesystem;
  if (inputs.empty()) {
    *why = "there is no PDF file to merge into " + output.string();
    return false;
  }
  const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
  std::string temp = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *why = "cannot write into " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  std::string current;
  try {
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper pages(merged);
    // The inputs stay open until the merged file is written: their page
    // contents are copied from them then.
    std::vector<std::unique_ptr<QPDF>> sources;
    for (const fs::path& in : inputs) {
      current = in.string();
      auto source = std::make_unique<QPDF>();
      source->setSuppressWarnings(true);
      source->processFile(current.c_str());
      for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages())
        pages.addPage(page, false);
      sources.push_back(std::move(source));
    }
    current = output.string();
    QPDFWriter writer(merged, temp.c_str());
    writer.setStaticID(false);
    writer.write();
  } catch (const std::exception& e) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    // qpdf's own messages name the file they are about.
    const std::string what = e.what();
    *why = "cannot merge the PDF files into " + output.string() + ": " +
           (what.find(current) == std::string::npos ? current + ": " : "") + what;
    return false;
  }
  std::error_code ec;
  fs::rename(temp, output, ec);
  if (ec) {
    fs::remove(temp, ec);
    *why = "cannot write " + output.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace runner
