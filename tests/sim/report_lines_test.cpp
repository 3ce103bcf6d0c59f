// The simulated box's report lines: what a cycle holds, the faults it can
// carry, that the box reports the page it was programmed with, and that it
// talks at 57600 baud on its port.
#include "library/crc32.h"
#include "platform/serial.h"
#include "sim/box_protocol.h"
#include "sim/report_lines.h"
#include "sim/simulated_box.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One line of a cycle as Lines reads it; text stays empty and checksumRight stays false when the
// line lacks the ?...*XX shape.
struct Line {
    std::string text; // between '?' and '*'
    bool checksumRight = false;
    std::string end; // the line end after it
};

// Cuts a cycle into its lines, checking each checksum independently.
std::vector<Line> Lines(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            break; // a line still on its way
        }
        // The end is the whole run of CR and LF after the text, so "\r\r\n" or "\n\r" counts as
        // one end, and an empty line between two ends is swallowed into it.
        const std::size_t next = bytes.find_first_not_of("\r\n", end);
        Line line;
        const std::string whole = bytes.substr(at, end - at);
        line.end = bytes.substr(end, next == std::string::npos ? std::string::npos : next - end);
        // The checksum is taken to be the last two characters, so '*' must sit third from the end;
        // strings shorter than 3 give 0, and the size test then rejects them.
        const std::size_t star = whole.size() >= 3 ? whole.size() - 3 : 0;
        if (whole.size() >= 4 && whole[0] == '?' && whole[star] == '*') {
            line.text = whole.substr(1, star - 1);
            // The sum starts at the count of characters before '*' ('?' included) and adds each of
            // them; only its low byte is compared. For ?Tabc*BE: 5 + 63 + 84 + 97 + 98 + 99 = 446,
            // and 446 & 0xFF = 190 = 0xBE.
            unsigned sum = static_cast<unsigned>(star);
            for (std::size_t i = 0; i < star; ++i) {
                sum += static_cast<unsigned char>(whole[i]);
            }
            // strtoul reads the hex digits in either case, so "be" and "BE" both match.
            line.checksumRight =
                std::strtoul(whole.substr(star + 1).c_str(), nullptr, 16) == (sum & 0xFFu);
        }
        lines.push_back(line);
        // After the last end, next is npos and the loop stops.
        at = next == std::string::npos ? bytes.size() : next;
    }
    return lines;
}

// Only the texts, so a whole cycle can be compared with one EXPECT_EQ.
std::vector<std::string> Texts(const std::vector<Line>& lines) {
    std::vector<std::string> texts;
    for (const Line& line : lines) {
        texts.push_back(line.text);
    }
    return texts;
}

// The last argument of ReportCycle shows in the first line as a hex count: 26 becomes T1a. Each of
// the six lines must carry a right checksum and end in CR LF.
TEST(ReportLines, ACycleIsTheBoxsIdentityFirmwareAndParameterPage) {
    sim::BoxConfig box;
    const std::vector<Line> lines =
        Lines(sim::ReportCycle(box.reports, box.identity, box.parameterPage, 26));
    const std::vector<std::string> expected = {
        "T1a",
        "M12 H3 F1 V2 D0 I0 N1f4 C1 T7",
        "A1 F2 V1.a.3 B4 D5",
        "NZOR",
        "CRoad 4 cyl",
        "Sba9f-0001 C07 D00 R02 N01 I04-02d0 F2710-251c-0000-0064-00fa-00c8-0000-0000 "
        "L2904-26f7-0064-0064 M0708 T0000-0000-0000-4050-03",
    };
    EXPECT_EQ(Texts(lines), expected);
    for (const Line& line : lines) {
        EXPECT_TRUE(line.checksumRight) << line.text;
        EXPECT_EQ(line.end, "\r\n");
    }
    // The example of the line format: ?Tabc has the checksum BE.
    EXPECT_EQ(sim::ReportLine("Tabc", "\n"), "?Tabc*BE\n");
}

