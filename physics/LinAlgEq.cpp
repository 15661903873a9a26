/*
 * Reduces the active equations to triangular form, then finds the unknowns from the last position
 * back to the first. Two levels of indirection carry the work: rowIdx and colIdx name the equation
 * and variable at each elimination position, and rowStart tells where an equation's row lies in
 * the working copy. Dropping equations and exchanging pivots therefore move integers, not
 * coefficients. A solve sees whatever was set and ignored before it, and both solves share
 * loading, pivoting and back substitution.
 */
#include "physics/LinAlgEq.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

LinAlgEq::LinAlgEq(int equations) {
    if (equations <= 0) {
        std::printf("LinAlgEq: There must be a positive number of equations.\n");
        std::printf("          Setting to the default number: 3\n");
        std::fflush(stdout);
        equations = 3;
    }
    n = equations;
    nActive = n;
    const auto rows = static_cast<std::size_t>(n);
    const auto width = static_cast<std::size_t>(n + 1);
    set.assign(rows * width, 0.0);
    for (int i = 0; i < n; ++i) {
        // Starting as the identity with a zero right-hand side keeps a new system solvable: its
        // solution is all zeros.
        set[index(i, i)] = 1.0;
    }
    work = set;
    rowStart.resize(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        rowStart[i] = i * width;
    }
    x.assign(rows, 0.0);
    rowIdx.resize(rows);
    std::iota(rowIdx.begin(), rowIdx.end(), 0);
    colIdx.resize(width);
    std::iota(colIdx.begin(), colIdx.end(), 0);
    nonZero.assign(width, 0);
    ignoredRows.assign(rows, 0);
    ignoredCols.assign(rows, 0);
}

void LinAlgEq::outOfBounds(const char* message) {
    std::fputs(message, stdout);
    std::fflush(stdout);
}

void LinAlgEq::zeroA() {
    for (int i = 0; i < n; ++i) {
        // Rows are n + 1 wide, so filling n values from column 0 stops just short of the
        // right-hand side.
        std::fill_n(set.begin() + static_cast<std::ptrdiff_t>(index(i, 0)), n, 0.0);
    }
}

void LinAlgEq::ignoreRowColumn(int r, int c) {
    if (nActive <= 1) {
        std::printf("LinAlgEq::ignoreRowColumn:  cannot eliminate any more eqns.\n");
        std::fflush(stdout);
        return;
    }
    int rowPos = 0;
    // Both positions are looked up before anything changes, so a row or column that is out of
    // range or already ignored leaves the active set as it was.
    while (rowPos < nActive && rowIdx[static_cast<std::size_t>(rowPos)] != r) {
        ++rowPos;
    }
    if (rowPos == nActive) {
        std::printf("LinAlgEq::ignoreRowColumn: unable to ignore row %d\n", r);
        std::fflush(stdout);
        return;
    }
    int colPos = 0;
    while (colPos < nActive && colIdx[static_cast<std::size_t>(colPos)] != c) {
        ++colPos;
    }
    if (colPos == nActive) {
        std::printf("LinAlgEq::ignoreRowColumn: unable to ignore column %d\n", c);
        std::fflush(stdout);
        return;
    }
    // n - nActive is the number ignored so far and thus the next free slot; it must be read before
    // nActive drops.
    ignoredRows[static_cast<std::size_t>(n - nActive)] = r;
    ignoredCols[static_cast<std::size_t>(n - nActive)] = c;
    --nActive;
    for (int p = rowPos; p < nActive; ++p) {
        rowIdx[static_cast<std::size_t>(p)] = rowIdx[static_cast<std::size_t>(p + 1)];
    }
    // The column list carries the right-hand-side column after the active variables.
    for (int p = colPos; p <= nActive; ++p) {
        // With n = 4, ignoring variable 1 turns 0 1 2 3 4 into 0 2 3 4: the right-hand-side column
        // 4 moves from position 4 to position 3, the new nActive, where the elimination expects
        // it.
        colIdx[static_cast<std::size_t>(p)] = colIdx[static_cast<std::size_t>(p + 1)];
    }
}

void LinAlgEq::restoreAll() {
    if (nActive >= n) {
        return;
    }
    // This also empties the ignored lists, since only their first n - nActive entries are read.
    nActive = n;
    std::iota(rowIdx.begin(), rowIdx.end(), 0);
    std::iota(colIdx.begin(), colIdx.end(), 0);
}

void LinAlgEq::loadWork() {
    const auto width = static_cast<std::size_t>(n + 1);
    for (int p = 0; p < nActive; ++p) {
        const int i = rowIdx[static_cast<std::size_t>(p)];
        // Exchanges left in rowStart by earlier solves do no harm: they only permute the starts,
        // so each equation still has a row of its own to be copied into.
        std::copy_n(set.begin() + static_cast<std::ptrdiff_t>(index(i, 0)), width, workRow(i));
    }
}

// Partial pivoting: the active equation with the largest coefficient of the variable at
// position p moves to elimination position p (the earliest wins a tie).
void LinAlgEq::pivot(int p) {
    const int column = colIdx[static_cast<std::size_t>(p)];
    int best = p;
    double bestValue = std::fabs(workRow(rowIdx[static_cast<std::size_t>(p)])[column]);
    for (int q = p + 1; q < nActive; ++q) {
        const double value = std::fabs(workRow(rowIdx[static_cast<std::size_t>(q)])[column]);
        if (value > bestValue) {
            best = q;
            bestValue = value;
        }
    }
    if (best != p) {
        // Example: for x0 + 2 x1 = 5 and 3 x0 + 4 x1 = 6 the starts 0 and 3 become 3 and 0, so
        // position 0 eliminates with the coefficient 3.
        std::swap(rowStart[static_cast<std::size_t>(rowIdx[static_cast<std::size_t>(p)])],
                  rowStart[static_cast<std::size_t>(rowIdx[static_cast<std::size_t>(best)])]);
    }
}

