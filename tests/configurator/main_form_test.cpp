// ZOR's main window driven as a user drives it: the detail levels and the
// tool bar, the corrections of the numeric fields, Enter, the accelerators of
// the labels and the automatic description.
#include "configurator/level_rules.h"
#include "platform/qt_text.h"
#include "tests/configurator/zor_start.h"
#include "tests/support/caption_fit.h"
#include "tests/support/eventually.h"
#include "tools/temp_dir.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <string>
#include <vector>

namespace zor_test {
namespace {

using zor::TDetailLevel;

// Drives the configurator's main window with QTest key presses and mouse clicks, as a user would,
// and checks what the window shows afterwards. The areas covered are the detail levels with their
// panels, heights and checked commands, the tool bar, the corrections a numeric field makes when
// it is left by Tab or Enter, the memo's hand-over of lines to the editors, the label accelerators
// and the automatic description. Google Test builds a new fixture for each test: a temporary
// folder for saved files and a ZorStart whose window the constructor opens. The helpers at the top
// send real keystrokes rather than calling setters, so the window's own key, change and focus
// handlers run exactly as they do for a user. Tables of member pointers let one loop run many
// field cases against their expected texts.
constexpr int kGsf = 1;
// Item indexes in the flash lamp list, given to ChooseItem. Item 0 hides both speed fields and
// clears their labels, kGsf labels them GSF and RLF, and kRbd labels them Start and End.
constexpr int kRbd = 2;

// Chooses an item of a drop-down list with the keyboard (each step is a
// choice of the user, as the arrow keys make it).
void ChooseItem(QComboBox* box, int item) {
    // The box takes the focus first because the key presses go to it. Home resets the box to item
    // 0, so the count of Down presses equals the target index whatever was chosen before: for item
    // 2 that is Home, Down, Down. Each press is a separate change, so handlers also see the items
    // passed on the way.
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < item; ++i) {
        QTest::keyClick(box, Qt::Key_Down);
    }
}

// Replaces the text of an editable field by typing.
void TypeInto(QComboBox* box, const std::string& text) {
    // Select-all followed by Delete empties the edit before typing. keyClicks then sends one key
    // event per character, so handlers that react to each edit, such as the automatic description,
    // see every partial text.
    box->setFocus(Qt::MouseFocusReason);
    box->lineEdit()->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, platform::ToQString(text));
}

// Ctrl+A and Delete empty the memo. Each '\n' is then sent as a Return key press between the typed
// lines: "a\nb" becomes "a", Return, "b". No Return follows the last line, and an empty text
// leaves the memo empty.
void TypeInto(QPlainTextEdit* memo, const std::string& text) {
    memo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Delete);
    std::size_t begin = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         begin = end + 1, end = text.find('\n', begin)) {
        QTest::keyClicks(memo, platform::ToQString(text.substr(begin, end - begin)));
        QTest::keyClick(memo, Qt::Key_Return);
    }
    QTest::keyClicks(memo, platform::ToQString(text.substr(begin)));
}

std::string MemoText(const QPlainTextEdit* memo) {
    return platform::FromQString(memo->toPlainText());
}

std::string EditText(const QLineEdit* edit) {
    return platform::FromQString(edit->text());
}

// Returns the application's focus widget. This can be null while no window of the application is
// active, and the tests compare it directly against the expected control.
QWidget* Focused() {
    return QApplication::focusWidget();
}

// Each test starts from a window that is already open. files is declared before w, so the
// temporary folder exists before the window and is destroyed only after it.
class MainFormTest : public ::testing::Test {
protected:
    MainFormTest() { w.Open(); }

