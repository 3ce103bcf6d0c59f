// A save keeps what a parameter-set file carries beyond ZOR's reader: a set
// read together with what its file held beyond it and written back with it
// gives a file that ZOR reads as the same set and the converter builds into
// the same box, while whatever ZOR reads comes from the record alone.
#include "converter/parameter_block_builder.h"
#include "converter/settings_description.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/parameter_set_writer.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

using namespace paramset;

namespace {

// The identity line of the Settings section, with the CRLF endings every text here uses; saved
// files are compared byte for byte, so the endings are part of what is checked.
const std::string kId = "Id={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\r\n";
// The keys of a set that both readers read alike, as a file gives them.
const std::string kBody = "Comment=c\r\nRestartMode=2\r\nCylinderCount=1\r\nIgnitionCount=4\r\n"
                          "IgnitionCycleSize=720\r\nMinEngineSpeed=1800\r\n";
// The same set as the writer writes it: kHead, the flash lamp's on-speeds
// when there are any, kTail, the flash lamp's other keys.
const std::string kHead =
    "[Settings]\r\n" + kId +
    "Comment=c\r\nMaxBreakDuration=0\r\nIgnitionCount=4\r\nCylinderCount=1\r\n";
// The writer puts its keys in its own order and adds MaxBreakDuration=0 although kBody lacks it,
// so the saved text differs from the body it was read from.
const std::string kTail = "RestartMode=2\r\nIgnitionCycleSize=720\r\nMinEngineSpeed=1800\r\n";
// The whole saved file for kBody when no flash-lamp speed is set and nothing is kept, as the last
// case shows.
const std::string kRecord = kHead + kTail;
const std::string kLever = "Min=0\r\nMax=255\r\nIdle=128\r\nUpshiftRollMovement=150\r\n"
                           "UpshiftClawMeetsClaw=190\r\nUpshiftEndStop=240\r\n"
                           "DownshiftRollMovement=100\r\nDownshiftClawMeetsClaw=60\r\n"
                           "DownshiftEndStop=15\r\n";

// What the converter makes of a file: the box's block, the firmware it
// merges, the data file's title and the gear lever.
std::string Converted(const std::string& path) {
    // Everything goes into one string so that a single EXPECT_EQ compares it all: the raw bytes of
    // the built block, then the firmware, the data file's title and five gear-lever values; a
    // failed build yields "error " and its message instead.
    converter::IniFile ini;
    ini.Load(path.c_str());
    ParameterBlock block = converter::PreparedBlock();
    converter::ParameterSetExtras extras;
    const converter::BlockError error = converter::BuildParameterBlock(ini, block, extras);
    if (error != converter::BlockError::None)
        return std::string("error ") + converter::BlockErrorMessage(error);
    // Both files compared are named set.ini and the same name "set" is passed, so the description
    // and title cannot differ by name alone.
    converter::FormatSettingsDescription(block, extras.gearLever, ini, "set");
    const converter::GearLever& g = extras.gearLever;
    return std::string(reinterpret_cast<const char*>(&block), sizeof block) +
           "\nfirmware: " + extras.firmware + "\ntitle: " + converter::DataFileTitle(ini, "set") +
           "\nlever: " + std::to_string(g.Min) + " " + std::to_string(g.Max) + " " +
           std::to_string(g.Idle) + " " + std::to_string(g.UpshiftEndStop) + " " +
           std::to_string(g.DownshiftEndStop);
}

class KeptContentTest : public ::testing::Test {
protected:
    // Separate subfolders let the saved and plain files share the name set.ini with the original,
    // which keeps the converter's name-based defaults alike.
    KeptContentTest() {
        std::filesystem::create_directory(temp_ / "saved");
        std::filesystem::create_directory(temp_ / "plain");
    }
    // The file as it was opened, and where it is saved (same name, so the
    // converter's defaults from the name stay alike).
    std::string Original(const std::string& text) {
        // Every call overwrites the same original file and returns its path.
        tools::WriteFile(original_, text);
        return original_;
    }
    tools::TempDir temp_;
    const std::string original_ = temp_ / "set.ini";
    const std::string saved_ = temp_ / "saved/set.ini";
};

struct KeepCase {
    const char* name;
    std::string file;
    std::string saved;
};

TEST_F(KeptContentTest, SaveKeepsWhatZorDoesNotReadAndDropsWhatItDoes) {
    // The cases show the save rules: keys ZOR reads are rewritten by the writer, everything else
    // is kept. Older names become current ones (RpmFlashOn=9000 saves as GsfOn=9000, T0 as GsfT0)
    // and GsfMode disappears; of a key given twice only the first value survives, while both
    // Firmware lines stay; a later [SETTINGS] section merges its unread Title into the one
    // Settings section; a section before Settings moves after it; an [Id] section holding only its
    // Id is dropped; leading and trailing blank lines go, comment lines stay.
    const KeepCase cases[] = {
        {"the converter's keys and gear lever",
         "[Settings]\r\n" + kId + "Firmware=fw.bin\r\n" + kBody +
             "Title=Race\r\n\r\n[GearLever]\r\n" + kLever,
         kRecord + "Firmware=fw.bin\r\nTitle=Race\r\n\r\n[GearLever]\r\n" + kLever},
        {"the older identity",
         "[Id]\r\nId=1.20041001.1\r\n\r\n[Settings]\r\nFirmware=fw.bin\r\n" + kBody,
         kRecord + "Firmware=fw.bin\r\n"},
        {"the older identity's section with more in it",
         "[Id]\r\nId=1.20041001.1\r\nMadeBy=tool 2\r\n[Settings]\r\n" + kBody,
         kRecord + "\r\n[Id]\r\nMadeBy=tool 2\r\n"},
        {"older key names",
         "[Settings]\r\n" + kId + kBody +
             "RpmFlashOn=9000\r\nRpmFlashOff=90%\r\nT0=5\r\nT1=50\r\nGsfMode=1\r\n"
             "Title=Old\r\n",
         kHead + "GsfOn=9000\r\n" + kTail + "GsfT0=5\r\nGsfOff=90%\r\nGsfT1=50\r\nTitle=Old\r\n"},
        {"names in odd case",
         "[settings]\r\nid={6ca2b223-69bd-45dc-b27d-3d22763eec06}\r\n" + kBody +
             "gsfon=6000\r\nFIRMWARE=fw.bin\r\n\r\n[gearLEVER]\r\n" + kLever,
         kHead + "GsfOn=6000\r\n" + kTail + "FIRMWARE=fw.bin\r\n\r\n[gearLEVER]\r\n" + kLever},
        {"a section before Settings",
         "[Other]\r\nX=1\r\n\r\n[Settings]\r\n" + kId + kBody + "Title=t\r\n",
         kRecord + "Title=t\r\n\r\n[Other]\r\nX=1\r\n"},
        {"keys twice",
         "[Settings]\r\n" + kId + kBody +
             "Firmware=a.bin\r\nGsfOn=6000\r\nFirmware=b.bin\r\nGsfOn=7000\r\nComment=second\r\n",
         kHead + "GsfOn=6000\r\n" + kTail + "Firmware=a.bin\r\nFirmware=b.bin\r\n"},
        {"Settings twice",
         "[Settings]\r\n" + kId + kBody + "Firmware=a.bin\r\n[GearLever]\r\n" + kLever +
             "[SETTINGS]\r\nTitle=later\r\nRestartMode=4\r\n",
         kRecord + "Firmware=a.bin\r\nTitle=later\r\n\r\n[GearLever]\r\n" + kLever},
        {"comment lines and blank lines",
         "\r\n; bike of 2006\r\n\r\n[Settings]\r\n" + kId + "\r\n; no flash lamp\r\n" + kBody +
             "Title=t\r\n\r\n\r\n[GearLever]\r\n; measured\r\nMin=0\r\n\r\n" +
             kLever.substr(kLever.find("Max")) + "\r\n\r\n",
         "; bike of 2006\r\n\r\n" + kRecord + "; no flash lamp\r\nTitle=t\r\n\r\n[GearLever]\r\n" +
             "; measured\r\nMin=0\r\n\r\n" + kLever.substr(kLever.find("Max"))},
        {"nothing beyond the set", "[Settings]\r\n" + kId + kBody, kRecord},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet set;
        KeptContent kept;
        // The set is read with what the file held beyond it and written back with it; the saved
        // text must equal the case's expectation exactly.
        ASSERT_TRUE(ReadParameterFile(set, Original(c.file), kept));
        ASSERT_TRUE(WriteParameterFile(set.Block, saved_, kept));
        EXPECT_EQ(tools::ReadFile(saved_), c.saved);

        ParameterSet back;
        KeptContent keptAgain;
        ASSERT_TRUE(ReadParameterFile(back, saved_, keptAgain));
        // Reading the saved file must give the very same block bytes as reading the original.
        EXPECT_EQ(std::memcmp(&back.Block, &set.Block, sizeof set.Block), 0)
            << "ZOR reads it alike";
        // The converter must build the same block, firmware, title and lever from both files, so a
        // kept line never loses or shifts what only the converter reads.
        EXPECT_EQ(Converted(saved_), Converted(original_)) << "the converter builds it alike";
        // Reading the saved file must collect the same kept content again, so a further save
        // writes the same lines.
        EXPECT_EQ(keptAgain, kept) << "a second save keeps the same";
    }
}

struct EditCase {
    const char* name;
    // A no-op edit checks that an unchanged value still survives the save.
    std::function<void(ParameterBlock&)> edit;
    std::uint16_t gsfOn; // what both readers read from the saved file
    std::uint16_t rlfOn;
};

// Keys that the file held under older names or twice never outlive an edit
// of their value.
TEST_F(KeptContentTest, AnEditedValueWinsOverEveryNameTheFileGaveIt) {
    // GsfOn appears twice with RpmFlashOn between them, and RLF only under its older name:
    // unchanged, the first GsfOn gives 6000 and RlRpmFlashOn gives 8000.
    const std::string file = "[Settings]\r\n" + kId + kBody +
                             "GsfOn=6000\r\nRpmFlashOn=7000\r\nGsfOn=7500\r\nRlRpmFlashOn=8000\r\n"
                             "Firmware=fw.bin\r\n";
    const EditCase cases[] = {
        {"unchanged", [](ParameterBlock&) {}, 6000, 8000},
        {"new speeds", [](ParameterBlock& b) { b.GsfOn = 6500, b.RlfOn = 9000; }, 6500, 9000},
        {"flash lamp off", [](ParameterBlock& b) { b.GsfOn = 0, b.RlfOn = 0; }, 0, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet set;
        KeptContent kept;
        ASSERT_TRUE(ReadParameterFile(set, Original(file), kept));
        c.edit(set.Block);
        // The comment is changed in every case, so the save must also rewrite the Comment key,
        // which reads back as "edited".
        SetComment(set.Block, "edited");
        ASSERT_TRUE(WriteParameterFile(set.Block, saved_, kept));

        const std::string saved = tools::ReadFile(saved_);
        // Firmware stays as a line of its own; the search for RpmFlashOn also matches
        // RlRpmFlashOn, so it checks that neither older name survives the save.
        EXPECT_NE(saved.find("\r\nFirmware=fw.bin\r\n"), std::string::npos);
        EXPECT_EQ(saved.find("RpmFlashOn"), std::string::npos);
        ParameterSet back;
        ASSERT_TRUE(ReadParameterFile(back, saved_));
        EXPECT_EQ(back.Block.GsfOn, c.gsfOn);
        EXPECT_EQ(back.Block.RlfOn, c.rlfOn);
        EXPECT_EQ(CommentText(back.Block), "edited");
        converter::IniFile ini;
        ini.Load(saved_.c_str());
        ParameterBlock box = converter::PreparedBlock();
        converter::ParameterSetExtras extras;
        // The converter must read the same speeds as ZOR, so no duplicate or older key left in the
        // file can give it a different value.
        ASSERT_EQ(converter::BuildParameterBlock(ini, box, extras), converter::BlockError::None);
        EXPECT_EQ(box.GsfOn, c.gsfOn);
        EXPECT_EQ(box.RlfOn, c.rlfOn);
        EXPECT_EQ(extras.firmware, "fw.bin");
    }
}

// Files mixed from lines of every kind, read keys among them in any case,
// under older names, twice, in sections of any name: what is kept never
// changes what ZOR reads, and a saved file keeps the same again.
TEST_F(KeptContentTest, KeptLinesNeverChangeWhatZorReads) {
    // The pool mixes section headers in any case, padded and with a trailing comment, a header
    // without its closing bracket, read keys under current and older names and with blanks around
    // =, converter keys, a key without =, an empty key, blank and comment lines, and a key with
    // leading non-ASCII bytes.
    const char* const lines[] = {"[Settings]",
                                 "[settings]",
                                 " [ SETTINGS ] ; main",
                                 "[Settings",
                                 "[Id]",
                                 "[GearLever]",
                                 "[Other]",
                                 "GsfOn=6000",
                                 "gsfon = 7000",
                                 "RpmFlashOn=8000",
                                 "GsfOff=90%",
                                 "T1=50",
                                 "GsfMode=0",
                                 "RlfOn=9000",
                                 "RlRpmFlashOn=9500",
                                 "Comment=x",
                                 "IgnitionCycleSize=360",
                                 "CylinderCount=2",
                                 "IgnitionCount=1",
                                 "RestartMode=1",
                                 "Id=1.20041001.1",
                                 kId.c_str(),
                                 "Firmware=fw.bin",
                                 "Title=t",
                                 "Min=0",
                                 "X = 1",
                                 "GsfOn",
                                 " ; note",
                                 "",
                                 "  ",
                                 "=5",
                                 "\xEF\xBB\xBFKey=bom"};
    // A fixed seed makes the 300 files the same on every run; each gets 0 to 24 lines drawn from
    // the pool.
    std::mt19937 rng(20061001);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(lines) - 1);
    std::uniform_int_distribution<int> count(0, 24);
    const std::string plain = temp_ / "plain/set.ini";
    int sets = 0;
    for (int i = 0; i < 300; ++i) {
        // Every third file starts without a header and identity, so many of them are not parameter
        // sets and are skipped below.
        std::string file = i % 3 == 0 ? "" : "[Settings]\r\n" + kId;
        for (int n = count(rng); n > 0; --n)
            file += std::string(lines[pick(rng)]) + (n % 4 == 0 ? "\n" : "\r\n");
        SCOPED_TRACE(file);
        ParameterSet set;
        KeptContent kept;
        // The result is not checked here: whether the text is a set at all is decided by
        // IsParameterSet on the original file.
        ReadParameterFile(set, Original(file), kept);
        if (!IsParameterSet(platform::TIniFile(original_)))
            continue;
        ++sets;
        ASSERT_TRUE(WriteParameterFile(set.Block, saved_, kept));
        // The same block is also written without kept content, as the reference for what the
        // record alone gives.
        ASSERT_TRUE(WriteParameterFile(set.Block, plain));

        ParameterSet withKept, withoutKept;
        KeptContent keptAgain;
        // Reading with kept lines and reading the plain file must agree on the result, the block
        // bytes and CommentMissing, and the saved file must keep exactly what the original kept.
        EXPECT_EQ(ReadParameterFile(withKept, saved_, keptAgain),
                  ReadParameterFile(withoutKept, plain));
        ASSERT_EQ(std::memcmp(&withKept.Block, &withoutKept.Block, sizeof withKept.Block), 0);
        ASSERT_EQ(withKept.CommentMissing, withoutKept.CommentMissing);
        ASSERT_EQ(keptAgain, kept);
    }
    // At least half the files must be sets, so skipping cannot hollow out the test.
    EXPECT_GE(sets, 150);
}

} // namespace
