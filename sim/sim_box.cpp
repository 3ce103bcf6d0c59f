#include "sim/sim_box.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

std::uint64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

// One byte on the line: start bit, 8 data bits, stop bit.
std::uint64_t ByteNs(std::uint32_t baud) {
    return baud == 0 ? 0 : 10'000'000'000ull / baud;
}

std::uint32_t BaudOf(speed_t s) {
    switch (s) {
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    default:
        return 0;
    }
}

// What a byte sent at the wrong speed looks like at the other end.
std::uint8_t Garble(std::uint8_t b) {
    return static_cast<std::uint8_t>(0x80u | (b ^ 0x55u));
}

} // namespace

SimBox::SimBox(int masterFd, int slaveFd, BoxConfig config, std::function<void()> disappear)
    : master_(masterFd), slave_(slaveFd), disappear_(std::move(disappear)),
      protocol_(std::move(config)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

SimBox::~SimBox() {
    Stop();
    if (wakeRead_ >= 0) {
        close(wakeRead_);
        close(wakeWrite_);
    }
}

std::uint64_t SimBox::NowNs() const {
    return MonotonicNs();
}

void SimBox::Start() {
    if (thread_.joinable()) {
        return;
    }
    startNs_ = NowNs();
    const int flags = fcntl(master_, F_GETFL);
    if (flags >= 0) {
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    }
    thread_ = std::thread([this] { Run(); });
}

void SimBox::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    Wake();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SimBox::Wake() {
    if (wakeWrite_ >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = write(wakeWrite_, &c, 1);
    }
}

void SimBox::Send(const std::string& bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Enqueue({Chunk{bytes, 0}}, NowNs());
    }
    Wake();
}

void SimBox::Disappear() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        vanishNow_ = true;
    }
    Wake();
}

void SimBox::DisappearAfter(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    vanishAfter_ = received_.size() + std::max<std::size_t>(count, 1);
}

bool SimBox::Gone() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gone_;
}

std::vector<LineByte> SimBox::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<LineByte> SimBox::Sent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
}

std::string SimBox::ReceivedText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (const LineByte& b : received_) {
        if (!b.garbled) {
            text += static_cast<char>(b.byte);
        }
    }
    return text;
}

std::uint32_t SimBox::Baud() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return protocol_.Baud();
}

std::uint32_t SimBox::HostBaud() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gone_ ? 0 : LineBaud();
}

std::uint32_t SimBox::LineBaud() const {
    termios t{};
    if (tcgetattr(slave_, &t) != 0) {
        return 0;
    }
    return BaudOf(cfgetospeed(&t));
}

std::uint64_t SimBox::BytesIn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
}

std::uint64_t SimBox::BytesOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_.size() + reportBytesOut_;
}

bool SimBox::WaitFor(const std::function<bool(BoxProtocol&)>& pred, std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return pred(protocol_); });
}

// Called with the lock held.
// eventNs: when the cause arrived, on the line clock. Replies are timed from
// it rather than from when this thread got round to it, so that the box's
// own scheduling delays do not add up on the line.
void SimBox::Enqueue(const std::vector<Chunk>& chunks, std::uint64_t eventNs) {
    for (const Chunk& chunk : chunks) {
        const std::uint64_t notBefore = eventNs + chunk.delayMs * 1'000'000ull;
        for (std::size_t i = 0; i < chunk.bytes.size(); ++i) {
            const bool last = i + 1 == chunk.bytes.size();
            tx_.push_back(TxByte{static_cast<std::uint8_t>(chunk.bytes[i]), notBefore,
                                 last ? chunk.switchToBaud : 0});
        }
    }
}

// Called on the box's thread with the lock held.
void SimBox::Vanish() {
    gone_ = true;
    tx_.clear();
    if (disappear_) {
        disappear_();
    }
    changed_.notify_all();
}

