// ZOR's file commands driven as a user does: open, edit, save, save as and
// open again; the save question before New, Open, a recent file, a drop and
// closing; saves that fail; files that are no parameter set.
#include "configurator/main_form.h"
#include "configurator/read_form.h"
#include "platform/system_error.h"
#include "sim/simulated_box.h"
#include "tests/configurator/without_dac_override.h"
#include "tests/configurator/zor_start.h"
#include "tests/support/modal_box.h"
#include "tools/build_dirs.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::MessageAnswer;
using tools::ReadFile;
using zor_test::Eventually;
using zor_test::OpenWithDialog;
using zor_test::ZorStart;

// Files dragged from a file manager and dropped onto target (the window or
// one of its controls); the drop's work runs once the drag has ended.
bool Drop(QWidget& target, const std::vector<QUrl>& urls) {
    // Builds the drag's payload as a list of URLs. A real drag carries this same payload, so the
    // window sees only URLs and no plain text.
    QMimeData data;
    data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
    const QPoint at = target.rect().center();
    // The enter event goes first, as in a real drag. A target that refuses it never gets the drop,
    // and Drop reports false without sending one.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    // Runs the events posted while the drop was handled, so the open the drop started has had its
    // chance to run before the caller looks. Callers that may need longer still wait with
    // Eventually.
    QCoreApplication::processEvents();
    // The result says whether the drop was taken, not whether a file opened. The road "a drop of
    // which no file opens" still expects true here.
    return drop.isAccepted();
}
QUrl Local(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

// Each example gets a fresh ZorStart, so no dialog answer, message box or recent entry carries
// over from the example before it.
TEST(Files, EachExampleSurvivesEditSaveSaveAsAndReopen) {
    for (const char* example : {"road-bike-gsf.ini", "road-bike-rbd.ini", "gear-lever.ini"}) {
        ZorStart start;
        const std::string path = start.Example(example);
        auto form = start.Show();
        OpenWithDialog(start, *form, path);
        ASSERT_EQ(form->CurrentFile(), path) << example;
        EXPECT_EQ(start.dialogs.Last().title, "Open Configuration File");

        zor_test::TypeDescription(*form, " edited");
        EXPECT_TRUE(form->Modified()) << example;
        const std::string edited = zor_test::EditorState(*form);
        // Save writes over the opened file itself. The modified mark clears and the appended "
        // edited" text is found in the file on disk.
        form->Controls().Save->trigger();
        EXPECT_FALSE(form->Modified()) << example;
        EXPECT_NE(ReadFile(path).find(" edited"), std::string::npos) << example;

        const std::string copy = start.Files() + "/copy.ini";
        // Choose sets the answer the next file dialog returns, so it must come before the command
        // that shows the dialog.
        start.dialogs.Choose(copy);
        form->Controls().SaveAs->trigger();
        EXPECT_EQ(start.dialogs.Last().fileName, path) << "Save As proposes the current file";
        EXPECT_EQ(start.dialogs.Last().title, "Save Configuration File");
        EXPECT_EQ(form->CurrentFile(), copy) << example;
        EXPECT_EQ(ReadFile(copy), ReadFile(path)) << example;

        form->Controls().New->trigger();
        // New has to change the editors. Otherwise the reopen check below would pass without
        // proving that the copy was read.
        EXPECT_NE(zor_test::EditorState(*form), edited) << example;
        OpenWithDialog(start, *form, copy);
        EXPECT_EQ(zor_test::EditorState(*form), edited) << example;
        EXPECT_FALSE(form->Modified()) << example;
        // No message box appeared at any step of the round trip.
        EXPECT_EQ(start.boxes.Count(), 0u) << example;
    }
}

TEST(Files, SaveAsOfANewSetProposesAPatternAndTheOpenDialogStartsAtTheLastChoice) {
    ZorStart start;
    const std::string a = start.Example("road-bike-gsf.ini");
    auto form = start.Show();
    // With the dialog cancelled, Save As saves nothing; only what the dialog was offered is
    // checked.
    start.dialogs.Cancel();
    form->Controls().SaveAs->trigger();
    // A set without a file gets the pattern as its proposed name, together with the ini extension
    // and the overwrite prompt.
    EXPECT_EQ(start.dialogs.Last().fileName, "*.ini");
    EXPECT_EQ(start.dialogs.Last().defaultExtension, "ini");
    EXPECT_TRUE(start.dialogs.Last().overwritePrompt);

    start.dialogs.Cancel();
    form->Controls().Open->trigger();
    EXPECT_EQ(start.dialogs.Last().fileName, "*.ini");
    OpenWithDialog(start, *form, a);
    start.dialogs.Cancel();
    form->Controls().Open->trigger();
    // After a has been opened, Open proposes a itself and starts in its folder; the folder is
    // given with a trailing slash.
    EXPECT_EQ(start.dialogs.Last().fileName, a);
    EXPECT_EQ(start.dialogs.Last().initialFolder, start.Files() + "/");
}

// An operation that may ask whether the changes to the set are to be saved
// first, and where the editor should stand when it went ahead.
struct Operation {
    const char* name;
    // Runs the operation. The last argument is the file it should open, and New and closing ignore
    // it.
    std::function<void(ZorStart&, zor::TMainForm&, const std::string& other)> run;
    bool closes;     // the window closes
    bool opensOther; // the other file becomes the current one
};

// Every way of leaving the current set. The closes and opensOther flags decide which of the checks
// after the question apply.
const Operation kOperations[] = {
    {"New", [](ZorStart&, zor::TMainForm& f, const std::string&) { f.Controls().New->trigger(); },
     false, false},
    {"Open",
     [](ZorStart& s, zor::TMainForm& f, const std::string& other) { OpenWithDialog(s, f, other); },
     false, true},
    {"a recent file",
     [](ZorStart&, zor::TMainForm& f, const std::string& other) {
         // The first item of the recent menu is named "&1 " followed by the path. The test relies
         // on other being that first entry.
         QAction* item = zor_test::MenuItem(*f.Controls().RecentFiles, "&1 " + other);
         ASSERT_NE(item, nullptr);
         item->trigger();
     },
     false, true},
    {"a drop",
     [](ZorStart&, zor::TMainForm& f, const std::string& other) {
         EXPECT_TRUE(Drop(f, {Local(other)}));
     },
     false, true},
    {"closing", [](ZorStart&, zor::TMainForm& f, const std::string&) { f.close(); }, true, false},
};

// Five operations times three answers gives fifteen runs, each in a fresh ZorStart with its own
// files.
TEST(SaveQuestion, YesSavesNoDropsCancelAbandonsForEveryOperation) {
    for (const Operation& op : kOperations) {
        for (const MessageAnswer answer :
             {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel}) {
            // The trace label shows the answer as its integer value.
            const std::string what =
                std::string(op.name) + ", answer " + std::to_string(static_cast<int>(answer));
            ZorStart start;
            const std::string edited = start.Example("road-bike-gsf.ini");
            const std::string other = start.Example("gear-lever.ini");
            const std::string before = ReadFile(edited);
            // Show({other}) opens other at start (CurrentFile is the given path with no further
            // step). Opening edited afterwards leaves other in the recent list.
            auto form = start.Show({other});
            OpenWithDialog(start, *form, edited); // other becomes the recent file
            zor_test::TypeDescription(*form, " changed");
            ASSERT_TRUE(form->Modified()) << what;

            start.boxes.Answer(answer);
            op.run(start, *form, other);
            // This waits, because a drop's work runs after the drag. Exactly one box means the
            // question was the only message.
            ASSERT_TRUE(Eventually([&] { return start.boxes.Count() == 1; })) << what;
            EXPECT_EQ(start.boxes.Last().text, "Save changes to file \"road-bike-gsf.ini\"?")
                << what;
            EXPECT_EQ(start.boxes.Last().buttons, platform::MessageButtons::YesNoCancel) << what;
            EXPECT_EQ(start.boxes.Last().icon, platform::MessageIcon::Question) << what;

            const bool goesOn = answer != MessageAnswer::Cancel;
            // The file on disk changes only on Yes. No keeps it byte for byte, and Cancel does
            // too.
            EXPECT_EQ(ReadFile(edited) != before, answer == MessageAnswer::Yes) << what;
            // The window disappears only when the operation closes and the answer let it go on.
            EXPECT_EQ(form->isVisible(), !(goesOn && op.closes)) << what;
            if (!goesOn) {
                EXPECT_EQ(form->CurrentFile(), edited) << what;
                EXPECT_TRUE(form->Modified()) << what;
            } else if (!op.closes) {
                // New leaves no current file, so the expected name is empty. Open, a recent file
                // and a drop make other current.
                EXPECT_EQ(form->CurrentFile(), op.opensOther ? other : std::string()) << what;
                EXPECT_FALSE(form->Modified()) << what;
                // The file that was left goes to the front of the recent list, whether it was
                // saved or its changes were dropped.
                EXPECT_EQ(form->RecentFileList().front(), edited) << what;
            }
        }
    }
}

// The set was never saved, so the question names no file. Yes runs Save As with the chosen path.
// New then goes on, so the saved file ends up only in the recent list.
TEST(SaveQuestion, ANewSetAsksWithoutANameAndYesRunsSaveAs) {
    ZorStart start;
    auto form = start.Show();
    zor_test::TypeDescription(*form, "mine");
    start.boxes.Answer(MessageAnswer::Yes);
    const std::string path = start.Files() + "/mine.ini";
    start.dialogs.Choose(path);
    form->Controls().New->trigger();
    EXPECT_EQ(start.boxes.Last().text, "Save changes?");
    EXPECT_NE(ReadFile(path).find("mine"), std::string::npos);
    EXPECT_EQ(form->CurrentFile(), "");
    EXPECT_EQ(form->RecentFileList(), std::vector<std::string>{path});
}

// Every command that asks before it replaces the set, abandoned after the
// answer No: the changes count as unsaved again, and closing asks about them.
TEST(SaveQuestion, NoThenTheSetNotReplacedLeavesItModifiedOnEveryRoad) {
    // Each road is one command that asks before replacing the set and then fails or is abandoned.
    // The boxes field lists, in order, the message texts expected after the question.
    struct Road {
        const char* name;
        sim::BoxConfig box;
        std::function<void(ZorStart&, zor::TMainForm&, const std::string& bad)> run;
        std::vector<std::string> boxes; // after the question
    };
    // With reports off, no simulated box is created for this road (see the check on reports.on
    // below).
    sim::BoxConfig noBox;
    sim::BoxConfig reporting;
    reporting.reports.on = true;
    sim::BoxConfig otherVersion = reporting;
    // The box's S report gets a text unlike the default one. The settings read from it are then
    // refused with "Invalid configuration!".
    otherVersion.reports.text['S'] = "Sba9f-0002 C07 R03 N01";
    // Builds a run for the read dialog. The handler is registered before the Read button is
    // clicked, because the dialog is modal. It waits until OK is enabled, clicks OK or Cancel, and
    // Done confirms that the handler ran.
    const auto readBox = [](bool ok) {
        return [ok](ZorStart&, zor::TMainForm& form, const std::string&) {
            zor_test::OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& read) {
                const auto& c = read.Controls();
                ASSERT_TRUE(Eventually([&] { return c.OkButton->isEnabled(); }));
                QTest::mouseClick(ok ? c.OkButton : c.CancelButton, Qt::LeftButton);
            });
            QTest::mouseClick(form.ToolButtons().ReadToolButton, Qt::LeftButton);
            ASSERT_TRUE(dialog.Done());
        };
    };
    const Road roads[] = {
        {"the open dialog cancelled",
         noBox,
         [](ZorStart& start, zor::TMainForm& form, const std::string&) {
             start.dialogs.Cancel();
             form.Controls().Open->trigger();
         },
         {}},
        {"a refused file from the open dialog",
         noBox,
         [](ZorStart& start, zor::TMainForm& form, const std::string& bad) {
             OpenWithDialog(start, form, bad);
         },
         {"Invalid configuration file!"}},
        {"a recent file that is refused now",
         noBox,
         [](ZorStart&, zor::TMainForm& form, const std::string& bad) {
             QAction* item = zor_test::MenuItem(*form.Controls().RecentFiles, "&1 " + bad);
             ASSERT_NE(item, nullptr);
             item->trigger();
         },
         {"Invalid configuration file!"}},
        {"a drop of which no file opens",
         noBox,
         [](ZorStart&, zor::TMainForm& form, const std::string& bad) {
             EXPECT_TRUE(Drop(form, {Local(bad), Local(bad)}));
         },
         {"Invalid configuration file!"}}, // one report, the last file
        {"the read dialog cancelled", reporting, readBox(false), {}},
        {"a box's settings that are refused",
         otherVersion,
         readBox(true),
         {"Invalid configuration!"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ZorStart start;
        std::unique_ptr<sim::SimulatedBox> box;
        // Only the roads that read a box get a simulated device on ttyUSB0, and that port is
        // stored as the one to use.
        if (road.box.reports.on) {
            box = std::make_unique<sim::SimulatedBox>(start.env.Devices(), "ttyUSB0", road.box);
            start.StorePort("ttyUSB0");
        }
        // The refused file was a good one when it was last left, so it is
        // the first recent file.
        const std::string bad = start.Example("road-bike-rbd.ini", "bad.ini");
        const std::string mine = start.Example("road-bike-gsf.ini");
        auto form = start.Show({bad});
        OpenWithDialog(start, *form, mine);
        // The refused content is written only after bad has been opened and left. Opening it now
        // fails, but it stays first in the recent list.
        tools::WriteFile(bad, "[Settings]\r\nId={0}\r\n");
        zor_test::TypeDescription(*form, " changed");
        const std::string edited = zor_test::EditorState(*form);

        // No drops the changes, but the failing command keeps the set. The test checks that the
        // editors and the modified mark survive.
        start.boxes.Answer(MessageAnswer::No);
        road.run(start, *form, bad);
        // The expected count is the question plus the road's own reports, for example 1 + 1 = 2
        // for a refused file and 1 + 0 = 1 for a cancelled dialog.
        ASSERT_TRUE(Eventually([&] { return start.boxes.Count() == 1 + road.boxes.size(); }));
        EXPECT_EQ(start.boxes.Shown().front().text, "Save changes to file \"road-bike-gsf.ini\"?");
        for (std::size_t i = 0; i < road.boxes.size(); ++i) {
            EXPECT_EQ(start.boxes.Shown()[1 + i].text, road.boxes[i]);
        }
        EXPECT_EQ(zor_test::EditorState(*form), edited);
        EXPECT_EQ(form->CurrentFile(), mine);
        EXPECT_TRUE(form->Modified()) << "the changes count as unsaved again";

        // Cancel to the question before closing keeps the window. This shows that closing still
        // asks, and that the question's text still names mine.
        start.boxes.Answer(MessageAnswer::Cancel);
        form->close();
        EXPECT_EQ(start.boxes.Last().text, "Save changes to file \"road-bike-gsf.ini\"?")
            << "closing asks about the changes";
        EXPECT_TRUE(form->isVisible());
    }
}

TEST(Drops, LocalFilesOnlyAndTheFirstThatReadsOpens) {
    ZorStart start;
    const std::string bad = start.File("bad.ini", "no set");
    const std::string a = start.Example("road-bike-gsf.ini");
    const std::string b = start.Example("gear-lever.ini");
    auto form = start.Show();

    // Neither URL is taken, so the enter event is refused and nothing is dropped.
    EXPECT_FALSE(Drop(*form, {Local(start.Files()), QUrl("https://example.org/a.ini")}))
        << "folders and remote files are not taken";
    // The unreadable file and the folder are skipped and a opens. b, which comes after a, is not
    // opened.
    EXPECT_TRUE(Drop(*form, {Local(bad), Local(start.Files()), Local(a), Local(b)}));
    ASSERT_TRUE(Eventually([&] { return form->CurrentFile() == a; }));
    // Files skipped before one that opens raise no message. By contrast, a drop of which no file
    // opens reports one.
    EXPECT_EQ(start.boxes.Count(), 0u);

    // Dropped onto the description, the file opens as well and no text is
    // dropped into the edit.
    EXPECT_TRUE(Drop(*form->Controls().DescriptionEdit, {Local(b)}));
    // Dropped on the description edit, b becomes the current file as well.
    ASSERT_TRUE(Eventually([&] { return form->CurrentFile() == b; }));
    EXPECT_EQ(form->Controls().DescriptionEdit->text().indexOf("file:"), -1);
}

// A dropped file opens whatever bytes its name holds, as it does from the
// command line, the dialog and the recent list: the URL's bytes are the name.
TEST(Drops, AFileOpensWhateverBytesItsNameHolds) {
    ZorStart start;
    const struct {
        const char* what;
        std::string name;
        const char* host;
    } cases[] = {
        {"a name that is no UTF-8", "set-\xff\xfe.ini", ""},
        {"a Latin-1 name", "s\xe4tze.ini", ""},
        {"a UTF-8 name", "s\xc3\xa4tze 2.ini", ""},
        {"a name with a percent sign", "100%.ini", ""},
        {"this machine named localhost", "local.ini", "localhost"},
    };
    auto form = start.Show();
    for (const auto& c : cases) {
        const std::string path = start.Example("road-bike-gsf.ini", c.name);
        // The path's raw bytes are percent-encoded, leaving only slashes as they are. A byte such
        // as 0xFF travels as %FF and must decode back to the same byte. The host is either empty
        // or localhost.
        const QUrl url = QUrl::fromEncoded(QByteArray("file://") + c.host +
                                           QByteArray::fromStdString(path).toPercentEncoding("/"));
        ASSERT_TRUE(url.isValid()) << c.what;
        EXPECT_TRUE(Drop(*form, {url})) << c.what;
        EXPECT_TRUE(Eventually([&] { return form->CurrentFile() == path; })) << c.what;
        // No case shows an error; every name opens as it stands.
        EXPECT_EQ(start.boxes.Count(), 0u) << c.what;
    }
}

TEST(FailedSave, IsReportedKeepsTheOldFileAndTheSetStaysModified) {
    struct Case {
        const char* what;
        int error;
    };
    // Two cases expect EACCES and the file-size case expects EFBIG. Each case uses its own
    // ZorStart and its own sets folder.
    for (const Case& c : {Case{"a read-only file", EACCES}, Case{"a read-only folder", EACCES},
                          Case{"a full disk", EFBIG}}) {
        ZorStart start;
        const std::string folder = start.Files() + "/sets";
        std::filesystem::create_directory(folder);
        const std::string path = folder + "/set.ini";
        tools::WriteFile(path, ReadFile(tools::SourceDir() + "/examples/road-bike-gsf.ini"));
        const std::string before = ReadFile(path);
        auto form = start.Show({path});
        zor_test::TypeDescription(*form, " changed");

        const std::string saved = std::string(c.what);
        if (saved == "a read-only file") {
            chmod(path.c_str(), 0444);
            form->Controls().Save->trigger();
        } else if (saved == "a read-only folder") {
            chmod(folder.c_str(), 0555);
            // This is held only while Save runs, and the folder is made writable again right
            // after.
            zor_test::WithoutDacOverride unprivileged;
            form->Controls().Save->trigger();
        } else {
            // The file-size limit stands in for a full disk; the signal it
            // raises is ignored, so the write fails with EFBIG instead.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            // The limit of 64 bytes is smaller than the example set's file, so the write fails
            // partway. Both the limit and the signal handler are restored straight after the save,
            // so the test's own file reads and writes are unaffected.
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            small.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &small);
            form->Controls().Save->trigger();
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
        }
        // Every case makes the folder writable again, including those that never changed it,
        // before the checks read its entries.
        chmod(folder.c_str(), 0755);
        ASSERT_EQ(start.boxes.Count(), 1u) << c.what;
        // The box shows the system's text for the error number, with the file's path as its
        // caption.
        EXPECT_EQ(start.boxes.Last().text, platform::SystemErrorText(c.error)) << c.what;
        EXPECT_EQ(start.boxes.Last().caption, path) << c.what;
        EXPECT_EQ(start.boxes.Last().icon, platform::MessageIcon::Error) << c.what;
        EXPECT_EQ(ReadFile(path), before) << c.what;
        EXPECT_TRUE(form->Modified()) << c.what;
        EXPECT_EQ(form->CurrentFile(), path) << c.what;
        // Only set.ini may remain in the folder. A failed save leaves no partial or extra file
        // next to the set.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>{"set.ini"}) << c.what << ": no partial file";

        // A close whose save fails stays open.
        chmod(path.c_str(), 0444);
        start.boxes.Answer(MessageAnswer::Yes);
        form->close();
        EXPECT_TRUE(form->isVisible()) << c.what;
        chmod(path.c_str(), 0644);
    }
}

