// Merging PDF files with libqpdf, in process: the pages of each input, in
// list order, go into one new document written through the checked file
// stream of the report engine (host/output.h: every write, the flush to
// the device, the close and the size checked, the file replaced whole or
// not at all), then read back as a PDF and its pages counted before the
// merge counts as done.
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/output.h"
#include "host/status.h"
#include "pdf_merge.h"

namespace runner {
namespace {
namespace fs = std::filesystem;

// qpdf's output into a checked sink: the first write the sink refuses
// stops the writer with the sink's own line ("no space left on the
// device of FILE").
class SinkPipeline : public Pipeline {
 public:
  explicit SinkPipeline(host::report::ByteSink* sink)
      : Pipeline("merged PDF", nullptr), sink_(sink) {}
  void write(unsigned char const* data, size_t len) override {
    if (!sink_->write(data, len)) throw std::runtime_error(sink_->failure());
  }
  void finish() override {}

 private:
  host::report::ByteSink* sink_;
};

// The number of pages of the PDF `file`, read strictly: a file that is
// cut short (no trailer, a cross-reference table that does not match) is
// refused instead of being pieced together. -1 and *why when it is no
// whole PDF.
int StrictPageCount(const fs::path& file, std::string* why) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    pdf.processFile(file.c_str());
    if (pdf.anyWarnings()) {
      *why = "qpdf found damage while reading it";
      return -1;
    }
    return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
  } catch (const std::exception& e) {
    *why = e.what();
    return -1;
  }
}

}  // namespace

bool mergePdf(const std::vector<fs::path>& inputs, const fs::path& output, std::string* why) {
  if (inputs.empty()) {
    *why = "there is no PDF file to merge into " + output.string();
    return false;
  }
  const std::string failed = "cannot merge the PDF files into " + output.string() + ": ";
  size_t pages = 0;
  std::string current;
  auto write = [&](host::report::ByteSink* sink, std::string* error) -> host::Status {
    try {
      QPDF merged;
      merged.emptyPDF();
      QPDFPageDocumentHelper target(merged);
      // The inputs stay open until the merged file is written: their page
      // contents are copied from them then.
      std::vector<std::unique_ptr<QPDF>> sources;
      for (const fs::path& in : inputs) {
        current = in.string();
        auto source = std::make_unique<QPDF>();
        source->setSuppressWarnings(true);
        source->processFile(current.c_str());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages()) {
          target.addPage(page, false);
          ++pages;
        }
        sources.push_back(std::move(source));
      }
      current = output.string();
      SinkPipeline pipe(sink);
      QPDFWriter writer(merged);
      writer.setOutputPipeline(&pipe);
      writer.setStaticID(false);
      writer.write();
    } catch (const std::exception& e) {
      // The sink's line names the file; qpdf's own messages name the
      // file they are about.
      const std::string what = e.what();
      *error = failed + (what.find(current) == std::string::npos ? current + ": " : "") + what;
      return host::HOST_IO_ERROR;
    }
    return 0;
  };
  std::string error;
  if (host::report::writeFileWhole(output.string(), write, &error) != 0) {
    *why = error.rfind(failed, 0) == 0 ? error : failed + error;
    return false;
  }
  // Read back: the file that is delivered or attached is a whole PDF with
  // every page of its parts.
  const int counted = StrictPageCount(output, &error);
  if (counted != static_cast<int>(pages)) {
    std::error_code ignored;
    fs::remove(output, ignored);
    *why = failed + (counted < 0 ? "the merged file is no whole PDF: " + error
                                 : "the merged file holds " + std::to_string(counted) +
                                       " pages where its parts hold " + std::to_string(pages));
    return false;
  }
  return true;
}

}  // namespace runner
