// One e-mail with attachments through libcurl: the checks made before
// connecting, the headers (RFC 2047 subject, Date, Message-ID), the MIME
// parts, and the transport rules (TLS before any credential, certificates
// always verified, no AUTH without a user).
#include <curl/curl.h>

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "host/mail_rules.h"
#include "run_state.h"
#include "smtp.h"

namespace runner {
namespace {

const char kSendError[] = "Error from Functions.SendEmail";

std::string Base64(const std::string& in) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const uint32_t n = (static_cast<unsigned char>(in[i]) << 16) |
                       (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += kDigits[(n >> 6) & 63];
    out += kDigits[n & 63];
  }
  if (i < in.size()) {
    uint32_t n = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) n |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The body with every line end as CRLF.
std::string CrLf(const std::string& body) {
  std::string out;
  out.reserve(body.size() + body.size() / 40);
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The MIME type of a report file, by its extension.
const char* ContentType(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".pdf") return "application/pdf";
  if (ext == ".rtf") return "application/rtf";
  if (ext == ".xls") return "application/vnd.ms-excel";
  if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  return "application/octet-stream";
}

std::string DateHeader() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const long offset = local.tm_gmtoff / 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return buf;
}

std::string MessageIdHeader(const std::string& from) {
  std::random_device rd;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x%08x%08x", rd(), rd(), rd());
  const size_t at = from.find('@');
  const std::string domain = at == std::string::npos ? "localhost" : from.substr(at + 1);
  return "Message-ID: <" + std::string(buf) + "." + std::to_string(std::time(nullptr)) + "@" +
         domain + ">";
}

// Frees what curl holds when it goes.
struct Transfer {
  CURL* curl = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* recipients = nullptr;
  ~Transfer() {
    if (curl != nullptr) curl_easy_cleanup(curl);
    if (mime != nullptr) curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
  }
};

// Called by libcurl while it sends, at least about once a second even
// when the server says nothing: a stop signal aborts the transfer.
extern "C" int StopOnInterrupt(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return interrupted() ? 1 : 0;
}

// What the SMTP dialogue showed of a failure: the first recipient the
// server refused with its answer, and whether the server answered at all.
// Only RCPT commands are looked at of what is sent: AUTH carries the
// password.
struct Dialogue {
  bool rcptLast = false;  // the last command sent was RCPT
  std::string rcpt;       // its address
  std::string refused;    // the first address the server refused
  std::string refusal;    // the server's answer to it
  bool answered = false;  // the server answered anything
};

// libcurl's view of the dialogue (CURLOPT_DEBUGFUNCTION): commands out,
// answers in; the data and the TLS bytes are passed over.
extern "C" int WatchDialogue(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  Dialogue& d = *static_cast<Dialogue*>(user);
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (type == CURLINFO_HEADER_OUT) {
    d.rcptLast = line.size() > 8 && strncasecmp(line.c_str(), "RCPT TO:", 8) == 0;
    if (d.rcptLast) {
      d.rcpt = line.substr(8);
      if (d.rcpt.size() >= 2 && d.rcpt.front() == '<' && d.rcpt.back() == '>')
        d.rcpt = d.rcpt.substr(1, d.rcpt.size() - 2);
    }
  } else if (type == CURLINFO_HEADER_IN) {
    d.answered = true;
    // The answer to an RCPT, its last line kept; the first refusal stays.
    const bool refusal = !line.empty() && (line[0] == '4' || line[0] == '5');
    if (d.rcptLast && refusal && (d.refused.empty() || d.refused == d.rcpt)) {
      d.refused = d.rcpt;
      d.refusal = line;
    }
  }
  return 0;
}

bool Append(curl_slist** list, const std::string& item) {
  curl_slist* next = curl_slist_append(*list, item.c_str());
  if (next == nullptr) return false;
  *list = next;
  return true;
}

}  // namespace

std::vector<std::string> splitAddresses(const std::string& list) {
  return host::mailAddresses(list);
}

bool plainAddress(const std::string& address, std::string* why) {
  *why = host::mailAddressFault(address);
  return why->empty();
}

