// Waking the bootloader, the handshake, the keep-alive and stopping the worker,
// against the simulated box on a pseudo-terminal.
#include "tests/library/link_fixture.h"

#include <algorithm>
#include <future>

namespace {

using linktest::Eventually;
using linktest::LinkTest;
using sim::Reply;

const std::string kWakeUp = std::string(10, '\xFF') + "bqnhtexkcrdwaoluyfgm";

// Time of the n-th (0-based) byte c in a line log, or -1.
long TimeOf(const std::vector<sim::LineByte>& log, char c, int n = 0) {
    for (const sim::LineByte& b : log) {
        if (!b.garbled && b.byte == static_cast<std::uint8_t>(c) && n-- == 0) {
            return static_cast<long>(b.timeMs);
        }
    }
    return -1;
}

int CountBefore(const std::vector<sim::LineByte>& log, char c, long beforeMs) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const sim::LineByte& b) {
        return b.byte == static_cast<std::uint8_t>(c) && static_cast<long>(b.timeMs) < beforeMs;
    }));
}

TEST_F(LinkTest, WithoutDelayTheFirstPromptIsAnswered) {
    sim::BoxConfig config;
    config.promptIntervalMs = 1000; // a second prompt would come much later
    StartBox(config);
    Connect(0);
    EXPECT_EQ(link.FLinkState.load(), lsReady);
    const long answered = TimeOf(box->Received(), 'A');
    ASSERT_GE(answered, 0);
    EXPECT_EQ(CountBefore(box->Sent(), '>', answered), 1);
    // The host wrote the wake-up sequence from its start.
    EXPECT_EQ(box->ReceivedText().substr(0, kWakeUp.size()), kWakeUp);
}

TEST_F(LinkTest, WithDelayPromptsArePurgedUntilTheDelayHasRunOut) {
    sim::BoxConfig config;
    config.promptIntervalMs = 20;
    StartBox(config);
    Connect(500);
    const auto sent = box->Sent();
    const long firstPrompt = TimeOf(sent, '>');
    const long answered = TimeOf(box->Received(), 'A');
    ASSERT_GE(firstPrompt, 0);
    ASSERT_GE(answered, 0);
    EXPECT_GE(answered - firstPrompt, 500);
    EXPECT_GT(CountBefore(sent, '>', answered), 5);
    // Only the handshake's 'A' (a prompt that crossed it on the line gets another).
    EXPECT_EQ(BoxCommands().find_first_not_of('A'), std::string::npos);
}

TEST_F(LinkTest, FailedHandshakeWakesTheBoxAgainFromTheStartOfTheSequence) {
    sim::BoxConfig config = SlowPrompts();
    config.ignoreHandshakes = 1; // the first 'A' gets no 'R': the box falls asleep
    StartBox(config);
    Connect(0);
    EXPECT_EQ(BoxCommands(), "AA");
    const auto received = box->Received();
    const long firstA = TimeOf(received, 'A', 0);
    const long secondA = TimeOf(received, 'A', 1);
    EXPECT_GE(secondA - firstA, 3000);
    // After the unanswered 'A' the host wrote nothing until the 3000 ms ran
    // out, then the sequence from its first byte.
    std::string after;
    bool seen = false;
    for (const sim::LineByte& b : received) {
        if (seen) {
            after += static_cast<char>(b.byte);
        }
        seen = seen || b.byte == 'A';
    }
    EXPECT_EQ(after.substr(0, kWakeUp.size()), kWakeUp);
    const long resumed = static_cast<long>(
        std::find_if(received.begin(), received.end(), [&](const sim::LineByte& b) {
            return static_cast<long>(b.timeMs) > firstA;
        })->timeMs);
    EXPECT_GE(resumed - firstA, 2900);
}

TEST_F(LinkTest, ErrorDuringTheHandshakeIsAnsweredWithKeepAlive) {
    sim::BoxConfig config = SlowPrompts();
    config.refuseHandshakes = 1; // "E busy" to the first 'A'; the box wants 'z'
    StartBox(config);
    Connect(0);
    const std::string text = box->ReceivedText();
    const std::size_t firstA = text.find('A');
    ASSERT_NE(firstA, std::string::npos);
    EXPECT_EQ(text.substr(firstA), "AzA");
    EXPECT_EQ(BoxCommands(), "AA");
}

