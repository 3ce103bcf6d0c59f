// Connecting to a simulated box through the real port code: the port tried
// and opened, the worker waking the box, the answer, the speed switch up to
// the limit, the three queries, and the end of a connection.
#include "library/box_connection.h"
#include "platform/serial.h"
#include "sim/simulated_box.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using sim::SimulatedBox;

constexpr auto kAnswerLimit = 20s; // generous: shared machine, sanitizers

// Whether the port can be had for exclusive use (nothing holds it).
bool PortFree(const std::string& port) {
    const int fd = platform::OpenSerialPort(port);
    platform::CloseSerialPort(fd);
    return fd >= 0;
}

// Writes one byte to the box's port and waits until the box has it: what
// was sent to the port before has reached the box by then.
bool BoxGetsAByteAfterwards(SimulatedBox& box) {
    const std::size_t before = box.Box().Received().size();
    const int fd = platform::OpenSerialPort(box.PortName());
    if (fd < 0) {
        return false;
    }
    const char marker = '#';
    const bool written = platform::WriteSerial(fd, &marker, 1, 1000) == 1;
    const auto end = std::chrono::steady_clock::now() + kAnswerLimit;
    bool arrived = false;
    while (written && !arrived && std::chrono::steady_clock::now() < end) {
        arrived = box.Box().Received().size() > before;
        if (!arrived) {
            std::this_thread::sleep_for(1ms);
        }
    }
    platform::CloseSerialPort(fd);
    return arrived;
}

TEST(BoxConnection, StartReportsWhyAPortCannotBeUsedAndLeavesItAlone) {
    SimulatedBox box("ttyUSB0");
    const int held = platform::OpenSerialPort(box.PortName());
    ASSERT_GE(held, 0);
    struct Row {
        const char* name;
        std::string port;
        int systemError;
    };
    const Row rows[] = {
        {"held by another program", box.PortName(), EACCES},
        {"missing", "ttyGONE", ENOENT},
        {"not a port name", "../ttyUSB0", EINVAL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBoxConnection connection;
        const TConnectResult result = connection.Start(row.port, 0);
        EXPECT_EQ(result.failure, TConnectFailure::PortUnavailable);
        EXPECT_EQ(result.systemError, row.systemError);
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_EQ(connection.LinkState(), lsIdle);
        EXPECT_EQ(connection.PortName(), "");
    }
    platform::CloseSerialPort(held);
    EXPECT_TRUE(box.Box().Received().empty()) << "a byte reached the box";
}

TEST(BoxConnection, StartReturnsOnceTheWorkerWakesTheBoxWhichAnswersWhenSwitchedOn) {
    sim::BoxConfig config;
    config.ignoreHandshakes = 1; // the box is switched on a while later
    SimulatedBox box("ttyUSB0", config);
    TBoxConnection connection;
    const TConnectResult result = connection.Start(box.PortName(), 0);
    ASSERT_EQ(result.failure, TConnectFailure::None);
    EXPECT_NE(connection.LinkState(), lsIdle) << "Start returned before the worker began";
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.PortName(), box.PortName());
    EXPECT_FALSE(PortFree(box.PortName())) << "the link does not hold the port";

    ASSERT_TRUE(connection.AwaitAnswer(kAnswerLimit));
    EXPECT_TRUE(connection.Answered());
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.LinkState(), lsReady);
}

TEST(BoxConnection, TheDelayBeforeTheAnswerReachesTheLink) {
    SimulatedBox box("ttyUSB0");
    for (const std::uint32_t delay : {0u, 250u}) {
        SCOPED_TRACE(delay);
        TBoxConnection connection;
        ASSERT_EQ(connection.Start(box.PortName(), delay).failure, TConnectFailure::None);
        EXPECT_EQ(connection.Link().FDelay, delay);
        connection.Close();
    }
}

TEST(BoxConnection, ABoxThatNeverAnswersIsWaitedForUntilClosed) {
    sim::BoxConfig config;
    config.ignoreHandshakes = 1000000;
    SimulatedBox box("ttyUSB0", config);
    TBoxConnection connection;
    ASSERT_EQ(connection.Start(box.PortName(), 0).failure, TConnectFailure::None);
    EXPECT_FALSE(connection.AwaitAnswer(500ms));
    EXPECT_FALSE(connection.Answered());
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(box.Box().Received().empty()) << "the box heard no wake-up";

    connection.FinishAndClose(); // nothing to finish: only closed
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_TRUE(PortFree(box.PortName()));
    EXPECT_EQ(box.Commands().find('X'), std::string::npos) << box.Commands();
    // A closed link has no answer to wait for.
    EXPECT_FALSE(connection.AwaitAnswer(kAnswerLimit));
}

