// Proof that GoogleTest and GoogleMock link and run on a target (the program's
// unit tests use both): one table test and one mock expectation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A dependency to mock.
struct Clock {
  virtual ~Clock() = default;
  virtual int Now() = 0;
};

struct MockClock : Clock {
  MOCK_METHOD(int, Now, (), (override));
};

int Elapsed(Clock& c, int start) { return c.Now() - start; }

TEST(GtestCheck, TableOfSums) {
  struct Case {
    int a, b, sum;
  };
  const Case cases[] = {{0, 0, 0}, {1, -1, 0}, {1 << 20, 3, (1 << 20) + 3}};
  for (const Case& c : cases) EXPECT_EQ(c.a + c.b, c.sum) << c.a << " + " << c.b;
}

TEST(GtestCheck, MockIsCalled) {
  MockClock clock;
  EXPECT_CALL(clock, Now()).WillOnce(testing::Return(42));
  EXPECT_EQ(Elapsed(clock, 40), 2);
}

}  // namespace
