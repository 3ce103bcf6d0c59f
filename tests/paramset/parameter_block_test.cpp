/*
 * Pins down the byte layout of ParameterBlock and the helpers around it: the record
 * InitParameterBlock makes, the rules of GsfValid, RlfValid, RbdValid and IsUsable, the comment
 * field with its end mark, and the packing of TcCycle and TcFlash into one word. Layout checks go
 * through Bytes, which serializes with BlockToBytes, so they hold for what BlockToBytes gives.
 */
#include "paramset/parameter_block.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace paramset;

namespace {

std::vector<std::uint8_t> Bytes(const ParameterBlock& block) {
    std::uint8_t bytes[kParameterBlockSize];
    BlockToBytes(block, bytes);
    return {bytes, bytes + kParameterBlockSize};
}

TEST(ParameterBlockTest, InitialRecordHasTheDocumentedBytes) {
    ParameterSet set;
    // Filling with 0xAA first makes any byte InitParameterBlock leaves alone stand out against the
    // zeros expected.
    std::memset(&set.Block, 0xAA, sizeof set.Block);
    set.CommentMissing = 1;
    InitParameterBlock(set.Block);
    // The expectation is 256 bytes long, so this also fixes kParameterBlockSize; every byte not
    // copied from the tables below, comment field and end mark included, must be 0.
    std::vector<std::uint8_t> expected(256, 0);
    const std::uint8_t head[] = {0x9F, 0xBA, 0x01, 0x00, 0xFA, 0x00,
                                 0x07, 0x02, 0x00, 0x01, 0x08, 0x07};
    std::memcpy(&expected[0], head, sizeof head);
    const std::uint8_t tc[] = {0x50, 0x40, 0x03, 0x04, 0xD0, 0x02};
    std::memcpy(&expected[18], tc, sizeof tc);
    const std::uint8_t gsf[] = {0x64, 0x00, 0xFA, 0x00, 0xC8, 0x00};
    std::memcpy(&expected[34], gsf, sizeof gsf);
    const std::uint8_t rlf[] = {0x64, 0x00, 0x64, 0x00};
    std::memcpy(&expected[44], rlf, sizeof rlf);
    EXPECT_EQ(Bytes(set.Block), expected);
    EXPECT_EQ(set.CommentMissing, 1); // not touched
    EXPECT_FALSE(GsfValid(set.Block));
    EXPECT_FALSE(RlfValid(set.Block));
    EXPECT_FALSE(RbdValid(set.Block));
    EXPECT_TRUE(IsUsable(set.Block));
    EXPECT_EQ(set.Block.TcCycle(), 2);
    EXPECT_EQ(set.Block.TcFlash(), 80);
}

struct Speeds {
    std::uint16_t gsfOn, gsfOff, rlfOn, rlfOff, rbdBegin, rbdEnd;
    bool gsf, rlf, rbd;
};

TEST(ParameterBlockTest, ValidityOfTheFlashLampFunctions) {
    // Read together, the rows show: GSF needs GsfOff no higher than GsfOn and, when RlfOn is set,
    // GsfOn strictly below it; RLF needs RlfOn not 0 and RlfOff no higher than RlfOn or 0; RBD
    // needs RbdEnd no lower than RbdBegin and RbdBegin strictly below every on-speed that is not
    // 0.
    const Speeds cases[] = {
        {6000, 5700, 0, 0, 0, 0, true, false, false},
        {6000, 5700, 6000, 0, 0, 0, false, true, false}, // GSF must lie below RLF
        {6000, 6000, 6001, 0, 0, 0, true, true, false},
        {6000, 6001, 0, 0, 0, 0, false, false, false},
        {0, 0, 9000, 9500, 0, 0, false, false, false},
        {0, 0, 9000, 9000, 0, 0, false, true, false},
        {0, 0, 9000, 0, 0, 0, false, true, false},
        {0, 0, 0, 0, 3000, 3000, false, false, true},
        {3001, 0, 3001, 0, 3000, 3000, false, true, true},
        {3000, 0, 0, 0, 3000, 3000, true, false, false}, // RBD must lie below GSF
        {0, 0, 3000, 0, 3000, 3000, false, true, false},
        {0, 0, 0, 0, 3000, 2999, false, false, false},
        {65535, 0, 0, 0, 65534, 65535, true, false, true},
    };
    for (const Speeds& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gsfOn << "/" << c.gsfOff << " " << c.rlfOn << "/"
                                        << c.rlfOff << " " << c.rbdBegin << "-" << c.rbdEnd);
        ParameterBlock b;
        InitParameterBlock(b);
        b.GsfOn = c.gsfOn;
        b.GsfOff = c.gsfOff;
        b.RlfOn = c.rlfOn;
        b.RlfOff = c.rlfOff;
        b.RbdBegin = c.rbdBegin;
        b.RbdEnd = c.rbdEnd;
        EXPECT_EQ(GsfValid(b), c.gsf);
        EXPECT_EQ(RlfValid(b), c.rlf);
        EXPECT_EQ(RbdValid(b), c.rbd);
    }
}

