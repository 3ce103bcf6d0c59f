/*
 * Checks the converter's path helpers and its fixed-width field copy: when a default extension is
 * added, what name the merge's temporary file gets, how a bare file name is found beside a
 * reference file, and how a field is filled and then overwritten.
 */
#include "converter/converter_program.h"
#include "converter/fixed_field.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// An extension is added only when the last path part has no dot; a dot in a folder name does not
// count, and backslashes become slashes either way.
TEST(ConverterPaths, AddDefaultExtension) {
    struct Case {
        std::string path, extension, expected;
    } cases[] = {
        {"set", ".ini", "set.ini"},
        {"set.ini", ".ini", "set.ini"},
        {"my.set", ".ini", "my.set"},
        {"dir.v2/set", ".ini", "dir.v2/set.ini"},
        {"dir.v2\\set", ".dat", "dir.v2/set.dat"},
        {"C:\\out\\set.a", ".dat", "C:/out/set.a"},
        {"-x", ".ini", "-x.ini"},
    };
    for (const Case& c : cases) {
        std::string p = c.path;
        converter::AddDefaultExtension(p, c.extension);
        EXPECT_EQ(p, c.expected) << c.path;
    }
}

TEST(ConverterPaths, MergeTempName) {
    // Everything from the first dot of the last path part is replaced by ".$fw"; a name without a
    // dot gets it appended, and ".dat" keeps nothing before it.
    EXPECT_EQ(converter::MergeTempName("/out/set.a.dat"), "/out/set.$fw");
    EXPECT_EQ(converter::MergeTempName("/out.d/set"), "/out.d/set.$fw");
    EXPECT_EQ(converter::MergeTempName("set.dat"), "set.$fw");
    EXPECT_EQ(converter::MergeTempName(".dat"), ".$fw");
}

TEST(ConverterPaths, FindFileNear) {
    const tools::TempDir temp;
    const fs::path dir = temp.Path();
    tools::WriteFile(dir / "fw.bin", "x");
    fs::create_directory(dir / "sub.bin");

    // A bare name found beside the reference file is replaced by its full path; on failure the
    // name stays as it was.
    std::string name = "fw.bin";
    EXPECT_TRUE(converter::FindFileNear(name, (dir / "set.ini").string()));
    EXPECT_EQ(name, (dir / "fw.bin").string());

    name = "missing.bin";
    EXPECT_FALSE(converter::FindFileNear(name, (dir / "set.ini").string()));
    EXPECT_EQ(name, "missing.bin");

    name = "sub.bin"; // a folder is no file
    EXPECT_FALSE(converter::FindFileNear(name, (dir / "set.ini").string()));

    name = "fw.bin";
    EXPECT_FALSE(converter::FindFileNear(name, "set.ini")); // reference without a folder
    EXPECT_EQ(name, "fw.bin");

    name = "nowhere\\fw.bin"; // a name with a folder counts as found, unchanged but for "\"
    EXPECT_TRUE(converter::FindFileNear(name, (dir / "set.ini").string()));
    EXPECT_EQ(name, "nowhere/fw.bin");

    name = std::string(300, 'n'); // a candidate longer than a path may be
    EXPECT_FALSE(converter::FindFileNear(name, (dir / "set.ini").string()));

    EXPECT_TRUE(converter::FileIsReadable((dir / "fw.bin").string()));
    EXPECT_FALSE(converter::FileIsReadable((dir / "sub.bin").string()));
}

// The field is first filled with the fill byte over the width, then the source is copied over it
// up to the width, with no terminator written.
TEST(CopyFixedField, FillsThenCopies) {
    char field[6];
    converter::CopyFixedField(field, "ab", 5, '.');
    field[5] = 0;
    EXPECT_STREQ(field, "ab...");
    converter::CopyFixedField(field, "abcdefgh", 5, 0);
    EXPECT_EQ(std::string(field, 5), "abcde");
    EXPECT_EQ(field[5], 0); // nothing written past the width
}

} // namespace