    // Takes a level through its tool button.
    void ClickLevel(TDetailLevel level) {
        const zor::TToolButtons& b = w.Form().ToolButtons();
        QToolButton* button = level == TDetailLevel::Novice     ? b.NoviceToolButton
                              : level == TDetailLevel::Advanced ? b.AdvancedToolButton
                                                                : b.ExpertToolButton;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Checks that every place reflecting the level agrees: the form's own level, the visibility of
    // the two panels, the window height, the checks of the three menu commands and three tool
    // buttons, and the margin below the lowest panel that is shown.
    void ExpectLevel(TDetailLevel level) {
        const zor::TToolButtons& b = w.Form().ToolButtons();
        EXPECT_EQ(w.Form().ShownLevel(), level);
        EXPECT_EQ(C().ExtendedPanel->isVisible(), level != TDetailLevel::Novice);
        EXPECT_EQ(C().ExpertPanel->isVisible(), level == TDetailLevel::Expert);
        // The expected height comes from the same LevelHeight rule, fed with the form's own full
        // height and steps. This checks that the form applied the rule, not which numbers the rule
        // produces.
        EXPECT_EQ(w.Form().height(),
                  zor::LevelHeight(level, w.Form().FullHeight(), w.Form().ExtendedStep(),
                                   w.Form().ExpertStep()));
        EXPECT_EQ(C().Novice->isChecked(), level == TDetailLevel::Novice);
        EXPECT_EQ(C().Advanced->isChecked(), level == TDetailLevel::Advanced);
        EXPECT_EQ(C().Expert->isChecked(), level == TDetailLevel::Expert);
        EXPECT_EQ(b.NoviceToolButton->isChecked(), level == TDetailLevel::Novice);
        EXPECT_EQ(b.AdvancedToolButton->isChecked(), level == TDetailLevel::Advanced);
        EXPECT_EQ(b.ExpertToolButton->isChecked(), level == TDetailLevel::Expert);
        // The main panel ends where the lowest shown panel ends, plus its margin.
        const QWidget* lowest = level == TDetailLevel::Novice     ? C().FlashLampPanel
                                : level == TDetailLevel::Advanced ? C().ExtendedPanel
                                                                  : C().ExpertPanel;
        EXPECT_EQ(C().MainPanel->height() - (lowest->y() + lowest->height()), 7);
    }

    // Expert is expected to be enabled in every state, since it shows every panel. The two flags
    // cover the menu commands and the tool buttons of the lower levels together.
    void ExpectLevelCommands(bool novice, bool advanced) {
        EXPECT_EQ(C().Novice->isEnabled(), novice);
        EXPECT_EQ(C().Advanced->isEnabled(), advanced);
        EXPECT_TRUE(C().Expert->isEnabled());
        EXPECT_EQ(w.Form().ToolButtons().NoviceToolButton->isEnabled(), novice);
        EXPECT_EQ(w.Form().ToolButtons().AdvancedToolButton->isEnabled(), advanced);
    }

    // File > Save As under a new name in the test's folder, then File >
    // Open of that file.
    void SaveAndOpenAgain(const std::string& name) {
        // Choose queues the path for the next file dialog, and Save As and Open each take one, so
        // the dialog count grows by exactly two. No message box may have appeared on the way. A
        // failed ASSERT here returns only from this helper, and the calling test goes on.
        const std::string path = files / name;
        const std::size_t dialogs = w.env.dialogs.Count();
        w.env.dialogs.Choose(path);
        C().SaveAs->trigger();
        ASSERT_EQ(w.Form().CurrentFile(), path);
        w.env.dialogs.Choose(path);
        C().Open->trigger();
        EXPECT_EQ(w.env.dialogs.Count(), dialogs + 2);
        EXPECT_EQ(w.env.boxes.Count(), 0u);
    }

    // Shorthand for the generated form's widgets and actions, which every test reaches through the
    // start helper.
    const zor::Ui::TMainForm& C() const { return w.C(); }

    tools::TempDir files;
    ZorStart w;
};

TEST_F(MainFormTest, OpensWithANewSetAtTheNoviceLevel) {
    EXPECT_EQ(platform::FromQString(w.Form().windowTitle()), "ZOR");
    // The initial width and the client height below are fixed numbers. The detail levels change
    // only the height.
    EXPECT_EQ(w.Form().width(), 480);
    // The window is the menu bar and a client area of 409 pixels; the
    // steps are the distance between the extended and the expert panel.
    EXPECT_EQ(w.Form().FullHeight(), C().MainMenu->height() + 409);
    EXPECT_EQ(w.Form().ExtendedStep(), 83);
    EXPECT_EQ(w.Form().ExpertStep(), 83);
    // The toolbar switch test later expects both the full height and the window height to drop by
    // exactly this 25.
    EXPECT_EQ(C().ToolBar->height(), 25);
    ExpectLevel(TDetailLevel::Novice);
    ExpectLevelCommands(true, true);
    EXPECT_FALSE(w.Form().Modified());
    EXPECT_FALSE(C().Save->isEnabled());
    EXPECT_FALSE(w.Form().ToolButtons().SaveToolButton->isEnabled());
    // A new window puts the focus in the first editor, the vehicle type list.
    EXPECT_EQ(Focused(), C().VehicleTypeComboBox);

    EXPECT_EQ(Text(*C().VehicleTypeComboBox), "Road vehicle (standard)");
    EXPECT_EQ(Text(*C().CylinderCountComboBox), "4 cylinder engine");
    EXPECT_EQ(Text(*C().FiringOrderComboBox), "Even firing order");
    EXPECT_TRUE(C().FiringOrderComboBox->isEnabled());
    // With no lamp the speed fields, their unit and their label stay hidden or empty. Only a lamp
    // item shows them.
    EXPECT_EQ(Text(*C().FlashLampModeComboBox), "Not available");
    EXPECT_FALSE(C().StartComboBox->isVisible());
    EXPECT_FALSE(C().StopComboBox->isVisible());
    EXPECT_FALSE(C().StartUnit->isVisible());
    EXPECT_TRUE(C().StartLabel->text().isEmpty());
    EXPECT_EQ(Text(*C().RestartModeComboBox), "Medium (standard)");
    EXPECT_EQ(Text(*C().IgnitionCycleSizeComboBox), "720 (standard)");
    EXPECT_EQ(Text(*C().MinEngineSpeedComboBox), "1800 (standard)");
    EXPECT_TRUE(C().Memo->toPlainText().isEmpty());
    // The automatic description starts from the default of four cylinders. Later tests show it
    // growing with the vehicle type and the lamp range.
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=4");
    EXPECT_TRUE(w.Form().DescriptionAutomatic());
    EXPECT_EQ(w.env.boxes.Count(), 0u);
}

TEST_F(MainFormTest, MenusAndToolBarHoldTheirCommands) {
    struct Item {
        QAction* action;
        const char* caption;
        const char* shortcut;
        const char* hint;
    };
    // An empty shortcut expects QKeySequence's empty string. Save As and Exit have no shortcut,
    // and Automatically Update Serial Port has no status hint.
    const Item items[] = {
        {C().New, "&New", "Ctrl+N", "New"},
        {C().Open, "&Open...", "Ctrl+O", "Open"},
        {C().Save, "&Save", "Ctrl+S", "Save"},
        {C().SaveAs, "Save &As...", "", "Save As"},
        {C().Exit, "E&xit", "", "Exit"},
        {C().Novice, "&Novice", "F5", "Novice"},
        {C().Advanced, "&Advanced", "F6", "Advanced"},
        {C().Expert, "&Expert", "F7", "Expert"},
        {C().ToolbarMenuItem, "&Toolbar", "F8", "Toolbar"},
        {C().NewCOM, "&Read settings from ZOR box", "Ctrl+R", "Read settings from ZOR box"},
        {C().Program, "&Program ZOR box", "F9", "Program ZOR box"},
        {C().AutoUpdate, "&Automatically Update Serial Port", "", ""},
        {C().About, "&Info...", "", "About"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.caption);
        // SCOPED_TRACE above names the caption, so a failing check says which command it was.
        EXPECT_EQ(platform::FromQString(item.action->text()), item.caption);
        EXPECT_EQ(item.action->shortcut().toString().toStdString(), item.shortcut);
        EXPECT_EQ(platform::FromQString(item.action->statusTip()), item.hint);
    }
    const std::pair<QMenu*, const char*> menus[] = {
        {C().File, "&File"},           {C().View, "&View"}, {C().Hardware, "H&ardware"},
        {C().Settings, "&Settings"},   {C().Help, "&Help"}, {C().RecentFiles, "&Recent Files"},
        {C().COMport, "Serial &Port"},
    };
    for (const auto& [menu, title] : menus) {
        EXPECT_EQ(platform::FromQString(menu->title()), title);
    }
    // The recent files and their separator wait for a recent file.
    EXPECT_FALSE(C().RecentFiles->menuAction()->isVisible());
    EXPECT_FALSE(C().RecentFilesSeparator->isVisible());
    EXPECT_TRUE(C().ToolbarMenuItem->isChecked());

    // The tool bar: three file buttons, the levels, read and program, the
    // port box; each button's hint is its command's.
    const zor::TToolButtons& b = w.Form().ToolButtons();
    // Listed in left-to-right order. left starts at -1 so the first button, even at x 0, passes
    // the strictly increasing check.
    const std::pair<QToolButton*, QAction*> buttons[] = {
        {b.NewToolButton, C().New},           {b.OpenToolButton, C().Open},
        {b.SaveToolButton, C().Save},         {b.NoviceToolButton, C().Novice},
        {b.AdvancedToolButton, C().Advanced}, {b.ExpertToolButton, C().Expert},
        {b.ReadToolButton, C().NewCOM},       {b.ProgramToolButton, C().Program},
    };
    int left = -1;
    for (const auto& [button, action] : buttons) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->defaultAction(), action);
        EXPECT_EQ(button->toolTip(), action->toolTip());
        EXPECT_EQ(button->width(), 28);
        EXPECT_GT(button->x(), left);
        left = button->x();
        // Each of these commands has an icon of its own. Disabled buttons draw the grey images
        // checked below.
        EXPECT_FALSE(action->icon().isNull());
    }
    EXPECT_GT(C().PortComboBox->x(), left);
    EXPECT_EQ(C().PortComboBox->width(), 85);
    EXPECT_EQ(platform::FromQString(C().PortComboBox->toolTip()), "Serial Port");
    // The port box is left out of the Tab chain, so the tab order test never reaches it.
    EXPECT_EQ(C().PortComboBox->focusPolicy() & Qt::TabFocus, 0);
    // Eight images of 16 x 16, each in colour and grey.
    ASSERT_EQ(w.Form().Images().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(w.Form().Images()[i].size(), QSize(16, 16));
        EXPECT_EQ(w.Form().DisabledImages()[i].size(), QSize(16, 16));
        // The grey image of each icon must differ from its coloured one, or disabled buttons would
        // look enabled.
        EXPECT_NE(w.Form().Images()[i].toImage(), w.Form().DisabledImages()[i].toImage());
    }
}

