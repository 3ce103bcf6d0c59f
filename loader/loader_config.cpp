/*
 * Reads loader configuration files into TLoaderSettings. ReadLoaderConfig checks the Id of the
 * chosen section, then applies key after key through ConfigSection, whose helpers each decide how
 * a present or absent value changes a field. Several files applied in turn therefore layer over
 * each other. ResolveConfigPath turns file values into paths relative to the configuration.
 * IsConfigFile tests a candidate parameter-set file against the identifying section and key held
 * in the settings.
 */
#include "loader/loader_config.h"

#include "library/localized_key.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/port_path.h"
#include "platform/text.h"

#include <vector>

namespace {

using platform::TIniFile;

// One section of a configuration file, each key read through the localised
// read with the empty text as default. A value counts as present when it is
// not empty.
class ConfigSection {
public:
    // Holds a reference to the INI file, so the file object must outlive the section;
    // ReadLoaderConfig keeps both on its stack.
    ConfigSection(const TIniFile& ini, std::string section)
        : ini_(ini), section_(std::move(section)) {}

    std::string Value(std::string_view key) const {
        return ReadLocalizedKey(ini_, section_, key, "");
    }

    // A present value whose number is not 0 turns the switch on; nothing
    // turns it off.
    void SetOnly(std::string_view key, bool& field) const {
        const std::string v = Value(key);
        if (!v.empty() && platform::AtoL(v) != 0) {
            field = true;
        }
    }

    // Unlike SetOnly, a present value sets the switch either way: "0" turns it off, "1" on; an
    // absent key leaves the earlier value.
    void Switch(std::string_view key, bool& field) const {
        const std::string v = Value(key);
        if (!v.empty()) {
            field = platform::AtoL(v) != 0;
        }
    }

    // A present value always replaces the field, so "0" sets 0; an absent key leaves the earlier
    // file's value.
    void Number(std::string_view key, std::int32_t& field) const {
        const std::string v = Value(key);
        if (!v.empty()) {
            field = platform::AtoL(v);
        }
    }

    // A value of 0 is ignored like an absent one, so Baudrate=0 keeps the default 230400 rather
    // than setting 0.
    void NumberNotZero(std::string_view key, std::int32_t& field) const {
        const std::string v = Value(key);
        if (!v.empty() && platform::AtoL(v) != 0) {
            field = platform::AtoL(v);
        }
    }

    void Text(std::string_view key, std::string& field) const {
        std::string v = Value(key);
        if (!v.empty()) {
            field = std::move(v);
        }
    }

    // The value of the last file applied, the empty text when it lacks the key.
    void Always(std::string_view key, std::string& field) const { field = Value(key); }

    // "[Name]" takes every key of section Name whose value names an existing
    // file; any other text is one path and no name.
    void Items(std::string_view key, std::vector<std::string>& names,
               std::vector<std::string>& paths) const {
        const std::string v = Value(key);
        // An absent key keeps lists set by an earlier file; a present one replaces both lists
        // below.
        if (v.empty()) {
            return;
        }
        const std::string value(platform::Trim(v));
        names.clear();
        paths.clear();
        if (!value.empty() && value.front() == '[') {
            const std::size_t close = value.find(']');
            const std::string itemSection =
                close == std::string::npos ? value.substr(1) : value.substr(1, close - 1);
            for (const std::string& name : ini_.ReadSection(itemSection)) {
                std::string path =
                    ResolveConfigPath(ini_.ReadString(itemSection, name, ""), ini_.FileName());
                // Entries naming no regular file are dropped as a pair, so names and paths keep
                // the same index.
                if (platform::IsRegularFile(path)) {
                    names.push_back(name);
                    paths.push_back(std::move(path));
                }
            }
        } else {
            // A single path gets no name, which makes the window show the path edit instead of the
            // item list.
            paths.push_back(ResolveConfigPath(value, ini_.FileName()));
        }
    }

    // Names between "|", trimmed, empty ones dropped; a port written as a
    // device path stands for its bare name.
    void Ports(std::string_view key, std::vector<std::string>& ports) const {
        const std::string v = Value(key);
        if (v.empty()) {
            return;
        }
        ports.clear();
        const std::string_view value = platform::Trim(v);
        std::size_t start = 0;
        // Using <= lets the text after the last bar be taken too; "a||b|" splits into a, empty, b
        // and empty, giving ports a and b.
        while (start <= value.size()) {
            std::size_t bar = value.find('|', start);
            if (bar == std::string_view::npos) {
                bar = value.size();
            }
            const std::string_view piece = platform::Trim(value.substr(start, bar - start));
            if (!piece.empty()) {
                ports.push_back(platform::PortNameFromPath(std::string(piece)));
            }
            start = bar + 1;
        }
    }

    // The three instruction lines change together when any of them is present.
    void Lines(std::string& line1, std::string& line2, std::string& line3) const {
        std::string v1 = Value("TurnOffLine1");
        std::string v2 = Value("TurnOffLine2");
        std::string v3 = Value("TurnOffLine3");
        // Keeping the three lines together stops one file's second line from mixing with another
        // file's first and third.
        if (!v1.empty() || !v2.empty() || !v3.empty()) {
            line1 = std::move(v1);
            line2 = std::move(v2);
            line3 = std::move(v3);
        }
    }

private:
    const TIniFile& ini_;
    std::string section_;
};

} // namespace

