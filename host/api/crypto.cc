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

// Writes all `n` bytes of `p` to `fd` and syncs them to the device: 0, or
// the errno of the failure.
int WriteWhole(int fd, const unsigned char* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return EIO;
    done += static_cast<size_t>(w);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

// A file for the key, mode 0600, under a name of its own beside the key
// file's (*aside). -1 with errno on failure.
int OpenNamed(const std::string& path, std::string* aside) {
  *aside = path + ".XXXXXX";
  const int fd = ::mkostemp(aside->data(), O_CLOEXEC);
  if (fd < 0) aside->clear();
  return fd;
}

// A file for the key in `dir`, mode 0600, that has no name yet (*aside
// empty), or where the file system makes none such, one under a name of
// its own (OpenNamed). -1 with errno on failure.
int OpenAside(const std::string& dir, const std::string& path, std::string* aside) {
  aside->clear();
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  return OpenNamed(path, aside);
}

// Gives the file open on `fd` (named `aside`, or nameless) the name
// `path`, which must not exist: 0, or the errno (EEXIST when another
// process gave it first). A nameless file is linked through its entry in
// /proc (ENOENT where there is none).
int LinkInPlace(int fd, const std::string& aside, const std::string& path) {
  const int rc = aside.empty() ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(),
                                          AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW)
                               : ::link(aside.c_str(), path.c_str());
  return rc == 0 ? 0 : errno;
}

// Makes the key file at `path` (in folder `dir`) with a fresh key: written
// aside, synced, then linked into place, so that the key file appears
// with all its bytes or not at all, whenever the process stops. When
// another process's key took the name first, *raced is set and the caller
// reads that one; it is never overwritten.
Status CreateKeyFile(const std::string& dir, const std::string& path, std::string* error,
                     bool* raced) {
  *raced = false;
  Wiped bytes(kSecretKeySize);
  randombytes_buf(bytes.bytes.data(), kSecretKeySize);
  // A nameless file first; one that cannot be linked (no /proc) is
  // written once more under a name.
  int failed = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string aside;
    const int fd = attempt == 0 ? OpenAside(dir, path, &aside) : OpenNamed(path, &aside);
    if (fd < 0) {
      SetError(error, path + ": cannot be created: " + std::strerror(errno));
      return HOST_IO_ERROR;
    }
    failed = WriteWhole(fd, bytes.bytes.data(), kSecretKeySize);
    if (failed == 0) failed = LinkInPlace(fd, aside, path);
    ::close(fd);
    if (!aside.empty()) ::unlink(aside.c_str());
    if (failed != ENOENT || !aside.empty()) break;
  }
  if (failed != 0 && failed != EEXIST) {
    SetError(error, path + ": the key could not be written: " + std::strerror(failed));
    return HOST_IO_ERROR;
  }
  *raced = failed == EEXIST;
  // The new name on the device too.
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return 0;
}

// Reads the key file at `path` into *content, which then holds a key of
// kSecretKeySize bytes: 0, or the status with *error naming the file, the
// cause and the remedy (*content empty).
Status ReadKeyFile(const std::string& path, std::string* content, std::string* error) {
  const Status read = readPrivateFile(path, content, error);
  if (read != 0) return read;
  if (content->size() == kSecretKeySize) return 0;
  const size_t size = content->size();
  secretWipe(content);
  // Short enough to be said whole in a database error's block after a long
  // path: what was sealed with it cannot be opened, so the remedy is a new
  // key and the secrets set again.
  SetError(error, path + " does not hold a whole key (" + std::to_string(size) +
                      " bytes of 32): remove it and set the secrets again (secret set, "
                      "putsecret), which makes a new key");
  return HOST_SECRET_KEY;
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
    const Status made = CreateKeyFile(dataDir, path, error, &raced);
    if (made != 0) return made;
  }
  std::string content;
  const Status read = ReadKeyFile(path, &content, error);
  if (read != 0) return read;
  std::memcpy(key->bytes_, content.data(), kSecretKeySize);
  key->loaded_ = true;
  secretWipe(&content);
  return 0;
}

Status secretKeyCheck(const std::string& dataDir, std::string* error) {
  const char* env = std::getenv("KLV_SECRET_KEY");
  if ((env == nullptr || *env == '\0') && !dataDir.empty()) {
    struct stat st {};
    const std::string path = dataDir + "/" + kKeyFileName;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return 0;
  }
  SecretKey key;
  return secretKeyLoad(dataDir, &key, error);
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
