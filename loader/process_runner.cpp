/*
 * Starts programs with their output captured and forwarded, and waits on them.
 * StartRedirectedProcess resolves the first word to a file, classifies its headers through
 * ExecutableKindOf, runs a plain MZ program through the command interpreter with a shell-quoted
 * command line and anything else directly, and returns a heap block. The caller passes that block
 * to WaitRedirectedProcess and GetRedirectedExitCode, then to CloseRedirectedProcess, which frees
 * it. RunAndWait chains these calls and ends the program when a termination signal arrives.
 */
#include "loader/process_runner.h"

#include "library/byte_order.h"
#include "platform/environment.h"
#include "platform/file_reader.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/termination_signal.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::uint32_t kDefaultBufferSize = 65536;
// Room for a path, as the callers' fixed buffers have it.
constexpr std::uint32_t kPathSize = 260;
// This is the limit handed to GetCommandInterpreter for a DOS program's interpreter path together
// with its run flag.
constexpr std::uint32_t kInterpreterSize = 270;
// How often RunAndWait looks for a termination signal, and how long a
// program it ends then has to go before it is killed.
constexpr std::uint32_t kTerminationPollMs = 50;
constexpr int kTerminationGraceMs = 2000;

// One word of a command line for the POSIX shell: in single quotes, with a
// quote inside written as '\''.
std::string ShellWord(const std::string& word) {
    // For example, it's becomes 'it'\''s': the quote closes, an escaped quote follows and the
    // quote reopens, so the shell reads no character inside.
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

} // namespace

std::uint32_t ExecutableKindOf(const ReadAt& read) {
    std::uint8_t dosHeader[64];
    // Anything shorter than the 64-byte DOS header, or without its signature in the first two
    // bytes, is no executable and gives 0.
    if (read(0, dosHeader, sizeof dosHeader) != sizeof dosHeader || GetU16(dosHeader) != 0x5A4D) {
        return 0;
    }
    std::uint32_t kind = ekMz;
    // Offset 60 of the DOS header holds the offset of the newer header; when nothing can be read
    // there, the file stays a bare ekMz.
    const std::uint64_t newHeader = GetU32(dosHeader + 60);
    std::uint8_t signature[4];
    if (read(newHeader, signature, sizeof signature) != sizeof signature) {
        return kind;
    }
    if (signature[0] == 'N' && signature[1] == 'E') {
        return ekMz | ekNe;
    }
    if (!(signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0)) {
        return kind;
    }
    kind = ekMz | ekPe;
    std::uint8_t fileHeader[20];
    if (read(newHeader + 4, fileHeader, sizeof fileHeader) != sizeof fileHeader) {
        return kind;
    }
    constexpr std::uint16_t kExecutableImage = 2;
    // Without the executable-image flag in the characteristics at offset 18, the result stops at
    // ekMz | ekPe with no subsystem.
    if ((GetU16(fileHeader + 18) & kExecutableImage) == 0) {
        return kind;
    }
    std::uint8_t optionalHeader[224];
    // The 224 bytes read start after the 4-byte signature and the 20-byte file header, at
    // newHeader + 24; the subsystem field at offset 68 adds ekGui for 2 or ekConsole for 3.
    if (read(newHeader + 24, optionalHeader, sizeof optionalHeader) != sizeof optionalHeader) {
        return kind;
    }
    switch (GetU16(optionalHeader + 68)) {
    case 2:
        return kind | ekGui;
    case 3:
        return kind | ekConsole;
    default:
        return kind;
    }
}

std::uint32_t GetExecutableKind(const std::string& path) {
    platform::FileReader file;
    if (!file.Open(path)) {
        return 0;
    }
    return ExecutableKindOf([&file](std::uint64_t offset, void* buffer, std::size_t count) {
        return file.ReadAt(offset, buffer, count);
    });
}

bool FileCanBeOpened(const std::string& path) {
    return platform::OpensForReading(path);
}

bool FindProgramFile(const std::string& token, std::string& path, std::uint32_t size) {
    // size counts a terminating NUL, so the token and the found path must each be shorter than
    // size, for example under 260 characters for kPathSize.
    if (token.empty() || token.size() >= size) {
        return false;
    }
    std::string found;
    // A token with a slash is taken as a path and must be executable there; a bare name goes to
    // FindExecutableOnPath.
    if (token.find('/') != std::string::npos) {
        if (!platform::IsExecutableFile(token)) {
            return false;
        }
        found = platform::AbsolutePath(token);
    } else if (auto onPath = platform::FindExecutableOnPath(token)) {
        found = *onPath;
    } else {
        return false;
    }
    if (found.size() >= size) {
        return false;
    }
    path = found;
    return true;
}

