// A failed SMTP connection or dialogue said in the system's words
// (smtp_session.h): the server's own answer where it gave one, the stage
// it did not answer in time, what is wrong with its TLS or certificate or
// the log-in, and what the user can do, naming the settings that decide
// it (EMAILHOST, EMAILPORT, EMAILSSL, EMAILUSER, the password's
// putsecret EMAILPSWD, KLV_SMTP_CA_FILE).
#include <openssl/x509_vfy.h>  // the verdicts libcurl's OpenSSL backend reports

#include <strings.h>

#include <string>

#include "host/value_text.h"
#include "smtp_session.h"

namespace runner {
namespace {

const char kCheckTransport[] =
    "check EMAILPORT and EMAILSSL in the options: EMAILSSL 1 on port 465 speaks TLS from the "
    "first byte (SMTPS), on any other port it asks for STARTTLS";

// The server's answer as a failure quotes it.
std::string QuotedAnswer(const std::string& answer) {
  return "(" + host::shownValue(answer, 200) + ")";
}

// The server refused the command of the watch's refused stage.
SmtpFault RefusalFault(const SmtpSettings& smtp, const SmtpWatch& w) {
  const std::string server = "the SMTP server " + smtpServer(smtp);
  const std::string answer = QuotedAnswer(w.refusal());
  const std::string address = host::shownValue(w.refusedAddress(), 254);
  SmtpFault f;
  switch (w.refusedStage()) {
    case SmtpStage::kGreeting: f.what = server + " refused the connection " + answer; break;
    case SmtpStage::kEhlo: f.what = server + " refused to open a session (EHLO) " + answer; break;
    case SmtpStage::kStartTls: f.what = server + " refused STARTTLS " + answer; break;
    case SmtpStage::kAuth:
      f.what =
          server + " refused the log-in of user " + host::shownValue(smtp.user, 60) + " " + answer;
      f.todo =
          "check EMAILUSER in the options (QX0001) and give the password again with putsecret "
          "EMAILPSWD";
      return f;
    case SmtpStage::kMail: f.what = server + " refused the sender " + address + " " + answer; break;
    case SmtpStage::kRcpt:
      f.what = server + " refused the recipient " + address + " " + answer;
      break;
    case SmtpStage::kData: f.what = server + " refused to take the message (DATA) " + answer; break;
    case SmtpStage::kEnd:
      f.what = server + " refused the message after taking it in " + answer;
      break;
    default: f.what = server + " refused a command " + answer; break;
  }
  if (!w.refusal().empty() && w.refusal()[0] == '4')
    f.todo =
        "an answer beginning with 4 is a passing refusal, so the set may go when run again later";
  return f;
}

// Whether `host` is one of `names` ("a.example, 127.0.0.1"), letter case
// aside.
bool NameListed(const std::string& names, const std::string& host) {
  for (size_t at = 0; at <= names.size();) {
    size_t end = names.find(", ", at);
    if (end == std::string::npos) end = names.size();
    if (strcasecmp(names.substr(at, end - at).c_str(), host.c_str()) == 0) return true;
    at = end + 2;
  }
  return false;
}

// The server's certificate did not pass.
SmtpFault CertificateFault(const SmtpSettings& smtp, const SmtpEnd& end) {
  const std::string of = "the certificate of the SMTP server " + smtpServer(smtp);
  SmtpFault f;
  switch (end.verifyResult) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_INVALID_CA:
      f.what = of + " is signed by no authority trusted here";
      f.todo =
          "if it is the right server, give the certificate of the authority that signed it in "
          "KLV_SMTP_CA_FILE; else check EMAILHOST in the options";
      return f;
    case X509_V_ERR_CERT_HAS_EXPIRED:
      f.what = of + " has expired";
      f.todo = "the server needs a new certificate";
      return f;
    case X509_V_ERR_CERT_NOT_YET_VALID:
      f.what = of + " is not valid yet";
      f.todo = "check the clock of this computer, or the server's certificate";
      return f;
    case X509_V_ERR_CERT_REVOKED:
      f.what = of + " is revoked";
      f.todo = "the server needs a new certificate";
      return f;
    default: break;
  }
  // libcurl checks the host name itself, after the library's verdict.
  if (!end.certNames.empty() && !NameListed(end.certNames, smtp.host)) {
    f.what = of + " is made out to " + host::shownValue(end.certNames, 200) + ", not to " +
             host::shownValue(smtp.host, 80);
    f.todo = "set EMAILHOST in the options to a name the certificate is made out to";
    return f;
  }
  f.what = of + " cannot be verified (" + host::shownValue(end.error, 200) + ")";
  f.todo = "check EMAILHOST in the options and KLV_SMTP_CA_FILE";
  return f;
}

// The TLS handshake failed.
SmtpFault HandshakeFault(const SmtpSettings& smtp, const SmtpEnd& end) {
  SmtpFault f;
  const std::string server = "the SMTP server " + smtpServer(smtp);
  if (end.oldTlsOnly) {
    f.what = server +
             " speaks only TLS 1.1 or older, retired as unsafe (RFC 8996); runklv speaks TLS 1.2 "
             "or later";
    f.todo = "the server's TLS must be brought up to date";
    return f;
  }
  // A server that answers in plain text where TLS was asked for.
  if (end.error.find("wrong version number") != std::string::npos)
    f.what = server + " does not answer in TLS where runklv starts it";
  else
    f.what =
        "the TLS handshake with " + server + " failed (" + host::shownValue(end.error, 200) + ")";
  f.todo = kCheckTransport;
  return f;
}

// The watch ended the transfer: a stop signal, a bound passed, or no
// log-in before the envelope. False when it did not.
bool WatchFault(const SmtpSettings& smtp, const SmtpWatch& w, SmtpFault* f) {
  const std::string server = "the SMTP server " + smtpServer(smtp);
  const bool hadAll = w.stage() == SmtpStage::kEnd;
  if (w.interrupted()) {
    f->what = w.mailSent()
                  ? "interrupted before the server " + smtpServer(smtp) + " accepted the e-mail"
                  : "interrupted while " + server + " was being reached";
  } else if (w.timedOut()) {
    f->what = server + " did not " + smtpWaitWords(w.stage()) + " within " + waitText(w.boundMs());
    f->todo = hadAll ? "ask the recipients whether it came before the set is run again"
              : w.stage() == SmtpStage::kGreeting
                  ? std::string(kCheckTransport) +
                        " (a server that waits for TLS greets only once it has it)"
                  : "run the set again later";
  } else if (w.notLoggedIn()) {
    f->what = server + " offers no log-in (AUTH), but the options give the user name " +
              host::shownValue(smtp.user, 60) + " (EMAILUSER)";
    f->todo = "a server that takes mail without a log-in needs EMAILUSER blank in the options";
    return true;
  } else {
    return false;
  }
  if (hadAll) {
    f->what += "; it had the whole message and may still deliver it";
    f->mayHaveGone = true;
  }
  return true;
}

// The transfer's own result named it. False when it is none of these.
bool ResultFault(const SmtpSettings& smtp, const SmtpWatch& w, const SmtpEnd& end, SmtpFault* f) {
  const std::string server = "the SMTP server " + smtpServer(smtp);
  switch (end.result) {
    case CURLE_USE_SSL_FAILED:
      if (w.refusedStage() == SmtpStage::kStartTls) return false;
      f->what = server + " offers no STARTTLS; " +
                (smtp.ssl == 1 ? std::string("the options ask for TLS (EMAILSSL 1)")
                               : std::string("the user name and password are sent only over TLS"));
      return true;
    case CURLE_PEER_FAILED_VERIFICATION: *f = CertificateFault(smtp, end); return true;
    case CURLE_SSL_CONNECT_ERROR: *f = HandshakeFault(smtp, end); return true;
    case CURLE_LOGIN_DENIED:
      if (w.refusedStage() == SmtpStage::kAuth) return false;
      f->what = server + " offers no log-in method runklv knows (AUTH " +
                host::shownValue(w.authOffered(), 100) + ")";
      f->todo = "the server must offer AUTH PLAIN, LOGIN, CRAM-MD5 or DIGEST-MD5";
      return true;
    case CURLE_COULDNT_RESOLVE_HOST:
      f->what = "the SMTP server's name " + host::shownValue(smtp.host, 80) + " is not known";
      f->todo = "check EMAILHOST in the options";
      return true;
    case CURLE_COULDNT_CONNECT:
      f->what = "no SMTP server answers at " + smtpServer(smtp) + " (" +
                host::shownValue(end.error, 200) + ")";
      f->todo = "check EMAILHOST and EMAILPORT in the options";
      return true;
    default: return false;
  }
}

// The server closed the connection without a refusal. False when the
// transfer did not end so.
bool ClosedFault(const SmtpSettings& smtp, const SmtpWatch& w, const SmtpEnd& end, SmtpFault* f) {
  if (end.result != CURLE_RECV_ERROR && end.result != CURLE_SEND_ERROR &&
      end.result != CURLE_GOT_NOTHING && end.result != CURLE_PARTIAL_FILE)
    return false;
  const std::string server = "the SMTP server " + smtpServer(smtp);
  if (!w.answered()) {
    f->what = server + " closed the connection before its greeting";
    f->todo = kCheckTransport;
  } else if (w.stage() == SmtpStage::kBody || w.stage() == SmtpStage::kEnd) {
    // Past the message's end the server had all of it.
    f->what = server + " closed the connection while the message was sent";
    f->mayHaveGone = w.stage() == SmtpStage::kEnd;
  } else {
    f->what = server + " closed the connection where it should " + smtpWaitWords(w.stage());
  }
  return true;
}

}  // namespace

SmtpFault smtpFault(const SmtpSettings& smtp, const SmtpWatch& w, const SmtpEnd& end) {
  SmtpFault f;
  if (WatchFault(smtp, w, &f) || ResultFault(smtp, w, end, &f)) return f;
  if (!w.refusal().empty()) return RefusalFault(smtp, w);
  if (ClosedFault(smtp, w, end, &f)) return f;
  f.what = "sending through " + smtpServer(smtp) + " failed: " + end.error;
  return f;
}

}  // namespace runner
