// The progress meter. See host/meter.h.
//
// Open meters live in a small table of slots. A meter ID comes from a
// counter that only grows, so the ID of a closed meter never names a later
// one: every call with it answers HOST_BAD_HANDLE (or false).
//
// Ctrl-C: while at least one meter is open, SIGINT is caught by a handler
// that only sets a flag; the next cancel poll of any open meter turns the
// flag into the cancel state of every open meter. Closing the last meter
// puts the previous SIGINT disposition back and forgets an unread flag.
#include "host/meter.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>

namespace host {
namespace {

constexpr int kMaxMeters = 16;
constexpr int64_t kTextIntervalMs = 200;

struct Meter {
  MeterId id = 0;  // 0 = free slot
  SessionId session = 0;
  std::string title;
  std::string text;
  int percent = 0;
  bool draw = false;       // stderr is a terminal
  bool textAsked = false;  // meterTextDue answered before
  int64_t lastTextMs = 0;  // when meterTextDue last answered true
  bool cancelled = false;
};

Meter g_meters[kMaxMeters];
MeterId g_lastId = 0;
int g_open = 0;

volatile std::sig_atomic_t g_sigint = 0;
struct sigaction g_oldAction;

int64_t g_scriptLeft = 0;    // polls left until the scripted cancel, 0 = off
bool g_scriptFired = false;  // the scripted cancel has fired

int64_t (*g_clock)() = nullptr;

int64_t nowMs() {
  if (g_clock) return g_clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void onSigint(int) { g_sigint = 1; }

void catchSigint() {
  struct sigaction sa {};
  sa.sa_handler = onSigint;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  g_sigint = 0;
  sigaction(SIGINT, &sa, &g_oldAction);
}

void releaseSigint() {
  sigaction(SIGINT, &g_oldAction, nullptr);
  g_sigint = 0;
}

Meter* find(MeterId m) {
  if (m == 0) return nullptr;
  for (Meter& e : g_meters) {
    if (e.id == m) return &e;
  }
  return nullptr;
}

// Redraws the meter's line in place: title, text and percentage.
void draw(const Meter& e) {
  if (!e.draw) return;
  std::fprintf(stderr, "\r%s: %s %3d%%\x1b[K", e.title.c_str(), e.text.c_str(), e.percent);
  std::fflush(stderr);
}

}  // namespace

MeterId meterOpen(SessionId s, const std::string& title) {
  if (g_lastId == UINT32_MAX) return 0;
  Meter* slot = nullptr;
  for (Meter& e : g_meters) {
    if (e.id == 0) {
      slot = &e;
      break;
    }
  }
  if (!slot) return 0;
  *slot = Meter();
  slot->id = ++g_lastId;
  slot->session = s;
  slot->title = title;
  slot->draw = isatty(STDERR_FILENO) == 1;
  if (g_open++ == 0) catchSigint();
  draw(*slot);
  return slot->id;
}

Status meterSetText(MeterId m, const std::string& text) {
  Meter* e = find(m);
  if (!e) return HOST_BAD_HANDLE;
  e->text = text;
  draw(*e);
  return VIEW_OK;
}

Status meterSetPercent(MeterId m, int percent) {
  Meter* e = find(m);
  if (!e) return HOST_BAD_HANDLE;
  e->percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  draw(*e);
  return VIEW_OK;
}

bool meterTextDue(MeterId m) {
  Meter* e = find(m);
  if (!e) return false;
  int64_t now = nowMs();
  if (e->textAsked && now - e->lastTextMs < kTextIntervalMs) return false;
  e->textAsked = true;
  e->lastTextMs = now;
  return true;
}

bool meterCancelled(MeterId m) {
  Meter* e = find(m);
  if (!e) return false;
  if (g_sigint) {
    g_sigint = 0;
    for (Meter& o : g_meters) {
      if (o.id != 0) o.cancelled = true;
    }
  }
  if (g_scriptLeft > 0 && --g_scriptLeft == 0) g_scriptFired = true;
  if (g_scriptFired) e->cancelled = true;
  return e->cancelled;
}

Status meterClose(MeterId m) {
  Meter* e = find(m);
  if (!e) return HOST_BAD_HANDLE;
  if (e->draw) {
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  *e = Meter();
  if (--g_open == 0) releaseSigint();
  return VIEW_OK;
}

void meterScriptCancel(int64_t k) {
  g_scriptLeft = k > 0 ? k : 0;
  g_scriptFired = false;
}

void meterSetClock(int64_t (*clockMs)()) { g_clock = clockMs; }

}  // namespace host
