// One e-mail with attachments through libcurl: the checks made before
// connecting, the headers (RFC 2047 subject, Date, Message-ID), the MIME
// parts, and the send and the reach of the server through one SMTP
// session (smtp_session.h: the transport rules, the bounds on the
// server's answers, the words of a failure).
#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "host/mail_rules.h"
#include "host/value_text.h"
#include "smtp.h"
#include "smtp_session.h"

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

// Frees what the message holds when it goes; the session using it must go
// first.
struct Transfer {
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* recipients = nullptr;
  ~Transfer() {
    if (mime != nullptr) curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
  }
};

// A failure as the caller says it: what went wrong, `tail` unless the
// message may have gone all the same, and what to do.
std::string Said(const SmtpFault& f, const char* tail) {
  return f.what + (f.mayHaveGone ? "" : tail) + (f.todo.empty() ? "" : ": " + f.todo);
}

// What is wrong with `path` as KLV_SMTP_CA_FILE: "" when it is not set or
// is a file that can be read and holds a certificate.
std::string CaFileFault(const std::string& path) {
  if (path.empty()) return "";
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  if (!std::filesystem::is_regular_file(path, ec) || !in)
    return "KLV_SMTP_CA_FILE names " + path + ", which cannot be read";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return "KLV_SMTP_CA_FILE names " + path + ", which cannot be read";
  if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    return "KLV_SMTP_CA_FILE names " + path + ", which holds no certificate (PEM)";
  return "";
}

bool Append(curl_slist** list, const std::string& item) {
  curl_slist* next = curl_slist_append(*list, item.c_str());
  if (next == nullptr) return false;
  *list = next;
  return true;
}

}  // namespace

bool smtpEnvironment(SmtpSettings* smtp, std::string* why) {
  if (const char* ca = std::getenv("KLV_SMTP_CA_FILE"); ca != nullptr) smtp->caFile = ca;
  const char* percent = std::getenv("KLV_SMTP_WAIT_PERCENT");
  if (percent == nullptr || *percent == '\0') return true;
  char* end = nullptr;
  const long value = std::strtol(percent, &end, 10);
  if (*end != '\0' || !std::isdigit(static_cast<unsigned char>(*percent)) || value < 1 ||
      value > 100) {
    *why = "KLV_SMTP_WAIT_PERCENT \"" + host::shownValue(percent) +
           "\" is no whole number from 1 to 100";
    return false;
  }
  smtp->waitPercent = static_cast<int>(value);
  return true;
}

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
  if (*why = CaFileFault(smtp.caFile); !why->empty()) return false;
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

bool reachServer(const SmtpSettings& smtp, std::string* why) {
  SmtpFault fault;
  SmtpSession session(smtp, SmtpSession::Purpose::kReach, &fault);
  if (session.curl() != nullptr && session.run(&fault)) return true;
  *why = Said(fault, ", so no report was made and nothing was sent");
  return false;
}

bool sendMail(const SmtpSettings& smtp, const Mail& mail, std::string* why) {
  std::string reason;
  auto fail = [&](const std::string& text) {
    *why = std::string(kSendError) + ": " + text;
    return false;
  };
  if (!checkMail(smtp, mail, &reason)) return fail(reason);
  Transfer t;  // outlives the session, which uses what it holds
  SmtpFault fault;
  SmtpSession session(smtp, SmtpSession::Purpose::kSend, &fault);
  CURL* c = session.curl();
  if (c == nullptr) return fail(Said(fault, ", so nothing was sent"));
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

  // Every part in base64, whose size is known beforehand: the watch then
  // knows when the whole message is out and the answer after its end is
  // waited for.
  t.mime = curl_mime_init(c);
  curl_mimepart* text = curl_mime_addpart(t.mime);
  const std::string body = CrLf(mail.body);
  curl_mime_data(text, body.c_str(), body.size());
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "base64");
  for (const auto& file : mail.attachments) {
    curl_mimepart* part = curl_mime_addpart(t.mime);
    if (curl_mime_filedata(part, file.c_str()) != CURLE_OK)
      return fail("attachment " + file.string() + " cannot be read");
    curl_mime_filename(part, file.filename().c_str());
    curl_mime_type(part, ContentType(file));
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, t.mime);
  if (session.run(&fault)) return true;
  return fail(Said(fault, ", so nothing was sent"));
}

}  // namespace runner
