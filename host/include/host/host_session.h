// HostSession: the door into the host for programs such as the report-set
// runner and the admin console.
//
// A program initialises a session on a data directory, may list the
// companies, signs on with a user, a password and a company, and then
// works through the company link and the system link: it opens views by
// view ID (HostView) and reads and writes their fields by name or number
// with every check the views make. Every failure leaves its messages in
// the session's collection (errorCount, errorText, clearErrors); sign-off
// closes the views' links and the session.
//
// Sign-on checks the user and password against the user store (host/users.h)
// first, and the company against the organisation list only then, so that
// one who cannot sign on learns nothing of the companies. A refusal opens
// nothing: the collection holds one message ("No password given.",
// "Invalid user ID or password.", or to a user whose password was right
// "Company saminc does not exist; company IDs are exact, letter case
// included: did you mean SAMINC?" or "Company NOSUCH does not exist; user
// ADMIN may sign on to SAMINC and SAMLTD.", naming only companies the user
// may use) and the session stays initialised, so a program can try again. After sign-on the
// security of both links is on, and the grants of the user's security groups for the company are
// loaded into the host's rights table (host/security.h); an administrator holds every right.
//
// Used from one thread. Not copyable.
#ifndef HOST_HOST_SESSION_H
#define HOST_HOST_SESSION_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/status.h"
#include "host/value_text.h"

namespace host {

class HostView;

class HostSession {
 public:
  friend class HostView;
  HostSession() = default;
  ~HostSession();  // signs off
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Readies the session on data directory `dataDir` ("" for the setting
  // KLV_DATA) for the application `appId` (e.g. "QX"), program `programId`
  // (e.g. "QX9999") and version `version` (e.g. "67A"). 0; HOST_IO_ERROR
  // when the directory is no installation (no system.db with a registry);
  // HOST_BAD_ARGUMENT for empty IDs. The reason is in the collection.
  Status initialise(const std::string& dataDir, const std::string& appId,
                    const std::string& programId, const std::string& version);

  // The IDs of the companies of the installation, in ID order. 0 or the
  // store's status (messages in the collection).
  Status organisations(std::vector<std::string>* ids);

  // Signs on. `date` (yyyymmdd, 0 for the session's default date) becomes
  // the session date. 0; HOST_SIGNON_REFUSED (wrong user, password or
  // company: one message, nothing opened); HOST_BAD_HANDLE before
  // initialise or when already signed on; link statuses when a database
  // cannot be opened (nothing stays open).
  Status signOn(const std::string& user, const std::string& password, const std::string& company,
                int32_t date = 0);

  // Closes every view opened through the session, both links and the host
  // session. A session not signed on is left initialised.
  void signOff();

  bool signedOn() const { return session_ != 0; }

  // The host session ID (0 before sign-on), the user and company IDs, and
  // whether the user is an administrator.
  SessionId id() const { return session_; }
  const std::string& userId() const { return user_; }
  const std::string& companyId() const { return company_; }
  bool administrator() const { return admin_; }
  const std::string& dataDirectory() const { return dataDir_; }

  // The links opened at sign-on (0 before).
  LinkId companyLink() const { return companyLink_; }
  LinkId systemLink() const { return systemLink_; }

  // Opens a link to company `company`, another than the signed-on one, for
  // the signed-on user, as sign-on opens the company link: the user must be
  // one who may use the company (host/users.h companyAccess), the link's
  // security is on and the user's grants there are loaded (an administrator
  // holds every right). Views open on it as on the company link; signOff
  // closes it. 0 and *link; HOST_BAD_HANDLE when not signed on;
  // HOST_SIGNON_REFUSED (with a message) when the company does not exist
  // or the user may not use it; link and store statuses.
  Status openCompanyLink(const std::string& company, LinkId* link);

  // The company information of the signed-on company: *multicurrency is
  // the company profile's multicurrency switch (MULTICURSW of CSCOM). 0;
  // DB_NOT_FOUND when the company has no profile (*multicurrency false, no
  // message); HOST_BAD_HANDLE when not signed on; table statuses.
  Status companyMulticurrency(bool* multicurrency);

  // Reads the company profile of the signed-on company through its view:
  // CS0001 opened on the company link, initialised, ORGID put (the company
  // ID) and read. The status of the first of these steps that answers an
  // error (isError), else the read's; *out holds the view with its record
  // read when none did, else null. DB_NOT_FOUND (no message) when the
  // company has no profile; a view that cannot be opened (not registered,
  // its table missing) answers the open's error. The messages of a failure
  // stay in the collection.
  Status readCompanyProfile(std::unique_ptr<HostView>* out);

  // The program folder: KLV_HOME when set, else the folder above the one
  // holding the running program (the installation's prefix), without a
  // trailing '/'.
  static std::string programFolder();

  // Opens view `viewId` (e.g. "QX0001") on `link` (the company or the
  // system link, or a link of openCompanyLink). 0 and *out set; HOST_BAD_HANDLE when not signed on
  // or for another link; HOST_BAD_ARGUMENT for a malformed ID; the runtime's load and open statuses
  // (messages in the collection).
  Status openView(const std::string& viewId, LinkId link, std::unique_ptr<HostView>* out);

  // Creates the tables of view `viewId` on `link` (the view's create
  // operation; the view needs no instance, and cannot open one before its
  // tables exist). 0; DB_TABLE_EXISTS; VIEW_NOT_SUPPORTED for a view without
  // tables; HOST_BAD_HANDLE, HOST_BAD_ARGUMENT and load statuses as openView.
  Status createTables(const std::string& viewId, LinkId link);

  // The collected messages: the host message stack of the signed-on
  // session, or of the initialised one before sign-on.
  int errorCount() const;
  std::string errorText(int index) const;
  std::vector<std::string> errors() const;
  void clearErrors();

 private:
  SessionId messages() const { return session_ != 0 ? session_ : preSession_; }
  // Whether `link` is one of the session's: the company or system link, or
  // one of openCompanyLink.
  bool ownLink(LinkId link) const;

  std::string dataDir_;
  std::string appId_;
  std::string programId_;
  std::string version_;
  SessionId preSession_ = 0;  // for the organisation list and refusals
  SessionId session_ = 0;
  LinkId companyLink_ = 0;
  LinkId systemLink_ = 0;
  std::string user_;
  std::string company_;
  bool admin_ = false;
  std::vector<HostView*> views_;    // open views, closed by signOff
  std::vector<LinkId> otherLinks_;  // openCompanyLink's, closed by signOff
};

// A view instance opened through a HostSession. Fields are named by their
// view field name ("CODE") or number. Values pass as text: text fields as
// UTF-8 trimmed of trailing blanks (the record holds Latin-1: get, put and
// browse convert, so a client converts nothing; a character outside
// Latin-1 is refused with HOST_BAD_ARGUMENT and a message naming it, and a
// field's size counts characters), numbers as decimal digits with the field's
// decimals ("-12.50"), dates as yyyymmdd ("0" for none), times as
// hhmmsscc. Each call answers the view's status unchanged (a put the view
// refuses answers its error; the messages are in the session's
// collection). Closed when it goes; it must go before its session signs
// off.
class HostView {
 public:
  ~HostView();
  HostView(const HostView&) = delete;
  HostView& operator=(const HostView&) = delete;