std::string LoaderConfigSection(std::int32_t alternativeSettings) {
    if (alternativeSettings == 0) {
        return "Settings";
    }
    return "AlternativeSettings" + platform::FormatInt(alternativeSettings);
}

bool ReadLoaderConfig(TLoaderSettings& s, const std::string& path) {
    if (!platform::IsRegularFile(path)) {
        return false;
    }
    const TIniFile ini(path);
    const std::string section = LoaderConfigSection(s.FAlternativeSettings);
    // The Id is checked before any key is applied, so a file for another program leaves every
    // setting unchanged.
    if (!platform::EqualsNoCase(ini.ReadString(section, "Id", ""), kLoaderConfigId)) {
        return false;
    }
    const ConfigSection c(ini, section);
    c.SetOnly("StayOnTop", s.FStayOnTop);
    c.SetOnly("LockSetForegroundWindow", s.FLockSetForegroundWindow);
    c.Switch("SetForegroundWindow", s.FSetForegroundWindow);
    c.Switch("IgnoreCmdLine", s.FIgnoreCmdLine);
    c.Switch("SelectPrevOnSuccess", s.FSelectPrevOnSuccess);
    c.NumberNotZero("Baudrate", s.FBaudrate);
    c.SetOnly("ProtectPort", s.FProtectPort);
    c.SetOnly("AutoUpdatePort", s.FAutoUpdatePort);
    // Read through a local so that an absent key keeps FPort and a device path is reduced to its
    // bare name.
    std::string port;
    c.Text("Port", port);
    if (!port.empty()) {
        s.FPort = platform::PortNameFromPath(port);
    }
    c.Number("Delay", s.FDelay);
    c.Text("Item", s.FItem);
    c.Items("File", s.FItemNames, s.FItemPaths);
    c.Items("File(Cfg)", s.FCfgItemNames, s.FCfgItemPaths);
    c.Ports("Ports", s.FPorts);
    c.Text("Caption", s.FCaption);
    c.Lines(s.FTurnOffLine1, s.FTurnOffLine2, s.FTurnOffLine3);
    c.Text("TurnOnLine", s.FTurnOnLine);
    c.Text("StartMessage", s.FStartMessage);
    c.Text("SuccessMessage", s.FSuccessMessage);
    c.Text("ErrorMessage", s.FErrorMessage);
    c.Text("ErrorNumberMessage", s.FErrorNumberMessage);
    c.Number("StartPage", s.FStartPage);
    c.Number("AutoConfirmation", s.FAutoConfirmation);
    c.Number("CfgMode", s.FCfgMode);
    // From here on each key takes this file's value even when empty, so a later file without
    // CfgPrg clears one an earlier file set.
    c.Always("CfgId", s.FCfgId);
    c.Always("CfgIdSection", s.FCfgIdSection);
    c.Always("CfgIdKey", s.FCfgIdKey);
    c.Always("CfgFile", s.FCfgFile);
    c.Always("CfgPrg", s.FCfgPrg);
    c.Always("CfgCaption", s.FCfgCaption);
    c.Always("CfgFilter", s.FCfgFilter);
    c.Always("Caption(Cfg)", s.FCaptionCfg);
    c.Always("FileNameLabel", s.FFileNameLabel);
    c.Always("Reg", s.FReg);
    return true;
}

std::string ResolveConfigPath(std::string value, const std::string& iniPath) {
    // The configuration's own path is a path of this system, where "\" may
    // be part of a name; only the value is turned.
    platform::BackslashesToSlashes(value);
    // An empty value names the folder of the configuration file itself.
    if (value.empty()) {
        return platform::FolderPart(iniPath);
    }
    // A second character ":" marks a drive letter, as in "C:/fw/a.bin" after the slash turn.
    if (value.front() == '/' || (value.size() >= 2 && value[1] == ':')) {
        return value;
    }
    if (value.front() == '.') {
        return platform::AbsolutePath(value);
    }
    // Any other value is appended to the folder of iniPath: "fw/a.bin" beside
    // "/opt/zor/torvik.cfg" lands in that folder's fw subfolder.
    return platform::FolderPart(iniPath) + value;
}

bool IsConfigFile(const TLoaderSettings& s, const std::string& path) {
    if (!platform::IsRegularFile(path)) {
        return false;
    }
    const TIniFile ini(path);
    // An empty section or key name falls back to "Id", so the defaults read key Id of section Id.
    const std::string value = ini.ReadString(s.FCfgIdSection.empty() ? "Id" : s.FCfgIdSection,
                                             s.FCfgIdKey.empty() ? "Id" : s.FCfgIdKey, "");
    if (!s.FCfgId.empty()) {
        return platform::EqualsNoCase(value, s.FCfgId);
    }
    return !value.empty();
}

std::string LoaderConfigPath(const std::string& programPath, const std::string& ext) {
    return platform::FileNamedAfterProgram(programPath.c_str(), ext);
}
