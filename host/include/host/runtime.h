// The view runtime: the registry that maps a view ID to its plug-in, the
// loader, checked instance handles and one call per view operation.
//
// Map of this header:
//   1. handles            RvHandle (a loaded plug-in), ViewHandle (an instance)
//   2. registry           VIEWREG in the data directory's system.db, and the
//                         host's own views registered in process
//   3. loader             load and release by view ID, with reference counts
//   4. instances          open, compose and close
//   5. view calls         one call per operation, the multi-field get and
//                         put, and the forward of a whole request
// The status mappings the plug-ins apply to answers are in host/statusmap.h.
//
// Clients never see a plug-in's instance pointer: they hold a ViewHandle,
// and the runtime checks it on every call. A handle of a closed instance, a
// handle whose slot has since been reused (its generation no longer
// matches) or a handle paired with another plug-in's RvHandle answers
// HOST_BAD_HANDLE without touching the plug-in. An instance that is inside
// a call (a callback or a plug-in calling back during an operation on it)
// cannot be closed: viewClose answers HOST_IN_CALL.
//
// The runtime is single-threaded, like the rest of the host.
#ifndef HOST_RUNTIME_H
#define HOST_RUNTIME_H

#include <cstdint>
#include <string>

#include "host/roto.h"
#include "host/session.h"
#include "host/status.h"