TEST(BoxConnection, ReadBoxSwitchesUpToTheLimitThenReadsTheThreeRecords) {
    struct Row {
        std::uint32_t maxBaud;
        std::uint32_t expected;
    };
    // 0 and limits below 9600 allow no faster speed: the line stays at 9600.
    const Row rows[] = {
        {0xFFFFFFFFu, 230400}, {115200, 115200}, {100000, 57600}, {9600, 9600}, {0, 9600}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maxBaud);
        sim::BoxConfig config;
        config.identity.bootloader = "RTBL V2.0.1.17";
        config.identity.deviceInfo = "R M12 H3 F1 V2 D0 C1 I0 Nffffffff T7";
        config.identity.firmwareName = "RROAD";
        config.identity.firmwareInfo = "R A1 F2 V1.a.3 B4 D5";
        SimulatedBox box("ttyUSB0", config);
        TBoxConnection connection;
        ASSERT_EQ(connection.Start(box.PortName(), 0).failure, TConnectFailure::None);
        ASSERT_TRUE(connection.AwaitAnswer(kAnswerLimit));
        ASSERT_TRUE(connection.ReadBox(row.maxBaud));
        EXPECT_EQ(box.Box().Baud(), row.expected);
        EXPECT_EQ(connection.Link().GetBaud(), row.expected);

        const TBoxIdentity& id = connection.Identity();
        EXPECT_EQ(id.bootloader, (TBootloaderVersion{{2, 0, 1, 17}}));
        EXPECT_EQ(id.device.M, 0x12u);
        EXPECT_EQ(id.device.N, 0xFFFFFFFFu);
        EXPECT_STREQ(id.firmware.name, "ROAD");
        EXPECT_EQ(id.firmware.V2, 10u);
        EXPECT_EQ(id.firmware.D, 5u);
        // The speed first, then each query until two answers agree.
        const std::string asked = box.Commands();
        const std::size_t b = asked.find('B');
        ASSERT_NE(b, std::string::npos) << asked;
        EXPECT_EQ(asked.substr(0, b).find_first_of("CDE"), std::string::npos) << asked;
        EXPECT_LT(b, asked.find('C')) << asked;
        EXPECT_LT(asked.find('C'), asked.find('D')) << asked;
        EXPECT_LT(asked.find('D'), asked.find('E')) << asked;
        EXPECT_TRUE(connection.Connected()) << "reading ends the connection";
    }
}

TEST(BoxConnection, ReadBoxStopsAtTheFirstQueryThatFails) {
    struct Row {
        char refused;
        std::string notAsked; // commands that must not follow the failure
    };
    const Row rows[] = {{'B', "CDE"}, {'C', "DE"}, {'E', ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refused);
        SimulatedBox box("ttyUSB0");
        box.With([&](sim::BoxProtocol& p) { p.Override(row.refused, sim::Reply::Error("nope")); });
        TBoxConnection connection;
        ASSERT_EQ(connection.Start(box.PortName(), 0).failure, TConnectFailure::None);
        ASSERT_TRUE(connection.AwaitAnswer(kAnswerLimit));
        EXPECT_FALSE(connection.ReadBox(0xFFFFFFFFu));
        const std::string asked = box.Commands();
        ASSERT_NE(asked.find(row.refused), std::string::npos) << asked;
        if (!row.notAsked.empty()) {
            EXPECT_EQ(asked.find_first_of(row.notAsked, asked.find(row.refused)), std::string::npos)
                << asked;
        }
        // The link stays up: the owner decides whether to close it.
        EXPECT_TRUE(connection.Connected());
    }
}

TEST(BoxConnection, FinishAndCloseLetsAConnectedBoxLeaveItsBootloaderOnce) {
    struct Row {
        const char* name;
        bool parked; // a run holds the worker at its park point
    };
    for (const Row& row : {Row{"idle", false}, Row{"during a run", true}}) {
        SCOPED_TRACE(row.name);
        SimulatedBox box("ttyUSB0");
        TBoxConnection connection;
        ASSERT_EQ(connection.Start(box.PortName(), 0).failure, TConnectFailure::None);
        ASSERT_TRUE(connection.AwaitAnswer(kAnswerLimit));
        if (row.parked) {
            connection.Link().Suspend();
        }
        const std::size_t before = box.Commands().size();
        connection.FinishAndClose();
        EXPECT_EQ(box.Commands().substr(before), "XZY");
        EXPECT_EQ(box.With([](sim::BoxProtocol& p) { return p.State(); }), sim::BoxState::Left);
        EXPECT_FALSE(connection.Connected());
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_TRUE(PortFree(box.PortName()));
        // Nothing more is sent by a second end: a byte written to the port
        // after it reaches the box behind anything the end sent.
        connection.FinishAndClose();
        ASSERT_TRUE(BoxGetsAByteAfterwards(box));
        EXPECT_EQ(box.Commands().substr(before), "XZY");
    }
}

TEST(BoxConnection, CloseSendsNothingAndAConnectionCanStartAgain) {
    SimulatedBox box("ttyUSB0");
    TBoxConnection connection;
    ASSERT_EQ(connection.Start(box.PortName(), 0).failure, TConnectFailure::None);
    ASSERT_TRUE(connection.AwaitAnswer(kAnswerLimit));
    const std::size_t before = box.Commands().size();
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(PortFree(box.PortName()));
    EXPECT_EQ(box.Commands().substr(before), "");

    // The box keeps its bootloader; the next connection wakes it again.
    ASSERT_EQ(connection.Start(box.PortName(), 0).failure, TConnectFailure::None);
    ASSERT_TRUE(connection.AwaitAnswer(kAnswerLimit));
    EXPECT_TRUE(connection.ReadBox(115200));
    EXPECT_TRUE(connection.Identity().bootloader.IsValid());
}

} // namespace
