// Runtime-internal: the record of a loaded plug-in and how the rest of the
// runtime reaches it. The public calls are in host/runtime.h.
#ifndef HOST_RUNTIME_MODULE_H
#define HOST_RUNTIME_MODULE_H

#include <cstdint>
#include <string>

#include "host/roto.h"
#include "host/runtime.h"

namespace host {

struct Module {
  uint32_t viewId = 0;
  uint32_t baseViewId = 0;
  std::string path;         // the module file; empty for a view registered in process
  void* library = nullptr;  // dlopen handle; nullptr for a view registered in process
  EntryPoint identify = nullptr;
  EntryPoint roto = nullptr;
  int refs = 0;
  bool hasBuild = false;  // identifyEntry request 1 answered 0
  char build[3] = {};
  unsigned char date[5] = {};
};

// The record of `rvh`, or nullptr for an unknown or stale handle.
Module* moduleFind(RvHandle rvh);

// Adds one reference to a loaded plug-in (released with rvRelease).
void moduleRetain(RvHandle rvh);

// Holds a reference for the length of one call into the plug-in, so that a
// release made from inside the call cannot unload the code that runs.
class ModuleHold {
 public:
  explicit ModuleHold(RvHandle rvh) : rvh_(rvh) { moduleRetain(rvh_); }
  ~ModuleHold() { rvRelease(rvh_); }
  ModuleHold(const ModuleHold&) = delete;
  ModuleHold& operator=(const ModuleHold&) = delete;

 private:
  RvHandle rvh_;
};

// "QX0120" for a view ID (a placeholder for a malformed one).
std::string viewIdString(uint32_t viewId);

}  // namespace host

#endif  // HOST_RUNTIME_MODULE_H