TEST(ParameterBlockTest, CommentOfFullLengthHasNoTerminatorInItsField) {
    ParameterBlock b;
    InitParameterBlock(b);
    const std::string text(73, 'x');
    SetComment(b, text + "tail beyond the field");
    const std::vector<std::uint8_t> bytes = Bytes(b);
    // The 73 bytes 182 to 254 are the whole comment field: the text fills it, the tail beyond is
    // cut, and byte 255 stays 0.
    for (int i = 182; i <= 254; ++i)
        EXPECT_EQ(bytes[i], 'x') << i;
    EXPECT_EQ(bytes[255], 0);
    EXPECT_EQ(CommentText(b), text);
    // A corrupt end mark does not make a reader run past the record.
    b.EndMark = 'y';
    EXPECT_EQ(CommentText(b), text);
    // A shorter comment zero-fills the rest of the field and resets EndMark, as byte 187 just
    // after "short", byte 254 and the last check show.
    SetComment(b, "short");
    EXPECT_EQ(CommentText(b), "short");
    EXPECT_EQ(Bytes(b)[187], 0);
    EXPECT_EQ(Bytes(b)[254], 0);
    EXPECT_EQ(b.EndMark, 0);
}

TEST(ParameterBlockTest, EmptyCommentClearsTheField) {
    // Empty views with and without storage, and a text that ends at once.
    const std::string_view empties[] = {std::string_view(), std::string_view("", 0),
                                        std::string_view("\0tail", 5)};
    // The third view holds five bytes but its text ends at the first NUL, so it too must count as
    // empty.
    for (const std::string_view empty : empties) {
        ParameterBlock b;
        InitParameterBlock(b);
        SetComment(b, std::string(73, 'x'));
        // A corrupt end mark before clearing shows that the empty comment also zeroes byte 255.
        b.EndMark = 'y';
        SetComment(b, empty);
        EXPECT_EQ(CommentText(b), "");
        const std::vector<std::uint8_t> bytes = Bytes(b);
        for (int i = 182; i <= 255; ++i)
            EXPECT_EQ(bytes[i], 0) << i;
    }
}

TEST(ParameterBlockTest, UsableRecordLimits) {
    // The rows sit just inside and just outside each limit: RestartMode up to 4, MaxBreakDuration
    // up to 5, CylinderCount from 1 to 4.
    struct Case {
        std::uint8_t restart, breakDuration, cylinders;
        bool usable;
    } cases[] = {{4, 5, 1, true},  {4, 5, 4, true},  {5, 0, 1, false},
                 {0, 6, 1, false}, {0, 0, 0, false}, {0, 0, 5, false}};
    for (const Case& c : cases) {
        ParameterBlock b;
        InitParameterBlock(b);
        b.RestartMode = c.restart;
        b.MaxBreakDuration = c.breakDuration;
        b.CylinderCount = c.cylinders;
        EXPECT_EQ(IsUsable(b), c.usable);
    }
}

TEST(ParameterBlockTest, TcFieldsShareOneWord) {
    ParameterBlock b;
    InitParameterBlock(b);
    // TcFlash takes the low 13 bits and TcCycle the top 3: 7 << 13 is 0xE000, plus 80 (0x50) gives
    // 0xE050.
    b.SetTcFlashCycle(7, 80);
    EXPECT_EQ(b.TcFlashCycle, 0xE050);
    // 9000 needs 14 bits; its low 13 are 9000 - 8192 = 808 = 0x328, and 2 << 13 = 0x4000, so the
    // word is 0x4328.
    b.SetTcFlashCycle(2, 9000);
    EXPECT_EQ(b.TcFlashCycle, 0x4328);
    EXPECT_EQ(b.TcFlash(), 9000 & 0x1FFF);
}

} // namespace