void LinAlgEq::solve() {
    loadWork();
    const int m = nActive;
    const int* rows = rowIdx.data();
    const int* cols = colIdx.data();
    std::size_t* starts = rowStart.data();
    double* const base = work.data();
    int* used = nonZero.data();
    if (m > 1) {
        pivot(0);
    }
    // Forward elimination over the active positions; position m of colIdx is the right-hand
    // side, which is reduced with the rows. The pivot's own column is not reduced: no later
    // step reads it. The search for the next pivot runs over the rows as they are finished.
    for (int p = 0; p + 1 < m; ++p) {
        const double* pivotRow = base + starts[rows[p]];
        const int pivotColumn = cols[p];
        const double pivotValue = pivotRow[pivotColumn];
        int nUsed = 0;
        for (int k = p + 1; k <= m; ++k) {
            if (pivotRow[cols[k]] != 0.0) {
                // k runs up to m, so a non-zero right-hand side is listed and reduced along with
                // the coefficients.
                used[nUsed++] = cols[k];
            }
        }
        // At the last pivot only one row remains below, so there is nothing to choose from.
        const bool searchNext = p + 2 < m;
        const int nextColumn = cols[p + 1];
        int best = p + 1;
        double bestValue = 0.0;
        for (int q = p + 1; q < m; ++q) {
            double* row = base + starts[rows[q]];
            const double below = row[pivotColumn];
            if (below != 0.0) {
                // In the example at pivot, f = 1/3 leaves 2/3 x1 = 3 in the other row.
                const double f = below / pivotValue;
                for (int k = 0; k < nUsed; ++k) {
                    row[used[k]] -= f * pivotRow[used[k]];
                }
            }
            const double value = std::fabs(row[nextColumn]);
            if (q == p + 1) {
                // Seeding from the first row, not from 0, matches pivot even for a not-a-number,
                // which no later value then displaces.
                bestValue = value;
            } else if (value > bestValue) {
                best = q;
                bestValue = value;
            }
        }
        // Partial pivoting for the next position, as pivot(p + 1) does it.
        if (searchNext && best != p + 1) {
            // Must wait until every row below is reduced, because the loop above finds its rows
            // through these starts.
            std::swap(starts[rows[p + 1]], starts[rows[best]]);
        }
    }
    backSubstitute();
}

void LinAlgEq::solvePlain() {
    loadWork();
    const int m = nActive;
    for (int p = 0; p + 1 < m; ++p) {
        pivot(p);
        const double* pivotRow = workRow(rowIdx[static_cast<std::size_t>(p)]);
        const double pivotValue = pivotRow[colIdx[static_cast<std::size_t>(p)]];
        for (int q = p + 1; q < m; ++q) {
            double* row = workRow(rowIdx[static_cast<std::size_t>(q)]);
            const double f = row[colIdx[static_cast<std::size_t>(p)]] / pivotValue;
            // Starts at the pivot's own column, so the entries below the pivot are reduced too,
            // unlike in solve.
            for (int k = p; k <= m; ++k) {
                const int column = colIdx[static_cast<std::size_t>(k)];
                row[column] -= f * pivotRow[column];
            }
        }
    }
    backSubstitute();
}

void LinAlgEq::backSubstitute() {
    const int m = nActive;
    const int* rows = rowIdx.data();
    const int* cols = colIdx.data();
    double* solution = x.data();
    // Runs backwards because each row needs the unknowns of all later positions. The example gives
    // x1 = 3 / (2/3) = 4.5, then x0 = (6 - 4.5 * 4) / 3 = -4.
    for (int p = m - 1; p >= 0; --p) {
        const double* row = work.data() + rowStart[static_cast<std::size_t>(rows[p])];
        double s = row[n];
        for (int k = p + 1; k < m; ++k) {
            s -= solution[cols[k]] * row[cols[k]];
        }
        solution[cols[p]] = s / row[cols[p]];
    }
}

bool LinAlgEq::isIgnoredRow(int i) const {
    for (int k = 0; k < n - nActive; ++k) {
        if (ignoredRows[k] == i) {
            return true;
        }
    }
    return false;
}

bool LinAlgEq::isIgnoredCol(int j) const {
    for (int k = 0; k < n - nActive; ++k) {
        if (ignoredCols[k] == j) {
            return true;
        }
    }
    return false;
}

void LinAlgEq::printSystem() const {
    std::printf("\nCoefficient Matrix\n");
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (isIgnoredRow(i) || isIgnoredCol(j)) {
                std::printf("XXXXXXXX  ");
            } else {
                // Read from the system as set, so the dump is the same before and after a solve.
                std::printf("%8g  ", set[index(i, j)]);
            }
        }
        std::printf("\n");
    }
    std::printf("\n\nRight Hand Side\n");
    for (int i = 0; i < n; ++i) {
        if (isIgnoredRow(i)) {
            std::printf("XXXX\n");
        } else {
            std::printf("%g\n", set[index(i, n)]);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

void LinAlgEq::printSolution() const {
    std::printf("Solution\n");
    for (int i = 0; i < n; ++i) {
        // Entries belong to variables, so the ignored columns decide here, not the ignored rows.
        if (isIgnoredCol(i)) {
            std::printf("XXXX  ");
        } else {
            std::printf("%g  ", x[i]);
        }
    }
    std::printf("\n\n");
    std::fflush(stdout);
}
