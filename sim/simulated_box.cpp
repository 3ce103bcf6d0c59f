/*
 * Connects a SimBox to a pseudo-terminal pair made in a device folder and starts the box's thread
 * while it is being constructed. The folder is either created and owned here or borrowed from the
 * caller. When the box vanishes, its callback closes the pty master and removes the port's link.
 */
#include "sim/simulated_box.h"

namespace sim {

SimulatedBox::SimulatedBox(const std::string& portName, sim::BoxConfig config)
    : ownFolder_(std::make_unique<DeviceFolder>()), folder_(ownFolder_.get()), portName_(portName),
      folderPath_(folder_->Path()), pty_(std::make_unique<sim::PtyPair>(*folder_, portName)) {
    Start(std::move(config));
}

SimulatedBox::SimulatedBox(DeviceFolder& folder, const std::string& portName, sim::BoxConfig config)
    : folder_(&folder), portName_(portName), folderPath_(folder.Path()),
      pty_(std::make_unique<sim::PtyPair>(folder, portName)) {
    Start(std::move(config));
}

// The box's thread is joined and box_ released before pty_, because the box uses the pty's
// descriptors and its vanish callback holds a raw pointer to the pty.
SimulatedBox::~SimulatedBox() {
    Stop();
    box_.reset();
    pty_.reset();
}

void SimulatedBox::Start(sim::BoxConfig config) {
    // A box that vanishes takes its port with it, like an adapter pulled out.
    sim::PtyPair* pty = pty_.get();
    box_ = std::make_unique<sim::SimBox>(pty->Master(), pty->Slave(), std::move(config), [pty] {
        pty->CloseMaster();
        pty->RemoveLink();
    });
    box_->Start();
}

std::string SimulatedBox::Commands() {
    return With([](sim::BoxProtocol& p) { return p.Commands(); });
}

void SimulatedBox::Stop() {
    box_->Stop();
}

} // namespace sim
