#include "library/programming_run.h"

#include "library/bootloader_replies.h"

TProgrammingRun::TProgrammingRun(TBootLoader& link, const TBootloaderFile& file,
                                 TProgrammingListener& listener)
    : FLink(link), FFile(file), FListener(listener) {}

TProgrammingRun::TOutcome TProgrammingRun::WriteBlocks(const TBL_BlockVector& blocks,
                                                       std::uint8_t command) {
    for (const s_BL_Block& block : blocks) {
        FListener.BlockStarted(++FDone, FTotal);
        bool written = false;
        for (int attempt = 0; attempt < kAttempts && !written; ++attempt) {
            // The owner may have been closed while it processed its events;
            // closing it closes the link, and nothing more is written.
            if (!FListener.BeforeAttempt() || !FLink.IsOpen()) {
                return TOutcome::Stopped;
            }
            written = FLink.WriteBlock(command, &block);
        }
        if (!written) {
            return TOutcome::Failed;
        }
    }
    return TOutcome::Written;
}

TProgrammingResult TProgrammingRun::Run() {
    const TBL_BlockVector& firmware = FFile.FirmwareBlocks;
    const TBL_BlockVector& data = FFile.DataBlocks;
    FDone = 0;
    FTotal = firmware.size() + data.size();

    // From here the worker is parked and this thread drives the port.
    FLink.Suspend();
    TOutcome outcome = FTotal == 0 ? TOutcome::Failed : TOutcome::Written;
    if (outcome == TOutcome::Written && !firmware.empty()) {
        outcome = WriteBlocks(firmware, 'L');
    }
    if (outcome == TOutcome::Written && !data.empty()) {
        if (!firmware.empty()) {
            // The box goes from its firmware to its data; the replies are
            // not looked at.
            FLink.Resume();
            FLink.Command('X');
            FLink.Command('A');
            FLink.Suspend();
        }
        outcome = WriteBlocks(data, 'N');
    }

    TProgrammingResult result;
    if (outcome == TOutcome::Written) {
        result.success = true;
        FLink.Resume();
        FLink.Finish(); // the box leaves its bootloader; the result is not used
    } else {
        result.stopped = outcome == TOutcome::Stopped;
        result.boxRefused = DeviceErrorText(FLink.FResponse, &result.errorText);
        FLink.Resume();
    }
    FLink.Close();
    FListener.Finished(result);
    return result;
}