bool checkMail(const SmtpSettings& smtp, const Mail& mail, std::string* why) {
  if (smtp.host.empty() || !host::mailServerFault(smtp.host).empty()) {
    *why = smtp.host.empty() ? "no SMTP server is set in the options"
                             : host::mailServerFault(smtp.host);
    return false;
  }
  if (smtp.port <= 0 || smtp.port > 65535) {
    *why = "SMTP port " + std::to_string(smtp.port) + " is no port (1 to 65535)";
    return false;
  }
  if (*why = host::mailUserFault(smtp.user); !why->empty()) return false;
  if (mail.from.empty()) {
    *why = "the e-mail has no sender address";
    return false;
  }
  if (!plainAddress(mail.from, why)) {
    *why = "sender: " + *why;
    return false;
  }
  const std::vector<std::string> to = splitAddresses(mail.to);
  if (to.empty()) {
    *why = "the e-mail has no recipient address";
    return false;
  }
  for (const std::string& a : to) {
    if (!plainAddress(a, why)) {
      *why = "recipient: " + *why;
      return false;
    }
  }
  if (*why = host::mailSubjectFault(mail.subject); !why->empty()) return false;
  if (!host::utf8Valid(mail.subject) || !host::utf8Valid(mail.body)) {
    *why = "the e-mail subject or body is not UTF-8 text";
    return false;
  }
  for (const auto& file : mail.attachments) {
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    if (!std::filesystem::is_regular_file(file, ec) || !in) {
      *why = "attachment " + file.string() + " cannot be read";
      return false;
    }
  }
  return true;
}

namespace {

// The longest line a header may have, and the room of a header's first
// line after "Subject: ".
constexpr size_t kHeaderLine = 78;
constexpr size_t kFirstLineRoom = kHeaderLine - 9;

// True when `subject` may stand in the header as it is: ASCII without
// control characters, no text a reader would take for an encoded word, and
// no word too long to be folded onto a line of its own.
bool PlainSubject(const std::string& subject) {
  if (subject.find("=?") != std::string::npos) return false;
  size_t piece = 0;  // a run of blanks and the word behind it
  bool inWord = false;
  for (unsigned char c : subject) {
    if (c >= 0x7F || (c < ' ' && c != '\t')) return false;
    if (c == ' ' && inWord) {
      piece = 0;
      inWord = false;
    }
    if (c != ' ') inWord = true;
    if (++piece > kFirstLineRoom - 1) return false;
  }
  return true;
}

}  // namespace

