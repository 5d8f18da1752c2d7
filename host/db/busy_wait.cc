// The wait for another connection's lock (link_internal.h): its bound, the
// engine's busy handler of a link and how a wait given up is told.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/link.h"
#include "link_internal.h"

namespace host {

namespace {

int g_busyMs = -1;  // -1: the setting KLV_BUSY_TIMEOUT decides (dbBusyTimeoutSetting)

}  // namespace

namespace db {

int busyBoundMs() {
  if (g_busyMs >= 0) return g_busyMs;
  int ms = 0;
  std::string why;
  return dbBusyTimeoutSetting(&ms, &why) ? ms : kBusyTimeoutDefaultSeconds * 1000;
}

// A writer's commit is often near: the first tries come soon after each
// other; then every 50 milliseconds, so that many waiters cost little.
int busyWait(void* arg, int count) {
  auto* w = static_cast<Link::BusyWait*>(arg);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) w->began = now;
  const int64_t waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - w->began).count();
  if (waited >= w->boundMs) {
    w->gaveUpMs = waited;
    return 0;
  }
  static const int64_t kStepsMs[] = {1, 2, 5, 10, 20};
  const int64_t step = count < 5 ? kStepsMs[count] : 50;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(step, w->boundMs - waited)));
  return 1;
}

std::string linkBusyText(const Link* l) { return busyText(l->org, l->busy.waitedMs); }

std::string busyText(const std::string& org, int64_t waitedMs) {
  std::string text = (org.empty() ? std::string("the system database") : "company " + org) +
                     " is busy: another program is writing to it";
  if (waitedMs < 0) return text;
  char waited[64];
  const double seconds = static_cast<double>(waitedMs) / 1000.0;
  std::snprintf(waited, sizeof waited, seconds < 10 ? "%.1f" : "%.0f", seconds);
  return text + "; waited " + waited + " seconds (KLV_BUSY_TIMEOUT)";
}

}  // namespace db

void dbSetBusyTimeout(int ms) { g_busyMs = ms < 0 ? 0 : ms; }

bool dbBusyTimeoutSetting(int* ms, std::string* why) {
  *ms = kBusyTimeoutDefaultSeconds * 1000;
  const char* env = std::getenv("KLV_BUSY_TIMEOUT");
  if (env == nullptr || *env == '\0') return true;
  const std::string text = env;
  long seconds = 0;
  bool digits = text.size() <= 5;
  for (size_t i = 0; digits && i < text.size(); ++i) {
    digits = text[i] >= '0' && text[i] <= '9';
    seconds = seconds * 10 + (text[i] - '0');
  }
  if (digits && seconds <= kBusyTimeoutMostSeconds) {
    *ms = static_cast<int>(seconds * 1000);
    return true;
  }
  // The value as the line shows it: control characters as '?', a long one
  // cut after 20 characters.
  std::string shown;
  for (size_t i = 0; i < text.size() && i < 20; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    shown += c < 0x20 || c == 0x7F ? '?' : text[i];
  }
  if (text.size() > 20) shown += "...";
  if (why)
    *why = "KLV_BUSY_TIMEOUT \"" + shown +
           "\" is no number of seconds: give how long a writer waits for another one as whole "
           "seconds from 0 to " +
           std::to_string(kBusyTimeoutMostSeconds) + ", or leave it unset for " +
           std::to_string(kBusyTimeoutDefaultSeconds);
  return false;
}

}  // namespace host
