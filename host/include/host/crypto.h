// Password hashes and secrets at rest.
//
// Passwords are never stored: the user store keeps an Argon2id hash in the
// self-describing text form of libsodium's crypto_pwhash_str (algorithm,
// cost parameters, salt and hash in one string of at most 127 characters).
//
// Secrets that must be given back to a caller later (the SMTP password of
// the options, for one) are sealed with an authenticated cipher
// (XSalsa20-Poly1305, libsodium's secretbox) under the installation's
// secret key and stored as text: "S1:" followed by the base64 of the nonce,
// the tag and the ciphertext. A damaged text, or one sealed under another
// key, is refused, never decrypted into garbage.
//
// The secret key comes from a setting, in this order:
//   KLV_SECRET_KEY   64 hexadecimal digits (32 bytes);
//   else the key file "secret.key" in the data directory, 32 random bytes,
//   made with mode 0600 the first time it is needed. A key file that group
//   or others may read or write is refused.
//
// None of these calls prints, traces or posts a password, a key or a
// secret's plain text; callers must not either. Buffers that held them are
// wiped when they go.
#ifndef HOST_CRYPTO_H
#define HOST_CRYPTO_H

#include <cstddef>
#include <string>

#include "host/status.h"

namespace host {

// --- password hashes ------------------------------------------------------

// The most characters of a hash text (crypto_pwhash_STRBYTES - 1).
inline constexpr size_t kPasswordHashSize = 127;

// The cost a hash is made at. The text form keeps it (passes over memory
// and KiB of memory), so a hash verifies at the cost it was made at.
//   kInteractive  libsodium's interactive level (2 passes over 64 MiB):
//                 the hashes of every real installation;
//   kLowest       the lowest the library allows (1 pass over 8 KiB): only
//                 for the scratch installations of tests, where a hash
//                 protects nothing and each sign-on would otherwise spend
//                 a tenth of a second or more on it.
enum class PasswordCost { kInteractive, kLowest };

// Hashes `password` with Argon2id at `cost` and a fresh random salt; *hash
// receives the text form. 0; HOST_BAD_ARGUMENT for a null hash or an empty
// password; HOST_CRYPTO_ERROR when the library cannot start or the memory
// for the hash is not there (*hash cleared).
Status pwHash(const std::string& password, std::string* hash,
              PasswordCost cost = PasswordCost::kInteractive);

// True when `password` matches `hash` (a text from pwHash). A malformed or
// empty hash matches nothing.
bool pwVerify(const std::string& hash, const std::string& password);

// True when `hash` is an Argon2id text made below `cost`: fewer passes or
// less memory than `cost` takes. A text that is no Argon2id hash counts as
// below every cost.
bool pwBelowCost(const std::string& hash, PasswordCost cost);

// --- private files ----------------------------------------------------------

// Reads the whole file `path` into *content when only its owner may read
// and write it (no group or other bits) and it is a regular file (links are
// not followed). 0; HOST_IO_ERROR when it cannot be opened or read;
// HOST_SECRET_KEY when its mode lets others in (the text in `error` says
// which mode it has). `error` (may be nullptr) names the file and the
// cause; it never holds the content. *content is cleared on failure.
Status readPrivateFile(const std::string& path, std::string* content, std::string* error);

// --- the secret key ------------------------------------------------------------

inline constexpr size_t kSecretKeySize = 32;

// A loaded secret key; wiped when it goes. Not copyable.
class SecretKey {
 public:
  SecretKey() = default;
  ~SecretKey();
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;

  bool loaded() const { return loaded_; }

 private:
  friend Status secretKeyLoad(const std::string&, SecretKey*, std::string*);
  friend Status secretKeyFromHex(const std::string&, SecretKey*);
  friend Status secretSeal(const SecretKey&, const std::string&, std::string*);
  friend Status secretOpen(const SecretKey&, const std::string&, std::string*);
  unsigned char bytes_[kSecretKeySize] = {};
  bool loaded_ = false;
};

// Loads the installation's key: KLV_SECRET_KEY when set (not empty), else
// the key file of data directory `dataDir`, which is created when missing
// (mode 0600): the key is written into a file aside, synced, and linked
// into place, so that the key file appears whole or not at all; when
// another process linked its key first, that key is read, never
// overwritten. 0; HOST_BAD_ARGUMENT for a null key; HOST_SECRET_KEY for a
// setting that is not 64 hexadecimal digits, a key file of another size
// (named with its path and the remedy: remove it and set the secrets
// again) or with a mode that lets others in; HOST_IO_ERROR when the file
// cannot be read or made; HOST_CRYPTO_ERROR when the library cannot start.
// `error` (may be nullptr) tells the cause without the key. The key is
// unchanged on failure.
Status secretKeyLoad(const std::string& dataDir, SecretKey* key, std::string* error);

// Whether the installation's key can be used, without making one: 0 when
// no key file exists yet (and KLV_SECRET_KEY is not set), else what
// secretKeyLoad answers, with its `error`.
Status secretKeyCheck(const std::string& dataDir, std::string* error);

// Sets `key` from 64 hexadecimal digits (for tests and tools). 0 or
// HOST_SECRET_KEY (key unchanged).
Status secretKeyFromHex(const std::string& hex, SecretKey* key);

// Seals `plain` under `key` with a fresh random nonce into *text ("S1:" +
// base64). 0; HOST_SECRET_KEY for a key not loaded; HOST_BAD_ARGUMENT for
// a null text; HOST_CRYPTO_ERROR.
Status secretSeal(const SecretKey& key, const std::string& plain, std::string* text);

// Opens a text made by secretSeal into *plain. 0; HOST_SECRET_KEY for a
// key not loaded; HOST_SECRET_REFUSED for a text that is not of that form,
// was changed, or was sealed under another key (*plain cleared);
// HOST_BAD_ARGUMENT for a null plain.
Status secretOpen(const SecretKey& key, const std::string& text, std::string* plain);

// True when `text` has the form of a sealed secret (prefix and base64);
// says nothing about the key.
bool secretIsSealed(const std::string& text);

// Wipes a string that held a password or a secret, then clears it.
void secretWipe(std::string* s);

}  // namespace host

#endif  // HOST_CRYPTO_H
