// The host trace: one line per call, to the file named by the setting
// KLV_TRACE (nothing is written when it is unset, or when it names a
// folder, a device, a FIFO or a file of the data folder: see
// traceSetDataFolder), and in tests to an in-memory ring that can be read
// back.
#ifndef HOST_TRACE_H
#define HOST_TRACE_H

#include <string>
#include <vector>

namespace host {

// Appends one line (a trailing newline is added; embedded newlines are kept
// as they are). Never fails: an unwritable file drops the line.
void traceLine(const std::string& line);

// printf-style form of traceLine; the text is cut at 4096 characters.
void tracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sends the line to the trace and to the debug output (stderr when the
// setting KLV_DEBUG_OUTPUT is 1).
void traceDebug(const std::string& line);

// The installation's data folder `dir`, which the trace file may not lie
// in (nor link into): until it is given, KLV_DATA is taken. A trace file
// already open in it is closed. Called by the database layer when its
// data directory is set.
void traceSetDataFolder(const std::string& dir);

// Test support: keep the last `capacity` lines in memory (0 turns it off),
// read them back, and re-read the KLV_TRACE setting.
void traceCapture(size_t capacity);
std::vector<std::string> traceCaptured();
void traceReopen();

}  // namespace host

#endif  // HOST_TRACE_H
