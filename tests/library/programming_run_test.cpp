// The programming run against the simulated box on a pseudo-terminal: what
// goes over the wire, in which order, what the box stored, and what the run
// tells its listener.
#include "library/programming_run.h"
#include "tests/library/link_fixture.h"
#include "tools/bootloader_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <sys/ioctl.h>
#include <utility>
#include <vector>

namespace {

using linktest::Eventually;
using linktest::LinkTest;
using sim::Reply;

using Steps = std::vector<std::pair<std::size_t, std::size_t>>;

// Records every call; BeforeAttempt answers through `before` (given the
// number of the attempt, counted over the whole run from 1) when it is set.
struct Recorder : TProgrammingListener {
    // Gets one (index, count) pair per BlockStarted call, in call order, so a test can compare it
    // with Progress(n). A block that is retried adds no second pair.
    Steps blocks;
    // Counts BeforeAttempt calls over the whole run, retries included. For example, three blocks
    // with the first refused twice give 3 + 1 + 1 = 5.
    int attempts = 0;
    // Gets the attempt number (1 for the first). In the stop test, returning false from it makes
    // the run end with stopped set.
    std::function<bool(int)> before;
    // RunFile expects exactly one Finished call per run, whatever the outcome.
    int finishedCalls = 0;
    TProgrammingResult result;

    void BlockStarted(std::size_t index, std::size_t count) override {
        blocks.emplace_back(index, count);
    }
    bool BeforeAttempt() override {
        ++attempts;
        // With no `before` set, every attempt is allowed to go ahead.
        return before ? before(attempts) : true;
    }
    void Finished(const TProgrammingResult& r) override {
        ++finishedCalls;
        result = r;
    }
};

// Builds the expected command text. For example, Repeat("JL", 3) is "JLJLJL", and n = 0 gives the
// empty string.
std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// Gives the steps a full run should report: each index from 1 to count, paired with count.
// Progress(3) is {(1,3),(2,3),(3,3)}, and Progress(0) is empty.
Steps Progress(std::size_t count) {
    Steps out;
    for (std::size_t i = 1; i <= count; ++i) {
        out.emplace_back(i, count);
    }
    return out;
}

using tools::PagesOf;

class ProgrammingRunTest : public LinkTest {
protected:
    // Runs the programme on another thread and gives it a generous deadline:
    // a run that hung would otherwise stall the test run.
    TProgrammingResult RunFile(const TBootloaderFile& file) {
        // The lambda uses the fixture's link and listener and the caller's file by reference.
        // RunFile only goes on once the task has ended, or it aborts the process.
        auto done = std::async(std::launch::async, [&] {
            TProgrammingRun run(link, file, listener);
            return run.Run();
        });
        if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
            std::fprintf(stderr, "the programming run did not end\n");
            // Returning instead would not help, because destroying a future made by std::async
            // blocks until its task ends. A hung run would then hang here as well.
            std::abort();
        }
        TProgrammingResult result = done.get();
        // The listener's copy of the result must match what Run returned, so a window driven only
        // by Finished shows the same outcome.
        EXPECT_EQ(listener.finishedCalls, 1);
        EXPECT_EQ(listener.result.success, result.success);
        EXPECT_EQ(listener.result.errorText, result.errorText);
        EXPECT_FALSE(link.IsOpen()) << "the run closes the link in every case";
        return result;
    }
    // Waits until the box has taken everything the host wrote.
    void AwaitBoxReadAll() {
        ASSERT_TRUE(Eventually([&] {
            int waiting = 0;
            // Eventually retries until FIONREAD on the master descriptor succeeds and reports zero
            // bytes waiting. Only after that does NewCommands show everything the run sent.
            return ::ioctl(pty.Master(), FIONREAD, &waiting) == 0 && waiting == 0;
        }));
    }
    // Gives the pages the simulated box stored for command 'L' or 'N', keyed by page number, in
    // the same form that PagesOf builds from the file's blocks.
    std::map<std::uint32_t, std::vector<std::uint8_t>> BoxPages(char command) {
        return Box([&](sim::BoxProtocol& p) { return p.Pages(command); });
    }

