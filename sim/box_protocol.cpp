/*
 * Simulates the box as a state machine over BoxState. OnByte handles each arriving byte by state,
 * OnTimer sends prompts and report cycles and drops stalled blocks, and NextEventMs tells the
 * driver when OnTimer is next due. Every reply goes through Answer, which prefers a queued Script
 * reply, then an Override, then the default line, records the text in lastReply_ and shapes it
 * into timed Chunks. Steps that change state on success check LastAccepted after Answer, so a
 * scripted refusal leaves the box where it was. Accepted blocks are decoded from hex, CRC-checked
 * and stored by command and page.
 */
#include "sim/box_protocol.h"

#include "sim/block_check.h"

namespace sim {
namespace {

constexpr char kWakeLetters[] = "bqnhtexkcrdwaoluyfgm";
// The length counts the letters without the string's terminating NUL.
constexpr std::size_t kWakeLength = sizeof(kWakeLetters) - 1;
// As stored, a block holds a little-endian page number in bytes 0 and 1, page data in bytes 4 to
// 259 and the CRC in bytes 260 to 263; it arrives as 528 hex characters.
constexpr std::size_t kBlockBytes = 264;

// Returns the digit's value in either case, or -1, which OnByte takes as the end of a block's
// text.
int HexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Time from leaving the bootloader to the firmware's first report.
constexpr std::uint64_t kFirmwareStartMs = 50;

BoxProtocol::BoxProtocol(BoxConfig config) : config_(std::move(config)) {
    // An awake box prompts at once (nextPromptMs_ starts at 0), even when reports are on;
    // otherwise reports on makes the box start reporting at time 0, and any other box stays
    // Asleep.
    if (config_.awake) {
        state_ = BoxState::Prompting;
    } else if (config_.reports.on) {
        StartReports(0);
    }
}

void BoxProtocol::StartReports(std::uint64_t atMs) {
    state_ = BoxState::Reporting;
    baud_ = kReportBaud;
    nextReportMs_ = atMs;
}

std::uint32_t BoxProtocol::ReceiveBaud() const {
    // The firmware does not listen; the bootloader does, at its own speed.
    return state_ == BoxState::Reporting ? 9600 : baud_;
}

std::vector<std::uint8_t> BoxProtocol::HeldParameterPage() {
    // The lookup creates an empty 'N' entry when none exists; a programmed page wins over the
    // configured one.
    const auto& data = pages_['N'];
    const auto programmed = data.find(kParameterPage);
    return programmed != data.end() ? programmed->second : config_.parameterPage;
}

std::vector<Chunk> BoxProtocol::ReportPass(std::uint64_t nowMs) {
    const ReportConfig& reports = config_.reports;
    // The vanish limit is checked before the cycle limit, so with both set, vanishDue_ is raised
    // once vanishAfterCycles cycles have gone out.
    if (reports.vanishAfterCycles != 0 && reportCycles_ >= reports.vanishAfterCycles) {
        vanishDue_ = true;
        return {};
    }
    if (reports.cycles != 0 && reportCycles_ >= reports.cycles) {
        return {};
    }
    const std::string cycle =
        ReportCycle(reports, config_.identity, HeldParameterPage(), reportCycles_);
    ++reportCycles_;
    // The next cycle follows when this one has left the line (rounded up to
    // the millisecond), and after the pause.
    const std::uint64_t wireMs = (cycle.size() * 10 * 1000 + kReportBaud - 1) / kReportBaud;
    // Example: a 100-character cycle takes (1000000 + 57599) / 57600 = 18 ms at ten bit times per
    // character; with pauseMs 200, the next cycle is due at now + 218.
    nextReportMs_ = nowMs + wireMs + reports.pauseMs;
    return {Chunk{cycle}};
}

// Any other letter gives 0, which CommandByte uses to tell the speed commands from the rest.
std::uint32_t BoxProtocol::BaudForLetter(char letter) {
    switch (letter) {
    case 'S':
        return 9600;
    case 'T':
        return 57600;
    case 'U':
        return 115200;
    case 'V':
        return 230400;
    default:
        return 0;
    }
}

std::vector<Chunk> BoxProtocol::Prompt(std::uint64_t nowMs) {
    // Each '>' schedules the next one, which OnTimer sends while the box is still Prompting.
    nextPromptMs_ = nowMs + config_.promptIntervalMs;
    return {Chunk{">"}};
}

std::vector<Chunk> BoxProtocol::Answer(char command, std::string defaultLine,
                                       std::uint64_t /*nowMs*/, std::uint32_t switchToBaud) {
    Reply reply = Reply::Line(std::move(defaultLine));
    // A scripted reply is used up once and wins; an Override applies only while this command's
    // queue is empty.
    auto scripted = scripted_.find(command);
    if (scripted != scripted_.end() && !scripted->second.empty()) {
        reply = std::move(scripted->second.front());
        scripted->second.pop_front();
    } else if (auto over = overrides_.find(command); over != overrides_.end()) {
        reply = over->second;
    }
    // LastAccepted and the speed check in CommandByte read this after the call returns.
    lastReply_ = reply.silent ? std::string() : reply.text;
    if (reply.silent) {
        return {};
    }
    // A speed switch happens only after the box accepted it.
    if (reply.text.empty() || reply.text[0] != 'R') {
        switchToBaud = 0;
    }
    std::string line = reply.text;
    if (!reply.noLineEnd) {
        line += '\n';
    }
    // Every chunk's delay counts from the command. Example: Split("RT", 1, 30) sends "R" at 0 ms
    // and "T\n" at 30 ms.
    const std::uint32_t start = reply.lateMs;
    std::vector<Chunk> out;
    if (!reply.prefix.empty()) {
        out.push_back(Chunk{reply.prefix, start});
    }
    if (reply.splitAt > 0 && reply.splitAt < line.size()) {
        out.push_back(Chunk{line.substr(0, reply.splitAt), start});
        out.push_back(Chunk{line.substr(reply.splitAt), start + reply.splitGapMs});
    } else {
        out.push_back(Chunk{line, start});
    }
    // The speed switch rides on the last chunk, so it takes effect only after the whole reply has
    // left.
    out.back().switchToBaud = switchToBaud;
    return out;
}

// The wake-up letters in a row wake the box (also from its command mode, when
// a host starts over); the 0xFF bytes in front of them only settle the line.
bool BoxProtocol::WakeLetter(std::uint8_t byte) {
    // wakeMatched_ counts the letters matched so far. A wrong byte restarts the count, at 1 when
    // that byte is itself the first letter, so a repeated first letter still begins a match.
    if (byte == static_cast<std::uint8_t>(kWakeLetters[wakeMatched_])) {
        if (++wakeMatched_ == kWakeLength) {
            wakeMatched_ = 0;
            state_ = BoxState::Prompting;
            // Waking drops any speed that a letter announced before.
            pendingBaud_ = 0;
            return true;
        }
    } else {
        wakeMatched_ = (byte == static_cast<std::uint8_t>(kWakeLetters[0])) ? 1 : 0;
    }
    return false;
}

std::vector<Chunk> BoxProtocol::OnByte(std::uint8_t byte, std::uint64_t nowMs) {
    switch (state_) {
    case BoxState::Left:
        return {};
    case BoxState::Reporting:
        if (WakeLetter(byte)) {
            // The bootloader under the reports listens at 9600, so the box also sends at 9600 from
            // here on.
            baud_ = 9600;
            return Prompt(nowMs);
        }
        return {};
    case BoxState::Asleep:
        return WakeLetter(byte) ? Prompt(nowMs) : std::vector<Chunk>{};
    case BoxState::Prompting:
        if (byte != 'A') {
            return {};
        }
        commands_ += 'A';
        // Ignored handshakes are used up before refused ones; both count down inside config_, so
        // Config() shows what is left. Example with one of each: the first 'A' puts the box back
        // to sleep, so it needs the wake-up letters again; the second gets "E busy"; after 'z' and
        // a prompt, the third is accepted.
        if (config_.ignoreHandshakes > 0) {
            --config_.ignoreHandshakes;
            state_ = BoxState::Asleep;
            wakeMatched_ = 0;
            return {};
        }
        if (config_.refuseHandshakes > 0) {
            --config_.refuseHandshakes;
            state_ = BoxState::WaitingForZ;
            return {Chunk{"E busy\n"}};
        }
        state_ = BoxState::Command;
        baud_ = 9600;
        return {Chunk{"R\n"}};
    case BoxState::WaitingForZ:
        if (byte == 'z') {
            ++keepAlives_;
            state_ = BoxState::Prompting;
            return Prompt(nowMs);
        }
        return {};
    case BoxState::BlockText: {
        // Hex digits collect up to 528. The first other byte, or a digit past 528, ends the block
        // and is itself taken as the command that closes it. Each digit pushes the stall deadline
        // forward.
        if (HexValue(byte) >= 0 && blockText_.size() < 2 * kBlockBytes) {
            blockText_ += static_cast<char>(byte);
            blockDeadlineMs_ = nowMs + config_.blockTimeoutMs;
            return {};
        }
        state_ = BoxState::Command;
        return EndBlock(static_cast<char>(byte), nowMs);
    }
    case BoxState::Command:
        return CommandByte(byte, nowMs);
    }
    return {};
}

std::vector<Chunk> BoxProtocol::EndBlock(char command, std::uint64_t nowMs) {
    // Checks run in order: length, then announcement ('J' must be closed by 'L' or 'N', and those
    // need 'J'), then CRC. The block is stored only after an accepted answer. Each hex pair
    // decodes high digit first.
    commands_ += command;
    const char announced = announced_;
    announced_ = 0;
    if (blockText_.size() != 2 * kBlockBytes) {
        return Answer(command, "E block incomplete", nowMs);
    }
    if ((announced == 'J') != (command == 'L' || command == 'N')) {
        return Answer(command, "E block not announced", nowMs);
    }
    std::vector<std::uint8_t> bytes(kBlockBytes);
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(HexValue(blockText_[2 * i]) * 16 +
                                             HexValue(blockText_[2 * i + 1]));
    }
    if (!BlockCrcMatches(bytes.data())) {
        return Answer(command, "E CRC error", nowMs);
    }
    std::vector<Chunk> out = Answer(command, "R", nowMs);
    if (LastAccepted()) {
        // Example: bytes 0x05 and 0x01 give page 261. A later block for the same page replaces its
        // data, while blocks_ keeps every block.
        const std::uint32_t page = bytes[0] | (static_cast<std::uint32_t>(bytes[1]) << 8);
        pages_[command][page].assign(bytes.begin() + 4, bytes.begin() + 260);
        blocks_.push_back(StoredBlock{command, std::move(bytes)});
    }
    return out;
}

std::vector<Chunk> BoxProtocol::CommandByte(std::uint8_t byte, std::uint64_t nowMs) {
    const char c = static_cast<char>(byte);
    // A keep-alive bypasses Answer, so scripts and overrides do not touch it and lastReply_ keeps
    // its value.
    if (c == 'z') {
        ++keepAlives_;
        return {Chunk{">"}};
    }
    if (c < 'A' || c > 'Z') {
        // Noise and line settling, or a host that wakes the box again.
        return WakeLetter(byte) ? Prompt(nowMs) : std::vector<Chunk>{};
    }
    commands_ += c;
    // A speed letter only announces a speed. It becomes pending when the reply given starts with
    // "R" plus the letter, and the next 'R' command carries the switch. Example: 'U' answered
    // "RU", then 'R' answered "R", attaches 115200 to that "R\n".
    if (const std::uint32_t baud = BaudForLetter(c)) {
        std::vector<Chunk> out = Answer(c, std::string("R") + c, nowMs);
        pendingBaud_ = lastReply_.rfind(std::string("R") + c, 0) == 0 ? baud : 0;
        return out;
    }
    switch (c) {
    case 'R': {
        // The pending speed is used once; an 'R' with no speed letter before it switches nothing,
        // and Answer drops the switch if the reply is not accepted.
        const std::uint32_t baud = pendingBaud_;
        pendingBaud_ = 0;
        return Answer(c, "R", nowMs, baud);
    }
    case 'B':
        return Answer(c, config_.identity.bootloader, nowMs);
    case 'C':
        return Answer(c, config_.identity.deviceInfo, nowMs);
    case 'D':
        return Answer(c, config_.identity.firmwareName, nowMs);
    case 'E':
        return Answer(c, config_.identity.firmwareInfo, nowMs);
    case 'J':
    // Only an accepted announcement opens BlockText, with its stall deadline starting now.
    case 'I': {
        std::vector<Chunk> out = Answer(c, "R", nowMs);
        if (LastAccepted()) {
            announced_ = c;
            blockText_.clear();
            blockDeadlineMs_ = nowMs + config_.blockTimeoutMs;
            state_ = BoxState::BlockText;
        }
        return out;
    }
    case 'X':
    case 'A':
    case 'Z':
        return Answer(c, "R", nowMs);
    case 'Y': {
        // The firmware starts once the answer has left, and reports at its
        // own speed.
        std::vector<Chunk> out = Answer(c, "R", nowMs, config_.reports.on ? kReportBaud : 0);
        // After an accepted 'Y', a Left box ignores every byte. With reports on, the first cycle
        // comes kFirmwareStartMs later and uses HeldParameterPage, so it shows the page just
        // programmed.
        if (LastAccepted()) {
            state_ = BoxState::Left;
            if (config_.reports.on) {
                state_ = BoxState::Reporting;
                nextReportMs_ = nowMs + kFirmwareStartMs;
            }
        }
        return out;
    }
    default:
        return Answer(c, "E unknown command", nowMs);
    }
}

std::vector<Chunk> BoxProtocol::OnTimer(std::uint64_t nowMs) {
    // The branches are exclusive by state, so each call does at most one thing.
    if (state_ == BoxState::Reporting && nowMs >= nextReportMs_) {
        return ReportPass(nowMs);
    }
    if (state_ == BoxState::Prompting && nowMs >= nextPromptMs_) {
        return Prompt(nowMs);
    }
    if (state_ == BoxState::BlockText && nowMs >= blockDeadlineMs_) {
        // The block's text stalled: the box gives up on it.
        state_ = BoxState::Command;
        announced_ = 0;
        blockText_.clear();
    }
    return {};
}

std::uint64_t BoxProtocol::NextEventMs() const {
    // Reporting has no next event once the vanish is due, or once the cycle limit is reached with
    // no vanish limit set; Prompting and BlockText return their deadlines.
    if (state_ == BoxState::Reporting) {
        const ReportConfig& reports = config_.reports;
        const bool done = reports.cycles != 0 && reportCycles_ >= reports.cycles &&
                          (reports.vanishAfterCycles == 0 || vanishDue_);
        return done || vanishDue_ ? kNoEvent : nextReportMs_;
    }
    if (state_ == BoxState::Prompting) {
        return nextPromptMs_;
    }
    if (state_ == BoxState::BlockText) {
        return blockDeadlineMs_;
    }
    return kNoEvent;
}

} // namespace sim
