/*
 * Tests the serial-port list layer built on NUL-separated names ended by one more NUL.
 * SortPortList orders such a list in place. EnumSerialPorts fills a caller's buffer from the
 * device folder, and falls back to probing a fixed name list when that list does not fit or the
 * folder is missing. The file also tests how sysfs entries are filtered and how a chosen port is
 * found again after the list changes. Bytes and ListOf convert between name vectors and that byte
 * layout, and Ports fills a device folder with pseudo-terminals so the enumeration has something
 * to find.
 */
#include "library/port_list.h"
#include "library/serial_io.h"
#include "platform/device_folder.h"
#include "platform/serial_port_names.h"
#include "sim/pty_pair.h"
#include "tools/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The names of a complete list.
Names ListOf(const char* buffer) {
    // Each name is read up to its NUL and the pointer then steps past it, by size + 1. The loop
    // stops at the empty name formed by the final NUL, so the buffer must hold a complete list:
    // "COM1\0COM3\0\0" gives two names and stops at offset 10.
    Names names;
    while (*buffer != '\0') {
        names.emplace_back(buffer);
        buffer += names.back().size() + 1;
    }
    return names;
}

// A list as its bytes, final NUL included.
std::string Bytes(const Names& names) {
    // For {"COM1", "COM3"} this gives 11 bytes, 5 + 5 plus the final NUL; an empty vector gives
    // the single NUL alone.
    std::string bytes;
    for (const auto& n : names) {
        bytes += n;
        bytes.push_back('\0');
    }
    bytes.push_back('\0');
    return bytes;
}

// A device folder with one pseudo-terminal per name.
class Ports {
public:
    // Each terminal is made in folder_ under its name and held in ports_, so it stays for as long
    // as the Ports object lives.
    explicit Ports(const Names& names) {
        for (const auto& n : names) {
            ports_.push_back(std::make_unique<sim::PtyPair>(folder_, n));
        }
    }
    const sim::DeviceFolder& Folder() const { return folder_; }

private:
    // Declared before ports_, the folder is built first and destroyed last, after the terminals in
    // it.
    sim::DeviceFolder folder_;
    std::vector<std::unique_ptr<sim::PtyPair>> ports_;
};

