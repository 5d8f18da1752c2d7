// The watch over one SMTP dialogue that libcurl holds (smtp_session.cc):
// the stage the dialogue is at, how long the server may take to answer
// it, the server's answers as they come, whether the log-in happened, and
// the stop signal. libcurl reports the dialogue through its debug
// callback (the commands sent, the answers received), calls the progress
// callback about once a second while it waits, and the pre-request
// callback once the connection is set up (greeting, EHLO, TLS, log-in)
// and before the envelope is sent; SmtpWatch::install hands it all three.
//
// The bounds on the server's answers are those of RFC 5321 4.5.3.2: the
// greeting 5 minutes, MAIL and RCPT 5 minutes, DATA 2 minutes, each block
// of the message 3 minutes, the answer after the message 10 minutes;
// EHLO, STARTTLS, the TLS handshake and AUTH, for which the RFC names no
// bound, 5 minutes as a command's; QUIT, whose answer no longer matters,
// half a minute. The setting KLV_SMTP_WAIT_PERCENT scales them all (for
// tests).
#ifndef KLV_RUNNER_SMTP_WATCH_H
#define KLV_RUNNER_SMTP_WATCH_H

#include <curl/curl.h>

#include <chrono>
#include <string>

namespace runner {

// Where an SMTP dialogue stands: the answer (or, for kHandshake and
// kBody, the progress) it waits for from the server; kIdle waits for
// nothing from it.
enum class SmtpStage {
  kGreeting,   // the connection made and the greeting (with SMTPS its TLS too)
  kEhlo,       // the answer to EHLO or HELO
  kStartTls,   // the answer to STARTTLS
  kHandshake,  // the TLS handshake after STARTTLS
  kAuth,       // the answers of the log-in
  kMail,       // the answer to MAIL FROM
  kRcpt,       // the answer to RCPT TO
  kData,       // the answer to DATA (354)
  kBody,       // the message going out, block by block
  kEnd,        // the answer after the message's end
  kQuit,       // the answer to QUIT
  kOther,      // the answer to any other command
  kIdle,       // nothing
};

// The longest the server may take at `stage` in milliseconds, at
// `percent` of the standard bound (1 to 100); 0 for kIdle.
long smtpWaitMs(SmtpStage stage, int percent);

// What the server was waiting to do at `stage`, as the words after "did
// not" in "the SMTP server H:P did not answer DATA within 2 minutes".
const char* smtpWaitWords(SmtpStage stage);

// `ms` as a failure says it: "5 minutes", "3 seconds", "2.4 seconds".
std::string waitText(long ms);

class SmtpWatch {
 public:
  // `percent` scales the bounds; `wantsLogin`: a user name is set, so the
  // connection must have logged in before the envelope goes out.
  SmtpWatch(int percent, bool wantsLogin);

  // Gives `curl` the three callbacks, this watch their data. The watch
  // must outlive every call of curl_easy_perform and curl_easy_cleanup.
  void install(CURL* curl);

  // What ended the dialogue early, when the watch did (the transfer then
  // answers CURLE_ABORTED_BY_CALLBACK): a stop signal, a bound passed at
  // stage(), or no log-in before the envelope.
  bool interrupted() const { return interrupted_; }
  bool timedOut() const { return timedOut_; }
  bool notLoggedIn() const { return notLoggedIn_; }

  // The stage the dialogue was at last before any QUIT; its bound.
  SmtpStage stage() const { return named_; }
  long boundMs() const { return smtpWaitMs(named_, percent_); }

  // Whether the server answered anything at all; whether the envelope
  // was begun (MAIL FROM sent).
  bool answered() const { return answered_; }
  bool mailSent() const { return mailSent_; }
  // The last refusal (an answer of 4xx or 5xx, all its lines), the stage
  // it answered, and for kMail and kRcpt the address of the command; empty
  // when none came. Only envelope commands are read of what is sent: AUTH
  // and its continuation carry the password.
  const std::string& refusal() const { return refusal_; }
  SmtpStage refusedStage() const { return refusedStage_; }
  const std::string& refusedAddress() const { return refusedAddress_; }
  // The mechanisms of the AUTH line of the last answer to EHLO ("" when
  // it had none), and whether the server took the log-in (235).
  const std::string& authOffered() const { return authOffered_; }
  bool loggedIn() const { return loggedIn_; }

 private:
  static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow);
  static int OnPrereq(void* self, char*, char*, int, int);
  void Sent(const char* data, size_t size);
  void Received(const std::string& line);
  void Enter(SmtpStage stage);

  using Clock = std::chrono::steady_clock;
  int percent_;
  bool wantsLogin_;
  SmtpStage stage_ = SmtpStage::kGreeting;
  SmtpStage named_ = SmtpStage::kGreeting;  // stage_ but for kQuit
  Clock::time_point since_ = Clock::now();
  bool authContinues_ = false;  // the server asked for more of the log-in (334)
  curl_off_t sent_ = 0;         // bytes of the message sent so far
  std::string address_;         // the address of a MAIL or RCPT command
  std::string reply_;           // the lines of the answer coming in
  std::string ehloAuth_;        // the AUTH line of the EHLO answer coming in
  bool interrupted_ = false;
  bool timedOut_ = false;
  bool notLoggedIn_ = false;
  bool answered_ = false;
  bool mailSent_ = false;
  std::string refusal_;
  SmtpStage refusedStage_ = SmtpStage::kIdle;
  std::string refusedAddress_;
  std::string authOffered_;
  bool loggedIn_ = false;
};

}  // namespace runner

#endif  // KLV_RUNNER_SMTP_WATCH_H