TEST_F(MainFormTest, TabGoesThroughTheEditorsInTheirOrder) {
    // F7 shows every panel and the GSF item shows the speed fields, so all eleven editors can take
    // the focus. Starting from the description, the last editor, the first Tab must wrap round to
    // the vehicle type.
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    ChooseItem(C().FlashLampModeComboBox, kGsf);
    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    const QWidget* order[] = {
        C().VehicleTypeComboBox,    C().CylinderCountComboBox,
        C().FiringOrderComboBox,    C().FlashLampModeComboBox,
        C().StartComboBox,          C().StopComboBox,
        C().RestartModeComboBox,    C().IgnitionCycleSizeComboBox,
        C().MinEngineSpeedComboBox, C().Memo,
        C().DescriptionEdit,
    };
    for (const QWidget* next : order) {
        // A Tab in the memo moves the focus on instead of inserting a tab character, so the memo
        // sits in the chain like any field.
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), next) << next->objectName().toStdString();
    }
}

TEST_F(MainFormTest, AFieldIsNotLeftWhileAnotherWindowIsActive) {
    // F6 shows the field. The typed "0" is a value that leaving the field corrects to the
    // standard, so any early correction would be visible.
    QTest::keyClick(&w.Form(), Qt::Key_F6);
    TypeInto(C().IgnitionCycleSizeComboBox, "0");
    QWidget other;
    other.resize(100, 100);
    other.show();
    // Activating another window takes the focus from the form, yet the text stays "0". Losing the
    // active window does not count as leaving the field.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, tools::kDeadlineMs));
    EXPECT_EQ(Text(*C().IgnitionCycleSizeComboBox), "0");
    other.hide();
    w.Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Form(), tools::kDeadlineMs));
    // Back in the form the focus returns to the same field, and only the Tab that follows runs the
    // correction.
    EXPECT_EQ(Focused(), C().IgnitionCycleSizeComboBox);
    QTest::keyClick(C().IgnitionCycleSizeComboBox, Qt::Key_Tab);
    EXPECT_EQ(Text(*C().IgnitionCycleSizeComboBox), "720 (standard)");
}

TEST_F(MainFormTest, ExitClosesTheWindow) {
    bool closed = false;
    // The lambda notes the WindowClosed signal. Exit must both emit it and hide the form.
    QObject::connect(&w.Form(), &zor::TMainForm::WindowClosed, [&closed] { closed = true; });
    C().Exit->trigger();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(w.Form().isVisible());
}

TEST_F(MainFormTest, EveryCaptionFitsItsControl) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    ChooseItem(C().FlashLampModeComboBox, kGsf);
    // The start and stop labels change their captions with the lamp item, so every caption they
    // can carry is listed for both.
    const std::vector<QString> speedLabels{
        "GSF en&gine speed:", "RLF engi&ne speed:", "Start en&gine speed:", "End en&gi&ne speed:"};
    test_support::ExpectCaptionsFit(w.Form(),
                                    {{C().StartLabel, speedLabels}, {C().StopLabel, speedLabels}});
    // The longest item of each list fits its box.
    for (QComboBox* box : w.Form().findChildren<QComboBox*>()) {
        for (int i = 0; i < box->count(); ++i) {
            // Computed for each box, so boxes of different widths each get their own room.
            const int room = box->width() - 30; // the frame and the arrow
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), room)
                << box->objectName().toStdString() << ": " << box->itemText(i).toStdString();
        }
    }
}

// F5 to F7 and the tool buttons reach the same levels. Changing level alone must not mark the set
// modified.
TEST_F(MainFormTest, LevelsShowTheirPanelsAtTheirHeights) {
    QTest::keyClick(&w.Form(), Qt::Key_F6);
    ExpectLevel(TDetailLevel::Advanced);
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    ExpectLevel(TDetailLevel::Expert);
    QTest::keyClick(&w.Form(), Qt::Key_F5);
    ExpectLevel(TDetailLevel::Novice);
    ClickLevel(TDetailLevel::Expert);
    ExpectLevel(TDetailLevel::Expert);
    ClickLevel(TDetailLevel::Advanced);
    ExpectLevel(TDetailLevel::Advanced);
    // The level shown, clicked again, stays.
    ClickLevel(TDetailLevel::Advanced);
    ExpectLevel(TDetailLevel::Advanced);
    ClickLevel(TDetailLevel::Novice);
    ExpectLevel(TDetailLevel::Novice);
    EXPECT_FALSE(w.Form().Modified());
}

