// The numbers below are Python 3.11's random.Random, printed by the
// interpreter for each seed: the course's questions must be the same here.
#include "PythonRandom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A negative entry in first means no number is checked there. Random() lies in [0, 1), so -1
// cannot be mistaken for a real draw.
struct SeedCase {
    const char* what;
    PythonRandom rng;
    double first[3];
};

TEST(PythonRandomTest, SeedsGiveThePythonFirstNumbers) {
    // Python passes a string seed through SHA-512, which works in 128-byte blocks and adds at
    // least 17 bytes. 111 bytes just fill one block, 112 need a second, and 200 end within the
    // second.
    const std::string bytes111(111, 'a'), bytes112(112, 'a'), bytes200(200, 'b');
    SeedCase cases[] = {
        {"front", PythonRandom(std::string("front")), {0.61523116480712, 0.45034681032105917, 0.5526093169750272}},
        {"05-part-7", PythonRandom(std::string("05-part-7")),
         {0.2677036156655681, 0.25787760359480294, 0.9146808272407756}},
        {"01-variant-3", PythonRandom(std::string("01-variant-3")),
         {0.5159616448154287, 0.6335314239461411, 0.26787868484531685}},
        {"empty", PythonRandom(std::string()), {0.9602256525641875, 0.595411957851699, 0.3880117152955401}},
        // UTF-8 bytes, not code points.
        {"\xc3\x9c" "bung", PythonRandom(std::string("\xc3\x9c" "bung")),
         {0.9837195988695597, 0.20003484749523803, 0.48025719390413113}},
        // The digest's padding: one block, the length spilling into a second, three blocks.
        {"a*111", PythonRandom(bytes111), {0.8914333082163279, 0.7000703999753025, -1}},
        {"a*112", PythonRandom(bytes112), {0.8931524918639059, 0.06130367761891753, -1}},
        {"b*200", PythonRandom(bytes200), {0.6453034637884479, 0.24802498789504301, -1}},
        {"0", PythonRandom(0LL), {0.8444218515250481, 0.7579544029403025, 0.420571580830845}},
        {"1", PythonRandom(1LL), {0.13436424411240122, 0.8474337369372327, 0.763774618976614}},
        {"123456789", PythonRandom(123456789LL), {0.6414006161858726, 0.5421892680969495, 0.9931750662832721}},
        // A negative seed is its absolute value.
        {"-123456789", PythonRandom(-123456789LL), {0.6414006161858726, 0.5421892680969495, 0.9931750662832721}},
        // Two 32-bit words.
        {"2**40+3", PythonRandom(1099511627779LL), {0.21978710637116716, 0.5494687768352203, 0.09461190973523603}},
    };
    // Not const, since each draw advances the generator held in the case.
    for (SeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (double expected : c.first)
            if (expected >= 0) {
                // Exact equality is meant: one differing bit in the double would show another
                // stream or another way of building the number.
                EXPECT_EQ(c.rng.Random(), expected);
            }
    }
}

// After the draws, random() tells whether as many words were taken as Python takes.
struct DrawCase {
    // Also picks the seed's type: the string "0" and the int 0 start different streams.
    const char* seed;  // nullptr: the int 0
    std::vector<long long> dice;       // randint(1, 6) x 8
    std::vector<long long> around;     // randint(-3, 3) x 4
    std::vector<std::size_t> choices;  // choice(range(7)) x 8
    std::vector<std::uint64_t> big;    // _randbelow(2**40) x 2, _randbelow(2**64 - 1) x 2
    double afterBig;
};

PythonRandom Seeded(const char* seed) { return seed ? PythonRandom(std::string(seed)) : PythonRandom(0LL); }

