// The wizard's first show, for now without the configuration files, the
// command line, the registry and the port list: the defaults, the caption,
// the inputs and the user message.
#include "loader/main_form.h"
#include "platform/app_title.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/string_table.h"

#include <initializer_list>
#include <string>

namespace {

constexpr int kStringCaption = 1009;
constexpr int kStringFirstLine = 1019; // both port and file can be chosen: 1019 to 1021

} // namespace

void TMainForm::FormShow() {
    TLoaderSettings& s = Settings();
    s.FCaption = platform::LoadStr(kStringCaption);
    s.FItemNames.clear();
    s.FItemPaths.clear();
    s.FCfgItemNames.clear();
    s.FCfgItemPaths.clear();
    s.FPorts.clear();
    s.FTurnOffLine1.clear();
    s.FTurnOffLine2.clear();
    s.FTurnOffLine3.clear();
    s.FTurnOnLine.clear();
    s.FStartPage = 1;
    s.FStayOnTop = false;
    s.FLockSetForegroundWindow = false;
    s.FSetForegroundWindow = false;
    s.FProtectPort = false;
    s.FAutoUpdatePort = false;
    s.FIgnoreCmdLine = false;
    s.FSelectPrevOnSuccess = false;
    s.FNoRegistry = false;
    s.FAlternativeSettings = 0;
    s.FCfgMode = 0;
    s.FDelay = 0;
    s.FBaudrate = 230400;
    s.FPort.clear();
    for (std::string* text :
         {&s.FCfgId, &s.FCfgIdSection, &s.FCfgIdKey, &s.FCfgFile, &s.FCfgPrg, &s.FCfgCaption,
          &s.FCfgFilter, &s.FCaptionCfg, &s.FFileNameLabel, &s.FReg, &s.FRegKey}) {
        text->clear();
    }
    FLastCfgFile.clear();
    PortComboBox->clear();
    FileNameComboBox->clear();

    FPortSelectable = !s.FProtectPort;
    FFileSelectable = s.FItemNames.size() != 1;
    FileNameComboBox->hide();
    Label2->setBuddy(FileNameEdit);
    Label3->setText(platform::ToQString(platform::LoadStr(kStringFirstLine)));
    Label4->setText(platform::ToQString(platform::LoadStr(kStringFirstLine + 1)));
    Label5->setText(platform::ToQString(platform::LoadStr(kStringFirstLine + 2)));
    EnableInputs();
    if (!FocusPortControl() && !FocusFileControl()) {
        NextButton->setFocus();
    }

    s.FRegKey = std::string(platform::kTorvikKey);
    if (!s.FReg.empty()) {
        s.FRegKey += "\\" + s.FReg;
    }
    setWindowTitle(platform::ToQString(s.FCaption));
    platform::SetApplicationTitle(s.FCaption);
    FState = wsStart;
    PostUserMessage();
}