// Saving onto something that is no regular file is refused, and the box
// says what stands there, under the file's name.
TEST(FailedSave, OntoWhatIsNoFileSaysWhatIsThere) {
    ZorStart start;
    const std::string folder = start.Files() + "/folder.ini";
    std::filesystem::create_directory(folder);
    const std::string fifo = start.Files() + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = start.Files() + "/device.ini";
    // A symlink to /dev/null puts a device under a name that ends in .ini.
    std::filesystem::create_symlink("/dev/null", device);
    const struct {
        std::string path;
        const char* text;
    } cases[] = {
        {folder, "Is a folder, not a file"},
        {fifo, "Is a named pipe, not a regular file"},
        {device, "Is a device, not a regular file"},
    };
    auto form = start.Show();
    zor_test::TypeDescription(*form, "mine");
    for (const auto& c : cases) {
        const std::size_t boxes = start.boxes.Count();
        start.dialogs.Choose(c.path);
        form->Controls().SaveAs->trigger();
        ASSERT_EQ(start.boxes.Count(), boxes + 1) << c.path;
        EXPECT_EQ(start.boxes.Last().text, c.text) << c.path;
        EXPECT_EQ(start.boxes.Last().caption, c.path);
        EXPECT_EQ(start.boxes.Last().icon, platform::MessageIcon::Error) << c.path;
        EXPECT_TRUE(form->Modified()) << c.path;
        // The save failed, so the new set still has no file.
        EXPECT_EQ(form->CurrentFile(), "") << c.path;
    }
    // Each thing that stood under the chosen name is still there, of its original kind.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(device));
}

