// Every field of a TLoaderSettings as one line each, so that two settings
// compare as texts and a failure shows the fields that differ.
#pragma once

#include "loader/loader_settings.h"

#include <sstream>
#include <string>
#include <vector>

namespace loader_test {

// Each field of the settings is written as a line "name = value", in the fixed order of the calls
// below, so equal settings give equal texts. Fields that are not listed here are not written, so
// they never take part in a comparison.
inline std::string Dump(const TLoaderSettings& s) {
    std::ostringstream out;
    // A list is written on one line in braces, each item in double quotes. For example, {"COM1",
    // "COM2"} gives FPorts = {"COM1", "COM2"}, and an empty vector gives FPorts = {}.
    const auto list = [&out](const char* name, const std::vector<std::string>& v) {
        out << name << " = {";
        for (std::size_t i = 0; i < v.size(); ++i) {
            // The separator is written before every item except the first, so the list has no
            // trailing comma.
            out << (i == 0 ? "" : ", ") << '"' << v[i] << '"';
        }
        out << "}\n";
    };
    const auto text = [&out](const char* name, const std::string& v) {
        // Text is written between double quotes, so an empty text shows as "" rather than as
        // nothing after the equals sign.
        out << name << " = \"" << v << "\"\n";
    };
    // Every number field is passed as long, so it is printed in decimal whatever its own integral
    // type is.
    const auto number = [&out](const char* name, long v) { out << name << " = " << v << "\n"; };
    text("FCaption", s.FCaption);
    list("FItemNames", s.FItemNames);
    list("FItemPaths", s.FItemPaths);
    list("FCfgItemNames", s.FCfgItemNames);
    list("FCfgItemPaths", s.FCfgItemPaths);
    list("FPorts", s.FPorts);
    text("FReg", s.FReg);
    text("FRegKey", s.FRegKey);
    text("FFileNameLabel", s.FFileNameLabel);
    text("FTurnOffLine1", s.FTurnOffLine1);
    text("FTurnOffLine2", s.FTurnOffLine2);
    text("FTurnOffLine3", s.FTurnOffLine3);
    text("FTurnOnLine", s.FTurnOnLine);
    text("FStartMessage", s.FStartMessage);
    text("FSuccessMessage", s.FSuccessMessage);
    text("FErrorMessage", s.FErrorMessage);
    text("FErrorNumberMessage", s.FErrorNumberMessage);
    number("FAlternativeSettings", s.FAlternativeSettings);
    number("FStartPage", s.FStartPage);
    number("FStayOnTop", s.FStayOnTop);
    number("FLockSetForegroundWindow", s.FLockSetForegroundWindow);
    number("FSetForegroundWindow", s.FSetForegroundWindow);
    number("FProtectPort", s.FProtectPort);
    number("FAutoUpdatePort", s.FAutoUpdatePort);
    number("FIgnoreCmdLine", s.FIgnoreCmdLine);
    number("FNoRegistry", s.FNoRegistry);
    text("FPort", s.FPort);
    text("FItem", s.FItem);
    number("FAutoConfirmation", s.FAutoConfirmation);
    number("FBaudrate", s.FBaudrate);
    number("FSelectPrevOnSuccess", s.FSelectPrevOnSuccess);
    number("FDelay", s.FDelay);
    number("FCfgMode", s.FCfgMode);
    text("FCfgId", s.FCfgId);
    text("FCfgIdSection", s.FCfgIdSection);
    text("FCfgIdKey", s.FCfgIdKey);
    text("FCfgFile", s.FCfgFile);
    text("FCfgPrg", s.FCfgPrg);
    text("FCfgCaption", s.FCfgCaption);
    text("FCfgFilter", s.FCfgFilter);
    text("FCaptionCfg", s.FCaptionCfg);
    // The whole dump comes back as one string ending in a newline, ready for EXPECT_EQ to show the
    // lines that differ.
    return out.str();
}

} // namespace loader_test
