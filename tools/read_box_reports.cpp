// read_box_reports PORT [SET.ini]: listens on PORT (in the device folder,
// ZOR_DEV_DIR) with ZOR's line-message reader until the box has sent all six
// kinds of report line (at most 20 s), then prints what it reported, as
// ZOR's read dialog shows it and as the settings read from it. With a
// parameter-set file, the settings the report carries are compared with the
// file's. For scripts/demo. Exit code 0 when the box reported and its
// settings were read (and match the file), 1 otherwise, 2 for a wrong
// command line.
#include "configurator/box_report.h"
#include "configurator/line_message_reader.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/settings_message.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

struct Field {
    const char* name;
    unsigned (*get)(const paramset::ParameterBlock&);
};

#define ZOR_FIELD(f)                                                                               \
    {                                                                                              \
#f, [](const paramset::ParameterBlock& b) { return unsigned(b.f); }                        \
    }
const Field kCarried[] = {
    ZOR_FIELD(HardwareConfiguration),
    ZOR_FIELD(MaxBreakDuration),
    ZOR_FIELD(RestartMode),
    ZOR_FIELD(CylinderCount),
    ZOR_FIELD(IgnitionCount),
    ZOR_FIELD(IgnitionCycleSize),
    ZOR_FIELD(GsfOn),
    ZOR_FIELD(GsfOff),
    ZOR_FIELD(GsfT0),
    ZOR_FIELD(GsfT1),
    ZOR_FIELD(GsfT2),
    ZOR_FIELD(GsfT3),
    ZOR_FIELD(RbdBegin),
    ZOR_FIELD(RbdEnd),
    ZOR_FIELD(RlfOn),
    ZOR_FIELD(RlfOff),
    ZOR_FIELD(RlfT1),
    ZOR_FIELD(RlfT2),
    ZOR_FIELD(MinEngineSpeed),
    ZOR_FIELD(TcRpmMin),
    ZOR_FIELD(TcRpmOn),
    ZOR_FIELD(TcRpmOff),
    ZOR_FIELD(TcFlashCycle),
    ZOR_FIELD(TcCount),
};
#undef ZOR_FIELD

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: read_box_reports PORT [SET.ini]\n", stderr);
        return 2;
    }
    TLineMessageReader reader;
    if (!reader.Open(argv[1]) || !reader.StartThread()) {
        std::fprintf(stderr, "read_box_reports: cannot listen on %s\n", argv[1]);
        return 1;
    }
    bool all = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!all && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reader.TakeNewMessage(&all);
    }
    reader.Close();
    std::printf("the box reported:\n");
    for (int kind = 0; kind < kMessageKinds; ++kind) {
        std::printf("  %s\n", reader.Slot(static_cast<TMessageKind>(kind)).c_str());
    }
    if (!all) {
        std::fprintf(stderr, "read_box_reports: not all six kinds of line came within 20 s\n");
        return 1;
    }
    TBoxDeviceInfo device;
    ParseDeviceInfoMessage(&device, reader.Slot(mkM).c_str());
    TBoxFirmwareInfo firmware;
    ParseFirmwareInfoMessage(&firmware, reader.Slot(mkA).c_str());
    const std::string comment = reader.Slot(mkC).substr(1);
    std::printf("serial number %s, firmware %s\ndescription: %s\n",
                SerialNumberText(device).c_str(),
                FirmwareText(reader.Slot(mkN).c_str(), firmware).c_str(), comment.c_str());
    paramset::ParameterBlock block;
    if (!paramset::ParseSettingsMessage(block, comment, reader.Slot(mkS))) {
        std::printf("Invalid configuration!\n");
        return 1;
    }
    paramset::ParameterSet expected{};
    const bool compare = argc == 3;
    if (compare && !paramset::ReadParameterFile(expected, argv[2])) {
        std::fprintf(stderr, "read_box_reports: %s is no parameter set\n", argv[2]);
        return 1;
    }
    int differ = 0;
    std::printf("settings:");
    for (const Field& field : kCarried) {
        const unsigned value = field.get(block);
        std::printf(" %s %u", field.name, value);
        if (compare && value != field.get(expected.Block)) {
            std::printf(" (the file: %u)", field.get(expected.Block));
            ++differ;
        }
    }
    std::printf("\n");
    if (compare) {
        std::printf("%s\n", differ == 0 ? "the settings are those of the file"
                                        : "the settings differ from the file");
    }
    return differ == 0 ? 0 : 1;
}
