#include "platform/registry.h"

#include "platform/atomic_file.h"
#include "platform/name_hash.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace platform {

namespace registry_detail {

struct Value {
    std::string name;
    bool isNumber = false;
    std::string text;
    std::uint32_t number = 0;
};

} // namespace registry_detail

namespace {

using registry_detail::Value;

// A key file is read only up to this size; a larger one counts as corrupt,
// and a write that would make one fails.
constexpr std::size_t kMaxKeyFileBytes = 64 * 1024;
// File names on Linux hold at most 255 bytes; the longest derived name is
// the writer's temporary file, the key's file name followed by "." and
// eight characters.
constexpr std::size_t kMaxEncodedNameBytes = 255 - 4 - 9;

constexpr std::string_view kKeySuffix = ".reg";
constexpr std::string_view kLockSuffix = ".lock";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The store's folder: "quillon" in $XDG_CONFIG_HOME, else in ~/.config.
// Empty when neither gives an absolute folder.
std::string StoreFolder() {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            return {};
        }
        base = home;
        while (base.size() > 1 && base.back() == '/') {
            base.pop_back();
        }
        base += "/.config";
    }
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    if (base == "/") {
        base.clear();
    }
    return base + "/quillon";
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void AppendHex(std::string& out, unsigned char byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// The file name of one key name. Two names give the same file name exactly
// when they are equal without regard to ASCII case; no file name is ".",
// "..", holds a "/" or ends in the suffixes of the key and lock files.
std::string EncodeKeyName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(AsciiLower(name[i]));
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                          byte == '-' || byte == '_' || (byte == '.' && i > 0) || byte >= 0x80;
        if (kept) {
            out += static_cast<char>(byte);
        } else {
            out += '%';
            AppendHex(out, byte);
        }
    }
    for (const std::string_view suffix : {kKeySuffix, kLockSuffix}) {
        if (EndsWith(out, suffix)) {
            out.replace(out.size() - suffix.size(), 1, "%2E");
        }
    }
    return out;
}

// The files and folders of a key path below the store's folder; false for
// a path that names no key (empty, an empty name, a NUL, a name too long).
struct KeyPlace {
    std::vector<std::string> folders; // every folder that holds the key, outermost first
    std::string base;                 // the key's path without suffix; its sub-key folder
};

bool PlaceOfKey(std::string_view path, KeyPlace& place) {
    const std::string store = StoreFolder();
    if (store.empty() || path.empty() || path.find('\0') != std::string_view::npos) {
        return false;
    }
    place.folders.clear();
    std::string current = store;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        const std::string_view name = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (name.empty()) {
            return false;
        }
        const std::string encoded = EncodeKeyName(name);
        if (encoded.size() > kMaxEncodedNameBytes) {
            return false;
        }
        current += '/';
        current += encoded;
        if (end == std::string_view::npos) {
            break;
        }
        place.folders.push_back(current);
        start = end + 1;
    }
    place.base = std::move(current);
    return true;
}

// True when path is a folder itself, not a link to one.
bool IsRealFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when path is a regular file itself, not a link to one.
bool IsRealFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool AllRealFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (!IsRealFolder(folder)) {
            return false;
        }
    }
    return true;
}

// Makes a folder and the folders above it, like mkdir -p; links are
// followed here, since this is for the folders that hold the store.
bool MakeFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) {
        return false;
    }
    if (mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one folder below the store's folder; an existing entry must be a
// folder itself, not a link.
bool MakeRealFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    return errno == EEXIST && IsRealFolder(path);
}

// The first line of a key's file.
std::string HeaderLine(std::string_view path) {
    std::string line = "[";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        line += (byte < 0x20 || byte == 0x7F) ? '?' : c;
    }
    line += ']';
    return line;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                AppendHex(out, byte);
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = AsciiLower(c);
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

