#include "configurator/box_report.h"

#include "library/number_scan.h"

#include <cstdio>
#include <cstring>

void ParseDeviceInfoMessage(TBoxDeviceInfo* info, const char* text) {
    *info = TBoxDeviceInfo{};
    info->M = TaggedHexValue(text, 'M');
    info->H = TaggedHexValue(text, 'H');
    info->F = TaggedHexValue(text, 'F');
    info->V = TaggedHexValue(text, 'V');
    info->D = TaggedHexValue(text, 'D');
    info->I = TaggedHexValue(text, 'I');
    info->N = TaggedHexValue(text, 'N');
    info->C = TaggedHexValue(text, 'C');
    info->T = TaggedHexValue(text, 'T');
}

void ParseFirmwareInfoMessage(TBoxFirmwareInfo* info, const char* text) {
    *info = TBoxFirmwareInfo{};
    info->A = static_cast<std::uint16_t>(TaggedHexValue(text, 'A'));
    info->F = static_cast<std::uint16_t>(TaggedHexValue(text, 'F'));
    if (const char* v = std::strchr(text, 'V')) {
        std::uint32_t* const fields[3] = {&info->V1, &info->V2, &info->V3};
        ScanDotted(v + 1, 16, fields, 3);
    }
    info->B = TaggedHexValue(text, 'B');
    info->D = TaggedHexValue(text, 'D');
}

std::string SerialNumberText(const TBoxDeviceInfo& info) {
    return std::to_string(info.N);
}

std::string FirmwareText(const char* nameSlot, const TBoxFirmwareInfo& info) {
    const char* name = nameSlot[0] != 0 ? nameSlot + 1 : nameSlot;
    char version[64];
    std::snprintf(version, sizeof version, " V%u.%u.%u.%u", static_cast<unsigned>(info.V1),
                  static_cast<unsigned>(info.V2), static_cast<unsigned>(info.V3),
                  static_cast<unsigned>(info.B));
    return std::string(name) + version;
}
