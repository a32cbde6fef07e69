// Python's random.Random, number for number: the course's questions and
// picks are chosen with it (a seed's question is the same in the grader's
// Python and here), so every seed asks the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PythonRandom {
public:
    explicit PythonRandom(const std::string& seed);  // random.Random("05-part-7")
    explicit PythonRandom(long long seed);           // random.Random(7)

    double Random();                                      // random()
    std::uint64_t Below(std::uint64_t n);                 // _randbelow(n), n > 0
    long long RandInt(long long low, long long high);     // randint(low, high)
    std::size_t Choice(std::size_t count);                // the index choice() takes of count items
    // The indices sample(range(count), k) gives; none when k > count (Python raises).
    std::vector<std::size_t> Sample(std::size_t count, std::size_t k);

    template <class T>
    void Shuffle(std::vector<T>& items) {  // shuffle(items)
        for (std::size_t i = items.size(); i > 1; --i) {
            const std::size_t j = static_cast<std::size_t>(Below(i));
            std::swap(items[i - 1], items[j]);
        }
    }

private:
    void SeedWords(const std::vector<std::uint32_t>& key);  // init_by_array
    std::uint32_t Next();
    std::uint64_t Bits(int k);  // getrandbits(k), k <= 64

    std::uint32_t state_[624];
    int index_ = 624;
};