TEST_F(LinkTest, IdleLinkSendsKeepAliveEvery3000Ms) {
    Connect(0);
    const long ready = static_cast<long>(box->Received().back().timeMs);
    ASSERT_TRUE(box->WaitFor([](sim::BoxProtocol& p) { return p.KeepAlives() >= 2; }, 15000));
    const auto received = box->Received();
    const long z1 = TimeOf(received, 'z', 0);
    const long z2 = TimeOf(received, 'z', 1);
    EXPECT_GE(z1 - ready, 2900);
    EXPECT_GE(z2 - z1, 2900);
    // The '>' the box sends after each 'z' is dropped; commands still work.
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(Response(), "R\n");
}

TEST_F(LinkTest, SilentBoxKeepsTheWorkerWakingUntilClosed) {
    // No box on the line: nobody answers.
    ASSERT_TRUE(link.Open(pty.PortName().c_str()));
    ASSERT_TRUE(link.StartThread());
    ASSERT_TRUE(Eventually([&] { return link.FLinkState.load() == lsWaking; }));
    // Wake-up letters that go out after what was sent so far has been taken
    // show that the worker has gone on with its passes since.
    for (int round = 0; round < 2; ++round) {
        pty.ReadAvailable();
        ASSERT_TRUE(Eventually([&] { return !pty.ReadAvailable().empty(); }))
            << "the worker stopped sending";
    }
    EXPECT_EQ(link.FLinkState.load(), lsWaking);
    link.Close();
    EXPECT_EQ(link.FLinkState.load(), lsWaking); // kept after Close
}

TEST_F(LinkTest, ClosingAParkedLinkEndsTheWorker) {
    Connect(0);
    link.Suspend();
    EXPECT_EQ(link.FLinkState.load(), lsBusy);
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.FStop.load(), 1);
    EXPECT_EQ(link.PortName(), "");
    // The link can be opened again and the box woken anew; the park is
    // over: a command goes through the new worker.
    Connect(0);
    EXPECT_EQ(link.PortName(), pty.PortName());
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(NewCommands(), "X");
}

TEST_F(LinkTest, ClosingAnIdleLinkEndsTheWorkerAndSecondStartChangesNothing) {
    Connect(0);
    EXPECT_TRUE(link.StartThread()); // a worker runs: nothing happens
    EXPECT_EQ(link.FLinkState.load(), lsReady);
    link.Close();
    EXPECT_EQ(link.FLinkState.load(), lsReady);
    EXPECT_FALSE(link.Command('X')); // no worker: fails instead of waiting for ever
    link.Close();                    // a second Close does nothing
}

// A command given while no connected worker can take it fails at once
// instead of waiting for a reply that can never come.
TEST_F(LinkTest, CommandWithoutAConnectedWorkerFailsAtOnce) {
    const auto commandEnds = [this] {
        auto done = std::async(std::launch::async, [this] { return link.Command('X'); });
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            link.Close(); // ends the worker, and with it the wait
            ADD_FAILURE() << "the command did not end";
        }
        return done.get();
    };
    // Still waking a box that does not answer.
    ASSERT_TRUE(link.Open(pty.PortName().c_str()));
    ASSERT_TRUE(link.StartThread());
    ASSERT_TRUE(Eventually([&] { return link.FLinkState.load() == lsWaking; }));
    EXPECT_FALSE(commandEnds());
    EXPECT_EQ(Response(), "");
    link.Close();

    // Connected, but parked.
    Connect(0);
    link.Suspend();
    EXPECT_FALSE(commandEnds());
    EXPECT_EQ(NewCommands(), ""); // nothing reached the box
    link.Resume();
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(NewCommands(), "X");
}

TEST_F(LinkTest, OpenFailsForAPortThatDoesNotExist) {
    EXPECT_FALSE(link.Open("ttyNONE9"));
    EXPECT_FALSE(link.Open("ttyUSB0123456")); // longer than 10 characters
}

// An adapter that goes up to 115200 baud: 230400 is never offered to the
// box, 115200 and 57600 are.
TEST_F(LinkTest, SpeedsAboveTheAdaptersLimitAreNotSupported) {
    platform::SetMaxSerialSpeedForTests(115200);
    Connect(0);
    platform::SetMaxSerialSpeedForTests(0);
    EXPECT_EQ(link.GetBaud(), 9600u);
    Box([](sim::BoxProtocol& p) {
        p.Script('U', Reply::Error(" speed"));
        p.Script('U', Reply::Error(" speed"));
        return 0;
    });
    EXPECT_TRUE(link.SetSpeed(0xFFFFFFFFu));
    EXPECT_EQ(NewCommands(), "UUTR");
    EXPECT_EQ(link.GetBaud(), 57600u);
    EXPECT_EQ(box->Baud(), 57600u);
}

} // namespace
