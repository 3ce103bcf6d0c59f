// Block writes and direct commands while the worker is parked.
#include "library/blocks.h"
#include "tests/library/link_fixture.h"

#include <cstdio>

namespace {

using linktest::LinkTest;
using sim::Reply;

// Fills the page with seed + i*7 cut to a byte (seed 0x10 gives 10 17 1e ...), then calls
// FinishBlock after every field is set. The tests below call FinishBlock again after each edit,
// and a block with a flipped crc bit is refused.
s_BL_Block MakeBlock(std::uint16_t page, std::uint16_t sequence, std::uint8_t seed) {
    s_BL_Block block;
    block.page = page;
    block.sequence = sequence;
    for (std::size_t i = 0; i < kPageSize; ++i) {
        block.data[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    FinishBlock(block);
    return block;
}

// Prints every one of kBlockSize bytes as two lowercase hex digits; the three-byte buffer holds
// the two digits and snprintf's terminator.
std::string HexOf(const s_BL_Block& block) {
    std::string text;
    char two[3];
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        std::snprintf(two, sizeof two, "%02x", block.Bytes()[i]);
        text += two;
    }
    return text;
}

TEST_F(LinkTest, BlockGoesAsLowercaseHexBetweenJAndItsCommand) {
    Connect(0);
    s_BL_Block block = MakeBlock(0x0001, 1, 0x10);
    block.data[0] = 0xAB; // the wire text begins 01 00 ab? no: page 0x0001, then sequence
    FinishBlock(block);
    const std::size_t before = box->ReceivedText().size();
    link.Suspend();
    EXPECT_TRUE(link.WriteBlock('L', &block));
    EXPECT_EQ(Response(), "R\n");
    const std::string wire = box->ReceivedText().substr(before);
    const std::string hex = HexOf(block);
    EXPECT_EQ(wire, "J" + hex + "L");
    // Page 0x0001 goes first as 01 00, then the sequence's low byte 01. data[0] is the fifth byte,
    // so its hex starts at offset 1 + 4*2 = 9.
    EXPECT_EQ(wire.substr(1, 6), "010001");
    EXPECT_EQ(wire.substr(9, 2), "ab");
    // The box checked the CRC and stored the page.
    const auto pages = Box([](sim::BoxProtocol& p) { return p.Pages('L'); });
    ASSERT_EQ(pages.count(1u), 1u);
    EXPECT_EQ(pages.at(1u), std::vector<std::uint8_t>(block.data, block.data + kPageSize));
    // Resume hands the port back to the worker, and the following Command shows it still works.
    link.Resume();
    EXPECT_TRUE(link.Command('X'));
}

TEST_F(LinkTest, BlockWhoseFirstBytesAre0100ABIsSentAs0100ab) {
    Connect(0);
    s_BL_Block block;
    block.page = 0x0001;
    block.sequence = 0xAB00; // bytes 01 00 00 ab
    FinishBlock(block);
    block.page = 0x0001;
    std::uint8_t* raw = block.Bytes();
    // Writing the raw bytes directly sets the first three bytes to 01 00 AB. The wire text must
    // still use lowercase, "0100ab".
    raw[0] = 0x01;
    raw[1] = 0x00;
    raw[2] = 0xAB;
    FinishBlock(block);
    const std::size_t before = box->ReceivedText().size();
    link.Suspend();
    EXPECT_TRUE(link.WriteBlock('N', &block));
    EXPECT_EQ(box->ReceivedText().substr(before, 7), "J0100ab");
    EXPECT_EQ(NewCommands(), "JN");
}

TEST_F(LinkTest, OtherCommandsAreAnnouncedWithI) {
    Connect(0);
    const s_BL_Block block = MakeBlock(7, 2, 1);
    link.Suspend();
    // 'W' is announced with 'I' where 'L' and 'N' are announced with 'J'.
    EXPECT_TRUE(link.WriteBlock('W', &block));
    EXPECT_EQ(NewCommands(), "IW");
}

TEST_F(LinkTest, BlockWithBadCrcIsRefusedWithTheDevicesText) {
    Connect(0);
    s_BL_Block block = MakeBlock(3, 1, 5);
    block.crc ^= 1;
    link.Suspend();
    EXPECT_FALSE(link.WriteBlock('L', &block));
    EXPECT_EQ(Response(), "E CRC error\n");
    EXPECT_TRUE(Box([](sim::BoxProtocol& p) { return p.Blocks().empty(); }));
    // The next attempt with the right block succeeds.
    block.crc ^= 1;
    EXPECT_TRUE(link.WriteBlock('L', &block));
}

TEST_F(LinkTest, UnansweredAnnouncementFailsWithinItsTimeOut) {
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        p.Script('J', Reply::Silence());
        // The silent 'J' fails the first write after its announcement alone. The second write's
        // 'J' is answered, but its 'L' reply comes too late, so the wire shows "JJL".
        p.Script('L', Reply::Late("R", 2500)); // later than the 2000 ms for a block
        return 0;
    });
    const s_BL_Block block = MakeBlock(3, 1, 5);
    link.Suspend();
    EXPECT_FALSE(link.WriteBlock('L', &block));
    EXPECT_EQ(NewCommands(), "J");
    const std::uint64_t sentBefore = box->BytesOut();
    EXPECT_FALSE(link.WriteBlock('L', &block));
    EXPECT_EQ(NewCommands(), "JJL");
    EXPECT_STREQ(link.FResponse, ""); // nothing came: an empty, terminated text
    // The late reply arrives after all; the worker drops it while idle.
    ASSERT_TRUE(linktest::Eventually([&] { return box->BytesOut() >= sentBefore + 4; }));
    link.Resume();
    AwaitInputDropped(sentBefore + 4);
    link.Suspend();
    EXPECT_TRUE(link.WriteBlock('L', &block));
}

