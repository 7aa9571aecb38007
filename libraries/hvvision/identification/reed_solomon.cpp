// Syndromes, the Berlekamp-Massey error locator, a Chien search for its roots and Forney's error
// values.
#include "libraries/hvvision/identification/reed_solomon.h"

#include <algorithm>

namespace hv {

// Walks the powers of alpha = 2 and records both directions: exp_[i] is alpha^i and log_ leads
// back. With 0x11D, alpha^8 is 0x100 ^ 0x11D = 29, so exp_[8] = 29 and log_[29] = 8. Zero has no
// logarithm; its entry stays 0 and Multiply tests for zero operands before looking them up.
GaloisField256::GaloisField256(int primitive) {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        exp_[i] = static_cast<uint8_t>(x);
        log_[x] = i;
        x <<= 1;
        if (x & 0x100) x ^= primitive;
    }
    // The repeated powers spare Multiply and Divide a modulo: a sum of logarithms reaches 254 +
    // 254 = 508, and a quotient's index at most 254 + 255 = 509.
    for (int i = 255; i < 512; ++i) exp_[i] = exp_[i - 255];
}

namespace {

using Polynomial = std::vector<uint8_t>;  // coefficients by ascending power

uint8_t Evaluate(const GaloisField256& f, const Polynomial& p, uint8_t x) {
    uint8_t value = 0;
    for (size_t i = p.size(); i-- > 0;) value = static_cast<uint8_t>(f.Multiply(value, x) ^ p[i]);
    return value;
}

// The syndromes S_j = r(alpha^(firstRoot + j)); all 0 for a block without errors.
Polynomial Syndromes(const GaloisField256& f, int firstRoot, const std::vector<uint8_t>& block, int checkWords) {
    Polynomial s(static_cast<size_t>(checkWords));
    for (int j = 0; j < checkWords; ++j) {
        const uint8_t x = f.Power(firstRoot + j);
        uint8_t value = 0;
        // Horner's rule runs forwards here because the first codeword has the highest power;
        // Evaluate runs backwards over ascending coefficients.
        for (uint8_t c : block) value = static_cast<uint8_t>(f.Multiply(value, x) ^ c);
        s[static_cast<size_t>(j)] = value;
    }
    return s;
}

// The error locator Lambda(x), of degree the number of errors.
Polynomial Locator(const GaloisField256& f, const Polynomial& s) {
    // c is the current locator, b the one before the last change of length, last the discrepancy
    // that b failed with and shift the steps since. One error e at X gives syndromes e, eX: step 0
    // makes c = 1 + ex, step 1 corrects it to 1 + Xx, whose root is X^-1.
    Polynomial c{1}, b{1};
    int length = 0, shift = 1;
    uint8_t last = 1;
    for (size_t n = 0; n < s.size(); ++n) {
        // The discrepancy: by how much the current recurrence misses s[n]. Zero means the locator
        // still explains the syndromes so far.
        uint8_t d = s[n];
        for (int i = 1; i <= length && i < static_cast<int>(c.size()); ++i)
            d ^= f.Multiply(c[static_cast<size_t>(i)], s[n - static_cast<size_t>(i)]);
        if (d == 0) {
            ++shift;
            continue;
        }
        // c is changed below before b takes over its old value, so the copy has to be made first.
        const Polynomial previous = c;
        const uint8_t scale = f.Divide(d, last);
        if (c.size() < b.size() + static_cast<size_t>(shift)) c.resize(b.size() + static_cast<size_t>(shift), 0);
        for (size_t i = 0; i < b.size(); ++i) c[i + static_cast<size_t>(shift)] ^= f.Multiply(scale, b[i]);
        // The recurrence grows only when its present length cannot explain n + 1 syndromes;
        // otherwise the correction fits within the same length.
        if (2 * length <= static_cast<int>(n)) {
            length = static_cast<int>(n) + 1 - length;
            b = previous;
            last = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    // The caller reads the number of errors from the size, so it must be length + 1 even when the
    // top coefficient is 0.
    c.resize(static_cast<size_t>(length) + 1, 0);
    return c;
}

}  // namespace

int CorrectReedSolomon(const GaloisField256& f, int firstRoot, std::vector<uint8_t>& block, int checkWords) {
    const int n = static_cast<int>(block.size());
    // Powers of alpha repeat after 255, so a longer block would have two positions with the same
    // locator.
    if (checkWords <= 0 || n <= checkWords || n > 255) return -1;
    const Polynomial s = Syndromes(f, firstRoot, block, checkWords);
    if (std::all_of(s.begin(), s.end(), [](uint8_t v) { return v == 0; })) return 0;
    const Polynomial lambda = Locator(f, s);
    const int errors = static_cast<int>(lambda.size()) - 1;
    // Each error costs two check codewords, one for its place and one for its value: 10 of them
    // mend 5 errors.
    if (errors == 0 || 2 * errors > checkWords) return -1;
    // Omega(x) = S(x) Lambda(x) mod x^checkWords; Lambda'(x) keeps the odd powers.
    Polynomial omega(static_cast<size_t>(checkWords), 0);
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = 0; j < lambda.size() && i + j < omega.size(); ++j) omega[i + j] ^= f.Multiply(s[i], lambda[j]);
    Polynomial derivative(lambda.size() > 1 ? lambda.size() - 1 : 1, 0);
    // In characteristic 2 the factor i of the derivative is 0 for even i and 1 for odd i, so the
    // odd terms move down one power unchanged.
    for (size_t i = 1; i < lambda.size(); i += 2) derivative[i - 1] = lambda[i];
    // Corrections go into a copy, so that the failures below leave the caller's block untouched.
    std::vector<uint8_t> mended = block;
    int found = 0;
    for (int position = 0; position < n; ++position) {
        const int power = n - 1 - position;  // the codeword's power in the block polynomial
        const uint8_t inverse = f.Power(-power);
        if (Evaluate(f, lambda, inverse) != 0) continue;
        const uint8_t denominator = Evaluate(f, derivative, inverse);
        // A root shared with the derivative is a repeated one and gives no error value.
        if (denominator == 0) return -1;
        // e = X^(1 - firstRoot) Omega(X^-1) / Lambda'(X^-1), X = alpha^power
        const uint8_t value =
            f.Multiply(f.Power(power * (1 - firstRoot)), f.Divide(Evaluate(f, omega, inverse), denominator));
        mended[static_cast<size_t>(position)] ^= value;
        ++found;
    }
    // Fewer roots than the degree means that some lie outside the block or do not exist, the sign
    // of too many errors.
    if (found != errors) return -1;
    // Too many errors can still yield a plausible locator, so the mended block must itself have
    // zero syndromes before it is accepted.
    const Polynomial check = Syndromes(f, firstRoot, mended, checkWords);
    if (!std::all_of(check.begin(), check.end(), [](uint8_t v) { return v == 0; })) return -1;
    block = std::move(mended);
    return errors;
}

}  // namespace hv

