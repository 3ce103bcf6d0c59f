// The wizard's first show: the settings from their sources (defaults, the
// configuration files, the command line), the port and file controls, the
// instruction lines, the user's last choices and the window's position from
// the settings store, the converter, the caption, and connecting at once
// when the configuration asks for it.
#include "library/combo_search.h"
#include "library/path_edit.h"
#include "library/port_watcher.h"
#include "library/window_placement.h"
#include "loader/converter_lookup.h"
#include "loader/main_form.h"
#include "loader/start_settings.h"
#include "loader/wizard_texts.h"
#include "platform/app_title.h"
#include "platform/device_event.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/string_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The longest texts restored from the settings store, their terminating
// NUL counted as the store counts it.
constexpr std::size_t kPortValueBytes = 50;
constexpr std::size_t kPathValueBytes = 260;

} // namespace

int TMainForm::FindItemIndex(const std::string& name) const {
    const int exact = FindComboItem(*FileNameComboBox, name);
    return exact >= 0 ? exact : FindComboItemText(*FileNameComboBox, name);
}

int TMainForm::FindPortIndex(const std::string& name) const {
    return FindComboItemText(*PortComboBox, name);
}

void TMainForm::FormShow() {
    FLastCfgFile.clear();
    PortComboBox->clear();
    FileNameComboBox->clear();
    ReadSettingsForShow();
    FillPortBox();
    const bool items = FillFileControls();
    ShowInstructionLines();
    SelectConfiguredPort();
    RestoreStoredChoices(items);
    ShowCaption();

    FState = wsStart;
    if (FSettings.FStartPage == 2) {
        NextButtonClick();
    }
    PostUserMessage();
}

void TMainForm::ReadSettingsForShow() {
    TLoaderSettings& s = FSettings;
    ReadStartSettings(s, FStart.argv, FStart.programPath);
    // The link counts its delay as an unsigned number of milliseconds: a
    // negative configured delay means none rather than some seven weeks.
    if (s.FDelay < 0) {
        s.FDelay = 0;
    }
    // A parameter-set file with items of its own offers those.
    if (!s.FCfgItemPaths.empty() && !s.FCfgFile.empty()) {
        s.FItemNames = s.FCfgItemNames;
        s.FItemPaths = s.FCfgItemPaths;
    }
}

void TMainForm::FillPortBox() {
    if (!FSettings.FPorts.empty()) {
        for (const std::string& port : FSettings.FPorts) {
            PortComboBox->addItem(platform::ToQString(port));
        }
        PortComboBox->setCurrentIndex(-1); // filling selects the first: no port is chosen yet
    } else {
        // Watching starts before the first look, so that no change between
        // the two is missed.
        FPortWatcher = StartPortWatcher(
            *this, [this](const platform::DeviceEvent& event) { OnDeviceChange(event); });
        RefreshPortList();
    }
}

bool TMainForm::FillFileControls() {
    TLoaderSettings& s = FSettings;
    // A name belongs to the path of its number: names without a path go.
    if (s.FItemNames.size() > s.FItemPaths.size()) {
        s.FItemNames.resize(s.FItemPaths.size());
    }
    const bool items = !s.FItemNames.empty();
    if (items) {
        for (const std::string& name : s.FItemNames) {
            FileNameComboBox->addItem(platform::ToQString(name));
        }
        const int wanted = s.FItem.empty() ? -1 : FindItemIndex(s.FItem);
        FileNameComboBox->setCurrentIndex(wanted >= 0 ? wanted : 0);
    } else if (!s.FItemPaths.empty()) {
        ShowPath(*FileNameEdit, s.FItemPaths.front());
    }

    FPortSelectable = !s.FProtectPort;
    FFileSelectable = s.FItemNames.size() != 1;

    FileNameEdit->setVisible(!items);
    FileNameButton->setVisible(!items);
    FileNameComboBox->setVisible(items);
    Label2->setBuddy(items ? static_cast<QWidget*>(FileNameComboBox)
                           : static_cast<QWidget*>(FileNameEdit));
    if (!s.FFileNameLabel.empty()) {
        Label2->setText(platform::ToQString(s.FFileNameLabel));
    }
    return items;
}