    Recorder listener;
};

TEST_F(ProgrammingRunTest, FirmwareFileWritesOnlyLBlocksAndLeavesTheBootloader) {
    const TBootloaderFile file = tools::MakeFirmware({.blocks = 5});
    Connect(0);
    const TProgrammingResult result = RunFile(file);
    EXPECT_TRUE(result.success);
    EXPECT_FALSE(result.boxRefused);
    // Five blocks go out as one J-and-L pair each, with no retries, and the run then ends the
    // bootloader session with "XZY".
    EXPECT_EQ(NewCommands(), Repeat("JL", 5) + "XZY");
    EXPECT_EQ(BoxPages('L'), PagesOf(file.FirmwareBlocks));
    EXPECT_TRUE(BoxPages('N').empty());
    EXPECT_EQ(listener.blocks, Progress(5));
    EXPECT_EQ(listener.attempts, 5);
    EXPECT_EQ(Box([](sim::BoxProtocol& p) { return p.State(); }), sim::BoxState::Left);
}

TEST_F(ProgrammingRunTest, DataFileWritesOnlyNBlocks) {
    const TBootloaderFile file = tools::MakeData({.pages = {0xFC0, 0xFC1, 0xFC2}});
    Connect(0);
    const TProgrammingResult result = RunFile(file);
    EXPECT_TRUE(result.success);
    const std::size_t count = file.DataBlocks.size(); // the pages and the index block
    EXPECT_EQ(NewCommands(), Repeat("JN", count) + "XZY");
    EXPECT_EQ(BoxPages('N'), PagesOf(file.DataBlocks));
    EXPECT_TRUE(BoxPages('L').empty());
    EXPECT_EQ(listener.blocks, Progress(count));
}

TEST_F(ProgrammingRunTest, CombinedFileWritesFirmwareThenXAThenData) {
    const TBootloaderFile file = tools::MakeCombined({.blocks = 4}, {.pages = {0xFC0, 0xFC1}});
    Connect(0);
    const TProgrammingResult result = RunFile(file);
    EXPECT_TRUE(result.success);
    const std::size_t data = file.DataBlocks.size();
    // "XA" separates the firmware blocks from the data blocks. Progress counts over both parts, so
    // the total is 4 plus the number of data blocks.
    EXPECT_EQ(NewCommands(), Repeat("JL", 4) + "XA" + Repeat("JN", data) + "XZY");
    EXPECT_EQ(BoxPages('L'), PagesOf(file.FirmwareBlocks));
    EXPECT_EQ(BoxPages('N'), PagesOf(file.DataBlocks));
    EXPECT_EQ(listener.blocks, Progress(4 + data));
}

TEST_F(ProgrammingRunTest, BlockRefusedTwiceIsAcceptedOnItsThirdAttempt) {
    const TBootloaderFile file = tools::MakeFirmware({.blocks = 3});
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        // Each scripted reply is used by one 'L' command. So the first block is refused twice and
        // passes on its third try, and the later blocks pass at once: 5 commands and 5 attempts
        // for 3 blocks.
        p.Script('L', Reply::Error(" busy"));
        p.Script('L', Reply::Error(" busy"));
        return 0;
    });
    const TProgrammingResult result = RunFile(file);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(NewCommands(), Repeat("JL", 5) + "XZY");
    EXPECT_EQ(BoxPages('L'), PagesOf(file.FirmwareBlocks));
    EXPECT_EQ(listener.blocks, Progress(3)); // the bar moves once per block
    EXPECT_EQ(listener.attempts, 5);
}

