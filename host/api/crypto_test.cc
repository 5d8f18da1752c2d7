// Password hashes, private files, the secret key and sealed secrets.
#include "host/crypto.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

// The two keys differ only in their first byte, so opening with the other must fail although 31 of
// 32 bytes agree.
constexpr char kHexKey[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
constexpr char kOtherHexKey[] = "ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// A scratch directory, removed at the end; KLV_SECRET_KEY is unset for the
// test and restored after it.
class CryptoTest : public ::testing::Test {
 protected:
  // The pid and test name keep concurrent runs and tests apart; remove_all first clears a
  // directory left by a run that never reached TearDown.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("klv-crypto-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // secretKeyLoad takes the setting before any key file, so it is removed here; otherwise the
    // key file tests would never touch the directory.
    if (const char* v = std::getenv("KLV_SECRET_KEY")) saved_ = v, hadKey_ = true;
    ::unsetenv("KLV_SECRET_KEY");
  }
  // When there was no setting before, one that a test set stays until the next SetUp unsets it.
  void TearDown() override {
    fs::remove_all(dir_);
    if (hadKey_) ::setenv("KLV_SECRET_KEY", saved_.c_str(), 1);
  }
  // chmod after writing, so the mode under test is exactly the one given, whatever the umask.
  // Returns the full path for the call under test.
  std::string Write(const char* name, const std::string& content, mode_t mode) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << content;
    ::chmod(p.c_str(), mode);
    return p.string();
  }
  fs::path dir_;
  std::string saved_;
  bool hadKey_ = false;
};

TEST(PasswordHash, VerifiesTheRightPasswordOnly) {
  std::string hash;
  ASSERT_EQ(pwHash("correct horse", &hash), 0);
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << "Argon2id text form";
  EXPECT_LE(hash.size(), kPasswordHashSize);
  EXPECT_EQ(hash.find("correct horse"), std::string::npos);
  EXPECT_TRUE(pwVerify(hash, "correct horse"));
  // Each near miss fails: one character short, a trailing space, a changed case, the empty string.
  for (const char* wrong : {"", "correct hors", "correct horse ", "Correct horse"}) {
    EXPECT_FALSE(pwVerify(hash, wrong)) << "'" << wrong << "'";
  }
  // A second hash of the same password has its own salt.
  std::string again;
  ASSERT_EQ(pwHash("correct horse", &again), 0);
  EXPECT_NE(hash, again);
  EXPECT_TRUE(pwVerify(again, "correct horse"));
}

