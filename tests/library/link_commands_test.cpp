// Commands through the worker: the reply filter, queries and the records they
// fill, the speed switch and Finish, against the simulated box.
#include "tests/library/link_fixture.h"

#include <cstring>

namespace {

using linktest::LinkTest;
using sim::Reply;

TEST_F(LinkTest, ReplyFilterDropsCarriageReturnsAndPromptsAndKeeps254Characters) {
    Connect(0);
    // R, CR, LF leave R, LF.
    Box([](sim::BoxProtocol& p) {
        p.Script('X', Reply::Line("R\r"));
        p.Script('X', Reply::Line("R>1>"));
        Reply noise = Reply::Line("R2");
        noise.prefix = std::string("\x01\x7F\x80\xFF{~", 6); // control, DEL, high, '{' to '~'
        p.Script('X', noise);
        return 0;
    });
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(Response(), "R\n");
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(Response(), "R1\n");
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(Response(), "R2\n");

    // 300 printable characters without a line end: the first 254 count.
    const std::string longLine = "R" + std::string(299, 'k');
    const std::uint64_t sentBefore = box->BytesOut();
    Box([&](sim::BoxProtocol& p) {
        Reply r = Reply::Line(longLine);
        r.noLineEnd = true;
        p.Script('X', r);
        return 0;
    });
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(Response(), longLine.substr(0, 254));
    // The rest, once it has arrived, is dropped while idle or purged: the
    // next command is clean.
    AwaitInputDropped(sentBefore + longLine.size());
    EXPECT_TRUE(link.Command('A'));
    EXPECT_EQ(Response(), "R\n");
}

TEST_F(LinkTest, ErrorReplyCarriesTheDevicesText) {
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        p.Script('X', Reply::Error(" flash locked"));
        return 0;
    });
    EXPECT_FALSE(link.Command('X'));
    EXPECT_EQ(Response(), "E flash locked\n");
}

TEST_F(LinkTest, LateSilentSplitAndStormyRepliesEndAsTheProtocolSays) {
    Connect(0);
    // Too late (500 ms is the limit): empty reply; the link stays usable.
    const std::uint64_t sentBefore = box->BytesOut();
    Box([](sim::BoxProtocol& p) {
        p.Script('X', Reply::Late("R late", 800));
        return 0;
    });
    EXPECT_FALSE(link.Command('X'));
    EXPECT_EQ(Response(), "");
    EXPECT_EQ(link.FLinkState.load(), lsReady);
    AwaitInputDropped(sentBefore + 7); // the late line arrives and is dropped
    EXPECT_TRUE(link.Command('A'));
    EXPECT_EQ(Response(), "R\n");

    // No answer at all.
    Box([](sim::BoxProtocol& p) {
        p.Script('X', Reply::Silence());
        return 0;
    });
    EXPECT_FALSE(link.Command('X'));
    EXPECT_EQ(Response(), "");

    // A line split across reads, and a prompt storm in front of a reply.
    Box([](sim::BoxProtocol& p) {
        p.Script('X', Reply::Split("R split reply", 3, 100));
        Reply storm = Reply::Line("R after storm");
        storm.prefix = std::string(40, '>');
        p.Script('X', storm);
        return 0;
    });
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(Response(), "R split reply\n");
    EXPECT_TRUE(link.Command('X'));
    EXPECT_EQ(Response(), "R after storm\n");

    // Unasked prompts and noise while idle are dropped.
    const std::string noise = std::string(50, '>') + "\x80\x81garbage\n";
    const std::uint64_t sentBeforeNoise = box->BytesOut();
    box->Send(noise);
    AwaitInputDropped(sentBeforeNoise + noise.size());
    EXPECT_TRUE(link.Command('A'));
    EXPECT_EQ(Response(), "R\n");
}

struct QueryCase {
    const char* name;
    std::vector<std::string> replies; // "" = silence
    bool result;
    int sends;
};

