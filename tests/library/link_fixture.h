// A bootloader link on a pseudo-terminal with a simulated box at its other end.
#pragma once

#include "library/boot_loader.h"
#include "library/box_connection.h"
#include "platform/serial.h"
#include "sim/pty_pair.h"
#include "sim/sim_box.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace linktest {

// Waits up to ms for cond; generous time-outs only.
template <typename F>
bool Eventually(F cond, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class LinkTest : public ::testing::Test {
protected:
    // Prompts come slowly enough that the host answers each before the next
    // (tests that want more set their own interval).
    static sim::BoxConfig SlowPrompts() {
        sim::BoxConfig config;
        config.promptIntervalMs = 400;
        return config;
    }
    void StartBox(sim::BoxConfig config = SlowPrompts()) {
        box = std::make_unique<sim::SimBox>(pty.Master(), pty.Slave(), std::move(config), [this] {
            pty.CloseMaster();
            pty.RemoveLink();
        });
        box->Start();
    }
    // Opens the link, starts the worker and waits for the handshake.
    void Connect(std::uint32_t delayMs = 0) {
        if (!box) {
            StartBox();
        }
        ASSERT_EQ(connection.Start(pty.PortName(), delayMs).failure, TConnectFailure::None);
        ASSERT_TRUE(connection.AwaitAnswer(std::chrono::seconds(10))) << "no handshake";
        connected_ = BoxCommands().size();
    }
    std::string Response() const { return link.FResponse; }
    // Waits until the box has sent `sent` bytes in all and the host's input
    // has stayed empty for a while: the worker has dropped (or a command has
    // purged) what came unasked, so that it cannot lead the next reply.
    void AwaitInputDropped(std::uint64_t sent) {
        ASSERT_TRUE(Eventually([&] { return box->BytesOut() >= sent; })) << "box did not send";
        auto emptySince = std::chrono::steady_clock::now();
        ASSERT_TRUE(Eventually([&] {
            // The fixture's own descriptor of the port sees the same queue.
            platform::SerialQueues queues;
            platform::GetSerialQueues(pty.Slave(), queues);
            const auto now = std::chrono::steady_clock::now();
            if (queues.input != 0) {
                emptySince = now;
            }
            return now - emptySince >= std::chrono::milliseconds(50);
        })) << "input not dropped";
    }
    template <typename F>
    auto Box(F&& f) {
        return box->With(std::forward<F>(f));
    }
    std::string BoxCommands() {
        return Box([](sim::BoxProtocol& p) { return p.Commands(); });
    }
    // The commands the box took since the link became ready.
    std::string NewCommands() { return BoxCommands().substr(connected_); }

    void TearDown() override {
        link.Close();
        if (box) {
            box->Stop();
        }
    }

    sim::PtyPair pty;
    std::unique_ptr<sim::SimBox> box;
    TBoxConnection connection;
    TBootLoader& link = connection.Link();
    std::size_t connected_ = 0;
};

} // namespace linktest