// A file whose name is as long as the folder takes is saved like any other:
// by Save As, by Save, and by Yes to the question before New.
TEST(Files, TheLongestNamesAreSaved) {
    ZorStart start;
    // For a limit of 255 the two lengths are 247 and 255. The name is length - 4 letters plus
    // ".ini", so it is exactly length bytes long.
    const long limit = pathconf(start.Files().c_str(), _PC_NAME_MAX);
    // Above 20, limit - 8 - 4 is still positive, so the shorter name always has letters before
    // ".ini".
    ASSERT_GT(limit, 20);
    for (const std::size_t length :
         {static_cast<std::size_t>(limit) - 8, static_cast<std::size_t>(limit)}) {
        SCOPED_TRACE(length);
        const std::string path = start.Files() + "/" + std::string(length - 4, 's') + ".ini";
        const std::size_t boxes = start.boxes.Count();
        auto form = start.Show();
        zor_test::TypeDescription(*form, "first");
        start.dialogs.Choose(path);
        form->Controls().SaveAs->trigger();
        EXPECT_EQ(form->CurrentFile(), path);
        EXPECT_FALSE(form->Modified());

        zor_test::TypeDescription(*form, " second");
        form->Controls().Save->trigger();
        EXPECT_FALSE(form->Modified());
        EXPECT_NE(ReadFile(path).find("first second"), std::string::npos);

        zor_test::TypeDescription(*form, " third");
        start.boxes.Answer(MessageAnswer::Yes);
        form->Controls().New->trigger();
        EXPECT_EQ(form->CurrentFile(), "") << "the question's Yes saved, and New went on";
        EXPECT_NE(ReadFile(path).find("first second third"), std::string::npos);
        // Only the question was shown, so Yes saved without any error box.
        EXPECT_EQ(start.boxes.Count(), boxes + 1) << "only the question was shown";
        std::filesystem::remove(path);
        // After the set's file is removed the folder is empty, so no save left a temporary file
        // behind.
        EXPECT_TRUE(std::filesystem::is_empty(start.Files())) << "no temporary file is left";
    }
}

