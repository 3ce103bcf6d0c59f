// The keys of section Settings that ZOR's reader reads, under their current
// and their older names, in the order in which the reader asks for them. The
// list is written once, here: the reader and the writer name each key
// through its constant (keys::GsfOn), and a save keeps every key of a file
// that the list does not name (paramset/kept_content.h). What the list names,
// the record carries; whatever else a file holds is someone else's.
#pragma once

#include "paramset/parameter_set_identity.h"

#include <array>
#include <string_view>

// KEY(name) for each key after Id (whose name the identity gives).
#define ZOR_READ_SETTINGS_KEYS(KEY)                                                                \
    KEY(DisablePositionSensor)                                                                     \
    KEY(DisableForceSensor)                                                                        \
    KEY(DisableDeactivation)                                                                       \
    KEY(DisableGsfOnForceSensor)                                                                   \
    KEY(DisableGsfOnPositionSensor)                                                                \
    KEY(DisableGsfOnSensors)                                                                       \
    KEY(DisableGsfPort)                                                                            \
    KEY(HardwareConfiguration)                                                                     \
    KEY(RestartMode)                                                                               \
    KEY(MaxBreakDuration)                                                                          \
    KEY(CylinderCount)                                                                             \
    KEY(IgnitionCount)                                                                             \
    KEY(IgnitionCycleSize)                                                                         \
    KEY(RbdBegin)                                                                                  \
    KEY(RbdEnd)                                                                                    \
    KEY(GsfOn)                                                                                     \
    KEY(RpmFlashOn)                                                                                \
    KEY(GsfOff)                                                                                    \
    KEY(RpmFlashOff)                                                                               \
    KEY(RlfOn)                                                                                     \
    KEY(RlRpmFlashOn)                                                                              \
    KEY(RlfOff)                                                                                    \
    KEY(RlRpmFlashOff)                                                                             \
    KEY(GsfT0)                                                                                     \
    KEY(T0)                                                                                        \
    KEY(GsfT1)                                                                                     \
    KEY(T1)                                                                                        \
    KEY(GsfT2)                                                                                     \
    KEY(T2)                                                                                        \
    KEY(GsfT3)                                                                                     \
    KEY(T3)                                                                                        \
    KEY(RlfT1)                                                                                     \
    KEY(T4)                                                                                        \
    KEY(RlfT2)                                                                                     \
    KEY(T5)                                                                                        \
    KEY(GsfMode)                                                                                   \
    KEY(RlfMode)                                                                                   \
    KEY(MinEngineSpeed)                                                                            \
    KEY(TcRpmMin)                                                                                  \
    KEY(TcRpmOn)                                                                                   \
    KEY(TcRpmOff)                                                                                  \
    KEY(TcCount)                                                                                   \
    KEY(TcFlash)                                                                                   \
    KEY(TcCycle)                                                                                   \
    KEY(PopRpm0)                                                                                   \
    KEY(PopSet0)                                                                                   \
    KEY(PopRpm1)                                                                                   \
    KEY(PopSet1)                                                                                   \
    KEY(Comment)

namespace paramset {

namespace keys {
// Each constant's text is its own stringized name, so keys::GsfOn is "GsfOn". The constant and the
// key text in the file therefore cannot differ. Being inline constexpr, each constant needs no
// separate definition in a source file.
#define ZOR_KEY_CONSTANT(name) inline constexpr std::string_view name = #name;
// Expands the list once, producing one constant per KEY entry.
ZOR_READ_SETTINGS_KEYS(ZOR_KEY_CONSTANT)
#undef ZOR_KEY_CONSTANT
} // namespace keys

// Every key name of section Settings that ZOR's reader asks for.
#define ZOR_KEY_ENTRY(name) keys::name,
// CTAD deduces the element type and the size. kIdKey is converted first, so the deduced type is
// std::string_view, and the size is one plus the number of KEY entries. The order is Id first,
// then the list order. ZOR_READ_SETTINGS_KEYS is undefined at the end of this header, so includers
// reach the keys only through keys:: and this array.
inline constexpr std::array kReadSettingsKeys{std::string_view(kIdKey),
                                              ZOR_READ_SETTINGS_KEYS(ZOR_KEY_ENTRY)};
#undef ZOR_KEY_ENTRY

} // namespace paramset

#undef ZOR_READ_SETTINGS_KEYS
