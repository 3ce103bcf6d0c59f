// The user's settings store: what TORVIK and ZOR remember between runs (the
// port, the file, the window position, ZOR's recent files). It stands where
// a per-user registry would: keys named by paths such as
// "SOFTWARE\QUILLON\TORVIK\1.0" (separated by "\"), each holding named
// values that are texts or 32-bit numbers. Key and value names compare
// without regard to ASCII case.
//
// The store lives under $XDG_CONFIG_HOME (default ~/.config), one small
// human-readable file per key; see registry.cpp for the layout. Every write
// replaces the key's file complete or not at all, so two programs that use
// the same key at the same time never read a half-written one. A missing,
// unreadable, foreign or corrupt file reads as a key without values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&&) = default;
    RegistryKey& operator=(RegistryKey&&) = default;

    // Opens an existing key for reading. False when the key does not exist
    // or the path is not a valid key path.
    bool Open(std::string_view path);
    // Opens a key for reading and writing, creating it (and the keys above
    // it) when missing. False when it cannot be created.
    bool Create(std::string_view path);
    bool IsOpen() const { return open_; }
    void Close();

    // A text value. Texts are kept as a registry keeps them, with their
    // terminating NUL counted: a value whose text needs more than maxBytes
    // bytes with that NUL is not returned (nullopt), nor is a missing value
    // or a number.
    std::optional<std::string> ReadString(std::string_view name, std::size_t maxBytes) const;
    // A number value; nullopt when missing or a text.
    std::optional<std::uint32_t> ReadNumber(std::string_view name) const;

    // Sets a value (text or number), replacing one of that name of either
    // type; the key's file is rewritten at once. False when the key is not
    // open for writing, the name is empty or the text holds a NUL, or when
    // the file could not be written (the old one then stays as it was).
    bool WriteString(std::string_view name, std::string_view value);
    bool WriteNumber(std::string_view name, std::uint32_t value);

private:
    bool open_ = false;
    bool writable_ = false;
    std::string file_; // the key's file
};

// The product keys and sub-keys the programs use.
inline constexpr std::string_view kTorvikKey = "SOFTWARE\\QUILLON\\TORVIK\\1.0";
inline constexpr std::string_view kZorKey = "SOFTWARE\\QUILLON\\ZOR\\1.0";

} // namespace platform
