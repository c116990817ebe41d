// A thread's own standard error: what the thread writes, by stdio or straight to
// the descriptor, is kept for it alone, taken piece by piece, while the other
// threads' writes go out as before; the thread still reads files it opens itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

#include "backend/sys/errorcapture.h"
#include "support/support.h"

using namespace testing_support;

TEST(ThreadErrorCapture, KeepsWhatItsThreadWritesApart)
{
    TempDir dir;
    WriteFile(dir / "own.txt", "its own file");
    struct Seen {
        bool began = false;
        std::string first, second, empty, read;
    };
    Seen a, b;
    auto worker = [&dir](Seen* seen, const char* name) {
        sys::CThreadErrorCapture capture;
        seen->began = capture.Begin();
        if (!seen->began)
            return;
        std::fprintf(stderr, "%s: through stdio\n", name);
        const std::string raw = std::string(name) + ": straight to the descriptor\n";
        EXPECT_EQ(write(2, raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
        seen->first = capture.Take();
        std::fprintf(stderr, "%s: later\n", name);
        seen->second = capture.Take();
        seen->empty = capture.Take();
        if (FILE* file = std::fopen((dir / "own.txt").c_str(), "rb")) {
            char text[32] = {};
            seen->read.assign(text, std::fread(text, 1, sizeof text - 1, file));
            std::fclose(file);
        }
    };
    testing::internal::CaptureStderr();
    std::fprintf(stderr, "main before\n");
    std::thread first(worker, &a, "a");
    std::thread second(worker, &b, "b");
    first.join();
    second.join();
    std::fprintf(stderr, "main after\n");
    const std::string shared = testing::internal::GetCapturedStderr();
    if (!a.began || !b.began)
        GTEST_SKIP() << "this system gives no thread a file table of its own";

    EXPECT_EQ(shared, "main before\nmain after\n");
    EXPECT_EQ(a.first, "a: through stdio\na: straight to the descriptor\n");
    EXPECT_EQ(a.second, "a: later\n");
    EXPECT_EQ(a.empty, "");
    EXPECT_EQ(b.first, "b: through stdio\nb: straight to the descriptor\n");
    EXPECT_EQ(b.second, "b: later\n");
    EXPECT_EQ(a.read, "its own file");
}
