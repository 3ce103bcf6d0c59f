// A simulated ZOR box on a port of a device folder, with nothing attached to
// it: the program under test finds the port in the folder and opens it by
// name through the real port code, as it would a USB adapter.
//
//   sim::SimulatedBox box("ttyUSB0");      // runs from here on
//   wizard.ChoosePort(box.PortName());
//   ...
//   EXPECT_EQ(box.Commands(), "AB");
//
// A box made without a folder gets one of its own; boxes that share a folder
// take it as an argument (it must outlive them). While a folder lives, this
// process's port code looks there (platform::SetDeviceFolderForTests); a
// program the test starts gets it through Folder().ChildEnvironment().
#pragma once

#include "sim/pty_pair.h"
#include "sim/sim_box.h"

#include <memory>
#include <string>
#include <utility>

namespace sim {

class SimulatedBox {
public:
    // A box on portName in a device folder of its own, started.
    explicit SimulatedBox(const std::string& portName = "ttyUSB0", sim::BoxConfig config = {});
    // A box on portName in folder, started.
    SimulatedBox(DeviceFolder& folder, const std::string& portName, sim::BoxConfig config = {});
    // Stops the box and removes its port.
    ~SimulatedBox();
    SimulatedBox(const SimulatedBox&) = delete;
    SimulatedBox& operator=(const SimulatedBox&) = delete;

    const std::string& PortName() const { return portName_; }
    // The device folder the port stands in.
    const std::string& FolderPath() const { return folderPath_; }
    // The folder itself, when the box has one of its own (else the one given).
    DeviceFolder& Folder() { return *folder_; }

    // The box: its faults, scripts and records (sim_box.h).
    sim::SimBox& Box() { return *box_; }
    // Runs f on the box's protocol engine under its lock.
    template <typename F>
    auto With(F&& f) {
        return box_->With(std::forward<F>(f));
    }
    // The command letters the box has taken so far.
    std::string Commands();
    // The pseudo-terminal under the port (to look at the line settings).
    sim::PtyPair& Pty() { return *pty_; }

    // The box stops answering (it stays on the port); also done on
    // destruction.
    void Stop();

private:
    void Start(sim::BoxConfig config);

    std::unique_ptr<DeviceFolder> ownFolder_;
    DeviceFolder* folder_ = nullptr;
    std::string portName_;
    std::string folderPath_;
    std::unique_ptr<sim::PtyPair> pty_;
    std::unique_ptr<sim::SimBox> box_;
};

} // namespace sim