TEST_F(MainFormTest, ALevelThatWouldHideAValueIsRefusedAndTheShownLevelStaysChecked) {
    ClickLevel(TDetailLevel::Expert);
    // Item 0 is "Hard", a value the Novice level cannot show, so Novice is disabled while Advanced
    // stays available.
    ChooseItem(C().RestartModeComboBox, 0); // "Hard"
    ExpectLevelCommands(false, true);
    EXPECT_TRUE(w.Form().Modified());
    // The disabled button swallows the click, and Expert stays shown and checked everywhere.
    ClickLevel(TDetailLevel::Novice); // disabled
    ExpectLevel(TDetailLevel::Expert);
    // Opening a file runs the level commands from Expert down to Novice;
    // they refuse as the menu does.
    SaveAndOpenAgain("hard.ini");
    ExpectLevel(TDetailLevel::Advanced);
    ExpectLevelCommands(false, true);

    ClickLevel(TDetailLevel::Expert);
    // A non-empty memo is shown only on the expert panel, so Advanced is refused as well and F6
    // does nothing.
    TypeInto(C().Memo, "GsfT0=5");
    ExpectLevelCommands(false, false);
    QTest::keyClick(&w.Form(), Qt::Key_F6);
    ExpectLevel(TDetailLevel::Expert);
    EXPECT_EQ(MemoText(C().Memo), "GsfT0=5");
    SaveAndOpenAgain("hard and gsf.ini");
    ExpectLevel(TDetailLevel::Expert);
    ExpectLevelCommands(false, false);

    // Emptied again, the memo lets Advanced be chosen; Novice waits for the
    // restart mode's standard. The file opened shows at the lowest level
    // that can show it, with the focus in the first editor.
    TypeInto(C().Memo, "");
    ExpectLevelCommands(false, true);
    SaveAndOpenAgain("hard again.ini");
    ExpectLevel(TDetailLevel::Advanced);
    EXPECT_EQ(Focused(), C().VehicleTypeComboBox);
    ChooseItem(C().RestartModeComboBox, 1);
    ExpectLevelCommands(true, true);
    // With the standard restart mode and an empty memo nothing needs the upper panels, and F5
    // succeeds.
    QTest::keyClick(&w.Form(), Qt::Key_F5);
    ExpectLevel(TDetailLevel::Novice);
}

TEST_F(MainFormTest, TheFocusLeavesAPanelThatALevelHides) {
    ClickLevel(TDetailLevel::Expert);
    // The memo lies on the expert panel that F6 hides. The focus must move to the description
    // rather than stay in a hidden widget.
    C().Memo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&w.Form(), Qt::Key_F6);
    ExpectLevel(TDetailLevel::Advanced);
    EXPECT_EQ(Focused(), C().DescriptionEdit);

    // The Tab commits 360. The 720 typed next is never committed by a key, so only hiding the
    // field can run its correction.
    TypeInto(C().IgnitionCycleSizeComboBox, "360");
    QTest::keyClick(C().IgnitionCycleSizeComboBox, Qt::Key_Tab);
    TypeInto(C().IgnitionCycleSizeComboBox, "720");
    EXPECT_EQ(Focused(), C().IgnitionCycleSizeComboBox);
    QTest::keyClick(&w.Form(), Qt::Key_F5);
    ExpectLevel(TDetailLevel::Novice);
    EXPECT_EQ(Focused(), C().DescriptionEdit);
    // Leaving the field ran its correction.
    EXPECT_EQ(Text(*C().IgnitionCycleSizeComboBox), "720 (standard)");
}

TEST_F(MainFormTest, TheToolBarSwitchChangesTheHeightsAndKeepsTheLevel) {
    ClickLevel(TDetailLevel::Advanced);
    const int full = w.Form().FullHeight();
    const int height = w.Form().height();
    // F8 hides the tool bar. Both the full height and the current height lose its 25 pixels, and
    // the main panel drops its frame.
    QTest::keyClick(&w.Form(), Qt::Key_F8);
    EXPECT_FALSE(C().ToolbarMenuItem->isChecked());
    EXPECT_FALSE(C().ToolBar->isVisible());
    EXPECT_EQ(w.Form().FullHeight(), full - 25);
    EXPECT_EQ(w.Form().height(), height - 25);
    EXPECT_EQ(C().MainPanel->frameShape(), QFrame::NoFrame);
    ExpectLevel(TDetailLevel::Advanced);
    // The levels keep their heights without the tool bar.
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    ExpectLevel(TDetailLevel::Expert);
    QTest::keyClick(&w.Form(), Qt::Key_F6);

    QTest::keyClick(&w.Form(), Qt::Key_F8);
    EXPECT_TRUE(C().ToolbarMenuItem->isChecked());
    EXPECT_TRUE(C().ToolBar->isVisible());
    EXPECT_EQ(w.Form().FullHeight(), full);
    EXPECT_EQ(w.Form().height(), height);
    EXPECT_EQ(C().MainPanel->frameShape(), QFrame::Panel);
    ExpectLevel(TDetailLevel::Advanced);
    // The user cannot move or hide the tool bar otherwise.
    EXPECT_FALSE(C().ToolBar->isMovable());
    EXPECT_FALSE(C().ToolBar->isFloatable());
    // A synthetic right click on each bar must leave no popup open. F8 and its menu item stay the
    // only ways to hide the bar.
    for (QWidget* bar : {static_cast<QWidget*>(C().ToolBar), static_cast<QWidget*>(C().MainMenu)}) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2),
                               bar->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(bar, &menu);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    EXPECT_TRUE(C().ToolBar->isVisible());
}

TEST_F(MainFormTest, TheCaptionNamesTheCurrentFile) {
    const std::string path = files / "road bike.ini";
    w.env.dialogs.Choose(path);
    C().SaveAs->trigger();
    // The caption takes the file name only, without the folder. New clears both the caption's file
    // part and the current file.
    EXPECT_EQ(platform::FromQString(w.Form().windowTitle()), "ZOR - road bike.ini");
    EXPECT_EQ(w.Form().CurrentFile(), path);
    C().New->trigger();
    EXPECT_EQ(platform::FromQString(w.Form().windowTitle()), "ZOR");
    EXPECT_EQ(w.Form().CurrentFile(), "");
}

// A field, what is typed into it and the key that leaves it (Tab or Enter),
// after the lamp item and the two speeds were set up; the texts after.
struct FieldCase {
    const char* what;
    int lamp;
    std::vector<std::pair<QComboBox * zor::Ui::TMainForm::*, std::string>> typed;
    Qt::Key key;
    std::string start, stop;
};