// ---- GF(929) ----
// The same decoder over a prime field, where subtraction is no longer addition, with erasures: the
// Berlekamp-Massey iteration starts from the erasure locator and finds the locator of errors and
// erasures together.

namespace hv {
namespace {

constexpr int kPrime = 929;
constexpr int kGenerator = 3;

class GaloisField929 {
  public:
    // The powers of 3 run through all 928 nonzero residues, so each gets a logarithm. Zero has
    // none, and Inverse must not be asked for it.
    GaloisField929() {
        int x = 1;
        for (int i = 0; i < kPrime - 1; ++i) {
            exp_[static_cast<size_t>(i)] = x;
            log_[static_cast<size_t>(x)] = i;
            x = x * kGenerator % kPrime;
        }
    }
    static int Add(int a, int b) { return (a + b) % kPrime; }
    // Operands are residues from 0 to 928; adding the prime keeps the left side of % from going
    // negative.
    static int Subtract(int a, int b) { return (a - b + kPrime) % kPrime; }
    static int Multiply(int a, int b) { return a * b % kPrime; }
    int Inverse(int a) const {
        // The outer modulo matters for a = 1, whose logarithm 0 would otherwise index 928, one
        // past the end. For 3 the result is 310, as 3 * 310 = 930 = 1.
        return exp_[static_cast<size_t>((kPrime - 1 - log_[static_cast<size_t>(a)]) % (kPrime - 1))];
    }
    int Power(int i) const { return exp_[static_cast<size_t>(((i % (kPrime - 1)) + kPrime - 1) % (kPrime - 1))]; }

