// Password hashes and sealed secrets on libsodium (host/crypto.h).
//
// Map: start-up; password hashes; private files; the key; seal and open.
#include "host/crypto.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr char kSealPrefix[] = "S1:";
constexpr size_t kSealPrefixSize = sizeof kSealPrefix - 1;
constexpr char kKeyFileName[] = "secret.key";
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

// --- start-up ----------------------------------------------------------------

// sodium_init is safe to call again and from several threads; it answers
// -1 only when the library cannot start.
bool Ready() { return sodium_init() >= 0; }

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

// A wiped byte buffer.
struct Wiped {
  std::vector<unsigned char> bytes;
  explicit Wiped(size_t n) : bytes(n) {}
  ~Wiped() {
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
  }
};

}  // namespace

// --- password hashes --------------------------------------------------------------

namespace {

// Argon2id's passes over memory and bytes of memory at each cost.
struct Limits {
  unsigned long long ops;
  size_t memory;
};

Limits LimitsOf(PasswordCost cost) {
  if (cost == PasswordCost::kLowest)
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

}  // namespace

Status pwHash(const std::string& password, std::string* hash, PasswordCost cost) {
  if (hash == nullptr || password.empty()) return HOST_BAD_ARGUMENT;
  hash->clear();
  if (!Ready()) return HOST_CRYPTO_ERROR;
  const Limits limits = LimitsOf(cost);
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), limits.ops, limits.memory) != 0) {
    return HOST_CRYPTO_ERROR;
  }
  hash->assign(out);
  return 0;
}

bool pwBelowCost(const std::string& hash, PasswordCost cost) {
  // "$argon2id$v=19$m=65536,t=2,p=1$salt$hash": m in KiB, t the passes.
  unsigned long version = 0, kib = 0, passes = 0, lanes = 0;
  int end = 0;
  if (std::sscanf(hash.c_str(), "$argon2id$v=%lu$m=%lu,t=%lu,p=%lu$%n", &version, &kib, &passes,
                  &lanes, &end) != 4 ||
      end == 0) {
    return true;
  }
  const Limits limits = LimitsOf(cost);
  return passes < limits.ops || kib < limits.memory / 1024;
}

bool pwVerify(const std::string& hash, const std::string& password) {
  if (hash.empty() || hash.size() > kPasswordHashSize || !Ready()) return false;
  char str[crypto_pwhash_STRBYTES] = {};
  std::memcpy(str, hash.data(), hash.size());
  return crypto_pwhash_str_verify(str, password.data(), password.size()) == 0;
}

// --- private files ---------------------------------------------------------------------

Status readPrivateFile(const std::string& path, std::string* content, std::string* error) {
  if (content == nullptr) return HOST_BAD_ARGUMENT;
  content->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, path + ": " + std::strerror(errno));
    return HOST_IO_ERROR;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetError(error, path + ": not a regular file");
    return HOST_IO_ERROR;
  }
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    SetError(error, path + " may be read or written by others (mode " + mode +
                        "); only its owner may have access (chmod 600)");
    return HOST_SECRET_KEY;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      sodium_memzero(buf, sizeof buf);
      secretWipe(content);
      SetError(error, path + ": " + std::strerror(errno));
      return HOST_IO_ERROR;
    }
    if (n == 0) break;
    content->append(buf, static_cast<size_t>(n));
  }
  sodium_memzero(buf, sizeof buf);
  ::close(fd);
  return 0;
}

// --- the key ----------------------------------------------------------------------------

SecretKey::~SecretKey() { sodium_memzero(bytes_, sizeof bytes_); }

Status secretKeyFromHex(const std::string& hex, SecretKey* key) {
  if (key == nullptr) return HOST_BAD_ARGUMENT;
  if (!Ready()) return HOST_CRYPTO_ERROR;
  Wiped bytes(kSecretKeySize);
  size_t len = 0;
  const char* end = nullptr;
  if (hex.size() != 2 * kSecretKeySize ||
      sodium_hex2bin(bytes.bytes.data(), kSecretKeySize, hex.data(), hex.size(), nullptr, &len,
                     &end) != 0 ||
      len != kSecretKeySize || end != hex.data() + hex.size()) {
    return HOST_SECRET_KEY;
  }
  std::memcpy(key->bytes_, bytes.bytes.data(), kSecretKeySize);
  key->loaded_ = true;
  return 0;
}