TEST_F(LinkTest, QuerySucceedsOnTwoEqualSuccessiveReplies) {
    Connect(0);
    const QueryCase cases[] = {
        {"R1 R1", {"R1", "R1"}, true, 2},           {"R1 R2 R2", {"R1", "R2", "R2"}, true, 3},
        {"R1 R2 R1", {"R1", "R2", "R1"}, false, 3}, {"no first reply", {""}, false, 1},
        {"no second reply", {"R1", ""}, false, 2},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = BoxCommands().size();
        Box([&](sim::BoxProtocol& p) {
            for (const std::string& r : c.replies) {
                p.Script('B', r.empty() ? Reply::Silence() : Reply::Line(r));
            }
            return 0;
        });
        EXPECT_EQ(link.Query('B'), c.result);
        EXPECT_EQ(BoxCommands().substr(before), std::string(c.sends, 'B'));
        if (c.result) {
            EXPECT_EQ(Response(), c.replies.back() + "\n");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST_F(LinkTest, BootloaderVersionIsReadFromTheBReply) {
    Connect(0);
    struct Case {
        const char* reply;
        bool result;
        std::uint32_t v[4];
    } const cases[] = {
        {"RTBL V1.2.3.40", true, {1, 2, 3, 40}},
        {"RTBL V0.9.1.2", false, {0, 9, 1, 2}},
        {"R", false, {0, 0, 0, 0}},
        {"RTBL V7.x.3.4", true, {7, 0, 0, 0}},
        {"RTBL V99999999999.1.2.3", true, {0xFFFFFFFFu, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Box([&](sim::BoxProtocol& p) {
            p.Config().identity.bootloader = c.reply;
            return 0;
        });
        TBootloaderVersion version;
        version.number[2] = 77;
        EXPECT_EQ(link.ReadBootloaderVersion(&version), c.result);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(version.number[i], c.v[i]) << i;
        }
    }
}

TEST_F(LinkTest, DeviceInfoTakesEachTagAtItsFirstOccurrence) {
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        p.Config().identity.deviceInfo = "R M12 H3 N1f4 T7";
        return 0;
    });
    TDeviceInfo info;
    ASSERT_TRUE(link.ReadDeviceInfo(&info));
    TDeviceInfo expected;
    expected.M = 0x12;
    expected.H = 3;
    expected.N = 500;
    expected.T = 7;
    EXPECT_EQ(info, expected);

    // F is found inside M's value, where no digit follows: F is 0.
    Box([](sim::BoxProtocol& p) {
        p.Config().identity.deviceInfo = "R M1F H2 F3";
        return 0;
    });
    ASSERT_TRUE(link.ReadDeviceInfo(&info));
    EXPECT_EQ(info.M, 0x1Fu);
    EXPECT_EQ(info.H, 2u);
    EXPECT_EQ(info.F, 0u);

    // A refusal gives false and a cleared record.
    Box([](sim::BoxProtocol& p) {
        p.Config().identity.deviceInfo = "E no";
        return 0;
    });
    EXPECT_FALSE(link.ReadDeviceInfo(&info));
    EXPECT_EQ(info, TDeviceInfo{});
}

TEST_F(LinkTest, FirmwareInfoComesFromTheDAndEReplies) {
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        p.Config().identity.firmwareName = "RTEST";
        p.Config().identity.firmwareInfo = "R A1 F2 V1.a.3 B4 D5";
        return 0;
    });
    TFirmwareInfo info;
    ASSERT_TRUE(link.ReadFirmwareInfo(&info));
    EXPECT_STREQ(info.name, "TEST");
    EXPECT_EQ(info.A, 1u);
    EXPECT_EQ(info.F, 2u);
    EXPECT_EQ(info.V1, 1u);
    EXPECT_EQ(info.V2, 10u);
    EXPECT_EQ(info.V3, 3u);
    EXPECT_EQ(info.B, 4u);
    EXPECT_EQ(info.D, 5u);

    // A 'D' reply that is no 'R' leaves the name empty; 'E' decides.
    Box([](sim::BoxProtocol& p) {
        p.Config().identity.firmwareName = "E none";
        return 0;
    });
    ASSERT_TRUE(link.ReadFirmwareInfo(&info));
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(info.D, 5u);

    // A name longer than the record holds is cut to 71 characters.
    const std::string longName(100, 'N');
    Box([&](sim::BoxProtocol& p) {
        p.Config().identity.firmwareName = "R" + longName;
        p.Config().identity.firmwareInfo = "E refused";
        return 0;
    });
    EXPECT_FALSE(link.ReadFirmwareInfo(&info)); // 'E' refused
    Box([](sim::BoxProtocol& p) {
        p.Config().identity.firmwareInfo = "R A1";
        return 0;
    });
    ASSERT_TRUE(link.ReadFirmwareInfo(&info));
    EXPECT_EQ(std::string(info.name), longName.substr(0, 71));
}