TEST_F(MainFormTest, LeavingASpeedFieldCorrectsBothSpeeds) {
    using F = zor::Ui::TMainForm;
    // GSF accepts 0 as unused, raises other starts to at least 1000, keeps the RLF speed one above
    // the start and caps it at 20000. Examples: 10500 against 10500 gives 10500/10501, 20000
    // against 15000 gives 19999/20000, and 800 under 5000 gives 1000/1001. RBD raises a start of 0
    // to 1000 and lets the end equal the start: 11000 against 10500 gives 11000/11000.
    const FieldCase cases[] = {
        {"GSF within the limits",
         kGsf,
         {{&F::StartComboBox, "8000"}},
         Qt::Key_Tab,
         "8000",
         "10500"},
        {"GSF unused", kGsf, {{&F::StartComboBox, "0"}}, Qt::Key_Return, "0", "10500"},
        {"GSF below 1000", kGsf, {{&F::StartComboBox, "999"}}, Qt::Key_Tab, "1000", "10500"},
        {"GSF 1000", kGsf, {{&F::StartComboBox, "1000"}}, Qt::Key_Tab, "1000", "10500"},
        {"GSF at the RLF speed",
         kGsf,
         {{&F::StartComboBox, "10500"}},
         Qt::Key_Tab,
         "10500",
         "10501"},
        {"GSF 20000 over RLF 15000",
         kGsf,
         {{&F::StopComboBox, "15000"}, {&F::StartComboBox, "20000"}},
         Qt::Key_Return,
         "19999",
         "20000"},
        {"GSF huge",
         kGsf,
         {{&F::StartComboBox, "99999999999999999999"}},
         Qt::Key_Tab,
         "19999",
         "20000"},
        {"GSF without digits", kGsf, {{&F::StartComboBox, "fast"}}, Qt::Key_Tab, "0", "10500"},
        {"GSF leading blanks and a unit",
         kGsf,
         {{&F::StartComboBox, "  +9000 rpm"}},
         Qt::Key_Tab,
         "9000",
         "10500"},
        {"RLF 800 under GSF 5000",
         kGsf,
         {{&F::StartComboBox, "5000"}, {&F::StopComboBox, "800"}},
         Qt::Key_Tab,
         "1000",
         "1001"},
        {"RLF 6000 under GSF 8000",
         kGsf,
         {{&F::StartComboBox, "8000"}, {&F::StopComboBox, "6000"}},
         Qt::Key_Return,
         "5999",
         "6000"},
        {"RLF above 20000", kGsf, {{&F::StopComboBox, "20001"}}, Qt::Key_Tab, "10000", "20000"},
        {"both GSF speeds 0",
         kGsf,
         {{&F::StartComboBox, "0"}, {&F::StopComboBox, "0"}},
         Qt::Key_Tab,
         "0",
         "1000"},
        {"RLF negative", kGsf, {{&F::StopComboBox, "-5"}}, Qt::Key_Tab, "1000", "1001"},
        {"RBD start 0", kRbd, {{&F::StartComboBox, "0"}}, Qt::Key_Tab, "1000", "10500"},
        {"RBD end under the start",
         kRbd,
         {{&F::StartComboBox, "12000"}, {&F::StopComboBox, "11000"}},
         Qt::Key_Tab,
         "12000",
         "12000"},
        {"RBD start over the end",
         kRbd,
         {{&F::StartComboBox, "11000"}},
         Qt::Key_Return,
         "11000",
         "11000"},
        {"RBD end huge", kRbd, {{&F::StopComboBox, "70000"}}, Qt::Key_Tab, "10000", "20000"},
        {"RBD start above 20000",
         kRbd,
         {{&F::StartComboBox, "25000"}},
         Qt::Key_Tab,
         "20000",
         "20000"},
    };
    // Expert shows the speed fields. Each case first sets the lamp item, then types 10000 into the
    // start and 10500 into the stop. The cases below keep an end above its start, so every case
    // begins at 10000/10500 whatever the previous case left.
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseItem(C().FlashLampModeComboBox, c.lamp);
        TypeInto(C().StartComboBox, "10000");
        QTest::keyClick(C().StartComboBox, Qt::Key_Tab);
        TypeInto(C().StopComboBox, "10500");
        QTest::keyClick(C().StopComboBox, Qt::Key_Tab);
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            // C().* applies the stored member pointer to the form's widgets, which gives the combo
            // box the case names.
            QComboBox* box = C().*(c.typed[i].first);
            TypeInto(box, c.typed[i].second);
            // Only the last field of a case is left with the case's key. Earlier fields always
            // commit with Tab, so they are corrected before the last one is typed.
            QTest::keyClick(box, i + 1 < c.typed.size() ? Qt::Key_Tab : c.key);
        }
        EXPECT_EQ(Text(*C().StartComboBox), c.start);
        EXPECT_EQ(Text(*C().StopComboBox), c.stop);
    }
}

TEST_F(MainFormTest, LeavingTheCycleSizeOrMinimumSpeedCorrectsIt) {
    using F = zor::Ui::TMainForm;
    struct Case {
        QComboBox* F::*field;
        std::string typed;
        Qt::Key key;
        std::string shown;
    };
    // The cycle size falls back to "720 (standard)" for zero, negatives, text without digits and
    // huge negative numbers, and is capped at 65535. The minimum speed keeps 0 and text without
    // digits as 0, raises 1 to 499 and -1 to 500, and caps at 20000. The standard values carry the
    // "(standard)" suffix, and typing "360 (standard)" shows plain 360.
    const Case cases[] = {
        {&F::IgnitionCycleSizeComboBox, "360", Qt::Key_Tab, "360"},
        {&F::IgnitionCycleSizeComboBox, "720", Qt::Key_Tab, "720 (standard)"},
        {&F::IgnitionCycleSizeComboBox, "0", Qt::Key_Return, "720 (standard)"},
        {&F::IgnitionCycleSizeComboBox, "-5", Qt::Key_Tab, "720 (standard)"},
        {&F::IgnitionCycleSizeComboBox, "degrees", Qt::Key_Tab, "720 (standard)"},
        {&F::IgnitionCycleSizeComboBox, "1", Qt::Key_Tab, "1"},
        {&F::IgnitionCycleSizeComboBox, "65535", Qt::Key_Tab, "65535"},
        {&F::IgnitionCycleSizeComboBox, "65536", Qt::Key_Return, "65535"},
        {&F::IgnitionCycleSizeComboBox, "70000", Qt::Key_Tab, "65535"},
        {&F::IgnitionCycleSizeComboBox, "123456789012345678901234567890", Qt::Key_Tab, "65535"},
        {&F::IgnitionCycleSizeComboBox, "-123456789012345678901234567890", Qt::Key_Tab,
         "720 (standard)"},
        {&F::IgnitionCycleSizeComboBox, "360 (standard)", Qt::Key_Tab, "360"},
        {&F::MinEngineSpeedComboBox, "100", Qt::Key_Tab, "500"},
        {&F::MinEngineSpeedComboBox, "499", Qt::Key_Return, "500"},
        {&F::MinEngineSpeedComboBox, "500", Qt::Key_Tab, "500"},
        {&F::MinEngineSpeedComboBox, "0", Qt::Key_Tab, "0"},
        {&F::MinEngineSpeedComboBox, "none", Qt::Key_Tab, "0"},
        {&F::MinEngineSpeedComboBox, "1800", Qt::Key_Tab, "1800 (standard)"},
        {&F::MinEngineSpeedComboBox, "20000", Qt::Key_Tab, "20000"},
        {&F::MinEngineSpeedComboBox, "20001", Qt::Key_Return, "20000"},
        {&F::MinEngineSpeedComboBox, "-1", Qt::Key_Tab, "500"},
        {&F::MinEngineSpeedComboBox, "99999999999999999999", Qt::Key_Tab, "20000"},
    };
    // F6 shows both fields. The cases run one after another in the same fields without a reset,
    // since each case types its own full text.
    QTest::keyClick(&w.Form(), Qt::Key_F6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QComboBox* box = C().*(c.field);
        TypeInto(box, c.typed);
        QTest::keyClick(box, c.key);
        EXPECT_EQ(Text(*box), c.shown);
        if (c.key == Qt::Key_Return) {
            // Enter keeps the focus in the field and selects its text.
            EXPECT_EQ(Focused(), box);
            EXPECT_EQ(box->lineEdit()->selectedText(), box->currentText());
        } else {
            // Tab moves the focus on, which is what separates it from Enter, both of which commit.
            EXPECT_NE(Focused(), box);
        }
    }
}

