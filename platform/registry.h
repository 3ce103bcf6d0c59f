// The user's settings store: what TORVIK and ZOR remember between runs (the
// port, the file, the window position, ZOR's recent files). It stands where
// a per-user registry would: keys named by paths such as
// "SOFTWARE\QUILLON\TORVIK\1.0" (separated by "\"), each holding named
// values that are texts or 32-bit numbers. Key and value names compare
// without regard to ASCII case.
//
// The store lives in the folder "quillon" under $XDG_CONFIG_HOME (default
// ~/.config; an unset or relative XDG_CONFIG_HOME counts as the default, and
// without HOME there is no store: every Open and Create fails). A key path
// becomes a path in that folder, one part per key name, each name folded to
// ASCII lower case, with every byte other than a-z, 0-9, "-", "_", "." and
// bytes from 0x80 up written as "%XX" (two upper-case hexadecimal digits), a
// "." that begins a name or that would make it end in ".reg" or ".lock"
// written as "%2E" too. So "SOFTWARE\QUILLON\TORVIK\1.0" is
//   $XDG_CONFIG_HOME/quillon/software/quillon/torvik/1.0.reg   its values
//   $XDG_CONFIG_HOME/quillon/software/quillon/torvik/1.0.lock  taken while writing
//   $XDG_CONFIG_HOME/quillon/software/quillon/torvik/1.0/      its sub-keys,
// and its sub-key "ZOR" is .../torvik/1.0/zor.reg. A key exists when its
// ".reg" file or its sub-key folder does. No name of a key path may be empty.
//
// A ".reg" file is text with LF line ends: the first line is the key path
// in brackets ("[SOFTWARE\QUILLON\TORVIK\1.0]", control bytes shown as
// "?"); then one line per value, "Port"="ttyUSB0" for a text and
// "Left"=dword:00000064 for a number (eight hexadecimal digits). Inside
// quotes, "\\", "\"", "\n", "\r", "\t" and "\xHH" stand for a backslash,
// a quote, the line ends, a tab and any byte; bytes from 0x80 up stand as
// they are. Lines that are empty or begin with ";" are skipped, and so is a
// line that does not read as a value; the first value of a name wins.
//
// Every write takes an exclusive flock on the key's ".lock" file, reads the
// key again, changes it and replaces the ".reg" file complete or not at all
// (temporary file and rename), so two programs that use the same key at the
// same time never read a half-written one and never lose each other's
// values. A missing, unreadable, foreign (first line not the key's) or
// corrupt file, one larger than 64 KiB and anything that is not a regular
// file read as a key without values (only a regular file is ever opened);
// the next write replaces it, and so does a named pipe, a socket or a link
// in its place. A folder or a device there stays, and no value of the key
// can be stored then. Below the
// store's folder (which may itself be a link, the user's choice) no
// symbolic link is followed: a key whose folders include
// a link cannot be opened or created, a ".reg" file that is a link reads as
// empty and a write replaces the link itself, never the file it points to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace registry_detail {
struct Value; // one value as a key's file holds it
} // namespace registry_detail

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
    // A write whose file would grow beyond the store's bound fails too.
    bool WriteString(std::string_view name, std::string_view value);
    bool WriteNumber(std::string_view name, std::uint32_t value);

    // Removes a value of either type. True when the key holds no value of
    // that name afterwards (also when it held none); false when the key is
    // not open for writing or the file could not be written.
    bool DeleteValue(std::string_view name);

    // The key's ".reg" file; empty while the key is not open.
    const std::string& FilePath() const { return file_; }

private:
    bool Modify(std::string_view name, const registry_detail::Value* value);

    bool open_ = false;
    bool writable_ = false;
    std::string path_;                 // the key path as given
    std::string file_;                 // the key's ".reg" file
    std::string lock_;                 // the lock file beside it
    std::vector<std::string> folders_; // folders below the store's folder that hold the key
};

// The product keys and sub-keys the programs use.
inline constexpr std::string_view kTorvikKey = "SOFTWARE\\QUILLON\\TORVIK\\1.0";
inline constexpr std::string_view kZorKey = "SOFTWARE\\QUILLON\\ZOR\\1.0";

} // namespace platform