namespace {

// Makes the key file at `path` with a fresh key. O_EXCL: when another
// process made it first, the caller reads that one instead.
Status CreateKeyFile(const std::string& path, std::string* error, bool* raced) {
  *raced = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) {
      *raced = true;
      return 0;
    }
    SetError(error, path + ": cannot be created: " + std::strerror(errno));
    return HOST_IO_ERROR;
  }
  Wiped bytes(kSecretKeySize);
  randombytes_buf(bytes.bytes.data(), kSecretKeySize);
  size_t done = 0;
  while (done < kSecretKeySize) {
    const ssize_t n = ::write(fd, bytes.bytes.data() + done, kSecretKeySize - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == kSecretKeySize && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    SetError(error, path + ": the key could not be written");
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace

Status secretKeyLoad(const std::string& dataDir, SecretKey* key, std::string* error) {
  if (key == nullptr) return HOST_BAD_ARGUMENT;
  if (!Ready()) return HOST_CRYPTO_ERROR;
  const char* env = std::getenv("KLV_SECRET_KEY");
  if (env != nullptr && *env != '\0') {
    std::string hex(env);
    const Status st = secretKeyFromHex(hex, key);
    secretWipe(&hex);
    if (st != 0) SetError(error, "KLV_SECRET_KEY must hold 64 hexadecimal digits");
    return st;
  }
  if (dataDir.empty()) {
    SetError(error, "no data directory for the key file and KLV_SECRET_KEY is not set");
    return HOST_SECRET_KEY;
  }
  const std::string path = dataDir + "/" + kKeyFileName;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    bool raced = false;
    const Status made = CreateKeyFile(path, error, &raced);
    if (made != 0) return made;
  }
  std::string content;
  const Status read = readPrivateFile(path, &content, error);
  if (read != 0) return read;
  if (content.size() != kSecretKeySize) {
    secretWipe(&content);
    SetError(error, path + " does not hold a key of 32 bytes");
    return HOST_SECRET_KEY;
  }
  std::memcpy(key->bytes_, content.data(), kSecretKeySize);
  key->loaded_ = true;
  secretWipe(&content);
  return 0;
}

// --- seal and open ------------------------------------------------------------------------

Status secretSeal(const SecretKey& key, const std::string& plain, std::string* text) {
  if (text == nullptr) return HOST_BAD_ARGUMENT;
  text->clear();
  if (!key.loaded_) return HOST_SECRET_KEY;
  if (!Ready()) return HOST_CRYPTO_ERROR;
  const size_t boxSize = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size();
  std::vector<unsigned char> box(boxSize);
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  if (crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                            reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                            nonce, key.bytes_) != 0) {
    return HOST_CRYPTO_ERROR;
  }
  std::string b64(sodium_base64_encoded_len(boxSize, kBase64), '\0');
  sodium_bin2base64(b64.data(), b64.size(), box.data(), boxSize, kBase64);
  b64.resize(std::strlen(b64.c_str()));
  *text = kSealPrefix + b64;
  return 0;
}

namespace {

// Decodes the base64 part of a sealed text into `box`; false when the text
// is not of that form or too short to hold a nonce and a tag.
bool Decode(const std::string& text, std::vector<unsigned char>* box) {
  if (text.size() <= kSealPrefixSize || text.compare(0, kSealPrefixSize, kSealPrefix) != 0) {
    return false;
  }
  const char* b64 = text.data() + kSealPrefixSize;
  const size_t b64Size = text.size() - kSealPrefixSize;
  box->assign(b64Size, 0);
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(box->data(), box->size(), b64, b64Size, nullptr, &len, &end, kBase64) !=
          0 ||
      end != b64 + b64Size) {
    return false;
  }
  box->resize(len);
  return len >= crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
}

}  // namespace

bool secretIsSealed(const std::string& text) {
  if (!Ready()) return false;
  std::vector<unsigned char> box;
  return Decode(text, &box);
}

Status secretOpen(const SecretKey& key, const std::string& text, std::string* plain) {
  if (plain == nullptr) return HOST_BAD_ARGUMENT;
  plain->clear();
  if (!key.loaded_) return HOST_SECRET_KEY;
  if (!Ready()) return HOST_CRYPTO_ERROR;
  std::vector<unsigned char> box;
  if (!Decode(text, &box)) return HOST_SECRET_REFUSED;
  const size_t cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
  Wiped out(cipherSize - crypto_secretbox_MACBYTES + 1);
  if (crypto_secretbox_open_easy(out.bytes.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                 cipherSize, box.data(), key.bytes_) != 0) {
    return HOST_SECRET_REFUSED;
  }
  plain->assign(reinterpret_cast<const char*>(out.bytes.data()),
                cipherSize - crypto_secretbox_MACBYTES);
  return 0;
}

void secretWipe(std::string* s) {
  if (s == nullptr) return;
  if (!s->empty()) sodium_memzero(s->data(), s->size());
  s->clear();
}

}  // namespace host
