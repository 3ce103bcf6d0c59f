// The whole road: ZOR programs a parameter set through TORVIK into the
// simulated box, the box's firmware then reports it, and a fresh ZOR window
// reads it back into its editor.
#include "configurator/main_form.h"
#include "configurator/read_form.h"
#include "sim/simulated_box.h"
#include "tests/configurator/zor_start.h"
#include "tests/support/modal_box.h"
#include "tools/bootloader_fixtures.h"
#include "tools/loader_package.h"

#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using zor_test::Eventually;

TEST(ReadRoad, AFreshZorReadsBackTheSetThatZorProgrammed) {
    tools::LoaderPackage package;
    // TORVIK looks for the port where ZOR does.
    zor_test::ZorStart start({.package = package.Folder(), .childEnvironment = {}});
    sim::BoxConfig config;
    config.identity.deviceInfo = tools::kExampleBoxDeviceInfo;
    config.reports.on = true;
    sim::SimulatedBox box(start.env.Devices(), "ttyUSB0", config);
    start.StorePort("ttyUSB0");
    start.StoreZor({{"AutoUpdatePort", 0u}});

    // ZOR programs the rev-bar set (the box holds another one).
    std::string programmed;
    {
        auto form = start.Show({start.Example("road-bike-rbd.ini")});
        programmed = zor_test::EditorState(*form);
        QTest::mouseClick(form->ToolButtons().ProgramToolButton, Qt::LeftButton);
        ASSERT_TRUE(form->ProgrammingActive());
        ASSERT_TRUE(Eventually([&] { return !form->ProgrammingActive(); }))
            << "TORVIK did not end; the box took \"" << box.Commands() << "\"";
        ASSERT_EQ(box.With([](sim::BoxProtocol& p) { return p.Pages('N').count(0xDD); }), 1u)
            << "the box holds no new parameters";
        form->close();
    }

    // A fresh ZOR reads what the box reports now.
    auto fresh = start.Show();
    ASSERT_NE(zor_test::EditorState(*fresh), programmed);
    zor_test::OnModalBox<zor::TReadForm> dialog([](zor::TReadForm& form) {
        ASSERT_TRUE(Eventually([&] { return form.Controls().OkButton->isEnabled(); }));
        QTest::mouseClick(form.Controls().OkButton, Qt::LeftButton);
    });
    QTest::mouseClick(fresh->ToolButtons().ReadToolButton, Qt::LeftButton);
    ASSERT_TRUE(dialog.Done());
    EXPECT_EQ(start.boxes.Count(), 0u);
    EXPECT_EQ(zor_test::EditorState(*fresh), programmed);
    EXPECT_TRUE(fresh->Modified());
}

} // namespace
