#pragma once
// What a program gets from its system at start and while it runs, the same on Linux and
// Windows: its arguments as UTF-8, environment defaults, standard streams that carry bytes
// unchanged, messages a console shows readably, and the local time.
#include <ctime>
#include <iosfwd>
#include <string>
#include <vector>

namespace tyld::platform {

// The program's arguments (argv[0] first) in UTF-8. Windows hands argv over in the ANSI code
// page, which cannot name every file: there they come from the UTF-16 command line.
[[nodiscard]] std::vector<std::string> ProgramArguments(int argc, const char* const* argv);

// Sets an environment variable unless it is already set.
void SetEnvironmentDefault(const char* name, const std::string& value);

// A program without a display draws offscreen unless the caller chose a Qt platform (and, on
// Linux, has a runtime folder of its own when the session gives none).
void UseHeadlessDefaults();

// Standard input and output carry data byte for byte (Windows' text mode would turn LF into
// CR LF and end input at a 0x1A byte).
void UseBinaryStandardStreams();

// Messages written to `stream` (std::cout or std::cerr, in UTF-8) reach a Windows console as
// text it shows in any code page, and a redirected stream in the system's ANSI code page.
// Nothing changes on Linux. Data written to the same stream must not go through it.
void UseConsoleMessages(std::ostream& stream);

// The local time now; false when the system cannot tell.
[[nodiscard]] bool LocalTimeNow(std::tm& out);

}  // namespace tyld::platform