TEST_F(ProgrammingRunTest, BlockRefusedThreeTimesEndsTheRunWithTheBoxsText) {
    const TBootloaderFile file = tools::MakeCombined({.blocks = 4}, {.pages = {0xFC0, 0xFC1}});
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        // Override refuses every 'L'. So block 1 uses up its three attempts and the run ends
        // before any data block.
        p.Override('L', Reply::Error(" flash locked\r"));
        return 0;
    });
    const TProgrammingResult result = RunFile(file);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(result.boxRefused);
    // The box's text keeps its leading space but loses the trailing "\r".
    EXPECT_EQ(result.errorText, " flash locked");
    // Waiting for the box to read everything first makes sure that any byte sent after the third
    // refusal would show up in NewCommands.
    AwaitBoxReadAll();
    EXPECT_EQ(NewCommands(), "JLJLJL"); // nothing after the third refusal
    EXPECT_TRUE(BoxPages('L').empty());
    EXPECT_EQ(listener.blocks, (Steps{{1, 4 + file.DataBlocks.size()}}));
    EXPECT_EQ(listener.attempts, 3);
}

TEST_F(ProgrammingRunTest, SilentBoxFailsWithoutErrorText) {
    const TBootloaderFile file = tools::MakeData({.pages = {0xFC0, 0xFC1}});
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        // A box that never answers still gets three tries of the first block. Since it sent no
        // text, errorText stays empty and boxRefused stays false.
        p.Override('N', Reply::Silence());
        return 0;
    });
    const TProgrammingResult result = RunFile(file);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.boxRefused);
    EXPECT_EQ(result.errorText, "");
    AwaitBoxReadAll();
    EXPECT_EQ(NewCommands(), "JNJNJN");
}

TEST_F(ProgrammingRunTest, BoxThatVanishesMidBlockEndsTheRunWithinTheTimeOuts) {
    const TBootloaderFile file = tools::MakeFirmware({.blocks = 4});
    Connect(0);
    box->DisappearAfter(1 + 2 * kBlockSize + 1 + 100); // inside block 2's text
    const TProgrammingResult result = RunFile(file);
    EXPECT_TRUE(box->Gone());
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.stopped);
    EXPECT_FALSE(result.boxRefused);
    EXPECT_EQ(BoxPages('L').size(), 1u);
    EXPECT_EQ(listener.blocks, (Steps{{1, 4}, {2, 4}}));
    // One attempt for block 1, which the box stored, and three for block 2, which the box vanished
    // during.
    EXPECT_EQ(listener.attempts, 1 + 3);
}

TEST_F(ProgrammingRunTest, StopAskedByTheListenerWritesNothingMore) {
    const TBootloaderFile file = tools::MakeCombined({.blocks = 4}, {.pages = {0xFC0, 0xFC1}});
    Connect(0);
    // Attempts 1 and 2 write blocks 1 and 2. Attempt 3 returns false, so nothing more is sent, not
    // even "XZY".
    listener.before = [](int attempt) { return attempt < 3; }; // stop before block 3
    const TProgrammingResult result = RunFile(file);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.boxRefused);
    AwaitBoxReadAll();
    EXPECT_EQ(NewCommands(), "JLJL");
    EXPECT_EQ(BoxPages('L').size(), 2u);
    EXPECT_EQ(listener.attempts, 3);
}

// The window is closed during the run: while it processes its events it
// finishes the bootloader connection and closes the link.
TEST_F(ProgrammingRunTest, LinkClosedByTheOwnerDuringTheRunEndsIt) {
    const TBootloaderFile file = tools::MakeFirmware({.blocks = 4});
    Connect(0);
    listener.before = [this](int attempt) {
        if (attempt == 3) {
            // Unlike a stop asked by the listener, the "XZY" seen below comes from this Finish
            // call. The run then finds the link closed and reports it as stopped.
            link.Resume();
            link.Finish();
            link.Close();
        }
        return true;
    };
    const TProgrammingResult result = RunFile(file);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.boxRefused);
    AwaitBoxReadAll();
    EXPECT_EQ(NewCommands(), "JLJLXZY");
    EXPECT_EQ(listener.attempts, 3);
}

TEST_F(ProgrammingRunTest, FileWithoutBlocksFailsAndWritesNothing) {
    // A default-constructed file has no blocks: the run reports no block and sends no byte, yet
    // still calls Finished once.
    const TBootloaderFile file;
    Connect(0);
    const TProgrammingResult result = RunFile(file);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.boxRefused);
    EXPECT_TRUE(listener.blocks.empty());
    AwaitBoxReadAll();
    EXPECT_EQ(NewCommands(), "");
}

} // namespace