TEST_F(LinkTest, DirectReplyKeepsRawBytesAndSurvivesSplitReads) {
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        p.Script('X', Reply::Line("R\r>"));          // CR and '>' stay: no filter here
        p.Script('X', Reply::Split("R ok", 2, 150)); // the line comes in two reads
        p.Script('X', Reply::Error(" no"));
        return 0;
    });
    link.Suspend();
    // Direct commands read the raw reply, so CR and '>' reach FResponse; a line split over two
    // reads with a 150 ms pause still ends at its line feed within 1000 ms.
    EXPECT_TRUE(link.DirectCommand('X', 500));
    EXPECT_EQ(Response(), "R\r>\n");
    EXPECT_TRUE(link.DirectCommand('X', 1000));
    EXPECT_EQ(Response(), "R ok\n");
    EXPECT_FALSE(link.DirectCommand('X', 500));
    EXPECT_EQ(Response(), "E no\n");
}

// Without a worker the test plays the box on the pseudo-terminal itself, so
// that whole replies wait in the port before the command reads them.
TEST_F(LinkTest, DirectReplyEndsAtItsFirstLineFeedAndIsBounded) {
    ASSERT_TRUE(link.Open(pty.PortName().c_str()));
    // Both lines are already in the port before the command runs. The reply must stop at the first
    // line feed, and only 'X' reaches the terminal afterwards.
    ASSERT_TRUE(pty.Write("R1\nE2\n"));
    EXPECT_TRUE(link.DirectCommand('X', 500));
    EXPECT_EQ(Response(), "R1\n"); // the second line does not count
    EXPECT_EQ(pty.ReadFor(1, 1000), "X");

    // A 300-byte reply with no line feed makes the command fail after its time-out. FResponse
    // keeps 255 of those bytes and a terminator.
    ASSERT_TRUE(pty.Write("R" + std::string(299, 'x')));
    EXPECT_FALSE(link.DirectCommand('X', 2000));
    const std::string kept = link.FResponse;
    EXPECT_EQ(kept, "R" + std::string(254, 'x')); // 255 bytes, terminated
}

TEST_F(LinkTest, BoxThatDisappearsMidBlockFailsTheWrite) {
    Connect(0);
    const s_BL_Block block = MakeBlock(3, 1, 5);
    link.Suspend();
    EXPECT_TRUE(link.WriteBlock('L', &block));
    // The box vanishes 100 bytes into the next block's text. That write fails, and so does every
    // later write or command until Close.
    box->DisappearAfter(100); // inside the next block's text
    EXPECT_FALSE(link.WriteBlock('L', &block));
    EXPECT_TRUE(box->Gone());
    EXPECT_FALSE(link.WriteBlock('L', &block));
    link.Resume();
    EXPECT_FALSE(link.Command('X'));
    link.Close();
}

// Runs a full session: switch to the fastest speed, query the three identity records, and write
// eight 'L' pages at 0x100 to 0x107. Then it sends 'X' and 'A' through the worker, writes one 'N'
// page at 0xFC0 and finishes. Each block write happens while the worker is suspended.
TEST_F(LinkTest, ProgrammingRunAtFullSpeed) {
    Connect(0);
    ASSERT_TRUE(link.SetSpeed(0xFFFFFFFFu));
    TBootloaderVersion version;
    TDeviceInfo device;
    TFirmwareInfo firmware;
    ASSERT_TRUE(link.ReadBootloaderVersion(&version));
    ASSERT_TRUE(link.ReadDeviceInfo(&device));
    ASSERT_TRUE(link.ReadFirmwareInfo(&firmware));
    link.Suspend();
    for (std::uint16_t i = 0; i < 8; ++i) {
        const s_BL_Block block = MakeBlock(0x100 + i, i, static_cast<std::uint8_t>(i));
        ASSERT_TRUE(link.WriteBlock('L', &block)) << i;
    }
    link.Resume();
    ASSERT_TRUE(link.Command('X'));
    ASSERT_TRUE(link.Command('A'));
    link.Suspend();
    const s_BL_Block data = MakeBlock(0xFC0, 1, 9);
    ASSERT_TRUE(link.WriteBlock('N', &data));
    link.Resume();
    EXPECT_TRUE(link.Finish());
    EXPECT_EQ(Box([](sim::BoxProtocol& p) { return p.Pages('L').size(); }), 8u);
    EXPECT_EQ(Box([](sim::BoxProtocol& p) { return p.Pages('N').size(); }), 1u);
    // The box must end up holding exactly eight 'L' pages and one 'N' page, at 230400 baud.
    EXPECT_EQ(box->Baud(), 230400u);
}

} // namespace