TEST(RefusedFiles, WhatIsNoParameterSetIsReportedAndTheEditorKeepsItsSet) {
    ZorStart start;
    const std::string a = start.Example("road-bike-gsf.ini");
    // The set starts with a valid header and is padded with semicolons to 2 MiB.
    std::string huge = "[Settings]\r\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\r\n";
    huge.resize(2 * 1024 * 1024, ';');
    std::string binary;
    // 4096 bytes of varying values that form no text set.
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 7919) & 0xFF);
    }
    const std::string fifo = start.Files() + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"another program's file",
         start.File("torvik.ini", "[Settings]\r\nId={7C874E1A-30E1-44b3-9837-C3DFCEDC465E}\r\n")},
        {"a huge file", start.File("huge.ini", huge)},
        {"a binary file", start.File("binary.ini", binary)},
        {"a folder", start.Files()},
        {"a FIFO", fifo},
        {"a missing file", start.Files() + "/missing.ini"},
    };
    // Starts with a open. Every refused open must leave its editors, its current file and its
    // unmodified mark as they were.
    auto form = start.Show({a});
    const std::string state = zor_test::EditorState(*form);
    for (const auto& [what, path] : refused) {
        const std::size_t boxes = start.boxes.Count();
        OpenWithDialog(start, *form, path);
        // Each refused path brings exactly one message box, the same one whatever the reason.
        ASSERT_EQ(start.boxes.Count(), boxes + 1) << what;
        EXPECT_EQ(start.boxes.Last().text, "Invalid configuration file!") << what;
        EXPECT_EQ(zor_test::EditorState(*form), state) << what;
        EXPECT_EQ(form->CurrentFile(), a) << what;
        EXPECT_FALSE(form->Modified()) << what;
    }
}

} // namespace
