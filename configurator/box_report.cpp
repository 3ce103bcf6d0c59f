/*
 * Fills the box's M and A records by clearing them and scanning each letter's hexadecimal number,
 * and formats the serial number and firmware as the read dialog shows them.
 */
#include "configurator/box_report.h"

#include "library/number_scan.h"

#include <cstdio>

void ParseDeviceInfoMessage(TBoxDeviceInfo* info, const char* text) {
    *info = TBoxDeviceInfo{};
    ScanDeviceValues(text, info);
}

void ParseFirmwareInfoMessage(TBoxFirmwareInfo* info, const char* text) {
    *info = TBoxFirmwareInfo{};
    ScanFirmwareValues(text, info);
}

std::string SerialNumberText(const TBoxDeviceInfo& info) {
    return std::to_string(info.N);
}

std::string FirmwareText(const char* nameSlot, const TBoxFirmwareInfo& info) {
    // A non-empty slot skips its first character, the tag; an empty slot gives an empty name.
    const char* name = nameSlot[0] != 0 ? nameSlot + 1 : nameSlot;
    char version[64];
    std::snprintf(version, sizeof version, " V%u.%u.%u.%u", static_cast<unsigned>(info.V1),
                  static_cast<unsigned>(info.V2), static_cast<unsigned>(info.V3),
                  static_cast<unsigned>(info.B));
    return std::string(name) + version;
}
