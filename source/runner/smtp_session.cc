// One connection to the SMTP server (smtp_session.h): the handle set up
// for its purpose, the transfer run under the watch, and what a failed
// one leaves to be named gathered.
#include "smtp_session.h"

#include <fstream>
#include <iterator>
#include <string>

namespace runner {
namespace {

// No bound of libcurl's own cuts a wait the watch allows: the connect
// phase (greeting, EHLO, STARTTLS, the handshake, the log-in) and each
// answer are bounded by the watch, stage by stage.
constexpr long kNoLibraryBound = 24 * 3600;

// The whole of `path`, or false.
bool ReadAll(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The names of a certificate libcurl describes (CURLOPT_CERTINFO): its
// subject's alternative names, else its subject.
std::string CertificateNames(CURL* curl) {
  curl_certinfo* info = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr ||
      info->num_of_certs < 1)
    return "";
  std::string subject, alternative;
  for (curl_slist* s = info->certinfo[0]; s != nullptr; s = s->next) {
    const std::string field = s->data;
    const size_t colon = field.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = field.substr(0, colon);
    if (name == "Subject") subject = field.substr(colon + 1);
    if (name == "X509v3 Subject Alternative Name") alternative = field.substr(colon + 1);
  }
  // "DNS:a.example, IP Address:127.0.0.1" as "a.example, 127.0.0.1".
  std::string names;
  for (size_t at = 0; at < alternative.size();) {
    size_t end = alternative.find(',', at);
    if (end == std::string::npos) end = alternative.size();
    std::string one = alternative.substr(at, end - at);
    one.erase(0, one.find_first_not_of(' '));
    if (const size_t c = one.find(':'); c != std::string::npos) one.erase(0, c + 1);
    if (!one.empty()) names += (names.empty() ? "" : ", ") + one;
    at = end + 1;
  }
  if (names.empty()) {
    const size_t cn = subject.find("CN = ");
    if (cn != std::string::npos) names = subject.substr(cn + 5, subject.find(',', cn) - cn - 5);
  }
  return names;
}

}  // namespace

std::string smtpServer(const SmtpSettings& smtp) {
  return smtp.host + ":" + std::to_string(smtp.port);
}

SmtpSession::SmtpSession(const SmtpSettings& smtp, Purpose purpose, SmtpFault* fault)
    : smtp_(smtp),
      purpose_(purpose),
      watch_(smtp.waitPercent, purpose != Purpose::kOldTls && !smtp.user.empty()) {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (ready) curl_ = curl_easy_init();
  if (curl_ == nullptr) {
    fault->what = "the mail library cannot start";
    return;
  }
  if (!SetUp(fault)) {
    curl_easy_cleanup(curl_);
    curl_ = nullptr;
  }
}

SmtpSession::~SmtpSession() {
  if (curl_ != nullptr) curl_easy_cleanup(curl_);
}

bool SmtpSession::SetUp(SmtpFault* fault) {
  CURL* c = curl_;
  const bool implicitTls = smtp_.ssl == 1 && smtp_.port == 465;
  url_ = (implicitTls ? "smtps://" : "smtp://") + smtpServer(smtp_);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_);
  curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kNoLibraryBound);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kNoLibraryBound);
  // The connection is closed with the transfer, while the watch still
  // bounds the wait for the answer to QUIT.
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  watch_.install(c);
  // Credentials travel only over TLS: with a user, a server that offers no
  // STARTTLS is refused before anything else is sent.
  if (!implicitTls && (smtp_.ssl == 1 || !smtp_.user.empty()))
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (purpose_ == Purpose::kOldTls) {
    // Only to learn whether the server speaks nothing newer: these
    // versions need the library's lowest security level, and no
    // certificate check (no credential and no message goes).
    curl_easy_setopt(c, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_0) |
                         static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_1));
    curl_easy_setopt(c, CURLOPT_SSL_CIPHER_LIST, "DEFAULT:@SECLEVEL=0");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    return true;
  }
  // TLS 1.0 and 1.1 are retired (RFC 8996).
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CERTINFO, 1L);
  if (!smtp_.caFile.empty()) {
    // KLV_SMTP_CA_FILE is trusted besides the system's authorities: the
    // library's bundle and the file given, as one; the library's folder
    // of authorities stays as it is.
    const char* bundle = nullptr;
    std::string extra;
    if (curl_easy_getinfo(c, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle != nullptr)
      ReadAll(bundle, &trusted_);
    if (!ReadAll(smtp_.caFile, &extra)) {
      fault->what = "KLV_SMTP_CA_FILE names " + smtp_.caFile + ", which cannot be read";
      return false;
    }
    trusted_ += "\n" + extra;
    curl_blob blob{trusted_.data(), trusted_.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
  }
  if (!smtp_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, smtp_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, smtp_.password.c_str());
  }
  if (purpose_ == Purpose::kReach) curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
  return true;
}

bool SmtpSession::run(SmtpFault* fault) {
  SmtpEnd end;
  end.result = curl_easy_perform(curl_);
  if (end.result == CURLE_OK) {
    if (purpose_ == Purpose::kReach) {
      size_t sent = 0;
      curl_easy_send(curl_, "QUIT\r\n", 6, &sent);
    }
    return true;
  }
  if (purpose_ == Purpose::kOldTls) return false;
  end.error = error_;
  while (!end.error.empty() && (end.error.back() == '\n' || end.error.back() == '\r'))
    end.error.pop_back();
  if (end.error.empty()) end.error = curl_easy_strerror(end.result);
  curl_easy_getinfo(curl_, CURLINFO_SSL_VERIFYRESULT, &end.verifyResult);
  if (end.result == CURLE_PEER_FAILED_VERIFICATION) end.certNames = CertificateNames(curl_);
  if (end.result == CURLE_SSL_CONNECT_ERROR && !watch_.interrupted() && !watch_.timedOut())
    end.oldTlsOnly = OldTlsOnly();
  *fault = smtpFault(smtp_, watch_, end);
  return false;
}

// A second connection, only when the handshake failed: one that offers
// TLS 1.0 and 1.1 alone and completes it is with a server that speaks
// nothing newer.
bool SmtpSession::OldTlsOnly() const {
  SmtpFault ignored;
  SmtpSession probe(smtp_, Purpose::kOldTls, &ignored);
  return probe.curl() != nullptr && probe.run(&ignored);
}

}  // namespace runner
