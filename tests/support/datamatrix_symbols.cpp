// A DataMatrix ECC 200 encoder of the tests' own, so that readers are checked on symbols whose every
// cell is known.
#include "tests/support/datamatrix_symbols.h"

namespace test {

std::vector<std::vector<bool>> EncodeDataMatrix(const std::string& text, int side, int dataWords, int checkWords) {
    std::vector<int> words;
    for (char c : text) words.push_back(static_cast<unsigned char>(c) + 1);
    if (static_cast<int>(words.size()) < dataWords) words.push_back(129);
    for (int i = static_cast<int>(words.size()) + 1; static_cast<int>(words.size()) < dataWords; ++i) {
        const int r = ((149 * i) % 253) + 1, pad = 129 + r;
        words.push_back(pad <= 254 ? pad : pad - 254);
    }
    int exp[512], log[256] = {};
    for (int i = 0, x = 1; i < 255; ++i, x = (x << 1) ^ (x & 0x80 ? 301 : 0)) exp[i] = exp[i + 255] = x, log[x] = i;
    auto mul = [&](int a, int b) { return a && b ? exp[log[a] + log[b]] : 0; };
    std::vector<int> generator = {1};  // (x - a)(x - a^2)...(x - a^k), highest power first
    for (int k = 1; k <= checkWords; ++k) {
        std::vector<int> next(generator.size() + 1, 0);
        for (size_t i = 0; i < generator.size(); ++i) next[i] ^= generator[i], next[i + 1] ^= mul(generator[i], exp[k]);
        generator = next;
    }
    std::vector<int> remainder(checkWords, 0);
    for (int w : words) {
        const int factor = w ^ remainder[0];
        remainder.erase(remainder.begin());
        remainder.push_back(0);
        for (int i = 0; i < checkWords; ++i) remainder[i] ^= mul(generator[i + 1], factor);
    }
    words.insert(words.end(), remainder.begin(), remainder.end());

    const int n = side - 2;             // the data region
    std::vector<int> place(n * n, -1);  // codeword * 8 + bit (0 the most significant), or -1
    auto module = [&](int row, int col, int word, int bit) {
        if (row < 0) row += n, col += 4 - ((n + 4) % 8);
        if (col < 0) col += n, row += 4 - ((n + 4) % 8);
        place[row * n + col] = word * 8 + bit;
    };
    auto utah = [&](int row, int col, int w) {
        const int at[8][2] = {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0}};
        for (int b = 0; b < 8; ++b) module(row + at[b][0], col + at[b][1], w, b);
    };
    auto corner = [&](const int(&at)[8][2], int w) {
        for (int b = 0; b < 8; ++b)
            module(at[b][0] < 0 ? n + at[b][0] : at[b][0], at[b][1] < 0 ? n + at[b][1] : at[b][1], w, b);
    };
    const int corner1[8][2] = {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}};
    const int corner2[8][2] = {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}};
    const int corner3[8][2] = {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}};
    const int corner4[8][2] = {{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}};
    int w = 0, row = 4, col = 0;
    do {
        if (row == n && col == 0) corner(corner1, w++);
        if (row == n - 2 && col == 0 && n % 4) corner(corner2, w++);
        if (row == n - 2 && col == 0 && n % 8 == 4) corner(corner3, w++);
        if (row == n + 4 && col == 2 && n % 8 == 0) corner(corner4, w++);
        do {
            if (row < n && col >= 0 && place[row * n + col] < 0) utah(row, col, w++);
            row -= 2, col += 2;
        } while (row >= 0 && col < n);
        row += 1, col += 3;
        do {
            if (row >= 0 && col < n && place[row * n + col] < 0) utah(row, col, w++);
            row += 2, col -= 2;
        } while (row < n && col >= 0);
        row += 3, col += 1;
    } while (row < n || col < n);

    std::vector<std::vector<bool>> dark(side, std::vector<bool>(side, false));
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (c == 0 || r == side - 1)
                dark[r][c] = true;
            else if (r == 0)
                dark[r][c] = c % 2 == 0;
            else if (c == side - 1)
                dark[r][c] = r % 2 == 1;
            else {
                const int p = place[(r - 1) * n + c - 1];
                // The corner that no codeword reaches holds its fixed pattern.
                dark[r][c] = p < 0 ? (r - 1 == c - 1) : ((words[p / 8] >> (7 - p % 8)) & 1) != 0;
            }
        }
    return dark;
}

}  // namespace test
