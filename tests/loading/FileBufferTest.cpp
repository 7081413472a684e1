/*
 * Checks how files are read whole into a buffer and how they are replaced on disk. Loading has two
 * modes: raw keeps every byte and retries a file that will not open, while text changes line ends
 * and gives up at once. Saving goes through a ".tmp" file beside the target, so the old content
 * stays until the new is complete. The sleep counters show the retries without timing them.
 */
#include "engine/loading/FileBuffer.h"
#include "engine/loading/FileDataSaver.h"
#include "platform/core/MessageSink.h"

#include "LoadingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace loadingtest;

TEST(FileBuffer, RawLoadReadsEveryByteAndKeepsAZeroBehind)
{
    ScratchFolder dir;
    // The length 6 is needed: without it the string would end at the zero after b.
    std::string bytes("a\r\nb\0c", 6);
    FileBuffer buffer(dir.write("x.bin", bytes));
    ASSERT_TRUE(buffer.load());
    ASSERT_EQ(buffer.getSize(), bytes.size());
    EXPECT_EQ(std::string(buffer.getData(), buffer.getSize()), bytes);
    // The closing zero lies behind the data and is not counted in the size.
    EXPECT_EQ(buffer.getData()[buffer.getSize()], '\0');
    EXPECT_EQ(gSleeps, 0);

    buffer.release();
    EXPECT_FALSE(buffer.hasData());
    EXPECT_EQ(buffer.getSize(), 0u);
}

TEST(FileBuffer, MissingRawFileTriesEightTimesThenFailsEmpty)
{
    ScratchFolder dir;
    FileBuffer buffer(dir.write("x.bin", "old"));
    ASSERT_TRUE(buffer.load());
    std::filesystem::remove(buffer.getPath());

    EXPECT_FALSE(buffer.load());
    EXPECT_FALSE(buffer.hasData()); // what it held is gone too
    EXPECT_EQ(buffer.getSize(), 0u);
    // Eight attempts have seven pauses between them and none after the last; together they make
    // 700 ms.
    EXPECT_EQ(gSleeps, FileBuffer::kOpenAttempts - 1);
    EXPECT_EQ(gSleptMs, 700u);
}

TEST(FileBuffer, DataPathsWithBackslashesOpen)
{
    ScratchFolder dir;
    dir.write("sub/y.txt", "hello");
    std::string windowsForm = dir.file("sub") + "\\y.txt";
    FileBuffer buffer(windowsForm);
    ASSERT_TRUE(buffer.load());
    EXPECT_EQ(std::string(buffer.getData(), buffer.getSize()), "hello");
    EXPECT_TRUE(fileExists(windowsForm));
    EXPECT_FALSE(fileExists(dir.file("sub") + "\\z.txt"));
}

TEST(FileBuffer, TextModeTurnsCrLfIntoLfAndEndsWithZeros)
{
    ScratchFolder dir;
    // Holds 17 bytes: two CR LF pairs, which each lose a byte, and a lone CR before the x, which
    // must stay. The result has 15.
    const std::string text = "line1\r\nline2\r\n\rx\n";
    FileBuffer buffer(dir.write("s.lua", text), false);
    ASSERT_TRUE(buffer.load());
    EXPECT_EQ(std::string(buffer.getData(), buffer.getSize()), "line1\nline2\n\rx\n");
    EXPECT_EQ(std::strlen(buffer.getData()), buffer.getSize());
    // Covers bytes 15 to 17, the room freed by the dropped CRs and the zero behind it.
    for (size_t i = buffer.getSize(); i <= text.size(); ++i)
        EXPECT_EQ(buffer.getData()[i], '\0') << i;
}

TEST(FileBuffer, MissingTextFileFailsAtOnce)
{
    ScratchFolder dir;
    FileBuffer buffer(dir.file("none.lua"), false);
    EXPECT_FALSE(buffer.load());
    EXPECT_EQ(gSleeps, 0);
}

TEST(FileBuffer, AFolderIsNotReadAsAFile)
{
    ScratchFolder dir;
    FileBuffer raw(dir.file(""));
    EXPECT_FALSE(raw.load());
    FileBuffer text(dir.file(""), false);
    EXPECT_FALSE(text.load());
}

TEST(FileBuffer, EmptyFileLoadsWithSizeZero)
{
    ScratchFolder dir;
    FileBuffer buffer(dir.write("empty", ""));
    ASSERT_TRUE(buffer.load());
    EXPECT_EQ(buffer.getSize(), 0u);
}

TEST(FileBuffer, SaveReplacesTheFileOrReportsThePath)
{
    ScratchFolder dir;
    platform::MessageCapture messages;
    FileBuffer buffer(dir.write("config.xml", "old"));
    ASSERT_TRUE(buffer.save(std::string_view("new\ntext\n")));
    EXPECT_EQ(readFile(buffer.getPath()), "new\ntext\n");
    EXPECT_TRUE(messages.messages().empty());

    // The long name shows that the message is not cut short. With ".xml.tmp" it has 208
    // characters, under the usual limit of 255, so the error is the missing folder and not the
    // name.
    std::string longName = "missing/" + std::string(200, 'n') + ".xml";
    FileBuffer nowhere(dir.file(longName));
    EXPECT_FALSE(nowhere.save(std::string_view("x")));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "error");
    // The box names the file that failed and says why.
    EXPECT_EQ(messages.messages()[0].text, "Can not save " + nowhere.getPath() + ".tmp: No such file or directory");
}

TEST(FileDataSaver, TheFileAppearsOnlyWhenClosedAfterGoodWrites)
{
    ScratchFolder dir;
    const std::string path = dir.write("cache.mesh", "previous");
    {
        FileDataSaver saver(path);
        ASSERT_TRUE(saver.isOpen());
        EXPECT_EQ(saver.write("abc", 3), 3u);
        // Read while the saver is still open; leaving the scope is what closes it and puts the new
        // file in place.
        EXPECT_EQ(readFile(path), "previous"); // nothing replaced mid-write
    }
    EXPECT_EQ(readFile(path), "abc");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    {
        FileDataSaver saver(path);
        saver.write("partial", 7);
        // After a discard, leaving the scope must neither replace the file nor leave the ".tmp"
        // behind.
        saver.discard();
    }
    EXPECT_EQ(readFile(path), "abc");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    FileDataSaver nowhere(dir.file("no/such/folder/x.mesh"));
    EXPECT_FALSE(nowhere.isOpen());
    // A saver that never opened accepts calls but reports failure: no bytes written, and false
    // from close.
    EXPECT_EQ(nowhere.write("abc", 3), 0u);
    EXPECT_FALSE(nowhere.close());
}
