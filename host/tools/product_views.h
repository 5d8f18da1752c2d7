// The product's own views and the plug-in modules that serve them: one
// list, registered by klvadmin init so that a new installation can open
// every design view without a registration by hand.
#ifndef HOST_TOOLS_PRODUCT_VIEWS_H
#define HOST_TOOLS_PRODUCT_VIEWS_H

#include <string>
#include <vector>

#include "host/session.h"
#include "host/status.h"

namespace klvadmin {

// One product view and the module file serving it (a plain file name in
// the plug-in directory).
struct ProductView {
  const char* viewId;            // "QX0110"
  const char* module;            // "libqxrowh.so"
  const char* baseViewId;        // an extension's base view ("GL0001"), else nullptr
  const char* replacesModule;    // the host's stand-in module the extension takes
                                 // over from ("libgl0001.so"), else nullptr
};

// The product's views in registration order.
const std::vector<ProductView>& productViews();

// What registerProductViews did.
struct ProductRegistration {
  std::vector<std::string> added;      // view IDs registered by this call
  std::vector<std::string> unchanged;  // already registered with the listed module
  std::vector<std::string> kept;       // registered with another module or as an
                                       // extension: "QX0110 (libmine.so)"
};

// Registers every view of productViews() in the attached registry for
// session `s`. A view registered already is left as it is: with the listed
// module and base it counts as unchanged; with another module or base (an
// administrator's choice) it is kept and named in out->kept. The one
// exception is the host's stand-in for a view the product extends (the
// account view GL0110 served by the host's own module): the extension
// takes its place. Running it twice therefore changes nothing the second time.
// Returns 0, or the first failing rvLookup/rvRegister status
// (HOST_BAD_ARGUMENT, HOST_IO_ERROR; rvRegister posts a message to `s`);
// views registered before a failure stay registered, and *failedView (may
// be nullptr) names the view that failed. `out` must not be nullptr.
host::Status registerProductViews(host::SessionId s, ProductRegistration* out,
                                  std::string* failedView);

// The one-line report of a registration, without the line end, e.g.
//   "product views: registered QX0010 QX0011 ... QX0190"
//   "product views: 10 registered already"
//   "product views: registered QX0111; 6 registered already; kept QX0110 (libmine.so)"
std::string describeRegistration(const ProductRegistration& r);

// Prepares company `org` for the product's account extension when it is
// registered: creates the extension's table (one row per account) unless
// it exists, and sets every active account's group category from its
// account group. Returns 0 (also when no extension or no host account view
// is registered: then there is nothing to extend), else
// the failing status; *why (may be nullptr) receives a one-line reason.
host::Status prepareAccountExtension(host::SessionId s, const std::string& org,
                                     std::string* why);

}  // namespace klvadmin

#endif  // HOST_TOOLS_PRODUCT_VIEWS_H
