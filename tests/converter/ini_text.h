// Test helper: an IniFile loaded from a text through a temporary file.
#pragma once

#include "converter/ini_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace converter_test {

class IniText {
public:
    explicit IniText(const std::string& text) {
        char tmpl[] = "/tmp/initextXXXXXX";
        const int fd = mkstemp(tmpl);
        path_ = tmpl;
        if (fd >= 0) {
            if (!text.empty() && write(fd, text.data(), text.size()) < 0) {
                path_.clear();
            }
            close(fd);
        }
        ini.Load(path_.c_str());
    }
    ~IniText() { unlink(path_.c_str()); }
    converter::IniFile ini;

private:
    std::string path_;
};

} // namespace converter_test
