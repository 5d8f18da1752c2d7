// One connection to the SMTP server through libcurl, shared by the send
// of a set's e-mail and the reach of its server before the first report
// (smtp.h): the transport (TLS 1.2 or later; certificates and host names
// verified against the system's authorities and KLV_SMTP_CA_FILE; the user
// name and password only over TLS, and a log-in that must happen when a
// user name is set), the watch over the dialogue (smtp_watch.h), and a
// failure said in the system's words (smtp_fault.cc): what went wrong,
// whether the message may have gone all the same, and what to do.
#ifndef KLV_RUNNER_SMTP_SESSION_H
#define KLV_RUNNER_SMTP_SESSION_H

#include <curl/curl.h>

#include <string>

#include "smtp_settings.h"
#include "smtp_watch.h"

namespace runner {

// A failure of the connection or the dialogue.
struct SmtpFault {
  std::string what;          // "the SMTP server H:P refused ..."
  std::string todo;          // what the user can do about it; "" when nothing
  bool mayHaveGone = false;  // the server had the whole message: it may deliver it
};

// What a failed transfer leaves to be named, besides the watch's record.
struct SmtpEnd {
  CURLcode result = CURLE_OK;
  std::string error;        // libcurl's error text
  long verifyResult = 0;    // the TLS library's verdict on the certificate (X509_V_*)
  std::string certNames;    // the names the server's certificate is made out to
  bool oldTlsOnly = false;  // the server speaks TLS 1.0 or 1.1 and nothing newer
};

// The failure of a transfer with `smtp` that ended as `end`, after the
// dialogue `watch` saw.
SmtpFault smtpFault(const SmtpSettings& smtp, const SmtpWatch& watch, const SmtpEnd& end);

// "H:P" of `smtp`, as failures name the server.
std::string smtpServer(const SmtpSettings& smtp);

class SmtpSession {
 public:
  // What the connection is for: the whole send (the caller adds the
  // envelope and the message), the connection, TLS and log-in alone, or a
  // handshake of TLS 1.0 or 1.1 alone that only tells whether the server
  // speaks nothing newer (no certificate check: nothing but EHLO is sent).
  enum class Purpose { kSend, kReach, kOldTls };

  // A handle for the server of `smtp` (which must outlive the session),
  // set up for `purpose`; *fault says why when curl() is null.
  SmtpSession(const SmtpSettings& smtp, Purpose purpose, SmtpFault* fault);
  ~SmtpSession();
  SmtpSession(const SmtpSession&) = delete;
  SmtpSession& operator=(const SmtpSession&) = delete;

  CURL* curl() const { return curl_; }

  // Runs the transfer set up: true, or false and *fault. A kReach session
  // that succeeded says QUIT without waiting for the answer.
  bool run(SmtpFault* fault);

 private:
  bool SetUp(SmtpFault* fault);
  bool OldTlsOnly() const;

  const SmtpSettings& smtp_;
  Purpose purpose_;
  SmtpWatch watch_;
  char error_[CURL_ERROR_SIZE] = "";
  std::string url_;
  std::string trusted_;  // the authorities trusted when KLV_SMTP_CA_FILE is set
  CURL* curl_ = nullptr;
};

}  // namespace runner

#endif  // KLV_RUNNER_SMTP_SESSION_H
