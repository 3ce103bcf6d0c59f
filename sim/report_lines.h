// What the simulated box's firmware says on its serial line once it runs: a
// cycle of report lines "?<tag><text>*<checksum>" followed by a line end,
// one of each kind T, M, A, N, C, S by default:
//   T  the cycle's number, in hexadecimal (the box's running count)
//   M  the box's identity: M, H, F, V, D, I, N, C, T and their values
//   A  the firmware's values: A, F, V (three numbers joined by '.'), B, D
//   N  the firmware's name
//   C  the comment of the parameter page the box holds (page 0xDD)
//   S  the settings description of that page
// built from the same identity that the bootloader reports (BoxIdentity) and
// from the page the box holds. Numbers are lower-case hexadecimal.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct BoxIdentity;

// The page number of the box's parameter page in its data memory.
inline constexpr std::uint32_t kParameterPage = 0xDD;

// How the box reports, and the faults it puts into its reports.
struct ReportConfig {
    bool on = false;                  // the firmware reports (from the start and after leaving
                                      // the bootloader); off: the box is silent until woken
    std::uint32_t pauseMs = 0;        // pause after each cycle (0: cycle after cycle)
    std::uint32_t cycles = 0;         // > 0: the box falls silent after this many cycles
    std::string kinds = "TMANCS";     // the lines of a cycle, in this order
    std::map<char, std::string> text; // a kind's text (tag and payload) in place of the box's own
    std::string badChecksums;         // kinds sent with a wrong checksum
    std::uint32_t overlongLine = 0;   // > 0: each cycle begins with a line this long (its text
                                      // and checksum, without the line end)
    std::string unknownTags;          // each cycle begins with a line of each of these tags
    std::string lineEnd = "\r\n";
    bool mixedLineEnds =
        false; // line ends change from line to line: CR LF, LF, CR, LF CR, CR CR LF
    std::uint32_t vanishAfterCycles = 0; // > 0: the port goes away after this many cycles
};

// A report line with its checksum and line end.
std::string ReportLine(const std::string& text, const std::string& lineEnd,
                       bool badChecksum = false);

// The texts (tag and payload) of the six kinds for the given identity,
// parameter page (256 bytes; another size gives empty C and S texts) and
// cycle number.
std::map<char, std::string> ReportTexts(const BoxIdentity& identity,
                                        const std::vector<std::uint8_t>& page, std::uint64_t cycle);

// One cycle as the box sends it.
std::string ReportCycle(const ReportConfig& config, const BoxIdentity& identity,
                        const std::vector<std::uint8_t>& page, std::uint64_t cycle);

// A parameter page that holds the given settings description and comment,
// with the settings fields that the description carries.
std::vector<std::uint8_t> ParameterPage(const std::string& description, const std::string& comment);
// The page a box holds unless told otherwise: a road bike's four-cylinder
// set with gear shift flash.
const std::vector<std::uint8_t>& DefaultParameterPage();

} // namespace sim
