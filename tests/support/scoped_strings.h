// Installs a program string table for one test and puts back the one it
// replaced.
#pragma once

#include "platform/string_table.h"

namespace test_support {

class ScopedProgramStrings {
public:
    explicit ScopedProgramStrings(const platform::StringTable* table)
        : previous_(platform::SetProgramStrings(table)) {}
    ~ScopedProgramStrings() { platform::SetProgramStrings(previous_); }
    ScopedProgramStrings(const ScopedProgramStrings&) = delete;
    ScopedProgramStrings& operator=(const ScopedProgramStrings&) = delete;

private:
    const platform::StringTable* previous_;
};

} // namespace test_support
