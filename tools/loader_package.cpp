#include "tools/loader_package.h"

#include "library/bootloader_file.h"
#include "platform/process.h"
#include "tools/bootloader_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zor_test {

namespace {

namespace fs = std::filesystem;

std::string Dir(const char* variable) {
    const char* dir = std::getenv(variable);
    if (dir == nullptr || *dir == '\0') {
        throw std::runtime_error(std::string(variable) +
                                 " is not set (run the test through ctest)");
    }
    return dir;
}

} // namespace

LoaderPackage::LoaderPackage(const LoaderPackageSpec& spec) {
    const std::string bin = spec.binDir.empty() ? Dir("ZOR_BIN_DIR") : spec.binDir;
    const std::string source = spec.sourceDir.empty() ? Dir("ZOR_SOURCE_DIR") : spec.sourceDir;
    // Copies, not links: the loader finds its configuration and the
    // converter beside the path it was started as.
    fs::copy_file(bin + "/torvik.bin", dir_ / "torvik.bin");
    fs::copy_file(bin + "/sennox", dir_ / "sennox");
    const std::string config = test_support::ReadFile(source + "/examples/torvik.cfg");
    test_support::WriteFile(dir_ / "torvik.cfg", config + spec.extraConfig);
    test_support::WriteFile(
        dir_ / "firmware.bin",
        test_support::Bytes(test_support::MakeExampleFirmware(spec.firmwareBlocks)));
}

std::optional<Page> SennoxParameterPage(const std::string& setPath, const std::string& binDir) {
    test_support::TempDir out;
    const std::string sennox = (binDir.empty() ? Dir("ZOR_BIN_DIR") : binDir) + "/sennox";
    const std::string data = out / "set.dat";
    if (!platform::RunProcess(sennox, {sennox, setPath, data}).Succeeded()) {
        return std::nullopt;
    }
    TBootloaderFile file;
    if (!file.Load(data)) {
        return std::nullopt;
    }
    for (const s_BL_Block& block : file.DataBlocks) {
        if (block.page == 0xDD) {
            Page page{};
            std::copy(std::begin(block.data), std::end(block.data), page.begin());
            return page;
        }
    }
    return std::nullopt;
}

} // namespace zor_test
