#include "configurator/box_report.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceInfoMessage, EachLetterAtItsFirstOccurrence) {
    const struct {
        const char* text;
        TBoxDeviceInfo expected;
    } table[] = {
        // The tag letter at the start is the M field; missing letters stay 0.
        {"M12H34N1d", {.M = 0x12, .H = 0x34, .N = 0x1d}},
        {"M5 H6 F7 V8 D9 I1a N2b C3c T4d",
         {.M = 5, .H = 6, .F = 7, .D = 9, .I = 0x1a, .N = 0x2b, .C = 0x3c, .T = 0x4d, .V = 8}},
        // Blanks before a number are skipped; a second N does not count.
        {"M1 N  ff N7", {.M = 1, .N = 0xff}},
        // A number beyond 32 bits gives the largest 32-bit value.
        {"M0 N123456789a", {.N = 0xFFFFFFFF}},
        // A letter without digits after it reads 0.
        {"MzNq", {}},
        // Capital hexadecimal digits hide the letters that follow: the D of
        // "1D" is taken for the D field.
        {"M1D N2 D3", {.M = 0x1D, .D = 0, .N = 2}},
    };
    for (const auto& row : table) {
        TBoxDeviceInfo info;
        info.V = 99;
        ParseDeviceInfoMessage(&info, row.text);
        EXPECT_EQ(info, row.expected) << row.text;
    }
}

TEST(DeviceInfoMessage, TheSerialNumberIsShownInDecimal) {
    TBoxDeviceInfo info;
    ParseDeviceInfoMessage(&info, "M12H34N1d");
    EXPECT_EQ(SerialNumberText(info), "29");
    ParseDeviceInfoMessage(&info, "Mffffffff Nffffffff");
    EXPECT_EQ(SerialNumberText(info), "4294967295");
}

TEST(FirmwareInfoMessage, ValuesAndTheDottedVersion) {
    const struct {
        const char* text;
        TBoxFirmwareInfo expected;
    } table[] = {
        {"A1 F2 V1.a.3 B4 D5", {.A = 1, .F = 2, .D = 5, .B = 4, .V3 = 3, .V2 = 10, .V1 = 1}},
        // A and F keep their low 16 bits; B and D all 32.
        {"A12345 F1ffff B1ffff D12345678",
         {.A = 0x2345, .F = 0xffff, .D = 0x12345678, .B = 0x1ffff}},
        // The version stops at the first part that does not match.
        {"A1 V2.3", {.A = 1, .V2 = 3, .V1 = 2}},
        {"A1 V2-3.4", {.A = 1, .V1 = 2}},
        {"A7", {.A = 7}},
    };
    for (const auto& row : table) {
        TBoxFirmwareInfo info;
        info.D = 99;
        ParseFirmwareInfoMessage(&info, row.text);
        EXPECT_EQ(info, row.expected) << row.text;
    }
}

TEST(FirmwareInfoMessage, TheFirmwareTextIsTheNameAndFourVersionNumbers) {
    TBoxFirmwareInfo info;
    ParseFirmwareInfoMessage(&info, "A1 F2 V1.a.3 B4 D5");
    EXPECT_EQ(FirmwareText("NZOR road", info), "ZOR road V1.10.3.4");
    EXPECT_EQ(FirmwareText("N", info), " V1.10.3.4");
    EXPECT_EQ(FirmwareText("", TBoxFirmwareInfo{}), " V0.0.0.0");
}

} // namespace
