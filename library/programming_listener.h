// What a programming run tells whoever owns it, and what it asks: progress
// block by block, the owner's chance to process its pending events before
// every attempt at a block (and to say that the run must stop), and the
// result. The wizard's window is one listener (bar, labels, colours, exit
// code), a test another. Every call comes on the thread that runs the run.
#pragma once

#include <cstddef>
#include <string>

// How a programming run ended.
struct TProgrammingResult {
    // Every block was accepted.
    bool success = false;
    // After a failure: the box's last reply was a refusal ("E..."), and
    // errorText holds the rest of it up to its first control character
    // (possibly empty). False when the box gave no such reply (silence, a
    // port that went away, a stop).
    bool boxRefused = false;
    std::string errorText;
    // After a failure: the run stopped because its owner asked for it or
    // the link was closed meanwhile, not because a block failed.
    bool stopped = false;
};

class TProgrammingListener {
public:
    virtual ~TProgrammingListener() = default;

    // Block number index (1 for the first) of count blocks in all is to be
    // written now; count is the firmware and the data blocks together.
    virtual void BlockStarted(std::size_t index, std::size_t count) = 0;

    // Before every attempt at a block: the owner processes its pending
    // events (a window repaints, can be moved or closed). False when the run
    // must stop; the run also stops when the link has been closed meanwhile.
    virtual bool BeforeAttempt() = 0;

    // The run has ended and the link is closed.
    virtual void Finished(const TProgrammingResult& result) = 0;
};
