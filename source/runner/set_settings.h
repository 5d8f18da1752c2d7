// The delivery settings of a report set as the request holds them, which
// every step of a set reads (set_records.h reads them, report_set.h plans,
// mails and delivers by them).
#ifndef KLV_RUNNER_SET_SETTINGS_H
#define KLV_RUNNER_SET_SETTINGS_H

#include <string>

namespace runner {

// The delivery settings of a report set, as the request holds them.
struct SetSettings {
  std::string groupId;
  std::string desc;
  int delMethod = 0;  // 1 printer, 3 folder, 4 e-mail; 0 and 2 the engine's own
  int format = 0;     // 0 PDF, 1 RTF, 2 and 3 XLS, 4 XLSX
  int single = 0;     // SWSINGLE: 1 one merged PDF
  std::string fileName;
  std::string printDir;
  int recipientType = 0;  // SWETYPE: 0 one recipient, else a group
  std::string recipient;
  std::string recipientGroup;
  std::string messageId;
  int copies = 1;
  int collate = 0;
  bool merged() const { return format == 0 && single == 1; }
};

}  // namespace runner

#endif  // KLV_RUNNER_SET_SETTINGS_H
