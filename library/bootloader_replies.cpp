#include "library/bootloader_replies.h"

#include "library/number_scan.h"

#include <cstdint>
#include <cstring>

namespace {

// The hexadecimal value after the first occurrence of tag after the reply's
// first character; 0 when the tag does not occur or no digit follows it.
std::uint32_t TaggedValue(const char* reply, char tag) {
    return reply[0] == 0 ? 0 : TaggedHexValue(reply + 1, tag);
}

} // namespace

bool ParseBootloaderVersion(const char* reply, TBootloaderVersion* version) {
    *version = TBootloaderVersion{};
    if (std::strncmp(reply, "RTBL V", 6) == 0) {
        std::uint32_t* const fields[4] = {&version->number[0], &version->number[1],
                                          &version->number[2], &version->number[3]};
        ScanDotted(reply + 6, 10, fields, 4);
    }
    return version->number[0] != 0;
}

bool ParseDeviceInfo(const char* reply, TDeviceInfo* info) {
    *info = TDeviceInfo{};
    if (reply[0] != 'R') {
        return false;
    }
    info->M = TaggedValue(reply, 'M');
    info->H = TaggedValue(reply, 'H');
    info->F = TaggedValue(reply, 'F');
    info->V = TaggedValue(reply, 'V');
    info->D = TaggedValue(reply, 'D');
    info->C = TaggedValue(reply, 'C');
    info->I = TaggedValue(reply, 'I');
    info->N = TaggedValue(reply, 'N');
    info->T = TaggedValue(reply, 'T');
    return true;
}

void ParseFirmwareName(const char* reply, TFirmwareInfo* info) {
    std::memset(info->name, 0, sizeof info->name);
    if (reply[0] != 'R') {
        return;
    }
    const char* end = std::strchr(reply, '\n');
    if (end == nullptr) {
        return;
    }
    std::size_t length = static_cast<std::size_t>(end - (reply + 1));
    if (length > TFirmwareInfo::kNameSize - 1) {
        length = TFirmwareInfo::kNameSize - 1;
    }
    std::memcpy(info->name, reply + 1, length);
}

bool ParseFirmwareValues(const char* reply, TFirmwareInfo* info) {
    info->A = info->F = info->V1 = info->V2 = info->V3 = info->B = info->D = 0;
    if (reply[0] != 'R') {
        return false;
    }
    info->A = TaggedValue(reply, 'A');
    info->F = TaggedValue(reply, 'F');
    info->B = TaggedValue(reply, 'B');
    info->D = TaggedValue(reply, 'D');
    if (const char* v = std::strchr(reply + 1, 'V')) {
        std::uint32_t* const fields[3] = {&info->V1, &info->V2, &info->V3};
        ScanDotted(v + 1, 16, fields, 3);
    }
    return true;
}

bool SpeedAccepted(const char* reply, char letter) {
    return reply[0] == 'R' && reply[1] == letter;
}

bool DeviceErrorText(const char* reply, std::string* text) {
    if (reply[0] != 'E') {
        return false;
    }
    const char* p = reply + 1;
    const char* end = p;
    while (static_cast<unsigned char>(*end) >= 0x20) {
        ++end;
    }
    text->assign(p, end);
    return true;
}
