// The SMTP settings a set is mailed with: those of the options record
// (QX0001) and of the environment, read by set_mail.cc (smtpEnvironment,
// smtp.h) and used by the connection to the server (smtp_session.h).
#ifndef KLV_RUNNER_SMTP_SETTINGS_H
#define KLV_RUNNER_SMTP_SETTINGS_H

#include <string>

#include "host/crypto.h"

namespace runner {

// The SMTP settings of the options record (QX0001), with the two of the
// environment.
struct SmtpSettings {
  std::string host;       // EMAILHOST
  int port = 0;           // EMAILPORT
  std::string user;       // EMAILUSER: blank for no AUTH
  std::string password;   // EMAILPSWD, in the clear only in memory
  int ssl = 0;            // EMAILSSL: 1 TLS (SMTPS on port 465, else STARTTLS)
  std::string caFile;     // an extra CA file (the setting KLV_SMTP_CA_FILE)
  int waitPercent = 100;  // the bounds on the server's answers, in percent
                          // of the standard ones (KLV_SMTP_WAIT_PERCENT)
  ~SmtpSettings() { host::secretWipe(&password); }
};

}  // namespace runner

#endif  // KLV_RUNNER_SMTP_SETTINGS_H