void TMainForm::ShowInstructionLines() {
    const TLoaderSettings& s = FSettings;
    // The instruction lines follow the inputs as configured; a configured
    // port that turns out to be missing later does not change them.
    std::array<std::string, 3> lines;
    if (!s.FTurnOffLine1.empty() || !s.FTurnOffLine2.empty() || !s.FTurnOffLine3.empty()) {
        lines = {s.FTurnOffLine1, s.FTurnOffLine2, s.FTurnOffLine3};
    } else {
        const std::array<int, 3> ids = InstructionLineIds(FPortSelectable, FFileSelectable);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            lines[i] = platform::LoadStr(ids[i]);
        }
    }
    Label3->setText(platform::ToQString(lines[0]));
    Label4->setText(platform::ToQString(lines[1]));
    Label5->setText(platform::ToQString(lines[2]));
    if (lines[0].empty() && lines[2].empty()) {
        // A single instruction stands centred, as the line of page "Start2".
        Label4->setAlignment(Label6->alignment());
        Label4->setGeometry(Label6->x(), Label6->y(), Label6->width(), Label4->height());
    }
    if (!s.FTurnOnLine.empty()) {
        Label6->setText(platform::ToQString(s.FTurnOnLine));
    }
}

void TMainForm::SelectConfiguredPort() {
    TLoaderSettings& s = FSettings;
    const int port = FindPortIndex(s.FPort);
    if (port >= 0) {
        PortComboBox->setCurrentIndex(port);
    } else {
        FPortSelectable = true;
    }

    if (s.FItemPaths.empty()) {
        s.FStartPage = 1; // nothing to connect with yet: the user chooses first
    }

    ShowSituation(TWizardSituation::Start);
    if (!FocusPortControl() && !FocusFileControl()) {
        NextButton->setFocus();
    }
}

void TMainForm::RestoreStoredChoices(bool items) {
    TLoaderSettings& s = FSettings;
    // The user's last choices, where configuration and command line left
    // them open, and the window's last position.
    s.FRegKey = std::string(platform::kTorvikKey);
    if (!s.FReg.empty()) {
        s.FRegKey += "\\" + s.FReg;
    }
    std::optional<std::uint32_t> storedLeft;
    std::optional<std::uint32_t> storedTop;
    platform::RegistryKey key;
    if (key.Open(s.FRegKey)) {
        if (PortComboBox->currentIndex() < 0) {
            if (const auto stored = key.ReadString("Port", kPortValueBytes)) {
                const int index = FindPortIndex(*stored);
                if (index >= 0) {
                    PortComboBox->setCurrentIndex(index);
                }
            }
        }
        if (items) {
            if (s.FItem.empty()) {
                if (const auto stored = key.ReadString("Item", kPathValueBytes)) {
                    const int index = FindItemIndex(*stored);
                    if (index >= 0) {
                        FileNameComboBox->setCurrentIndex(index);
                    }
                }
            }
        } else if (FileNameEdit->text().isEmpty()) {
            if (const auto stored = key.ReadString("File", kPathValueBytes)) {
                ShowPath(*FileNameEdit, *stored);
            }
        }
        // The last parameter set is where the parameter-set dialog starts,
        // whichever item was asked for.
        if (const auto stored = key.ReadString("CfgFile", kPathValueBytes)) {
            FLastCfgFile = *stored;
        }
        storedLeft = key.ReadNumber("Left");
        storedTop = key.ReadNumber("Top");
        key.Close();
    }
    const QRect frame = frameGeometry();
    const TPoint place =
        PlaceWindow(storedLeft, storedTop, frame.width(), frame.height(), VirtualDesktop());
    move(place.left, place.top);
}

void TMainForm::ShowCaption() {
    TLoaderSettings& s = FSettings;
    const std::vector<std::string> folders =
        FStart.programPath.empty() ? std::vector<std::string>()
                                   : platform::ProgramFolders(FStart.programPath.c_str());
    s.FCfgPrg = FindConverter(s.FCfgPrg, folders);

    if (!s.FCaptionCfg.empty() && !s.FCfgFile.empty()) {
        s.FCaption = ParameterSetCaption(s.FCaptionCfg, s.FCfgFile);
    }
    setWindowTitle(platform::ToQString(s.FCaption));
    platform::SetApplicationTitle(s.FCaption);
}