  const std::string& viewId() const { return viewId_; }
  RvHandle rvh() const { return rvh_; }
  ViewHandle handle() const { return view_; }

  // The view's fields in position order: names and numbers.
  const std::vector<std::string>& fieldNames() const { return names_; }
  const std::vector<int32_t>& fieldNumbers() const { return numbers_; }

  // The answer of fieldNumber for a name the view does not have (0 is a
  // field number: some views number their fields from 0).
  static constexpr int32_t kNoField = -1;

  // The number of the field named `name` (case-insensitive, blanks
  // ignored), or kNoField when the view has none; a text of digits is
  // taken as a field number when the view lists it or answers its type
  // (fields it computes without listing them, such as the fiscal-set
  // view's amounts by period code).
  int32_t fieldNumber(const std::string& name) const;

  // Get and put by number or name. VIEW_BAD_FIELD (with a message) for an
  // unknown name; HOST_BAD_ARGUMENT for a text outside Latin-1 or not UTF-8; HOST_INVALID_NUMBER,
  // HOST_OVERFLOW or HOST_INVALID_DATE for a value that does not convert to the field's type.
  Status get(int32_t field, std::string* value);
  Status get(const std::string& field, std::string* value);
  Status put(int32_t field, const std::string& value, bool verify = true);
  Status put(const std::string& field, const std::string& value, bool verify = true);

  // The operations, as the runtime's calls.
  Status init();
  Status read();
  Status verify();
  Status exists(bool* found);
  Status insert();
  Status update();
  Status remove();
  Status browse(const std::string& filter, bool ascending = true);
  Status fetch();
  Status recordClear();
  Status process();
  Status post();
  Status cancel();
  // Hands `composites` to the view (Compose).
  Status compose(const std::vector<HostView*>& composites);
  // Creates the view's tables on its link (DB_TABLE_EXISTS when they exist).
  Status create();

 private:
  friend class HostSession;
  HostView(HostSession* owner, std::string viewId, LinkId link)
      : owner_(owner), viewId_(std::move(viewId)), link_(link) {}
  Status LoadFields();
  Status Unknown(const std::string& field);
  void Close();  // closes the instance (signOff, destructor)

  HostSession* owner_;
  std::string viewId_;
  LinkId link_;
  RvHandle rvh_ = 0;
  ViewHandle view_ = 0;
  std::vector<std::string> names_;
  std::vector<int32_t> numbers_;
};

// --- text encoding --------------------------------------------------------------
// The host's record images hold Latin-1 texts; programs speak UTF-8.
// HostView converts at its boundary with latin1ToUtf8 and utf8ToLatin1,
// and a message echoes a value as shownValue shows it (host/value_text.h).

// The text HostView::get answers for a field value: `type` is the field's
// answer of viewType (type, size, decimals), `value` its `type[1]` bytes as
// a get or block get (viewBlockGet) leaves them. For a reader that fetches
// many fields in one block get and converts only those it uses.
std::string fieldValueText(const uint16_t type[4], const unsigned char* value);

}  // namespace host

#endif  // HOST_HOST_SESSION_H
