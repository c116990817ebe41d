// Test entry: every test gets a fresh XDG_DATA_HOME, so save folders never leak
// between tests or into the developer's own folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/support.h"

namespace {

class FreshDataHome : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_dir = std::make_unique<testing_support::TempDir>();
        setenv("XDG_DATA_HOME", m_dir->Path().c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        unsetenv("XDG_DATA_HOME");
        m_dir.reset();
    }

private:
    std::unique_ptr<testing_support::TempDir> m_dir;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataHome);
    return RUN_ALL_TESTS();
}