  private:
    std::array<int, kPrime - 1> exp_{};
    std::array<int, kPrime> log_{};
};

const GaloisField929& Field929() {
    static const GaloisField929 field;
    return field;
}

using Polynomial929 = std::vector<int>;  // coefficients by ascending power

int Evaluate929(const Polynomial929& p, int x) {
    int value = 0;
    for (size_t i = p.size(); i-- > 0;) value = GaloisField929::Add(GaloisField929::Multiply(value, x), p[i]);
    return value;
}

// S_j = r(3^j), j = 1 to checkWords, stored from index 0.
Polynomial929 Syndromes929(const std::vector<int>& block, int checkWords) {
    const GaloisField929& f = Field929();
    Polynomial929 s(static_cast<size_t>(checkWords));
    for (int j = 0; j < checkWords; ++j) {
        const int x = f.Power(j + 1);
        int value = 0;
        for (int c : block) value = GaloisField929::Add(GaloisField929::Multiply(value, x), c);
        s[static_cast<size_t>(j)] = value;
    }
    return s;
}

}  // namespace

int CorrectReedSolomon929(std::vector<int>& block, int checkWords, const std::vector<int>& erasures) {
    using F = GaloisField929;
    const F& f = Field929();
    const int n = static_cast<int>(block.size());
    const int e = static_cast<int>(erasures.size());
    // An erasure costs one check codeword, so there can be no more of them than check codewords.
    if (checkWords <= 0 || n <= checkWords || n >= kPrime || e > checkWords) return -1;
    for (int c : block)
        if (c < 0 || c >= kPrime) return -1;
    const Polynomial929 s = Syndromes929(block, checkWords);
    if (std::all_of(s.begin(), s.end(), [](int v) { return v == 0; })) return 0;
    // The erasure locator: the product of (1 - X x) over the erased positions, X = 3^power.
    Polynomial929 lambda{1};
    for (int position : erasures) {
        if (position < 0 || position >= n) return -1;
        const int x = f.Power(n - 1 - position);
        // Multiplying by (1 - X x) keeps each coefficient and subtracts X times it one power
        // higher.
        Polynomial929 next(lambda.size() + 1, 0);
        for (size_t i = 0; i < lambda.size(); ++i) {
            next[i] = F::Add(next[i], lambda[i]);
            next[i + 1] = F::Subtract(next[i + 1], F::Multiply(x, lambda[i]));
        }
        lambda = std::move(next);
    }
    Polynomial929 b = lambda;
    int length = e, shift = 1, last = 1;
    // The erasure locator already accounts for the first e syndromes, so the iteration starts at
    // the next one.
    for (int k = e; k < checkWords; ++k) {
        int d = 0;
        for (size_t i = 0; i < lambda.size() && static_cast<int>(i) <= k; ++i)
            d = F::Add(d, F::Multiply(lambda[i], s[static_cast<size_t>(k) - i]));
        if (d == 0) {
            ++shift;
            continue;
        }
        const Polynomial929 previous = lambda;
        const int scale = F::Multiply(d, f.Inverse(last));
        if (lambda.size() < b.size() + static_cast<size_t>(shift))
            lambda.resize(b.size() + static_cast<size_t>(shift), 0);
        for (size_t i = 0; i < b.size(); ++i)
            lambda[i + static_cast<size_t>(shift)] =
                F::Subtract(lambda[i + static_cast<size_t>(shift)], F::Multiply(scale, b[i]));
        // length counts erasures too. With e = 2 and a discrepancy at k = 2, 4 <= 4 holds and
        // length becomes 2 + 1 + 2 - 2 = 3: two erasures and one error.
        if (2 * length <= k + e) {
            length = k + 1 + e - length;
            b = previous;
            last = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    while (lambda.size() > 1 && lambda.back() == 0) lambda.pop_back();
    const int degree = static_cast<int>(lambda.size()) - 1;
    // Errors cost two check codewords and erasures one: with 8 check codewords and 2 erasures, 3
    // errors still fit.
    if (degree < e || 2 * (degree - e) + e > checkWords) return -1;
    // Omega(x) = S(x) Lambda(x) mod x^checkWords; the error at X is -Omega(X^-1) / Lambda'(X^-1).
    Polynomial929 omega(static_cast<size_t>(checkWords), 0);
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = 0; j < lambda.size() && i + j < omega.size(); ++j)
            omega[i + j] = F::Add(omega[i + j], F::Multiply(s[i], lambda[j]));
    Polynomial929 derivative(lambda.size() > 1 ? lambda.size() - 1 : 1, 0);
    // Here the factor i does not vanish for even powers, unlike in GF(256), so each term is
    // multiplied by it.
    for (size_t i = 1; i < lambda.size(); ++i) derivative[i - 1] = F::Multiply(static_cast<int>(i % kPrime), lambda[i]);
    std::vector<int> mended = block;
    int found = 0, errors = 0;
    for (int position = 0; position < n; ++position) {
        const int inverse = f.Power(-(n - 1 - position));
        if (Evaluate929(lambda, inverse) != 0) continue;
        const int denominator = Evaluate929(derivative, inverse);
        // A position listed twice among the erasures also ends here, as it makes a double root.
        if (denominator == 0) return -1;
        const int value = F::Multiply(Evaluate929(omega, inverse), f.Inverse(denominator));
        // r = c + e, so c = r - e = r + Omega / Lambda'.
        mended[static_cast<size_t>(position)] = F::Add(mended[static_cast<size_t>(position)], value);
        ++found;
        // An erased position is a root even if its codeword was right, so it counts towards found
        // but not towards the errors returned.
        if (std::find(erasures.begin(), erasures.end(), position) == erasures.end()) ++errors;
    }
    if (found != degree) return -1;
    const Polynomial929 check = Syndromes929(mended, checkWords);
    if (!std::all_of(check.begin(), check.end(), [](int v) { return v == 0; })) return -1;
    block = std::move(mended);
    return errors;
}

}  // namespace hv
