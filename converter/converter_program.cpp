#include "converter/converter_program.h"

#include "converter/data_file.h"
#include "converter/fixed_field.h"
#include "converter/ini_file.h"
#include "converter/parameter_block_builder.h"
#include "converter/settings_description.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <cstdio>
#include <vector>

namespace converter {

namespace {

constexpr std::uint32_t kBlockAddress = 0xDD00;

void PrintLine(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintUsage() {
    PrintLine("ZOR parameter set converter V1.0.19");
    PrintLine("SYNTAX: SENNOX [options] input-file[.ini] [output-file[.dat]]");
    PrintLine("");
}

// The firmware named by the set: unchanged when readable as given (against
// the current folder), else next to the input, else next to the program.
std::string ResolveFirmware(std::string name, const std::string& input,
                            const std::string& program) {
    if (name.empty() || FileIsReadable(name)) {
        return name;
    }
    if (!FindFileNear(name, input)) {
        FindFileNear(name, program);
    }
    return name;
}

void FillDataHeader(s_BL_Header& h, const std::string& input, const std::string& title) {
    h.SetU32(hdr::kDataTimeStamp, SecondsSince2000(input));
    CopyFixedField(h.bytes + hdr::kDataTitle, title, hdr::kDataTitleSize - 1, '\0');
    h.SetU16(hdr::kDataAMin, 1);
    h.SetU16(hdr::kDataAMax, 1);
    h.SetU16(hdr::kDataBMin, 1);
    h.SetU16(hdr::kDataBMax, 1);
    h.SetU32(hdr::kDevHMin, 20041001);
    h.SetU32(hdr::kDevHMax, 20041002);
    h.SetU32(hdr::kDevMMin, 1);
    h.SetU32(hdr::kDevMMax, 1);
}

// Has the loader combine firmware and the data file at output into output.
bool Merge(const std::string& firmware, const std::string& output, const std::string& input,
           const std::string& program) {
    const std::string temp = MergeTempName(output);
    // The temporary name must not be a file the user gave us: deleting it
    // would destroy the input, the firmware or the data file itself.
    if (temp.size() > kMaxPathLength || temp == output || platform::SameFile(temp, input) ||
        platform::SameFile(temp, firmware) || platform::SameFile(temp, output)) {
        return false;
    }
    platform::RemoveFile(temp);
    platform::RenameFile(output, temp);

    std::string loader = "torvikc";
    std::string option = "-m";
    FindFileNear(loader, program);
    if (!FileIsReadable(loader)) {
        loader = "torvik";
        option = "--merge";
        FindFileNear(loader, program);
    }
    std::fflush(stdout);
    const platform::ProcessResult result =
        platform::RunProcess(loader, {loader, option, firmware, temp, output});
    platform::RemoveFile(temp);
    return result.Succeeded();
}

} // namespace

void AddDefaultExtension(std::string& path, const std::string& extension) {
    platform::BackslashesToSlashes(path);
    if (platform::FileNamePart(path).find('.') == std::string::npos) {
        path += extension;
    }
}

bool FileIsReadable(const std::string& path) {
    return platform::IsReadableFile(path);
}

bool FindFileNear(std::string& name, const std::string& reference) {
    platform::BackslashesToSlashes(name);
    if (name.find('/') != std::string::npos) {
        return true;
    }
    const std::string folder = platform::FolderPart(reference);
    if (folder.empty()) {
        return false;
    }
    const std::string candidate = folder + name;
    if (candidate.size() > kMaxPathLength || !FileIsReadable(candidate)) {
        return false;
    }
    name = candidate;
    return true;
}

std::string MergeTempName(const std::string& output) {
    const std::size_t nameStart = output.size() - platform::FileNamePart(output).size();
    const std::size_t dot = output.find('.', nameStart);
    return (dot == std::string::npos ? output : output.substr(0, dot)) + ".$fw";
}

int RunConverter(int argc, char* argv[]) {
    if (argc < 2) {
        PrintUsage();
        return 1;
    }
    // Paths longer than a path may be are refused, never cut into another path.
    std::string input = argv[1];
    AddDefaultExtension(input, ".ini");
    std::string output;
    if (argc >= 3) {
        output = argv[2];
        AddDefaultExtension(output, ".dat");
    } else {
        output = input.substr(0, input.rfind('.')) + ".dat";
    }
    if (input.size() > kMaxPathLength || output.size() > kMaxPathLength) {
        return 1;
    }
    const std::string program = platform::ProgramPath(argv[0]);

    if (!FileIsReadable(input)) {
        PrintLine("Cannot open input file!");
        return 1;
    }
    ParameterBlock block = PreparedBlock();
    IniFile ini;
    ini.Load(input.c_str());
    const std::string baseName = platform::BaseName(input);

    ParameterSetExtras extras;
    const BlockError error = BuildParameterBlock(ini, block, extras);
    // Resolved whenever the set names one, also when a later rule fails: the
    // output is emptied before the message either way.
    const std::string firmware = ResolveFirmware(extras.firmware, input, program);

    // Emptying the output must never empty the input, nor the firmware that
    // the set names.
    if (platform::SameFile(input, output) || platform::SameFile(firmware, output) ||
        !platform::CreateEmptyFile(output)) {
        PrintLine("Cannot create output file!");
        return 1;
    }
    if (error == BlockError::FirmwareNameTooLong) {
        platform::RemoveFile(output);
        return 1;
    }
    if (error != BlockError::None) {
        PrintLine(BlockErrorMessage(error));
        return 1;
    }
    FormatSettingsDescription(block, extras.gearLever, ini, baseName);

    TDataFileWriter file;
    TBL_PageVector pages;
    std::uint8_t bytes[paramset::kParameterBlockSize];
    paramset::BlockToBytes(block, bytes);
    Assign(pages, kBlockAddress, bytes, sizeof bytes);
    BuildDataBlocks(pages, file.DataBlocks);
    FillDataHeader(file.DataHeader, input, DataFileTitle(ini, baseName));
    if (!file.Save(output)) {
        platform::RemoveFile(output);
        return 1;
    }

    if (firmware.empty() || !FileIsReadable(firmware)) {
        return 0;
    }
    if (!Merge(firmware, output, input, program)) {
        // A failed merge leaves no output: whatever lies there is not the
        // combined file.
        platform::RemoveFile(output);
        return 1;
    }
    return 0;
}

} // namespace converter
