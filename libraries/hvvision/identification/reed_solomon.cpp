// Syndromes, the Berlekamp-Massey error locator, a Chien search for its roots and Forney's error
// values.
#include "libraries/hvvision/identification/reed_solomon.h"

#include <algorithm>

namespace hv {

GaloisField256::GaloisField256(int primitive) {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        exp_[i] = static_cast<uint8_t>(x);
        log_[x] = i;
        x <<= 1;
        if (x & 0x100) x ^= primitive;
    }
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
        for (uint8_t c : block) value = static_cast<uint8_t>(f.Multiply(value, x) ^ c);
        s[static_cast<size_t>(j)] = value;
    }
    return s;
}

// The error locator Lambda(x), of degree the number of errors.
Polynomial Locator(const GaloisField256& f, const Polynomial& s) {
    Polynomial c{1}, b{1};
    int length = 0, shift = 1;
    uint8_t last = 1;
    for (size_t n = 0; n < s.size(); ++n) {
        uint8_t d = s[n];
        for (int i = 1; i <= length && i < static_cast<int>(c.size()); ++i)
            d ^= f.Multiply(c[static_cast<size_t>(i)], s[n - static_cast<size_t>(i)]);
        if (d == 0) {
            ++shift;
            continue;
        }
        const Polynomial previous = c;
        const uint8_t scale = f.Divide(d, last);
        if (c.size() < b.size() + static_cast<size_t>(shift)) c.resize(b.size() + static_cast<size_t>(shift), 0);
        for (size_t i = 0; i < b.size(); ++i) c[i + static_cast<size_t>(shift)] ^= f.Multiply(scale, b[i]);
        if (2 * length <= static_cast<int>(n)) {
            length = static_cast<int>(n) + 1 - length;
            b = previous;
            last = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    c.resize(static_cast<size_t>(length) + 1, 0);
    return c;
}

}  // namespace

int CorrectReedSolomon(const GaloisField256& f, int firstRoot, std::vector<uint8_t>& block, int checkWords) {
    const int n = static_cast<int>(block.size());
    if (checkWords <= 0 || n <= checkWords || n > 255) return -1;
    const Polynomial s = Syndromes(f, firstRoot, block, checkWords);
    if (std::all_of(s.begin(), s.end(), [](uint8_t v) { return v == 0; })) return 0;
    const Polynomial lambda = Locator(f, s);
    const int errors = static_cast<int>(lambda.size()) - 1;
    if (errors == 0 || 2 * errors > checkWords) return -1;
    // Omega(x) = S(x) Lambda(x) mod x^checkWords; Lambda'(x) keeps the odd powers.
    Polynomial omega(static_cast<size_t>(checkWords), 0);
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = 0; j < lambda.size() && i + j < omega.size(); ++j) omega[i + j] ^= f.Multiply(s[i], lambda[j]);
    Polynomial derivative(lambda.size() > 1 ? lambda.size() - 1 : 1, 0);
    for (size_t i = 1; i < lambda.size(); i += 2) derivative[i - 1] = lambda[i];
    std::vector<uint8_t> mended = block;
    int found = 0;
    for (int position = 0; position < n; ++position) {
        const int power = n - 1 - position;  // the codeword's power in the block polynomial
        const uint8_t inverse = f.Power(-power);
        if (Evaluate(f, lambda, inverse) != 0) continue;
        const uint8_t denominator = Evaluate(f, derivative, inverse);
        if (denominator == 0) return -1;
        // e = X^(1 - firstRoot) Omega(X^-1) / Lambda'(X^-1), X = alpha^power
        const uint8_t value =
            f.Multiply(f.Power(power * (1 - firstRoot)), f.Divide(Evaluate(f, omega, inverse), denominator));
        mended[static_cast<size_t>(position)] ^= value;
        ++found;
    }
    if (found != errors) return -1;
    const Polynomial check = Syndromes(f, firstRoot, mended, checkWords);
    if (!std::all_of(check.begin(), check.end(), [](uint8_t v) { return v == 0; })) return -1;
    block = std::move(mended);
    return errors;
}

}  // namespace hv