// The cost is kept in the text: a hash verifies at the cost it was made
// at, and tells whether it is below a cost.
TEST(PasswordHash, KeepsItsCostInItsText) {
  std::string interactive, lowest;
  ASSERT_EQ(pwHash("correct horse", &interactive), 0);
  ASSERT_EQ(pwHash("correct horse", &lowest, PasswordCost::kLowest), 0);
  // The cost shows in the text. Interactive writes m=65536 KiB with t=2; lowest writes m=8 with
  // t=1.
  EXPECT_EQ(interactive.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << interactive;
  EXPECT_EQ(lowest.rfind("$argon2id$v=19$m=8,t=1,p=1$", 0), 0u) << lowest;
  EXPECT_TRUE(pwVerify(lowest, "correct horse"));
  EXPECT_FALSE(pwVerify(lowest, "correct hors"));
  const struct {
    std::string hash;
    bool belowInteractive, belowLowest;
  } cases[] = {
      {interactive, false, false},
      {lowest, true, false},
      {"$argon2id$v=19$m=65536,t=1,p=1$c2FsdA$aGFzaA", true, false},  // one pass short
      {"$argon2id$v=19$m=65535,t=2,p=1$c2FsdA$aGFzaA", true, false},  // a KiB short
      {"$argon2id$v=19$m=262144,t=3,p=1$c2FsdA$aGFzaA", false, false},
      {"$argon2i$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA", true, true},  // not Argon2id
      {"$argon2id$v=19$m=65536,t=2,p=1", true, true},               // cut short
      {"$argon2id$v=19$garbage", true, true},
      {"", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hash);
    EXPECT_EQ(pwBelowCost(c.hash, PasswordCost::kInteractive), c.belowInteractive);
    EXPECT_EQ(pwBelowCost(c.hash, PasswordCost::kLowest), c.belowLowest);
  }
}

TEST(PasswordHash, RefusesEmptyPasswordsAndMalformedHashes) {
  std::string hash = "kept?";
  EXPECT_EQ(pwHash("", &hash), HOST_BAD_ARGUMENT);
  EXPECT_EQ(pwHash("x", nullptr), HOST_BAD_ARGUMENT);
  EXPECT_FALSE(pwVerify("", "x"));
  EXPECT_FALSE(pwVerify("$argon2id$v=19$garbage", "x"));
  EXPECT_FALSE(pwVerify(std::string(200, 'a'), "x"));
}

TEST_F(CryptoTest, SealAndOpenRoundTrip) {
  SecretKey key;
  ASSERT_EQ(secretKeyFromHex(kHexKey, &key), 0);
  // The cases are empty, multibyte, long, and one with an embedded NUL that only survives if
  // lengths, not C-string ends, carry the data.
  for (const std::string& plain : {std::string(), std::string("smtp-pässword"),
                                   std::string(1000, 'x'), std::string("a\0b", 3)}) {
    std::string text;
    ASSERT_EQ(secretSeal(key, plain, &text), 0);
    EXPECT_TRUE(secretIsSealed(text));
    // find("") would always match at 0, so the empty plain text is skipped.
    if (!plain.empty()) {
      EXPECT_EQ(text.find(plain), std::string::npos);
    }
    // The preset "junk" shows that secretOpen replaces the output rather than appending to it.
    std::string back = "junk";
    ASSERT_EQ(secretOpen(key, text, &back), 0);
    EXPECT_EQ(back, plain);
  }
  std::string a, b;
  ASSERT_EQ(secretSeal(key, "same", &a), 0);
  ASSERT_EQ(secretSeal(key, "same", &b), 0);
  // Sealing twice draws a random nonce each time, so equal plain texts still give different sealed
  // texts.
  EXPECT_NE(a, b) << "every seal takes a fresh nonce";
}

TEST_F(CryptoTest, WrongKeyAndChangedTextAreRefused) {
  SecretKey key, other;
  ASSERT_EQ(secretKeyFromHex(kHexKey, &key), 0);
  ASSERT_EQ(secretKeyFromHex(kOtherHexKey, &other), 0);
  std::string text;
  ASSERT_EQ(secretSeal(key, "the secret", &text), 0);
  std::string plain = "junk";
  EXPECT_EQ(secretOpen(other, text, &plain), HOST_SECRET_REFUSED);
  // secretOpen clears the output before it checks anything, so a refusal leaves no stale text.
  EXPECT_TRUE(plain.empty());

  // Flip one character of the base64 body at several places (nonce, tag,
  // ciphertext), cut the text, drop the prefix.
  for (size_t at : {size_t{3}, size_t{20}, size_t{40}, text.size() - 3}) {
    std::string changed = text;
    // Toggling between 'A' and 'B' always changes the character, and the text stays valid base64.
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    EXPECT_EQ(secretOpen(key, changed, &plain), HOST_SECRET_REFUSED) << "at " << at;
  }
  // The bad texts are a truncated body, no prefix, a prefix alone, an invalid base64 character,
  // and plain text. Decode rejects each, so open refuses them and none counts as sealed.
  for (const std::string& bad : {text.substr(0, 30), text.substr(3), std::string("S1:"),
                                 std::string("S1:!!!!"), std::string("the secret")}) {
    EXPECT_EQ(secretOpen(key, bad, &plain), HOST_SECRET_REFUSED) << bad;
    EXPECT_FALSE(secretIsSealed(bad));
  }
  // A default key is not loaded, so both calls answer HOST_SECRET_KEY before looking at the text.
  SecretKey empty;
  EXPECT_EQ(secretSeal(empty, "x", &text), HOST_SECRET_KEY);
  EXPECT_EQ(secretOpen(empty, text, &plain), HOST_SECRET_KEY);
}

TEST_F(CryptoTest, MalformedHexKeysAreRefused) {
  SecretKey key;
  // Refused: empty, 62 digits, 66 digits, and 64 non-hex characters. Only exactly 64 hex digits
  // decode.
  for (const std::string& bad : {std::string(), std::string(kHexKey).substr(2),
                                 std::string(kHexKey) + "00", std::string(64, 'g')}) {
    EXPECT_EQ(secretKeyFromHex(bad, &key), HOST_SECRET_KEY) << bad;
  }
  // Each refusal returns before the bytes are copied, so the key is never marked loaded.
  EXPECT_FALSE(key.loaded());
}

TEST_F(CryptoTest, KeyFileIsMadeOnceWithOwnerOnlyMode) {
  SecretKey first;
  std::string error;
  ASSERT_EQ(secretKeyLoad(dir_.string(), &first, &error), 0) << error;
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "secret.key").c_str(), &st), 0);
  // The key file is made mode 0600 and holds exactly the key's 32 bytes.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // Written aside and linked into place: nothing else is left beside it.
  std::vector<std::string> names;
  // A nameless file never had a name, and a named one is unlinked after the link, so only
  // secret.key remains.
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"secret.key"});

  // A second load reads the same key: what the first sealed, it opens.
  std::string text, plain;
  ASSERT_EQ(secretSeal(first, "kept", &text), 0);
  SecretKey second;
  // The second load finds the file and reads it instead of making a new key.
  ASSERT_EQ(secretKeyLoad(dir_.string(), &second, &error), 0) << error;
  ASSERT_EQ(secretOpen(second, text, &plain), 0);
  EXPECT_EQ(plain, "kept");
}

