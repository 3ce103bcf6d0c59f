// The ZOR box's side of the bootloader protocol, without any I/O: bytes that
// arrived go in, the bytes the box answers come out as timed chunks. SimBox
// (sim_box.h) drives it on a pseudo-terminal with line pacing; tests can also
// drive it directly.
//
// The box as simulated: asleep until it has seen the wake-up letters, then it
// prompts with '>' until 'A' arrives, answers 'R' and takes one-byte commands.
// Every reply is one line that begins with 'R' (accepted) or 'E' (refused,
// with an error text) and ends with '\n'. After 'Y' the bootloader has left.
//
// With reports on (ReportConfig), the box's firmware runs from the start: it
// sends its report lines (report_lines.h) at kReportBaud, cycle after cycle,
// and goes back to reporting after 'Y', then with the parameter page it was
// programmed with. Its bootloader still listens at 9600 baud meanwhile, as
// at a box that is switched on while the host sends the wake-up letters.
#pragma once

#include "sim/report_lines.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// How the box answers one command. The default reply of each command comes
// from BoxIdentity; a Reply overrides it once (Script) or always (Override).
struct Reply {
    std::string text;             // the line without its '\n'; ignored when silent
    bool silent = false;          // no answer at all
    std::uint32_t lateMs = 0;     // the answer starts this long after the command
    std::uint32_t splitAt = 0;    // >0: the line is sent in two parts split here
    std::uint32_t splitGapMs = 0; // pause between the parts
    std::string prefix;           // raw bytes sent in front of the line (noise)
    bool noLineEnd = false;       // the line is sent without '\n'

    static Reply Line(std::string text) {
        Reply r;
        r.text = std::move(text);
        return r;
    }
    static Reply Error(const std::string& text) { return Line("E" + text); }
    static Reply Silence() {
        Reply r;
        r.silent = true;
        return r;
    }
    static Reply Late(std::string text, std::uint32_t ms) {
        Reply r = Line(std::move(text));
        r.lateMs = ms;
        return r;
    }
    static Reply Split(std::string text, std::uint32_t at, std::uint32_t gapMs) {
        Reply r = Line(std::move(text));
        r.splitAt = at;
        r.splitGapMs = gapMs;
        return r;
    }
};

// What the box reports about itself: the reply lines of 'B', 'C', 'D', 'E'
// (without '\n').
struct BoxIdentity {
    std::string bootloader = "RTBL V1.2.3.4";
    std::string deviceInfo = "R M12 H3 F1 V2 D0 C1 I0 N1f4 T7";
    std::string firmwareName = "RZOR";
    std::string firmwareInfo = "R A1 F2 V1.a.3 B4 D5";
};

struct BoxConfig {
    BoxIdentity identity;
    std::uint32_t promptIntervalMs = 20; // '>' repeats while no 'A' came
    bool awake = false;                  // prompts without the wake-up letters
    int ignoreHandshakes = 0;            // this many 'A' get no answer: the box falls asleep
    int refuseHandshakes = 0;            // this many 'A' get "E busy"; the box wants 'z' then
    std::uint32_t blockTimeoutMs = 1000; // a block's text that stalls is dropped
    ReportConfig reports;                // the firmware's report lines
    // The parameter page (0xDD) the box holds until it is programmed with
    // another: 256 bytes.
    std::vector<std::uint8_t> parameterPage = DefaultParameterPage();
};

// A chunk of bytes the box sends; it starts no earlier than delayMs after the
// event that caused it (the byte's arrival, the timer) and,
// when switchToBaud is set, the box changes its line speed once the chunk has
// left the line.
struct Chunk {
    std::string bytes;
    std::uint32_t delayMs = 0;
    std::uint32_t switchToBaud = 0;
};

enum class BoxState { Asleep, Prompting, WaitingForZ, Command, BlockText, Left, Reporting };

// One block the box has taken ('L' firmware, 'N' data, or another command).
struct StoredBlock {
    char command = 0;
    std::vector<std::uint8_t> bytes; // the 264 bytes as received
};

class BoxProtocol {
public:
    static constexpr std::uint64_t kNoEvent = ~std::uint64_t{0};

    explicit BoxProtocol(BoxConfig config = {});

    // A byte arrived at the box at time now (milliseconds).
    std::vector<Chunk> OnByte(std::uint8_t byte, std::uint64_t nowMs);
    // Time-driven behaviour (prompts, stalled blocks); NextEventMs says when
    // to call it next (kNoEvent = nothing pending).
    std::vector<Chunk> OnTimer(std::uint64_t nowMs);
    std::uint64_t NextEventMs() const;

    // Faults and replies.
    void Script(char command, Reply reply) { scripted_[command].push_back(std::move(reply)); }
    void Override(char command, Reply reply) { overrides_[command] = std::move(reply); }
    void ClearOverride(char command) { overrides_.erase(command); }
    BoxConfig& Config() { return config_; }

    // What happened.
    BoxState State() const { return state_; }
    // The speed the box sends at, and the one it listens at.
    std::uint32_t Baud() const { return baud_; }
    std::uint32_t ReceiveBaud() const;
    void SetBaud(std::uint32_t baud) { baud_ = baud; }
    const std::string& Commands() const { return commands_; } // command bytes taken
    const std::vector<StoredBlock>& Blocks() const { return blocks_; }
    // 256 data bytes per page number of every accepted block, by command.
    const std::map<std::uint32_t, std::vector<std::uint8_t>>& Pages(char command) {
        return pages_[command];
    }
    int KeepAlives() const { return keepAlives_; }
    // The report cycles the box has begun to send.
    std::uint64_t ReportCycles() const { return reportCycles_; }
    // The parameter page the box holds: the one programmed last, else the
    // one it was given.
    std::vector<std::uint8_t> HeldParameterPage();
    // The box's reports call for its port to go away (vanishAfterCycles).
    bool VanishDue() const { return vanishDue_; }
    static constexpr std::uint32_t kReportBaud = 57600;

    static std::uint32_t BaudForLetter(char letter);

private:
    std::vector<Chunk> Answer(char command, std::string defaultLine, std::uint64_t nowMs,
                              std::uint32_t switchToBaud = 0);
    bool LastAccepted() const { return !lastReply_.empty() && lastReply_[0] == 'R'; }
    bool WakeLetter(std::uint8_t byte);
    std::vector<Chunk> Prompt(std::uint64_t nowMs);
    std::vector<Chunk> EndBlock(char command, std::uint64_t nowMs);
    std::vector<Chunk> CommandByte(std::uint8_t byte, std::uint64_t nowMs);
    void StartReports(std::uint64_t atMs);
    std::vector<Chunk> ReportPass(std::uint64_t nowMs);

    BoxConfig config_;
    BoxState state_ = BoxState::Asleep;
    std::uint32_t baud_ = 9600;
    std::size_t wakeMatched_ = 0;
    std::uint64_t nextPromptMs_ = 0;
    std::uint32_t pendingBaud_ = 0;
    char announced_ = 0;
    std::string blockText_;
    std::uint64_t blockDeadlineMs_ = 0;
    std::string commands_;
    std::vector<StoredBlock> blocks_;
    std::map<char, std::map<std::uint32_t, std::vector<std::uint8_t>>> pages_;
    std::map<char, std::deque<Reply>> scripted_;
    std::map<char, Reply> overrides_;
    int keepAlives_ = 0;
    std::string lastReply_; // the text of the latest answer, empty when silent
    std::uint64_t nextReportMs_ = 0;
    std::uint64_t reportCycles_ = 0;
    bool vanishDue_ = false;
};

} // namespace sim
