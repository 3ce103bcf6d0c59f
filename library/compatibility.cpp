// Whether a bootloader file fits a device: the firmware section is tested
// against the device's identity, the data section against the identity and
// the firmware that will run with the data. A range with minimum 0 and a
// value/mask pair with mask 0 place no restriction; all comparisons are
// unsigned.
#include "library/bootloader_file.h"
#include "library/bootloader_files.h"

#include <utility>

namespace {

bool InRange(std::uint64_t min, std::uint64_t max, std::uint64_t value) {
    return min == 0 || (min <= value && value <= max);
}

bool InRangeU32(const s_BL_Header& h, std::size_t minOffset, std::size_t maxOffset,
                std::uint32_t value) {
    return InRange(h.U32(minOffset), h.U32(maxOffset), value);
}

bool InRangeU16(const s_BL_Header& h, std::size_t minOffset, std::size_t maxOffset,
                std::uint32_t value) {
    return InRange(h.U16(minOffset), h.U16(maxOffset), value);
}

// The tests of a header's device ranges, in their order.
bool FitsDevice(const s_BL_Header& h, const TDeviceInfo& device) {
    if (!InRangeU32(h, hdr::kDevIMin, hdr::kDevIMax, device.I) ||
        !InRangeU32(h, hdr::kDevDMin, hdr::kDevDMax, device.D) ||
        !InRangeU32(h, hdr::kDevHMin, hdr::kDevHMax, device.H)) {
        return false;
    }
    // On the masked bits the device's F must be the complement of the value.
    const std::uint32_t mask = h.U32(hdr::kDevFMask);
    if (mask != 0 && ((device.F ^ h.U32(hdr::kDevFValue)) & mask) != mask) {
        return false;
    }
    return InRangeU32(h, hdr::kDevVMin, hdr::kDevVMax, device.V) &&
           InRangeU32(h, hdr::kDevMMin, hdr::kDevMMax, device.M) &&
           InRangeU32(h, hdr::kDevCMin, hdr::kDevCMax, device.C);
}

// The firmware tests of a data header, in their order.
bool FitsFirmware(const s_BL_Header& h, const TFirmwareInfo& firmware) {
    if (!InRangeU16(h, hdr::kDataAMin, hdr::kDataAMax, firmware.A)) {
        return false;
    }
    // The bits set in the firmware's F (low 16 bits) and clear in the value
    // must be exactly the mask's bits.
    const std::uint16_t mask = h.U16(hdr::kDataFMask);
    const std::uint16_t f = static_cast<std::uint16_t>(firmware.F);
    if (mask != 0 && static_cast<std::uint16_t>((f ^ h.U16(hdr::kDataFValue)) & f) != mask) {
        return false;
    }
    const std::uint64_t version = (static_cast<std::uint64_t>(firmware.V1 & 0xFFFF) << 48) |
                                  (static_cast<std::uint64_t>(firmware.V2 & 0xFFFF) << 32) |
                                  (static_cast<std::uint64_t>(firmware.V3 & 0xFFFF) << 16) |
                                  (firmware.B & 0xFFFF);
    return InRange(h.U64(hdr::kDataVersionMin), h.U64(hdr::kDataVersionMax), version) &&
           InRangeU16(h, hdr::kDataBMin, hdr::kDataBMax, firmware.B) &&
           InRangeU32(h, hdr::kDataDMin, hdr::kDataDMax, firmware.D);
}

} // namespace

bool TBootloaderFile::CheckFirmware(const TDeviceInfo& device) const {
    return FitsDevice(FirmwareHeader, device);
}

bool TBootloaderFile::CheckData(const TDeviceInfo& device, const TFirmwareInfo& firmware) const {
    return FitsDevice(DataHeader, device) && FitsFirmware(DataHeader, firmware);
}

bool TBootloaderFile::IsCompatible(const TDeviceInfo& device,
                                   const TFirmwareInfo& deviceFirmware) const {
    if (HasFirmware() && !CheckFirmware(device)) {
        return false;
    }
    if (HasData()) {
        return CheckData(device, HasFirmware() ? FirmwareInfo : deviceFirmware);
    }
    return true;
}

TBootloaderFiles::const_iterator
TBootloaderFiles::FindCompatible(const TDeviceInfo& device,
                                 const TFirmwareInfo& deviceFirmware) const {
    for (auto it = begin(); it != end(); ++it) {
        if (it->IsCompatible(device, deviceFirmware)) {
            return it;
        }
    }
    return end();
}

TBootloaderFiles::iterator TBootloaderFiles::FindCompatible(const TDeviceInfo& device,
                                                            const TFirmwareInfo& deviceFirmware) {
    const auto found = std::as_const(*this).FindCompatible(device, deviceFirmware);
    return begin() + (found - cbegin());
}