// Reads a quoted text at the start of line and removes it from line. False
// when line does not begin with one, or it holds a control byte or a NUL.
bool TakeQuoted(std::string_view& line, std::string& text) {
    if (line.empty() || line.front() != '"') {
        return false;
    }
    text.clear();
    std::size_t i = 1;
    while (i < line.size()) {
        const char c = line[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"') {
            line.remove_prefix(i + 1);
            return true;
        }
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
        if (c != '\\') {
            text += c;
            ++i;
            continue;
        }
        if (i + 1 >= line.size()) {
            return false;
        }
        const char escape = line[i + 1];
        i += 2;
        switch (escape) {
        case '\\':
            text += '\\';
            break;
        case '"':
            text += '"';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x': {
            const int high = i < line.size() ? HexValue(line[i]) : -1;
            const int low = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
            if (high < 0 || low < 0 || (high == 0 && low == 0)) {
                return false;
            }
            text += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

// One value line; false when the line is not one.
bool ParseValueLine(std::string_view line, Value& value) {
    if (!TakeQuoted(line, value.name) || value.name.empty() || line.empty() ||
        line.front() != '=') {
        return false;
    }
    line.remove_prefix(1);
    if (!line.empty() && line.front() == '"') {
        value.isNumber = false;
        value.number = 0;
        return TakeQuoted(line, value.text) && line.empty();
    }
    constexpr std::string_view kDword = "dword:";
    if (line.size() != kDword.size() + 8 || line.substr(0, kDword.size()) != kDword) {
        return false;
    }
    std::uint32_t number = 0;
    for (const char c : line.substr(kDword.size())) {
        const int digit = HexValue(c);
        if (digit < 0) {
            return false;
        }
        number = number << 4 | static_cast<std::uint32_t>(digit);
    }
    value.isNumber = true;
    value.number = number;
    value.text.clear();
    return true;
}

// The values of a key's file content; none when the content is not the
// file of the key path.
std::vector<Value> ParseKeyFile(std::string_view content, std::string_view path) {
    std::vector<Value> values;
    // The names taken so far, folded to lower case.
    std::unordered_set<std::string, NameHashNoCase> names;
    bool first = true;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (first) {
            if (!EqualsNoCase(line, HeaderLine(path))) {
                return {};
            }
            first = false;
            continue;
        }
        if (line.empty() || line.front() == ';') {
            continue;
        }
        Value value;
        if (!ParseValueLine(line, value)) {
            continue;
        }
        if (names.insert(AsciiLower(value.name)).second) {
            values.push_back(std::move(value));
        }
    }
    return values;
}

std::string FormatKeyFile(std::string_view path, const std::vector<Value>& values) {
    std::string out = HeaderLine(path);
    out += '\n';
    for (const Value& value : values) {
        AppendQuoted(out, value.name);
        out += '=';
        if (value.isNumber) {
            out += "dword:";
            for (int shift = 28; shift >= 0; shift -= 4) {
                out += kHexDigits[(value.number >> shift) & 0x0F];
            }
        } else {
            AppendQuoted(out, value.text);
        }
        out += '\n';
    }
    return out;
}

// The values in a key's file. A link, anything but a regular file, a file
// that cannot be read or one beyond the bound gives none. Only a regular
// file is opened, and without waiting, so that a pipe put in its place in
// the meantime cannot block either.
std::vector<Value> ReadKeyFile(const std::string& file, std::string_view path) {
    if (!IsRealFile(file)) {
        return {};
    }
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string content;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) <= kMaxKeyFileBytes;
    if (ok) {
        // One byte more than the bound shows a file that grew since fstat.
        content.resize(kMaxKeyFileBytes + 1);
        std::size_t got = 0;
        while (got < content.size()) {
            const ssize_t n = read(fd, content.data() + got, content.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ok = ok && got <= kMaxKeyFileBytes;
        content.resize(got);
    }
    close(fd);
    if (!ok || content.find('\0') != std::string::npos) {
        return {};
    }
    return ParseKeyFile(content, path);
}

// Opens the lock file, replacing a link in its place by a file of its own.
int OpenLockFile(const std::string& lock) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != ELOOP) {
            return fd;
        }
        unlink(lock.c_str());
    }
    return -1;
}