// All the faults are switched on at once: an overlong first line, two lines with unknown tags,
// mixed line ends, a replaced A text and bad checksums.
TEST(ReportLines, TheFaultsACycleCanCarry) {
    sim::BoxConfig box;
    sim::ReportConfig faults;
    faults.badChecksums = "MS";
    faults.overlongLine = 255;
    faults.unknownTags = "XQ";
    faults.mixedLineEnds = true;
    faults.kinds = "TMAS";
    faults.text['A'] = "Amine";
    const std::vector<Line> lines =
        Lines(sim::ReportCycle(faults, box.identity, box.parameterPage, 0));
    // Seven lines: the overlong line, the X and Q lines, then one line for each of the kinds
    // "TMAS" from index 3 on.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].text.size() + 4, 255u) << "the overlong line, '?' and checksum counted";
    EXPECT_EQ(lines[0].text[0], 'T');
    EXPECT_EQ(lines[1].text, "Xunknown");
    EXPECT_EQ(lines[2].text, "Qunknown");
    EXPECT_EQ(lines[3].text, "T0");
    EXPECT_EQ(lines[5].text, "Amine");
    // The false entries at 4 and 6 fall where the M and S lines stand, the tags named in
    // badChecksums; odd ends such as "\r\r\n" come back whole because Lines takes the full CR/LF
    // run.
    const bool right[] = {true, true, true, true, false, true, false};
    const char* ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\r\n", "\n"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].checksumRight, right[i]) << i;
        EXPECT_EQ(lines[i].end, ends[i]) << i;
    }
}

// The bytes of a block of the given page as the link sends them: 'J', the
// block as hexadecimal text, then 'N' for a data block.
std::string DataBlockText(std::uint16_t page, const std::vector<std::uint8_t>& data) {
    // Layout: page low byte then high byte, byte 2 set to 1, byte 3 left zero, 256 data bytes from
    // offset 4, and a CRC-32 of the first 260 bytes at offset 260 in host byte order. data must
    // hold at least 256 bytes, as memcpy reads that many.
    std::uint8_t block[264] = {};
    block[0] = static_cast<std::uint8_t>(page & 0xFF);
    block[1] = static_cast<std::uint8_t>(page >> 8);
    block[2] = 1;
    std::memcpy(block + 4, data.data(), 256);
    const std::uint32_t crc = Crc32(block, 260);
    std::memcpy(block + 260, &crc, 4);
    std::string text = "J";
    char hex[3];
    // Two lowercase hex digits per byte, 528 characters for the 264-byte block.
    for (const std::uint8_t b : block) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        text += hex;
    }
    return text + "N";
}

TEST(ReportLines, AfterProgrammingTheBoxReportsItsNewParameters) {
    sim::BoxConfig config;
    config.reports.on = true;
    sim::BoxProtocol box(config);
    // With reports on, the box starts out reporting, and it sends at 57600 baud.
    EXPECT_EQ(box.State(), sim::BoxState::Reporting);
    EXPECT_EQ(box.Baud(), 57600u);
    EXPECT_EQ(box.ReceiveBaud(), 9600u) << "the bootloader listens at its own speed";
    std::uint64_t now = 0;
    // Feeds the bytes one at a time, each 1 ms after the last, and joins everything the box sends
    // back.
    auto send = [&](const std::string& bytes) {
        std::string answer;
        for (const char c : bytes) {
            for (const sim::Chunk& chunk : box.OnByte(static_cast<std::uint8_t>(c), ++now)) {
                answer += chunk.bytes;
            }
        }
        return answer;
    };
    const std::vector<std::uint8_t> page =
        sim::ParameterPage("Sba9f-0001 C07 R03 N01 G1-00", "Gear lever bike");
    // These bytes bring up the prompt and take the box out of reporting.
    EXPECT_EQ(send("bqnhtexkcrdwaoluyfgm"), ">");
    EXPECT_EQ(box.State(), sim::BoxState::Prompting);
    EXPECT_EQ(send("A"), "R\n");
    EXPECT_EQ(send(DataBlockText(sim::kParameterPage, page)), "R\nR\n");
    EXPECT_EQ(send("Y"), "R\n");
    // After 'Y' the box is back to reporting.
    EXPECT_EQ(box.State(), sim::BoxState::Reporting);
    std::string reports;
    // Moves time on by at least 10 ms, or to the box's next event if that is later, until a
    // cycle's bytes arrive; 100 passes bound the wait.
    for (int pass = 0; pass < 100 && reports.empty(); ++pass) {
        now = std::max(now + 10, box.NextEventMs());
        for (const sim::Chunk& chunk : box.OnTimer(now)) {
            reports += chunk.bytes;
        }
    }
    const std::vector<Line> lines = Lines(reports);
    // A full cycle of six lines; the C and S lines now carry the strings of the programmed page
    // instead of the default ones.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4].text, "CGear lever bike");
    EXPECT_EQ(lines[5].text, "Sba9f-0001 C07 R03 N01 G1-00");
}

