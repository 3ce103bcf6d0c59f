// TProgrammingRun: writes a bootloader file into a connected box through
// the link, without any window: every firmware block with 'L', then, when
// both sections are there, 'X' and 'A' through the worker, then every data
// block with 'N'. Each block gets up to three attempts; the first block
// that fails them all ends the run. After success the box leaves its
// bootloader (Finish); in every case the link is closed at the end, so the
// box must be connected again for another run.
//
//   TProgrammingRun run(link, file, listener); // link: connected, lsReady
//   TProgrammingResult result = run.Run();     // listener.Finished has it too
#pragma once

#include "library/boot_loader.h"
#include "library/bootloader_file.h"
#include "library/programming_listener.h"

class TProgrammingRun {
public:
    static constexpr int kAttempts = 3;

    // The link must be connected: opened, its worker running and ready
    // (lsReady) after a completed command or handshake. All three must
    // outlive the run.
    TProgrammingRun(TBootLoader& link, const TBootloaderFile& file, TProgrammingListener& listener);

    // Runs to the end on the calling thread and returns the result that it
    // has given the listener.
    TProgrammingResult Run();

private:
    enum class TOutcome { Written, Failed, Stopped };

    // Writes blocks with command, counting them on from FDone; stops at the
    // first block that fails all its attempts or when the run must stop.
    TOutcome WriteBlocks(const TBL_BlockVector& blocks, std::uint8_t command);

    TBootLoader& FLink;
    const TBootloaderFile& FFile;
    TProgrammingListener& FListener;
    std::size_t FDone = 0;  // blocks begun so far
    std::size_t FTotal = 0; // firmware and data blocks together
};
