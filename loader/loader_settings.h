// What sets the wizard up: the settings that torvik.cfg / torvik.ini, the
// command line and "sfxcmd" put into it before the window is first shown.
// The wizard window (TMainForm) holds one TLoaderSettings; the configuration
// reader (loader_config.h) and the command line (command_line.h) work on it,
// so both can be tested without a window.
//
// Texts are byte strings as they stand in the files and on the command line
// (Latin-1 at the window's boundary, file names as the file system has them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TLoaderSettings {
    // Window caption and application title.
    std::string FCaption;
    // The item list: name i belongs to path i; there may be paths without
    // names (a single bootloader file is one path and no name).
    std::vector<std::string> FItemNames;
    std::vector<std::string> FCfgItemNames; // replace FItemNames when a parameter set is named
    std::vector<std::string> FItemPaths;
    std::vector<std::string> FCfgItemPaths;
    // The fixed port list; empty: the ports are listed and followed.
    std::vector<std::string> FPorts;
    // Sub-key of the product key in the settings store ("" for none).
    std::string FReg;
    // The full key path built at the first show.
    std::string FRegKey;
    std::string FFileNameLabel; // caption of Label2 ("&File Name:" when empty)
    std::string FTurnOffLine1;  // the three instruction lines of page "Start"
    std::string FTurnOffLine2;
    std::string FTurnOffLine3;
    std::string FTurnOnLine;               // the instruction of page "Start2"
    std::string FStartMessage;             // replaces tsPressNextFirmware / tsPressNextData
    std::string FSuccessMessage;           // replaces tsFirmwareSuccess / tsDataSuccess
    std::string FErrorMessage;             // replaces tsFirmwareError / tsDataError
    std::string FErrorNumberMessage;       // one "%s" for the box's error text; replaces
                                           // tsFirmwareDeviceError / tsDataDeviceError
    std::int32_t FAlternativeSettings = 0; // 0: section Settings, n: AlternativeSettings<n>
    std::int32_t FStartPage = 0;           // 2: connect as soon as the window is shown
    bool FStayOnTop = false;
    bool FLockSetForegroundWindow = false;
    bool FSetForegroundWindow = false;
    bool FProtectPort = false;
    bool FAutoUpdatePort = false;
    bool FIgnoreCmdLine = false;
    bool FNoRegistry = false; // -z: Port, File, Item and CfgFile are not stored
    std::string FPort;        // the wanted port, a bare name such as ttyUSB0
    std::string FItem;        // the wanted item name
    // Bit 0: confirm without Next; bit 1: close after success; bit 2: close
    // after a failed run.
    std::int32_t FAutoConfirmation = 0;
    std::int32_t FBaudrate = 0; // highest line speed in baud
    bool FSelectPrevOnSuccess = false;
    std::int32_t FDelay = 0; // ms between the box's first prompt and the answer
    // Parameter-set conversion: 0 none, 2 replace every data section, any
    // other value add a data section where one is missing.
    std::int32_t FCfgMode = 0;
    std::string FCfgId;        // identifying value of a parameter-set file
    std::string FCfgIdSection; // its section ("" means "Id")
    std::string FCfgIdKey;     // its key ("" means "Id")
    std::string FCfgFile;      // the parameter-set file to convert ("" asks the user)
    std::string FCfgPrg;       // the converter program
    std::string FCfgCaption;   // title of the parameter-set dialog
    std::string FCfgFilter;    // filter of that dialog
    std::string FCaptionCfg;   // caption when a parameter-set file is named ("*": its name)
};
