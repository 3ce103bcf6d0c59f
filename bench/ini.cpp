// Loads INI files of pathological shapes and prints, per shape, the memory
// the loaded object needs (growth of the peak resident set while loading,
// and its ratio to the file size) and the time of listing its sections and
// the keys of its largest section.
//
// Each shape is loaded in a child process of its own, so that every peak is
// measured from the same start. Run: build/bench/ini [bytes] (default 1 MiB,
// the largest file the INI class reads).
#include "platform/ini.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    unlink(path.c_str());
    return status;
}
