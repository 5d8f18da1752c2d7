// The watch over one SMTP dialogue (smtp_watch.h): stages entered from the
// commands libcurl sends and the answers it receives, each stage's bound
// kept by the progress callback.
#include "smtp_watch.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "run_state.h"

namespace runner {
namespace {

struct StageInfo {
  SmtpStage stage;
  long standardMs;    // the bound at 100 percent
  const char* words;  // what the server did not do in time
};

// One row per stage, in the enum's order.
constexpr StageInfo kStages[] = {
    {SmtpStage::kGreeting, 300'000, "send its greeting"},
    {SmtpStage::kEhlo, 300'000, "answer EHLO"},
    {SmtpStage::kStartTls, 300'000, "answer STARTTLS"},
    {SmtpStage::kHandshake, 300'000, "complete the TLS handshake"},
    {SmtpStage::kAuth, 300'000, "answer the log-in (AUTH)"},
    {SmtpStage::kMail, 300'000, "answer MAIL FROM"},
    {SmtpStage::kRcpt, 300'000, "answer RCPT TO"},
    {SmtpStage::kData, 120'000, "answer DATA"},
    {SmtpStage::kBody, 180'000, "take the next block of the message"},
    {SmtpStage::kEnd, 600'000, "confirm the message after its end"},
    {SmtpStage::kQuit, 30'000, "answer QUIT"},
    {SmtpStage::kOther, 300'000, "answer"},
    {SmtpStage::kIdle, 0, "answer"},
};

constexpr bool InEnumOrder() {
  int i = 0;
  for (const StageInfo& s : kStages)
    if (static_cast<int>(s.stage) != i++) return false;
  return true;
}
static_assert(InEnumOrder(), "kStages lists every stage in the enum's order");

const StageInfo& StageRow(SmtpStage stage) { return kStages[static_cast<int>(stage)]; }

// The stage a command waits in, by its verb.
SmtpStage StageOf(const std::string& verb) {
  static const struct {
    const char* verb;
    SmtpStage stage;
  } kVerbs[] = {{"EHLO", SmtpStage::kEhlo},         {"HELO", SmtpStage::kEhlo},
                {"STARTTLS", SmtpStage::kStartTls}, {"AUTH", SmtpStage::kAuth},
                {"MAIL", SmtpStage::kMail},         {"RCPT", SmtpStage::kRcpt},
                {"DATA", SmtpStage::kData},         {"QUIT", SmtpStage::kQuit}};
  for (const auto& v : kVerbs)
    if (strcasecmp(verb.c_str(), v.verb) == 0) return v.stage;
  return SmtpStage::kOther;
}

// The address between < and > of "MAIL FROM:<a@b> SIZE=9" or "RCPT TO:<a@b>".
std::string AddressOf(const std::string& line) {
  const size_t open = line.find('<');
  const size_t close = line.find('>', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return "";
  return line.substr(open + 1, close - open - 1);
}

}  // namespace

long smtpWaitMs(SmtpStage stage, int percent) { return StageRow(stage).standardMs / 100 * percent; }

const char* smtpWaitWords(SmtpStage stage) { return StageRow(stage).words; }

std::string waitText(long ms) {
  char buf[48];
  if (ms % 60'000 == 0)
    std::snprintf(buf, sizeof buf, "%ld minute%s", ms / 60'000, ms == 60'000 ? "" : "s");
  else if (ms % 1000 == 0)
    std::snprintf(buf, sizeof buf, "%ld second%s", ms / 1000, ms == 1000 ? "" : "s");
  else std::snprintf(buf, sizeof buf, "%.1f seconds", static_cast<double>(ms) / 1000);
  return buf;
}

SmtpWatch::SmtpWatch(int percent, bool wantsLogin) : percent_(percent), wantsLogin_(wantsLogin) {}

void SmtpWatch::install(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, OnDebug);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnPrereq);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
}

void SmtpWatch::Enter(SmtpStage stage) {
  stage_ = stage;
  if (stage != SmtpStage::kQuit) named_ = stage;
  since_ = Clock::now();
}

// A command out, its verb alone read but for MAIL and RCPT, whose address
// is kept. What follows a 334 is the log-in's own data (the password
// among it): it is not read at all, only the clock moves on.
void SmtpWatch::Sent(const char* data, size_t size) {
  reply_.clear();
  if (stage_ == SmtpStage::kAuth && authContinues_) {
    authContinues_ = false;
    Enter(SmtpStage::kAuth);
    return;
  }
  size_t verb = 0;
  while (verb < size && data[verb] != ' ' && data[verb] != '\r' && data[verb] != '\n') ++verb;
  const SmtpStage stage = StageOf(std::string(data, verb));
  address_ = stage == SmtpStage::kMail || stage == SmtpStage::kRcpt
                 ? AddressOf(std::string(data, size))
                 : "";
  if (stage == SmtpStage::kEhlo) ehloAuth_.clear();
  if (stage == SmtpStage::kMail) mailSent_ = true;
  Enter(stage);
}

// One line of an answer in; the last line ("250 OK", not "250-...") ends
// it and moves the stage on.
void SmtpWatch::Received(const std::string& line) {
  answered_ = true;
  const std::string text = line.size() > 4 ? line.substr(4) : "";
  reply_ += reply_.empty() ? line : " " + text;
  if (stage_ == SmtpStage::kEhlo && strncasecmp(text.c_str(), "AUTH", 4) == 0 &&
      (text.size() == 4 || text[4] == ' ' || text[4] == '='))
    ehloAuth_ = text.size() > 5 ? text.substr(5) : "";
  if (line.size() > 3 && line[3] == '-') return;
  const char kind = line.empty() ? '5' : line[0];
  const std::string reply = reply_;
  reply_.clear();
  if (stage_ == SmtpStage::kQuit) return;
  if (kind == '4' || kind == '5') {
    refusal_ = reply;
    refusedStage_ = stage_;
    refusedAddress_ = address_;
    Enter(SmtpStage::kIdle);
    return;
  }
  // A refusal passed over (EHLO refused, HELO taken) is not what ended
  // the dialogue.
  refusal_.clear();
  refusedStage_ = SmtpStage::kIdle;
  switch (stage_) {
    case SmtpStage::kEhlo: authOffered_ = ehloAuth_; break;
    case SmtpStage::kStartTls:
      // The server's EHLO over TLS says again what it offers.
      authOffered_.clear();
      Enter(SmtpStage::kHandshake);
      return;
    case SmtpStage::kAuth:
      if (kind == '3') {
        authContinues_ = true;
        Enter(SmtpStage::kAuth);
        return;
      }
      loggedIn_ = true;
      break;
    case SmtpStage::kData:
      if (kind == '3') {
        sent_ = 0;
        Enter(SmtpStage::kBody);
        return;
      }
      break;
    default: break;
  }
  Enter(SmtpStage::kIdle);
}

int SmtpWatch::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
  if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) return 0;
  SmtpWatch& w = *static_cast<SmtpWatch*>(self);
  if (type == CURLINFO_HEADER_OUT) {
    w.Sent(data, size);
    return 0;
  }
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  w.Received(line);
  return 0;
}

// About once a second, sending or waiting: a stop signal, or the stage's
// bound passed, ends the transfer. The message's blocks count as progress
// while it goes out; once all of it is out the answer after its end is
// waited for.
int SmtpWatch::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t ulTotal,
                          curl_off_t ulNow) {
  SmtpWatch& w = *static_cast<SmtpWatch*>(self);
  if (runner::interrupted()) {
    w.interrupted_ = true;
    return 1;
  }
  if (w.stage_ == SmtpStage::kBody) {
    if (ulTotal > 0 && ulNow >= ulTotal) {
      w.Enter(SmtpStage::kEnd);
    } else if (ulNow != w.sent_) {
      w.sent_ = ulNow;
      w.Enter(SmtpStage::kBody);
    }
  }
  if (w.stage_ == SmtpStage::kIdle) return 0;
  const long waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - w.since_).count();
  // A message of unknown size may be waiting for its end's answer.
  const SmtpStage bounded =
      w.stage_ == SmtpStage::kBody && ulTotal <= 0 ? SmtpStage::kEnd : w.stage_;
  if (waited <= smtpWaitMs(bounded, w.percent_)) return 0;
  // The answer to QUIT no longer matters: the transfer's outcome stands.
  if (w.stage_ == SmtpStage::kQuit) return 1;
  w.Enter(bounded);
  w.timedOut_ = true;
  return 1;
}

// The connection is set up: a user name asks for the log-in to have
// happened before the envelope goes out.
int SmtpWatch::OnPrereq(void* self, char*, char*, int, int) {
  SmtpWatch& w = *static_cast<SmtpWatch*>(self);
  if (w.wantsLogin_ && !w.loggedIn_) {
    w.notLoggedIn_ = true;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

}  // namespace runner