// Holds the exclusive lock of a key while it is changed.
class KeyLock {
public:
    explicit KeyLock(const std::string& lock) : fd_(OpenLockFile(lock)) {
        if (fd_ < 0) {
            return;
        }
        int rc;
        do {
            rc = flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~KeyLock() {
        if (fd_ >= 0) {
            close(fd_); // releases the lock
        }
    }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

const Value* FindValue(const std::vector<Value>& values, std::string_view name) {
    for (const Value& value : values) {
        if (EqualsNoCase(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

bool IsValidValueName(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos;
}

} // namespace

bool RegistryKey::Open(std::string_view path) {
    Close();
    KeyPlace place;
    struct stat store {};
    if (!PlaceOfKey(path, place) || stat(StoreFolder().c_str(), &store) != 0 ||
        !S_ISDIR(store.st_mode) || !AllRealFolders(place.folders)) {
        return false;
    }
    const std::string file = place.base + std::string(kKeySuffix);
    if (!IsRealFile(file) && !IsRealFolder(place.base)) {
        return false;
    }
    path_ = path;
    file_ = file;
    lock_ = place.base + std::string(kLockSuffix);
    folders_ = std::move(place.folders);
    open_ = true;
    return true;
}

bool RegistryKey::Create(std::string_view path) {
    Close();
    KeyPlace place;
    if (!PlaceOfKey(path, place) || !MakeFolders(StoreFolder())) {
        return false;
    }
    for (const std::string& folder : place.folders) {
        if (!MakeRealFolder(folder)) {
            return false;
        }
    }
    path_ = path;
    file_ = place.base + std::string(kKeySuffix);
    lock_ = place.base + std::string(kLockSuffix);
    folders_ = std::move(place.folders);
    open_ = writable_ = true;
    // The key exists from now on, even before it holds a value.
    if (!IsRealFile(file_) && !Modify({}, nullptr)) {
        Close();
        return false;
    }
    return true;
}

void RegistryKey::Close() {
    open_ = writable_ = false;
    path_.clear();
    file_.clear();
    lock_.clear();
    folders_.clear();
}

std::optional<std::string> RegistryKey::ReadString(std::string_view name,
                                                   std::size_t maxBytes) const {
    if (!open_) {
        return std::nullopt;
    }
    const std::vector<Value> values = ReadKeyFile(file_, path_);
    const Value* value = FindValue(values, name);
    if (value == nullptr || value->isNumber || value->text.size() >= maxBytes) {
        return std::nullopt;
    }
    return value->text;
}

std::optional<std::uint32_t> RegistryKey::ReadNumber(std::string_view name) const {
    if (!open_) {
        return std::nullopt;
    }
    const std::vector<Value> values = ReadKeyFile(file_, path_);
    const Value* value = FindValue(values, name);
    if (value == nullptr || !value->isNumber) {
        return std::nullopt;
    }
    return value->number;
}

bool RegistryKey::WriteString(std::string_view name, std::string_view text) {
    if (!IsValidValueName(name) || text.find('\0') != std::string_view::npos) {
        return false;
    }
    Value value;
    value.name = name;
    value.text = text;
    return Modify(name, &value);
}

bool RegistryKey::WriteNumber(std::string_view name, std::uint32_t number) {
    if (!IsValidValueName(name)) {
        return false;
    }
    Value value;
    value.name = name;
    value.isNumber = true;
    value.number = number;
    return Modify(name, &value);
}

bool RegistryKey::DeleteValue(std::string_view name) {
    return IsValidValueName(name) && Modify(name, nullptr);
}

// Under the key's lock: reads the key again, sets the value of name (or
// removes it when value is null; an empty name changes nothing) and writes
// the file complete or not at all.
bool RegistryKey::Modify(std::string_view name, const registry_detail::Value* value) {
    if (!open_ || !writable_ || !AllRealFolders(folders_)) {
        return false;
    }
    KeyLock lock(lock_);
    if (!lock.Held()) {
        return false;
    }
    std::vector<Value> values = ReadKeyFile(file_, path_);
    bool changed = false;
    if (!name.empty()) {
        bool placed = false;
        for (auto it = values.begin(); it != values.end();) {
            if (!EqualsNoCase(it->name, name)) {
                ++it;
            } else if (value != nullptr && !placed) {
                // The value keeps the name it was first written with.
                it->isNumber = value->isNumber;
                it->text = value->text;
                it->number = value->number;
                placed = true;
                changed = true;
                ++it;
            } else {
                it = values.erase(it);
                changed = true;
            }
        }
        if (value != nullptr && !placed) {
            values.push_back(*value);
            changed = true;
        }
        if (!changed && IsRealFile(file_)) {
            return true; // nothing to delete
        }
    }
    const std::string content = FormatKeyFile(path_, values);
    if (content.size() > kMaxKeyFileBytes) {
        return false;
    }
    AtomicFile file;
    return file.Open(file_, LinkPolicy::ReplaceEntry) &&
           file.Write(content.data(), content.size()) && file.Commit();
}

} // namespace platform