TEST_F(MainFormTest, TheLampModeSwitchRefillsTheListsAndRelabelsTheFields) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    // Choosing a lamp item marks the set modified, shows the speed fields with their units and
    // fills the lists.
    ChooseItem(C().FlashLampModeComboBox, kGsf);
    EXPECT_TRUE(w.Form().Modified());
    EXPECT_TRUE(C().StartComboBox->isVisible());
    EXPECT_TRUE(C().StopUnit->isVisible());
    EXPECT_EQ(platform::FromQString(C().StartLabel->text()), "GSF en&gine speed:");
    EXPECT_EQ(platform::FromQString(C().StopLabel->text()), "RLF engi&ne speed:");
    // The GSF start list holds two items, the first "0" for unused. The stop list's second item is
    // 10500.
    EXPECT_EQ(C().StartComboBox->count(), 2);
    EXPECT_EQ(C().StartComboBox->itemText(0), "0");
    EXPECT_EQ(C().StopComboBox->itemText(1), "10500");
    EXPECT_EQ(Text(*C().StartComboBox), "10000");
    EXPECT_EQ(Text(*C().StopComboBox), "10500");
    // The lamp range joins the automatic description as the start and stop speeds.
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=4, GSF=10000-10500");

    // From GSF with 0 and 10500 to RBD: the start is raised by its
    // correction, the end stays.
    TypeInto(C().StartComboBox, "0");
    QTest::keyClick(C().StartComboBox, Qt::Key_Tab);
    ChooseItem(C().FlashLampModeComboBox, kRbd);
    EXPECT_EQ(Text(*C().StartComboBox), "1000");
    EXPECT_EQ(Text(*C().StopComboBox), "10500");
    EXPECT_EQ(platform::FromQString(C().StartLabel->text()), "Start en&gine speed:");
    EXPECT_EQ(platform::FromQString(C().StopLabel->text()), "End en&gi&ne speed:");
    // RBD refills the start list with a single item, 10000.
    EXPECT_EQ(C().StartComboBox->count(), 1);
    EXPECT_EQ(C().StartComboBox->itemText(0), "10000");
    EXPECT_EQ(C().StopComboBox->itemText(0), "10500");
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=4, RBD=1000-10500");

    // Choosing an item of a speed list is a change of the field.
    C().StopComboBox->setFocus(Qt::MouseFocusReason);
    // Up moves to an earlier item if there is one. The text afterwards must still read 10500.
    QTest::keyClick(C().StopComboBox, Qt::Key_Up);
    EXPECT_EQ(Text(*C().StopComboBox), "10500");

    // Item 0 hides the fields and empties their labels but keeps their lists and texts. Only the
    // description drops the range.
    ChooseItem(C().FlashLampModeComboBox, 0);
    EXPECT_FALSE(C().StartComboBox->isVisible());
    EXPECT_FALSE(C().StopComboBox->isVisible());
    EXPECT_FALSE(C().StartUnit->isVisible());
    EXPECT_FALSE(C().StopUnit->isVisible());
    EXPECT_TRUE(C().StartLabel->text().isEmpty());
    EXPECT_TRUE(C().StopLabel->text().isEmpty());
    // The lists and the typed texts stay as they were.
    EXPECT_EQ(C().StartComboBox->count(), 1);
    EXPECT_EQ(Text(*C().StartComboBox), "1000");
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=4");
}

TEST_F(MainFormTest, SingleSixAndEightCylindersFireEvenly) {
    // Item 1 is two cylinders, which allows an uneven order and shows it in the description as
    // "uneven".
    ChooseItem(C().CylinderCountComboBox, 1); // 2 cylinders
    ChooseItem(C().FiringOrderComboBox, 1);
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=2, uneven");
    for (const int item : {0, 4, 5}) {
        // Each pass first sets two cylinders with an uneven order, so the switch to item 0, 4 or 5
        // has an uneven order to reset to even.
        ChooseItem(C().CylinderCountComboBox, 1);
        ChooseItem(C().FiringOrderComboBox, 1);
        ChooseItem(C().CylinderCountComboBox, item);
        EXPECT_EQ(Text(*C().FiringOrderComboBox), "Even firing order") << item;
        EXPECT_FALSE(C().FiringOrderComboBox->isEnabled()) << item;
        // The disabled list is painted with the button colour as its base, and re-enabling it
        // restores the normal base colour.
        EXPECT_EQ(C().FiringOrderComboBox->palette().color(QPalette::Base),
                  QApplication::palette().color(QPalette::Active, QPalette::Button));
    }
    ChooseItem(C().CylinderCountComboBox, 3);
    EXPECT_TRUE(C().FiringOrderComboBox->isEnabled());
    EXPECT_EQ(C().FiringOrderComboBox->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Base));
    // Re-enabling does not bring back the uneven order. The list keeps the even order forced on
    // it.
    EXPECT_EQ(Text(*C().FiringOrderComboBox), "Even firing order");
}

