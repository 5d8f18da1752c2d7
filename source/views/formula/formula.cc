// Formula evaluation through exprtk. See formula.h.
//
// Map: the compiled form (symbol table with the standard constants and one
// variable per placeholder); placeholder rewriting; evaluation.
#include "formula.h"

#include <cmath>

#include "exprtk.hpp"

namespace qxgen {

namespace {

// Variables are named "qxv0", "qxv1", ...: plain identifiers the language
// accepts, far from any function or constant name.
std::string variableName(size_t i) { return "qxv" + std::to_string(i); }

// `text` with every placeholder occurrence replaced by "(qxv<i>)", scanning
// left to right; inserted text is not scanned again. Where two placeholders
// match at one place the longer wins.
std::string rewritePlaceholders(const std::string& text,
                                const std::vector<std::string>& placeholders) {
  std::string out;
  out.reserve(text.size() + 8 * placeholders.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t best = placeholders.size();
    for (size_t i = 0; i < placeholders.size(); ++i) {
      const std::string& p = placeholders[i];
      if (text.compare(pos, p.size(), p) == 0 &&
          (best == placeholders.size() || p.size() > placeholders[best].size())) {
        best = i;
      }
    }
    if (best == placeholders.size()) {
      out += text[pos++];
    } else {
      out += '(';
      out += variableName(best);
      out += ')';
      pos += placeholders[best].size();
    }
  }
  return out;
}

}  // namespace

struct Formula::Impl {
  // The values live here, at fixed addresses the compiled expression refers to.
  std::unique_ptr<double[]> values;
  size_t count = 0;
  exprtk::symbol_table<double> symbols;
  exprtk::expression<double> expression;
};

Formula::Formula(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Formula::~Formula() = default;

std::unique_ptr<Formula> Formula::compile(const std::string& text,
                                          const std::vector<std::string>& placeholders,
                                          std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    *error = "the formula is empty";
    return nullptr;
  }
  for (const std::string& p : placeholders) {
    if (p.empty()) {
      *error = "an empty placeholder";
      return nullptr;
    }
  }
  auto impl = std::make_unique<Impl>();
  impl->count = placeholders.size();
  impl->values = std::make_unique<double[]>(impl->count ? impl->count : 1);
  impl->symbols.add_constants();  // pi, epsilon, inf
  for (size_t i = 0; i < impl->count; ++i) {
    impl->symbols.add_variable(variableName(i), impl->values[i]);
  }
  impl->expression.register_symbol_table(impl->symbols);

  exprtk::parser<double> parser;  // every compile option on
  if (!parser.compile(rewritePlaceholders(text, placeholders), impl->expression)) {
    if (parser.error_count() > 0) {
      *error = parser.get_error(0).diagnostic;
    } else {
      *error = "the formula does not compile";
    }
    return nullptr;
  }
  return std::unique_ptr<Formula>(new Formula(std::move(impl)));
}

size_t Formula::size() const { return impl_->count; }

void Formula::set(size_t i, double value) {
  if (i < impl_->count) impl_->values[i] = value;
}

bool Formula::evaluate(double* result) const {
  const double value = impl_->expression.value();
  if (!std::isfinite(value)) {
    *result = 0;
    return false;
  }
  *result = value;
  return true;
}

bool evaluateFormula(const std::string& text, double* result, std::string* error) {
  std::string reason;
  std::unique_ptr<Formula> formula = Formula::compile(text, {}, &reason);
  if (!formula) {
    if (error) *error = reason;
    return false;
  }
  double value = 0;
  if (!formula->evaluate(&value)) {
    if (error) *error = "formula result is not a finite number";
    return false;
  }
  *result = value;
  return true;
}

}  // namespace qxgen
