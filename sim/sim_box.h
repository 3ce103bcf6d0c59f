// A simulated ZOR box on the master side of a pseudo-terminal. The host opens
// the slave side as its serial port; the box reads the line speed that the
// host set on the slave and talks only while both speeds agree. Every byte
// takes its time on a virtual line clock: 10 bits a byte at the current speed,
// each direction on its own line, as on a real serial cable.
//
// The box runs its own thread. Configure it before Start or through With();
// everything it recorded can be read at any time.
#pragma once

#include "sim/box_protocol.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

// One byte as the box saw it on the line.
struct LineByte {
    std::uint64_t timeMs = 0; // since the box started
    std::uint8_t byte = 0;
    bool garbled = false; // host and box spoke at different speeds
};

class SimBox {
public:
    // masterFd: the pty master the box talks through; slaveFd: an open
    // descriptor of the slave, used to read the host's line settings (and to
    // keep the master alive while the host has the port closed). Both stay
    // owned by the caller. disappear runs on the box's thread when the box
    // vanishes (Disappear, DisappearAfter): it should close the pty and remove
    // the port's name, so that the host sees the port go away.
    SimBox(int masterFd, int slaveFd, BoxConfig config = {},
           std::function<void()> disappear = nullptr);
    ~SimBox();
    SimBox(const SimBox&) = delete;
    SimBox& operator=(const SimBox&) = delete;

    void Start();
    void Stop();

    // Runs f on the protocol engine under the box's lock (faults, scripts,
    // what it stored).
    template <typename F>
    auto With(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(protocol_);
    }

    // Raw bytes the box sends now at its line speed (noise, prompt storms).
    void Send(const std::string& bytes);
    // The box vanishes now, or after it has received count more bytes.
    void Disappear();
    void DisappearAfter(std::size_t count);
    bool Gone() const;

    // Everything the box received (garbled bytes included) and sent (its
    // report lines only counted, in BytesOut).
    std::vector<LineByte> Received() const;
    std::vector<LineByte> Sent() const;
    std::string ReceivedText() const; // received bytes that were not garbled
    std::uint32_t Baud() const;
    std::uint32_t HostBaud() const; // the speed the host set on its port, 0 if unknown
    // Bytes that crossed the line each way since the start.
    std::uint64_t BytesIn() const;
    std::uint64_t BytesOut() const;

    // Waits until pred(protocol) holds (checked after every event); false
    // after timeoutMs.
    bool WaitFor(const std::function<bool(BoxProtocol&)>& pred, std::uint32_t timeoutMs);

private:
    struct TxByte {
        std::uint8_t byte;
        std::uint64_t notBeforeNs;
        std::uint32_t switchToBaud;
    };

    void Run();
    void Enqueue(const std::vector<Chunk>& chunks, std::uint64_t nowNs);
    void Vanish();
    void Wake();
    std::uint64_t NowNs() const;
    std::uint32_t LineBaud() const; // the host's speed, read from the slave

    const int master_;
    const int slave_;
    std::function<void()> disappear_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    BoxProtocol protocol_;
    std::deque<TxByte> tx_;
    std::vector<LineByte> received_;
    std::vector<LineByte> sent_;
    bool stop_ = false;
    bool vanishNow_ = false;
    bool gone_ = false;
    std::size_t vanishAfter_ = 0; // 0 = never
    std::uint64_t reportBytesOut_ = 0;
    std::uint64_t startNs_ = 0;
    std::thread thread_;
};

} // namespace sim