TEST(PythonRandomTest, DrawsAsPythonDraws) {
    const DrawCase cases[] = {
        {"front", {5, 2, 4, 6, 5, 4, 5, 5}, {-1, -2, -1, 3}, {4, 1, 3, 5, 4, 3, 4, 4},
         {478285511680ULL, 933992527436ULL, 17633548948238356170ULL, 8797825584137543586ULL}, 0.823620700171271},
        {nullptr, {4, 4, 1, 3, 5, 4, 4, 3}, {0, -1, 1, -2}, {6, 3, 6, 3, 0, 2, 4, 3},
         {1067347797602ULL, 788025983492ULL, 16448235973081859711ULL, 4029557120079369747ULL}, 0.5046868558173903},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.seed ? c.seed : "0");
        // One generator serves both ranges, so the draws from -3 to 3 also depend on how many
        // words the dice took.
        PythonRandom dice = Seeded(c.seed);
        std::vector<long long> got;
        for (int i = 0; i < 8; ++i) got.push_back(dice.RandInt(1, 6));
        EXPECT_EQ(got, c.dice);
        got.clear();
        for (int i = 0; i < 4; ++i) got.push_back(dice.RandInt(-3, 3));
        EXPECT_EQ(got, c.around);

        // A fresh generator with the same seed. Choice(7) and RandInt(1, 6) both draw 3 bits and
        // redraw what is out of range: for the int 0 the bits begin 3, 6, 3, where the 6 is a
        // valid choice of seven but is rejected for the die, giving 4, 4.
        PythonRandom choice = Seeded(c.seed);
        std::vector<std::size_t> chosen;
        for (int i = 0; i < 8; ++i) chosen.push_back(choice.Choice(7));
        EXPECT_EQ(chosen, c.choices);

        PythonRandom below = Seeded(c.seed);
        // Below(1) still takes a word, as getrandbits(1) does.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(below.Below(1), 0u);
        std::vector<std::uint64_t> big;
        // 2**40 is 41 bits long, so each try takes two 32-bit words, and results of 2**40 or more
        // are drawn again. The all-ones limit below needs the full 64 bits.
        for (int i = 0; i < 2; ++i) big.push_back(below.Below(1ULL << 40));
        for (int i = 0; i < 2; ++i) big.push_back(below.Below(~0ULL));
        EXPECT_EQ(big, c.big);
        EXPECT_EQ(below.Random(), c.afterBig);
    }
}

// Works from the last place down, swapping with a drawn index no greater than the place. For
// "front" the first indices are 9, 2 and 7, which leaves 9 last, 2 before it and 7 before that.
// The draw afterwards shows that no word too many or too few was taken.
TEST(PythonRandomTest, ShufflesAsPythonShuffles) {
    struct {
        const char* seed;
        std::vector<int> order;
        double after;
    } const cases[] = {
        {"front", {6, 1, 0, 8, 3, 4, 5, 7, 2, 9}, 0.7934262563443283},
        {nullptr, {7, 8, 1, 5, 3, 4, 2, 0, 9, 6}, 0.3580493746949883},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed ? c.seed : "0");
        PythonRandom rng = Seeded(c.seed);
        std::vector<int> items = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        rng.Shuffle(items);
        EXPECT_EQ(items, c.order);
        EXPECT_EQ(rng.Random(), c.after);
    }
}

TEST(PythonRandomTest, SamplesAsPythonSamples) {
    // 85 and 86 items of 6 lie either side of Python's pool-or-set threshold:
    // the two ways draw the same indices until the pool's moved items differ.
    struct {
        const char* seed;
        // For "front", 85 items use the pool: the fifth index drawn is 57 again, where item 82 has
        // been moved, so 82 is taken. With 86 the set already holds 57, so it is drawn again and
        // 74 comes out. A k of 0 takes no word, and the next draw is the seed's first, 0.615.
        std::size_t count, k;
        std::vector<std::size_t> indices;
        double after;
    } const cases[] = {
        {"front", 10, 3, {9, 2, 7}, 0.6933395158693888},
        {"front", 85, 6, {78, 17, 57, 70, 82, 81}, 0.5838068601453568},
        {"front", 86, 6, {78, 17, 57, 70, 74, 46}, 0.21774657329301672},
        {"front", 1000, 5, {629, 138, 461, 709, 565}, 0.9960199965189723},
        {"front", 3, 3, {2, 0, 1}, 0.6933395158693888},
        {"front", 5, 0, {}, 0.61523116480712},
        {nullptr, 10, 3, {6, 9, 0}, 0.25891675029296335},
        {nullptr, 86, 6, {49, 53, 5, 33, 65, 62}, 0.4049341374504143},
        {nullptr, 1000, 5, {864, 394, 776, 911, 430}, 0.04048437818077755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.seed ? c.seed : "0") + " " + std::to_string(c.count) + " " + std::to_string(c.k));
        PythonRandom rng = Seeded(c.seed);
        EXPECT_EQ(rng.Sample(c.count, c.k), c.indices);
        EXPECT_EQ(rng.Random(), c.after);
    }
}

}  // namespace
