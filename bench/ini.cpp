// Loads INI files of pathological shapes and prints, per shape, the memory
// the loaded object needs (growth of the peak resident set while loading,
// and its ratio to the file size) and the time of listing its sections and
// the keys of its largest section.
//
// Each shape is loaded in a child process of its own, so that every peak is
// measured from the same start. Run: build/bench/ini [bytes] (default 1 MiB,
// the largest file the INI class reads).
//
// Then files whose names were chosen to crowd into one run of slots of the
// unkeyed hash the INI class once used (one load of such a file took about
// 25 s) are loaded beside ordinary files of the same size and line length:
// the crafted file must load within twice the time of the ordinary one
// (the exit code is 1 otherwise).
#include "platform/ini.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Shape {
    const char* name;
    const char* help;
};

const Shape kShapes[] = {
    {"lf", "empty lines (\"\\n\")"},
    {"bracket", "empty section lines (\"[\\n\")"},
    {"sections", "distinct sections (\"[sN]\\n\")"},
    {"keys", "distinct keys of one section (\"kN=\\n\")"},
    {"values", "one key, long values (\"k=xxx...\\n\")"},
    {"padded", "a key padded to half the file, then its name"},
};

// The line number i of a shape.
std::string ShapeLine(const std::string& shape, long i, long bytes) {
    if (shape == "lf")
        return "\n";
    if (shape == "bracket")
        return "[\n";
    if (shape == "sections")
        return std::string("[s").append(std::to_string(i)).append("]\n");
    if (shape == "keys")
        return i == 0 ? std::string("[S]\n")
                      : std::string("k").append(std::to_string(i)).append("=\n");
    if (shape == "values")
        return i == 0 ? std::string("[S]\n") : std::string("k=").append(200, 'x').append("\n");
    if (i == 0)
        return "[S]\n";
    return i == 1 ? std::string("k").append(static_cast<std::size_t>(bytes / 2), ' ').append("=\n")
                  : std::string("k\n");
}

// Writes a file of exactly bytes bytes in the shape (the last line is cut).
bool WriteShape(const std::string& path, const std::string& shape, long bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    long written = 0;
    for (long i = 0; written < bytes; ++i) {
        std::string line = ShapeLine(shape, i, bytes);
        if (written + static_cast<long>(line.size()) > bytes)
            line.resize(static_cast<std::size_t>(bytes - written));
        std::fwrite(line.data(), 1, line.size(), f);
        written += static_cast<long>(line.size());
    }
    return std::fclose(f) == 0;
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Measure(const std::string& path, const Shape& shape, long bytes) {
    if (!WriteShape(path, shape.name, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const long before = PeakKiB();
    const auto start = std::chrono::steady_clock::now();
    const platform::TIniFile ini(path);
    const double load = Seconds(start);
    const long grown = PeakKiB() - before;

    const auto listStart = std::chrono::steady_clock::now();
    const std::vector<std::string> sections = ini.ReadSections();
    std::size_t keys = 0;
    for (const std::string& name : sections) {
        const std::size_t n = ini.ReadSection(name).size();
        keys = n > keys ? n : keys;
    }
    const double list = Seconds(listStart);
    std::printf("%-9s %-42s %8ld KiB %6.1f x  load %.3f s  list %.3f s  (%zu sections, %zu "
                "keys)\n",
                shape.name, shape.help, grown, static_cast<double>(grown) * 1024.0 / bytes, load,
                list, sections.size(), keys);
    return 0;
}

// The hash the INI class used before its names got a per-process key:
// FNV-1a of the name with ASCII letters folded, begun with a fixed seed (0
// for section names and for the keys of the first section), finished by a
// fixed mix. Its low bits chose the slot.
std::uint32_t UnkeyedHash(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < 4; ++i)
        h *= 16777619u;
    for (const char c : text) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        h ^= static_cast<unsigned char>(lower);
        h *= 16777619u;
    }
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

std::string NameOf(std::uint32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "k%08x", number);
    return name;
}

// count names of one length: the first count numbers (ordinary), or those
// whose unkeyed hash falls into the first 512 of 2^18 slots, and so into
// one run of slots of every table up to that size (crafted).
std::vector<std::string> Names(std::size_t count, bool crafted) {
    std::vector<std::string> names;
    names.reserve(count);
    for (std::uint32_t n = 0; names.size() < count; ++n) {
        std::string name = NameOf(n);
        if (!crafted || (UnkeyedHash(name) & 0x3FFFFu) < 512)
            names.push_back(std::move(name));
    }
    return names;
}

// A file of exactly bytes bytes: after "[S]" one key line per name, or one
// section line per name.
bool WriteNames(const std::string& path, const std::vector<std::string>& names, bool sections,
                long bytes) {
    std::string text = sections ? "" : "[S]\n";
    for (const std::string& name : names) {
        if (static_cast<long>(text.size()) >= bytes)
            break;
        text += sections ? "[" + name + "]\n" : name + "=\n";
    }
    text.resize(static_cast<std::size_t>(bytes), '\n');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

// The shortest of five loads, in seconds.
double BestLoad(const std::string& path) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const platform::TIniFile ini(path);
        best = std::min(best, Seconds(start));
        if (ini.ReadSections().empty())
            std::fprintf(stderr, "%s read as empty\n", path.c_str());
    }
    return best;
}

// Loads the crafted and the ordinary files; false when a crafted one takes
// more than twice as long.
bool CompareCrafted(const std::string& path, long bytes) {
    const std::size_t count = static_cast<std::size_t>(bytes / 11 + 1);
    const std::vector<std::string> ordinary = Names(count, false);
    const std::vector<std::string> crafted = Names(count, true);
    std::printf("crafted names (one run of slots of the former unkeyed hash) beside ordinary "
                "ones, %ld bytes, best of 5 loads:\n",
                bytes);
    bool within = true;
    for (const bool sections : {false, true}) {
        if (!WriteNames(path, ordinary, sections, bytes))
            return false;
        const double plain = BestLoad(path);
        if (!WriteNames(path, crafted, sections, bytes))
            return false;
        const double bad = BestLoad(path);
        const double ratio = bad / plain;
        std::printf("%-9s ordinary %.4f s  crafted %.4f s  ratio %.2f  %s\n",
                    sections ? "sections" : "keys", plain, bad, ratio,
                    ratio <= 2.0 ? "within twice" : "MORE THAN TWICE");
        within = within && ratio <= 2.0;
    }
    return within;
}

} // namespace

int main(int argc, char** argv) {
    const long bytes = argc > 1 ? std::atol(argv[1]) : 1024 * 1024;
    if (bytes <= 0) {
        std::fprintf(stderr, "usage: %s [bytes]\n", argv[0]);
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/zor-bench-" +
                             std::to_string(getpid()) + ".ini";
    std::printf("file size %ld bytes; memory = growth of the peak resident set\n", bytes);
    std::fflush(stdout);
    int status = 0;
    for (const Shape& shape : kShapes) {
        const pid_t child = fork();
        if (child == 0) {
            const int code = Measure(path, shape, bytes);
            std::fflush(stdout);
            _exit(code);
        }
        int result = 1;
        if (child < 0 || waitpid(child, &result, 0) != child || !WIFEXITED(result) ||
            WEXITSTATUS(result) != 0)
            status = 1;
    }
    if (!CompareCrafted(path, bytes))
        status = 1;
    unlink(path.c_str());
    return status;
}
