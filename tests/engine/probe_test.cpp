/*
 * A single test that expects probe() to return 2000.
 */
#include <gtest/gtest.h>
int probe();
TEST(Probe, Links) { EXPECT_EQ(probe(), 2000); }
