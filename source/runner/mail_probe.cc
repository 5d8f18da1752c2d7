// A test tool: delivers files by e-mail through deliverSet exactly as
// runklv does after its last report, with the settings given here.
//
//   runner_mail_probe --host H --port N [--ssl 0|1] [--user U] --from A --to A[;A]
//                     --subject S --body B [--rule VAR=VALUE]... [--merged NAME.pdf] FILE...
//
// With --user the password is one line of standard input. The CA file is
// KLV_SMTP_CA_FILE, the bounds' percentage KLV_SMTP_WAIT_PERCENT. Prints
// "sent" or the refusal; exit 0 or 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/password_input.h"
#include "runner.h"

int main(int argc, char** argv) {
  runner::SetSettings set;
  set.groupId = "PROBE";
  set.delMethod = 4;
  set.format = 0;
  set.single = 0;
  runner::SmtpSettings smtp;
  runner::Mail mail;
  runner::VariableRules rules;
  runner::FilePlan plan;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--host" && more) smtp.host = argv[++i];
    else if (a == "--port" && more) smtp.port = std::atoi(argv[++i]);
    else if (a == "--ssl" && more) smtp.ssl = std::atoi(argv[++i]);
    else if (a == "--user" && more) smtp.user = argv[++i];
    else if (a == "--from" && more) mail.from = argv[++i];
    else if (a == "--to" && more) mail.to = argv[++i];
    else if (a == "--subject" && more) mail.subject = argv[++i];
    else if (a == "--body" && more) mail.body = argv[++i];
    else if (a == "--rule" && more) {
      const std::string r = argv[++i];
      const size_t eq = r.find('=');
      rules.emplace_back(r.substr(0, eq), eq == std::string::npos ? "" : r.substr(eq + 1));
    } else if (a == "--merged" && more) {
      set.single = 1;
      plan.setFile = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "runner_mail_probe: unknown option %s\n", a.c_str());
      return 2;
    } else {
      files.push_back(a);
      plan.reportFiles.push_back(std::filesystem::path(a).filename().string());
    }
  }
  std::string why;
  if (!runner::smtpEnvironment(&smtp, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  if (!smtp.user.empty()) smtp.password = host::hiddenLine("SMTP password: ");
  runner::RunFolder folder;
  if (!folder.make(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  const runner::Failure f = runner::deliverSet(set, plan, folder.path(), files, smtp, mail, rules);
  if (f.failed()) {
    std::fprintf(stderr, "%s\n", f.message.c_str());
    return 1;
  }
  std::printf("sent\n");
  return 0;
}
