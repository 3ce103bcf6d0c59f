/*
 * Turns the bootloader's reply lines into version, device and firmware records, clearing each
 * record before scanning so that missing fields read as 0.
 */
#include "library/bootloader_replies.h"

#include "library/number_scan.h"

#include <cstdint>
#include <cstring>

bool ParseBootloaderVersion(const char* reply, TBootloaderVersion* version) {
    *version = TBootloaderVersion{};
    // Any other reply leaves every number 0, so the result is false.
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
    ScanDeviceValues(reply + 1, info);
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
    // The name runs from after 'R' to the '\n'; "RBoot\n" gives length 4.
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
    ScanFirmwareValues(reply + 1, info);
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
    // The unsigned cast keeps bytes from 0x80 up in the text; the loop stops at the NUL, at '\n'
    // or at another control character, so "Ebusy\n" gives "busy".
    while (static_cast<unsigned char>(*end) >= 0x20) {
        ++end;
    }
    text->assign(p, end);
    return true;
}
