/*
 * Reproduces the number sequences of Python's random module, so that one seed gives the same
 * choices in both. A constructor turns its seed into 32-bit words, SeedWords spreads them over the
 * 624-word state of the Mersenne Twister, and Next delivers that state word by word. Random and
 * Bits draw from Next, Below from Bits, and RandInt, Choice and Sample from Below. They share
 * state_ and index_, so both the order of calls and the number of words each consumes must stay as
 * in Python.
 */
#include "PythonRandom.h"

#include <cmath>
#include <unordered_set>

namespace {

// SHA-512 (FIPS 180-4): a string seed is its bytes with their digest appended.
const std::uint64_t kRound[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};

// n must lie in 1 to 63; at 0 the left shift would be by 64, which C++ leaves undefined.
std::uint64_t Rotr(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// Mixes one block of 128 bytes into h, which carries the hash from block to block, so blocks must
// come in order.
void Sha512Block(std::uint64_t h[8], const unsigned char* block) {
    std::uint64_t w[80];
    for (int t = 0; t < 16; ++t) {
        w[t] = 0;
        // The first byte ends up highest, whatever the byte order of the machine.
        for (int b = 0; b < 8; ++b) w[t] = (w[t] << 8) | block[t * 8 + b];
    }
    // Stretches the block's 16 words to one for each of the 80 rounds, each made from four earlier
    // ones.
    for (int t = 16; t < 80; ++t) {
        const std::uint64_t s0 = Rotr(w[t - 15], 1) ^ Rotr(w[t - 15], 8) ^ (w[t - 15] >> 7);
        const std::uint64_t s1 = Rotr(w[t - 2], 19) ^ Rotr(w[t - 2], 61) ^ (w[t - 2] >> 6);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    // The eighth working variable is called k because h is the running hash.
    std::uint64_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int t = 0; t < 80; ++t) {
        const std::uint64_t t1 = k + (Rotr(e, 14) ^ Rotr(e, 18) ^ Rotr(e, 41)) + ((e & f) ^ (~e & g)) + kRound[t] + w[t];
        const std::uint64_t t2 = (Rotr(a, 28) ^ Rotr(a, 34) ^ Rotr(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables move along by one, last to first, so that each is copied before it is
        // overwritten; t1 and t2 already hold what is needed of the old values.
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

std::vector<unsigned char> Sha512(const std::string& text) {
    std::uint64_t h[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                          0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                          0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};
    std::vector<unsigned char> padded(text.begin(), text.end());
    // A byte 0x80, then zeros up to 112 modulo 128, leave 16 bytes for the length. A text of 3
    // bytes gets 108 zeros and fills one block; one of 112 bytes no longer fits and takes two.
    padded.push_back(0x80);
    while (padded.size() % 128 != 112) padded.push_back(0);
    // The length in bits, 128 bits big-endian; a seed's length fits in the low 64.
    const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    for (int b = 0; b < 8; ++b) padded.push_back(0);
    for (int b = 7; b >= 0; --b) padded.push_back(static_cast<unsigned char>(bits >> (b * 8)));
    for (std::size_t at = 0; at < padded.size(); at += 128) Sha512Block(h, padded.data() + at);
    std::vector<unsigned char> digest;
    for (std::uint64_t word : h)
        for (int b = 7; b >= 0; --b) digest.push_back(static_cast<unsigned char>(word >> (b * 8)));
    return digest;
}

// The 32-bit words of a non-negative number given as big-endian bytes,
// lowest first, as the seeding takes them: at least one word.
std::vector<std::uint32_t> WordsOfBigEndian(const std::vector<unsigned char>& bytes) {
    std::vector<std::uint32_t> words;
    std::size_t end = bytes.size();
    while (end > 0) {
        // Cuts four bytes at a time from the end; the highest word may get fewer. Bytes 01 02 03
        // 04 05 give 0x02030405, then 0x00000001.
        const std::size_t begin = end >= 4 ? end - 4 : 0;
        std::uint32_t word = 0;
        for (std::size_t i = begin; i < end; ++i) word = (word << 8) | bytes[i];
        words.push_back(word);
        end = begin;
    }
    while (words.size() > 1 && words.back() == 0) words.pop_back();
    // SeedWords reads key[0] at once, so the list must never be empty.
    if (words.empty()) words.push_back(0);
    return words;
}

}  // namespace

PythonRandom::PythonRandom(const std::string& seed) {
    // The bytes are used as they stand. Python encodes a string seed as UTF-8, so text beyond
    // ASCII must arrive in UTF-8 to give the same sequence.
    std::vector<unsigned char> bytes(seed.begin(), seed.end());
    const std::vector<unsigned char> digest = Sha512(seed);
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    SeedWords(WordsOfBigEndian(bytes));
}

// The sign is dropped, as Python does for whole numbers: -5 and 5 give the same sequence.
PythonRandom::PythonRandom(long long seed) {
    // The seed's absolute value; unsigned so that the lowest long long has one.
    const std::uint64_t magnitude =
        seed < 0 ? 0 - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
    std::vector<std::uint32_t> key = {static_cast<std::uint32_t>(magnitude)};
    // The high word is added only when it is not 0, because the key's length affects the mixing: a
    // needless zero word would change the whole sequence.
    if (magnitude >> 32) key.push_back(static_cast<std::uint32_t>(magnitude >> 32));
    SeedWords(key);
}

void PythonRandom::SeedWords(const std::vector<std::uint32_t>& key) {
    // init_genrand(19650218)
    state_[0] = 19650218U;
    for (std::uint32_t i = 1; i < 624; ++i)
        state_[i] = 1812433253U * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    std::uint32_t i = 1;
    std::uint32_t j = 0;
    const std::uint32_t length = static_cast<std::uint32_t>(key.size());
    // Runs 624 times, or once for each key word if there are more, so that no word of a long key
    // is left out; a short key is repeated through j.
    for (std::uint32_t k = 624 > length ? 624 : length; k; --k) {
        state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525U)) + key[j] + j;
        ++i;
        ++j;
        // The last word is copied to the front because the next step, at i = 1, reads its
        // predecessor from state_[0].
        if (i >= 624) {
            state_[0] = state_[623];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    // A second pass without the key; i carries on from where the first loop stopped and must not
    // be reset.
    for (std::uint32_t k = 623; k; --k) {
        state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941U)) - i;
        ++i;
        if (i >= 624) {
            state_[0] = state_[623];
            i = 1;
        }
    }
    // A set top bit guarantees a state that is not all zeros, from which the generator would never
    // get away.
    state_[0] = 0x80000000U;
    // Marks the state as used up, so the first Next renews it before handing out a word.
    index_ = 624;
}

std::uint32_t PythonRandom::Next() {
    if (index_ >= 624) {
        // Renews the state in place. From k = 227 on, (k + 397) % 624 wraps round to words already
        // renewed in this pass, which the recurrence requires, so the loop cannot run in another
        // order.
        for (int k = 0; k < 624; ++k) {
            const std::uint32_t y = (state_[k] & 0x80000000U) | (state_[(k + 1) % 624] & 0x7fffffffU);
            state_[k] = state_[(k + 397) % 624] ^ (y >> 1) ^ ((y & 1U) ? 0x9908b0dfU : 0U);
        }
        index_ = 0;
    }
    // The shifts and masks below alter only the word handed out; the state keeps the raw one.
    std::uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680U;
    y ^= (y << 15) & 0xefc60000U;
    y ^= y >> 18;
    return y;
}

double PythonRandom::Random() {
    // 27 bits and then 26 bits form a 53-bit number, which is scaled to [0, 1). The two draws must
    // stay separate statements in this order: a = 67108864 with b = 0 gives 0.5.
    const std::uint32_t a = Next() >> 5;
    const std::uint32_t b = Next() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

std::uint64_t PythonRandom::Bits(int k) {
    // Takes no word from the generator, so later draws are unaffected.
    if (k <= 0) return 0;
    // Keeps the top bits of the word, as Python does; the low bits would give other numbers.
    if (k <= 32) return Next() >> (32 - k);
    // Lowest word first; the last one keeps its top bits.
    const std::uint64_t low = Next();
    // For k = 40 this keeps the top 8 bits of a second word; k may be at most 64.
    const std::uint64_t high = Next() >> (64 - k);
    return low | (high << 32);
}

std::uint64_t PythonRandom::Below(std::uint64_t n) {
    if (n == 0) return 0;  // Python would never end; nothing to choose from
    // k becomes the bit length of n. For n = 6 that is 3, so draws run from 0 to 7 and 6 or 7 is
    // drawn again; a remainder would favour small numbers and leave Python's sequence.
    int k = 0;
    while (k < 64 && (n >> k) != 0) ++k;
    std::uint64_t r = Bits(k);
    while (r >= n) r = Bits(k);
    return r;
}

long long PythonRandom::RandInt(long long low, long long high) {
    // Both ends can be drawn: -3 to 3 has width 7. The arithmetic is unsigned because high - low
    // may not fit in a long long. low must not exceed high.
    const std::uint64_t width = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
    return static_cast<long long>(static_cast<std::uint64_t>(low) + Below(width));
}

// Gives an index, not an item; for a count of 0 it is 0, which points at nothing.
std::size_t PythonRandom::Choice(std::size_t count) { return static_cast<std::size_t>(Below(count)); }

std::vector<std::size_t> PythonRandom::Sample(std::size_t count, std::size_t k) {
    std::vector<std::size_t> result;
    if (k > count) return result;
    // Python keeps the smaller of a pool of all the items and a set of the
    // chosen ones; the two draw differently, so the threshold is its own.
    double setSize = 21;
    // For k = 10, the logarithm of 30 to base 4 is about 2.45, rounded up to 3, so 64 is added and
    // the limit is 85.
    if (k > 5) setSize += std::pow(4.0, std::ceil(std::log(static_cast<double>(k * 3)) / std::log(4.0)));
    if (static_cast<double>(count) <= setSize) {
        std::vector<std::size_t> pool(count);
        for (std::size_t i = 0; i < count; ++i) pool[i] = i;
        for (std::size_t i = 0; i < k; ++i) {
            const std::size_t j = static_cast<std::size_t>(Below(count - i));
            result.push_back(pool[j]);
            // Fills the gap with the last item still unchosen, so the first count - i - 1 places
            // hold what remains. With items 0 to 4 and j = 1, item 4 moves to place 1 and the next
            // draw is below 4.
            pool[j] = pool[count - i - 1];
        }
        return result;
    }
    std::unordered_set<std::size_t> selected;
    for (std::size_t i = 0; i < k; ++i) {
        // An index already chosen is drawn again, which uses up further words. The set only
        // answers whether an index was taken; the order of the sample is that of result.
        std::size_t j = static_cast<std::size_t>(Below(count));
        while (selected.count(j)) j = static_cast<std::size_t>(Below(count));
        selected.insert(j);
        result.push_back(j);
    }
    return result;
}