TEST_F(MainFormTest, EnterCommitsAFieldBreaksAMemoLineAndIsSwallowedElsewhere) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    // The memo takes the line break.
    C().Memo->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(C().Memo, "GsfT0=5");
    QTest::keyClick(C().Memo, Qt::Key_Return);
    QTest::keyClicks(C().Memo, "RlfT1=7");
    QTest::keyClick(C().Memo, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(MemoText(C().Memo), "GsfT0=5\nRlfT1=7\n");
    // The memo is emptied before the Tab so that leaving it moves no line into an editor.
    TypeInto(C().Memo, "");
    QTest::keyClick(C().Memo, Qt::Key_Tab);

    // A list keeps its item and the focus.
    ChooseItem(C().VehicleTypeComboBox, 1);
    // In a list neither Return nor the keypad's Enter changes the item or moves the focus.
    QTest::keyClick(C().VehicleTypeComboBox, Qt::Key_Return);
    QTest::keyClick(C().VehicleTypeComboBox, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(C().VehicleTypeComboBox->currentIndex(), 1);
    EXPECT_EQ(Focused(), C().VehicleTypeComboBox);

    // The keypad's Enter commits a field as Return does.
    TypeInto(C().MinEngineSpeedComboBox, "300");
    // 300 is below the lowest non-zero minimum, so the keypad's Enter corrects it to 500, selects
    // the text and keeps the focus, as Return does.
    QTest::keyClick(C().MinEngineSpeedComboBox, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Text(*C().MinEngineSpeedComboBox), "500");
    EXPECT_EQ(C().MinEngineSpeedComboBox->lineEdit()->selectedText(), "500");
    EXPECT_EQ(Focused(), C().MinEngineSpeedComboBox);

    // In the description Enter selects the text.
    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    // Typing "x" makes the description non-automatic, and Enter then selects all of its text.
    QTest::keyClicks(C().DescriptionEdit, "x");
    QTest::keyClick(C().DescriptionEdit, Qt::Key_Return);
    EXPECT_EQ(C().DescriptionEdit->selectedText(), C().DescriptionEdit->text());
    EXPECT_EQ(Focused(), C().DescriptionEdit);
}

TEST_F(MainFormTest, AMemoLineTheEditorsCanShowMovesIntoItsEditorWhenTheMemoIsLeft) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    // While the memo holds lines, the automatic description ends with ", ...".
    TypeInto(C().Memo, "IgnitionCycleSize=360\nUnknownKey=1\nMaxBreakDuration=3");
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=4, ...");
    QTest::keyClick(C().Memo, Qt::Key_Tab);
    // Leaving the memo moves the cycle size into its editor. The test expects only the break
    // duration line to remain, now ending in a newline, while the unknown key's line is gone too.
    EXPECT_EQ(Text(*C().IgnitionCycleSizeComboBox), "360");
    // The vehicle list cannot show a break duration of 3: it stays in the
    // memo, the list is disabled in the colour of a button's face.
    EXPECT_EQ(MemoText(C().Memo), "MaxBreakDuration=3\n");
    EXPECT_FALSE(C().VehicleTypeComboBox->isEnabled());
    EXPECT_EQ(C().VehicleTypeComboBox->currentIndex(), -1);
    EXPECT_EQ(C().VehicleTypeComboBox->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Button));
    // The moved value joins the description and the memo marker stays. The non-empty memo keeps
    // the level at Expert with both lower levels refused.
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=4, ICSize=360, ...");
    ExpectLevel(TDetailLevel::Expert);
    ExpectLevelCommands(false, false);

    // Back in the memo's hands: the line leaves and the list returns.
    TypeInto(C().Memo, "MaxBreakDuration=4");
    QTest::keyClick(C().Memo, Qt::Key_Tab);
    EXPECT_EQ(MemoText(C().Memo), "");
    EXPECT_TRUE(C().VehicleTypeComboBox->isEnabled());
    EXPECT_EQ(Text(*C().VehicleTypeComboBox), "Autocross car");
    ExpectLevelCommands(false, true);
}

TEST_F(MainFormTest, AnInvalidSetStaysInTheMemoAsTyped) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    // RestartMode=9 is an invalid value. The whole text stays exactly as typed, with no newline
    // added, and even the valid cycle size line is not moved.
    TypeInto(C().Memo, "RestartMode=9\nIgnitionCycleSize=360");
    QTest::keyClick(C().Memo, Qt::Key_Tab);
    EXPECT_EQ(MemoText(C().Memo), "RestartMode=9\nIgnitionCycleSize=360");
    EXPECT_EQ(Text(*C().IgnitionCycleSizeComboBox), "720 (standard)");
}

TEST_F(MainFormTest, ALampSettingTheEditorsCannotShowStaysInTheMemo) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    // The editors cannot show an RLF speed on its own. The line stays with a newline added, and
    // the lamp list is disabled with no item and no speed fields.
    TypeInto(C().Memo, "RlfOn=500");
    QTest::keyClick(C().Memo, Qt::Key_Tab);
    EXPECT_EQ(MemoText(C().Memo), "RlfOn=500\n");
    EXPECT_FALSE(C().FlashLampModeComboBox->isEnabled());
    EXPECT_EQ(C().FlashLampModeComboBox->currentIndex(), -1);
    EXPECT_FALSE(C().StartComboBox->isVisible());
    EXPECT_FALSE(C().StopComboBox->isVisible());
    EXPECT_TRUE(C().StartLabel->text().isEmpty());
    paramset::ParameterBlock block;
    // The block starts from InitParameterBlock, and EditorsToBlock must succeed. It must carry the
    // memo's RLF speed, the GSF speed read as the same 500, and a zero RBD start.
    paramset::InitParameterBlock(block);
    EXPECT_TRUE(w.Form().EditorsToBlock(block));
    EXPECT_EQ(block.RlfOn, 500);
    EXPECT_EQ(block.GsfOn, 500); // the reader's copy of a missing GSF speed
    EXPECT_EQ(block.RbdBegin, 0);
}

TEST_F(MainFormTest, OpeningTheMemosContextMenuDoesNotLeaveTheMemo) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    TypeInto(C().Memo, "IgnitionCycleSize=360");
    bool closed = false;
    // Every 20 ms the timer closes whatever popup is active and notes that it did. This works
    // whether the memo's menu runs inside sendEvent or stays open after it, and Eventually waits
    // for the note.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr) {
            popup->close();
            closed = true;
        }
    });
    closer.start(20);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                           C().Memo->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(C().Memo->viewport(), &menu);
    ASSERT_TRUE(Eventually([&closed] { return closed; }));
    closer.stop();
    // The popup that took the focus does not count as leaving the memo, so the line has not moved
    // yet.
    EXPECT_EQ(MemoText(C().Memo), "IgnitionCycleSize=360");
    EXPECT_EQ(Text(*C().IgnitionCycleSizeComboBox), "720 (standard)");
    // Leaving it for another control does (once the window has its focus
    // back from the menu).
    w.Form().activateWindow();
    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    // Focus changes only once the window is active again, so Eventually waits. Then the line moves
    // into the cycle size editor.
    ASSERT_TRUE(Eventually([this] { return Focused() == C().DescriptionEdit; }));
    EXPECT_EQ(MemoText(C().Memo), "");
    EXPECT_EQ(Text(*C().IgnitionCycleSizeComboBox), "360");
}

