/*
 * Resolves the source and build folders from environment variables. When a variable is unset or
 * empty, it falls back to the folder compiled into the test.
 */
#include "tools/build_dirs.h"

#include <cstdlib>

namespace tools {

namespace {

std::string FromEnvironment(const char* variable, const char* built) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : built;
}

} // namespace

std::string SourceDir() {
    return FromEnvironment("ZOR_SOURCE_DIR", ZOR_TEST_SOURCE_DIR);
}

std::string BinDir() {
    return FromEnvironment("ZOR_BIN_DIR", ZOR_TEST_BIN_DIR);
}

} // namespace tools
