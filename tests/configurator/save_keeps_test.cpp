// Saving in ZOR's window keeps what the set's file holds beyond ZOR's
// editors: each example, opened and saved as a user does, converts with the
// real sennox to the same data file as before and opens to the same editors;
// a new set carries nothing of the file that was open before it.
#include "configurator/main_form.h"
#include "platform/process.h"
#include "tests/configurator/zor_start.h"
#include "tools/build_dirs.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tools::ReadFile;
using zor_test::OpenWithDialog;
using zor_test::ZorStart;

constexpr int kSennoxMs = 20000;

// The data file the real sennox makes of the parameter-set file input
// (written beside it); empty when it failed. The data file's header carries
// the input's modification time, so every input is given the same one first.
std::string SennoxData(const std::string& input) {
    const timespec times[2] = {{946684860, 0}, {946684860, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0) << input;
    const std::string sennox = tools::BinDir() + "/sennox";
    const std::string output = input + ".dat";
    std::string said;
    platform::ProcessOptions options;
    options.captureOutput = true;
    options.onOutput = [&said](const char* data, std::size_t n) { said.append(data, n); };
    platform::Process process;
    if (!process.Start(sennox, {sennox, input, output}, options)) {
        ADD_FAILURE() << "sennox did not start: " << sennox;
        return "";
    }
    if (!process.Wait(kSennoxMs)) {
        process.Terminate(1000);
        ADD_FAILURE() << "sennox did not end within " << kSennoxMs << " ms";
        return "";
    }
    EXPECT_TRUE(process.Result().Succeeded()) << input << ": " << said;
    return ReadFile(output);
}

std::vector<std::string> ExampleSets() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(tools::SourceDir()) / "examples")) {
        if (entry.path().extension() == ".ini") {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

TEST(SaveKeeps, EachExampleSavedConvertsToTheSameDataFileAndOpensToTheSameEditors) {
    const std::vector<std::string> examples = ExampleSets();
    ASSERT_GE(examples.size(), 3u);
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        ZorStart start;
        // The file as it was, under the same name, for the converter's
        // defaults that come from the name.
        const std::string original = start.Example(example, "original/" + example);
        const std::string path = start.Example(example);
        auto form = start.Show({path});
        ASSERT_EQ(form->CurrentFile(), path);
        const std::string opened = zor_test::EditorState(*form);

        // A letter typed and taken back marks the set changed; Save writes it.
        zor_test::TypeDescription(*form, "x");
        QTest::keyClick(form->Controls().DescriptionEdit, Qt::Key_Backspace);
        ASSERT_TRUE(form->Modified());
        form->Controls().Save->trigger();
        EXPECT_FALSE(form->Modified());
        EXPECT_EQ(start.boxes.Count(), 0u);
        EXPECT_NE(ReadFile(path), ReadFile(original)) << "the file was not written anew";

        const std::string before = SennoxData(original);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(SennoxData(path), before) << "sennox builds another data file from the saved set";

        form->Controls().New->trigger();
        OpenWithDialog(start, *form, path);
        EXPECT_EQ(zor_test::EditorState(*form), opened);
    }
}

// The converter's keys and sections belong to the file: a new set, saved
// where the file was open before, holds only what the editors hold.
TEST(SaveKeeps, ANewSetCarriesNothingOfTheFileOpenBeforeIt) {
    ZorStart start;
    const std::string lever = start.Example("gear-lever.ini");
    ASSERT_NE(ReadFile(lever).find("[GearLever]"), std::string::npos);
    auto form = start.Show();
    OpenWithDialog(start, *form, lever);
    ASSERT_EQ(form->CurrentFile(), lever);

    form->Controls().New->trigger();
    const std::string fresh = start.Files() + "/fresh.ini";
    start.dialogs.Choose(fresh);
    form->Controls().SaveAs->trigger();
    ASSERT_EQ(form->CurrentFile(), fresh);
    const std::string saved = ReadFile(fresh);
    EXPECT_EQ(saved.find("GearLever"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Title"), std::string::npos) << saved;
}

// A file that does not open leaves the set's file as it was: saving then
// still keeps what that file holds.
TEST(SaveKeeps, AFileThatDoesNotOpenLeavesTheOpenFilesContentKept) {
    ZorStart start;
    const std::string lever = start.Example("gear-lever.ini");
    const std::string other = start.File("other.ini", "[Settings]\r\nId={0}\r\nTitle=Other\r\n");
    auto form = start.Show({lever});
    OpenWithDialog(start, *form, other);
    ASSERT_EQ(start.boxes.Count(), 1u);
    EXPECT_EQ(start.boxes.Last().text, "Invalid configuration file!");

    zor_test::TypeDescription(*form, " changed");
    form->Controls().Save->trigger();
    const std::string saved = ReadFile(lever);
    EXPECT_NE(saved.find("Title=Race bike with gear lever\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\n[GearLever]\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Other"), std::string::npos) << saved;
}

} // namespace
