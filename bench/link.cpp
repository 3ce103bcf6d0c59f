// Writes 256 blocks through the bootloader link to the simulated box at
// 115200 and 230400 baud and prints, per speed: the elapsed time, the time
// the protocol's bytes need on the wire (every byte each way, 10 bits a
// byte), their ratio, and the host's CPU time as a share of the elapsed time.
//
// The box runs in a child process, so that the CPU time measured is the
// host's alone. Run: build/bench/link [blocks]
#include "bench/box_process.h"
#include "library/blocks.h"
#include "library/boot_loader.h"
#include "library/box_connection.h"
#include "sim/pty_pair.h"
#include "sim/sim_box.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::CpuSeconds;

std::vector<s_BL_Block> MakeBlocks(int count) {
    std::vector<s_BL_Block> blocks(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        s_BL_Block& b = blocks[static_cast<std::size_t>(i)];
        b.page = static_cast<std::uint16_t>(0x100 + i);
        b.sequence = static_cast<std::uint16_t>(i + 1);
        for (std::size_t k = 0; k < kPageSize; ++k) {
            b.data[k] = static_cast<std::uint8_t>(i * 31 + k * 7);
        }
        FinishBlock(b);
    }
    return blocks;
}

bool RunAt(std::uint32_t baud, int count) {
    sim::DeviceFolder folder;
    bench::BoxProcess box(folder, "ttyBENCH");
    bool ok = false;
    {
        TBoxConnection connection;
        TBootLoader& link = connection.Link();
        const auto blocks = MakeBlocks(count);
        if (connection.Start(box.Port(), 0).failure == TConnectFailure::None &&
            connection.AwaitAnswer(std::chrono::seconds(20)) && connection.ReadBox(baud) &&
            link.GetBaud() == baud) {
            link.Suspend();
            std::uint64_t wireBytes = 0;
            const double cpu0 = CpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            ok = true;
            for (const s_BL_Block& block : blocks) {
                if (!link.WriteBlock('L', &block)) {
                    ok = false;
                    break;
                }
                // 'J', 528 hexadecimal characters, 'L'; two replies "R\n".
                wireBytes += 1 + 2 * kBlockSize + 1 + 2 + std::strlen(link.FResponse);
            }
            const auto t1 = std::chrono::steady_clock::now();
            const double cpu = CpuSeconds() - cpu0;
            link.Resume();
            const double elapsed = std::chrono::duration<double>(t1 - t0).count();
            const double wire = static_cast<double>(wireBytes) * 10.0 / baud;
            if (ok) {
                std::printf("%6u baud: %d blocks, elapsed %.3f s, wire %.3f s, ratio %.3f, "
                            "host CPU %.2f %% of elapsed\n",
                            baud, count, elapsed, wire, elapsed / wire, 100.0 * cpu / elapsed);
            } else {
                std::printf("%6u baud: a block write failed\n", baud);
            }
        } else {
            std::printf("%6u baud: no connection at this speed\n", baud);
        }
        connection.FinishAndClose();
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 256;
    if (count <= 0) {
        std::fprintf(stderr, "usage: link [blocks]\n");
        return 2;
    }
    bool ok = RunAt(115200, count);
    ok = RunAt(230400, count) && ok;
    return ok ? 0 : 1;
}
