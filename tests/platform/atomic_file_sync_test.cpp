// A completed write survives a power cut only when the folder that holds the
// renamed entry is on disk too: the writer syncs the file, renames it over
// the target and then syncs the folder. This binary watches the system calls
// that do so by standing in for fsync and renameat (each passes on to the C
// library's own), so it holds no other tests.
#include "platform/atomic_file.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What the writer did, in order: "sync file", "rename", "sync folder".
std::vector<std::string> gCalls;

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    gCalls.push_back(folder ? "sync folder" : "sync file");
    static const auto real = Next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    gCalls.push_back("rename");
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromFolder, from, toFolder, to);
}

namespace {

TEST(AtomicFileSync, TheFolderIsSyncedAfterTheRename) {
    tools::TempDir temp;
    const std::filesystem::path target = std::filesystem::path(temp.Path()) / "set.ini";
    for (const bool exists : {false, true}) {
        gCalls.clear();
        ASSERT_TRUE(platform::WriteFileAtomically(target, "new", 3));
        EXPECT_EQ(gCalls, (std::vector<std::string>{"sync file", "rename", "sync folder"}))
            << (exists ? "replacing a file" : "a new file");
    }
    EXPECT_EQ(tools::ReadFile(target), "new");
}

TEST(AtomicFileSync, AnAbandonedWriteTouchesNoFolder) {
    tools::TempDir temp;
    const std::filesystem::path target = std::filesystem::path(temp.Path()) / "set.ini";
    gCalls.clear();
    {
        platform::AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write("partial", 7));
    }
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
