/*
 * Sets up a temporary package folder and reads one converted parameter page. The constructor
 * copies torvik.bin and sennox from the build folder, appends the spec's lines to the example
 * torvik.cfg and writes the example firmware with the chosen block count. SennoxParameterPage runs
 * sennox on a set file into another temporary folder and returns the bytes of page 0xDD from the
 * data file it made.
 */
#include "tools/loader_package.h"

#include "library/bootloader_file.h"
#include "platform/process.h"
#include "tools/bootloader_fixtures.h"
#include "tools/build_dirs.h"

#include <algorithm>
#include <filesystem>

namespace tools {

namespace {

namespace fs = std::filesystem;

} // namespace

LoaderPackage::LoaderPackage(const LoaderPackageSpec& spec) {
    const std::string bin = spec.binDir.empty() ? tools::BinDir() : spec.binDir;
    const std::string source = spec.sourceDir.empty() ? tools::SourceDir() : spec.sourceDir;
    // Copies, not links: the loader finds its configuration and the
    // converter beside the path it was started as.
    fs::copy_file(bin + "/torvik.bin", dir_ / "torvik.bin");
    fs::copy_file(bin + "/sennox", dir_ / "sennox");
    const std::string config = tools::ReadFile(source + "/examples/torvik.cfg");
    tools::WriteFile(dir_ / "torvik.cfg", config + spec.extraConfig);
    tools::WriteFile(dir_ / "firmware.bin",
                     tools::Bytes(tools::MakeExampleFirmware(spec.firmwareBlocks)));
}

std::optional<Page> SennoxParameterPage(const std::string& setPath, const std::string& binDir) {
    tools::TempDir out;
    const std::string sennox = (binDir.empty() ? tools::BinDir() : binDir) + "/sennox";
    const std::string data = out / "set.dat";
    if (!platform::RunProcess(sennox, {sennox, setPath, data}).Succeeded()) {
        return std::nullopt;
    }
    TBootloaderFile file;
    if (!file.Load(data)) {
        return std::nullopt;
    }
    // The first block whose page is 0xDD wins. A file without one gives nothing, and so does a
    // failed run or load.
    for (const s_BL_Block& block : file.DataBlocks) {
        if (block.page == 0xDD) {
            Page page{};
            std::copy(std::begin(block.data), std::end(block.data), page.begin());
            return page;
        }
    }
    return std::nullopt;
}

} // namespace tools
