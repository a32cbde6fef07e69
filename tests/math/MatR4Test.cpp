// MatR4: the entries the demo depends on, compared with ==, since a changed
// order of operations shows up only in the last bit.
#include "LinearR4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A matrix with distinct, non-trivial entries in every position.
MatR4 Sample() {
    MatR4 M;
    for (int k = 0; k < 16; ++k) {
        M.m[k] = 0.1 * (k + 1) - 0.37 * (k % 3);
    }
    return M;
}

void ExpectSameEntries(const MatR4& a, const MatR4& b) {
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(a.m[k], b.m[k]) << "storage position " << k;
    }
}

TEST(MatR4Test, StorageIsColumnMajor) {
    MatR4 M;
    M(1, 3) = 7.0;
    EXPECT_EQ(M.m[13], 7.0);
}

TEST(MatR4Test, FrustumEntriesAreBitExact) {
    MatR4 M;
    M.SetFrustum(-8, 8, -6, 6, 20, 38);
    MatR4 expected;
    expected(0, 0) = 2.5;
    expected(1, 1) = 3.333333333333333;
    expected(2, 2) = -3.222222222222222;  // not the correctly rounded -3.2222222222222223
    expected(3, 2) = -1.0;
    expected(2, 3) = -84.44444444444444;
    ExpectSameEntries(M, expected);  // M(3,3) = 0 and every other entry 0 too
}

TEST(MatR4Test, IdentityThenTranslateGivesTranslationColumnInFloats) {
    MatR4 M;
    M.SetIdentity();
    M.PostTranslate(0, 0, -29);
    float out[16];
    EXPECT_EQ(M.ToFloatColumns(out), out);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -29, 1};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(out[k], expected[k]) << "position " << k;
    }
}

TEST(MatR4Test, NeutralOperationsLeaveMatrixExactlyUnchanged) {
    const MatR4 original = Sample();
    MatR4 identity;
    identity.SetIdentity();

    MatR4 rotated = original;
    rotated.PostRotate(0.0, 0, 0, 1);
    ExpectSameEntries(rotated, original);

    MatR4 scaled = original;
    scaled.PostScale(1.0, 1.0, 1.0);
    ExpectSameEntries(scaled, original);

    MatR4 multiplied = original;
    multiplied.PostMultiply(identity);
    ExpectSameEntries(multiplied, original);
}

TEST(MatR4Test, RotationDoesNotDependOnAxisLength) {
    for (double angle : {0.3, -1.7, 2.9}) {
        MatR4 unitAxis = Sample();
        MatR4 longAxis = Sample();
        unitAxis.PostRotate(angle, 0, 0, 1);
        longAxis.PostRotate(angle, 0, 0, 2);
        ExpectSameEntries(longAxis, unitAxis);
    }
}

TEST(MatR4Test, QuarterTurnAboutZTurnsXOntoY) {
    MatR4 M;
    M.SetIdentity();
    MatR4& result = M.PostRotate(1.5707963267948966, 0, 0, 1);
    EXPECT_EQ(&result, &M);
    EXPECT_EQ(M(1, 0), 1.0);
    EXPECT_EQ(M(0, 1), -1.0);
    EXPECT_NEAR(M(0, 0), 0.0, 1e-16);
    EXPECT_EQ(M(2, 2), 1.0);
}

// Post-multiplication: of T then R then S, S acts first on a point.
TEST(MatR4Test, LastNamedTransformActsFirst) {
    MatR4 M;
    M.SetIdentity();
    M.PostTranslate(1, 0, 0);
    M.PostRotate(1.5707963267948966, 0, 0, 1);
    M.PostScale(2, 1, 1);
    // (1,0,0) scaled to (2,0,0), turned to (0,2,0), moved to (1,2,0).
    EXPECT_NEAR(M(0, 0) + M(0, 3), 1.0, 1e-15);
    EXPECT_NEAR(M(1, 0) + M(1, 3), 2.0, 1e-15);
}

TEST(MatR4Test, TranslateFormsEveryProductInOrder) {
    // ((x*M(r,0) + y*M(r,1)) + z*M(r,2)) + M(r,3), products with 0 included.
    MatR4 M = Sample();
    const MatR4 before = M;
    M.PostTranslate(0.3, -0.7, 1.1);
    for (int r = 0; r < 4; ++r) {
        const double expected = ((0.3 * before(r, 0) + -0.7 * before(r, 1)) + 1.1 * before(r, 2)) + before(r, 3);
        EXPECT_EQ(M(r, 3), expected);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(M(r, c), before(r, c));
        }
    }
}

using MatR4DeathTest = ::testing::Test;

// glibc names the file before the condition, Microsoft's C library after it.
#if defined(_WIN32)
const char* const failedAxisAssertion = "normSq > 0\\.0.*LinearR4";
#else
const char* const failedAxisAssertion = "LinearR4.*normSq > 0\\.0";
#endif

TEST_F(MatR4DeathTest, ZeroOrNanAxisStopsWithAssertionNamingSourceFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MatR4 M;
    M.SetIdentity();
    EXPECT_DEATH(M.PostRotate(1.0, 0, 0, 0), failedAxisAssertion);
    EXPECT_DEATH(M.PostRotate(1.0, std::nan(""), 0, 1), failedAxisAssertion);
}

}  // namespace