TEST_F(MainFormTest, TheAutomaticDescriptionIsGreyUntilTheUserTypesOne) {
    const QColor grey(128, 128, 128);
    const QColor text = QApplication::palette().color(QPalette::Text);
    // The grey is the edit's own text colour, not a placeholder: the automatic text is real
    // content and the placeholder stays empty.
    EXPECT_EQ(C().DescriptionEdit->palette().color(QPalette::Text), grey);
    EXPECT_TRUE(C().DescriptionEdit->placeholderText().isEmpty());
    // It follows the editors while it is automatic.
    ChooseItem(C().VehicleTypeComboBox, 1);
    EXPECT_EQ(EditText(C().DescriptionEdit), "Off-road, Cyl=4");
    // AutoDescription keeps the generated text, which the edit shows while it is automatic.
    EXPECT_EQ(w.Form().AutoDescription(), "Off-road, Cyl=4");

    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    C().DescriptionEdit->selectAll();
    QTest::keyClicks(C().DescriptionEdit, "My bike");
    EXPECT_EQ(EditText(C().DescriptionEdit), "My bike");
    // Typing makes the description the user's own and switches its text to the normal text colour.
    // AutoDescription goes on tracking the editors underneath.
    EXPECT_FALSE(w.Form().DescriptionAutomatic());
    EXPECT_EQ(C().DescriptionEdit->palette().color(QPalette::Text), text);
    // A typed description stays whatever the editors do.
    ChooseItem(C().VehicleTypeComboBox, 2);
    EXPECT_EQ(EditText(C().DescriptionEdit), "My bike");
    EXPECT_EQ(w.Form().AutoDescription(), "Autocross, Cyl=4");

    // Emptied, the edit shows the automatic text again at once, in grey.
    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    C().DescriptionEdit->selectAll();
    // Emptying the edit restores the generated text at once, grey and automatic, and it follows
    // the editors again.
    QTest::keyClick(C().DescriptionEdit, Qt::Key_Backspace);
    EXPECT_EQ(EditText(C().DescriptionEdit), "Autocross, Cyl=4");
    EXPECT_TRUE(w.Form().DescriptionAutomatic());
    EXPECT_EQ(C().DescriptionEdit->palette().color(QPalette::Text), grey);
    ChooseItem(C().VehicleTypeComboBox, 0);
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=4");

    // Typing exactly the automatic text makes it automatic again.
    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(C().DescriptionEdit, Qt::Key_End);
    // One Backspace leaves "Cyl=", which differs from the generated text, so the description is no
    // longer automatic. Typing "4" matches the generated text, and the description becomes
    // automatic and grey again.
    QTest::keyClick(C().DescriptionEdit, Qt::Key_Backspace);
    EXPECT_EQ(EditText(C().DescriptionEdit), "Cyl=");
    EXPECT_FALSE(w.Form().DescriptionAutomatic());
    QTest::keyClicks(C().DescriptionEdit, "4");
    EXPECT_TRUE(w.Form().DescriptionAutomatic());
    EXPECT_EQ(C().DescriptionEdit->palette().color(QPalette::Text), grey);
    // The description holds at most 73 characters.
    EXPECT_EQ(C().DescriptionEdit->maxLength(), 73);
}

TEST_F(MainFormTest, EveryChangeOfTheUserMarksTheSetModified) {
    EXPECT_FALSE(w.Form().Modified());
    // One list choice marks the set modified and enables both Save and its tool button.
    ChooseItem(C().VehicleTypeComboBox, 1);
    EXPECT_TRUE(w.Form().Modified());
    EXPECT_TRUE(C().Save->isEnabled());
    EXPECT_TRUE(w.Form().ToolButtons().SaveToolButton->isEnabled());
}

TEST_F(MainFormTest, EachLabelsAltKeyReachesItsControl) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    // Expert and the GSF item make every labelled control visible, so each accelerator has a
    // target.
    ChooseItem(C().FlashLampModeComboBox, kGsf);
    const std::pair<Qt::Key, QWidget*> keys[] = {
        {Qt::Key_D, C().DescriptionEdit},
        {Qt::Key_T, C().VehicleTypeComboBox},
        {Qt::Key_E, C().CylinderCountComboBox},
        {Qt::Key_O, C().FiringOrderComboBox},
        {Qt::Key_L, C().FlashLampModeComboBox},
        {Qt::Key_G, C().StartComboBox},
        {Qt::Key_N, C().StopComboBox},
        {Qt::Key_R, C().RestartModeComboBox},
        {Qt::Key_I, C().IgnitionCycleSizeComboBox},
        {Qt::Key_M, C().MinEngineSpeedComboBox},
        {Qt::Key_X, C().Memo},
    };
    for (const auto& [key, control] : keys) {
        // The focus is first put on a different control, so each check proves that the key moved
        // it. The description itself starts from the memo.
        QWidget* away = control == C().DescriptionEdit ? static_cast<QWidget*>(C().Memo)
                                                       : static_cast<QWidget*>(C().DescriptionEdit);
        away->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&w.Form(), key, Qt::AltModifier);
        EXPECT_EQ(Focused(), control) << QKeySequence(key).toString().toStdString();
    }
    // A hidden panel's labels take no key.
    QTest::keyClick(&w.Form(), Qt::Key_F5);
    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    for (const Qt::Key key : {Qt::Key_R, Qt::Key_I, Qt::Key_M, Qt::Key_X}) {
        QTest::keyClick(&w.Form(), key, Qt::AltModifier);
        EXPECT_EQ(Focused(), C().DescriptionEdit) << QKeySequence(key).toString().toStdString();
    }
}

// With the rev bar display both speed labels carry an underlined g ("Start
// en&gine speed:", "End en&gi&ne speed:"; a label's first "&" makes its key):
// Alt+G then goes to one field and, pressed again, to the other, in turn.
// The second "&" of the end label only underlines its n: Alt+N reaches
// nothing.
TEST_F(MainFormTest, TheTwoRevBarLabelsShareAltGInTurn) {
    QTest::keyClick(&w.Form(), Qt::Key_F7);
    ChooseItem(C().FlashLampModeComboBox, kRbd);
    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    // Which field takes the first Alt+G is left open. The test only requires that two presses
    // reach both fields and that a third returns to the first.
    QTest::keyClick(&w.Form(), Qt::Key_G, Qt::AltModifier);
    QWidget* first = Focused();
    EXPECT_TRUE(first == C().StartComboBox || first == C().StopComboBox);
    QTest::keyClick(&w.Form(), Qt::Key_G, Qt::AltModifier);
    QWidget* second = Focused();
    EXPECT_TRUE(second == C().StartComboBox || second == C().StopComboBox);
    EXPECT_NE(first, second);
    QTest::keyClick(&w.Form(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Focused(), first);
    C().DescriptionEdit->setFocus(Qt::MouseFocusReason);
    // In GSF mode Alt+N reaches the stop field. In RBD mode it must leave the focus where it was.
    QTest::keyClick(&w.Form(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Focused(), C().DescriptionEdit);
}

} // namespace
} // namespace zor_test
