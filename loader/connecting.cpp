// The wizard's way from page "Start" to page "Info": Next loads the chosen
// bootloader file (and converts a parameter set into it when configured),
// opens the port through the link and starts the link's worker, which wakes
// the box while the user switches it on (page "Start2"). The timer watches
// the link; once the bootloader has answered, the box is read at the fastest
// speed allowed, the file that fits is chosen and shown, port and file are
// remembered, and the user is asked to confirm.
#include "forms/torvik_strings.h"
#include "library/error_box.h"
#include "library/path_edit.h"
#include "loader/loader_config.h"
#include "loader/main_form.h"
#include "loader/parameter_set_conversion.h"
#include "loader/process_runner.h"
#include "loader/wizard_texts.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <cstdint>

namespace {

// The most characters a label text has room for.
constexpr std::size_t kMaxLabelLength = 255;

QString LabelText(const std::string& text) {
    return platform::ToQString(std::string_view(text).substr(0, kMaxLabelLength));
}

TConversionServices ConversionServices(const TLoaderSettings& settings,
                                       const std::string& programPath) {
    TConversionServices services;
    services.chooseFile = [](const platform::FileDialogRequest& request) {
        return platform::RunFileDialog(request);
    };
    services.isConfigFile = [&settings](const std::string& path) {
        return IsConfigFile(settings, path);
    };
    services.runConverter = [](const std::string& program, const std::vector<std::string>& args) {
        RunAndWait(program, args, 0);
    };
    services.programPath = programPath;
    return services;
}

} // namespace

std::string TMainForm::ChosenFilePath() const {
    const TLoaderSettings& s = Settings();
    if (!s.FItemNames.empty()) {
        const int index = FileNameComboBox->currentIndex();
        if (index < 0 || static_cast<std::size_t>(index) >= s.FItemPaths.size()) {
            return {};
        }
        return s.FItemPaths[static_cast<std::size_t>(index)];
    }
    return std::string(platform::Trim(ShownPath(*FileNameEdit)));
}

void TMainForm::ConnectToDevice() {
    const TLoaderSettings& s = Settings();
    if (PortComboBox->currentIndex() < 0) {
        FocusPortControl();
        return;
    }

    FSelectedFile = nullptr;
    if (LoadBootloaderFiles(FFiles, ChosenFilePath()) != kConversionDone) {
        FocusFileControl();
        ShowError(platform::LoadStr(kMsgInvalidInputFile), std::string());
        return;
    }
    if (s.FCfgMode != 0) {
        const int result =
            ConvertParameterSet(FFiles, s, FLastCfgFile, ConversionServices(s, FStart.programPath));
        if (result == kConversionCancelled) {
            return;
        }
        if (result != kConversionDone) {
            ShowError(platform::LoadStr(result), std::string());
            return;
        }
    }

    const std::string port = platform::FromQString(PortComboBox->currentText());
    const TConnectResult started =
        FConnection.Start(port, s.FDelay > 0 ? static_cast<std::uint32_t>(s.FDelay) : 0u);
    switch (started.failure) {
    case TConnectFailure::None:
        break;
    case TConnectFailure::PortUnavailable:
        // The system's own words, such as a port in use by another program.
        ShowSystemError(started.systemError, port);
        FocusPortControl();
        return;
    case TConnectFailure::CannotOpen:
        ShowError(platform::LoadStr(forms::tsCannotOpenPort), port);
        FocusPortControl();
        return;
    case TConnectFailure::NoWorker:
        ShowError(platform::LoadStr(forms::tsNoThread), std::string());
        return;
    }
    FState = wsConnecting;
    ShowSituation(TWizardSituation::Connecting);
}

void TMainForm::TimerTimer() {
    if (FState != wsConnecting) {
        return;
    }
    if (!FConnection.Answered()) {
        return;
    }
    const TLoaderSettings& s = Settings();

    // The queries hold the GUI thread: page "Waiting" is painted first.
    FState = wsInfo;
    ShowSituation(TWizardSituation::Reading);
    repaint();

    if (!FConnection.ReadBox(s.FBaudrate > 0 ? static_cast<std::uint32_t>(s.FBaudrate) : 0u) ||
        FFiles.empty()) {
        ShowError(platform::LoadStr(forms::tsCannotReadDevice), std::string());
        PrevButtonClick();
        return;
    }
    auto chosen = FFiles.begin();
    if (FFiles.size() != 1) {
        chosen =
            FFiles.FindCompatible(FConnection.Identity().device, FConnection.Identity().firmware);
        if (chosen == FFiles.end()) {
            chosen = FFiles.begin();
        }
    }
    FSelectedFile = &*chosen;
    const TBootloaderFile& file = *FSelectedFile;

    if (!s.FNoRegistry) {
        StoreChoice();
    }
    ShowDeviceAndFile(file);

    ShowSituation(TWizardSituation::FileDoesNotFit);
    repaint();
    if (!FileFitsDevice(file)) {
        // Stays on page "Info"; the link keeps the bootloader awake.
        return;
    }

    const int confirm = file.HasFirmware() ? forms::tsPressNextFirmware : forms::tsPressNextData;
    ConfirmLabel->setText(
        LabelText(!s.FStartMessage.empty() ? s.FStartMessage : platform::LoadStr(confirm)));
    ShowSituation(TWizardSituation::FileFits);
    if ((s.FAutoConfirmation & 1) != 0) {
        NextButtonClick();
    }
}

void TMainForm::StoreChoice() {
    const TLoaderSettings& s = Settings();
    platform::RegistryKey key;
    if (!key.Create(s.FRegKey)) {
        return; // nothing is stored, and nothing said
    }
    key.WriteString("Port", FConnection.PortName());
    if (FFileSelectable) {
        if (!s.FItemNames.empty()) {
            const int index = FileNameComboBox->currentIndex();
            if (index >= 0 && static_cast<std::size_t>(index) < s.FItemNames.size()) {
                key.WriteString("Item", s.FItemNames[static_cast<std::size_t>(index)]);
            }
        } else {
            key.WriteString("File", ShownPath(*FileNameEdit));
        }
    }
    if (!FLastCfgFile.empty()) {
        key.WriteString("CfgFile", FLastCfgFile);
    }
    key.Close();
}

void TMainForm::ShowDeviceAndFile(const TBootloaderFile& file) {
    const TBoxIdentity& box = FConnection.Identity();
    SerialNumberLabel->setText(LabelText(SerialNumberText(box.device.N)));
    FirmwareLabel->setText(LabelText(DeviceFirmwareText(box.firmware)));
    NewFirmwareLabel->setText(
        LabelText(file.HasFirmware() ? FirmwareText(file.FirmwareInfo) : std::string()));
    DataSetLabel->setText(LabelText(Settings().FNoRegistry ? std::string() : DataSetText(file)));
    Label10->setVisible(!NewFirmwareLabel->text().isEmpty());
    Label11->setVisible(!DataSetLabel->text().isEmpty());
}

bool TMainForm::FileFitsDevice(const TBootloaderFile& file) {
    const TBoxIdentity& box = FConnection.Identity();
    if (file.HasFirmware() && !file.CheckFirmware(box.device)) {
        ShowError(platform::LoadStr(forms::tsFirmwareNotSupported), std::string());
        return false;
    }
    // The data must fit the firmware it will run with: the file's own, or
    // the one already in the box.
    if (file.HasData() &&
        !file.CheckData(box.device, file.HasFirmware() ? file.FirmwareInfo : box.firmware)) {
        ShowError(platform::LoadStr(forms::tsDataNotCompatible), std::string());
        return false;
    }
    return true;
}