void SimBox::Run() {
    // Fine timer slack: bytes at 230400 baud are 43 us apart.
    prctl(PR_SET_TIMERSLACK, 1000ul, 0, 0, 0);
    std::uint64_t rxFreeNs = 0; // when the host's line is free for the next byte
    std::uint64_t txFreeNs = 0; // when the box's line is free
    std::uint64_t txDueNs = 0;  // when the front byte of tx_ has left the line (0: not begun)
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_ && !gone_) {
        const std::uint64_t now = NowNs();
        const std::uint64_t nowMs = (now - startNs_) / 1'000'000ull;
        if (vanishNow_ || protocol_.VanishDue()) {
            Vanish();
            break;
        }
        // Bytes the host wrote: they arrive one after the other at the
        // host's speed. The box takes each at once, but stamps it with its
        // arrival on the line clock and answers from there, so that nothing
        // it sends leaves before its time.
        const std::uint32_t hostBaud = LineBaud();
        bool changed = false;
        std::uint8_t buf[512];
        ssize_t n;
        while (!vanishNow_ && (n = read(master_, buf, sizeof buf)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                rxFreeNs = std::max(now, rxFreeNs) + ByteNs(hostBaud ? hostBaud : 9600);
                const bool garbled = hostBaud != protocol_.ReceiveBaud();
                received_.push_back(
                    LineByte{(rxFreeNs - startNs_) / 1'000'000ull, buf[i], garbled});
                changed = true;
                if (!garbled) {
                    const bool reporting = protocol_.State() == BoxState::Reporting;
                    std::vector<Chunk> answer =
                        protocol_.OnByte(buf[i], (rxFreeNs - startNs_) / 1'000'000ull);
                    if (reporting && protocol_.State() != BoxState::Reporting) {
                        // Woken into its bootloader, as when switched on
                        // anew: the firmware's lines stop where they are.
                        tx_.clear();
                        txDueNs = 0;
                    }
                    Enqueue(answer, rxFreeNs);
                }
                if (vanishAfter_ != 0 && received_.size() >= vanishAfter_) {
                    vanishNow_ = true;
                    break;
                }
            }
        }
        if (vanishNow_) {
            continue;
        }
        if (protocol_.NextEventMs() <= nowMs) {
            Enqueue(protocol_.OnTimer(nowMs), now);
        }
        // The box's line: one byte at a time at the box's speed.
        while (!tx_.empty()) {
            TxByte& front = tx_.front();
            if (txDueNs == 0) {
                // Late by the clock? Then the byte goes at once: the line
                // clock, not this thread's wake-ups, says when it left.
                txDueNs = std::max(txFreeNs, front.notBeforeNs) + ByteNs(protocol_.Baud());
            }
            if (txDueNs > now) {
                break;
            }
            const std::uint8_t out =
                LineBaud() == protocol_.Baud() ? front.byte : Garble(front.byte);
            const ssize_t w = write(master_, &out, 1);
            const bool lost = w != 1 && protocol_.State() == BoxState::Reporting;
            if (w != 1 && !lost) {
                break; // the host's input is full: try again shortly
            }
            // Reports go out whether or not anyone listens: what the host's
            // full input cannot take is lost, as on a real line.
            // Report bytes are only counted: a box may report for hours.
            if (protocol_.State() == BoxState::Reporting) {
                reportBytesOut_ += lost ? 0 : 1;
            } else {
                sent_.push_back(
                    LineByte{(txDueNs - startNs_) / 1'000'000ull, out, out != front.byte});
            }
            changed = true;
            txFreeNs = txDueNs;
            txDueNs = 0;
            if (front.switchToBaud != 0) {
                protocol_.SetBaud(front.switchToBaud);
            }
            tx_.pop_front();
        }
        if (changed) {
            changed_.notify_all();
        }
        // Sleep until the next thing to do.
        std::uint64_t next = now + 50'000'000ull;
        if (!tx_.empty()) {
            next = std::min<std::uint64_t>(next, txDueNs != 0 ? txDueNs : now + 1'000'000ull);
        }
        const std::uint64_t event = protocol_.NextEventMs();
        if (event != BoxProtocol::kNoEvent) {
            next = std::min<std::uint64_t>(next, startNs_ + event * 1'000'000ull);
        }
        const std::uint64_t waitNs = next > now ? next - now : 0;
        lock.unlock();
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const timespec ts{static_cast<time_t>(waitNs / 1'000'000'000ull),
                          static_cast<long>(waitNs % 1'000'000'000ull)};
        ppoll(fds, wakeRead_ >= 0 ? 2 : 1, &ts, nullptr);
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // The host closed its side while the box keeps none open:
            // nothing to read until it opens again.
            const timespec pause{0, 1'000'000};
            nanosleep(&pause, nullptr);
        }
        lock.lock();
    }
}

} // namespace sim