TEST_F(LinkTest, SetSpeedSwitchesToTheFastestSpeedNotAboveTheLimit) {
    Connect(0);
    EXPECT_TRUE(link.SetSpeed(115200));
    EXPECT_EQ(NewCommands(), "UR");
    EXPECT_EQ(link.GetBaud(), 115200u);
    EXPECT_EQ(box->Baud(), 115200u);
    // Both sides talk at the new speed.
    TBootloaderVersion version;
    EXPECT_TRUE(link.ReadBootloaderVersion(&version));
    EXPECT_EQ(version.number[3], 4u);
    // Already there: nothing is sent.
    EXPECT_TRUE(link.SetSpeed(115200));
    EXPECT_EQ(NewCommands(), "URBB");
}

TEST_F(LinkTest, SetSpeedWithoutLimitReaches230400) {
    Connect(0);
    EXPECT_TRUE(link.SetSpeed(0xFFFFFFFFu));
    EXPECT_EQ(link.GetBaud(), 230400u);
    EXPECT_EQ(box->Baud(), 230400u);
    EXPECT_TRUE(link.Command('X'));
}

TEST_F(LinkTest, SetSpeedTriesEachRefusedSpeedTwiceAndStaysAt9600) {
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        p.Override('U', Reply::Error(" speed"));
        p.Override('T', Reply::Error(" speed"));
        return 0;
    });
    EXPECT_TRUE(link.SetSpeed(115200));
    EXPECT_EQ(NewCommands(), "UUTT");
    EXPECT_EQ(link.GetBaud(), 9600u);
    EXPECT_TRUE(link.Command('X'));
    // A limit below the slowest speed gives false.
    EXPECT_FALSE(link.SetSpeed(4800));
}

TEST_F(LinkTest, SetSpeedGoesOnWhenTheSwitchIsNotConfirmed) {
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        p.Script('R', Reply::Silence()); // 'V' accepted, its 'R' unanswered
        return 0;
    });
    EXPECT_TRUE(link.SetSpeed(0xFFFFFFFFu));
    EXPECT_EQ(NewCommands(), "VRVR");
    EXPECT_EQ(link.GetBaud(), 230400u);
}

TEST_F(LinkTest, BoxHearsOnlyNoiseWhenTheSpeedsDisagree) {
    Connect(0);
    link.Suspend();
    // The host's port changes its speed behind the box's back (through the
    // fixture's own descriptor of the same port).
    ASSERT_TRUE(platform::SetSerialSpeed(pty.Slave(), 57600));
    link.Resume();
    EXPECT_FALSE(link.Command('X'));
    EXPECT_EQ(Response(), "");
    EXPECT_TRUE(box->Received().back().garbled);
    EXPECT_EQ(box->Baud(), 9600u);
    link.Suspend();
    ASSERT_TRUE(platform::SetSerialSpeed(pty.Slave(), 9600));
    link.Resume();
    EXPECT_TRUE(link.Command('X'));
}

TEST_F(LinkTest, FinishWithZRefusedStopsBeforeY) {
    Connect(0);
    Box([](sim::BoxProtocol& p) {
        p.Script('Z', Reply::Error(" no"));
        return 0;
    });
    EXPECT_FALSE(link.Finish());
    EXPECT_EQ(NewCommands(), "XZ");
    EXPECT_EQ(link.FStop.load(), 0);
    EXPECT_TRUE(link.Command('A')); // the worker still runs
}

TEST_F(LinkTest, FinishLeavesTheBootloaderAndEndsTheWorker) {
    Connect(0);
    EXPECT_TRUE(link.Finish());
    EXPECT_EQ(NewCommands(), "XZY");
    EXPECT_EQ(link.FStop.load(), 1);
    EXPECT_EQ(Box([](sim::BoxProtocol& p) { return p.State(); }), sim::BoxState::Left);
    EXPECT_FALSE(link.Command('X')); // no worker any more: fails at once
}

} // namespace
