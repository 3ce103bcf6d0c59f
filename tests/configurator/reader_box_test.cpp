// The line-message reader against the simulated box in report mode: what the
// box reports arrives in the slots, its faults do not, and a box whose cycle
// stays below the reader's threshold before each pause is never read.
#include "configurator/line_message_reader.h"
#include "sim/report_lines.h"
#include "sim/simulated_box.h"
#include "tools/zor_deadline.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool AllSix(TLineMessageReader& reader, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool all = false;
    while (!all && std::chrono::steady_clock::now() < end) {
        reader.TakeNewMessage(&all);
        std::this_thread::sleep_for(10ms);
    }
    return all;
}

// Waits (at most the deadline) until the box has begun its count-th report
// cycle: the ones before it and their pauses have passed.
bool CyclesSent(sim::SimulatedBox& box, std::uint64_t count) {
    const auto end = std::chrono::steady_clock::now() + tools::kDeadline;
    while (box.With([](sim::BoxProtocol& p) { return p.ReportCycles(); }) < count) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::map<char, std::string> Slots(const TLineMessageReader& reader) {
    std::map<char, std::string> slots;
    for (int kind = 0; kind < kMessageKinds; ++kind) {
        slots[TLineMessageReader::Tag(static_cast<TMessageKind>(kind))] =
            reader.Slot(static_cast<TMessageKind>(kind));
    }
    return slots;
}

TEST(ReaderAndBox, TheSixKindsOfTheBoxArriveDespiteItsFaults) {
    auto faults = [](auto change) {
        sim::ReportConfig reports;
        change(reports);
        return reports;
    };
    const struct {
        const char* what;
        sim::ReportConfig reports;
        std::string missing; // kinds that never arrive
    } table[] = {
        {"a box without faults", {}, ""},
        {"an overlong line, unknown tags and mixed line ends", faults([](sim::ReportConfig& r) {
             r.overlongLine = 300;
             r.unknownTags = "XZ";
             r.mixedLineEnds = true;
         }),
         ""},
        {"line feeds alone", faults([](sim::ReportConfig& r) { r.lineEnd = "\n"; }), ""},
        {"bad checksums on the S line", faults([](sim::ReportConfig& r) { r.badChecksums = "S"; }),
         "S"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        sim::BoxConfig config;
        config.reports = row.reports;
        config.reports.on = true;
        sim::SimulatedBox box("ttyRB0", config);
        TLineMessageReader reader;
        ASSERT_TRUE(reader.Open(box.PortName().c_str()));
        ASSERT_TRUE(reader.StartThread());
        if (row.missing.empty()) {
            ASSERT_TRUE(AllSix(reader, tools::kDeadline));
        } else {
            // Three whole cycles (the fourth has begun), then the rest
            // must be there.
            ASSERT_TRUE(CyclesSent(box, 4));
            EXPECT_FALSE(AllSix(reader, 100ms));
        }
        reader.Close();
        std::map<char, std::string> expected =
            sim::ReportTexts(config.identity, config.parameterPage, 0);
        std::map<char, std::string> got = Slots(reader);
        EXPECT_EQ(got['T'][0], 'T');
        expected['T'] = got['T'] = "T"; // the box's running count
        for (const char kind : row.missing) {
            expected[kind] = "";
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(ReaderAndBox, ACycleBelowTheThresholdBeforeEachPauseIsNeverRead) {
    sim::BoxConfig config;
    config.reports.on = true;
    config.reports.pauseMs = 700;
    config.reports.text['S'] = "Sba9f-0001";
    config.reports.text['C'] = "Cx";
    config.reports.text['M'] = "M1 N2";
    config.reports.text['A'] = "A1 V1.2.3";
    sim::SimulatedBox box("ttyRB1", config);
    ASSERT_LT(sim::ReportCycle(config.reports, config.identity, config.parameterPage, 0).size(),
              TLineMessageReader::kReadThreshold);
    TLineMessageReader reader;
    ASSERT_TRUE(reader.Open(box.PortName().c_str()));
    ASSERT_TRUE(reader.StartThread());
    // Three cycles and their pauses have passed once the fourth is sent.
    ASSERT_TRUE(CyclesSent(box, 4));
    bool all = true;
    EXPECT_FALSE(reader.TakeNewMessage(&all));
    EXPECT_FALSE(all);
    EXPECT_GE(box.With([](sim::BoxProtocol& p) { return p.ReportCycles(); }), 3u);
}

} // namespace
