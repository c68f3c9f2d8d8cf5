// Linked into every Qt Test program that uses the shared helpers: a failure they report in
// GoogleTest's way (ADD_FAILURE, EXPECT_...) fails the Qt test function that is running.
#include <gtest/gtest.h>
#include <QTest>

namespace {

class FailQtTest final : public ::testing::EmptyTestEventListener {
  public:
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed()) return;
        QTest::qFail(result.message(), result.file_name() != nullptr ? result.file_name() : "",
                     result.line_number());
    }
};

const bool kForwarded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailQtTest);
    return true;
}();

}  // namespace
