// Every "cannot write" line names a cause, whether the system refused the write or the codec
// stopped by itself.

#include "convert_file.h"
#include "failure_line.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Pairs one codec result and the system's description of the output failure with the reason the
// line must carry.
struct WriteFailureCase {
    const char* name;
    tga::Error codec;
    const char* output_reason;
    const char* expected;
};

TEST(WriteFailure, LineNamesTheCause) {
    // When the system gives a cause, that cause is expected. With an empty output reason, the
    // codec's own detail is expected instead.
    const WriteFailureCase cases[] = {
        {"system refused the write",
         {tga::ErrorCode::write_failed, "write error"},
         "No space left on device",
         "No space left on device"},
        {"codec buffer invariant",
         {tga::ErrorCode::write_failed, "internal: write buffer too small"},
         "",
         "internal: write buffer too small"},
        {"codec table invariant",
         {tga::ErrorCode::write_failed, "internal: row count differs from table"},
         "",
         "internal: row count differs from table"},
    };
    for (const WriteFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reason = nconvert::write_failure_reason(c.codec, c.output_reason);
        EXPECT_EQ(reason, c.expected);
        // The line joins the program name, output path, action and reason with a colon and a
        // space, and ends in a newline.
        EXPECT_EQ(nconvert::failure_line("out.tga", "cannot write", reason),
                  std::string("nconvert: out.tga: cannot write: ") + c.expected + "\n");
    }
}

} // namespace
