// The e-mail of a report set (runner.h): the sender by SWEMAIL, the
// variables of the message, and what an e-mailed set reads before its
// first report (the SMTP settings, the sender, the recipients, the
// message).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/crypto.h"
#include "runner.h"
#include "set_records.h"

namespace runner {
namespace {

// The SMTP settings of the options (QX0001) into *smtp, with those of the
// environment (smtpEnvironment): no server, a port outside 1 to 65535, a
// user without a password (named as a key that does not load when the
// installation's key cannot be used) or a wait percentage that is none is
// refused (kExitFailure), `where` first.
Failure ReadSmtp(RunState& run, const std::string& where, SmtpSettings* smtp) {
  Failure f = getField(run, "QX0001", "EMAILHOST", &smtp->host);
  if (!f.failed()) f = getNumber(run, "QX0001", "EMAILPORT", &smtp->port);
  if (!f.failed()) f = getField(run, "QX0001", "EMAILUSER", &smtp->user);
  if (!f.failed()) f = getField(run, "QX0001", "EMAILPSWD", &smtp->password);
  if (!f.failed()) f = getNumber(run, "QX0001", "EMAILSSL", &smtp->ssl);
  if (f.failed()) return f;
  std::string why;
  if (!smtpEnvironment(smtp, &why)) return Fail(kExitFailure, where + why);
  if (smtp->host.empty())
    return Fail(kExitFailure, where + "no SMTP server is set in the options (QX0001 EMAILHOST)");
  if (smtp->port <= 0 || smtp->port > 65535)
    return Fail(kExitFailure, where + "SMTP port " + std::to_string(smtp->port) +
                                  " in the options is no port (1 to 65535)");
  if (!smtp->user.empty() && smtp->password.empty()) {
    // A key that does not load opens no secret: said first, as the cause.
    std::string keyWhy;
    if (host::secretKeyCheck(run.session.dataDirectory(), &keyWhy) != 0)
      return Fail(kExitFailure, where + "the SMTP password for user " + smtp->user +
                                    " cannot be opened: " + keyWhy);
    return Fail(kExitFailure,
                where + "the SMTP password for user " + smtp->user +
                    " reads blank: it is not set in the options, or user " + run.session.userId() +
                    " lacks the setup right QXSETUP, without which the options keep it hidden");
  }
  return Failure{};
}

// The sender by SWEMAIL (chooseSender) into mail->from: a choice outside
// 0 to 2, a blank address or one that is no plain address is refused
// (kExitFailure), `where` first.
Failure ReadSender(RunState& run, const std::string& where, Mail* mail) {
  int swEmail = 0;
  std::string email1, email2, emailAddr;
  Failure f = getNumber(run, "QX0001", "SWEMAIL", &swEmail);
  if (!f.failed()) f = getField(run, "QX0001", "EMAILADDR", &emailAddr);
  if (!f.failed()) f = getField(run, "AS0003", "EMAIL1", &email1);
  if (!f.failed()) f = getField(run, "AS0003", "EMAIL2", &email2);
  if (f.failed()) return f;
  if (!chooseSender(swEmail, email1, email2, emailAddr, &mail->from))
    return Fail(kExitFailure, where + "sender choice SWEMAIL " + std::to_string(swEmail) +
                                  " in the options is none of 0 to 2");
  std::string why;
  if (mail->from.empty())
    return Fail(kExitFailure, where + "the sender address is blank (user " + run.session.userId() +
                                  " or the options' EMAILADDR)");
  if (!plainAddress(mail->from, &why)) return Fail(kExitFailure, where + "sender: " + why);
  return Failure{};
}

// The recipients of `set` into mail->to: the recipient's address, or the
// active members' of the recipient group joined by ';'. A recipient record
// its view refuses is named in its line (verifyRecord); no address, or one
// that is no plain address, is refused (kExitFailure), `where` first.
Failure ReadRecipients(RunState& run, const SetSettings& set, const std::string& where,
                       Mail* mail) {
  mail->to.clear();
  std::string why;
  Failure f;
  if (set.recipientType == 0) {
    f = readRecord(run, "QX0035", "RECPID", set.recipient);
    if (!f.failed()) f = verifyRecord(run, "QX0035");
    if (!f.failed()) f = getField(run, "QX0035", "ADDRESS", &mail->to);
    if (f.failed()) return f;
  } else {
    f = readRecord(run, "QX0040", "GROUPID", set.recipientGroup);
    if (f.failed()) return f;
    host::HostView* members = run.views["QX0041"];
    if (host::isError(members->recordClear()) ||
        host::isError(members->browse("SWACTV = 1", true))) {
      run.session.clearErrors();
      return Fail(kExitFailure, "View QX0041: the members of recipient group " +
                                    set.recipientGroup + " cannot be read");
    }
    for (;;) {
      const host::Status st = members->fetch();
      if (endOfBrowse(st)) break;
      if (host::isError(st)) {
        run.session.clearErrors();
        return Fail(kExitFailure, "View QX0041: the members of recipient group " +
                                      set.recipientGroup + " cannot be read");
      }
      std::string address, recipient;
      f = getField(run, "QX0041", "ADDRESS", &address);
      if (!f.failed()) f = getField(run, "QX0041", "RECPID", &recipient);
      if (!f.failed()) f = readRecord(run, "QX0035", "RECPID", recipient);
      if (!f.failed()) f = verifyRecord(run, "QX0035");
      if (f.failed()) return f;
      if (!mail->to.empty()) mail->to += ";";
      mail->to += address;
    }
  }
  const std::vector<std::string> to = splitAddresses(mail->to);
  if (to.empty())
    return Fail(kExitFailure,
                where +
                    (set.recipientType == 0 ? "recipient " + set.recipient
                                            : "recipient group " + set.recipientGroup) +
                    " gives no e-mail address");
  for (const std::string& a : to)
    if (!plainAddress(a, &why)) return Fail(kExitFailure, where + "recipient: " + why);
  return Failure{};
}

}  // namespace

bool chooseSender(int swEmail, const std::string& email1, const std::string& email2,
                  const std::string& emailAddr, std::string* sender) {
  switch (swEmail) {
    case 0: *sender = email1.empty() ? emailAddr : email1; return true;
    case 1: *sender = email2.empty() ? emailAddr : email2; return true;
    case 2: *sender = emailAddr; return true;
    default: sender->clear(); return false;
  }
}

Failure emailRules(RunState& run, const std::map<std::string, std::string>& request,
                   VariableRules* rules) {
  rules->clear();
  for (const EmailVariable& v : emailVariables()) {
    std::string value;
    if (v.view[0] == '\0') {
      value = v.field;
    } else if (std::string(v.view) == "QX0900") {
      auto it = request.find(v.field);
      if (it == request.end())
        return Fail(kExitFailure,
                    std::string("the e-mail needs ") + v.field + " of the generation request");
      value = it->second;
    } else {
      Failure f = getField(run, v.view, v.field, &value);
      if (f.failed()) return f;
    }
    rules->emplace_back(v.variable, value);
  }
  return Failure{};
}

Failure prepareMail(RunState& run, const SetSettings& set, SmtpSettings* smtp, Mail* mail) {
  const std::string where = "Report set " + set.groupId + ": ";
  // The options, the company profile (whose texts the message's variables
  // take) and each record read below are held to their views' rules first,
  // so that a stored value a view refuses is named as the check names it.
  Failure f = verifyRecord(run, "QX0001");
  if (!f.failed()) f = verifyRecord(run, "CS0001");
  if (!f.failed()) f = ReadSmtp(run, where, smtp);
  if (!f.failed()) f = ReadSender(run, where, mail);
  if (!f.failed()) f = ReadRecipients(run, set, where, mail);
  if (f.failed()) return f;
  f = readRecord(run, "QX0030", "MSGID", set.messageId);
  if (!f.failed()) f = verifyRecord(run, "QX0030");
  if (!f.failed()) f = getField(run, "QX0030", "SUBJECT", &mail->subject);
  if (!f.failed()) f = getField(run, "QX0030", "BODY", &mail->body);
  return f;
}

}  // namespace runner
