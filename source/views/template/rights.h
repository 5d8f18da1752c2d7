// Rights on a view: the rights mask a user holds, computed from the
// security resources the view's definition names, and the check every
// reading and writing operation makes against it.
//
// Rights mask (5 bits, all rights 31):
//   0x01 insert   genInsert
//   0x02 update   genUpdate
//   0x04 delete   genDelete, genDeleteAll, genFilterDelete
//   0x08 read     xxxRead, genFetch, genFetchLock, genFilterFetch
//   0x10 granted with the full mask, tested by no operation
// A missing bit makes the operation post message 32708 naming the operation
// and answer VIEW_NO_RIGHTS (1060).
//
// Each view that checks rights (kViewCheckRights) has a list of two
// resources: the one that grants everything (QXSETUP, QXDESIGNER or
// QXREPORTER) and the inquiry resource QXCOMMINQ that grants read only. The
// rights are the OR of the masks of the resources the user holds; with
// security off for the link, or a user holding all rights on it, they are
// 31.
#ifndef TEMPLATE_RIGHTS_H
#define TEMPLATE_RIGHTS_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/session.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Rights bits.
inline constexpr uint32_t kRightInsert = 0x01;
inline constexpr uint32_t kRightUpdate = 0x02;
inline constexpr uint32_t kRightDelete = 0x04;
inline constexpr uint32_t kRightRead = 0x08;
inline constexpr uint32_t kRightsAll = 0x1F;

// The security resources, 10 characters blank-padded.
inline constexpr char kResourceSetup[] = "QXSETUP   ";
inline constexpr char kResourceDesigner[] = "QXDESIGNER";
inline constexpr char kResourceReporter[] = "QXREPORTER";
inline constexpr char kResourceInquiry[] = "QXCOMMINQ ";

// The three lists views use (securityCount 2): setup views (QX0001,
// QX0010, QX0020, QX0030, QX0035, QX0040), design views (QX0110, QX0120,
// QX0130, QX0190) and the report generator QX0900.
inline constexpr SecurityEntry kSetupSecurity[] = {{kResourceSetup, kRightsAll, nullptr},
                                                   {kResourceInquiry, kRightRead, nullptr}};
inline constexpr SecurityEntry kDesignerSecurity[] = {{kResourceDesigner, kRightsAll, nullptr},
                                                      {kResourceInquiry, kRightRead, nullptr}};
inline constexpr SecurityEntry kReporterSecurity[] = {{kResourceReporter, kRightsAll, nullptr},
                                                      {kResourceInquiry, kRightRead, nullptr}};
inline constexpr int32_t kSecurityListCount = 2;

// The rights the user of session `s` holds through the first `n` entries
// of `list` on `link`, into *out: 31 when n is 0 or the host says the user
// holds all rights on the link; else the OR over the entries of the AND of
// the masks along each entry's chain, an entry whose resource the host does
// not confirm counting 0 (a null resource name counts as held). Always 0.
host::Status SecurityPermissions(host::SessionId s, uint16_t link, const SecurityEntry* list,
                                 int32_t n, uint32_t* out);

// Operation 20, without an instance: the rights on view `d` for session `s`
// on `link`. Asks the host for the link's security state; a failing call
// is reported for the session and answered mapped for the link (*out 0).
// Security off: 31. On: SecurityPermissions with the view's list.
// VIEW_BAD_SIZE for a null out.
host::Status genSecurity(const ViewDescriptor& d, host::SessionId s, uint16_t link, uint32_t* out);

// Operation -10002: the instance's rights (its session and link) as
// genSecurity answers them; 31 at once for a view without resources. When
// the host cannot tell the link's security state (the session is gone) the
// rights are 0 and the host's status is answered, without a report.
// VIEW_BAD_SIZE for a null out.
host::Status genInstanceSecurity(ViewInstance* v, uint32_t* out);

// The rights mask of genInstanceSecurity, or 0 when that failed.
uint32_t GetRights(ViewInstance* v);

// The rights bit operation `op` needs (0 for operations that test none).
uint32_t RightsNeeded(int32_t op);

// The check a reading or writing operation makes first: 0 when the view
// does not test rights (no kViewCheckRights), when `op` needs no bit, or
// when the user holds the bit; else message 32708 with the operation's text
// (32720 + op for ops 0..35, 22669 filter fetch, 22670 filter delete and
// delete-all) and VIEW_NO_RIGHTS.
host::Status CheckRights(ViewInstance* v, int32_t op);

// Adapters from the request record (rotoEntry's operation table).
// Operation 20: session lParam, link low 16 bits of wParam, out lpArg1
// (32-bit). Operation -10002: out lpArg1.
host::Status OpSecurity(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                        int32_t size);
host::Status OpInstanceSecurity(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                                int32_t size);

}  // namespace tmpl

#endif  // TEMPLATE_RIGHTS_H