TEST_F(CryptoTest, TheSettingWinsOverTheKeyFile) {
  ::setenv("KLV_SECRET_KEY", kHexKey, 1);
  SecretKey fromSetting, fromHex;
  ASSERT_EQ(secretKeyLoad(dir_.string(), &fromSetting, nullptr), 0);
  // With the setting present, the directory is never examined and no key file is made.
  EXPECT_FALSE(fs::exists(dir_ / "secret.key"));
  ASSERT_EQ(secretKeyFromHex(kHexKey, &fromHex), 0);
  std::string text, plain;
  ASSERT_EQ(secretSeal(fromSetting, "v", &text), 0);
  EXPECT_EQ(secretOpen(fromHex, text, &plain), 0);

  ::setenv("KLV_SECRET_KEY", "not hex", 1);
  SecretKey bad;
  std::string error;
  // "not hex" fails the length check, so only the fixed message appears and never the setting's
  // value.
  EXPECT_EQ(secretKeyLoad(dir_.string(), &bad, &error), HOST_SECRET_KEY);
  EXPECT_EQ(error, "KLV_SECRET_KEY must hold 64 hexadecimal digits");
  EXPECT_FALSE(bad.loaded());
}

TEST_F(CryptoTest, KeyFilesOthersMayReadOrOfTheWrongSizeAreRefused) {
  struct Case {
    mode_t mode;
    size_t size;
    Status status;
  };
  // Any group or other bit (0644, 0640, 0602) fails readPrivateFile's mode check. Owner read-only
  // 0400 passes. Sizes 31 and 33 fail ReadKeyFile's size check.
  const Case cases[] = {
      {0644, 32, HOST_SECRET_KEY}, {0640, 32, HOST_SECRET_KEY}, {0602, 32, HOST_SECRET_KEY},
      {0600, 31, HOST_SECRET_KEY}, {0600, 33, HOST_SECRET_KEY}, {0400, 32, 0},
  };
  for (const Case& c : cases) {
    // Removing first gives each case a fresh file with its own content and mode.
    fs::remove(dir_ / "secret.key");
    Write("secret.key", std::string(c.size, 'k'), c.mode);
    SecretKey key;
    std::string error;
    EXPECT_EQ(secretKeyLoad(dir_.string(), &key, &error), c.status)
        << std::oct << c.mode << " " << std::dec << c.size;
    EXPECT_EQ(key.loaded(), c.status == 0);
    EXPECT_EQ(error.find("kkkk"), std::string::npos) << "the key is never in a message";
    // A file of another size is named with its path, its size and the
    // remedy; the key check says the same.
    if (c.size != 32) {
      const std::string named = (dir_ / "secret.key").string() + " does not hold a whole key (" +
                                std::to_string(c.size) +
                                " bytes of 32): remove it and set the secrets again (secret "
                                "set, putsecret), which makes a new key";
      EXPECT_EQ(error, named);
      std::string checked;
      // With a file present and no setting, secretKeyCheck loads it and reports the same message.
      EXPECT_EQ(secretKeyCheck(dir_.string(), &checked), HOST_SECRET_KEY);
      EXPECT_EQ(checked, named);
    }
  }
  // A null key is refused before any file work.
  EXPECT_EQ(secretKeyLoad((dir_ / "none").string(), nullptr, nullptr), HOST_BAD_ARGUMENT);
  SecretKey key;
  std::string error;
  // The missing folder makes lstat answer ENOENT, so a key is to be created. The open in the
  // absent folder then fails, which gives HOST_IO_ERROR.
  EXPECT_EQ(secretKeyLoad((dir_ / "none").string(), &key, &error), HOST_IO_ERROR) << error;
}

// The key check makes no key: a folder without one answers 0 and stays
// empty; a whole key file passes.
TEST_F(CryptoTest, TheKeyCheckMakesNoKey) {
  std::string error;
  EXPECT_EQ(secretKeyCheck(dir_.string(), &error), 0) << error;
  // With no setting and no key file, the check answers 0 at once and creates nothing.
  EXPECT_TRUE(fs::is_empty(dir_));
  SecretKey key;
  ASSERT_EQ(secretKeyLoad(dir_.string(), &key, &error), 0) << error;
  EXPECT_EQ(secretKeyCheck(dir_.string(), &error), 0) << error;
}

TEST_F(CryptoTest, PrivateFileReadChecksTheMode) {
  std::string content, error;
  EXPECT_EQ(readPrivateFile(Write("pw", "s3cret\n", 0600), &content, &error), 0);
  EXPECT_EQ(content, "s3cret\n");
  // The mode check rejects 0644 with HOST_SECRET_KEY, and the content was cleared before the open.
  EXPECT_EQ(readPrivateFile(Write("pw2", "s3cret\n", 0644), &content, &error), HOST_SECRET_KEY);
  EXPECT_TRUE(content.empty());
  // The message shows the mode as four octal digits but never the file's content.
  EXPECT_NE(error.find("mode 0644"), std::string::npos) << error;
  EXPECT_EQ(error.find("s3cret"), std::string::npos);
  EXPECT_EQ(readPrivateFile((dir_ / "missing").string(), &content, &error), HOST_IO_ERROR);
  fs::create_symlink(dir_ / "pw", dir_ / "link");
  // O_NOFOLLOW makes opening the link fail, even though its target is a valid 0600 file.
  EXPECT_EQ(readPrivateFile((dir_ / "link").string(), &content, &error), HOST_IO_ERROR)
      << "links are not followed";
}

}  // namespace
}  // namespace host
