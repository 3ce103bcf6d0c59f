// Test ports: a pseudo-terminal pair whose slave side stands in the device
// folder under a short port name, so that the real port code opens it by
// name. The test (or the simulated box) talks on the master side.
//
//   sim::PtyPair pty;                      // port "ttySIM0" in a fresh folder,
//                                          // the port code looks there
//   TSerialIO io;
//   io.Open(pty.PortName().c_str());
//   pty.Write("R\n");                      // the box answers
//   std::string sent = pty.ReadFor(1, 5000); // what the program sent
//
// Several ports share one folder:
//   sim::DeviceFolder folder;
//   sim::PtyPair a(folder, "ttyUSB0"), b(folder, "ttyUSB1");
//
// A program the test starts learns the folder from ZOR_DEV_DIR in the
// environment given to it (DeviceFolder::ChildEnvironment). One thread (the simulated box's) may
// use Write, ReadFor, ReadAvailable and PortSpeed while another uses the port; call CloseMaster,
// RemoveLink and the destructor only once that thread is done. The fixture holds one descriptor of
// the slave side open for its whole life, so the master never reads a hang-up between two opens of
// the port, and so that tests can inspect the port's settings (Slave(), as stty -F would).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// A fresh temporary device folder; this process's port code looks there while
// the object lives (platform::SetDeviceFolderForTests, the environment is left
// alone) and at the earlier folder afterwards.
class DeviceFolder {
public:
    DeviceFolder();
    ~DeviceFolder();
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // This process's environment with ZOR_DEV_DIR naming the folder, for a
    // program the test starts (platform::ProcessOptions::environment).
    std::vector<std::string> ChildEnvironment() const;

private:
    std::string path_;
    std::string previous_;
};

class PtyPair {
public:
    // A pair whose port stands in a device folder of its own.
    explicit PtyPair(const std::string& portName = "ttySIM0");
    // A pair whose port stands in the given folder (which must outlive it).
    PtyPair(DeviceFolder& folder, const std::string& portName);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The port name to open (a symbolic link in the device folder).
    const std::string& PortName() const { return portName_; }
    const std::string& LinkPath() const { return linkPath_; }
    // The pseudo-terminal's own path (/dev/pts/N).
    const std::string& SlavePath() const { return slavePath_; }

    // The master side, non-blocking; -1 after CloseMaster.
    int Master() const { return master_; }
    // The fixture's own descriptor on the slave side (non-blocking). Use it
    // to look at the port's settings; reading it steals the program's bytes.
    int Slave() const { return slave_; }

    // The speed the program set on the port (0 when unknown): a simulated
    // box answers only at the speed it expects.
    std::uint32_t PortSpeed() const;

    // Writes bytes into the port (the program reads them); true when all
    // were taken within timeoutMs.
    bool Write(const std::string& bytes, std::uint32_t timeoutMs = 5000);
    // Reads what the program wrote: waits until count bytes have come or
    // timeoutMs has passed, and returns what came (possibly less).
    std::string ReadFor(std::size_t count, std::uint32_t timeoutMs);
    // Whatever the program wrote that waits now, without waiting.
    std::string ReadAvailable();

    // The port goes away under the program, like an adapter pulled out: the
    // master side closes (the program's reads then give no bytes).
    void CloseMaster();
    // The port's name disappears from the device folder.
    void RemoveLink();

private:
    void Create(const std::string& folder, const std::string& portName);

    std::unique_ptr<DeviceFolder> ownFolder_;
    std::string portName_;
    std::string linkPath_;
    std::string slavePath_;
    int master_ = -1;
    int slave_ = -1;
};

} // namespace sim