std::string encodeSubject(const std::string& subject) {
  if (PlainSubject(subject)) return subject;
  // Encoded words of at most 75 characters, cut at character boundaries:
  // 45 bytes of text each (60 of base64), the first 39 bytes so that it
  // fits on the header's first line behind "Subject: ".
  std::string out;
  size_t i = 0;
  while (i < subject.size()) {
    const size_t room = out.empty() ? 39 : 45;
    size_t end = std::min(subject.size(), i + room);
    while (end < subject.size() && end > i &&
           (static_cast<unsigned char>(subject[end]) & 0xC0) == 0x80)
      --end;
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + Base64(subject.substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

std::string foldHeader(const std::string& name, const std::string& value) {
  // Pieces: a run of blanks with the word behind it; a line is broken
  // before a piece's blanks, which then start the next line.
  std::string out = name + ":";
  size_t line = out.size();
  size_t i = 0;
  bool first = true;
  while (i < value.size()) {
    size_t word = value.find_first_not_of(' ', i);
    if (word == std::string::npos) word = value.size();
    size_t end = value.find(' ', word);
    if (end == std::string::npos) end = value.size();
    std::string piece = value.substr(i, end - i);
    if (first) piece = " " + piece;  // the blank after the colon
    if (!first && line + piece.size() > kHeaderLine && word < end) {
      out += "\r\n";
      line = 0;
    }
    out += piece;
    line += piece.size();
    first = false;
    i = end;
  }
  if (first) out += " ";
  return out;
}

bool sendMail(const SmtpSettings& smtp, const Mail& mail, std::string* why) {
  std::string reason;
  auto fail = [&](const std::string& text) {
    *why = std::string(kSendError) + ": " + text;
    return false;
  };
  if (!checkMail(smtp, mail, &reason)) return fail(reason);
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return fail("the mail library cannot start");
  Dialogue dialogue;  // outlives the transfer, whose clean-up still reports
  Transfer t;
  t.curl = curl_easy_init();
  if (t.curl == nullptr) return fail("the mail library cannot start");
  CURL* c = t.curl;
  const bool implicitTls = smtp.ssl == 1 && smtp.port == 465;
  const std::string url =
      (implicitTls ? "smtps://" : "smtp://") + smtp.host + ":" + std::to_string(smtp.port);
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 600L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, StopOnInterrupt);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  // The connection is closed with the transfer, while the callback above
  // still watches it: a cached one would say QUIT at clean-up and wait for
  // a server that may never answer.
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  // Credentials travel only over TLS: with a user, a server that offers no
  // STARTTLS is refused before the envelope is sent.
  if (!implicitTls && (smtp.ssl == 1 || !smtp.user.empty()))
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!smtp.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, smtp.caFile.c_str());
  if (!smtp.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, smtp.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, smtp.password.c_str());
  }
  const std::string envelopeFrom = "<" + mail.from + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
  const std::vector<std::string> to = splitAddresses(mail.to);
  std::string toHeader;
  for (const std::string& a : to) {
    if (!Append(&t.recipients, "<" + a + ">")) return fail("out of memory");
    toHeader += (toHeader.empty() ? "" : ", ") + a;
  }
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, t.recipients);
  for (const std::string& h :
       {DateHeader(), MessageIdHeader(mail.from), "From: " + mail.from, "To: " + toHeader,
        foldHeader("Subject", encodeSubject(mail.subject))}) {
    if (!Append(&t.headers, h)) return fail("out of memory");
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, t.headers);

  t.mime = curl_mime_init(c);
  curl_mimepart* text = curl_mime_addpart(t.mime);
  const std::string body = CrLf(mail.body);
  curl_mime_data(text, body.c_str(), body.size());
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "quoted-printable");
  for (const auto& file : mail.attachments) {
    curl_mimepart* part = curl_mime_addpart(t.mime);
    if (curl_mime_filedata(part, file.c_str()) != CURLE_OK)
      return fail("attachment " + file.string() + " cannot be read");
    curl_mime_filename(part, file.filename().c_str());
    curl_mime_type(part, ContentType(file));
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, t.mime);

  // The dialogue is watched so that a failure can name the address the
  // server refused, or say that it closed the connection.
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, WatchDialogue);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &dialogue);
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

  const CURLcode res = curl_easy_perform(c);
  if (res == CURLE_OK) return true;
  if (res == CURLE_ABORTED_BY_CALLBACK)
    return fail("interrupted before the server " + smtp.host + " accepted the e-mail");
  if (res == CURLE_USE_SSL_FAILED)
    return fail("the SMTP server " + smtp.host + " offers no STARTTLS; " +
                (smtp.ssl == 1 ? std::string("the options ask for TLS (EMAILSSL 1)")
                               : std::string("the user name and password are sent only over TLS")) +
                ", so nothing was sent");
  const std::string server = smtp.host + ":" + std::to_string(smtp.port);
  if (!dialogue.refused.empty())
    return fail("the SMTP server " + server + " refused the recipient " +
                host::shownValue(dialogue.refused, 254) + " (" +
                host::shownValue(dialogue.refusal, 200) + "), so nothing was sent");
  if (dialogue.answered && (res == CURLE_RECV_ERROR || res == CURLE_SEND_ERROR ||
                            res == CURLE_GOT_NOTHING || res == CURLE_PARTIAL_FILE))
    return fail("the SMTP server " + server + " closed the connection while the message was sent");
  std::string detail = error[0] != '\0' ? error : curl_easy_strerror(res);
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
  return fail("sending through " + smtp.host + ":" + std::to_string(smtp.port) +
              " failed: " + detail);
}

}  // namespace runner
