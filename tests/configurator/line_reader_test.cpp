// The line-message reader on a pseudo-terminal: byte streams go in on the
// box's side, the reader's slots come out. Every stream is followed by a
// closing line on the C slot and enough line ends to pass the reader's
// 256-byte threshold, so the test knows when the reader has seen it.
#include "configurator/line_message_reader.h"
#include "platform/serial.h"
#include "sim/pty_pair.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <termios.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Slots = std::array<std::string, kMessageKinds>;

// A report line with its checksum, without its line end.
std::string Line(const std::string& text) {
    unsigned sum = static_cast<unsigned>(text.size());
    for (const unsigned char c : text) {
        sum += c;
    }
    char mark[8];
    std::snprintf(mark, sizeof mark, "*%02X", sum & 0xFFu);
    return text + mark;
}

// Line ends enough to pass the threshold on their own.
const std::string kPadding(TLineMessageReader::kReadThreshold, '\n');
const std::string kClosing = "\n" + Line("?Cend") + "\n" + kPadding;

Slots SlotsOf(const TLineMessageReader& reader) {
    Slots slots;
    for (int kind = 0; kind < kMessageKinds; ++kind) {
        slots[kind] = reader.Slot(static_cast<TMessageKind>(kind));
    }
    return slots;
}

template <typename F>
bool WaitUntil(F&& condition, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::uint32_t QueuedAtPort(int fd) {
    platform::SerialQueues queues;
    platform::GetSerialQueues(fd, queues);
    return queues.input;
}

class LineReader : public ::testing::Test {
protected:
    void Listen() {
        ASSERT_TRUE(reader.Open(pty.PortName().c_str()));
        ASSERT_TRUE(reader.StartThread());
    }
    // Sends bytes (at least the reader's threshold) as the box would and
    // waits until the reader has taken them all from the port. An empty port
    // alone does not tell that: the terminal hands bytes on a moment after
    // they were written. So the bytes below the threshold go first and are
    // awaited at the port, where the reader leaves them; with the rest there
    // the port is empty again only once the reader has read.
    void Send(const std::string& bytes) {
        ASSERT_GE(bytes.size(), TLineMessageReader::kReadThreshold);
        const std::size_t first = TLineMessageReader::kReadThreshold - 1;
        ASSERT_TRUE(pty.Write(bytes.substr(0, first)));
        ASSERT_TRUE(WaitUntil([&] { return QueuedAtPort(pty.Slave()) == first; }))
            << "the bytes never arrived at the port";
        ASSERT_TRUE(pty.Write(bytes.substr(first)));
        ASSERT_TRUE(WaitUntil([&] { return QueuedAtPort(pty.Slave()) == 0; }))
            << "the reader left bytes at the port";
    }
    // Waits until the reader has scanned what it took last: it takes new
    // bytes from the port only after that.
    void AwaitScanned() { Send(kPadding); }
    // Sends bytes with the closing line after them, waits until the reader
    // has stored that line, and closes the reader.
    void Finish(const std::string& bytes = "") {
        ASSERT_TRUE(pty.Write(bytes + kClosing));
        ASSERT_TRUE(WaitUntil([&] { return reader.Slot(mkC) == "Cend"; }))
            << "the closing line never arrived";
        reader.Close();
    }

    sim::PtyPair pty{"ttyRD0"};
    TLineMessageReader reader;
};

TEST_F(LineReader, ByteStreamsToSlots) {
    const std::string longPayload254(254 - 2 - 3, 's'); // "?S" + payload + "*XX"
    const std::string longPayload255(255 - 2 - 3, 's');
    const struct {
        const char* what;
        std::string stream;
        Slots expected; // C is always the closing line's
    } table[] = {
        {"six good lines, each kind in its slot",
         "\n" + Line("?Tabc") + "\r\n" + Line("?M12H34N1d") + "\r\n" + Line("?AA1 V1.2.3") +
             "\r\n" + Line("?NZOR") + "\r\n" + Line("?Cfirst") + "\r\n" + Line("?Sba9f-0001") +
             "\r\n",
         {"Tabc", "M12H34N1d", "AA1 V1.2.3", "NZOR", "", "Sba9f-0001"}},
        {"the checksum in either case",
         "\n?Tabc*BE\n?Mabc*b7\n?Aabc*aB\n",
         {"Tabc", "Mabc", "Aabc", "", "", ""}},
        {"a wrong checksum, no '*', a checksum that is no number",
         "\n?Tabc*BF\n?Tabc BE\n?Tabc*B\n?Tabc*GE\n?Tab*c\n*BE\n",
         {}},
        {"a line of 254 characters is taken, one of 255 is dropped up to its end",
         "\n" + Line("?S" + longPayload254) + "\n" + Line("?T" + longPayload255.substr(0, 40)) +
             longPayload255.substr(40) + Line("?M1") + "\n" + Line("?N2") + "\n",
         {"", "", "", "N2", "", "S" + longPayload254}},
        {"a tag outside the six, a small tag, no '?' first",
         "\n" + Line("?Xabc") + "\n" + Line("?tabc") + "\n" + Line("Tabc") + "\n" + Line("!Tabc") +
             "\n" + Line("?") + "\n",
         {}},
        {"texts one too long for their slots are not stored",
         "\n" + Line("?" + std::string("T") + std::string(47, 't')) + "\n" +
             Line("?M" + std::string(91, '1')) + "\n" + Line("?A" + std::string(43, '1')) + "\n" +
             Line("?N" + std::string(71, 'n')) + "\n",
         {}},
        {"texts that just fit their slots are stored",
         "\n" + Line("?T" + std::string(46, 't')) + "\n" + Line("?M" + std::string(90, '1')) +
             "\n" + Line("?A" + std::string(42, '1')) + "\n" + Line("?N" + std::string(70, 'n')) +
             "\n",
         {"T" + std::string(46, 't'), "M" + std::string(90, '1'), "A" + std::string(42, '1'),
          "N" + std::string(70, 'n'), "", ""}},
        {"two lines joined without a line end are one bad line",
         "\n" + Line("?Tabc") + Line("?Mdef") + "\n" + Line("?Ndef") + "\n",
         {"", "", "", "Ndef", "", ""}},
        {"CR LF, LF, CR, LF CR and empty lines all end lines",
         "\r\n\r\n" + Line("?Ta") + "\n" + Line("?Mb") + "\r" + Line("?Ac") + "\n\r\n\n" +
             Line("?Nd") + "\r\r\r" + Line("?Se") + "\r\n",
         {"Ta", "Mb", "Ac", "Nd", "", "Se"}},
        {"bytes before the first line end are no line",
         Line("?Tabc") + "\n" + Line("?Mdef") + "\n",
         {"", "Mdef", "", "", "", ""}},
        {"the newest line of a kind wins",
         "\n" + Line("?Told") + "\n" + Line("?Tnew") + "\n" +
             Line("?Tnew is too long" + std::string(40, '!')) + "\n",
         {"Tnew", "", "", "", "", ""}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        Listen();
        Finish(row.stream);
        Slots expected = row.expected;
        expected[mkC] = "Cend";
        EXPECT_EQ(SlotsOf(reader), expected);
    }
}

TEST_F(LineReader, ALineSplitAcrossTwoReadsIsWhole) {
    Listen();
    // The first read ends inside the line, the second brings its end.
    Send("\n" + kPadding + "?Tab");
    Finish("c*BE\n");
    EXPECT_EQ(reader.Slot(mkT), "Tabc");
}

TEST_F(LineReader, AShortRemainderIsPurgedAfterAPause) {
    Listen();
    // Fewer than 256 bytes are never read; half a second later they are
    // thrown away, and what comes after them is read on its own.
    const std::string remainder = "\n" + Line("?Tabc") + "\n";
    ASSERT_TRUE(pty.Write(remainder));
    ASSERT_TRUE(WaitUntil([&] { return QueuedAtPort(pty.Slave()) == remainder.size(); }))
        << "the bytes never arrived at the port";
    ASSERT_TRUE(WaitUntil([&] { return QueuedAtPort(pty.Slave()) == 0; }))
        << "the remainder was never purged";
    // The reader has read nothing yet, so it still skips to a line end.
    Finish("\n" + Line("?Mdef") + "\n");
    Slots expected{"", "Mdef", "", "", "Cend", ""};
    EXPECT_EQ(SlotsOf(reader), expected);
}

TEST_F(LineReader, OnlyAChangedLineRaisesTheNewMessageFlag) {
    Listen();
    bool all = true;
    EXPECT_FALSE(reader.TakeNewMessage(&all));
    EXPECT_FALSE(all);
    const std::string cycle = "\n" + Line("?Tabc") + "\n" + Line("?Mdef") + "\n" + kPadding;
    Send(cycle);
    // Taken from the port is not yet stored: the slot and the flag are set
    // together once the reader has scanned the bytes.
    ASSERT_TRUE(WaitUntil([&] { return reader.Slot(mkM) == "Mdef"; }));
    EXPECT_TRUE(reader.TakeNewMessage(&all));
    EXPECT_FALSE(all);
    // The same lines again: once the reader has scanned them, the flag is
    // still down.
    Send(cycle);
    AwaitScanned();
    EXPECT_FALSE(reader.TakeNewMessage(&all));
    Send("\n" + Line("?Tabd") + "\n" + kPadding);
    EXPECT_TRUE(WaitUntil([&] { return reader.Slot(mkT) == "Tabd"; }));
    EXPECT_TRUE(reader.TakeNewMessage(&all));
}

TEST_F(LineReader, AllSixKindsInAnyOrderFillTheSlots) {
    Listen();
    bool all = false;
    Send("\n" + Line("?Sx") + "\n" + Line("?Cx") + "\n" + Line("?Nx") + "\n" + Line("?Ax") + "\n" +
         Line("?Mx") + "\n" + kPadding);
    ASSERT_TRUE(WaitUntil([&] { return reader.Slot(mkM) == "Mx"; }));
    EXPECT_TRUE(reader.TakeNewMessage(&all));
    EXPECT_FALSE(all) << "no T yet";
    Send("\n" + Line("?Tx") + "\n" + kPadding);
    EXPECT_TRUE(WaitUntil([&] { return reader.Slot(mkT) == "Tx"; }));
    EXPECT_TRUE(reader.TakeNewMessage(&all));
    EXPECT_TRUE(all);
}

TEST_F(LineReader, OpeningAgainEmptiesTheSlotsAndSkipsToTheNextLineEnd) {
    Listen();
    Send("\n" + Line("?Tabc") + "\n" + kPadding);
    ASSERT_TRUE(WaitUntil([&] { return reader.Slot(mkT) == "Tabc"; }));
    Listen(); // stops the thread and opens again
    EXPECT_EQ(reader.Slot(mkT), "");
    // The rest of a line that began before the reopen is no line.
    Finish("bc*BE\n" + Line("?Mabc") + "\n");
    Slots expected{"", "Mabc", "", "", "Cend", ""};
    EXPECT_EQ(SlotsOf(reader), expected);
}

TEST_F(LineReader, ListensAt57600WithoutSendingAndGivesThePortBack) {
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &before), 0);
    Listen();
    termios during{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &during), 0);
    EXPECT_EQ(::cfgetospeed(&during), B57600);
    EXPECT_EQ(::cfgetispeed(&during), B57600);
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | IXOFF | ICRNL | IGNCR | INLCR | ISTRIP), 0u);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    Finish("\n" + Line("?Tabc") + "\n");
    EXPECT_FALSE(reader.IsOpen());
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &after), 0);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(pty.ReadAvailable(), "") << "the reader sent bytes";
}

