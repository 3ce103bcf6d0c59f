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
#include "platform/serial.h"
#include "platform/string_table.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// The worker leaves lsIdle on its first pass, which takes at most a few
// hundred milliseconds even on a busy machine; a worker that has not done
// so by then counts as one that could not be started.
constexpr auto kWorkerStartLimit = std::chrono::seconds(5);
constexpr auto kWorkerStartPoll = std::chrono::milliseconds(1);

// Label texts have room for 255 characters.
constexpr std::size_t kMaxLabelLength = 255;

QString LabelText(const std::string& text) {
    return platform::ToQString(std::string_view(text).substr(0, kMaxLabelLength));
}

TConversionServices ConversionServices(TMainForm& form, const std::string& programPath) {
    TConversionServices services;
    services.chooseFile = [&form](const platform::FileDialogRequest& request) {
        // The form's dialog takes the title, filter and start the conversion
        // asks for, so that it shows them again next time.
        form.OpenCfgDialog = request;
        std::optional<std::string> chosen = platform::RunFileDialog(form.OpenCfgDialog);
        if (chosen) {
            form.OpenCfgDialog.fileName = *chosen;
        }
        return chosen;
    };
    services.isConfigFile = [&form](const std::string& path) {
        return IsConfigFile(form.Settings(), path);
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

bool TMainForm::AwaitWorkerStart() {
    // The worker's first pass is short; the GUI thread sleeps between looks
    // instead of spinning, and processes no messages meanwhile.
    const auto end = std::chrono::steady_clock::now() + kWorkerStartLimit;
    while (FLink.FLinkState.load() == lsIdle) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kWorkerStartPoll);
    }
    return true;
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
        const int result = ConvertParameterSet(FFiles, s, FLastCfgFile,
                                               ConversionServices(*this, FStart.programPath));
        if (result == kConversionCancelled) {
            return;
        }
        if (result != kConversionDone) {
            ShowError(platform::LoadStr(result), std::string());
            return;
        }
    }

    // A port that another program holds is reported with the system's own
    // words before the link touches it.
    const std::string port = platform::FromQString(PortComboBox->currentText());
    const int probe = platform::OpenSerialPort(port);
    if (probe < 0) {
        const int error = errno;
        ShowSystemError(error, port);
        FocusPortControl();
        return;
    }
    platform::CloseSerialPort(probe);

    if (!FLink.Open(port.c_str())) {
        ShowError(platform::LoadStr(forms::tsCannotOpenPort), port);
        FocusPortControl();
        return;
    }
    FLinkPort = port;
    FLink.FDelay = s.FDelay > 0 ? static_cast<std::uint32_t>(s.FDelay) : 0u;
    // Without a worker the port is closed again: left open it would stay
    // held by this program, and the next Next would find it in use. A
    // worker that never began is stopped, so that nothing talks to the box
    // behind page "Start".
    if (!FLink.StartThread() || !AwaitWorkerStart()) {
        FLink.Close();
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
    const int linkState = FLink.FLinkState.load();
    if (linkState != lsReady && linkState != lsBusy) {
        return;
    }
    const TLoaderSettings& s = Settings();

    // The queries hold the GUI thread: page "Waiting" is painted first.
    FState = wsInfo;
    ShowSituation(TWizardSituation::Reading);
    repaint();

    FLink.SetSpeed(s.FBaudrate > 0 ? static_cast<std::uint32_t>(s.FBaudrate) : 0u);
    if (!FLink.ReadBootloaderVersion(&FBootloaderVersion) || !FLink.ReadDeviceInfo(&FDeviceInfo) ||
        !FLink.ReadFirmwareInfo(&FFirmwareInfo) || FFiles.empty()) {
        ShowError(platform::LoadStr(forms::tsCannotReadDevice), std::string());
        PrevButtonClick();
        return;
    }
    ProgressLabel->hide();
    ProgressBar->hide();
    ConfirmLabel->hide();
    StatusLabel->hide();

    auto chosen = FFiles.begin();
    if (FFiles.size() != 1) {
        chosen = FFiles.FindCompatible(FDeviceInfo, FFirmwareInfo);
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
    key.WriteString("Port", FLinkPort);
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
    SerialNumberLabel->setText(LabelText(SerialNumberText(FDeviceInfo.N)));
    FirmwareLabel->setText(LabelText(DeviceFirmwareText(FFirmwareInfo)));
    NewFirmwareLabel->setText(
        LabelText(file.HasFirmware() ? FirmwareText(file.FirmwareInfo) : std::string()));
    DataSetLabel->setText(LabelText(Settings().FNoRegistry ? std::string() : DataSetText(file)));
    Label10->setVisible(!NewFirmwareLabel->text().isEmpty());
    Label11->setVisible(!DataSetLabel->text().isEmpty());
}

bool TMainForm::FileFitsDevice(const TBootloaderFile& file) {
    if (file.HasFirmware() && !file.CheckFirmware(FDeviceInfo)) {
        ShowError(platform::LoadStr(forms::tsFirmwareNotSupported), std::string());
        return false;
    }
    // The data must fit the firmware it will run with: the file's own, or
    // the one already in the box.
    if (file.HasData() &&
        !file.CheckData(FDeviceInfo, file.HasFirmware() ? file.FirmwareInfo : FFirmwareInfo)) {
        ShowError(platform::LoadStr(forms::tsDataNotCompatible), std::string());
        return false;
    }
    return true;
}