TEST(ReportLines, TheBoxFallsSilentAfterItsCyclesOrTakesItsPortAway) {
    sim::BoxConfig config;
    config.reports.on = true;
    config.reports.cycles = 2;
    config.reports.pauseMs = 1000;
    sim::BoxProtocol box(config);
    std::uint64_t cycleStart[2] = {};
    for (int cycle = 0; cycle < 2; ++cycle) {
        cycleStart[cycle] = box.NextEventMs();
        EXPECT_FALSE(box.OnTimer(cycleStart[cycle]).empty());
    }
    const std::size_t cycleBytes =
        sim::ReportCycle(config.reports, config.identity, config.parameterPage, 0).size();
    // Each byte takes 10 bits on the wire, so a cycle's wire time in ms is bytes * 10 * 1000 /
    // 57600; a 576-byte cycle would take 100 ms, making the gap at least 1100 ms.
    EXPECT_GE(cycleStart[1] - cycleStart[0], 1000 + cycleBytes * 10 * 1000 / 57600)
        << "the pause comes after the cycle's wire time";
    // After the two configured cycles nothing more is scheduled.
    EXPECT_EQ(box.NextEventMs(), sim::BoxProtocol::kNoEvent);
    EXPECT_EQ(box.ReportCycles(), 2u);

    config.reports.cycles = 0;
    config.reports.vanishAfterCycles = 1;
    sim::BoxProtocol vanishing(config);
    // The first cycle goes out without the vanish being due; the next timer sends nothing and the
    // vanish becomes due.
    EXPECT_FALSE(vanishing.OnTimer(0).empty());
    EXPECT_FALSE(vanishing.VanishDue());
    EXPECT_TRUE(vanishing.OnTimer(vanishing.NextEventMs()).empty());
    EXPECT_TRUE(vanishing.VanishDue());
}

// Reads from the port until count bytes came or the box has been quiet for
// the deadline.
std::string ReadPort(int fd, std::size_t count) {
    std::string text;
    // Each wait gives up after 10000 ms without input; a read of 0 or less also ends the loop.
    while (text.size() < count && platform::WaitSerialInput(fd, 10000)) {
        char buffer[512];
        const long n = platform::ReadSerial(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(ReportLines, OnItsPortTheBoxReportsAt57600CycleAfterCycle) {
    sim::BoxConfig config;
    config.reports.on = true;
    sim::SimulatedBox box("ttyREP0", config);
    const int fd = platform::OpenSerialPort(box.PortName());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(platform::SetSerialLine(fd, 57600));
    // Bytes the box sent before the line was set up are purged, so reading starts somewhere inside
    // a cycle.
    platform::PurgeSerial(fd);
    const std::size_t cycleBytes =
        sim::ReportCycle(config.reports, config.identity, config.parameterPage, 0).size();
    const auto start = std::chrono::steady_clock::now();
    // Four cycles' worth of bytes, so that two whole cycles in a row should be among them wherever
    // the reading began.
    const std::string text = ReadPort(fd, 4 * cycleBytes);
    const auto spent = std::chrono::steady_clock::now() - start;
    platform::CloseSerialPort(fd);
    ASSERT_GE(text.size(), 4 * cycleBytes);
    // The bytes took at least their time on the line.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count(),
              static_cast<long long>((text.size() - 64) * 10 * 1000 / 57600));
    // Whole lines after the first line end are all good, and T counts up.
    const std::vector<Line> lines = Lines(text.substr(text.find('\n') + 1));
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].checksumRight) << lines[i].text;
        tags.push_back(lines[i].text.substr(0, 1));
    }
    std::string order;
    for (const std::string& tag : tags) {
        order += tag;
    }
    // TMANCS is one cycle's tag order, as in the first test; finding it twice running shows that
    // whole cycles follow one another.
    EXPECT_NE(order.find("TMANCSTMANCS"), std::string::npos) << order;
}

} // namespace