namespace host {

// --- 1. handles --------------------------------------------------------------
// Both kinds are a slot index and a generation; 0 is never a valid handle.
// They are pointer-sized so that a ViewHandle travels in InstanceOpen's
// lpArg1 and in a notification's hostView argument unchanged.
using RvHandle = uint64_t;
using ViewHandle = uint64_t;

// A database link: a number the runtime passes through to the plug-in in
// the low 16 bits of wParam.
using LinkNo = uint16_t;

// One entry of the list Compose hands to a view: a composite the caller
// holds. A view of 0 detaches.
struct CompositeHandle {
  RvHandle rvh;
  ViewHandle view;
};

// --- 2. registry ---------------------------------------------------------------
// A registration: which module serves a view ID, and for an extension the
// view it extends (its base). The account view GL0110, for one, is served by
// the extension module of QX0310, whose base is GL0001.
struct ViewRegistration {
  uint32_t viewId = 0;      // 32-bit form (roto.h)
  std::string module;       // file name inside the plug-in directory (VIEWREG rows)
  uint32_t baseViewId = 0;  // 0 when the view is no extension
  bool inProcess = false;   // a view registered in process (registerStaticView)
};

// Creates the data directory `dir` (and missing parents) and its system.db
// with the registry table VIEWREG when they do not exist yet; an existing
// registry is kept. Returns 0, or HOST_IO_ERROR when the directory or the
// database cannot be created (a message is posted to `s` when it is valid).
Status rvRegistryCreate(SessionId s, const std::string& dir);

// Makes the registry of data directory `dir` the one that load-by-ID
// consults. Returns 0, or HOST_IO_ERROR when dir/system.db does not exist
// or has no VIEWREG (the previous attachment is dropped in every case).
Status rvRegistryAttach(const std::string& dir);

// Stops consulting any data directory; static views still resolve.
void rvRegistryDetach();

// The attached data directory ("" when none).
const std::string& rvRegistryDir();

// Writes (or replaces) the registration of `viewId` in the attached
// registry: `module` must be a plain file name (no '/', no "..", not
// empty, at most 255 characters); `baseViewId` is 0 or a valid view ID.
// Returns 0; HOST_BAD_ARGUMENT for a malformed view ID or module name;
// HOST_IO_ERROR when no registry is attached or the write fails. A message
// is posted to `s` for every failure. Nothing is written on failure.
Status rvRegister(SessionId s, uint32_t viewId, const std::string& module, uint32_t baseViewId);

// Removes the registration of `viewId`. Returns 0, DB_NOT_FOUND when there
// was none, HOST_IO_ERROR without an attached registry.
Status rvUnregister(uint32_t viewId);

// Registers one of the host's own views (or a test view) in process. The
// entry points must stay valid until it is unregistered. A view ID that is
// also in the attached VIEWREG resolves to the VIEWREG module: that is how
// an extension takes over a host view. Registering an ID again replaces the
// entry points (plug-ins already loaded keep the old ones). Returns 0, or
// HOST_BAD_ARGUMENT for a malformed ID or a null entry point.
Status registerStaticView(uint32_t viewId, EntryPoint identifyEntry, EntryPoint rotoEntry,
                          uint32_t baseViewId = 0);
void unregisterStaticView(uint32_t viewId);

// Looks `viewId` up: VIEWREG first, then the static views. Returns 0 with
// *out filled, HOST_VIEW_UNKNOWN when neither knows it, HOST_IO_ERROR when
// the registry cannot be read.
Status rvLookup(uint32_t viewId, ViewRegistration* out);

// True when `name` is acceptable as a module file name (see rvRegister).
bool rvModuleNameValid(const std::string& name);

// The directory module files are taken from: the setting KLV_PLUGIN_DIR
// when set, else the directory holding the host library itself (the
// installation's <prefix>/lib, or lib/ of a build tree).
std::string rvPluginDir();

// --- 3. loader ---------------------------------------------------------------
// Loads the plug-in of `viewId` for session `s` and returns its handle in
// *rvh. A plug-in already loaded gains a reference and keeps its handle.
// The checks run in this order and the first that fails decides the status:
//   HOST_VIEW_UNKNOWN     the view is not registered
//   HOST_MODULE_NAME      the registered module name is not a plain file name
//   HOST_MODULE_MISSING   the module file does not exist in the plug-in directory
//   HOST_MODULE_LOAD      the file does not load as a shared object
//   HOST_MODULE_ENTRY     identifyEntry or rotoEntry is not exported
//   HOST_MODULE_IDENTIFY  the plug-in answers identifyEntry request 1 with
//                         neither a build text (status 0) nor 103
// Each failure posts one severity-3 message to `s` (and to the trace)
// naming the view, the file and the check; the module is released, *rvh
// is 0 and nothing stays loaded. HOST_BAD_ARGUMENT for a null rvh.
Status rvLoad(SessionId s, uint32_t viewId, RvHandle* rvh);

// Drops one reference; the module is unloaded when the last reference goes
// (instances hold references of their own, so a module never leaves while
// one of its instances is open or one of its calls runs). Unknown and stale
// handles are ignored.
void rvRelease(RvHandle rvh);

// The reference count of a loaded plug-in (0 for an unknown handle), and
// the number of plug-ins loaded: for tests and diagnostics.
int rvRefCount(RvHandle rvh);
int rvLoadedCount();

// The view ID a plug-in was loaded for, and its base view (0 when it is no
// extension); 0 for an unknown handle.
uint32_t rvViewId(RvHandle rvh);
uint32_t rvBaseView(RvHandle rvh);

// The template build text (3 characters, no NUL) and 5-byte packed date the
// plug-in gave when it loaded. Returns 0; VIEW_NOT_SUPPORTED when the
// plug-in does not answer the question (version and date are left as the
// caller preset them); HOST_BAD_HANDLE for an unknown handle.
Status rvTemplateVersion(RvHandle rvh, char version[3], unsigned char date[5]);

// Sends identifyEntry request `request` to a loaded plug-in: `buf` of
// `size` bytes goes in lParam and lField, `arg1` in lpArg1, the session in
// lpv. Returns the plug-in's status, HOST_BAD_HANDLE for an unknown handle.
Status rvIdentify(RvHandle rvh, SessionId s, int32_t request, char* buf, int32_t size, void* arg1);

// --- 4. instances ------------------------------------------------------------
// Opens an instance with op 0 (no flags, no data). *view is the new handle,
// 0 on failure. The status is the plug-in's; an open that answers success
// but gives no instance answers HOST_PLUGIN_FAULT. HOST_BAD_HANDLE for an
// unknown rvh, HOST_BAD_ARGUMENT for a null view.
Status viewOpen(RvHandle rvh, SessionId s, LinkNo link, ViewHandle* view);

// Opens an instance with op -10000: `flags` in lField, `length` bytes of
// open data (`data` may be null when length is 0) copied behind the
// request, and the new instance's own ViewHandle in lpArg1 (the plug-in
// hands it to its subscribers as hostView). VIEW_BAD_SIZE for a negative
// length, VIEW_NO_MEMORY when the request cannot be built; otherwise as
// viewOpen.
Status viewInstanceOpen(RvHandle rvh, SessionId s, LinkNo link, int32_t flags, const void* data,
                        int32_t length, ViewHandle* view);

// Loads `viewId` and opens an instance of it (op -10000 when the plug-in
// answers a build of "42A" or later or when open data is given, else op 0);
// the instance holds the plug-in, so *rvh needs no release of its own.
// On failure both outs are 0 and nothing stays loaded. Statuses of rvLoad
// and viewInstanceOpen.
Status viewOpenById(SessionId s, uint32_t viewId, LinkNo link, int32_t flags, const void* data,
                    int32_t length, RvHandle* rvh, ViewHandle* view);

// Closes an instance (op 1) and retires its handle; the plug-in reference
// the instance held is dropped. HOST_BAD_HANDLE for an unknown, stale or
// closed handle (nothing is called); HOST_IN_CALL, with a message, while a
// call on the instance is in progress (the instance stays open). A plug-in
// that itself refuses with HOST_IN_CALL keeps the instance open; any other
// answer retires the handle and is returned.
Status viewClose(RvHandle rvh, ViewHandle view);

// Tells the runtime how many composite handles the next Compose on `view`
// passes (1 when never called). HOST_BAD_ARGUMENT for a negative count.
Status viewCompCnt(RvHandle rvh, ViewHandle view, int32_t count);

// Compose (op 3): hands `list` (the count set by viewCompCnt, passed to
// the plug-in in lParam) to the instance; the count falls back to 1.
Status viewCompose(RvHandle rvh, ViewHandle view, const CompositeHandle* list);

// The number of open instances (all plug-ins): for tests and diagnostics.
int viewOpenCount();

// --- 5. view calls -------------------------------------------------------------
// Each call below builds one request for its operation (the op code and the
// request slots each argument goes to are given per call), checks the
// handles (HOST_BAD_HANDLE as above) and returns the plug-in's status
// unmapped. Buffers belong to the caller, must hold what the operation
// writes and are not kept after the call. Calls marked "no instance" need
// only the plug-in handle: the session goes in lParam, the link in wParam.

// op 2, no instance: buffer -> lpArg1 (null asks for the size), answer -> lpArg2.
Status viewComposites(RvHandle rvh, SessionId s, char* buffer, uint16_t* answer);
// op 4: count -> lpArg1.
Status viewFieldCount(RvHandle rvh, ViewHandle view, uint16_t* count);
// op 5: index -> lParam, name (10 chars) -> lpArg1, number -> lpArg2.
Status viewField(RvHandle rvh, ViewHandle view, int32_t index, char name[10], int32_t* number);
// op 6: field -> lField, word -> lpArg1.
Status viewAttribs(RvHandle rvh, ViewHandle view, int32_t field, uint32_t* word);
// op 7: field -> lField, type, size, decimals, 0 -> lpArg1.
Status viewType(RvHandle rvh, ViewHandle view, int32_t field, uint16_t type[4]);
// op 8: field -> lField, buffer -> lpArg1, size -> lParam.
Status viewGet(RvHandle rvh, ViewHandle view, int32_t field, void* buffer, int32_t size);
// op 9: as op 8, verify -> wParam.
Status viewPut(RvHandle rvh, ViewHandle view, int32_t field, const void* buffer, int32_t size,
               bool verify);
// op 10 (wParam 1), 13 init, 14 read, 15 insert, 16 update, 17 delete, 19 fetch,
// 25 post, 26 cancel, 31 process, 33 fetch with lock, 34 read with lock, 35 unlock,
// -10200 record clear: no arguments.
Status viewVerify(RvHandle rvh, ViewHandle view);
Status viewInit(RvHandle rvh, ViewHandle view);
Status viewRead(RvHandle rvh, ViewHandle view);
Status viewInsert(RvHandle rvh, ViewHandle view);
Status viewUpdate(RvHandle rvh, ViewHandle view);
Status viewDelete(RvHandle rvh, ViewHandle view);
Status viewFetch(RvHandle rvh, ViewHandle view);
Status viewPost(RvHandle rvh, ViewHandle view);
Status viewCancel(RvHandle rvh, ViewHandle view);
Status viewProcess(RvHandle rvh, ViewHandle view);
Status viewFetchLock(RvHandle rvh, ViewHandle view);
Status viewReadLock(RvHandle rvh, ViewHandle view);
Status viewUnlock(RvHandle rvh, ViewHandle view);
Status viewRecordClear(RvHandle rvh, ViewHandle view);
// op 11: exists -> lpArg1.   op 12: dirty -> lpArg1.
Status viewExists(RvHandle rvh, ViewHandle view, int32_t* exists);
Status viewDirty(RvHandle rvh, ViewHandle view, int32_t* dirty);
// op 18: filter -> lpArg1, ascending -> wParam.
Status viewBrowse(RvHandle rvh, ViewHandle view, const char* filter, bool ascending);
// op 20, no instance: rights -> lpArg1.
Status viewSecurity(RvHandle rvh, SessionId s, LinkNo link, uint32_t* rights);
// op 21: key -> lParam.
Status viewOrder(RvHandle rvh, ViewHandle view, int32_t key);
// op 22: count -> lpArg1.
Status viewKeyCount(RvHandle rvh, ViewHandle view, uint16_t* count);
// op 23: key -> lParam, name (32 chars) -> lpArg1, segments -> lpArg2, fields -> lpArg3.
Status viewKey(RvHandle rvh, ViewHandle view, int32_t key, char name[32], uint16_t* segments,
               int32_t* fields);
// op 24: field -> lField (999999998: the view), name -> lpArg1, description -> lpArg2.
Status viewName(RvHandle rvh, ViewHandle view, int32_t field, char* name, char* description);
// op 28 and op 32, no instance: create and drop the view's tables on `link`.
Status viewCreate(RvHandle rvh, SessionId s, LinkNo link);
Status viewDrop(RvHandle rvh, SessionId s, LinkNo link);
// op -10001: callback -> lpArg1, context -> lpArg2, flags -> lField (0 subscribe,
// 1 unsubscribe).
Status viewInstanceNotify(RvHandle rvh, ViewHandle view, NotifyCallback callback, intptr_t context,
                          int32_t flags);
// op -10002: rights -> lpArg1.
Status viewInstanceSecurity(RvHandle rvh, ViewHandle view, uint32_t* rights);
// op -10003: flags -> lField, words -> lpArg1, count -> lpArg2.
Status viewInstanceInfo(RvHandle rvh, ViewHandle view, int32_t flags, int32_t* words,
                        int32_t* count);
// op -10050: filter -> lpArg1, flags -> lField.
Status viewFilterDelete(RvHandle rvh, ViewHandle view, const char* filter, int32_t flags);
// op -10150: deletes every record of the view's table.
Status viewDeleteAll(RvHandle rvh, ViewHandle view);
// op -10051: flags -> lField.
Status viewFilterFetch(RvHandle rvh, ViewHandle view, int32_t flags);
// op -10052: key -> lParam, filter -> lpArg1, flags -> lField.
Status viewFilterSelect(RvHandle rvh, ViewHandle view, int32_t key, const char* filter,
                        int32_t flags);
// op -10053: filter -> lpArg1, flags -> lField, count -> lpArg2.
Status viewFilterCount(RvHandle rvh, ViewHandle view, const char* filter, int32_t flags,
                       int32_t* count);
// op -10201: flags -> lField.
Status viewRecordGenerate(RvHandle rvh, ViewHandle view, int32_t flags);

// Multi-field get (op 29): `count` fields, field numbers in `fields`,
// sizes in `sizes`; the values land back to back in `data` in entry order
// (`data` holds the sum of the sizes). A plug-in that answers 103 is served
// field by field (op 8) through a work copy. Either way `data` is written
// only when the answer is no error (0, 10, negative); an error leaves it
// untouched. count 0 answers 0 and calls nothing; a negative count, or null
// lists with a positive count, answers HOST_BAD_ARGUMENT; VIEW_NO_MEMORY
// when the work copy cannot be allocated.
Status viewBlockGet(RvHandle rvh, ViewHandle view, int32_t count, const int32_t* fields,
                    const uint16_t* sizes, void* data);

// Multi-field put (op 30) with the verify flag; the same lists, `data`
// holds the values back to back. A plug-in that answers 103 is served with
// one put per field, in order, continuing past 10 and negative answers
// (merged) and stopping at the first error; the fields before it are put.
Status viewBlockPut(RvHandle rvh, ViewHandle view, int32_t count, const int32_t* fields,
                    const uint16_t* sizes, const void* data, bool verify);

// Forwards a whole request of `size` bytes to the view, for a view that
// passes an operation on unchanged. The caller's record is not changed: the
// runtime works on a copy with the target instance in lpv. VIEW_BAD_SIZE
// when size is below sizeof(RotoRequest) or request is null (nothing is
// called). Open and InstanceOpen open a new checked instance (the copy
// carries InstanceOpen's open data, size - sizeof(RotoRequest) bytes) and
// write its handle into request->lpv; Close runs as viewClose, with the
// same refusals; operations that need no instance (2, 20, 28, 32) ignore
// `view`; every other operation reaches the plug-in with the fixed fields
// and size sizeof(RotoRequest).
Status viewCall(RvHandle rvh, ViewHandle view, RotoRequest* request, int32_t size);

}  // namespace host

#endif  // HOST_RUNTIME_H
