/*
 * Tests FileReader, which reads a regular file at given offsets, and FileInputStream, a stream
 * over a file that behaves like a file stream. Both reach a file through links but refuse anything
 * that is not a regular file, without blocking on a pipe. Each test works in its own temporary
 * folder.
 */
#include "platform/file_reader.h"
#include "tests/support/within_deadline.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

TEST(FileReader, ReadsAtAnyOffsetAndStopsAtTheEnd) {
    tools::TempDir dir;
    tools::WriteFile(dir / "data.bin", "0123456789");
    fs::create_symlink(dir / "data.bin", dir / "link");
    platform::FileReader file;
    ASSERT_TRUE(file.Open(dir / "link"));
    char buffer[8] = {};
    // ReadAt returns the count of bytes read. A read past the end is cut short, one starting
    // beyond the end gives 0, and no position is kept between calls.
    EXPECT_EQ(file.ReadAt(6, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "678");
    EXPECT_EQ(file.ReadAt(8, buffer, 8), 2u); // the end of the file
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.ReadAt(100, buffer, 8), 0u);
    EXPECT_EQ(file.ReadAt(0, buffer, 4), 4u); // again from the start
    EXPECT_EQ(std::string(buffer, 4), "0123");
}

TEST(FileReader, OpensNothingButARegularFile) {
    tools::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "missing", dir / "dangling");
    // A FIFO, a folder, a missing path, a dangling link, a character device and the empty path are
    // each refused, and a reader left unopened then reads nothing.
    for (const std::string& path : {dir / "fifo", dir.Path(), dir / "missing", dir / "dangling",
                                    std::string("/dev/null"), std::string()}) {
        platform::FileReader file;
        EXPECT_FALSE(file.Open(path)) << path; // and a pipe does not block
        EXPECT_FALSE(file.IsOpen()) << path;
        char byte = 0;
        EXPECT_EQ(file.ReadAt(0, &byte, 1), 0u) << path;
    }
}

TEST(FileInputStream, ReadsSeeksAndTellsItsEndAsAFileStreamDoes) {
    tools::TempDir dir;
    std::string bytes;
    // The bytes repeat the alphabet, so every offset has a known byte to compare against.
    for (int i = 0; i < 20000; ++i) { // more than one buffer's worth
        bytes += static_cast<char>('a' + i % 26);
    }
    tools::WriteFile(dir / "data.bin", bytes);
    platform::FileInputStream in(dir / "data.bin");
    ASSERT_TRUE(in.IsOpen());
    ASSERT_TRUE(in);
    char buffer[4] = {};
    ASSERT_TRUE(in.read(buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(in.tellg(), std::streampos(3));
    ASSERT_TRUE(in.seekg(0, std::ios::end));
    EXPECT_EQ(in.tellg(), std::streampos(20000));
    ASSERT_TRUE(in.seekg(10000));
    ASSERT_TRUE(in.read(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), bytes.substr(10000, 4));
    ASSERT_TRUE(in.seekg(-2, std::ios::end));
    // Asking for 4 bytes with 2 left fails the read, yet gcount and the buffer still hold the 2
    // bytes that were read.
    EXPECT_FALSE(in.read(buffer, 4)); // two bytes were left
    EXPECT_EQ(in.gcount(), 2);
    EXPECT_EQ(std::string(buffer, 2), bytes.substr(19998));
}

TEST(FileInputStream, WhatIsNoRegularFileLeavesTheStreamFailedAtOnce) {
    tools::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string& path :
         {dir / "fifo", dir.Path(), dir / "missing", std::string("/dev/null")}) {
        // A pipe without a writer would hold an ordinary open for ever.
        const bool failed = test_support::WithinDeadline([&] {
            platform::FileInputStream in(path);
            char byte = 0;
            return !in && !in.IsOpen() && !in.read(&byte, 1);
        });
        EXPECT_TRUE(failed) << path;
    }
}

} // namespace
