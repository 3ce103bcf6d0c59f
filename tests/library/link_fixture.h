// A bootloader link on a pseudo-terminal with a simulated box at its other end.
#pragma once

#include "library/boot_loader.h"
#include "tests/sim/pty_pair.h"
#include "tests/sim/sim_box.h"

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
    void StartBox(sim::BoxConfig config = {}) {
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
        ASSERT_TRUE(link.Open(pty.PortName().c_str()));
        link.FDelay = delayMs;
        ASSERT_TRUE(link.StartThread());
        ASSERT_TRUE(Eventually([&] { return link.FLinkState.load() > lsHandshake; }))
            << "no handshake";
    }
    std::string Response() const { return link.FResponse; }
    template <typename F>
    auto Box(F&& f) {
        return box->With(std::forward<F>(f));
    }
    std::string BoxCommands() {
        return Box([](sim::BoxProtocol& p) { return p.Commands(); });
    }

    void TearDown() override {
        link.Close();
        if (box) {
            box->Stop();
        }
    }

    sim::PtyPair pty;
    std::unique_ptr<sim::SimBox> box;
    TBootLoader link;
};

} // namespace linktest