// Expected orders compare without letter case and digit by digit as characters: "COM10" comes
// before "COM2" because '1' < '2'. Names that compare equal keep their input order.
TEST(SortPortList, CaseInsensitiveWithDigitsAsCharacters) {
    const struct {
        Names in;
        Names out;
    } table[] = {
        {{"COM3", "COM10", "COM1", "COM2"}, {"COM1", "COM10", "COM2", "COM3"}},
        {{"ttyUSB1", "ttyS10", "ttyS2", "ttyACM0", "ttyS1", "ttyUSB0"},
         {"ttyACM0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB0", "ttyUSB1"}},
        {{"com2", "COM10", "Com1"}, {"Com1", "COM10", "com2"}},
        {{"ttyS0", "ttyacm0"}, {"ttyacm0", "ttyS0"}},
        {{"b", "B", "a"}, {"a", "b", "B"}}, // equal names keep their order
        {{"ttyS0"}, {"ttyS0"}},
        {{}, {}},
    };
    for (const auto& row : table) {
        // The "XYZ" after the final NUL must come back unchanged, which shows the sort touches
        // only the list and keeps its length.
        std::string buffer = Bytes(row.in) + "XYZ";
        SortPortList(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        EXPECT_EQ(buffer, Bytes(row.out) + "XYZ") << "the list keeps its length";
        // A buffer of exactly the list's size is enough.
        std::string exact = Bytes(row.in);
        SortPortList(exact.data(), static_cast<std::uint32_t>(exact.size()));
        EXPECT_EQ(exact, Bytes(row.out));
    }
}

// None of these buffers has a closing NUL within its size, so the list is incomplete and must stay
// as given.
TEST(SortPortList, LeavesABufferWithoutACompleteListAlone) {
    const std::string cases[] = {
        std::string("COM3\0COM1\0", 10), // no final NUL
        std::string("COM3\0COM1", 9),    // no NUL after the last name
        std::string("COM3", 4),
    };
    for (const auto& c : cases) {
        std::string buffer = c;
        SortPortList(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        EXPECT_EQ(buffer, c);
    }
    std::string buffer("COM3\0COM1\0\0", 11);
    // Neither a size of 0 nor a size of 10, which ends just before the final NUL, may change the
    // buffer.
    SortPortList(buffer.data(), 0);
    SortPortList(buffer.data(), 10); // final NUL beyond the size given
    EXPECT_EQ(buffer, std::string("COM3\0COM1\0\0", 11));
    // A null buffer is only passed in: the call must return without touching memory.
    SortPortList(nullptr, 100);
}

TEST(EnumSerialPorts, ListsTheDeviceFolderSorted) {
    Ports ports({"COM3", "COM10", "COM1", "COM2"});
    char buffer[1024];
    std::memset(buffer, 'X', sizeof buffer);
    // The sorted list takes 5 + 6 + 5 + 5 = 21 bytes, so the final NUL lies at index 21 and index
    // 22 still holds the 'X' filler.
    ASSERT_EQ(EnumSerialPorts(buffer, sizeof buffer), 1);
    EXPECT_EQ(ListOf(buffer), (Names{"COM1", "COM10", "COM2", "COM3"}));
    EXPECT_EQ(buffer[21], '\0');
    EXPECT_EQ(buffer[22], 'X') << "nothing written after the list";
}

// With no entries the list is just its final NUL, the return is still 1, and the next byte stays
// 'X'.
TEST(EnumSerialPorts, AnEmptyFolderGivesOneNul) {
    sim::DeviceFolder folder;
    char buffer[16];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(EnumSerialPorts(buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'X');
    // One byte is enough for the empty list.
    EXPECT_EQ(EnumSerialPorts(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '\0');
}

// A regular file, a directory and a dangling symlink lie next to the one terminal, and the folder
// read must skip all three.
TEST(EnumSerialPorts, OnlyTerminalsOfTheFolderAreListed) {
    Ports ports({"ttyUSB0"});
    const auto& folder = ports.Folder();
    ::close(::open((folder / "ttyS0").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    ::mkdir((folder / "ttyS1").c_str(), 0700);
    ASSERT_EQ(::symlink((folder / "gone").c_str(), (folder / "ttyS2").c_str()), 0);
    char buffer[64];
    ASSERT_TRUE(ReadSerialCommKey(buffer, sizeof buffer));
    EXPECT_EQ(ListOf(buffer), Names{"ttyUSB0"});
}

// Symlinks to /dev/null count as terminals here. SetDeviceFolderForTests returns the previous
// folder, which is put back at the end.
TEST(ListSerialPorts, ListsTheTerminalsOfTheDeviceFolderSorted) {
    tools::TempDir dev;
    const std::string previous = platform::SetDeviceFolderForTests(dev.Path());
    EXPECT_EQ(ListSerialPorts(), Names{});
    for (const char* name : {"ttyUSB1", "ttyACM0", "ttyUSB0"}) {
        std::filesystem::create_symlink("/dev/null", dev / name);
    }
    EXPECT_EQ(ListSerialPorts(), (Names{"ttyACM0", "ttyUSB0", "ttyUSB1"}));
    platform::SetDeviceFolderForTests(previous);
}

// Two names need 5 + 5 + 1 = 11 bytes, so 10 lacks room for the final NUL; three need 16.
// ReadSerialCommKey reports whether the folder's list fits.
TEST(EnumSerialPorts, TheTwelveByteBuffer) {
    const struct {
        Names ports;
        std::uint32_t size;
        bool listFits;
    } table[] = {
        {{"COM1", "COM3"}, 12, true},
        {{"COM1", "COM3"}, 11, true}, // 5 + 5 bytes and the final NUL
        {{"COM1", "COM3"}, 10, false},
        {{"COM1", "COM3", "COM4"}, 12, false},
        {{"COM1", "COM3", "COM4"}, 16, true},
    };
    for (const auto& row : table) {
        Ports ports(row.ports);
        // Four guard bytes past the size stay 'X' unless something writes beyond it.
        std::string buffer(row.size + 4, 'X');
        EXPECT_EQ(ReadSerialCommKey(buffer.data(), row.size), row.listFits)
            << row.ports.size() << " ports, " << row.size << " bytes";
        std::memset(buffer.data(), 'X', buffer.size());
        // Probing decides when the list does not fit: none of these names
        // is probed, so the list is then empty.
        ASSERT_EQ(EnumSerialPorts(buffer.data(), row.size), 1);
        // When the list does not fit, EnumSerialPorts probes instead, finds none of these names,
        // and writes only the final NUL.
        EXPECT_EQ(ListOf(buffer.data()), row.listFits ? row.ports : Names{});
        EXPECT_EQ(buffer.substr(row.size), "XXXX") << "nothing written past the size";
    }
}

// The eight names need 47 bytes, which fit in 64 but not in 30. Probing then gives only the names
// it knows, "ttyS2\0ttyS10\0ttyUSB0\0\0" in 22 bytes and in probe order, not in sorted order.
TEST(EnumSerialPorts, ProbesInProbingOrderWhenTheListDoesNotFit) {
    Ports ports({"ttyUSB0", "ttyS10", "COM1", "ttyS2", "COM2", "COM3", "COM4", "COM5"});
    // Holding ttyS10 open must not drop it from either list.
    TSerialIO held; // a port in use is listed all the same
    ASSERT_TRUE(held.Open("ttyS10"));

    char list[64];
    EXPECT_TRUE(ReadSerialCommKey(list, sizeof list));
    EXPECT_EQ(ListOf(list).size(), 8u);

    char buffer[30];
    ASSERT_FALSE(ReadSerialCommKey(buffer, sizeof buffer));
    ASSERT_EQ(EnumSerialPorts(buffer, sizeof buffer), 1);
    EXPECT_EQ(ListOf(buffer), (Names{"ttyS2", "ttyS10", "ttyUSB0"})) << "not sorted";

    // Probing that runs out of space is the one way to 0.
    char small[16];
    // In 16 bytes, ttyS2 and ttyS10 take 13 and ttyUSB0 needs 8 more, so probing fails and
    // EnumSerialPorts returns 0.
    EXPECT_FALSE(ProbeSerialPorts(small, sizeof small));
    EXPECT_EQ(EnumSerialPorts(small, sizeof small), 0);
}

TEST(EnumSerialPorts, AMissingDeviceFolderIsProbed) {
    tools::TempDir dir;
    // The variable is saved and put back afterwards. Pointing it at a subfolder that does not
    // exist makes the folder read fail, and probing then finds nothing: one NUL, and a return of
    // 1.
    const char* old = std::getenv("ZOR_DEV_DIR");
    const std::string saved = old ? old : "";
    ::setenv("ZOR_DEV_DIR", (dir / "none").c_str(), 1);
    char buffer[32];
    EXPECT_FALSE(ReadSerialCommKey(buffer, sizeof buffer));
    EXPECT_EQ(EnumSerialPorts(buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], '\0');
    if (old) {
        ::setenv("ZOR_DEV_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("ZOR_DEV_DIR");
    }
}

// A null buffer or a size of 0 gives 0 or false from each entry point, and the seven 'X' bytes
// stay untouched.
TEST(EnumSerialPorts, NoBufferNoList) {
    Ports ports({"ttyS0"});
    char buffer[8] = "XXXXXXX";
    EXPECT_EQ(EnumSerialPorts(nullptr, 100), 0);
    EXPECT_EQ(EnumSerialPorts(buffer, 0), 0);
    EXPECT_FALSE(ReadSerialCommKey(buffer, 0));
    EXPECT_FALSE(ProbeSerialPorts(buffer, 0));
    EXPECT_FALSE(ProbeSerialPorts(nullptr, 8));
    EXPECT_EQ(std::string(buffer), "XXXXXXX");
}

TEST(SystemPortList, SysfsDevicesWithoutEmptyUartSlots) {
    tools::TempDir sys;
    // An entry is a folder, optionally with a "device" subfolder and a "type" file holding the
    // given text.
    const auto entry = [&](const std::string& name, bool device, const char* type) {
        std::filesystem::create_directories(sys / name);
        if (device) {
            std::filesystem::create_directories(sys / name + "/device");
        }
        if (type) {
            std::ofstream(sys / name + "/type") << type << "\n";
        }
    };
    entry("ttyS0", true, "4");
    entry("ttyS1", true, "0"); // registered, no UART behind it
    entry("ttyS2", false, "4");
    entry("ttyUSB0", true, nullptr);
    entry("ttyACM3", true, nullptr);
    entry("tty1", false, nullptr);
    entry("console", false, nullptr);
    entry("ttyVERYLONGNAME0", true, nullptr);

    // Only entries with a device folder are expected, and a type of 0 drops one. ttyVERYLONGNAME0
    // is left out although it has a device folder. The result's order is not fixed, so it is
    // sorted before the comparison.
    auto names = platform::SysfsSerialPortNames(sys.Path());
    ASSERT_TRUE(names.has_value());
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (Names{"ttyACM3", "ttyS0", "ttyUSB0"}));
    // A missing sysfs folder gives no value at all, which is distinct from an empty list.
    EXPECT_FALSE(platform::SysfsSerialPortNames(sys / "missing").has_value());
}

TEST(SystemPortList, ProbedNames) {
    const auto& names = platform::ProbedPortNames();
    // The 768 names are three runs of 256, ttyS, ttyUSB and ttyACM numbered 0 to 255, as the
    // checks at 0, 255, 256, 512 and the end show.
    ASSERT_EQ(names.size(), 768u);
    EXPECT_EQ(names.front(), "ttyS0");
    EXPECT_EQ(names[255], "ttyS255");
    EXPECT_EQ(names[256], "ttyUSB0");
    EXPECT_EQ(names[512], "ttyACM0");
    EXPECT_EQ(names.back(), "ttyACM255");
}

// A list ends at its first empty name or at the end of the given size, whichever comes first. A
// name with no NUL before the end still counts, and bytes after the double NUL are ignored.
TEST(PortListNames, TheNamesOfADoubleNulListInTheirOrder) {
    struct Row {
        std::string bytes;
        std::vector<std::string> names;
    } rows[] = {
        {std::string("ttyS0\0ttyUSB0\0\0", 15), {"ttyS0", "ttyUSB0"}},
        {std::string("\0", 1), {}},
        {std::string("\0ttyS0\0\0", 8), {}}, // an empty name ends the list
        {std::string("COM1\0COM3\0\0x", 12), {"COM1", "COM3"}},
        // A buffer that does not finish its list ends it.
        {std::string("ttyS0\0ttyS1", 11), {"ttyS0", "ttyS1"}},
        {std::string("ttyACM0", 7), {"ttyACM0"}},
        {std::string(), {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PortListNames(row.bytes.data(), row.bytes.size()), row.names)
            << testing::PrintToString(row.bytes);
    }
}

// The chosen name is looked up in now by exact, case-sensitive name; -1 means it is absent. Only
// when pickNewPort is set does the first name of now that is missing from shown replace it, and
// picked is then true. In the COM5 row, COM5 and COM7 are new, so index 2 is chosen.
TEST(SelectPortAfterChange, KeepsTheChoiceByNameAndPicksANewPortOnlyWhenAsked) {
    using Names = std::vector<std::string>;
    struct Row {
        const char* what;
        Names now, shown;
        std::string chosen;
        bool pickNewPort;
        int index;
        bool picked;
    } rows[] = {
        {"the choice keeps its name in another order",
         {"ttyUSB1", "ttyUSB0"},
         {"ttyUSB0", "ttyUSB1"},
         "ttyUSB0",
         false,
         1,
         false},
        {"a chosen port that went leaves nothing selected",
         {"ttyUSB1"},
         {"ttyUSB0", "ttyUSB1"},
         "ttyUSB0",
         true,
         -1,
         false},
        {"no choice stays no choice", {"ttyS0", "ttyUSB0"}, {"ttyS0"}, "", false, -1, false},
        {"a new port is chosen when asked",
         {"ttyS0", "ttyUSB0"},
         {"ttyS0"},
         "ttyS0",
         true,
         1,
         true},
        {"of two new ports the first in the list's order",
         {"COM1", "COM3", "COM5", "COM7"},
         {"COM1", "COM3"},
         "COM1",
         true,
         2,
         true},
        {"not asked: a new port is only listed",
         {"COM1", "COM3", "COM7"},
         {"COM1", "COM3"},
         "COM3",
         false,
         1,
         false},
        {"asked, but every port was listed before",
         {"COM3", "COM1"},
         {"COM1", "COM3"},
         "COM1",
         true,
         1,
         false},
        {"a name that differs in letter case is another port",
         {"ttyusb0", "ttyUSB1"},
         {"ttyUSB1"},
         "ttyUSB0",
         false,
         -1,
         false},
        {"a new port is new by exact name", {"ttyusb0"}, {"ttyUSB0"}, "", true, 0, true},
        {"a kept name that is not listed is chosen when it comes back",
         {"COM1", "COM9"},
         {"COM1"},
         "COM9",
         false,
         1,
         false},
        {"the first of equal names", {"COM1", "COM1"}, {}, "COM1", false, 0, false},
        {"the first fill of an empty chooser picks when asked", {"COM1"}, {}, "", true, 0, true},
        {"no ports", {}, {"COM1"}, "COM1", true, -1, false},
    };
    for (const Row& row : rows) {
        const TPortSelection selection =
            SelectPortAfterChange(row.now, row.shown, row.chosen, row.pickNewPort);
        EXPECT_EQ(selection.index, row.index) << row.what;
        EXPECT_EQ(selection.picked, row.picked) << row.what;
    }
}

} // namespace