TEST(LineReaderPort, APortThatFailsToOpenLeavesTheReaderClosed) {
    sim::PtyPair pty("ttyRD1");
    TLineMessageReader reader;
    EXPECT_FALSE(reader.Open("ttyNONE"));
    EXPECT_FALSE(reader.Open("ttyUSB00000")); // 11 characters
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.ThreadRunning());
    // The port held by someone else does not open either.
    TLineMessageReader first;
    ASSERT_TRUE(first.Open("ttyRD1"));
    EXPECT_FALSE(reader.Open("ttyRD1"));
}

TEST(LineReaderPort, APortThatVanishesLeavesAThreadThatStillStops) {
    auto pty = std::make_unique<sim::PtyPair>("ttyRD2");
    TLineMessageReader reader;
    ASSERT_TRUE(reader.Open("ttyRD2"));
    ASSERT_TRUE(reader.StartThread());
    pty->Write("\n" + Line("?Tabc") + "\n" + kPadding);
    ASSERT_TRUE(WaitUntil([&] { return reader.Slot(mkT) == "Tabc"; }));
    pty->CloseMaster();
    pty->RemoveLink();
    std::this_thread::sleep_for(100ms); // the thread meets the hung-up line
    EXPECT_TRUE(reader.ThreadRunning());
    reader.Close();
    EXPECT_FALSE(reader.ThreadRunning());
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Slot(mkT), "Tabc") << "what came before stays";
}

} // namespace