bool FindProgramPath(const std::string& commandLine, std::string& path, std::uint32_t size) {
    std::size_t i = commandLine.find_first_not_of(' ');
    if (i == std::string::npos) {
        return false;
    }
    std::string token;
    // A quoted first word runs to the next quote, or to the end when none closes it: '  "/opt/a
    // b/x" -y' gives /opt/a b/x.
    if (commandLine[i] == '"') {
        const std::size_t end = commandLine.find('"', i + 1);
        token =
            commandLine.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    } else {
        const std::size_t end = commandLine.find(' ', i);
        token = commandLine.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return FindProgramFile(token, path, size);
}

bool GetCommandInterpreter(std::vector<std::string>& words, std::uint32_t size,
                           std::uint32_t flags) {
    std::string interpreter;
    // COMSPEC is used only when it is set, non-empty, shorter than size and openable; otherwise
    // /bin/sh must meet the same limits.
    if ((flags & kUseComspec) != 0) {
        const std::optional<std::string> comspec = platform::EnvironmentValue("COMSPEC");
        if (comspec && !comspec->empty() && comspec->size() < size && FileCanBeOpened(*comspec)) {
            interpreter = *comspec;
        }
    }
    if (interpreter.empty()) {
        interpreter = "/bin/sh";
        if (interpreter.size() >= size || !FileCanBeOpened(interpreter)) {
            return false;
        }
    }
    words = {interpreter};
    if ((flags & kAppendRunFlag) != 0) {
        // The flag takes the place of three characters and the NUL.
        if (interpreter.size() + 4 > size) {
            return false;
        }
        words.emplace_back("-c");
    }
    return true;
}

void RedirectedOutputThread(s_RedirectedProcess* block, const char* data, std::uint32_t count) {
    if (block->callback != nullptr) {
        block->callback(block->userData, data, count);
    }
    // The callback and the window function may both be set; each one present gets the same bytes,
    // the window function as a copied string with the count.
    if (block->window) {
        block->window(block->message, std::string(data, count), count);
    }
}

s_RedirectedProcess* StartRedirectedProcess(const std::string& program,
                                            const std::vector<std::string>& args,
                                            RedirectedOutputCallback callback, void* userData,
                                            RedirectedOutputWindow window, std::uint32_t message,
                                            std::uint32_t bufferSize) {
    auto block = std::make_unique<s_RedirectedProcess>();
    block->bufferSize = bufferSize == 0 ? kDefaultBufferSize : bufferSize;
    block->callback = callback;
    block->userData = userData;
    block->window = std::move(window);
    block->message = message;

    // Without args, the program name alone is the command line; with args, args[0] is the word
    // looked up, while a direct start still runs program.
    const std::vector<std::string> words = args.empty() ? std::vector<std::string>{program} : args;
    std::string found;
    if (FindProgramFile(words[0], found, kPathSize)) {
        // Only a bare MZ kind, with no NE or PE part, counts as DOS; when the program is not
        // found, kind and isDos keep their initial values.
        block->kind = GetExecutableKind(found);
        block->isDos = block->kind == ekMz;
    }

    std::string path = program;
    std::vector<std::string> argv = words;
    if (block->isDos) {
        // A DOS program runs through the command interpreter, which gets the
        // program's whole command line. Without an interpreter it is not
        // started: run directly it could not work either.
        std::vector<std::string> interpreter;
        if (!GetCommandInterpreter(interpreter, kInterpreterSize, kUseComspec | kAppendRunFlag)) {
            return nullptr;
        }
        std::string commandLine;
        for (const std::string& w : words) {
            if (!commandLine.empty()) {
                commandLine += ' ';
            }
            commandLine += ShellWord(w);
        }
        path = interpreter[0];
        argv = interpreter;
        argv.push_back(commandLine);
    }

    platform::ProcessOptions options;
    options.captureOutput = true;
    options.bufferSize = block->bufferSize;
    // The output handler holds a raw pointer into the block, which stays alive until
    // CloseRedirectedProcess deletes it.
    s_RedirectedProcess* raw = block.get();
    options.onOutput = [raw](const char* data, std::size_t count) {
        RedirectedOutputThread(raw, data, static_cast<std::uint32_t>(count));
    };
    if (!block->process.Start(path, argv, options)) {
        return nullptr;
    }
    return block.release();
}

std::uint32_t WaitRedirectedProcess(s_RedirectedProcess* block, std::uint32_t ms) {
    if (block == nullptr) {
        return kWaitAbandoned;
    }
    const int timeout =
        ms == kInfinite ? -1 : static_cast<int>(std::min<std::uint32_t>(ms, 0x7FFFFFFF));
    return block->process.Wait(timeout) ? kWaitObject0 : kWaitTimeout;
}

bool GetRedirectedExitCode(s_RedirectedProcess* block, std::uint32_t* exitCode) {
    if (block == nullptr || exitCode == nullptr) {
        return false;
    }
    *exitCode = kStillActive;
    // A running program that has not finished within a 0 ms wait leaves kStillActive and still
    // returns true.
    if (block->process.Running() && !block->process.Wait(0)) {
        return true;
    }
    const platform::ProcessResult& result = block->process.Result();
    // An exit by signal maps to 128 plus its number, so signal 9 gives 137.
    if (result.exited) {
        *exitCode = static_cast<std::uint32_t>(result.exitCode);
    } else if (result.termSignal != 0) {
        *exitCode = 128u + static_cast<std::uint32_t>(result.termSignal);
    } else {
        return false; // ended, but how could not be learnt
    }
    return true;
}

bool CloseRedirectedProcess(s_RedirectedProcess* block) {
    if (block == nullptr) {
        return false;
    }
    delete block; // joins the reader once no output waits; the program is left alone
    return true;
}

std::uint32_t RunAndWait(const std::string& program, const std::vector<std::string>& args,
                         std::uint32_t defaultCode) {
    s_RedirectedProcess* block =
        StartRedirectedProcess(program, args, nullptr, nullptr, nullptr, 0, 0);
    if (block == nullptr) {
        return defaultCode;
    }
    // The wait looks for a termination signal now and then: the program is
    // then ended too, and the caller learns of it from
    // platform::CaughtTerminationSignal.
    while (WaitRedirectedProcess(block, kTerminationPollMs) != kWaitObject0) {
        if (platform::CaughtTerminationSignal() != 0) {
            block->process.Terminate(kTerminationGraceMs);
            break;
        }
    }
    // defaultCode is returned only when the start fails; once the program has started, the code is
    // what GetRedirectedExitCode leaves, which is kStillActive when it returns false.
    std::uint32_t code = defaultCode;
    GetRedirectedExitCode(block, &code);
    CloseRedirectedProcess(block);
    return code;
}
